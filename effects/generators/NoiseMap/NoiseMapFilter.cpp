// Animated grey fractal noise, computed pixel by pixel from the engine's
// gradient noise: it drifts with the flow, changes shape with the morph and
// ignores the pixels of its input.
#include "EffectFrame.h"
#include "PluginEntry.h"
#include "controls/AEPresetHeaderControl.h"
#include "params/ParamDescriptionOwner.h"
#include "render/noise/GradientNoise.h"
#include "render/procedural/TextureRenderer.h"

#include <algorithm>
#include <cmath>
#include <new>

// Computes a grey noise image from the controls and the current time alone. Render copies the
// controls into Settings, derives from them a Plane that maps pixels to noise coordinates, and
// calls Value for each pixel, in row bands where possible. Settings and Plane are fixed before the
// bands start, so the bands share them read-only and each writes its own rows. The constructor
// fills a parameter map whose IDs some of the sliders name when InitParamObjects builds them.
ZKT_BEGIN_NAMESPACE

namespace NoiseMapFilterNS {

namespace {

using namespace effectframe;

// Each host ID equals its control index, so the list must grow in step with the kCtl values.
constexpr SInt32 kOwnIDs[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
constexpr SInt32 kOwnCount = SInt32(sizeof kOwnIDs / sizeof kOwnIDs[0]);

// Indices 0 and 1 are the input layer and the preset header.
enum : SInt32 {
    kCtlFlowDirection = 2,
    kCtlFlowSpeed = 3,
    kCtlNoiseType = 4,
    kCtlLock = 5,
    kCtlScaleX = 6,
    kCtlScaleY = 7,
    kCtlMorphRate = 8,
    kCtlTurbulence = 9
};

// Keys of the parameter map, not control indices. The flow and morph sliders are built from their
// entries, while the scale sliders carry their own ranges in InitParamObjects.
enum : UInt32 {
    kFlowDirectionID = 0x213,
    kFlowSpeedID = 0x214,
    kScaleXID = 0x215,
    kScaleYID = 0x216,
    kMorphRateID = 0x217,
    kUnusedRateID = 0x218
};

// The values one frame's pixels are computed from.
struct Settings {
    float time = 0, angle = 0, speed = 0, morphRate = 0, scaleX = 100, scaleY = 100;
    int type = 0; // 0 Smooth, 1 Bubbly, 2 Stringy
    int octaves = 1;
};

// Where the rows and columns sample the noise, and how far it has moved.
struct Plane {
    // Width, frameHeight and both scales are divisors and must not be zero.
    Plane(const Settings& s, SInt32 width, SInt32 frameHeight, int lineStep) {
        // 0.0174 is close to pi / 180, so the default 90 degrees becomes about -1.566 radians.
        const double rho = -double(s.angle) * 0.0174;
        // At angle 0 and speed 2.5, two seconds give dx = -2.5. Sampling further left makes the
        // pattern drift right.
        dx = -float(std::cos(rho)) * s.speed / 2.0f * s.time;
        dy = -float(std::sin(rho)) * s.speed / 2.0f * s.time;
        // The default rate of 3.5 moves the noise's third coordinate by 0.35 a second.
        morph = s.morphRate / 10.0f * s.time;
        // Noise units across the width: scale 100 gives 10 and scale 200 gives 5, so a larger
        // scale means larger features.
        const float ex = 1000.0f / s.scaleX;
        // The height is measured against the width to keep features square. For 1920 x 1080 at
        // scale 100, ey is 5.625, and 5.625 / 1080 equals 10 / 1920.
        const float ey = float(frameHeight) * 1000.0f / float(width) / s.scaleY;
        // Half the extent lies on each side of zero, so a scale change zooms about the frame's
        // centre when there is no drift.
        x0 = ex * -0.5f;
        xStep = ex / float(width);
        y0 = -ey / 2.0f;
        // A destination row stands for lineStep frame lines, so y advances by that many at once.
        yStep = ey / float(frameHeight) * float(lineStep);
        float n = 1.0f;
        // The total for one, two and three octaves is 1, 1.5 and 1.75. The terms are 1 / (2k)
        // rather than successive halves, so four octaves give about 1.917.
        for (int k = 1; k < s.octaves; ++k)
            n += 1.0f / float(2 * k);
        inverse = 1.0f / n;
    }
    float dx, dy, morph, x0, xStep, y0, yStep, inverse;
};

// The grey level at (x, y) of the pattern, held to 0..1: the sum of
// gradient noise can leave that range, and a wrapped channel would turn
// white black.
float Value(const Settings& s, const Plane& p, float x, float y) {
    // dy is subtracted although dx is added: at 90 degrees dy is positive, and the pattern moves
    // toward higher rows.
    const float px = x + p.dx, py = y - p.dy;
    float sum = 0, f = 1, a = 1;
    for (int k = 0; k < s.octaves; ++k) {
        // The morph coordinate is scaled with the octave as well, so finer detail changes shape
        // faster.
        const float v = Noise3(f * px, f * py, f * p.morph);
        // Smooth shifts the signed noise into 0..1, while the other types fold it at zero, which
        // leaves creases there. A v of -0.4 adds 0.3a for Smooth and 0.4a for the others.
        sum += s.type == 0 ? a * (v + 1.0f) * 0.5f : a * std::fabs(v);
        f *= 2.0f;
        a *= 0.5f;
    }
    float value;
    // Smooth divides by the octave total. Bubbly and Stringy cap the sum instead and are inverses:
    // a sum of 0.3 gives 0.3 and 0.7.
    if (s.type == 0)
        value = sum * p.inverse;
    else if (s.type == 1)
        value = std::min(sum, 1.0f);
    else
        value = 1.0f - std::min(sum, 1.0f);
    return std::clamp(value, 0.0f, 1.0f);
}

} // namespace

class NoiseMapFilter : public SuiteEffect<FilterShell>, public ParamDescriptionOwner {
public:
    // The map is filled here so that the descriptors exist before InitParamObjects refers to their
    // IDs.
    NoiseMapFilter() : SuiteEffect(kStrNoise, kOwnIDs, kOwnCount, 21) { InitParameterMap(); }
    ~NoiseMapFilter() override = default;

