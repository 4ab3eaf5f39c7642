/*
 * Exercises motion blur resampling from the bottom up: the per-pixel sums and their resolving,
 * then the resampler's set-up, and finally its drawing. Samples go into an accumulator with a
 * weight taken from their alpha and are averaged on resolving, so transparent samples lower the
 * alpha without tinting the colour. Set-up cases derive snapshot counts, crop bounds and composite
 * settings from the constructor arguments. Drawing cases cover uniform sources, suspended lines,
 * copies working on bands, quad mixing and the seam of a wrapped source. Many cases use
 * MapperLess, which has no line mappers and calls the mixing methods directly.
 */
#include "render/resampling/MotionBlurResample.h"

#include "FixedPoints.h"
#include "PixelGrids.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace zkt;

namespace {

using pixtest::kFull;

void Fill(const PixWorld& w, EnginePixel p) {
    pixtest::FillWorld(w, p);
}

using fixtest::Pt;

bool Same(const EnginePixel& a, const EnginePixel& b) {
    return pixtest::Channels(a) == pixtest::Channels(b);
}

// The mapper-less form over the whole of a source.
MotionBlurResample MapperLess(const PixWorld& src, SInt32 split, MotionBlurResampleType type,
                              UInt8 transparency = kLayerWithAlpha,
                              const DistortionData* data = nullptr, Host* host = nullptr) {
    // Returning the temporary directly lets it be built in the caller's variable. That matters
    // because a copied resampler shares the buffers of its original without owning them.
    return MotionBlurResample(host, src, src.Width(), split, true, type, 0, 0, float(src.Width()),
                              float(src.Height()), 0, 0.0f, transparency, data, nullptr);
}

TEST(MotionBlurPixel, AddAndResolveFollowTheSumRules) {
    // A split of n stands for 2^n samples, which is how one expected value serves both
    // ResolveByLevel and ResolveByCount.
    struct Case {
        std::vector<EnginePixel> samples;
        SInt32 split;
        EnginePixel expected;
    };
#if ZKT_IS_16BIT
    const std::vector<Case> cases = {
        {{}, 0, EnginePixel(0, 0, 0, 0)},
        {{EnginePixel(kFull, 10, 20, 30)}, 0, EnginePixel(kFull, 10, 20, 30)},
        {{EnginePixel(kFull, 25600, 200, 0)}, 0, EnginePixel(kFull, 25600, 200, 0)},
        // Half alpha: weight 0x400000 >> 11, colour (128 * c * 16 + 2047) / 2048.
        {{EnginePixel(0x4000, 0x3000, 0, 0x10)}, 0, EnginePixel(0x4000, 0x3000, 0, 0x10)},
        // One of two samples transparent: alpha halves, colour stays.
        {{EnginePixel(kFull, kFull, 100, 0), EnginePixel(0, 5, 5, 5)},
         1,
         EnginePixel(0x4000, kFull, 100, 0)},
    };
#else
    const std::vector<Case> cases = {
        {{}, 0, EnginePixel(0, 0, 0, 0)},
        {{EnginePixel(255, 10, 20, 30)}, 0, EnginePixel(255, 10, 20, 30)},
        // An opaque middle value reads back one higher: 200 * 65794 >> 8 rounds up.
        {{EnginePixel(255, 200, 128, 254)}, 0, EnginePixel(255, 201, 129, 255)},
        // alpha 128: alphaSum 32897 -> 128; red 12850 over weight 32768 -> 100.
        {{EnginePixel(128, 100, 0, 0)}, 0, EnginePixel(128, 100, 0, 0)},
        {{EnginePixel(255, 255, 100, 0), EnginePixel(0, 5, 5, 5)},
         1,
         EnginePixel(127, 255, 100, 0)},
    };
#endif
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // Two accumulators receive the same samples because each way of resolving is checked on a
        // sum of its own. With no samples the weight is 0, and both must return a clear pixel
        // without dividing by it.
        MotionBlurPixel byLevel, byCount;
        for (const EnginePixel& p : c.samples) {
            byLevel.AddPixel(p);
            byCount.AddPixel(p);
        }
        EXPECT_TRUE(Same(byLevel.ResolveByLevel(c.split), c.expected)) << "case " << i;
        EXPECT_TRUE(Same(byCount.ResolveByCount(1 << c.split), c.expected)) << "case " << i;
    }
}

