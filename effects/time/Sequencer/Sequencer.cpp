// "ZKT Sequencer": up to nine steps, each a stretch of a layer from a start
// frame at a velocity, played one after another in passes that repeat; a
// step may be frame-blended, may let its frames run on over the next step
// as a fading tail, and may move on by its increment every pass. The time
// mapping can be drawn as curves, alone, over the layer or over the
// composition.
#include "EffectFrame.h"
#include "PluginEntry.h"
#include "time/common/StepSequence.h"
#include "render/time/TemporalBlur.h"
#include "time/common/TimeCurve.h"
#include "controls/AEPresetHeaderControl.h"
#include "foundation/FloatToInt.h"
#include "foundation/SmartPtr.h"
#include "image/ImageCompositing.h"
#include "image/PixWorldBands.h"
#include "shell/ShellLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

// Maps the current output frame to a frame of one of up to nine step layers and draws it, with a
// fading tail of an overlapping step on top. The StepSequence keeps the play position and reads
// its settings through the filter's ReadSequenceSettings and ReadStepSettings. Sequence therefore
// sets the frame scale and hands itself to the timeline before moving it. The picture and the
// curve share that one timeline: the picture needs it at the current frame, while the curve walks
// it over the visible range.
ZKT_BEGIN_NAMESPACE

namespace SequencerFilterNS {

namespace {

// Five leading controls, nine blocks of eleven and six curve controls: 5 + 99 + 6 = 110. The curve
// controls thus start at 104, and a change to the block size moves all of them.
constexpr SInt32 kControlCount = 110;
constexpr SInt32 kStepBlock = 11;
constexpr SInt32 kFirstStep = 5;

enum : SInt32 {
    kCtlStepsUsed = 2,
    kCtlGlobalIncrement = 3,
    kCtlAutoIncrement = 4,
    kCtlCompositeCurve = 104,
    kCtlFrameCurveGroup = 105,
    kCtlInputTimeView = 106,
    kCtlOutputTimeView = 107,
    kCtlScrollCurves = 108,
    kCtlFrameCurveEnd = 109
};

// Offsets within a step's block.
enum : SInt32 {
    kStepGroup = 0,
    kStepLayer = 1,
    kStepStart = 2,
    kStepLength = 3,
    kStepOverlap = 4,
    kStepVelocity = 5,
    kStepBlending = 6,
    kStepStatus = 7,
    kStepIncrement = 8,
    kStepOrder = 9,
    kStepGroupEnd = 10
};

// Steps count from 0 here but from 1 in the control names: the velocity of "Step 2" is 5 + 11 * 1
// + 5 = 21.
constexpr SInt32 StepControl(SInt32 step, SInt32 offset) {
    return kFirstStep + kStepBlock * step + offset;
}

// Builds the table from control index to host ID at compile time. The IDs do not follow the
// control order, so a control's place in the enum and its ID have to be kept apart.
struct HostIDs {
    SInt32 ids[kControlCount] = {};
    constexpr HostIDs() {
        const SInt32 head[kFirstStep] = {0, 1, 2, 3, 94};
        for (SInt32 i = 0; i < kFirstStep; ++i)
            ids[i] = head[i];
        for (SInt32 s = 0; s < kSequencerSteps; ++s) {
            // Nine of the eleven controls in a block take consecutive IDs, 4 to 12 for the first
            // step and 13 to 21 for the second. Overlap and Order use ranges of their own, 113 to
            // 121 and 103 to 111, which leaves the runs of nine unbroken.
            const SInt32 b = StepControl(s, 0), n = s + 1, k = 9 * s;
            ids[b + kStepGroup] = 4 + k;
            ids[b + kStepLayer] = 5 + k;
            ids[b + kStepStart] = 6 + k;
            ids[b + kStepLength] = 7 + k;
            ids[b + kStepOverlap] = 112 + n;
            ids[b + kStepVelocity] = 8 + k;
            ids[b + kStepBlending] = 9 + k;
            ids[b + kStepStatus] = 10 + k;
            ids[b + kStepIncrement] = 11 + k;
            ids[b + kStepOrder] = 102 + n;
            ids[b + kStepGroupEnd] = 12 + k;
        }
        const SInt32 tail[6] = {96, 99, 97, 98, 101, 100};
        for (SInt32 i = 0; i < 6; ++i)
            ids[kCtlCompositeCurve + i] = tail[i];
    }
};
constexpr HostIDs kHostIDs;

// Every slider read at frames other than the current one.
struct CheckOutList {
    // Two global controls, six offsets for each of nine steps and the closing -1 make 57 entries.
    // Another offset needs the 6 raised here as well as below; as the list is built at compile
    // time, writing past its end would not compile.
    SInt32 indices[2 + 6 * kSequencerSteps + 1] = {};
    constexpr CheckOutList() {
        SInt32 k = 0;
        indices[k++] = kCtlStepsUsed;
        indices[k++] = kCtlGlobalIncrement;
        const SInt32 offsets[6] = {kStepOrder,  kStepOverlap,  kStepStart,
                                   kStepLength, kStepVelocity, kStepIncrement};
        for (SInt32 offset : offsets)
            for (SInt32 s = 0; s < kSequencerSteps; ++s)
                indices[k++] = StepControl(s, offset);
        indices[k] = -1;
    }
};
constexpr CheckOutList kCheckOutControls;

constexpr SInt16 kNameStringID = 94;
constexpr SInt16 kHeaderPicture = 5114;
constexpr SInt32 kOutFlags = 6; // reads other times; varies without changes
constexpr VKFKeyframeDest kToKeyFrame = 1;
constexpr SInt32 kUserCancelled = 517;
constexpr float kMinimumSigma = 0.45f;

const char* const kStatusItems = "On|Off|Gap";

// Play positions 0 to 8 in the curve.
const Pix32 kPalette[10] = {{255, 50, 50},  {35, 180, 255}, {35, 255, 255}, {35, 255, 35},
                            {255, 255, 35}, {255, 50, 50},  {35, 180, 255}, {35, 255, 255},
                            {35, 255, 35},  {255, 255, 35}};
const EnginePixel kGrey150(Pix32(150, 150, 150));
const EnginePixel kGrey225(Pix32(225, 225, 225));

// The valid range and the slider range are separate: velocity accepts -30000 to 30000 while its
// slider covers -200 to 200.
AECustomFixSliderControl* Slider(SInt32 index, const char* name, float validMin, float validMax,
                                 float sliderMin, float sliderMax, float def, UInt16 precision) {
    return new AECustomFixSliderControl(index, name, validMin, validMax, sliderMin, sliderMax, def,
                                        precision, nullptr, nullptr, 0, false);
}

AEPopupControl* Popup(SInt32 index, const char* name, const char* items, SInt16 count, SInt32 def) {
    return new AEPopupControl(index, kToKeyFrame, name, items, count, def, -1);
}

} // namespace

// Serves both as the effect and as the source of settings for its own timeline, which is why it
// also derives from StepSequenceReader.
class SequencerFilter : public effectframe::SuiteEffect<FilterShell>, public StepSequenceReader {
public:
    SequencerFilter() : SuiteEffect(kStrSequencer, kHostIDs.ids, kControlCount, kNameStringID) {}
    ~SequencerFilter() override = default;

