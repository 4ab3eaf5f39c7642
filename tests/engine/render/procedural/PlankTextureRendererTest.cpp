/*
 * Draws wood planks into small pixel worlds and compares them with PlankRef, a second working of
 * the same picture in double precision. A PlankCase and an Offsets are written to the key frame by
 * SetPlanks and SetOffsets and handed unchanged to PlankRef, so both sides start from the same
 * numbers. Mismatches then counts the channels that differ by more than a tolerance. Further tests
 * cover full alpha, tiny frames, fields, aborts, the render key and the parameter declarations.
 */
#include "render/procedural/PlankTextureRenderer.h"

#include "StoredKeyFrame.h"
#include "TestHost.h"
#include "TextureTestSupport.h"
#include "params/ParamDescription.h"
#include "params/RenderKey.h"
#include "render/noise/GradientNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace zkt;
using namespace texture_test;

namespace {

// The member order matters, because kDefaults fills the struct by position. Spacing and opacities
// are percentages; width and length are fractions of the frame height.
struct PlankCase {
    float ringSpacing, grainStrength, noiseScale, width, length, apart, colourVar, waviness;
    float bgOpacity, opacity, opacityVar, alignment, alignRandom, variance, mutation;
};

const PlankCase kDefaults = {15, 1, 50, 0.05f, 0.75f, 0.1f, 0.8f, 0.8f, 100, 100, 0, 16, 50, 0, 1};

// The three colours are wood, grain and background. They are not part of PlankCase: PlankRef
// repeats the same numbers, so a change here must be made there too.
void SetPlanks(StoredKeyFrame& k, const PlankCase& c) {
    k.fValues[0x07D1000B] = Pix32(0, 176, 112, 64);
    k.fValues[0x07D1000C] = Pix32(0, 89, 56, 20);
    k.fValues[0x07D1000D] = Pix32(0, 13, 10, 4);
    k.fValues[0x07D1000E] = c.ringSpacing;
    k.fValues[0x07D1000F] = c.grainStrength;
    k.fValues[0x07D10010] = c.noiseScale;
    k.fValues[0x07D10011] = c.width;
    k.fValues[0x07D10012] = c.length;
    k.fValues[0x07D10013] = c.apart;
    k.fValues[0x07D10014] = c.colourVar;
    k.fValues[0x07D10015] = c.waviness;
    k.fValues[0x07D10038] = c.bgOpacity;
    k.fValues[0x07D10039] = c.opacity;
    k.fValues[0x07D1003A] = c.opacityVar;
    k.fValues[0x07D1003B] = c.alignment;
    k.fValues[0x07D1003C] = c.alignRandom;
    k.fValues[0x07D1003D] = c.variance;
    k.fValues[0x07D10050] = c.mutation;
}

double S(double t) {
    return (3 - 2 * t) * t * t;
}
// S is only meaningful for t from 0 to 1, and the two comparisons keep it there. At v == lo the
// result is S(0) = 0, so the ramp has no jump.
double Ramp(double v, double lo, double hi) {
    return v < lo ? 0 : v > hi ? 1 : S((v - lo) / (hi - lo));
}
// Share of a footprint of width pf, starting at f, that lies on the plank between g and 1 - g.
// With g = 0.1, pf = 0.2 and f = 0.85, a is 1 and b is (0.85 - 0.9 + 0.2) / 0.2 = 0.75, leaving
// 0.25. The inner limits stop a footprint wider than the joint from losing more than the joint's
// own share. From one whole cell upwards the plain average 1 - 2g is used.
double Cover(double pf, double g, double f) {
    if (pf >= 1)
        return 1 - 2 * g;
    const double a = std::max(double(Clamp01((f - g + pf) / pf)), std::max(0.0, 1 - g / pf));
    const double b = std::min(double(Clamp01((f - (1 - g) + pf) / pf)), 2 * g / pf);
    return a - b;
}

struct Offsets {
    double offX, offY, pm, sx, sy, rot;
};

// The planks of a frame of lines lines (H), drawn from corner row first in
// steps of step, worked in double: rows[row][col] = {a, r, g, b}.
std::vector<std::vector<std::vector<int>>> PlankRef(const PlankCase& c, const Offsets& o, int W,
                                                    int H, int step, int first) {
    const double wood[3] = {Fraction(176), Fraction(112), Fraction(64)};
    const double grain[3] = {Fraction(89), Fraction(56), Fraction(20)};
    const double bg[3] = {Fraction(13), Fraction(10), Fraction(4)};
    // The defaults give q = 31 - 15 = 16 rings, f = 300 / 50 = 6 and a gap d of 0.001. Px and Py
    // turn frame heights into plank cells, gap included.
    const double q = 31 - c.ringSpacing, f = 300.0 / c.noiseScale, d = c.apart * 0.01;
    const double Px = 1 / (c.width + d), Py = 1 / (c.length + d);
    const double gx = d * 0.5 * Px, gy = d * 0.5 * Py;
    // Footprint of one pixel in plank cells. Only the vertical one takes step, since the lines of
    // a field lie two frame lines apart. The floor of 1e-7 keeps Cover from dividing by zero.
    const double invH = 1.0 / H, px = Px * std::max(invH, 1e-7),
                 py = Py * std::max(step * invH, 1e-7), m = std::max(px, py);
    // The fades replace detail too fine for the pixels by its average. With q = 16 the rings fade
    // between footprints of 0.0625 and 0.5 cells; with f = 6 the grain fades between 0.33 and
    // 1.33.
    const double Fr = Ramp(m, 1 / q, 8 / q), Fn = Ramp(m, 2 / f, 8 / f);
    const bool useAlpha = !(c.bgOpacity >= 100 && c.opacity >= 100 && c.opacityVar <= 0);
    const double th = o.rot * kPi / 180, cs = std::cos(th), sn = std::sin(th);
    std::vector<std::vector<std::vector<double>>> corners;
    int k = 0;
    for (int y = first; y <= H; y += step, ++k) {
        std::vector<std::vector<double>> line;
        // The position runs from k, not from y, so first only decides how many corner rows fit
        // before H and does not move the picture.
        const double v = -o.offY + k * step * invH;
        for (int i = 0; i <= W; ++i) {
            const double u = -double(W) / H * o.offX + i * invH;
            const double ur = cs * u + sn * v, vr = -sn * u + cs * v;
            const double xc = (ur / (o.sx * 0.01) + 0.5) * Px;
            double yc = (vr / (o.sy * 0.01) + 0.5) * Py;
            const double cx = std::floor(xc), fx = xc - cx;
            // The noise depends on the column alone, so a whole column of planks slides together.
            // Both shifts must be added before cy is taken, or the plank number and the joints
            // would not move with them.
            yc += Noise3(float(c.variance * 0.1 + 2.3), float(cx + 0.5), float(o.pm)) *
                  (c.alignRandom * 0.01 * 10);
            // Every second column is moved along; fmod gives -1 for negative odd columns, so the
            // test against 0 works on both sides of the origin. The defaults shift by 16 / 30 *
            // 0.751, about 0.4 of a cell.
            if (std::fmod(cx, 2.0) != 0)
                yc += c.alignment / 30.0 * (c.length + d);
            const double cy = std::floor(yc), fy = yc - cy, p = 20 * cx + cy;
            const double mask = Cover(px, gx, fx) * Cover(py, gy, fy);
            double shade;
            if (Fr >= 0.999) {
                // This is 0.65 * 0.75, the averages of rings and grain, so the shortcut meets the
                // full formula at the end of both fades.
                shade = 0.4875;
            } else {
                const double t =
                    0.0352361 * p + fy +
                    (Noise3(float(8 * fx), float(fy), c.mutation) + 1) * c.waviness * 0.05;
                // The noise is stretched over 0 to q and only its fraction kept, so each whole
                // step starts a new ring. The ramps then darken it slowly from 0.2 to 0.55 and
                // drop it quickly from 0.75 to 0.8.
                double r = (Noise3(float(fx - p), float(t), c.mutation) + 1) * q * 0.5;
                r -= std::floor(r);
                shade = (0.7 * Ramp(r, 0.2, 0.55) * (1 - Ramp(r, 0.75, 0.8)) + 0.3) * (1 - Fr) +
                        0.65 * Fr;
                if (Fn >= 0.999) {
                    shade *= 0.75;
                } else {
                    const double g =
                        1.3 - (Noise3(float(fx * f), float(fy * f), c.mutation) + 1) * 0.5;
                    shade *=
                        (1 - Fn) * (c.grainStrength * g * g + (1 - c.grainStrength)) + 0.75 * Fn;
                }
            }
            const double var = 1 + Noise3(float(p + 0.5), 2.3f, float(o.pm)) * c.colourVar * 0.5;
            double a = c.opacity * 0.01;
            if (c.opacityVar > 0)
                a = Clamp01(a *
                            (1 + Noise3(float(p + 1.5), 20.3f, float(o.pm)) * c.opacityVar * 0.5));
            std::vector<double> out(4);
            // Each corner carries a quarter of its value, so adding four corners gives their
            // average. The plank colour is clamped before it is mixed with the background, so that
            // an overbright plank cannot bleed into the joint.
            for (int ch = 0; ch < 3; ++ch)
                out[size_t(ch + 1)] =
                    0.25 * (Clamp01((grain[ch] * shade + wood[ch] * (1 - shade)) * var) * mask +
                            bg[ch] * (1 - mask));
            out[0] = useAlpha ? 0.25 * (a * mask + c.bgOpacity * 0.01 * (1 - mask)) : 0.25;
            line.push_back(out);
        }
        corners.push_back(line);
    }
    std::vector<std::vector<std::vector<int>>> rows;
    // A pixel needs the corner rows above and below it, so there is one row fewer than corner
    // rows. The limit of 1 catches a sum that rounding pushed just over.
    for (size_t r = 1; r < corners.size(); ++r) {
        std::vector<std::vector<int>> line;
        for (int x = 0; x < W; ++x) {
            std::vector<int> px4;
            for (size_t ch = 0; ch < 4; ++ch)
                px4.push_back(Quantise(std::min(
                    1.0, corners[r - 1][size_t(x)][ch] + corners[r - 1][size_t(x) + 1][ch] +
                             corners[r][size_t(x)][ch] + corners[r][size_t(x) + 1][ch])));
            line.push_back(px4);
        }
        rows.push_back(line);
    }
    return rows;
}

void SetOffsets(StoredKeyFrame& k, const Offsets& o) {
    SetFrame(k, float(o.offX), float(o.offY), float(o.pm), float(o.sx), float(o.sy), float(o.rot));
}

// Counts channels, not pixels, so one wrong pixel can add up to four. tol8 is in 8-bit levels and
// is scaled to the engine's depth, never below 1. Only the rows of ref are visited; further rows
// of the world are ignored.
int Mismatches(const PixWorld& world, const std::vector<std::vector<std::vector<int>>>& ref,
               int tol8) {
    const int tol = std::max(1, tol8 * int(kMax) / 255);
    int off = 0;
    for (size_t r = 0; r < ref.size(); ++r)
        for (size_t c = 0; c < ref[r].size(); ++c) {
            const auto got = Ch(world.Pixel(SInt32(r), SInt32(c)));
            for (size_t ch = 0; ch < 4; ++ch)
                off += std::abs(got[ch] - ref[r][c][ch]) > tol;
        }
    return off;
}

} // namespace

