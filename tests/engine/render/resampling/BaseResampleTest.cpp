/*
 * Compares the averaging and coverage mixers of BaseResample, and the accumulators, bilinear
 * filter and fast division beside them, with exact references. A typical test fills a small
 * PixWorld, puts a Probe over it and holds the result against AreaMean's double averages, within
 * tolerances that depend on the channel depth. Coordinates are 24.8 fixed point, 256 to a pixel.
 * Some mixers carry a vertical span from one cell to the next, so the tests call
 * ComputeFirstRightVSpan before each of those. Random images and operands come from fixed seeds,
 * so a failure repeats.
 */
#include "render/resampling/BaseResample.h"

#include "AreaMeans.h"
#include "PixelGrids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

// GCC takes rows of small test images for zero-sized regions once it
// inlines the row arithmetic.
#pragma GCC diagnostic ignored "-Wstringop-overflow"

using namespace zkt;

namespace {

using areatest::AreaMean;
using areatest::Mean;
using areatest::Near;
using pixtest::Argb;
using pixtest::Channels;
using pixtest::kFull;

using areatest::kEdgeTolA;
using areatest::kEdgeTolC;
constexpr double kTolA = areatest::kInsideTolA;
constexpr double kTolC = areatest::kInsideTolC;

// Gives the tests a resampler with just a source and a sample scale. The scale moves the size from
// which boxes are sampled instead of summed: for coverage 32 puts it at 2 pixels and 4096 at 256,
// that is 16 positions per unit.
class Probe : public BaseResample {
public:
    Probe(const PixWorld& src, UInt32 scale, bool opaque = false)
        : BaseResample(nullptr, src, nullptr, true, scale) {
        // Set by hand, so a source can be declared opaque while its pixels hold a lower alpha; the
        // edge coverage test relies on that.
        fOpaqueSource = opaque;
    }
};

// The footprint widening of the mixers: c on each side of a thin span.
void Widen(SInt32& lo, SInt32& hi) {
    if (hi - lo < 256) {
        // Half the shortfall, rounded up. A span of 100 grows by 78 on each side to 256, and a
        // span of 1 grows by 128 to 257, so the result is 256 or 257 and never less than a pixel.
        const SInt32 c = (257 - (hi - lo)) / 2;
        lo -= c;
        hi += c;
    }
}

Fixed24Point Pt(SInt32 h, SInt32 v) {
    Fixed24Point p;
    p.h = h;
    p.v = v;
    return p;
}

// The corners of the box [l, r) x [t, b) in grid order.
struct Quad {
    Fixed24Point p[4];
    // Top left, top right, bottom left, bottom right: p[0] and p[2] form the left edge, which is
    // the pair handed to ComputeFirstRightVSpan.
    Quad(SInt32 l, SInt32 r, SInt32 t, SInt32 b) : p{Pt(l, t), Pt(r, t), Pt(l, b), Pt(r, b)} {}
};

EnginePixel Uniform(SInt32 a, SInt32 c) {
    using Ch = EngineChannel;
    // Three different colour values, so that swapped channels do not go unnoticed.
    return EnginePixel(Ch(a), Ch(c), Ch(c / 2), Ch(c / 3));
}

TEST(BaseResample, ClassifiesAgainstTheHalfOpenCrop) {
    PixWorld src(4, 4);
    Probe r(src, 64);
    struct Case {
        SInt32 l, rt, t, b;
        PointsInSource want;
    } cases[] = {
        {0, 1023, 0, 100, kInsideSource},      {0, 1024, 0, 100, kPartlyInSource},
        {1024, 1100, 0, 100, kOutsideSource},  {-1, 100, 0, 100, kPartlyInSource},
        {-300, -1, 0, 100, kOutsideSource},    {0, 100, 1000, 1023, kInsideSource},
        {0, 100, 1000, 1024, kPartlyInSource}, {0, 100, 1024, 2000, kOutsideSource},
    };
    // The crop is 4 * 256 = 1024 positions, 0 to 1023. Both ends of a span are tested as points,
    // so a span ending at 1024 is already partly outside although it covers no position beyond the
    // crop.
    for (const Case& c : cases)
        EXPECT_EQ(c.want, r.ComputePointsInSource(c.l, c.rt, c.t, c.b)) << c.l << " " << c.rt;
    EXPECT_TRUE(r.PointInCrop(1023, 0));
    EXPECT_FALSE(r.PointInCrop(1024, 0));
    EXPECT_FALSE(r.PointInCrop(0, -1));
}

TEST(BaseResample, AdjustSpansWidenThinSpans) {
    PixWorld src(4, 4); // crop and extent 1024
    Probe r(src, 64);
    // The widening can change the class. Position 50 with size 10 grows by 123 a side to start at
    // -73, which turns inside into partly inside. A span given as outside keeps that class, even
    // where its widened form 877 to 1133 overlaps the crop.
    struct Case {
        SInt32 start;
        UInt32 size;
        PointsInSource in;
        SInt32 wantStart;
        UInt32 wantSize;
        PointsInSource wantClass;
    } cases[] = {
        {500, 100, kInsideSource, 422, 256, kInsideSource},
        {500, 0, kInsideSource, 372, 256, kInsideSource},
        {500, 1, kInsideSource, 372, 257, kInsideSource},
        {500, 300, kInsideSource, 500, 300, kInsideSource},
        {50, 10, kInsideSource, -73, 256, kPartlyInSource},
        {1000, 10, kInsideSource, 877, 256, kPartlyInSource},
        {1000, 10, kOutsideSource, 877, 256, kOutsideSource},
    };
    for (const Case& c : cases) {
        SInt32 h = c.start, v = 500, endH = c.start + SInt32(c.size), endV = 800;
        UInt32 size = c.size, sizeV = 300;
        PointsInSource cls = c.in;
        r.AdjustSpan(h, size, v, sizeV, endH, endV, cls);
        EXPECT_EQ(c.wantStart, h) << c.start << "+" << c.size;
        EXPECT_EQ(c.wantSize, size);
        EXPECT_EQ(SInt32(c.wantStart + c.wantSize), endH);
        EXPECT_EQ(c.wantClass, cls);
        EXPECT_EQ(500, v); // the vertical span was wide enough
    }
    // Without a class the widened span is shifted into the source.
    SInt32 h = 10, v = 1010, endH = 20, endV = 1020;
    UInt32 size = 10, sizeV = 10;
    // Horizontally 10 to 20 widens to -113 to 143 and is moved right to 0 to 256. Vertically 1010
    // to 1020 widens to 887 to 1143 and is moved up until it ends at 1023, the last position of
    // the crop.
    r.AdjustSpan(h, size, v, sizeV, endH, endV);
    EXPECT_EQ((std::vector<SInt32>{0, 256, 256}), (std::vector<SInt32>{h, SInt32(size), endH}));
    EXPECT_EQ((std::vector<SInt32>{767, 256, 1023}), (std::vector<SInt32>{v, SInt32(sizeV), endV}));
    // The half span brings thin sizes to about 128 around their middle.
    h = 100, endH = 200, size = 100, v = 0, endV = 200, sizeV = 200;
    // Both directions move towards 128: the span of 100 grows by 14 a side to 86 to 214, while the
    // span of 200 shrinks by 36 a side to 36 to 164.
    BaseResample::AdjustHalfSpan(h, size, v, sizeV, endH, endV);
    EXPECT_EQ((std::vector<SInt32>{86, 128, 214}), (std::vector<SInt32>{h, SInt32(size), endH}));
    EXPECT_EQ((std::vector<SInt32>{36, 128, 164}), (std::vector<SInt32>{v, SInt32(sizeV), endV}));
}

TEST(BaseResample, SpanCarryJoinsThisRightEdgeWithThePreviousOne) {
    PixWorld src(4, 4);
    Probe r(src, 64);
    SInt32 lo, hi;
    // Seeds the carry with the left edge of the first cell, 100 to 300. The next call joins it
    // with 200 to 500, giving 100 to 500.
    r.ComputeFirstRightVSpan(Pt(0, 100), Pt(0, 300));
    r.ComputeVSpan(200, 500, lo, hi);
    EXPECT_EQ(100, lo);
    EXPECT_EQ(500, hi);
    // What was carried over is the previous cell's own edge, 200 to 500, and not the joined span;
    // otherwise lo would be 100. The cells of a row therefore have to be handled in order.
    r.ComputeVSpan(250, 260, lo, hi);
    EXPECT_EQ(200, lo);
    EXPECT_EQ(500, hi);
}

TEST(BaseResample, SegmentsCountOutsideAreaAsTransparentUpToOneCap) {
    PixWorld src(4, 1);
    pixtest::FillWorld(src, Uniform(kFull, 90));
    Probe r(src, 64);
    const EnginePixel* row = src.LineStart(0);
    // The far left case starts 64 into a pixel: 192 positions finish that pixel, the next 299
    // whole pixels are held to 256 of them, or 0x10000, and 640 fall on the image. The far right
    // case has 128 in the last pixel, 399 whole pixels held to 0x10000, and a final 128.
    struct Case {
        SInt32 start, length;
        UInt64 total, alphaWeight; // alpha weight in the segment's own units
    } cases[] = {
        {256 + 10, 50, 50, 50},                                            // inside one pixel
        {300, 0, 0, 0},                                                    // zero length
        {64, 700, 700, 700},                                               // three pixels
        {-300 * 256 + 64, 300 * 256 - 64 + 640, 192 + 0x10000 + 640, 640}, // from far left
        {3 * 256 + 128, 400 * 256, 128 + 0x10000 + 128, 128},              // to far right
    };
    for (const Case& c : cases) {
        WeightedPixel acc;
        r.AccumulatePixelSegmentEdge(row, c.start, c.length, acc);
        EXPECT_EQ(c.total, acc.totalWeight) << c.start;
        EXPECT_EQ(c.alphaWeight, acc.alphaWeight) << c.start;
        // A separate accumulator, because the calls add to what is already there.
        WeightedPixel opaque;
        r.AccumulateOpaquePixelSegmentEdge(row, c.start, c.length, opaque);
        EXPECT_EQ(c.total, opaque.totalWeight) << c.start;
    }
}

// Boxes in 24.8 over a 12 x 10 image: inside, across each edge, across all.
// The 256-per-pixel sums lose up to one unit of alpha weight per pixel of
// a box's edges, so boxes here are at least two pixels on a side and their
// colours are held less tightly, the more so the less alpha they have.
double AccumulatorTolC(const Mean& m) {
    // Colours are resolved by dividing by the alpha weight, so a rounding loss grows as alpha
    // shrinks: at a quarter of full alpha the factor is 2 and the 8-bit tolerance 12. The inner
    // max keeps a clear mean from dividing by zero.
    return (ZKT_IS_16BIT ? 500.0 : 6.0) * std::max(1.0, kFull / (2.0 * std::max(m.alpha, 1.0)));
}

struct Box {
    SInt32 l, r, t, b;
};
// The image spans 3072 x 2560 positions, so 3300 and 3500 lie past the right edge and 2900 and
// 3000 past the bottom.
const Box kBoxes[] = {
    {300, 1000, 260, 900},    {256, 768, 256, 768},  {-200, 700, 300, 800},
    {2500, 3300, 100, 700},   {100, 900, -300, 500}, {500, 1500, 2200, 2900},
    {-500, 3500, -400, 3000}, {10, 3000, 600, 1100}, {700, 1250, 10, 2500},
};

TEST(BaseResample, AreaAccumulatorsMatchExactAreas) {
    PixWorld src(12, 10), opaqueSrc(12, 10);
    areatest::RandomImage(src, 5);
    for (SInt32 y = 0; y < 10; ++y)
        for (SInt32 x = 0; x < 12; ++x) {
            EnginePixel p = src.LineStart(y)[x];
            p.alpha = EngineChannel(kFull);
            opaqueSrc.LineStart(y)[x] = p;
        }
    Probe r(src, 64);
    for (const Box& b : kBoxes) {
        WeightedPixel acc, opaque;
        r.AccumulatePixelAreaEdge(b.l, UInt32(b.r - b.l), b.t, UInt32(b.b - b.t), acc);
        // Reads src, whose alphas vary, but is held against the copy with full alpha. It has to
        // ignore the stored alpha and still count the area outside the image as transparent.
        r.AccumulateOpaquePixelAreaEdge(b.l, UInt32(b.r - b.l), b.t, UInt32(b.b - b.t), opaque);
        // 256 per square pixel, outside included.
        const double area = double(b.r - b.l) * (b.b - b.t) / 256.0;
        // The first box is 700 x 640 positions, so its weight should be 700 * 640 / 256 = 1750.
        EXPECT_NEAR(area, double(acc.totalWeight), 4.0) << b.l << "," << b.t;
        const Mean m = AreaMean(src, b.l / 256.0, b.r / 256.0, b.t / 256.0, b.b / 256.0);
        const Mean mo = AreaMean(opaqueSrc, b.l / 256.0, b.r / 256.0, b.t / 256.0, b.b / 256.0);
        const EnginePixel got = acc.GetPix32();
        EXPECT_TRUE(Near(got, m, kEdgeTolA, AccumulatorTolC(m)))
            << b.l << "," << b.t << " want " << m.alpha << " " << m.red << " " << m.green << " "
            << m.blue << " got " << int(got.alpha) << " " << int(got.red) << " " << int(got.green)
            << " " << int(got.blue);
        EXPECT_TRUE(Near(opaque.GetPix32(), mo, kEdgeTolA, AccumulatorTolC(mo)))
            << b.l << "," << b.t;
    }
}

TEST(BaseResample, HugeAreasAreCutOrDropped) {
    PixWorld src(320, 320);
    areatest::RandomImage(src, 9);
    Probe r(src, 64);
    // 300 x 300 pixels: summed as 256 x 256 from the top left corner.
    WeightedPixel acc;
    // The box fits in the image, so the cut comes from its size alone: columns 5 to 261 and rows 7
    // to 263 remain.
    r.AccumulatePixelAreaEdge(5 * 256, 300 * 256, 7 * 256, 300 * 256, acc);
    EXPECT_TRUE(Near(acc.GetPix32(), AreaMean(src, 5, 261, 7, 263), kEdgeTolA, kEdgeTolC));
    WeightedPixel none;
    // At 30000 pixels in one direction nothing is summed at all, and the empty accumulator
    // resolves to clear black.
    r.AccumulatePixelAreaEdge(0, 30000 * 256, 0, 256, none);
    EXPECT_EQ((Argb{0, 0, 0, 0}), Channels(none.GetPix32()));
}

TEST(WeightedPixel, ResolvesWholeOpaqueChannelsWithoutWrapping) {
    WeightedPixel only;
    // These pixels add weight but no alpha, so the colour division would have a zero divisor; the
    // result must be clear black and not the colours passed in.
    only.AddPixel(EnginePixel(0, 200, 100, 50));
    only.AddPixelWeight8(EnginePixel(0, 200, 100, 50), 100);
    EXPECT_EQ((Argb{0, 0, 0, 0}), Channels(only.GetPix32()));
    WeightedPixel white;
    white.AddPixel(EnginePixel(EngineChannel(kFull), EngineChannel(kFull), EngineChannel(kFull),
                               EngineChannel(kFull)));
    EXPECT_EQ((Argb{kFull, kFull, kFull, kFull}), Channels(white.GetPix32()));
}

// 90000 whole pixels hold more than 2^32 of weight at 0x10000 a pixel.
TEST(WeightedPixel, SumsBeyondThirtyTwoBitsKeepTheirMean) {
    // 90000 * 65536 is about 5.9 * 10^9, while 2^32 is about 4.3 * 10^9. A 32-bit sum would wrap
    // after 65536 pixels.
    const SInt32 a = kFull / 2, c = ZKT_IS_16BIT ? 12800 : 100;
    const EnginePixel p = Uniform(a, c);
    const EnginePixel opaque = Uniform(kFull, c);
    WeightedPixel acc, full, mixed;
    for (int i = 0; i < 90000; ++i) {
        acc.AddPixel(p);
        full.AddPixel(opaque);
        mixed.AddPixel(i % 2 ? opaque : EnginePixel(0, 0, 0, 0));
    }
    Mean m;
    m.alpha = a;
    m.red = c;
    m.green = c / 2;
    m.blue = c / 3;
    EXPECT_TRUE(Near(acc.GetPix32(), m, kTolA, kTolC)) << Channels(acc.GetPix32())[0];
    m.alpha = kFull;
    EXPECT_TRUE(Near(full.GetPix32(), m, kTolA, kTolC)) << Channels(full.GetPix32())[1];
    // Half the pixels are clear, which halves alpha. The expected colours stay as they were, since
    // a clear pixel adds nothing to the colour sums.
    m.alpha = kFull / 2.0;
    EXPECT_TRUE(Near(mixed.GetPix32(), m, kTolA, kTolC)) << Channels(mixed.GetPix32())[0];
}

TEST(BaseResample, PixelMixersMatchExactAreasInside) {
    PixWorld src(12, 10);
    areatest::RandomImage(src, 11);
    Probe r(src, 64);
    // Each side is at least 256 long, so the quadrilateral mixers do not widen these boxes and can
    // be compared with MixPixel2D, which gets the bounds directly. The last box stops one position
    // short of 3072 x 2560 to stay inside.
    const Box inside[] = {{300, 1000, 260, 900}, {256, 512, 256, 512},  {1280, 1536, 768, 1024},
                          {10, 3000, 600, 900},  {700, 1300, 10, 2500}, {1, 3071, 1, 2559}};
    for (const Box& b : inside) {
        const Mean m = AreaMean(src, b.l / 256.0, b.r / 256.0, b.t / 256.0, b.b / 256.0);
        EnginePixel twoD, one, carry;
        // Takes the vertical bounds before the horizontal ones, unlike Box and Quad.
        r.MixPixel2D(twoD, b.t, b.b, b.l, b.r);
        const Quad q(b.l, b.r, b.t, b.b);
        r.MixOnePixelNoMotionBlur(q.p[0], q.p[1], q.p[2], q.p[3], one);
        // Seeding the carry with the box's own left edge makes the joined span equal to the box
        // itself. A span left over from the previous box would enlarge the footprint.
        r.ComputeFirstRightVSpan(q.p[0], q.p[2]);
        r.MixPixelNoMotionBlurComposite(q.p[0], q.p[1], q.p[2], q.p[3], carry);
        EXPECT_TRUE(Near(twoD, m, kTolA, kTolC))
            << b.l << "," << b.t << " want " << m.alpha << " " << m.red << " got " << twoD.alpha
            << " " << twoD.red;
        if (b.r - b.l == 256 && b.b - b.t == 256) {
            // Exactly one source pixel: the quadrilateral mixers give it (a
            // clear one as clear black, as every mix of clear pixels is).
            EnginePixel pixel = src.LineStart(b.t / 256)[b.l / 256];
            if (pixel.alpha == 0)
                pixel = EnginePixel(0, 0, 0, 0);
            EXPECT_EQ(Channels(pixel), Channels(one));
            EXPECT_EQ(Channels(pixel), Channels(carry));
            // Skips the exact comparison below: MixPixel2D still averages such a box and may round
            // differently from the copied pixel.
            continue;
        }
        // Away from the single-pixel case the three mixers have to agree to the last bit, not just
        // within the tolerance.
        EXPECT_EQ(Channels(twoD), Channels(one));
        EXPECT_EQ(Channels(twoD), Channels(carry));
    }
}

TEST(BaseResample, ThinFootprintsWidenToAPixel) {
    PixWorld src(8, 8);
    const EnginePixel red{EngineChannel(kFull), EngineChannel(kFull), 0, 0};
    pixtest::FillWorld(src, red);
    Probe r(src, 64);
    // 0.3 x 0.3 pixels in the middle: widened, opaque red.
    const Quad mid(1000, 1077, 1000, 1077);
    EnginePixel out;
    // The side of 77 grows by (257 - 77) / 2 = 90 on each side to 910 to 1167, well inside the
    // 2048 positions of the crop.
    r.MixOnePixelNoMotionBlur(mid.p[0], mid.p[1], mid.p[2], mid.p[3], out);
    EXPECT_EQ(Channels(red), Channels(out));
    // Touching the right edge once widened: part of it is outside.
    const Quad edge(1960, 2037, 1000, 1077);
    r.MixOnePixelNoMotionBlur(edge.p[0], edge.p[1], edge.p[2], edge.p[3], out);
    // The widened box runs from 1870 to 2127 and the crop ends at 2048, so about 178 of 257
    // columns are covered. Alpha drops to roughly 0.69 while red stays full.
    const Mean m = AreaMean(src, 1870 / 256.0, 2127 / 256.0, 910 / 256.0, 1167 / 256.0);
    EXPECT_LT(out.alpha, kFull);
    EXPECT_TRUE(Near(out, m, kEdgeTolA, kEdgeTolC)) << out.alpha << " " << out.red;
    // Wholly outside.
    const Quad away(5000, 5300, 100, 400);
    r.MixOnePixelNoMotionBlur(away.p[0], away.p[1], away.p[2], away.p[3], out);
    EXPECT_EQ((Argb{0, 0, 0, 0}), Channels(out));
}

TEST(BaseResample, ColoursAreWeightedByAlpha) {
    PixWorld src(2, 2);
    const EngineChannel f = EngineChannel(kFull);
    for (SInt32 y = 0; y < 2; ++y) {
        src.LineStart(y)[0] = EnginePixel(0, 0, 0, 0);
        src.LineStart(y)[1] = EnginePixel(f, f, f, f);
    }
    Probe r(src, 64);
    EnginePixel out;
    // Ends at 511, not 512, so that the box still counts as inside. The opaque column has 255 of
    // the 511 positions, so alpha is just under half, yet the colours must come out full; a plain
    // mean would darken them.
    r.MixPixel2D(out, 0, 511, 0, 511);
    const Mean m = AreaMean(src, 0, 511 / 256.0, 0, 511 / 256.0);
    EXPECT_NEAR(m.alpha, out.alpha, kTolA);
    EXPECT_EQ((Argb{out.alpha, kFull, kFull, kFull}), Channels(out));
}

TEST(BaseResample, NearestNeighborTruncatesTowardZero) {
    PixWorld src(3, 3);
    areatest::RandomImage(src, 2);
    Probe r(src, 64);
    EnginePixel out;
    // -100 / 256 truncates to column 0, where a shift would give -1 and miss the image. -256 is a
    // whole pixel out and gives clear black.
    r.NearestNeighbor(-100, 300, &out);
    EXPECT_EQ(Channels(src.LineStart(1)[0]), Channels(out));
    r.NearestNeighbor(-256, 300, &out);
    EXPECT_EQ((Argb{0, 0, 0, 0}), Channels(out));
    r.NearestNeighbor(767, 767, &out);
    EXPECT_EQ(Channels(src.LineStart(2)[2]), Channels(out));
}

TEST(BaseResample, OpaqueMixerTakesAlphaIntoAccountOnlyForLargeBoxes) {
    PixWorld src(40, 40);
    const SInt32 a = kFull * 2 / 5, c = kFull * 3 / 5;
    pixtest::FillWorld(src, Uniform(a, c));
    Probe r(src, 8); // large boxes from 32 x 8 = 256, one pixel
    Mean m;
    m.alpha = kFull;
    m.red = c;
    m.green = c / 2;
    m.blue = c / 3;
    // The small box is 200 positions on a side, below the limit of 256, and comes out fully opaque
    // despite the stored alpha. The large one is 2000 and keeps the alpha of two fifths.
    const Quad small(1000, 1200, 1000, 1200), large(1000, 3000, 1000, 3000);
    EnginePixel out;
    r.ComputeFirstRightVSpan(small.p[0], small.p[2]);
    r.MixOpaquePixelNoMotionBlur(small.p[0], small.p[1], small.p[2], small.p[3], out);
    EXPECT_TRUE(Near(out, m, kTolA, kTolC)) << Channels(out)[0];
    m.alpha = a;
    // The span carried over from the small box would otherwise be joined with this one.
    r.ComputeFirstRightVSpan(large.p[0], large.p[2]);
    r.MixOpaquePixelNoMotionBlur(large.p[0], large.p[1], large.p[2], large.p[3], out);
    EXPECT_TRUE(Near(out, m, kTolA, kTolC)) << Channels(out)[0];
}

TEST(WeightedAlpha, ResolvesFullAndEmptyExactly) {
    WeightedAlpha none;
    EXPECT_EQ(0, none.GetAlpha(12345));
    WeightedAlpha some;
    // The sum equals the total, which must give full scale exactly and not one less through
    // rounding.
    some.sum = 12345;
    EXPECT_EQ(kFull, some.GetAlpha(12345));
    some.sum = 0x10000;
    EXPECT_EQ(kFull / 2, some.GetAlpha(0x20000));
}

// Exact and subsampled coverage of boxes against the exact alpha area.
TEST(BaseResample, CoverageMatchesExactAreas) {
    PixWorld src(48, 40);
    areatest::RandomImage(src, 21);
    Probe exact(src, 4096); // threshold 256 pixels: exact
    const Box inside[] = {{300, 1000, 260, 900}, {256, 512, 256, 512}, {10, 3000, 600, 700},
                          {700, 760, 10, 2500},  {700, 900, 300, 330}, {1, 12000, 1, 10000}};
    for (const Box& b : inside) {
        const Mean m = AreaMean(src, b.l / 256.0, b.r / 256.0, b.t / 256.0, b.b / 256.0);
        const UInt32 w = UInt32(b.r - b.l), h = UInt32(b.b - b.t);
        // Does not widen: even the box 60 positions wide is held against its own area, unlike the
        // mixers below.
        EXPECT_NEAR(m.alpha, exact.MixOneAlphaCommon(b.l, b.r, w, b.t, b.b, h), kTolA)
            << b.l << "," << b.t;
        // The widening mixers cover the widened footprint.
        SInt32 l = b.l, r = b.r, t = b.t, bt = b.b;
        // A width of 60 grows by 98 a side, so 700 to 760 becomes 602 to 858. Sides of 256 or more
        // stay as they are.
        Widen(l, r);
        Widen(t, bt);
        const double wide = AreaMean(src, l / 256.0, r / 256.0, t / 256.0, bt / 256.0).alpha;
        const Quad q(b.l, b.r, b.t, b.b);
        EXPECT_NEAR(wide, exact.MixQuadAlpha(q.p[0], q.p[1], q.p[2], q.p[3]), kTolA);
        // MixAlpha joins the carried span with its own, so the carry is seeded with the same edge.
        exact.ComputeFirstRightVSpan(q.p[0], q.p[2]);
        EXPECT_NEAR(wide, exact.MixAlpha(q.p[0], q.p[1], q.p[2], q.p[3]), kTolA);
        EXPECT_NEAR(wide, exact.MixOneBoxAlphaExpanded(b.l, b.r, w, b.t, b.b, h), kTolA);
        ResampleBox box;
        box.left = b.l, box.right = b.r, box.top = b.t, box.bottom = b.b, box.width = w,
        box.height = h;
        EXPECT_NEAR(wide, exact.MixOneBoxAlpha(&box), kTolA);
        // The widened bounds are written back to the box, so a caller that needs the original ones
        // has to keep a copy.
        EXPECT_EQ(l, box.left);
        EXPECT_EQ(bt, box.bottom);
    }
    // Boxes across the crop: the outside part counts as transparent.
    const Box edges[] = {{-500, 700, 300, 900}, {11000, 13000, 100, 700}, {500, 900, 9900, 10500}};
    for (const Box& b : edges) {
        const Mean m = AreaMean(src, b.l / 256.0, b.r / 256.0, b.t / 256.0, b.b / 256.0);
        const UInt32 w = UInt32(b.r - b.l), h = UInt32(b.b - b.t);
        // The clip stops one position short of the crop's end.
        EXPECT_NEAR(m.alpha, exact.MixOneEdgeAlphaSubSample(b.l, b.r, w, b.t, b.b, h),
                    kTolA + kFull / 100.0)
            << b.l << "," << b.t;
        const Quad q(b.l, b.r, b.t, b.b);
        EXPECT_NEAR(m.alpha, exact.MixOneEdgeAlpha(q.p[0], q.p[1], q.p[2], q.p[3]),
                    kTolA + kFull / 50.0);
    }
}

TEST(BaseResample, LargeBoxesAreSampledOnAGrid) {
    // Left half transparent, right half opaque.
    PixWorld src(64, 64);
    for (SInt32 y = 0; y < 64; ++y)
        for (SInt32 x = 0; x < 64; ++x)
            src.LineStart(y)[x] = x < 32 ? EnginePixel(0, 0, 0, 0) : Uniform(kFull, 10);
    // The second and third boxes are 1.5 pixels in one direction, below the threshold, so just
    // their long side is sampled; the first is over it both ways.
    Probe grid(src, 32); // threshold 2 pixels
    struct Case {
        Box b;
        double want; // share of full alpha
    } cases[] = {
        {{24 * 256, 40 * 256, 8 * 256, 48 * 256}, 0.5},       // big: both sides
        {{40 * 256, 41 * 256 + 128, 8 * 256, 48 * 256}, 1.0}, // tall
        {{24 * 256, 40 * 256, 8 * 256, 9 * 256 + 128}, 0.5},  // wide
        {{4 * 256, 20 * 256, 4 * 256, 20 * 256}, 0.0},
    };
    for (const Case& c : cases) {
        const UInt32 w = UInt32(c.b.r - c.b.l), h = UInt32(c.b.b - c.b.t);
        EXPECT_NEAR(c.want * kFull, grid.MixOneAlphaCommon(c.b.l, c.b.r, w, c.b.t, c.b.b, h), kTolA)
            << c.b.l << "," << c.b.t;
    }
    // Without a threshold (sample scale 0) the same boxes are covered exactly.
    Probe none(src, 0);
    // Equal results from both probes show that the expected shares do not depend on the grid.
    for (const Case& c : cases) {
        const UInt32 w = UInt32(c.b.r - c.b.l), h = UInt32(c.b.b - c.b.t);
        EXPECT_NEAR(c.want * kFull, none.MixOneEdgeAlphaSubSample(c.b.l, c.b.r, w, c.b.t, c.b.b, h),
                    kTolA);
    }
}

// With a small sample scale the grid step can exceed the box, so no grid
// sample would fall inside it: that side is covered exactly, never as empty.
TEST(BaseResample, GridsCoarserThanTheBoxCoverExactly) {
    PixWorld src(64, 64); // left half transparent, right half opaque
    for (SInt32 y = 0; y < 64; ++y)
        for (SInt32 x = 0; x < 64; ++x)
            src.LineStart(y)[x] = x < 32 ? EnginePixel(0, 0, 0, 0) : Uniform(kFull, 10);
    // For the box of 30 to 50 the opaque half starts at column 32, leaving 18 of 20 columns. The
    // 257 wide box has 128 positions before column 32 and 129 after it, hence 129 / 257.
    struct Case {
        UInt32 scale;
        Box b;
        double want; // share of full alpha
    } cases[] = {
        {8, {40 * 256, 60 * 256, 8 * 256, 11 * 256}, 1.0},       // 20 x 3, both sides
        {8, {30 * 256, 50 * 256, 8 * 256, 11 * 256}, 18.0 / 20}, // 20 x 3, both sides
        {16, {32 * 256, 33 * 256 + 1, 8 * 256, 28 * 256}, 1.0},  // columns only
        {16, {31 * 256 + 128, 32 * 256 + 129, 8 * 256, 28 * 256}, 129.0 / 257},
        {16, {36 * 256, 56 * 256, 8 * 256, 9 * 256 + 1}, 1.0}, // rows only
    };
    for (const Case& c : cases) {
        Probe r(src, c.scale);
        const UInt32 w = UInt32(c.b.r - c.b.l), h = UInt32(c.b.b - c.b.t);
        const Quad q(c.b.l, c.b.r, c.b.t, c.b.b);
        EXPECT_NEAR(c.want * kFull, r.MixOneAlphaCommon(c.b.l, c.b.r, w, c.b.t, c.b.b, h), kTolA)
            << c.scale << ": " << c.b.l << "," << c.b.t;
        EXPECT_NEAR(c.want * kFull, r.MixQuadAlpha(q.p[0], q.p[1], q.p[2], q.p[3]), kTolA);
        EXPECT_NEAR(c.want * kFull, r.MixOneEdgeAlphaSubSample(c.b.l, c.b.r, w, c.b.t, c.b.b, h),
                    kTolA);
    }
    // Across the crop only the inside half covers.
    Probe r(src, 8);
    // The box spans columns 54 to 74 and the crop ends at 64, so ten of its twenty columns count,
    // and these lie in the opaque half.
    EXPECT_NEAR(
        0.5 * kFull,
        r.MixOneEdgeAlphaSubSample(54 * 256, 74 * 256, 20 * 256, 8 * 256, 11 * 256, 3 * 256),
        kTolA + kFull / 100.0);
}

TEST(BaseResample, EdgeCoverageOfOutsideAndOpaqueBoxes) {
    PixWorld src(8, 8);
    pixtest::FillWorld(src, Uniform(kFull / 3, 50));
    // The second probe calls the same pixels opaque, so full coverage below cannot come from their
    // stored third. For the box 1792 to 2304 the inside part is 255 of 512 positions, which in 8
    // bits gives 255 * 255 / 512 = 127.
    Probe r(src, 64), opaque(src, 64, true);
    EXPECT_EQ(0, r.MixOneEdgeAlphaSubSample(3000, 3500, 500, 100, 600, 500));
    EXPECT_EQ(0, opaque.MixOneEdgeAlphaSubSample(-900, -100, 800, 100, 600, 500));
    // Half of the box inside; the clip ends one position before the crop.
    EXPECT_EQ(ZKT_IS_16BIT ? 16320 : 127,
              opaque.MixOneEdgeAlphaSubSample(1792, 2304, 512, 0, 256, 256));
    const Quad q(1000, 1300, 1000, 1300);
    EXPECT_EQ(kFull, opaque.MixQuadAlpha(q.p[0], q.p[1], q.p[2], q.p[3]));
}

TEST(BaseResample, CopiesShareTheSourceAccessAndReleaseItOnce) {
    PixWorld src(3, 3);
    areatest::RandomImage(src, 4);
    // Held by pointer so that it can be destroyed first; the copy then has to go on reading the
    // source without it.
    auto original = std::make_unique<Probe>(src, 64);
    Probe copy(*original);
    EXPECT_EQ(original->GetSourceLineFirstPixel(1), copy.GetSourceLineFirstPixel(1));
    EXPECT_EQ(original->GetPointSampler(), copy.GetPointSampler());
    original.reset();
    EnginePixel out;
    copy.NearestNeighbor(300, 300, &out);
    EXPECT_EQ(Channels(src.LineStart(1)[1]), Channels(out));
}

TEST(FilterUtil, BilinearAlphaOfInsideAndEdgeCells) {
    PixWorld src(3, 2);
    areatest::RandomImage(src, 8);
    FilterUtil f(src, 0, kFilterQualityBilinear, false),
        opaque(src, 0, kFilterQualityBilinear, true);
    // Cells outside the image count as alpha 0, which is what the edge filter is expected to blend
    // towards.
    auto a = [&](SInt32 r, SInt32 c) -> double {
        return (r >= 0 && r < 2 && c >= 0 && c < 3) ? src.LineStart(r)[c].alpha : 0.0;
    };
    // Exact bilinear alpha in double; the integer weights lose at most one
    // 256th.
    auto want = [&](SInt32 h, SInt32 v) {
        // Mask and shift belong together for negative positions: -200 gives column -1 and fraction
        // 56, so column 0 gets the weight 56 / 256.
        const double fx = (h & 0xff) / 256.0, fy = (v & 0xff) / 256.0;
        const SInt32 c = h >> 8, r = v >> 8;
        return (1 - fx) * (1 - fy) * a(r, c) + fx * (1 - fy) * a(r, c + 1) +
               (1 - fx) * fy * a(r + 1, c) + fx * fy * a(r + 1, c + 1);
    };
    const double tol = kFull / 128.0 + 1;
    // The largest position, 511, lies in column 1 and still has column 2 as its right neighbour,
    // so each of these cells has four real pixels.
    for (SInt32 h : {0, 77, 256, 300, 511})
        for (SInt32 v : {0, 50, 200}) {
            const Fixed24InterpMatrix m = MakeInterpMatrix(h, v);
            EXPECT_NEAR(want(h, v), f.LinearInterpInsideAlpha(m), tol) << h << "," << v;
            EXPECT_EQ(kFull, opaque.LinearInterpInsideAlpha(m));
        }
    // Columns -1 and 2 both reach outside the three columns, so each cell here lacks at least one
    // neighbour.
    for (SInt32 h : {-200, -1, 600, 700})
        for (SInt32 v : {-100, 0, 200, 300}) {
            const Fixed24InterpMatrix m = MakeInterpMatrix(h, v);
            EXPECT_NEAR(want(h, v), f.LinearInterpEdgeAlpha(m), tol) << h << "," << v;
        }
}

} // namespace

