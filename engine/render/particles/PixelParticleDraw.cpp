// The per-particle drawing: which renderer a particle's shape picks, with
// what sizes and mode, and the one local renderer drawing it.
#include "FadingCircle.h"
#include "GenerationEvent.h"
#include "ParticleCustomShape.h"
#include "ParticleGenerator.h"
#include "PixelParticle.h"
#include "SolidLine.h"
#include "SolidRectangle.h"
#include "image/PixWorld.h"
#include "platform/AlertBox.h"

#include <algorithm>
#include <cmath>

// Turns a particle's state into a plan (renderer, sizes, mode, phase) and draws from that plan in
// one of two ways. Draw handles a whole particle with whichever renderer the plan names.
// DrawsRoundOnly, RowsDrawn and DrawRows serve drawing in bands of rows and go on only with a
// circle plan. Both ways apply the same visibility and depth tests and call PlanShape, which
// changes nothing in the particle, so repeated calls on the same state and image size agree.
ZKT_BEGIN_NAMESPACE

namespace {

// v, raised to 1 when smaller or not a number.
float AtLeastOne(double v) {
    // The comparison is false for a NaN, which therefore becomes 1; std::max(v, 1.0) would hand
    // the NaN back.
    return v >= 1.0 ? float(v) : 1.0f;
}

} // namespace

// Reads generator and event without a test, so callers must have ruled out null for both. Fields a
// branch leaves alone keep the ShapePlan defaults, such as width 0 for streaks.
PixelParticle::ShapePlan PixelParticle::PlanShape(SInt32 w, SInt32 h, RenderQuality quality) const {
    ShapePlan plan;
    const ParticleGenerator& g = *generator;
    // With fallthruActive set, the seed stays the same from frame to frame. Otherwise the frame
    // number shifts it: birthFraction 0.25, variation 0.5 and frame 3 give 3750.
    const float f = event->fallthruActive ? 0.0f : float(event->frameSerial);
    plan.seed = (birthFraction + variation + f) * 1000;

    // A usable custom shape wins over the event's own shape, which is then not looked at. Draw
    // repeats this condition, so change both together.
    if (g.customShapeFrameCount != 0 && g.customShapeFrames && g.customShapeFrames[0].valid) {
        plan.renderer = ShapePlan::Custom;
        plan.needsTrail = true;
        plan.width = AtLeastOne(double(w) * size);
        const double t = std::trunc(double(birthFraction) * 100);
        // The parity of the birth fraction's whole hundredths picks the turning direction: 0.375
        // gives 37, odd, and turns by age; 0.5 gives 50, even, and turns by -age.
        plan.tilt = std::fmod(t, 2.0) != 0 ? age : -age;
        const SInt32 count = std::max<SInt32>(g.customShapeFrameCount, 1);
        double i = 0;
        if (g.shapeAnimation == AnimateFromBirth) {
            // Whole frames of age wrap around the count: age 7.9 with 5 frames gives 7, then frame
            // 2. An age below 1 or a NaN gives frame 0.
            const double k = std::trunc(double(age));
            i = k >= 1 ? std::fmod(k, double(count)) : 0;
        } else if (g.shapeAnimation == AnimateRandomFrames) {
            // Variation is fixed here to one frame: 0.75 with 5 frames gives 3. The last frame
            // needs a variation of 1.
            i = std::trunc((count - 1.0) * variation);
        }
        // The range test comes before the cast because converting a NaN or an oversized double to
        // an integer is undefined; both end as frame 0.
        plan.frame = i >= 0 && i < count ? SInt32(i) : 0;
        return plan;
    }

    const double wide = double(w) * size;
    switch (event->shape) {
    case ShapeReferenceBoxes: {
        plan.renderer = ShapePlan::Rectangle;
        // Half sides, each at least 1 before the stretch. The character then lengthens one of
        // them: half sides 10 and 5 become 20 and 5 at 0.5, or 10 and 10 at -0.5. Holding it
        // within 0.999 keeps the divisors below away from zero.
        double a = AtLeastOne(wide / 2.0), b = AtLeastOne(double(h) * size / 2.0);
        float c = g.shapeCharacter;
        if (std::fabs(c) > 1e-17f) {
            if (std::fabs(c) > 0.999f)
                c = c >= 0 ? 0.999f : -0.999f;
            if (c > 0)
                a *= 1 / (1 - c);
            else
                b *= 1 / (1 + c);
        }
        plan.width = float(a);
        plan.height = float(b);
        break;
    }
    case ShapeStreaks:
    case ShapePixelStreaks:
        plan.renderer = ShapePlan::Line;
        plan.needsTrail = true;
        // Quality 1 gives mode 0 or 1, any other quality 3 or 4; the higher of each pair is for
        // ShapePixelStreaks.
        plan.mode = (quality == 1 ? 0 : 3) + (event->shape == ShapePixelStreaks ? 1 : 0);
        break;
    case ShapeLines:
        plan.renderer = ShapePlan::Line;
        plan.needsTrail = true;
        plan.mode = 2;
        break;
    case ShapeBlurs:
    case ShapeBubbles:
    case ShapeShadedSpheres:
    case ShapeWideSparkles:
    case ShapeLongSparkles:
    case ShapeRoundNoise: {
        // Indexed by the distance from ShapeBlurs, which is also the circle's mode, so the six
        // shapes must keep consecutive values in the table's order. With wide at 40, a factor of
        // 0.5 gives 20 and 0.05 gives 2.
        static constexpr double kFactor[] = {0.5, 0.5, 0.5, 0.75, 0.05, 0.75};
        const int v = event->shape - ShapeBlurs;
        plan.renderer = ShapePlan::Circle;
        plan.mode = UInt8(v);
        plan.width = float(wide * kFactor[v]);
        plan.phase = event->shape == ShapeRoundNoise && g.lowBounceAngle ? 0.0f : age;
        break;
    }
    case ShapeReferencePointers:
        plan.renderer = ShapePlan::Line;
        plan.needsTrail = true;
        plan.mode = 5;
        plan.width = float(wide * 0.05);
        break;
    default:
        // 11 only asks for a trail; 12 and above draw nothing.
        plan.needsTrail = event->shape == 11;
        break;
    }
    return plan;
}

