// What a polygon resampler is to draw: where the layer lands, which part of
// the source it shows, motion-blur snapshots, lights and how the result
// is composited.
#pragma once

#include "foundation/Geometry2D.h"
#include "foundation/PixTypes.h"

ZKT_BEGIN_NAMESPACE

class Matrix4;
struct SpotLightDataBlock;
struct LightApplyDataBlock;
struct FindEdgesDataBlock;

// How a motion-blurred layer is sampled: 0 = 2^binary split snapshots,
// 1 and 2 = one more (both shutter ends), 3 = an explicit count, 4 =
// bilinear sampling at the footprint centre.
using MotionBlurResampleType = UInt8;

// How the source's alpha is used.
enum LayerTransparency : UInt8 {
    kLayerWithAlpha = 0,
    kLayerOpaque = 1,
    kLayerGuessTransparent = 2, // with alpha, guessing transparent pixels
    kLayerFootprintAverage = 4,
};

struct DistortionData {
    Vector2* shutterOpenPoly = nullptr;        // four corners
    QuadriLateral* snapshotPolygons = nullptr; // one per snapshot, with motion blur
    bool motionBlur = false;
    MotionBlurResampleType motionBlurResampleType = 0;
    SInt32 binarySplit = 0;
    SInt32 numSnapShots = 1;       // at most 16
    Vector2* sourceRect = nullptr; // four corners; null: the destination's size
    SpotLightDataBlock* spotLightBlocks = nullptr;
    LightApplyDataBlock* lightApplyBlocks = nullptr;
    FindEdgesDataBlock* findEdgesBlocks = nullptr;
    Matrix4* camera = nullptr; // null: identity
    Matrix4* snapshotCameras = nullptr;
    UInt8 layerTransparency = kLayerWithAlpha;
    UInt8 distortionByte = 0;
    EnginePixel firstColour;       // opaque black
    bool footprintAverage = false; // rectangles only
    SInt32 lightCount = 0;         // at most 3
    UInt8 compositeFlag = 0;
    UInt8 antiFlickerFlag = 0;
    UInt8 backgroundFlag = 0;
    EnginePixel secondColour; // opaque black
};

ZKT_END_NAMESPACE
