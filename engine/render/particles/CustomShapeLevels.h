// One frame of a custom particle shape, prepared once per render as a chain
// of halved copies (the smallest first, the full-size frame last), and the
// stamp that draws it through a quadrilateral. The generator owns a table
// of them.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "foundation/PixTypes.h"
#include "image/PixWorld.h"
#include "jobs/Host.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

class RGBMix;

class CustomShapeLevels {
public:
    CustomShapeLevels() = default;
    CustomShapeLevels(const CustomShapeLevels&) = delete;
    CustomShapeLevels& operator=(const CustomShapeLevels&) = delete;
    ~CustomShapeLevels() {
        delete[] levels;
        delete[] levelWidths;
    }

    // The levels of one frame: while the running width is above 3 it is
    // halved, one level each time; a frame 3 pixels wide or narrower keeps
    // one full-size level. The chain's bytes are counted against the
    // particle budget: over it, or a failing allocation, throws LException.
    bool Build(const PixWorld& frame, Host* host);

    // Stamps the frame into dst through quad (corners top-left, top-right,
    // bottom-right, bottom-left; quad is moved into the tile's coordinates
    // on the turned path). With useColour the frame is a stencil filled
    // with colour. A failure while resampling ("679") or compositing ("680")
    // is alerted and thrown again. An entry that is not ready draws nothing.
    bool DrawShape(PixWorld* dst, Vector2* quad, RGBMix* mixer, bool useColour, EnginePixel colour);

    // The level a box bw pixels wide is resampled from: the first wider
    // than bw, else the full-size one; -1 without levels.
    SInt32 LevelFor(SInt32 bw) const;

    bool valid = false;
    PixWorld* levels = nullptr;    // owned, levelCount entries
    SInt32* levelWidths = nullptr; // owned, levelCount entries
    SInt32 levelCount = 0;
    Host* host = nullptr;
};

ZKT_END_NAMESPACE
