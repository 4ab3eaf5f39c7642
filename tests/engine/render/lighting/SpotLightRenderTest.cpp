#include "render/lighting/SpotLight.h"

#include "TestHost.h"
#include "image/PixWorld.h"
#include "image/ProcessMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zkt;

namespace {

#if ZKT_IS_16BIT
constexpr long long kFull = 0x8000, kLevel = 0x8000;
constexpr int kSh = 15;
#else
constexpr long long kFull = 255, kLevel = 256;
constexpr int kSh = 8;
#endif
using P = EnginePixel;
using CV = EngineChannel;

long long C(int v8) {
    return ZKT_IS_16BIT ? Channel8To16(UInt8(v8)) : v8;
}
P Px(int a, int r, int g, int b) {
    return P(CV(C(a)), CV(C(r)), CV(C(g)), CV(C(b)));
}
UInt32 Lv(unsigned v256) {
    return UInt32(v256 * (kLevel / 256));
}
std::string Show(const P& p) {
    return std::to_string(p.alpha) + "," + std::to_string(p.red) + "," + std::to_string(p.green) +
           "," + std::to_string(p.blue);
}

constexpr SInt32 kW = 6, kH = 3;

// A light whose settings and levels the test sets by hand.
class ProbeLight : public SpotLight {
public:
    ProbeLight(Host* host, const PixWorld& source, const PixWorld& dest, LightApplyDataBlock& apply)
        : SpotLight(host, source, dest, apply, nullptr) {
        fLevelBuffer = std::make_unique<UInt32[]>(size_t(dest.Width()));
        rowLevels.assign(size_t(dest.Height()), std::vector<UInt32>(size_t(dest.Width()), 0));
        Set(Px(255, 250, 0, 100), ePixelApplyNormal, 256.0f, 256);
    }
    void Set(P color, PixelApplyMode mode, float mix, SInt32 ambient) {
        fLightColor = color;
        fApplyMode = mode;
        fApplyMix = mix;
        fAmbientLevel = ambient;
        for (SInt32& a : fAmbientArray)
            a = ambient;
    }
    void Flags(bool alphaOutput, bool ambientOutside, bool general) {
        fAlphaOutput = alphaOutput;
        fAmbientOutsideCone = ambientOutside;
        fUseGeneralPath = general;
    }
    void ViewEdgesOnly() { fViewEdgesOnly = true; }
    void Layer(const PixWorld* layer) { fLightApplyLayer = layer; }
    void MakeLightValues(SInt32 row, UInt32* levels, UInt32*) override {
        for (SInt32 x = LineLeft(row); x < LineRight(row); ++x)
            levels[x] = rowLevels[size_t(row)][size_t(x)];
    }
    std::vector<std::vector<UInt32>> rowLevels;
};

struct Frame {
    PixWorld source{kW, kH}, dest{kW, kH};
    LightApplyDataBlock apply;
    TestHost host;
    Frame() {
        for (SInt32 y = 0; y < kH; ++y)
            for (SInt32 x = 0; x < kW; ++x)
                source.Line(y)[x] = Px(200, 100 + 10 * x, 50 + 40 * y, 10);
        Mark();
    }
    void Mark() {
        for (SInt32 y = 0; y < kH; ++y)
            for (SInt32 x = 0; x < kW; ++x)
                dest.Line(y)[x] = Px(1, 2, 3, 4);
    }
    P Src(SInt32 y, SInt32 x) const { return source.Line(y)[x]; }
    P Dst(SInt32 y, SInt32 x) const { return dest.Line(y)[x]; }
};

TEST(SpotLightLines, PixelsOutsideTheLight) {
    struct Case {
        bool lit, alphaOutput, ambientOutside;
        SInt32 ambientLevel;
        int want; // 0 transparent, 1 source with alpha 0, 2 scaled, 3 black, 4 source
    };
    const Case cases[] = {
        {false, true, true, 128, 0},  {true, true, true, 128, 0},   {true, true, false, 128, 1},
        {true, false, true, 128, 2},  {false, false, true, 128, 2}, {true, false, true, 0, 3},
        {false, false, false, 64, 4}, {true, false, false, 64, 4},
    };
    for (const Case& c : cases) {
        Frame f;
        ProbeLight light(&f.host, f.source, f.dest, f.apply);
        light.Set(Px(255, 250, 0, 100), ePixelApplyNormal, 256.0f, c.ambientLevel);
        light.Flags(c.alphaOutput, c.ambientOutside, true);
        light.SetLightLimit(1, c.lit ? 2 : 5, 4);
        UInt32 levels[kW] = {0, 0, Lv(256), Lv(256), 0, 0};
        light.RenderLineGeneral(1, levels, nullptr);
        for (SInt32 x : {0, 1, 4, 5}) {
            const P s = f.Src(1, x);
            P want = s;
            switch (c.want) {
            case 0:
                want = P(0, 0, 0, 0);
                break;
            case 1:
                want.alpha = 0;
                break;
            case 2:
                want = P(s.alpha, CV((s.red * c.ambientLevel) >> 8),
                         CV((s.green * c.ambientLevel) >> 8), CV((s.blue * c.ambientLevel) >> 8));
                break;
            case 3:
                want = P(s.alpha, 0, 0, 0);
                break;
            default:
                break;
            }
            EXPECT_EQ(Show(f.Dst(1, x)), Show(want))
                << "lit " << c.lit << " alpha " << c.alphaOutput << " ambient " << c.ambientOutside
                << "/" << c.ambientLevel << " column " << x;
        }
        // Other rows are left alone.
        EXPECT_EQ(Show(f.Dst(0, 0)), Show(Px(1, 2, 3, 4)));
    }
}

TEST(SpotLightLines, TheLitSpanOnBothRenderers) {
    for (bool general : {false, true}) {
        Frame f;
        ProbeLight light(&f.host, f.source, f.dest, f.apply);
        light.Flags(false, false, general);
        light.SetLightLimit(0, 1, 5);
        // Full, half, over-bright and no light on a source of alpha 200.
        UInt32 levels[kW] = {9, Lv(256), Lv(128), Lv(512), 0, 9};
        if (general)
            light.RenderLineGeneral(0, levels, nullptr);
        else
            light.RenderLineDefault(0, levels);
        const P L = Px(255, 250, 0, 100);
        EXPECT_EQ(Show(f.Dst(0, 0)), Show(f.Src(0, 0)));
        EXPECT_EQ(Show(f.Dst(0, 5)), Show(f.Src(0, 5)));
        EXPECT_EQ(Show(f.Dst(0, 4)), Show(f.Src(0, 4))) << "level 0";
        // Levels of full and more give the light colour, pulled toward the
        // light by the source's alpha: at alpha 200 of 255, k = 200 of 256.
        for (SInt32 x : {1, 3}) {
            const P got = f.Dst(0, x);
            const long long a = f.Src(0, x).alpha;
            EXPECT_EQ(Show(got), Show(P(CV(a), L.red, L.green, L.blue))) << x;
        }
        // Half light: the mix halfway, then the pull by
        // k = a - ((a - level) * ((t * level >> 8) - t)) / a, t = 256 - a.
        const P s = f.Src(0, 2);
        const long long a = s.alpha, lv = Lv(128), t = kLevel - a;
        const long long k = lv < a ? a - ((a - lv) * (((t * lv) >> kSh) - t)) / a : a;
        auto ch = [&](long long sc, long long lc) {
            const long long mixed = sc + (((lc - sc) * lv) >> kSh);
            return CV(lc + (((mixed - lc) * k) >> kSh));
        };
        EXPECT_EQ(Show(f.Dst(0, 2)),
                  Show(P(s.alpha, ch(s.red, L.red), ch(s.green, L.green), ch(s.blue, L.blue))));
    }
}

TEST(SpotLightLines, AlphaOutputAndTheAlphaModes) {
    Frame f;
    ProbeLight light(&f.host, f.source, f.dest, f.apply);
    light.SetLightLimit(2, 0, kW);
    // Alpha output scales the lit alpha by min(level, full).
    light.Flags(true, false, false);
    UInt32 levels[kW] = {Lv(128), Lv(300), 0, Lv(64), Lv(256), Lv(1)};
    light.RenderLineDefault(2, levels);
    const long long a = f.Src(2, 0).alpha;
    EXPECT_EQ(f.Dst(2, 0).alpha, CV((a * Lv(128)) >> kSh));
    EXPECT_EQ(f.Dst(2, 1).alpha, CV(a));
    EXPECT_EQ(f.Dst(2, 2).alpha, 0);
    // An unlit row with alpha output is transparent, without it a copy.
    light.SetLightLimit(2, 3, 3);
    light.RenderLineDefault(2, levels);
    EXPECT_EQ(Show(f.Dst(2, 4)), Show(P(0, 0, 0, 0)));
    light.Flags(false, false, false);
    light.RenderLineDefault(2, levels);
    EXPECT_EQ(Show(f.Dst(2, 4)), Show(f.Src(2, 4)));

    // Transparency and Opacity move only alpha: by 300 from 200 to 0, by
    // 100 from 200 to full.
    light.SetLightLimit(2, 0, kW);
    UInt32 alphaLevels[kW] = {Lv(300), Lv(100), 0, 0, 0, 0};
    for (bool general : {false, true}) {
        light.Flags(false, false, general);
        light.Set(Px(255, 250, 0, 100), ePixelApplyTransparency, 256.0f, 256);
        general ? light.RenderLineGeneral(2, alphaLevels, nullptr)
                : light.RenderLineDefault(2, alphaLevels);
        P want = f.Src(2, 0);
        want.alpha = 0;
        EXPECT_EQ(Show(f.Dst(2, 0)), Show(want));
        light.Set(Px(255, 250, 0, 100), ePixelApplyOpacity, 256.0f, 256);
        general ? light.RenderLineGeneral(2, alphaLevels, nullptr)
                : light.RenderLineDefault(2, alphaLevels);
        want = f.Src(2, 1);
        want.alpha = CV(kFull);
        EXPECT_EQ(Show(f.Dst(2, 1)), Show(want));
        EXPECT_EQ(Show(f.Dst(2, 2)), Show(f.Src(2, 2)));
    }
    // A mode past the light's modes renders as Normal.
    light.Set(Px(255, 250, 0, 100), PixelApplyMode(23), 256.0f, 256);
    UInt32 full[kW] = {Lv(256), Lv(256), Lv(256), Lv(256), Lv(256), Lv(256)};
    light.RenderLineDefault(2, full);
    EXPECT_EQ(Show(f.Dst(2, 3)), Show(P(f.Src(2, 3).alpha, CV(C(250)), 0, CV(C(100)))));
}

TEST(SpotLightLines, PerPixelColoursAndASecondLayer) {
    Frame f;
    ProbeLight light(&f.host, f.source, f.dest, f.apply);
    light.Flags(false, false, true);
    light.SetLightLimit(0, 0, 2);
    // Colours per pixel: the first at half alpha halves its level.
    const P colors[kW] = {P(CV(kFull / 2), CV(kFull), 0, 0), Px(255, 0, 0, 200)};
    UInt32 levels[kW] = {Lv(256), Lv(256), 0, 0, 0, 0};
    light.RenderLineGeneral(0, levels, colors);
    EXPECT_EQ(levels[0], UInt32((Lv(256) * colors[0].alpha) >> kSh));
    EXPECT_EQ(Show(f.Dst(0, 1)), Show(P(f.Src(0, 1).alpha, 0, 0, CV(C(200)))));

    // A second layer is what Screen blends with; Normal ignores it.
    PixWorld second(kW, kH);
    for (SInt32 x = 0; x < kW; ++x)
        second.Line(0)[x] = Px(255, 0, 0, 0);
    light.Layer(&second);
    light.Set(Px(255, 90, 90, 90), ePixelApplyScreen, 256.0f, 256);
    UInt32 full[kW] = {Lv(256), Lv(256), 0, 0, 0, 0};
    light.RenderLineGeneral(0, full, nullptr);
    EXPECT_EQ(Show(f.Dst(0, 0)), Show(P(f.Src(0, 0).alpha, CV(C(90)), CV(C(90)), CV(C(90)))));
}

TEST(SpotLightDrivers, RenderRowsAbortsAndViews) {
    {
        // Every row through the levels the light makes.
        Frame f;
        ProbeLight light(&f.host, f.source, f.dest, f.apply);
        for (SInt32 y = 0; y < kH; ++y) {
            light.SetLightLimit(y, 1, 2);
            light.rowLevels[size_t(y)][1] = Lv(256);
        }
        EXPECT_FALSE(light.Render());
        for (SInt32 y = 0; y < kH; ++y) {
            EXPECT_EQ(Show(f.Dst(y, 0)), Show(f.Src(y, 0)));
            EXPECT_EQ(f.Dst(y, 1).red, CV(C(250))) << y;
        }
        // Asked before row 0 and after every row.
        EXPECT_EQ(f.host.fProgressCalls.size(), size_t(kH + 1));
    }
    {
        // An abort before row 0 leaves the destination as it was.
        Frame f;
        ProbeLight light(&f.host, f.source, f.dest, f.apply);
        f.host.fProgressAnswers = {true};
        EXPECT_TRUE(light.Render());
        EXPECT_EQ(Show(f.Dst(0, 0)), Show(Px(1, 2, 3, 4)));
        // After row 0: that row only.
        f.host.fProgressAnswers = {false, true};
        for (SInt32 y = 0; y < kH; ++y)
            light.SetLightLimit(y, 0, 0);
        EXPECT_TRUE(light.Render());
        EXPECT_EQ(Show(f.Dst(0, 0)), Show(f.Src(0, 0)));
        EXPECT_EQ(Show(f.Dst(1, 0)), Show(Px(1, 2, 3, 4)));
    }
    {
        // Edges only without an edge light: black.
        Frame f;
        ProbeLight light(&f.host, f.source, f.dest, f.apply);
        light.ViewEdgesOnly();
        EXPECT_FALSE(light.Render());
        EXPECT_EQ(Show(f.Dst(2, 5)), Show(Px(255, 0, 0, 0)));
    }
    {
        // No rows: nothing to do.
        PixWorld source(kW, 0), dest(kW, 0);
        LightApplyDataBlock apply;
        TestHost host;
        ProbeLight light(&host, source, dest, apply);
        EXPECT_FALSE(light.Render());
        EXPECT_FALSE(light.RenderFromProcessMap());
    }
}

TEST(SpotLightDrivers, LightMapsInAndOut) {
    Frame f;
    ProbeLight light(&f.host, f.source, f.dest, f.apply);
    // Levels from a map, as they stand.
    ProcessMap map(kH, kW, kProcessMapChannel);
    map.Set(0);
    map.SetMapValue(1, 3, SInt32(Lv(256)));
    light.SetLightMap(&map);
    for (SInt32 y = 0; y < kH; ++y)
        light.SetLightLimit(y, 3, 4);
    EXPECT_FALSE(light.RenderFromProcessMap());
    EXPECT_EQ(f.Dst(1, 3).red, CV(C(250)));
    EXPECT_EQ(Show(f.Dst(0, 3)), Show(f.Src(0, 3)));

    // Levels into a map: the light's levels in the span, the ambient level
    // elsewhere and on unlit rows.
    light.Set(Px(255, 250, 0, 100), ePixelApplyNormal, 256.0f, 77);
    light.SetLightLimit(2, 0, 0);
    light.rowLevels[0][3] = 900;
    ProcessMap out(kH, kW, kProcessMapChannel);
    out.Set(5);
    light.RenderProcessMap(&out);
    EXPECT_EQ(out.MapValue(0, 3), 900);
    for (SInt32 x : {0, 2, 4, 5})
        EXPECT_EQ(out.MapValue(0, x), 77) << x;
    for (SInt32 x = 0; x < kW; ++x)
        EXPECT_EQ(out.MapValue(2, x), 77) << x;
    // Too narrow a map is not written.
    ProcessMap narrow(kH, kW - 1, kProcessMapChannel);
    narrow.Set(5);
    light.RenderProcessMap(&narrow);
    EXPECT_EQ(narrow.MapValue(0, 0), 5);
}

} // namespace