    const char* GetFilterCategory() override { return "ZKT3 Generators"; }
    SInt32 GetMyOutFlags() const override { return 0x8004; }
    UInt8 IsMPFilter() override { return 0; }
    SInt16 NumSources() const override { return 1; }
    bool NeedsBackgroundTrackInAVX() const override { return false; }
    UInt32 GetNumberAltLayersinAVX() const override { return 1; }
    // Hands back the image kept by the latest Render, whatever index is asked for.
    void GetSource(SInt16, PixWorld& out) override { out = fSource; }

    void InitParamObjects() override {
        SetControl(0, new (std::nothrow) AEInputLayerControl);
        SetControl(1, new (std::nothrow) AEPresetHeaderControl(1, kStrNoise, 5038, 0, 0));
        SetControl(kCtlFlowDirection,
                   new (std::nothrow) AEReferenceAngleControl(
                       kCtlFlowDirection, 1, "Flow Direction", SInt32(kFlowDirectionID), nullptr));
        SetControl(kCtlFlowSpeed, new (std::nothrow) AEFixSliderControl(
                                      kCtlFlowSpeed, 1, "Flow Speed", SInt32(kFlowSpeedID), 0,
                                      nullptr, nullptr, 0));
        SetControl(kCtlNoiseType,
                   new (std::nothrow) AEPopupControl(kCtlNoiseType, 1, "Noise Type",
                                                     "Smooth|Bubbly|Stringy", 3, 1, -1));
        SetControl(kCtlLock,
                   new (std::nothrow) AECheckboxControl(kCtlLock, 1, "Lock to Scale X",
                                                        "Keep Proportional to Scale X", 1, 0x1));
        SetControl(kCtlScaleX, new (std::nothrow) AECustomFixSliderControl(
                                   kCtlScaleX, "Scale X", 1, 10000, 20, 200, 100, 1, nullptr,
                                   nullptr, 0, false));
        // Scale Y takes pointers to the Scale X slider and the lock checkbox, so both must be set
        // before this line.
        SetControl(kCtlScaleY,
                   new (std::nothrow) AECustomFixSliderControl(
                       kCtlScaleY, "Scale Y", 1, 10000, 20, 200, 100, 1, GetControl(kCtlScaleX),
                       dynamic_cast<AECheckboxControl*>(GetControl(kCtlLock)), 0, false));
        SetControl(kCtlMorphRate, new (std::nothrow) AEFixSliderControl(
                                      kCtlMorphRate, 1, "Morph Rate", SInt32(kMorphRateID), 0,
                                      nullptr, nullptr, 0));
        SetControl(kCtlTurbulence, new (std::nothrow) AECustomFixSliderControl(
                                       kCtlTurbulence, "Turbulence Level", 1, 10, 1, 10, 1, 0,
                                       nullptr, nullptr, 0, false));
    }

