// "ZKT Temporal Blur": each output frame a weighted blend of neighbouring
// frames of the layer, composited onto the source by an apply mode, mixed
// with the source and limited by the pixel chooser, before or after the
// blend. Frames are checked out, added and checked in one at a time.
#include "EffectFrame.h"
#include "PluginEntry.h"
#include "render/time/TemporalBlur.h"
#include "controls/AEPresetHeaderControl.h"
#include "foundation/SmartPtr.h"
#include "image/ImageCompositing.h"
#include "image/PixMapMix.h"
#include "image/PixelApplyMode.h"
#include "platform/Handles.h"
#include "platform/HostKinds.h"
#include "render/chooser/PixelChooser.h"
#include "render/compositing/LayeredComposite.h"
#include "shell/ShellLayer.h"

#include <cmath>
#include <memory>
#include <new>
#include <string>

// Builds the blur's controls, then at render time turns their values into a window of frame
// numbers and sums those frames into one image. Render hands over to Blend, which makes the
// settings, the choosers and the buffers, and leaves early with a mask or a plain source copy when
// no blur is needed. Otherwise the blur object is driven in a fixed order: sums allocated, frames
// added by index, then one finishing call. The finished image goes through the apply modes, then
// the chooser or the plain mix. Two member flags, set near the start of Blend, steer where the
// chooser acts.
ZKT_BEGIN_NAMESPACE

namespace TemporalBlurFilterNS {

namespace {

constexpr SInt32 kOwnCount = 19;
// Indexed by control position, giving the host's ID for it. The maker layer sits at position 2 but
// has ID 18, so Amount at position 3 has ID 2. An entry must move together with its enum value
// below; a missing one would silently become 0.
constexpr SInt32 kHostIDs[kOwnCount] = {0, 1,  18, 2,  3,  4,  5,  6,  7, 8,
                                        9, 10, 15, 16, 17, 11, 12, 13, 14};
// The chooser's "Apply Pixel Chooser" popup follows its first control.
constexpr SInt32 kApplyChooserID = 987;
constexpr SInt32 kApplyChooserAt = 1;

// Positions in the control list, used both for SetControl and for lookups in kHostIDs. Positions 0
// and 1 are the input layer and the header, and the last value is kOwnCount - 1.
enum : SInt32 {
    kCtlMakerLayer = 2,
    kCtlAmount = 3,
    kCtlLock = 4,
    kCtlSeparation = 5,
    kCtlOffset = 6,
    kCtlDirection = 7,
    kCtlShape = 8,
    kCtlFalloff = 9,
    kCtlSpread = 10,
    kCtlThreshold = 11,
    kCtlBiasType = 12,
    kCtlBiasChannel = 13,
    kCtlBiasAmount = 14,
    kCtlApplyMode = 15,
    kCtlApplyMix = 16,
    kCtlApplyMixFrom = 17,
    kCtlMixWithOriginal = 18
};

constexpr SInt32 kOutFlags = 2; // reads its input at other times
constexpr SInt16 kNameStringID = 95;
constexpr SInt16 kHeaderPicture = 5115;
constexpr VKFKeyframeDest kToKeyFrame = 1;
constexpr UInt32 kApplyChooserOption = 0x610022;
constexpr UInt32 kChooserViewOption = 3050;

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
SInt32 Rounded(float v) {
    return SInt32(std::lround(v));
}

// Why a frame of the window has no pixels: the window's frames, the
// current one and the layer's, counted from the layer's first frame, the
// only count the effect knows.
std::string NoPixelsInWindow(SInt32 first, SInt32 last, SInt32 current, SInt32 frame,
                             SInt32 total) {
    std::string text =
        "the blur reads frames " + std::to_string(first) + " to " + std::to_string(last) +
        " of its layer, counted from the layer's first frame (this frame is " +
        std::to_string(current) + "), and frame " + std::to_string(frame) + " has no pixels";
    // Tested first, because with no frames the range in the next message would read 0 to -1.
    if (total <= 0)
        return text + ": the layer has no frames";
    // Frames count from 0, so with a total of 10, frame 10 is already outside and the message says
    // 0 to 9.
    if (frame < 0 || frame >= total)
        return text + ": it lies outside the layer's frames, 0 to " + std::to_string(total - 1);
    return text + ": the host gave none for it";
}

} // namespace

class TemporalBlurFilter : public effectframe::SuiteEffect<AEPixelChooserFilter> {
public:
    TemporalBlurFilter() : SuiteEffect(kStrTemporalBlur, kHostIDs, kOwnCount, kNameStringID) {}
    ~TemporalBlurFilter() override = default;

