// The pixel chooser's spline shape: places the key frame's closed path in
// the frame once (offset, scale, rotation) and then answers, one scan line
// at a time, how much of each pixel lies inside it, 0 (outside) to 1024
// (inside).
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#include <cstdint>

ZKT_BEGIN_NAMESPACE

class BaseKeyFrame;
class LPath;
struct PcParms;

class AESplineRenderer {
public:
    // Key frame parameters of the placement.
    enum : uint32_t {
        kOffsetXID = 694, // fraction of the frame width
        kOffsetYID = 695, // fraction of the frame height
        kScaleID = 696,   // 1.0 leaves the size
        kRotationID = 697 // degrees
    };

    // The path stays the key frame's; its points are moved in place, so a
    // key frame's path is placed by one renderer only. width and height are
    // the frame in the path's coordinates.
    AESplineRenderer(BaseKeyFrame& keyFrame, LPath* path, long width, long height,
                     float pixelAspect);
    virtual ~AESplineRenderer();
    AESplineRenderer(const AESplineRenderer&) = delete;
    AESplineRenderer& operator=(const AESplineRenderer&) = delete;

    // values[0..width - 1] for the scan line: the coverage of each pixel
    // on the chooser's scale, turned over when parms.invert is set.
    void RenderLine(long line, long width, long* values, const PcParms& parms);

private:
    LPath* fPath;
};

ZKT_END_NAMESPACE
