/*
 * Renders small synthetic images through hand-made distortion maps and compares the output with
 * values worked out from the pattern formula. The usual path is FillPattern for the source,
 * MakeMap for a grid of source positions, Render for one DistortionProcess run, then PatternPixel
 * again for each expected pixel. Tests that have to set a switch or query the process build it in
 * place instead. The processor count and the global test parameters are shared state, so they are
 * set before a process is built. LightMap arithmetic and the band limits of FilterProcess are
 * checked separately, without a map.
 */
#include "render/resampling/DistortionFilterResample.h"
#include "render/resampling/DistortionProcess.h"
#include "render/resampling/LightMap.h"
#include "render/chooser/PixelChooser.h"

#include "image/FilterUtil.h"
#include "jobs/LensFlareTestParms.h"

#include "PixelGrids.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace zkt;

namespace {

using pixtest::Channel;
using pixtest::kFull;

// A pattern with every channel varying and alpha below full here and there.
EnginePixel PatternPixel(SInt32 y, SInt32 x, bool opaque) {
    auto ch = [](int v) { return Channel(v % (kFull + 1)); };
    // At kFull = 255 the step is 31 and the factor runs from 0 to 4, so alpha lies between 255 and
    // 131 and never reaches 0.
    const int a = opaque ? kFull : kFull - ((x * 7 + y * 3) % 5) * (kFull / 8);
    // Colours are laid out for a 0 .. 255 scale and stretched to kFull, multiplying before
    // dividing to keep precision; the modulo wraps what goes over. At kFull = 255, y = 2, x = 7
    // gives 7 * 37 + 2 * 11 = 281 for the first colour, which wraps to 25.
    return EnginePixel(ch(a), ch((x * 37 + y * 11) * kFull / 255 % (kFull + 1)),
                       ch((x * 5 + y * 53) * kFull / 255 % (kFull + 1)),
                       ch((x * y * 3 + 17) * kFull / 255 % (kFull + 1)));
}

// Pixels depend on position alone, so a test can tell what any source pixel holds without reading
// the source back.
void FillPattern(const PixWorld& w, bool opaque) {
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x)
            pixtest::Put(w, y, x, PatternPixel(y, x, opaque));
}

// A map with one line and one column more than the destination, every line
// used, point (r, c) at f(r, c).
template <class F>
std::unique_ptr<FixedDistortionMap> MakeMap(SInt32 width, SInt32 height, FilterQuality q, F f,
                                            bool fields = false) {
    auto map = std::make_unique<FixedDistortionMap>(fields, width + 1, height + 1, false, false, q,
                                                    false, true);
    for (SInt32 r = 0; r <= height; ++r) {
        // Bounds are point indices and both ends count: points 0 .. width enclose pixels 0 ..
        // width - 1.
        map->SetLineBounds(r, 0, width);
        // f returns the vertical position first, then the horizontal one, both absolute in the
        // source and in 1/256 pixel.
        for (SInt32 c = 0; c <= width; ++c)
            *map->MapPoint(long(r), long(c)) = f(r, c);
    }
    return map;
}

bool SameImage(const PixWorld& a, const PixWorld& b) {
    // Compares just the pixels of each line, not any bytes between lines. The size is taken from
    // a, so b has to be at least as large.
    for (SInt32 y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.LineStart(y), b.LineStart(y), size_t(a.Width()) * sizeof(EnginePixel)))
            return false;
    return true;
}

// One render of src through the map into a fresh destination.
void Render(const PixWorld& src, const PixWorld& dst, FixedDistortionMap& map, FilterQuality q,
            bool resample, bool alphaOnly = false, Host* useHost = nullptr) {
    // The local host serves only when the caller passes none; a test that scripts or reads
    // progress calls keeps its own. Callers pass as q the quality their map was made with.
    TestHost host;
    FilterUtil sampler(src, 0, q, false);
    DistortionProcess process(useHost ? useHost : &host, dst, src, &map, &sampler, resample,
                              kPinNone, nullptr, 0, 0.0f, nullptr, alphaOnly);
    process.Process();
}

