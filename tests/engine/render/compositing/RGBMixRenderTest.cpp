// RGBMix over whole images: the line rules, the two-mode cross-fade, the
// tables, the fade, the mix back, the behind rule and the boost forms.
// Pixels are written in 8-bit values and the expected values are computed
// here from the rules at 8 bits; the 16-bit build runs the same cases on
// converted values and must agree within the depth conversion.
#include "foundation/LException.h"
#include "image/Boost.h"
#include "image/PixWorld.h"
#include "image/RGBMix.h"
#include "render/chooser/PixelChooser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <type_traits>
#include <vector>

using namespace zkt;

namespace {

using CV = EngineChannel;
using Argb = std::array<int, 4>;
using Row = std::vector<Argb>;

constexpr int kTolerance = ZKT_IS_16BIT ? 2 : 0;

CV In(int v) {
    return CV(ZKT_IS_16BIT ? Channel8To16(UInt8(v)) : v);
}
int Out(int v) {
    return ZKT_IS_16BIT ? int(Channel16To8(UInt16(v))) : v;
}

// Rows of pixels as an image (bottom-up, as the engine allocates them).
std::unique_ptr<PixWorld> Image(const std::vector<Row>& rows) {
    const SInt32 h = SInt32(rows.size()), w = SInt32(rows[0].size());
    auto image = std::make_unique<PixWorld>(w, h);
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x) {
            const Argb& p = rows[size_t(y)][size_t(x)];
            *image->PixelPtr(y, x) = EnginePixel(In(p[0]), In(p[1]), In(p[2]), In(p[3]));
        }
    return image;
}
std::unique_ptr<PixWorld> Image(const Row& row) {
    return Image(std::vector<Row>{row});
}

Argb Read(const PixWorld& w, SInt32 y, SInt32 x) {
    const EnginePixel p = w.Pixel(y, x);
    return {Out(p.alpha), Out(p.red), Out(p.green), Out(p.blue)};
}

void ExpectRow(const Row& expect, const PixWorld& got, SInt32 y = 0) {
    for (size_t x = 0; x < expect.size(); ++x) {
        const Argb g = Read(got, y, SInt32(x));
        for (int k = 0; k < 4; ++k)
            EXPECT_LE(std::abs(expect[x][size_t(k)] - g[size_t(k)]), kTolerance)
                << "pixel " << x << " row " << y << " channel " << k << ": " << g[size_t(k)]
                << " for " << expect[x][size_t(k)];
    }
}

// The 8-bit arithmetic of the rules.
int Sh(int v, int s) {
    return v >> s; // arithmetic: toward minus infinity
}
int Screen(int x, int y) {
    return 255 - int((UInt32((255 - x) * (255 - y)) * 32897u) >> 23);
}
int AlphaMix(int ba, int fa, int mix) {
    return ba + Sh((Screen(ba, fa) - ba) * mix, 8);
}

// The plain rule for a working value v.
Argb Plain(const Argb& b, const Argb& f, const Argb& v, const std::array<int, 3>& op,
           int alphaMix) {
    Argb o{};
    for (int k = 1; k < 4; ++k) {
        if (b[0] == 0) {
            o[k] = f[k];
        } else if (f[0] == 0) {
            o[k] = b[k];
        } else {
            const int w = (f[0] * op[size_t(k - 1)]) >> 8;
            const int m = w == 255 ? v[k] : b[k] + Sh((v[k] - b[k]) * w, 8);
            o[k] = b[0] == 255 ? m : f[k] + Sh((m - f[k]) * b[0], 8);
        }
    }
    o[0] = AlphaMix(b[0], f[0], alphaMix);
    return o;
}

CompositeDataBlock Settings(PixelApplyMode mode, UInt32 op = 256) {
    CompositeDataBlock d;
    d.fRedMix = d.fGreenMix = d.fBlueMix = op;
    d.fAlphaMix = 256;
    d.fMixApplyMode = mode;
    return d;
}

