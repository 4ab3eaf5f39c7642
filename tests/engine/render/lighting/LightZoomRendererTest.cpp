/*
 * Renders small frames with one light and compares destination pixels, or the renderer's own
 * fields, with expected values. Settings must be in the keys before a renderer is built, because
 * the constructor reads them and already decides there which noise and variance maps exist;
 * Render() then paints into the scene's destination. Its result is false for a frame that was not
 * stopped and true after the host's progress answer ended it. The noise and variance view cases
 * take their expected picture from the renderer's own map or its settings, so they check how a map
 * is shown, not how its values are made.
 */
#include "render/lighting/LightZoomRenderer.h"

#include "LightFrames.h"
#include "image/PixWorld.h"
#include "render/lighting/LightAttenuationMap.h"
#include "render/lighting/LightMapParameters.h"
#include "render/lightrays/ParametricGradient.h"
#include "render/noise/AngularVarianceMap.h"
#include "render/noise/NoiseProcessMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace zkt;
using namespace zkt::lightmaps;
using lightframes::C8;
using lightframes::Rgb;

namespace {

// Width and height differ, so swapped rows and columns would change the results. The odd height
// gives a middle row, 4, which two tests read near the light point.
constexpr SInt32 kW = 12, kH = 9;
constexpr int64_t F = kEngineChannelMax;

// The renderer is handed the addresses of the host and the keys held here, so a scene has to
// outlive the renderers made from it.
struct Scene : lightframes::LightFrame {
    ShortRect ref{0, 0, SInt16(kH), SInt16(kW)};
    LongPoint offset{};
    Scene() : LightFrame(kW, kH) {
        src.Fill(Rgb(255, 255, 255, 255));
        // A start value that finished pixels do not keep: the gradient test recognises an
        // untouched pixel by red 2, and the attenuation views must replace alpha 1.
        dst.Fill(Rgb(1, 2, 3, 4));
        Set(kApplyMix, 100);
        Set(kLightOpacity, 100);
        Option(kApplyMode, 1); // the light alone
    }
    // Contraction and phase are fixed because NoiseMapOnlyWhereItShows expects them back from the
    // map: 50 as density 0.5 and 7 as seed 7.
    void Noise(int mode, float intensity, bool bidirectional = false) {
        Option(kNoiseTarget, mode);
        Set(kNoiseStrength, intensity);
        Option(kSignedNoise, bidirectional ? 1 : 0);
        Set(kNoiseContraction, 50);
        Set(kNoisePhase, 7);
    }
    // Takes the keys as they are now; a setting changed later needs another Make(). The second
    // null pointer is the colour image, which CarriedImageAndAttenuationViews supplies itself.
    std::unique_ptr<LightZoomRenderer> Make() {
        return std::make_unique<LightZoomRenderer>(&host, &keys, src, dst, nullptr, nullptr, ref,
                                                   offset);
    }
    // Copies row by row, so pixel (r, c) is at r * kW + c and index kW - 1 is the top right
    // corner. Being a copy, the result can leave the lambdas whose scene ends with them.
    std::vector<EnginePixel> Pixels() const {
        std::vector<EnginePixel> p;
        for (SInt32 r = 0; r < kH; ++r)
            for (SInt32 c = 0; c < kW; ++c)
                p.push_back(dst.Pixel(r, c));
        return p;
    }
};

bool Same(const std::vector<EnginePixel>& a, const std::vector<EnginePixel>& b) {
    // With both end iterators given, lists of different length compare as unequal instead of being
    // read past the shorter end.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.alpha == y.alpha && x.red == y.red && x.green == y.green && x.blue == y.blue;
    });
}

