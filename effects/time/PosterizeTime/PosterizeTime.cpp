// "ZKT Posterize Time": the layer at a lower frame rate, one frame held for
// each step of the animated "Frame Separation", mixed toward the next held
// frame, the source or transparency around each change of frame, then
// composited over the source by the apply modes and mixed back through the
// pixel chooser.
#include "EffectFrame.h"
#include "PluginEntry.h"
#include "PosterizeSegments.h"
#include "controls/AEPresetHeaderControl.h"
#include "foundation/SmartPtr.h"
#include "image/ImageCompositing.h"
#include "image/PixelApplyMode.h"
#include "platform/Handles.h"
#include "platform/HostKinds.h"
#include "render/chooser/PixelChooser.h"
#include "render/compositing/LayeredComposite.h"
#include "shell/ShellLayer.h"

#include <memory>
#include <new>

// Renders a layer at a reduced frame rate by picking, for the current frame, the nearer boundary
// of a walk that starts at frame 0 and moves on by the keyframed separation. Posterize settles the
// source, the segment and the time mix first, then checks out the held frame, copies it through
// ShowFrame and fades it toward transparency or the other frame. Apply modes and pixel choosers
// come last, because they combine that frame with the source. The class adds no fields, so the
// segment is worked out anew on each render.
ZKT_BEGIN_NAMESPACE

namespace PosterizeTimeFilterNS {

namespace {

constexpr SInt32 kOwnCount = 12;
// Indexed by control: control 2 has ID 11 and control 5 has ID 10, while the rest run on in order.
// A control added to the enum below needs its entry at the same position here, and kOwnCount
// raised with it.
constexpr SInt32 kHostIDs[kOwnCount] = {0, 1, 11, 2, 3, 10, 4, 5, 6, 7, 8, 9};

// Index 1 has no name here; it belongs to the preset header, which InitParamObjects sets by its
// number.
enum : SInt32 {
    kCtlInput = 0,
    kCtlMakerLayer = 2,
    kCtlSeparation = 3,
    kCtlLock = 4,
    kCtlTimeMixMode = 5,
    kCtlTimeWidth = 6,
    kCtlTimeFalloff = 7,
    kCtlApplyMode = 8,
    kCtlApplyMix = 9,
    kCtlApplyMixFrom = 10,
    kCtlMixWithOriginal = 11
};

constexpr SInt32 kCheckOutControls[] = {kCtlMakerLayer, -1};
constexpr SInt16 kNameStringID = 97;
constexpr SInt16 kHeaderPicture = 5113;
constexpr SInt32 kOutFlags = 2; // reads its input at other times
constexpr VKFKeyframeDest kToKeyFrame = 1;

// A layer control can be checked out without an image, for instance when no layer is chosen, so
// the data pointer is tested as well as the size.
bool HasPixels(const PF_LayerDef& world) {
    return world.data && world.width > 0 && world.height > 0;
}

} // namespace

class PosterizeTimeFilter : public effectframe::SuiteEffect<AEPixelChooserFilter> {
public:
    PosterizeTimeFilter() : SuiteEffect(kStrPosterizeTime, kHostIDs, kOwnCount, kNameStringID) {}
    ~PosterizeTimeFilter() override = default;

    SInt32 GetMyOutFlags() const override { return kOutFlags; }
    UInt8 IsMPFilter() override { return 1; }
    const SInt32* GetCheckOutControls() const override { return kCheckOutControls; }