bool PixelParticle::DrawsRoundOnly(SInt32 w, SInt32 h) const {
    // Skipped particles count as round only, because Draw returns true for them without drawing.
    if (!visible || !generator || !event)
        return true;
    const ParticleGenerator& g = *generator;
    if (g.partialRender && (position.z < g.partialRenderMinZ || position.z > g.partialRenderMaxZ))
        return true;
    // The quality only picks a streak's mode.
    const ShapePlan plan = PlanShape(w, h, 2);
    // A plan without a renderer can still end the pass in Draw when it needs a trail and has none,
    // so that case must answer false.
    if (plan.renderer == ShapePlan::None)
        return !(plan.needsTrail && !trail);
    return plan.renderer == ShapePlan::Circle;
}

// Repeats Draw's tests for skipping a particle. An invalid destination is planned as 0 x 0 pixels,
// as in Draw.
bool PixelParticle::PlanRound(const PixWorld* destination, ShapePlan& plan) const {
    if (!visible || !generator || !event)
        return false;
    const ParticleGenerator& g = *generator;
    if (g.partialRender && (position.z < g.partialRenderMinZ || position.z > g.partialRenderMaxZ))
        return false;
    const bool image = destination && destination->Valid();
    const SInt32 w = image ? destination->Width() : 0, h = image ? destination->Height() : 0;
    plan = PlanShape(w, h, 2);
    return plan.renderer == ShapePlan::Circle;
}

