// The rough glow: its working images, parameters, overdrive mixes, opacity
// scaling, the scaled glow, the final composites, banded against serial
// work, and the failures it reports.
#include "PixelGrids.h"
#include "RefusedAllocations.h"
#include "ScopedProcessorCount.h"
#include "StoredKeyFrame.h"
#include "TestHost.h"
#include "foundation/LException.h"
#include "render/stylize/RoughGlowRenderer.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zkt;
using namespace pixtest;

namespace {

using G = RoughGlowRenderer;

// Components are given in 8 bits with alpha first, whatever the depth of the build. Expected
// values are therefore taken from the converted pixel and not from these numbers. The casts keep
// only the low eight bits.
EnginePixel P8(int a, int r, int g, int b) {
    return EnginePixel(Pix32(UInt8(a), UInt8(r), UInt8(g), UInt8(b)));
}

// A glow with no blur, no overdrive and the glow alone in the destination.
StoredKeyFrame Plain() {
    // The percentages at 100 are neutral. Tests add the settings they need to the returned key
    // before they build a renderer from it.
    StoredKeyFrame key;
    key.fValues[G::kApplyMode] = ParameterValue(1u); // None
    key.fValues[G::kApplyMix] = ParameterValue(100.0f);
    key.fValues[G::kGlowScale] = ParameterValue(100.0f);
    key.fValues[G::kGlowOpacityScale] = ParameterValue(100.0f);
    return key;
}

// The order is top, left, bottom, right, so the height comes before the width.
ShortRect Whole(const PixWorld& w) {
    return ShortRect(0, 0, SInt16(w.Height()), SInt16(w.Width()));
}

// A separate glow image is expected as soon as the scale is not 100 or the aspect is not 0. A
// composite image is expected only for a source that is not opaque in a mode other than Behind (0)
// and None (1).
TEST(RoughGlowRenderer, WorkingImagesFollowScaleAspectAndCompositeMode) {
    struct Case {
        unsigned opaque, applyMode;
        float scale, aspect;
        bool separate, composite;
    } cases[] = {
        {0, 1, 100, 0, false, false}, {1, 3, 100, 0, false, false}, {0, 3, 100, 0, false, true},
        {0, 3, 100, 5, true, true},   {1, 1, 50, 0, true, false},   {0, 0, 100, -5, true, false},
    };
    TestHost host;
    PixWorld src(8, 6), dst(8, 6);
    for (const Case& c : cases) {
        StoredKeyFrame key = Plain();
        key.fValues[G::kOpaqueSource] = ParameterValue(c.opaque);
        key.fValues[G::kApplyMode] = ParameterValue(c.applyMode);
        key.fValues[G::kGlowScale] = ParameterValue(c.scale);
        key.fValues[G::kGlowAspect] = ParameterValue(c.aspect);
        G glow(&host, key, src, dst, Whole(src));
        EXPECT_EQ(c.separate, glow.IsSeparateGlow());
        EXPECT_EQ(c.separate, glow.GetGlowImage() != nullptr);
        EXPECT_EQ(c.composite, glow.GetCompositeImage() != nullptr);
        // The images form a chain: the composite goes to its own image if there is one and else
        // straight to the destination. The blur goes to the separate glow image if there is one
        // and else to that same target.
        const PixWorld* target = c.composite ? glow.GetCompositeImage() : &dst;
        EXPECT_EQ(target, glow.GetCompositeTarget());
        EXPECT_EQ(c.separate ? glow.GetGlowImage() : target, glow.GetBlurTarget());
        // The softness must cover the image that was blurred, whichever that is.
        EXPECT_EQ(glow.GetBlurTarget()->Box(), glow.GetSoftnessSettings().rect);
    }
}

TEST(RoughGlowRenderer, Parameters) {
    TestHost host;
    host.fAspectX = 320.0f; // a half-size layer
    PixWorld src(160, 4), dst(160, 4);
    StoredKeyFrame key = Plain();
    key.fValues[G::kOverdriveAmount] = ParameterValue(10.0f);
    key.fValues[G::kApplyMix] = ParameterValue(50.0f);
    key.fValues[G::kApplyMode] = ParameterValue(10u); // Difference
    key.fValues[G::kSoftness] = ParameterValue(3.0f);
    key.fValues[G::kBlurQuality] = ParameterValue(4u); // Highest
    key.fValues[G::kGlowScale] = ParameterValue(150.0f);
    // Only quality 2 keeps the chosen blur quality, with a step of 4. Both lower qualities fall
    // back to the coarser step of 28 and a softness quality of 1.
    struct Case {
        RenderQuality quality;
        SInt32 step;
        BlurQuality softQuality;
    } cases[] = {{2, 4, BlurQuality(4)}, {1, 28, BlurQuality(1)}, {0, 28, BlurQuality(1)}};
    for (const Case& c : cases) {
        // The quality has to be set before the renderer is built, as the values below are read
        // without a render.
        host.fQuality = c.quality;
        G glow(&host, key, src, dst, Whole(src));
        EXPECT_EQ(c.step, glow.GetBlur()->GetQuantisationStep());
        EXPECT_EQ(c.softQuality, glow.GetSoftnessSettings().quality);
        // An amount of 10 becomes -128, half of the 256 scale. The negative sign makes the mix
        // push the glow away from the source instead of towards it.
        EXPECT_EQ(-128, glow.GetOverdrive());
        EXPECT_EQ(128, glow.GetApplyMix());
        EXPECT_EQ(PixelApplyMode(7), glow.GetApplyMode());
        EXPECT_EQ(kLightCompositeApplyMode, glow.GetLightCompositeMode());
        // The softness of 3 is halved with the layer, 160 of 320 columns. The glow scale below is
        // also 1.5, but that is simply 150 % and does not depend on the layer size.
        EXPECT_FLOAT_EQ(1.5f, glow.GetSoftness());
        EXPECT_FLOAT_EQ(1.5f, glow.GetSoftnessSettings().horizontalDeviation);
        EXPECT_FLOAT_EQ(1.5f, glow.GetGlowScale());
    }
    // The position is the menu index and the entry is the apply mode it must give. Indexes 0 and 9
    // both give mode 0.
    const SInt32 modes[10] = {0, 1, 6, 2, 7, 5, 10, 11, 13, 0};
    for (uint32_t i = 0; i < 10; ++i)
        EXPECT_EQ(PixelApplyMode(modes[i]), G::OverdriveApplyMode(i)) << i;
}

TEST(RoughGlowRenderer, OverdriveMixes) {
#if ZKT_IS_16BIT
    // Full alpha is 1 << 15 in this depth, so the shift divides by it exactly. With 8 bits the
    // shift of 8 divides by 256 though full is 255, which is why full alpha is handled apart
    // below.
    const int shift = 15;
#else
    const int shift = 8;
#endif
    // Moves c towards t by w / 256, or away from it when w is negative, and clamps the result.
    // With w = -128, 200 against a target of 50 becomes 200 + 75 = 275, held at 255.
    auto toward = [](long c, long t, long w) {
        const long v = c + (((t - c) * w) >> 8);
        return int(v < 0 ? 0 : (v > kFull ? kFull : v));
    };
    TestHost host;
    PixWorld src(1, 1), dst(1, 1);
    StoredKeyFrame key = Plain();
    key.fValues[G::kOverdriveAmount] = ParameterValue(10.0f);
    G glow(&host, key, src, dst, Whole(src));
    const long od = glow.GetOverdrive();
    struct Case {
        EnginePixel s, g;
    } cases[] = {
        {P8(255, 100, 50, 0), P8(255, 200, 100, 30)}, // both opaque
        {P8(255, 100, 50, 0), P8(128, 200, 100, 30)}, // partial glow
        {P8(255, 100, 50, 0), P8(0, 200, 100, 30)},   // no glow: the source
        {P8(128, 100, 50, 0), P8(255, 200, 100, 30)}, // premultiplied target
        {P8(0, 100, 50, 0), P8(90, 200, 100, 30)},    // toward black
        {P8(64, 100, 250, 9), P8(0, 1, 1, 1)},
    };
    for (const Case& c : cases) {
        EnginePixel g = c.g;
        // The glow pixel is changed in place, so a copy is passed and the case keeps its original
        // for the expected value.
        glow.MixOverdrivePixLine(&c.s, &g, 0);
        Argb want = Channels(c.s);
        // A glow pixel with no alpha is replaced by the source pixel whole, alpha included.
        // Otherwise the glow keeps its own alpha and only its colour is mixed.
        if (c.g.alpha != 0) {
            const long alpha = c.g.alpha, beta = c.s.alpha;
            // A partial glow weakens the overdrive in proportion: in 8 bits an alpha of 128 turns
            // -128 into -64.
            const long w = alpha == kFull ? od : (alpha * od) >> shift;
            want[0] = c.g.alpha;
            for (int ch = 1; ch < 4; ++ch) {
                long t = Channels(c.s)[ch];
                // The target is the source colour scaled by its own alpha: 100 at alpha 128 is 50,
                // and at alpha 0 the target is black.
                if (beta != kFull)
                    t = (t * beta) >> shift;
                want[ch] = toward(Channels(c.g)[ch], t, w);
            }
        }
        EXPECT_EQ(want, Channels(g)) << c.s.alpha << " " << c.g.alpha;
    }
#if !ZKT_IS_16BIT
    // The opaque case in numbers: 200 + ((100 - 200) * -128 >> 8).
    EnginePixel g = P8(255, 200, 100, 30);
    // Blue shows the push away from a darker source: 30 + ((0 - 30) * -128 >> 8) = 45.
    const EnginePixel s = P8(255, 100, 50, 0);
    glow.MixOverdrivePixLine(&s, &g, 0);
    EXPECT_EQ((Argb{255, 250, 125, 45}), Channels(g));
#endif
}

// A render of a picture in the destination.
void RenderGlow(TestHost& host, StoredKeyFrame& key, const PixWorld& src, const PixWorld& dst) {
    // The working images are chosen when the renderer is built, so the key has to be complete by
    // then and every change of settings needs a new one.
    G glow(&host, key, src, dst, Whole(src));
    glow.Render();
}

TEST(RoughGlowRenderer, OpacityScaling) {
    TestHost host;
    PixWorld src(4, 4), dst(4, 4);
    // The expected alpha is a function because it depends on the converted pixel and on how the
    // build rounds.
    struct Case {
        EnginePixel p;
        unsigned luma;
        float scale;
        std::function<int(const EnginePixel&)> alpha;
    } cases[] = {
        {P8(255, 255, 255, 255), 1, 100,
         [](const EnginePixel& p) {
#if ZKT_IS_16BIT
             // The three luma weights add up to 256, so white has a luma of exactly full and the
             // alpha comes through undiminished.
             return int(std::min<long>(((long(p.alpha) * 0x8000) >> 15) * 256 >> 8, kFull));
#else
             (void)p;
             // White has a luma of 255, and 255 x 255 x 256 >> 16 is 254: the shifts divide by
             // 256, not 255, so one step is lost.
             return 254;
#endif
         }},
        {P8(255, 0, 0, 0), 1, 100, [](const EnginePixel&) { return 0; }},
        {P8(200, 10, 20, 30), 0, 100, [](const EnginePixel& p) { return int(p.alpha); }},
        {P8(255, 10, 20, 30), 0, 50, [](const EnginePixel& p) { return int(p.alpha * 128 >> 8); }},
        {P8(200, 100, 200, 40), 1, 25,
         [](const EnginePixel& p) {
             // For 100, 200, 40 this is 38860 >> 8 = 151 in 8 bits.
             const long luma = (77 * p.red + 150 * p.green + 29 * p.blue) >> 8;
#if ZKT_IS_16BIT
             // This depth shifts twice, so the product is truncated before the opacity of 64 (25 %
             // of 256) is applied.
             return int(((long(p.alpha) * luma) >> 15) * 64 >> 8);
#else
             // One shift at the end truncates once: 200 x 151 x 64 >> 16 = 29.
             return int((long(p.alpha) * luma * 64) >> 16);
#endif
         }},
    };
    for (const Case& c : cases) {
        FillWorld(src, c.p);
        StoredKeyFrame key = Plain();
        key.fValues[G::kScaleOpacityFromLuma] = ParameterValue(c.luma);
        key.fValues[G::kGlowOpacityScale] = ParameterValue(c.scale);
        RenderGlow(host, key, src, dst);
        const Argb got = At(dst, 2, 1);
        EXPECT_EQ(c.alpha(c.p), got[0]) << c.scale;
        EXPECT_EQ(Channels(c.p)[1], got[1]); // colour untouched
    }
}

// Opaque columns [x0, x1) of an otherwise clear image.
PixWorld* Bar(SInt32 w, SInt32 h, SInt32 x0, SInt32 x1, bool rows) {
    // The caller owns the image; the test below holds it in a unique_ptr.
    PixWorld* img = new PixWorld(w, h);
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x) {
            // With rows set the bar lies across the image and the limits count rows instead of
            // columns.
            const SInt32 at = rows ? y : x;
            Put(*img, y, x, at >= x0 && at < x1 ? P8(255, 200, 100, 50) : P8(0, 0, 0, 0));
        }
    return img;
}

