// "ZKT Caustics": the light a rippled water surface focuses onto a floor,
// from a channel of a layer or from evolving fractal noise, coloured by a
// colour or a layer, given an alpha, softened and laid over the source.
#include "CausticRenderer.h"
#include "PluginEntry.h"
#include "SFilterShell.h"
#include "StandaloneComposite.h"
#include "StandaloneRows.h"
#include "controls/AEControl.h"
#include "controls/AEStandardControls.h"
#include "image/BlendFrames.h"
#include "image/ChannelTriangleBlur.h"
#include "jobs/BandedRows.h"
#include "render/filters/PixWorldBlur.h"
#include "shell/AEHost.h"
#include "shell/ShellLayer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

// Turns one frame's parameters into a height field, has a renderer gather the light bent by it,
// and finishes that light into the output. RenderCore drives the frame in a fixed order:
// parameters, waves, colour, light, alpha, softening, compositing, and last the blend with the
// source. The noise's place on its third axis comes from HostParameterIntegral, which samples the
// mutation slider through ValueAt from time 0 up to now, so a keyframed rate changes the speed
// without making the pattern jump. The parameter ids tie the control table, the parameter map and
// the reads in RenderCore together.
ZKT_BEGIN_NAMESPACE

const StandalonePluginConstants gStandalonePlugin = {"ZKT Caustics", 4, 5259};

