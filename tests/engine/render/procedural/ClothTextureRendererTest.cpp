/*
 * Draws weave, random colour and cloth textures into small worlds and checks them pixel by pixel
 * against the same formulas worked out independently in the tests. A drawing test fills a
 * StoredKeyFrame by parameter id, lets the renderer draw into a PixWorld, then hands CountOff a
 * function giving the wanted channels for a row and column. SamplePoint turns that row and column
 * into the pattern's coordinates, using the frame values passed to SetFrame. The last two tests
 * draw nothing: they pin the order in which render keys are built and the limits and defaults the
 * parameters are declared with.
 */
#include "render/procedural/ClothTextureRenderer.h"
#include "render/procedural/RandomColorTextureRenderer.h"
#include "render/procedural/WeaveTextureRenderer.h"

#include "TextureTestSupport.h"
#include "params/ParamDescription.h"
#include "params/RenderKey.h"
#include "render/noise/GradientNoise.h"
#include "WritablePixels.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

using namespace zkt;
using namespace texture_test;

namespace {

using Channels = std::array<int, 4>;

// Counts the pixels whose channels stray more than one step from want;
// sample points worked in double differ from the float ones in the last
// bits, which may move a pixel across a steep edge.
int CountOff(const PixWorld& world, const std::function<Channels(int, int)>& want) {
    // Counts pixels, not channels: the break leaves the channel loop at the first stray, so a
    // pixel wrong in all four still adds one. The wanted channels must come in the order alpha,
    // red, green, blue.
    int off = 0;
    for (int row = 0; row < world.Height(); ++row)
        for (int col = 0; col < world.Width(); ++col) {
            const Channels w = want(row, col);
            const std::vector<int> got = Ch(world.Pixel(row, col));
            for (int i = 0; i < 4; ++i)
                if (std::abs(w[size_t(i)] - got[size_t(i)]) > 1) {
                    ++off;
                    break;
                }
        }
    return off;
}

TEST(WeaveTextureRenderer, ThreadsOverAndUnderWithNoiseAndGaps) {
    // The wanted values call Noise3 directly from this test, so the noise tables are set up before
    // either side is worked out.
    InitNoiseTables();
    const struct {
        Pix32 colour;
        float thickness, colorNoise, noiseScale;
        int transparent;
    } cases[] = {
        {Pix32(0, 0, 0, 0), 0.5f, 0, 20, 0},           // defaults
        {Pix32(0, 0, 0, 0), 0.5f, 0, 20, 1},           // transparent gaps
        {Pix32(255, 120, 60, 200), 1.3f, 0.4f, 35, 0}, // colour noise
        {Pix32(255, 30, 200, 90), 0.05f, 1, 300, 1},
    };
    const int w = 31, h = 17;
    for (const auto& c : cases) {
        StoredKeyFrame k;
        SetFrame(k, 0.13f, -0.07f, 0.6f, 400, 300, 25);
        k.fValues[0x07D1001F] = c.colour;
        k.fValues[0x07D10020] = c.thickness;
        k.fValues[0x07D10021] = c.colorNoise;
        k.fValues[0x07D10022] = c.noiseScale;
        k.fValues[2136] = c.transparent;
        PixWorld world(w, h);
        WeaveTextureRenderer(nullptr, k, world).DrawTexture();
        const double fx = 5000 / 400.0, fy = 5000 / 300.0;
        // Thickness sets how fast a thread falls away from its centre line. At 0.5 kk is 6, so the
        // profile 0.3 - e * e * 6 reaches zero about 0.22 from the centre; at 0.05 kk is 10.5 and
        // threads are thinner. At 1.3 kk is -2, the profile rises outwards and no gap can appear.
        const double kk = (1.1 - c.thickness) * 10, ns = c.noiseScale * 0.01;
        int gaps = 0;
        const int off = CountOff(world, [&](int row, int col) {
            const Point p = SamplePoint(k, w, h, row, col, fx, fy);
            // Whole numbers are thread centres, so ex and ey are offsets within half a unit of the
            // nearest thread. The fabs matters for the parity test because fmod keeps the sign: -3
            // would give -1 and not count as odd.
            const double ix = std::round(p.x), iy = std::round(p.y);
            const double ex = p.x - ix, ey = p.y - iy;
            const bool oddX = std::fmod(std::fabs(ix), 2) == 1,
                       oddY = std::fmod(std::fabs(iy), 2) == 1;
            // The cosine makes a thread rise and dive along its length, with neighbouring threads
            // half a wave apart. At (0, 0) hx is 0.3 and hy is 0; at (1, 0) hx is 0 and hy is 0.3,
            // so the upper thread alternates from crossing to crossing.
            const double hx =
                (0.3 - ex * ex * kk) * (std::cos((oddX ? p.y - 1 : p.y) * kPi) + 1) / 2;
            const double hy =
                (0.3 - ey * ey * kk) * (std::cos((oddY ? p.x : p.x - 1) * kPi) + 1) / 2;
            // Parity picks the thread that lies on top here, and the other shows through where the
            // top one has no height. At (0.4, 0.4) with kk 6 both are negative (hx about -0.43, hy
            // about -0.23), so ht comes out as -0.23, which is a gap.
            double ht = oddX == oddY ? (hx > 0 ? hx : hy) : (hy > 0 ? hy : hx);
            int alpha = int(kMax);
            if (c.transparent && ht < 0) {
                // A transparent gap drops its negative height as well as its alpha, so its colour
                // is the plain thread colour. Without transparency the negative ht stays and
                // darkens the pixel.
                ht = 0;
                alpha = 0;
                ++gaps;
            }
            // The noise is taken at p.px and p.py, not at the thread coordinates, and its third
            // coordinate 0.6f repeats the value given to SetFrame. One n serves all three colour
            // channels, so noise shifts them together.
            const double n = c.colorNoise != 0 ? Noise3(float(fx / ns * p.px + 0.5),
                                                        float(fy / ns * p.py + 0.5), 0.6f)
                                               : 0;
            const auto ch = [&](UInt8 v) {
                return Quantise(Clamp01(Fraction(v) + c.colorNoise * n + ht));
            };
            return Channels{alpha, ch(c.colour.red), ch(c.colour.green), ch(c.colour.blue)};
        });
        EXPECT_LE(off, 2) << c.thickness;
        if (c.transparent) {
            // The counter is raised inside the lambda, so it is meaningful only once CountOff has
            // run. It guards against a transparent case that passes without reaching the gap
            // branch.
            EXPECT_GT(gaps, 0); // the cases do show gaps
        }
    }
}

// 3u^2 - 2u^3 of (f + 1) / 2 held to 0..1.
double Smooth(double f) {
    // Noise of -1, 0 and 1 maps to 0, 0.5 and 1, and 0.5 gives u = 0.75 and 0.84375. The limits
    // apply to u because the cubic turns back outside 0..1: f = 1.4 gives u = 1.2, where the cubic
    // would return 0.864 instead of 1.
    const double u = (f + 1) * 0.5;
    return u < 0 ? 0 : u > 1 ? 1 : 3 * u * u - 2 * u * u * u;
}

TEST(RandomColorTextureRenderer, ThreeNoiseFieldsSmoothed) {
    InitNoiseTables();
    const struct { float detail, coarseness; } cases[] = {{40, 40}, {10, 100}, {100, 10}, {73, 55}};
    const int w = 11, h = 7;
    for (const auto& c : cases) {
        StoredKeyFrame k;
        SetFrame(k, -0.3f, 0.25f, 1.7f, 60, 45, -40);
        k.fValues[0x07D10032] = c.detail;
        k.fValues[0x07D10033] = c.coarseness;
        PixWorld world(w, h);
        RandomColorTextureRenderer(nullptr, k, world).DrawTexture();
        // Detail becomes a possibly fractional octave count (73 gives 7.3), and coarseness lowers
        // H: 10 gives 1.0, 100 gives 0.1.
        const float H = float(1.1 - c.coarseness * 0.01), oct = float(c.detail * 0.1);
        const int off = CountOff(world, [&](int row, int col) {
            const Point p = SamplePoint(k, w, h, row, col, 100 / 60.0, 100 / 45.0);
            const float x = float(p.x), y = float(p.y), z = 1.7f;
            // The three colours are one fBm field read at three distant places, so the offsets are
            // part of the expected picture. Blue moves in x and y but keeps red's z.
            return Channels{int(kMax), Quantise(Smooth(fBm(x, y, z, H, 2.1f, oct))),
                            Quantise(Smooth(fBm(x + 50, y + 50, z + 50, H, 2.1f, oct))),
                            Quantise(Smooth(fBm(x - 50, y + 100, z, H, 2.1f, oct)))};
        });
        EXPECT_LE(off, 1) << c.detail;
    }
}

// One set of cloth parameters. Alpha is on a 0..255 scale, spacing is divided by 200, and type
// selects how noise becomes thread height in ClothPixel.
struct ClothCase {
    Pix32 cloth, thread;
    float alpha, depth, spacingX, spacingY;
    int type, fromDestination;
};

void SetCloth(StoredKeyFrame& k, const ClothCase& c) {
    // The ids follow the order in which MoreKeysInOrder expects them in the cloth key, after the
    // first six.
    k.fValues[0x07D1001D] = c.cloth;
    k.fValues[0x07D10041] = c.alpha;
    k.fValues[0x07D10042] = c.thread;
    k.fValues[0x07D1001E] = c.depth;
    k.fValues[0x07D10052] = c.spacingX;
    k.fValues[0x07D10053] = c.spacingY;
    k.fValues[0x07D10054] = c.type;
    k.fValues[0x07D10055] = c.fromDestination;
}

// The cloth pixel at p over a row's base colour, worked in double.
Channels ClothPixel(const ClothCase& c, const double base[3], Point p, float z) {
    const double a = c.alpha / 255;
    const UInt8 cc[3] = {c.cloth.red, c.cloth.green, c.cloth.blue};
    const UInt8 tc[3] = {c.thread.red, c.thread.green, c.thread.blue};
    const bool folded = c.type != 3 && c.type != 4;
    const double sx = c.spacingX / 200, sy = c.spacingY / 200;
    // Spacing cuts sx / 2 off the noise and kx stretches the rest back: a peak of 0.5 with spacing
    // 30 becomes (0.5 - 0.075) / 0.85 = 0.5 again. Spacing 200 makes 1 - sx zero, hence the floor
    // of 0.001.
    const double kx = 1 / std::max(1 - sx, 0.001), ky = 1 / std::max(1 - sy, 0.001);
    // nx varies with x alone and ny with y alone, which gives straight threads in the two
    // directions.
    const double nx = Noise3(float(p.x), z, z) * 0.5, ny = Noise3(z, float(p.y), z) * 0.5;
    double hx = kx * std::max((folded ? std::fabs(nx) : nx) - sx / 2, 0.0);
    double hy = ky * std::max((folded ? std::fabs(ny) : ny) - sy / 2, 0.0);
    // Types 2 and 4 press the threads in, types 1 and 3 leave them raised, and type 0 takes back
    // the sign that fabs removed. With nx = -0.2 and sx = 0.15, type 0 gives hx of about -0.147.
    if (c.type == 2 || c.type == 4) {
        hx = -hx;
        hy = -hy;
    } else if (c.type == 0) {
        hx = nx < 0 ? -hx : hx;
        hy = ny < 0 ? -hy : hy;
    }
    const double ht = hx + hy;
    // Depth above 1 strengthens the tint below but not the alpha. With alpha 255 a is 1, the
    // height term vanishes and the pixel is opaque.
    Channels out{Quantise(Clamp01(a + (1 - a) * ht * (c.depth <= 1 ? c.depth : 1))), 0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        // b0 comes from the cloth colour even when base was averaged from the destination, so the
        // two can differ.
        const double b0 = Fraction(cc[i]) + (Fraction(tc[i]) - Fraction(cc[i])) * (1 - a);
        const double dB = 1 - b0 == 0 ? 0.0001 : 1 - b0;
        out[size_t(i + 1)] =
            Quantise(Clamp01(base[i] + (Fraction(tc[i]) - b0) / dB * ht * c.depth));
    }
    return out;
}

TEST(ClothTextureRenderer, ThreadTypesSpacingAndAlpha) {
    InitNoiseTables();
    const ClothCase cases[] = {
        {Pix32(255, 197, 194, 171), Pix32(255, 255, 255, 255), 255, 0.5f, 0, 0, 0, 0}, // defaults
        {Pix32(255, 197, 194, 171), Pix32(255, 40, 80, 20), 180, 1.5f, 30, 60, 1, 0},
        {Pix32(255, 90, 20, 220), Pix32(255, 40, 80, 20), 100, 0.8f, 10, 0, 2, 0},
        {Pix32(255, 90, 20, 220), Pix32(255, 240, 180, 20), 255, 3, 0, 120, 3, 0},
        {Pix32(255, 90, 20, 220), Pix32(255, 240, 180, 20), 40, 2, 200, 5, 4, 0},
        // A white cloth under white thread: no room to tint (dB held above 0).
        {Pix32(255, 255, 255, 255), Pix32(255, 255, 255, 255), 255, 2, 0, 0, 0, 0},
    };
    const int w = 13, h = 9;
    for (const auto& c : cases) {
        StoredKeyFrame k;
        SetFrame(k, 0.05f, 0.1f, 0.35f, 900, 700, 10);
        SetCloth(k, c);
        PixWorld world(w, h);
        ClothTextureRenderer(nullptr, k, world).DrawTexture();
        const double a = c.alpha / 255;
        const UInt8 cc[3] = {c.cloth.red, c.cloth.green, c.cloth.blue};
        const UInt8 tc[3] = {c.thread.red, c.thread.green, c.thread.blue};
        // No case here sets fromDestination, so a single base colour serves the whole frame.
        double base[3];
        for (int i = 0; i < 3; ++i)
            base[i] = Fraction(cc[i]) + (Fraction(tc[i]) - Fraction(cc[i])) * (1 - a);
        const int off = CountOff(world, [&](int row, int col) {
            return ClothPixel(c, base, SamplePoint(k, w, h, row, col, 10000 / 900.0, 10000 / 700.0),
                              0.35f);
        });
        EXPECT_LE(off, 1) << c.type;
    }
}

TEST(ClothTextureRenderer, RowsCanTakeTheirBaseFromTheDestination) {
    InitNoiseTables();
    for (float alpha : {255.0f, 120.0f}) {
        const ClothCase c{
            Pix32(255, 197, 194, 171), Pix32(255, 30, 60, 90), alpha, 0.7f, 0, 0, 0, 1};
        StoredKeyFrame k;
        SetFrame(k, 0, 0, 0.8f, 800, 800, 0);
        SetCloth(k, c);
        const int w = 5, h = 4;
        PixWorld world(w, h);
        // Each row a ramp of its own.
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col)
                pixtest::WritablePixel(world, row, col) = EnginePixel(Pix32(
                    255, UInt8(20 * col + 10 * row), UInt8(200 - 30 * row), UInt8(7 * col * row)));
        // Drawing overwrites world, so the original rows are copied first; the wanted base colours
        // are averages over those rows.
        PixWorld source(w, h);
        world.CopyTo(source, nullptr);
        ClothTextureRenderer(nullptr, k, world).DrawTexture();
        const UInt8 tc[3] = {c.thread.red, c.thread.green, c.thread.blue};
        const int off = CountOff(world, [&](int row, int col) {
            double base[3] = {0, 0, 0};
            // The base is the mean of the whole row: red in row 0 runs 0, 20, 40, 60, 80 and
            // averages 40. At alpha 120 it then moves 0.529 of the way to the thread's 30, giving
            // about 34.7.
            for (int x = 0; x < w; ++x) {
                const EnginePixel p = source.Pixel(row, x);
                base[0] += p.red / kMax / w;
                base[1] += p.green / kMax / w;
                base[2] += p.blue / kMax / w;
            }
            for (int i = 0; i < 3; ++i)
                if (alpha < 255)
                    base[i] += (Fraction(tc[i]) - base[i]) * (1 - alpha / 255);
            return ClothPixel(c, base, SamplePoint(k, w, h, row, col, 12.5, 12.5), 0.8f);
        });
        EXPECT_EQ(0, off) << alpha;
    }
}

