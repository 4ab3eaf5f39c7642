// The cylinder's band passes and its render driver: the band cut, the
// resample pass's helpers, its composite and abort, and the driver's
// normalisation and failure answers.
#include "CylinderScene.h"

#include "ScopedProcessorCount.h"
#include "render/cylinder/CylinderPasses.h"
#include "render/cylinder/DrawCylinder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace cylindertest;

constexpr SInt32 kFull = kEngineChannelMax;

// The driver's arguments as the effect passes them at its defaults.
struct Draw {
    long wrapMode = 0;
    float tumble = 0, spin = 0, rotate = 0;
    float cropLeft = 0, cropTop = 0, cropRight = 1e6f, cropBottom = 1e6f;
    float scaleX = 1, scaleY = 1, perspective = 4, wrap = 1, axial = 0;
    float ambient = 100, diffuse = 0, specular = 0;
    Pix32 lightColour = Pix32(255, 255, 255);
    float lightX = 5, lightY = 5, lightZ = 16, falloff = 17.0f / 3;
    RenderFace face = kRenderFront;
    bool fields = false;
    RenderQuality quality = 2;
    float centreX = 0, centreY = 0;
    bool composite = false;
    float opacity = 100;

    void Into(Host* host, const PixWorld& source, PixWorld& dest) const {
        DrawCylinder(host, source, dest, 0, wrapMode, tumble, spin, rotate, cropLeft, cropTop,
                     cropRight, cropBottom, scaleX, scaleY, perspective, wrap, axial, 0, ambient,
                     diffuse, specular, lightColour, lightX, lightY, lightZ, falloff, 0, face,
                     fields, quality, centreX, centreY, composite, opacity, fields ? 1 : 0);
    }
};

// Opaque, every pixel unlike its neighbours.
std::unique_ptr<PixWorld> Picture(SInt32 width, SInt32 height) {
    auto p = std::make_unique<PixWorld>(width, height);
    for (SInt32 y = 0; y < height; ++y)
        for (SInt32 x = 0; x < width; ++x) {
            EnginePixel& px = *p->PixelPtr(y, x);
            px.alpha = EngineChannel(kFull);
            px.red = EngineChannel((20 + 13 * x) % 256 * kFull / 255);
            px.green = EngineChannel((30 + 17 * y) % 256 * kFull / 255);
            px.blue = EngineChannel((200 + 7 * (x + y)) % 256 * kFull / 255);
        }
    return p;
}

std::vector<EnginePixel> Pixels(const PixWorld& w) {
    std::vector<EnginePixel> v;
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x)
            v.push_back(w.Pixel(y, x));
    return v;
}

bool Same(const EnginePixel& a, const EnginePixel& b) {
    return a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue;
}

bool AllAre(const PixWorld& w, const EnginePixel& c) {
    for (const EnginePixel& p : Pixels(w))
        if (!Same(p, c))
            return false;
    return true;
}

bool Equal(const PixWorld& a, const PixWorld& b) {
    const auto pa = Pixels(a), pb = Pixels(b);
    if (pa.size() != pb.size())
        return false;
    for (size_t i = 0; i < pa.size(); ++i)
        if (!Same(pa[i], pb[i]))
            return false;
    return true;
}

EnginePixel Marker() {
    EnginePixel m;
    m.alpha = EngineChannel(kFull);
    m.red = EngineChannel(kFull);
    m.green = m.blue = 0;
    return m;
}

// With a queue at most 16 bands of at least 4 lines; one band without.
TEST(CylinderPasses, BandTable) {
    struct Row {
        SInt32 lines;
        std::vector<std::pair<SInt32, SInt32>> bands; // first, last; empty: check count
        SInt32 count;
        SInt32 lastLength;
    };
    const Row rows[] = {{480, {}, 16, 30},
                        {100, {}, 15, 2},
                        {50, {}, 13, 2},
                        {10, {{0, 3}, {4, 7}, {8, 9}}, 3, 2},
                        {3, {{0, 2}}, 1, 3}};
    ScopedProcessorCount cpus(4);
    for (const Row& row : rows) {
        for (bool queue : {true, false}) {
            SCOPED_TRACE(testing::Message() << row.lines << (queue ? " queued" : " serial"));
            Settings s;
            s.destHeight = row.lines - 1; // the map is one line taller
            s.sourceHeight = 8;
            s.destWidth = s.sourceWidth = 8;
            Scene scene(s);
            scene.host.fCanMP = queue;
            scene.SetUp();
            ASSERT_EQ(row.lines, scene.support->MapHeight());
            CylinderGeometryProcess pass(&scene.host, scene.support.get());
            pass.Process();
            if (!queue) {
                ASSERT_EQ(1, pass.GetNumSequences());
                EXPECT_EQ(0, pass.GetFirstLine(0));
                EXPECT_EQ(row.lines - 1, pass.GetLastLine(0));
                continue;
            }
            ASSERT_EQ(row.count, pass.GetNumSequences());
            const SInt32 n = pass.GetNumSequences();
            EXPECT_EQ(row.lastLength, pass.GetLastLine(n - 1) - pass.GetFirstLine(n - 1) + 1);
            EXPECT_EQ(row.lines - 1, pass.GetLastLine(n - 1));
            for (size_t i = 0; i < row.bands.size(); ++i) {
                EXPECT_EQ(row.bands[i].first, pass.GetFirstLine(SInt32(i)));
                EXPECT_EQ(row.bands[i].second, pass.GetLastLine(SInt32(i)));
            }
        }
    }
}

