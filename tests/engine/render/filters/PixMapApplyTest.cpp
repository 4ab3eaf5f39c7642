/*
 * Checks pixel blending, sharpening and thresholding of small 5 by 3 images against a second,
 * plain integer model written in the tests. Seeded patterns are copied into engine images of
 * either row order, the engine runs in place on the destination, and the result is read back and
 * compared with the model, mostly for exact equality. The model works in the build's own channel
 * scale, so the same tests serve 8-bit and 16-bit builds. The source, layer and junk patterns are
 * shared constants, and tests that need special pixels edit their own copies.
 */
#include "image/PixWorld.h"
#include "render/chooser/PixelChooser.h"
#include "render/filters/PixMapApply.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

using namespace zkt;

namespace {

using CV = EngineChannel;
using Argb = std::array<long, 4>;
using Image = std::vector<std::vector<Argb>>;

#if ZKT_IS_16BIT
// F is the full channel value and W the full weight, with W equal to 1 << WS so that a weighted
// product can be shifted back. They coincide in 16 bits but differ by one in 8 bits (255 and 256),
// so swapping one for the other shows up only in the 8-bit build.
constexpr long F = 0x8000, W = 0x8000;
constexpr int WS = 15;
#else
constexpr long F = 255, W = 256;
constexpr int WS = 8;
#endif

constexpr SInt32 kW = 5, kH = 3;

EnginePixel Px(const Argb& c) {
    return EnginePixel(CV(c[0]), CV(c[1]), CV(c[2]), CV(c[3]));
}
Argb Ch(const EnginePixel& p) {
    return {p.alpha, p.red, p.green, p.blue};
}
// Passes a value through the channel type, so the model narrows its result just as storing it in a
// pixel would.
long Store(long v) {
    return long(CV(v));
}

Image Pattern(unsigned seed) {
    Image img(kH, std::vector<Argb>(kW));
    for (auto& row : img)
        for (Argb& p : row)
            for (long& c : p) {
                // A fixed seed gives the same image on each run, and unsigned overflow wraps by
                // definition. The shift by 8 drops the low bits, which repeat quickly in such a
                // generator, and the modulus F + 1 lets full scale itself occur.
                seed = seed * 1103515245u + 12345u;
                c = long((seed >> 8) % (F + 1));
            }
    // Forces one opaque pixel with a full, a zero and a half channel, so the extremes are covered
    // whatever the seed produces.
    img[0][0] = {F, F, 0, F / 2};
    return img;
}

// An image in the build's depth, bottom-up (owned) or top-down (over
// memory the holder keeps).
struct World {
    // Declared before w so that it is destroyed after it: a top-down PixWorld points into this
    // buffer. For a bottom-up image it stays empty.
    std::vector<EnginePixel> memory;
    std::unique_ptr<PixWorld> w;
    World(const Image& img, bool topDown) {
        if (topDown) {
            // The buffer must have its final size before data() is taken, and must not be resized
            // afterwards, or w would be left with a dangling pointer.
            memory.resize(size_t(kW * kH));
            w.reset(new PixWorld(kW, kH, SInt32(kW * sizeof(EnginePixel)), memory.data()));
        } else {
            w.reset(new PixWorld(kW, kH));
        }
        Set(img);
    }
    // Const because only the pixels behind w change, which lets tests declare a World const and
    // still have the engine write to it. Rows are reached through LineStart, so y means the same
    // image row in both memory layouts.
    void Set(const Image& img) const {
        for (SInt32 y = 0; y < kH; ++y)
            for (SInt32 x = 0; x < kW; ++x)
                w->LineStart(y)[x] = Px(img[y][x]);
    }
    Image Get() const {
        Image img(kH, std::vector<Argb>(kW));
        for (SInt32 y = 0; y < kH; ++y)
            for (SInt32 x = 0; x < kW; ++x)
                img[y][x] = Ch(w->LineStart(y)[x]);
        return img;
    }
    operator const PixWorld&() const { return *w; }
};

// The modes the image tests blend, from the mode table.
Argb Blend(int mode, const Argb& top, const Argb& base) {
    // The weights add up to 256. Lighter compares these sums and takes one whole pixel, alpha
    // included; the base wins only when strictly greater, so a tie keeps the top pixel.
    auto sum = [](const Argb& p) { return 77 * p[1] + 150 * p[2] + 29 * p[3]; };
    if (mode == ePixelApplyLighter)
        return sum(base) > sum(top) ? base : top;
    // Starting from top keeps its alpha and also covers Normal, which matches no case in the loop
    // and so returns top unchanged.
    Argb r = top;
    for (int c = 1; c < 4; ++c) {
        const long t = top[c], b = base[c];
        if (mode == ePixelApplyMultiply)
            r[c] = t == F ? b : (t * b) >> (ZKT_IS_16BIT ? 15 : 8);
        else if (mode == ePixelApplyDifference)
            r[c] = t > b ? t - b : b - t;
    }
    return r;
}
// a's colour from b toward it by w.
Argb Toward(Argb a, const Argb& b, long w) {
    // Weight W returns a and weight 0 returns b's colour, while alpha stays a's throughout. The
    // shift rounds down for negative differences too: a = 0, b = 255, w = 128 in 8 bits gives 255
    // - 128 = 127.
    for (int c = 1; c < 4; ++c)
        a[c] = Store(b[c] + (((a[c] - b[c]) * w) >> WS));
    return a;
}
long ThresholdChannel(long x, long y, long c) {
    // Pulls x toward y by c and snaps to y when they are no more than c apart. With y = 100 and c
    // = 5, 150 becomes 145, 90 becomes 95 and 103 becomes 100.
    return x > y + c ? x - c : x < y - c ? x + c : y;
}
Argb Sharpened(const Argb& s, const Argb& blurred, long amount, long threshold) {
    // Brings amount to a scale where 256 means one times the difference; full amount gives k =
    // 768, a gain of three, in both depths.
    const long k = ZKT_IS_16BIT ? (3 * amount) >> 7 : 3 * amount;
    Argb r;
    for (int c = 0; c < 4; ++c) {
        // This is 256 times s plus the amplified difference from the blurred pixel. In 8 bits with
        // amount 128, k is 384, so s = 100 and blurred = 80 give 64000 - 30720 = 33280, which
        // shifts down to 130. Clamping comes before the threshold, and a threshold of 10 then
        // leaves 120. Alpha is treated like the colours.
        const long x = s[c] * (k + 256) - blurred[c] * k;
        const long v = x >= (F << 8) ? F : x <= 0 ? 0 : x >> 8;
        r[c] = ThresholdChannel(v, s[c], threshold); // the limit of full scale never binds
    }
    return r;
}

const Image kSource = Pattern(1), kLayer = Pattern(2), kJunk = Pattern(3);

// What image apply leaves in the destination, from the algorithm's words.
// The three-image form starts from the layer image as the two-image form
// starts from the destination's content.
Image Expected(int mode, long opacity, long mix, bool screenAlpha) {
    // The order of the branches matters: zero mix wins over everything, opacity 0 has already
    // turned any mode into Normal, and Normal ignores opacity from there on.
    Image out(kH, std::vector<Argb>(kW));
    if (opacity == 0)
        mode = ePixelApplyNormal;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const Argb &s = kSource[y][x], &l = kLayer[y][x];
            Argb& d = out[y][x];
            if (mix == 0) {
                d = s;
            } else if (mode == ePixelApplyNormal && mix == W && !screenAlpha) {
                d = l;
            } else if (mode == ePixelApplyReverseSubtract) {
                // Here the layer plays the blurred image, mix is the sharpening amount, and
                // lowering the opacity raises the threshold: W - 3 gives a threshold of 3.
                d = Sharpened(s, l, mix, W - opacity);
            } else if (mode != ePixelApplyNormal && opacity < W) {
                // At partial opacity the blend is first faded back toward the layer, and only then
                // mixed with the source. The screenAlpha flag has no effect on this path.
                const Argb b = Blend(mode, l, s);
                d = Toward(l, b, W - opacity); // the layer's alpha stays
                if (mix < W)
                    d = Toward(d, s, mix);
            } else {
                d = mix >= W ? Blend(mode, l, s) : Toward(Blend(mode, l, s), s, mix);
                if (screenAlpha)
                    d[0] = F - (((F - d[0]) * (F - s[0]) * (ZKT_IS_16BIT ? 1 : 32897)) >>
                                (ZKT_IS_16BIT ? 15 : 23));
            }
        }
    return out;
}

