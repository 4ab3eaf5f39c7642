// The relief frame through the entry frame and the host library, on test
// effects drawing the rock and the source's own relief: a generator never
// shows the source (Bump Map has no generator test), the vertical offset
// and image position reach the surface negated, and only a checked-out
// image layer's position is turned round.
#include "generators/common/BumpTextureFrame.h"

#include "EffectInstance.h"
#include "ParamSettings.h"
#include "PluginEntry.h"
#include "SettledFrame.h"
#include "image/PixWorld.h"
#include "params/KeyFrame.h"
#include "render/procedural/BumpMap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <vector>

using namespace zkt;

namespace {

using namespace effectframe;
using namespace effectframe::bumprows;

bool gGenerator = false;
bool gImageSurface = false;
// The key frame's positions as the surface read them.
float gOffsetY = 0, gPositionY = 0;
// The image layer's set-up throws; the render's status.
// (only the render's own check-out: the host fills the layer
// parameters of every call as well).
bool gFailingImage = false, gRendering = false;
SInt32 gStatus = 0;

const LockRule kRules[] = {{kScaleLockID, BumpMap::kScaleY}};

std::vector<AEParamInfo> Rows() {
    std::vector<AEParamInfo> rows = HeadRows("Test Relief");
    rows.push_back(Row(kControlGroupID, "Control"));
    AppendOffset(rows);
    AppendScales(rows);
    rows.push_back(Row(BumpMap::kResolution, "Resolution"));
    AppendLighting(rows, true, false);
    AppendImageAndApply(rows, "Lock to Scale X");
    return rows;
}

const BumpTextureIdentity& Identity(bool image) {
    static const std::vector<AEParamInfo> rows = Rows();
    static const BumpTextureIdentity rock{"ZKT Test Rock",
                                          rows.data(),
                                          SInt16(rows.size()),
                                          1,
                                          5205,
                                          BumpTextureIdentity::kRock,
                                          kRules,
                                          1,
                                          true,
                                          true,
                                          2.56f,
                                          3};
    static const BumpTextureIdentity map{"ZKT Test Map",
                                         rows.data(),
                                         SInt16(rows.size()),
                                         1,
                                         5203,
                                         BumpTextureIdentity::kImage,
                                         kRules,
                                         1,
                                         false,
                                         false,
                                         2.56f,
                                         3};
    return image ? map : rock;
}

class TestRelief : public BumpTextureEffect {
public:
    TestRelief() : BumpTextureEffect(Identity(gImageSurface)) {}
    bool IsGeneratorType() override { return gGenerator; }
    SInt32 Render(PixWorld& source, PixWorld& destination) override {
        gRendering = true;
        const SInt32 result = gStatus = BumpTextureEffect::Render(source, destination);
        gRendering = false;
        gOffsetY = GetKeyFrame().GetParam(BumpMap::kOffsetY);
        gPositionY = GetKeyFrame().GetParam(BumpMap::kImagePositionY);
        return result;
    }
};

FilterShell* NewTestRelief() {
    return new (std::nothrow) TestRelief;
}

PF_Err Entry(int32_t cmd, PF_InData* in, PF_OutData* out, PF_ParamDef* params[],
             PF_LayerDef* output, void* extra) {
    const PluginCall call{cmd, in, out, params, output, extra};
    return RunPluginCall(call, NewTestRelief, gImageSurface ? 4345 : 4344, nullptr);
}

constexpr int32_t kW = 12, kH = 8;
constexpr bool kDeep = ZKT_IS_16BIT;

EnginePixel Opaque(int32_t x, int32_t y) {
    return EnginePixel(Pix32(255, UInt8(20 * x), UInt8(30 * y), 200));
}
EnginePixel OtherOpaque(int32_t x, int32_t y) {
    return EnginePixel(Pix32(255, UInt8(250 - 9 * y), 40, UInt8(7 * x)));
}

struct Rendered {
    std::vector<EnginePixel> pixels;
    bool sourceAlphaDefault = false;
};

PF_LayerDef Layer(std::vector<EnginePixel>& pixels) {
    PF_LayerDef layer = {};
    layer.width = kW;
    layer.height = kH;
    layer.rowbytes = kW * SInt32(sizeof(EnginePixel));
    layer.data = pixels.data();
    if (kDeep)
        layer.world_flags = PF_WorldFlag_DEEP;
    return layer;
}

std::vector<EnginePixel> Frame(EnginePixel (*colour)(int32_t, int32_t)) {
    std::vector<EnginePixel> pixels(size_t(kW) * kH);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x)
            pixels[size_t(y) * kW + x] = colour(x, y);
    return pixels;
}

