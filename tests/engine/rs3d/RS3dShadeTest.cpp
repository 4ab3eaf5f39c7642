// Lights, colours, materials, screen text, the checker and the unit quad
// in real off-screen OpenGL renders.
#include "rs3d/RS3dMaterial.h"
#include "rs3d/RS3dPixWorld.h"
#include "rs3d/RenderSystem3d.h"

#include "platform/XGWorld.h"

#include "RS3dTestSupport.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>

ZKT_BEGIN_NAMESPACE

class RS3dShadeTestAccess {
public:
    // Gives the test the number of the display list DrawQuad uses, so that it can replace the
    // list's contents.
    static UInt32 QuadList() { return RenderSystem3d::QuadList(); }
};

ZKT_END_NAMESPACE

using namespace zkt;

namespace {

using rs3dtest::Bytes;
using rs3dtest::FakeApp;
using rs3dtest::StoredBytes;

class RS3dShadeTest : public ::testing::Test {
protected:
    void SetUp() override { RenderSystem3d::Initialize(3, &fApp); }
    // Ends the off-screen renders a failed ASSERT may have left open before the system is cleared.
    void TearDown() override {
        while (RenderSystem3d::RenderingOffScreen())
            RenderSystem3d::End(true);
        RenderSystem3d::Clear();
    }
    // The buffer has four entries because OpenGL writes as many values as the queried state has,
    // and the current colour has four.
    static std::array<float, 4> Floats(GLenum name) {
        std::array<float, 4> v{};
        glGetFloatv(name, v.data());
        return v;
    }
    // Returns the first value, but queries into four, so that a state with several values does not
    // write past the end.
    static int Int(GLenum name) {
        GLint v[4] = {};
        glGetIntegerv(name, v);
        return v[0];
    }
    FakeApp fApp;
};

// The diffuse colour is multiplied by its intensity, 1.0 * 0.5 = 0.5 and 0.25 * 0.5 = 0.125, while
// the light's alpha is set to 1 whatever the colour's own alpha, here 0.2.
TEST_F(RS3dShadeTest, LightsSetTheirCone) {
    XGWorld world(4, 4);
    RenderSystem3d::Begin(world, false, true);
    RS3dLightParam spot;
    spot.fSpot = true;
    spot.fSpotCutoff = 70.0f;
    spot.fSpotExponent = 3.0f;
    spot.fLight = RenderSystem3d::fLight1;
    spot.fDiffuseColor = col4f(1.0f, 0.5f, 0.25f, 0.2f);
    spot.fDiffuseIntensity = 0.5f;
    RenderSystem3d::ApplyLight(spot);
    float v[4] = {};
    glGetLightfv(GL_LIGHT1, GL_SPOT_CUTOFF, v);
    EXPECT_EQ(70.0f, v[0]);
    glGetLightfv(GL_LIGHT1, GL_SPOT_EXPONENT, v);
    EXPECT_EQ(3.0f, v[0]);
    glGetLightfv(GL_LIGHT1, GL_DIFFUSE, v);
    EXPECT_FLOAT_EQ(0.5f, v[0]);
    EXPECT_FLOAT_EQ(0.125f, v[2]);
    EXPECT_FLOAT_EQ(1.0f, v[3]);

    RS3dLightParam wide;
    // This light is not marked as a spot, so its cutoff of 30 must be ignored. 180 is OpenGL's
    // value for a light that shines in all directions.
    wide.fSpotCutoff = 30.0f;
    wide.fLight = RenderSystem3d::fLight2;
    RenderSystem3d::ApplyLight(wide);
    glGetLightfv(GL_LIGHT2, GL_SPOT_CUTOFF, v);
    EXPECT_EQ(180.0f, v[0]);
    RenderSystem3d::End(true);
}

TEST_F(RS3dShadeTest, ColoursLightingAndState) {
    XGWorld world(4, 4);
    RenderSystem3d::Begin(world, false, true);
    // The channels are 16 bits wide and are divided by 65535, so 32768 comes out just above one
    // half. An RGBColor has no alpha, and the colour becomes opaque.
    RGBColor c{65535, 0, 32768};
    RenderSystem3d::ApplyColor(c);
    const auto colour = Floats(GL_CURRENT_COLOR);
    EXPECT_FLOAT_EQ(1.0f, colour[0]);
    EXPECT_FLOAT_EQ(0.0f, colour[1]);
    EXPECT_NEAR(0.50001f, colour[2], 1e-5f);
    EXPECT_FLOAT_EQ(1.0f, colour[3]);

    // Inside a primitive the lighting stays as it is.
    glEnable(GL_LIGHTING);
    // OpenGL does not allow glEnable or glDisable between glBegin and glEnd. ApplyColor normally
    // turns lighting off, so inside an object it must set the colour and leave the lighting alone.
    RenderSystem3d::ObjectBegin(3);
    RenderSystem3d::ApplyColor(0.5f, 0.5f, 0.5f, 1.0f);
    RenderSystem3d::ObjectEnd();
    EXPECT_TRUE(RenderSystem3d::Enabled(RenderSystem3d::fLighting));
    RenderSystem3d::ApplyColor(0.5f, 0.5f, 0.5f, 1.0f);
    EXPECT_FALSE(RenderSystem3d::Enabled(RenderSystem3d::fLighting));

    GLint modes[2] = {};
    // Wire frame is not an OpenGL capability but a polygon mode, so Enable and Disable have to
    // translate it, for front and back faces alike.
    RenderSystem3d::Enable(RenderSystem3d::fWireFrame);
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(GL_LINE, modes[0]);
    EXPECT_EQ(GL_LINE, modes[1]);
    RenderSystem3d::Disable(RenderSystem3d::fWireFrame);
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(GL_FILL, modes[0]);
    EXPECT_EQ(GL_FILL, modes[1]);

    // The numbers are the render layer's own and not offsets from GL_CLEAR: 1 is GL_COPY, for
    // example. Values outside 0 .. 15, here 16 and -1, fall back to GL_COPY, which draws normally.
    const std::pair<int, GLenum> ops[] = {{0, GL_CLEAR}, {1, GL_COPY},         {5, GL_INVERT},
                                          {12, GL_XOR},  {15, GL_OR_INVERTED}, {16, GL_COPY},
                                          {-1, GL_COPY}, {3, GL_SET}};
    for (const auto& op : ops) {
        RenderSystem3d::LogicOp(op.first);
        EXPECT_EQ(int(op.second), Int(GL_LOGIC_OP_MODE)) << op.first;
    }
    RenderSystem3d::End(true);
}

// The same material goes through three lighting modes. Mode 0 turns lighting off and sets just the
// current colour, alpha included; 1 lights it without a highlight; 3 adds the specular colour and
// the shininess.
TEST_F(RS3dShadeTest, MaterialsSetFrontAndBack) {
    XGWorld world(4, 4);
    RenderSystem3d::Begin(world, false, true);
    RS3dMaterial m(col4f(0.2f, 0.4f, 0.6f, 0.5f), 0);
    RenderSystem3d::ApplyMaterial(m, false);
    EXPECT_FALSE(RenderSystem3d::Enabled(RenderSystem3d::fLighting));
    EXPECT_FLOAT_EQ(0.4f, Floats(GL_CURRENT_COLOR)[1]);
    EXPECT_FLOAT_EQ(0.5f, Floats(GL_CURRENT_COLOR)[3]);

    // Two-sided gives the back faces the same colour with an alpha of their own, 0.25 against 0.5
    // in front. The specular colour and shininess set here must read back as 0, because mode 1
    // does not use them.
    m.fLightingMode = 1;
    m.fTwoSided = true;
    m.fBackAlpha = 0.25f;
    m.fSpecularColor = col4f(1.0f, 1.0f, 1.0f, 1.0f);
    m.fShininess = 50;
    RenderSystem3d::ApplyMaterial(m, false);
    EXPECT_TRUE(RenderSystem3d::Enabled(RenderSystem3d::fLighting));
    float v[4] = {};
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, v);
    EXPECT_FLOAT_EQ(0.5f, v[3]);
    glGetMaterialfv(GL_BACK, GL_DIFFUSE, v);
    EXPECT_FLOAT_EQ(0.6f, v[2]);
    EXPECT_FLOAT_EQ(0.25f, v[3]);
    glGetMaterialfv(GL_FRONT, GL_SPECULAR, v);
    EXPECT_EQ(0.0f, v[0]);
    glGetMaterialfv(GL_FRONT, GL_SHININESS, v);
    EXPECT_EQ(0.0f, v[0]);