    SInt32 GetMyOutFlags() const override { return kOutFlags; }
    UInt8 IsMPFilter() override { return 1; }
    const SInt32* GetCheckOutControls() const override { return kCheckOutControls.indices; }
    virtual long GetEffectIndex() const { return 96; }

    void InitParamObjects() override {
        AEControl::SetDefaultParamFlags(0);
        StartControlsCollapsed(false);
        AEControl::SetDefaultPrecision(0);
        SetControl(0, new AEInputLayerControl);
        SetControl(1, new AEPresetHeaderControl(1, kStrSequencer, kHeaderPicture, 0, 0));
        AEControl::CollapseControls(true);
        SetControl(kCtlStepsUsed, Slider(kCtlStepsUsed, "Steps Used", 1, 9, 1, 9, 4, 0));
        SetControl(kCtlGlobalIncrement,
                   Slider(kCtlGlobalIncrement, "Global Increment", -30000, 30000, 0, 30, 0, 0));
        SetControl(kCtlAutoIncrement, new AECheckboxControl(kCtlAutoIncrement, VKFKeyframeDest(0),
                                                            "Auto Increment Steps", "On", 0, -1));
        // The nine blocks fill controls 5 to 103, right up to the first of the curve controls.
        for (SInt32 s = 0; s < kSequencerSteps; ++s)
            InitStepControls(s);
        AddTimeCurveControls(*this, kCtlCompositeCurve, 4);
    }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        SInt32 status = 0;
        effectframe::WithEngineStatus(*this, [&] { status = Sequence(src, dst); });
        return status;
    }

