// A key colour taken out of the layer: the keyer turns closeness to the
// colour into transparency, limits the colour's spill and clears all
// outside the crop window; the output is the keyed image or its matte.
#include "EffectFrame.h"
#include "PluginEntry.h"
#include "controls/AEPresetHeaderControl.h"
#include "params/ParamDescriptionOwner.h"
#include "render/stylize/ChromaKeyer.h"

#include <new>

// Keys a colour out of a copy of the layer held in the destination. The constructor makes sure the
// dictionary describes the keyer's parameters, since the sliders built in InitParamObjects refer
// to them by ID alone. InitKeyFrame adds the colour and the crop window, which need converting
// from their controls first. Render then copies the source, lets ChromaKeyer work on the copy in
// place and, if asked, replaces the picture with its matte.
ZKT_BEGIN_NAMESPACE

namespace ChromaFilterNS {

namespace {
// Host parameter number 13 is never used.
constexpr SInt32 kOwnIDs[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16, 17, 18, 19};
// Indices from 13 on are one below their host numbers: control 13 is 14 and control 18 is 19.
constexpr SInt32 kOwnCount = SInt32(sizeof kOwnIDs / sizeof kOwnIDs[0]);
enum : SInt32 { kCtlOutput = 2, kCtlColor = 6, kCtlCropTopLeft = 16, kCtlCropBotRight = 17 };

struct Entry {
    uint32_t id;
    ParamDescriptor descriptor;
};

// The keyer's parameters; the engine's standard dictionary holds the same.
const Entry kDictionary[] = {
    {61, ParamDescriptor(0.0f, 200.0f, 100.0f, 0, 0)},
    {62, ParamDescriptor(0.0f, 200.0f, 150.0f, 0, 0)},
    {63, ParamDescriptor(0.0f, 200.0f, 100.0f, 0, 0)},
    {64, ParamDescriptor(0.0f, 200.0f, 100.0f, 0, 0)},
    {65, ParamDescriptor(0.0f, 200.0f, 50.0f, 0, 0)},
    {66, ParamDescriptor(0.0f, 100.0f, 40.0f, 0, 0)},
    {157, ParamDescriptor(0.0f, 200.0f, 50.0f, 0, 0)},
    {158, ParamDescriptor(0.0f, 200.0f, 50.0f, 0, 0)},
    {159, ParamDescriptor(0.0f, 200.0f, 150.0f, 0, 0)},
    {24, ParamDescriptor(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 8, 25u, 0u, 0)},
    {25, ParamDescriptor(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 9, 26u, 0u, 0)},
    {26, ParamDescriptor(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 8, 27u, 0u, 0)},
    {27, ParamDescriptor(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 9, 24u, 0u, 0)},
    {58, ParamDescriptor(0.0f, 100.0f, 0.0f, 0, 0)},
    {59, ParamDescriptor(Pix32(0, 60, 80, 160), 12, 0)},
    {60, ParamDescriptor(0.0f, 100.0f, 0.0f, 0, 0)},
};
} // namespace

class ChromaFilter : public effectframe::SuiteEffect<FilterShell>, public ParamDescriptionOwner {
public:
    // The dictionary is filled here so that its entries exist before InitParamObjects builds
    // controls that look to them.
    ChromaFilter() : SuiteEffect(kStrChroma, kOwnIDs, kOwnCount, 30) { InitParameterMap(); }
    ~ChromaFilter() override = default;

    // The shell's answer, which this effect keeps.
    bool NeedsTransparentDestImage() const override { return true; }