    m.fLightingMode = 3;
    // Without two sides the back takes the front's alpha, so fBackAlpha, still 0.25, must have no
    // effect.
    m.fTwoSided = false;
    RenderSystem3d::ApplyMaterial(m, false);
    glGetMaterialfv(GL_BACK, GL_DIFFUSE, v);
    EXPECT_FLOAT_EQ(0.5f, v[3]);
    glGetMaterialfv(GL_BACK, GL_SPECULAR, v);
    EXPECT_EQ(1.0f, v[0]);
    glGetMaterialfv(GL_BACK, GL_SHININESS, v);
    EXPECT_EQ(50.0f, v[0]);
    RenderSystem3d::End(true);
}

// A textured material is lit in white so that the texture keeps its own colours, while the
// material's alpha of 0.5 still applies. Setting fKeepMaterialColor brings the tint back, and
// diffuse red is then 0.2.
TEST_F(RS3dShadeTest, TexturedMaterialsAndKeepTexture) {
    XGWorld image(8, 8);
    XGWorld world(4, 4);
    RenderSystem3d::Begin(world, false, true);
    RS3dMaterial textured(col4f(0.2f, 0.4f, 0.6f, 0.5f), 1);
    textured.SetTextureData(image, RS3dTextureParam(1, 0, true), SH_DIFFUSE_TEXTURE);
    textured.fUseTextureInPreview = true;
    RenderSystem3d::ApplyMaterial(textured, false);
    // Read after ApplyMaterial, and asserted not to be 0, since the glIsEnabled calls below need a
    // real texture target.
    const GLenum target = GLenum(textured.fPreviewTexture->TextureParam().fTarget);
    ASSERT_NE(0u, target);
    EXPECT_TRUE(glIsEnabled(target));
    // The texture is not tinted; the current colour is the material's.
    float v[4] = {};
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, v);
    EXPECT_EQ(1.0f, v[0]);
    EXPECT_FLOAT_EQ(0.5f, v[3]);
    EXPECT_FLOAT_EQ(0.2f, Floats(GL_CURRENT_COLOR)[0]);

    // A material without a texture normally switches the last target off. The second argument
    // keeps it on, so geometry with its own plain material can still be drawn with the texture
    // already bound.
    const RS3dMaterial plain;
    RenderSystem3d::ApplyMaterial(plain, true);
    EXPECT_TRUE(glIsEnabled(target));
    RenderSystem3d::ApplyMaterial(plain, false);
    EXPECT_FALSE(glIsEnabled(target));

    textured.fPreviewTexture->TextureParam().fKeepMaterialColor = true;
    RenderSystem3d::ApplyMaterial(textured, false);
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, v);
    EXPECT_FLOAT_EQ(0.2f, v[0]);
    RenderSystem3d::End(true);
}