// The reciprocal quotient is the exact one over the 32-bit range, also when
// the divisor changes between calls and for operands past 32 bits; the
// uncached form up to 52-bit numerators.
TEST(CachedDivisor, EqualsTheDivision) {
    // One object serves the whole test, so a reciprocal left over from the previous divisor would
    // show up as a wrong quotient.
    CachedDivisor cache;
    const UInt64 edges[] = {1,          2,           3,           7,          255,
                            256,        0xFFFF,      0x10000,     0x10001,    0xFFFFFF,
                            0x7FFFFFFF, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu};
    for (UInt64 d : edges)
        for (UInt64 n : edges) {
            // Multiples of d and their neighbours are where a rounded reciprocal is most easily
            // off by one. The largest product, 0xFFFFFFFF squared, still fits in 64 bits.
            for (UInt64 m : {n - 1, n, n + 1, n * d, n * d - 1, n * d + 1})
                EXPECT_EQ(m / d, cache.Divide(m, d)) << m << " / " << d;
        }
    std::mt19937_64 gen(5);
    for (int i = 0; i < 200000; ++i) {
        // The random shift spreads the operands over all magnitudes instead of mostly large ones.
        // d runs from 1 to 2^32, so it is never zero, and n stays below 2^33.
        const UInt64 d = 1 + (gen() >> (32 + gen() % 32)), n = gen() >> (31 + gen() % 33);
        ASSERT_EQ(n / d, cache.Divide(n, d)) << n << " / " << d;
    }
    for (int i = 0; i < 200000; ++i) {
        const UInt64 d = 1 + (gen() >> (32 + gen() % 32)), n = gen() >> (12 + gen() % 52);
        ASSERT_EQ(n / d, ReciprocalQuotient(n, d, 1.0 / double(d))) << n << " / " << d;
    }
    // Numerators at the top of the uncached range: the largest multiple of d up to 2^52 and the
    // value just below it, where the quotient changes.
    for (UInt64 d : edges)
        for (UInt64 n :
             {(UInt64(1) << 52) - 1, ((UInt64(1) << 52) / d) * d, ((UInt64(1) << 52) / d) * d - 1})
            EXPECT_EQ(n / d, ReciprocalQuotient(n, d, 1.0 / double(d))) << n << " / " << d;
}
