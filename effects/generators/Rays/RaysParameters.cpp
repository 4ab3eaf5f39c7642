/*
 * Describes the controls of the ray burst in two places joined by parameter id. A static table
 * fixes their order, labels, precision and menu texts, while a fill routine gives the dictionary
 * the limits, default and kind of each parameter it adds. Small helpers build the entries of both;
 * a table row carries a plain zero, and the working default sits in the dictionary. A new control
 * therefore normally needs an entry in both places, and some dictionary entries have no row.
 */
#include "RaysParameters.h"

#include "render/rays/RaysParams.h"

ZKT_BEGIN_NAMESPACE

namespace rays {

namespace {

constexpr SInt32 kCollapsed = 0x20;

// In the menu strings "|" parts the items, and an item's position, counted from 0, is the stored
// value. Inserting or reordering items changes the meaning of saved values, of the defaults below
// and of the numbers tested by the filter.
constexpr char kCompositeItems[] =
    "Off|Before Render|After Render|Replace Alpha|Screen Alpha|Multiply Alpha|Diff Alpha";
constexpr char kApplyItems[] =
    "Normal|Lighten|Darken|Multiply|Screen|Difference|Lighter|Darker|Scale Multiply|Scale "
    "Screen|Difference X 2|Difference X 4|Add|Subtract|Overlay|Soft Light|Hard "
    "Light|Hue|Saturation|Color|Lightness|Boost Expo 1|Boost Expo 2|Boost Eq Power +|Boost Eq "
    "Power -|Boost Bias|50 50 Mix";
// The filter tests for position 1, "Pinched Taper", to enable the pinch control.
constexpr char kShapeItems[] =
    "Taper|Pinched Taper|Bidirectional Taper|Line|Rounded Line|Crossed Line|Wedge|Fill";
// The filter's panel code depends on this order: 0 enables the radial controls, 1 and 2 enable the
// contour softness.
constexpr char kGradientItems[] = "Radial|Contour|Hollow Contour|Center|Hollow Center";
constexpr char kSplitGradientItems[] = "Faded|Loop|Loop Back & Forth|Loop BF Opaque";
constexpr char kRayOnRayItems[] = "Normal|Lighten|Multiply|Screen|Difference|Add";
constexpr char kNarrowItems[] = "High|Low|Off";
// Shared by the split variance and both variance groups, so an edit here changes three menus.
// Adjacent literals are joined by the compiler, which makes "Spectrum " and "5" one item; the
// space before the break must stay.
constexpr char kVarianceTypeItems[] =
    "Noise|Fractal|Constant|Sine|Triangle|Spectrum 1|Spectrum 2|Spectrum 3|Spectrum 4|Spectrum "
    "5|Spectrum 6|Spectrum 7|Spectrum 8|Spectrum 9|Spectrum 10|Spectrum 11|Spectrum "
    "12|Spectrum 13|Spectrum 14";
// Serves six menus, three destinations in each of the two variance groups. The tabs and the
// trailing space belong to the item texts.
constexpr char kDestinationItems[] =
    "Off|Length|Thickness|Angle|Intensity|Inside Intensity|Outside "
    "Intensity|Hues|Inside Hue|Outside Hue|Saturation|Colors HLS\t\t\t\t|Gradient Center|Focus "
    "Intensity|Focus Angle|Focus|Focus Width ";
constexpr char kObscurationItems[] = "Off|Alpha|Inverse Alpha|Luma|Inverse Luma|Replace "
                                     "RGB|Color Multiply\t\t\t\t\t\t\t\t\t\t\t\t\t|Color "
                                     "Screen|Color Difference|Hue|Color";
// RenderRays casts the chosen position straight to LightCenterType, so this order has to follow
// the values of that enum.
constexpr char kLocationItems[] = "Off|Alpha|Luma";
constexpr char kBlurQualityItems[] = "Gaussian Low|Gaussian Medium|Gaussian High|Gaussian "
                                     "Higher|Gaussian Highest|Pyramid|Pyramid Smoother";
constexpr char kFlickerItems[] = "Off|1-2-1|2-3-2|1-1-1";

// Builds a row for anything that is neither a menu nor a checkbox, group markers included. The
// zero value is the same for each such row; a slider's real default comes from
// InitRaysParameterMap.
AEParamInfo Row(SInt32 id, const char* name, SInt32 precision = 2) {
    return AEParamInfo(id, name, precision, kCollapsed, false, ParameterValue(0u));
}
// The item count is taken from the string itself, so adding an item needs no second edit here.
AEParamInfo Popup(SInt32 id, const char* name, const char* items) {
    return AEParamInfo(id, name, NumMenuItems(items), items, 0);
}
AEParamInfo Check(SInt32 id, const char* name) {
    return AEParamInfo(id, name, 2, "", 0);
}

// The position in this array is the control number, so moving a row renumbers the controls after
// it. Rows 0 and 1 keep those numbers occupied for the two controls that the filter creates
// itself. Group starts and ends take rows too, the ends with an empty name, and must stay properly
// nested. The size is fixed by kRaysParamRowCount, which has to change along with the rows.
const AEParamInfo gRows[kRaysParamRowCount] = {
    Row(0, "", 0),
    Row(1, "ZKT Rays", 0),
    Row(kRayCenterXID, "Ray Center"),
    Popup(kCompositeOrderID, "Composite on Original", kCompositeItems),
    Popup(kFinalApplyModeID, "Final Apply Mode", kApplyItems),
    Row(kAspectID, "Aspect", 1),
    // Rays
    Row(0x5D002C, "Rays"),
    Row(kCountID, "Count", 0),
    Row(kLengthID, "Length", 1),
    Row(kIntensityID, "Intensity", 1),
    Row(kThicknessID, "Thickness", 1),
    Check(kScaleThicknessToCountID, "Scale Thickness to Count"),
    Popup(kShapeID, "Shape", kShapeItems),
    Row(kPinchRadiusID, "Pinch Radius", 1),
    Row(kRotationID, "Rotation", 1),
    Row(kAngularWidthID, "Angular Width", 1),
    Row(kBunchingID, "Bunching", 1),
    Row(kCenterOverlapID, "Center Overlap", 2),
    Row(0x5D002D, ""),
    // Colors/Gradient
    Row(0x5D002E, "Colors/Gradient"),
    Popup(kGradientTypeID, "Gradient Type", kGradientItems),
    Row(kInsideColorID, "Inside Color"),
    Row(kOutsideColorID, "Outside Color"),
    Check(kNormalizeColorsID, "Normalize Colors"),
    Row(kCenterWidthID, "Center Width", 1),
    Row(kOutsideFadeID, "Outside Fade", 1),
    Row(kGradientRadiusScaleID, "Gradient Radius Scale", 1),
    Row(kContourSoftnessID, "Contour Softness", 1),
    Check(kRaySplitsOnID, "Ray Splits On"),
    Row(0x5D0055, "Ray Splits"),
    Row(kSplitsID, "Splits", 2),
    Row(kSplitWidthID, "Split Width", 1),
    Row(kSplitSoftnessID, "Split Softness", 1),
    Popup(kSplitGradientID, "Split Gradient", kSplitGradientItems),
    Row(0x5D0056, ""),
    Check(kScaleToRayLengthID, "Scale to Ray Length"),
    Popup(kRayOnRayModeID, "Ray on Ray Apply Mode", kRayOnRayItems),
    Row(0x5D002F, ""),
    // Angular Splits
    Check(kAngularSplitsOnID, "Angular Splits On"),
    Row(0x5D003D, "Angular Splits"),
    Row(kAngularSplitsID, "Angular Splits", 2),
    Row(kAngularSplitWidthID, "Split Width", 1),
    Row(kSplitFadeTimeID, "Split Fade Time", 1),
    Popup(kSplitNarrowsRaysID, "Split Narrows Rays", kNarrowItems),
    Popup(kSplitVarianceTypeID, "Split Variance Type", kVarianceTypeItems),
    Row(kSplitVarianceSeedID, "Split Seed/Multiplier/Frequency", 1),
    Row(kSplitVarianceStartID, "Split Start/Phase", 1),
    Row(0x5D003E, ""),
    // Glow
    Check(kGlowOnID, "Glow On"),
    Row(0x5D003F, "Glow"),
    Row(kGlowRadiusID, "Glow Radius", 1),
    Row(kGlowIntensityID, "Glow Intensity", 1),
    Row(kGlowFalloffID, "Glow Falloff", 1),
    Check(kUseRayColorsForGlowID, "Use Ray Colors for Glow"),
    Row(kGlowInsideColorID, "Glow Inside Color"),
    Row(kGlowOutsideColorID, "Glow Outside Color"),
    Row(0x5D0040, ""),
    // Focus Matte
    Check(kFocusMatteOnID, "Focus Matte On"),
    Row(0x5D004E, "Focus Matte"),
    Row(kRayFocusID, "Ray Focus", 1),
    Check(kUseRayFocusForGlowID, "Use Ray Focus for Glow"),
    Row(kGlowFocusID, "Glow Focus", 1),
    Check(kUniformAngularFocusID, "Uniform Angular Focus"),
    Row(kFocusInsideFalloffID, "Focus Inside Falloff", 1),
    Row(kFocusRadiusID, "Focus Radius", 1),
    Row(kFocusOutsideFalloffID, "Focus Outside Falloff", 1),
    Check(kRenderMatteOnlyID, "Render Matte Only"),
    Row(0x5D004F, ""),
    // Variance 1
    Check(0x5D0036, "Variance 1 On"),
    Row(0x5D001D, "Variance 1"),
    Popup(0x5D0026, "Variance 1 Type", kVarianceTypeItems),
    Row(0x5D0020, "Seed/Multiplier/Frequency 1", 1),
    Row(0x5D0021, "Start/Phase 1", 1),
    Popup(0x5D0022, "Variance 1 Destination 1", kDestinationItems),
    Row(0x5D0024, "Variance 1 Amount 1", 1),
    Row(0x5D0025, "Variance 1 Skip 1", 0),
    Popup(0x5D1022, "Variance 1 Destination 2", kDestinationItems),
    Row(0x5D1024, "Variance 1 Amount 2", 1),
    Row(0x5D1025, "Variance 1 Skip 2", 0),
    Popup(0x5D2022, "Variance 1 Destination 3", kDestinationItems),
    Row(0x5D2024, "Variance 1 Amount 3", 1),
    Row(0x5D2025, "Variance 1 Skip 3", 0),
    Row(0x5D001E, ""),
    // Variance 2
    Check(0x5D1036, "Variance 2 On"),
    Row(0x5D101D, "Variance 2"),
    Popup(0x5D1026, "Variance 2 Type", kVarianceTypeItems),
    Row(0x5D1020, "Seed/Multiplier/Frequency 2", 1),
    Row(0x5D1021, "Start/Phase 2", 1),
    Popup(0x5D3022, "Variance 2 Destination 1", kDestinationItems),
    Row(0x5D3024, "Variance 2 Amount 1", 1),
    Row(0x5D3025, "Variance 2 Skip 1", 0),
    Popup(0x5D4022, "Variance 2 Destination 2", kDestinationItems),
    Row(0x5D4024, "Variance 2 Amount 2", 1),
    Row(0x5D4025, "Variance 2 Skip 2", 0),
    Popup(0x5D5022, "Variance 2 Destination 3", kDestinationItems),
    Row(0x5D5024, "Variance 2 Amount 3", 1),
    Row(0x5D5025, "Variance 2 Skip 3", 0),
    Row(0x5D101E, ""),
    // Interaction
    Check(kInteractionOnID, "Interaction On"),
    Row(0x5D0030, "Interaction"),
    Popup(kObscurationTypeID, "Obscuration Type", kObscurationItems),
    Row(kObscurationLayerID, "Obscuration Layer"),
    Row(kObscurationRadiusID, "Obscuration Radius", 2),
    Row(kObscurationAmountID, "Obscuration Amount", 1),
    Popup(kLocationTypeID, "Location Type", kLocationItems),
    Row(kLocationLayerID, "Location Layer"),
    Row(kLocationInfluenceID, "Location Influence", 1),
    Row(0x5D0031, ""),
    // The last three top-level controls.
    Row(kBlurID, "Blur", 2),
    Popup(kBlurQualityID, "Blur Quality", kBlurQualityItems),
    Popup(kReduceFlickerID, "Reduce Flicker", kFlickerItems),
};

// The first pair limits the value, the second pair is the usual travel of the slider, and the
// default comes last. Count, for example, accepts 0 to 4000 while its slider covers 1 to 100 and
// starts at 20.
ParamDescriptor Slider(float min, float max, float sliderMin, float sliderMax, float def) {
    return ParamDescriptor(min, max, sliderMin, sliderMax, def, 0, 0);
}
// A coordinate is stored as a fraction from 0 to 1, starting in the middle at 0.5; the kind tells
// the X half of a point from the Y half.
ParamDescriptor Point(UInt8 kind) {
    return ParamDescriptor(0.0f, 1.0f, 0.0f, 1.0f, 0.5f, kind, 0);
}
// The default is an item position counted from 0, not from 1. Unlike checkboxes, menus are marked
// animatable without being asked.
ParamDescriptor Choice(UInt32 def) {
    return ParamDescriptor(def, 18, true);
}
// Checkboxes are fixed over time unless the caller passes true, as Normalize Colors does.
ParamDescriptor Box(UInt32 def, bool animatable = false) {
    return ParamDescriptor(def, 17, animatable);
}
// Group marks hold no setting; the zero just fills the value slot, and the kind tells a start from
// an end.
ParamDescriptor Marker(UInt8 kind) {
    return ParamDescriptor(0u, kind, false);
}
ParamDescriptor Colour(UInt8 red, UInt8 green, UInt8 blue) {
    return ParamDescriptor(Pix32(red, green, blue), 12, 0);
}

} // namespace

const AEParamInfo* RaysParamRows() {
    return gRows;
}

// Safe to run on a dictionary that is already partly filled, because each entry goes through the
// same existence test. Changing a default here has no effect on an id that is already present.
void InitRaysParameterMap(ParamDescription& d) {
    // The test has to come before the assignment, which would otherwise replace the entry. For an
    // id added twice, the first call wins.
    auto add = [&d](SInt32 id, const ParamDescriptor& descriptor) {
        if (!d.exists(id))
            d[id] = descriptor;
    };
    enum : UInt8 { kAngle = 1, kPointX = 2, kPointY = 3, kLayer = 19 };
    enum : UInt8 { kGroupStart = 23, kGroupEnd = 24, kSeparator = 25 };
    // The default is -1 converted to unsigned, which sets all 32 bits. Both layer parameters share
    // this one descriptor.
    const ParamDescriptor layer(UInt32(-1), kLayer, false);

    // Top level.
    add(kRayCenterXID, Point(kPointX));
    // The Y half has a descriptor but no row in the table, where the point appears once under its
    // X id.
    add(kRayCenterYID, Point(kPointY));
    add(kCompositeOrderID, Choice(0));
    // Position 12 in the apply menu is "Add". The filter enables this control when the composite
    // order is after render.
    add(kFinalApplyModeID, Choice(12));
    add(kAspectID, Slider(-30000, 30000, -200, 200, 0));
    add(kBlurID, Slider(0, 1000, 0, 20, 0));
    // Position 5 is "Pyramid", the first item after the five Gaussian ones.
    add(kBlurQualityID, Choice(5));
    add(kReduceFlickerID, Choice(0));

    // Rays.
    add(0x5D002C, Marker(kGroupStart));
    add(kCountID, Slider(0, 4000, 1, 100, 20));
    add(kLengthID, Slider(0, 1000, 0, 100, 18));
    add(kIntensityID, Slider(0, 1000, 0, 200, 100));
    add(kThicknessID, Slider(0, 1000, 0, 100, 15));
    add(kScaleThicknessToCountID, Box(0));
    add(kShapeID, Choice(0));
    add(kPinchRadiusID, Slider(-5000, 5000, -100, 100, 10));
    // Built directly because Slider always passes kind 0 and an angle needs its own. The limits
    // stop one degree short of 100 turns, 36000, while the slider covers one turn each way.
    add(kRotationID, ParamDescriptor(-35999.0f, 35999.0f, -360.0f, 360.0f, 90.0f, kAngle, 0));
    add(kAngularWidthID, Slider(0, 360, 0, 360, 360));
    add(kBunchingID, Slider(-30000, 30000, -200, 200, 0));
    add(kCenterOverlapID, Slider(-30000, 30000, 0, 20, 2));
    add(0x5D002D, Marker(kGroupEnd));

    // Colors/Gradient and its ray splits.
    add(0x5D002E, Marker(kGroupStart));
    add(kGradientTypeID, Choice(0));
    add(kInsideColorID, Colour(170, 0, 0));
    add(kOutsideColorID, Colour(85, 0, 85));
    add(kNormalizeColorsID, Box(1, true));
    add(kCenterWidthID, Slider(0, 100, 0, 100, 30));
    add(kOutsideFadeID, Slider(0, 100, 0, 100, 50));
    add(kGradientRadiusScaleID, Slider(0, 10000, 0, 400, 100));
    add(kContourSoftnessID, Slider(0, 10000, 0, 200, 50));
    add(kRaySplitsOnID, Box(0));
    add(0x5D0055, Marker(kGroupStart));
    add(kSplitsID, Slider(0, 100, 0, 10, 2));
    add(kSplitWidthID, Slider(0, 1000, 0, 200, 20));
    add(kSplitSoftnessID, Slider(0, 100, 0, 100, 50));
    // Position 1 is "Loop".
    add(kSplitGradientID, Choice(1));
    add(0x5D0056, Marker(kGroupEnd));
    add(kScaleToRayLengthID, Box(1));
    // Position 3 is "Screen", so overlapping rays brighten each other by default.
    add(kRayOnRayModeID, Choice(3));
    add(0x5D002F, Marker(kGroupEnd));

    // Angular splits.
    add(kAngularSplitsOnID, Box(0));
    add(0x5D003D, Marker(kGroupStart));
    add(kAngularSplitsID, Slider(0, 1000, 0, 20, 4));
    add(kAngularSplitWidthID, Slider(0, 1000, 0, 200, 20));
    add(kSplitFadeTimeID, Slider(0, 1000, 0, 100, 20));
    add(kSplitNarrowsRaysID, Choice(0));
    add(kSplitVarianceTypeID, Choice(0));
    add(kSplitVarianceSeedID, Slider(0, 10000, 0, 100, 50));
    add(kSplitVarianceStartID, Slider(-10000, 10000, 0, 100, 60));
    add(0x5D003E, Marker(kGroupEnd));

    // Glow.
    add(kGlowOnID, Box(0));
    add(0x5D003F, Marker(kGroupStart));
    add(kGlowRadiusID, Slider(0, 100, 0, 100, 60));
    add(kGlowIntensityID, Slider(0, 1000, 0, 200, 100));
    add(kGlowFalloffID, Slider(0, 100, 0, 100, 10));
    // Checked by default, so the two glow colours below start out disabled in the panel. Their
    // defaults repeat the ray colours, and unchecking the box does not change the hues until one
    // of them is edited.
    add(kUseRayColorsForGlowID, Box(1));
    add(kGlowInsideColorID, Colour(170, 0, 0));
    add(kGlowOutsideColorID, Colour(85, 0, 85));
    add(0x5D0040, Marker(kGroupEnd));

    // Focus matte.
    add(kFocusMatteOnID, Box(0));
    add(0x5D004E, Marker(kGroupStart));
    add(kRayFocusID, Slider(0, 100, 0, 100, 50));
    add(kUseRayFocusForGlowID, Box(1));
    add(kGlowFocusID, Slider(0, 100, 0, 100, 50));
    add(kUniformAngularFocusID, Box(1));
    add(kFocusInsideFalloffID, Slider(0, 10000, 0, 100, 20));
    add(kFocusRadiusID, Slider(0, 10000, 0, 100, 20));
    add(kFocusOutsideFalloffID, Slider(0, 10000, 0, 1000, 100));
    add(kRenderMatteOnlyID, Box(0));
    add(0x5D004F, Marker(kGroupEnd));

    // The two variance groups; amount and skip have descriptors only under
    // the group offset, the other slots take them through the sub-index.
    for (UInt32 g = 0; g < 2; ++g) {
        // The offset is 0 for the first group and one sub-index step for the second, and it turns
        // each base id into that group's id.
        const SInt32 o = SInt32(g * kSubIndexStep);
        add(kVarianceGroupStartID + o, Marker(kGroupStart));
        add(kVarianceGroupEndID + o, Marker(kGroupEnd));
        add(kVarianceTypeID + o, Choice(0));
        // The seeds differ, 50 and 60, so the two groups do not start with identical settings.
        add(kVarianceSeedID + o, Slider(0, 10000, 0, 100, g == 0 ? 50.0f : 60.0f));
        add(kVarianceStartID + o, Slider(-10000, 10000, 0, 100, 60));
        add(kVarianceOnID + o, Box(0));
        for (UInt32 slot = 0; slot < 3; ++slot) {
            // Just the first slot of a group has a target by default: length for group 1, angle
            // for group 2. The other two slots start at off.
            const UInt32 def = slot != 0 ? kVaryOff : (g == 0 ? kVaryLength : kVaryAngle);
            // Destinations are numbered through both groups, three to a group. Group index 1 with
            // slot index 1 gives 3 * 1 + 1 = 4 steps above the base id, which is the second
            // destination of Variance 2.
            add(SInt32(kVarianceDestinationID + (3 * g + slot) * kSubIndexStep), Choice(def));
        }
        add(kVarianceUnusedPopupID + o, Choice(1));
        add(kVarianceAmountID + o, Slider(-10000, 10000, -200, 200, 25));
        add(kVarianceSkipID + o, Slider(0, 10000, 0, 100, 0));
    }

    // Interaction.
    add(kInteractionOnID, Box(0));
    add(0x5D0030, Marker(kGroupStart));
    add(kObscurationTypeID, Choice(0));
    add(kObscurationLayerID, layer);
    // A percentage of the destination height, so the limit of 100 is the full height; the slider
    // stops at 10.
    add(kObscurationRadiusID, Slider(0, 100, 0, 10, 0));
    add(kObscurationAmountID, Slider(0, 100, 0, 100, 100));
    add(kLocationTypeID, Choice(0));
    add(kLocationLayerID, layer);
    // RenderRays divides this by 100, so the default gives a factor of 1 and the limits give -100
    // and 100.
    add(kLocationInfluenceID, Slider(-10000, 10000, 0, 100, 100));
    add(0x5D0031, Marker(kGroupEnd));

    // Without a control: the model, the renderer and the lens support read
    // some of them, at these defaults.
    add(0x4F000A, Point(kPointX));
    add(0x4F000B, Point(kPointY));
    // Same kind and limits as the ray rotation, but starting at 0 instead of 90.
    add(0x4F0028, ParamDescriptor(-35999.0f, 35999.0f, -360.0f, 360.0f, 0.0f, kAngle, 0));
    for (SInt32 id : {0x4F0075, 0x4F0076, 0x4F0077})
        add(id, Choice(0));
    add(0x4F0078, Point(kPointX));
    add(0x4F0079, Point(kPointY));
    add(0x4F007E, Box(0));
    for (SInt32 id : {0x4F0082, 0x4F0083, 0x4F0094, 0x4F0095})
        add(id, Slider(-200, 200, 0, 200, 0));
    add(0x4F008A, Slider(-5000, 5000, -300, 300, 0));
    add(0x4F00B8, Slider(-30000, 30000, -50, 50, 0));
    // This menu and the two sliders after it repeat the kinds, limits and defaults of the split
    // variance type, seed and start.
    add(0x5C0033, Choice(0));
    add(0x5C0034, Slider(0, 10000, 0, 100, 50));
    add(0x5C0035, Slider(-10000, 10000, 0, 100, 60));
    add(0x5D0002, Marker(kGroupStart));
    add(0x5D0009, Marker(kGroupStart));
    add(0x5D0003, Marker(kGroupEnd));
    add(0x5D001C, Marker(kGroupEnd));
    for (SInt32 id : {0x5D0004, 0x5D0005, 0x5D0006})
        add(id, Slider(0, 1000, 0, 200, 100));
    add(0x5D0007, Marker(kSeparator));
    add(0x5D0008, Box(1, true));
    add(kCenterOffsetXID, Slider(-5000, 5000, -300, 300, 0));
    add(kCenterOffsetYID, Slider(-5000, 5000, -300, 300, 0));
    add(0x5D001B, Slider(0, 1000, 0, 20, 0));
}

} // namespace rays

ZKT_END_NAMESPACE
