/*
 * Checks the star field by working its formulas a second time in double and comparing the rendered
 * pixels with them. Settings holds slider values, Apply hands them to a Stars object, and Draw
 * renders one frame; Convert, StarAmt and BaseAmounts produce the expected star amount per pixel
 * from the same settings. ExpectSkyColour turns those amounts into colours and counts the pixels
 * that differ, of which a few are tolerated. Both sides read the shared noise tables, so tests
 * that render or sample noise call InitNoiseTables first.
 */
#include "render/procedural/Stars.h"

#include "TestHost.h"
#include "foundation/ChannelMath.h"
#include "image/PixWorld.h"
#include "render/noise/CellNoise.h"
#include "render/noise/GradientNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace zkt;

namespace {

constexpr double kFS = kEngineChannelMax;

// The settings a test sets, as the effect would.
struct Settings {
    // Values are in slider units, as the setters take them. The defaults have no speed, twinkle,
    // map, galaxy or extra layers, so a default frame is the still base layer and a test changes
    // only what it studies.
    float direction = 0, speed = 0, currentTime = 0, timeScale = 1, frequency = 40;
    float layerFrequency = 2, maxSize = 30, minSize = 5, blend = 20;
    SkyAsType sky = kSkyColor;
    Pix32 starColor = Pix32(255, 250, 240, 200), skyColor = Pix32(255, 10, 20, 40);
    float xPos = 0.1f, yPos = -0.2f, xScale = 1, yScale = 1, twinkle = 0;
    unsigned char mapLayer = 0;
    bool useMapAlpha = false, galaxy = false, multLayer = false, shining = false;
    float galaxyDensity = 1, galaxySize = 0.5f, pixelAspect = 1;
    bool fields = false, oddity = false;
    int moveType = kMoveSide;
};

// Billow rate, opacity, threshold and the forward flag get fixed values that no expected formula
// contains, so a renderer that let them affect the image would fail the comparisons.
void Apply(Stars& s, const Settings& c) {
    s.SetBillowRate(3);
    s.SetDirection(c.direction);
    s.SetSpeed(c.speed);
    s.SetOpacity(50);
    s.SetCurrentTime(c.currentTime);
    s.SetTimeScale(c.timeScale);
    s.SetThreshold(7);
    s.SetFrequency(c.frequency);
    s.SetLayerFrequency(c.layerFrequency);
    s.SetMaxSize(c.maxSize);
    s.SetMinSize(c.minSize);
    s.SetBlend(c.blend);
    s.SetSkyType(c.sky);
    s.SetStarColor(c.starColor);
    s.SetSkyColor(c.skyColor);
    s.SetXPos(c.xPos);
    s.SetYPos(c.yPos);
    s.SetXScale(c.xScale);
    s.SetYScale(c.yScale);
    s.SetTwinkle(c.twinkle);
    s.SetLayerBoolean(c.mapLayer);
    s.SetForwardBoolean(true);
    s.SetUseMapAlphaBoolean(c.useMapAlpha);
    s.SetAddGalaxyBoolean(c.galaxy);
    s.SetMultLayerBoolean(c.multLayer);
    s.SetAddShiningStarsBoolean(c.shining);
    s.SetGalaxyDensity(c.galaxyDensity);
    s.SetGalaxySize(c.galaxySize);
    s.SetPixelAspect(c.pixelAspect);
    s.SetFieldRendering(c.fields);
    s.SetFieldRenderingOddity(c.oddity);
    s.SetMoveType(StarsMoveType(c.moveType));
}

// Smoothstep over 0 to 1, clamped at both ends, so callers may pass ratios outside that range.
double Sm(double t) {
    return t < 0 ? 0 : t > 1 ? 1 : (3 - 2 * t) * t * t;
}

// One layer's star amount from the formulas; f is the converted base
// frequency, the sizes and scales converted too.
struct Converted {
    double f, maxS, minS, tw, xs, ys, minStar;
};
// Frequency 40 becomes 4, a maximum size of 30 becomes 0.03 and a twinkle of 60 becomes 0.6.
// minStar keeps a star's radius from falling below four lines of the frame: at H = 30 it is 0.133,
// more than the 0.03, so in frames this small the floor decides the size.
Converted Convert(const Settings& c, int H) {
    Converted v{c.frequency * 0.1,
                c.maxSize * 0.001,
                c.minSize * 0.001,
                c.twinkle * 0.01,
                c.xScale * 0.3,
                c.yScale * 0.3,
                4.0 / H};
    // Keeps the size range from turning negative when the maximum is set below the minimum; all
    // stars then take the minimum.
    v.maxS = std::max(v.maxS, v.minS);
    return v;
}
double StarAmt(const Settings& c, const Converted& v, double x, double y, double mx, double my,
               double tp, double sp, float density, double off, double depth) {
    // Maps the frame position into star cells. With the defaults x = 0.5 gives 0.5 * 4 / 0.3 - 1.5
    // = 5.17. The vertical drift is subtracted where the horizontal one is added, so the signs
    // must stay as they are.
    const double qx = x * density / v.xs - c.xPos * 15 + off + mx;
    const double qy = y * density / v.ys - c.yPos * 15 + off - my;
    float wx, wy, sx, sy;
    // Dividing by the density brings the cell distance back to frame units, so a higher frequency
    // packs stars closer without the size test changing.
    const double d = StarCellNoise(float(qx), float(qy), wx, wy, sx, sy) / density;
    // The random value comes from (sx, sy) and not from the pixel, so pixels that get the same
    // star agree on its size and on whether it twinkles or has spikes.
    const double r = (Noise3(sx, sy, 3.286f) + 1) * 0.5;
    const double size = std::max((v.maxS - v.minS) * r + v.minS, v.minStar);
    // Exact float equality works because BaseAmounts passes float(v.f), the very same conversion.
    // Another layer is told apart by its different density.
    const bool base = density == float(v.f);
    const float* S = Stars::SinTable();
    // Only the larger half of the base layer's stars get spikes. This branch returns early, so the
    // twinkle factor further down does not apply; the phase sp changes the reach of the spikes
    // instead.
    if (c.shining && base && r > 0.5) {
        const double spike = std::max(
            0.0,
            (Stars::fSin(float(sy * 5 + sp), S) * Stars::fSin(float(sx * 5 + sp), S) + 0.5) * size);
        // The product of the two axis distances is small near either axis, which draws a cross. At
        // vv = 1 the factor is 1 - 1/e = 0.63, at vv = 10 only 0.095; the cap of 10000 avoids
        // dividing by zero on the axes.
        const double vv = (std::fabs(sy - wy) * 300 / v.f) * (std::fabs(sx - wx) * 300 / v.f);
        const double w = vv >= 0.0001 ? 1 / vv : 10000;
        return d > spike ? 0 : (1 - Sm(d / spike)) * (1 - std::exp(-w));
    }
    // The sine product lies between -1 and 1, so the factor runs from 0.3 / 2.3 = 0.13 to 1 and a
    // star dims without vanishing. The test for zero twinkle is needed, since a phase of 0 would
    // still dim stars.
    double tw = 1;
    if (v.tw != 0 && r < 0.3)
        tw = (Stars::fSin(float(sy * 5 + tp), S) * Stars::fSin(float(sx * 5 + tp), S) + 1.3) / 2.3;
    // Extra layers fade in up to depth 0.5, hold to 0.8 and fade out by 1, so a layer is dark
    // whenever its depth wraps. Depths 0.25 and 0.9 both give 0.5.
    const double L = base ? 1 : Sm(depth / 0.5) * (1 - Sm((depth - 0.8) / 0.2));
    return (1 - Sm(d / size)) * L * tw;
}

// The frame of a base layer alone (no galaxies, layers or map).
std::vector<std::vector<double>> BaseAmounts(const Settings& c, int W, int H, int step, int first,
                                             double timeFactor) {
    const Converted v = Convert(c, H);
    const double t = c.currentTime / c.timeScale * timeFactor;
    const float* S = Stars::SinTable();
    // The phases are themselves sines of the time, so they swing between -1 and 1. The spikes run
    // at a fifth of the twinkle's rate.
    const double tp = v.tw == 0 ? 0 : Stars::fSin(float(t * v.tw * 20), S);
    const double sp = v.tw == 0 ? 0 : Stars::fSin(float(t * v.tw * 4), S);
    double vx = 0, vy = 0;
    if (c.moveType == kMoveSide) {
        // Speed 8, direction 30 and time 2.5 give vx = -0.867 * 0.4 * 2.5 = -0.867. The factor
        // 0.0174 is rounded, so 90 degrees leaves a tiny horizontal drift. The other motions keep
        // both at 0.
        vx = -std::cos(c.direction * 0.0174) * c.speed / 20 * t;
        vy = -std::sin(c.direction * 0.0174) * c.speed / 20 * t;
    }
    std::vector<std::vector<double>> rows;
    for (int y = first; y < H; y += step) {
        std::vector<double> line;
        for (int col = 0; col < W; ++col) {
            // Both axes are divided by the height, so stars stay round in a wide frame: at 40 x 30
            // column 0 lies at -0.667. For fields H is the height of the full frame, and first and
            // step pick its lines.
            const double px = (col - W * 0.5) * c.pixelAspect / H, py = double(y) / H - 0.5;
            line.push_back(StarAmt(c, v, px, py, vx, vy, tp, sp, float(v.f), 0, 0.5));
        }
        rows.push_back(line);
    }
    return rows;
}

EnginePixel Wide(const Pix32& p) {
    return EnginePixel(p);
}

// The pixels of sky colour for the amounts.
void ExpectSkyColour(const PixWorld& dest, const Settings& c,
                     const std::vector<std::vector<double>>& amt, int& off) {
    const EnginePixel star = Wide(c.starColor), sky = Wide(c.skyColor);
    // One level of an 8-bit channel, scaled to the channel depth in use and never below 1.
    const int tol = std::max(1, int(kFS / 255));
    for (size_t r = 0; r < amt.size(); ++r)
        for (size_t col = 0; col < amt[r].size(); ++col) {
            const double a = amt[r][col];
            const EnginePixel p = dest.Pixel(SInt32(r), SInt32(col));
            // Adds at most one per pixel to the caller's counter, which must start at 0. Counting
            // instead of failing at once leaves room for the odd pixel at a star's edge where
            // float and double part ways.
            off += std::abs(int(p.red) - int(star.red * a + sky.red * (1 - a))) > tol ||
                   std::abs(int(p.blue) - int(star.blue * a + sky.blue * (1 - a))) > tol ||
                   int(p.alpha) != int(kFS);
        }
}

PixWorld Filled(int W, int H, const Pix32& p) {
    PixWorld w(W, H);
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c)
            *w.PixelPtr(r, c) = EnginePixel(p);
    return w;
}