pixtest::Argb Transparent() {
    return {0, 0, 0, 0};
}

} // namespace

TEST(DistortionProcess, NearestSamplingOfShiftedMaps) {
    const SInt32 w = 11, h = 7;
    PixWorld src(w, h), dst(w, h);
    FillPattern(src, false);
    struct Shift {
        SInt32 dv, dh;
    } shifts[] = {{0, 0}, {256, 0}, {0, -512}, {127, 128}, {-129, 383}, {-300, -1000}};
    for (const Shift& s : shifts) {
        auto map = MakeMap(w, h, kFilterQualityNearest, [&](SInt32 r, SInt32 c) {
            return Fixed24Point{r * 256 + s.dv, c * 256 + s.dh};
        });
        Render(src, dst, *map, kFilterQualityNearest, false);
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x) {
                // Truncating division towards zero, as the sampler rounds.
                const SInt32 sy = (y * 256 + s.dv + 128) / 256, sx = (x * 256 + s.dh + 128) / 256;
                const bool inside = sy >= 0 && sy < h && sx >= 0 && sx < w;
                // dst is reused for every shift and the first one fills it with the pattern, so
                // the transparent pixels expected here have to be written by the process, not
                // merely skipped.
                EXPECT_EQ(pixtest::At(dst, y, x),
                          inside ? pixtest::Channels(PatternPixel(sy, sx, false)) : Transparent())
                    << s.dv << "," << s.dh << " at " << y << "," << x;
            }
    }
}

TEST(DistortionProcess, BilinearSamplingInsideAndAtTheLeftEdge) {
    const SInt32 w = 9, h = 6;
    PixWorld src(w, h), dst(w, h);
    FillPattern(src, false);
    struct Shift {
        SInt32 dv, dh;
    } shifts[] = {{0, 0}, {64, 192}, {200, 30}, {0, -128}};
    for (const Shift& s : shifts) {
        auto map = MakeMap(w, h, kFilterQualityBilinear, [&](SInt32 r, SInt32 c) {
            return Fixed24Point{r * 256 + s.dv, c * 256 + s.dh};
        });
        Render(src, dst, *map, kFilterQualityBilinear, false);
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x) {
                const SInt32 v = y * 256 + s.dv, hh = x * 256 + s.dh;
                // The shift floors and the mask gives the matching fraction, also for negative
                // positions: -128 splits into column -1 and fraction 128.
                const SInt32 top = v >> 8, left = hh >> 8, fy = v & 255, fx = hh & 255;
                // All four neighbours have to lie inside, even when a fraction is 0, so the last
                // line and column are not compared at rest either.
                if (top < 0 || left < 0 || top + 1 >= h || left + 1 >= w)
                    continue; // edges: the left-edge case below
                const int k = (fx * fy) >> 8;
                // The four weights total 256 whatever k was rounded to, which is why the sum below
                // is shifted by 8. For the shift {64, 192}, k = 192 * 64 >> 8 = 48 and the weights
                // are 48, 144, 16 and 48.
                const int wt[4] = {256 - fx - fy + k, fx - k, fy - k, k};
                const pixtest::Argb p[4] = {
                    pixtest::Channels(PatternPixel(top, left, false)),
                    pixtest::Channels(PatternPixel(top, left + 1, false)),
                    pixtest::Channels(PatternPixel(top + 1, left, false)),
                    pixtest::Channels(PatternPixel(top + 1, left + 1, false))};
                pixtest::Argb expect{};
                for (int ch = 0; ch < 4; ++ch) {
                    long sum = 0;
                    for (int i = 0; i < 4; ++i)
                        sum += long(wt[i]) * p[i][size_t(ch)];
                    expect[size_t(ch)] = int(sum >> 8);
                }
                EXPECT_EQ(pixtest::At(dst, y, x), expect)
                    << s.dv << "," << s.dh << " at " << y << "," << x;
            }
        if (s.dh == -128)
            for (SInt32 y = 0; y < h; ++y) {
                // Half a pixel left of column 0: its colour, half its alpha.
                pixtest::Argb expect = pixtest::Channels(PatternPixel(y, 0, false));
                // Column 0 and the empty column -1 weigh 128 each. Only alpha takes the loss; the
                // colour is not darkened by the missing neighbour.
                expect[0] /= 2;
                EXPECT_EQ(pixtest::At(dst, y, 0), expect) << y;
            }
    }
}

