/*
 * Splits whole-image work into row ranges, passing QueuedBands a lambda that takes an inclusive
 * first and last row. A false answer means the caller does the job, with the same lambda or
 * PixWorld's own method. The lambdas write whole separate rows, so they need no lock.
 */
#include "PixWorldBands.h"

#include "PixWorld.h"
#include "PixWorldRows.h"
#include "PixelRuns.h"
#include "jobs/BandedRows.h"

#include <algorithm>
#include <cstring>

ZKT_BEGIN_NAMESPACE

using namespace pixrows;

void ClearInBands(Host* host, const PixWorld& world) {
    const SInt32 width = world.Width(), height = world.Height();
    if (!world.BaseAddress() || BitDepth(world) != kEngineImageDepth || width <= 0)
        return;
    const auto rows = [&](SInt32 first, SInt32 last) {
        // Going row by row leaves any padding beyond the width untouched.
        for (SInt32 y = first; y <= last; ++y)
            std::memset(static_cast<void*>(world.LineStart(y)), 0,
                        size_t(width) * sizeof(EnginePixel));
    };
    if (!QueuedBands(host, height, rows))
        rows(0, height - 1);
}

void FillInBands(Host* host, const PixWorld& world, EnginePixel colour) {
    const SInt32 width = world.Width();
    // The tests run left to right, so an unsuitable image goes straight to Fill and is not queued.
    if (!world.BaseAddress() || BitDepth(world) != kEngineImageDepth || width <= 0 ||
        !QueuedBands(host, world.Height(), [&](SInt32 first, SInt32 last) {
            for (SInt32 y = first; y <= last; ++y)
                FillPixels(world.LineStart(y), colour, width);
        })) {
        world.Fill(colour);
        return;
    }
    // An empty fill marks the image's alpha use as the whole fill does.
    world.Fill(ShortRect(), colour);
}

void CopyCenteredInBands(Host* host, const PixWorld& dst, const PixWorld& src) {
    if (dst.BaseAddress() == src.BaseAddress() || !dst.Valid() || !src.Valid())
        return;
    // Half the difference rounds toward zero: 10 columns over 7 give 1, and 10 over 13 give -1,
    // which skips one source column.
    const SInt32 dx = SInt16(dst.Width() - src.Width()) / 2;
    const SInt32 dy = SInt16(dst.Height() - src.Height()) / 2;
    const SInt32 row0 = std::max<SInt32>(0, dy), col0 = std::max<SInt32>(0, dx);
    const SInt32 srcRow0 = std::max<SInt32>(0, -dy), srcCol0 = std::max<SInt32>(0, -dx);
    const SInt32 rows = std::min(dst.Height(), src.Height());
    const SInt32 columns = std::min(dst.Width(), src.Width());
    const SInt32 bpp = BitDepth(dst) / 8, srcBpp = BitDepth(src) / 8;
    // Copies bytes without converting between depths; a negative count would become huge as
    // size_t, hence the floor of 0.
    const size_t n = size_t(std::max(0, columns)) * size_t(std::min(bpp, srcBpp));
    if (!QueuedBands(host, rows, [&](SInt32 first, SInt32 last) {
            for (SInt32 k = first; k <= last; ++k)
                std::memmove(RowAddress(dst, row0 + k) + col0 * bpp,
                             RowAddress(src, srcRow0 + k) + srcCol0 * srcBpp, n);
        }))
        dst.CopyCentered(src);
}

ZKT_END_NAMESPACE
