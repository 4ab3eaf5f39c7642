// Corrects the pixels whose colour lies near a reference colour: a soft
// selection matte from the colour difference, hue and saturation, then one
// table of brightness, contrast and output levels, an optional blur before
// or after the correction, and the result put back through the matte.
#include "EffectFrame.h"
#include "PluginEntry.h"
#include "controls/AEPresetHeaderControl.h"
#include "foundation/LException.h"
#include "jobs/HostDependent.h"
#include "platform/Handles.h"
#include "render/chooser/PixelChooser.h"
#include "render/filters/BlurSomePixels.h"
#include "render/filters/HSLFilters.h"
#include "render/filters/PixelFilter.h"
#include "render/filters/SpreadBlur.h"

#include <memory>
#include <new>

// Corrects a picture by colour, holding the change inside a matte built from how near each source
// pixel lies to the chosen colour. Render takes its early exits first, then builds that matte from
// the untouched source, corrects the frame without regard to it, and lets the matte put the source
// back where the colour did not match. The region choosers mix the source in last, with the user's
// mix amount. The effect's error status is tested between steps, so a failure leaves later steps
// undone. The ID table, the enums and InitParamObjects agree by position alone.
ZKT_BEGIN_NAMESPACE

namespace CorrectSelectedFilterNS {

namespace {
// The position is the control index used in this code, the value is the ID the host knows the
// control by. Index 2, View, has ID 21 and index 13, Hue Fine Control, has ID 16. A control can be
// inserted anywhere if it takes an unused ID and the enum below shifts with it.
constexpr SInt32 kOwnIDs[] = {0,  1,  21, 2,  3,  4,  5,  6,  15, 7,  9,
                              10, 11, 16, 12, 13, 14, 17, 18, 19, 20, 22};
constexpr SInt32 kOwnCount = SInt32(sizeof kOwnIDs / sizeof kOwnIDs[0]);

// Indexes 0 and 1 are the input layer and the header, so the effect's own controls begin at 2.
// kCtlMix, 21, matches the last of the 22 IDs above.
enum : SInt32 {
    kCtlView = 2,
    kCtlMatching = 3,
    kCtlColour = 4,
    kCtlRange = 5,
    kCtlBlend = 6,
    kCtlBlurMatte = 7,
    kCtlChoke = 8,
    kCtlReverse = 9,
    kCtlBrightness = 10,
    kCtlContrast = 11,
    kCtlHue = 12,
    kCtlHueFine = 13,
    kCtlSaturation = 14,
    kCtlOutBlack = 15,
    kCtlOutWhite = 16,
    kCtlBlurAmount = 17,
    kCtlBlur = 18,
    kCtlOpaque = 19,
    kCtlBlurQuality = 20,
    kCtlMix = 21
};
// The values follow the popup's item order, counted from 0; reordering the item text means
// renumbering here.
enum ViewChoice : SInt32 { kViewOutput = 0, kViewMatte = 1, kViewSource = 2 };
// Post and pre tell where the blur's input and the correction meet: with kPostCorrect the blur
// runs first and its result is corrected, with kPreCorrect the corrected picture is blurred.
enum BlurChoice : SInt32 { kPostCorrect = 0, kPreCorrect = 1, kBlurOff = 2 };

#if ZKT_IS_16BIT
// Brings a level given on the 0 to 255 scale into the 16-bit range: 51 becomes 6553.6 and 255
// becomes 32768.
constexpr float kLevelScale = 32768.0f / 255.0f;
#else
constexpr float kLevelScale = 1.0f;
#endif

// The chooser mode of each "Color Matching" item.
constexpr long kMatchingModes[] = {PcParms::kRGBDiff, PcParms::kHSLDiff, PcParms::kChromaDiff,
                                   PcParms::kHueDiff};

struct CrossConvolutionParams {
    // 0 is the pyramid blur, 1 to 4 are the Gaussian grades in popup order.
    UInt8 quality = 0;
    float horizontalAmount = 0.0f;
    float verticalAmount = 0.0f;
    // Read by the Gaussian branch alone.
    ShortRect area;
    // Read by the pyramid branch alone; the Gaussian branch passes eAlphaOpaque whatever this
    // holds.
    bool opaqueSource = false;
};

// The image blur: the pyramid blur, or the Gaussian spread blur with fewer
// steps for the finer qualities (and no more than 28 at low host quality).
class CrossConvolution : public HostDependent {
public:
    CrossConvolution(Host* host, const CrossConvolutionParams& params)
        : HostDependent(host), fParams(params) {}

