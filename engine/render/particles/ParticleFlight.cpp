/*
 * Carries a particle from its emission point to its place at a given age and then gives it a
 * colour. Fly chooses between ClosedFlight, a single formula, and SteppedFlight, which integrates
 * attractors, drag, floor and layer contact in sub-steps. Advance does this in the serial emission
 * and may leave the end to EndBirthStep, while AdvanceClosedForm does it in one go for the banded
 * one. The order of the random draws must stay the same on these paths, or the particles change:
 * two for the velocity, then those for the colour.
 */
#include "PixelParticle.h"

#include "ParticleGenerator.h"
#include "TailEventLoan.h"
#include "foundation/FloatToInt.h"
#include "image/PixWorld.h"
#include "platform/AlertBox.h"
#include "zktport/CRandom.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

// An emitter's attractors; arrays that are missing count as no attractor.
struct Attractors {
    const Vector3* positions = nullptr;
    const float* radii = nullptr;     // pairs: outer, inner
    const float* strengths = nullptr; // pairs: inner, outer
    SInt32 count = 0;

    explicit Attractors(const GenerationEvent& e) {
        if (e.attractorCount > 0 && e.attractorPositions && e.attractorRadii &&
            e.attractorStrengths) {
            positions = e.attractorPositions;
            radii = e.attractorRadii;
            strengths = e.attractorStrengths;
            count = e.attractorCount;
        }
    }
};

bool HasPixels(const PixWorld* layer) {
    return layer && layer->BaseAddress();
}

// Each sub-step multiplies the velocity by 1 - a^4 * h. A resistance of 0.5 with h = 0.5 gives
// 0.96875.
struct Drag {
    bool on = false;
    float factor = 1;

    Drag(float airResistance, float h) {
        const double a = airResistance;
        on = a * a > 1e-17;
        factor = float(1.0 - a * a * a * a * h);
    }
};

// Each call moves the random stream on, so an added or dropped call changes the particles that
// follow.
float RandomUnit() {
    return float(zkt_rand() / 32767.0);
}

void Fail(ParticleGenerator* generator, const char* alert) {
    PostStringAlert(alert);
    if (generator)
        generator->renderCancelled = true;
}

} // namespace

// The floor is raised by half the particle's drawn width, so that its edge and not its centre
// meets it. A floorY of 400, a size of 0.5 and a source 64 wide give 384. It reads size, which
// must already be scaled for the age.
float PixelParticle::FloorLine() const {
    const float width = generator->sourceWorld ? float(generator->sourceWorld->Width()) : 0.0f;
    return generator->floorY - size * 0.5f * width;
}

// Mode 2 only limits the final y, which grows downward; x and z keep their full flight, so the
// particle slides.
void PixelParticle::SlideClamp() {
    if (event->floorMode != 2)
        return;
    const float f = FloorLine();
    if (f < position.y)
        position.y = f;
}

// Attractors, floor modes 1 and 3 and a layer with pixels act during the flight, which one formula
// cannot follow. Mode 2 is allowed because SlideClamp acts at the end.
bool PixelParticle::ClosedFormAllowed(const ParticleGenerator& g, const GenerationEvent& e) {
    return g.closedFormMotion && Attractors(e).count == 0 && e.floorMode != 1 && e.floorMode != 3 &&
           !HasPixels(e.interactionLayer);
}

// Adds velocity times t and half of gravity times t squared: a gravity of 2 over t = 3 adds 9. It
// changes nothing in the particle, and gravity has no z part.
Vector3 PixelParticle::ClosedFlight(float t, float r1, float r2) const {
    const Vector3 v = VelocityAt(t, r1, r2);
    const float halfT2 = float(double(t) * t / 2.0);
    Vector3 p(position.x + t * v.x, position.y + t * v.y, position.z + t * v.z);
    p.x += event->gravity[0] * halfT2;
    p.y += event->gravity[1] * halfT2;
    return p;
}

