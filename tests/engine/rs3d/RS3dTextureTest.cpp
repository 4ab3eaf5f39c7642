#include "rs3d/AcceleratedPixMap.h"
#include "rs3d/PixWorldTexture.h"
#include "rs3d/RS3dHardwareManager.h"
#include "rs3d/RS3dPixWorld.h"
#include "rs3d/RS3dScopedState.h"
#include "rs3d/RS3dTextureCache.h"
#include "rs3d/RenderSystem3d.h"

#include "files/CVkfAppInterface.h"
#include "platform/XGWorld.h"
#include "support/CLogger.h"

#include "RS3dTestSupport.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

ZKT_BEGIN_NAMESPACE

class RS3dTextureTestAccess {
public:
    static int SetError(int code) { return RenderSystem3d::SetError(code); }
    static HardwareTextureManager& Fixed() { return RS3dHardwareManager::FixedSizeCache(); }
    static HardwareTextureManager& Resident() { return RS3dHardwareManager::ResidentCache(); }
    // Forced ends (another test's) leave the nesting where it was.
    static void ForgetNesting() { RenderSystem3d::fNestingLevel = -1; }
};

ZKT_END_NAMESPACE

using namespace zkt;

namespace {

using rs3dtest::Bytes;

Bytes At(const XGWorld& world, int storedRow, int x) {
    return rs3dtest::StoredBytes(world, storedRow, x);
}

// The destination frame is 128 x 128.
struct TextureApp : rs3dtest::FakeApp {
    TextureApp() { frame = ShortRect(0, 0, 128, 128); }
};

void Set(XGWorld& world, int row, int x, Bytes b) {
    auto* p = static_cast<uint8_t*>(world.BaseAddress()) + row * world.RowBytes() + 4 * x;
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(b[size_t(i)]);
}

void Fill(XGWorld& world, Bytes b) {
    for (int y = 0; y < world.Height(); ++y)
        for (int x = 0; x < world.Width(); ++x)
            Set(world, y, x, b);
}

std::string ReadAndRemove(const std::string& path) {
    CLogger::FileRedirect(nullptr);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(path.c_str());
    return text.str();
}

class RS3dTextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        RS3dTextureTestAccess::SetError(0);
        // Each test's render is an outer one, a render pass of its own.
        RS3dTextureTestAccess::ForgetNesting();
        RenderSystem3d::Initialize(3, &fApp);
        ASSERT_TRUE(RenderSystem3d::Use());
        fSavedMax = RS3dHardwareManager::fMaxPower2Dimension;
        fSavedMemory = RS3dHardwareManager::fAvailableTextureMem;
        RenderSystem3d::Begin(fWorld, false, true);
        ASSERT_TRUE(RenderSystem3d::RenderingOffScreen());
    }
    void TearDown() override {
        while (RenderSystem3d::Rendering())
            RenderSystem3d::End(true);
        RS3dHardwareManager::fMaxPower2Dimension = fSavedMax;
        RS3dHardwareManager::fAvailableTextureMem = fSavedMemory;
        RenderSystem3d::Clear();
        // A test that cleared the system mid-render leaves no level behind
        // for the next test's render to end into.
        RS3dTextureTestAccess::ForgetNesting();
    }
    void CaptureLog() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        fLogPath = ::testing::TempDir() + "rs3d-tex-" + info->name() + "-" +
                   std::to_string(getpid()) + ".txt";
        std::remove(fLogPath.c_str());
        CLogger::FileRedirect(fLogPath.c_str());
    }

    TextureApp fApp;
    XGWorld fWorld{16, 16};
    UInt32 fSavedMax = 0, fSavedMemory = 0;
    std::string fLogPath;
};

std::array<double, 16> TextureMatrix() {
    std::array<double, 16> m{};
    glGetDoublev(GL_TEXTURE_MATRIX, m.data());
    return m;
}

