// The texture dispatcher and the wood grain: the wood's formulas worked in
// double over the noise, its colour opacities, the kinds each selecting their
// engine renderer, yellow past the table, and the family's dictionary.
#include "TextureTestSupport.h"
#include "image/PixWorld.h"
#include "params/ParamDescription.h"
#include "render/noise/GradientNoise.h"
#include "render/procedural/AnimalSkinTextureRenderer.h"
#include "render/procedural/ClothTextureRenderer.h"
#include "render/procedural/GraniteTextureRenderer.h"
#include "render/procedural/MarbleTextureRenderer.h"
#include "render/procedural/PlankTextureRenderer.h"
#include "render/procedural/ProceduralTextureRenderer.h"
#include "render/procedural/RandomColorTextureRenderer.h"
#include "render/procedural/VeinedMarbleTextureRenderer.h"
#include "render/procedural/WeaveTextureRenderer.h"
#include "render/procedural/WoodTextureRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using namespace texture_test;

constexpr uint32_t kKind = ProceduralTextureRenderer::kTextureKind;

// Cubic smoothstep with flat ends: 0 below a, 1 above b, and 0.5 at the midpoint. Smooth(0.2, 0.8,
// 0.5) has t = 0.5 and gives 0.25 * 2 = 0.5.
double Smooth(double a, double b, double x) {
    if (x < a)
        return 0;
    if (x > b)
        return 1;
    const double t = (x - a) / (b - a);
    return t * t * (3 - 2 * t);
}

// The grain blend at texture point (u, v), in double.
double Grain(double u, double v, double z, double s, double n) {
    // A larger scale means fewer rings, because the ring coordinate below spans 0 to k as the
    // noise goes from -1 to 1: scale 15 gives k = 16, scale 30 gives k = 1. The arithmetic stays
    // in double, and only the noise arguments are narrowed to float.
    const double k = 31 - s;
    const double w1 = Noise3(float(8 * u), float(8 * v), float(z));
    const double t = (w1 + 1) * 0.03125 + z / k;
    const double w2 = Noise3(float(u), float(t), float(12.93 * v));
    const double ring = (w2 + 1) * k / 2;
    const double f = ring - std::floor(ring);
    // Within a ring the grain climbs slowly and drops sharply between 0.75 and 0.8, which gives
    // the hard edge of a growth ring. At f = 0.5 it is 0.8 * 0.5 + 0.2 = 0.6; from f = 0.8 on it
    // rests at the floor of 0.2.
    double g = 0.8 * Smooth(0.2, 0.8, f) * (1 - Smooth(0.75, 0.8, f)) + 0.2;
    const double w3 = Noise3(float(128 * u + 5), float(8 * z - 3), float(128 * v + 1));
    // n weighs the fine grain against a plain 1, so noise 0 leaves g unchanged. At n = 2 and w3 =
    // 1 the result is 0.3 * 2 - 1 = -0.4.
    double m = (1.3 - (w3 + 1) * 0.5) * n + (1 - n);
    // The clamp has to come before the square: -0.4 squared would turn back into 0.16 and brighten
    // cells that should be 0.
    m = std::max(m, 0.0);
    return std::min(std::max(g * m * m, 0.0), 1.0);
}

// Kind 0 makes the dispatcher pick the wood. Both colours carry alpha 0 on purpose, since the
// expected opacity comes from a1 and a2 alone, on a scale of 0 to 255.
void SetWood(StoredKeyFrame& k, float grainScale, float grainNoise, float a1, float a2) {
    k.fValues[kKind] = 0u;
    k.fValues[WoodTextureRenderer::kWoodColor] = ParameterValue(Pix32(0, 176, 112, 64));
    k.fValues[WoodTextureRenderer::kGrainColor] = ParameterValue(Pix32(0, 89, 56, 20));
    k.fValues[WoodTextureRenderer::kGrainScale] = grainScale;
    k.fValues[WoodTextureRenderer::kGrainNoise] = grainNoise;
    k.fValues[WoodTextureRenderer::kWoodAlpha] = a1;
    k.fValues[WoodTextureRenderer::kGrainAlpha] = a2;
}

