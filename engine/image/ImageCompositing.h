// Laying one image over another: the alpha-times-opacity table and the
// whole-image and offset composites (the per-pixel over operators are in
// PixelOver.h). Opacity is a float on 0..256 (256 full); coverage
// runs 0..255 (0..0x8000 in the 16-bit build), full and above replacing.
#pragma once

#include "PixWorld.h"
#include "PixelOver.h"
#include "jobs/LineGroup.h"

ZKT_BEGIN_NAMESPACE

// i * scale / 256 rounded half away from zero, for the low eight bits of
// the value; a scale of exactly 256 maps 128..255 to i + 1, so that 255
// becomes full. The 16-bit build scales the whole 0..0x8000 value.
class AlphaLookupTable {
public:
    AlphaLookupTable() = default;
    AlphaLookupTable(const AlphaLookupTable&) = delete;
    AlphaLookupTable& operator=(const AlphaLookupTable&) = delete;
    virtual ~AlphaLookupTable();

    // Builds the table once; later calls keep the first scale.
    void Initialize(float scale);
#if ZKT_IS_16BIT
    SInt32 Lookup(SInt32 value) const {
        return SInt32((int64_t(value) * fFactor + 0x8000) >> 16);
    }
#else
    SInt32 Lookup(SInt32 value) const {
        return fTable[value & 0xFF];
    }
#endif

private:
#if ZKT_IS_16BIT
    int64_t fFactor = 0; // scale / 256 in 16.16
    bool fInitialized = false;
#else
    SInt32* fTable = nullptr;
    bool fInitialized = false;
#endif
};

// Where src lands on dst: destination rows top .. bottom - 1 and columns
// left .. right - 1, source pixel (srcRow, srcColumn) at (top, left). The
// source pixel at srcRect's top-left corner lands on dstRect's; the region
// is clipped to dst, to the source and to the mask. Worked in 32 bits so
// that no sum of 16-bit values wraps.
struct CompositeRegion {
    SInt32 top = 0, left = 0, bottom = 0, right = 0;
    SInt32 srcRow = 0, srcColumn = 0;
    bool Empty() const { return top >= bottom || left >= right; }
};
CompositeRegion ComputeCompositeRegion(const PixWorld& src, const PixWorld& dst,
                                       const PixWorld* mask, const ShortRect& srcRect,
                                       const ShortRect& dstRect);

// 0 nothing; 1 copy; 2..8 the coverage rules (opaque source with mask,
// opacity, table of mask; source alpha through mask at full opacity; source
// alpha; source alpha through table and mask; source alpha through table).
UInt8 ChooseCompositeCase(const PixWorld* mask, SInt32 opacity, bool opaqueSource);

// src over dst in place (dst is written through the const reference). The
// source pixel at srcRect's top-left corner lands on dstRect's; the region
// is clipped to dst, to the source and to the mask, whose alpha is read at
// destination coordinates.
void CompositeOffsetPixMaps(const PixWorld& src, const PixWorld& dst, const PixWorld* mask,
                            ShortRect srcRect, ShortRect dstRect, float opacity, bool opaqueSource);
// The whole of src over dst, both anchored at their top-left corners.
void CompositePixMaps(const PixWorld& src, const PixWorld& dst, const PixWorld* mask, float opacity,
                      bool opaqueSource);

// The same two composites cut into bands of rows on the host's job queue
// (on the calling thread without one). The bytes do not depend on how many
// bands run. No caller has a second frame here, so the frame-blend flag is
// read as false.
void CompositePixMaps(const PixWorld& src, const PixWorld& dst, const PixWorld* mask, float opacity,
                      bool opaqueSource, Host* host, bool frameBlend);
void CompositePixMaps(const PixWorld& src, const PixWorld& dst, const PixWorld* mask,
                      ShortRect srcRect, ShortRect dstRect, float opacity, bool opaqueSource,
                      Host* host, bool frameBlend);

// out = over composited over under, banded. out may be under itself but
// not over (it is overwritten with under first).
void CompositeSourceUnderDest(const PixWorld& under, const PixWorld& out, const PixWorld& over,
                              Host* host);

// d[x] over by s[x] at coverage[x] for count pixels, as
// CompositePixelWithOpacity gives pixel by pixel (several at a time where
// the processor allows). s must not overlap d.
void CompositeRowWithCoverage(EnginePixel* d, const EnginePixel* s, SInt32 count,
                              const UInt32* coverage);

// The lines of the two frame blends: A and B mixed into out, count pixels.
// By alpha: each frame weighs its table's value of its alpha.
void CompositeFrameBlendPixels(const EnginePixel* a, const EnginePixel* b, EnginePixel* out,
                               SInt32 count, const AlphaLookupTable& tableA,
                               const AlphaLookupTable& tableB);
// Opaque: B + (A - B) * weightA / 256, alpha full.
void CompositeFrameBlendOpaquePixels(const EnginePixel* a, const EnginePixel* b, EnginePixel* out,
                                     SInt32 count, UInt32 weightA);

// One banded composite, read by all its bands: the destination region
// (right and bottom outside), the source pixel of its top-left corner, the
// case (1..8 of ChooseCompositeCase, 9 and 10 the frame blends by alpha and
// opaque), the tables, and the source row of destination row y, y + rowOffset.
struct CompositePixMapInfo {
    SInt32 left = 0, right = 0, top = 0, bottom = 0;
    SInt32 srcColumn = 0, srcRow = 0;
    UInt8 kind = 0;
    AlphaLookupTable opacityTable;
    AlphaLookupTable secondTable; // frame B's weights of the frame blend
    SInt32 rowOffset = 0;
    SInt32 width = 0;
    SInt32 opacity = 0;
};

// Fills info for src over dst and builds the tables its case reads; false
// when nothing is to be done.
bool SetUpCompositePixMapInfo(const PixWorld& src, const PixWorld& dst, const PixWorld* mask,
                              ShortRect srcRect, ShortRect dstRect, float opacity,
                              bool opaqueSource, CompositePixMapInfo& info);

// The rows of a CompositePixMapInfo, as bands of the host's queue or on the
// calling thread. The images are borrowed; second is frame B of the frame
// blends. groupCount 0 asks for two bands a processor with a queue.
class CompositePixMapProcess : public LineGroup {
public:
    CompositePixMapProcess(Host* host, const PixWorld* src, const PixWorld* dst,
                           const PixWorld* mask, const CompositePixMapInfo* info,
                           SInt32 groupCount = 0, const PixWorld* second = nullptr);
    ~CompositePixMapProcess() override = default;

    // Runs every band; what a band throws reaches the caller afterwards.
    virtual void Process();

private:
    void ProcessLines(SInt32 first, SInt32 last) const;

    const CompositePixMapInfo* fInfo;
    const PixWorld* fSrc;
    const PixWorld* fDst;
    const PixWorld* fMask;
    const PixWorld* fSecond;
    bool fMultiprocess = false;
};

ZKT_END_NAMESPACE
