// The generator's 2D particle: a GenerationParticle with a size, random
// values of its own, links to its generator and emitter, and its trail.
#pragma once

#include "GenerationParticle.h"
#include "ParticleTrailPoint.h"
#include "ParticleTypes.h"
#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "jobs/Host.h"

ZKT_BEGIN_NAMESPACE

class FadingCircle;
class ParticleGenerator;
struct GenerationEvent;

class PixelParticle : public GenerationParticle {
public:
    // Opaque black, at the origin, without a trail; the emission sets the rest.
    PixelParticle() = default;
    PixelParticle(const PixelParticle&) = delete;
    PixelParticle& operator=(const PixelParticle&) = delete;
    // Frees the trail; the generator and the event are not owned.
    ~PixelParticle();

    // The life step: age, size over life, the flight from the emission point
    // held in position to the age elapsed, the colour keys and the colour.
    // False when the particle is a line shape and went through MoveWithTrail.
    bool Advance(float elapsed, float delayScale) override;
    // Draws the particle with the renderer its shape or the generator's
    // custom shape picks. False ends the drawing pass: a trail shape without
    // a trail, or a failure ("672", and the generator's render is cancelled).
    bool Draw(PixWorld* destination) override;
    // True when Draw, on an image w x h pixels, draws nothing or only a
    // round shape and does not end the pass: it may then be drawn in bands
    // of rows with DrawRows.
    bool DrawsRoundOnly(SInt32 w, SInt32 h) const;
    // The round shape's part in rows first .. end - 1 of the destination.
    void DrawRows(PixWorld* destination, SInt32 first, SInt32 end);
    // Rows first .. end - 1 of the destination hold every row DrawRows may
    // touch (none when end <= first).
    void RowsDrawn(const PixWorld* destination, SInt32& first, SInt32& end) const;

    // What Draw hands its renderer, for an image w x h pixels.
    struct ShapePlan {
        enum Renderer : UInt8 { None, Rectangle, Line, Circle, Custom };
        Renderer renderer = None;
        bool needsTrail = false;
        unsigned char mode = 0;
        float width = 0, height = 0; // the box's sides, a radius or a first width
        float phase = 0;             // the circle's age
        float seed = 0;
        SInt32 frame = 0; // the custom shape's frame
        float tilt = 0;   // the custom shape's turn, in steps of 3 degrees
    };
    ShapePlan PlanShape(SInt32 w, SInt32 h, RenderQuality quality) const;
    GenerationParticle* Next() override { return this + 1; }

    // The birth placement: position, base size and midpoint location, from the
    // emitter's box, grid or production-layer table. Draws, in order: three
    // for a random offset (only with some position randomness), one for the
    // size, one for the midpoint.
    void InitializePosition();
    // The launch: orientation, speed, wave amplitude and frequency, and the two
    // random values kept for the motion. Five draws, always.
    void InitializeMotion();

    // The colour keys of a newly born particle, from the emitter's custom
    // colours it holds on entry: kept, picked from a colour layer at the point
    // each colour use selects, or set up for a gradient; then a random
    // brightness and the midpoint opacity. (x, y, z) is the position before
    // the birth move. Six draws, or seven when the keys vary apart.
    void SampleLayerColors(float x, float y, float z);
    // SampleLayerColors in two halves: its draws, taken in the stream's
    // order, and then the keys from them, which read only the particle, its
    // event and the generator's layers and camera, so that particles may
    // take them on any thread once every particle has drawn.
    struct ColourDraws {
        SInt32 random1X = 0, random1Y = 0, random2X = 0, random2Y = 0;
        float gradient = 0, startVary = 0, midVary = 0, endVary = 0;
        float x = 0, y = 0, z = 0; // the position before the birth move
    };
    ColourDraws DrawColourKeys(float x, float y, float z) const;
    void SetColourKeys(const ColourDraws& draws);
    // The end of a birth step that Advance left, on any thread: with flies,
    // the closed-form flight of the particle's age with r1 and r2; then the
    // colour keys from the draws and the colour. False when the keys failed.
    bool EndBirthStep(const ColourDraws& draws, bool flies, float r1, float r2);
    // Advance for a particle whose shape is no line and whose emitter lets
    // the flight be the closed form, with the end of its birth step taken at
    // once: the same draws, on any thread. False when the keys failed.
    bool AdvanceClosedForm(float elapsed);
    // Whether a particle of event may fly the closed form under generator.
    static bool ClosedFormAllowed(const ParticleGenerator& generator, const GenerationEvent& event);