// An exact comparison over a's bounds, so b must be at least as large.
bool Same(const PixWorld& a, const PixWorld& b) {
    for (SInt32 r = 0; r < a.Height(); ++r)
        for (SInt32 c = 0; c < a.Width(); ++c) {
            const EnginePixel p = a.Pixel(r, c), q = b.Pixel(r, c);
            if (p.alpha != q.alpha || p.red != q.red || p.green != q.green || p.blue != q.blue)
                return false;
        }
    return true;
}

PixWorld Draw(const Settings& c, int W, int H, Host* host = nullptr,
              const PixWorld* map = nullptr) {
    // Each frame gets a new object because Render converts the slider values it holds; a second
    // Render on the same object would not start from the values set here.
    Stars s;
    Apply(s, c);
    PixWorld src = Filled(W, H, Pix32(200, 30, 60, 90)), dest(W, H);
    PixWorld none;
    // False means the frame was finished and not aborted. The empty world stands in for the map
    // layer when a test gives none.
    EXPECT_FALSE(s.Render(src, dest, map ? *map : none, host));
    return dest;
}

} // namespace

TEST(Stars, SineAndExponentialTables) {
    const float* S = Stars::SinTable();
    const float* E = Stars::ExpTable();
    EXPECT_EQ(S[100], 0.0f);
    EXPECT_FLOAT_EQ(E[0], 1.0f);
    // e^-50 is about 1.9e-22, so the tolerance has to be this small to mean anything.
    EXPECT_NEAR(E[500], std::exp(-50.0), 1e-25);
    // A quarter turn backwards must land on the same entry as three quarters forwards.
    EXPECT_EQ(Stars::fSin(-0.25f * 6.283184f, S), Stars::fSin(0.75f * 6.283184f, S));
    for (double a : {-7.0, -1.0, 0.0, 0.3, 1.2, 3.0, 5.5, 100.0})
        EXPECT_NEAR(Stars::fSin(float(a), S), std::sin(a), 2e-3) << a;
    // Arguments below -50 hold the last entry, while positive ones, which the falling table does
    // not cover, give the true exponential.
    EXPECT_EQ(Stars::fExp(-60.0f, E), E[500]);
    EXPECT_EQ(Stars::fExp(0.0f, E), 1.0f);
    EXPECT_FLOAT_EQ(Stars::fExp(1.5f, E), float(std::exp(1.5)));
    // Straight lines between the samples e^(-0.1 i).
    for (double v : {-0.05, -0.33, -2.0, -12.34, -49.99}) {
        // For v = -0.33 the position is 3.3, so the value is 0.7 * e^-0.3 + 0.3 * e^-0.4 = 0.7197.
        // The true exponential is 0.7189, outside the tolerance, so this does test the straight
        // line.
        const double a = -v / 0.1, i = std::floor(a), w = a - i;
        const double want = (1 - w) * std::exp(-0.1 * i) + w * std::exp(-0.1 * (i + 1));
        EXPECT_NEAR(Stars::fExp(float(v), E), want, want * 1e-4) << v;
    }
    // A hair below a whole turn stays inside the table.
    EXPECT_NEAR(Stars::fSin(-1e-9f, S), 0.0, 1e-3);
}