TEST(MotionBlurPixel, LineAndMapAverageTheirSnapshots) {
    PixWorld a(3, 2), b(3, 2), out(3, 2);
    Fill(a, EnginePixel(kFull, kFull, 0, 0));
    Fill(b, EnginePixel(0, 0, 0, 0));
    *b.PixelPtr(1, 2) = EnginePixel(kFull, kFull, 0, 0);
    // The map takes rows before columns, while PixWorld takes width before height, so (2, 3) here
    // matches the (3, 2) images.
    MotionBlurPixMap map(2, 3);
    map.AccumulateImage(a);
    map.AccumulateImage(b);
    map.ResolveByLevel(out, 1);
    // One opaque and one clear snapshot halve the alpha but leave red at full, since the clear one
    // has no colour weight. Pixel (1, 2) is opaque in both images and stays fully opaque.
    const EnginePixel half(EngineChannel(kFull / 2), kFull, 0, 0);
    EXPECT_TRUE(Same(out.Pixel(0, 0), half));
    EXPECT_TRUE(Same(out.Pixel(1, 2), EnginePixel(kFull, kFull, 0, 0)));

    MotionBlurPixelLine line(3);
    for (int k = 0; k < 3; ++k)
        line.Accumulators()[1].AddPixel(EnginePixel(kFull, 0, kFull, 0));
    std::vector<EnginePixel> resolved(3, EnginePixel(1, 1, 1, 1));
    // Three is no power of two, so only the count form can average these samples. The neighbours
    // received none and must be overwritten with clear pixels, which the prefill of ones makes
    // visible.
    line.ResolveByCount(resolved.data(), 3);
    EXPECT_TRUE(Same(resolved[0], EnginePixel(0, 0, 0, 0)));
    EXPECT_TRUE(Same(resolved[1], EnginePixel(kFull, 0, kFull, 0)));
    line.Clear();
    // Level 0 divides by a single sample, so anything Clear left in the sums would show up
    // undiminished.
    line.ResolveByLevel(resolved.data(), 0);
    EXPECT_TRUE(Same(resolved[1], EnginePixel(0, 0, 0, 0)));
}

TEST(MotionBlurPixel, AMapZeroedInBandsStartsEmpty) {
    // Maps of the same size freed dirty first: a row the bands missed
    // would most likely show their sums.
    for (int k = 0; k < 4; ++k) {
        // Each map is destroyed at the end of its round, which lets the allocator hand the same
        // soiled memory to the next one and finally to the map under test.
        auto dirty = std::make_unique<MotionBlurPixMap>(67, 9);
        for (SInt32 i = 0; i < 67; ++i)
            for (SInt32 j = 0; j < 9; ++j)
                dirty->Row(i)[j].AddPixel(EnginePixel(kFull, 1, 2, 3));
    }
    TestHost host;
    ASSERT_NE(nullptr, host.GetBankQueue());
    // Since 67 is prime, no division into 2 to 66 bands comes out even. A band calculation that
    // drops the remainder would leave some of the last rows with old sums.
    MotionBlurPixMap map(67, 9, &host);
    for (SInt32 i = 0; i < 67; ++i)
        for (SInt32 j = 0; j < 9; ++j) {
            const MotionBlurPixel& p = map.Row(i)[j];
            // Combining the fields with a bitwise or gives 0 only when each of them is 0, so one
            // comparison covers the whole accumulator.
            EXPECT_EQ(0u, p.red | p.green | p.blue | p.alphaSum | p.weight) << i << "," << j;
        }
}