struct Case {
    PixelApplyMode mode;
    long opacity, mix;
    bool screenAlpha;
};

TEST(PixMapApply, BlendFormsAgainstTheAlgorithm) {
    const Case cases[] = {
        {ePixelApplyMultiply, W, W, false},
        {ePixelApplyMultiply, W, W / 4, false},
        {ePixelApplyMultiply, W / 2, W, false},
        {ePixelApplyMultiply, W / 3, W / 2, true},
        {ePixelApplyDifference, 1, W - 1, false},
        {ePixelApplyLighter, W, W, true},
        {ePixelApplyLighter, W / 2, W / 2, false},
        {ePixelApplyNormal, W, W, false},
        {ePixelApplyNormal, W, W / 2, true},
        {ePixelApplyNormal, W / 2, W / 2, false},
        {ePixelApplyMultiply, 0, W / 2, false},
        {ePixelApplyDifference, 0, W, false},
        {ePixelApplyMultiply, W / 2, 0, true},
        {ePixelApplyReverseSubtract, W / 2, W / 2, false},
        {ePixelApplyReverseSubtract, W - 3, W, false},
    };
    for (const Case& c : cases)
        for (bool three : {false, true})
            for (bool topDown : {false, true}) {
                SCOPED_TRACE(::testing::Message()
                             << "mode " << c.mode << " opacity " << c.opacity << " mix " << c.mix
                             << " three " << three << " top-down " << topDown);
                // The layer gets the opposite row order to the destination, so code that walked
                // both with one shared row offset would mix up rows.
                const World source(kSource, false), layer(kLayer, !topDown);
                // The two-image form reads its layer from the destination, so that must hold
                // kLayer. The three-image form must overwrite it completely, and junk left behind
                // would fail the comparison.
                const World dest(three ? kJunk : kLayer, topDown);
                std::unique_ptr<PixMapApply> apply(
                    three ? new PixMapApply(source, dest, layer, c.mode, c.opacity, c.mix)
                          : new PixMapApply(source, dest, c.mode, c.opacity, c.mix));
                ASSERT_TRUE(apply->Apply(c.screenAlpha));
                EXPECT_EQ(Expected(c.mode, c.opacity, c.mix, c.screenAlpha), dest.Get());
                // The per-row form: each row once, already final when seen.
                const World again(three ? kJunk : kLayer, topDown);
                std::unique_ptr<PixMapApply> rows(
                    three ? new PixMapApply(source, again, layer, c.mode, c.opacity, c.mix)
                          : new PixMapApply(source, again, c.mode, c.opacity, c.mix));
                Image seen(kH);
                std::vector<int> calls(kH, 0);
                ASSERT_TRUE(rows->Apply(c.screenAlpha, nullptr, [&](SInt32 y) {
                    // The assertion leaves only this callback, which is enough to keep a bad row
                    // number from indexing the vectors below.
                    ASSERT_TRUE(y >= 0 && y < kH);
                    ++calls[size_t(y)];
                    // The row is copied at the moment it is reported, so a row announced before
                    // its last step would differ from the expected image even if it were finished
                    // later.
                    seen[size_t(y)] = again.Get()[size_t(y)];
                }));
                EXPECT_EQ(std::vector<int>(kH, 1), calls);
                EXPECT_EQ(Expected(c.mode, c.opacity, c.mix, c.screenAlpha), seen);
                // A first step that makes each row's layer content: run once
                // per row before anything reads the row, on every road.
                const World late(kJunk, topDown), lateLayer(kJunk, !topDown);
                // The image that acts as the layer: the destination itself in the two-image form.
                // It starts as junk, so a row read before the first callback fills it would spoil
                // the result.
                const World& made = three ? lateLayer : late;
                std::unique_ptr<PixMapApply> first(
                    three ? new PixMapApply(source, late, lateLayer, c.mode, c.opacity, c.mix)
                          : new PixMapApply(source, late, c.mode, c.opacity, c.mix));
                std::vector<int> firsts(kH, 0), thens(kH, 0);
                ASSERT_TRUE(first->Apply(
                    c.screenAlpha, nullptr,
                    [&](SInt32 y) {
                        ++firsts[size_t(y)];
                        for (SInt32 x = 0; x < kW; ++x)
                            made.w->LineStart(y)[x] = Px(kLayer[size_t(y)][size_t(x)]);
                    },
                    [&](SInt32 y) {
                        // Requires the row's first step to have run exactly once by the time the
                        // row is reported; the totals checked afterwards also catch rows that were
                        // skipped or repeated.
                        EXPECT_EQ(1, firsts[size_t(y)]);
                        ++thens[size_t(y)];
                    }));
                EXPECT_EQ(std::vector<int>(kH, 1), firsts);
                EXPECT_EQ(std::vector<int>(kH, 1), thens);
                EXPECT_EQ(Expected(c.mode, c.opacity, c.mix, c.screenAlpha), late.Get());
                // Neither input may be altered; only the destination is written.
                EXPECT_EQ(kSource, source.Get());
                EXPECT_EQ(kLayer, layer.Get());
                if (c.opacity == 0) {
                    // Opacity 0 is not just treated as Normal internally, the object also reports
                    // the changed mode.
                    EXPECT_EQ(ePixelApplyNormal, apply->GetApplyMode());
                }
            }
}

