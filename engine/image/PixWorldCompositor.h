// A source image over a destination between two rectangles, through an
// optional mask, at an opacity, each source pixel optionally lit first; in
// bands of rows on the host's job queue.
#pragma once

#include "PixWorld.h"
#include "jobs/HostDependent.h"
#include "jobs/Job.h"

ZKT_BEGIN_NAMESPACE

class FlatLight;

class PixWorldCompositor : public HostDependent {
public:
    explicit PixWorldCompositor(Host* host) : HostDependent(host) {}
    PixWorldCompositor(const PixWorldCompositor&) = default;
    PixWorldCompositor& operator=(const PixWorldCompositor&) = default;
    ~PixWorldCompositor() override = default;

    // src over dst in place (dst is written through the const reference).
    // The source pixel at srcRect's top-left corner lands on dstRect's; the
    // region is clipped to dst, to the source and to the mask, whose alpha
    // is read at destination coordinates. Opacity is on 0..256; 255 and
    // above, and negative values, leave the source's alpha whole. A light
    // with a switch set lights each source pixel at its destination (row,
    // column); it is read from several threads.
    void Composite(const PixWorld& src, const PixWorld& dst, const PixWorld* mask,
                   ShortRect srcRect, ShortRect dstRect, float opacity,
                   const FlatLight* light) const;
};

// One band of a PixWorldCompositor: destination rows top .. bottom - 1 and
// columns left .. right - 1, source (srcRow, srcColumn) at (top, left).
class MPComposite : public Job {
public:
    struct Band {
        SInt32 srcRow, srcColumn;
        SInt32 top, left, bottom, right;
    };

    MPComposite(const PixWorld* dst, const PixWorld* src, const Band& band, SInt32 opacity,
                const PixWorld* mask, const FlatLight* light)
        : fDst(dst), fSrc(src), fBand(band), fOpacity(opacity), fMask(mask), fLight(light) {}

    void Process() override;

private:
    const PixWorld* fDst;
    const PixWorld* fSrc;
    Band fBand;
    SInt32 fOpacity;
    const PixWorld* fMask;   // may be null
    const FlatLight* fLight; // may be null
};

// count source pixels over a destination row, first lit (when light is not
// null) at (row, firstColumn + i), then their alpha scaled by the opacity
// times the mask alpha (mask may be null) when that falls below 255.
void CompositeLitPixels(EnginePixel* dst, const EnginePixel* src, const EnginePixel* mask,
                        SInt32 count, SInt32 opacity, const FlatLight* light, SInt32 row,
                        SInt32 firstColumn);

ZKT_END_NAMESPACE