// Renders top over bottom into a new destination.
std::unique_ptr<PixWorld> Render(const CompositeDataBlock& d, const PixWorld& bottom,
                                 const PixWorld& top, const PixWorld* mask = nullptr,
                                 PixelChooser* chooser = nullptr) {
    auto dest = std::make_unique<PixWorld>(bottom.Width(), bottom.Height());
    PixelChooser* choosers[1] = {chooser};
    RGBMix mix(bottom, bottom, top, *dest, d, chooser ? 1 : 0, choosers);
    mix.Render(mask);
    return dest;
}
std::unique_ptr<PixWorld> Render(const CompositeDataBlock& d, const Row& bottom, const Row& top) {
    return Render(d, *Image(bottom), *Image(top));
}

// Background and foreground pairs: opaque, translucent and transparent
// backgrounds under foregrounds of every kind of alpha.
const Row kBottoms = {{255, 0, 100, 200}, {255, 30, 60, 90},   {100, 200, 10, 60}, {0, 1, 2, 3},
                      {170, 9, 250, 128}, {255, 77, 100, 200}, {40, 250, 0, 120}};
const Row kTops = {{128, 200, 100, 50}, {255, 250, 3, 128}, {200, 0, 90, 255},   {90, 9, 8, 7},
                   {0, 9, 9, 9},        {64, 255, 0, 17},   {255, 100, 150, 200}};

TEST(RGBMixRender, PlainRuleTable) {
    struct Case {
        std::array<int, 3> op;
        int alphaMix;
    };
    const Case cases[] = {
        {{256, 256, 256}, 256}, {{256, 128, 0}, 256}, {{200, 64, 255}, 128}, {{256, 256, 256}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op[1]);
        CompositeDataBlock d = Settings(ePixelApplyNormal);
        d.fRedMix = UInt32(c.op[0]), d.fGreenMix = UInt32(c.op[1]), d.fBlueMix = UInt32(c.op[2]);
        d.fAlphaMix = UInt32(c.alphaMix);
        Row expect;
        for (size_t i = 0; i < kTops.size(); ++i)
            expect.push_back(Plain(kBottoms[i], kTops[i], kTops[i], c.op, c.alphaMix));
        ExpectRow(expect, *Render(d, kBottoms, kTops));
    }
    // Mode 0 at full opacity over an opaque background: b + (f - b) * fa >> 8.
    ExpectRow({{255, 100, 100, 125}}, *Render(Settings(ePixelApplyNormal), Row{{255, 0, 100, 200}},
                                              Row{{128, 200, 100, 50}}));
}

TEST(RGBMixRender, RowsOfEveryLayout) {
    // Three rows, the top layer over caller memory top-down, the others
    // bottom-up: each row of the result comes from the same rows.
    const std::vector<Row> bottom = {{{255, 10, 20, 30}}, {{255, 40, 50, 60}}, {{255, 70, 80, 90}}};
    const std::vector<Row> top = {{{128, 200, 0, 0}}, {{255, 0, 200, 0}}, {{0, 0, 0, 200}}};
    std::vector<EnginePixel> memory(3);
    PixWorld topDown(1, 3, SInt32(sizeof(EnginePixel)), memory.data());
    for (SInt32 y = 0; y < 3; ++y) {
        const Argb& p = top[size_t(y)][0];
        memory[size_t(y)] = EnginePixel(In(p[0]), In(p[1]), In(p[2]), In(p[3]));
    }
    const auto dest = Render(Settings(ePixelApplyNormal), *Image(bottom), topDown);
    for (SInt32 y = 0; y < 3; ++y)
        ExpectRow({Plain(bottom[size_t(y)][0], top[size_t(y)][0], top[size_t(y)][0],
                         {256, 256, 256}, 256)},
                  *dest, y);
}

