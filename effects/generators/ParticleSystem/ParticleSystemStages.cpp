// The later stretches of a history step: the colour, opacity and size of a
// particle's three life stages, the step's interaction and boundary worlds
// with the layer and floor modes, and the attractors that act at the step.
// Every control is read at the step's keyframe time.
#include "ParticleSystemReads.h"
#include "ParticleSystemRender.h"
#include "foundation/ChannelMath.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace AEParticleSystemsFilterNS {

namespace {

constexpr double kLeast = 1e-17;

// An opacity in percent as an alpha of the build's scale, truncated once.
// A value below the slider's range (or NaN) gives no alpha rather than a
// wrapped one.
EngineChannel OpacityAlpha(float percent) {
    const double alpha = std::trunc(double(percent) * kEngineChannelMax / 100.0);
    if (!(alpha > 0))
        return 0;
    return EngineChannel(std::min(alpha, double(kEngineChannelMax)));
}

EngineChannel Mean(EngineChannel a, EngineChannel b) {
    return EngineChannel((UInt32(a) + UInt32(b)) >> 1);
}

// The step's world of an animated layer, else the one shared world.
PixWorld* WorldOfStep(PixWorld* worlds, SInt64 count, bool animated, SInt64 step) {
    if (!worlds || count <= 0)
        return nullptr;
    return &worlds[animated && step >= 0 && step < count ? step : 0];
}

// One attractor's sliders as the generator's units.
struct Attractor {
    float power = 0, radius = 0, falloff = 0;

    bool Acts() const {
        return std::fabs(double(power)) > kLeast && double(radius) > kLeast && falloff < radius;
    }
};

} // namespace

void ParticleSystemRender::FillStages(GenerationEvent& e, SInt32 t) {
    FilterShell& fx = fEffect;
    ControlMirrors& m = fMirrors;

    e.startColorUse = GetStartColorUseEnum(ChoiceAt(fx, m.startColorUse, t));
    e.startColor = ColourAt(fx, m.customStartColor, t);
    e.startColor.alpha = OpacityAlpha(ValueAt(fx, m.startOpacity, t));
    e.startSize = float(ValueAt(fx, m.startSize, t) / 1000.0f);
    e.useMidpoint = CheckedAt(fx, m.useMidpoint, t);
    e.midColorUse = ParticleColorUse(ChoiceAt(fx, m.midpointColorUse, t));
    e.midpointLocation = float(ValueAt(fx, m.midpointLocation, t) / 100.0f);
    e.endColorUse = ParticleColorUse(ChoiceAt(fx, m.endColorUse, t));
    e.endColor = ColourAt(fx, m.customEndColor, t);
    e.endColor.alpha = OpacityAlpha(ValueAt(fx, m.endOpacity, t));
    e.endSize = float(ValueAt(fx, m.endSize, t) / 1000.0f);

    // An unused end follows the start's rule, gradients included, with its
    // own opacity.
    if (e.endColorUse == ColorUseUnused) {
        e.endColorUse = e.startColorUse;
        e.endColor.red = e.startColor.red;
        e.endColor.green = e.startColor.green;
        e.endColor.blue = e.startColor.blue;
    }
    if (e.midColorUse != ColorUseUnused) {
        e.midColor = ColourAt(fx, m.customMidpointColor, t);
    } else {
        e.midColor.red = Mean(e.startColor.red, e.endColor.red);
        e.midColor.green = Mean(e.startColor.green, e.endColor.green);
        e.midColor.blue = Mean(e.startColor.blue, e.endColor.blue);
    }
    // The midpoint's alpha never comes from its colour.
    if (e.useMidpoint) {
        e.midColor.alpha = OpacityAlpha(ValueAt(fx, m.midpointOpacity, t));
        e.midpointSize = float(ValueAt(fx, m.midpointSize, t) / 1000.0f);
    } else {
        e.midColor.alpha = Mean(e.startColor.alpha, e.endColor.alpha);
        e.midpointSize = float((e.startSize + e.endSize) / 2.0f);
    }
}

