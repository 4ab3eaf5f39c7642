/*
 * Turns an effect's settings into the state a ParticleGenerator works from, and frees its arrays
 * at the end. The initialisers keep their arguments in public fields, converting a few on the way,
 * and hand the view to the owned camera. One of the InitializeCamera overloads has to run before
 * InitializeCenterPoints, which maps path points back through that camera. Other code reads the
 * fields directly: InteractWithLayer takes fallthruOn and bounceFriction from here.
 */
#include "ParticleGenerator.h"

#include "foundation/FloatToInt.h"

ZKT_BEGIN_NAMESPACE

ParticleGenerator::ParticleGenerator(Host* host) : HostDependent(host), camera(host) {}

ParticleGenerator::~ParticleGenerator() {
    delete[] objectParticles;
    objectParticles = nullptr;
    delete[] pixelParticles;
    pixelParticles = nullptr;
    delete[] customShapeFrames;
    customShapeFrames = nullptr;
    // Not an owned array, so it is only cleared.
    firstParticle = nullptr;
}

void ParticleGenerator::InitializeCamera(ShortRect frame, float angleX, float angleY, float angleZ,
                                         float pivotWeight, float distance, float focalLength,
                                         ParticlePointCamera pointCameraMode, bool allLines,
                                         float defaultDistance, float defaultFocal, Vector3 offset,
                                         bool constantScale, float bandWidth) {
    allLineShapes = allLines;
    pointCamera = pointCameraMode;
    // 16-bit differences, as the frame rectangle holds them.
    frameWidth = frame.Width();
    frameHeight = frame.Height();
    // The band reaches bandWidth times half the frame width to each side of the middle: a width of
    // 640 and a bandWidth of 0.5 give 320 - 160 = 160 and 320 + 160 = 480.
    const double h = frameWidth / 2.0;
    const bool bandOn = bandWidth > 1e-17;
    const SInt32 bandLeft = TruncToSInt32OrMin(h - h * bandWidth);
    const SInt32 bandRight = TruncToSInt32OrMin(h + h * bandWidth);
    camera.Init(angleX, angleY, -angleZ, pivotWeight, distance, focalLength, frame, defaultDistance,
                defaultFocal, offset, constantScale, bandOn, bandLeft, bandRight);
}

void ParticleGenerator::InitializeCamera(Matrix4& matrix, ShortRect frame, bool allLines,
                                         Vector3 scale) {
    allLineShapes = allLines;
    pointCamera = PointCameraMatrix;
    frameWidth = frame.Width();
    frameHeight = frame.Height();
    camera.Init(matrix, frame, scale);
}

void ParticleGenerator::InitializeFloor(float y, float size, ParticleFloorRender render,
                                        float friction, Vector3 centre, SInt32 gridResolution,
                                        EnginePixel colour, ParticleFloorMove move, float angle) {
    // Field rendering doubles the height alone; size and centre are stored as given.
    floorY = GetFieldRendering() ? y * 2 : y;
    floorSize = size;
    floorRender = render;
    bounceFriction = friction;
    floorCenter = centre;
    floorGridResolution = gridResolution;
    floorColor = colour;
    floorMove = move;
    bounceAngle = angle;
    // An angle below -1000 acts as a flag, while bounceAngle still keeps the raw number.
    lowBounceAngle = angle < -1000.0;
}

void ParticleGenerator::InitFallthru(float limit, float divisor, bool on) {
    fallthruLimit = limit;
    fallthruDivisor = divisor;
    fallthruOn = on;
}

void ParticleGenerator::Initialize3DMode(Object3DParticleType type) {
    object3DMode = type;
}

void ParticleGenerator::InitializeCenterPoints(GenerationEvent** list, SInt32 count, Vector3 start,
                                               Vector3 end, float startFraction, float endFraction,
                                               bool reverse) {
    if (!list)
        return;
    // Both ends are mapped back through the camera before anything is interpolated, so the spacing
    // is even along the segment in space and not along its image.
    const Vector3 a = camera.UnRotate(camera.UnView(Vector2(start.x, start.y), start.z));
    const Vector3 b = camera.UnRotate(camera.UnView(Vector2(end.x, end.y), end.z));
    const Vector3 d(b.x - a.x, b.y - a.y, b.z - a.z);
    const Vector3 to(a.x + d.x * endFraction, a.y + d.y * endFraction, a.z + d.z * endFraction);
    const Vector3 from(a.x + d.x * startFraction, a.y + d.y * startFraction,
                       a.z + d.z * startFraction);
    for (SInt32 i = 0; i < count; ++i) {
        GenerationEvent* e = list[i];
        if (!e)
            continue;
        // Dividing by count and not count - 1 leaves the last centre one step short of the end.
        // Four emitters with fractions 0.2 and 0.8 sit at 0.2, 0.35, 0.5 and 0.65 of the path;
        // reversed, at 0.8, 0.65, 0.5 and 0.35. A null entry still uses up its place.
        const float t = float(i) / float(count);
        const float u = 1 - t;
        e->center =
            reverse ? Vector3(from.x * t + to.x * u, from.y * t + to.y * u, from.z * t + to.z * u)
                    : Vector3(from.x * u + to.x * t, from.y * u + to.y * t, from.z * u + to.z * t);
    }
}

bool ParticleGenerator::IsLineShape(ParticleShapeType shape) const {
    return HasNoSize(shape) || shape == ShapeReferencePointers || allLineShapes;
}

// Looks at the shape alone; allLineShapes affects only IsLineShape.
bool ParticleGenerator::HasNoSize(ParticleShapeType shape) {
    return shape == ShapeStreaks || shape == ShapePixelStreaks || shape == ShapeLines;
}

ZKT_END_NAMESPACE