    // Frame counts the user enters, in output frames.
    long GetFrameCountAtFrame(SInt32 control, long frame) {
        // Relies on fFrameScale, which Sequence sets before the timeline asks for anything. At a
        // scale of 2 an entered 30 becomes 60; fractions are cut toward zero, so -3 at 1.5 gives
        // -4.
        return TruncToSInt32(double(GetRoundedControlAtFrame(control, SInt32(frame))) *
                             double(fFrameScale));
    }

    void ReadSequenceSettings(SequenceSettings& settings, long frame) override {
        const SInt32 f = SInt32(frame);
        // A stored count outside the slider's range would read past the
        // nine steps.
        settings.count =
            std::clamp<SInt32>(GetRoundedControlAtFrame(kCtlStepsUsed, f), 1, kSequencerSteps);
        settings.globalIncrement = SInt32(GetFrameCountAtFrame(kCtlGlobalIncrement, frame));
        settings.autoIncrement = GetCheckBoxControlAtFrame(kCtlAutoIncrement, f);
        // The calls to PickNextLowest differ only in these marks, which keep a step from being
        // picked twice. Order values 3, 1, 2 give the playing order 1, 2, 0, as step indices from
        // 0. Only the first count entries are filled, so the settings must not be read beyond
        // count.
        char used[kSequencerSteps] = {};
        for (SInt32 i = 0; i < settings.count; ++i)
            settings.orderValues[i] = GetControlAtFrame(StepControl(i, kStepOrder), f);
        for (SInt32 j = 0; j < settings.count; ++j)
            settings.playingOrder[j] =
                SInt32(PickNextLowest(settings.orderValues, used, settings.count));
    }

    void ReadStepSettings(StepSettings& step, long s, long frame) override {
        const SInt32 f = SInt32(frame), b = StepControl(SInt32(s), 0);
        // A length of 1 at a scale of 0.5 would be cut to 0; the lower bound keeps each step at
        // least one frame long.
        step.length = std::max<SInt32>(1, SInt32(GetFrameCountAtFrame(b + kStepLength, frame)));
        step.overlap = float(GetFrameCountAtFrame(b + kStepOverlap, frame));
        step.start = SInt32(GetFrameCountAtFrame(b + kStepStart, frame));
        // Percent becomes source frames per frame: 100 gives 1, and a negative value runs
        // backward. Velocity is a rate, so unlike the counts around it, it is neither rounded nor
        // scaled.
        step.velocity = GetControlAtFrame(b + kStepVelocity, f) * 0.01f;
        step.frameBlending = GetCheckBoxControlAtFrame(b + kStepBlending, f);
        step.status = UInt8(GetPopupControlAtFrame(b + kStepStatus, f, 3));
        step.increment = SInt32(GetFrameCountAtFrame(b + kStepIncrement, frame));
    }

    // For tests and probes of the timeline through a live instance.
    StepSequence& Timeline() { return fTimeline; }

private:
    void InitStepControls(SInt32 s) {
        const SInt32 b = StepControl(s, 0);
        const int n = int(s + 1);
        char name[64];
        std::snprintf(name, sizeof name, "__ Step %d __", n);
        SetControl(b + kStepGroup, new AEGroupStartControl(b + kStepGroup, name));
        std::snprintf(name, sizeof name, "Layer Step %d", n);
        SetControl(b + kStepLayer, new AELayerControl(b + kStepLayer, name, -1, false));
        std::snprintf(name, sizeof name, "Start Frame Step %d", n);
        SetControl(b + kStepStart, Slider(b + kStepStart, name, 0, 30000, 0, 150, 0, 0));
        std::snprintf(name, sizeof name, "Length Step %d", n);
        SetControl(b + kStepLength, Slider(b + kStepLength, name, 1, 30000, 1, 120, 30, 0));
        std::snprintf(name, sizeof name, "Overlap Step %d", n);
        SetControl(b + kStepOverlap, Slider(b + kStepOverlap, name, 0, 30000, 0, 60, 0, 1));
        std::snprintf(name, sizeof name, "Velocity Step %d", n);
        SetControl(b + kStepVelocity,
                   Slider(b + kStepVelocity, name, -30000, 30000, -200, 200, 100, 1));
        std::snprintf(name, sizeof name, "Frame Blending Step %d", n);
        SetControl(b + kStepBlending, new AECheckboxControl(b + kStepBlending, VKFKeyframeDest(0),
                                                            name, "Frame Blending", 0, -1));
        std::snprintf(name, sizeof name, "Status Step %d", n);
        SetControl(b + kStepStatus, Popup(b + kStepStatus, name, kStatusItems, 3, 1));
        std::snprintf(name, sizeof name, "Increment Step %d", n);
        SetControl(b + kStepIncrement,
                   Slider(b + kStepIncrement, name, -30000, 30000, -30, 30, 0, 0));
        std::snprintf(name, sizeof name, "Order Step %d", n);
        // The default is the step's own number, so untouched steps play in their numbered order.
        // The value is read unrounded, so 1.5 puts a step between those at 1 and 2.
        SetControl(b + kStepOrder, Slider(b + kStepOrder, name, 0, 20, 0, 20, float(n), 1));
        SetControl(b + kStepGroupEnd, new AEGroupEndControl(b + kStepGroupEnd));
    }