    void Blur(const PixWorld& src, PixWorld& dst) {
        Host* host = GetHost();
        // The width serves both axes.
        const float width = float(src.Width());
        const unsigned char fields = host->GetFieldRendering() ? 1 : 0;
        if (fParams.quality == 0) {
            // The divisor is 5 here and 1000 in the Gaussian branch, so the two figures are not
            // interchangeable: a width of 1000 and an amount of 2 give 400 here and 2 there.
            // Converting to long drops the fraction, so a very small amount can come down to 0.
            BlurSomePixels(host, src, dst, src, long(width * fParams.horizontalAmount / 5.0f),
                           long(width * fParams.verticalAmount / 5.0f), PcParms(), 0.0f, fields,
                           eBlurAllChannels, fParams.opaqueSource ? eAlphaOpaque : eAlphaWeighted,
                           false, false);
            return;
        }
        long index = long(fParams.quality) - 1;
        // Quality 1 to 4 has become index 0 to 3. At a host quality other than 2 the index stops
        // at 1, so Gaussian High and Higher render with the steps of Gaussian Medium.
        if (host->GetQuality() != 2 && index > 1)
            index = 1;
        SpreadBlur blur(host, src, dst, width * fParams.horizontalAmount / 1000.0f,
                        width * fParams.verticalAmount / 1000.0f, SInt32(QualityToBlurSteps(index)),
                        fields != 0, fParams.area, nullptr, PixelApplyMode(0), 256.0f, 0.0f, true,
                        0.0f, eAlphaOpaque, BlurPixelChooserOption(0), nullptr, nullptr, nullptr,
                        nullptr, false);
        blur.Render();
    }

private:
    // A copy, so later changes to the caller's struct do not reach the blur.
    CrossConvolutionParams fParams;
};

} // namespace

class CorrectSelectedFilter : public effectframe::SuiteEffect<AEPixelChooserFilter> {
public:
    CorrectSelectedFilter() : SuiteEffect("ZKT Correct Selected Color", kOwnIDs, kOwnCount, 51) {}
    ~CorrectSelectedFilter() override = default;

    void InitParamObjects() override {
        AEControl::SetDefaultParamFlags(0);
        SetControl(0, new AEInputLayerControl);
        AEControl::SetDefaultPrecision(1);
        SetControl(1, new AEPresetHeaderControl(1, kStrCorrectSelected, 5061, 0, 0));
        // A static call on AEControl, not on one control, so its place after the header and before
        // the other controls should be kept.
        AEControl::CollapseControls(true);
        // Where values cannot leave the slider's range, the sliders are made longer to keep more
        // values in reach: Color Range then slides to 256 instead of 50, and Choke to 100 either
        // way instead of 20.
        const bool limited = ValuesLimitedToSliderRange();
        auto slider = [this](SInt32 index, const char* name, float vmin, float vmax, float smin,
                             float smax, float def, UInt16 precision) {
            SetControl(index, new AECustomFixSliderControl(index, name, vmin, vmax, smin, smax, def,
                                                           precision, nullptr, nullptr, 0, false));
        };
        auto fixed = [this](SInt32 index, const char* name, SInt32 paramID) {
            SetControl(index,
                       new AEFixSliderControl(index, 1, name, paramID, 0, nullptr, nullptr, 0));
        };
        SetControl(kCtlView,
                   new AEPopupControl(kCtlView, 1, "View", "Output|Matte|Source", 3, 1, -1));
        SetControl(kCtlMatching, new AEPopupControl(kCtlMatching, 1, "Color Matching",
                                                    "RGB|HSL|Chroma|Hue", 4, 2, -1));
        SetControl(kCtlColour, new AEColorControl(kCtlColour, 1, "Color", 115));
        slider(kCtlRange, "Color Range", 0, 256, 0, limited ? 256 : 50, 25, 1);
        slider(kCtlBlend, "Blend", 0, 100, 0, 100, 10, 1);
        slider(kCtlBlurMatte, "Blur Matte", 0, 200, 0, limited ? 50 : 25, 0, 1);
        slider(kCtlChoke, "Choke", -200, 200, limited ? -100 : -20, limited ? 100 : 20, 0, 1);
        SetControl(kCtlReverse, new AECheckboxControl(kCtlReverse, 0, "Reverse Color Range",
                                                      "Reverse Color Range", 0, -1));
        fixed(kCtlBrightness, "Brightness", 117);
        fixed(kCtlContrast, "Contrast", 118);
        SetControl(kCtlHue, new AEAngleControl(kCtlHue, 1, "Hue", 132, nullptr, 0));
        slider(kCtlHueFine, "Hue Fine Control", -30000, 30000, -60, 60, 0, 1);
        fixed(kCtlSaturation, "Saturation", 133);
        fixed(kCtlOutBlack, "Output Black", 130);
        fixed(kCtlOutWhite, "Output White", 131);
        slider(kCtlBlurAmount, "Blur Amount", 0, 1000, 0, limited ? 50 : 25, 0, 2);
        auto* blur =
            new AEPopupControl(kCtlBlur, 1, "Blur", "Post Correct|Pre Correct|Off", 3, 1, -1);
        // Supervision makes the host report a change of this popup, which is what lets
        // HandleUserChangedSupervisorParameter grey out Blur Amount.
        blur->AddParamFlag(PF_ParamFlag_SUPERVISE);
        SetControl(kCtlBlur, blur);
        SetControl(kCtlOpaque, new AECheckboxControl(kCtlOpaque, "Opaque Source", "Opaque Source",
                                                     1, -1, 0, 0));
        SetControl(kCtlBlurQuality,
                   new AEPopupControl(kCtlBlurQuality, 1, "Blur Quality",
                                      "Pyramid|Gaussian Low|Gaussian Medium|Gaussian High|Gaussian "
                                      "Higher",
                                      5, 1, -1));
        fixed(kCtlMix, "Mix with Original", 116);
        InitPixelChooserParamObjects(0);
    }