TEST(MotionBlurResample, SnapshotAndSampleCountsOfTheThreeForms) {
    PixWorld src(8, 8);
    Fill(src, EnginePixel(kFull, 1, 2, 3));
    const FloatRect crop{0, 0, 8, 8};
    // Sixteen identical quads are enough for the largest case, which reads eight of them, and
    // identical corners make the footprint the same in each snapshot.
    QuadriLateral quads[16];
    for (QuadriLateral& q : quads) {
        q.corners[0] = Vector2(0, 0);
        q.corners[1] = Vector2(8, 0);
        q.corners[2] = Vector2(8, 8);
        q.corners[3] = Vector2(0, 8);
    }
    struct Case {
        MotionBlurResampleType type;
        SInt32 split, count, snapshots, samples;
    };
    // Type 0 has 2^split snapshots and as many samples. Types 1 and 2 need one more snapshot for
    // the shutter's end, so split 2 gives 5 snapshots but 4 samples. Type 3 ignores the split and
    // takes the count as given, here 7.
    const Case quadCases[] = {
        {0, 0, 1, 1, 1}, {1, 0, 1, 2, 1}, {2, 2, 1, 5, 4}, {3, 0, 7, 7, 7}, {0, 3, 1, 8, 8},
    };
    for (const Case& c : quadCases) {
        MotionBlurResample r(nullptr, src, 8, 8, c.split, c.count, c.type, quads, &crop, 0.0f,
                             nullptr, 0, nullptr, kLayerWithAlpha, nullptr, nullptr);
        EXPECT_EQ(r.GetSnapshotCount(), c.snapshots) << int(c.type) << " " << c.split;
        EXPECT_EQ(r.GetSampleCount(), c.samples);
        // The same count in 16.16 fixed point, so 4 samples read 262144.
        EXPECT_EQ(r.GetSampleCount16(), c.samples * 65536);
        EXPECT_EQ(r.DoesMotionBlur(), c.snapshots > 1);
        // There is one column boundary more than there are pixels: 8 pixels have 9 edges.
        EXPECT_EQ(r.GetColumnCount(), 9);
        EXPECT_NE(r.GetLineMapper(c.snapshots - 1), nullptr);
        if (c.snapshots < 16) {
            // Mapper slots behind the last snapshot have to be null, so a loop that runs too far
            // meets a null pointer and not a stale mapper.
            EXPECT_EQ(r.GetLineMapper(c.snapshots), nullptr);
        }
        // A one-to-one map has one-pixel footprints.
        EXPECT_EQ(r.GetFootprint(c.snapshots - 1, 4), 0x10000);
    }

    // The single-quad form: 2^split snapshots of the same corners, no extra
    // shutter end; low quality makes a two-ended blur eight plain samples.
    TestHost low;
    low.fQuality = 1;
    struct SingleCase {
        Host* host;
        MotionBlurResampleType type;
        SInt32 split, snapshots;
        MotionBlurResampleType typeAfter;
        bool singleFlag;
    };
    // At low quality, type 2 with split 1 turns into type 0 with 8 snapshots, yet it is still
    // flagged as a single-quad blur. Type 0 is left alone by the quality setting and keeps its 2
    // snapshots.
    const SingleCase singles[] = {
        {nullptr, 1, 2, 4, 1, true},
        {nullptr, 0, 0, 1, 0, false},
        {&low, 2, 1, 8, 0, true},
        {&low, 0, 1, 2, 0, false},
    };
    for (const SingleCase& c : singles) {
        MotionBlurResample r(c.host, src, 8, 8, c.split, c.type, quads[0].corners, &crop, 0.0f,
                             nullptr, 0, nullptr, kLayerWithAlpha, nullptr, nullptr);
        EXPECT_EQ(r.GetSnapshotCount(), c.snapshots);
        EXPECT_EQ(r.GetSampleCount(), c.snapshots);
        EXPECT_EQ(r.GetMotionBlurType(), c.typeAfter);
        EXPECT_EQ(r.IsSingleQuadBlur(), c.singleFlag);
        EXPECT_EQ(r.DoesMotionBlur(), c.snapshots > 1);
    }

    // The mapper-less form limits the split to 3 unless the type is 0.
    const Case mapperLess[] = {{1, 4, 0, 8, 8}, {0, 4, 0, 16, 16}, {2, 1, 0, 2, 2}};
    for (const Case& c : mapperLess) {
        // Split 4 is cut to 3 for type 1, giving 8 snapshots, while type 0 keeps all 16.
        MotionBlurResample r = MapperLess(src, c.split, c.type);
        EXPECT_EQ(r.GetSnapshotCount(), c.snapshots);
        EXPECT_EQ(r.GetSampleCount(), c.samples);
        EXPECT_EQ(r.GetLineMapper(0), nullptr);
        // Without mappers the fixed-point count stays 0 and motion blur is reported as off, even
        // though the plain counts are above one. Callers cannot infer one from the other.
        EXPECT_EQ(r.GetSampleCount16(), 0);
        EXPECT_FALSE(r.DoesMotionBlur());
    }
}

