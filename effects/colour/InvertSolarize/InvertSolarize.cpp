// Inversion of chosen channels or of one luminance, hue, saturation or
// lightness component, under the pixel chooser.
#include "ColourFrame.h"
#include "PluginEntry.h"
#include "controls/AEPresetHeaderControl.h"
#include "render/filters/HSLFilters.h"

#include <new>

ZKT_BEGIN_NAMESPACE

namespace AEInvertFilterNS {

namespace {
constexpr SInt32 kOwnIDs[] = {0, 1, 2, 3};
constexpr SInt32 kOwnCount = SInt32(sizeof kOwnIDs / sizeof kOwnIDs[0]);
} // namespace

class AEInvertFilter : public AEPixelChooserFilter {
public:
    AEInvertFilter() = default;
    ~AEInvertFilter() override = default;

    const char* GetFilterName() const override { return kStrInvert; }
    const char* GetPresetMatchName() const override { return kStrInvert; }
    SInt16 GetNumberOfParams() const override {
        return SInt16(kOwnCount + colourframe::kChooserControlCount);
    }
    SInt32 About(char* text) const override { return colourframe::About(text, kStrInvert); }
    UInt32 GetMyVersion() const override { return colourframe::kVersion; }
    SInt32 GetMyOutFlags() const override { return colourframe::kOutFlags; }

    void InitParamObjects() override {
        SetControl(0, new AEInputLayerControl);
        StartControlsCollapsed(false);
        AEControl::SetDefaultPrecision(1);
        SetControl(1, new AEPresetHeaderControl(1, kStrInvert, 5023, 0, 0));
        AEControl::CollapseControls(true);
        SetControl(2, new AEPopupControl(2, 1, "Channels",
                                         "RGB|RGBA|Alpha|Red|Green|Blue|Red and Green|Red and "
                                         "Blue|Green and Blue|Luminance|Hue|Saturation|Lightness",
                                         13, 1, -1));
        SetControl(3,
                   new AEFixSliderControl(3, 1, "Mix with Original", 116, 0, nullptr, nullptr, 0));
        InitPixelChooserParamObjects(0);
    }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        const float mix = colourframe::FloatValue(*this, 3);
        const auto channels = InvertChannelChoice(colourframe::Choice(*this, 2));
        const unsigned char fields = GetHost()->GetFieldRendering() ? 1 : 0;
        return colourframe::StandardRender(
            *this, src, dst, mix, false,
            [&](const PixWorld& chooser, PcParms parms, float engineMix) {
                Invert(GetHost(), src, dst, chooser, parms, engineMix, channels, fields);
            });
    }

    ControlNumberingType ControlIndexingMethod() override { return 3; }
    SInt32 MapControlID(SInt16 index) override {
        return colourframe::MapControlID(kOwnIDs, kOwnCount, index);
    }
    UInt32 GetNumberRTLayersinAVX() const override { return 1; }
    bool NeedsTransparentDestImage() const override { return false; }
    virtual SInt16 GetFilterNameStringID() const { return 53; }
};

} // namespace AEInvertFilterNS

FilterShell* InstantiateFilter() {
    return new (std::nothrow) AEInvertFilterNS::AEInvertFilter;
}

const SInt32 gPluginFilterID = 17;

ZKT_END_NAMESPACE
