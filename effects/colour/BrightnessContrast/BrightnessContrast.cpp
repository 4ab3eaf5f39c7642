// Brightness and contrast of the chosen channels, under the pixel chooser.
#include "ColourFrame.h"
#include "PluginEntry.h"
#include "controls/AEPresetHeaderControl.h"
#include "render/filters/PixelFilter.h"

#include <new>

ZKT_BEGIN_NAMESPACE

namespace AEBCFilterNS {

namespace {
constexpr SInt32 kOwnIDs[] = {0, 1, 2, 3, 4, 5};
constexpr SInt32 kOwnCount = SInt32(sizeof kOwnIDs / sizeof kOwnIDs[0]);
} // namespace

class AEBCFilter : public AEPixelChooserFilter {
public:
    AEBCFilter() = default;
    ~AEBCFilter() override = default;

    const char* GetFilterName() const override { return kStrBC; }
    const char* GetPresetMatchName() const override { return kStrBC; }
    SInt16 GetNumberOfParams() const override {
        return SInt16(kOwnCount + colourframe::kChooserControlCount);
    }
    SInt32 About(char* text) const override { return colourframe::About(text, kStrBC); }
    UInt32 GetMyVersion() const override { return colourframe::kVersion; }
    SInt32 GetMyOutFlags() const override { return colourframe::kOutFlags; }

    void InitParamObjects() override {
        SetControl(0, new AEInputLayerControl);
        SetControl(1, new AEPresetHeaderControl(1, kStrBC, 5009, 0, 0));
        AEControl::CollapseControls(true);
        AEControl::SetDefaultPrecision(1);
        SetControl(2, new AEFixSliderControl(2, 1, "Brightness", 117, 0, nullptr, nullptr, 0));
        SetControl(3, new AEFixSliderControl(3, 1, "Contrast", 118, 0, nullptr, nullptr, 0));
        SetControl(4, new AEPopupControl(4, 1, "Channels",
                                         "RGB|Red|Green|Blue|Red and Green|Red and Blue|Green "
                                         "and Blue|Difference",
                                         8, 1, -1));
        AEControl::SetDefaultParamFlags(AEControl::GetDefaultParamFlags() | 0x20);
        SetControl(5,
                   new AEFixSliderControl(5, 1, "Mix with Original", 116, 0, nullptr, nullptr, 0));
        InitPixelChooserParamObjects(0);
    }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        const float mix = colourframe::FloatValue(*this, 5);
        const float brightness = colourframe::FloatValue(*this, 2);
        const float contrast = colourframe::FloatValue(*this, 3);
        const auto channels = OutputChannelChoice(colourframe::Choice(*this, 4));
        const unsigned char fields = GetHost()->GetFieldRendering() ? 1 : 0;
        return colourframe::StandardRender(
            *this, src, dst, mix, false,
            [&](const PixWorld& chooser, PcParms parms, float engineMix) {
                BrightnessContrast(GetHost(), src, dst, chooser, parms, engineMix, brightness,
                                   contrast, channels, fields);
            });
    }

    ControlNumberingType ControlIndexingMethod() override { return 3; }
    SInt32 MapControlID(SInt16 index) override {
        return colourframe::MapControlID(kOwnIDs, kOwnCount, index);
    }
    UInt32 GetNumberRTLayersinAVX() const override { return 1; }
    bool NeedsTransparentDestImage() const override { return false; }
    virtual SInt16 GetFilterNameStringID() const { return 46; }
};

} // namespace AEBCFilterNS

FilterShell* InstantiateFilter() {
    return new (std::nothrow) AEBCFilterNS::AEBCFilter;
}

const SInt32 gPluginFilterID = 9;

ZKT_END_NAMESPACE