TEST(PlankTextureRenderer, DrawsTheCornerAveragedPlanks) {
    InitNoiseTables();
    // On 18 lines the default planks have a footprint of 19.6 / 18 = 1.09 cells, past 0.5, and
    // show only the flat shade. These wider ones come to 0.16, below 1/q = 1/3, so rings and grain
    // are drawn.
    PlankCase wide = kDefaults;
    wide.width = 0.3f;
    wide.length = 2;
    wide.apart = 5;
    wide.ringSpacing = 28; // fine rings, the fade well inside its range
    PlankCase varied = wide;
    varied.opacity = 80;
    varied.opacityVar = 60;
    varied.bgOpacity = 30;
    varied.colourVar = 3;
    varied.alignment = -40;
    varied.variance = 12;
    varied.grainStrength = 2;
    // Raises f to 100, which ends the grain fade at 0.08 cells: the footprint of 0.16 is past it,
    // so this case has rings with averaged grain.
    varied.noiseScale = 3;
    const PlankCase cases[] = {kDefaults, wide, varied};
    const Offsets frames[] = {{0, 0, 0.5, 100, 100, 0}, {0.2, -0.3, 1.7, 60, 140, 25}};
    for (const auto& c : cases)
        for (const auto& o : frames) {
            StoredKeyFrame k;
            SetPlanks(k, c);
            SetOffsets(k, o);
            PixWorld world(24, 18);
            PlankTextureRenderer(nullptr, k, world).DrawTexture();
            // A floor at a cell edge can fall either way in float.
            EXPECT_LE(Mismatches(world, PlankRef(c, o, 24, 18, 1, 0), 1), 8)
                << c.width << " rot " << o.rot;
        }
}