TEST(MotionBlurResample, CropIsNormalisedAndBoundedInPixelsAndFixedPoint) {
    PixWorld src(40, 30);
    struct Case {
        float l, t, r, b;
        SInt32 firstColumn, columnEnd, firstRow, rowEnd, fixLeft, fixRight;
        bool cropped;
    };
    // Swapped edges are put in order first, so 10.5 and 3 become 3 to 10.5. Pixel bounds then
    // round outwards to columns 3 to 11, while the fixed-point edges keep the fraction: 3 * 256 =
    // 768 and 10.5 * 256 = 2688.
    const Case cases[] = {
        {0, 0, 40, 30, 0, 40, 0, 30, 0, 40 * 256, false},
        {10.5f, 2, 3, 20.25f, 3, 11, 2, 21, 768, 2688, true},
        {10.5f, 0, 20, 30, 10, 20, 0, 30, 2688, 5120, true},
        {0, 0, 10.5f, 30, 0, 11, 0, 30, 0, 2688, true},
    };
    for (const Case& c : cases) {
        MotionBlurResample r(nullptr, src, 8, 0, true, 0, c.l, c.t, c.r, c.b, 0, 0.0f,
                             kLayerWithAlpha, nullptr, nullptr);
        EXPECT_EQ(r.GetFirstColumn(), c.firstColumn) << c.l;
        EXPECT_EQ(r.GetColumnEnd(), c.columnEnd);
        EXPECT_EQ(r.GetLastColumn(), c.columnEnd - 1);
        EXPECT_EQ(r.GetFirstRow(), c.firstRow);
        EXPECT_EQ(r.GetRowEnd(), c.rowEnd);
        EXPECT_EQ(r.GetFix24CropLeft(), c.fixLeft);
        EXPECT_EQ(r.GetFix24CropRight(), c.fixRight);
        EXPECT_EQ(r.IsCropped(), c.cropped);
        // Centre and half sizes follow the whole-pixel bounds, but the crop width follows the
        // fractional edges. For the swapped case the half width is 8 * 256 / 2 = 1024, whereas the
        // width is 2688 - 768 = 1920, not twice that.
        EXPECT_EQ(r.GetCropCentreX(), (c.firstColumn + c.columnEnd) * 256 / 2);
        EXPECT_EQ(r.GetCropHalfWidth(), (c.columnEnd - c.firstColumn) * 256 / 2);
        EXPECT_EQ(r.GetCropHalfHeight(), (c.rowEnd - c.firstRow) * 256 / 2);
        EXPECT_EQ(r.GetCropWidth24(), c.fixRight - c.fixLeft);
    }
}

TEST(MotionBlurResample, BoxSamplersAverageUniformSourcesExactly) {
    // A square source drawn on a 4 x 4 destination: footprints of scale^2
    // source pixels, up to 100; the plain box average and the opaque one.
    const EngineChannel grey = EngineChannel(ZKT_IS_16BIT ? 0x4000 : 128);
    // Scales 3 and 10 average 9 and 100 source pixels, neither a power of two, so a loss in the
    // division would show as a result below the uniform value.
    for (SInt32 scale : {1, 2, 3, 10}) {
        for (EngineChannel value : {EngineChannel(kFull), grey}) {
            for (UInt8 transparency : {kLayerFootprintAverage, kLayerOpaque}) {
                const SInt32 size = 4 * scale;
                PixWorld src(size, size);
                Fill(src, EnginePixel(kFull, value, value, value));
                const FloatRect crop{0, 0, float(size), float(size)};
                const Vector2 corners[4] = {Vector2(0, 0), Vector2(4, 0), Vector2(4, 4),
                                            Vector2(0, 4)};
                MotionBlurResample r(nullptr, src, 4, 4, 0, 0, corners, &crop, 0.0f, nullptr, 0,
                                     nullptr, transparency, nullptr, nullptr);
                // The footprint is the source area behind one destination pixel in 16.16 fixed
                // point; at scale 3 it is 9 * 65536.
                EXPECT_EQ(r.GetFootprint(0, 4), scale * scale * 0x10000);
                for (SInt32 line = 0; line < 4; ++line) {
                    // The prefill differs from each expected grey, so a pixel the sampler skipped
                    // cannot pass by accident.
                    std::vector<EnginePixel> out(4, EnginePixel(1, 2, 3, 4));
                    r.ResampleSnapshotLine(line, out.data());
                    for (const EnginePixel& p : out)
                        EXPECT_TRUE(Same(p, EnginePixel(kFull, value, value, value)))
                            << scale << " " << int(transparency) << " " << int(p.alpha) << " "
                            << int(p.red);
                }
            }
        }
    }
}