TEST(RS3dTextureParam, CompoundFlipAndEquality) {
    const struct {
        int modifier;
        short flip;
        int result;
    } cases[] = {{0, 1, 1}, {1, 1, 0}, {2, 1, 3}, {3, 1, 2}, {0, 3, 3},
                 {7, 2, 2}, {2, 0, 2}, {2, 4, 2}, {3, 4, 3}};
    for (const auto& c : cases) {
        RS3dTextureParam p(1, eTextureModifier(c.modifier), true);
        p.CompoundFlip(c.flip);
        EXPECT_EQ(c.result, p.fModifier) << c.modifier << " " << c.flip;
    }
    RS3dTextureParam a(1, 2, true), b(1, 2, false);
    b.fTarget = 0x84F5;
    EXPECT_TRUE(a == b); // filtering and target take no part
    EXPECT_FALSE(a == RS3dTextureParam(2, 2, true));
    EXPECT_TRUE(a.fPowerOf2);
    EXPECT_FALSE(b.fUpdated);
}

TEST(RS3dPixWorldIdentity, EqualityAndSamePlace) {
    XGWorld small(4, 4), large(8, 4);
    RenderKey key;
    const RS3dTextureParam param(1, 0, true);
    RS3dPixWorld a(small, key, 5, 1, param), b(large, key, 5, 2, param);
    EXPECT_TRUE(a == b); // pixels and time ID take no part
    EXPECT_FALSE(a.CreatedFromSamePlace(b));
    RS3dPixWorld c(small, key, 5, 1, param);
    EXPECT_TRUE(a.CreatedFromSamePlace(c));
    RS3dPixWorld d(small, key, 5, 1, RS3dTextureParam(1, 3, true));
    EXPECT_FALSE(a.CreatedFromSamePlace(d));
    EXPECT_FALSE(a == RS3dPixWorld(small, key, 6, 1, param));
    // The never-cached form and the built-on-demand form.
    const RS3dPixWorld direct(small, param);
    EXPECT_FALSE(direct.CachableOnGraphicsHw());
    EXPECT_FALSE(direct.MustResideOnGraphicsHw());
    EXPECT_EQ(4u, direct.Width());
    EXPECT_EQ(16u, direct.RowBytes());
    RS3dPixWorld lazy(key, 9, 0, param);
    EXPECT_TRUE(lazy.PureCache());
    EXPECT_EQ(0u, lazy.Width());
    EXPECT_FALSE(lazy.IsPowerOf2());
    EXPECT_FALSE(lazy.UpdateFromSource()); // nothing built
    lazy.GetXGWorldForPureCache(3, 2);
    EXPECT_TRUE(lazy.UpdateFromSource());
    EXPECT_EQ(3u, lazy.Width());
    EXPECT_EQ(2u, lazy.Height());
    // Pixels are dropped only by a pure cache the card holds.
    a.SetHwID(4);
    a.Cleanup();
    EXPECT_NE(nullptr, a.Data());
    lazy.Cleanup();
    EXPECT_NE(nullptr, lazy.Data());
    lazy.SetHwID(4);
    lazy.Cleanup();
    EXPECT_EQ(nullptr, lazy.Data());
}

// A compiled list replays what was drawn while it was compiled.
TEST_F(RS3dTextureTest, DisplayListDrawsCompilesThenCalls) {
    RenderSystem3d::OrthogonalProjection(false);
    RS3dDisplayListState fresh;
    {
        RS3dDisplayList list(fresh, 0);
        EXPECT_FALSE(list.Render()); // its new, empty list is called
    }
    EXPECT_NE(0u, fresh.list);
    RS3dDisplayListState state;
    std::vector<bool> renders;
    for (int use = 0; use < 3; ++use) {
        RS3dDisplayList list(state, 1);
        renders.push_back(list.Render());
        if (list.Render()) {
            glColor4f(1, 0, 0, 1);
            glRectf(-1, -1, 17, 17);
        }
    }
    EXPECT_EQ((std::vector<bool>{true, true, false}), renders);
    RenderSystem3d::ClearBuffer(RenderSystem3d::fColorBuffer);
    {
        RS3dDisplayList list(state, 1); // only called
        EXPECT_FALSE(list.Render());
    }
    RenderSystem3d::End(true);
    EXPECT_EQ((Bytes{255, 255, 0, 0}), At(fWorld, 8, 8));
}