TEST(Stars, BaseLayerOverSkyColour) {
    InitNoiseTables();
    Settings still;
    // Each case adds to an earlier one. The spikes build on twinkling and not on drifting, so a
    // failure there does not involve the motion.
    Settings twinkling = still;
    twinkling.twinkle = 60;
    // A time other than 0 is needed, or both phases would be 0 and their speeds would go untested.
    twinkling.currentTime = 2.5f;
    Settings drifting = twinkling;
    drifting.speed = 8;
    drifting.direction = 30;
    drifting.maxSize = 5; // = minSize: one size for all
    drifting.pixelAspect = 0.9f;
    Settings spiked = twinkling;
    spiked.shining = true;
    spiked.maxSize = 80;
    for (const Settings& c : {still, twinkling, drifting, spiked}) {
        const int W = 40, H = 30;
        PixWorld dest = Draw(c, W, H);
        int off = 0;
        ExpectSkyColour(dest, c, BaseAmounts(c, W, H, 1, 0, 1), off);
        EXPECT_LE(off, 3) << c.twinkle << " " << c.speed;
    }
}

TEST(Stars, SkyTypes) {
    InitNoiseTables();
    const int W = 24, H = 20;
    Settings c;
    c.maxSize = 90;
    // The amounts do not depend on the sky type, so one set serves both frames.
    const auto amt = BaseAmounts(c, W, H, 1, 0, 1);
    const EnginePixel star = Wide(c.starColor), src = Wide(Pix32(200, 30, 60, 90));
    const int tol = std::max(1, int(kFS / 255));
    int off = 0;
    c.sky = kSkyOverSource;
    const PixWorld over = Draw(c, W, H);
    c.sky = kSkyAlpha;
    const PixWorld alpha = Draw(c, W, H);
    bool someStar = false;
    for (int r = 0; r < H; ++r)
        for (int col = 0; col < W; ++col) {
            const double a = amt[size_t(r)][size_t(col)];
            // Without at least one bright pixel the comparisons could pass on sky alone.
            someStar |= a > 0.5;
            const EnginePixel o = over.Pixel(r, col), p = alpha.Pixel(r, col);
            // Over the source, the stars change the colours while the source's alpha of 200 stays.
            off += o.alpha != src.alpha;
            off += std::abs(int(o.green) - int(star.green * a + src.green * (1 - a))) > tol;
            // Alpha alone: the star colour everywhere, the amount as alpha.
            off += p.red != star.red || p.green != star.green || p.blue != star.blue;
            off += std::abs(int(p.alpha) - int(a * kFS)) > tol;
        }
    EXPECT_TRUE(someStar);
    EXPECT_LE(off, 3);
    // An unknown sky type writes nothing.
    c.sky = SkyAsType(5);
    const PixWorld untouched = Draw(c, W, H);
    EXPECT_TRUE(Same(untouched, PixWorld(W, H)));
}