namespace CausticsNS {

namespace {

// Parameter ids, not positions in the table: GetControlNumber turns an id into the control number
// that checkouts and control lookups take. An id used here must match in gRows, InitParameterMap
// and RenderCore.
enum : SInt32 {
    kViewID = 851,
    kCompositingID = 856,
    kWaveSourceID = 853,
    kColorSourceID = 854,
    kAlphaSourceID = 855,
    kAuxLayerID = 801,
    kWaveChannelID = 852,
    kSmoothingID = 803,
    kHeightID = 808,
    kAreaScaleID = 809,
    kProjectionID = 802,
    kColorID = 804,
    kBrightnessID = 805,
    kContrastID = 806,
    kWispinessID = 820,
    kSoftnessID = 821,
    kDensityID = 807,
    kFractalGroupID = 810,
    kFrequencyID = 811,
    kDetailID = 812,
    kXID = 817,
    kYID = 818,
    kMutationID = 819,
    kGroupEndID = 814,
    kSeedID = 815,
    kMixID = 520,
};

#if ZKT_IS_16BIT
// Full channel value at this depth: 16-bit channels run 0..32768, not to 65535, so full scale is a
// power of two and the alpha division below can work with shifts.
constexpr SInt32 kFull = 0x8000;
#else
constexpr SInt32 kFull = 255;
#endif

// Thirty items, so the choice runs 0..29, the range RenderCore clamps to. The divider "(-" takes
// index 3 like any other item; adding or removing an item shifts the modes after it and moves that
// upper bound.
constexpr char kCompositingItems[] =
    "Under|Over|None|(-|Lighten|Darken|Multiply|Screen|Difference|Lighter|Darker|Scale "
    "Multiply|Scale Screen|Difference X 2|Difference X 4|Add|Subtract|Overlay|Soft Light|Hard "
    "Light|Hue|Saturation|Color|Lightness|Boost Expo 1|Boost Expo 2|Boost Eq Power +|Boost Eq "
    "Power -|Boost Bias|50 50 Mix";

// The popups' item order is a contract with RenderCore, which compares zero-based choices: Wave
// Source 0 is the filtered layer, 1 the aux layer, 2 the fractals. Reordering the text of a popup
// changes what a choice does.
AEParamInfo gRows[] = {
    ZKT_SROW(0, "", 2, 0x20),
    ZKT_SROW(1, "Caustics", 2, 0x20),
    ZKT_SPOPUP(kViewID, "View", "Final Output|Waves|Color", 2),
    ZKT_SPOPUP(kCompositingID, "Compositing", kCompositingItems, 0),
    ZKT_SPOPUP(kWaveSourceID, "Wave Source", "Filtered Layer|Aux Layer|Fractals", 0x40),
    ZKT_SPOPUP(kColorSourceID, "Color Source", "Color Control|Filtered Layer|Aux Layer", 0x40),
    ZKT_SPOPUP(kAlphaSourceID, "Alpha Source", "Unmult Image|Opaque|Filtered Layer|Aux Layer",
               0x40),
    ZKT_SROW(kAuxLayerID, "Aux Layer", 2, 0x20),
    ZKT_SPOPUP(kWaveChannelID, "Wave Channel", "Luminance|Brightness|Alpha|Red|Green|Blue", 0),
    ZKT_SROW(kSmoothingID, "Wave Smoothing", 2, 0x20),
    ZKT_SROW(kHeightID, "Wave Height", 2, 0x20),
    ZKT_SROW(kAreaScaleID, "Wave Area Scale", 2, 0x20),
    ZKT_SROW(kProjectionID, "Projection Distance", 2, 0x20),
    ZKT_SROW(kColorID, "Color", 2, 0x20),
    ZKT_SROW(kBrightnessID, "Brightness", 2, 0x20),
    ZKT_SROW(kContrastID, "Contrast", 2, 0x20),
    ZKT_SROW(kWispinessID, "Wispiness", 2, 0x20),
    ZKT_SROW(kSoftnessID, "Softness", 2, 0x20),
    ZKT_SROW(kDensityID, "Sampling Density", 0, 0x20),
    ZKT_SROW(kFractalGroupID, "Fractal Wave Generator", 2, 0x20),
    ZKT_SROW(kFrequencyID, "Fractal Frequency", 2, 0x20),
    ZKT_SROW(kDetailID, "Fractal Detail", 2, 0x20),
    ZKT_SROW(kXID, "X Position", 2, 0x20),
    ZKT_SROW(kYID, "Y Position", 2, 0x20),
    ZKT_SROW(kMutationID, "Mutation Rate", 2, 0x20),
    ZKT_SROW(kGroupEndID, "", 2, 0x20),
    ZKT_SROW(kSeedID, "Random Seed", 0, 0x20),
    ZKT_SROW(kMixID, "Mix with Original", 2, 0x20),
    ZKT_PIXEL_CHOOSER_ROWS,
};
constexpr SInt32 kRowCount = SInt32(sizeof gRows / sizeof gRows[0]);
// Catches a row added or lost, in the list above or in the pixel chooser's macro, at compile time.
static_assert(kRowCount == 57, "the Caustics table has 57 rows");

// The mutation rate is the control read at times other than the current one, by
// HostParameterIntegral; -1 ends the list.
const SInt32 kCheckOutControls[] = {kMutationID, -1};
// Controls that follow the wave source: SuperviseEffectControls enables them for fractals and
// disables them otherwise.
constexpr SInt32 kFractalIDs[] = {kFractalGroupID, kFrequencyID, kDetailID, kXID, kYID,
                                  kMutationID};
// Steps of the time integral between polls of the user's abort.
constexpr SInt32 kAbortPollSteps = 4096;

// Holds no fields of its own: what a render needs is read from the parameters into locals, and
// shared state such as the progress and the downsample factors belongs to the base class.
class Caustics : public SFilterShell {
public:
    // The map is filled in the body because GetParamInfo needs the base class constructed first.
    Caustics() : SFilterShell(gRows, kRowCount) { InitParameterMap(GetParamInfo()); }

    bool HasMotionTracker() const override { return false; }
    AvxFieldRndrOption GetFieldRenderDefaultValue() const override { return 1; }
    AVXFieldRndrMenuChoices GetFieldRenderPopupContent() const override { return 2; }
    const SInt32* GetCheckOutControls() const override { return kCheckOutControls; }
    bool NeedsTransparentDestImage() const override { return true; }
    bool CanHaveTitleMatteControls() const override { return false; }
    void RenderCore(const PixWorld& src, PixWorld& dst) override;
    void SuperviseEffectControls(PF_ParamDef* params, const PF_ParamUtilsSuite1* suite) override;
    virtual SInt32 GetEffectNumber() const { return 114; }