TEST_F(RS3dTextureTest, ScopedDepthAndColourRestore) {
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    {
        RS3dDepthFunc always(RenderSystem3d::fAlways);
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_EQ(GL_ALWAYS, RenderSystem3d::GetVal(RenderSystem3d::fDepthFunc));
    }
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(GL_LESS, RenderSystem3d::GetVal(RenderSystem3d::fDepthFunc));

    glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
    {
        RS3dColor red(1, 0, 0);
        GLfloat c[4] = {};
        glGetFloatv(GL_CURRENT_COLOR, c);
        EXPECT_EQ(1.0f, c[0]);
        glColor4f(0, 1, 0, 0.5f); // changed again inside
    }
    GLfloat c[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, c);
    EXPECT_FLOAT_EQ(0.25f, c[0]);
    EXPECT_FLOAT_EQ(0.75f, c[2]);
    EXPECT_FLOAT_EQ(1.0f, c[3]);
}

TEST_F(RS3dTextureTest, PreserveContextState) {
    const HGLRC render = wglGetCurrentContext();
    {
        RS3dPreserveContextState keep;
        wglMakeCurrent(nullptr, nullptr);
    }
    EXPECT_EQ(render, wglGetCurrentContext());
    RenderSystem3d::fUse = 0;
    {
        RS3dPreserveContextState keep;
        wglMakeCurrent(nullptr, nullptr);
    }
    EXPECT_EQ(nullptr, wglGetCurrentContext());
    RenderSystem3d::fUse = 3;
}

TEST_F(RS3dTextureTest, PowersOfTwo) {
    RS3dHardwareManager::fMaxPower2Dimension = 2048;
    const std::pair<short, short> pow2[] = {{1, 32}, {20, 32}, {32, 32}, {33, 64}, {3000, 2048}};
    for (const auto& c : pow2)
        EXPECT_EQ(c.second, RS3dHardwareManager::GetPow2(c.first)) << c.first;
    RS3dHardwareManager::fMaxPower2Dimension = 0; // not yet quantified
    EXPECT_EQ(0, RS3dHardwareManager::GetPow2(short(20)));
    RS3dHardwareManager::fMaxPower2Dimension = 16384;
    EXPECT_EQ(16384, RS3dHardwareManager::GetPow2(short(32767))); // ends
    const struct {
        ShortPoint in, out;
    } closest[] = {{{3, 48}, {16, 64}},
                   {{100, 40}, {128, 32}},
                   {{1024, 1536}, {1024, 2048}},
                   {{24, 48}, {32, 64}}, // ties go up
                   {{32767, 16}, {16384, 16}}};
    for (const auto& c : closest) {
        const ShortPoint got = RS3dHardwareManager::GetClosestPow2(c.in);
        EXPECT_EQ(c.out.v, got.v) << c.in.v;
        EXPECT_EQ(c.out.h, got.h) << c.in.h;
    }
}

