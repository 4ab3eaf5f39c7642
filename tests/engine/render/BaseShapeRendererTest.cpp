#include "render/BaseShapeRenderer.h"

#include "StoredKeyFrame.h"
#include "TestHost.h"

#include <gtest/gtest.h>

using namespace zkt;

namespace {

class ShapeProbe : public BaseShapeRenderer {
public:
    using BaseShapeRenderer::BaseShapeRenderer;
    using BaseShapeRenderer::CalcCropRect;
    using BaseShapeRenderer::ExtractCommonZSpaceLayerData;
    using BaseShapeRenderer::HasLight;
    using BaseShapeRenderer::IsDistorted;
};

struct Shape {
    TestHost host;
    StoredKeyFrame key;
    PixWorld dest{16, 16};
    ShapeProbe shape{&host, key, Matrix4(&host), dest};
    void Set(uint32_t id, float v) { key.fValues[id] = ParameterValue(v); }
    void SetOption(uint32_t id, uint32_t v) { key.fValues[id] = ParameterValue(v); }
};

void ExpectCorners(const Vector2* poly, const float (&xy)[4][2], const char* what) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(xy[i][0], poly[i].x) << what << " corner " << i;
        EXPECT_FLOAT_EQ(xy[i][1], poly[i].y) << what << " corner " << i;
    }
}

} // namespace

TEST(BaseMatrixRenderer, LayerCentredInTheFrame) {
    Shape s;
    Vector2 poly[4];
    s.shape.SetPolyToFrame(poly, ShortRect(720, 486), ShortRect(360, 243), false, false);
    ExpectCorners(poly, {{180, 121.5f}, {540, 121.5f}, {540, 364.5f}, {180, 364.5f}}, "frame");
    s.host.fFieldRendering = true;
    s.shape.SetPolyToFrame(poly, ShortRect(720, 486), ShortRect(360, 243), false, false);
    ExpectCorners(poly, {{180, 243}, {540, 243}, {540, 729}, {180, 729}}, "fields");
}

TEST(BaseMatrixRenderer, CropInWholePixelsOrExactly) {
    Shape s;
    s.Set(24, 0.1f); // left
    s.Set(26, 0.1f); // right
    s.Set(25, 0.5f); // top
    Vector2 poly[4];
    s.shape.SetPolyToFrame(poly, ShortRect(101, 51), ShortRect(101, 51), true, false);
    ExpectCorners(poly, {{10, 25}, {91, 25}, {91, 51}, {10, 51}}, "whole");
    s.shape.SetPolyToFrame(poly, ShortRect(101, 51), ShortRect(101, 51), true, true);
    ExpectCorners(poly, {{10.1f, 25.5f}, {90.9f, 25.5f}, {90.9f, 51}, {10.1f, 51}}, "exact");
    // Without crop the fractions are not read.
    s.shape.SetPolyToFrame(poly, ShortRect(101, 51), ShortRect(101, 51), false, true);
    ExpectCorners(poly, {{0, 0}, {101, 0}, {101, 51}, {0, 51}}, "uncropped");

    ShortRect whole =
        s.shape.CalcCropRect(ShortRect(SInt16(0), SInt16(0), SInt16(51), SInt16(101)));
    EXPECT_EQ(ShortRect(SInt16(25), SInt16(10), SInt16(51), SInt16(91)), whole);
    FloatRect exact;
    s.shape.CalcCropRect(ShortRect(SInt16(0), SInt16(0), SInt16(51), SInt16(101)), exact);
    EXPECT_FLOAT_EQ(10.1f, exact.left);
    EXPECT_FLOAT_EQ(90.9f, exact.right);
    EXPECT_FLOAT_EQ(25.5f, exact.top);
    EXPECT_FLOAT_EQ(51.0f, exact.bottom);
}

TEST(BaseMatrixRenderer, CropSourceAndFaceFlips) {
    // Corners W, X, Y, Z of the source (top 0, left 0, bottom 100, right 200).
    const float w[2] = {0, 0}, x[2] = {200, 0}, y[2] = {200, 100}, z[2] = {0, 100};
    const struct {
        SInt32 flip;
        const float* order[4];
    } cases[] = {
        {0, {w, x, y, z}}, {1, {x, w, z, y}}, {2, {z, y, x, w}}, {3, {y, z, w, x}},
        {4, {z, w, x, y}}, {5, {x, y, z, w}}, {9, {w, x, y, z}},
    };
    Shape s;
    for (const auto& c : cases) {
        Vector2 poly[4];
        s.shape.CropSource(ShortRect(200, 100), poly, FaceFlip(c.flip));
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(c.order[i][0], poly[i].x) << "flip " << c.flip << " corner " << i;
            EXPECT_EQ(c.order[i][1], poly[i].y) << "flip " << c.flip << " corner " << i;
        }
    }
    // Crop without truncation, from the source's own corner.
    s.Set(24, 0.25f);
    s.Set(26, 0.25f);
    s.Set(25, 0.5f);
    s.Set(27, 0.125f);
    Vector2 poly[4];
    s.shape.CropSource(ShortRect(SInt16(10), SInt16(10), SInt16(110), SInt16(210)), poly,
                       eFaceFlipNone);
    ExpectCorners(poly, {{60, 60}, {160, 60}, {160, 97.5f}, {60, 97.5f}}, "cropped");
}