// With both opacities at 100 and no variation the alpha must be exactly full, not just within a
// level of it, even where a pixel mixes plank and joint.
TEST(PlankTextureRenderer, OpaqueSettingsGiveFullAlpha) {
    StoredKeyFrame k;
    SetPlanks(k, kDefaults);
    SetOffsets(k, {0.1, 0.1, 0.3, 100, 100, 10});
    PixWorld world(10, 8);
    PlankTextureRenderer(nullptr, k, world).DrawTexture();
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 10; ++c)
            EXPECT_EQ(int(world.Pixel(r, c).alpha), int(kMax));
}

TEST(PlankTextureRenderer, TinyFramesTakeTheFlatShade) {
    // H = 2 with the default narrow planks: the footprint (about 9.8 cells)
    // is past 8/q, every corner takes the flat shade 0.4875 and the draw
    // does not depend on the ring and grain noise at all.
    PlankCase c = kDefaults;
    // Removes the brightness noise of the planks; mutation feeds only rings and grain, so both
    // rounds must give the same picture, here with no channel allowed to differ.
    c.colourVar = 0;
    const double m = 1 / (0.05 + 0.001) * 0.5;
    ASSERT_GT(m, 8.0 / 16);
    for (float mutation : {1.0f, 7.5f}) {
        c.mutation = mutation;
        StoredKeyFrame k;
        SetPlanks(k, c);
        SetOffsets(k, {0, 0, 0.3, 100, 100, 0});
        PixWorld world(3, 2);
        PlankTextureRenderer(nullptr, k, world).DrawTexture();
        EXPECT_EQ(Mismatches(world, PlankRef(c, {0, 0, 0.3, 100, 100, 0}, 3, 2, 1, 0), 1), 0);
    }
}