    SInt16 GetNumberOfParams() const override {
        // The extra one is the apply popup placed among the chooser's controls; MapControlID has
        // to allow for the same popup or the later IDs shift.
        return SInt16(kOwnCount + effectframe::kChooserControlCount + 1);
    }
    SInt32 GetMyOutFlags() const override { return kOutFlags; }
    UInt8 IsMPFilter() override { return 1; }
    SInt32 MapControlID(SInt16 index) override {
        return effectframe::MapControlIDWithChooserPopup(kHostIDs, kOwnCount, index,
                                                         kApplyChooserID, kApplyChooserAt);
    }

    void InitParamObjects() override {
        AEControl::SetDefaultParamFlags(0);
        AEControl::SetDefaultPrecision(0);
        SetControl(0, new AEInputLayerControl);
        SetControl(1, new AEPresetHeaderControl(1, kStrTemporalBlur, kHeaderPicture, 0, 0));
        AEControl::CollapseControls(true);
        SetControl(kCtlMakerLayer, new VKFOnlyLayerControl(kCtlMakerLayer));
        auto* amount = effectframe::Slider(kCtlAmount, "Amount (Frames)", 0, 100, 0, 60, 2, 1);
        // The flag is added to those the slider already has. It makes the host notify the effect
        // when the user changes the value.
        amount->SetParamFlags(amount->GetParamFlags() | PF_ParamFlag_SUPERVISE);
        SetControl(kCtlAmount, amount);
        auto* lock = new AECheckboxControl(kCtlLock, VKFKeyframeDest(0), "Lock to Whole Frames",
                                           "Lock", 0, -1);
        lock->SetParamFlags(lock->GetParamFlags() | PF_ParamFlag_SUPERVISE);
        SetControl(kCtlLock, lock);
        SetControl(kCtlSeparation,
                   effectframe::Slider(kCtlSeparation, "Frame Separation", 0, 100, 0, 60, 1, 0));
        SetControl(kCtlOffset,
                   effectframe::Slider(kCtlOffset, "Frame Offset", -100, 100, -60, 60, 0, 0));
        SetControl(kCtlDirection, Popup(kCtlDirection, "Blur Direction",
                                        "Bidirectional|Later Frames|Earlier Frames", 3));
        SetControl(kCtlShape, Popup(kCtlShape, "Blur Shape", "Gaussian|Flat ", 2));
        SetControl(kCtlFalloff,
                   effectframe::Slider(kCtlFalloff, "Blur Falloff", 0, 100, 0, 100, 20, 1));
        SetControl(kCtlSpread, effectframe::Slider(kCtlSpread, "Spread", 0, 100, 0, 100, 0, 1));
        // Where the host confines values to the slider's travel, the slider must span the full 0
        // to 200. Elsewhere it stops at 50 for finer handling, and larger values can still be
        // typed.
        const bool limited = ValuesLimitedToSliderRange();
        SetControl(kCtlThreshold, effectframe::Slider(kCtlThreshold, "Blur Threshold", 0, 200, 0,
                                                      limited ? 200 : 50, 0, 0));
        SetControl(kCtlBiasType, Popup(kCtlBiasType, "Bias Type", "Off|Channel|Contrast", 3));
        SetControl(kCtlBiasChannel,
                   Popup(kCtlBiasChannel, "Bias Channel", "Luma|Alpha|Red|Green|Blue", 5));
        SetControl(kCtlBiasAmount,
                   effectframe::Slider(kCtlBiasAmount, "Bias Amount", -100, 100, -100, 100, 0, 1));
        SetControl(kCtlApplyMode, Popup(kCtlApplyMode, "Apply Mode", kCompositeApplyModeMenu, 27));
        SetControl(kCtlApplyMix,
                   effectframe::Slider(kCtlApplyMix, "Apply Mix", 0, 100, 0, 100, 100, 0));
        SetControl(kCtlApplyMixFrom,
                   Popup(kCtlApplyMixFrom, "Apply Mix From", kCompositeApplyModeMenu, 27));
        // The same choice as for the threshold: full travel of -1000 to 1000 where the slider is
        // the limit, otherwise -300 to 300.
        const bool limitedMix = ValuesLimitedToSliderRange();
        SetControl(kCtlMixWithOriginal,
                   effectframe::Slider(kCtlMixWithOriginal, "Mix with Original", -1000, 1000,
                                       limitedMix ? -1000.0f : -300.0f,
                                       limitedMix ? 1000.0f : 300.0f, 0, 0));
        // Asks for the apply popup that GetNumberOfParams counts and MapControlID places.
        InitPixelChooserParamObjects(kPcApplyPopup);
    }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        SInt32 status = 0;
        // The status is captured by reference and assigned only when Blend returns; if Blend
        // leaves by an exception it keeps its 0.
        effectframe::WithEngineStatus(*this, [&] { status = Blend(src, dst); });
        return status;
    }

private:
    // The count must equal the number of entries between the bars in items; the first entry is
    // preset.
    static AEPopupControl* Popup(SInt32 index, const char* name, const char* items, SInt16 count) {
        return new AEPopupControl(index, kToKeyFrame, name, items, count, 1, -1);
    }