TEST(TextureRenderers, MoreKeysInOrder) {
    StoredKeyFrame k;
    const auto check = [&](std::function<void(BaseKeyFrame&, RenderKey&)> build,
                           std::vector<uint32_t> ids) {
        // The low byte differs between the ids of one list, so a swapped pair shows up: 0x07D1001F
        // holds 31.25. The quarter is exact in float, which allows the plain equality below.
        for (uint32_t id : ids)
            k.fValues[id] = float(id & 0xff) + 0.25f;
        RenderKey key;
        build(k, key);
        ASSERT_EQ(int32_t(ids.size()), key.size());
        // Key entries count from 1, hence i + 1. The size assertion comes first and leaves the
        // lambda on a mismatch, so the loop does not index past the key.
        for (size_t i = 0; i < ids.size(); ++i)
            EXPECT_EQ(float(ids[i] & 0xff) + 0.25f, key[int32_t(i + 1)].GetFloat()) << i;
    };
    check(WeaveTextureRenderer::BuildRenderKey,
          {0x07D10001, 0x07D10002, 0x07D10003, 0x07D10004, 0x07D10005, 0x07D1001F, 0x07D10020,
           0x07D10021, 0x07D10022, 0x07D10006});
    check(RandomColorTextureRenderer::BuildRenderKey,
          {0x07D10001, 0x07D10002, 0x07D10003, 0x07D10004, 0x07D10005, 0x07D10032, 0x07D10033,
           0x07D10006});
    // Here 0x07D10006 sits sixth, among the shared frame values, while the other two renderers put
    // it last.
    check(ClothTextureRenderer::BuildRenderKey,
          {0x07D10001, 0x07D10002, 0x07D10003, 0x07D10004, 0x07D10005, 0x07D10006, 0x07D1001D,
           0x07D10041, 0x07D10042, 0x07D1001E, 0x07D10052, 0x07D10053, 0x07D10054, 0x07D10055});
}

