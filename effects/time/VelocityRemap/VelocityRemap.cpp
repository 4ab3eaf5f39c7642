// "ZKT Velocity Remap": a layer played at the speed of a keyframed velocity
// curve from a source start, each output frame the source frame the
// accumulated speed has reached, blended with the next one in one of seven
// modes; the time mapping can be drawn as curves, alone, over the layer or
// over the composition.
#include "EffectFrame.h"
#include "PluginEntry.h"
#include "render/time/TemporalBlur.h"
#include "time/common/TimeCurve.h"
#include "VelocityMapping.h"
#include "controls/AEPresetHeaderControl.h"
#include "foundation/LException.h"
#include "foundation/SmartPtr.h"
#include "image/FrameBlend.h"
#include "image/PixWorldBands.h"
#include "platform/Handles.h"
#include "platform/HostKinds.h"
#include "shell/ShellLayer.h"

#include <cmath>
#include <new>

// Adds up the velocity curve to find the source position for the current output frame, then shows
// that position in one of three ways. Remap does the choosing: RenderTemporalBlur gathers many
// frames, RenderTwoFrames blends two neighbours and RenderOneFrame copies one. Each reads the
// Source Layer first and falls back to the effect's input when that layer cannot be checked out.
// DrawFrameCurve plots the same kind of running sum as a graph, either instead of the picture or
// on top of it. Remap has to set fCurrent before the input fallback is used.
ZKT_BEGIN_NAMESPACE

namespace VelocityRemapFilterNS {

namespace {

constexpr SInt32 kControlCount = 17;
// Entry i is the host ID of control i. The IDs are not in order: Temporal Blur Amount at index 7
// has ID 20, and Boost Extra 1 at index 8 has ID 7. A control can thus change its place in the
// list and keep its ID.
constexpr SInt32 kHostIDs[kControlCount] = {0,  1, 2,  3,  4,  5,  6,  20, 7,
                                            11, 8, 13, 16, 14, 15, 18, 17};

enum : SInt32 {
    kCtlInput = 0,
    kCtlSourceLayer = 2,
    kCtlVelocity = 3,
    kCtlSourceStart = 4,
    kCtlFrameBlending = 5,
    kCtlBlendMode = 6,
    kCtlBlurAmount = 7,
    kCtlBoostExtra1 = 8,
    kCtlBoostExtra2 = 9,
    kCtlBoostMix = 10,
    kCtlCompositeCurve = 11,
    kCtlFrameCurveGroup = 12,
    kCtlInputTimeView = 13,
    kCtlOutputTimeView = 14,
    kCtlScrollCurves = 15,
    kCtlFrameCurveEnd = 16
};

// Positions in kModeItems, counted from 0. The four Boost modes must stay last and together:
// BoostTypeForBlendMode subtracts 3 from them, so Boost Bias, 6, becomes type 3, and the
// supervisor tests for them with a single comparison.
enum : UInt8 {
    kModeFast = 0,
    kModeFastOpaque = 1,
    kModeTemporalBlur = 2,
    kModeBoostExponential = 3,
    kModeBoostEqualPowerPos = 4,
    kModeBoostEqualPowerNeg = 5,
    kModeBoostBias = 6
};

// The list ends at -1.
constexpr SInt32 kCheckOutControls[] = {kCtlVelocity, kCtlSourceStart, -1};
constexpr SInt16 kNameStringID = 93;
constexpr SInt16 kHeaderPicture = 5117;
constexpr SInt32 kOutFlags = 6; // reads other times; varies without changes
// The status for a render stopped midway. Remap treats it apart from real errors.
constexpr SInt32 kUserCancelled = 517;

const char* const kModeItems = "Fast|Fast Opaque Source|Temporal Blur|Boost Exponential|Boost "
                               "Equal Power Pos|Boost Equal Power Neg|Boost Bias";

using effectframe::Slider;

} // namespace

// Holds one piece of state between methods, the current frame; the rest is read from the controls
// on each render.
class VelocityRemapFilter : public effectframe::SuiteEffect<FilterShell> {
public:
    VelocityRemapFilter()
        : SuiteEffect(kStrVelocityRemap, kHostIDs, kControlCount, kNameStringID) {}
    ~VelocityRemapFilter() override = default;