TEST(Stars, SideDriftFollowsTheDirection) {
    InitNoiseTables();
    // Direction 0 and 90 at time 3, against the drift of the formulas.
    for (float direction : {0.0f, 90.0f}) {
        Settings c;
        c.speed = 10;
        c.direction = direction;
        // Speed 10 at time 3 moves the field by 10 / 20 * 3 = 1.5 cells, along x for direction 0
        // and almost wholly along y for 90.
        c.currentTime = 3;
        const int W = 30, H = 24;
        PixWorld dest = Draw(c, W, H);
        int off = 0;
        ExpectSkyColour(dest, c, BaseAmounts(c, W, H, 1, 0, 1), off);
        EXPECT_LE(off, 3);
    }
    // Speed 0: no drift whatever the time.
    Settings a, b;
    b.currentTime = 9;
    EXPECT_TRUE(Same(Draw(a, 20, 16), Draw(b, 20, 16)));
}

TEST(Stars, FlightLayers) {
    Stars s;
    Settings c;
    c.speed = 5;
    Apply(s, c);
    const double F = 40; // SetFrequency value before Render converts it
    for (float t : {0.0f, 1.3f, 4.9f, 12.0f})
        for (bool backward : {false, true}) {
            // The starting values are ones the results cannot equal, so each output is shown to be
            // written.
            float depth[2], offset[2], density[2], mult[2] = {9, 9}, vx = 3, vy = 3;
            int front = 7;
            if (backward)
                s.fSetBackward(depth, offset, density, mult, front, vx, vy, t);
            else
                s.fSetForward(depth, offset, density, mult, front, vx, vy, t);
            // The time one layer takes from depth 0 to 1: 5.25 at speed 5, and shorter at higher
            // speed.
            const double p = 5 * -0.95 + 10;
            for (int k = 0; k < 2; ++k) {
                // The second layer runs half a cycle behind. At t = 4.9 the depths are 0.933 and
                // 0.433; at t = 0 the second has n = -1 and depth 0.5, which is why floor is used
                // and not truncation.
                const double q = (t - p * 0.5 * k) / p, n = std::floor(q);
                const double dep = backward ? 1 - (q - n) : q - n;
                EXPECT_NEAR(depth[k], dep, 1e-5);
                // Every new cycle shifts the layer by 10 cells, so it comes back with other stars.
                EXPECT_NEAR(offset[k], (n + k + 2) * 10, 1e-4);
                // The density falls from 20 at depth 0 to 10 at depth 1, so the stars spread apart
                // as the depth grows.
                EXPECT_NEAR(density[k], F * 0.5 / std::pow(2.0, dep), 1e-3);
                EXPECT_EQ(mult[k], 0.0f);
            }
            // The front layer is the one with the lower density, the nearer of the two.
            EXPECT_EQ(front, density[0] > density[1] ? 1 : 0);
            // Flight replaces the sideways drift, so any earlier velocity has to be cleared.
            EXPECT_EQ(vx, 0.0f);
            EXPECT_EQ(vy, 0.0f);
        }
    // Speed 0: the layers stand at depth 0 with half the density.
    Stars z;
    Settings zc;
    Apply(z, zc);
    float depth[2], offset[2], density[2], mult[2], vx, vy;
    int front;
    // At time 3 the cycle formula would give depth 0.3, so the expected 0 shows that speed 0 is a
    // case of its own.
    z.fSetForward(depth, offset, density, mult, front, vx, vy, 3);
    EXPECT_EQ(depth[0], 0.0f);
    EXPECT_EQ(offset[1], 20.0f);
    EXPECT_EQ(density[0], 20.0f);
}