    // The base class handles its own controls first. Without the host's parameter suite no control
    // can be updated, so the method then stops with 0.
    SInt32 HandleUserChangedSupervisorParameter() override {
        AEPixelChooserFilter::HandleUserChangedSupervisorParameter();
        effectframe::Supervision supervision(*this);
        const PF_ParamUtilsSuite1* suite = supervision.Suite();
        if (!suite)
            return 0;
        if (GetPopupSelection(kCtlBlur) == kBlurOff)
            DisableControl(kCtlBlurAmount, supervision.Copies(), suite, true);
        else
            EnableControl(kCtlBlurAmount, supervision.Copies(), suite, "Blur Amount");
        return supervision.Result();
    }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        const SInt32 view = GetPopupSelection(kCtlView);
        // The source view needs neither matte nor choosers, so it leaves before either is built.
        if (view == kViewSource) {
            src.CopyTo(dst, nullptr);
            return 0;
        }
        Host* host = GetHost();
        KeyFrame keyFrame(host);
        // The key frame has to be filled before the setup below reads the chooser's values from
        // it.
        StuffPixelChooserParmsInKeyframe(keyFrame);
        PixelChooserSetup setup(host, keyFrame, dst, GetMaskPaths());
        FilterPixelChoosers choosers(host, GetPixelChooserWorld(src), setup);
        if (const SInt32 status = GetErrorStatus())
            return status;
        ShortRect area;
        choosers.GetBoundingRectangle(area);
        // When the user is viewing the choosers themselves, their picture replaces the whole
        // result and no correction is run.
        if (setup.GetViewPixelChoosers()) {
            choosers.MaskPixelChooser(dst);
            return 0;
        }

        const float mixPercent = effectframe::FloatValue(*this, kCtlMix);
        // Turns percent into a 0 to 256 scale, rounded: 50 gives 128.5 and so 128, 100 gives 256.
        // The matte view uses 0 so that the original is not mixed over the matte.
        const SInt32 mix = view == kViewMatte ? 0 : SInt32(mixPercent * 2.56f + 0.5f);
        const float hue =
            effectframe::FloatValue(*this, kCtlHue) + effectframe::FloatValue(*this, kCtlHueFine);
        const float saturation = effectframe::FloatValue(*this, kCtlSaturation);
        const float brightness = effectframe::FloatValue(*this, kCtlBrightness);
        const float contrast = effectframe::FloatValue(*this, kCtlContrast);
        const float black = effectframe::FloatValue(*this, kCtlOutBlack) * kLevelScale;
        const float white = effectframe::FloatValue(*this, kCtlOutWhite) * kLevelScale;
        const float blurAmount = effectframe::FloatValue(*this, kCtlBlurAmount);
        const SInt32 blurChoice = GetPopupSelection(kCtlBlur);
        const unsigned char fields = host->GetFieldRendering() ? 1 : 0;

        PcParms selection;
        SInt32 matching = effectframe::Choice(*this, kCtlMatching);
        // A choice outside the table falls back to 1, the HSL difference, which also keeps the
        // index below inside its four entries.
        if (matching < 0 || matching > 3)
            matching = 1;
        selection.mode = kMatchingModes[matching];
        const float range = effectframe::FloatValue(*this, kCtlRange);
        const float blend = effectframe::FloatValue(*this, kCtlBlend);
        selection.softness = blend;
        const AEControl* reverse = GetControl(kCtlReverse);
        // The reversed range is made by the bounds, not by the invert flag. With a range of 25 and
        // a blend of 10 the normal bounds are -10 and 35, while the reversed ones are 25 and 9999,
        // far above the slider's top of 256.
        if (reverse && reverse->GetBooleanValue()) {
            selection.low = range;
            selection.high = 9999.0f;
        } else {
            // A perfect match has difference 0, so a lower bound of minus the blend keeps it one
            // full softness away from that edge.
            selection.low = -blend;
            selection.high = range + blend;
        }
        // If the control is missing or of another type, the colour PcParms starts with stays in
        // use.
        if (const auto* colour = dynamic_cast<const AEColorControl*>(GetControl(kCtlColour)))
            selection.color = Pix32(colour->GetColorValue());
        selection.invert = false;
        selection.blur = effectframe::FloatValue(*this, kCtlBlurMatte);
        selection.choke = effectframe::FloatValue(*this, kCtlChoke);

