// The texture frame through the entry frame and the host library, on a test
// effect drawing the wood grain: a generator never shows the source, "Source
// Alpha" off merges the texture's alpha with itself, and the boost items of
// "Apply Mode" blend as the boosts they name.
#include "generators/common/TextureEffectFrame.h"

#include "EffectInstance.h"
#include "ParamSettings.h"
#include "PluginEntry.h"
#include "SettledFrame.h"
#include "image/PixWorld.h"
#include "render/filters/PixMapApply.h"
#include "render/procedural/ProceduralTextureRenderer.h"
#include "render/procedural/WoodTextureRenderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <vector>

using namespace zkt;

namespace {

using namespace effectframe;
using namespace effectframe::texturerows;
using Own = TextureOwnEntry;

bool gGenerator = false;

const Own kOwn[] = {{kTextureOffsetPointID, Own::kPoint, 0x07D10001, 0x07D10002},
                    {kTextureLockID, Own::kLock}};

const TextureIdentity& Identity() {
    static const std::vector<AEParamInfo> rows = [] {
        std::vector<AEParamInfo> r = HeadRows("Test Texture");
        r.insert(r.end(), {Row(WoodTextureRenderer::kWoodColor, "Wood Color"),
                           Row(WoodTextureRenderer::kWoodAlpha, "Wood Alpha"),
                           Row(WoodTextureRenderer::kGrainColor, "Grain Color"),
                           Row(WoodTextureRenderer::kGrainAlpha, "Grain Alpha")});
        AppendApplyRows(r, "Opacity");
        return r;
    }();
    static const TextureIdentity identity{"ZKT Test Texture",
                                          rows.data(),
                                          SInt16(rows.size()),
                                          1,
                                          5146,
                                          ProceduralTextureRenderer::kWood,
                                          kOwn,
                                          std::size(kOwn),
                                          0,
                                          false,
                                          true};
    return identity;
}

class TestTexture : public TextureEffect {
public:
    TestTexture() : TextureEffect(Identity()) {}
    bool IsGeneratorType() override { return gGenerator; }

protected:
    bool OwnOpacityBelowFull(KeyFrame& k) override {
        return k.GetParam(WoodTextureRenderer::kWoodAlpha) < 255.0f ||
               k.GetParam(WoodTextureRenderer::kGrainAlpha) < 255.0f;
    }
};

FilterShell* NewTestTexture() {
    return new (std::nothrow) TestTexture;
}

PF_Err Entry(int32_t cmd, PF_InData* in, PF_OutData* out, PF_ParamDef* params[],
             PF_LayerDef* output, void* extra) {
    const PluginCall call{cmd, in, out, params, output, extra};
    return RunPluginCall(call, NewTestTexture, 4343, nullptr);
}

constexpr int32_t kW = 12, kH = 8;
constexpr bool kDeep = ZKT_IS_16BIT;

struct Rendered {
    std::vector<EnginePixel> pixels;
    bool sourceAlphaDefault = false;
};

// The frame rendered over a source of the given colour function.
Rendered Render(const std::vector<std::string>& settings, EnginePixel (*source)(int32_t, int32_t)) {
    using namespace zkthost;
    std::vector<EnginePixel> in(size_t(kW) * kH);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x)
            in[size_t(y) * kW + x] = source(x, y);
    PF_LayerDef layer = {};
    layer.width = kW;
    layer.height = kH;
    layer.rowbytes = kW * SInt32(sizeof(EnginePixel));
    layer.data = in.data();
    if (kDeep)
        layer.world_flags = PF_WorldFlag_DEEP;
    HostOptions options;
    options.width = kW;
    options.height = kH;
    options.deep = kDeep;
    Rendered r;
    std::vector<EnginePixel> out(in.size());
    PF_LayerDef output = layer;
    output.data = out.data();
    EffectInstance instance(Entry, options);
    instance.SetLayerSource(0, [&layer](int32_t, bool) { return &layer; });
    EXPECT_EQ(0, instance.Send(PF_Cmd_GLOBAL_SETUP));
    EXPECT_EQ(0, instance.Send(PF_Cmd_PARAMS_SETUP));
    r.sourceAlphaDefault = instance.Params().Definition(10).u.bd.dephault != 0;
    EXPECT_EQ(0, RenderSettledFrame(instance, settings, output));
    r.pixels = out;
    return r;
}

