/*
 * Checks how row bands are split, run and stopped, both on the calling thread and on a processor
 * queue. Two subclasses throw at a chosen row: one paints a plain colour per band, the other wraps
 * the real resampler. Destinations start out filled with a marker pixel, so afterwards each row
 * shows whether its band reached it. The tests then compare rows with the band colour, the marker
 * or a serially drawn reference, and expect the error or abort to arrive at the caller.
 */
#include "render/resampling/FilterProcess.h"
#include "render/resampling/PolygonBlur.h"
#include "render/resampling/ResampleProcess.h"

#include "PixelGrids.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

using namespace zkt;

namespace {

using pixtest::kFull;
using Bands = std::vector<std::pair<SInt32, SInt32>>;

// Alpha 1 tells this apart from drawn pixels, as both the band colours and the source image use
// alpha kFull.
const EnginePixel kMarker(1, 2, 3, 4);

bool RowIs(const PixWorld& w, SInt32 y, const EnginePixel* pixels) {
    return std::memcmp(w.LineStart(y), pixels, size_t(w.Width()) * sizeof(EnginePixel)) == 0;
}

void Fill(const PixWorld& w, EnginePixel p) {
    for (SInt32 y = 0; y < w.Height(); ++y)
        std::fill(w.LineStart(y), w.LineStart(y) + w.Width(), p);
}

// Writes a colour per band into the destination rows; the band that holds
// badRow throws once the rows before it are written.
class RowFiller : public FilterProcess {
public:
    // Process only writes, so dest stands in for both images the base class takes.
    RowFiller(Host* host, const PixWorld& dest, SInt32 badRow)
        : FilterProcess(host, dest, dest), fBadRow(badRow) {}
    void Process() override {
        RunBands(BandQueue(), kNoAbortPolling, [this](SInt32 band, SInt32 first, SInt32 last) {
            {
                // Bands may run on several threads at once, so the shared list needs the lock. The
                // row writes below do not, because no two bands cover the same row. Recording
                // before painting also keeps the failing band in the list.
                std::lock_guard<std::mutex> lock(fMutex);
                fBands.emplace_back(first, last);
            }
            for (SInt32 y = first; y <= last; ++y) {
                if (y == fBadRow)
                    throw std::runtime_error("bad row");
                std::fill(fDestPixWorld->LineStart(y),
                          fDestPixWorld->LineStart(y) + fDestPixWorld->Width(), Colour(band));
            }
        });
    }
    static EnginePixel Colour(SInt32 band) { return EnginePixel(kFull, band, 0, 0); }