TEST(PixMapApply, UnsharpMaskThresholdIsOneLower) {
    const long amount = W / 2, opacity = W - 10;
    const World source(kSource, false), dest(kLayer, true);
    PixMapApply apply(source, dest, opacity, amount, eUnSharpChoosersScaleBoth, nullptr, 0);
    ASSERT_TRUE(apply.ApplyUnSharpMask());
    Image expect(kH, std::vector<Argb>(kW));
    // The threshold here is F - opacity, not the W - opacity that Apply uses for reverse subtract.
    // In 8 bits that is 255 - 246 = 9 instead of 10; in 16 bits the two agree.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            expect[y][x] = Sharpened(kSource[y][x], kLayer[y][x], amount, F - opacity);
    EXPECT_EQ(expect, dest.Get());

    // Mix or opacity 0 copies the source.
    const World again(kLayer, false);
    // The zero is the opacity, while the amount stays at W / 2. This differs from Apply, where
    // opacity 0 falls back to a Normal blend that can still show the layer.
    PixMapApply none(source, again, 0, amount, eUnSharpChoosersScaleAmount, nullptr, 0);
    ASSERT_TRUE(none.ApplyUnSharpMask());
    EXPECT_EQ(kSource, again.Get());
}

TEST(PixMapApply, UnsharpMaskChoosers) {
    const World source(kSource, false);
    PcParms luma;
    luma.mode = 1;
    PixelChooser all(0, PcParms(), source, nullptr, 100.0f, nullptr);
    PixelChooser other(0, luma, source, nullptr, 100.0f, nullptr);
    PixelChooser* choosers[] = {&all, &other, &all};
    const World plain(kLayer, false), chosen(kLayer, false);
    // The count of 1 passes only the chooser with default parameters, which is not counted as
    // active, so the active index is -1 and the plain path runs.
    PixMapApply a(source, plain, W / 3, W / 2, eUnSharpChoosersScaleBoth, choosers, 1);
    EXPECT_EQ(0, a.GetNumActiveChoosers());
    EXPECT_EQ(-1, a.GetActiveChooser());
    ASSERT_TRUE(a.ApplyUnSharpMask());
    // A chooser that does not choose all is active; over a fully chosen
    // map the per-pixel amount and threshold are the plain ones.
    PixMapApply b(source, chosen, W / 3, W / 2, eUnSharpChoosersScaleBoth, choosers, 3);
    EXPECT_EQ(1, b.GetNumActiveChoosers());
    EXPECT_EQ(1, b.GetActiveChooser());
    ASSERT_TRUE(b.ApplyUnSharpMask());
    EXPECT_EQ(plain.Get(), chosen.Get());
}

