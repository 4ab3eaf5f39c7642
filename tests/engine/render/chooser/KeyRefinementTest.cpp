// The steps after a key: each skipped at its neutral value, the offset on
// the 0..255 scale in both builds, the output modes, and the aborts after
// the key and after the blur.
#include "render/chooser/KeyRefinement.h"

#include "TestHost.h"
#include "image/PixWorld.h"
#include "WritablePixels.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace zkt;

namespace {

constexpr long F = kEngineChannelMax;
constexpr bool k16 = F != 255;
using Argb = std::array<long, 4>;

Argb Ch(const EnginePixel& p) {
    return {p.alpha, p.red, p.green, p.blue};
}

// Alphas 0, a quarter, a half and full, on one row of colour (a, 10, 20, 30).
PixWorld Matte() {
    PixWorld w(4, 1);
    const long alphas[] = {0, F / 4, F / 2, F};
    for (SInt32 x = 0; x < 4; ++x)
        pixtest::WritablePixel(w, 0, x) = EnginePixel(EngineChannel(alphas[x]), 10, 20, 30);
    return w;
}

TEST(KeyRefinement, NeutralValuesChangeNothing) {
    const PixWorld w = Matte();
    TestHost host;
    ASSERT_EQ(RefineKey(&host, w, KeyRefinement{}), 0);
    const PixWorld want = Matte();
    for (SInt32 x = 0; x < 4; ++x)
        EXPECT_EQ(Ch(w.LineStart(0)[x]), Ch(want.LineStart(0)[x])) << x;
    // Only the two abort questions reached the host; gamma 1 skips the
    // levels, which would ask for the field flag.
    EXPECT_EQ(host.fProgressCalls.size(), 2u);
    EXPECT_EQ(host.fFieldQueries, 0);
}

TEST(KeyRefinement, AlphaOffsetCountsIn8BitStepsRoundedAwayFromZero) {
    const float scale = k16 ? 32768.0f / 255.0f : 1.0f;
    const struct {
        float offset;
        SInt32 steps;
    } cases[] = {
        {0, 0},
        {255, k16 ? 32768 : 255},
        {-255, k16 ? -32768 : -255},
        {10.5f, SInt32(10.5f * scale + 0.5f)},
        {-10.5f, -SInt32(10.5f * scale + 0.5f)},
        {0.25f, k16 ? 32 : 0},
        {NAN, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyAlphaOffset(c.offset), c.steps) << c.offset;

    const PixWorld w = Matte();
    KeyRefinement up;
    up.alphaOffset = 255;
    ASSERT_EQ(RefineKey(nullptr, w, up), 0);
    for (SInt32 x = 0; x < 4; ++x)
        EXPECT_EQ(w.LineStart(0)[x].alpha, F) << x;
}

TEST(KeyRefinement, GammaZeroKeepsOnlyOpaqueAlpha) {
    const PixWorld w = Matte();
    KeyRefinement r;
    r.gamma = 0;
    ASSERT_EQ(RefineKey(nullptr, w, r), 0);
    const long want[] = {0, 0, 0, F};
    for (SInt32 x = 0; x < 4; ++x)
        EXPECT_EQ(Ch(w.LineStart(0)[x]), (Argb{want[x], 10, 20, 30})) << x;
}

TEST(KeyRefinement, OutputModes) {
    const EnginePixel gel(0, 7, 8, 9);
    const struct {
        AlphaOutputMode mode;
        // The pixel of alpha a quarter (x 1).
        Argb quarter;
    } cases[] = {
        {eOutputComposite, {F / 4, 10, 20, 30}},
        {eOutputCompositeInvAlpha, {F - F / 4, 10, 20, 30}},
        {eOutputShowMatte, {F, F / 4, F / 4, F / 4}},
        {eOutputShowInvertMatte, {F, F - F / 4, F - F / 4, F - F / 4}},
        {eOutputGel, {F / 4, 7, 8, 9}},
        {eOutputGelInvAlpha, {F - F / 4, 7, 8, 9}},
        {eOutputKeepColor, {F / 4, 10, 20, 30}},
    };
    for (const auto& c : cases) {
        const PixWorld w = Matte();
        KeyRefinement r;
        r.output = c.mode;
        r.gel = gel;
        ASSERT_EQ(RefineKey(nullptr, w, r), 0);
        EXPECT_EQ(Ch(w.LineStart(0)[1]), c.quarter) << c.mode;
    }
    // The ruby mask: opaque, half-way to red where clear, unchanged where
    // opaque.
    const PixWorld w = Matte();
    KeyRefinement r;
    r.output = eOutputMaskTransparent;
    ASSERT_EQ(RefineKey(nullptr, w, r), 0);
    const Argb clear = Ch(w.LineStart(0)[0]);
    EXPECT_EQ(clear[0], F);
    EXPECT_NEAR(double(clear[1]), 10 + (F - 10) / 2.0, 2);
    EXPECT_NEAR(double(clear[2]), 10, 1);
    EXPECT_NEAR(double(clear[3]), 15, 1);
    EXPECT_EQ(Ch(w.LineStart(0)[3]), (Argb{F, 10, 20, 30}));
}

// 517 after the key (before the blur) or after the blur; nothing later is
// applied.
TEST(KeyRefinement, AbortsAfterTheKeyAndAfterTheBlur) {
    for (int answersBeforeAbort : {0, 1}) {
        const PixWorld w = Matte();
        TestHost host;
        for (int i = 0; i < answersBeforeAbort; ++i)
            host.fProgressAnswers.push_back(false);
        host.fProgressAnswers.push_back(true);
        KeyRefinement r;
        r.alphaOffset = 255;
        r.output = eOutputShowMatte;
        EXPECT_EQ(RefineKey(&host, w, r), 517);
        EXPECT_EQ(Ch(w.LineStart(0)[1]), (Argb{F / 4, 10, 20, 30})) << answersBeforeAbort;
    }
}

TEST(KeyRefinement, CornerRectangleTruncatesTowardZero) {
    EXPECT_EQ(KeyCornerRect(10.7f, 20.2f, 30.9f, 40.5f), ShortRect(20, 10, 40, 30));
    EXPECT_EQ(KeyCornerRect(-0.5f, 0, 1.9f, 2.99f), ShortRect(0, 0, 2, 1));
}

} // namespace