TEST(RGBMixRender, BlendModesAndTheirCrossFade) {
    // Opaque foregrounds, so the working value is the mode's blend itself.
    const Row bottom = {{255, 100, 100, 100}, {200, 30, 220, 5}};
    const Row top = {{255, 200, 100, 0}, {255, 60, 60, 60}};
    auto blend = [&](bool lighten) {
        Row v;
        for (size_t i = 0; i < top.size(); ++i) {
            Argb p = top[i];
            for (int k = 1; k < 4; ++k)
                p[k] =
                    lighten ? std::max(top[i][k], bottom[i][k]) : std::min(top[i][k], bottom[i][k]);
            v.push_back(p);
        }
        return v;
    };
    const Row lighter = blend(true), darker = blend(false);
    Row expectLighten, expectDarken, expectFade;
    for (size_t i = 0; i < top.size(); ++i) {
        expectLighten.push_back(Plain(bottom[i], top[i], lighter[i], {256, 256, 256}, 256));
        expectDarken.push_back(Plain(bottom[i], top[i], darker[i], {256, 256, 256}, 256));
        // Mode B's result + (mode A's - mode B's) * 64 / 256, alpha included.
        Argb f{};
        for (int k = 0; k < 4; ++k)
            f[k] = expectDarken[i][k] + Sh((expectLighten[i][k] - expectDarken[i][k]) * 64, 8);
        expectFade.push_back(f);
    }
    ExpectRow(expectLighten, *Render(Settings(ePixelApplyLighten), bottom, top));
    ExpectRow(expectDarken, *Render(Settings(ePixelApplyDarken), bottom, top));
    CompositeDataBlock two = Settings(ePixelApplyLighten);
    two.fMixToApplyMode = ePixelApplyDarken;
    two.fApplyMix = 64;
    ExpectRow(expectFade, *Render(two, bottom, top));
    ExpectRow({{255, 125, 100, 25}}, *Render(two, Row{bottom[0]}, Row{top[0]}));
    // Mix 0 is the second mode alone.
    two.fApplyMix = 0;
    ExpectRow(expectDarken, *Render(two, bottom, top));
}

// Contrast 100 in every channel: a hard threshold at entry 512.
int Threshold(int index) {
    return index >= 512 ? 255 : 0;
}
int Unmixed(int c) { // S[c] = T[(c * 1023) >> 8]
    return Threshold((c * 1023) >> 8);
}
int LookupMix(int x, int y, int w) {
    return Threshold(4 * x + Sh(w * (y - x), 6));
}

CompositeDataBlock ThresholdSettings(PixelApplyMode mode) {
    CompositeDataBlock d = Settings(mode);
    d.fRedContrast = d.fGreenContrast = d.fBlueContrast = 100.0f;
    return d;
}

TEST(RGBMixRender, LookupRuleThroughTheThreshold) {
    // Working value = foreground (mode 0), chosen away from the threshold in
    // both depths, except 128 / 127 at full coverage (entries 512 and 508).
    const Row bottom = {{255, 0, 0, 0},   {255, 0, 0, 255}, {255, 0, 0, 0},      {0, 9, 9, 9},
                        {128, 0, 255, 0}, {128, 0, 0, 0},   {200, 200, 200, 200}};
    const Row top = {{255, 128, 127, 0}, {100, 255, 255, 0}, {200, 255, 255, 255},
                     {90, 200, 100, 40}, {100, 255, 0, 255}, {255, 200, 100, 40},
                     {0, 1, 2, 3}};
    Row expect;
    for (size_t i = 0; i < top.size(); ++i) {
        const Argb& b = bottom[i];
        const Argb& f = top[i];
        Argb o{};
        for (int k = 1; k < 4; ++k) {
            if (b[0] == 0) {
                o[k] = Unmixed(f[k]);
            } else if (f[0] == 0) {
                o[k] = b[k];
            } else {
                const int w = f[0];
                const int t = w == 255 ? Threshold(4 * f[k]) : LookupMix(b[k], f[k], w);
                const int g = Unmixed(f[k]);
                o[k] = b[0] == 255 ? t : g + Sh((t - g) * b[0], 8);
            }
        }
        o[0] = AlphaMix(b[0], f[0], 256);
        expect.push_back(o);
    }
    // Spot values: full coverage of 128 and 127; 100 and 200 on 0 -> 255.
    EXPECT_EQ(255, expect[0][1]);
    EXPECT_EQ(0, expect[0][2]);
    EXPECT_EQ(0, expect[1][1]);
    EXPECT_EQ(255, expect[2][1]);
    EXPECT_EQ(127, expect[4][2]);
    ExpectRow(expect, *Render(ThresholdSettings(ePixelApplyNormal), bottom, top));
}