    void InitParamObjects() override {
        // These defaults are set on the class, not on one control, so they have to come before the
        // controls they are meant for are built.
        AEControl::SetDefaultParamFlags(0);
        AEControl::SetDefaultPrecision(0);
        SetControl(kCtlInput, new AEInputLayerControl);
        SetControl(1, new AEPresetHeaderControl(1, kStrPosterizeTime, kHeaderPicture, 0, 0));
        AEControl::CollapseControls(true);
        SetControl(kCtlMakerLayer, new VKFOnlyLayerControl(kCtlMakerLayer));
        SetControl(kCtlSeparation,
                   effectframe::Slider(kCtlSeparation, "Frame Separation", 1, 30000, 1, 60, 2, 1));
        SetControl(kCtlLock, new AECheckboxControl(kCtlLock, VKFKeyframeDest(0),
                                                   "Lock to Whole Numbers", "Lock", 1, -1));
        SetControl(kCtlTimeMixMode,
                   new AEPopupControl(kCtlTimeMixMode, kToKeyFrame, "Time Mix Mode",
                                      "Original|Dissolve|Transparency|Off", 4, 1, -1));
        SetControl(kCtlTimeWidth,
                   effectframe::Slider(kCtlTimeWidth, "Time Width", 0, 100, 0, 100, 100, 1));
        SetControl(kCtlTimeFalloff,
                   effectframe::Slider(kCtlTimeFalloff, "Time Falloff", 0, 1000, 0, 120, 0, 1));
        SetControl(kCtlApplyMode, new AEPopupControl(kCtlApplyMode, kToKeyFrame, "Apply Mode",
                                                     kCompositeApplyModeMenu, 27, 1, -1));
        SetControl(kCtlApplyMix,
                   effectframe::Slider(kCtlApplyMix, "Apply Mix", 0, 100, 0, 100, 100, 0));
        SetControl(kCtlApplyMixFrom,
                   new AEPopupControl(kCtlApplyMixFrom, kToKeyFrame, "Apply Mix From",
                                      kCompositeApplyModeMenu, 27, 1, -1));
        // Where the host holds values to the slider's range, the slider is widened to the full
        // -1000 to 1000; with the usual 300 limit, a value such as 500 could not be entered there.
        const bool limited = ValuesLimitedToSliderRange();
        SetControl(kCtlMixWithOriginal,
                   effectframe::Slider(kCtlMixWithOriginal, "Mix with Original", -1000, 1000,
                                       limited ? -1000.0f : -300.0f, limited ? 1000.0f : 300.0f, 0,
                                       0));
        InitPixelChooserParamObjects(0);
    }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        SInt32 status = 0;
        effectframe::WithEngineStatus(*this, [&] { status = Posterize(src, dst); });
        return status;
    }

