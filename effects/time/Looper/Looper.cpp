// "ZKT Looper": a stretch of a layer played over and over in cycles laid
// out from frame 0, forwards or back and forth, moving on by an increment
// per cycle and optionally resetting after a number of cycles; the seams
// cross-faded, faded out and in or left hard, the result optionally matted
// by the layer's own alpha, and the loop's frame curve drawn alone, over the
// layer or over the composition.
#include "EffectFrame.h"
#include "LoopTiming.h"
#include "PluginEntry.h"
#include "time/common/TimeCurve.h"
#include "controls/AEPresetHeaderControl.h"
#include "foundation/FloatToInt.h"
#include "foundation/SmartPtr.h"
#include "image/PixMapMix.h"
#include "platform/HostKinds.h"
#include "shell/ShellLayer.h"

#include <new>

// Renders one output frame by walking a cycle timer from frame 0 to the current frame and mixing
// at most two frames of the looped layer, one from the current cycle and one from the cycle
// before. Loop first stores the render-wide settings in members and starts the timer;
// AdvanceLoopCycle then moves it cycle by cycle, and MixAt turns the cycle it stands on into
// source frames and weights. CheckOutFrame fetches the pixels for those frames. DrawFrameCurve
// repeats the same walk for a range of frames, so the timer must be started again at frame 0
// before it runs.
ZKT_BEGIN_NAMESPACE

namespace LooperFilterNS {

namespace {

constexpr SInt32 kControlCount = 21;
// Indexed by control index, giving the host ID. The two orders differ: index 6, the loop mode, has
// host ID 10, while host ID 6 belongs to index 10, the fade popup. A new control needs its entry
// at its own index, and kControlCount must follow.
constexpr SInt32 kHostIDs[kControlCount] = {0, 1, 2, 3,  4,  5,  10, 22, 23, 11, 6,
                                            7, 8, 9, 12, 14, 17, 15, 16, 19, 18};

// Control indices, not host IDs. Indices 1, 16 and 20 have no name here; 1 is the preset header,
// and those from kCtlCompositeCurve on are left to AddTimeCurveControls.
enum : SInt32 {
    kCtlInput = 0,
    kCtlLoopLayer = 2,
    kCtlStartFrame = 3,
    kCtlLoopLength = 4,
    kCtlIncrement = 5,
    kCtlLoopMode = 6,
    kCtlResetCycles = 7,
    kCtlMatte = 8,
    kCtlFadeGroup = 9,
    kCtlFade = 10,
    kCtlOverlap = 11,
    kCtlFadeIn = 12,
    kCtlFadeOut = 13,
    kCtlFadeGroupEnd = 14,
    kCtlCompositeCurve = 15,
    kCtlInputTimeView = 17,
    kCtlOutputTimeView = 18,
    kCtlScrollCurves = 19
};

// The host IDs of the controls read at frames other than the current one.
constexpr SInt32 kCheckOutControls[] = {22, 4, 5, 3, 8, 9, 7, -1};
constexpr SInt16 kNameStringID = 99;
constexpr SInt16 kHeaderPicture = 5112;
constexpr SInt32 kOutFlags = 6; // reads other times; varies without changes
constexpr VKFKeyframeDest kToKeyFrame = 1;
// The curve's value for a frame without material: clamped to its bottom.
constexpr float kGapValue = -99999.0f;

using effectframe::Slider;

// count must agree with the entries between the bars in items, as 3 does for "Cross Fade|Fade In -
// Fade Out|None".
AEPopupControl* Popup(SInt32 index, const char* name, const char* items, SInt16 count, SInt32 def) {
    return new AEPopupControl(index, kToKeyFrame, name, items, count, def, -1);
}

} // namespace

// Loop refills the four setting members and restarts the timer before it uses them, so a render
// does not depend on what the previous one left there.
class LooperFilter : public effectframe::SuiteEffect<FilterShell> {
public:
    LooperFilter() : SuiteEffect(kStrLooper, kHostIDs, kControlCount, kNameStringID) {
        fTimer.Clear();
    }
    ~LooperFilter() override = default;

    SInt32 GetMyOutFlags() const override { return kOutFlags; }
    UInt8 IsMPFilter() override { return 1; }
    // The loop relies on this: for a frame without source, or when neither layer yields pixels,
    // dst is left as it came and has to be transparent already.
    bool NeedsTransparentDestImage() const override { return true; }
    const SInt32* GetCheckOutControls() const override { return kCheckOutControls; }