TEST(BaseShapeRenderer, LightLeavesTheLayerOnlyAtPlainAmbient) {
    const struct {
        float ambient, diffuse, specular;
        UInt8 lit;
        int reads;
    } cases[] = {
        {100, 0, 0, 0, 3},
        {100, 0, 0.01f, 1, 3},
        {100, 5, 0, 1, 2},
        {99, 0, 0, 1, 1}, // the others are not read
    };
    for (const auto& c : cases) {
        Shape s;
        s.Set(53, c.ambient);
        s.Set(54, c.diffuse);
        s.Set(55, c.specular);
        EXPECT_EQ(c.lit, s.shape.HasLight()) << c.ambient << " " << c.diffuse << " " << c.specular;
        EXPECT_EQ(c.reads, s.key.fReads);
    }
}

TEST(BaseShapeRenderer, DistortedUnlessAWholePixelShift) {
    const Vector2 from[4] = {{2, 3}, {12, 3}, {12, 8}, {2, 8}};
    const struct {
        Vector2 from[4], to[4];
        UInt8 distorted;
        const char* what;
    } cases[] = {
        {{from[0], from[1], from[2], from[3]}, {from[0], from[1], from[2], from[3]}, 0, "same"},
        {{from[0], from[1], from[2], from[3]}, {{7, -1}, {17, -1}, {17, 4}, {7, 4}}, 0, "moved"},
        {{from[0], from[1], from[2], from[3]},
         {{7.5f, -1}, {17.5f, -1}, {17.5f, 4}, {7.5f, 4}},
         1,
         "half a pixel"},
        {{from[0], from[1], from[2], from[3]}, {{2, 3}, {13, 3}, {13, 8}, {2, 8}}, 1, "wider"},
        {{from[0], from[1], from[2], from[3]}, {{2, 3}, {12, 3}, {12, 9}, {2, 9}}, 1, "taller"},
        {{{2, 3}, {12, 4}, {12, 8}, {2, 8}}, {{2, 3}, {12, 4}, {12, 8}, {2, 8}}, 1, "sloped top"},
        {{{2, 3}, {12, 3}, {12, 8}, {3, 8}}, {{2, 3}, {12, 3}, {12, 8}, {3, 8}}, 1, "sloped left"},
        {{{2.5f, 3}, {12.5f, 3}, {12.5f, 8}, {2.5f, 8}},
         {{2.5f, 3}, {12.5f, 3}, {12.5f, 8}, {2.5f, 8}},
         1,
         "fractional source"},
    };
    Shape s;
    for (const auto& c : cases)
        EXPECT_EQ(c.distorted, s.shape.IsDistorted(c.from, c.to)) << c.what;
}