    SInt32 GetMyOutFlags() const override { return kOutFlags; }
    UInt8 IsMPFilter() override { return 1; }
    bool NeedsTransparentDestImage() const override { return true; }
    bool SuperviseAllControls() const override { return false; }
    const SInt32* GetCheckOutControls() const override { return kCheckOutControls; }
    virtual long GetEffectIndex() const { return 93; }

    void InitParamObjects() override {
        AEControl::SetDefaultParamFlags(0);
        AEControl::SetDefaultPrecision(0);
        SetControl(kCtlInput, new AEInputLayerControl);
        SetControl(1, new AEPresetHeaderControl(1, kStrVelocityRemap, kHeaderPicture, 0, 0));
        AEControl::CollapseControls(true);
        SetControl(kCtlSourceLayer, new AELayerControl(kCtlSourceLayer, "Source Layer", 0, false));
        // The slider reaches further when values are limited to its range, because speeds above
        // 300 percent could not be entered otherwise.
        const float velocityReach = ValuesLimitedToSliderRange() ? 1000.0f : 300.0f;
        SetControl(kCtlVelocity, Slider(kCtlVelocity, "Velocity", -30000, 30000, -velocityReach,
                                        velocityReach, 100, 1));
        SetControl(kCtlSourceStart,
                   Slider(kCtlSourceStart, "Source Start", 0, 30000, 0, 1800, 0, 0));
        SetControl(kCtlFrameBlending,
                   new AECheckboxControl(kCtlFrameBlending, "Frame Blending", "On", 1, -1, 1, 0));
        // The default counts from 1, so 3 selects "Temporal Blur", which Remap reads as 2.
        SetControl(kCtlBlendMode, new AEPopupControl(kCtlBlendMode, "Frame Blending Mode",
                                                     kModeItems, 7, 3, -1, true));
        SetControl(kCtlBlurAmount,
                   Slider(kCtlBlurAmount, "Temporal Blur Amount", 0, 100, 0, 10, 0.45f, 2));
        SetControl(kCtlBoostExtra1,
                   Slider(kCtlBoostExtra1, "Boost Extra 1", 0, 100, 0, 100, 20, 2));
        SetControl(kCtlBoostExtra2,
                   Slider(kCtlBoostExtra2, "Boost Extra 2", -1000, 1000, -100, 200, 0, 2));
        SetControl(kCtlBoostMix, Slider(kCtlBoostMix, "Boost Mix", -1000, 1000, 0, 100, 100, 1));
        // Index 11 and those after it are left to this helper; the lines above set 0 to 10.
        AddTimeCurveControls(*this, kCtlCompositeCurve, 4);
    }

    // Keeps the enabled controls in step with what Remap will use: none of the mode controls
    // without blending, the blur amount for Temporal Blur alone, and the mix for the four Boost
    // modes.
    SInt32 HandleUserChangedSupervisorParameter() override {
        effectframe::Supervision supervision(*this);
        const PF_ParamUtilsSuite1* suite = supervision.Suite();
        if (!suite)
            return 0;
        PF_ParamDef* copies = supervision.Copies();
        auto on = [&](SInt32 index, const char* name) {
            EnableControl(index, copies, suite, name);
        };
        auto off = [&](SInt32 index) {
            // Only the two extra sliders change their title with the mode, so only they ask for a
            // retitle when they are disabled.
            const bool retitle = index == kCtlBoostExtra1 || index == kCtlBoostExtra2;
            DisableControl(index, copies, suite, retitle);
        };
        if (!IsChecked(kCtlFrameBlending)) {
            for (SInt32 index :
                 {kCtlBlendMode, kCtlBlurAmount, kCtlBoostExtra1, kCtlBoostExtra2, kCtlBoostMix})
                off(index);
            return supervision.Result();
        }
        on(kCtlBlendMode, nullptr);
        const SInt32 choice = GetPopupSelection(kCtlBlendMode);
        // A choice outside the seven modes leaves the remaining controls as they are.
        if (choice < 0 || choice > 6)
            return supervision.Result();
        const bool blur = choice == kModeTemporalBlur;
        const bool exponential = choice == kModeBoostExponential;
        const bool bias = choice == kModeBoostBias;
        if (blur)
            on(kCtlBlurAmount, nullptr);
        else
            off(kCtlBlurAmount);
        // The two sliders serve as exponent and offset in one mode and as minimum weight and
        // offset in the other. The Equal Power modes offer neither, only the mix.
        if (exponential || bias) {
            on(kCtlBoostExtra1, exponential ? "Exponent" : "Bias Min Weight");
            on(kCtlBoostExtra2, exponential ? "Exponent Offset" : "Bias Offset");
        } else {
            off(kCtlBoostExtra1);
            off(kCtlBoostExtra2);
        }
        if (choice >= kModeBoostExponential)
            on(kCtlBoostMix, nullptr);
        else
            off(kCtlBoostMix);
        return supervision.Result();
    }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        SInt32 status = 0;
        effectframe::WithEngineStatus(*this, [&] { status = Remap(src, dst); });
        return status;
    }