TEST(WoodTexture, GrainAgainstTheFormulas) {
    struct Row {
        float grainScale, grainNoise, rotation, a1, a2;
    };
    // Scale 30: one ring over the noise range; noise 0: no fine grain;
    // noise 2: the fine grain cut to 0 above 0.6.
    const Row rows[] = {{15, 1, 0, 255, 255}, {30, 1, 0, 255, 255}, {15, 0, 30, 255, 255},
                        {15, 2, 0, 255, 255}, {15, 1, 0, 0, 0},     {15, 1, 0, 255, 51}};
    constexpr int kW = 12, kH = 8;
    // The last two rows separate opacity from colour. With alphas 255 and 51 the expected alpha is
    // 1 - 0.8 * g, while red, green and blue still mix by g alone and are not weighted by alpha.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.grainScale);
        StoredKeyFrame k;
        SetFrame(k, 0.5f, 0.5f, 1.5f, 100, 100, r.rotation);
        SetWood(k, r.grainScale, r.grainNoise, r.a1, r.a2);
        PixWorld w(kW, kH);
        ProceduralTextureRenderer(nullptr, k, w).DrawSelectedTexture();
        const double first[4] = {r.a1 / 255.0, Fraction(176), Fraction(112), Fraction(64)};
        const double second[4] = {r.a2 / 255.0, Fraction(89), Fraction(56), Fraction(20)};
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const Point p = SamplePoint(k, kW, kH, y, x, 1, 1);
                // The third row is turned by 30 degrees, so this also shows that the rotation
                // pivots on the offset point.
                if (x == kW / 2 && y == kH / 2) {
                    EXPECT_NEAR(0.5, p.x, 1e-6); // the centre is the offset point
                    EXPECT_NEAR(0.5, p.y, 1e-6);
                }
                const double g = Grain(p.x, p.y, 1.5, r.grainScale, r.grainNoise);
                const std::vector<int> got = Ch(w.LineStart(y)[x]);
                // The allowance is two levels plus a share of the full range, so it grows with the
                // channel depth and covers the float rounding in the renderer.
                for (int c = 0; c < 4; ++c)
                    EXPECT_NEAR(((1 - g) * first[c] + g * second[c]) * kMax, got[c],
                                2 + kMax * 2e-4)
                        << x << "," << y << " channel " << c;
            }
    }
}

TEST(WoodTexture, StopsAtAnAbort) {
    // Rows in bands never poll: the abort is that of the serial walk.
    FieldHost host;
    host.fCanMP = false;
    host.fProgressAnswers = {false, true}; // the field query, then row 0
    StoredKeyFrame k;
    SetFrame(k, 0.5f, 0.5f, 1, 100, 100, 0);
    SetWood(k, 15, 1, 255, 255);
    PixWorld w(4, 4);
    // A fill with alpha 1 cannot be mistaken for wood, which is fully opaque at these settings.
    // The last pixel is the one checked, so a walk that ignored the abort would have overwritten
    // it.
    w.Fill(EnginePixel(Pix32(1, 2, 3, 4)));
    ProceduralTextureRenderer(&host, k, w).DrawSelectedTexture();
    EXPECT_EQ(Ch(EnginePixel(Pix32(1, 2, 3, 4))), Ch(w.LineStart(3)[3]));
}

TEST(ProceduralTexture, KindsPastTheTableFillYellow) {
    // 9 is the first value past the nine kinds. 0xFFFFFFFF would be -1 as a signed number and slip
    // through a signed "less than 9" check.
    for (uint32_t kind : {9u, 0xFFFFFFFFu, 1000u}) {
        StoredKeyFrame k;
        k.fValues[kKind] = kind;
        PixWorld w(3, 2);
        ProceduralTextureRenderer(nullptr, k, w).DrawSelectedTexture();
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(Ch(EnginePixel(Pix32(255, 255, 255, 0))), Ch(w.LineStart(y)[x])) << kind;
    }
}

// Calls a renderer without the dispatcher, with the same constructor arguments, and gives every
// renderer one signature so that they fit in a table.
template <class Renderer> void Direct(StoredKeyFrame& k, PixWorld& w) {
    Renderer(nullptr, k, w).DrawTexture();
}