    void InitParamObjects() override {
        AEControl::SetDefaultParamFlags(0);
        AEControl::SetDefaultPrecision(0);
        SetControl(kCtlInput, new AEInputLayerControl);
        SetControl(1, new AEPresetHeaderControl(1, kStrLooper, kHeaderPicture, 0, 0));
        AEControl::CollapseControls(true);
        SetControl(kCtlLoopLayer, new AELayerControl(kCtlLoopLayer, "Loop Layer", 0, false));
        // Under Final Cut Pro the frame counts reach further on their
        // sliders, the overlap and the fades less far.
        const bool fcp = ValuesLimitedToSliderRange();
        SetControl(kCtlStartFrame,
                   Slider(kCtlStartFrame, "Start Frame", 0, 30000, 0, fcp ? 1800 : 150, 0, 0));
        // The lower limit is 1, not 0 as for the start frame, so that a cycle spans at least one
        // frame.
        SetControl(kCtlLoopLength,
                   Slider(kCtlLoopLength, "Loop Length", 1, 30000, 1, fcp ? 300 : 120, 30, 0));
        SetControl(kCtlIncrement, Slider(kCtlIncrement, "Increment", -30000, 30000,
                                         fcp ? -300 : -30, fcp ? 300 : 30, 0, 0));
        SetControl(kCtlLoopMode,
                   Popup(kCtlLoopMode, "Loop Mode",
                         "Normal|Reset after N Cycles|Back & Forth|BF Repeat Ends", 4, 1));
        SetControl(kCtlResetCycles,
                   Slider(kCtlResetCycles, "Reset Cycles", 0, 30000, 1, fcp ? 100 : 30, 5, 0));
        SetControl(kCtlMatte, new AECheckboxControl(kCtlMatte, kToKeyFrame, "Matte with Own Alpha",
                                                    "On", 0, -1));
        SetControl(kCtlFadeGroup, new AEGroupStartControl(kCtlFadeGroup, "Fade"));
        SetControl(kCtlFade, Popup(kCtlFade, "Fade", "Cross Fade|Fade In - Fade Out|None", 3, 1));
        SetControl(kCtlOverlap,
                   Slider(kCtlOverlap, "Overlap", -30000, 30000, fcp ? -30 : -100, 100, 0, 0));
        SetControl(kCtlFadeIn, Slider(kCtlFadeIn, "Fade In", 0, 30000, 0, fcp ? 30 : 100, 0, 1));
        SetControl(kCtlFadeOut, Slider(kCtlFadeOut, "Fade Out", 0, 30000, 0, fcp ? 30 : 100, 0, 1));
        SetControl(kCtlFadeGroupEnd, new AEGroupEndControl(kCtlFadeGroupEnd));
        AddTimeCurveControls(*this, kCtlCompositeCurve, 4);
    }

    SInt32 HandleUserChangedSupervisorParameter() override {
        effectframe::Supervision supervision(*this);
        if (!supervision.Suite())
            return 0;
        supervision.Titled(kCtlResetCycles, "Reset Cycles",
                           GetPopupSelection(kCtlLoopMode) == kLoopReset);
        const SInt32 fade = GetPopupSelection(kCtlFade);
        // A selection outside this range leaves the three fade controls as they are.
        if (fade >= kFadeCross && fade <= kFadeNone) {
            // The overlap counts for both kinds of fade, the two fade lengths for the fade in and
            // out alone.
            supervision.Titled(kCtlOverlap, "Overlap", fade != kFadeNone);
            supervision.Titled(kCtlFadeIn, "Fade In", fade == kFadeInOut);
            supervision.Titled(kCtlFadeOut, "Fade Out", fade == kFadeInOut);
        }
        const bool curves = GetPopupSelection(kCtlCompositeCurve) != 0;
        supervision.Titled(kCtlInputTimeView, "Input Time View", curves);
        supervision.Titled(kCtlOutputTimeView, "Output Time View", curves);
        supervision.Titled(kCtlScrollCurves, "Scroll Curves",
                           curves && GetPopupSelection(kCtlInputTimeView) != 0);
        return supervision.Result();
    }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        SInt32 status = 0;
        // Loop returns check-out errors but signals lack of memory through ThrowMemoryError, so it
        // runs inside the wrapper; status keeps its 0 if Loop is left before the assignment.
        effectframe::WithEngineStatus(*this, [&] { status = Loop(src, dst); });
        return status;
    }