    // The trapezoid sum of a control over frames 0 to frames.
    float IntegrateControlOverFrames(SInt16 control, long frames) {
        // Speeds of 0, 100 and 200 percent at frames 0, 1 and 2 sum over two frames to 50 + 150 =
        // 200 percent-frames, or 2 source frames. Zero or negative frames give 0. Each call starts
        // again from frame 0, so the cost grows with the frame number.
        return IntegrateOverFrames([&](long j) { return GetControlAtFrame(control, SInt32(j)); },
                                   frames);
    }

private:
    long CurrentFrame() const { return long(float(GetTickCount()) / float(GetTimeStep())); }

    SInt32 Remap(const PixWorld& src, PixWorld& dst) {
        UInt8 overlay = 0;
        // The curve mode comes first because a curve drawn alone, overlay 0, needs no layer: the
        // output is filled with black, the curve is plotted and the method returns.
        const bool curves =
            GetCurveMode(effectframe::Choice(*this, kCtlCompositeCurve), GetQuality(), &overlay);
        if (curves && overlay == 0) {
            FillInBands(GetHost(), dst, EnginePixel::Black);
            DrawFrameCurve(dst);
            return 0;
        }

        const float velocity = effectframe::FloatValue(*this, kCtlVelocity);
        const float amount = effectframe::FloatValue(*this, kCtlBlurAmount);
        // Must precede both the integral, which runs up to this frame, and InputFrame, which
        // measures its offset from it.
        fCurrent = CurrentFrame();
        // The factor applies to Source Start only, not to the integral. With a start of 30 and
        // 1000 percent-frames, the position is 40 normally and 70 in field time.
        const double k = IsFieldTime(GetLocalTimeStep(), GetTimeStep(), xIsRunningAVX) ? 2.0 : 1.0;
        const float integral = IntegrateControlOverFrames(kCtlVelocity, fCurrent);
        const float position =
            SourcePosition(effectframe::FloatValue(*this, kCtlSourceStart), k, integral);
        // For a position of 12.75 this gives base 12 and fraction 0.75, with a weight of 192 in
        // the 8-bit build and 24576 in the 16-bit build.
        const BlendPoint at = BlendAt(position);
        bool blending = IsChecked(kCtlFrameBlending);
        const UInt8 mode = UInt8(effectframe::Choice(*this, kCtlBlendMode));
        // Temporal Blur with an amount of 0 falls through to the single-frame path.
        if (blending && mode == kModeTemporalBlur && amount == 0.0f)
            blending = false;

        SInt32 status = 0;
        // Temporal Blur runs even when the position falls on a whole frame. The other modes need a
        // weight above 0: in the 8-bit build a fraction of 0.003 gives 0.768, cut to 0, and a
        // single frame is shown.
        if (blending && mode == kModeTemporalBlur)
            status = RenderTemporalBlur(src, dst, position, velocity, amount);
        else if (blending && at.weight != 0)
            status = RenderTwoFrames(src, dst, position, at, mode);
        else
            status = RenderOneFrame(src, dst, position, at);
        // A cancelled render goes on, so a requested curve is still drawn, and the cancel status
        // is returned at the end.
        if (status != 0 && status != kUserCancelled)
            return status;

        if (curves) {
            // With overlay 1 the picture is made fully opaque before the curve goes on top.
            if (overlay == 1)
                dst.SetAlpha(kEngineChannelMax);
            DrawFrameCurve(dst);
        }
        return status;
    }