TEST(LightZoomRenderer, SettingsAndLightPoint) {
    Scene s;
    // The offset is added after scaling by the frame size: x is 12 * 0.25 + 10 = 13 and y is 9 *
    // 0.5 - 5 = -0.5, so the point may lie outside the frame.
    s.offset = LongPoint{10, -5};
    s.Set(kLightSourceX, 0.25f);
    s.Set(kLightSourceY, 0.5f);
    s.Option(kOpaqueLight, 1);
    s.Option(kApplyMode, 7); // Screen through the apply mode
    s.Set(kApplyMix, 40);
    s.Set(kLightOpacity, 60);
    auto z = s.Make();
    EXPECT_FLOAT_EQ(z->fLightCenter.x, kW * 0.25f + 10);
    EXPECT_FLOAT_EQ(z->fLightCenter.y, kH * 0.5f - 5);
    EXPECT_TRUE(z->fMix.flag);
    EXPECT_EQ(z->fMix.compositeMode, kLightCompositeApplyMode);
    // The option number is not the pixel mode: option 7 selects the apply-mode composite and,
    // within it, mode 4.
    EXPECT_EQ(z->fMix.applyMode, PixelApplyMode(4));
    EXPECT_FLOAT_EQ(z->fMix.levels[0], 0.4f);
    EXPECT_FLOAT_EQ(z->fMix.levels[1], 0.6f);
    EXPECT_EQ(z->fNoiseMap, nullptr);
    EXPECT_EQ(z->fVarianceMap, nullptr);
    EXPECT_NE(z->fAttenuationMap, nullptr);
}

TEST(LightZoomRenderer, NoiseMapOnlyWhereItShows) {
    struct Case {
        int color, mode;
        float intensity;
        bool built;
        // Kept apart from the built flag because the two can disagree: zero intensity turns mode 3
        // into 0, while the view source builds no map and still leaves the mode at 3.
        int modeAfter;
    };
    const Case cases[] = {
        {2, 3, 50, true, 3},  {2, 3, 0, false, 0}, // no intensity, no noise
        {2, 4, 0, true, 4},                        // view noise is built anyway
        {5, 3, 50, false, 3},                      // view source builds none
        {2, 0, 50, false, 0},
    };
    for (const Case& c : cases) {
        Scene s;
        s.Option(kColor, c.color);
        s.Noise(c.mode, c.intensity, true);
        auto z = s.Make();
        EXPECT_EQ(z->fNoiseMap != nullptr, c.built) << c.color << " " << c.mode;
        EXPECT_EQ(z->fMix.noiseMode, c.modeAfter) << c.color << " " << c.mode;
        if (c.built) {
            EXPECT_TRUE(z->fMix.bidirectionalNoise);
            EXPECT_TRUE(z->fNoiseMap->Settings().signedValues);
            EXPECT_EQ(z->fNoiseMap->Settings().seed, 7u);
            EXPECT_FLOAT_EQ(z->fNoiseMap->Settings().density, 0.5f);
        }
    }
}

TEST(LightZoomRenderer, ViewNoise) {
    for (bool bidirectional : {false, true}) {
        for (float intensity : {0.0f, 50.0f}) {
            Scene s;
            s.Noise(4, intensity, bidirectional);
            auto z = s.Make();
            EXPECT_FALSE(z->Render());
            // The same noise again, shifted and scaled as it is shown.
            NoiseProcessMap expected(&s.host, z->fNoiseMap->Settings(), s.dst);
            expected.MakeNoiseMap();
            PixWorld shown(kW, kH);
            // Signed noise is lifted by 0x800 before display so that part of its negative range
            // stays visible: -0x800 becomes 0 and 0 becomes 0x800.
            if (bidirectional) {
                for (SInt32 r = 0; r < expected.Height(); ++r)
                    for (SInt32 c = 0; c < expected.Width(); ++c)
                        expected.SetMapValue(
                            r, c, std::clamp<SInt32>(expected.MapValue(r, c) + 0x800, 0, 0x10000));
            }
            // Intensity 50 gives the scale 50 / 100 * 16 = 8. Intensity 0 gives 0, yet the map
            // must still exist, since the loop reads its settings.
            expected.TranslateTo(shown, SInt32(intensity / 100 * 16), true);
            for (SInt32 r = 0; r < kH; ++r)
                for (SInt32 c = 0; c < kW; ++c) {
                    ASSERT_EQ(s.dst.Pixel(r, c).red, shown.Pixel(r, c).red)
                        << bidirectional << " " << intensity << " " << r << " " << c;
                    ASSERT_EQ(s.dst.Pixel(r, c).alpha, F);
                }
            if (intensity == 0) {
                EXPECT_EQ(s.dst.Pixel(3, 3).red, 0); // scale 0: black
            }
        }
    }
}