    // Of the slider values only the amount keeps its fraction. Spread, falloff, threshold and bias
    // amount are stored as floats but rounded first, so a spread of 12.4 is used as 12.
    TemporalBlurSettings ReadSettings() {
        TemporalBlurSettings s;
        s.amount = effectframe::FloatValue(*this, kCtlAmount);
        s.lockToWholeFrames = IsChecked(kCtlLock);
        s.separation = Rounded(effectframe::FloatValue(*this, kCtlSeparation));
        s.offset = Rounded(effectframe::FloatValue(*this, kCtlOffset));
        s.direction = UInt8(effectframe::Choice(*this, kCtlDirection));
        s.shape = UInt8(effectframe::Choice(*this, kCtlShape));
        s.spread = float(Rounded(effectframe::FloatValue(*this, kCtlSpread)));
        s.falloff = float(Rounded(effectframe::FloatValue(*this, kCtlFalloff)));
        s.threshold = float(Rounded(effectframe::FloatValue(*this, kCtlThreshold)));
        s.biasType = UInt8(effectframe::Choice(*this, kCtlBiasType));
        s.biasChannel = UInt8(effectframe::Choice(*this, kCtlBiasChannel));
        s.biasAmount = float(Rounded(effectframe::FloatValue(*this, kCtlBiasAmount)));
        return s;
    }

