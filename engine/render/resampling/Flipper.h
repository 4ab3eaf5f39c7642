// Flips an image (left to right, top to bottom, or both: a half turn) or
// mirrors it about an axis: one side stays and is reflected onto the other,
// with a cross-fade band on both sides of the axis so the seam is soft.
#pragma once

#include "image/PixWorld.h"
#include "jobs/HostDependent.h"

#include <vector>

ZKT_BEGIN_NAMESPACE

struct FlipperDataBlock {
    SInt32 reserved1 = 0; // not read
    SInt32 reserved2 = 0; // not read
    // 0 left-right, 1 top-bottom, 2 both; 3/4 mirror keeping the left/right
    // part; 5/6 mirror keeping the top/bottom part. Others draw nothing.
    UInt8 mode = 0;
    float blendWidth = 0; // cross-fade pixels on each side of the axis
    // Axis position from the centre in half-dimensions.
    float axisOffset = 0;
};

class Flipper : public HostDependent {
public:
    // Source and destination have the same size.
    Flipper(Host* host, const PixWorld& source, const PixWorld& destination,
            FlipperDataBlock& data);
    // Copies get their own blend table.
    Flipper(const Flipper&) = default;
    Flipper& operator=(const Flipper&) { return *this; }
    ~Flipper() override { CleanUp(); }

    // False for images of two sizes or without pixels; Render then draws
    // nothing.
    bool IsValid() const { return fValid; }
    void Render();
    void CleanUp() { std::vector<SInt32>().swap(fBlend); }

private:
    void RenderHFlip();
    void RenderVFlip();
    void MakeBlendArray();
    void SetUpMirror(SInt32 dimension, bool keep);
    void RenderHorizontalMirror(bool keep);
    void RenderMirrorLine(SInt32 row, bool keep);
    void RenderVerticalMirror(bool keep);
    void RenderMirrorColumn(SInt32 column, bool keep);
    void MixMirrorRows(SInt32 weight, SInt32 a, SInt32 b, SInt32 c, SInt32 d);
    template <class Get, class Put>
    void MirrorGeneral(SInt32 length, bool keep, Get&& get, Put&& put) const;

    const PixWorld* fSource;
    const PixWorld* fDest;
    UInt8 fMode;
    float fBlendWidth;
    float fDoubleWidth;
    float fWidthFraction;
    SInt32 fBlendCeiling;
    float fAxisOffset = 0;
    float fAxis = 0;
    SInt32 fTwiceAxisFloor = 0;
    SInt32 fAxisFloor = 0;
    SInt32 fPhase = 0;
    bool fValid = true;
    std::vector<SInt32> fBlend;
    SInt32 fPairCount = 0;
    SInt32 fStartIndex = 0;
    bool fCopyPass = false;
    SInt32 fBlendCount = 0;
    SInt32 fBlendStart = 0;
    SInt32 fFirstBlendIndex = 0;
    SInt32 fHalfDimension = 0;
    bool fSimple = false;
};

ZKT_END_NAMESPACE