namespace {

// A light 12 px straight above the centre of a uniform 33 x 33 frame, a
// 60 degree cone: its circle of light (radius about 7) stays inside.
struct DownLight {
    static constexpr SInt32 kN = 33, kC = 16;
    TestHost host;
    PixWorld source{kN, kN}, dest{kN, kN};
    SpotLightDataBlock block;
    LightApplyDataBlock apply;
    const P srcColor = Px(255, 40, 60, 80);
    const P lightColor = Px(255, 250, 200, 10);
    explicit DownLight(float ambient) {
        for (SInt32 y = 0; y < kN; ++y)
            for (SInt32 x = 0; x < kN; ++x)
                source.Line(y)[x] = srcColor;
        block.targetRow = block.sourceRow = float(kC);
        block.targetCol = block.sourceCol = float(kC);
        block.sourceHeight = 12.0f;
        block.lightType = 1;
        block.coneAngle = 60.0f;
        block.endKnot = 1.0f;
        apply.color = lightColor;
        apply.ambient = ambient;
        apply.lightIntensity = 256.0f;
        apply.applyMode = ePixelApplyNormal;
        apply.applyMix = 256.0f;
    }
};

TEST(SpotLightDrivers, ALightStraightDown) {
    for (float ambient : {100.0f, 50.0f}) {
        DownLight f(ambient);
        SpotLight light(&f.host, f.source, f.dest, f.source, nullptr, f.block, f.apply, nullptr);
        EXPECT_FALSE(light.Render());
        const SInt32 c = DownLight::kC, n = DownLight::kN;
        // Straight under a light of 100 % the level passes full: the light
        // colour itself.
        EXPECT_EQ(Show(f.dest.Line(c)[c]), Show(f.lightColor)) << ambient;
        // The corners lie outside the cone: the source, darkened by the
        // ambient level where that is below 100 %.
        const SInt32 a = SInt32(ambient * 2.56f);
        const P dark(f.srcColor.alpha, CV((f.srcColor.red * a) >> 8),
                     CV((f.srcColor.green * a) >> 8), CV((f.srcColor.blue * a) >> 8));
        for (SInt32 y : {0, n - 1})
            for (SInt32 x : {0, n - 1})
                EXPECT_EQ(Show(f.dest.Line(y)[x]), Show(dark)) << ambient;
        // Toward the rim the red channel falls from the light's to the
        // source's, never rising.
        for (SInt32 x = c + 1; x < n; ++x)
            EXPECT_LE(f.dest.Line(c)[x].red, f.dest.Line(c)[x - 1].red) << x;
    }

    // Into a map: 1024 under the light, the ambient level outside the cone.
    DownLight f(50.0f);
    SpotLight light(&f.host, f.source, f.dest, f.source, nullptr, f.block, f.apply, nullptr);
    ProcessMap map(DownLight::kN, DownLight::kN, kProcessMapChannel);
    map.Set(-1);
    light.RenderProcessMap(&map);
    EXPECT_EQ(map.MapValue(DownLight::kC, DownLight::kC), 1024);
    EXPECT_EQ(map.MapValue(0, 0), 128);
    EXPECT_EQ(map.MapValue(DownLight::kN - 1, DownLight::kC), 128);
    for (SInt32 y = 0; y < DownLight::kN; ++y)
        for (SInt32 x = 0; x < DownLight::kN; ++x) {
            EXPECT_GE(map.MapValue(y, x), 128);
            EXPECT_LE(map.MapValue(y, x), 1024);
        }
}

} // namespace