TEST(MotionBlurResample, PointSamplesAndSuspendedLines) {
    // One opaque point sample resolves to itself; an empty one counts as
    // transparent weight.
    const EnginePixel grey(kFull, 200, 96, 8); // 16-bit sums keep steps of 8
    WeightedPixel one;
    one.AddPixel256(grey);
    EXPECT_TRUE(Same(grey, one.GetPix32()));
    WeightedPixel half;
    half.AddPixel256(EnginePixel(kFull, kFull, kFull, kFull));
    // Raising only the total weight stands for a sample that found nothing. The alpha is divided
    // by the total and drops to half, whereas the colour is divided by the alpha weight and
    // remains full.
    half.totalWeight += WeightedPixel::kPointSampleWeight;
    EXPECT_NEAR(kFull / 2, half.GetPix32().alpha, 1);
    EXPECT_EQ(kFull, half.GetPix32().red);
#if !ZKT_IS_16BIT
    // Alpha 128: alpha sum 128 * 8421632 >> 23 = 128, red 200 * 128 * 32897
    // >> 23 = 100, weights 256 and 128; resolved 128 * 255 / 256 and
    // 100 * 255 / 128 rounded up.
    WeightedPixel partial;
    partial.AddPixel256(EnginePixel(128, 200, 0, 0));
    EXPECT_EQ(128u, partial.alphaSum);
    EXPECT_EQ(100u, partial.red);
    EXPECT_EQ((pixtest::Argb{127, 200, 0, 0}), pixtest::Channels(partial.GetPix32()));
#endif

    PixWorld src(8, 8);
    Fill(src, EnginePixel(kFull, kFull, 0, 0));
    const FloatRect crop{0, 0, 8, 8};
    const Vector2 corners[4] = {Vector2(0, 0), Vector2(4, 0), Vector2(4, 4), Vector2(0, 4)};
    MotionBlurResample r(nullptr, src, 4, 4, 0, 0, corners, &crop, 0.0f, nullptr, 0, nullptr,
                         kLayerWithAlpha, nullptr, nullptr);
    r.SetSuspended(true);
    std::vector<EnginePixel> out(4, EnginePixel(1, 2, 3, 4));
    r.ResampleSnapshotLine(1, out.data());
    for (const EnginePixel& p : out)
        EXPECT_TRUE(Same(p, EnginePixel(1, 2, 3, 4)));
}

TEST(MotionBlurResample, CompositeSettingsComeFromTheDistortionData) {
    PixWorld src(4, 4);
    TestHost fields, frames;
    fields.fFieldRendering = true;
    const EnginePixel bg(kFull, 9, 8, 7);
    struct Case {
        UInt8 composite, background;
        Host* host;
        UInt8 mode;
        bool antiFlicker;
    };
    // The background flag selects mode 1 or 3, but only if the composite flag is set; without that
    // the mode is 0 and anti-flicker is off as well. Field rendering by the host also switches
    // anti-flicker off, though the data asks for it in each case.
    const Case cases[] = {
        {1, 1, &frames, 1, true},
        {1, 0, &frames, 3, true},
        {1, 0, &fields, 3, false},
        {0, 1, &frames, 0, false},
    };
    for (const Case& c : cases) {
        DistortionData data;
        data.compositeFlag = c.composite;
        data.backgroundFlag = c.background;
        data.antiFlickerFlag = 1;
        data.secondColour = bg;
        MotionBlurResample r = MapperLess(src, 0, 0, kLayerOpaque, &data, c.host);
        EXPECT_EQ(r.GetCompositeMode(), c.mode);
        EXPECT_EQ(r.GetAntiFlicker(), c.antiFlicker);
        // The background colour is compared only in mode 1, the one mode here that composites over
        // it.
        if (c.mode == 1) {
            EXPECT_TRUE(Same(r.GetBackgroundColour(), bg));
        }
        EXPECT_TRUE(r.IsOpaqueSource());
    }
    // With no distortion data, the settings must fall back to mode 0 and a source with alpha.
    MotionBlurResample plain = MapperLess(src, 0, 0);
    EXPECT_EQ(plain.GetCompositeMode(), 0);
    EXPECT_FALSE(plain.IsOpaqueSource());
    EXPECT_EQ(plain.GetOffset24(), 0);
}