TEST(PixMapApply, RefusesImagesSmallerThanTheSource) {
    const World source(kSource, false);
    // One image is a single column too narrow and the other has no pixels. Both calls must report
    // failure through their return value.
    PixWorld small(kW - 1, kH), empty;
    PixMapApply narrow(source, small, ePixelApplyMultiply, W / 2, W / 2);
    EXPECT_FALSE(narrow.Apply(false));
    PixMapApply none(source, empty, ePixelApplyMultiply, W, W);
    EXPECT_FALSE(none.Apply(false));
    PixMapApply unsharp(source, small, W, W, eUnSharpChoosersScaleAmount, nullptr, 0);
    EXPECT_FALSE(unsharp.ApplyUnSharpMask());
}

// The boost curves of the layer (p) and the source (q), from their
// definitions.
long BoostCurve(int mode, long q, long p) {
    // Equal inputs return early, which avoids 0 / 0 in the bias curve when both are zero. It also
    // keeps the sum of squares below 2^31 in 16 bits, where two full-scale values would reach it
    // and overflow a 32-bit long.
    if (q == p)
        return q;
    if (mode == ePixelApplyBoostEqualPowerBias1) // centre 0, no added weight
        return (q * q + p * p) / (q + p);
    if (mode == ePixelApplyBoostEqualPowerNegative)
        return F - BoostCurve(ePixelApplyBoostEqualPowerPositive, F - q, F - p);
    return long(std::floor(std::sqrt((long double)((q * q + p * p) >> 1))));
}