TEST(PlankTextureRenderer, FieldsKeepFrameProportions) {
    InitNoiseTables();
    PlankCase c = kDefaults;
    c.width = 0.4f;
    c.apart = 4;
    const Offsets o{0.1, 0.2, 0.9, 100, 100, 15};
    for (bool second : {false, true}) {
        texture_test::FieldHost host;
        host.fFieldRendering = true;
        host.fFormat = second ? ZKT_FOURCC('F', 'l', 'd', '2') : ZKT_FOURCC('F', 'l', 'd', '1');
        StoredKeyFrame k;
        SetPlanks(k, c);
        SetOffsets(k, o);
        PixWorld field(16, 10);
        PlankTextureRenderer(&host, k, field).DrawTexture();
        // The field of 10 lines stands for a frame of 20, so the reference takes H = 20 in steps
        // of 2. Corner rows 0 to 20 make 10 rows, but 1 to 19 only 9, and the last line of the
        // second field is not compared.
        const auto ref = PlankRef(c, o, 16, 20, 2, second ? 1 : 0);
        EXPECT_EQ(ref.size(), second ? 9u : 10u);
        EXPECT_LE(Mismatches(field, ref, 1), 6);
    }
}

TEST(PlankTextureRenderer, EmptyDestinationAndAborts) {
    StoredKeyFrame k;
    SetPlanks(k, kDefaults);
    SetOffsets(k, {0, 0, 0.3, 100, 100, 0});
    // A world without pixels must simply return from the draw; there is nothing to compare.
    PixWorld none;
    PlankTextureRenderer(nullptr, k, none).DrawTexture();

    PixWorld world(5, 25);
    // The mark fills the whole world beforehand, so a row that was never drawn can be recognised
    // by it.
    const EnginePixel mark(Pix32(7, 8, 9, 10));
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 5; ++c)
            *world.PixelPtr(r, c) = mark;
    // Rows in bands never poll: the abort is that of the serial walk.
    TestHost host;
    host.fCanMP = false;
    host.fProgressAnswers = {false, true}; // the set-up poll, then corner row 0
    PlankTextureRenderer(&host, k, world).DrawTexture();
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 5; ++c)
            ASSERT_EQ(Ch(world.Pixel(r, c)), Ch(mark));
    // Stopped before corner row 10: rows 0..8 are drawn.
    host.fProgressAnswers = {false, false, true};
    PlankTextureRenderer(&host, k, world).DrawTexture();
    EXPECT_NE(Ch(world.Pixel(8, 0)), Ch(mark));
    EXPECT_EQ(Ch(world.Pixel(9, 0)), Ch(mark));
}