// A 100-row image in a 128-row texture, mirrored in t.
TEST_F(RS3dTextureTest, TextureMatrixOfAFlip) {
    RS3dTextureParam p(0, 2, true);
    RS3dHardwareManager::UpdateTextureParam(p, false);
    RS3dHardwareManager::ApplyTextureTransforms(RS3dPixWorldDim(100, 100), p);
    const auto m = TextureMatrix();
    EXPECT_DOUBLE_EQ(0.78125, m[0]);
    EXPECT_DOUBLE_EQ(-0.78125, m[5]);
    EXPECT_DOUBLE_EQ(0.0, m[12]);
    EXPECT_DOUBLE_EQ(-0.21875, m[13]);
    // A rectangle texture addresses pixels.
    RS3dTextureParam r(1, 1, true);
    r.fPowerOf2 = false;
    r.fTarget = 0x84F5;
    RS3dHardwareManager::ApplyTextureTransforms(RS3dPixWorldDim(100, 60), r);
    const auto n = TextureMatrix();
    EXPECT_DOUBLE_EQ(-100.0, n[0]);
    EXPECT_DOUBLE_EQ(100.0, n[12]);
    EXPECT_DOUBLE_EQ(60.0, n[5]);
    glMatrixMode(GL_MODELVIEW);
}

// With the largest side 2048, a 3000 x 100 image is scaled horizontally
// only, into a power-of-two texture or one of its clamped size.
TEST_F(RS3dTextureTest, OversizedUpload) {
    RS3dHardwareManager::fMaxPower2Dimension = 2048;
    XGWorld wide(3000, 100);
    Fill(wide, Bytes{255, 0, 0, 255}); // blue ...
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 1500; ++x)
            Set(wide, y, x, Bytes{255, 255, 0, 0}); // ... with a red left half
    for (bool pow2 : {true, false}) {
        SCOPED_TRACE(pow2);
        RS3dTextureParam p(pow2 ? 0 : 1, 0, false);
        RS3dHardwareManager::UpdateTextureParam(p, pow2);
        const RS3dPixWorld image(wide, p);
        const unsigned long uploads = PixWorldTexture::Uploads();
        EXPECT_EQ(0u, PixWorldTexture::SetPixMap(image));
        EXPECT_EQ(uploads + 1, PixWorldTexture::Uploads());
        const GLenum target = pow2 ? GL_TEXTURE_2D : 0x84F5;
        GLint w = 0, h = 0;
        glGetTexLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(target, 0, GL_TEXTURE_HEIGHT, &h);
        EXPECT_EQ(2048, w);
        EXPECT_EQ(pow2 ? 128 : 100, h);
        std::vector<uint8_t> texels(size_t(w) * h * 4);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(target, 0, GL_BGRA, GLenum(RenderSystem3d::fPixelType), texels.data());
        auto texel = [&](int x, int y) {
            const uint8_t* t = &texels[(size_t(y) * w + x) * 4];
            return Bytes{t[0], t[1], t[2], t[3]};
        };
        EXPECT_EQ((Bytes{255, 255, 0, 0}), texel(0, 99));
        EXPECT_EQ((Bytes{255, 255, 0, 0}), texel(1023, 0));
        EXPECT_EQ((Bytes{255, 0, 0, 255}), texel(1024, 0));
        EXPECT_EQ((Bytes{255, 0, 0, 255}), texel(2047, 50));
        glDisable(target);
    }
    // At the limits exactly: the image's own pixels, no scaling.
    XGWorld exact(2048, 4);
    Fill(exact, Bytes{255, 0, 255, 0});
    RS3dTextureParam p(0, 0, true);
    RS3dHardwareManager::UpdateTextureParam(p, true);
    PixWorldTexture::SetPixMap(RS3dPixWorld(exact, p));
    GLint h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    EXPECT_EQ(32, h);
}

// Drawn textured through the direct path, the image comes out upright in
// a host-order frame.
TEST_F(RS3dTextureTest, TexturedQuadDraws) {
    XGWorld image(4, 4);
    Fill(image, Bytes{255, 0, 0, 255});
    Set(image, 0, 0, Bytes{255, 255, 0, 0}); // the first stored row
    RS3dTextureParam p(0, 0, false);
    RS3dHardwareManager::UpdateTextureParam(p, false);
    RenderSystem3d::OrthogonalProjection(false);
    PixWorldTexture::SetPixMap(RS3dPixWorld(image, p));
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-0.5f, 15.5f);
    glTexCoord2f(1, 0);
    glVertex2f(15.5f, 15.5f);
    glTexCoord2f(1, 1);
    glVertex2f(15.5f, -0.5f);
    glTexCoord2f(0, 1);
    glVertex2f(-0.5f, -0.5f);
    glEnd();
    RenderSystem3d::End(true);
    // Texture row 0 at the bottom of OpenGL's frame: the first stored row.
    EXPECT_EQ((Bytes{255, 255, 0, 0}), At(fWorld, 0, 0));
    EXPECT_EQ((Bytes{255, 0, 0, 255}), At(fWorld, 15, 15));
}