long AlphaSum(const PixWorld& w) {
    long sum = 0;
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x)
            sum += w.Pixel(y, x).alpha;
    return sum;
}

// A positive aspect widens the glow and a negative one makes it taller. Both runs use the same
// bar, turned with the long side of the image, so the same numbers hold for each.
TEST(RoughGlowRenderer, AspectStretchesTheGlowAboutTheCentre) {
    TestHost host;
    for (float aspect : {5.0f, -5.0f}) {
        const bool rows = aspect < 0;
        std::unique_ptr<PixWorld> src(rows ? Bar(20, 40, 16, 24, true)
                                           : Bar(40, 20, 16, 24, false));
        PixWorld dst(src->Width(), src->Height());
        StoredKeyFrame key = Plain();
        key.fValues[G::kGlowAspect] = ParameterValue(aspect);
        RenderGlow(host, key, *src, dst);
        // Eight lines about the centre (20) become twelve: 14 .. 26.
        EXPECT_NEAR(1.5, double(AlphaSum(dst)) / double(AlphaSum(*src)), 0.02) << aspect;
        // Walks along the stretched direction at the middle of the short side, which is 20 long.
        auto alphaAt = [&](SInt32 i) {
            return rows ? dst.Pixel(i, 10).alpha : dst.Pixel(10, i).alpha;
        };
        // The probes keep a pixel away from the new edges at 14 and 26, where resampling may leave
        // partial alpha.
        EXPECT_EQ(kFull, alphaAt(15));
        EXPECT_EQ(kFull, alphaAt(24));
        EXPECT_EQ(0, alphaAt(12));
        EXPECT_EQ(0, alphaAt(27));
        // The other direction keeps its size.
        const EngineChannel across = rows ? dst.Pixel(20, 0).alpha : dst.Pixel(0, 20).alpha;
        // The bar fills the short side completely, so any shrinking in that direction would leave
        // this border pixel less than opaque.
        EXPECT_EQ(kFull, across);
    }
}

