/*
 * Checks the cloud renderer against two references: Coverage, worked in double and compared within
 * a step, and PixelClouds, a float render that must match byte for byte. Tests build a Clouds from
 * a CloudCase through Make, give it a host where fields, threads or progress matter, and render
 * source and layer worlds into a destination. The byte comparisons cover long rows, both fields,
 * and bands on several workers against one thread. The remaining tests pin the edges: zero
 * opacity, an unknown sky type, zero scales, wind drift, field timing and an abort.
 */
#include "render/procedural/Clouds.h"

#include "ScopedProcessorCount.h"
#include "TextureTestSupport.h"
#include "image/PixWorld.h"
#include "render/noise/GradientNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

using namespace zkt;
using namespace texture_test;

namespace {

// One set of cloud parameters, filled by position in the case tables, so a reordered member would
// silently change the cases.
struct CloudCase {
    CloudsType type;
    CloudsSkyType sky;
    float threshold, opacity, time, timeScale, billow, direction, speed, xScale, yScale;
    bool horizon, layer;
};

// Turns a case into a Clouds with three fixed colours. The same colours are written out again in
// PixelClouds and in the coverage test, so a change here has to be made there too. No host is set;
// tests that need one call SetHost afterwards.
Clouds Make(const CloudCase& c) {
    Clouds clouds;
    clouds.SetCloudsType(c.type);
    clouds.SetSkyType(c.sky);
    clouds.SetThreshold(c.threshold);
    clouds.SetOpacity(c.opacity);
    clouds.SetCurrentTime(c.time);
    clouds.SetTimeScale(c.timeScale);
    clouds.SetBillowRate(c.billow);
    clouds.SetDirection(c.direction);
    clouds.SetSpeed(c.speed);
    clouds.SetXScale(c.xScale);
    clouds.SetYScale(c.yScale);
    clouds.SetHorizonBoolean(c.horizon);
    clouds.SetLayerBoolean(c.layer);
    clouds.SetCloudColor(EnginePixel(Pix32(255, 250, 240, 230)));
    clouds.SetSkyColor(EnginePixel(Pix32(255, 40, 90, 200)));
    clouds.SetHorizonColor(EnginePixel(Pix32(255, 230, 160, 60)));
    return clouds;
}

// The coverage of one point, worked in double.
double Coverage(const CloudCase& c, double x, double y, double z) {
    // Sums seven octaves, each 2.2 times finer and 0.6 times weaker than the one before, so the
    // weights add up to about 2.43. Smooth clouds keep the sign of the noise, while the other
    // types fold it with fabs and s starts from 0 upwards.
    double s = 0, f = 1, w = 1;
    for (int k = 0; k < 7; ++k, f *= 2.2, w *= 0.6) {
        const double n = Noise3(float(x * f), float(y * f), float(z * f));
        s += w * (c.type == kCloudsSmooth ? n : std::fabs(n));
    }
    if (c.type == kCloudsInverted)
        s = 1 - s;
    const bool smooth = c.type == kCloudsSmooth;
    // Threshold slides a window over the sum. For smooth clouds 0.5 gives -1..1 and 0.6 gives
    // -0.6..1 after hi is cut from 1.4. hi is derived before lo is raised, so a low threshold
    // narrows the window: turbulent at 0.3 goes from -0.4..0.6 to 0..0.6.
    double lo = smooth ? 4 * c.threshold - 3 : 2 * c.threshold - 1;
    double hi = std::min(lo + (smooth ? 2 : 1), 1.0);
    lo = std::max(lo, smooth ? -1.0 : 0.0);
    // These two tests also keep the division below from dividing by zero. A smooth threshold of 1
    // makes lo and hi both 1, and then a sum either returns 0 here or 1 on the next test.
    if (s <= lo)
        return 0;
    if (s > hi)
        return 1;
    const double u = (s - lo) / (hi - lo);
    return (3 - 2 * u) * u * u;
}

void Fill(const PixWorld& w, int seed) {
    // Gives the channels different slopes so that a swapped row, column or channel shows. Values
    // wrap at 256, and seed shifts alpha and green but not red and blue, so worlds with different
    // seeds differ in those two.
    for (int r = 0; r < w.Height(); ++r)
        for (int col = 0; col < w.Width(); ++col)
            *w.PixelPtr(r, col) = EnginePixel(Pix32(UInt8(30 * r + col + seed), UInt8(7 * col),
                                                    UInt8(100 + r + seed), UInt8(255 - col)));
}

TEST(Clouds, CoverageComposedOverSourceSkyOrAsAlpha) {
    InitNoiseTables();
    const CloudCase cases[] = {
        {kCloudsSmooth, kSkySource, 0.6f, 0.8f, 2, 4, 3, 30, 2, 90, 110, false, false},
        {kCloudsSmooth, kSkyColor, 0.5f, 0.7f, 1, 1, 0, 0, 1, 100, 100, true, false},
        {kCloudsTurbulent, kSkyAlpha, 0.5f, 0.9f, 3, 2, 5, 120, 1, 60, 80, false, true},
        {kCloudsInverted, kSkyColor, 0.3f, 1, 0, 1, 0, 0, 0, 100, 100, false, true},
        {kCloudsSmooth, kSkyAlpha, 1, 1, 0, 1, 0, 0, 0, 100, 100, false, false},   // hard edge
        {kCloudsSmooth, kSkyColor, 0, 1, 0, 1, 0, 0, 0, 100, 100, false, false},   // all covered
        {CloudsType(5), kSkySource, 0.5f, 1, 0, 1, 0, 0, 0, 70, 70, false, false}, // as turbulent
    };
    const int w = 12, h = 8;
    for (const auto& c : cases) {
        PixWorld source(w, h), dest(w, h), layer(w, h);
        Fill(source, 3);
        Fill(layer, 77);
        Make(c).Render(source, dest, layer);
        // Time drives both the third noise coordinate and the drift. The first case has t = 2 / 4
        // = 0.5 and z = 3 / 10 * 0.5 = 0.15; direction 30 is 0.522 radians, so dx is about -0.43.
        const double t = c.time / c.timeScale, z = c.billow / 10 * t;
        const double a = c.direction * 0.0174;
        const double dx = -std::cos(a) * c.speed / 2 * t, dy = -std::sin(a) * c.speed / 2 * t;
        // The extent is how much noise space the frame spans: scale 90 gives 1000 / 90, about 11.1
        // units across. Height is taken relative to width, so equal scales give equal steps in x
        // and y.
        const double xExtent = 1000.0 / c.xScale, yExtent = (h * 1000.0 / w) / c.yScale;
        const CloudCase asTurbulent = [&] {
            CloudCase d = c;
            // Coverage already folds the noise for an unknown type; naming it turbulent here
            // spells out the expected fallback.
            if (d.type > kCloudsInverted)
                d.type = kCloudsTurbulent;
            return d;
        }();
        const EnginePixel cloud(Pix32(255, 250, 240, 230));
        int off = 0;
        for (int r = 0; r < h; ++r)
            for (int col = 0; col < w; ++col) {
                // Sampling starts at minus half the extent and stops one step short of plus half,
                // since col ends at w - 1.
                double cov = Coverage(asTurbulent, -xExtent / 2 + dx + col * xExtent / w,
                                      -yExtent / 2 + dy + r * yExtent / h, z);
                if (c.layer)
                    cov *= layer.Pixel(r, col).alpha / kMax;
                const EnginePixel src = source.Pixel(r, col);
                // The horizon colour is approached but not reached: the last of 8 rows has f = 7 /
                // 8.
                const double f = c.horizon ? double(r) / h : 0;
                const double sky[3] = {Fraction(40) + f * (Fraction(230) - Fraction(40)),
                                       Fraction(90) + f * (Fraction(160) - Fraction(90)),
                                       Fraction(200) + f * (Fraction(60) - Fraction(200))};
                std::array<int, 4> want;
                // Over the source, opacity scales the coverage and the source alpha is kept. Over
                // a sky colour, opacity goes into alpha alone and the colours blend by bare
                // coverage. As alpha, the coverage is cut to a whole channel value before opacity
                // is applied, and the result is cut again.
                if (c.sky == kSkySource) {
                    const double cc = cov * c.opacity;
                    want = {{src.alpha, int(cloud.red * cc + src.red * (1 - cc)),
                             int(cloud.green * cc + src.green * (1 - cc)),
                             int(cloud.blue * cc + src.blue * (1 - cc))}};
                } else if (c.sky == kSkyColor) {
                    want = {{int(c.opacity * kMax),
                             Quantise(Fraction(250) * cov + sky[0] * (1 - cov)),
                             Quantise(Fraction(240) * cov + sky[1] * (1 - cov)),
                             Quantise(Fraction(230) * cov + sky[2] * (1 - cov))}};
                } else {
                    want = {{int(int(cov * kMax) * c.opacity), cloud.red, cloud.green, cloud.blue}};
                }
                const std::vector<int> got = Ch(dest.Pixel(r, col));
                for (int i = 0; i < 4; ++i)
                    if (std::abs(want[size_t(i)] - got[size_t(i)]) > 1) {
                        ++off;
                        break;
                    }
            }
        EXPECT_LE(off, 1) << int(c.type) << " " << int(c.sky) << " " << c.threshold;
    }
}

// The render as it was, a pixel at a time with the scalar noise, for the
// colours Make sets: rows rowStep apart from startRow of a frame of height
// rows, at timeFactor of the time.
void PixelClouds(const CloudCase& cc, const PixWorld& source, const PixWorld& destination,
                 const PixWorld& layer, SInt32 rowStep, SInt32 startRow, float timeFactor) {
    // The bytes must match exactly, so the arithmetic below is float and its order counts.
    // Regrouping a product, or turning a running sum into a multiplication, can change the last
    // bit and with it a channel.
    InitNoiseTables();
    const EnginePixel cloudColor(Pix32(255, 250, 240, 230)), skyColor(Pix32(255, 40, 90, 200)),
        horizonColor(Pix32(255, 230, 160, 60));
    const SInt32 width = destination.Width(), rows = destination.Height();
    // A field holds every second row, so the full frame height is rows * rowStep: 5 rows at step 2
    // stand for a frame of 10.
    const SInt32 height = rows * rowStep;
    const bool smooth = cc.type == kCloudsSmooth, inverted = cc.type == kCloudsInverted;
    float lo = smooth ? 4.0f * cc.threshold - 3.0f : 2.0f * cc.threshold - 1.0f;
    float hi = lo + (smooth ? 2.0f : 1.0f);
    lo = std::max(lo, smooth ? -1.0f : 0.0f);
    hi = std::min(hi, 1.0f);
    // A time scale of 0 means no time passes, which stops both billowing and drift instead of
    // dividing by zero. timeFactor is 1 for frames and 0.25 for fields.
    const float t = cc.timeScale == 0.0f ? 0.0f : cc.time / cc.timeScale * timeFactor;
    const float z = cc.billow / 10.0f * t;
    const float a = cc.direction * 0.0174f;
    const float dx = -std::cos(a) * cc.speed / 2.0f * t;
    const float dy = -std::sin(a) * cc.speed / 2.0f * t;
    // A scale of 0 is held at 0.001, giving an extent of 1,000,000 units rather than an infinite
    // one.
    const float xExtent = 1000.0f / (cc.xScale == 0.0f ? 0.001f : cc.xScale);
    const float yExtent =
        (float(height) * 1000.0f / float(width)) / (cc.yScale == 0.0f ? 0.001f : cc.yScale);
    const float x0 = -xExtent / 2.0f + dx;
    const float xStep = xExtent / float(width);
    const float yStep = float(rowStep) * yExtent / float(height);
    const float full = float(kEngineChannelMax);
    const float cloud[3] = {cloudColor.red / full, cloudColor.green / full, cloudColor.blue / full};
    const float sky[3] = {skyColor.red / full, skyColor.green / full, skyColor.blue / full};
    const float horizon[3] = {horizonColor.red / full, horizonColor.green / full,
                              horizonColor.blue / full};
    // y starts at the top of the frame whatever startRow is. The two fields therefore sample the
    // same noise rows, and startRow reaches the picture only through r, in the horizon blend.
    float y = -yExtent / 2.0f + dy;
    SInt32 line = 0;
    // r counts frame rows and line counts destination rows, and both limits apply. For field 2
    // with 5 rows r runs 1, 3, 5, 7, 9 while line runs 0 to 4.
    for (SInt32 r = startRow; r < height && line < rows; r += rowStep, ++line, y += yStep) {
        float rowSky[3] = {sky[0], sky[1], sky[2]};
        if (cc.horizon) {
            const float f = float(r) / float(height);
            for (int i = 0; i < 3; ++i)
                rowSky[i] = sky[i] + f * (horizon[i] - sky[i]);
        }
        EnginePixel* out = destination.LineStart(line);
        const EnginePixel* in = source.LineStart(line);
        const EnginePixel* alphaRow = cc.layer ? layer.LineStart(line) : nullptr;
        // x restarts for each row and grows by adding xStep, so rounding builds up along a row but
        // does not carry into the next.
        float x = x0;
        for (SInt32 col = 0; col < width; ++col, x += xStep) {
            float s = 0.0f, f = 1.0f, w = 1.0f;
            for (int k = 0; k < 7; ++k, f *= 2.2f, w *= 0.6f) {
                const float n = Noise3(x * f, y * f, z * f);
                s += w * (smooth ? n : std::fabs(n));
            }
            if (inverted)
                s = 1.0f - s;
            float c;
            // As in Coverage, the two comparisons come first so that equal lo and hi do not reach
            // the division.
            if (s <= lo) {
                c = 0.0f;
            } else if (s > hi) {
                c = 1.0f;
            } else {
                const float u = (s - lo) / (hi - lo);
                c = (3.0f - 2.0f * u) * u * u;
            }
            if (alphaRow)
                c = float(alphaRow[col].alpha) / full * c;
            if (cc.sky == kSkySource) {
                // Opacity is folded into the coverage once, and cv then weighs cloud and source so
                // that the two weights add up to 1.
                const float cv = c * cc.opacity;
                const EnginePixel p = in[col];
                out[col] =
                    EnginePixel(p.alpha, EngineChannel(cloudColor.red * cv + p.red * (1.0f - cv)),
                                EngineChannel(cloudColor.green * cv + p.green * (1.0f - cv)),
                                EngineChannel(cloudColor.blue * cv + p.blue * (1.0f - cv)));
            } else if (cc.sky == kSkyColor) {
                out[col] =
                    EnginePixel(EngineChannel(cc.opacity * full),
                                EngineChannel((cloud[0] * c + rowSky[0] * (1.0f - c)) * full),
                                EngineChannel((cloud[1] * c + rowSky[1] * (1.0f - c)) * full),
                                EngineChannel((cloud[2] * c + rowSky[2] * (1.0f - c)) * full));
            } else if (cc.sky == kSkyAlpha) {
                // Coverage is cut to a channel value before opacity scales it. Multiplying the two
                // as floats first could end one step higher.
                const EngineChannel alpha = EngineChannel(c * full);
                out[col] = EnginePixel(EngineChannel(float(alpha) * cc.opacity), cloudColor.red,
                                       cloudColor.green, cloudColor.blue);
            }
        }
    }
}

bool SameBytes(const PixWorld& a, const PixWorld& b) {
    // Compares width pixels per row rather than whole buffers, so bytes beyond a row's pixels do
    // not count. Both worlds must have the same size, because only a's dimensions are read.
    for (SInt32 row = 0; row < a.Height(); ++row)
        if (std::memcmp(a.LineStart(row), b.LineStart(row),
                        size_t(a.Width()) * sizeof(EnginePixel)))
            return false;
    return true;
}

// Shared by the run and band tests, and covering the three sky types, an unknown cloud type, the
// horizon and the layer. In the last case time 3.0e7 at speed 100 and direction 10 drifts x by
// about -1.5e9, and both scales are 0.
const CloudCase kRunCases[] = {
    {kCloudsSmooth, kSkySource, 0.6f, 0.8f, 2, 4, 3, 30, 2, 90, 110, false, false},
    {kCloudsSmooth, kSkyColor, 0.5f, 0.7f, 1, 1, 0, 0, 1, 100, 100, true, false},
    {kCloudsTurbulent, kSkyAlpha, 0.5f, 0.9f, 3, 2, 5, 120, 1, 60, 80, false, true},
    {kCloudsInverted, kSkyColor, 0.3f, 1, 0, 1, 0, 0, 0, 100, 100, true, true},
    {CloudsType(5), kSkySource, 0.5f, 1, 7, 1, 4, 250, 3, 1, 0.5f, false, false},
    // Far from the origin: the noise leaves the fast cells.
    {kCloudsTurbulent, kSkyColor, 0.4f, 1, 3.0e7f, 1, 1, 10, 100, 0, 0, true, false},
};

// The runs give the bytes the pixel-at-a-time render gave, on rows longer
// than a run, for frames and both fields.
TEST(Clouds, RunsRenderWhatThePixelRenderRendered) {
    for (const auto& c : kRunCases)
        for (SInt32 format : std::array<SInt32, 3>{0, ZKT_FOURCC('F', 'l', 'd', '1'),
                                                   ZKT_FOURCC('F', 'l', 'd', '2')}) {
            const int w = 300, h = 5;
            PixWorld source(w, h), layer(w, h), want(w, h), got(w, h);
            Fill(source, 3);
            Fill(layer, 77);
            // The host selects frame or field through its format and keeps the work on this
            // thread. It is declared before clouds, which receives its address, so it outlives it.
            FieldHost host;
            host.fCanMP = false;
            host.fFieldRendering = format != 0;
            host.fFormat = format;
            Clouds clouds = Make(c);
            clouds.SetHost(&host);
            clouds.Render(source, got, layer);
            if (format == 0)
                PixelClouds(c, source, want, layer, 1, 0, 1.0f);
            else
                PixelClouds(c, source, want, layer, 2, format == ZKT_FOURCC('F', 'l', 'd', '2'),
                            0.25f);
            ASSERT_TRUE(SameBytes(want, got)) << int(c.type) << " " << int(c.sky) << " " << format;
        }
}

// Bands on four workers give the serial bytes, as whole bands and (on a
// frame tall enough) in runs of lines.
TEST(Clouds, BandsRenderWhatOneThreadRenders) {
    for (const auto& c : kRunCases)
        for (SInt32 format : std::array<SInt32, 2>{0, ZKT_FOURCC('F', 'l', 'd', '2')}) {
            for (const auto& size : {std::make_pair(40, 67), std::make_pair(7, 290)}) {
                const int w = size.first, h = size.second;
                PixWorld source(w, h), layer(w, h), serial(w, h), banded(w, h);
                Fill(source, 5);
                Fill(layer, 11);
                FieldHost one;
                one.fCanMP = false;
                one.fFieldRendering = format != 0;
                one.fFormat = format;
                Clouds clouds = Make(c);
                clouds.SetHost(&one);
                clouds.Render(source, serial, layer);
                // The processor count is set before the second host is made and asked for its
                // queue, and stays set through the banded render. The first render is already
                // finished by then.
                ScopedProcessorCount four(4);
                FieldHost host;
                host.fFieldRendering = one.fFieldRendering;
                host.fFormat = format;
                // Without a queue the second render could not run in bands, and the byte
                // comparison would prove nothing.
                ASSERT_NE(nullptr, host.GetBankQueue());
                // The same Clouds object renders again with just its host changed, so a difference
                // in bytes comes from the threading.
                clouds.SetHost(&host);
                clouds.Render(source, banded, layer);
                EXPECT_TRUE(SameBytes(serial, banded)) << int(c.type) << " " << format << " " << h;
                EXPECT_EQ(1u, host.fProgressCalls.size()); // the set-up poll only
            }
        }
}

TEST(Clouds, OpacityZeroCopiesTheSourceAndOtherSkiesLeaveTheDestination) {
    const int w = 9, h = 5;
    PixWorld source(w, h), dest(w, h), layer(w, h);
    Fill(source, 1);
    // Zero opacity over the source must give back the source exactly, alpha included, so this
    // compares for equality without a tolerance.
    Make({kCloudsSmooth, kSkySource, 0.5f, 0, 1, 1, 1, 0, 1, 100, 100, false, false})
        .Render(source, dest, layer);
    for (int r = 0; r < h; ++r)
        for (int col = 0; col < w; ++col)
            EXPECT_EQ(Ch(source.Pixel(r, col)), Ch(dest.Pixel(r, col)));
    // Seed 9 differs from the source's seed 1 in alpha and green, so a render that copied the
    // source would be noticed. The opacity below is 1, which rules out the zero opacity path.
    Fill(dest, 9);
    PixWorld before(w, h);
    Fill(before, 9);
    Make({kCloudsSmooth, CloudsSkyType(3), 0.5f, 1, 1, 1, 1, 0, 1, 100, 100, false, false})
        .Render(source, dest, layer);
    for (int r = 0; r < h; ++r)
        for (int col = 0; col < w; ++col)
            EXPECT_EQ(Ch(before.Pixel(r, col)), Ch(dest.Pixel(r, col)));
}

std::vector<int> Alphas(const PixWorld& w, int row) {
    std::vector<int> out;
    for (int col = 0; col < w.Width(); ++col)
        out.push_back(w.Pixel(row, col).alpha);
    return out;
}

TEST(Clouds, WindDriftsAlongXAndZeroScalesStayFinite) {
    // Direction 0, speed 2: t noise units to the left; 100 pixels span 10 units.
    const int w = 100, h = 3;
    PixWorld source(w, h), still(w, h), moved(w, h), layer(w, h);
    // Billow is 0, so time changes the drift and nothing else. At scale 100 the 100 pixels are 0.1
    // units apart, and time 0.5 at speed 2 moves 0.5 units, which is 5 pixels.
    CloudCase c{kCloudsSmooth, kSkyAlpha, 0.5f, 1, 0, 1, 0, 0, 2, 100, 100, false, false};
    Make(c).Render(source, still, layer);
    c.time = 0.5f; // 5 pixels
    Make(c).Render(source, moved, layer);
    int off = 0;
    // Pixel col after the move samples what col - 5 sampled before it. The first 5 columns have no
    // such partner in the still frame and are left out.
    for (int r = 0; r < h; ++r)
        for (int col = 5; col < w; ++col)
            off +=
                std::abs(int(moved.Pixel(r, col).alpha) - int(still.Pixel(r, col - 5).alpha)) > 1;
    EXPECT_LE(off, 2);
    // A time scale of 0 stands still.
    c.timeScale = 0;
    Make(c).Render(source, moved, layer);
    for (int r = 0; r < h; ++r)
        EXPECT_EQ(Alphas(still, r), Alphas(moved, r));
    // Scales of 0 are held above 0.
    c.xScale = 0;
    c.yScale = 0;
    Make(c).Render(source, moved, layer);
    // Rendering with 0.001 written out gives the picture that scales of 0 must equal. It
    // overwrites still, so the comparison below is no longer with the first frame.
    c.xScale = 0.001f;
    c.yScale = 0.001f;
    Make(c).Render(source, still, layer);
    for (int r = 0; r < h; ++r)
        EXPECT_EQ(Alphas(still, r), Alphas(moved, r));
}

TEST(Clouds, FieldsSampleTheFramesPositionsAtAQuarterOfTheTime) {
    const int w = 16, h = 12;
    CloudCase c{kCloudsSmooth, kSkyAlpha, 0.5f, 1, 4, 1, 3, 40, 1, 80, 80, false, false};
    PixWorld source(w, 2 * h), frame(w, 2 * h), layer(w, 2 * h);
    // The field runs at time 4 and the comparison frame, twice as tall, at time 1. Matching them
    // tests the quarter factor and the row spacing together.
    CloudCase quarter = c;
    quarter.time = 1; // a quarter of 4
    Make(quarter).Render(source, frame, layer);
    for (SInt32 format : {ZKT_FOURCC('F', 'l', 'd', '2'), ZKT_FOURCC('F', 'l', 'd', '1')}) {
        FieldHost host;
        host.fFieldRendering = true;
        host.fFormat = format;
        host.fCanMP = false; // rows on this thread poll (bands on the queue do not)
        PixWorld fs(w, h), field(w, h), fl(w, h);
        Clouds clouds = Make(c);
        clouds.SetHost(&host);
        clouds.Render(fs, field, fl);
        int off = 0;
        // Field row r is matched with frame row 2 * r for both formats, since the two fields start
        // from the same noise row. The tolerance is one step of an 8-bit channel on the engine's
        // scale.
        for (int r = 0; r < h; ++r)
            for (int col = 0; col < w; ++col)
                off += std::abs(int(field.Pixel(r, col).alpha) -
                                int(frame.Pixel(2 * r, col).alpha)) > int(kMax / 255);
        EXPECT_LE(off, 1);
        // The set-up poll, then frame rows 0, 10, 20, or 9 for field 2.
        EXPECT_EQ(format == ZKT_FOURCC('F', 'l', 'd', '2') ? 2u : 4u, host.fProgressCalls.size());
    }
    // Abort on the first polled row: nothing drawn.
    TestHost host;
    host.fCanMP = false;
    // The first answer goes to the set-up poll and lets the render start; the second goes to the
    // first row and stops it.
    host.fProgressAnswers = {false, true};
    PixWorld s(w, h), d(w, h), l(w, h);
    Clouds clouds = Make(c);
    clouds.SetHost(&host);
    clouds.Render(s, d, l);
    // With this sky type the cloud's red of 250 is written even where coverage is 0, so a red of 0
    // shows the row was not drawn.
    for (int col = 0; col < w; ++col)
        EXPECT_EQ(0, d.Pixel(0, col).red);
}

} // namespace