TEST_F(RS3dTextureTest, FixedSizeCacheFormat) {
    // The frame 128 x 128 set the fixed-size cache's format.
    const HardwareTextureInfo& format = RS3dTextureTestAccess::Fixed().Format();
    EXPECT_EQ(128, format.fPow2Width);
    EXPECT_FALSE(RS3dTextureTestAccess::Fixed().VariableSizes());
    XGWorld fits(100, 120), misses(100, 130);
    RS3dTextureParam p(0, 0, true);
    RS3dHardwareManager::UpdateTextureParam(p, true);
    const bool needsPow2 = RS3dHardwareManager::fNeedsPower2Texture;
    RS3dHardwareManager::fNeedsPower2Texture = true;
    EXPECT_TRUE(HardwareTextureInfo(RS3dPixWorld(fits, RenderKey(), 1, 0, p)).SameFormat(format));
    EXPECT_FALSE(
        HardwareTextureInfo(RS3dPixWorld(misses, RenderKey(), 1, 0, p)).SameFormat(format));
    RS3dHardwareManager::fNeedsPower2Texture = needsPow2;
    // Usage 1 keeps no memory for the caches.
    EXPECT_LT(0u, RS3dHardwareManager::GetAvailableSpace());
    RenderSystem3d::fUse = 1;
    EXPECT_EQ(0u, RS3dHardwareManager::GetAvailableSpace());
    RenderSystem3d::fUse = 3;
}

// Cache hits bind without an upload; a new data key uploads into the same
// entry; the oldest entry is replaced only in a later render.
TEST_F(RS3dTextureTest, CacheHitsAndReplacement) {
    CaptureLog();
    // Entries of passes 4 and up are not freed to make room.
    RS3dHardwareManager::fRenderPass = 100;
    RS3dHardwareManager::fAvailableTextureMem = 2 * 128 * 128 * 4; // two entries
    XGWorld pixels(128, 128);
    Fill(pixels, Bytes{255, 0, 0, 255});
    RS3dTextureParam p(0, 0, true);
    RS3dHardwareManager::UpdateTextureParam(p, true);
    const RenderKey key;
    RenderKey other;
    other.insert(42);
    RS3dPixWorld a(pixels, key, 1, 0, p), b(pixels, key, 2, 0, p), c(pixels, key, 3, 0, p);
    a.SetMustResideOnHw(false, false);
    b.SetMustResideOnHw(false, false);
    c.SetMustResideOnHw(false, false);
    HardwareTextureManager& fixed = RS3dTextureTestAccess::Fixed();

    const unsigned long start = RS3dHardwareManager::CacheUploads();
    EXPECT_NE(0u, PixWorldTexture::SetPixMap(a));
    const UInt32 nameA = a.HwID();
    EXPECT_NE(0u, PixWorldTexture::SetPixMap(b));
    EXPECT_EQ(start + 2, RS3dHardwareManager::CacheUploads());
    ASSERT_EQ(2, fixed.Count());
    // The first added is the older.
    EXPECT_EQ(0, fixed.Age(1));
    EXPECT_EQ(1, fixed.Age(0));

    EXPECT_EQ(nameA, PixWorldTexture::SetPixMap(a)); // a hit, no upload
    EXPECT_EQ(start + 2, RS3dHardwareManager::CacheUploads());
    EXPECT_EQ(0, fixed.Age(0));
    EXPECT_EQ(1, fixed.Age(1));

    // Full, and the oldest (b) was used in this render.
    const unsigned long direct = PixWorldTexture::Uploads();
    EXPECT_EQ(0u, PixWorldTexture::SetPixMap(c));
    EXPECT_EQ(direct + 1, PixWorldTexture::Uploads()); // uploaded without the cache

    // The same image with another data key: uploaded into its entry.
    RS3dPixWorld a2(pixels, other, 1, 0, p);
    a2.SetMustResideOnHw(false, false);
    EXPECT_EQ(nameA, PixWorldTexture::SetPixMap(a2));
    EXPECT_EQ(start + 3, RS3dHardwareManager::CacheUploads());
    EXPECT_EQ(2, fixed.Count());

    // A later render may replace the oldest entry in place.
    RenderSystem3d::End(true);
    RenderSystem3d::Begin(fWorld, false, true);
    EXPECT_NE(0u, PixWorldTexture::SetPixMap(c));
    EXPECT_EQ(2, fixed.Count());
    EXPECT_EQ(start + 4, RS3dHardwareManager::CacheUploads());
    EXPECT_EQ(-1, fixed.FindIndex(b));

    const std::string log = ReadAndRemove(fLogPath);
    EXPECT_NE(std::string::npos, log.find("Texture cache full for this render pass")) << log;
    EXPECT_NE(std::string::npos, log.find("Replacing texture in hw cache")) << log;
}