TEST(RoughGlowRenderer, BehindPutsTheSourceInFront) {
    TestHost host;
    // Equal to the image width, so the blur amount is not scaled down.
    host.fAspectX = 6.0f;
    PixWorld src(6, 4), dst(6, 4);
    FillWorld(src, P8(255, 10, 20, 30));
    // A single clear pixel among opaque ones is the only place where the glow can be seen. The
    // blur has to carry its neighbours' alpha into it, and the 50 % opacity keeps the result below
    // full.
    Put(src, 1, 1, P8(0, 0, 0, 0));
    StoredKeyFrame key = Plain();
    key.fValues[G::kApplyMode] = ParameterValue(0u);
    key.fValues[G::kBlurAmount] = ParameterValue(2.0f);
    key.fValues[G::kGlowOpacityScale] = ParameterValue(50.0f);
    RenderGlow(host, key, src, dst);
    EXPECT_EQ(Channels(src.Pixel(0, 0)), At(dst, 3, 5)); // the opaque source covers
    // Where the source is clear the blurred, faded glow shows.
    EXPECT_GT(At(dst, 1, 1)[0], 0);
    EXPECT_LT(At(dst, 1, 1)[0], kFull);
}

TEST(RoughGlowRenderer, FieldsSkipTheFlickerReduction) {
    PixWorld src(6, 8), dst(6, 8), off(6, 8);
    // Alternating black and white rows change strongly under any mixing of neighbouring rows, so
    // the reduction cannot go unnoticed.
    for (SInt32 y = 0; y < 8; ++y)
        for (SInt32 x = 0; x < 6; ++x)
            Put(src, y, x, y % 2 ? P8(255, 250, 250, 250) : P8(255, 0, 0, 0));
    for (bool fields : {false, true}) {
        TestHost host;
        host.fFieldRendering = fields;
        StoredKeyFrame key = Plain();
        // Rendered before the flicker setting is added to the same key; in the other order both
        // images would have it.
        RenderGlow(host, key, src, off);
        key.fValues[G::kReduceFlicker] = ParameterValue(1u);
        RenderGlow(host, key, src, dst);
        // The two images must be equal with fields and must differ without. The second half proves
        // that the setting does something in the first place.
        EXPECT_EQ(fields, ChannelGrid(off, 1) == ChannelGrid(dst, 1)) << fields;
    }
}