TEST(MotionBlurResample, CopySharesMappersAndBuffersAndOwnsNothing) {
    PixWorld src(8, 8);
    const FloatRect crop{0, 0, 8, 8};
    const Vector2 corners[4] = {Vector2(0, 0), Vector2(8, 0), Vector2(8, 8), Vector2(0, 8)};
    auto original =
        std::make_unique<MotionBlurResample>(nullptr, src, 8, 8, 1, 0, corners, &crop, 0.0f,
                                             nullptr, 0, nullptr, kLayerOpaque, nullptr, nullptr);
    // The copy is declared after the original and so is destroyed first. This order matters,
    // because its mappers and buffers are the original's and would dangle if it lived longer.
    MotionBlurResample copy(*original);
    EXPECT_TRUE(original->OwnsBuffers());
    EXPECT_FALSE(copy.OwnsBuffers());
    EXPECT_EQ(copy.GetLineMapper(0), original->GetLineMapper(0));
    EXPECT_EQ(copy.GetLineMapper(1), original->GetLineMapper(1));
    EXPECT_EQ(copy.GetLinePixels(), original->GetLinePixels());
    EXPECT_EQ(copy.GetLineSums(), original->GetLineSums());
    EXPECT_EQ(copy.GetSnapshotCount(), 2);
    EXPECT_TRUE(copy.IsOpaqueSource());
}

TEST(MotionBlurResample, BandCopiesDrawEveryLineAsAFreshResampler) {
    // A noisy source, so that any line drawn from another line's state shows.
    PixWorld src(24, 16);
    UInt32 seed = 7;
    for (SInt32 y = 0; y < src.Height(); ++y)
        for (SInt32 x = 0; x < src.Width(); ++x) {
            // A linear congruential step that relies on unsigned wrap-around. The fixed seed makes
            // the noise the same on each run, so a failing line can be reproduced.
            seed = seed * 1103515245u + 12345u;
            src.LineStart(y)[x] = EnginePixel(
                EngineChannel((seed >> 9) % (kFull + 1)), EngineChannel((seed >> 13) & 0xff),
                EngineChannel((seed >> 17) & 0xff), EngineChannel((seed >> 21) & 0xff));
        }
    const FloatRect crop{0, 0, 24, 16};
    const SInt32 dw = 37, dh = 23;
    // Scaled with alpha, and two snapshots a whole pixel apart (the
    // translated motion blur, which has line buffers of its own).
    const Vector2 scaled[4] = {Vector2(0.5f, 0.25f), Vector2(35.5f, 0.25f), Vector2(35.5f, 21.75f),
                               Vector2(0.5f, 21.75f)};
    // The second snapshot is moved by one pixel both across and down, without scaling, so each
    // snapshot by itself is a pure whole-pixel shift.
    QuadriLateral shifted[2];
    for (SInt32 k = 0; k < 2; ++k) {
        const float d = float(k);
        shifted[k].corners[0] = Vector2(d, d);
        shifted[k].corners[1] = Vector2(24 + d, d);
        shifted[k].corners[2] = Vector2(24 + d, 16 + d);
        shifted[k].corners[3] = Vector2(d, 16 + d);
    }
    auto make = [&](bool translated) {
        // The arguments 1, 2 and 3 are split, count and type. Type 3 goes by the count, so exactly
        // the two quads above are used.
        return translated
                   ? std::make_unique<MotionBlurResample>(nullptr, src, dh, dw, 1, 2, 3, shifted,
                                                          &crop, 0.0f, nullptr, 0, nullptr,
                                                          kLayerWithAlpha, nullptr, nullptr)
                   : std::make_unique<MotionBlurResample>(nullptr, src, dh, dw, 0, 0, scaled, &crop,
                                                          0.0f, nullptr, 0, nullptr,
                                                          kLayerWithAlpha, nullptr, nullptr);
    };
    for (bool translated : {false, true}) {
        auto original = make(translated);
        auto copy = original->BandCopy();
        // Unlike the copy constructor, BandCopy must create mappers of its own. Mappers keep state
        // from line to line, and a shared one would be moved by both walkers.
        EXPECT_NE(copy->GetLineMapper(0), original->GetLineMapper(0));
        EXPECT_EQ(copy->GetSnapshotCount(), original->GetSnapshotCount());
        // The copy walks the lines backwards while the original goes forwards,
        // interleaved; a fresh resampler per line gives the expected line.
        std::vector<EnginePixel> a(dw), b(dw), expected(dw);
        for (SInt32 i = 0; i < dh; ++i) {
            // With 23 lines the original goes from 0 up to 22 and the copy from 22 down to 0, so
            // at most steps the two are at distant lines and state shared between them would be
            // disturbed.
            const SInt32 up = i, down = dh - 1 - i;
            // Pixels outside the quad may be left unwritten, so both buffers are cleared before
            // each line. Otherwise remnants of the previous line would differ from the freshly
            // cleared expected one.
            std::fill(a.begin(), a.end(), EnginePixel(0, 0, 0, 0));
            std::fill(b.begin(), b.end(), EnginePixel(0, 0, 0, 0));
            original->ResampleSnapshotLine(up, a.data());
            copy->ResampleSnapshotLine(down, b.data());
            for (SInt32 line : {up, down}) {
                std::fill(expected.begin(), expected.end(), EnginePixel(0, 0, 0, 0));
                // A resampler made for this one line carries nothing over from other lines, which
                // makes it the reference for both walking directions.
                make(translated)->ResampleSnapshotLine(line, expected.data());
                const std::vector<EnginePixel>& got = line == up ? a : b;
                for (SInt32 x = 0; x < dw; ++x)
                    ASSERT_TRUE(Same(got[size_t(x)], expected[size_t(x)]))
                        << translated << " line " << line << " column " << x;
            }
        }
    }
}

