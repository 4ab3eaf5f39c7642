#include "PixelGrids.h"
#include "StoredKeyFrame.h"
#include "TestHost.h"
#include "foundation/Plane.h"
#include "image/FlatLight.h"

#include <gtest/gtest.h>

using namespace zkt;
using namespace pixtest;

namespace {

TEST(FlatLight, SwitchesAndAmbientScaling) {
    const Pix32 white(255, 255, 255, 255);
    struct Case {
        float ambient, diffuse, specular;
        bool lit;
        Argb after; // (kFull, 200, 100, 0) lit at any position
    };
    const int c200 = 200, c100 = 100;
    const Case cases[] = {
        {100, 0, 0, false, {kFull, c200, c100, 0}},
        // 50 % is 128: channels times 128 >> 8.
        {50, 0, 0, true, {kFull, 100, 50, 0}},
        // 150 % is 384, capped at full.
        {150, 0, 0, true, {kFull, std::min(kFull, 300), 150, 0}},
        // Diffuse without a surface plane leaves the pixel.
        {100, 40, 0, true, {kFull, c200, c100, 0}},
    };
    for (const Case& c : cases) {
        FlatLight light(nullptr);
        light.SetUpAmounts(c.ambient, c.diffuse, c.specular, 10, white);
        EXPECT_EQ(c.lit, light.AnySwitchSet()) << c.ambient;
        EnginePixel p(Channel(kFull), 200, 100, 0);
        light.LightPixel(&p, 3.0f, 4.0f);
        EXPECT_EQ(c.after, Channels(p)) << c.ambient;
        EnginePixel q(Channel(kFull), 200, 100, 0);
        light.LightPixel(&q, 3.0f, 1.0f, 4.0f, 1.0f);
        EXPECT_EQ(c.after, Channels(q)) << c.ambient;
        const FlatLight copy(light);
        EXPECT_EQ(c.lit, copy.AnySwitchSet());
    }
}

} // namespace

namespace {

// The channel value c of the 8-bit arithmetic's additive term a at this
// build's scale.
int Added(int c, int a) {
    return std::min(kFull, c + a * (kFull == 255 ? 1 : 128));
}

// A surface facing z, lit at the scene point (0, 0, 0).
struct Lit {
    Plane plane;
    FlatLight light;
    explicit Lit(Host* host) : light(host) { plane.normal = Vector3(0, 0, 1); }
    int Red(const Vector3& from, int red = 200) {
        light.SetGeometry(nullptr, &plane, from, Vector3(0, 0, -100), 0, 0);
        EnginePixel p(Channel(kFull), Channel(red), 0, 0);
        light.LightPixelAtPoint(&p, 0, 0);
        EXPECT_EQ(kFull, p.alpha);
        return p.red;
    }
};

} // namespace

TEST(FlatLight, DiffuseFollowsTheAngleFromEitherSide) {
    const Pix32 white(255, 255, 255, 255);
    Lit lit(nullptr);
    lit.light.SetUpAmounts(0, 100, 0, 10, white);
    EXPECT_EQ(200, lit.Red(Vector3(0, 0, -100)));
    EXPECT_EQ(200, lit.Red(Vector3(0, 0, 100))); // from behind
    // 45 degrees: trunc(0.7071 x 256) = 181.
    EXPECT_EQ((200 * 181) >> 8, lit.Red(Vector3(100, 0, -100)));
    lit.light.SetUpAmounts(0, 50, 0, 10, white);
    EXPECT_EQ(100, lit.Red(Vector3(0, 0, -100)));
    // A coloured light scales by its channel: (c x (A + d x 128)) >> 16.
    lit.light.SetUpAmounts(0, 100, 0, 10, Pix32(255, 128, 255, 255));
    EXPECT_EQ((200 * 256 * 128) >> 16, lit.Red(Vector3(0, 0, -100)));
}

TEST(FlatLight, FieldsDoubleTheVerticalDistance) {
    TestHost host;
    host.fFieldRendering = true;
    Lit lit(&host);
    lit.light.SetUpAmounts(0, 100, 0, 10, Pix32(255, 255, 255, 255));
    // (0, 100, 50) from (0, 50, 50): cos = 50 / 111.8, d = 114.
    EXPECT_EQ((200 * 114) >> 8, lit.Red(Vector3(0, -50, -50)));
}

TEST(FlatLight, SpecularAddsToAWhiteLightAtFullAmbient) {
    StoredKeyFrame key;
    key.fValues = {
        {53, 100.0f}, {54, 0.0f}, {55, 50.0f}, {57, 10.0f}, {56, Pix32(255, 255, 255, 255)}};
    Lit lit(nullptr);
    lit.light.SetUp(key);
    EXPECT_EQ(65536, lit.light.SpecularLookup(1.0f));
    EXPECT_EQ(0, lit.light.SpecularLookup(0.0f));
    // Light and eye straight above: the table's last entry, times 128 / 256.
    EXPECT_EQ(Added(100, 128), lit.Red(Vector3(0, 0, -100), 100));
    EXPECT_EQ(kFull, lit.Red(Vector3(0, 0, -100), kFull - 10));

    // Copies own their tables: the copy still reads after the first is gone.
    auto* first = new FlatLight(lit.light);
    FlatLight second(nullptr);
    second = *first;
    delete first;
    EXPECT_EQ(65536, second.SpecularLookup(-1.0f));
}

TEST(CubeLight, FacesPlaceThePositionOnTheBox) {
    StoredKeyFrame key;
    key.fValues = {{53, 100.0f}, {50, 0.5f}, {51, 0.25f}, {52, 2.0f}};
    const ShortRect picture(10, 6), frame(0, 0, 10, 20); // 20 x 10 frame
    const struct {
        SInt16 face;
        Vector3 want; // of (v 4, h 3) on a 20 x 10 face, depth 7
    } cases[] = {{1, {3, 4, 0}},  {2, {17, 4, 7}}, {3, {0, 4, 17}}, {4, {3, 0, 4}},
                 {5, {20, 4, 3}}, {6, {3, 10, 4}}, {7, {0, 0, 0}}};
    for (const auto& c : cases) {
        const CubeLight light(nullptr, nullptr, nullptr, picture, frame, key, 7.0f, c.face);
        const Vector3 p = light.Convert3D(4, 3);
        EXPECT_EQ(c.want.x, p.x) << c.face;
        EXPECT_EQ(c.want.y, p.y) << c.face;
        EXPECT_EQ(c.want.z, p.z) << c.face;
        // The picture is centred in the frame; the light sits in its units.
        EXPECT_EQ(2.0f, light.GetTopOffset());
        EXPECT_EQ(5.0f, light.GetLeftOffset());
        EXPECT_EQ(5.0f, light.GetLightPosition().x);
        EXPECT_EQ(1.5f, light.GetLightPosition().y);
        EXPECT_EQ(-20.0f, light.GetLightPosition().z);
    }
}