TEST(RGBMixRender, VKFLookupFadesTheTableIn) {
    // Coverage 64 over an opaque background shows half the table's effect:
    // m = 0 + 255 * 64 >> 8 = 63, t = T[255] = 0, o = 63 + (-63 * 128 >> 8).
    CompositeDataBlock d = ThresholdSettings(ePixelApplyNormal);
    d.fIsVKFComposite = true;
    const Row bottom = {{255, 0, 255, 0}, {0, 5, 5, 5}, {255, 0, 0, 0}};
    const Row top = {{64, 255, 0, 0}, {90, 200, 30, 0}, {200, 255, 100, 0}};
    // Green: m = 255 - 64 = 191, t = T[765] = 255, o = 191 + 64 * 128 >> 8.
    ExpectRow({{255, 31, 223, 0},
               // A transparent background: the foreground's colour, no table.
               {90, 200, 30, 0},
               // Coverage 200: t alone, T[796] and T[312].
               {255, 255, 0, 0}},
              *Render(d, bottom, top));
}

TEST(RGBMixRender, FadeTowardTheBackgroundOrThePlainComposite) {
    const Row bottom = {{255, 100, 100, 100}, {128, 200, 0, 40}, {255, 10, 20, 30}};
    const Row top = {{255, 200, 50, 0}, {0, 1, 2, 3}, {255, 0, 200, 0}};
    CompositeDataBlock d = Settings(ePixelApplyDarken);
    d.fMixWithOriginal = -256; // the background, alpha included
    ExpectRow(bottom, *Render(d, bottom, top));
    d.fMixWithOriginal = 256; // the plain composite: opaque tops, and the background
    ExpectRow({top[0], bottom[1], top[2]}, *Render(d, bottom, top));
    // Half way toward the plain composite (the foreground here).
    const Row opaqueBottom = {{255, 100, 100, 100}};
    const Row opaqueTop = {{255, 200, 50, 0}};
    d.fMixWithOriginal = 128;
    const Argb dark = {255, 100, 50, 0};
    Argb half{};
    for (int k = 0; k < 4; ++k)
        half[k] = opaqueTop[0][k] + Sh((dark[k] - opaqueTop[0][k]) * 128, 8);
    ExpectRow({half}, *Render(d, opaqueBottom, opaqueTop));
    // Half way toward the background: the result over it at coverage 128.
    d.fMixWithOriginal = -128;
    Argb back{};
    for (int k = 1; k < 4; ++k)
        back[k] = opaqueBottom[0][k] + Sh((dark[k] - opaqueBottom[0][k]) * 128, 8);
    back[0] = 255;
    ExpectRow({back}, *Render(d, opaqueBottom, opaqueTop));
}