Vector3 PixelParticle::SteppedFlight(float t, float r1, float r2) {
    ParticleGenerator& g = *generator;
    const GenerationEvent& own = *event;
    Attractors attractors(own);

    // The sub-steps per frame: at t = 3.4 with 4 of them, 12 steps of 0.25 cover three frames and
    // 0.4 is left for the last move.
    const SInt32 s = TruncToSInt32(g.stepsPerFrame);
    const SInt64 steps = s < 1 ? 0 : TruncToSInt64(std::floor(double(t))) * s;
    const float h = s < 1 ? 0.0f : float(1.0 / s);
    // The sub-steps cover the whole frames; the rest of the flight is one
    // move of the per-frame velocity, whatever the sub-step count.
    const float rest = float(double(t) - std::floor(double(t)));
    const float gx = own.gravity[0] * h, gy = own.gravity[1] * h;
    Drag drag(own.airResistance, h);

    float counter = sparklePhase;
    const float counterStep = g.fallthruDivisor > 1 ? 1 / g.fallthruDivisor : 1.0f;
    bool inside = false;
    // The layer is passed through until the counter reaches the limit. The counter starts at
    // sparklePhase and grows once for each completed passage, in and out again.
    auto fallingThrough = [&] { return event->fallthruActive && counter < g.fallthruLimit; };

    Vector3 p = position;
    Vector3 v = VelocityAt(t, r1, r2);
    bool moveX = true, moveY = true;
    const float floorLine = FloorLine();
    const float bounce = 1 - g.bounceFriction;
    const UInt8 floorMode = event->floorMode;
    auto onFloor = [&] {
        if (!(floorLine <= p.y))
            return;
        if (floorMode == 1) {
            v = Vector3(0, 0, 0);
            p.y = floorLine;
        } else if (floorMode == 3) {
            p.y = floorLine;
            // The absolute value makes the rebound point upward even if the particle was already
            // rising. A speed of 10 with a friction of 0.25 becomes -7.5.
            v.y = -std::fabs(v.y) * bounce;
        }
    };

    const SInt64 count = g.events ? g.eventCount : 0;
    auto eventAt = [&](SInt64 i) -> GenerationEvent* {
        return i >= 0 && i < count ? g.events[i] : nullptr;
    };
    // Finds the list entry of the frame of birth: with 10 entries and t = 3.4 the rounded-up age
    // is 4, giving entry 6.
    SInt64 birth = count - SInt64(std::ceil(double(t) + 0.01));
    if (birth < 0)
        birth = 0;
    SInt64 index = birth;

    for (SInt64 k = 0; k < steps; ++k) {
        const GenerationEvent* frame = g.perFrameForces ? eventAt(index) : nullptr;
        // Binding to a const reference keeps the temporary alive for the whole step.
        const Attractors& pull = frame ? Attractors(*frame) : attractors;
        for (SInt32 j = 0; j < pull.count; ++j) {
            Vector3 d(pull.positions[j].x - p.x, pull.positions[j].y - p.y,
                      g.attractor2D ? 0.0f : pull.positions[j].z - p.z);
            float dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            if (!(dist > 1e-17f))
                dist = 1e-17f;
            const float outer = pull.radii[2 * j], inner = pull.radii[2 * j + 1];
            // The pull acts only in the ring between the radii, blending the strengths: radii 10
            // and 30, distance 15 and strengths 8 and 4 give u = 0.25 and 7. Equal radii never
            // pass the test, so the division is by more than zero.
            if (inner <= dist && dist < outer) {
                const float u = (dist - inner) / (outer - inner);
                const float strength =
                    (1 - u) * pull.strengths[2 * j] + u * pull.strengths[2 * j + 1];
                const float f = strength * h / dist;
                v = Vector3(v.x + d.x * f, v.y + d.y * f, v.z + d.z * f);
            }
        }
        if (frame) {
            v.x += h * frame->gravity[0];
            v.y += h * frame->gravity[1];
            drag = Drag(frame->airResistance, h);
        } else {
            v.x += gx;
            v.y += gy;
        }
        if (drag.on)
            v = Vector3(v.x * drag.factor, v.y * drag.factor, v.z * drag.factor);
        // Comes before the move, so a stop or a rebound already governs this sub-step.
        onFloor();

        Vector3 old = p;
        if (moveX)
            p.x += v.x * h;
        if (moveY)
            p.y += v.y * h;
        p.z += v.z * h;
        index = std::min(birth + TruncToSInt64(double(k) * h), count - 1);
        if (index < 0)
            index = 0;
        // The layer test works on copies, so its corrections can be dropped while the particle is
        // falling through. Otherwise they are taken over, and the contact code decides which axes
        // may move in the next sub-step.
        Vector3 tested = p, speed = v;
        const UInt8 r = InteractWithLayer(tested, old, speed, eventAt(index));
        if (fallingThrough()) {
            moveX = moveY = true;
            if (!inside && r == 4) {
                inside = true;
            } else if (inside && r != 4) {
                inside = false;
                counter += counterStep;
            }
        } else {
            p = tested;
            v = speed;
            moveX = !(r == 1 || r == 3 || r == 4);
            moveY = !(r == 2 || r == 3 || r == 4);
        }
    }
    onFloor();
    Vector3 old = p;
    p = Vector3(p.x + rest * v.x, p.y + rest * v.y, p.z + rest * v.z);
    Vector3 tested = p, speed = v;
    InteractWithLayer(tested, old, speed, eventAt(std::max<SInt64>(count - 1, 0)));
    if (!fallingThrough())
        p = tested;
    return p;
}