TEST(MotionBlurResample, QuadPixelsAddToTheSumOnlyWhenVisible) {
    // Channels on the 8-bit grid, which both builds mix exactly.
    constexpr UInt32 kStep = ZKT_IS_16BIT ? 128 : 1;
    // Alpha is 0 but the colours are not, so it can be seen whether a mixer looks at the alpha or
    // takes the colour regardless.
    const EnginePixel hidden(0, 50 * kStep, 60 * kStep, 70 * kStep);
    PixWorld clear(8, 8), solid(8, 8);
    Fill(clear, hidden);
    const EnginePixel colour(kFull, 40 * kStep, 90 * kStep, 200 * kStep);
    Fill(solid, colour);
#if ZKT_IS_16BIT
    auto scaled = [](UInt32 c) { return c * 256; };
    const UInt32 unit = 0x800000;
#else
    auto scaled = [](UInt32 c) { return (c * 65794) >> 8; };
    const UInt32 unit = 0x10000;
#endif
    // A 2 x 2 box at (2, 2), and one wholly left of the source.
    const Fixed24Point in[4] = {Pt(512, 512), Pt(1024, 512), Pt(512, 1024), Pt(1024, 1024)};
    // Coordinates have 8 fractional bits, so -2048 to -1024 spans columns -8 to -4, and 512 is
    // position 2. The corners are listed top left, top right, bottom left, bottom right.
    const Fixed24Point out[4] = {Pt(-2048, 512), Pt(-1024, 512), Pt(-2048, 1024), Pt(-1024, 1024)};
    for (UInt8 transparency : {kLayerWithAlpha, kLayerOpaque}) {
        for (const PixWorld* src : {&clear, &solid}) {
            for (const Fixed24Point* q : {in, out}) {
                MotionBlurResample r = MapperLess(*src, 0, 0, transparency);
                MotionBlurPixel sum;
                // Both mixers are entered after this call on the quad's left edge, its top left
                // and bottom left corners. Keep that order when adding quads here.
                r.ComputeFirstRightVSpan(q[0], q[2]);
                if (transparency == kLayerOpaque)
                    r.MixOpaqueQuadPixelIntoSum(q[0], q[1], q[2], q[3], &sum);
                else
                    r.MixQuadPixelIntoSum(q[0], q[1], q[2], q[3], &sum);
                // An opaque layer ignores the source's alpha, so even the clear source counts as
                // long as the box lies inside. A box beside the source adds nothing in either
                // mode.
                const bool visible = q == in && (src == &solid || transparency == kLayerOpaque);
                if (!visible) {
                    EXPECT_EQ(sum.weight, 0u);
                    EXPECT_EQ(sum.alphaSum, 0u);
                    EXPECT_EQ(sum.red + sum.green + sum.blue, 0u);
                    continue;
                }
                const EnginePixel c = src == &solid ? colour : hidden;
                // Four covered pixels still make one sample: the box is averaged first, then added
                // with the weight of a single opaque pixel.
                EXPECT_EQ(sum.weight, unit);
                EXPECT_EQ(sum.alphaSum, unit);
                // In the 8-bit build red 40 is stored as 40 * 65794 >> 8 = 10280, the same scaling
                // a plain opaque sample gets.
                EXPECT_EQ(sum.red, scaled(c.red));
                EXPECT_EQ(sum.green, scaled(c.green));
                EXPECT_EQ(sum.blue, scaled(c.blue));
            }
        }
    }
}