    SInt32 Render(PixWorld& source, PixWorld& destination) override {
        fSource = source;
        const SInt32 width = destination.Width(), height = destination.Height();
        // An empty destination counts as success, and leaving here keeps Plane from dividing by a
        // zero width.
        if (width <= 0 || height <= 0)
            return 0;
        // The starting values describe a whole frame: every line, from the first, at the
        // destination's height.
        int fields = 1, firstLine = 0;
        long frameHeight = height;
        TextureAdjustForFieldRendering(GetHost(), fields, firstLine, frameHeight);
        const int lineStep = fields;

        Settings s;
        const UInt32 timeScale = GetTimeScale();
        // 60 ticks at a scale of 30 give 2 seconds. A zero scale gives time 0, which stops drift
        // and morph instead of dividing by zero.
        s.time = timeScale != 0 ? float(GetTickCount()) / float(timeScale) : 0.0f;
        s.angle = Float(kCtlFlowDirection);
        s.speed = Float(kCtlFlowSpeed);
        s.type = Choice(kCtlNoiseType);
        s.morphRate = Float(kCtlMorphRate);
        s.scaleX = Float(kCtlScaleX);
        // While locked, Scale Y's own value is ignored, so the result doesn't depend on the two
        // sliders having been kept in step.
        s.scaleY = Checked(kCtlLock) ? s.scaleX : Float(kCtlScaleY);
        // The cast drops fractions, so 3.9 gives three octaves.
        s.octaves = int(Float(kCtlTurbulence));
        const Plane plane(s, width, SInt32(frameHeight), lineStep);

        // Frame lines firstLine, firstLine + lineStep ... below frameHeight,
        // one a destination row; each row's y as the serial walk adds it up.
        const long lines = (frameHeight - firstLine + lineStep - 1) / lineStep;
        const SInt32 rows = SInt32(std::clamp<long>(lines, 0, height));
        const auto drawRows = [&](SInt32 first, SInt32 last) {
            // Adding step by step, rather than multiplying by the row, repeats the same float
            // rounding, so a row's pixels don't depend on how the bands were split.
            float y = plane.y0;
            for (SInt32 row = 0; row < first; ++row)
                y += plane.yStep;
            for (SInt32 row = first; row <= last; ++row) {
                EnginePixel* out = destination.LineStart(row);
                float x = plane.x0;
                for (SInt32 column = 0; column < width; ++column) {
                    const float v = Value(s, plane, x, y);
#if ZKT_IS_16BIT
                    // Full white is 32768, equal to the opaque alpha 0x8000, and not 65535.
                    const UInt16 c = UInt16(v * 32768.0f);
                    out[column] = Pix64(0x8000, c, c, c);
#else
                    // The cast truncates, so 0.5 becomes 127 and only 1.0 reaches 255.
                    const UInt8 c = UInt8(v * 255.0f);
                    out[column] = Pix32(255, c, c, c);
#endif
                    x += plane.xStep;
                }
                y += plane.yStep;
            }
        };
        // The noise tables are built on this thread, not in a band.
        InitNoiseTables();
        // When the bands can't run, this thread draws all the rows. Rows that were already written
        // just receive the same values again. The last row is inclusive, hence rows - 1.
        if (rows > 0 && !TextureRowBands(GetHost(), rows).Run(drawRows))
            drawRows(0, rows - 1);
        return 0;
    }

private:
    void InitParameterMap() {
        ParamDescription& d = GetParamInfo();
        const struct {
            UInt32 id;
            ParamDescriptor descriptor;
        } entries[] = {
            {kFlowDirectionID, ParamDescriptor(-35999, 35999, -360, 360, 90, 1, 0, 0, 0)},
            {kFlowSpeedID, ParamDescriptor(0, 10, 0, 10, 2.5f, 0, 0)},
            {kMorphRateID, ParamDescriptor(0, 10, 0, 10, 3.5f, 0, 0)},
            {kUnusedRateID, ParamDescriptor(0, 10, 0, 10, 1, 0, 0)},
            {kScaleXID, ParamDescriptor(1, 10000, 2, 200, 100, 0, kScaleYID, 0, 0)},
            {kScaleYID, ParamDescriptor(1, 10000, 2, 200, 100, 0, kScaleXID, 0, 0)},
        };
        // An ID already in the map keeps its descriptor; only absent ones are added.
        for (const auto& e : entries)
            if (d.count(SInt32(e.id)) == 0)
                d[SInt32(e.id)] = e.descriptor;
    }

    // A control that could not be created reads as 0, since InitParamObjects passes on null when
    // an allocation fails.
    float Float(SInt32 index) {
        AEControl* c = GetControl(index);
        return c ? c->GetFloatValue() : 0.0f;
    }
    bool Checked(SInt32 index) {
        AEControl* c = GetControl(index);
        return c && c->GetBooleanValue();
    }
    // The cast gives null both for a missing control and for one that isn't a popup; either way
    // the choice is 0, Smooth.
    int Choice(SInt32 index) {
        auto* popup = dynamic_cast<AEPopupControl*>(GetControl(index));
        return popup ? int(popup->GetChoice()) : 0;
    }

    PixWorld fSource;
};

} // namespace NoiseMapFilterNS

FilterShell* InstantiateFilter() {
    return new (std::nothrow) NoiseMapFilterNS::NoiseMapFilter;
}

const SInt32 gPluginFilterID = 116;

ZKT_END_NAMESPACE