void PixelParticle::Fly(bool closedForm, float t, float r1, float r2) {
    if (closedForm) {
        position = ClosedFlight(t, r1, r2);
        return;
    }
    // A failing step leaves the particle where it was.
    try {
        position = SteppedFlight(t, r1, r2);
    } catch (...) {
        Fail(generator, "669");
    }
}

// Size is scaled first because the floor line depends on it, and the start is kept because colours
// are sampled at the emission point.
bool PixelParticle::Advance(float elapsed, float delayScale) {
    age = elapsed;
    const bool line = generator->IsLineShape(event->shape);
    const Vector3 start = position;
    size *= SizeFactorAt(elapsed);
    if (line) {
        MoveWithTrail(elapsed, delayScale);
        return false;
    }
    const float r1 = RandomUnit();
    const float r2 = RandomUnit();
    const bool closed = ClosedFormAllowed();
    std::vector<ParticleGenerator::LaterStep>* later = generator->laterSteps;
    // The closed-form flight draws nothing: it may wait with the colour.
    if (later && closed) {
        later->push_back({this, DrawColourKeys(start.x, start.y, start.z), true, r1, r2});
        return true;
    }
    Fly(closed, elapsed, r1, r2);
    SlideClamp();
    if (later) {
        // A stepped flight has to run at once, before the colour draws; only the colour waits, so
        // the two velocity draws are passed as zeros.
        later->push_back({this, DrawColourKeys(start.x, start.y, start.z), false, 0, 0});
        return true;
    }
    SampleLayerColors(start.x, start.y, start.z);
    color = ColorAt(elapsed);
    return true;
}

// Draws in the same order as Advance but raises no alert itself: a false result lets the caller
// raise one for all the particles.
bool PixelParticle::AdvanceClosedForm(float elapsed) {
    age = elapsed;
    const Vector3 start = position;
    size *= SizeFactorAt(elapsed);
    const float r1 = RandomUnit();
    const float r2 = RandomUnit();
    return EndBirthStep(DrawColourKeys(start.x, start.y, start.z), true, r1, r2);
}

// Needs age to be set. With flies false the position is already final. The colour is set even when
// the keys fail.
bool PixelParticle::EndBirthStep(const ColourDraws& draws, bool flies, float r1, float r2) {
    if (flies) {
        position = ClosedFlight(age, r1, r2);
        SlideClamp();
    }
    bool ok = true;
    try {
        SetColourKeys(draws);
    } catch (...) {
        ok = false;
    }
    color = ColorAt(age);
    return ok;
}

// Flies the particle twice from the same point with the same two draws, first to the tail's age
// and then to the head's, so both ends lie on one path. The result turns true once the tail's
// flight is past and stays so if a later step fails.
bool PixelParticle::MoveWithTrail(float headAge, float delayScale) {
    bool tailDone = false;
    try {
        const ParticleShapeType shape = event->shape;
        if (shape == ShapeStreaks || shape == ShapePixelStreaks || shape == ShapeLines)
            size = std::max(size, 0.01f);
        delete trail;
        trail = nullptr;
        trail = new ParticleTrailPoint;
        trail->color = EnginePixel(0, 0, 0, 0);
        const float r1 = RandomUnit();
        const float r2 = RandomUnit();
        // A head age of 5 and a delay of 2 put the tail at age 3; a younger particle's tail is
        // held at age 0.
        float tailAge = headAge - delayScale * generator->tailDelay;
        if (!(tailAge > 0))
            tailAge = 0;

        const Vector3 emission = position;
        TailEventLoan loan(event);
        const bool closed = ClosedFormAllowed();
        Fly(closed, tailAge, r1, r2);
        tailDone = true;
        SlideClamp();
        trail->position = position;
        trail->size = size;
        loan.Return();
        // The head must start again from the emission point, not from where the tail ended.
        position = emission;

        Fly(closed, headAge, r1, r2);
        SlideClamp();
        const bool landed = event->floorMode != 4 || generator->floorY < position.y;

        SampleLayerColors(emission.x, emission.y, emission.z);
        trail->color = ColorAt(tailAge);
        color = ColorAt(headAge);
        StreakCollision(emission, landed);
    } catch (...) {
        Fail(generator, "671");
    }
    return tailDone;
}

ZKT_END_NAMESPACE
