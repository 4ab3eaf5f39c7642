#include "image/PixWorld.h"
#include "render/chooser/PixelChooser.h"

#include <gtest/gtest.h>

#include <array>

using namespace zkt;

namespace {

using CV = EngineChannel;
using Argb = std::array<long, 4>;
constexpr long F = kEngineChannelMax;

EnginePixel Px(const Argb& c) {
    return EnginePixel(CV(c[0]), CV(c[1]), CV(c[2]), CV(c[3]));
}
Argb Ch(const EnginePixel& p) {
    return {p.alpha, p.red, p.green, p.blue};
}
void Fill(const PixWorld& w, const Argb& c) {
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x)
            w.LineStart(y)[x] = Px(c);
}

TEST(PixelChooser, DefaultSettingsChooseEveryPixel) {
    const PcParms parms;
    EXPECT_EQ(0, parms.mode);
    EXPECT_EQ(1.0f, parms.pixelAspect);
    PixWorld source(4, 3);
    PixelChooser chooser(1, parms, source, nullptr, 100.0f, nullptr);
    EXPECT_TRUE(chooser.IsValid());
    EXPECT_TRUE(chooser.GetChooseAll());
    EXPECT_FALSE(chooser.GetChooseNone());
    EXPECT_FALSE(chooser.GetChoosebyLoc());
    EXPECT_FALSE(chooser.GetChoosebyColor());
    EXPECT_EQ(1, chooser.GetFieldRendering());
    ASSERT_NE(nullptr, chooser.GetLineFlags());
    chooser.MakePixelChooserMap(false, nullptr);
    for (long row : {0L, 2L}) {
        const SInt32* line = chooser.GetMapLine(row);
        ASSERT_NE(nullptr, line);
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(1024, line[x]);
    }
    EXPECT_EQ(nullptr, chooser.GetMapLine(3));
    EXPECT_EQ(nullptr, chooser.GetMapLine(-1));

    // Choose-all lines are left as the effect made them.
    EnginePixel src[4], dst[4];
    for (int x = 0; x < 4; ++x) {
        src[x] = Px({F, 1, 2, 3});
        dst[x] = Px({0, F, F, F});
    }
    chooser.MixLine(src, dst, 1);
    for (const EnginePixel& p : dst)
        EXPECT_EQ((Argb{0, F, F, F}), Ch(p));
}

TEST(PixelChooser, MixPixMapsByAmount) {
    const Argb s = {F, 0, 100, F}, e = {0, 200, 0, 40};
    auto mixed = [&](float mix) {
        PixWorld source(3, 2), dest(3, 2);
        Fill(source, s);
        Fill(dest, e);
        PixelChooser chooser(0, PcParms(), source, nullptr, 100.0f, nullptr);
        chooser.MixPixMaps(source, dest, mix);
        return Ch(dest.LineStart(1)[2]);
    };
    EXPECT_EQ(e, mixed(0));
    EXPECT_EQ(s, mixed(256));
    // 64.9 gives 259 of 1024: e keeps a weight of 1024 - 259 against s.
    Argb expect;
    for (int c = 0; c < 4; ++c)
        expect[c] = s[c] + (((e[c] - s[c]) * (1024 - 259)) >> 10);
    EXPECT_EQ(expect, mixed(64.9f));
}

} // namespace