// The events point into the render's worlds and own none of them.
void ParticleSystemRender::FillLayers(GenerationEvent& e, SInt64 step, SInt32 t) {
    const ParticleRenderState& s = fState;
    e.interactionLayer = WorldOfStep(fHeap.interactionWorlds.get(), s.interactionWorldCount,
                                     s.animateInteractionLayer, step);
    e.productionLayer = WorldOfStep(fHeap.boundaryWorlds.get(), s.boundaryWorldCount,
                                    s.animateProductionBoundary, step);
    e.layerMode = ChoiceAt(fEffect, fMirrors.layerMode, t);
    e.floorMode = ChoiceAt(fEffect, fMirrors.floorProperties, t);
}

// Only the attractors that can act take an entry. The arrays are held here
// until both are filled and pass to the event with the count last, so a
// failed allocation leaves the event without attractors and nothing made.
void ParticleSystemRender::FillAttractors(GenerationEvent& e, SInt32 t) {
    FilterShell& fx = fEffect;
    ControlMirrors& m = fMirrors;
    const double ts = fState.window.stepTimeScale;
    const Vector3& offset = fState.camera.preRotationOffset;

    // Power is an acceleration: it grows with the width and the square of
    // the particle time per step.
    const auto power = [&](AEFixSliderControl& slider) {
        const float perWidth = float(double(ValueAt(fx, slider, t)) * fOutput.Width());
        return float(ts * perWidth * ts / 1000.0f);
    };
    const auto length = [&](AEFixSliderControl& slider) {
        return float(double(ValueAt(fx, slider, t)) * fUnitX);
    };
    Attractor a1, a2;
    a1.power = power(m.attractor1Power);
    a2.power = power(m.attractor2Power);
    a1.radius = length(m.attractor1Radius);
    a1.falloff = length(m.attractor1FalloffRadius);
    a2.radius = length(m.attractor2Radius);
    a2.falloff = length(m.attractor2FalloffRadius);

    const SInt32 count = SInt32(a1.Acts()) + SInt32(a2.Acts());
    if (count == 0)
        return;

    const auto charge = [&](SInt64 bytes) {
        if (!fState.bytes.Charge(count, bytes))
            throw std::bad_alloc();
    };
    charge(SInt64(sizeof(Vector3)));
    std::unique_ptr<Vector3[]> positions(new Vector3[size_t(count)]());
    charge(SInt64(2 * sizeof(float)));
    std::unique_ptr<float[]> strengths(new float[2 * size_t(count)]());
    charge(SInt64(2 * sizeof(float)));
    std::unique_ptr<float[]> radii(new float[2 * size_t(count)]());

    SInt32 slot = 0;
    const auto fill = [&](const Attractor& a, AEPointControl& xy, AEFixSliderControl& z,
                          AEFixSliderControl& gradient) {
        Vector3& at = positions[size_t(slot)];
        float x = 0, y = 0;
        PointAt(fx, xy, t, x, y);
        at.x = float((double(x) + offset.x) * fOutput.Width());
        at.y = float((double(y) + offset.y) * fOutput.Height());
        at.z = float((double(offset.z) - ValueAt(fx, z, t)) * fUnitZ);
        const double g = ValueAt(fx, gradient, t) / 100.0f;
        strengths[2 * size_t(slot)] = float(a.power * (1.0 + g));
        strengths[2 * size_t(slot) + 1] = float(a.power * (1.0 - g));
        radii[2 * size_t(slot)] = a.radius;
        radii[2 * size_t(slot) + 1] = a.falloff;
        ++slot;
    };
    if (a1.Acts())
        fill(a1, m.attractor1XY, m.attractor1Z, m.attractor1Gradient);
    if (a2.Acts())
        fill(a2, m.attractor2XY, m.attractor2Z, m.attractor2Gradient);

    e.attractorPositions = positions.release();
    e.attractorStrengths = strengths.release();
    e.attractorRadii = radii.release();
    e.attractorCount = count;
}

} // namespace AEParticleSystemsFilterNS

ZKT_END_NAMESPACE
