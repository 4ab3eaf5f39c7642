// The one-byte enumerations of the particle generator. Each is stored as a
// byte, and a value without a name behaves as the code that reads it says.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

// How points that the caller gives in frame pixels reach particle space.
enum ParticlePointCamera : UInt8 {
    PointCameraDefaultView = 0,
    PointCameraThroughCamera = 1,
    PointCameraCentersUnchanged = 2,
    PointCameraMatrix = 3,
};

// Which side of the floor is drawn.
enum ParticleFloorRender : UInt8 {
    FloorRenderComplete = 0,
    FloorRenderAbove = 1,
    FloorRenderBelow = 2,
};

// What the floor follows.
enum ParticleFloorMove : UInt8 {
    FloorMovePivotPoint = 0,
    FloorMoveNone = 1,
    FloorMoveWithCenter = 2,
    FloorMoveViewOffset = 3,
};

// Where a particle's colour key comes from.
enum ParticleColorUse : UInt8 {
    ColorUseSourcePoint = 0,
    ColorUseSourceUpdate = 1,
    ColorUseSourceWithinSystem = 2,
    ColorUseRandomSource = 3,
    ColorUseRandomSource2 = 4,
    ColorUseCustomColor = 5,
    ColorUseUnused = 6,
    ColorUseGradientLeftToRight = 7,
    ColorUseGradientTopToBottom = 8,
};

// The colour use of a start-colour popup's 0-based choice. That popup has
// no "Unused" item, so its two gradient items stand one further on.
constexpr ParticleColorUse GetStartColorUseEnum(SInt32 choice) {
    return static_cast<ParticleColorUse>(choice < ColorUseUnused ? choice : choice + 1);
}

enum ParticleShapeType : UInt8 {
    ShapeReferenceBoxes = 0,
    ShapeStreaks = 1,
    ShapePixelStreaks = 2,
    ShapeLines = 3,
    ShapeBlurs = 4,
    ShapeBubbles = 5,
    ShapeShadedSpheres = 6,
    ShapeWideSparkles = 7,
    ShapeLongSparkles = 8,
    ShapeRoundNoise = 9,
    ShapeReferencePointers = 10,
};

enum ParticleShapeAnimationType : UInt8 {
    AnimateCurrentTime = 0,
    AnimateFromBirth = 1,
    AnimateRandomFrames = 2,
};

enum ParticleCustomShapeType : UInt8 {
    CustomUpright = 0,
    CustomWeighted = 1,
    CustomTilting = 2,
};

enum Object3DParticleType : UInt8 {
    Object3DNone = 0,
    Object3DSquare = 1,
    Object3DCube = 2,
    Object3DTriangle = 3,
    Object3DLine = 4,
};

// The profile of TwistSpinParticles' turn over the height.
enum MeshTwistType : UInt8 {
    MeshTwistBand = 0,
    MeshTwistLinear = 1,
};

ZKT_END_NAMESPACE