TEST(PlankTextureRenderer, KeyAndDictionary) {
    StoredKeyFrame k;
    // Each parameter holds the low byte of its own id, so a key entry tells which parameter it
    // came from and the order can be checked. Key entries are counted from 1.
    for (uint32_t id = 0x07D10001; id <= 0x07D10060; ++id)
        k.fValues[id] = float(id & 0xFF);
    RenderKey key;
    PlankTextureRenderer::BuildRenderKey(k, key);
    const uint32_t order[] = {1,    2,    3,    4,    5,    6,    0x0B, 0x0C,
                              0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x14,
                              0x15, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x50};
    ASSERT_EQ(size_t(key.size()), sizeof order / sizeof order[0]);
    for (int32_t i = 0; i < key.size(); ++i)
        EXPECT_EQ(key[i + 1].GetFloat(), float(order[size_t(i)])) << i;
    for (bool limited : {true, false}) {
        ParamDescription d;
        const size_t before = d.GetMap().size();
        PlankTextureRenderer::InitParameterMap(d, limited);
        // Compared as a difference, so entries already in a fresh description do not count. The 18
        // match the key's 24 entries less the first six, ids 1 to 6.
        EXPECT_EQ(d.GetMap().size() - before, 18u);
        EXPECT_EQ(d[0x07D10011].GetMaxSliderValue(), limited ? 5.0f : 0.5f);
        EXPECT_EQ(d[0x07D10012].GetMaxSliderValue(), limited ? 10.0f : 2.0f);
        EXPECT_EQ(d[0x07D1000E].GetDefaultValue().GetFloat(), 15.0f);
        EXPECT_EQ(d[0x07D1000F].GetDefaultValue().GetFloat(), 1.0f);
        EXPECT_EQ(d[0x07D1003B].GetDefaultValue().GetFloat(), 16.0f);
        EXPECT_EQ(d[0x07D1000B].GetDefaultValue().GetPix32().red, 176);
    }
}