EnginePixel Opaque(int32_t x, int32_t y) {
    return EnginePixel(Pix32(255, UInt8(20 * x), UInt8(30 * y), 200));
}
EnginePixel OtherOpaque(int32_t x, int32_t y) {
    return EnginePixel(Pix32(255, UInt8(250 - 9 * y), 40, UInt8(7 * x)));
}
EnginePixel Clear(int32_t x, int32_t y) {
    EnginePixel p = Opaque(x, y);
    p.alpha = 0;
    return p;
}

bool Same(const std::vector<EnginePixel>& a, const std::vector<EnginePixel>& b) {
    return std::memcmp(a.data(), b.data(), a.size() * sizeof(EnginePixel)) == 0;
}

class TextureEffectFrame : public ::testing::Test {
protected:
    void TearDown() override { gGenerator = false; }
};

TEST_F(TextureEffectFrame, AGeneratorNeverShowsTheSource) {
    gGenerator = true;
    // Half opacity, half-clear colours, a blend: no working world, no
    // blend, the texture's own alpha.
    const std::vector<std::string> settings = {"Opacity=50", "Wood Alpha=128",
                                               "Apply Mode=Multiply", "Source Alpha=1"};
    const Rendered over = Render(settings, Opaque);
    EXPECT_FALSE(over.sourceAlphaDefault);
    EXPECT_TRUE(Same(over.pixels, Render(settings, OtherOpaque).pixels));
    EXPECT_TRUE(Same(over.pixels, Render(settings, Clear).pixels));
    EXPECT_TRUE(Same(over.pixels,
                     Render({"Opacity=50", "Wood Alpha=128", "Source Alpha=1"}, Opaque).pixels));
    gGenerator = false;
    const Rendered effect = Render(settings, Opaque);
    EXPECT_TRUE(effect.sourceAlphaDefault);
    EXPECT_FALSE(Same(over.pixels, effect.pixels));
}

// Without the source's alpha a half-clear texture merges with itself:
// about a quarter, over a clear source.
TEST_F(TextureEffectFrame, OwnAlphaMergesWithItself) {
    const Rendered r = Render({"Source Alpha=0", "Wood Alpha=128", "Grain Alpha=128"}, Clear);
    const double full = kEngineChannelMax;
    const double a = double(EngineChannel(128.0f / 255.0f * float(full)));
    const double merged = ZKT_IS_16BIT ? a * a / 32768 : (a + 1) * a / 256;
    for (const EnginePixel& p : r.pixels)
        EXPECT_NEAR(merged, p.alpha, 1 + full / 255);
}

// Items 21 to 26 of the menu blend as the boosts they name.
TEST_F(TextureEffectFrame, BoostItemsBlendAsTheirNames) {
    const PixelApplyMode named[] = {
        ePixelApplyBoostExponential1,       ePixelApplyBoostExponential2,
        ePixelApplyBoostEqualPowerPositive, ePixelApplyBoostEqualPowerNegative,
        ePixelApplyBoostEqualPowerBias1,    ePixelApply5050Mix};
    std::vector<EnginePixel> source(size_t(kW) * kH);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x)
            source[size_t(y) * kW + x] = Opaque(x, y);
    PixWorld s(kW, kH, kW * SInt32(sizeof(EnginePixel)), source.data());
    // Opaque texture over an opaque source: the texture itself.
    const Rendered plain = Render({}, Opaque);
    for (int item = 21; item <= 26; ++item) {
        SCOPED_TRACE(item);
        std::vector<EnginePixel> expected = plain.pixels;
        PixWorld t(kW, kH, kW * SInt32(sizeof(EnginePixel)), expected.data());
        PixMapApply apply(s, t, named[item - 21], kBlendWeightFull, kBlendWeightFull);
        ASSERT_TRUE(apply.Apply(false));
        const Rendered got = Render({"Apply Mode=" + std::to_string(item + 1)}, Opaque);
        EXPECT_TRUE(Same(expected, got.pixels));
        EXPECT_FALSE(Same(plain.pixels, got.pixels));
    }
}

} // namespace