TEST(RGBMixRender, MixBackFromAlpha) {
    // Background alphas 0, 255 and 128 (weights 0, 256 and 129 of 256); the
    // blend reads the opaque copy of the background.
    const Row bottom = {{0, 50, 50, 50}, {255, 50, 50, 50}, {128, 50, 50, 50}};
    const Argb f = {255, 100, 20, 200};
    const Row top = {f, f, f};
    CompositeDataBlock d = Settings(ePixelApplyDarken);
    d.fMixBackType = eMixBackFromAlpha;
    d.fMixBackMin = 0, d.fMixBackMax = 256;
    d.fMixWithOriginal = 200; // no fade with a mix back
    const Argb blend = {255, 50, 20, 50};
    Argb part{};
    for (int k = 0; k < 4; ++k)
        part[k] = blend[k] + Sh((f[k] - blend[k]) * 129, 8);
    ExpectRow({blend, f, part}, *Render(d, bottom, top));
    // The true alpha has no source of its own: the same weights.
    d.fMixBackType = eMixBackFromTrueAlpha;
    ExpectRow({blend, f, part}, *Render(d, bottom, top));

    // Negative weights thin the result and lay it over the background.
    d.fMixBackType = eMixBackFromAlpha;
    d.fMixBackMin = -256, d.fMixBackMax = 0;
    ExpectRow({{255, 50, 50, 50}, blend}, *Render(d, Row{bottom[0], bottom[1]}, Row{f, f}));

    // The weight table: n + 1 entries, rounded, the last one the maximum.
    auto bottomImage = Image(bottom), topImage = Image(top);
    PixWorld dest(3, 1);
    d.fMixBackMin = 0, d.fMixBackMax = 256;
    RGBMix mix(*bottomImage, *bottomImage, *topImage, dest, d, 0, nullptr);
    EXPECT_NE(bottomImage.get(), mix.GetBottomLayer());
    mix.Render(nullptr);
    const std::vector<SInt32>& table = mix.GetMixBackAmount();
    ASSERT_EQ(size_t(kEngineChannelMax) + 1, table.size());
    EXPECT_EQ(0, table.front());
    EXPECT_EQ(256, table.back());
#if !ZKT_IS_16BIT
    EXPECT_EQ(129, table[128]); // 256 * 128 / 255 = 128.50
    EXPECT_EQ(1, table[1]);     // 1.004
#endif
}

TEST(RGBMixRender, MixBackFromPixelChooser) {
    // A chooser that chooses every pixel: the map is 1024, whose weight is
    // entry 1024 of 1025 steps, round(1024 * 1024 / 1025) = 1023.
    const Row bottom = {{255, 50, 50, 50}};
    const Row top = {{255, 100, 20, 200}};
    auto b = Image(bottom), f = Image(top);
    PcParms parms;
    PixelChooser chooser(0, parms, *b, nullptr, 100.0f, nullptr);
    CompositeDataBlock d = Settings(ePixelApplyDarken);
    d.fMixBackType = eMixBackFromPixelChooser;
    d.fMixBackMin = 0, d.fMixBackMax = 256;
    const Argb blend = {255, 50, 20, 50};
    Argb expect{};
    for (int k = 0; k < 4; ++k)
        expect[k] = blend[k] + Sh((top[0][k] - blend[k]) * 1023, 10);
    ExpectRow({expect}, *Render(d, *b, *f, nullptr, &chooser));
    // Without a mix back the chooser that chooses all leaves the result.
    ExpectRow({blend}, *Render(Settings(ePixelApplyDarken), *b, *f, nullptr, &chooser));
}

