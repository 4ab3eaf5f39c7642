// The banded composites: each case's coverage rule through the serial and
// the banded roads, banded bytes equal to serial ones whatever the cut, and
// the composite of a source under the destination.
#include "PixelGrids.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "image/ImageCompositing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace zkt;
using namespace pixtest;

namespace {

using channelmath::kShift;

// A channel given on the 8-bit scale: 255 is full; in the 16-bit build
// other values land between the 8-bit steps so that shifts show.
int Ch(int v8) {
#if ZKT_IS_16BIT
    return v8 >= 255 ? kFull : v8 * 128 + 7;
#else
    return v8;
#endif
}

// The alpha table worked out from its rule: v * scale / 256 rounded half
// away from zero; at exactly 256 the 8-bit upper half is v + 1.
int Table(int v, double scale) {
#if !ZKT_IS_16BIT
    if (scale == 256.0 && v >= 128)
        return v + 1;
#endif
    const double x = v * scale / 256.0;
    return int(x >= 0 ? x + 0.5 : x - 0.5);
}

// Pixels of a seeded pseudo-random image, every channel within full scale.
void Noise(const PixWorld& w, UInt32 seed, bool someClear = true) {
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            int a = int((seed >> 8) % (kFull + 1));
            if (someClear && (seed >> 28) == 0)
                a = 0;
            else if ((seed >> 28) == 1)
                a = kFull;
            seed = seed * 1664525u + 1013904223u;
            Put(w, y, x,
                Pixel({a, int((seed >> 4) % (kFull + 1)), int((seed >> 12) % (kFull + 1)),
                       int((seed >> 20) % (kFull + 1))}));
        }
}

bool SameBytes(const PixWorld& a, const PixWorld& b) {
    for (SInt32 y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.LineStart(y), b.LineStart(y), size_t(a.Width()) * sizeof(EnginePixel)))
            return false;
    return true;
}

// One case of the table: the opacity, the flag, the mask alpha (-1 for
// none) and the source alpha, with the coverage each case gives them;
// kCopy marks the whole-pixel copy, kNothing the untouched destination.
constexpr int kCopy = -1, kNothing = -2;
struct CoverageRule {
    const char* name;
    float opacity;
    bool opaqueSource;
    int mask, alpha;
    int coverage;
};

std::vector<CoverageRule> CoverageRules() {
    const int m = Ch(200), sa = Ch(100), sa2 = Ch(200);
    return {
        {"case 0: 0.5 truncates to nothing", 0.5f, false, -1, sa, kNothing},
        {"case 1: copy", 256.0f, true, -1, sa, kCopy},
        {"case 2: mask alpha", 256.0f, true, m, sa, m},
        {"case 2: full mask at 300", 300.0f, true, kFull, sa, kFull},
        {"case 3: integer opacity", 200.7f, true, -1, sa, 200 << (kShift - 8)},
        {"case 3: 255.9 is partial", 255.9f, true, -1, sa, 255 << (kShift - 8)},
        {"case 4: table of mask", 200.0f, true, m, sa, Table(m, 200.0)},
        {"case 5: mask times full table", 256.0f, false, m, sa, (m * Table(sa, 256.0)) >> kShift},
        // Full opacity reads the full table, whatever the float was.
        {"case 5: at 300", 300.0f, false, m, sa2, (m * Table(sa2, 256.0)) >> kShift},
        {"case 5: negative", -5.0f, false, m, sa2, (m * Table(sa2, 256.0)) >> kShift},
        {"case 5: 255 and 255", 256.0f, false, kFull, kFull,
         (kFull * Table(kFull, 256.0)) >> kShift},
        {"case 6: source alpha", 256.0f, false, -1, sa, sa},
        {"case 6: negative is full", -1.0f, false, -1, sa, sa},
        {"case 7: mask times table", 200.0f, false, m, sa, (m * Table(sa, 200.0)) >> kShift},
        {"case 8: table of source alpha", 100.0f, false, -1, sa2, Table(sa2, 100.0)},
    };
}

TEST(CompositePixMaps, CoverageOfEachCaseSerialAndBanded) {
    ScopedProcessorCount pin(4);
    TestHost host;
    ASSERT_NE(nullptr, host.GetBankQueue());
    const SInt32 width = 9, height = 40;
    const Argb under = {0, 1, 2, 3}; // a clear destination shows the coverage as alpha
    for (const CoverageRule& rule : CoverageRules()) {
        SCOPED_TRACE(rule.name);
        const Argb colour = {rule.alpha, Ch(10), Ch(250), Ch(77)};
        PixWorld src(width, height), mask(width, height);
        FillWorld(src, Pixel(colour));
        FillWorld(mask, Pixel({rule.mask < 0 ? 0 : rule.mask, 0, 0, 0}));
        const PixWorld* m = rule.mask < 0 ? nullptr : &mask;
        Argb expected = colour;
        if (rule.coverage == kNothing || rule.coverage == 0)
            expected = under;
        else if (rule.coverage != kCopy && rule.coverage < kFull)
            expected[0] = rule.coverage;

        PixWorld offset(width, height), whole(width, height), banded(width, height),
            bandedOffset(width, height);
        for (const PixWorld* w : {&offset, &whole, &banded, &bandedOffset})
            FillWorld(*w, Pixel(under));
        CompositeOffsetPixMaps(src, offset, m, src.Box(), offset.Box(), rule.opacity,
                               rule.opaqueSource);
        CompositePixMaps(src, whole, m, rule.opacity, rule.opaqueSource);
        CompositePixMaps(src, banded, m, rule.opacity, rule.opaqueSource, &host, false);
        CompositePixMaps(src, bandedOffset, m, src.Box(), bandedOffset.Box(), rule.opacity,
                         rule.opaqueSource, &host, false);
        for (const PixWorld* w : {&offset, &whole, &banded, &bandedOffset})
            for (SInt32 y = 0; y < height; ++y)
                for (SInt32 x = 0; x < width; ++x)
                    ASSERT_EQ(expected, At(*w, y, x)) << y << "," << x;
    }
}