TEST(BaseShapeRenderer, ZSpaceRecordOfALayer) {
    const struct {
        float opacity;
        SInt32 expected;
    } opacities[] = {{100, 256}, {50, 128}, {1, 2}, {0.3f, 0}};
    for (const auto& o : opacities) {
        Shape s;
        s.Set(3, o.opacity);
        ZSpaceLayerData layer;
        layer.fCastsShadows = 7; // untouched when the layer is invisible
        s.shape.ExtractCommonZSpaceLayerData(&layer);
        EXPECT_EQ(o.expected, layer.fOpacity) << o.opacity;
        // Scale 0 in the keyframe: nothing after the opacity.
        EXPECT_EQ(7, layer.fCastsShadows);
    }

    Shape s;
    s.Set(3, 100);
    s.Set(1, 100);
    s.Set(2, 50);
    s.SetOption(2105, 1); // casts
    s.SetOption(2097, 1); // receives
    s.Set(713, 37.5f);    // "Ambient Light"
    // Light 1 follows the layer, 2 is on, 3 is off and does not reach.
    s.SetOption(2127, 0);
    s.SetOption(2128, 1);
    s.SetOption(2129, 2);
    s.SetOption(2124, 1);
    s.SetOption(2125, 1);
    s.SetOption(2126, 0);
    s.SetOption(2122, 3);  // Multiply
    s.SetOption(2123, 21); // a boost position of the menu
    s.Set(703, 50);
    s.Set(704, 0.005f); // below a hundredth: none
    s.Set(705, 20);
    ZSpaceLayerData layer;
    layer.fShadowOnly = 1;
    layer.fIsLit = 1;
    layer.lightApply[0].lightIntensity = 0.5f;
    layer.lightApply[1].lightIntensity = 0.0f;
    layer.lightApply[1].specularIntensity = 0.0f; // reaches, but the light gives nothing
    layer.lightApply[2].lightIntensity = 0.7f;
    layer.lightApply[2].specularIntensity = 0.2f;
    layer.fCompositeData.fBehindAmount = 9;
    s.shape.ExtractCommonZSpaceLayerData(&layer);

    EXPECT_EQ(256, layer.fOpacity);
    EXPECT_EQ(1, layer.fCastsShadows);
    EXPECT_EQ(1, layer.fReceivesShadows);
    EXPECT_EQ(0, layer.fShadowOnly);
    EXPECT_EQ(1, layer.fIsLit);
    EXPECT_EQ(37.5f, layer.lightApply[0].ambient);
    EXPECT_EQ(1, layer.lightApply[0].flag);
    EXPECT_EQ(1, layer.lightApply[1].flag);
    EXPECT_EQ(0, layer.lightApply[2].flag);
    EXPECT_EQ(0.5f, layer.lightApply[0].lightIntensity);
    EXPECT_EQ(0.0f, layer.lightApply[2].lightIntensity);
    EXPECT_EQ(0.0f, layer.lightApply[2].specularIntensity);
    EXPECT_EQ(1, layer.lightCount);

    const LayeredCompositeDataBlock& b = layer.fCompositeData;
    EXPECT_EQ(256.0f, b.fLayerOpacity); // full, whatever parameter 3 says
    EXPECT_EQ(0.0f, b.fBehindAmount);
    EXPECT_EQ(eCompositeAlpha, b.fAlphaSource);
    EXPECT_EQ(256u, b.fCompositeData.fRedMix);
    EXPECT_EQ(256u, b.fCompositeData.fBlueMix);
    EXPECT_EQ(ePixelApplyMultiply, b.fCompositeData.fMixApplyMode);
    EXPECT_EQ(ePixelApplyBoostExponential1, b.fCompositeData.fMixToApplyMode);
    EXPECT_EQ(128u, b.fCompositeData.fApplyMix);
    EXPECT_EQ(0.0f, b.fCompositeData.fGreenBrightness);
    EXPECT_EQ(20.0f, b.fCompositeData.fBlueContrast);
    EXPECT_TRUE(b.fCompositeData.fIsVKFComposite);
}

TEST(BaseShapeRenderer, ZSpaceShadowModesAndLightsTable) {
    // Per light mode: the shadow flag for a layer that receives shadows and
    // one that does not; other modes keep what was there (here 5).
    const struct {
        uint32_t mode;
        UInt8 receiving, notReceiving;
    } cases[] = {{0, 1, 0}, {1, 1, 1}, {2, 0, 0}, {3, 5, 5}};
    for (const auto& c : cases) {
        for (uint32_t receives = 0; receives < 2; ++receives) {
            Shape s;
            s.Set(3, 100);
            s.Set(1, 100);
            s.Set(2, 100);
            s.SetOption(2097, receives);
            s.SetOption(2127, c.mode);
            ZSpaceLayerData layer;
            layer.lightApply[0].flag = 5;
            layer.lightApply[0].specularIntensity = 1.0f;
            s.shape.ExtractCommonZSpaceLayerData(&layer);
            EXPECT_EQ(receives ? c.receiving : c.notReceiving, layer.lightApply[0].flag)
                << "mode " << c.mode << " receives " << receives;
            // The light does not reach the layer: its values are cleared.
            EXPECT_EQ(0.0f, layer.lightApply[0].specularIntensity);
            EXPECT_EQ(0, layer.fIsLit);
        }
    }
}

TEST(BaseShapeRenderer, FrameCompositedWithinBothBoxes) {
    Shape s;
    PixWorld dest(6, 3), frame(4, 5);
    const SInt32 full = kEngineChannelMax;
    for (SInt32 y = 0; y < 3; ++y)
        for (SInt32 x = 0; x < 6; ++x)
            dest.Line(y)[x] = EnginePixel(full, full, full, full);
    for (SInt32 y = 0; y < 5; ++y)
        for (SInt32 x = 0; x < 4; ++x)
            frame.Line(y)[x] = EnginePixel(full, full, 0, 0);
    ShapeProbe shape(&s.host, s.key, Matrix4(&s.host), dest);
    shape.CompositeFrame(frame, nullptr);
    const int step = full / 255 + 1;
    for (SInt32 y = 0; y < 3; ++y)
        for (SInt32 x = 0; x < 6; ++x) {
            EXPECT_EQ(full, dest.Line(y)[x].red);
            EXPECT_NEAR(x < 4 ? 0 : full, dest.Line(y)[x].green, step) << y << "," << x;
        }
}
