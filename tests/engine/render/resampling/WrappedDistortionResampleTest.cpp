/*
 * Tests resamplers that average the source under the four corners of each destination pixel, in
 * 24.8 coordinates, where a footprint may wrap round the edges of the picture. The first tests
 * check the shared geometry: how a box or corner set is classed against the crop, and how thin
 * spans are widened. The later ones feed rows of corner points to ResampleLine and compare with
 * MeanOver, an exact mean over boxes in double. The last one splits the rows among threads and
 * compares bytes with a run in one band.
 */
#include "render/resampling/WrappedDistortionResample.h"

#include "jobs/BankQueue.h"

#include "AreaMeans.h"
#include "FixedPoints.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

using namespace zkt;
using areatest::Mean;
using fixtest::Pt;

namespace {

constexpr SInt32 P = 256; // one pixel in 24.8

// Sets just the right and bottom edges. The left and top keep what FloatRect starts with, which
// the expected values below take to be zero.
FloatRect Crop(float w, float h) {
    FloatRect r;
    r.right = w;
    r.bottom = h;
    return r;
}

// The edges may lie outside the image; MeanOver then treats the missing part as transparent.
struct Box {
    double left, right, top, bottom; // pixels
};

// The exact mean over several boxes together, each pixel weighted by the
// part of it they cover, colours by alpha as well.
Mean MeanOver(const PixWorld& w, std::initializer_list<Box> boxes) {
    double area = 0, a = 0, r = 0, g = 0, b = 0;
    for (const Box& box : boxes) {
        // The whole box counts, even the part off the image. A box over rows -1 to 4 has five rows
        // of area but four of pixels, so an opaque image would give 0.8 of full alpha.
        area += (box.right - box.left) * (box.bottom - box.top);
        for (SInt32 y = 0; y < w.Height(); ++y) {
            const double cy = std::min(box.bottom, y + 1.0) - std::max(box.top, double(y));
            // The overlap in rows is tested in the loop condition, so a row that the box does not
            // touch costs no column steps.
            for (SInt32 x = 0; cy > 0 && x < w.Width(); ++x) {
                const double cx = std::min(box.right, x + 1.0) - std::max(box.left, double(x));
                if (cx <= 0)
                    continue;
                const EnginePixel p = w.LineStart(y)[x];
                const double wa = cx * cy * p.alpha;
                a += wa;
                r += wa * p.red;
                g += wa * p.green;
                b += wa * p.blue;
            }
        }
    }
    Mean m;
    // Without any alpha there is no colour to average, and the division would be by zero. The mean
    // is then returned as it was constructed.
    if (a > 0) {
        m.alpha = a / area;
        m.red = r / a;
        m.green = g / a;
        m.blue = b / a;
    }
    return m;
}

TEST(CurvyZSpaceResample, ClassesByValidityTest) {
    PixWorld src(16, 8), dst(4, 4);
    TestHost host;
    // Test 0 accepts everything, 1 rejects everything, 2 looks at rows alone and 3 at both axes.
    // The limits are exact: a right edge of 0 still touches the 16 x 8 crop and -1 does not, while
    // a right edge of 16 * P is already partly outside.
    const struct {
        UInt8 test;
        SInt32 left, right, top, bottom;
        PointsInSource box;
    } cases[] = {
        {0, -9 * P, -5 * P, -9 * P, -5 * P, kInsideSource},
        {1, 2 * P, 3 * P, 2 * P, 3 * P, kOutsideSource},
        {2, -9 * P, -5 * P, 2 * P, 3 * P, kInsideSource}, // columns are not tested
        {2, 2 * P, 3 * P, -3 * P, -1, kOutsideSource},    // wholly above
        {2, 2 * P, 3 * P, 7 * P, 8 * P, kPartlyInSource}, // bottom on the crop edge
        {3, 2 * P, 3 * P, 2 * P, 3 * P, kInsideSource},
        {3, 15 * P, 16 * P, 2 * P, 3 * P, kPartlyInSource}, // right on the crop edge
        {3, 16 * P, 17 * P, 2 * P, 3 * P, kOutsideSource},
        {3, -P, 0, 2 * P, 3 * P, kPartlyInSource},
        {3, -P, -1, 2 * P, 3 * P, kOutsideSource},
    };
    for (const auto& c : cases) {
        CurvyZSpaceResample r(&host, src, Crop(16, 8), 0, c.test, &dst);
        EXPECT_EQ(r.ComputePointsInSource(c.left, c.right, c.top, c.bottom), c.box)
            << int(c.test) << " " << c.left << " " << c.top;
    }
    // Corner counts: four inside, some, none; test 2 counts rows only.
    const struct {
        UInt8 test;
        Fixed24Point p[4];
        PointsInSource quad;
    } quads[] = {
        {3, {Pt(P, P), Pt(15 * P, P), Pt(P, 7 * P), Pt(15 * P, 7 * P)}, kInsideSource},
        {3, {Pt(P, P), Pt(16 * P, P), Pt(P, 7 * P), Pt(16 * P, 7 * P)}, kPartlyInSource},
        {3, {Pt(-P, P), Pt(16 * P, P), Pt(-P, 7 * P), Pt(17 * P, 7 * P)}, kOutsideSource},
        {2, {Pt(-P, P), Pt(16 * P, P), Pt(-P, 7 * P), Pt(17 * P, 7 * P)}, kInsideSource},
        {2, {Pt(P, -P), Pt(P, P), Pt(P, 8 * P), Pt(P, 7 * P)}, kPartlyInSource},
        {0, {Pt(-P, -P), Pt(-P, -P), Pt(-P, -P), Pt(-P, -P)}, kInsideSource},
        {1, {Pt(P, P), Pt(P, P), Pt(P, P), Pt(P, P)}, kOutsideSource},
    };
    for (const auto& q : quads) {
        CurvyZSpaceResample r(&host, src, Crop(16, 8), 0, q.test, &dst);
        // Only the corners are counted, not the area between them. The third quad reaches from
        // left of the crop to right of it, yet no corner is inside and test 3 calls it outside.
        // Under test 2 the same points count as inside, since their rows are.
        EXPECT_EQ(r.QuadEdgeCoverage(q.p[0], q.p[1], q.p[2], q.p[3]), q.quad) << int(q.test);
    }
}

TEST(CurvyZSpaceResample, AdjustSpansWidensAndKeepsColumnsInside) {
    PixWorld src(16, 8), dst(4, 4);
    TestHost host;
    // Spans under 256, one pixel, grow by d on both sides. A zero width at 50 becomes 256 wide
    // from -78. Test 0 leaves it there and marks it partly inside, whereas test 3 moves it to 0.
    // At the right, test 3 moves a span so that it ends at 16 * P - 1, the last position inside.
    const struct {
        UInt8 test;
        SInt32 left, width, top, height;
        SInt32 wantLeft, wantWidth, wantTop, wantHeight;
        PointsInSource want;
    } cases[] = {
        // Zero spans become 256 around their middle: d = 128.
        {0, 4 * P, 0, 4 * P, 0, 4 * P - 128, 256, 4 * P - 128, 256, kInsideSource},
        // 255 becomes 257 (d = 1); 256 is left alone.
        {0, 4 * P, 255, 4 * P, 256, 4 * P - 1, 257, 4 * P, 256, kInsideSource},
        // Test 0 marks a span that leaves the crop, and does not move it.
        {0, 50, 0, 4 * P, 0, -78, 256, 4 * P - 128, 256, kPartlyInSource},
        {0, 4 * P, 0, 8 * P - 100, 0, 4 * P - 128, 256, 8 * P - 228, 256, kPartlyInSource},
        // Other tests move columns into the source, class untouched...
        {3, 50, 0, 4 * P, 0, 0, 256, 4 * P - 128, 256, kInsideSource},
        {3, 16 * P - 10, 0, 4 * P, 0, 16 * P - 1 - 256, 256, 4 * P - 128, 256, kInsideSource},
        // ...but rows as test 0 does.
        {3, 4 * P, 0, 20, 0, 4 * P - 128, 256, -108, 256, kPartlyInSource},
    };
    for (const auto& c : cases) {
        CurvyZSpaceResample r(&host, src, Crop(16, 8), 0, c.test, &dst);
        SInt32 left = c.left, top = c.top, right = c.left + c.width, bottom = c.top + c.height;
        UInt32 width = UInt32(c.width), height = UInt32(c.height);
        // The class goes in as inside, so a result of partly inside can come only from the call.
        PointsInSource cls = kInsideSource;
        r.AdjustSpans(&left, &width, &top, &height, &right, &bottom, &cls);
        EXPECT_EQ(left, c.wantLeft) << c.left;
        EXPECT_EQ(SInt32(width), c.wantWidth) << c.left;
        // The right edge must follow the left edge and the width through both widening and moving,
        // or later steps would see a box that contradicts itself.
        EXPECT_EQ(right, c.wantLeft + c.wantWidth) << c.left;
        EXPECT_EQ(top, c.wantTop) << c.top;
        EXPECT_EQ(SInt32(height), c.wantHeight) << c.top;
        EXPECT_EQ(bottom, c.wantTop + c.wantHeight) << c.top;
        EXPECT_EQ(cls, c.want) << c.left << " " << c.top;
    }
}

// One destination pixel per case from the four corners, over a 40 x 40
// random source with the whole picture as crop.
TEST(WrappedDistortionResample, SamplerChoiceByFootprintAndWrapMode) {
    PixWorld src(40, 40), dst(1, 1);
    areatest::RandomImage(src, 17);
    TestHost host;
    // Stands for whatever the pixel held before the call, so a sampler that writes nothing can be
    // told from one that writes transparency.
    const EnginePixel marker(1, 2, 3, 4);
    // Corner order top left, top right, bottom left, bottom right.
    struct Case {
        // Cases with neither unchanged nor transparent set expect the mean over their boxes, and
        // edge picks the tolerance for it.
        const char* name;
        UInt8 wrap, test;
        Fixed24Point p[4];
        bool unchanged, transparent, edge;
        std::vector<Box> boxes;
    };
    // The left corners lie at column 32 and the right ones at 8. Read directly the footprint is
    // the 24 columns between; read across the seam of a picture 40 wide it is 8 columns at either
    // end, 16 together.
    const Fixed24Point hSeam[4] = {Pt(32 * P, 2 * P), Pt(8 * P, 2 * P), Pt(32 * P, 4 * P),
                                   Pt(8 * P, 4 * P)};
    const Fixed24Point vSeam[4] = {Pt(2 * P, 36 * P), Pt(4 * P, 36 * P), Pt(2 * P, 4 * P),
                                   Pt(4 * P, 4 * P)};
    // Crossing both seams splits the footprint into four patches of 4 x 4 pixels, one in each
    // corner of the picture.
    const Fixed24Point both[4] = {Pt(36 * P, 36 * P), Pt(4 * P, 36 * P), Pt(36 * P, 4 * P),
                                  Pt(4 * P, 4 * P)};
    // An ordinary footprint of one pixel, shifted by 64/256, so it takes three quarters of column
    // 5 and a quarter of column 6.
    const Fixed24Point one[4] = {Pt(5 * P + 64, 6 * P), Pt(6 * P + 64, 6 * P),
                                 Pt(5 * P + 64, 7 * P), Pt(6 * P + 64, 7 * P)};
    // Built-in arrays cannot be assigned, so the corners are copied one by one into the case.
    auto copy = [](const Fixed24Point(&a)[4], Case& c) { std::copy(a, a + 4, c.p); };
    std::vector<Case> cases;
    auto add = [&](const char* name, UInt8 wrap, UInt8 test, const Fixed24Point(&p)[4],
                   std::vector<Box> boxes, bool unchanged = false, bool transparent = false,
                   bool edge = false) {
        Case c{name, wrap, test, {}, unchanged, transparent, edge, std::move(boxes)};
        copy(p, c);
        cases.push_back(c);
    };
    // Small footprints are averaged in every mode, 2 included.
    for (UInt8 wrap : {0, 1, 2, 3})
        add("small", wrap, 3, one, {{5.25, 6.25, 6, 7}});
    add("small, no test", 2, 0, one, {{5.25, 6.25, 6, 7}});
    // A seam-straddling footprint: the box between under mode 0, the two
    // edge strips under modes 1 and 3, nothing under mode 2.
    add("h seam, flat", 0, 3, hSeam, {{8, 32, 2, 4}});
    add("h seam, wrap", 1, 3, hSeam, {{32, 40, 2, 4}, {0, 8, 2, 4}}, false, false, true);
    add("h seam, tiled", 3, 3, hSeam, {{32, 40, 2, 4}, {0, 8, 2, 4}}, false, false, true);
    add("h seam, no test", 1, 0, hSeam, {{32, 40, 2, 4}, {0, 8, 2, 4}}, false, false, true);
    add("h seam, mode 2", 2, 3, hSeam, {}, true);
    // Mode 3 across the top-bottom seam, and across both.
    add("v seam, tiled", 3, 0, vSeam, {{2, 4, 36, 40}, {2, 4, 0, 4}}, false, false, true);
    add("v seam, wrap", 1, 0, vSeam, {{2, 4, 4, 36}});
    add("both seams", 3, 0, both, {{36, 40, 36, 40}, {36, 40, 0, 4}, {0, 4, 36, 40}, {0, 4, 0, 4}},
        false, false, true);
    // Mode 3 leaves a partly inside large footprint as it is.
    {
        // The top corners lie one row above the crop, so two of the four are outside. Mode 1 still
        // averages this footprint, and the missing row thins its alpha by a fifth.
        const Fixed24Point partly[4] = {Pt(32 * P, -P), Pt(8 * P, -P), Pt(32 * P, 4 * P),
                                        Pt(8 * P, 4 * P)};
        add("tiled, partly", 3, 3, partly, {}, true);
        add("wrap, partly", 1, 3, partly, {{32, 40, -1, 4}, {0, 8, -1, 4}}, false, false, true);
    }
    // Outside the crop: transparent.
    {
        const Fixed24Point out[4] = {Pt(-9 * P, P), Pt(-8 * P, P), Pt(-9 * P, 2 * P),
                                     Pt(-8 * P, 2 * P)};
        add("outside", 0, 3, out, {}, false, true);
    }
    for (const Case& c : cases) {
        WrappedDistortionResample r(&host, src, Crop(40, 40), c.wrap, c.test, dst, false);
        // The first array holds the corners along the top of the destination row and the second
        // those along its bottom. A row of n pixels therefore needs n + 1 points in each, here two
        // for one pixel.
        const Fixed24Point line[2] = {c.p[0], c.p[1]}, next[2] = {c.p[2], c.p[3]};
        EnginePixel out = marker;
        r.ResampleLine(0, 0, 1, line, next, &out);
        if (c.unchanged) {
            EXPECT_TRUE(areatest::Near(out, marker, 0)) << c.name;
        } else if (c.transparent) {
            EXPECT_TRUE(areatest::Near(out, EnginePixel(0, 0, 0, 0), 0)) << c.name;
        } else {
            // MeanOver takes an initializer list, which cannot be built from a vector, so the box
            // counts that occur, 1, 2 and 4, are spelled out. A case with any other count would
            // compare with an empty mean.
            std::initializer_list<Box> none{};
            Mean m = c.boxes.size() == 1   ? MeanOver(src, {c.boxes[0]})
                     : c.boxes.size() == 2 ? MeanOver(src, {c.boxes[0], c.boxes[1]})
                     : c.boxes.size() == 4
                         ? MeanOver(src, {c.boxes[0], c.boxes[1], c.boxes[2], c.boxes[3]})
                         : MeanOver(src, none);
            // Strips at a seam end on the last column or row of the source and are held to the
            // edge tolerances; the other footprints use the inside ones.
            const double ta = c.edge ? areatest::kEdgeTolA : areatest::kInsideTolA;
            const double tc = c.edge ? areatest::kEdgeTolC : areatest::kInsideTolC;
            EXPECT_TRUE(areatest::Near(out, m, ta, tc))
                << c.name << ": " << out.alpha << " " << out.red << " vs " << m.alpha << " "
                << m.red;
        }
    }
}

TEST(WrappedDistortionResample, IdentityMapGivesTheSource) {
    // The source has a column and a row more than the map reaches, so every
    // footprint lies inside the crop.
    const SInt32 w = 23, h = 11;
    PixWorld src(w + 1, h + 1), dst(w, h);
    areatest::RandomImage(src, 5);
    TestHost host;
    // Test 1 is left out because it classes every footprint as outside, which would give
    // transparency instead of the source.
    for (UInt8 test : {0, 2, 3}) {
        WrappedDistortionResample r(&host, src, Crop(w + 1, h + 1), 1, test, dst, false);
        std::vector<Fixed24Point> a(size_t(w) + 1), b(size_t(w) + 1);
        for (SInt32 y = 0; y < h; ++y) {
            // The loop runs to x == w inclusive, since the last pixel needs its right-hand corners
            // as well.
            for (SInt32 x = 0; x <= w; ++x) {
                a[size_t(x)] = Pt(x * P, y * P);
                b[size_t(x)] = Pt(x * P, (y + 1) * P);
            }
            r.ResampleLine(0, 0, 0, a.data(), b.data(), dst.LineStart(y)); // nothing
            r.ResampleLine(0, 0, size_t(w), a.data(), b.data(), dst.LineStart(y));
            for (SInt32 x = 0; x < w; ++x) {
                const Mean m = MeanOver(src, {{double(x), x + 1.0, double(y), y + 1.0}});
                const EnginePixel d = dst.LineStart(y)[x];
                // Colour weighted by a faint alpha keeps few bits.
                const double tc =
                    m.alpha < zkt::kEngineChannelMax / 64 ? 1e9 : areatest::kInsideTolC;
                // A tolerance of 1e9 is beyond any channel value, so for a faint pixel the
                // comparison rests on alpha alone.
                EXPECT_TRUE(areatest::Near(d, m, areatest::kInsideTolA, tc))
                    << int(test) << " " << y << " " << x << ": " << d.alpha << " " << d.red
                    << " vs " << m.alpha << " " << m.red;
            }
        }
    }
}

// Bands of lines on worker threads, each with its own copy of the
// resampler, give the bytes of one band.
TEST(WrappedDistortionResample, BandsGiveTheSameBytesAsOneBand) {
    const SInt32 w = 97, h = 61;
    PixWorld src(w, h);
    areatest::RandomImage(src, 9);
    // Columns advance by three source pixels per destination pixel, modulo w + 9 = 106. In row 0
    // they go from 105 at c = 35 to 2 at c = 36, and that footprint straddles the seam. The small
    // offsets depend on r and c alone, so both runs see the same map.
    auto point = [&](SInt32 r, SInt32 c) {
        // A wrap-around swirl: some footprints straddle the seam.
        const SInt32 hh = ((c * 3 + r * 7) % (w + 9)) * P + ((r * 13) % 31 - 15) * 19;
        return Pt(hh, r * P + ((c * 37) % 29 - 14) * 23);
    };
    // One row more than the image has, because row y uses map rows y and y + 1 as its top and
    // bottom corners.
    std::vector<std::vector<Fixed24Point>> map(size_t(h) + 1);
    for (SInt32 r = 0; r <= h; ++r)
        for (SInt32 c = 0; c <= w; ++c)
            map[size_t(r)].push_back(point(r, c));
    for (UInt8 wrap : {0, 1, 3}) {
        std::vector<std::unique_ptr<PixWorld>> out;
        for (int cpus : {1, 4}) {
            ScopedProcessorCount pin(cpus);
            // Read while the count is pinned, so the first run uses one band and the second four.
            const SInt32 bands = CountProcessors();
            out.push_back(std::make_unique<PixWorld>(w, h));
            TestHost host;
            const WrappedDistortionResample first(&host, src, Crop(float(w), float(h)), wrap, 3,
                                                  *out.back(), false);
            std::vector<std::thread> threads;
            for (SInt32 b = 0; b < bands; ++b)
                threads.emplace_back([&, b] {
                    // The copy is made inside the thread, so the threads do no more than read the
                    // shared original, and whatever a line changes in a resampler stays private to
                    // its band.
                    WrappedDistortionResample r(first);
                    // Multiplying before dividing makes neighbouring bands meet without gap or
                    // overlap. With 61 rows and four bands they start at 0, 15, 30 and 45, and the
                    // last takes 16 rows.
                    for (SInt32 y = b * h / bands; y < (b + 1) * h / bands; ++y)
                        r.ResampleLine(0, 0, size_t(w), map[size_t(y)].data(),
                                       map[size_t(y) + 1].data(), out.back()->LineStart(y));
                });
            // The threads hold references to the resampler, the map and the output list. They must
            // finish before this pass ends and destroys the resampler and host, and before the
            // next image is pushed onto the list.
            for (auto& t : threads)
                t.join();
        }
        for (SInt32 y = 0; y < h; ++y)
            EXPECT_EQ(std::memcmp(out[0]->LineStart(y), out[1]->LineStart(y),
                                  size_t(w) * sizeof(EnginePixel)),
                      0)
                << int(wrap) << " " << y;
    }
}

} // namespace