    SInt32 Blend(const PixWorld& src, PixWorld& dst) {
        Host* host = GetHost();
        // The time base: frames of the host's time step; field time (the
        // local step twice it, and always under Avid) doubles the amounts.
        const effectframe::TimeBase time = effectframe::ReadTimeBase(*this);
        const SInt32 current = time.current;
        TemporalBlur blur(host, ReadSettings(), current, time.total, time.fieldTime);

        KeyFrame keyFrame(host);
        StuffPixelChooserParmsInKeyframe(keyFrame);
        const UInt32 applyChooser = keyFrame.GetOption(kApplyChooserOption);
        PixelChooserSetup setup(host, keyFrame, dst, GetMaskPaths());
        // Option 0 applies the chooser after the blend, 1 before it and 2 at both points. Neither
        // flag is set unless some chooser is in use.
        fUsePreEffectChooser =
            (applyChooser == 1 || applyChooser == 2) && setup.GetUseAnyPixelChooser();
        fUsePostEffectChooser =
            (applyChooser == 0 || applyChooser == 2) && setup.GetUseAnyPixelChooser();

        // Without the chooser before the blend, nothing later copies view into dst, so view has to
        // stand for dst's own pixels. With it, view gets a buffer of its own below.
        PixWorld view(dst);
        SmartPtr<ShellLayer> makerLayer;
        // makerLayer is declared out here so that a layer opened by the call outlives it: source
        // is read right up to the last step.
        const PixWorld* source = effectframe::WorkingSource(*this, kCtlMakerLayer, src, makerLayer);
        if (!source)
            return 0;
        // Before the blend the chooser needs the result apart from dst.
        if (fUsePreEffectChooser) {
            view.Size(dst.Box());
            if (!view.Valid())
                effectframe::ThrowMemoryError();
        }
        FilterPixelChoosers choosers(host, GetPixelChooserWorld(*source), setup);
        // Constructors return no status, so errors raised while building the choosers are
        // collected here, before their results are used.
        if (const SInt32 error = GetErrorStatus())
            return error;

        LayeredCompositeDataBlock apply =
            effectframe::ApplyModes(*this, kCtlApplyMode, kCtlApplyMix, kCtlApplyMixFrom);
        CompositeDataBlock& modes = apply.fCompositeData;
        const float mixWithOriginal = effectframe::FloatValue(*this, kCtlMixWithOriginal);
        // At exactly 100 the result is the source alone and blurring would be wasted work. Values
        // beyond it, such as 150, still need the blur.
        bool blend = mixWithOriginal != 100.0f && blur.IsActive();
        // Any mode other than normal needs the bare blur and the source as separate inputs, hence
        // a buffer besides view. With both modes normal the blur is finished straight into view.
        const bool composite =
            modes.fMixApplyMode != ePixelApplyNormal || modes.fMixToApplyMode != ePixelApplyNormal;
        std::unique_ptr<PixWorld> blendImage;
        if (composite && blend) {
            blendImage = std::make_unique<PixWorld>(view.Box());
            if (!blendImage->Valid())
                effectframe::ThrowMemoryError();
        }
        PixWorld& target = blendImage ? *blendImage : view;
        PixelChooser** list = choosers.GetPixelChooserList();
        // One chooser that selects nothing is enough to hide the blur everywhere, so the source is
        // copied instead.
        for (SInt32 i = 0; i < choosers.GetPixelChooserCount(); ++i)
            if (list[i] && list[i]->GetChooseNone())
                blend = false;
        // Comes before the test of blend, so the mask can be viewed even when the settings give no
        // blur.
        if (keyFrame.GetOption(kChooserViewOption) != 0) {
            choosers.MaskPixelChooser(dst);
            return 0;
        }
        if (!blend) {
            source->CopyTo(dst, nullptr);
            return 0;
        }

        // The sums must exist before the first AddFrame.
        blur.AllocateSums(src.Box());
        // The frames come from the maker layer control under VKF and from the input layer
        // elsewhere.
        AEControl* layer = GetControl(xIsRunningVKF ? kCtlMakerLayer : 0);
        if (!layer)
            return kEffectErrBadCallbackParam;
        bool aborted = false;
        for (SInt32 i = 0; i < blur.GetFrameCount() && !aborted; ++i) {
            // Turns a position in the window into a frame number of the layer.
            const SInt32 frame = blur.FrameForIndex(i);
            // A refused check-out leaves a record the host did not fill:
            // the render ends with the host's answer, dst untouched.
            if (const SInt32 refused = layer->CheckOut(frame)) {
                layer->CheckIn();
                return refused;
            }
            // The last argument is the distance from the current frame: frame 7 seen from frame 10
            // gives -3.
            SmartPtr<ShellLayer> shown(
                new ShellLayer(this, layer->GetParamDef().u.ld, false, nullptr, frame - current));
            if (const SInt32 error = GetErrorStatus()) {
                // Read while the frame is still checked out. It separates a frame without pixels,
                // which gets the explaining message, from other errors, which are returned as they
                // are.
                const bool noPixels = layer->GetParamDef().u.ld.data == nullptr;
                shown.Reset();
                layer->CheckIn();
                if (!noPixels)
                    return error;
                const std::string why = NoPixelsInWindow(
                    blur.FrameForIndex(0), blur.FrameForIndex(blur.GetFrameCount() - 1), current,
                    frame, time.total);
                return ErrorMessage(why.c_str(), SInt16(error));
            }
            const PixWorld& image = shown->GetPixWorld();
            if (fUsePreEffectChooser) {
                PixWorld masked(image.Box());
                if (!masked.Valid())
                    effectframe::ThrowMemoryError();
                // These choosers are built on the frame being added, not on the source, so each
                // frame is masked by a selection made from its own pixels.
                FilterPixelChoosers frameChoosers(host, image, setup);
                frameChoosers.MaskPixMap(image, masked);
                aborted = blur.AddFrame(masked, i);
            } else {
                aborted = blur.AddFrame(image, i);
            }
            layer->CheckIn();
        }
        // A true result from AddFrame or Finish means the render was interrupted, and the steps
        // that follow are skipped.
        if (!aborted)
            aborted = blur.Finish(*source, target);
        if (!aborted) {
            if (blendImage) {
                // Reads the source and the separate blur image and writes the outcome to view,
                // where the chooser or the mix picks it up.
                LayeredComposite applied(*source, *blendImage, view, apply, 0, nullptr);
                applied.Render(nullptr);
            }
            if (fUsePostEffectChooser) {
                // Only the first chooser carries the mix amount; the others are called without it,
                // so the mix is not applied once per chooser. The factor turns percent into a
                // scale of 256: 50 becomes 128.
                if (choosers.GetPixelChooserCount() > 0 && list[0])
                    list[0]->MixPixMaps(*source, view, mixWithOriginal * 2.56f);
                for (SInt32 i = 1; i < choosers.GetPixelChooserCount(); ++i)
                    if (list[i])
                        list[i]->MixPixMaps(*source, view);
            } else if (mixWithOriginal != 0.0f) {
                // On the same scale 25 becomes 64 and 100 would be 256. A mix of 0 leaves the blur
                // as it is, so the pass is skipped.
                MixPixMapsNoComposite(*source, view, mixWithOriginal * 2.56f);
            }
        }
        // In this mode view is a separate buffer, and this is the step that brings it into dst.
        if (fUsePreEffectChooser)
            CompositeSourceUnderDest(*source, dst, view, host);
        return aborted ? kEffectErrInterruptCancel : 0;
    }

    // Both flags are recomputed by each Blend before it reads them, so nothing carries over from
    // an earlier render.
    bool fUsePreEffectChooser = false;
    bool fUsePostEffectChooser = false;
};

} // namespace TemporalBlurFilterNS

FilterShell* InstantiateFilter() {
    // Yields null instead of throwing when the memory for the object cannot be had, so the caller
    // has to test the result.
    return new (std::nothrow) TemporalBlurFilterNS::TemporalBlurFilter;
}

// The time displacement source defines this name and InstantiateFilter too, so the two effects
// cannot be linked into one binary.
const SInt32 gPluginFilterID = 163;

ZKT_END_NAMESPACE