Rendered Render(const std::vector<std::string>& settings, EnginePixel (*source)(int32_t, int32_t),
                bool withImage = false) {
    using namespace zkthost;
    std::vector<EnginePixel> in = Frame(source), image = Frame(OtherOpaque);
    PF_LayerDef layer = Layer(in), imageLayer = Layer(image);
    HostOptions options;
    options.width = kW;
    options.height = kH;
    options.deep = kDeep;
    Rendered r;
    std::vector<EnginePixel> out(in.size());
    PF_LayerDef output = Layer(out);
    EffectInstance instance(Entry, options);
    instance.SetLayerSource(0, [&layer](int32_t, bool) { return &layer; });
    EXPECT_EQ(0, instance.Send(PF_Cmd_GLOBAL_SETUP));
    EXPECT_EQ(0, instance.Send(PF_Cmd_PARAMS_SETUP));
    const int32_t imageIndex = FindParam(instance.Params(), "Image Layer", true);
    const int32_t sourceAlpha = FindParam(instance.Params(), "Source Alpha", false);
    EXPECT_GT(imageIndex, 0);
    EXPECT_GT(sourceAlpha, 0);
    r.sourceAlphaDefault = instance.Params().Definition(sourceAlpha).u.bd.dephault != 0;
    if (withImage)
        instance.SetLayerSource(imageIndex, [&imageLayer](int32_t, bool) { return &imageLayer; });
    if (gFailingImage)
        instance.SetLayerSource(imageIndex, [](int32_t, bool) -> PF_LayerDef* {
            if (gRendering)
                throw std::bad_alloc();
            return nullptr;
        });
    const PF_Err status = RenderSettledFrame(instance, settings, output);
    if (!gFailingImage) {
        EXPECT_EQ(0, status);
    }
    r.pixels = out;
    return r;
}

bool Same(const std::vector<EnginePixel>& a, const std::vector<EnginePixel>& b) {
    return std::memcmp(a.data(), b.data(), a.size() * sizeof(EnginePixel)) == 0;
}

class BumpTextureFrame : public ::testing::Test {
protected:
    void TearDown() override {
        gGenerator = false;
        gImageSurface = false;
        gFailingImage = false;
    }
};

// As a generator: no working world at half opacity, no apply, no source
// alpha; the source's pixels never show.
TEST_F(BumpTextureFrame, AGeneratorNeverShowsTheSource) {
    gGenerator = true;
    const std::vector<std::string> settings = {"Opacity=50", "Apply Mode=Multiply",
                                               "Source Alpha=1", "Resolution=64"};
    const Rendered over = Render(settings, Opaque);
    EXPECT_FALSE(over.sourceAlphaDefault);
    EXPECT_TRUE(Same(over.pixels, Render(settings, OtherOpaque).pixels));
    // Opacity 0 draws the surface, then clears its alpha.
    const Rendered clear = Render({"Opacity=0", "Resolution=64"}, Opaque);
    for (const EnginePixel& p : clear.pixels)
        EXPECT_EQ(0, p.alpha);
    EXPECT_FALSE(Same(clear.pixels, Frame(Opaque)));
    gGenerator = false;
    const Rendered effect = Render(settings, Opaque);
    EXPECT_TRUE(effect.sourceAlphaDefault);
    EXPECT_FALSE(Same(over.pixels, effect.pixels));
}

// The source's own relief has no generator test: run as a generator, over
// the clear image the shell hands it, it still takes the source's alpha and
// makes a working world at half opacity.
TEST_F(BumpTextureFrame, TheImageSurfaceHasNoGeneratorTest) {
    gImageSurface = true;
    gGenerator = true;
    const Rendered merged = Render({}, Opaque);
    EXPECT_TRUE(merged.sourceAlphaDefault);
    for (const EnginePixel& p : merged.pixels)
        EXPECT_EQ(0, p.alpha);
    bool shown = false;
    for (const EnginePixel& p : Render({"Source Alpha=0"}, Opaque).pixels)
        shown |= p.alpha != 0;
    EXPECT_TRUE(shown);
}

TEST_F(BumpTextureFrame, VerticalPositionsReachTheSurfaceNegated) {
    Render({"Resolution=64"}, Opaque);
    EXPECT_FLOAT_EQ(-0.5f, gOffsetY);
    EXPECT_FLOAT_EQ(0.5f, gPositionY);
    const Rendered image = Render({"Resolution=64"}, Opaque, true);
    EXPECT_FLOAT_EQ(-0.5f, gOffsetY);
    EXPECT_FLOAT_EQ(-0.5f, gPositionY);
    EXPECT_FALSE(Same(image.pixels, Render({"Resolution=64"}, Opaque).pixels));
}

// An image layer whose set-up throws: the render answers 512 and leaves
// the destination as the host gave it.
TEST_F(BumpTextureFrame, AFailingImageLayerDrawsNothing) {
    gFailingImage = true;
    gStatus = 0;
    const Rendered r = Render({"Resolution=64"}, Opaque);
    EXPECT_EQ(512, gStatus);
    EXPECT_TRUE(Same(r.pixels, std::vector<EnginePixel>(r.pixels.size())));
}

} // namespace