TEST(DistortionProcess, AreaResamplingOfIdentityAndShrink) {
    const SInt32 w = 8, h = 5;
    PixWorld src(w * 4, h * 4), same(w * 4, h * 4), small(w, h);
    auto identity = MakeMap(w * 4, h * 4, kFilterQualityBilinear, [](SInt32 r, SInt32 c) {
        return Fixed24Point{r * 256, c * 256};
    });
    // At rest every pixel, the edges' and the half-transparent ones too, is
    // the source's in both builds.
    for (bool opaque : {false, true}) {
        // The opaque pass comes last on purpose: it leaves src opaque, and the shrink below counts
        // on that both for its full alpha and for the pattern it averages.
        FillPattern(src, opaque);
        Render(src, same, *identity, kFilterQualityBilinear, true);
        EXPECT_TRUE(SameImage(src, same)) << opaque;
    }
    const bool deep = kFull > 255;
    // Allowed error for inner pixels, in channel units. The last line and column have a tolerance
    // of their own below; at kFull = 255 both are 1.
    const double step = deep ? 8.0 : 1.0;

    auto shrink = MakeMap(w, h, kFilterQualityBilinear, [](SInt32 r, SInt32 c) {
        return Fixed24Point{r * 4 * 256, c * 4 * 256};
    });
    Render(src, small, *shrink, kFilterQualityBilinear, true);
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x) {
            const pixtest::Argb got = pixtest::At(small, y, x);
            EXPECT_EQ(got[0], kFull);
            for (int ch = 1; ch < 4; ++ch) {
                double mean = 0;
                for (int i = 0; i < 4; ++i)
                    for (int j = 0; j < 4; ++j)
                        mean +=
                            pixtest::Channels(PatternPixel(y * 4 + i, x * 4 + j, true))[size_t(ch)];
                EXPECT_NEAR(got[size_t(ch)], mean / 16,
                            y == h - 1 || x == w - 1 ? (deep ? kFull / 255.0 + 1 : 1.0) : step)
                    << y << "," << x << " ch " << ch;
            }
        }
}

TEST(DistortionProcess, AreaFootprintsOutsideAndAlphaOnly) {
    const SInt32 w = 6, h = 4;
    PixWorld src(w, h), dst(w, h);
    FillPattern(src, false);
    auto away = MakeMap(w, h, kFilterQualityBilinear, [](SInt32 r, SInt32 c) {
        // Every point lies 100 lines above its place, so with 4 lines no footprint touches the
        // source.
        return Fixed24Point{r * 256 - 100 * 256, c * 256};
    });
    Render(src, dst, *away, kFilterQualityBilinear, true);
    for (SInt32 x = 0; x < w; ++x)
        EXPECT_EQ(pixtest::At(dst, 2, x), Transparent());
    Render(src, dst, *away, kFilterQualityBilinear, true, true);
    for (SInt32 x = 0; x < w; ++x) {
        pixtest::Argb expect = pixtest::Channels(PatternPixel(2, x, false));
        // With alphaOnly the map governs alpha alone. The colour stays that of the pixel's own
        // place, even though its footprint lies outside.
        expect[0] = 0;
        EXPECT_EQ(pixtest::At(dst, 2, x), expect);
    }
    // Nearest, alpha only: colour in place, alpha from one line down.
    auto down = MakeMap(w, h, kFilterQualityNearest, [](SInt32 r, SInt32 c) {
        return Fixed24Point{(r + 1) * 256, c * 256};
    });
    Render(src, dst, *down, kFilterQualityNearest, false, true);
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x) {
            pixtest::Argb expect = pixtest::Channels(PatternPixel(y, x, false));
            // The last line samples line h, just below the source, and so gets alpha 0 with its
            // colour intact.
            expect[0] = y + 1 < h ? pixtest::Channels(PatternPixel(y + 1, x, false))[0] : 0;
            EXPECT_EQ(pixtest::At(dst, y, x), expect) << y << "," << x;
        }
}