namespace {

// An independent edge light over a frame with a vertical step down to
// dark: the edge
// colour shows where the step is, and only there.
TEST(SpotLightDrivers, AnIndependentEdgeLightColoursTheEdges) {
    auto render = [](bool edgeLight, bool edgesOnly, PixWorld& dest) {
        DownLight f(100.0f);
        for (SInt32 y = 0; y < DownLight::kN; ++y)
            for (SInt32 x = DownLight::kC; x < DownLight::kN; ++x)
                f.source.Line(y)[x] = Px(255, 5, 5, 5);
        // Below full everywhere, so that the per-pixel colours of the edge
        // light are not brightened.
        f.apply.lightIntensity = 100.0f;
        f.apply.viewEdgesOnly = edgesOnly;
        FindEdgesDataBlock edges;
        edges.channel = kConvolutionLuminance;
        edges.edgeIntensity = 2.0f;
        edges.edgeColor = Pix32(255, 0, 0, 255);
        edges.edgeLightMode = 1;
        edges.elevation = 0.5f;
        edges.edgeScale = 128.0f;
        edges.gateThreshold = 30.0f;
        SpotLight light(&f.host, f.source, dest, f.source, nullptr, f.block, f.apply,
                        edgeLight ? &edges : nullptr);
        EXPECT_FALSE(light.Render());
        return light.GetEdgesMap() != nullptr;
    };
    PixWorld plain(DownLight::kN, DownLight::kN), lit(DownLight::kN, DownLight::kN);
    render(false, false, plain);
    ASSERT_TRUE(render(true, false, lit));
    int bluer = 0;
    for (SInt32 y = 0; y < DownLight::kN; ++y)
        for (SInt32 x = 0; x < DownLight::kN; ++x) {
            const P a = plain.Line(y)[x], b = lit.Line(y)[x];
            if (b.blue > a.blue)
                ++bluer;
            // Away from the step the edge light adds nothing.
            if (x < DownLight::kC - 3 || x > DownLight::kC + 3) {
                EXPECT_EQ(Show(a), Show(b)) << y << " " << x;
            }
        }
    EXPECT_GT(bluer, 0);

    // Edges only: the edge map as an image, not the lit frame.
    PixWorld edges(DownLight::kN, DownLight::kN);
    render(true, true, edges);
    EXPECT_EQ(edges.Line(DownLight::kC)[0].red, edges.Line(DownLight::kC)[DownLight::kN - 1].red);
    EXPECT_NE(Show(edges.Line(DownLight::kC)[DownLight::kC]),
              Show(lit.Line(DownLight::kC)[DownLight::kC]));
}

} // namespace