    // The boundary after time, the separation read at its frame.
    float GetNextSegmentTime(float time, bool lock) {
        // Converts the separation from layer frames to the frames the walk counts in: a local step
        // of 200 against a time step of 100 gives 2, so a separation of 3 moves on 6 frames.
        const float ratio = xIsRunningAVX ? 2.0f : float(GetLocalTimeStep()) / float(GetTimeStep());
        // The separation is read at the boundary where the segment begins, so a keyframe inside a
        // segment takes effect only from the next one. A boundary at 7.5 reads frame 7.
        const SInt32 frame = SInt32(time);
        const float separation = lock ? float(GetRoundedControlAtFrame(kCtlSeparation, frame))
                                      : GetControlAtFrame(kCtlSeparation, frame);
        return NextSegmentTime(time, separation, ratio);
    }

private:
    SInt32 Posterize(const PixWorld& src, PixWorld& dst) {
        Host* host = GetHost();
        KeyFrame keyFrame(host);
        // The chooser values must be in keyFrame before the setup is built from it.
        StuffPixelChooserParmsInKeyframe(keyFrame);
        PixelChooserSetup setup(host, keyFrame, dst, GetMaskPaths());
        SmartPtr<ShellLayer> makerLayer;
        // makerLayer is declared at this level so that a layer placed in it lives as long as
        // source, which is read right up to the last chooser mix.
        const PixWorld* source = effectframe::WorkingSource(*this, kCtlMakerLayer, src, makerLayer);
        if (!source)
            return 0;
        FilterPixelChoosers choosers(host, GetPixelChooserWorld(*source), setup);
        if (const SInt32 error = GetErrorStatus())
            return error;

        const long now = long(float(GetTickCount()) / float(GetTimeStep()));
        const bool lock = IsChecked(kCtlLock);
        // With a separation of 2 and a ratio of 1, frame 5 walks 2, 4, 6 and ends in the segment 4
        // to 6; the tie then holds frame 4, with 6 as the other. The walk gets longer as the frame
        // number grows.
        const Segment segment =
            WalkSegments(now, [&](float time) { return GetNextSegmentTime(time, lock); });
        const HeldFrames frames = HeldAt(segment, now);
        const UInt8 mode = UInt8(GetPopupSelection(kCtlTimeMixMode));
        const TimeMix mix =
            TimeMixAt(mode, effectframe::FloatValue(*this, kCtlTimeWidth),
                      effectframe::FloatValue(*this, kCtlTimeFalloff),
                      effectframe::FloatValue(*this, kCtlMixWithOriginal), frames, now);
        // Reached by a Mix with Original of 100, or in Original mode once the factor is 1, as 20 +
        // 1 * (100 - 20) = 100. The held frame would not show, so no frame is checked out for it.
        if (mix.mix == 100.0f) {
            source->CopyTo(dst, nullptr);
            return 0;
        }

        LayeredCompositeDataBlock apply =
            effectframe::ApplyModes(*this, kCtlApplyMode, kCtlApplyMix, kCtlApplyMixFrom);
        CompositeDataBlock& modes = apply.fCompositeData;
        std::unique_ptr<PixWorld> composite;
        // LayeredComposite reads the frame and writes dst, so apply modes other than normal need
        // the frame in a buffer of its own. With both modes normal the frame goes straight into
        // dst.
        if (modes.fMixApplyMode != ePixelApplyNormal ||
            modes.fMixToApplyMode != ePixelApplyNormal) {
            composite = std::make_unique<PixWorld>(dst.Box());
            if (!composite->Valid())
                effectframe::ThrowMemoryError();
        }
        PixWorld& target = composite ? *composite : dst;

        AEControl* layer = GetControl(xIsRunningVKF ? kCtlMakerLayer : kCtlInput);
        if (!layer)
            return kEffectErrBadCallbackParam;
        // A refused check-out leaves a record the host did not fill: the
        // render ends with the host's answer, the destination untouched.
        if (const SInt32 refused = layer->CheckOut(SInt32(frames.held))) {
            layer->CheckIn();
            return refused;
        }
        // An error here still checks the layer in before leaving, so the check-out above is paired
        // on this path too.
        if (const SInt32 error = ShowFrame(*layer, true, frames.held - now, target)) {
            layer->CheckIn();
            return error;
        }
        layer->CheckIn();

        // Inside the hold zone alpha is still 100 and the factor 0. Original mode needs no branch,
        // since its fade is already in mix.mix, and Off shows the held frame as it is.
        if (mode == kMixTransparency) {
            target.ScaleAlpha(mix.alpha);
        } else if (mode == kMixDissolve && mix.factor != 0.0f) {
            PixWorld other(dst.Box());
            if (!other.Valid())
                effectframe::ThrowMemoryError();
            other.Fill(EnginePixel::Transparent);
            // A frame that cannot be had is laid over as it was allocated:
            // transparent.
            if (layer->CheckOut(SInt32(frames.other)) == 0)
                ShowFrame(*layer, false, frames.other, other);
            // The factor becomes a weight out of 256. With a separation of 10 and a Time Width of
            // 50, a frame 4 away from the held one gives (4 - 2.5) / (7.5 - 2.5) = 0.3, a weight
            // of 76.8.
            CompositePixMaps(other, target, nullptr, mix.factor * 256.0f, false, host, false);
            layer->CheckIn();
        }

        if (setup.GetViewPixelChoosers()) {
            choosers.MaskPixelChooser(dst);
            return GetErrorStatus();
        }
        if (composite) {
            LayeredComposite applied(*source, *composite, dst, apply, 0, nullptr);
            applied.Render(nullptr);
        }
        PixelChooser** list = choosers.GetPixelChooserList();
        // Only the first chooser gets the mix with the source, turned from percent to a scale of
        // 256: 50 percent gives 128. The later ones are called without a weight, so the mix is not
        // applied again for each.
        if (choosers.GetPixelChooserCount() > 0 && list[0])
            list[0]->MixPixMaps(*source, dst, float(double(mix.mix) * 2.56));
        for (SInt32 i = 1; i < choosers.GetPixelChooserCount(); ++i)
            if (list[i])
                list[i]->MixPixMaps(*source, dst);
        return GetErrorStatus();
    }

    // The checked-out frame of layer copied into target; a frame without
    // pixels counts as transparent. Answers the shell's status after the
    // wrap.
    SInt32 ShowFrame(AEControl& layer, bool copy, long offset, PixWorld& target) {
        // This is the control's own record, filled by the check-out, so the call belongs between
        // the caller's CheckOut and CheckIn.
        const PF_LayerDef& world = layer.GetParamDef().u.ld;
        if (!HasPixels(world)) {
            target.Fill(EnginePixel::Transparent);
            return 0;
        }
        SmartPtr<ShellLayer> shown(new (std::nothrow)
                                       ShellLayer(this, world, copy, nullptr, SInt32(offset)));
        if (!shown)
            effectframe::ThrowMemoryError();
        // The wrap reports failure through the shell's status, so that is tested before its pixels
        // are touched.
        if (const SInt32 error = GetErrorStatus())
            return error;
        if (shown->GetPixWorld().Valid())
            shown->GetPixWorld().CopyTo(target, nullptr);
        else
            target.Fill(EnginePixel::Transparent);
        return 0;
    }
};

} // namespace PosterizeTimeFilterNS

// Returns null when the allocation fails, as the new does not throw.
FilterShell* InstantiateFilter() {
    return new (std::nothrow) PosterizeTimeFilterNS::PosterizeTimeFilter;
}

const SInt32 gPluginFilterID = 161;

ZKT_END_NAMESPACE