TEST(RGBMixRender, BehindRule) {
    const Row bottom = {{0, 1, 2, 3},   {200, 1, 2, 3}, {255, 0, 100, 200},
                        {128, 0, 0, 0}, {200, 1, 2, 3}, {255, 9, 9, 9}};
    const Row top = {{100, 10, 20, 30}, {255, 10, 20, 30}, {128, 200, 100, 50},
                     {128, 200, 0, 0},  {0, 40, 50, 60},   {1, 200, 0, 100}};
    auto expectFor = [&](int redMix) {
        Row expect;
        for (size_t i = 0; i < top.size(); ++i) {
            const Argb& b = bottom[i];
            const Argb& f = top[i];
            const int c = (b[0] * redMix) >> 8;
            Argb o{};
            for (int k = 1; k < 4; ++k) {
                if (c == 0 || f[0] == 255) {
                    o[k] = f[k];
                } else if (f[0] != 0) {
                    const int m = b[k] + Sh((f[k] - b[k]) * f[0], 8);
                    o[k] = c == 255 ? m : f[k] + Sh((m - f[k]) * c, 8);
                } else {
                    o[k] = b[k];
                }
            }
            o[0] = AlphaMix(b[0], f[0], 256);
            expect.push_back(o);
        }
        return expect;
    };
    const Row expect = expectFor(256);
    EXPECT_EQ((Argb{255, 100, 100, 125}), expect[2]);
    EXPECT_EQ((Argb{192, 150, 0, 0}), expect[3]);
    for (int redMix : {256, 128, 0}) {
        SCOPED_TRACE(redMix);
        CompositeDataBlock d = Settings(ePixelApplyMultiply, UInt32(redMix));
        d.fLayerMixMode = eMixLayerBehind;
        auto b = Image(bottom), f = Image(top);
        PixWorld dest(SInt32(top.size()), 1);
        RGBMix mix(*b, *b, *f, dest, d, 0, nullptr);
        EXPECT_FALSE(mix.HasMixPixWorld());
        mix.Render(nullptr); // a behind mixer renders with RenderBehind
        ExpectRow(expectFor(redMix), dest);
    }
}

TEST(RGBMixRender, BoostBlockConstructor) {
    const Row bottom = {{255, 0, 100, 200}, {0, 7, 7, 7}};
    const Row top = {{255, 255, 100, 100}, {90, 30, 40, 50}};
    auto b = Image(bottom), f = Image(top);
    BoostDataBlock boost;
    boost.fBoostMode = eBoostModeExponential;
    boost.fExponent = 0.2f;
    boost.fBoostMix = 256;
    PixWorld dest(2, 1);
    {
        RGBMix mix(*b, *f, dest, &boost);
        EXPECT_TRUE(mix.GetData().fIsVKFComposite);
        EXPECT_EQ(256u, mix.GetData().fRedMix);
        EXPECT_EQ(0u, mix.GetData().fGreenMix);
        mix.Render(nullptr);
    }
    // The soft maximum over an opaque background (0 and 255 give 254, 100
    // and 200 give 199); a transparent background keeps the foreground.
    ExpectRow({{255, 254, 100, 199}, top[1]}, dest);
    // The block's mix back of 256 is the second image's colour; the mixer
    // adds no fade of its own.
    boost.fMixBack = 256;
    {
        RGBMix mix(*b, *f, dest, &boost);
        EXPECT_EQ(0u, mix.GetMixBack());
        mix.Render(nullptr);
    }
    ExpectRow({{255, 255, 100, 100}, top[1]}, dest);
}