TEST(TextureRenderers, MoreDeclarations) {
    for (bool limited : {true, false}) {
        ParamDescription d;
        WeaveTextureRenderer::InitParameterMap(d, limited);
        ClothTextureRenderer::InitParameterMap(d, limited);
        RandomColorTextureRenderer::InitParameterMap(d);
        EXPECT_EQ(limited ? 2.0f : 1.0f, d[0x07D10020].GetMaxSliderValue());
        EXPECT_EQ(0.001f, d[0x07D10020].GetMinValue());
        EXPECT_EQ(limited ? 400.0f : 100.0f, d[0x07D10022].GetMaxSliderValue());
        EXPECT_EQ(20.0f, d[0x07D10022].GetDefaultValue().GetFloat());
        EXPECT_EQ(limited ? 10.0f : 2.0f, d[0x07D1001E].GetMaxSliderValue());
        EXPECT_EQ(1000.0f, d[0x07D10041].GetMaxValue());
        EXPECT_EQ(255.0f, d[0x07D10041].GetMaxSliderValue());
        EXPECT_EQ(18, d[0x07D10054].GetParameterType());
        EXPECT_EQ(0, d[0x07D10054].GetAnimatable());
        EXPECT_EQ(17, d[0x07D10055].GetParameterType());
        EXPECT_EQ(Ch(EnginePixel(Pix32(255, 197, 194, 171))),
                  Ch(EnginePixel(d[0x07D1001D].GetDefaultValue().GetPix32())));
        EXPECT_EQ(10.0f, d[0x07D10032].GetMinValue());
        EXPECT_EQ(40.0f, d[0x07D10033].GetDefaultValue().GetFloat());
    }
    ParamDescription taken;
    // One id of each renderer is already taken, with a default of another type. The calls must
    // then add nothing and leave that entry alone, which the unchanged map size and the surviving
    // 1u show.
    taken[0x07D1001F] = ParamDescriptor(1u);
    taken[0x07D1001D] = ParamDescriptor(1u);
    taken[0x07D10032] = ParamDescriptor(1u);
    const size_t before = taken.GetMap().size();
    WeaveTextureRenderer::InitParameterMap(taken, true);
    ClothTextureRenderer::InitParameterMap(taken, true);
    RandomColorTextureRenderer::InitParameterMap(taken);
    EXPECT_EQ(before, taken.GetMap().size());
    EXPECT_EQ(1u, taken[0x07D1001F].GetDefaultValue().GetUInt32());
}

} // namespace