TEST(Stars, StillFieldsAndIgnoredSettings) {
    InitNoiseTables();
    Settings still;
    still.moveType = kMoveForward;
    still.speed = 6;
    still.currentTime = 4;
    const PixWorld forwardAlone = Draw(still, 20, 16);
    // Forward without extra layers: nothing moves.
    int off = 0;
    // The reference has speed 0 and sideways motion, so a match means that speed and time had no
    // effect on the forward frame.
    Settings plain;
    ExpectSkyColour(forwardAlone, plain, BaseAmounts(plain, 20, 16, 1, 0, 1), off);
    EXPECT_LE(off, 2);
    // An unknown motion with layers on: the same still field.
    Settings unknown = still;
    unknown.moveType = 9;
    unknown.multLayer = true;
    EXPECT_TRUE(Same(forwardAlone, Draw(unknown, 20, 16)));
    // Side layers do add stars.
    Settings layered = plain;
    layered.multLayer = true;
    EXPECT_FALSE(Same(Draw(plain, 20, 16), Draw(layered, 20, 16)));
}

TEST(Stars, MapLayer) {
    InitNoiseTables();
    const int W = 20, H = 16;
    Settings plain, mapped;
    mapped.mapLayer = 7; // any non-zero byte
    mapped.useMapAlpha = true;
    // Clear but white, while the map further down is opaque but black: with the map's alpha in use
    // its colours must not matter.
    const PixWorld clear = Filled(W, H, Pix32(0, 255, 255, 255));
    EXPECT_TRUE(Same(Draw(plain, W, H), Draw(mapped, W, H, nullptr, &clear)));
    // An opaque map adds the map layer's stars, at the map density.
    const PixWorld opaque = Filled(W, H, Pix32(255, 0, 0, 0));
    const PixWorld got = Draw(mapped, W, H, nullptr, &opaque);
    const Converted v = Convert(mapped, H);
    // With the defaults this is 5 * 4.02 = 20.1, far from the base density of 4, so StarAmt treats
    // it as an extra layer. The depth of 0.5 passed below gives it full strength.
    const float mapDensity = float((mapped.layerFrequency * 2 + 1) * (mapped.blend * -0.049 + 5));
    std::vector<std::vector<double>> amt = BaseAmounts(plain, W, H, 1, 0, 1);
    for (int r = 0; r < H; ++r)
        for (int col = 0; col < W; ++col) {
            const double M = StarAmt(mapped, v, (col - W * 0.5) / H, double(r) / H - 0.5, 0, 0, 0,
                                     0, mapDensity, 7, 0.5);
            double& a = amt[size_t(r)][size_t(col)];
            // The layers combine without exceeding 1: two amounts of 0.5 give 0.75.
            a = (1 - M) * a + M;
        }
    int off = 0;
    ExpectSkyColour(got, mapped, amt, off);
    EXPECT_LE(off, 3);
}

