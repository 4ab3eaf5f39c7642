/*
 * Tests a blur that spins and zooms an image about a centre, taking its samples in passes whose
 * sizes are small factors of the sample count. Keys supplies parameter values by id, and Shell
 * supplies sizes, quality and the answer to progress reports, which it also records. A test fills
 * the shell with Set, builds a SpiralBlur on it, and then either calls InitParameters to look at
 * the derived settings or Render to look at pixels and progress totals. The shell must outlive the
 * blur, which reads it through a pointer.
 */
#include "render/resampling/SpiralBlur.h"

#include "AreaMeans.h"
#include "PixelGrids.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <vector>

using namespace zkt;

namespace {

using pixtest::At;

// An id that was not set reads as 0.0, so a test need not supply every parameter the blur asks
// for.
class Keys : public BaseKeyFrame {
public:
    std::map<uint32_t, ParameterValue> values;
    ParameterValue GetParamValue(uint32_t id) override {
        auto it = values.find(id);
        return it == values.end() ? ParameterValue(0.0f) : it->second;
    }
};

class Shell : public SpiralBlurShell {
public:
    Keys keys;
    RenderQuality quality = 2;
    SInt32 fullWidth = 0, fullHeight = 0, pixelWidth = 0, pixelHeight = 0;
    bool abort = false;
    std::vector<std::pair<SInt32, SInt32>> calls;

    BaseKeyFrame& GetKeyFrame() override { return keys; }
    RenderQuality GetQuality() override { return quality; }
    SInt32 FullResPixelWidth() const override { return fullWidth; }
    SInt32 FullResPixelHeight() const override { return fullHeight; }
    SInt32 PixelWidth() const override { return pixelWidth; }
    SInt32 PixelHeight() const override { return pixelHeight; }
    // Records the call before answering, so the list shows the call that met an abort as well. A
    // result other than zero asks the blur to stop.
    SInt32 ProgressReport(SInt32 done, SInt32 total, bool) override {
        calls.emplace_back(done, total);
        return abort ? 1 : 0;
    }

    // Percent zoom, degrees of spin, centre as fractions of the size.
    void Set(UInt8 type, float zoom, float spin, float cx, float cy, float smear = 0) {
        // The type is read as a byte and not as a number, so it is written into the first byte of
        // a zeroed value.
        ParameterValue t(0);
        t.Bytes()[0] = type;
        keys.values[851] = t;
        keys.values[806] = ParameterValue(zoom);
        keys.values[803] = ParameterValue(spin);
        keys.values[804] = ParameterValue(cx);
        keys.values[805] = ParameterValue(cy);
        keys.values[802] = ParameterValue(smear);
    }
};

void Opaque(const PixWorld& w, unsigned seed) {
    areatest::RandomImage(w, seed);
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x)
            w.LineStart(y)[x].alpha = EngineChannel(pixtest::kFull);
}

bool Within(const PixWorld& a, const PixWorld& b, int tol) {
    for (SInt32 y = 0; y < a.Height(); ++y)
        for (SInt32 x = 0; x < a.Width(); ++x)
            for (int c = 0; c < 4; ++c)
                if (std::abs(At(a, y, x)[c] - At(b, y, x)[c]) > tol)
                    return false;
    return true;
}

TEST(SpiralBlur, FactorSmallRoundsToProductsOfThreesFoursAndFives) {
    struct Case {
        int count, result, threes, fours, fives;
    };
    for (Case c : {Case{0, 3, 1, 0, 0}, Case{3, 3, 1, 0, 0}, Case{4, 5, 0, 0, 1},
                   Case{7, 9, 2, 0, 0}, Case{50, 48, 1, 2, 0}, Case{107, 108, 3, 1, 0},
                   Case{1000, 1024, 0, 5, 0}, Case{16, 16, 0, 2, 0}}) {
        // The slots start at 9 to show that FactorSmall overwrites them all, the unused ones for 0
        // to 2 included. The index is the factor itself: 48 = 3 x 4 x 4 gives f[3] = 1 and f[4] =
        // 2.
        int n = c.count, f[6] = {9, 9, 9, 9, 9, 9};
        FactorSmall(&n, f);
        EXPECT_EQ(c.result, n) << c.count;
        EXPECT_EQ(0, f[0] + f[1] + f[2]) << c.count;
        EXPECT_EQ(c.threes, f[3]) << c.count;
        EXPECT_EQ(c.fours, f[4]) << c.count;
        EXPECT_EQ(c.fives, f[5]) << c.count;
    }
}

TEST(SpiralBlur, NoSpinAndNoZoomKeepsTheImage) {
    Shell shell;
    shell.fullWidth = shell.pixelWidth = 24;
    shell.fullHeight = shell.pixelHeight = 16;
    shell.Set(0, 0, 0, 0.5f, 0.5f);
    PixWorld src(24, 16), dst(24, 16);
    Opaque(src, 1);
    SpiralBlur blur(&shell, src, dst);
    blur.Render();
    EXPECT_TRUE(Within(src, dst, 1));
    // Three samples: one pass of 3 over 15 rows.
    ASSERT_FALSE(shell.calls.empty());
    EXPECT_EQ(15 * 3, shell.calls.back().second);
}