TEST(DistortionProcess, UnmappedPixelsComeFromTheSource) {
    const SInt32 w = 7, h = 5;
    PixWorld src(w, h), dst(w, h);
    FillPattern(src, false);
    // Its alpha of 1 never occurs in the pattern, where alpha stays at half of kFull or more, so
    // an untouched pixel cannot pass for a copied one.
    const EnginePixel marker(1, 2, 3, 4);
    // No line used: a copy of the source, or nothing with copying off.
    FixedDistortionMap empty(false, w + 1, h + 1, false, false, kFilterQualityNearest, false, true);
    pixtest::FillWorld(dst, marker);
    Render(src, dst, empty, kFilterQualityNearest, false);
    EXPECT_TRUE(SameImage(src, dst));
    {
        pixtest::FillWorld(dst, marker);
        TestHost host;
        FilterUtil sampler(src, 0, kFilterQualityNearest, false);
        DistortionProcess process(&host, dst, src, &empty, &sampler, false, kPinNone, nullptr, 0,
                                  0.0f, nullptr, false);
        // Has to be set before Process, and Render offers no way to do so, hence the process built
        // here by hand.
        process.SetUnusedCopySource(false);
        process.Process();
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x)
                EXPECT_EQ(pixtest::At(dst, y, x), pixtest::Channels(marker));
    }
    // A span of columns 2 .. 4 (pixels 2, 3) shifted; the rest copied.
    auto map = MakeMap(w, h, kFilterQualityNearest, [](SInt32 r, SInt32 c) {
        return Fixed24Point{r * 256, (c + 2) * 256};
    });
    // Narrows the full span that MakeMap set. Points outside it keep their shifted positions, but
    // those must have no effect.
    for (SInt32 r = 0; r <= h; ++r)
        map->SetLineBounds(r, 2, 4);
    pixtest::FillWorld(dst, marker);
    Render(src, dst, *map, kFilterQualityNearest, false);
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x)
            EXPECT_EQ(pixtest::At(dst, y, x),
                      pixtest::Channels(PatternPixel(y, x >= 2 && x < 4 ? x + 2 : x, false)))
                << y << "," << x;
}

TEST(DistortionProcess, FieldMapsAreCorrectedWithoutPinning) {
    const SInt32 w = 5, h = 4;
    PixWorld src(w, h), dst(w, h);
    FillPattern(src, false);
    // Frame lines: v is twice the field line until corrected.
    auto map = MakeMap(
        w, h, kFilterQualityNearest,
        [](SInt32 r, SInt32 c) {
            return Fixed24Point{2 * r * 256, c * 256};
        },
        true);
    Render(src, dst, *map, kFilterQualityNearest, false);
    EXPECT_TRUE(SameImage(src, dst));
}

TEST(DistortionProcess, AbortOnTheCallingThreadCancelsTheMap) {
    // One processor keeps the work on the calling thread, where lines run in order and the
    // scripted answers meet known lines.
    ScopedProcessorCount one(1);
    const SInt32 w = 4, h = 80;
    PixWorld src(w, h), dst(w, h);
    FillPattern(src, false);
    auto map = MakeMap(w, h, kFilterQualityNearest, [](SInt32 r, SInt32 c) {
        return Fixed24Point{r * 256, c * 256};
    });
    TestHost host;
    host.fProgressAnswers = {false, true}; // line 0 goes on, line 64 stops
    Render(src, dst, *map, kFilterQualityNearest, false, false, &host);
    // The stop is recorded on the map, so a caller can learn of it there after Process returns.
    EXPECT_TRUE(map->IsCanceled());
    ASSERT_EQ(host.fProgressCalls.size(), 2u);
    EXPECT_EQ(pixtest::At(dst, 63, 1), pixtest::Channels(PatternPixel(63, 1, false)));
    EXPECT_EQ(pixtest::At(dst, 64, 1), Transparent()); // left as it was: zero-filled
}