    void InitParamObjects() override {
        SetControl(0, new AEInputLayerControl);
        AEControl::SetDefaultPrecision(1);
        SetControl(1, new AEPresetHeaderControl(1, kStrChroma, 5014, 0, 0));
        SetControl(kCtlOutput,
                   new AEPopupControl(kCtlOutput, 1, "Output", "Composite|Show Matte", 2, 1, -1));
        // Density, Balance and Lightness start open; the controls after the next call start
        // collapsed.
        StartControlsCollapsed(false);
        Slider(3, "Density", 62);
        Slider(4, "Balance", 65);
        Slider(5, "Lightness", 66);
        StartControlsCollapsed(true);
        SetControl(kCtlColor, new AEColorControl(kCtlColor, 1, "Color", 59));
        SetControl(7, new AEGroupStartControl(7, "__ Color Weight __"));
        // The weights' IDs don't follow the row order: red is 64, green 63 and blue 61, while 62
        // belongs to Density. Renumbering them in sequence would tie sliders to the wrong
        // parameters.
        Slider(8, "Red", 64);
        Slider(9, "Green", 63);
        Slider(10, "Blue", 61);
        SetControl(11, new AEGroupEndControl(11));
        SetControl(12, new AEGroupStartControl(12, "__ Spill Supression __"));
        Slider(13, "Spill Ratio", 157);
        Slider(14, "Tone Mix", 158);
        Slider(15, "Tone Range", 159);
        SetControl(kCtlCropTopLeft,
                   new AECustomPointControl(kCtlCropTopLeft, "Crop Top-Left", 0, 0, 0, 0));
        SetControl(kCtlCropBotRight,
                   new AECustomPointControl(kCtlCropBotRight, "Crop Bot-Right", 1, 1, 0, 0));
        // Closes the group opened at 12, which therefore holds the crop points as well as the
        // spill sliders.
        SetControl(18, new AEGroupEndControl(18));
    }

    // The key colour goes in as 8 bits in both builds; the crop points as
    // insets from the four sides.
    void InitKeyFrame(KeyFrame* keyFrame) override {
        if (!keyFrame)
            return;
        // The cast gives null for a missing control or one of another type, and the key frame's
        // value is then left as it was.
        if (const auto* colour = dynamic_cast<const AEColorControl*>(GetControl(kCtlColor)))
            keyFrame->SetParamValue(59, ParameterValue(Pix32(colour->GetColorValue())));
        const auto* topLeft = dynamic_cast<const AEPointControl*>(GetControl(kCtlCropTopLeft));
        const auto* botRight = dynamic_cast<const AEPointControl*>(GetControl(kCtlCropBotRight));
        if (topLeft) {
            keyFrame->SetParamValue(24, ParameterValue(topLeft->GetFloatX()));
            keyFrame->SetParamValue(25, ParameterValue(topLeft->GetFloatY()));
        }
        // The right and bottom insets are measured from the far edges: a point at 0.9, 0.75 gives
        // 0.1 and 0.25. The default corner 1, 1 gives zero insets, matching the dictionary's
        // defaults. Nothing is clamped here, so a point at 1.2 gives -0.2.
        if (botRight) {
            keyFrame->SetParamValue(26, ParameterValue(1.0f - botRight->GetFloatX()));
            keyFrame->SetParamValue(27, ParameterValue(1.0f - botRight->GetFloatY()));
        }
    }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        // The keyer is given only the destination, so the source pixels must be there before it
        // runs.
        src.CopyTo(dst, nullptr);
        {
            ChromaKeyer keyer(GetHost(), GetKeyFrame());
            keyer.Process(dst);
        }
        // Choice counts from zero, so 1 is "Show Matte", although the menu's default of 1 counts
        // from one and means "Composite". The matte is drawn last because it needs the keyed
        // alpha.
        if (effectframe::Choice(*this, kCtlOutput) == 1)
            dst.DrawMaskAE(0);
        return 0;
    }

private:
    // Adds only the absent IDs, so a descriptor already in the dictionary keeps its range and
    // default.
    void InitParameterMap() {
        ParamDescription& dictionary = GetParamInfo();
        for (const Entry& e : kDictionary)
            if (!dictionary.exists(int32_t(e.id)))
                dictionary[int32_t(e.id)] = e.descriptor;
    }

    // Passes no range or default, so paramID must have a dictionary entry that supplies them.
    void Slider(SInt32 index, const char* name, SInt32 paramID) {
        SetControl(index, new AEFixSliderControl(index, 1, name, paramID, 0, nullptr, nullptr, 0));
    }
};

} // namespace ChromaFilterNS

// Gives null when the memory can't be had, instead of throwing.
FilterShell* InstantiateFilter() {
    return new (std::nothrow) ChromaFilterNS::ChromaFilter;
}

const SInt32 gPluginFilterID = 46;

ZKT_END_NAMESPACE