TEST(SpiralBlur, SettingsFollowTheKeyframe) {
    Shell shell;
    shell.fullWidth = shell.pixelWidth = 40;
    shell.fullHeight = shell.pixelHeight = 20;
    PixWorld src(40, 20), dst(40, 20);
    // Centred blur: zoom 2^|A|, no smear whatever 802 says.
    shell.Set(0, -100, 90, 0.25f, 0.5f, 50);
    // The blur is made once and InitParameters called twice, so the second block also shows that
    // settings are read afresh from the keyframe and none linger from the first.
    SpiralBlur blur(&shell, src, dst);
    blur.InitParameters();
    // A zoom of -100 percent is an exponent of -1. The centred type drops the sign and gives 2;
    // the smeared type below keeps it and gives 0.5.
    EXPECT_FLOAT_EQ(2.0f, blur.GetZoomAmount());
    EXPECT_FLOAT_EQ(float(3.141592653589793 / 2), blur.GetSpinAmount());
    EXPECT_FLOAT_EQ(10.0f, blur.GetCenterX());
    EXPECT_FLOAT_EQ(10.0f, blur.GetCenterY());
    // R = max(40 * 30 / 40, 20 * 10 / 20) = 30; step 1 + 1 / (2 * 30).
    EXPECT_FLOAT_EQ(1.0f + 1.0f / 60.0f, blur.GetZoomStep());
    EXPECT_EQ(0.0f, blur.GetSpinSmear());
    EXPECT_EQ(0.0f, blur.GetFalloff());
    // Smeared: zoom 2^A, spin smear ln 2 / ln 1.5 - (1 - 2^-23), the falloff.
    shell.Set(1, -100, 90, 0.25f, 0.5f, 50);
    blur.InitParameters();
    EXPECT_FLOAT_EQ(0.5f, blur.GetZoomAmount());
    EXPECT_FLOAT_EQ(1.0f / (1.0f + 0.5f / 30.0f), blur.GetZoomStep());
    // The quotient of the logarithms is about 1.7095, and taking away almost exactly 1 leaves
    // about 0.7095.
    const float smear = float(std::log(2.0) / std::log(1.5) - (1 - 1.0 / 8388608));
    EXPECT_NEAR(smear, blur.GetSpinSmear(), 1e-5);
    EXPECT_NEAR(smear, blur.GetFalloff(), 1e-5);
}

TEST(SpiralBlur, CentredBlurIgnoresTheZoomSignAndKeepsTheCentre) {
    PixWorld src(31, 21), a(31, 21), b(31, 21), flat(31, 21), flatOut(31, 21);
    Opaque(src, 2);
    const EnginePixel colour(EngineChannel(pixtest::kFull), 90, 40, 7);
    pixtest::FillWorld(flat, colour);
    for (float zoom : {60.0f, -60.0f}) {
        Shell shell;
        shell.fullWidth = shell.pixelWidth = 31;
        shell.fullHeight = shell.pixelHeight = 21;
        // The fractions put the centre on column 15, row 10. That pixel does not move under spin
        // or zoom, so it must keep its colour.
        shell.Set(0, zoom, 20, 15.0f / 31, 10.0f / 21);
        SpiralBlur blur(&shell, src, zoom > 0 ? a : b);
        blur.Render();
        // A blur of one flat colour must return that colour. Samples lost or counted twice without
        // a matching divisor would show up here.
        SpiralBlur plain(&shell, flat, flatOut);
        plain.Render();
        EXPECT_TRUE(Within(flat, flatOut, 1));
    }
    EXPECT_TRUE(Within(a, b, 0));
    // Guards against a blur that does nothing, which would pass the other comparisons.
    EXPECT_FALSE(Within(src, a, 8));
    EXPECT_TRUE(areatest::Near(src.LineStart(10)[15], a.LineStart(10)[15], 1.0));
}

TEST(SpiralBlur, DraftTakesAtMostSixteenSamples) {
    PixWorld src(32, 17), dst(32, 17);
    Opaque(src, 3);
    SInt32 totals[2] = {};
    for (RenderQuality q : {RenderQuality(1), RenderQuality(2)}) {
        Shell shell;
        shell.quality = q;
        shell.fullWidth = shell.pixelWidth = 32;
        shell.fullHeight = shell.pixelHeight = 17;
        shell.Set(0, 100, 180, 0.5f, 0.5f);
        SpiralBlur blur(&shell, src, dst);
        blur.Render();
        // Quality 1 is the draft and fills slot 0; quality 2 fills slot 1.
        totals[q - 1] = blur.GetProgressTotal();
    }
    // 16 = 4 x 4: two passes of 4 over 16 rows.
    EXPECT_EQ(16 * 8, totals[0]);
    EXPECT_GT(totals[1], totals[0]);
}

TEST(SpiralBlur, AbortLeavesTheCopyOfTheSource) {
    Shell shell;
    shell.abort = true;
    shell.fullWidth = shell.pixelWidth = 16;
    shell.fullHeight = shell.pixelHeight = 12;
    shell.Set(0, 80, 45, 0.5f, 0.5f);
    PixWorld src(16, 12), dst(16, 12);
    Opaque(src, 4);
    SpiralBlur blur(&shell, src, dst);
    blur.Render();
    // The tolerance is zero: after an abort the destination must hold the source itself, not a
    // half-finished pass.
    EXPECT_TRUE(Within(src, dst, 0));
}

} // namespace
