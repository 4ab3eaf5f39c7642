// The 3D compositor's records of a flat layer as the polygon resampler reads
// them: the layer's settings, its per-line spans and map, and the band
// buffer its lines are resampled into.
#pragma once

#include "image/Matrix4.h"
#include "ZSpaceLayerData.h"
#include "foundation/Geometry2D.h"

#include <vector>

ZKT_BEGIN_NAMESPACE

class FilterUtil;
class FixedDistortionMap;

// A flat layer: its record, where it lands on the destination, its source
// rectangle in the same corner order, and its 3D transform.
struct MultiPlaneLayerData : ZSpaceLayerData {
    static constexpr SInt32 kMaxLights = kZSpaceLightCount;

    QuadriLateral shutterOpenPoly;
    Vector2 sourceRect[4];
    Matrix4 camera;
};

// Nothing here is owned.
struct MultiPlaneLayer {
    FixedDistortionMap* distortionMap = nullptr; // one line and column more than the image
    bool* lineUsed = nullptr;
    SInt32* lineStart = nullptr;
    SInt32* lineEnd = nullptr;
    SInt32 index = 0;            // among the scene's layers
    UInt8 transparencyGuess = 0; // guess opaque pixels when not 0
    const FilterUtil* filterUtil = nullptr;
    bool depthExclusion = false;
    const bool* excludes = nullptr; // by another layer's index
    bool allCameraPoints = false;
};

// One layer's share of one line of a band.
struct ZSpaceLayerLine {
    Fixed24Point* points = nullptr; // a source corner per column
    float* depth = nullptr;
    float* cameraPoints = nullptr; // x, y, z per column
    UInt8* coverage = nullptr;
    UInt8* opaqueGuess = nullptr;
    SInt32 cameraFirst = 0; // columns [first, end) need camera points
    SInt32 cameraEnd = 0;
};

struct ZSpaceResampleBuffer {
    SInt32 layerCount = 0;
    SInt32 firstLine = 0;
    std::vector<ZSpaceLayerLine> records;     // line by line, layer by layer
    std::vector<MultiPlaneLayer*> frontLayer; // per column, null when none
    std::vector<float> frontDepth;

    ZSpaceLayerLine& Record(SInt32 layer, SInt32 line) {
        return records[size_t(line - firstLine) * size_t(layerCount) + size_t(layer)];
    }
};

ZKT_END_NAMESPACE