// The boost modes: the curve of the layer and the source at full strength,
// laid over the layer by the source's alpha times the opacity (an opaque
// layer takes the mix by that coverage, a transparent one the source's
// colour with it as alpha); the final mix and screenAlpha play no part.
TEST(PixMapApply, BoostModesThroughTheImageMixer) {
    Image source = Pattern(4), layer = Pattern(5);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            layer[y][x][0] = x == 1 ? 0 : F;
    source[0][2][0] = 0;
    source[1][3][0] = F;
    auto expected = [&](int mode, long opacity) {
        // Reduces opacity to a 0 to 256 scale in both depths, so a source alpha of 200 at half
        // opacity gives a coverage of 100.
        const long op = opacity / (W / 256);
        Image out = layer;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const Argb &f = source[y][x], &b = layer[y][x];
                const long a = (f[0] * op) >> 8;
                Argb& o = out[y][x];
                // Tested before the coverage, so a transparent layer pixel takes the source's
                // colour even when the resulting alpha is zero.
                if (b[0] == 0) {
                    o = f;
                    o[0] = a;
                } else if (a == 0) {
                    o = b;
                } else {
                    o[0] = F;
                    for (int c = 1; c < 4; ++c) {
                        const long v = BoostCurve(mode, f[c], b[c]);
                        // Full coverage takes the curve value directly, because in 8 bits a weight
                        // of 255 out of 256 falls short: from 0 toward 200 it would reach only
                        // 199.
                        o[c] = a == F ? v : b[c] + (((v - b[c]) * a) >> WS);
                    }
                }
            }
        return out;
    };
    for (int mode : {ePixelApplyBoostEqualPowerPositive, ePixelApplyBoostEqualPowerNegative,
                     ePixelApplyBoostEqualPowerBias1})
        for (long opacity : {W, W / 2, 77 * (W / 256)})
            for (bool three : {false, true})
                for (bool mixed : {false, true}) {
                    SCOPED_TRACE(::testing::Message() << "mode " << mode << " opacity " << opacity
                                                      << " three " << three << " mixed " << mixed);
                    const World src(source, false), lay(layer, true);
                    const World dest(three ? kJunk : layer, false);
                    const auto m = PixelApplyMode(mode);
                    const long mix = mixed ? W / 3 : W;
                    std::unique_ptr<PixMapApply> apply(
                        three ? new PixMapApply(src, dest, lay, m, opacity, mix)
                              : new PixMapApply(src, dest, m, opacity, mix));
                    ASSERT_TRUE(apply->Apply(mixed));
                    EXPECT_EQ(expected(mode, opacity), dest.Get());
                    EXPECT_EQ(source, src.Get());
                }
    // The exponential soft maximum of 0 and 255, and of 200 and 100, at
    // full opacity over an opaque layer pixel.
    source[2][4] = {F, F, 100 * F / 255, 0};
    layer[2][4] = {F, 0, 200 * F / 255, 0};
    const World src(source, false), dest(layer, false);
    PixMapApply expo(src, dest, ePixelApplyBoostExponential1, W, W);
    ASSERT_TRUE(expo.Apply(false));
    const Argb got = dest.Get()[2][4];
    const Argb want = {F, 254 * F / 255, 199 * F / 255, 0};
    // The 8-bit build must match exactly. In 16 bits the allowance is 130, about one 8-bit step
    // plus two.
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(double(want[c]), double(got[c]), ZKT_IS_16BIT ? 0x8000 / 255 + 2 : 0) << c;
}