        std::unique_ptr<PixelChooser> chooser(
            new (std::nothrow) PixelChooser(fields, selection, src, host, 100.0f, nullptr));
        // The allocation does not throw, so a null pointer is turned into the out-of-memory status
        // here.
        if (!chooser)
            return -108;
        // The matte must be built while the selection still holds the matching mode. The same
        // struct is then switched to choose all and handed to the correction filters, because the
        // matte does the selecting afterwards and a second selection inside them would apply it
        // twice.
        chooser->MakePixelChooserMap(false, nullptr);
        selection.mode = PcParms::kChooseAll;

        if (view == kViewMatte) {
            chooser->MakeOutputMask(dst);
        } else {
            PixWorld temporary;
            CrossConvolutionParams blurParams;
            blurParams.quality = UInt8(GetPopupSelection(kCtlBlurQuality));
            blurParams.horizontalAmount = blurAmount;
            blurParams.verticalAmount = blurAmount;
            blurParams.area = area;
            blurParams.opaqueSource = IsChecked(kCtlOpaque);
            CrossConvolution convolution(host, blurParams);
            // With an amount of 0 or the popup at Off, the correction goes straight from src to
            // dst and no extra frame is allocated.
            const bool blurring = blurAmount != 0.0f && blurChoice != kBlurOff;
            PixWorld* readFrom = &src;
            PixWorld* writeTo = &dst;
            if (blurring) {
                temporary.Size(src.Box());
                if (!temporary.Valid()) {
                    // MemError can be 0 even though the frame is not valid, and a thrown 0 would
                    // read as success, hence the fallback.
                    const SInt32 error = MemError();
                    throw LException(error != 0 ? error : -108);
                }
                // Blur first means the correction reads the temporary frame; correct first means
                // it writes there. The else branch is also taken when an error is already pending,
                // but the test below then skips the correction.
                if (blurChoice == kPostCorrect && GetErrorStatus() == 0) {
                    convolution.Blur(src, temporary);
                    readFrom = &temporary;
                } else {
                    writeTo = &temporary;
                }
            }
            if (GetErrorStatus() == 0) {
                PixWorld& s = *readFrom;
                PixWorld& d = *writeTo;
                if (hue == 0.0f && saturation == 0.0f) {
                    // Runs even at the identity table: it fills d.
                    BrightnessContrastOutput(host, s, d, s, selection, 0.0f, brightness, contrast,
                                             black, white, fields);
                } else {
                    // HSL fills d from s, so the level table that follows works in place on d and
                    // may be left out when it is neutral. Both take s as the chooser picture,
                    // since d has already changed.
                    HSL(host, s, d, s, selection, 0.0f, hue, saturation, 0.0f, fields);
                    if (!BrightnessContrastOutputIsNeutral(brightness, contrast, black, white))
                        BrightnessContrastOutput(host, d, d, s, selection, 0.0f, brightness,
                                                 contrast, black, white, fields);
                }
                // For correct first, the result still sits in the temporary frame, and this blur
                // is what brings it to dst.
                if (GetErrorStatus() == 0 && blurring && blurChoice == kPreCorrect)
                    convolution.Blur(temporary, dst);
                // The selection puts the unblurred source back outside it.
                if (GetErrorStatus() == 0)
                    chooser->MixPixMaps(src, dst);
            }
        }

        if (GetErrorStatus() == 0) {
            // The list has two places and either may be null. This step runs for the matte view
            // too, so the regions also confine the displayed matte.
            PixelChooser** regions = choosers.GetPixelChooserList();
            for (int i = 0; i < 2; ++i)
                if (regions[i])
                    regions[i]->MixPixMaps(src, dst, float(mix));
        }
        return 0;
    }
};

} // namespace CorrectSelectedFilterNS

// Gives null when the allocation fails, because of nothrow.
FilterShell* InstantiateFilter() {
    return new (std::nothrow) CorrectSelectedFilterNS::CorrectSelectedFilter;
}

const SInt32 gPluginFilterID = 15;

ZKT_END_NAMESPACE