FadingCircle PixelParticle::RoundShape(const ShapePlan& plan) const {
    const ParticleGenerator& g = *generator;
    const bool lock = event->shape == ShapeRoundNoise && g.lowBounceAngle;
    return FadingCircle(g.GetHost(), &color, plan.width, g.shapeCharacter, event->mixer, lock);
}

void PixelParticle::DrawRows(PixWorld* destination, SInt32 first, SInt32 end) {
    ShapePlan plan;
    if (!PlanRound(destination, plan))
        return;
    FadingCircle circle = RoundShape(plan);
    // The clip has to be set before Draw, so that this call keeps to its own band.
    circle.ClipRows(first, end);
    circle.Draw(destination, position.x, position.y, position.z, plan.phase, plan.seed, plan.mode,
                &generator->camera, false);
}

void PixelParticle::RowsDrawn(const PixWorld* destination, SInt32& first, SInt32& end) const {
    // Cleared first, so a particle without a round shape reports an empty range.
    first = end = 0;
    ShapePlan plan;
    if (PlanRound(destination, plan))
        RoundShape(plan).Rows(destination, position.x, position.y, position.z, plan.mode,
                              &generator->camera, first, end);
}

bool PixelParticle::Draw(PixWorld* destination) {
    if (!visible)
        return true;
    if (!generator || !event)
        return true;
    ParticleGenerator& g = *generator;
    // Both depth limits are inclusive: a particle exactly at either one is still drawn.
    if (g.partialRender && (position.z < g.partialRenderMinZ || position.z > g.partialRenderMaxZ))
        return true;
    try {
        Host* host = g.GetHost();
        const bool image = destination && destination->Valid();
        const SInt32 w = image ? destination->Width() : 0, h = image ? destination->Height() : 0;
        const bool custom =
            g.customShapeFrameCount != 0 && g.customShapeFrames && g.customShapeFrames[0].valid;
        // The host is asked for its quality only for streaks, the one case where PlanShape reads
        // it; all others pass 2.
        const bool quality =
            !custom && (event->shape == ShapeStreaks || event->shape == ShapePixelStreaks);
        const ShapePlan plan = PlanShape(w, h, quality ? host->GetQuality() : 2);
        // Must stay ahead of the switch: the custom branch dereferences trail without a test of
        // its own.
        if (plan.needsTrail && !trail)
            return false;
        const float x = position.x, y = position.y, z = position.z;
        switch (plan.renderer) {
        case ShapePlan::Custom: {
            ParticleCustomShape shape(host, plan.width, 0, event->mixer);
            const Vector3& q = trail->position;
            shape.Draw(destination, &g.customShapeFrames[plan.frame], &color, x, y, z, q.x, q.y,
                       q.z, plan.tilt, g.customShapeType, g.customShapeUsesColor, &g.camera);
            break;
        }
        case ShapePlan::Rectangle: {
            SolidRectangle box(host, &color, plan.width, plan.height, event->mixer);
            box.Draw(destination, x, y, z, &g.camera);
            break;
        }
        case ShapePlan::Line: {
            SolidLine line(host, &color, trail, plan.width, 0, plan.mode, g.shapeCharacter,
                           event->mixer);
            line.Draw(destination, x, y, z, trail, &g.camera, false);
            break;
        }
        case ShapePlan::Circle: {
            // Keep the lock, the constructor arguments and the Draw call in step with RoundShape
            // and DrawRows, or a particle would look different when drawn in bands.
            const bool lock = event->shape == ShapeRoundNoise && g.lowBounceAngle;
            FadingCircle circle(host, &color, plan.width, g.shapeCharacter, event->mixer, lock);
            circle.Draw(destination, x, y, z, plan.phase, plan.seed, plan.mode, &g.camera, false);
            break;
        }
        case ShapePlan::None:
            break;
        }
    } catch (...) {
        PostStringAlert("672");
        g.renderCancelled = true;
        return false;
    }
    return true;
}

ZKT_END_NAMESPACE