TEST(LightZoomRenderer, ViewSourceShowsTheChannelMap) {
    Scene s;
    s.Option(kColor, 5);
    // Noise and variance are both requested with a real amount, so their absence below comes from
    // colour option 5 alone.
    s.Noise(3, 50);
    s.Option(kAngularVarianceSwitch, 1);
    s.Set(kVarianceAmount, 50);
    auto z = s.Make();
    EXPECT_EQ(z->fNoiseMap, nullptr);
    EXPECT_FALSE(z->fVarianceOn);
    EXPECT_FALSE(z->Render());
    // White opaque source: full grey.
    for (const EnginePixel& p : s.Pixels())
        ASSERT_TRUE(p.alpha == F && p.red == F && p.green == F && p.blue == F);
}

TEST(LightZoomRenderer, MattesAndAlpha) {
    // A dark left half: the light varies over the frame.
    auto render = [](int color) {
        Scene s;
        s.Set(kLightSourceX, 0.8f);
        for (SInt32 r = 0; r < kH; ++r)
            for (SInt32 c = 0; c < kW / 2; ++c)
                s.src.LineStart(r)[c] = EnginePixel(C8(255), 0, 0, 0);
        s.Option(kColor, color);
        EXPECT_FALSE(s.Make()->Render());
        return s.Pixels();
    };
    const auto matte = render(2), inverse = render(3), alpha = render(4);
    // A flat matte would satisfy the sum and alpha relations too; this makes sure that the light
    // really changes across the frame.
    bool varies = false;
    for (size_t i = 0; i < matte.size(); ++i) {
        ASSERT_EQ(matte[i].alpha, F);
        // The inverse is exact, without a rounding margin: the two reds add up to the full channel
        // value.
        ASSERT_EQ(matte[i].red + inverse[i].red, F) << i;
        ASSERT_EQ(alpha[i].alpha, matte[i].red) << i;
        varies = varies || matte[i].red != matte[0].red;
    }
    EXPECT_TRUE(varies);
    EXPECT_EQ(alpha[kW - 1].red, F); // the source's colour stays
    EXPECT_EQ(alpha[0].red, 0);
}

TEST(LightZoomRenderer, ColorizeThroughTheGradient) {
    Scene s;
    s.Set(kLightSourceX, 0.8f);
    s.Option(kColor, 0);
    auto z = s.Make();
    // Without a gradient nothing is drawn.
    EXPECT_FALSE(z->Render());
    EXPECT_EQ(s.dst.Pixel(0, 0).red, C8(2));

    ParametricGradient g(eColorSpaceRGB, 0, 1, 0, 0, 0, 0, 0, 1, 0, eGradientLoopOff, 0);
    // Blue goes in first and red last, so dark light maps towards blue and full light to red.
    g.AddColor(EnginePixel(C8(255), 0, 0, C8(255)));
    g.AddColor(EnginePixel(C8(255), C8(255), 0, 0));
    Scene t;
    t.Set(kLightSourceX, 0.8f);
    t.Option(kColor, 0);
    auto y = t.Make();
    y->SetGradient(&g);
    EXPECT_FALSE(y->Render());
    ASSERT_EQ(g.TableSize(), 1024u);
    // Every pixel takes its colour from the table: no green anywhere, red
    // and blue from the blue-to-red ramp.
    for (const EnginePixel& p : t.Pixels()) {
        ASSERT_EQ(p.green, 0);
        // Red and blue must match within one table entry; finding each in a different entry does
        // not count.
        bool inTable = false;
        for (UInt32 i = 0; i < 1024 && !inTable; ++i)
            inTable = g.ColorTable()[i].red == p.red && g.ColorTable()[i].blue == p.blue;
        ASSERT_TRUE(inTable);
    }
    EXPECT_EQ(t.dst.Pixel(4, kW - 2).red, F); // bright by the light point
}