// The boost modes as image apply hands them over: the source is first image
// and foreground, the destination background and destination.
TEST(RGBMixRender, BoostModeInPlace) {
    struct Case {
        UInt32 redMix;
        Row expect;
    };
    const Row src = {{255, 255, 0, 100}, {255, 255, 0, 100}};
    const Row dst = {{255, 0, 0, 200}, {0, 3, 4, 5}};
    // Equal power +: sqrt(32512) = 180 and sqrt(25000) = 158.
    const Case cases[] = {
        {256, {{255, 180, 0, 158}, {255, 255, 0, 100}}},
        // Coverage 127: b + (v - b) * 127 >> 8; over nothing, the source at
        // alpha 127.
        {128, {{255, 89, 0, 179}, {127, 255, 0, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.redMix);
        auto source = Image(src), dest = Image(dst);
        CompositeDataBlock d;
        d.fMixApplyMode = ePixelApplyBoostEqualPowerPositive;
        d.fRedMix = c.redMix;
        d.fIsVKFComposite = true;
        RGBMix mix(*source, *dest, *source, *dest, d, 0, nullptr);
        mix.Render(nullptr);
        ExpectRow(c.expect, *dest);
    }
}

// A layer that is also the destination: the passes that read it after the
// destination is written read it as it was.
TEST(RGBMixRender, LayersSharingTheDestination) {
    const Row bottom = {{255, 100, 100, 100}, {128, 200, 0, 40}, {0, 9, 9, 9}};
    const Row top = {{255, 200, 50, 0}, {200, 1, 250, 3}, {90, 60, 70, 80}};
    CompositeDataBlock two = Settings(ePixelApplyLighten);
    two.fMixToApplyMode = ePixelApplyScreen;
    two.fApplyMix = 100;
    two.fMixWithOriginal = 90;
    CompositeDataBlock back = Settings(ePixelApplyDarken);
    back.fMixBackType = eMixBackFromAlpha;
    back.fMixBackMin = -100, back.fMixBackMax = 256;
    CompositeDataBlock fade = Settings(ePixelApplyMultiply);
    fade.fMixWithOriginal = -150;
    for (const CompositeDataBlock& d : {two, back, fade}) {
        SCOPED_TRACE(d.fMixApplyMode);
        const auto apart = Render(d, bottom, top);
        Row expect;
        for (SInt32 x = 0; x < 3; ++x)
            expect.push_back(Read(*apart, 0, x));
        // Into the bottom layer, then into the top layer.
        auto b = Image(bottom), f = Image(top);
        RGBMix intoBottom(*b, *b, *f, *b, d, 0, nullptr);
        intoBottom.Render(nullptr);
        ExpectRow(expect, *b);
        b = Image(bottom);
        RGBMix intoTop(*b, *b, *f, *f, d, 0, nullptr);
        intoTop.Render(nullptr);
        ExpectRow(expect, *f);
    }
}

TEST(RGBMixRender, MaskScalesTheForeground) {
    const Row bottom = {{255, 0, 100, 200}};
    const Row top = {{255, 200, 100, 50}};
    auto b = Image(bottom), f = Image(top), mask = Image(Row{{128, 0, 0, 0}});
    const auto dest = Render(Settings(ePixelApplyNormal), *b, *f, mask.get());
    ExpectRow({Plain(bottom[0], {128, 200, 100, 50}, top[0], {256, 256, 256}, 256)}, *dest);
    ExpectRow({{128, 200, 100, 50}}, *f); // the foreground keeps the mask's alpha
}

// A mixer owns its working images, tables and boost objects: no copies.
static_assert(!std::is_copy_constructible_v<RGBMix> && !std::is_copy_assignable_v<RGBMix>);

TEST(RGBMixRender, RefusesWhatItCannotRender) {
    auto expectParamErr = [](auto&& f) {
        try {
            f();
            ADD_FAILURE() << "no exception";
        } catch (const LException& e) {
            EXPECT_EQ(paramErr, e.GetErrorCode());
        }
    };
    // The mixer of the settings alone has no images.
    RGBMix block(Settings(ePixelApplyNormal));
    expectParamErr([&] { block.Render(nullptr); });
    // A top layer smaller than the destination.
    auto small = Image(Row{{255, 1, 1, 1}});
    auto wide = Image(Row{{255, 1, 1, 1}, {255, 2, 2, 2}});
    PixWorld dest(2, 1);
    RGBMix mix(*wide, *wide, *small, dest, Settings(ePixelApplyNormal), 0, nullptr);
    expectParamErr([&] { mix.Render(nullptr); });
    // An empty destination.
    PixWorld empty;
    RGBMix none(*wide, *wide, *wide, empty, Settings(ePixelApplyNormal), 0, nullptr);
    EXPECT_FALSE(none.HasMixPixWorld());
    expectParamErr([&] { none.Render(nullptr); });
}

} // namespace