    SInt32 Sequence(const PixWorld& src, PixWorld& dst) {
        // Must come before any use of the timeline, since the lengths, starts, overlaps and
        // increments it reads are multiplied by this.
        fFrameScale = xIsRunningAVX ? 2.0f : float(GetLocalTimeStep()) / float(GetTimeStep());
        const long n = long(GetTickCount() / GetTimeStep());
        fTimeline.SetFilter(this);
        UInt8 mode = 0;
        const bool curves =
            GetCurveMode(effectframe::Choice(*this, kCtlCompositeCurve), GetQuality(), &mode);
        // Curves alone need no layer, so this returns before anything is checked out;
        // DrawFrameCurve moves the timeline itself.
        if (curves && mode == 0) {
            FillInBands(GetHost(), dst, EnginePixel::Black);
            DrawFrameCurve(dst);
            return 0;
        }
        // Off and Gap steps and missing layers show transparency, not what
        // the host handed over.
        FillInBands(GetHost(), dst, EnginePixel::Transparent);
        // The step comes before the tail because its copy replaces what is in dst, while the tail
        // is composited over it.
        fTimeline.AdvanceTo(n);
        RenderStep(src, dst);
        RenderOverlap(dst);
        if (const SInt32 error = GetErrorStatus())
            return error;
        if (curves) {
            // The timeline stands at frame n, but the curve may begin earlier, so it starts over
            // before it is walked again.
            fTimeline.Reset();
            // Over the layer, the whole frame is made opaque first, so transparent parts hide the
            // composition behind them. Over the composition, the alpha stays as rendered.
            if (mode == 1)
                dst.SetAlpha(kEngineChannelMax);
            DrawFrameCurve(dst);
        }
        // A cancel is not a shell error, so it is kept in fCancelled and turned into its own
        // status here, after the error check.
        return fCancelled ? kUserCancelled : 0;
    }

    void RenderStep(const PixWorld& src, PixWorld& dst) {
        if (!fTimeline.IsStepOn())
            return;
        const SInt32 layer = StepControl(SInt32(fTimeline.GetStep()), kStepLayer);
        const float f = fTimeline.GetSourceFrame();
        if (!fTimeline.GetFrameBlending()) {
            // Without blending a single frame is copied. If the layer cannot be checked out, dst
            // keeps the transparency Sequence filled in.
            ShellLayer shown(this, layer, SInt16(dst.Height()), SInt16(dst.Width()), f, false);
            if (shown.IsCheckedOut())
                shown.GetPixWorld().CopyTo(dst, nullptr, GetHost());
            return;
        }
        // The velocity was stored as a fraction in ReadStepSettings and goes back to percent here:
        // 0.5 becomes 50.
        TemporalBlur blur(GetHost(), kMinimumSigma, f, fTimeline.GetVelocity() * 100.0f);
        blur.AllocateSums(src.Box());
        for (SInt32 k = 0; k < blur.GetFrameCount(); ++k) {
            const float g = float(blur.FrameForIndex(k));
            ShellLayer shown(this, layer, SInt16(src.Height()), SInt16(src.Width()), g, false);
            // An error leaves the method at once, and Sequence picks it up from the shell's
            // status. A frame that is merely not there ends the loop instead, and Finish then
            // works with the frames added so far.
            if (GetErrorStatus() != 0)
                return;
            if (!shown.IsCheckedOut())
                break;
            // True means the user cancelled. Finish is then skipped, so a half-gathered blur is
            // not written to dst.
            fCancelled = blur.AddFrame(shown.GetPixWorld(), k);
            if (fCancelled)
                break;
        }
        if (!fCancelled)
            fCancelled = blur.Finish(src, dst);
    }