TEST(ThresholdPixelLine, LimitsAndThresholds) {
    const EnginePixel ref[1] = {Px({100, 100, 100, 100})};
    // Filters one pixel in place against a reference of 100 in each channel and returns the
    // outcome.
    auto run = [&](const Argb& target, int threshold, int limit) {
        EnginePixel t[1] = {Px(target)};
        ThresholdPixelLine(ref, t, 1, threshold, limit);
        return Ch(t[0]);
    };
    const Argb t = {100, 150, 90, 103};
    EXPECT_EQ(t, run(t, 0, int(kThresholdNoLimit)));
    // Threshold 0 with a limit only clamps into reference +- limit.
    EXPECT_EQ((Argb{100, 120, 90, 103}), run(t, 0, 20));
    // Differences of at most 5 vanish, larger ones shrink by 5.
    EXPECT_EQ((Argb{100, 145, 95, 100}), run(t, 5, int(kThresholdNoLimit)));
    // Shows the order of the steps: 150 is first reduced to 145 by the threshold and then limited
    // to 110. Limiting first would have ended at 105.
    EXPECT_EQ((Argb{100, 110, 95, 100}), run(t, 5, 10));
    // A negative threshold acts as none (it would push channels past full scale).
    const EnginePixel white[1] = {Px({F, F, F, F})};
    EnginePixel w[1] = {Px({F, F, F, F})};
    ThresholdPixelLine(white, w, 1, -1, int(F));
    EXPECT_EQ((Argb{F, F, F, F}), Ch(w[0]));
}

TEST(ThresholdPixelLine, ByChooserMaps) {
    const EnginePixel ref[3] = {Px({100, 100, 100, 100}), Px({100, 100, 100, 100}),
                                Px({100, 100, 100, 100})};
    const Argb target = {100, 100 + F / 2, 90, 0};
    // The three pixels are identical, so differences in the results come from the map values
    // alone: full, none and half.
    EnginePixel t[3] = {Px(target), Px(target), Px(target)};
    const SInt32 map[3] = {1024, 0, 512};
    ThresholdPixelLineByMap(ref, t, 3, 5, map);
    EXPECT_EQ((Argb{100, 95 + F / 2, 95, 5}), Ch(t[0]));
    EXPECT_EQ((Argb{100, 100, 100, 100}), Ch(t[1])); // unchosen: every difference removed
    // 512 of 1024 raises the threshold by 512^3 >> 15 >> 7 = 32 (4096 in 16 bits).
    const long c = 5 + (ZKT_IS_16BIT ? 4096 : 32);
    // Blue 0 lies beyond 100 - c only in 8 bits.
    EXPECT_EQ((Argb{100, 100 + F / 2 - c, 100, ZKT_IS_16BIT ? 100 : c}), Ch(t[2]));
    // Two maps multiply: 1024 and 512 act as 512.
    EnginePixel u[1] = {Px(target)};
    const SInt32 full[1] = {1024}, half[1] = {512};
    ThresholdPixelLineByTwoMaps(ref, u, 1, 5, full, half);
    EXPECT_EQ(Ch(t[2]), Ch(u[0]));
}

TEST(MixPixMapsThreshold, RoundsThresholdAndLimit) {
    const World ref(kSource, false), target(kLayer, true);
    // The threshold 2.5 must round up to 3 and the limit 40.4 down to 40. Both count raw channel
    // steps, with no scaling for the 16-bit build.
    MixPixMapsThreshold(ref, target, 2.5f, 40.4f);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            for (int c = 0; c < 4; ++c) {
                const long r = kSource[y][x][c];
                long v = ThresholdChannel(kLayer[y][x][c], r, 3);
                // The limit is applied after the threshold: a reference of 100 and a layer value
                // of 160 give 157, then 140. The result stays between the two inputs, so no clamp
                // to full scale is needed.
                v = v > r + 40 ? r + 40 : v < r - 40 ? r - 40 : v;
                EXPECT_EQ(v, target.Get()[y][x][c]);
            }
}

} // namespace
