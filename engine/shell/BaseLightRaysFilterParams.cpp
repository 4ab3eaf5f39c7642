// The ray-light family's dictionary: every control the ray effects show,
// the hidden values the base hands to the renderer and the ray maps, the
// gradient and chooser blocks and the lens test parameters. An effect
// declares its own entries first; those win.
#include "BaseLightRaysFilter.h"

#include "controls/AEControl.h"
#include "params/ParamDescription.h"

ZKT_BEGIN_NAMESPACE

namespace {

enum Kind : UInt8 {
    kPopup,
    kCheckbox,
    kLayer,
    kSlider,     // its own slider range
    kSliderSame, // the slider shows the whole range
    kExpandSlider,
    kPointX,
    kPointY,
    kAngle
};

// Type codes of the descriptors.
constexpr UInt8 kSliderType = 0, kAngleType = 1, kPointXType = 2, kPointYType = 3,
                kCheckboxType = 17, kPopupType = 18, kLayerType = 19, kGroupStartType = 23,
                kGroupEndType = 24, kExpandSliderType = 35;

struct Entry {
    UInt32 id;
    Kind kind;
    float def;
    float min, max, sliderMin, sliderMax;
    float limitedMax; // the slider maximum where values are limited to the slider; 0 none
    bool animatable;
};

const Entry kBeforeBlocks[] = {
    {0x5E0001, kPointX, 0.6, 0, 1, 0, 1, 0, true}, // Light Source
    {0x5E0002, kPointY, 0.4, 0, 1, 0, 1, 0, true},
    {0x5E0003, kSlider, 125, 0, 3000, 0, 500, 1000, true}, // Intensity
    {0x5E0004, kSlider, 100, 0, 1000, 0, 200, 0, true},
    {0x5E0005, kSlider, 100, 0, 1000, 0, 200, 0, true},
    {0x5E0006, kSlider, 50, -1000, 1000, 0, 200, 0, true},
    {0x5E0007, kSlider, 2, 0, 100, 0, 10, 0, true},
    {0x5E0008, kSlider, 20, 0, 1000, 0, 200, 0, true},
    {0x5E0009, kSlider, 0, -30000, 30000, -200, 200, 0, true},
    {0x5E000A, kPopup, 0, 0, 0, 0, 0, 0, true},          // Light From
    {0x5E000B, kSlider, 40, 0, 1000, 0, 200, 500, true}, // Ray Length
    {0x5E000C, kPopup, 0, 0, 0, 0, 0, 0, true},
    {0x5E000D, kSlider, 2, 0, 1000, 0, 50, 0, true},
    {0x5E000F, kSlider, 0, -2000, 2000, 0, 200, 0, true}, // Extend Rays
    {0x5E0010, kPopup, 1, 0, 0, 0, 0, 0, true},
    {0x5E0011, kSlider, 0, -2000, 2000, -200, 200, 0, true},
    {0x5E0012, kSlider, 1, -10000, 1000, -20, 20, 100, true}, // Holdout Radius
    {0x5E0013, kSlider, 0, 0, 1000, 0, 200, 0, true},
    {0x5E0014, kSlider, 20, 0, 1000, 0, 200, 0, true},
    {0x5E0019, kCheckbox, 0, 0, 0, 0, 0, 0, false},
    {0x5E001B, kPopup, 0, 0, 0, 0, 0, 0, true},     // Color
    {0x5E001C, kCheckbox, 0, 0, 0, 0, 0, 0, false}, // Opaque Light
};
const Entry kAfterBlocks[] = {
    {0x4F0075, kPopup, 0, 0, 0, 0, 0, 0, true},
    {0x4F0076, kPopup, 0, 0, 0, 0, 0, 0, true},
    {0x4F0077, kPopup, 0, 0, 0, 0, 0, 0, true},
    {0x4F0078, kPointX, 0.5, 0, 1, 0, 1, 0, true},
    {0x4F0079, kPointY, 0.5, 0, 1, 0, 1, 0, true},
    {0x4F007E, kCheckbox, 0, 0, 0, 0, 0, 0, false},
    {0x4F0082, kSlider, 100, -2000, 2000, 0, 300, 0, true},
    {0x4F0083, kSlider, 0, -2000, 2000, -100, 300, 0, true},
    {0x4F0094, kSlider, 0, -2000, 2000, -100, 300, 0, true},
    {0x4F011C, kPopup, 0, 0, 0, 0, 0, 0, true},
    {0x4F011D, kPopup, 0, 0, 0, 0, 0, 0, true},
    {0x4F011E, kPopup, 0, 0, 0, 0, 0, 0, true},
    {0x5B000A, kSlider, 50, 0, 1000, 0, 200, 0, true},
    {0x5E001F, kPopup, 3, 0, 0, 0, 0, 0, true},            // Apply Mode
    {0x5E0020, kSlider, 100, 0, 100, 0, 100, 0, true},     // Apply Mix
    {0x5E0021, kSlider, 100, 0, 10000, 0, 200, 500, true}, // Light Opacity
    {0x5E0024, kSliderSame, 50, 0, 100, 0, 100, 0, true},
    {0x5E0027, kPopup, 2, 0, 0, 0, 0, 0, true},
    {0x5E0028, kSliderSame, 40, 0, 100, 0, 100, 0, true},
    {0x5E0029, kSlider, 60, -30000, 30000, -200, 200, 0, true},
    {0x5E002A, kSlider, 3, 0, 1000, 0, 10, 0, true},
    {0x5E002C, kCheckbox, 1, 0, 0, 0, 0, 0, false},
    {0x5E002D, kSlider, 0, 0, 30000, 0, 100, 0, true},
    {0x5E002E, kSlider, 0, 0, 500, 0, 100, 0, true},
    {0x5E002F, kSlider, 100, 0, 30000, 100, 200, 0, true},
    {0x5E0030, kLayer, -1, 0, 0, 0, 0, 0, false},          // Color Source Layer
    {0x5E0033, kSliderSame, 127, 0, 255, 0, 255, 0, true}, // Cartoon Threshold
    {0x5E0034, kSlider, 40, 0, 10000, 0, 200, 500, true},  // Thickness/Intensity
    {0x5E0035, kSliderSame, 15, 0, 100, 0, 100, 0, true},  // Reduce Grit
    {0x5E0036, kSlider, 1.5, 0, 1000, 0, 10, 0, true},     // Smooth Details
    {0x5E0037, kSlider, 1.5, 0, 1000, 0, 10, 0, true},     // Edge Bloom
    {0x5E0038, kPopup, 5, 0, 0, 0, 0, 0, true},
    {0x5E003A, kExpandSlider, 0, 0, 1000, 0, 300, 0, true}, // Expand Source %
    {0x5E003B, kSlider, 0, 0, 2000, 0, 200, 0, true},       // Light Threshold
    {0x5E003C, kSlider, 0, 0, 255, 0, 255, 0, true},        // Source Threshold
    {0x5E003D, kCheckbox, 0, 0, 0, 0, 0, 0, false},
    {0x5E003E, kCheckbox, 0, 0, 0, 0, 0, 0, false},
    {0x5E0041, kPopup, 1, 0, 0, 0, 0, 0, true},
    {0x5E0042, kSlider, 50, 0, 10000, 0, 100, 0, true},
    {0x5E0043, kSlider, 60, -10000, 10000, 0, 100, 0, true},
    {0x5E0044, kSlider, 10, 0, 1000, 0, 100, 0, true},
    {0x5E0045, kSlider, 10, 0, 1000, 0, 100, 0, true},
    {0x5E0046, kAngle, 90, -35999, 35999, -360, 360, 0, true},
    {0x5E0047, kCheckbox, 0, 0, 0, 0, 0, 0, false},
    {0x5E0048, kSlider, 0, -20000, 20000, -1000, 1000, 0, true},
    {0x5E0049, kSlider, 100, -2000, 2000, -1000, 1000, 0, true},
    {0x5E004A, kPopup, 0, 0, 0, 0, 0, 0, true},
    {0x5E004B, kPopup, 0, 0, 0, 0, 0, 0, true},
    {0x5E004C, kLayer, -1, 0, 0, 0, 0, 0, false},
    {0x5E004E, kPopup, 3, 0, 0, 0, 0, 0, true},
    {0x5E004F, kSlider, 1000, 0, 1000, 0, 1000, 0, true},
    {0x5E0050, kSlider, 100, 0, 1000, 0, 1000, 0, true},
    {0x5E0051, kSlider, 100, 0, 1000, 0, 1000, 0, true},
    {0x5E0052, kSlider, 100, 1, 1000, 1, 1000, 0, true},
    {0x5E0053, kSlider, 100, 1, 1000, 1, 1000, 0, true},
    {0x5E0054, kSlider, 0, -1000, 1000, -300, 300, 0, true},
    {0x5E0055, kSlider, 0, 0, 100, 0, 100, 0, true},
    {0x5E0056, kPopup, 0, 0, 0, 0, 0, 0, true},
    {0x5E0057, kPopup, 0, 0, 0, 0, 0, 0, true},
    {0x5E0058, kSlider, 100, 0, 10000, 0, 500, 0, true},
    {0x5E0059, kLayer, -1, 0, 0, 0, 0, 0, false},
    {0x5E005A, kSlider, 100, 0, 10000, 0, 500, 0, true},
    {0x5E005B, kPopup, 0, 0, 0, 0, 0, 0, true},
    {0x5E0063, kSlider, 50, 0, 10000, 0, 200, 0, true},        // Stringiness
    {0x5E0064, kSlider, 20, 0, 1000, 0, 100, 0, true},         // String Softness
    {0x5E0065, kSlider, 50, 0, 10000, 0, 100, 0, true},        // String Seed
    {0x5E0066, kSlider, 60, 0, 1000, 0, 300, 0, true},         // Shimmer Intensity
    {0x5E0067, kSlider, 40, 0, 1000, 0, 100, 0, true},         // Shimmer Detail
    {0x5E0068, kAngle, 90, -35999, 35999, -360, 360, 0, true}, // Shimmer Rotate
    {0x5E0069, kSlider, 50, 0, 10000, 0, 100, 0, true},        // Shimmer Seed
    {0x5E006A, kSlider, 30, 1, 100, 1, 100, 0, true},
    {0x5E006B, kPopup, 1, 0, 0, 0, 0, 0, true},
    {0x5E006C, kCheckbox, 1, 0, 0, 0, 0, 0, false},
    {0x5E006D, kSlider, 100, 0, 100, 0, 100, 0, true}, // Source Opacity
    {0x5E006E, kPopup, 0, 0, 0, 0, 0, 0, true},        // Ray Style
    {0x5E0074, kPopup, 3, 0, 0, 0, 0, 0, true},        // Ripple
    {0x5E008A, kSlider, 0, 0, 1000, 0, 100, 0, true},  // Contract Rays
    {0x5E0099, kPopup, 2, 0, 0, 0, 0, 0, true},
    {0x5E009A, kSlider, 0, -10000, 10000, -100, 100, 0, true}, // Shimmer Morph Rate
    {0x5E009B, kPopup, 0, 0, 0, 0, 0, 0, true},                // Look
    {0x5E00A3, kSlider, 0, -10000, 10000, -500, 500, 0, true}, // Mix w Original
    {0x5E00A4, kSlider, 0, -10000, 10000, -10, 10, 0, true},   // String Morph Rate
    {0x5E00A5, kPopup, 0, 0, 0, 0, 0, 0, true},                // Texture
    {0x5E00A6, kSlider, 100, 0, 10000, 0, 500, 0, true},       // Texture Intensity
    {0x5E00AC, kCheckbox, 0, 0, 0, 0, 0, 0, true},             // Light over Edges
    {0x5E00B3, kPopup, 0, 0, 0, 0, 0, 0, true},                // Reduce Flicker
};

// Group start and end pairs.
const UInt32 kGroups[][2] = {{0x5E0015, 0x5E0016}, {0x5E0017, 0x5E0018}, {0x5E001D, 0x5E001E},
                             {0x5E0022, 0x5E0023}, {0x5E0025, 0x5E0026}, {0x5E0031, 0x5E0032},
                             {0x5E003F, 0x5E0040}, {0x5E005C, 0x5E005D}, {0x5E005E, 0x5E005F},
                             {0x5E0061, 0x5E0062}, {0x5E009D, 0x5E009E}, {0x5E00A1, 0x5E00A2},
                             {0x5E00B1, 0x5E00B2}};

// Dark grey through dark red, orange-red, orange and pale yellow to near white.
const Pix32 kDefaultGradient[6] = {Pix32(255, 16, 16, 16),    Pix32(255, 128, 16, 16),
                                   Pix32(255, 235, 60, 0),    Pix32(255, 235, 128, 60),
                                   Pix32(255, 235, 235, 128), Pix32(255, 235, 235, 235)};
const bool kDefaultGradientOn[4] = {true, true, true, true};

ParamDescriptor Describe(const Entry& e, bool limited) {
    const float sliderMax = limited && e.limitedMax != 0 ? e.limitedMax : e.sliderMax;
    switch (e.kind) {
    case kPopup:
        return ParamDescriptor(UInt32(SInt32(e.def)), kPopupType, e.animatable);
    case kCheckbox:
        return ParamDescriptor(UInt32(SInt32(e.def)), kCheckboxType, e.animatable);
    case kLayer:
        return ParamDescriptor(UInt32(SInt32(e.def)), kLayerType, e.animatable);
    case kSliderSame:
        return ParamDescriptor(e.min, e.max, e.def, kSliderType, 0);
    case kSlider:
        return ParamDescriptor(e.min, e.max, e.sliderMin, sliderMax, e.def, kSliderType, 0);
    case kExpandSlider:
        return ParamDescriptor(e.min, e.max, e.sliderMin, sliderMax, e.def, kExpandSliderType, 0);
    case kPointX:
    case kPointY:
    case kAngle: {
        const UInt8 type = e.kind == kPointX   ? kPointXType
                           : e.kind == kPointY ? kPointYType
                                               : kAngleType;
        return ParamDescriptor(e.min, e.max, e.sliderMin, sliderMax, e.def, type, 0u, 0u, 0);
    }
    }
    return ParamDescriptor();
}

template <size_t N> void DeclareAll(ParamDescription& d, const Entry (&entries)[N]) {
    const bool limited = ValuesLimitedToSliderRange();
    for (const Entry& e : entries)
        if (!d.exists(SInt32(e.id)))
            d[SInt32(e.id)] = Describe(e, limited);
}

} // namespace

void BaseLightRaysFilter::InitParameterMap(ParamDescription& d, UInt32) {
    AEControl::CollapseControls(1);
    DeclareAll(d, kBeforeBlocks);
    InitGradientParams(d, kGradientIndex, kGradientColors, kGradientStride, kDefaultGradient,
                       kDefaultGradientOn);
    AEPixelChooserFilter::InitParameterMap(d, 960);
    DeclareAll(d, kAfterBlocks);
    for (const auto& group : kGroups) {
        if (!d.exists(SInt32(group[0])))
            d[SInt32(group[0])] = ParamDescriptor(0u, kGroupStartType, false);
        if (!d.exists(SInt32(group[1])))
            d[SInt32(group[1])] = ParamDescriptor(0u, kGroupEndType, false);
    }
}

ZKT_END_NAMESPACE