// Each component follows its own pattern, alpha included, so swapped channels or shifted rows
// would not match. The values are the same on every run, and the caller owns the image.
PixWorld* Picture(SInt32 w, SInt32 h) {
    PixWorld* img = new PixWorld(w, h);
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x)
            Put(*img, y, x,
                P8((x * 7 + y * 3) % 256, (x * 13) % 256, (y * 11) % 256, ((x ^ y) * 5) % 256));
    return img;
}

// The settings turn on blur, spread, overdrive, softness, scaling, opacity from luma, flicker
// reduction and a composite together, so a stage whose bands disagree shows in the final image.
// The 83 rows do not divide evenly by four.
TEST(RoughGlowRenderer, BandedWorkMatchesOneProcessor) {
    std::unique_ptr<PixWorld> src(Picture(97, 83));
    StoredKeyFrame key = Plain();
    key.fValues[G::kBlurAmount] = ParameterValue(6.0f);
    key.fValues[G::kSpread] = ParameterValue(40.0f);
    key.fValues[G::kOverdriveAmount] = ParameterValue(5.0f);
    key.fValues[G::kOverdriveMode] = ParameterValue(2u);
    key.fValues[G::kSoftness] = ParameterValue(2.0f);
    key.fValues[G::kApplyMode] = ParameterValue(7u); // Screen
    key.fValues[G::kGlowScale] = ParameterValue(120.0f);
    key.fValues[G::kScaleOpacityFromLuma] = ParameterValue(1u);
    key.fValues[G::kGlowOpacityScale] = ParameterValue(150.0f);
    key.fValues[G::kReduceFlicker] = ParameterValue(2u);
    std::vector<Grid> results[2];
    for (int run = 0; run < 2; ++run) {
        // Declared inside the loop so that each run releases its count before the next. The first
        // result is the one with four processors.
        ScopedProcessorCount pin(run == 0 ? 4 : 1);
        TestHost host;
        host.fAspectX = 97.0f;
        PixWorld dst(97, 83);
        RenderGlow(host, key, *src, dst);
        for (int c = 0; c < 4; ++c)
            results[run].push_back(ChannelGrid(dst, c));
    }
    EXPECT_EQ(results[1], results[0]);
    // Guards against a pass in which both runs merely copied the source.
    EXPECT_NE(ChannelGrid(*src, 1), results[0][1]);
}

TEST(RoughGlowRenderer, ABlurThatCannotBeHadIsAMemoryError) {
    TestHost host;
    PixWorld src(8, 8), dst(8, 8);
    StoredKeyFrame key = Plain();
    // An opaque source at normal scale and aspect needs neither a composite nor a separate glow
    // image, which leaves the blur as the thing that cannot be had.
    key.fValues[G::kOpaqueSource] = ParameterValue(1u);
    // Made after the images and the key, so the refusal falls on what the renderer itself asks
    // for.
    ScopedNothrowNewRefusal refuse;
    try {
        G glow(&host, key, src, dst, Whole(src));
        // Reached only if the constructor returns; without it a renderer that ignored the refusal
        // would pass the test.
        ADD_FAILURE() << "no exception";
    } catch (const LException& e) {
        EXPECT_EQ(-108, e.GetErrorCode());
    }
}

} // namespace