    // The loop's settings at frame, in output frames.
    void ReadLoopSettings(LoopSettings& out, SInt32 frame) {
        out.start = GetRoundedControlAtFrame(kCtlStartFrame, frame);
        out.length = GetRoundedControlAtFrame(kCtlLoopLength, frame);
        out.increment = GetRoundedControlAtFrame(kCtlIncrement, frame);
        out.fadeIn = float(GetRoundedControlAtFrame(kCtlFadeIn, frame));
        out.fadeOut = float(GetRoundedControlAtFrame(kCtlFadeOut, frame));
        // The overlap is kept negated: a control value of 10 is stored as -10.
        out.negOverlap = TruncNegatedToSInt32(GetRoundedControlAtFrame(kCtlOverlap, frame));
        out.fadeType = fFadeType;
        // Needs the fades, the overlap and the fade type filled in above. ScaleTime comes last so
        // that it converts the values ApplyFadeType leaves behind.
        out.ApplyFadeType();
        out.ScaleTime(fRatio);
    }

    // Enters the next cycle with the controls at its first frame.
    void AdvanceLoopCycle() {
        // Fetched before the timer is changed. Since the controls are sampled at this one frame,
        // an animated length, increment or start takes effect from cycle to cycle, not in the
        // middle of one.
        const SInt32 f = fTimer.GetNextCycleStart();
        fTimer.SetIncrement(GetRoundedControlAtFrame(kCtlIncrement, f));
        fTimer.SetStart(GetRoundedControlAtFrame(kCtlStartFrame, f));
        fTimer.NextCycle(GetRoundedControlAtFrame(kCtlLoopLength, f));
        fTimer.Step();
    }

private:
    SInt32 CurrentFrame() const {
        // Host time divided by the step, with the remainder dropped: 3003 ticks at a step of 1001
        // give frame 3.
        return TruncToSInt32(float(GetTickCount()) / float(GetTimeStep()));
    }

    // Puts the timer on the first cycle with the controls as they stand at frame 0. It uses
    // fLoopMode, fRatio and fResetCycles, so Loop must have set these beforehand.
    void StartTimer() {
        fTimer.Start(GetRoundedControlAtFrame(kCtlLoopLength, 0), fLoopMode,
                     GetRoundedControlAtFrame(kCtlIncrement, 0), fRatio, fResetCycles,
                     GetRoundedControlAtFrame(kCtlStartFrame, 0));
    }

    // The mix of frame n, the timer standing on n's cycle.
    void MixAt(SInt32 n, LoopFrameMix& mix) {
        LoopSettings current, previous;
        ReadLoopSettings(current, fTimer.GetCycleStart());
        // The previous cycle gets the settings of its own first frame, so in a cross fade the
        // outgoing side keeps the length and increment it was laid out with.
        ReadLoopSettings(previous, fTimer.GetPreviousCycleStart());
        mix.Set(current, previous, fLoopMode);
        mix.Compute(n, fTimer);
    }

    SInt32 Loop(const PixWorld& src, PixWorld& dst) {
        const SInt32 n = CurrentFrame();
        // Read at frame 0 whatever the current frame, so that one reset count holds for the whole
        // walk.
        fResetCycles = GetRoundedControlAtFrame(kCtlResetCycles, 0);
        fLoopMode = UInt8(GetPopupSelection(kCtlLoopMode));
        fFadeType = UInt8(GetPopupSelection(kCtlFade));
        fRatio = xIsRunningAVX ? 2.0f : GetTimeRatio();
        StartTimer();
        UInt8 overlay = 0;
        const bool curves =
            GetCurveMode(GetPopupSelection(kCtlCompositeCurve), GetQuality(), &overlay);
        // The curve alone needs no layer pixels, and the timer still stands at frame 0, where
        // DrawFrameCurve expects it.
        if (curves && overlay == 0) {
            dst.Fill(EnginePixel::Black);
            DrawFrameCurve(dst);
            return 0;
        }

        AdvanceToFrame(fTimer, n, [&] { AdvanceLoopCycle(); });
        LoopFrameMix mix;
        MixAt(n, mix);
        if (mix.HasNoSource())
            return 0;
        const float weight = mix.GetCurrentWeight();
        // A previous weight of 0 falls through to the branch for a single frame, which saves a
        // check-out and a composite.
        if (mix.BlendsPreviousCycle() && mix.GetPreviousWeight() != 0.0f) {
            if (const SInt32 error = CheckOutFrame(mix.GetPreviousFrame(), src, dst))
                return error;
            dst.ScaleAlpha(mix.GetPreviousWeight());
            if (weight != 0.0f) {
                // dst already holds the outgoing frame, so the incoming one needs an image of its
                // own before it can be laid on top.
                PixWorld working(src.Box());
                if (!working.Valid())
                    effectframe::ThrowMemoryError();
                if (const SInt32 error = CheckOutFrame(mix.GetCurrentFrame(), src, working))
                    return error;
                // Weights are percentages while the composite takes 256 as full: 50 becomes 128
                // and 100 becomes 256.
                const float opacity = float(RoundFloatToLong(weight * 2.56f));
                working.Composite(dst, nullptr, dst.Box(), dst.Box(), opacity, nullptr);
            }
        } else if (weight != 0.0f) {
            if (const SInt32 error = CheckOutFrame(mix.GetCurrentFrame(), src, dst))
                return error;
            dst.ScaleAlpha(weight);
        }
        // Applied after the mix, so that the input's alpha at the current frame cuts both cycles
        // alike.
        if (IsChecked(kCtlMatte))
            MultiplyAlpha(src, dst, nullptr);
        if (curves) {
            // The walk above left the timer on the current frame's cycle, but the curve may begin
            // earlier, so it starts over from frame 0.
            StartTimer();
            // Overlay 1 makes the picture opaque before the curve is drawn; otherwise the picture
            // keeps its alpha.
            if (overlay == 1)
                dst.SetAlpha(kEngineChannelMax);
            DrawFrameCurve(dst);
        }
        return 0;
    }