    // The slider's integral over time from 0 to now, in value x seconds,
    // with half a step of its value at time 0.
    double HostParameterIntegral(SInt32 id);

private:
    void InitParameterMap(ParamDescription& d);
    double ValueAt(SInt32 control, SInt32 time);
};

void Caustics::InitParameterMap(ParamDescription& d) {
    // An id already in the map keeps its entry, so these descriptors fill gaps and replace
    // nothing.
    auto add = [&d](SInt32 id, const ParamDescriptor& descriptor) {
        if (!d.exists(id))
            d[id] = descriptor;
    };
    add(kViewID, ParamDescriptor(0u, 18, false));
    add(kCompositingID, ParamDescriptor(2u, 18, true));
    add(kWaveSourceID, ParamDescriptor(2u, 18, true));
    add(kColorSourceID, ParamDescriptor(0u, 18, true));
    add(kAlphaSourceID, ParamDescriptor(0u, 18, true));
    add(kAuxLayerID, ParamDescriptor(0xFFFFFFFFu, 19, true));
    add(kWaveChannelID, ParamDescriptor(0u, 18, true));
    add(kSmoothingID, ParamDescriptor(0.0f, 500.0f, 0.0f, 100.0f, 2.0f, 0, 0));
    add(kHeightID, ParamDescriptor(0.0f, 100.0f, 0.0f, 100.0f, 25.0f, 0, 0));
    add(kAreaScaleID, ParamDescriptor(0.0f, 100.0f, 0.0f, 5.0f, 1.0f, 0, 0));
    add(kProjectionID, ParamDescriptor(0.0f, 1000.0f, 0.0f, 100.0f, 7.0f, 0, 0));
    add(kColorID, ParamDescriptor(Pix32(255, 255, 255, 255), 12, 0));
    add(kBrightnessID, ParamDescriptor(0.0f, 100.0f, 0.0f, 100.0f, 20.0f, 0, 0));
    add(kDensityID, ParamDescriptor(1.0f, 64.0f, 1.0f, 64.0f, 7.0f, 0, 0));
    add(kContrastID, ParamDescriptor(0.0f, 10.0f, 0.0f, 2.0f, 1.0f, 0, 0));
    add(kWispinessID, ParamDescriptor(0.0f, 100.0f, 0.0f, 100.0f, 14.29f, 0, 0));
    add(kSoftnessID, ParamDescriptor(0.0f, 1000.0f, 0.0f, 10.0f, 0.0f, 0, 0));
    add(kFractalGroupID, ParamDescriptor(0u, 23, false));
    add(kFrequencyID, ParamDescriptor(1.0f, 100.0f, 1.0f, 100.0f, 12.0f, 0, 0));
    add(kDetailID, ParamDescriptor(0.0f, 100.0f, 0.0f, 100.0f, 14.0f, 0, 0));
    add(kXID, ParamDescriptor(-30000.0f, 30000.0f, -100.0f, 100.0f, 0.0f, 0, 0));
    add(kYID, ParamDescriptor(-30000.0f, 30000.0f, -100.0f, 100.0f, 0.0f, 0, 0));
    add(kMutationID, ParamDescriptor(-1000.0f, 1000.0f, -1000.0f, 1000.0f, 20.0f, 0, 0));
    add(kGroupEndID, ParamDescriptor(0u, 24, false));
    add(kSeedID, ParamDescriptor(0.0f, 10000.0f, 0.0f, 100.0f, 0.0f, 0, 0));
    add(kMixID, ParamDescriptor(0.0f, 100.0f, 0.0f, 100.0f, 0.0f, 0, 0));
    InitShellParameters(d);
    AEPixelChooserFilter::InitParameterMap(d, 64);
}

void Caustics::SuperviseEffectControls(PF_ParamDef* params, const PF_ParamUtilsSuite1* suite) {
    // The cast gives null when the control is missing or is not a popup; the controls then keep
    // their state.
    auto* source = dynamic_cast<AEPopupControl*>(GetControl(GetControlNumber(kWaveSourceID)));
    if (!source)
        return;
    const bool fractals = source->GetChoice() == 2;
    for (SInt32 id : kFractalIDs) {
        if (fractals)
            EnableControl(GetControlNumber(id), params, suite, nullptr);
        else
            DisableControl(GetControlNumber(id), params, suite, false);
    }
}

// Value of a slider at any time, as a double whatever its storage type. Errors leave as a thrown
// long. The value is copied out before the checkin, since def must not be read after it.
double Caustics::ValueAt(SInt32 control, SInt32 time) {
    PF_ParamDef def{};
    if (const PF_Err e = CheckoutParam(control, &def, time))
        throw long(e);
    double value;
    switch (def.param_type) {
    case PF_Param_SLIDER:
        value = double(def.u.sd.value);
        break;
    // Fixed sliders hold 16.16 numbers: 98304 / 65536 = 1.5.
    case PF_Param_FIX_SLIDER:
        value = double(def.u.fd.value) / 65536.0;
        break;
    case PF_Param_FLOAT_SLIDER:
        value = def.u.fs.value;
        break;
    default:
        // The checkout succeeded, so it must be paired with a checkin on this path too before
        // throwing.
        CheckinParam(&def);
        throw long(paramErr); // not a slider
    }
    if (const PF_Err e = CheckinParam(&def))
        throw long(e);
    return value;
}

// Sums trapezoids between samples one local step apart. As previous starts at 0, the first pass
// adds half a step of the value at time 0. A constant 20 with step 1, scale 10 and now at 3 gives
// 1 + 2 + 2 in the loop and 2 for the tail: 7, which is 20 x 0.3 s plus that half step of 1.
double Caustics::HostParameterIntegral(SInt32 id) {
    const SInt32 control = GetControlNumber(id);
    // A local step of 0 could never reach the current time.
    SInt64 step = std::abs(SInt64(GetLocalTimeStep()));
    if (step == 0)
        step = GetTimeStep();
    const SInt64 end = GetTickCount();
    // Ticks per second; a scale of 0 would divide by zero, so ticks then count as seconds.
    const double scale = GetTimeScale() != 0 ? double(GetTimeScale()) : 1.0;
    const double dt = double(step) / scale;
    double sum = 0.0, previous = 0.0;
    SInt64 t = 0;
    // Stops before the current time, whose value is added after the loop. t is 64-bit so that its
    // last step past end cannot wrap.
    for (SInt64 n = 1; t < end; ++n) {
        const double value = ValueAt(control, SInt32(t));
        sum += (value + previous) * dt * 0.5;
        previous = value;
        t += step;
        // A long timeline with a short step means many checkouts, so the user can abort in
        // between.
        if (n % kAbortPollSteps == 0)
            mProgress.checkAbort();
    }
    const double last = GetFloatParam(UInt32(id));
    // t has passed the last sample by one step, so t - step is that sample's time. With step 2 and
    // now at 3 the samples are at 0 and 2, and the tail is 1 tick. At time 0 the loop does not
    // run, the tail is a whole step, and the result is half a step of the current value.
    const double tail = double(end - (t - step));
    return sum + (last + previous) * (tail / scale) * 0.5;
}

// Renders one frame into dst. The steps depend on each other: the waves are smoothed before light
// is traced through them, alpha is set after the light is written, and softening and compositing
// work on colour and alpha together.
void Caustics::RenderCore(const PixWorld& src, PixWorld& dst) {
    const SInt32 view = GetIntParam(kViewID);
    const SInt32 compositing = GetIntParam(kCompositingID);
    const SInt32 waveSource = GetIntParam(kWaveSourceID);
    const SInt32 colourSource = GetIntParam(kColorSourceID);
    const SInt32 alphaSource = GetIntParam(kAlphaSourceID);
    const SInt32 channel = GetIntParam(kWaveChannelID);
    const float smoothing = GetFloatParam(kSmoothingID);
    double height = GetPercentParam(kHeightID);
    const double areaScale = GetFloatParam(kAreaScaleID);
    double projection = GetPercentParam(kProjectionID);
    EnginePixel colour = GetColorParam(kColorID);
    double brightness = GetPercentParam(kBrightnessID);
    const SInt32 density = GetRoundedParam(kDensityID);
    const double contrast = GetFloatParam(kContrastID);
    const double wispiness = GetPercentParam(kWispinessID);
    const float softness = GetFloatParam(kSoftnessID);
    double frequency = GetPercentParam(kFrequencyID);
    const double detail = GetPercentParam(kDetailID);
    const double x = GetFloatParam(kXID);
    const double y = GetFloatParam(kYID);
    // Integrates the raw slider value, unlike the percent reads around it, which is why it is
    // multiplied by 0.01 below.
    double mutation = HostParameterIntegral(kMutationID);
    const SInt32 seed = GetRoundedParam(kSeedID);
    const float mix = GetPercentParam(kMixID);
    // At a mix of practically 100 percent the result is the source, so the waves and light are not
    // computed.
    if (mix > 0.9995f) {
        dst.Duplicate(src);
        return;
    }
    mProgress.checkAbort();

    // Smoothing is given in full-resolution pixels: 10 at half resolution becomes 5. Each axis has
    // its own factor.
    const float smoothX = smoothing * mDownsampleX, smoothY = smoothing * mDownsampleY;
    // The smaller of the two downsample factors, so 0.5 and 0.25 give 0.25. Height and projection
    // have no axis of their own and need a single factor.
    const double v = mDownsampleX > mDownsampleY || !(mDownsampleX <= mDownsampleY) ? mDownsampleY
                                                                                    : mDownsampleX;
    height *= v;
    projection *= v;
    // Area scale counts squared: 2 makes the brightness 4 times as large, 0 makes it 0.
    brightness *= areaScale * areaScale;
    // Keeps the divisions below finite; written as a negation so that a NaN also becomes 0.01.
    if (!(frequency >= 0.01))
        frequency = 0.01;
    colour.alpha = EngineChannel(kFull);
    // Lower frequencies get higher waves, by the inverse square around 0.2: a frequency of 0.1
    // gives a factor of 4, 0.4 gives 0.25. The factor applies whatever the wave source.
    height *= (0.2 / frequency) * (0.2 / frequency);
    mutation *= 0.01;

    const SInt32 w = mDestWidth, h = mDestHeight;
    ChannelBuffer<float> waves(w, h);
    ShellLayer aux;
    // The aux layer is set up when a source popup asks for it. aux is declared at this level
    // because colourImage may point into it until the end of the render.
    if (waveSource == 1 || colourSource == 2 || alphaSource == 3)
        aux.Setup(this, GetControlNumber(kAuxLayerID), SInt16(h), SInt16(w));
    const bool hasAux = aux.IsCheckedOut();

    if (waveSource == 0) {
        caustics::MakeLayerWaves(waves, src, channel, GetHost());
    } else if (waveSource == 1) {
        // Without an aux layer the field is filled with 0, a flat surface, so later steps still
        // read defined heights.
        if (hasAux)
            caustics::MakeLayerWaves(waves, aux.GetPixWorldParam(), channel, GetHost());
        else
            for (SInt32 j = 0; j < h; ++j)
                std::fill(waves.Row(j), waves.Row(j) + w, 0.0f);
    } else {
        caustics::MakeFractalWaves(waves, frequency, detail, -x, -y, mutation, seed, &mProgress,
                                   GetHost());
    }
    // Blurs in place, waves being both input and output. Both radii at or below a tenth of a pixel
    // skip the work; one larger axis is enough to run it.
    if (smoothX > 0.1f || smoothY > 0.1f)
        ChannelTriangleBlur<float>(mProgress, waves, waves, GetHost()).Blur(smoothX, smoothY);

    const PixWorld* colourImage = nullptr;
    if (colourSource == 1) {
        colourImage = &src;
    } else if (colourSource == 2) {
        // A missing aux layer falls back to opaque white instead of the colour control.
        if (hasAux)
            colourImage = &aux.GetPixWorldParam();
        else
            colour = EnginePixel(EngineChannel(kFull), EngineChannel(kFull), EngineChannel(kFull),
                                 EngineChannel(kFull));
    }

    if (view == 0) {
        const bool low = GetQuality() != 2;
        {
            // The inner block frees the renderer's light buffers before the softening and
            // compositing. WriteResult must follow RenderCaustics; it leaves dst's alpha as it
            // was, so the branches below set it.
            ImmediateRenderer renderer(dst, &mProgress, low, density, contrast, GetHost());
            caustics::RenderCaustics(renderer, waves, colourImage, colour, height, areaScale,
                                     projection, brightness, wispiness, &mProgress, GetHost());
            renderer.WriteResult(GetHost());
        }
        if (alphaSource == 0) {
            // Derives alpha from the light: the brightest channel becomes alpha and the colours
            // are divided by it, so that colour times alpha gives the light back up to rounding.
            // Rows are independent and may run in bands.
            BandedRows(GetHost(), h, 0, [&](SInt32 j) {
                EnginePixel* d = dst.LineStart(j);
                for (SInt32 i = 0; i < w; ++i) {
                    const UInt32 m = std::max({d[i].red, d[i].green, d[i].blue});
                    // Black has no brightest channel to divide by and becomes fully transparent.
                    if (m == 0) {
                        d[i] = EnginePixel(0, 0, 0, 0);
                        continue;
                    }
                    d[i].alpha = EngineChannel(m);
#if ZKT_IS_16BIT
                    // One division per pixel: f is 32768 / m in 16.16. With m = 16384, f is 131072
                    // and a channel of 8192 becomes 16384. Since no channel exceeds m, the product
                    // stays within 0x80000000 and fits 32 unsigned bits.
                    const UInt32 f = UInt32(0x80000000u / m);
                    d[i].red = EngineChannel((UInt32(d[i].red) * f) >> 16);
                    d[i].green = EngineChannel((UInt32(d[i].green) * f) >> 16);
                    d[i].blue = EngineChannel((UInt32(d[i].blue) * f) >> 16);
#else
                    // With m = 100, a channel of 50 becomes 50 x 255 / 100 = 127, and the
                    // brightest becomes 255.
                    d[i].red = EngineChannel(UInt32(d[i].red) * 255 / m);
                    d[i].green = EngineChannel(UInt32(d[i].green) * 255 / m);
                    d[i].blue = EngineChannel(UInt32(d[i].blue) * 255 / m);
#endif
                }
            });
        } else if (alphaSource == 2) {
            dst.DuplicateAlpha(src);
        } else if (alphaSource == 3 && hasAux) {
            dst.DuplicateAlpha(aux.GetPixWorldParam());
        } else {
            // Reached for the Opaque choice, and for the aux layer choice when there is no aux
            // layer.
            dst.SetAlpha(EngineChannel(kFull));
        }
        if (softness > 0.1f)
            PixWorldTriangleBlur(mProgress, dst, dst, GetHost())
                .blur(softness, softness, true, false);
        // The clamp keeps an out-of-range stored choice within the thirty menu items.
        CompositeLight(src, dst, std::clamp<SInt32>(compositing, 0, 29), GetHost());
    } else if (view == 1) {
        const EngineChannel full = EngineChannel(kFull);
        const EnginePixel white(full, full, full, full);
        // The Waves view shows the height field after smoothing; no light is traced.
        waves.storeColor(dst, white);
    } else if (view == 2) {
        // The Color view shows what would tint the light: the chosen layer, or the flat colour,
        // including the white that stands in for a missing aux layer.
        if (colourImage != nullptr)
            dst.Duplicate(*colourImage);
        else
            dst.Fill(colour);
    }
    // Applies to the Waves and Color views as well as the final output. The weight is the effect's
    // share: a mix of 0.25 passes 0.75.
    BlendFrames(dst, src, 1.0f - mix, GetHost());
}

} // namespace

} // namespace CausticsNS

FilterShell* InstantiateFilter() {
    // Gives null when memory runs out; an exception from the constructor itself still passes
    // through.
    return new (std::nothrow) CausticsNS::Caustics;
}

ZKT_END_NAMESPACE
