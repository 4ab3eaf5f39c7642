// The channel separations: offsets, bilinear weights that truncate after each
// corner, intensities, the two alpha modes, and reads outside the source.
#include "PixelGrids.h"
#include "ScopedProcessorCount.h"
#include "StoredKeyFrame.h"
#include "TestHost.h"
#include "render/stylize/MisalignmentRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace zkt;
using namespace pixtest;

namespace {

using R = MisalignmentRenderer;

// The defaults are neutral: 0.5 is the centre, which gives no shift, and an intensity of 0 leaves
// a channel as it is. Each test changes only the fields it is about, so any other difference in
// the output comes from those.
struct Settings {
    float red[2] = {0.5f, 0.5f}, green[2] = {0.5f, 0.5f}, blue[2] = {0.5f, 0.5f};
    float intensity[3] = {0, 0, 0};
    unsigned alphaMode = 0;
};

// The keys run in groups: an x and y pair for red at 2 and 3, for green at 5 and 6, for blue at 8
// and 9, then the three intensities at 10 to 12. Params 4 and 7 are not stored. The alpha mode
// goes in as an unsigned value, the rest as floats.
void Store(StoredKeyFrame& key, const Settings& s) {
    key.fValues[R::Param(2)] = ParameterValue(s.red[0]);
    key.fValues[R::Param(3)] = ParameterValue(s.red[1]);
    key.fValues[R::Param(5)] = ParameterValue(s.green[0]);
    key.fValues[R::Param(6)] = ParameterValue(s.green[1]);
    key.fValues[R::Param(8)] = ParameterValue(s.blue[0]);
    key.fValues[R::Param(9)] = ParameterValue(s.blue[1]);
    for (int c = 0; c < 3; ++c)
        key.fValues[R::Param(10 + c)] = ParameterValue(s.intensity[c]);
    key.fValues[R::Param(13)] = ParameterValue(s.alphaMode);
}

// Source pixel of a small ramp: distinct channels at every position.
EnginePixel Ramp(SInt32 y, SInt32 x) {
    // Red depends on x alone, green on y alone and blue on both, so a wrong row or column shows in
    // at least one channel. Row 2, column 3 gives 70, 186, 69. In the 6 x 5 image used here no
    // value leaves the range of a byte.
    return EnginePixel(
        Pix32(255, UInt8(10 + 20 * x), UInt8(200 - 7 * y), UInt8(30 + 11 * x + 3 * y)));
}

// A new host, key frame and renderer are made for every call, so no settings carry over from one
// case to the next.
void Render(const Settings& s, const PixWorld& src, const PixWorld& dst, PixWorld& world) {
    TestHost host;
    StoredKeyFrame key;
    Store(key, s);
    R r(&host, key, world);
    r.Render(src, dst);
}

// Three opaque samples at the factor 0.33 (not a third).
const int kAverageOpaque = int(std::trunc(3.0 * kFull * 0.33));

TEST(MisalignmentRenderer, CentredOffsetsCopyTheColourAndMakeTheAlpha) {
    PixWorld src(6, 5), dst(6, 5);
    for (SInt32 y = 0; y < 5; ++y)
        for (SInt32 x = 0; x < 6; ++x)
            Put(src, y, x, Ramp(y, x));
    // Mode 7 stands for a value outside the pair 0 and 1. It must act like mode 1, since only mode
    // 0 takes the scaled sum.
    for (unsigned mode : {0u, 1u, 7u}) {
        Settings s;
        s.alphaMode = mode;
        Render(s, src, dst, dst);
        for (SInt32 y = 0; y < 5; ++y)
            for (SInt32 x = 0; x < 6; ++x) {
                Argb want = Channels(Ramp(y, x));
                // At no offset all three channels read the same opaque pixel. Mode 0 gives 3 x 255
                // x 0.33 = 252.45, cut to 252 with 8-bit channels, while the largest share stays
                // at full.
                want[0] = mode == 0 ? kAverageOpaque : kFull;
                ASSERT_EQ(want, At(dst, y, x)) << mode << " " << y << "," << x;
            }
    }
#if ZKT_IS_16BIT
    EXPECT_EQ(32440, kAverageOpaque);
#else
    EXPECT_EQ(252, kAverageOpaque);
#endif
}

TEST(MisalignmentRenderer, WholePixelOffsetsShiftOneChannel) {
    // 0.625 of 80 columns is 10 to the right of the centre: red is read 10
    // columns to the left, and the first 10 columns have no red share.
    PixWorld src(80, 4), dst(80, 4);
    // The last red is 79 x 3 = 237, so the ramp never wraps and every column has its own red.
    // Green and blue are constant, because only red is moved.
    for (SInt32 y = 0; y < 4; ++y)
        for (SInt32 x = 0; x < 80; ++x)
            Put(src, y, x, EnginePixel(Pix32(255, UInt8(x * 3), 40, 90)));
    // dx and dy say where red is read from relative to the written pixel, so their sign is the
    // reverse of the visible shift. A y of 0.0 in 4 rows is 2 rows up, hence a read 2 rows further
    // down. All these offsets are exact in binary, so no fractional weight arises.
    struct Case {
        float x, y;
        int dx, dy;
    } cases[] = {
        {0.625f, 0.5f, -10, 0}, {0.375f, 0.5f, 10, 0}, {0.5f, 0.0f, 0, 2}, {0.5f, 1.0f, 0, -2}};
    for (const Case& c : cases) {
        Settings s;
        s.red[0] = c.x;
        s.red[1] = c.y;
        Render(s, src, dst, dst);
        for (SInt32 y = 0; y < 4; ++y)
            for (SInt32 x = 0; x < 80; ++x) {
                const SInt32 sx = x + c.dx, sy = y + c.dy;
                const bool inside = sx >= 0 && sx < 80 && sy >= 0 && sy < 4;
                const Argb got = At(dst, y, x);
                // A channel read from outside the source loses its alpha share as well as its
                // colour. Two shares give 2 x 255 x 0.33 = 168.3, cut to 168.
                const int shares = inside ? 3 : 2;
                ASSERT_EQ(int(std::trunc(double(shares) * kFull * 0.33)), got[0]) << x;
                ASSERT_EQ(inside ? Channels(src.Pixel(sy, sx))[1] : 0, got[1]) << x;
                ASSERT_EQ(Channels(src.Pixel(y, x))[2], got[2]);
            }
    }
}

TEST(MisalignmentRenderer, HalfPixelOffsetsTruncateAfterEachCorner) {
    // 0.375 of 4 columns: dx = +0.5, two corners of weight 0.5.
    PixWorld src(4, 1), dst(4, 1);
    // Odd values make each half end in .5, so a missing or misplaced truncation changes the
    // result.
    const int reds[4] = {101, 51, 7, 255};
    for (SInt32 x = 0; x < 4; ++x)
        Put(src, 0, x, EnginePixel(Pix32(255, UInt8(reds[x]), 0, 0)));
    Settings s;
    s.red[0] = 0.375f;
    s.alphaMode = 1;
    Render(s, src, dst, dst);
    for (SInt32 x = 0; x < 4; ++x) {
        const double a = Channels(src.Pixel(0, x))[1];
        // The corner to the right of the last column lies outside the source and adds nothing: 255
        // becomes trunc(127.5) + 0 = 127 there.
        const double b = x + 1 < 4 ? Channels(src.Pixel(0, x + 1))[1] : 0;
        const int red = int(std::trunc(std::trunc(0.5 * a) + 0.5 * b));
        // The largest share is the green or blue one, read whole.
        EXPECT_EQ(kFull, At(dst, 0, x)[0]);
        EXPECT_EQ(red, At(dst, 0, x)[1]) << x;
    }
#if !ZKT_IS_16BIT
    EXPECT_EQ(75, At(dst, 0, 0)[1]); // 50 + 25, not 76
#endif
}

TEST(MisalignmentRenderer, IntensitiesBrightenAndDarken) {
    PixWorld src(3, 2), dst(3, 2);
    FillWorld(src, EnginePixel(Pix32(255, 100, 60, 20)));
    // A red of -1 or -2 is a marker, not an expected value: the loop then works the number out
    // from the stored pixel, whose depth depends on the build. With -2 the alpha is worked out
    // too.
    struct Case {
        float intensity;
        unsigned mode;
        int red, alpha;
    } cases[] = {
        {100, 0, kFull, kAverageOpaque},
        {-100, 0, 0, int(std::trunc(2.0 * kFull * 0.33))},
        {-100, 1, 0, kFull},
        {50, 1, -1, kFull},
        {-50, 0, -2, -2},
    };
    const double red = Channels(src.Pixel(0, 0))[1];
    for (const Case& c : cases) {
        Settings s;
        s.intensity[0] = c.intensity;
        s.alphaMode = c.mode;
        Render(s, src, dst, dst);
        int wantRed = c.red, wantAlpha = c.alpha;
        // Brightening moves the channel towards full by the given part of the remaining distance.
        // From 100 at 50 % that is 100 + 77.5, cut to 177 in 8 bits.
        if (c.red == -1)
            wantRed = int(std::trunc(red + 0.5 * (kFull - red)));
        // Darkening scales red's alpha share along with its colour, which brightening does not do.
        // In 8 bits the shares are 127 + 255 + 255 = 637, and 637 x 0.33 is cut to 210.
        if (c.red == -2) {
            wantRed = int(std::trunc(red - 0.5 * red));
            wantAlpha = int(std::trunc((std::trunc(kFull * 0.5) + 2.0 * kFull) * 0.33));
        }
        EXPECT_EQ(wantRed, At(dst, 1, 2)[1]) << c.intensity;
        EXPECT_EQ(wantAlpha, At(dst, 1, 2)[0]) << c.intensity;
        // Only red has an intensity here, so green must come through unchanged.
        EXPECT_EQ(Channels(src.Pixel(0, 0))[2], At(dst, 1, 2)[2]);
    }
}

TEST(MisalignmentRenderer, ASmallerSourceReadsAsTransparent) {
    PixWorld src(2, 2), dst(4, 3);
    FillWorld(src, EnginePixel(Pix32(255, 9, 8, 7)));
    // An opaque fill beforehand makes any pixel the renderer leaves unwritten stand out from the
    // transparent one expected.
    FillWorld(dst, EnginePixel(Pix32(255, 1, 1, 1)));
    Settings s;
    s.alphaMode = 1;
    Render(s, src, dst, dst);
    for (SInt32 y = 0; y < 3; ++y)
        for (SInt32 x = 0; x < 4; ++x) {
            // With centred offsets each pixel reads its own position, so the 2 x 2 source fills
            // the top left and everything beyond it has neither colour nor alpha.
            const bool inside = x < 2 && y < 2;
            EXPECT_EQ((inside ? Channels(src.Pixel(0, 0)) : Argb{0, 0, 0, 0}), At(dst, y, x));
        }
}

TEST(MisalignmentRenderer, CornerOperations) {
    float w[4];
    LongPoint corner;
    // The corner is rounded down, not towards zero: -2.25 gives -3 with a fraction of 0.75, and
    // 3.5 gives 3 with a fraction of 0.5.
    R::GetChannelPixelWeight(Vector2(-2.25f, 3.5f), corner, w);
    EXPECT_EQ(-3, corner.h);
    EXPECT_EQ(3, corner.v);
    // The weights go round the square: top left, top right, bottom right, bottom left. Reference()
    // steps through its corners in the same order, and the two must agree.
    EXPECT_FLOAT_EQ(0.25f * 0.5f, w[0]);
    EXPECT_FLOAT_EQ(0.75f * 0.5f, w[1]);
    EXPECT_FLOAT_EQ(0.75f * 0.5f, w[2]);
    EXPECT_FLOAT_EQ(0.5f * 0.25f, w[3]);

    TestHost host;
    StoredKeyFrame key;
    PixWorld world(3, 2);
    Put(world, 1, 2, EnginePixel(Pix32(200, 100, 50, 25)));
    R r(&host, key, world);
    EnginePixel* p = nullptr;
    // Here the column comes before the row, the reverse of Put and PixelPtr. Column 3 is one past
    // the last and row -1 one before the first, so both are refused.
    EXPECT_FALSE(r.GetCornerColor(world, 3, 0, &p));
    EXPECT_FALSE(r.GetCornerColor(world, 0, -1, &p));
    ASSERT_TRUE(r.GetCornerColor(world, 2, 1, &p));
    // The result points into the world itself and is not a copy of the pixel.
    EXPECT_EQ(world.PixelPtr(1, 2), p);
    // Starting from 3 and 1 instead of 0 shows that the call adds to what earlier corners left. In
    // 8 bits green becomes 3 + 25 = 28 and alpha 1 + 100 = 101.
    EngineChannel c = 3;
    unsigned long a = 1;
    R::AddConerGreenColor(p, 0.5f, c, a);
    EXPECT_EQ(int(std::trunc(3 + 0.5 * p->green)), c);
    EXPECT_EQ(static_cast<unsigned long>(std::trunc(1 + 0.5 * p->alpha)), a);
}

// The renderer before its inside columns lost their corner tests: every
// corner checked, truncated by std::trunc.
void Reference(const Settings& s, const PixWorld& src, const PixWorld& dst) {
    const long width = dst.Width(), height = dst.Height();
    const float* offsets[3] = {s.red, s.green, s.blue};
    long ox[3], oy[3];
    float w[3][4];
    for (int c = 0; c < 3; ++c) {
        LongPoint corner;
        // The offset is negated because moving a channel to the right means reading it further to
        // the left.
        R::GetChannelPixelWeight(Vector2(-(offsets[c][0] - 0.5f) * float(width),
                                         -(offsets[c][1] - 0.5f) * float(height)),
                                 corner, w[c]);
        ox[c] = corner.h;
        oy[c] = corner.v;
    }
    // Column and row steps of the four corners, in the order of the weights from
    // GetChannelPixelWeight.
    const long cx[4] = {0, 1, 1, 0}, cy[4] = {0, 0, 1, 1};
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x) {
            double v[3] = {0, 0, 0}, a[3] = {0, 0, 0};
            for (int c = 0; c < 3; ++c) {
                for (int i = 0; i < 4; ++i) {
                    const long sx = x + ox[c] + cx[i], sy = y + oy[c] + cy[i];
                    // A corner outside the source is skipped without sharing its weight among the
                    // others, so channels fade at the edges. A corner of zero weight would add
                    // nothing anyway.
                    if (w[c][i] == 0.0f || sx < 0 || sy < 0 || sx >= src.Width() ||
                        sy >= src.Height())
                        continue;
                    const Argb p = Channels(src.Pixel(SInt32(sy), SInt32(sx)));
                    // Truncating inside the corner loop is the rule under test; one truncation
                    // after the sum would come out higher for some pixels.
                    v[c] = std::trunc(v[c] + double(w[c][i]) * p[1 + c]);
                    a[c] = std::trunc(a[c] + double(w[c][i]) * p[0]);
                }
                const double k = double(s.intensity[c]) * 0.01;
                if (k > 0) {
                    v[c] = std::trunc(v[c] + k * (kFull - v[c]));
                } else if (k < 0) {
                    // k is negative here, so this lowers the value: at -50 % a 100 becomes 50.
                    v[c] = std::trunc(v[c] + k * v[c]);
                    a[c] = std::trunc(a[c] * (1.0 + k));
                }
            }
            // Mode 0 cannot reach full, since three times 0.33 is 0.99. Every other mode takes the
            // largest share.
            const double alpha = s.alphaMode == 0 ? std::trunc((a[0] + a[1] + a[2]) * 0.33)
                                                  : std::max({a[0], a[1], a[2]});
            Put(dst, SInt32(y), SInt32(x),
                Pixel({int(std::min(alpha, double(kFull))), int(v[0]), int(v[1]), int(v[2])}));
        }
}

