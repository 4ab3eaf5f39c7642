// Element textures: the picture table, pictures of the running module
// (the test program's own), the glare-ring blend and the generated stripe.
#include "rs3d/LensFlareRS3dPixWorld.h"

#include "image/PixWorld.h"
#include "platform/ResourceImp.h"

#include "zktport/Modules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>

using namespace zkt;

namespace {

using Texel = std::array<int, 4>;

Texel At(const XGWorld& world, int row, int column) {
    const Pix32 p = PixWorld(world).Pixel(row, column);
    return Texel{p.alpha, p.red, p.green, p.blue};
}

// The pictures are read from the test program's own resources.
class ProgramResources {
public:
    ProgramResources() : fBefore(GetResourceInstance()) { SetResourceInstance(nullptr); }
    ~ProgramResources() { SetResourceInstance(fBefore); }
    ProgramResources(const ProgramResources&) = delete;
    ProgramResources& operator=(const ProgramResources&) = delete;

private:
    HINSTANCE fBefore;
};

XGWorld Build(unsigned long kind, FlareInfo* info) {
    LensFlareRS3dPixWorld image(info, RenderKey(), kind, kGlareTimeID,
                                RS3dTextureParam(1, 0, false));
    return image.PixMap();
}

TEST(LensFlareTextureTest, PicturesOfEachKind) {
    const std::pair<unsigned long, short> table[] = {
        {0, 6201},  {1, 6202}, {2, 6205}, {3, 6211},  {4, 6203},      {5, 6200},  {6, 6204},
        {7, 6212},  {8, 6206}, {9, 6207}, {10, 6208}, {11, 6213},     {12, 6209}, {13, 6210},
        {14, 6215}, {15, 0},   {16, 0},   {17, 0},    {0xFFFFFFFF, 0}};
    for (const auto& row : table)
        EXPECT_EQ(row.second, LensFlareRS3dPixWorld::GetRes(row.first)) << row.first;
}

TEST(LensFlareTextureTest, SmoothStep) {
    EXPECT_EQ(0.0f, LensFlareRS3dPixWorld::SmoothStep(0.5f, 0.8f, 0.49f));
    EXPECT_EQ(1.0f, LensFlareRS3dPixWorld::SmoothStep(0.5f, 0.8f, 0.8f));
    EXPECT_FLOAT_EQ(0.5f, LensFlareRS3dPixWorld::SmoothStep(0.0f, 1.0f, 0.5f));
    EXPECT_FLOAT_EQ(0.104f, LensFlareRS3dPixWorld::SmoothStep(0.0f, 1.0f, 0.2f));
    EXPECT_TRUE(std::isnan(LensFlareRS3dPixWorld::SmoothStep(0.0f, 1.0f, NAN)));
}

TEST(LensFlareTextureTest, PictureIsConvertedAndRebuiltAfterCleanup) {
    ProgramResources resources;
    LensFlareRS3dPixWorld image(nullptr, RenderKey(), 5, kLensFlareTimeID,
                                RS3dTextureParam(1, 0, false));
    XGWorld world = image.PixMap();
    ASSERT_EQ(3, world.Width());
    ASSERT_EQ(2, world.Height());
    EXPECT_EQ((Texel{255, 0x10, 0x20, 0x30}), At(world, 0, 0));
    EXPECT_EQ((Texel{255, 0x70, 0x80, 0x90}), At(world, 0, 2));
    EXPECT_EQ((Texel{255, 0xFF, 0xFF, 0xFF}), At(world, 1, 2));

    // Once the card holds it the pixels go, and come back when asked for:
    // a scribble on the old pixels does not survive.
    ASSERT_TRUE(image.UpdateFromSource());
    *PixWorld(world).PixelPtr(1, 0) = Pix32(1, 2, 3, 4);
    EXPECT_EQ((Texel{1, 2, 3, 4}), At(image.PixMap(), 1, 0));
    image.SetHwID(5);
    image.Cleanup();
    world = image.PixMap();
    ASSERT_NE(nullptr, world.BaseAddress());
    EXPECT_EQ((Texel{255, 0xA0, 0xB0, 0xC0}), At(world, 1, 0));
}

TEST(LensFlareTextureTest, TopDownPictureGivesThePositiveHeight) {
    ProgramResources resources;
    const XGWorld world = Build(0, nullptr);
    ASSERT_EQ(2, world.Width());
    ASSERT_EQ(3, world.Height());
    EXPECT_EQ((Texel{255, 0x11, 0x22, 0x33}), At(world, 0, 0));
    EXPECT_EQ((Texel{255, 0x01, 0x02, 0x03}), At(world, 2, 1));
}

TEST(LensFlareTextureTest, GlareRingBlendsNeighbouringPictures) {
    ProgramResources resources;
    struct Case {
        float saturation;
        Texel expected;
    };
    const Case cases[] = {
        {2.0f, {255, 0xF0, 0, 0}},
        {1.0f, {255, 0, 0xC8, 0}},
        {0.5f, {255, 0, 100, 50}},
        {0.0f, {255, 0, 0, 0x64}},
        {-1.0f, {255, 0x32, 0x32, 0x32}},
        {-2.0f, {255, 0x0A, 0x14, 0x28}},
        // Outside -2 .. 2 the nearest end picture.
        {7.0f, {255, 0xF0, 0, 0}},
        {-7.0f, {255, 0x0A, 0x14, 0x28}},
        {NAN, {255, 0x0A, 0x14, 0x28}},
    };
    for (const Case& c : cases) {
        FlareInfo info;
        info.fRingSaturation = c.saturation;
        const XGWorld world = Build(LensFlareRS3dPixWorld::kGlareRing, &info);
        ASSERT_EQ(256, world.Width());
        ASSERT_EQ(256, world.Height());
        EXPECT_EQ(c.expected, At(world, 0, 0)) << c.saturation;
        EXPECT_EQ(c.expected, At(world, 255, 255)) << c.saturation;
    }
}

TEST(LensFlareTextureTest, StripeShapeAndSymmetry) {
    FlareInfo info;
    info.fStripeColor = Pix32(255, 200, 100, 50);
    info.fStripeIntensity = 1.0f;
    const XGWorld world = Build(LensFlareRS3dPixWorld::kStripe, &info);
    ASSERT_EQ(512, world.Width());
    ASSERT_EQ(512, world.Height());
    // The centre is white; the border never drawn is transparent black.
    EXPECT_EQ((Texel{255, 255, 255, 255}), At(world, 256, 256));
    for (int i : {0, 1, 255, 511}) {
        EXPECT_EQ((Texel{0, 0, 0, 0}), At(world, 0, i)) << i;
        EXPECT_EQ((Texel{0, 0, 0, 0}), At(world, i, 0)) << i;
    }
    // The last column's half-thickness is (nearly) 0: black, not NaN's bytes.
    for (int y : {1, 5, 100, 255}) {
        EXPECT_EQ((Texel{255, 0, 0, 0}), At(world, 256 + y, 511)) << y;
        EXPECT_EQ((Texel{255, 0, 0, 0}), At(world, 256 - y, 1)) << y;
    }
    // Beyond the thickness at the centre column (158.72) nothing is lit.
    EXPECT_EQ((Texel{255, 0, 0, 0}), At(world, 256 + 200, 256));
    // Lit, tinted and below white inside the streak.
    const Texel inside = At(world, 256 + 2, 256 + 60);
    EXPECT_GT(inside[1], inside[2]);
    EXPECT_GT(inside[2], inside[3]);
    for (int x = 1; x < 256; x += 7)
        for (int y = 1; y < 256; y += 5) {
            const Texel t = At(world, 256 + y, 256 + x);
            ASSERT_EQ(t, At(world, 256 - y, 256 - x)) << x << "," << y;
            ASSERT_EQ(t, At(world, 256 - y, 256 + x)) << x << "," << y;
        }

    // Intensity 0 is black wherever it is drawn.
    info.fStripeIntensity = 0.0f;
    const XGWorld dark = Build(LensFlareRS3dPixWorld::kStripe, &info);
    for (int i = 1; i < 512; i += 3)
        ASSERT_EQ((Texel{255, 0, 0, 0}), At(dark, i, 512 - i)) << i;
}

TEST(LensFlareTextureTest, StripeIsTheSameOnEveryThread) {
    FlareInfo info;
    info.fStripeColor = Pix32(255, 30, 60, 90);
    info.fStripeIntensity = 0.7f;
    const XGWorld here = Build(LensFlareRS3dPixWorld::kStripe, &info);
    XGWorld there;
    std::thread([&] { there = Build(LensFlareRS3dPixWorld::kStripe, &info); }).join();
    ASSERT_EQ(here.RowBytes(), there.RowBytes());
    EXPECT_EQ(0,
              std::memcmp(here.BaseAddress(), there.BaseAddress(), size_t(here.RowBytes()) * 512));
}

// The pictures a plug-in ships, drawn at build time: each at its size,
// light on black with black left and right borders, since linear
// filtering wraps at the texture's edges.
TEST(LensFlareTextureTest, ShippedPicturesHaveTheirSizesAndBlackBorders) {
    const std::string probe = std::string(ZKT_TEST_PLUGIN_DIR) + "/ZKT GL Probe.ab8";
    HMODULE module = LoadLibraryExA(probe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, module) << probe;
    const HINSTANCE before = GetResourceInstance();
    SetResourceInstance(module);
    struct Size {
        unsigned long kind;
        int width, height;
    };
    const Size sizes[] = {{0, 128, 128},  {1, 128, 512},  {2, 128, 128},  {3, 128, 128},
                          {4, 128, 128},  {5, 128, 128},  {6, 256, 256},  {7, 512, 512},
                          {8, 512, 512},  {9, 512, 512},  {10, 512, 512}, {11, 512, 512},
                          {12, 128, 128}, {13, 128, 128}, {14, 128, 512}};
    for (const Size& kind : sizes) {
        const XGWorld world = Build(kind.kind, nullptr);
        ASSERT_EQ(kind.width, world.Width()) << kind.kind;
        ASSERT_EQ(kind.height, world.Height()) << kind.kind;
        int lit = 0;
        for (int y = 0; y < kind.height; ++y) {
            for (int x : {0, 1, kind.width - 2, kind.width - 1})
                ASSERT_EQ((Texel{255, 0, 0, 0}), At(world, y, x)) << kind.kind << " " << x;
            const Texel t = At(world, y, kind.width / 2);
            lit += t[1] + t[2] + t[3] > 0;
        }
        EXPECT_GT(lit, 0) << kind.kind;
    }
    // The fog fades out towards every edge: stretched over the frame it
    // draws no hard-edged square.
    {
        const XGWorld fog = Build(11, nullptr);
        const int centre = At(fog, 256, 256)[1];
        EXPECT_GT(centre, 150);
        for (int i = 0; i < 512; ++i)
            for (int d : {0, 1, 2, 3, 508, 509, 510, 511}) {
                ASSERT_LE(At(fog, d, i)[1], 2) << d << "," << i;
                ASSERT_LE(At(fog, i, d)[1], 2) << i << "," << d;
            }
    }
    // The glare rings differ from one saturation to the next.
    FlareInfo info;
    Texel last{};
    for (float s : {-2.0f, -1.0f, 0.0f, 1.0f, 2.0f}) {
        info.fRingSaturation = s;
        const Texel t = At(Build(LensFlareRS3dPixWorld::kGlareRing, &info), 128, 128 + 92);
        EXPECT_NE(last, t) << s;
        last = t;
    }
    SetResourceInstance(before);
    FreeLibrary(module);
}

// The glint's three pictures keep the levels drawn for them: the grey glow
// by its radius, the rays across their width and along their length.
TEST(LensFlareTextureTest, GlintPicturesHaveTheirProfiles) {
    const std::string probe = std::string(ZKT_TEST_PLUGIN_DIR) + "/ZKT GL Probe.ab8";
    HMODULE module = LoadLibraryExA(probe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, module) << probe;
    const HINSTANCE before = GetResourceInstance();
    SetResourceInstance(module);
    // About 244 in the middle, 205 at a radius of 4, 103 at 16, 28 at 32,
    // black from about 43; grey.
    const XGWorld glow = Build(0, nullptr);
    const std::pair<int, int> radii[] = {{0, 244}, {4, 205}, {16, 103}, {32, 28}, {44, 0}};
    for (const auto& r : radii) {
        const Texel t = At(glow, 64, 64 + r.first);
        EXPECT_NEAR(r.second, t[1], 8) << r.first;
        EXPECT_EQ(t[1], t[2]) << r.first;
        EXPECT_EQ(t[1], t[3]) << r.first;
    }
    EXPECT_EQ(0, At(glow, 64, 64 + 50)[1]);
    EXPECT_EQ(0, At(glow, 64 - 46, 64)[1]);
    // The taper ray: 230 across its width with soft edges about 24 pixels
    // wide; along its length 0 at the top, 50 at mid-length, 255 at the
    // bottom row. The straight ray: 200 to 219 across, 228 in the bottom row.
    const XGWorld taper = Build(1, nullptr), straight = Build(14, nullptr);
    EXPECT_LE(At(taper, 0, 64)[1], 1);
    EXPECT_NEAR(50, At(taper, 256, 64)[1], 4);
    EXPECT_EQ(255, At(taper, 511, 64)[1]);
    EXPECT_LE(At(straight, 0, 64)[1], 1);
    EXPECT_NEAR(228, At(straight, 511, 64)[1], 1);
    for (int x = 26; x < 102; ++x) {
        EXPECT_NEAR(230, At(taper, 510, x)[1], 1) << x;
        const int level = At(straight, 510, x)[1];
        EXPECT_GE(level, 199) << x;
        EXPECT_LE(level, 220) << x;
    }
    for (const XGWorld* ray : {&taper, &straight}) {
        const int plateau = At(*ray, 510, 64)[1];
        for (int x : {14, 113}) {
            const int soft = At(*ray, 510, x)[1];
            EXPECT_GT(soft, plateau / 5) << x;
            EXPECT_LT(soft, plateau * 4 / 5) << x;
        }
        const Texel t = At(*ray, 400, 64);
        EXPECT_EQ(t[1], t[2]);
        EXPECT_EQ(t[1], t[3]);
    }
    SetResourceInstance(before);
    FreeLibrary(module);
}

} // namespace
