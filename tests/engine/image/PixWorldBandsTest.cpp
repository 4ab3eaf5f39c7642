#include "image/PixWorldBands.h"

#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "image/PixWorld.h"
#include "image/PixWorldRows.h"
#include "image/WorkImage.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace zkt;

namespace {

void Paint(const PixWorld& w, SInt32 seed) {
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x) {
            const SInt32 v = (x * 7 + y * 13 + seed) & 0xFF;
            *w.PixelPtr(y, x) = EnginePixel(Pix32(UInt8(v), UInt8(255 - v), UInt8(v / 2), 9));
        }
}

bool SameRows(const PixWorld& a, const PixWorld& b) {
    for (SInt32 y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.LineStart(y), b.LineStart(y), size_t(a.Width()) * sizeof(EnginePixel)))
            return false;
    return true;
}

// On four workers the bands write what the image's own serial fill and
// centred copy write, for sources larger, smaller and of the same size, and
// an odd difference either way.
TEST(PixWorldBands, FourWorkersWriteThePlainFillAndCentredCopy) {
    ScopedProcessorCount pin(4);
    TestHost host;
    PixWorld destination(8, 8);
    host.SetDestination(destination);
    ASSERT_NE(nullptr, host.GetBankQueue());
    const SInt16 kSizes[][4] = {{40, 301, 40, 301},
                                {40, 301, 17, 120},
                                {17, 120, 40, 301},
                                {41, 300, 40, 301},
                                {40, 301, 41, 298}};
    for (const auto& s : kSizes) {
        SCOPED_TRACE(testing::Message() << s[0] << "x" << s[1] << " from " << s[2] << "x" << s[3]);
        PixWorld source(s[2], s[3]), plain(s[0], s[1]), banded(s[0], s[1]);
        Paint(source, 1);
        Paint(plain, 2);
        Paint(banded, 2);
        plain.CopyCentered(source);
        CopyCenteredInBands(&host, banded, source);
        EXPECT_TRUE(SameRows(plain, banded));

        const EnginePixel colour(Pix32(200, 10, 20, 30));
        plain.Fill(colour);
        FillInBands(&host, banded, colour);
        EXPECT_TRUE(SameRows(plain, banded));
    }
}

// A frame-sized block freed with pixels in it may come back for the next
// image of its size; cleared in bands on four workers, or on this thread
// without a host, every byte of every row is zero again.
TEST(PixWorldBands, ZeroedWorkImageHoldsOnlyZeros) {
    ScopedProcessorCount pin(4);
    TestHost host;
    PixWorld destination(8, 8);
    host.SetDestination(destination);
    ASSERT_NE(nullptr, host.GetBankQueue());
    const ShortRect box(0, 0, 601, 700);
    for (Host* h : {static_cast<Host*>(&host), static_cast<Host*>(nullptr)}) {
        SCOPED_TRACE(h ? "four workers" : "no host");
        {
            std::unique_ptr<PixWorld> used = MakeWorkImageToOverwrite(box);
            Paint(*used, 3);
        }
        std::unique_ptr<PixWorld> zeroed = MakeZeroedWorkImage(box, h);
        ASSERT_EQ(601, zeroed->Height());
        ASSERT_EQ(700, zeroed->Width());
        bool allZero = true;
        for (SInt32 y = 0; y < zeroed->Height(); ++y) {
            const char* row = pixrows::RowAddress(*zeroed, y);
            for (SInt32 i = 0; i < zeroed->RowBytes(); ++i)
                allZero = allZero && row[i] == 0;
        }
        EXPECT_TRUE(allZero);
    }
}

// A cleared image is all zeros even where its memory is a freed image's,
// kept dirty for reuse, and whether the zeros go in bands or not.
TEST(PixWorldBands, ClearedImagesAreZeroOverAReusedBlock) {
    ScopedProcessorCount pin(4);
    TestHost host;
    PixWorld destination(8, 8);
    host.SetDestination(destination);
    ASSERT_NE(nullptr, host.GetBankQueue());
    // Over a megabyte at either depth: a block kept when freed.
    const ShortRect box(0, 0, 500, 700);
    for (Host* h : {static_cast<Host*>(&host), static_cast<Host*>(nullptr)}) {
        SCOPED_TRACE(h ? "banded" : "serial");
        {
            PixWorld dirty(box);
            Paint(dirty, 3);
        }
        const auto cleared = MakeClearedInBands(h, box);
        ASSERT_TRUE(cleared->Valid());
        ASSERT_EQ(700, cleared->Width());
        ASSERT_EQ(500, cleared->Height());
        PixWorld zeros(box);
        EXPECT_TRUE(SameRows(zeros, *cleared));
    }
}

// A painted image zeroed in bands reads as a fresh one, every row of it,
// and its alpha flag stays as it was, where a fill would set it.
TEST(PixWorldBands, ZeroInBandsZeroesEveryRowAndLeavesTheOptions) {
    ScopedProcessorCount pin(4);
    TestHost host;
    PixWorld destination(8, 8);
    host.SetDestination(destination);
    ASSERT_NE(nullptr, host.GetBankQueue());
    for (Host* h : {static_cast<Host*>(&host), static_cast<Host*>(nullptr)}) {
        SCOPED_TRACE(h ? "queued" : "no host");
        PixWorld fresh(301, 41), cleared(301, 41);
        Paint(cleared, 3);
        cleared.SetUseAlpha(0);
        ZeroInBands(h, cleared);
        EXPECT_TRUE(SameRows(fresh, cleared));
        EXPECT_FALSE(cleared.GetUseAlpha());
    }
}

} // namespace