namespace {

// A uniform blue gel or matte colours the light: under the light the pixel
// is the gel's blue (brightening leaves 0 and full as they are).
TEST(SpotLightDrivers, GelsAndMattesColourTheLight) {
    struct Case {
        LightGelMode mode;
        FilterQuality quality;
    };
    const Case cases[] = {{kLightGelMatte, kFilterQualityNone},
                          {kLightGelGel, kFilterQualityNone},
                          {kLightGelGel, FilterQuality(1)},
                          {kLightGelGel, FilterQuality(2)}};
    for (const Case& c : cases) {
        DownLight f(100.0f);
        PixWorld gel(DownLight::kN, DownLight::kN);
        for (SInt32 y = 0; y < DownLight::kN; ++y)
            for (SInt32 x = 0; x < DownLight::kN; ++x)
                gel.Line(y)[x] = Px(255, 0, 0, 255);
        f.apply.gelMode = c.mode;
        f.block.gelQuality = c.quality;
        SpotLight light(&f.host, f.source, f.dest, gel, nullptr, f.block, f.apply, nullptr);
        EXPECT_FALSE(light.Render());
        EXPECT_EQ(Show(f.dest.Line(DownLight::kC)[DownLight::kC]), Show(Px(255, 0, 0, 255)))
            << c.mode << " " << c.quality;
        EXPECT_EQ(Show(f.dest.Line(0)[0]), Show(f.srcColor));
    }
}

} // namespace