    // The input layer's frame at an absolute frame, wrapped; null when the
    // host hands over no pixels for it (the frame then counts as
    // transparent).
    void InputFrame(SInt32 frame, SmartPtr<ShellLayer>& layer) {
        // Cleared first, so every early return leaves the caller a null layer.
        layer.Reset();
        AEControl* input = GetControl(kCtlInput);
        if (!input || input->CheckOut(frame) != 0)
            return;
        // The host hands over no pixels outside the layer's time.
        const PF_LayerDef& world = input->GetParamDef().u.ld;
        if (!world.data || world.width <= 0 || world.height <= 0)
            return;
        // The wrapper takes the time as an offset from the current frame: frame 40 asked for at
        // frame 30 passes 10.
        layer.Reset(new (std::nothrow)
                        ShellLayer(this, world, false, nullptr, SInt32(frame - fCurrent)));
        // Running out of memory throws, so a null layer on return does not stand for a failed
        // allocation.
        if (!layer)
            effectframe::ThrowMemoryError();
    }

    static bool HasPixels(const SmartPtr<ShellLayer>& layer) {
        return layer.Get() && layer->GetPixWorld().Valid();
    }

    // Feeds the frames chosen by TemporalBlur into its sums one at a time. Each layer lives for
    // one pass of the loop, so the frames are not all held at once, and the error status is tested
    // before a layer is used and again after it is added.
    SInt32 RenderTemporalBlur(const PixWorld& src, PixWorld& dst, float position, float velocity,
                              float amount) {
        TemporalBlur blur(GetHost(), amount, position, velocity);
        blur.AllocateSums(src.Box());
        bool aborted = false;
        for (SInt32 k = 0; k < blur.GetFrameCount() && !aborted; ++k) {
            const SInt32 frame = blur.FrameForIndex(k);
            ShellLayer layer(this, kCtlSourceLayer, SInt16(src.Height()), SInt16(src.Width()),
                             float(frame), false);
            if (const SInt32 error = GetErrorStatus())
                return error;
            if (layer.IsCheckedOut()) {
                aborted = blur.AddFrame(layer.GetPixWorld(), k);
            } else {
                SmartPtr<ShellLayer> fallback;
                InputFrame(frame, fallback);
                if (const SInt32 error = GetErrorStatus())
                    return error;
                // A frame never added counts as transparent.
                if (HasPixels(fallback))
                    aborted = blur.AddFrame(fallback->GetPixWorld(), k);
            }
            if (const SInt32 error = GetErrorStatus())
                return error;
        }
        // Finish is skipped after an abort, since the sums are then incomplete; an abort inside
        // Finish is reported in the same way.
        if (!aborted)
            aborted = blur.Finish(src, dst);
        return aborted ? kUserCancelled : 0;
    }

    SInt32 RenderTwoFrames(const PixWorld& src, PixWorld& dst, float position, BlendPoint at,
                           UInt8 mode) {
        const SInt16 h = SInt16(src.Height()), w = SInt16(src.Width());
        ShellLayer first(this, kCtlSourceLayer, h, w, float(at.base), false);
        ShellLayer second(this, kCtlSourceLayer, h, w, float(at.base + 1), false);
        SmartPtr<ShellLayer> firstFallback, secondFallback;
        // These pointers borrow from the layers, the fallbacks or clear, all of which are declared
        // in this scope so that they outlive the blend.
        const PixWorld* a = &first.GetPixWorld();
        const PixWorld* b = &second.GetPixWorld();
        PixWorld clear;
        // One missing frame is enough to take both from the input layer, so a blend never mixes
        // the two layers.
        if (!first.IsCheckedOut() || !second.IsCheckedOut()) {
            firstFallback.Reset(new (std::nothrow)
                                    ShellLayer(this, kCtlInput, h, w, position, false));
            secondFallback.Reset(new (std::nothrow)
                                     ShellLayer(this, kCtlInput, h, w, position + 1.0f, false));
            if (!firstFallback.Get() || !secondFallback.Get())
                effectframe::ThrowMemoryError();
            const bool aHas = firstFallback->IsCheckedOut() && firstFallback->GetPixWorld().Valid();
            const bool bHas =
                secondFallback->IsCheckedOut() && secondFallback->GetPixWorld().Valid();
            // A single transparent image stands in for whichever input frame has no pixels, or for
            // both, and is allocated only in that case.
            if (!aHas || !bHas) {
                clear.Size(src.Box());
                if (!clear.Valid())
                    effectframe::ThrowMemoryError();
                FillInBands(GetHost(), clear, EnginePixel::Transparent);
            }
            a = aHas ? &firstFallback->GetPixWorld() : &clear;
            b = bHas ? &secondFallback->GetPixWorld() : &clear;
        }
        if (const SInt32 error = GetErrorStatus())
            return error;
        // The Fast modes blend by the exact fraction, while Boost below takes the whole-number
        // weight. A weight of 192 out of 256 leans 2 x 192 - 256 = 128 toward the second frame,
        // and an even blend leans 0.
        if (mode == kModeFast || mode == kModeFastOpaque) {
            FrameBlend(GetHost(), *a, *b, dst, at.fraction, mode == kModeFastOpaque);
            return 0;
        }
        const BoostDataBlock data =
            BoostSettingsFor(at.weight, mode, effectframe::FloatValue(*this, kCtlBoostExtra1),
                             effectframe::FloatValue(*this, kCtlBoostExtra2),
                             effectframe::FloatValue(*this, kCtlBoostMix));
        Boost boost(GetHost(), data, nullptr, 0);
        return boost.Render(*a, *b, dst) ? kUserCancelled : 0;
    }