TEST(Stars, Galaxies) {
    InitNoiseTables();
    const int W = 32, H = 24;
    Settings c;
    c.galaxy = true;
    c.galaxyDensity = 0.1f; // 5k = 6 x density / H, well below the size
    c.galaxySize = 1;
    const PixWorld got = Draw(c, W, H);
    const auto amt = BaseAmounts(c, W, H, 1, 0, 1);
    const float* E = Stars::ExpTable();
    const EnginePixel star = Wide(c.starColor), sky = Wide(c.skyColor);
    // Two levels instead of one, because the colour is truncated once for the galaxy and again for
    // the sky.
    const int tol = std::max(2, int(2 * kFS / 255));
    int off = 0, lit = 0;
    for (int r = 0; r < H; ++r)
        for (int col = 0; col < W; ++col) {
            const double x = (col - W * 0.5) / H, y = double(r) / H - 0.5, g = c.galaxyDensity * 5;
            const double gx = x * g - c.xPos, gy = y * g - c.yPos, k = 1.2 / H * g;
            NEIGHBORARRAY list;
            // The list has to be reset to empty for each pixel before the search fills it; the two
            // nearest points are read below.
            list.last = -1;
            list.maxLast = 2;
            const double f1 = StarCellNoise(float(gx), float(gy), list);
            const double rad = (Noise3(list.point[0].x, list.point[0].y, 3.286f) + 1) * 0.5;
            // At galaxy size 1 the argument is at least 1, so sz is 1. The threshold 5k is 5 * 1.2
            // / 24 * 0.5 = 0.125, so the galaxies are drawn here.
            const double sz = Sm((c.galaxySize * 2 + rad) / 2);
            double a = 0;
            if (sz > 5 * k) {
                const double n1 = std::sqrt(list.point[0].distSqr);
                const double n2 = std::sqrt(list.point[1].distSqr);
                // The first factor drops to 0 where the two nearest points are equally far, so a
                // galaxy fades out before the border of its cell and leaves no seam. The second
                // dims it away from its centre.
                a = (1 - Stars::fExp(float(-(n2 - n1) * 5 * sz), E)) *
                    Stars::fExp(float(-2 * f1 / sz), E);
            }
            const double v = Sm((Sm(Noise3(float(gx * 5), float(gy * 5), 3.286f)) + 1) * a);
            lit += v > 0.05;
            double amount = amt[size_t(r)][size_t(col)];
            double red = star.red;
            if (v > 0) {
                // The galaxy's grey is 0.4 brighter than its amount and capped at full. It is
                // mixed in only where the star leaves room, and the amount is raised afterwards,
                // so stars stay in front in their own colour.
                const double gr = std::min(kFS, std::trunc((v + 0.4) * kFS));
                red = std::trunc(red * amount + gr * (1 - amount));
                amount = std::min(1.0, amount + v);
            }
            const int want = int(red * amount + sky.red * (1 - amount));
            off += std::abs(int(got.Pixel(r, col).red) - want) > tol;
        }
    // Makes sure that galaxies appeared at all, or the comparison would only repeat the base
    // layer.
    EXPECT_GT(lit, 0);
    EXPECT_LE(off, 4);
}