TEST(MotionBlurResample, WrappedAlphaAveragesTheStripsAtTheSeam) {
    // Left half of the source opaque, right half clear.
    PixWorld src(100, 10);
    Fill(src, EnginePixel(0, 0, 0, 0));
    for (SInt32 y = 0; y < 10; ++y)
        std::fill(src.LineStart(y), src.LineStart(y) + 50, EnginePixel(kFull, 0, 0, 0));
    MotionBlurResample r = MapperLess(src, 0, 0);
    const SInt32 cropRight = 100 * 256;
    struct Case {
        SInt32 leftEdge, rightEdge; // corners left and right of the seam
        UInt32 expected;
    };
    // Each strip is weighted by its width between the seam and the quad's corner. With edges 10
    // and 95 the widths are 2560 and 1280, so the alpha is 255 * 2560 / 3840 = 170 in the 8-bit
    // build.
    const Case cases[] = {
        // Strips [0, 5) opaque and [95, 100) clear: equal widths.
        {5 * 256, 95 * 256, UInt32(kFull) * 1280 / 2560},
        // [0, 10) opaque, [95, 100) clear: two thirds.
        {10 * 256, 95 * 256, UInt32(kFull) * 2560 / 3840},
        // [0, 5) opaque, [80, 100) clear: one fifth.
        {5 * 256, 80 * 256, UInt32(kFull) * 1280 / (1280 + cropRight - 80 * 256)},
    };
    for (const Case& c : cases) {
        // The quad runs from the right part across the seam to the left one.
        const Fixed24Point p1 = Pt(c.rightEdge, 512), p2 = Pt(c.leftEdge, 512);
        const Fixed24Point p3 = Pt(c.rightEdge, 1280), p4 = Pt(c.leftEdge, 1280);
        // The first corner lies far to the right of the second. A distance of more than half the
        // crop width, here more than 50 pixels, is what marks the quad as crossing the seam.
        EXPECT_EQ(r.MixQuadAlphaWrapped(p1, p2, p3, p4), c.expected) << c.leftEdge;
    }
    // Narrower than half the crop: the plain quadrilateral mixer.
    const Fixed24Point q[4] = {Pt(48 * 256, 512), Pt(52 * 256, 512), Pt(48 * 256, 1280),
                               Pt(52 * 256, 1280)};
    EXPECT_EQ(r.MixQuadAlphaWrapped(q[0], q[1], q[2], q[3]),
              r.MixQuadAlpha(q[0], q[1], q[2], q[3]));
    // Columns 48 and 49 are opaque, 50 and 51 clear, hence one half. Wrapping this quad by mistake
    // would average the outer strips instead of these four columns.
    EXPECT_EQ(r.MixQuadAlphaWrapped(q[0], q[1], q[2], q[3]), UInt32(kFull) / 2);
}

TEST(MotionBlurResample, WrapSplitMovesTheEndOnTheValuesSide) {
    PixWorld src(100, 20);
    MotionBlurResample r = MapperLess(src, 0, 0);
    struct Case {
        SInt32 value;
        bool vertical;
        SInt32 low, high;
    };
    // Centres: 50 * 256 across, 10 * 256 down; low starts 0, high 25600.
    const Case cases[] = {
        {1000, false, 1000, 25600}, {12800, false, 0, 12800}, {20000, false, 0, 20000},
        {2559, true, 2559, 25600},  {2560, true, 0, 2560},
    };
    // A value below the centre raises the low end; one at or above it lowers the high end. The
    // pairs 12800 and 2560 sit exactly on their centres and therefore count as high, while 2559 is
    // just below and counts as low.
    for (const Case& c : cases) {
        SInt32 low = 0, high = 25600;
        if (c.vertical)
            r.UpdateWrapSplitV(c.value, &low, &high);
        else
            r.UpdateWrapSplitH(c.value, &low, &high);
        EXPECT_EQ(low, c.low) << c.value;
        EXPECT_EQ(high, c.high) << c.value;
    }
    // Updates may only narrow the range. On the low side 2000 is less than the 3000 already
    // reached, and on the high side 30000 is more than 10000, so neither end moves. Feeding in
    // several corners thus gives the same split in any order.
    SInt32 low = 3000, high = 10000;
    r.UpdateWrapSplitH(2000, &low, &high);
    r.UpdateWrapSplitH(30000, &low, &high);
    EXPECT_EQ(low, 3000);
    EXPECT_EQ(high, 10000);
}

} // namespace
