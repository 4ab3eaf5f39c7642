// The alpha blurred, levelled, combined with the unblurred alpha by an
// apply mode and blurred once more, under the pixel chooser; the colour
// stays. The engine's alpha processor does the work from the key frame.
#include "EffectFrame.h"
#include "PluginEntry.h"
#include "controls/AEPresetHeaderControl.h"
#include "params/ParamDescriptionOwner.h"
#include "render/chooser/PixelChooser.h"
#include "render/compositing/AlphaProcess.h"

#include <new>

// Builds a filter that reworks a layer's alpha and lets the pixel chooser decide where the result
// shows. The constructor fills the parameter dictionary first, because InitParamObjects then
// builds sliders that name dictionary IDs instead of carrying their own ranges. InitKeyFrame
// writes the blur amounts and menu choices under the numbers passed on to the engine. Render
// combines two key frames: a local one that sets up the choosers and the effect's own, which
// drives AlphaProcess. The processed image lands in the destination and is then mixed with the
// source through the choosers, before the optional matte view.
ZKT_BEGIN_NAMESPACE

namespace AlphaProcessFilterNS {

namespace {
// Host number 5 is never used.
constexpr SInt32 kOwnIDs[] = {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14};
// A control's index is its position in kOwnIDs, not its host number: index 4 maps to 4, but index
// 5 maps to 6 and index 13 to 14. The count, 14, must match the controls 0 to 13 set in
// InitParamObjects.
constexpr SInt32 kOwnCount = SInt32(sizeof kOwnIDs / sizeof kOwnIDs[0]);
constexpr char kName[] = "ZKT Alpha Process";

// These are indices into kOwnIDs, so kApplyModeControl, 8, has host number 9.
enum : SInt32 {
    kLockControl = 2,
    kHorizontalControl = 3,
    kVerticalControl = 4,
    kApplyModeControl = 8,
    kBlurQualityControl = 11,
    kViewMatteControl = 12,
    kMixControl = 13
};

// The longer descriptors give a full range, a slider range and a default, so 395 accepts 0 to 200,
// slides over 0 to 20 and starts at 5. The blur sliders repeat these numbers in InitParamObjects,
// so a change to 395 or 396 has to be made in both places.
const effectframe::OwnEntry kOwnEntries[] = {
    {395, ParamDescriptor(0.0f, 200.0f, 0.0f, 20.0f, 5.0f, 0, 0, 0, 0)},
    {396, ParamDescriptor(0.0f, 200.0f, 0.0f, 20.0f, 5.0f, 0, 0, 0, 0)},
    {397, ParamDescriptor(0.0f, 255.0f, 0.0f, 0, 0)},
    {398, ParamDescriptor(0.0f, 255.0f, 255.0f, 0, 0)},
    {399, ParamDescriptor(0.0f, 5.0f, 1.0f, 0, 0)},
    {400, ParamDescriptor(0.0f, 100.0f, 0.0f, 0, 0)},
    {401, ParamDescriptor(0.0f, 100.0f, 0.0f, 0, 0)},
    {228, ParamDescriptor(0.0f, 100.0f, 100.0f, 0, 0)},
};

// A missing control counts as unchecked, so without the lock the vertical blur keeps its own
// value.
bool Checked(FilterShell& shell, SInt32 index) {
    const AEControl* control = shell.GetControl(index);
    return control && control->GetBooleanValue();
}
} // namespace

class AEAlphaProcessFilter : public effectframe::SuiteEffect<AEPixelChooserFilter>,
                             public ParamDescriptionOwner {
public:
    AEAlphaProcessFilter() : SuiteEffect(kName, kOwnIDs, kOwnCount, 29) {
        effectframe::DescribeIfAbsent(GetParamInfo(), kOwnEntries);
    }
    ~AEAlphaProcessFilter() override = default;

    UInt8 IsMPFilter() override { return 1; }

    void InitParamObjects() override {
        // These defaults are static state of AEControl, so they have to be set before the controls
        // that rely on them are constructed.
        AEControl::SetDefaultParamFlags(0);
        AEControl::SetDefaultPrecision(1);
        SetControl(0, new AEInputLayerControl);
        SetControl(1, new AEPresetHeaderControl(1, kName, 5081, 0, 0));
        AEControl::CollapseControls(true);
        SetControl(kLockControl, new AECheckboxControl(kLockControl, 1, "Lock Blurriness",
                                                       "Lock to Horizontal", 1, -1));
        // A host that limits values to the slider range would otherwise stop the blurs at 20, so
        // the slider is widened to 100 there. Elsewhere the slider stays at 20 while the control's
        // full range runs to 200.
        const float sliderMax = ValuesLimitedToSliderRange() ? 100.0f : 20.0f;
        SetControl(kHorizontalControl, new AECustomFixSliderControl(
                                           kHorizontalControl, "Horizontal Blur", 0.0f, 200.0f,
                                           0.0f, sliderMax, 5.0f, 1, nullptr, nullptr, 0, false));
        // Takes pointers to the horizontal slider and the lock checkbox, so both must already be
        // set when this control is built.
        SetControl(kVerticalControl,
                   new AECustomFixSliderControl(
                       kVerticalControl, "Vertical Blur", 0.0f, 200.0f, 0.0f, sliderMax, 5.0f, 1,
                       GetControl(kHorizontalControl),
                       dynamic_cast<AECheckboxControl*>(GetControl(kLockControl)), 0, false));
        SetControl(5, new AEFixSliderControl(5, 1, "Black Level", 397, 0, nullptr, nullptr, 0));
        SetControl(6, new AEFixSliderControl(6, 1, "White Level", 398, 0, nullptr, nullptr, 0));
        // Only Gamma, with its narrow range of 0 to 5, gets the finer precision; the default goes
        // back to 1 straight after, so the later sliders don't inherit it.
        AEControl::SetDefaultPrecision(2);
        SetControl(7, new AEFixSliderControl(7, 1, "Gamma", 399, 0, nullptr, nullptr, 0));
        AEControl::SetDefaultPrecision(1);
        SetControl(kApplyModeControl,
                   new AEPopupControl(kApplyModeControl, 1, "Apply Mode",
                                      "Normal|Most Opaque|Most Transparent|Multiply|Screen|"
                                      "Difference|Scale Multiply|Scale Screen\t\t|Add|Overlay|"
                                      "Soft Light|Hard Light",
                                      12, 1, -1));
        SetControl(9, new AEFixSliderControl(9, 1, "Apply Mix", 228, 0, nullptr, nullptr, 0));
        SetControl(10, new AEFixSliderControl(10, "Post Blur", 400, 0, nullptr, nullptr, 0, nullptr,
                                              false));
        SetControl(kBlurQualityControl,
                   new AEPopupControl(kBlurQualityControl, 1, "Blur Quality",
                                      "Gaussian Low|Gaussian Medium|Gaussian High|Gaussian "
                                      "Higher|Gaussian Highest|Pyramid|Pyramid Smoother",
                                      7, 6, -1));
        SetControl(kViewMatteControl,
                   new AECheckboxControl(kViewMatteControl, 0, "View Matte", "Matte", 0, -1));
        SetControl(kMixControl, new AEFixSliderControl(kMixControl, 1, "Mix with Original", 401, 0,
                                                       nullptr, nullptr, 0));
        InitPixelChooserParamObjects(0);
    }

    // Covers the controls built without a parameter ID: the two custom blur sliders and the two
    // menus. With the lock checked the horizontal value is written to both 395 and 396, so blurs
    // of 12 and 5 become 12 and 12 and the vertical slider is ignored. The key frame must not be
    // null.
    void InitKeyFrame(KeyFrame* keyFrame) override {
        const float horizontal = effectframe::FloatValue(*this, kHorizontalControl);
        keyFrame->SetAssistParam(395, horizontal);
        keyFrame->SetAssistParam(396, Checked(*this, kLockControl)
                                          ? horizontal
                                          : effectframe::FloatValue(*this, kVerticalControl));
        SetKeyFrameOption(*keyFrame, 2052, kBlurQualityControl);
        SetKeyFrameOption(*keyFrame, 2053, kApplyModeControl);
    }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        SInt32 result = 0;
        Host* host = GetHost();
        KeyFrame keyFrame(host);
        StuffPixelChooserParmsInKeyframe(keyFrame);
        PixelChooserSetup setup(host, keyFrame, dst, GetMaskPaths());
        const PixWorld& chooserWorld = GetPixelChooserWorld(src);
        FilterPixelChoosers choosers(host, chooserWorld, setup);
        // Stops on an error pending once the choosers are set up, before anything here writes to
        // the destination.
        if (const SInt32 status = GetErrorStatus())
            return status;
        const float mix = effectframe::FloatValue(*this, kMixControl);
        ShortRect rect(0, 0, 0, 0);
        choosers.GetBoundingRectangle(rect);
        // When the chooser itself is being viewed, its mask is the whole output: neither the alpha
        // processing nor View Matte runs.
        const bool viewing = setup.GetViewPixelChoosers();
        if (viewing) {
            choosers.MaskPixelChooser(dst);
        } else {
            effectframe::WithEngineStatus(*this, [&] {
                AlphaProcess process(host, GetKeyFrame(), src, dst, rect, eAlphaProcessLevels);
                // At 100 the result would be the source alone, so the processing is skipped and
                // the source is copied.
                if (mix == 100.0f) {
                    src.CopyTo(dst, nullptr);
                } else if (process.Render()) {
                    result = kUserStopped;
                } else {
                    // The first chooser also carries Mix with Original, turned from a percentage
                    // to a 0 to 255 scale: 40 becomes 102. The second mixes without an amount, so
                    // the percentage isn't applied twice. Null entries are skipped.
                    PixelChooser** list = choosers.GetPixelChooserList();
                    const SInt32 count = choosers.GetPixelChooserCount();
                    if (count > 0 && list[0])
                        list[0]->MixPixMaps(src, dst, mix * 2.55f);
                    if (count > 1 && list[1])
                        list[1]->MixPixMaps(src, dst);
                }
            });
        }
        // Comes after the mixing so that the matte shows the final alpha; it doesn't depend on
        // result, so it also follows a plain copy or a stop.
        if (!viewing && Checked(*this, kViewMatteControl))
            dst.DrawMaskAE(0);
        return result;
    }

private:
    // Returned when the alpha process answers non-zero, in which case the chooser mixing is
    // skipped.
    static constexpr SInt32 kUserStopped = 517;
};

} // namespace AlphaProcessFilterNS

// A failed allocation gives null instead of an exception, so the caller has to check for it.
FilterShell* InstantiateFilter() {
    return new (std::nothrow) AlphaProcessFilterNS::AEAlphaProcessFilter;
}

const SInt32 gPluginFilterID = 45;

ZKT_END_NAMESPACE
