/*
 * Holds LineLighter to one reference formula for each lighting mode, rebuilt in Expected with wide
 * integers. The constructor's ambient, diffuse, specular, colour and specular mode decide which
 * formula applies; the light levels come separately, one entry per pixel. The first test compares
 * whole lines channel by channel, and the second covers unit and zero ambient light and a
 * subtracted highlight larger than the lit colour. Alpha has to come through lighting unchanged.
 */
#include "render/resampling/LineLighter.h"

#include "PixelGrids.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace zkt;

namespace {

using pixtest::Channel;
using pixtest::kFull;

// The lighting expressions on the 8-bit scale, carried to the build's scale
// through the pixel (exact in the 8-bit build).
int Expected(int mode, bool subtract, int px, int ambient, int d, int s, int c) {
    // The light's colour is 8-bit in both builds, hence the kFull / 255. A level of 256 with
    // colour 255 gives 65536 * kFull, which the final shift by 16 turns into exactly full.
    const long long highlight = (long long)s * c * 256 * kFull / 255; // colour × level × 256
    long long v = 0;
    switch (mode) {
    case 0:
        v = ((long long)px * ambient) >> 8;
        break;
    case 1:
        v = ((long long)px * (ambient + d)) >> 8;
        break;
    case 2:
        v = ((long long)px * d * c) >> 16;
        break;
    case 3:
        v = ((long long)px * (ambient * 256 + (long long)d * c)) >> 16;
        break;
    case 4:
        v = ((long long)px * ambient * 256 + highlight) >> 16;
        break;
    case 5:
        // Example in the 8-bit build: px 127, ambient 100, d 200 and s 30 give 38100 + 7680 =
        // 45780, and shifted by 8 that is 178.
        v = ((long long)px * (ambient + d) + (long long)s * 256 * kFull / 255) >> 8;
        break;
    default: {
        long long t = (long long)px * ((long long)d * c + ambient * 256);
        // The absolute value is taken before the shift, so a highlight stronger than the lit
        // colour yields their difference and not black.
        t = subtract ? std::llabs(t - highlight) : t + highlight;
        v = t >> 16;
    }
    }
    // Clamping matters for bright input: px 200 with the same levels reaches 264 in mode 5 and has
    // to stop at 255.
    return int(std::min<long long>(std::max<long long>(v, 0), kFull));
}

} // namespace

TEST(LineLighter, ModesAndTheirFormulas) {
    const Pix32 white(255, 255, 255), orange(255, 160, 20);
    struct Case {
        long ambient, diffuse, specular;
        Pix32 colour;
        SpecularApplyMode specMode;
        int mode;
    } cases[] = {
        {256, 0, 0, orange, 0, 0},  {0, 0, 0, white, 0, 0},     {100, 50, 0, white, 0, 1},
        {0, 50, 0, orange, 0, 2},   {100, 50, 0, orange, 0, 3}, {100, 0, 40, orange, 0, 4},
        {100, 0, 40, white, 0, 5},  {100, 50, 40, white, 0, 5}, {100, 50, 40, orange, 0, 6},
        {100, 50, 40, white, 1, 6}, {100, 0, 40, orange, 1, 6},
    };
    // The three pixels get a mix of both levels, a pure highlight and pure diffuse light, so each
    // term is also seen at 0 and at its full 256.
    const PointLightLevels levels[3] = {{200, 30}, {0, 256}, {256, 0}};
    const EnginePixel base(Channel(kFull), Channel(kFull * 200 / 255), Channel(kFull / 2),
                           Channel(kFull / 9));
    for (const Case& k : cases) {
        // The diffuse and specular settings only help to pick the mode here. Expected never
        // receives them and works from the per-pixel levels, even where the diffuse setting is 0.
        LineLighter lighter(k.ambient, k.diffuse, k.specular, k.colour, k.specMode);
        EXPECT_EQ(lighter.Mode(), k.mode) << k.ambient << " " << k.diffuse << " " << k.specular;
        EnginePixel line[3] = {base, base, base};
        lighter.LightLine(line, levels, 0, 3);
        for (int i = 0; i < 3; ++i) {
            const int c[3] = {k.colour.red, k.colour.green, k.colour.blue};
            const int px[3] = {base.red, base.green, base.blue};
            const int got[3] = {line[i].red, line[i].green, line[i].blue};
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_EQ(got[ch], Expected(k.mode, k.specMode == 1, px[ch], int(k.ambient),
                                            levels[i].diffuse, levels[i].specular, c[ch]))
                    << "mode " << k.mode << " pixel " << i << " channel " << ch;
            EXPECT_EQ(int(line[i].alpha), kFull); // alpha untouched
        }
    }
}

TEST(LineLighter, AmbientOnlyAndSubtractedSpecular) {
    const EnginePixel base(Channel(kFull / 3), Channel(kFull / 2), Channel(kFull / 4),
                           Channel(kFull));
    const PointLightLevels level{256, 256};
    EnginePixel keep[1] = {base};
    // Ambient 256 is the neutral value, px * 256 >> 8 = px. Both levels are at full strength, yet
    // they must be ignored once the diffuse and specular settings are 0.
    LineLighter(256, 0, 0, Pix32(255, 255, 255), 0).LightLine(keep, &level, 0, 1);
    EXPECT_EQ(pixtest::Channels(keep[0]), pixtest::Channels(base));
    EnginePixel dark[1] = {base};
    LineLighter(0, 0, 0, Pix32(255, 255, 255), 0).LightLine(dark, &level, 0, 1);
    EXPECT_EQ(pixtest::Channels(dark[0]), (pixtest::Argb{kFull / 3, 0, 0, 0}));
    // Subtracting more specular than the lit colour gives the difference.
    EnginePixel p[1] = {EnginePixel(Channel(kFull), Channel(kFull / 10), 0, 0)};
    const PointLightLevels strong{0, 256};
    // With no ambient light and a diffuse level of 0 the lit colour is 0, so the pixel's own red
    // and green no longer matter and both end at full.
    LineLighter sub(0, 10, 256, Pix32(255, 255, 255), 1);
    sub.LightLine(p, &strong, 0, 1);
    EXPECT_EQ(int(p[0].red), kFull); // |0 - full| clamps to full
    EXPECT_EQ(int(p[0].green), kFull);
    EnginePixel q = EnginePixel(Channel(kFull), Channel(kFull), 0, 0);
    const PointLightLevels mixed{256, 128};
    // The single-pixel entry point follows the same formula. In the 8-bit build the difference is
    // 16646400 - 8355840 = 8290560, which gives 126 after the shift.
    sub.CompositeLightWithPixel(&q, &mixed);
    // |full × 256 × 255 − 255 × 128 × 256 × full/255| >> 16
    EXPECT_EQ(int(q.red), int(((long long)kFull * 256 * 255 - 128LL * 256 * kFull) >> 16));
}