TEST(MisalignmentRenderer, RandomFramesMatchEveryCornerChecked) {
    // The fixed seed repeats the same frames on every run, so a failing trial can be run again.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> channel(0, kFull);
    std::uniform_real_distribution<float> offset(0.3f, 0.7f), intensity(-100.0f, 100.0f);
    // Odd sizes, a source narrower or shorter than the world, offsets that
    // leave no inside column, whole and fractional offsets.
    struct Size {
        SInt32 width, height, sourceWidth, sourceHeight;
    } sizes[] = {{37, 9, 37, 9}, {23, 6, 17, 4}, {5, 3, 5, 3}, {1, 2, 1, 2}};
    for (const Size& size : sizes)
        for (int trial = 0; trial < 6; ++trial) {
            PixWorld src(size.sourceWidth, size.sourceHeight), got(size.width, size.height),
                want(size.width, size.height);
            for (SInt32 y = 0; y < src.Height(); ++y)
                for (SInt32 x = 0; x < src.Width(); ++x)
                    Put(src, y, x,
                        Pixel(
                            {channel(random), channel(random), channel(random), channel(random)}));
            Settings s;
            // Trial 0 is centred. Trial 1 puts x at 0 and y at 1, half the image away in both
            // directions, which is 18.5 columns for a width of 37. Later trials stay within a
            // fifth of the size from the centre.
            for (float* o : {s.red, s.green, s.blue})
                for (int j = 0; j < 2; ++j)
                    o[j] = trial == 0 ? 0.5f : trial == 1 ? float(j) : offset(random);
            // The first two trials leave intensities out so that a mismatch there points to the
            // offsets. The last one brightens every channel fully.
            for (float& k : s.intensity)
                k = trial < 2 ? 0.0f : trial == 5 ? 100.0f : intensity(random);
            // Even trials use the scaled sum of the alphas, odd ones the largest.
            s.alphaMode = unsigned(trial % 2);
            Render(s, src, got, got);
            Reference(s, src, want);
            for (SInt32 y = 0; y < size.height; ++y)
                for (SInt32 x = 0; x < size.width; ++x)
                    ASSERT_EQ(At(want, y, x), At(got, y, x))
                        << size.width << "x" << size.height << " trial " << trial << " at " << y
                        << "," << x;
        }
}