TEST(ProceduralTexture, EachKindDrawsItsRenderer) {
    using Draw = void (*)(StoredKeyFrame&, PixWorld&);
    // The position in this table is the kind number, so the order matters, and the loop bound of 9
    // must follow its length.
    const Draw kinds[] = {Direct<WoodTextureRenderer>,       Direct<PlankTextureRenderer>,
                          Direct<MarbleTextureRenderer>,     Direct<VeinedMarbleTextureRenderer>,
                          Direct<ClothTextureRenderer>,      Direct<WeaveTextureRenderer>,
                          Direct<GraniteTextureRenderer>,    Direct<AnimalSkinTextureRenderer>,
                          Direct<RandomColorTextureRenderer>};
    // Every kind's inputs at their declared defaults.
    ParamDescription d;
    ProceduralTextureRenderer::InitParameterMap(d, false);
    StoredKeyFrame k;
    // The kind's own default is copied too; each pass of the loop below replaces it.
    for (const auto& e : d.GetMap())
        k.fValues[uint32_t(e.first)] = e.second.GetDefaultValue();
    for (uint32_t kind = 0; kind < 9; ++kind) {
        SCOPED_TRACE(kind);
        k.fValues[kKind] = kind;
        PixWorld viaKind(10, 6), direct(10, 6);
        ProceduralTextureRenderer(nullptr, k, viaKind).DrawSelectedTexture();
        kinds[kind](k, direct);
        // Both images come from the same renderer and inputs, so the bytes must match with no
        // tolerance. Comparing row by row makes no assumption about how rows follow each other in
        // memory.
        for (int y = 0; y < 6; ++y)
            ASSERT_EQ(0, std::memcmp(viaKind.LineStart(y), direct.LineStart(y),
                                     10 * sizeof(EnginePixel)));
    }
}

TEST(ProceduralTexture, FamilyDictionaryOnFirstUseOnly) {
    ParamDescription d;
    // The flag chooses the slider ranges and has to be true here: the second call below passes
    // false, and only a difference between the two can show which call won.
    ProceduralTextureRenderer::InitParameterMap(d, true);
    // Ids written as plain numbers hold the numeric values themselves, so renumbering a constant
    // fails here instead of passing unnoticed.
    const ParamDescriptor& mutation = d[0x07D10003];
    EXPECT_FLOAT_EQ(-100, mutation.GetMinSliderValue());
    EXPECT_FLOAT_EQ(100, mutation.GetMaxSliderValue());
    EXPECT_EQ(14, d[kKind].GetParameterType());
    EXPECT_EQ(0, d[kKind].GetAnimatable());
    EXPECT_EQ(2, d[0x07D10001].GetParameterType());
    EXPECT_EQ(3, d[0x07D10002].GetParameterType());
    // The two parameters name each other as master, so the link has to be declared on both sides.
    EXPECT_EQ(0x07D10005u, d[0x07D10004].GetMasterParamNo());
    EXPECT_EQ(0x07D10004u, d[0x07D10005].GetMasterParamNo());
    EXPECT_EQ(1, d[0x07D10006].GetParameterType());
    EXPECT_EQ(1, d[0x07D10044].GetDefaultValue().GetLong());
    EXPECT_EQ(0, d[0x07D1004E].GetDefaultValue().GetLong());
    // The wood's colours keep alpha 0; the map of every kind is there.
    EXPECT_EQ(0, d[WoodTextureRenderer::kWoodColor].GetDefaultValue().GetPix32().alpha);
    EXPECT_FLOAT_EQ(15, d[WoodTextureRenderer::kGrainScale].GetDefaultValue().GetFloat());
    EXPECT_FLOAT_EQ(10, d[WoodTextureRenderer::kUnused].GetMaxSliderValue());
    EXPECT_TRUE(d.exists(PlankTextureRenderer::kWoodColor));
    EXPECT_TRUE(d.exists(0x07D10023)); // granite
    // A later call with the other flag keeps the first one's ranges.
    ProceduralTextureRenderer::InitParameterMap(d, false);
    EXPECT_FLOAT_EQ(100, d[0x07D10003].GetMaxSliderValue());
}

} // namespace