TEST(DistortionProcess, BandsGiveTheSameBytesAsOneBand) {
    const SInt32 w = 157, h = 123;
    PixWorld src(w, h);
    FillPattern(src, false);
    // A swirl-like map with fractional positions, partly outside the source.
    auto f = [&](SInt32 r, SInt32 c) {
        // dv reaches 14 * 23 = 322 and dh 15 * 19 = 285 in either direction, a little over one
        // pixel, so points near the border leave the source and the edge pinning has work to do.
        const SInt32 dv = ((c * 37) % 29 - 14) * 23, dh = ((r * 13) % 31 - 15) * 19;
        return Fixed24Point{r * 256 + dv, c * 256 + dh};
    };
    struct Kind {
        FilterQuality q;
        bool resample;
    } kinds[] = {{kFilterQualityNearest, false},
                 {kFilterQualityBilinear, false},
                 {kFilterQualityBilinear, true}};
    for (const Kind& k : kinds) {
        std::vector<std::unique_ptr<PixWorld>> out;
        for (int cpus : {1, 4}) {
            // Has to be in place before the process is built and stay until it has run.
            ScopedProcessorCount pin(cpus);
            out.push_back(std::make_unique<PixWorld>(w, h));
            // Each run gets a map of its own, since processing can leave marks on one, such as the
            // canceled state.
            auto map = MakeMap(w, h, k.q, f);
            TestHost host;
            FilterUtil sampler(src, 0, k.q, false);
            DistortionProcess process(&host, *out.back(), src, map.get(), &sampler, k.resample,
                                      kPinAllEdges, nullptr, 0, 0.3f, nullptr, false);
            // Guards the comparison: if the second run did not split its work, one band would
            // merely be compared with itself.
            EXPECT_EQ(process.DoingMP(), cpus > 1);
            process.Process();
        }
        EXPECT_TRUE(SameImage(*out[0], *out[1])) << int(k.q) << " " << k.resample;
    }
}

TEST(LightMap, BoxesSymmetryAndChooser) {
    LightMap two(2, 2);
    ASSERT_TRUE(two.IsValid());
    const SInt32 corners[4] = {10, 20, 30, 41};
    std::memcpy(two.LineStart(0), corners, sizeof(corners));
    two.ConvertToPixelBoxes();
    // Only the first value has a right, a lower and a diagonal neighbour: 101 >> 2 = 25. Values in
    // the last column or line stay as they are.
    EXPECT_EQ(two.LineStart(0)[0], (10 + 20 + 30 + 41) >> 2);
    EXPECT_EQ(two.LineStart(0)[1], 20);
    EXPECT_EQ(two.LineStart(1)[0], 30);
    EXPECT_EQ(two.LineStart(1)[1], 41);

    struct Case {
        long split;
        std::vector<SInt32> line0;
    } cases[] = {{-1, {4, 6, -1}}, {5, {6, -1, -9}}};
    for (const Case& c : cases) {
        LightMap m(3, 2);
        // The -9 shows the rounding: (8 - 9) >> 1 is -1, where a division would give 0. It also
        // shows that old values are used: with split -1 the last one is (-9 + 8) >> 1 = -1, while
        // the new 6 in place of 8 would give -2.
        const SInt32 v[6] = {4, 8, -9, 1, 2, 3};
        std::memcpy(m.LineStart(0), v, sizeof(v));
        m.CorrectTLBRSymmetry(c.split);
        // split -1: right to left, value[j] = (v[j] + v[j-1]) >> 1 from old values;
        // split 5: left to right, value[j] = (v[j] + v[j+1]) >> 1.
        EXPECT_EQ(std::vector<SInt32>(m.LineStart(0), m.LineStart(0) + 3), c.line0) << c.split;
        EXPECT_EQ(std::vector<SInt32>(m.LineStart(1), m.LineStart(1) + 3),
                  (std::vector<SInt32>{1, 2, 3})); // the last line is left alone
    }

    LightMap lit(4, 1);
    const SInt32 v[4] = {1000, 1000, -1000, 1000};
    std::memcpy(lit.LineStart(0), v, sizeof(v));
    const SInt32 blends[4] = {0, 512, 256, 1024};
    // Weights are out of 1024: 1000 * 512 / 1024 = 500 and -1000 * 256 / 1024 = -250. Column 0
    // lies before the range, or its weight 0 would have cleared it; column 3 has full weight and
    // stays 1000 either way.
    lit.ApplyPixelChooser(0, blends, 1, 3);
    EXPECT_EQ(std::vector<SInt32>(lit.LineStart(0), lit.LineStart(0) + 4),
              (std::vector<SInt32>{1000, 500, -250, 1000}));
}