    void RenderOverlap(PixWorld& dst) {
        if (!fTimeline.IsOverlapping())
            return;
        // The tail belongs to the overlapping step, which has its own layer and source frame,
        // apart from those of the step now playing.
        const SInt32 layer = StepControl(SInt32(fTimeline.GetOverlapStep()), kStepLayer);
        // The tail is one frame, never blended.
        ShellLayer tail(this, layer, SInt16(dst.Height()), SInt16(dst.Width()),
                        fTimeline.GetOverlapSourceFrame(), false);
        if (tail.IsCheckedOut())
            CompositePixMaps(tail.GetPixWorld(), dst, nullptr, TailOpacity(), false, GetHost(),
                             false);
    }

    // The weight is out of 256. The 8-bit composite scales the tail's alpha
    // (full at 255) by opacity / 256 and blends by the result / 256, so it
    // takes 256 / 255 of the weight to lay an opaque tail at weight / 256.
    float TailOpacity() const {
        // For a weight of 128 the 8-bit path passes about 128.5; an opaque tail then blends at 255
        // * 128.5 / 256 = 128, as intended. Passing 128 itself would give 127.5, and a full weight
        // of 256 would fall short at 255.
        const float weight = float(fTimeline.GetOverlapWeight());
        return ZKT_IS_16BIT ? weight : weight * (256.0f / 255.0f);
    }

    void DrawFrameCurve(PixWorld& dst) {
        const UInt8 inputView = UInt8(effectframe::Choice(*this, kCtlInputTimeView));
        const UInt8 outputView = UInt8(effectframe::Choice(*this, kCtlOutputTimeView));
        const SInt32 step = GetTimeStep();
        const long current = long(GetTickCount() / step);
        const long totalFrames = long(GetTotalTime() / step);
        // Total time divided by the time scale gives seconds: 300 units at a scale of 30 are 10
        // seconds, or 300 frames at a step of 1.
        const float seconds = float(GetTotalTime()) / float(GetTimeScale());
        const long framesPerSecond =
            TimeCurveFramesPerSecond(totalFrames, seconds, GetTimeScale(), step);
        const long scroll = RoundFloatToLong(effectframe::FloatValue(*this, kCtlScrollCurves));
        TimeCurve curve;
        curve.Setup(inputView, outputView, &dst, EnginePixel::Red, totalFrames, framesPerSecond,
                    current, true, true, 0.0f, scroll);
        curve.DrawBorder();
        const long first = curve.GetFirstFrame(), end = curve.GetLastFrame();
        // The timeline must stand at the first visible frame before the loop, which only moves it
        // on one frame at a time.
        fTimeline.AdvanceTo(first);
        // The grid and the marker are drawn before the plot so that the curve lies on top of them.
        curve.DrawGrid(kGrey150, kGrey225, kGrey150, kGrey225);
        curve.DrawFrameMarker(current);
        for (long i = first; i < end; ++i) {
            // Frames of steps that are not on get no point, but the timeline still moves on below,
            // so later points stay at their proper frames. Colours follow the play position, not
            // the step number, and repeat after five: positions 0 and 5 are both red. The last
            // argument is false where a new segment begins.
            if (fTimeline.IsStepOn())
                curve.PlotValue(i, fTimeline.GetSourceFrame(),
                                EnginePixel(kPalette[fTimeline.GetPosition()]),
                                !fTimeline.IsNewSegment());
            fTimeline.SetFrame(i + 1);
        }
    }

    // Output frames for each frame the user enters; it stays 1 until Sequence sets it.
    float fFrameScale = 1.0f;
    // Carries the play position from one call to the next, so a method that reads it depends on
    // where the previous one left it.
    StepSequence fTimeline;
    bool fCancelled = false;
};

} // namespace SequencerFilterNS

// Returns null when there is no memory for the filter, as the new does not throw.
FilterShell* InstantiateFilter() {
    return new (std::nothrow) SequencerFilterNS::SequencerFilter;
}

const SInt32 gPluginFilterID = 162;

ZKT_END_NAMESPACE