// Full coverage leaves the pixel; half coverage halves the alpha, on the
// build's own scale (8-bit edges keep their alpha).
TEST(CylinderPasses, ScaleAlphaByCoverage) {
    struct Row {
        UInt32 alpha, coverage, expected;
    };
    const Row rows[] = {{UInt32(kFull), UInt32(kFull), UInt32(kFull)},
                        {UInt32(kFull), UInt32(kFull / 2), UInt32(kFull / 2)},
                        {UInt32(kFull / 2), UInt32(kFull), UInt32(kFull / 2)},
                        {UInt32(kFull), 0, 0}};
    for (const Row& r : rows) {
        EnginePixel p = Marker();
        p.alpha = EngineChannel(r.alpha);
        ScaleAlphaByCoverage(&p, r.coverage);
        EXPECT_EQ(r.expected, p.alpha) << r.alpha << " x " << r.coverage;
        EXPECT_EQ(EngineChannel(kFull), p.red);
    }
}

// -300 (24.8) rounds to row 0, -384 to row -1, outside the source.
TEST(CylinderPasses, SampleNearestAtTheTopEdge) {
    Settings s;
    s.withUtil = true;
    s.quality = kFilterQualityNearest;
    Scene scene(s);
    *scene.source->PixelPtr(0, 1) = Marker();
    EnginePixel out;
    scene.support->SampleNearest(Fixed24Point{-300, 256}, &out);
    EXPECT_TRUE(Same(Marker(), out));
    scene.support->SampleNearest(Fixed24Point{-384, 256}, &out);
    EXPECT_TRUE(Same(EnginePixel::Transparent, out));
    scene.support->SampleNearest(Fixed24Point{0, 64 * 256}, &out);
    EXPECT_TRUE(Same(EnginePixel::Transparent, out)) << "right of the source";
}

// An abort seen at line 128 of a serial resample leaves line 128 on
// unwritten and cancels the map, so a further resample writes nothing.
TEST(CylinderPasses, AbortAtLine128) {
    Settings s;
    s.sourceWidth = s.destWidth = 16;
    s.sourceHeight = s.destHeight = 200;
    Scene scene(s);
    scene.host.fCanMP = false;
    scene.Geometry();
    scene.host.fProgressAnswers = {false, false, true};
    scene.host.fProgressCalls.clear();
    scene.dest->Fill(Marker());
    scene.support->Resample(*scene.dest);
    EXPECT_EQ(3u, scene.host.fProgressCalls.size());
    EXPECT_TRUE(scene.support->GetMap()->IsCanceled());
    for (SInt32 y = 0; y < 200; ++y)
        EXPECT_EQ(y >= 128, Same(Marker(), scene.dest->Pixel(y, 0))) << y;
    scene.dest->Fill(Marker());
    scene.support->Resample(*scene.dest);
    EXPECT_TRUE(AllAre(*scene.dest, Marker()));
}

TEST(CylinderDriver, OpacityLevelAndAngles) {
    EXPECT_EQ(255, CylinderOpacityLevel(100));
    EXPECT_EQ(255, CylinderOpacityLevel(99.9f));
    EXPECT_EQ(127, CylinderOpacityLevel(50));
    EXPECT_EQ(0, CylinderOpacityLevel(0.3f));
    const std::pair<float, float> angles[] = {{360, 0},   {180, -180},    {-180, -180}, {-540, 180},
                                              {270, -90}, {90.3f, 90.3f}, {-330, 30},   {30, 30}};
    for (const auto& a : angles)
        EXPECT_NEAR(a.second, NormalizeCylinderAngle(a.first), 1e-4f) << a.first;
}

class CylinderDriverTest : public testing::Test {
protected:
    TestHost host;
    std::unique_ptr<PixWorld> source = Picture(24, 16);
    PixWorld dest{24, 16};

    PixWorld Render(const Draw& d) {
        PixWorld out(24, 16);
        d.Into(&host, *source, out);
        return out;
    }
};