    SInt32 fBadRow;
    std::mutex fMutex;
    Bands fBands;
};

TEST(FilterProcess, BandsOfTheDestinationAndTheirErrorsReachTheCaller) {
    for (int cpus : {1, 8}) {
        SCOPED_TRACE(testing::Message() << cpus << " processors");
        // Pinned before the host and the filler are built, so both see the chosen processor count.
        ScopedProcessorCount pin(cpus);
        TestHost host;
        PixWorld dest(5, 100);
        Fill(dest, kMarker);
        RowFiller filler(&host, dest, 50);
        EXPECT_EQ(cpus > 1, filler.DoingMP());
        EXPECT_TRUE(filler.Valid());
        EXPECT_THROW(filler.Process(), std::runtime_error);
        // Queued bands can record themselves in any order; sorting by first row makes the list
        // comparable.
        std::sort(filler.fBands.begin(), filler.fBands.end());
        // At most 16 bands with a queue: 7 lines each, the last 2.
        Bands expected;
        // 100 rows over 16 bands, rounded up, is 7 rows each: 14 full bands cover 0 to 97 and a
        // fifteenth takes 98 and 99.
        const SInt32 length = cpus > 1 ? 7 : 100;
        for (SInt32 first = 0; first < 100; first += length)
            expected.emplace_back(first, std::min(first + length, 100) - 1);
        EXPECT_EQ(expected, filler.fBands);
        // Every band but the failed one is whole; that one stops at row 50.
        for (SInt32 y = 0; y < 100; ++y) {
            const SInt32 band = y / length;
            // With 7 rows, row 50 lies in band 7, rows 49 to 55: row 49 is painted, 50 to 55 keep
            // the marker and band 8 onwards is whole. Serially the single band is the failed one,
            // so rows 50 to 99 all keep the marker.
            const bool done = y < 50 || band != 50 / length;
            const std::vector<EnginePixel> row(5, done ? RowFiller::Colour(band) : kMarker);
            EXPECT_TRUE(RowIs(dest, y, row.data())) << y;
        }
    }
}

// The polygon resampler of a whole image onto a whole destination.
struct WholeDraw {
    // The corner arrays sit beside data in the same object, so they last as long as the data that
    // is set from them.
    Vector2 from[4], to[4];
    DistortionData data;
    WholeDraw(const PixWorld& src, const PixWorld& dst)
        : from{Vector2(0, 0), Vector2(float(src.Width()), 0),
               Vector2(float(src.Width()), float(src.Height())), Vector2(0, float(src.Height()))},
          to{Vector2(0, 0), Vector2(float(dst.Width()), 0),
             Vector2(float(dst.Width()), float(dst.Height())), Vector2(0, float(dst.Height()))} {
        data.shutterOpenPoly = to;
        data.sourceRect = from;
        data.layerTransparency = kLayerOpaque;
    }
};

// The bounds are fixed, so the image must be at least 40 wide and 30 high.
void FillSource(const PixWorld& src) {
    for (SInt32 y = 0; y < 30; ++y)
        for (SInt32 x = 0; x < 40; ++x)
            *src.PixelPtr(y, x) = EnginePixel(kFull, 6 * x % 256, 8 * y % 256, (x ^ y) % 256);
}

// Fails the band that holds badLine, once the lines before it are drawn.
class FailingResample : public ResampleProcess {
public:
    using ResampleProcess::ResampleProcess;
    // Line numbers start at 0, so -1 lies in no band and nothing fails until a test sets it.
    SInt32 fBadLine = -1;

protected:
    void ResampleBand(ResampleTask& task, SInt32 first, SInt32 last) override {
        if (first <= fBadLine && fBadLine <= last) {
            // When fBadLine equals first, as for the band 100 to 109, this passes the empty range
            // 100 to 99 and no line is drawn before the throw.
            ResampleProcess::ResampleBand(task, first, fBadLine - 1);
            throw std::runtime_error("bad line");
        }
        ResampleProcess::ResampleBand(task, first, last);
    }
};

TEST(ResampleProcess, ABandsErrorOrAbortReachesTheCallerSerialAndBanded) {
    PixWorld src(40, 30), reference(30, 150);
    FillSource(src);
    {
        TestHost serial;
        serial.fCanMP = false;
        WholeDraw draw(src, reference);
        PolygonBlur blur(&serial, reference, nullptr, draw.data, true, false);
        // Render returns true for an abort, so false means the reference is complete.
        ASSERT_FALSE(blur.Render(src));
    }
    for (int cpus : {1, 4}) {
        SCOPED_TRACE(testing::Message() << cpus << " processors");
        ScopedProcessorCount pin(cpus);
        TestHost host;
        // Taken from the host instead of cpus, so the expectations below follow whether a queue
        // really exists.
        const bool queued = host.GetBankQueue() != nullptr;
        PixWorld dst(30, 150);
        Fill(dst, kMarker);
        const std::vector<EnginePixel> untouched(30, kMarker);
        {
            WholeDraw draw(src, dst);
            PolygonBlur blur(&host, dst, nullptr, draw.data, true, false);
            // Run directly instead of through blur.Render, so that the overriding ResampleBand is
            // the one called.
            FailingResample process(blur, src, nullptr);
            process.fBadLine = 100;
            EXPECT_THROW(process.Process(), std::runtime_error);
        }
        // Serially one band stops at line 100; banded, 15 bands of 10 lines
        // run but 100 .. 109 stops at once.
        for (SInt32 y = 0; y < 150; ++y) {
            const bool done = y < 100 || (queued && y >= 110);
            EXPECT_TRUE(RowIs(dst, y, done ? reference.LineStart(y) : untouched.data())) << y;
        }

        // An abort at the second check: a band on this thread stops at line
        // 64; bands on the queue never ask, so they finish.
        Fill(dst, kMarker);
        host.fProgressAnswers = {false, true};
        WholeDraw draw(src, dst);
        PolygonBlur blur(&host, dst, nullptr, draw.data, true, false);
        EXPECT_EQ(!queued, blur.Render(src));
        for (SInt32 y = 0; y < 150; ++y) {
            // The banded result must equal the serial reference byte for byte, so seams between
            // bands may not alter a pixel.
            const bool done = queued || y < 64;
            EXPECT_TRUE(RowIs(dst, y, done ? reference.LineStart(y) : untouched.data())) << y;
        }
    }
}

} // namespace