    // The launch velocity at age t: speed forward (-y) with the wave across
    // it, scattered by the emitter's spread mode with the caller's random
    // numbers r1 and r2 (0 to 1), then turned by the orientation.
    Vector3 VelocityAt(float t, float r1, float r2) const;

    // The size factor at an age (frames since birth), along start, midpoint
    // and end sizes; beyond the life span the last segment goes on.
    float SizeFactorAt(float age) const;
    // The colour and opacity at an age: between the colour keys, or along a
    // row or column of the start colour layer in the gradient modes; then
    // the sparkle fade.
    EnginePixel ColorAt(float age) const;

    // The drawing pass's step for particles that are not line shapes: false
    // (and nothing changed) before the camera is set up; a particle on the
    // floor side that is not drawn loses its visible flag and answers false;
    // any other is turned into the camera's orientation.
    bool FloorClipAndRotate();
    // The same for line shapes, with the trail's head as the tail end: a
    // segment crossing the floor is cut there, and every trail point is
    // turned too. Without a trail the particle is treated as a point.
    bool FloorClipAndRotateLine();

    // Whether a point at height y lies on the side of the floor that the
    // generator does not draw; a y that is no number never does.
    static bool HiddenByFloor(ParticleFloorRender render, float y, float floorY);

    // Exchanges the whole state with another particle of the same array.
    void SwapWith(PixelParticle& other) noexcept;

    // The flight of a line shape: the head at age and, in a new one-point
    // trail, the tail at age - delayScale x the generator's tail delay, both
    // flown from the emission point; then the colours and the streak's
    // collision. False when a failure ended the call before the tail was done.
    bool MoveWithTrail(float age, float delayScale);

    // Tests one step from oldPosition to newPosition against the solid
    // pixels of layerEvent's interaction layer and applies the reaction of the
    // particle's own emitter. newPosition and velocity come back corrected.
    // The result: 0 no stop, 1 horizontal way blocked, 2 vertical way
    // blocked, 4 stuck, 5 bounced.
    UInt8 InteractWithLayer(Vector3& newPosition, Vector3& oldPosition, Vector3& velocity,
                            GenerationEvent* layerEvent);

    float size = 0; // a fraction of the image width
    float midpointLocation = 0;
    float amplitude = 0;
    float frequency = 0;
    float variation = 0;
    float sparklePhase = 0;
    ParticleGenerator* generator = nullptr;
    GenerationEvent* event = nullptr;
    ParticleTrailPoint* trail = nullptr; // owned, newest first

private:
    // The plan of the round shape DrawRows draws; false when it draws none.
    bool PlanRound(const PixWorld* destination, ShapePlan& plan) const;
    // The renderer of that round shape.
    FadingCircle RoundShape(const ShapePlan& plan) const;
    // Whether the particle's current event lets the flight be the closed form.
    bool ClosedFormAllowed() const { return ClosedFormAllowed(*generator, *event); }
    // The flight of t frames from position, under the current event.
    Vector3 ClosedFlight(float t, float r1, float r2) const;
    Vector3 SteppedFlight(float t, float r1, float r2);
    // position becomes the flight of t frames from it; a failing stepped
    // flight is reported and leaves position as it was.
    void Fly(bool closedForm, float t, float r1, float r2);
    // The floor line, raised by half the particle's size.
    float FloorLine() const;
    // The Slide floor's lift of the result of a flight.
    void SlideClamp();
    // The streak against a layer and the streak-bounce floor; e is the
    // emission point, landed whether the head lies below the floor.
    void StreakCollision(const Vector3& e, bool landed);
};

ZKT_END_NAMESPACE