TEST(MisalignmentRenderer, BandsEqualOneProcessor) {
    PixWorld src(71, 97);
    // The alpha varies over the image as well, so the shares differ from pixel to pixel and a row
    // taken from the wrong place shows.
    for (SInt32 y = 0; y < 97; ++y)
        for (SInt32 x = 0; x < 71; ++x)
            Put(src, y, x, Pixel({(x * 5 + y) % (kFull + 1), x * 3 % kFull, y * 2 % kFull, 40}));
    Settings s;
    s.red[0] = 0.41f;
    // Green is moved down by 0.12 x 97 = 11.64 rows, so a band has to read source rows that lie
    // above its own.
    s.green[1] = 0.62f;
    s.blue[0] = 0.55f;
    s.blue[1] = 0.47f;
    s.intensity[1] = -30.0f;
    PixWorld one(71, 97), four(71, 97);
    {
        // The braces end this pin before the next one is made, so the two counts never overlap.
        ScopedProcessorCount pin(1);
        Render(s, src, one, one);
    }
    {
        ScopedProcessorCount pin(4);
        Render(s, src, four, four);
    }
    for (SInt32 y = 0; y < 97; ++y)
        for (SInt32 x = 0; x < 71; ++x)
            ASSERT_EQ(At(one, y, x), At(four, y, x)) << y << "," << x;
}

} // namespace
