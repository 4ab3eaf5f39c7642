// Maps a source image seen through a source quadrilateral onto a
// destination quadrilateral of another image, with exact-area coverage at
// the destination and box-filtered sampling of the source. Corner i of the
// source belongs to corner i of the destination; corners are Vector2s, row
// first. The destination is covered in bands of at most one row, taken in
// runs on the host's queue when there is one.
#pragma once

#include "PixWorld.h"
#include "jobs/HostDependent.h"
#include "jobs/Job.h"

ZKT_BEGIN_NAMESPACE

class FlatLight;
class PolygonDistorter;

// One band of the destination quadrilateral: its two edges' columns and
// source points on the band's top and bottom line.
class LineArea : public Job {
public:
    LineArea() = default;
    void Process() override { Run(); }

    void Run();
    void RunNearest();
    // Average of the source over the box of four (row, column) points.
    EnginePixel SampleSourceArea(const float* p0, const float* p1, const float* p2,
                                 const float* p3) const;
    void WritePixel(SInt32 column, EnginePixel source, SInt32 weight);

    const PolygonDistorter* owner = nullptr;
    EnginePixel* destRow = nullptr;
    const EnginePixel* maskRow = nullptr;
    float bandHeight = 0;
    float leftTop = 0;
    float leftBottom = 0;
    float rightTop = 0;
    float rightBottom = 0;
    float sourceLeftBottomH = 0;
    float sourceLeftTopH = 0;
    float sourceRightBottomH = 0;
    float sourceRightTopH = 0;
    float sourceLeftTopV = 0;
    float sourceLeftBottomV = 0;
    float sourceRightTopV = 0;
    float sourceRightBottomV = 0;
};

class PolygonDistorter : public HostDependent {
public:
    // Does the whole mapping. Opacity is the weight of full coverage (255,
    // or 0x8000 in the 16-bit build). Alpha mode 0 takes the source as
    // opaque, 2 inverts its alpha, 3 copies source pixels unblended; mode 1
    // samples the nearest pixels without coverage.
    PolygonDistorter(Host* host, const PixWorld& source, const PixWorld& destination,
                     const Vector2* sourceCorners, const Vector2* destCorners, float opacity,
                     SInt16 alphaMode, SInt16 alphaOnly, UInt8 useColour, EnginePixel colour,
                     PixWorld* mask, FlatLight* light, SInt16 mode);
    ~PolygonDistorter() override = default;

private:
    friend class LineArea;

    void Map(const PixWorld& destination, const Vector2* sourceCorners, const Vector2* destCorners,
             PixWorld* mask);

    float fOpacity;
    SInt16 fAlphaMode;
    EnginePixel fColour;
    SInt16 fAlphaOnly;
    UInt8 fLit = 0;
    UInt8 fUseColour;
    UInt8 fNearest;
    FlatLight* fLight;
    SInt16 fDestLeft = 0;
    SInt16 fDestRight = 0;
    SInt16 fSourceHeight = 0;
    SInt16 fSourceWidth = 0;
    SInt32 fSourceHeightFixed = 0;
    SInt32 fSourceWidthFixed = 0;
    const PixWorld* fSource;
    PixLine fSourceLine;
};

ZKT_END_NAMESPACE