TEST(Stars, FieldsDrawOneFieldAtHalfTime) {
    InitNoiseTables();
    const int W = 16, H = 10; // a field of a 20-line frame
    for (bool oddity : {false, true}) {
        Settings c;
        c.fields = true;
        c.oddity = oddity;
        c.twinkle = 50;
        c.currentTime = 3;
        c.maxSize = 60;
        TestHost host;
        PixWorld dest = Draw(c, W, H, &host);
        int off = 0;
        ExpectSkyColour(dest, c, BaseAmounts(c, W, 2 * H, 2, oddity ? 1 : 0, 0.5), off);
        EXPECT_LE(off, 2);
    }
}

TEST(Stars, AbortsKeepTheRowsDrawn) {
    InitNoiseTables();
    const int W = 6, H = 25;
    Settings c;
    Stars s;
    Apply(s, c);
    PixWorld src = Filled(W, H, Pix32(255, 1, 2, 3)), dest = Filled(W, H, Pix32(7, 8, 9, 10));
    PixWorld none;
    // Rows in bands never poll: the abort is that of the serial walk.
    TestHost host;
    host.fCanMP = false;
    host.fProgressAnswers = {false, true}; // rows 0 and 10
    EXPECT_TRUE(s.Render(src, dest, none, &host));
    // Alpha 7 marks untouched pixels, since drawn sky colour is opaque. Row 9 is the last row
    // before the second poll and row 10 the first one after it.
    EXPECT_NE(dest.Pixel(9, 0).alpha, EnginePixel(Pix32(7, 8, 9, 10)).alpha);
    EXPECT_EQ(dest.Pixel(10, 0).alpha, EnginePixel(Pix32(7, 8, 9, 10)).alpha);
    // Nothing to draw into.
    Stars e;
    Apply(e, c);
    PixWorld empty;
    // An empty destination is reported as finished, not as an abort.
    EXPECT_FALSE(e.Render(src, empty, none, &host));
}

TEST(Stars, ATimeScaleOfZeroHoldsTimeZero) {
    InitNoiseTables();
    Settings zero, start;
    // Speed and twinkle are both set, so any time other than 0 would move or dim stars and show up
    // against the frame at time 0.
    zero.timeScale = 0;
    zero.currentTime = 5;
    zero.speed = 4;
    zero.twinkle = 30;
    start = zero;
    start.timeScale = 1;
    start.currentTime = 0;
    EXPECT_TRUE(Same(Draw(zero, 12, 10), Draw(start, 12, 10)));
}