namespace {

// Only counts its bands.
class GroupedProcess : public FilterProcess {
public:
    // The 3 handed to the base is the first line of the range, so band 0 has to start there and
    // not at 0.
    GroupedProcess(Host* host, long maxGroups, long lineCount)
        : FilterProcess(host, maxGroups, lineCount, 3) {}
    void Process() override {}
    SInt32 Bands() const { return GetNumSequences(); }
    SInt32 First() const { return GetFirstLine(0); }
};

} // namespace

TEST(FilterProcess, GroupedFormsObeyTheBandLimit) {
    struct Case {
        int cpus;
        SInt32 testLimit;
        long maxGroups;
        SInt32 bands;
    } cases[] = {
        {4, 0, 0, 8},                 // twice the processors with a queue
        {4, 0, 40, 8},                // any request is cut to the limit
        {4, 0, 5, 5},  {4, 3, 0, 3},  // the test switch sets the limit
        {4, 3, 7, 3},  {1, 0, 0, 1},  // without a queue one band
        {1, 0, 2, 2},  {4, 0, -1, 8}, // compared unsigned: a negative is cut
    };
    for (const Case& c : cases) {
        ScopedProcessorCount pin(c.cpus);
        // This switch is global and read while the process is built, so it is set just before and
        // cleared right after, to keep it from reaching other tests.
        gLensFlareTestParms[2] = c.testLimit;
        TestHost host;
        GroupedProcess p(&host, c.maxGroups, 400);
        gLensFlareTestParms[2] = 0;
        EXPECT_EQ(p.Bands(), c.bands) << c.cpus << " " << c.testLimit << " " << c.maxGroups;
        EXPECT_EQ(p.First(), 3);
        EXPECT_TRUE(p.Valid());
        EXPECT_EQ(p.GetSrcPixWorld(), nullptr);
    }
}

TEST(DistortionProcess, ChoosersAttenuateTheMap) {
    const SInt32 w = 9, h = 6;
    PixWorld src(w, h), plain(w, h), dst(w, h);
    FillPattern(src, false);
    // One line down and two columns right. This leaves transparent edges in the shifted image, so
    // it cannot be mistaken for the source.
    auto shifted = [](SInt32 r, SInt32 c) { return Fixed24Point{r * 256 + 256, c * 256 + 512}; };
    auto reference = MakeMap(w, h, kFilterQualityNearest, shifted);
    Render(src, plain, *reference, kFilterQualityNearest, false);
    struct Case {
        long mode;
        bool distorted;
    } cases[] = {{PcParms::kChooseAll, true}, {PcParms::kChooseNone, false}};
    for (const Case& k : cases) {
        PcParms parms;
        parms.mode = k.mode;
        PixelChooser chooser(0, parms, src, nullptr, 100.0f, nullptr);
        // The chooser works on the map's points, so each mode starts from a fresh map.
        auto map = MakeMap(w, h, kFilterQualityNearest, shifted);
        TestHost host;
        FilterUtil sampler(src, 0, kFilterQualityNearest, false);
        DistortionProcess process(&host, dst, src, map.get(), &sampler, false, kPinNone, &chooser,
                                  0.0f, nullptr, false);
        EXPECT_EQ(process.GetNumPixelChoosers(), 1);
        process.Process();
        // Choosing nothing pulls every point back to where it started.
        EXPECT_TRUE(SameImage(dst, k.distorted ? plain : src)) << k.mode;
    }
}