// Every case over noisy images, in whole and offset regions, cut into bands
// by four workers, gives the bytes of the serial composite.
TEST(CompositePixMaps, BandedBytesEqualSerialBytes) {
    const SInt32 width = 71, height = 93;
    PixWorld src(width, height), dst(width, height), mask(width, height);
    Noise(src, 1);
    Noise(dst, 2);
    Noise(mask, 3);
    struct Area {
        ShortRect srcRect, dstRect;
    };
    const Area areas[] = {
        {src.Box(), dst.Box()},
        {src.Box(), ShortRect(-7, -3, 80, 60)},
        {src.Box(), ShortRect(20, 11, 200, 200)},
        // Away from the source's corner, reaching past the source.
        {ShortRect(30, 40, 93, 71), ShortRect(2, 5, 93, 71)},
    };
    const float opacities[] = {0.5f, 1.0f, 77.3f, 200.0f, 255.9f, 256.0f, 300.0f, -4.0f};
    ScopedProcessorCount pin(4);
    TestHost host;
    ASSERT_NE(nullptr, host.GetBankQueue());
    for (const Area& area : areas)
        for (float opacity : opacities)
            for (bool opaque : {false, true})
                for (const PixWorld* m :
                     {static_cast<const PixWorld*>(nullptr), static_cast<const PixWorld*>(&mask)}) {
                    SCOPED_TRACE(testing::Message() << opacity << " " << opaque << " " << !!m);
                    PixWorld serial(width, height), banded(width, height);
                    dst.CopyTo(serial, nullptr);
                    dst.CopyTo(banded, nullptr);
                    CompositeOffsetPixMaps(src, serial, m, area.srcRect, area.dstRect, opacity,
                                           opaque);
                    CompositePixMaps(src, banded, m, area.srcRect, area.dstRect, opacity, opaque,
                                     &host, false);
                    EXPECT_TRUE(SameBytes(serial, banded));
                    // Past the faintest opacity pixels change, so the comparison means something.
                    if (opacity > 1.0f || opacity < 0) {
                        EXPECT_FALSE(SameBytes(serial, dst));
                    }
                }
}

// The frame-blend flag has no second frame to read: it is the plain case.
TEST(CompositePixMaps, FrameBlendFlagIsThePlainComposite) {
    ScopedProcessorCount pin(4);
    TestHost host;
    PixWorld src(13, 17), flagged(13, 17), plain(13, 17);
    Noise(src, 4);
    Noise(flagged, 5);
    flagged.CopyTo(plain, nullptr);
    CompositePixMaps(src, flagged, nullptr, 180.0f, false, &host, true);
    CompositePixMaps(src, plain, nullptr, 180.0f, false);
    EXPECT_TRUE(SameBytes(plain, flagged));
}

// A destination rectangle beyond the source's size is cut at the source.
TEST(CompositePixMaps, BandedRegionStaysInsideTheSource) {
    ScopedProcessorCount pin(4);
    TestHost host;
    PixWorld src(5, 6), dst(20, 30);
    FillWorld(src, Pixel({kFull, 9, 9, 9}));
    CompositePixMaps(src, dst, nullptr, ShortRect(2, 1, 6, 5), ShortRect(3, 4, 30, 20), 256.0f,
                     false, &host, false);
    for (SInt32 y = 0; y < 30; ++y)
        for (SInt32 x = 0; x < 20; ++x) {
            const bool inside = y >= 3 && y < 3 + 4 && x >= 4 && x < 4 + 4;
            ASSERT_EQ(inside ? (Argb{kFull, 9, 9, 9}) : (Argb{0, 0, 0, 0}), At(dst, y, x))
                << y << "," << x;
        }
}

TEST(CompositeSourceUnderDest, OpaqueOverGivesOverAndClearOverGivesUnder) {
    ScopedProcessorCount pin(4);
    TestHost host;
    const SInt32 width = 23, height = 31;
    PixWorld under(width, height), over(width, height), out(width, height);
    Noise(under, 6);
    Noise(over, 7);
    // Opaque over.
    for (SInt32 y = 0; y < height; ++y)
        for (SInt32 x = 0; x < width; ++x)
            over.PixelPtr(y, x)->alpha = Channel(kFull);
    CompositeSourceUnderDest(under, out, over, &host);
    EXPECT_TRUE(SameBytes(over, out));
    // Clear over, with out the under image itself.
    PixWorld clear(width, height), copy(width, height);
    under.CopyTo(copy, nullptr);
    CompositeSourceUnderDest(under, under, clear, &host);
    EXPECT_TRUE(SameBytes(copy, under));
    // In between: the source's own alpha as coverage (case 6).
    PixWorld half(width, height);
    FillWorld(half, Pixel({Ch(100), Ch(30), Ch(40), Ch(50)}));
    FillWorld(under, Pixel({0, 1, 2, 3}));
    CompositeSourceUnderDest(under, out, half, &host);
    EXPECT_EQ((Argb{Ch(100), Ch(30), Ch(40), Ch(50)}), At(out, height - 1, width - 1));
}

} // namespace