    // Frame f of "Loop Layer" copied into to; where that layer has no
    // pixels, the input's frame f; where neither has, to stays as it is
    // (transparent). Answers the shell's status after the loop layer's
    // check-out.
    SInt32 CheckOutFrame(SInt32 f, const PixWorld& src, const PixWorld& to) {
        const SInt16 h = SInt16(src.Height()), w = SInt16(src.Width());
        {
            // The inner block releases this layer before the input is checked out as a fallback.
            ShellLayer layer(this, kCtlLoopLayer, h, w, float(f), false);
            if (const SInt32 error = GetErrorStatus())
                return error;
            if (layer.IsCheckedOut()) {
                layer.GetPixWorld().CopyTo(to, nullptr, GetHost());
                return 0;
            }
        }
        SmartPtr<ShellLayer> fallback(new (std::nothrow)
                                          ShellLayer(this, kCtlInput, h, w, float(f), false));
        if (!fallback.Get())
            effectframe::ThrowMemoryError();
        if (fallback->IsCheckedOut() && fallback->GetPixWorld().Valid())
            fallback->GetPixWorld().CopyTo(to, nullptr, GetHost());
        return 0;
    }

    // The loop's source frame for every output frame of the view; entered
    // with the timer started at frame 0.
    void DrawFrameCurve(PixWorld& world) {
        TimeCurve curve;
        StartTimeEffectCurve(*this, kCtlCompositeCurve, curve, world, CurrentFrame());
        const long first = curve.GetFirstFrame(), end = curve.GetLastFrame();
        LoopFrameMix mix;
        // The timer has to reach the view's first cycle before the first read, which takes its
        // settings from the cycle the timer stands on.
        AdvanceToFrame(fTimer, SInt32(first), [&] { AdvanceLoopCycle(); });
        LoopSettings settings, previous;
        auto read = [&] {
            ReadLoopSettings(settings, fTimer.GetCycleStart());
            ReadLoopSettings(previous, fTimer.GetPreviousCycleStart());
            mix.Set(settings, previous, fLoopMode);
        };
        read();
        for (long i = first; i < end; ++i) {
            // The settings depend on the cycle alone, so they are read again only when the timer
            // has entered a new one.
            if (AdvanceToFrame(fTimer, SInt32(i), [&] { AdvanceLoopCycle(); }))
                read();
            mix.Compute(SInt32(i), fTimer);
            // During a cross fade the curve follows the current cycle; the frame of the previous
            // one is not plotted.
            curve.Plot(i, mix.HasNoSource() ? kGapValue : float(mix.GetCurrentFrame()));
        }
    }

    // Walked forward by AdvanceToFrame; going back to an earlier frame means calling StartTimer
    // again.
    LoopCycleTimer fTimer;
    SInt32 fResetCycles = 0;
    UInt8 fLoopMode = kLoopNormal;
    UInt8 fFadeType = kFadeCross;
    float fRatio = 1.0f;
};

} // namespace LooperFilterNS

FilterShell* InstantiateFilter() {
    return new (std::nothrow) LooperFilterNS::LooperFilter;
}

const SInt32 gPluginFilterID = 159;

ZKT_END_NAMESPACE