// An image that must reside goes into the resident cache, beyond the
// memory figure if need be.
TEST_F(RS3dTextureTest, ForcedAdds) {
    CaptureLog();
    RS3dHardwareManager::fAvailableTextureMem = 0;
    XGWorld pixels(40, 20);
    Fill(pixels, Bytes{255, 0, 255, 0});
    RS3dTextureParam p(0, 0, true);
    RS3dHardwareManager::UpdateTextureParam(p, true);
    RS3dPixWorld image(pixels, RenderKey(), 7, 0, p);
    EXPECT_NE(0u, PixWorldTexture::SetPixMap(image));
    HardwareTextureManager& resident = RS3dTextureTestAccess::Resident();
    EXPECT_EQ(1, resident.Count());
    EXPECT_EQ(0, RS3dTextureTestAccess::Fixed().Count());
    EXPECT_EQ(0u, RS3dHardwareManager::GetAvailableSpace());
    // Pattern images never try the cache.
    RS3dTextureParam pattern(2, 0, true);
    RS3dHardwareManager::UpdateTextureParam(pattern, true);
    EXPECT_EQ(0u, PixWorldTexture::SetPixMap(RS3dPixWorld(pixels, RenderKey(), 8, 0, pattern)));
    EXPECT_EQ(1, resident.Count());
    const std::string log = ReadAndRemove(fLogPath);
    EXPECT_NE(std::string::npos, log.find("exceeding texture bound during force")) << log;
    EXPECT_NE(std::string::npos, log.find("Force Adding texture to hw cache")) << log;
    RenderSystem3d::Clear();
    EXPECT_EQ(0, resident.Count());
}

