#include "render/lightrays/LensFilterSupport.h"

#include "PixelGrids.h"
#include "StoredKeyFrame.h"
#include "TestHost.h"
#include "image/PixWorld.h"
#include "render/chooser/PcParms.h"
#include "render/filters/BlurSomePixels.h"
#include "render/filters/SpreadBlur.h"
#include "render/paths/LPath.h"
#include "foundation/MatrixRecord.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace zkt;
using pixtest::Argb;

namespace {

constexpr float kPix = 65536.0f;

// Opens the renderer's side of the class to the tests.
class Lens : public LensFilterSupport {
public:
    using LensFilterSupport::ApplyBlur;
    using LensFilterSupport::LensFilterSupport;
    using LensFilterSupport::ObscureColor;
    using LensFilterSupport::ObscureIntensity;
};

struct Scene {
    TestHost host;
    StoredKeyFrame keys;
    ShortRect frame{0, 0, 100, 200}; // 200 x 100
    Scene() {
        Set(kLensObscurationAmountID, 100.0f);
        Point(kLensPivotPointXID, 0.5f, 0.4f);  // (100, 40)
        Point(kLensLightSourceXID, 0.3f, 0.2f); // (60, 20)
    }
    void Set(UInt32 id, float v) { keys.fValues[id] = ParameterValue(v); }
    void Option(UInt32 id, UInt32 v) { keys.fValues[id] = ParameterValue(v); }
    void Point(UInt32 xID, float x, float y) {
        Set(xID, x);
        Set(xID + 1, y);
    }
    Lens Make() { return Lens(&host, &keys, frame); }
    Lens Obscuring(UInt32 type, float percent) {
        Option(kLensObscurationTypeID, type);
        Set(kLensObscurationAmountID, percent);
        return Make();
    }
};

EnginePixel Px(int a, int r, int g, int b) {
    return pixtest::Pixel({a, r, g, b});
}

Argb Obscured(Lens& lens, const EnginePixel& sample, EnginePixel colour) {
    lens.ObscureColor(sample, colour);
    return pixtest::Channels(colour);
}

TEST(LensFilterSupport, ConstructorReadsAndConvertsTheKeyframe) {
    Scene s;
    s.frame = ShortRect(10, 20, 110, 220); // still 200 x 100
    s.Option(kLensNormalizeColorsID, 3);
    Lens lens = s.Make();
    EXPECT_TRUE(lens.GetNormalizeColors());
    // OffsetPoint 0 and 1 are the light source and the pivot.
    EXPECT_EQ(lens.OffsetPoint(0.0f).x, Fixed(60 * kPix));
    EXPECT_EQ(lens.OffsetPoint(0.0f).y, Fixed(20 * kPix));
    EXPECT_EQ(lens.OffsetPoint(1.0f).x, Fixed(100 * kPix));
    EXPECT_EQ(lens.OffsetPoint(1.0f).y, Fixed(40 * kPix));
    // Fractions of pixels round to the nearest 1/65536.
    s.Point(kLensLightSourceXID, 1.0f / 3.0f, 0.0f);
    EXPECT_EQ(s.Make().OffsetPoint(0.0f).x, 4369067); // 66.6667 px
    s.Option(kLensNormalizeColorsID, 0);
    EXPECT_FALSE(s.Make().GetNormalizeColors());
}

TEST(LensFilterSupport, ObscurationTypeIsTheValuesLowByte) {
    Scene s;
    const EnginePixel sample = Px(pixtest::kFull, 10, 20, 30);
    const EnginePixel colour = Px(pixtest::kFull, 40, 50, 60);
    Lens multiply = s.Obscuring(0x100 | eObscureColorMultiply, 100.0f);
    Lens plain = s.Obscuring(eObscureColorMultiply, 100.0f);
    EXPECT_EQ(Obscured(multiply, sample, colour), Obscured(plain, sample, colour));
}

// Each combination at full alpha and amount 100 %, so the colour becomes
// the working colour exactly; the alpha and the sample stay as they are.
struct ObscureCase {
    UInt32 type;
    Argb sample, colour, want;
};

#if ZKT_IS_16BIT
const Argb kSample = {0x8000, 7680, 15360, 30720};
const Argb kColour = {0x8000, 25600, 12800, 6400};
const ObscureCase kObscureCases[] = {
    {eObscureReplaceRGB, kSample, kColour, {0x8000, 7680, 15360, 30720}},
    {eObscureColorMultiply, kSample, kColour, {0x8000, 6000, 6000, 6000}},
    // A full sample channel keeps the colour's channel.
    {eObscureColorMultiply, {0x8000, 0x8000, 0x8000, 0}, kColour, {0x8000, 25600, 12800, 0}},
    {eObscureColorScreen, kSample, kColour, {0x8000, 27280, 22160, 31120}},
    {eObscureColorDifference, kSample, kColour, {0x8000, 17920, 2560, 24320}},
    {eObscureHue, kSample, kColour, {0x8000, 10000, 16400, 29200}},
    // The colour more saturated than the sample: held by the blue channel.
    {eObscureHue,
     {0x8000, 19200, 15360, 12800},
     {0x8000, 32000, 1280, 16384},
     {0x8000, 22855, 9143, 0}},
    // Less saturated: no limits, only the final clamp.
    {eObscureHue,
     {0x8000, 0x8000, 0, 0},
     {0x8000, 0x8000, 25600, 29440},
     {0x8000, 0x8000, 26035, 26035}},
    {eObscureColor, kSample, kColour, {0x8000, 8815, 16495, 31855}},
    {eObscureColor,
     {0x8000, 25600, 3840, 7680},
     {0x8000, 32000, 29440, 28160},
     {0x8000, 0x8000, 28789, 29491}},
    {eObscureOff, kSample, kColour, {0x8000, 7680, 15360, 30720}},
    {eObscureLuma, kSample, kColour, {0x8000, 7680, 15360, 30720}},
    {11, kSample, kColour, {0x8000, 7680, 15360, 30720}},
};
#else
const Argb kSample = {255, 60, 120, 240};
const Argb kColour = {255, 200, 100, 50};
const ObscureCase kObscureCases[] = {
    {eObscureReplaceRGB, kSample, kColour, {255, 60, 120, 240}},
    {eObscureColorMultiply, kSample, kColour, {255, 46, 46, 46}},
    // A full sample channel keeps the colour's channel, (255 c) >> 8 would
    // darken it.
    {eObscureColorMultiply, {255, 255, 255, 0}, kColour, {255, 200, 100, 0}},
    {eObscureColorScreen, kSample, kColour, {255, 213, 173, 243}},
    {eObscureColorDifference, kSample, kColour, {255, 140, 20, 190}},
    {eObscureHue, kSample, kColour, {255, 79, 128, 228}},
    // The colour more saturated than the sample: held by the blue channel.
    {eObscureHue, {255, 150, 120, 100}, {255, 250, 10, 128}, {255, 179, 71, 0}},
    // Less saturated: no limits (they would give 204), only the clamp.
    {eObscureHue, {255, 255, 0, 0}, {255, 255, 200, 230}, {255, 255, 203, 203}},
    {eObscureColor, kSample, kColour, {255, 69, 129, 249}},
    // Red would pass full scale: all differences scaled to fit.
    {eObscureColor, {255, 200, 30, 60}, {255, 250, 230, 220}, {255, 255, 225, 230}},
    // Red would fall below 0.
    {eObscureColor, {255, 10, 200, 90}, {255, 20, 30, 10}, {255, 0, 38, 16}},
    {eObscureOff, kSample, kColour, {255, 60, 120, 240}},
    {eObscureLuma, kSample, kColour, {255, 60, 120, 240}},
    {11, kSample, kColour, {255, 60, 120, 240}},
};
#endif

TEST(LensFilterSupport, ObscureColorCombinesByType) {
    Scene s;
    for (const ObscureCase& c : kObscureCases) {
        Lens lens = s.Obscuring(c.type, 100.0f);
        EnginePixel sample = pixtest::Pixel(c.sample);
        const EnginePixel before = sample;
        EXPECT_EQ(Obscured(lens, sample, pixtest::Pixel(c.colour)), c.want) << "type " << c.type;
        EXPECT_EQ(pixtest::Channels(sample), pixtest::Channels(before));
    }
}

TEST(LensFilterSupport, HueAndColorOfGreys) {
    Scene s;
    Lens hue = s.Obscuring(eObscureHue, 100.0f);
    const int f = pixtest::kFull;
#if ZKT_IS_16BIT
    // Luma of the colour (25600, 12800, 6400) is 15925.
    const int lc = 15925, grey = 9000;
#else
    const int lc = 124, grey = 77;
#endif
    const EnginePixel colour = pixtest::Pixel(kColour);
    // A grey sample: a grey at the colour's luma.
    EXPECT_EQ(Obscured(hue, Px(f, 90, 90, 90), colour), (Argb{f, lc, lc, lc}));
    // A grey colour: a grey at its own luma.
    EXPECT_EQ(Obscured(hue, pixtest::Pixel(kSample), Px(f, grey, grey, grey)),
              (Argb{f, grey, grey, grey}));
    // "Color" of a grey sample keeps the colour's luma as a grey too.
    Lens color = s.Obscuring(eObscureColor, 100.0f);
    EXPECT_EQ(Obscured(color, Px(f, 90, 90, 90), colour), (Argb{f, lc, lc, lc}));
}

TEST(LensFilterSupport, ObscureColorBlendsByAlphaAndAmount) {
    Scene s;
    const EnginePixel sample = pixtest::Pixel(kSample);
    // Alpha 0 keeps the colour whatever the amount.
    Lens full = s.Obscuring(eObscureReplaceRGB, 100.0f);
    const Argb clear = {0, 200, 100, 50};
    EXPECT_EQ(Obscured(full, sample, pixtest::Pixel(clear)), clear);
    // Amount 0 keeps it too.
    Lens none = s.Obscuring(eObscureReplaceRGB, 0.0f);
    EXPECT_EQ(Obscured(none, sample, pixtest::Pixel(kColour)), kColour);
    // Partial weights; negative differences shift toward minus infinity.
    Lens part = s.Obscuring(eObscureReplaceRGB, 70.0f);
#if ZKT_IS_16BIT
    // w = nearest(12000 x 0.7) = 8400.
    EXPECT_EQ(Obscured(part, sample, Px(12000, 25600, 12800, 6400)),
              (Argb{12000, 21006, 13456, 12634}));
#else
    // w = nearest(100 x 256 x 0.7 / 255) = 70.
    EXPECT_EQ(Obscured(part, sample, Px(100, 200, 100, 50)), (Argb{100, 161, 105, 101}));
#endif
}

TEST(LensFilterSupport, ObscureColorBeyondFullAmountStaysInRange) {
    Scene s;
    Lens lens = s.Obscuring(eObscureReplaceRGB, 300.0f);
    const int f = pixtest::kFull;
    const Argb got = Obscured(lens, Px(f, f, 0, f), Px(f, f / 2, f / 2, 0));
    EXPECT_EQ(got, (Argb{f, f, 0, f}));
}

TEST(LensFilterSupport, ObscureIntensityScalesByLevel) {
    Scene s;
    const EngineChannel full = ZKT_IS_16BIT ? 32768 : 255;
    struct Case {
        float percent;
        EngineChannel level;
        float want;
    } cases[] = {
        {100.0f, full, 80.0f},
        {40.0f, full, 80.0f},
        {100.0f, 0, 0.0f},
        {40.0f, 0, 48.0f},
        // 0.5 x half level + 0.5: 80 x 0.75 (0x4000 of 32768, 51 of 255
        // being 0.2 of full).
        {50.0f, EngineChannel(ZKT_IS_16BIT ? 0x4000 : 51), ZKT_IS_16BIT ? 60.0f : 48.0f},
    };
    for (const Case& c : cases) {
        Lens lens = s.Obscuring(eObscureLuma, c.percent);
        float intensity = 80.0f;
        lens.ObscureIntensity(intensity, c.level);
        EXPECT_FLOAT_EQ(intensity, c.want) << c.percent << " " << int(c.level);
    }
}

TEST(LensFilterSupport, OffsetPointsOnTheLightAxis) {
    Scene s;
    Lens lens = s.Make(); // light (60, 20), pivot (100, 40)
    auto px = [](const FixedPoint& p) { return std::array<double, 2>{p.x / kPix, p.y / kPix}; };
    using P = std::array<double, 2>;
    EXPECT_EQ(px(lens.OffsetPoint(2.0f)), (P{140, 60}));
    EXPECT_EQ(px(lens.OffsetPoint(-1.0f)), (P{20, 0}));
    EXPECT_EQ(px(lens.OffsetPoint(0.5f)), (P{80, 30}));
    // At any angle, along 0 and across 0 is the light itself.
    for (float degrees : {0.0f, 37.0f, 90.0f, -200.0f})
        EXPECT_EQ(lens.OffsetPoint(0.0f, 0.0f, degrees), lens.OffsetPoint(0.0f)) << degrees;
    EXPECT_EQ(lens.OffsetPoint(1.0f, 0.0f, 0.0f), lens.OffsetPoint(1.0f));
    // Across goes at right angles: (dx, dy) = (40, 20) gives (+dy, -dx).
    EXPECT_EQ(px(lens.OffsetPoint(0.0f, 1.0f, 0.0f)), (P{80, -20}));
    EXPECT_EQ(px(lens.OffsetPoint(1.0f, -0.5f, 0.0f)), (P{90, 60}));
    // A quarter turn (clockwise on screen) takes (40, 20) to (-20, 40).
    const FixedPoint turned = lens.OffsetPoint(1.0f, 0.0f, 90.0f);
    EXPECT_NEAR(turned.x / kPix, 40.0, 1e-4);
    EXPECT_NEAR(turned.y / kPix, 60.0, 1e-4);
}

TEST(LensFilterSupport, AdjustLightLocationMovesTowardsTheTarget) {
    Scene s;
    Lens lens = s.Make();
    const FixedPoint start = lens.OffsetPoint(0.0f);
    lens.AdjustLightLocation(Vector2(10.0f, 90.0f), 0.0f);
    EXPECT_EQ(lens.OffsetPoint(0.0f), start);
    lens.AdjustLightLocation(Vector2(10.0f, 90.0f), 0.25f); // from (60, 20)
    EXPECT_EQ(lens.OffsetPoint(0.0f).x, Fixed(47.5f * kPix));
    EXPECT_EQ(lens.OffsetPoint(0.0f).y, Fixed(37.5f * kPix));
    lens.AdjustLightLocation(Vector2(10.25f, 90.5f), 1.0f);
    EXPECT_EQ(lens.OffsetPoint(0.0f).x, Fixed(10.25f * kPix));
    EXPECT_EQ(lens.OffsetPoint(0.0f).y, Fixed(90.5f * kPix));
    // The pivot stays where it was.
    EXPECT_EQ(lens.OffsetPoint(1.0f).x, Fixed(100 * kPix));
}

TEST(LensFilterSupport, ConvertStretchWidensOrHeightens) {
    Scene s;
    s.host.fAspectY = 960.0f; // pixel aspect 2 is not consulted here
    Lens lens = s.Make();
    struct Case {
        float stretch, x, y;
    } cases[] = {{0, 1, 1}, {10, 2, 1}, {-10, 1, 2}, {5, 1.5f, 1}, {-2.5f, 1, 1.25f}};
    for (const Case& c : cases) {
        float x = -1, y = -1;
        lens.ConvertStretch(c.stretch, x, y);
        EXPECT_FLOAT_EQ(x, c.x) << c.stretch;
        EXPECT_FLOAT_EQ(y, c.y) << c.stretch;
    }
}

// Where the path's matrix takes points, in pixels.
std::vector<std::array<double, 2>> Mapped(const LPath& path, std::vector<FixedPoint> points) {
    MatrixMapPoints(&path.GetMatrix(), points.data(), SInt32(points.size()));
    std::vector<std::array<double, 2>> out;
    for (const FixedPoint& p : points)
        out.push_back({p.x / kPix, p.y / kPix});
    return out;
}

FixedPoint At(double x, double y) {
    return FixedPoint{Fixed(x * kPix), Fixed(y * kPix)};
}

TEST(LensFilterSupport, StretchMatrixScalesAboutTheCentre) {
    using P = std::array<double, 2>;
    Scene s;
    Lens lens = s.Make(); // light (60, 20)
    LPath path;
    // Any matrix before is replaced.
    MatrixRecord moved;
    MatrixSetIdentity(&moved);
    MatrixTranslate(&moved, Fixed(7 * kPix), Fixed(3 * kPix));
    path.SetMatrix(&moved);
    // Square pixels, stretch 10 about a given centre: twice as wide.
    const FixedPoint centre = At(10, 10);
    lens.ApplyStretchedPixelAspectMatrix(&path, &centre, 10.0f);
    EXPECT_EQ(Mapped(path, {At(10, 10), At(13, 15)}), (std::vector<P>{{10, 10}, {16, 15}}));
    // Null centre: about the light; stretch -10 doubles the height.
    lens.ApplyStretchedPixelAspectMatrix(&path, nullptr, -10.0f);
    EXPECT_EQ(Mapped(path, {At(60, 20), At(64, 23)}), (std::vector<P>{{60, 20}, {64, 26}}));
    // Pixel aspect 2, no stretch: half as wide.
    s.host.fAspectY = 960.0f;
    lens.ApplyStretchedPixelAspectMatrix(&path, nullptr, 0.0f);
    EXPECT_EQ(Mapped(path, {At(60, 20), At(70, 24)}), (std::vector<P>{{60, 20}, {65, 24}}));
}

// A soft-edged square on a clear ground, so that every blur changes it.
PixWorld Square() {
    PixWorld w(24, 20);
    w.Fill(Px(0, 0, 0, 0));
    const int f = pixtest::kFull;
    for (SInt32 y = 6; y < 14; ++y)
        for (SInt32 x = 8; x < 16; ++x)
            pixtest::Put(w, y, x, Px(f, f, f / 2, (x * f) / 24));
    return w;
}

std::vector<pixtest::Grid> Pixels(const PixWorld& w) {
    std::vector<pixtest::Grid> all;
    for (int c = 0; c < 4; ++c)
        all.push_back(pixtest::ChannelGrid(w, c));
    return all;
}

void Pyramid(TestHost& host, const PixWorld& w, long n) {
    BlurSomePixels(&host, w, w, w, n, n, PcParms(), 0.0f, host.fFieldRendering, eBlurAllChannels,
                   eAlphaWeighted, false, false);
}

void Gaussian(TestHost& host, const PixWorld& w, float r, SInt32 steps) {
    SpreadBlur blur(&host, w, w, r, r, steps, host.fFieldRendering, w.Box(), nullptr,
                    PixelApplyMode(0), 0.0f, 0.0f, true, 0.0f, eAlphaWeighted,
                    BlurPixelChooserOption(0), nullptr, nullptr, nullptr, nullptr, false);
    blur.Render();
}

TEST(LensFilterSupport, ApplyBlurRunsTheQualitysBlur) {
    const SInt32 kSteps[] = {50, 28, 14, 8, 4};
    struct Case {
        UInt32 quality;
        float amount;
        bool fields;
    } cases[] = {{0, 2500, false}, {1, 2500, false}, {2, 2500, true},
                 {3, 1800, false}, {4, 2500, false}, {5, 1000, false},
                 {5, 3000, true},  {6, 1000, false}, {6, 4000, false}};
    for (const Case& c : cases) {
        Scene s;
        s.host.fFieldRendering = c.fields;
        s.Option(kLensBlurQualityID, c.quality);
        Lens lens = s.Make();
        const PixWorld got = Square(), want = Square();
        lens.ApplyBlur(got, c.amount);
        const float r = c.amount / 1000.0f;
        if (c.quality < 5) {
            Gaussian(s.host, want, r, kSteps[c.quality]);
        } else if (c.quality == 5) {
            Pyramid(s.host, want, long(r * 320.0f));
        } else {
            // r = 1 gives 225 per pass.
            const long n = long(r * 320.0f * 0.95f / 1.35f);
            Pyramid(s.host, want, n);
            Pyramid(s.host, want, n);
        }
        EXPECT_NE(Pixels(got), Pixels(Square())) << c.quality;
        EXPECT_EQ(Pixels(got), Pixels(want)) << c.quality << " " << c.amount;
    }
}

TEST(LensFilterSupport, PyramidSmootherStopsAfterAnAbortedFirstPass) {
    Scene s;
    s.Option(kLensBlurQualityID, ePyramidSmoother);
    s.host.fProgressAnswers = {true};
    Lens lens = s.Make();
    const PixWorld got = Square(), want = Square();
    lens.ApplyBlur(got, 1000.0f);
    EXPECT_EQ(s.host.fProgressCalls, (std::vector<std::pair<SInt32, SInt32>>{{0, 0}}));
    Pyramid(s.host, want, 225);
    EXPECT_EQ(Pixels(got), Pixels(want));
}

TEST(LensFilterSupport, ApplyBlurThatBlursNothing) {
    // Amount 0 at any quality, a quality outside the menu, and a pyramid
    // of less than one step (trunc(0.32) = 0).
    struct Case {
        UInt32 quality;
        float amount;
    } cases[] = {{0, 0}, {5, 0}, {6, 0}, {7, 5000}, {0x105, 5000}, {5, 1}};
    for (const Case& c : cases) {
        Scene s;
        s.Option(kLensBlurQualityID, c.quality);
        Lens lens = s.Make();
        const PixWorld w = Square();
        lens.ApplyBlur(w, c.amount);
        EXPECT_EQ(Pixels(w), Pixels(Square())) << c.quality << " " << c.amount;
        if (c.amount == 0) {
            EXPECT_EQ(s.host.fFieldQueries, 0);
        }
    }
}

} // namespace