TEST_F(RS3dShadeTest, CheckerBackground) {
    XGWorld world(64, 64);
    RenderSystem3d::Begin(world, false, true);
    const Pix32 grey(255, 204, 204, 204), red(255, 255, 0, 0);
    // A 64-pixel frame repeats the checker 4 times: squares of 8 pixels.
    RenderSystem3d::DrawCheckerBackground(grey, red, ShortRect(0, 0, 64, 64));
    RenderSystem3d::End(true);
    // Stored alpha first.
    const Bytes greyBytes{255, 204, 204, 204}, redBytes{255, 255, 0, 0};
    // The render's top-left square takes the first colour.
    EXPECT_EQ(greyBytes, StoredBytes(world, 59, 4));
    EXPECT_EQ(redBytes, StoredBytes(world, 59, 12));
    EXPECT_EQ(redBytes, StoredBytes(world, 51, 4));
    EXPECT_EQ(greyBytes, StoredBytes(world, 51, 12));
    EXPECT_EQ(greyBytes, StoredBytes(world, 43, 20));
}

TEST_F(RS3dShadeTest, ViewBackgrounds) {
    rs3dtest::TestView view(32, 32);
    ASSERT_TRUE(RenderSystem3d::CreateRS3dBaseViewContext(&view));
    // Reads the view's pixel in OpenGL's own coordinates, with y counted from the bottom: (2, 29)
    // in a view 32 high is close to the top-left corner.
    auto pixel = [](int x, int y) {
        std::array<int, 3> rgb{};
        GLubyte p[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        rgb = {p[0], p[1], p[2]};
        return rgb;
    };
    const struct {
        UInt32 option;
        bool noBackground;
        std::array<int, 3> corner;
    } cases[] = {
        {0, false, {204, 204, 204}},
        {2, false, {0, 0, 0}}, // the user's colour, opaque black here
        {2, true, {187, 187, 187}},
    };
    for (const auto& c : cases) {
        fApp.options[0x03E7007F] = c.option;
        // Begin draws the background itself, so the pixels can be read straight after it and
        // before End. The second argument asks for none, and the view is then a plain 187 grey
        // even with the user's colour chosen.
        RenderSystem3d::Begin(view, c.noBackground);
        EXPECT_EQ(c.corner, pixel(2, 29)) << c.option << c.noBackground;
        if (c.option == 0) {
            // A 64 x 48 frame repeats it 4 x 3 times: squares 4 pixels wide.
            EXPECT_EQ((std::array<int, 3>{255, 255, 255}), pixel(6, 29));
            EXPECT_EQ((std::array<int, 3>{204, 204, 204}), pixel(10, 29));
        }
        RenderSystem3d::End(false);
    }
    RenderSystem3d::DestroyRS3dBaseViewContext(&view);
    RenderSystem3d::Initialize(3, &fApp);
}

// Draws white text with a shadow and counts the pixels of each colour, because exact positions
// would tie the test to one font.
TEST_F(RS3dShadeTest, ShadowedScreenText) {
    XGWorld world(48, 32);
    RenderSystem3d::Begin(world, false, true);
    RenderSystem3d::ClearScreenText();
    RenderSystem3d::OrthogonalProjection(true);
    RenderSystem3d::ApplyColor(1.0f, 1.0f, 1.0f, 1.0f);
    // Nothing to draw with yet.
    RenderSystem3d::DrawTextA("WW", p2f(4, 24), true, false);
    RenderSystem3d::InitScreenText();
    // The last character is above ASCII and negative where char is signed, so it must not be used
    // as an index as it stands.
    RenderSystem3d::DrawTextA("WW\xff", p2f(4, 24), true, true);
    // The shadow is drawn in another colour, so reading white here shows that DrawTextA puts the
    // caller's colour back.
    const auto kept = Floats(GL_CURRENT_COLOR);
    EXPECT_EQ(1.0f, kept[0]);
    EXPECT_EQ(1.0f, kept[2]);
    EXPECT_EQ(GL_ALWAYS, RenderSystem3d::GetVal(RenderSystem3d::fDepthFunc));
    RenderSystem3d::End(true);
    int white = 0, shadow = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x) {
            const Bytes b = StoredBytes(world, y, x);
            white += b[1] == 255 && b[2] == 255 && b[3] == 255;
            // Accepts 76 or 77 since 0.3 * 255 = 76.5 may be rounded either way. The equal
            // channels rule out coloured pixels.
            shadow += b[1] >= 76 && b[1] <= 77 && b[2] == b[1] && b[3] == b[1];
        }
    EXPECT_GT(white, 10);
    EXPECT_GT(shadow, 0);
}