// An empty crop is transparent also when compositing; scale 0 is
// transparent in a plain pass and leaves a composited one alone.
TEST_F(CylinderDriverTest, EmptyCropAndZeroScale) {
    struct Row {
        const char* name;
        float cropLeft, cropRight, scaleX;
        bool composite;
        bool transparent;
    };
    const Row rows[] = {{"empty crop", 12, 12, 1, false, true},
                        {"empty crop, composited", 12.6f, 12.7f, 1, true, true},
                        {"scale 0", 0, 1e6f, 0, false, true},
                        {"scale 0, composited", 0, 1e6f, 0, true, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        dest.Fill(Marker());
        Draw d;
        d.cropLeft = r.cropLeft;
        d.cropRight = r.cropRight;
        d.scaleX = r.scaleX;
        d.composite = r.composite;
        d.Into(&host, *source, dest);
        EXPECT_TRUE(AllAre(dest, r.transparent ? EnginePixel::Transparent : Marker()));
    }
}

// Negative scales draw at 1 %; a full turn of rotate or tumble is none.
TEST_F(CylinderDriverTest, NormalisedArguments) {
    for (RenderQuality q : {2, 1}) {
        SCOPED_TRACE(q);
        Draw plain, other;
        plain.quality = other.quality = q;
        plain.scaleX = 0.01f;
        other.scaleX = -0.5f;
        EXPECT_TRUE(Equal(Render(plain), Render(other)));
        plain.scaleX = other.scaleX = 1;
        other.rotate = 360;
        EXPECT_TRUE(Equal(Render(plain), Render(other)));
        other.rotate = 0;
        other.tumble = 360;
        EXPECT_TRUE(Equal(Render(plain), Render(other)));
        other.tumble = 0;
        other.rotate = 30;
        EXPECT_FALSE(Equal(Render(plain), Render(other)));
    }
}

// Ambient 50 without diffuse and specular halves every colour channel of
// the unlit wrap, in both qualities; the back face takes ambient alone.
TEST_F(CylinderDriverTest, AmbientLevels) {
    for (RenderQuality q : {2, 1}) {
        SCOPED_TRACE(q);
        Draw unlit;
        unlit.quality = q;
        Draw half = unlit;
        half.ambient = 50;
        const PixWorld a = Render(unlit), b = Render(half);
        for (SInt32 y = 0; y < 16; ++y)
            for (SInt32 x = 0; x < 24; ++x) {
                const EnginePixel p = a.Pixel(y, x), h = b.Pixel(y, x);
                ASSERT_EQ(p.alpha, h.alpha);
                ASSERT_EQ((UInt32(p.red) * 128) >> 8, h.red) << x << "," << y;
                ASSERT_EQ((UInt32(p.green) * 128) >> 8, h.green);
                ASSERT_EQ((UInt32(p.blue) * 128) >> 8, h.blue);
            }
        Draw back = unlit, litBack = unlit;
        back.face = litBack.face = kRenderBack;
        litBack.diffuse = 80;
        litBack.specular = 40;
        EXPECT_TRUE(Equal(Render(back), Render(litBack)));
    }
}

// The composited pass lays the face at the opacity level over what the
// destination holds: over transparency an opaque pixel keeps opacity x
// alpha >> 8, outside the face the destination stays.
TEST_F(CylinderDriverTest, CompositeAtOpacity) {
    dest.Fill(EnginePixel::Transparent);
    Draw d;
    d.composite = true;
    d.opacity = 50;
    d.Into(&host, *source, dest);
    EXPECT_EQ(EngineChannel((127 * UInt32(kFull)) >> 8), dest.Pixel(8, 12).alpha);
    EXPECT_TRUE(Same(EnginePixel::Transparent, dest.Pixel(8, 0)));
    // Over an opaque destination the outside keeps it, the inside mixes.
    dest.Fill(Marker());
    d.Into(&host, *source, dest);
    EXPECT_TRUE(Same(Marker(), dest.Pixel(8, 0)));
    EXPECT_EQ(EngineChannel(kFull), dest.Pixel(8, 12).alpha);
    EXPECT_FALSE(Same(Marker(), dest.Pixel(8, 12)));
}

// At 100 % an opaque face stays opaque over transparency, whether it is
// nudged or turned and resampled: the level 255 is full.
TEST_F(CylinderDriverTest, FullOpacityLaysAnOpaqueFaceOpaque) {
    for (const float rotate : {0.0f, 20.0f}) {
        dest.Fill(EnginePixel::Transparent);
        Draw d;
        d.composite = true;
        d.rotate = rotate;
        d.Into(&host, *source, dest);
        EXPECT_EQ(EngineChannel(kFull), dest.Pixel(8, 12).alpha) << rotate;
    }
}

// The banded passes equal the serial ones, for every output stage.
TEST_F(CylinderDriverTest, BandsEqualSerial) {
    source = Picture(40, 90);
    const auto render = [&](bool mp, const Draw& d) {
        ScopedProcessorCount cpus(mp ? 4 : 1);
        TestHost h;
        h.fCanMP = mp;
        PixWorld out(40, 90);
        out.Fill(Marker());
        d.Into(&h, *source, out);
        return out;
    };
    Draw direct, rotated, rotatedOver, nudged, tumbled;
    rotated.rotate = 20;
    rotatedOver.rotate = 20;
    rotatedOver.composite = true;
    rotatedOver.opacity = 60;
    nudged.centreX = 0.4f;
    tumbled.tumble = 30;
    tumbled.diffuse = 60;
    tumbled.specular = 30;
    for (const Draw* d : {&direct, &rotated, &rotatedOver, &nudged, &tumbled})
        EXPECT_TRUE(Equal(render(true, *d), render(false, *d)));
}

} // namespace