    // Tries the source layer, then the input at the base frame, and fills with transparency if
    // neither has pixels, so each path that ends without an error has written the output.
    SInt32 RenderOneFrame(const PixWorld& src, PixWorld& dst, float position, BlendPoint at) {
        ShellLayer shown(this, kCtlSourceLayer, SInt16(src.Height()), SInt16(src.Width()), position,
                         false);
        if (const SInt32 error = GetErrorStatus())
            return error;
        if (shown.IsCheckedOut()) {
            shown.GetPixWorld().CopyTo(dst, nullptr, GetHost());
            return 0;
        }
        SmartPtr<ShellLayer> fallback;
        InputFrame(at.base, fallback);
        if (const SInt32 error = GetErrorStatus())
            return error;
        if (HasPixels(fallback))
            fallback->GetPixWorld().CopyTo(dst, nullptr, GetHost());
        else
            FillInBands(GetHost(), dst, EnginePixel::Transparent);
        // The wrapper around the input's pixels is released before the input is checked in,
        // because it refers to the pixels being given back.
        fallback.Reset();
        if (AEControl* input = GetControl(kCtlInput))
            input->CheckIn();
        return 0;
    }

    void DrawFrameCurve(PixWorld& dst) {
        // Worked out again instead of read from fCurrent, which Remap has not yet set when the
        // curve is drawn alone.
        const long current = CurrentFrame();
        TimeCurve curve;
        StartTimeEffectCurve(*this, kCtlCompositeCurve, curve, dst, current);
        const bool blending = IsChecked(kCtlFrameBlending);
        const long first = curve.GetFirstFrame(), end = curve.GetLastFrame();
        // Sums from frame 0 up to the first plotted frame, in source frames. From there the loop
        // adds one step at a time, which avoids integrating from the start for each point.
        float r = IntegrateControlOverFrames(kCtlVelocity, first) * 0.01f;
        for (long i = first; i < end; ++i) {
            float value = GetControlAtFrame(kCtlSourceStart, SInt32(i)) + r;
            // Without blending only whole frames are shown, so the curve becomes a staircase: 3.7
            // is plotted as 3.
            if (!blending)
                value = float(FloorToInt(value));
            curve.Plot(i, value);
            const float next = GetControlAtFrame(kCtlVelocity, SInt32(i + 1));
            const float here = GetControlAtFrame(kCtlVelocity, SInt32(i));
            // The factor 0.005 is the half of the trapezoid rule times the 0.01 for percent:
            // speeds of 100 and 200 add 300 x 0.005 = 1.5 frames. This comes after the plot, so r
            // at frame i covers the steps before i.
            r = float(double(r) + double(next + here) * 0.005);
        }
    }

    // The output frame being rendered, valid once Remap has passed its curve-only exit.
    long fCurrent = 0;
};

} // namespace VelocityRemapFilterNS

// Gives null, not an exception, when the allocation fails.
FilterShell* InstantiateFilter() {
    return new (std::nothrow) VelocityRemapFilterNS::VelocityRemapFilter;
}

const SInt32 gPluginFilterID = 167;

ZKT_END_NAMESPACE