XGWorld Gradient(int w, int h) {
    XGWorld world(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            Set(world, y, x, Bytes{255, 10 * x, 10 * y, 0});
    return world;
}

TEST(RS3dAcceleratedPixMap, BoxBlur) {
    // One bright pixel at (1, 1) of 3 x 3.
    XGWorld world(3, 3);
    Fill(world, Bytes{0, 0, 0, 0});
    Set(world, 1, 1, Bytes{200, 100, 40, 0});
    XGWorld two(3, 3);
    AcceleratedPixMap(world).Blur(0, two);
    // 2 x 2 from (x - 1, y - 1): the pixel reaches (1, 1) .. (2, 2).
    EXPECT_EQ((Bytes{50, 25, 10, 0}), At(two, 1, 1));
    EXPECT_EQ((Bytes{50, 25, 10, 0}), At(two, 2, 2));
    EXPECT_EQ((Bytes{0, 0, 0, 0}), At(two, 0, 0));
    AcceleratedPixMap in(world);
    in.Blur(1); // 3 x 3 about the centre, in place
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ((Bytes{22, 11, 4, 0}), At(world, y, x)) << x << "," << y;
    // The border reads transparent black: an even field darkens at edges.
    XGWorld even(4, 4);
    Fill(even, Bytes{90, 90, 90, 90});
    AcceleratedPixMap(even).Blur(1);
    EXPECT_EQ((Bytes{40, 40, 40, 40}), At(even, 0, 0));
    EXPECT_EQ((Bytes{60, 60, 60, 60}), At(even, 0, 1));
    EXPECT_EQ((Bytes{90, 90, 90, 90}), At(even, 1, 1));
}

TEST(RS3dAcceleratedPixMap, Scale) {
    const XGWorld source = Gradient(4, 4);
    XGWorld wide(8, 2);
    AcceleratedPixMap(source).Scale(wide, 0);
    // x stretched by 2, y compressed by 2 (nearest: rows 1 and 3).
    EXPECT_EQ(At(source, 1, 0), At(wide, 0, 0));
    EXPECT_EQ(At(source, 1, 0), At(wide, 0, 1));
    EXPECT_EQ(At(source, 3, 3), At(wide, 1, 7));
    XGWorld same(4, 4);
    for (eInterpolationType kind : {1, 2}) {
        AcceleratedPixMap(source).Scale(same, kind); // identity size
        EXPECT_EQ(At(source, 2, 3), At(same, 2, 3)) << int(kind);
    }
    XGWorld doubled(8, 8);
    AcceleratedPixMap(source).Scale(doubled, 1);
    // Between columns 0 and 1 (red 0 and 10), a quarter of the way.
    EXPECT_EQ(3, At(doubled, 0, 1)[1]);
    // A refused interpolation leaves the destination as it was.
    Fill(same, Bytes{1, 2, 3, 4});
    AcceleratedPixMap(source).Scale(same, 3);
    EXPECT_EQ((Bytes{1, 2, 3, 4}), At(same, 0, 0));
}

TEST(RS3dAcceleratedPixMap, ScaledAlpha) {
    XGWorld source(100, 100), target = Gradient(100, 100);
    Fill(source, Bytes{200, 0, 0, 0});
    const XGWorld colours = Gradient(100, 100);
    AcceleratedPixMap(target).ApplyScaledAlpha(source, 1, 0, 0);
    EXPECT_EQ(200, At(target, 0, 0)[0]);
    EXPECT_EQ(200, At(target, 99, 99)[0]);
    AcceleratedPixMap(target).ApplyScaledAlpha(source, 2, 0, 0);
    for (auto p : {std::array<int, 3>{25, 25, 200},
                   {74, 74, 200},
                   {24, 50, 0},
                   {75, 50, 0},
                   {50, 24, 0},
                   {50, 75, 0}})
        EXPECT_EQ(p[2], At(target, p[1], p[0])[0]) << p[0] << "," << p[1];
    for (int y : {0, 50, 99}) // colours untouched
        for (int x : {0, 50, 99}) {
            EXPECT_EQ(At(colours, y, x)[1], At(target, y, x)[1]);
            EXPECT_EQ(At(colours, y, x)[2], At(target, y, x)[2]);
        }
    // No image, or a shrink below 1: nothing changes.
    XGWorld empty;
    AcceleratedPixMap(empty).ApplyScaledAlpha(source, 1, 0, 0);
    AcceleratedPixMap(empty).Blur(1);
    const Bytes before = At(target, 50, 50);
    AcceleratedPixMap(target).ApplyScaledAlpha(source, 0, 0, 0);
    EXPECT_EQ(before, At(target, 50, 50));
}

} // namespace