// The first DrawQuad draws directly, the second compiles a display list as well, and from the
// third on the list is called. The test proves this by emptying the list, after which the third
// call must draw nothing.
TEST_F(RS3dShadeTest, TheQuadIsCalledFromItsListFromTheThirdCall) {
    XGWorld world(8, 8);
    RenderSystem3d::Begin(world, false, true);
    glMatrixMode(GL_PROJECTION);
    // With both matrices at the identity the quad lies directly in clip space and covers the
    // centre pixel that is read back.
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    RenderSystem3d::ApplyColor(1.0f, 0.0f, 0.0f, 1.0f);
    auto drawn = [&] {
        // Cleared before every draw, otherwise the red of the previous call would still be there
        // and the last check could not fail as it should.
        RenderSystem3d::ClearBuffer(RenderSystem3d::fColorBuffer);
        RenderSystem3d::DrawQuad();
        GLubyte p[4] = {};
        glReadPixels(4, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return p[0] == 255;
    };
    EXPECT_TRUE(drawn());
    EXPECT_TRUE(drawn());
    // The list compiled by the second call is all the third one draws.
    const UInt32 list = RS3dShadeTestAccess::QuadList();
    ASSERT_NE(0u, list);
    // Compiling under an existing number replaces the list, here with nothing, while the number
    // stays valid for DrawQuad.
    glNewList(list, GL_COMPILE);
    glEndList();
    EXPECT_FALSE(drawn());
    RenderSystem3d::End(true);
}

} // namespace