TEST(LightZoomRenderer, VarianceSettings) {
    Scene s;
    s.Option(kAngularVarianceSwitch, 1);
    s.Set(kVarianceAmount, 0);
    EXPECT_FALSE(s.Make()->fVarianceOn); // no amount, no variance

    s.Set(kVarianceAmount, 50);
    s.Option(kVarianceKind, 2);
    s.Set(kVarianceDetail, 300);
    s.Set(kVarianceSeed, 1.5f);
    s.Set(kVariancePhase, 0.25f);
    s.Set(kVarianceInteger, 2.5f);
    s.Set(kVarianceStartAngle, 30);
    auto z = s.Make();
    ASSERT_TRUE(z->fVarianceOn);
    ASSERT_NE(z->fVarianceMap, nullptr);
    EXPECT_EQ(z->fVariance.type, 2);
    // Detail and amount are percentages, so 300 becomes 3.0 and 50 becomes 0.5, while seed, phase
    // and angle arrive unchanged.
    EXPECT_FLOAT_EQ(z->fVariance.frequency, 3.0f);
    EXPECT_FLOAT_EQ(z->fVariance.amplitude, 0.5f);
    EXPECT_FLOAT_EQ(z->fVariance.seed, 1.5f);
    EXPECT_FLOAT_EQ(z->fVariance.phase, 0.25f);
    EXPECT_EQ(z->fVariance.startStep, 3); // half away from zero
    EXPECT_FLOAT_EQ(z->fVariance.rotation, 30.0f);
    // The map has one row and one column more than the frame, here 10 by 13 for 9 by 12.
    EXPECT_EQ(z->fVarianceMap->Height(), kH + 1);
    EXPECT_EQ(z->fVarianceMap->Width(), kW + 1);

    // Viewing turns it on without an amount and shows the map alone.
    Scene v;
    v.Option(kAngularVarianceSwitch, 1);
    v.Option(kViewVariance, 1);
    v.Option(kVarianceKind, 2);
    v.Set(kVarianceDetail, 300);
    auto w = v.Make();
    ASSERT_TRUE(w->fVarianceOn);
    EXPECT_FALSE(w->Render());
    PixWorld expected(kW, kH);
    w->fVarianceMap->ViewMap(expected);
    for (SInt32 r = 0; r < kH; ++r)
        for (SInt32 c = 0; c < kW; ++c)
            ASSERT_EQ(v.dst.Pixel(r, c).red, expected.Pixel(r, c).red);
}

TEST(LightZoomRenderer, AbortAndFlicker) {
    {
        Scene s;
        s.Option(kColor, 2);
        // The first progress answer already asks to stop, so Render() has to report it.
        s.host.fProgressAnswers = {true};
        EXPECT_TRUE(s.Make()->Render());
    }
    // A frame of horizontal stripes: the flicker filter changes its rows,
    // except when the host renders fields.
    auto render = [](bool fields, int flicker) {
        Scene s;
        // Black rows 0, 2, 4, 6 and 8 alternate with white ones, so mixing neighbouring rows must
        // alter the result.
        s.host.fFieldRendering = fields;
        for (SInt32 r = 0; r < kH; r += 2)
            for (SInt32 c = 0; c < kW; ++c)
                s.src.LineStart(r)[c] = EnginePixel(C8(255), 0, 0, 0);
        s.Option(kColor, 4); // the source with the light as alpha
        s.Option(kReduceFlicker, flicker);
        s.Make()->Render();
        return s.Pixels();
    };
    EXPECT_FALSE(Same(render(false, 1), render(false, 0)));
    EXPECT_TRUE(Same(render(true, 1), render(true, 0)));
}

TEST(LightZoomRenderer, CarriedImageAndAttenuationViews) {
    {
        // "Image": the colour image's colours travel with the light.
        Scene s;
        // Declared before the renderer, which receives its address and reads it during Render().
        PixWorld red(kW, kH);
        red.Fill(EnginePixel(C8(255), C8(255), 0, 0));
        s.Option(kColor, 1);
        auto z = std::make_unique<LightZoomRenderer>(&s.host, &s.keys, s.src, s.dst, nullptr, &red,
                                                     s.ref, s.offset);
        EXPECT_FALSE(z->Render());
        const EnginePixel p = s.dst.Pixel(4, 6); // by the light point
        EXPECT_EQ(p.red, F);
        EXPECT_EQ(p.green, 0);
        EXPECT_EQ(p.blue, 0);
    }
    for (int view = 6; view <= 9; ++view) {
        // The attenuation views paint while the map is computed.
        Scene s;
        s.Option(kColor, view);
        EXPECT_FALSE(s.Make()->Render());
        // The last pixel started with alpha 1, so full alpha here shows that painting reached the
        // far corner.
        EXPECT_EQ(s.dst.Pixel(kH - 1, kW - 1).alpha, F) << view;
    }
}

} // namespace
