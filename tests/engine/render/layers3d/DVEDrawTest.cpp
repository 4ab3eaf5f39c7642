// The layer renderer's drawing: the straight copy, the resample, hidden
// layers, motion-blur snapshots, borders, flips, face shadows and the
// scene hand-off.
#include "render/layers3d/DVE.h"

#include "StoredKeyFrame.h"
#include "TestHost.h"
#include "foundation/LException.h"
#include "render/layers3d/MultiPlane.h"
#include "render/layers3d/MultiPlaneLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Draws small layers with DVE on a test host and checks the pixels, the motion-blur record and the
// scene records that come out. Scene holds the host, key frame, source and destination, and a test
// sets its parameters by numeric id before it draws or queries. The drawing tests then read the
// destination and GetDistortionData, while the border, face-shadow and layer-record tests call
// single steps through DVETestAccess. The hand-off tests queue the layer in a MultiPlane first,
// and pixels are compared after its Process call. MovingKeyFrame supplies the movement and logs
// the times it was asked for, which is how the snapshot times are checked.
ZKT_BEGIN_NAMESPACE
class DVETestAccess {
public:
    // Runs the border step alone, so a test can check the bordered or cropped picture before any
    // drawing resamples it.
    static void PrepareBorder(DVE& d, const PixWorld& s, PixWorld& o, bool keep) {
        d.PrepareBorder(s, o, keep);
    }
    static void Extract(DVE& d, MultiPlaneLayerData* data, const PixWorld& s, const PixWorld& o,
                        bool opaque) {
        d.ExtractMultiPlaneLayerData(data, s, o, opaque);
    }
    static void FaceShadow(DVE& d, Vector2* corners, const PixWorld& s, float opacity) {
        d.DrawFaceShadow(corners, s, opacity, nullptr);
    }
};
ZKT_END_NAMESPACE

using namespace zkt;

namespace {

// Follows the build's channel depth, so the same expectations hold for 8-bit and 16-bit pixels.
constexpr EngineChannel kFull = kEngineChannelMax;

EnginePixel Px(EngineChannel a, EngineChannel r, EngineChannel g, EngineChannel b) {
    EnginePixel p;
    p.alpha = a;
    p.red = r;
    p.green = g;
    p.blue = b;
    return p;
}

// Compares without a tolerance, for the paths that must hand pixels on unchanged; the scene tests
// use EXPECT_NEAR instead.
bool Same(const EnginePixel& a, const EnginePixel& b) {
    return a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// An opaque picture whose every pixel differs from its neighbours.
void FillPattern(const PixWorld& w) {
    // Red stays within 20 to 219, green 40 to 219 and blue 60 to 209, so the values fit an 8-bit
    // channel and none is zero: a cleared pixel can't pass for a drawn one. Pixel (1, 2) gets red
    // 59 + 20 = 79, green 51 + 40 = 91 and blue 21 + 60 = 81.
    for (SInt32 r = 0; r < w.Height(); ++r)
        for (SInt32 c = 0; c < w.Width(); ++c)
            *w.PixelPtr(r, c) = Px(kFull, EngineChannel((r * 37 + c * 11) % 200 + 20),
                                   EngineChannel((r * 5 + c * 23) % 180 + 40),
                                   EngineChannel((r + c) * 7 % 150 + 60));
}

// A key frame whose layer moves right by fSpeed pixels per unit of time;
// every time it is moved to is recorded.
class MovingKeyFrame : public StoredKeyFrame {
public:
    float fSpeed = 0.0f;
    float fTime = 0.0f;
    // The geometry at time 0. It must match the matrix given to the DVE, or the movement would
    // start from another place than the layer does.
    Matrix4 fRest;
    // Kept in call order, so the last entry is the time at which the drawing left the key frame.
    std::vector<float> fTimes;
    // Only the time changes here; the values in fValues stay the same at every time, so the
    // layer's movement comes from UpdateMatrix alone.
    void ResetParameters(float t) override {
        fTime = t;
        fTimes.push_back(t);
    }
    // Starts again from fRest on each call, so shifts don't add up over the snapshots. With fSpeed
    // 60, time 0.5 gives a shift of 30 pixels however many times were visited before.
    void UpdateMatrix(Matrix4* m) override {
        *m = fRest;
        float shift[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {fSpeed * fTime, 0, 0, 1}};
        m->CancatenateMatrixToWorld(shift);
    }
};

// A DVE keeps referring to the key frame it was given, so a Scene has to outlive the DVE built on
// it.
struct Scene {
    TestHost host;
    MovingKeyFrame key;
    PixWorld src;
    PixWorld dest;
    Matrix4 matrix;
    // The layer's geometry at rest: seen straight on from twice the width.
    static Matrix4 Rest(SInt32 w, SInt32 h, float turn = 0.0f) {
        // The sides are narrowed to 16 bits for ShortRect, so a test picture must stay below 32768
        // pixels a side.
        return Matrix4(nullptr, 0, 0, turn, ShortRect(SInt16(w), SInt16(h)), 0, 0, 0, false);
    }
    Scene(SInt32 w, SInt32 h) : src(w, h), dest(w, h), matrix(Rest(w, h)) {
        host.fAspectX = float(w);         // W = 1: borders and softness are fractions of a pixel
        host.fAspectY = 0.75f * float(w); // square pixels
        host.SetDestination(dest);
        FillPattern(src);
        key.fRest = matrix;
        // Full scales and opacity, ambient 100 and "Ambient Light" 100.
        key.fValues = {{1, 100.0f}, {2, 100.0f}, {3, 100.0f}, {53, 100.0f}, {713, 100.0f}};
    }
    // Moves the layer and the key frame's rest position together. Call it before building the DVE,
    // which is handed the matrix as it is at that moment.
    void Shift(float dx, float dy) {
        float shift[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {dx, dy, 0, 1}};
        matrix.CancatenateMatrixToWorld(shift);
        key.fRest = matrix;
    }
};

} // namespace

TEST(DVEDraw, IdentityOnAnOpaqueSourceCopiesExactly) {
    Scene s(24, 16);
    DVE dve(&s.host, s.key, s.matrix, s.dest, false);
    EXPECT_EQ(1, dve.DrawDVE(s.src, false, eFaceFlipNone, nullptr));
    for (SInt32 r = 0; r < 16; ++r)
        for (SInt32 c = 0; c < 24; ++c)
            ASSERT_TRUE(Same(s.src.Pixel(r, c), s.dest.Pixel(r, c))) << r << "," << c;
    // The straight copy takes no snapshots and hands the resampler nothing.
    EXPECT_EQ(nullptr, dve.GetDistortionData().shutterOpenPoly);
}

TEST(DVEDraw, AWholePixelMoveResamplesThePictureAlong) {
    Scene s(24, 16);
    s.Shift(3, 2);
    DVE dve(&s.host, s.key, s.matrix, s.dest, false);
    dve.DrawDVE(s.src, false, eFaceFlipNone, nullptr);
    // Starts at row 2 and column 3, since nothing of the source lands before them: destination (2,
    // 3) takes source (0, 0).
    for (SInt32 r = 2; r < 16; ++r)
        for (SInt32 c = 3; c < 24; ++c)
            ASSERT_TRUE(Same(s.src.Pixel(r - 2, c - 3), s.dest.Pixel(r, c))) << r << "," << c;
    EXPECT_EQ(0, s.dest.Pixel(0, 0).alpha);
}

TEST(DVEDraw, AnAmbientBelowFullDarkensTheLayerThroughTheLights) {
    // No light is on: outside every light the ambient level scales the
    // unlit draw's colour, trunc(50 x 2.56) = 128 of 256, and keeps its
    // alpha: of the layer at rest (drawn as its source), and of the smear
    // of a moving, motion-blurred one. At 16 bits within an 8-bit step.
    constexpr long kStep = ZKT_IS_16BIT ? 128 : 0;
    for (const bool blur : {false, true}) {
        SCOPED_TRACE(blur ? "blurred" : "at rest");
        // Builds a fresh Scene per draw, so that the two runs differ in the ambient value alone.
        // The Scene ends with the call, which is why the result is copied into the caller's
        // picture.
        const auto draw = [blur](float ambient, const PixWorld& out) {
            Scene s(24, 16);
            s.host.InitTotal(1);
            if (blur) {
                s.key.fSpeed = 12.0f;
                s.key.fValues[283] = 180.0f;
                s.key.fValues[2055] = 1u;
                s.key.fValues[2054] = 2u;
            }
            s.key.fValues[53] = ambient;
            DVE dve(&s.host, s.key, s.matrix, s.dest, false);
            dve.DrawDVE(s.src, false, eFaceFlipNone, nullptr);
            EXPECT_EQ(blur, dve.GetDistortionData().motionBlur);
            out.Duplicate(s.dest);
        };
        // Same size as the Scene's destination, since the loops below read both pictures over the
        // full 24 x 16.
        PixWorld unlit(24, 16), lit(24, 16);
        draw(100.0f, unlit);
        draw(50.0f, lit);
        for (SInt32 r = 0; r < 16; ++r)
            for (SInt32 c = 0; c < 24; ++c) {
                const EnginePixel in = unlit.Pixel(r, c), out = lit.Pixel(r, c);
                // The unlit draw is the reference, so the blur's own averaging cancels out. A red
                // of 91 gives 91 x 128 / 256 = 45, with the fraction dropped.
                ASSERT_NEAR(long(in.red) * 128 / 256, long(out.red), kStep) << r << "," << c;
                ASSERT_NEAR(long(in.blue) * 128 / 256, long(out.blue), kStep) << r << "," << c;
                ASSERT_EQ(in.alpha, out.alpha) << r << "," << c;
            }
        // The smear reaches past the layer's left edge at rest.
        if (blur) {
            // Proves that the blurred pass compared a real smear. A speed of 12 over half a clip
            // moves the layer 6 pixels, so column 3 is covered for only part of the shutter.
            EXPECT_LT(unlit.Pixel(8, 3).alpha, kFull);
        }
    }
}

TEST(DVEDraw, AZeroScaleLeavesTheDestination) {
    // Either scale at zero is enough to leave the layer without an area.
    for (uint32_t id : {1u, 2u}) {
        Scene s(12, 8);
        s.key.fValues[id] = 0.0f;
        // A blue of 3 never occurs in the source pattern, whose blue starts at 60, so a drawn
        // pixel would show.
        const EnginePixel mark = Px(kFull, 1, 2, 3);
        s.dest.Fill(mark);
        DVE dve(&s.host, s.key, s.matrix, s.dest, false);
        dve.DrawDVE(s.src, false, eFaceFlipNone, nullptr);
        EXPECT_TRUE(Same(mark, s.dest.Pixel(4, 6))) << id;
    }
}

TEST(DVEDraw, AFlipIsDrawnThroughTheResampler) {
    Scene s(12, 8);
    DVE dve(&s.host, s.key, s.matrix, s.dest, false);
    // The geometry is still the identity here, so the flip alone has to keep the straight copy
    // from being taken.
    dve.DrawDVE(s.src, false, eFaceFlipHorizontal, nullptr);
    EXPECT_EQ(eFaceFlipHorizontal, dve.GetFaceFlip());
    for (SInt32 r = 0; r < 8; ++r)
        for (SInt32 c = 0; c < 12; ++c)
            ASSERT_TRUE(Same(s.src.Pixel(r, 11 - c), s.dest.Pixel(r, c))) << r << "," << c;
}

TEST(DVEDraw, MotionBlurSnapshots) {
    // Shutter 180 over a 1-frame clip: the layer moves speed / 2 pixels.
    const struct {
        float speed;
        uint32_t quality, adaptive;
        RenderQuality hostQuality;
        SInt32 snapshots;
        bool blur;
    } cases[] = {
        {20, 2, 1, 2, 2, true},  // 10 px below 50: trunc(8 x 10 / 50) = 1, raised to 2
        {60, 2, 1, 2, 4, true},  // 30 px: trunc(8 x 30 / 50) = 4
        {100, 2, 1, 2, 8, true}, // 50 px or more: 8 plain
        {20, 2, 0, 2, 8, true},  {20, 3, 0, 1, 8, true}, // low host quality: one split less
        {20, 1, 0, 1, 4, true},                          // quality 1 (4 snapshots) is kept
        {20, 9, 0, 2, 16, true},                         // above the tables' 16 counts as 3
        {0, 2, 0, 2, 1, false},                          // no movement, no blur
    };
    for (const auto& c : cases) {
        Scene s(24, 16);
        // A clip one unit long makes a 180 degree shutter last 0.5, so a speed of 60 travels 30
        // pixels.
        s.host.InitTotal(1);
        s.key.fSpeed = c.speed;
        s.key.fValues[283] = 180.0f;
        s.key.fValues[2055] = 1u;
        // Without the adaptive choice, quality 1, 2 and 3 stand for 4, 8 and 16 snapshots.
        s.key.fValues[2054] = c.quality;
        s.key.fValues[2057] = c.adaptive;
        s.host.fQuality = c.hostQuality;
        DVE dve(&s.host, s.key, s.matrix, s.dest, false);
        // Holds for the row with speed 0 as well: the query looks at the settings, and only the
        // drawing finds out that nothing moves.
        EXPECT_TRUE(dve.HasMotionBlur());
        dve.DrawDVE(s.src, false, eFaceFlipNone, nullptr);
        const DistortionData& d = dve.GetDistortionData();
        EXPECT_EQ(c.snapshots, d.numSnapShots) << c.speed << " " << c.quality;
        EXPECT_EQ(c.blur, d.motionBlur) << c.speed << " " << c.quality;
        // The adaptive rows below 50 pixels of travel expect resample type 3. At speed 100 the
        // travel is exactly 50, which already counts as plain and gives type 0.
        if (c.adaptive != 0 && c.speed < 100)
            EXPECT_EQ(3, d.motionBlurResampleType) << c.speed;
        else
            EXPECT_EQ(0, d.motionBlurResampleType) << c.speed;
        // The key frame is always moved back.
        ASSERT_FALSE(s.key.fTimes.empty());
        // The snapshots move the key frame through the shutter. If it were left at the last of
        // them, whatever reads it next would see the wrong time.
        EXPECT_EQ(0.0f, s.key.fTimes.back());
    }
}

TEST(DVEDraw, SnapshotTimesNeverPassTheEnd) {
    Scene s(24, 16);
    s.host.InitTotal(1);
    s.host.SetTime(0.9f);
    s.key.fSpeed = 100.0f;
    // A full turn keeps the shutter open for the whole one-unit clip, so from 0.9 it would run to
    // 1.9.
    s.key.fValues[283] = 360.0f;
    s.key.fValues[2055] = 1u;
    s.key.fValues[2054] = 2u;
    DVE dve(&s.host, s.key, s.matrix, s.dest, false);
    dve.DrawDVE(s.src, false, eFaceFlipNone, nullptr);
    int atEnd = 0;
    for (float t : s.key.fTimes) {
        EXPECT_LE(t, 1.0f);
        // The exact comparison is intended: a clamped time is the end itself, not a value near it.
        // The comparison adds 1 when true and 0 when false.
        atEnd += t == 1.0f;
    }
    // The shutter end, and the snapshots from 0.1 on of 8 (i = 1..7).
    EXPECT_EQ(8, atEnd);
}

TEST(DVEDraw, MotionBlurQuery) {
    const struct {
        float angle;
        uint32_t on;
        bool blur;
    } cases[] = {{0, 1, false}, {-10, 1, true}, {180, 0, false}, {180, 1, true}};
    // The row with -10 shows that an angle only has to differ from zero, and the row with 180 and
    // the switch at 0 that the angle alone is not enough.
    for (const auto& c : cases) {
        Scene s(4, 4);
        s.key.fValues[283] = c.angle;
        s.key.fValues[2055] = c.on;
        DVE dve(&s.host, s.key, s.matrix, s.dest, false);
        EXPECT_EQ(c.blur, dve.HasMotionBlur()) << c.angle << " " << c.on;
    }
}

TEST(DVEDraw, EffectSnapshotsAreKeptWithinTheTables) {
    Scene s(4, 4);
    DVE dve(&s.host, s.key, s.matrix, s.dest, false);
    // Both tables hold 16 entries although 40 are announced below, so the count has to be cut
    // before the tables are walked.
    QuadriLateral polys[16];
    std::vector<Matrix4> matrices(16, s.matrix);
    dve.SetMotionBlur(40, matrices.data(), polys, 4, true);
    EXPECT_TRUE(dve.GetMotionBlurSet());
    EXPECT_EQ(16, dve.GetDistortionData().numSnapShots);
    EXPECT_EQ(3, dve.GetDistortionData().motionBlurResampleType);
    // The lower bound: a count of 0 becomes 1, so there is still one snapshot to draw.
    dve.SetMotionBlur(0, matrices.data(), polys, 0, false);
    EXPECT_EQ(1, dve.GetDistortionData().numSnapShots);
    EXPECT_EQ(0, dve.GetDistortionData().motionBlurResampleType);
}

TEST(DVEDraw, CanComposite) {
    const struct {
        float dx, rotate;
        std::vector<std::pair<uint32_t, ParameterValue>> extra;
        bool can;
    } cases[] = {
        {0.25f, 0, {}, true},
        {0.0f, 0, {}, true},
        {0.0f, 0.5f, {}, false}, // a turn moves a corner by more than 0.001
        {0.0f, 0, {{283, 180.0f}, {2055, 1u}}, false},
        {0.0f, 0, {{53, 50.0f}}, false}, // ambient below 100 lights the layer
        {0.0f, 0, {{2094, 1u}, {2096, 1u}, {14, 50.0f}, {15, 10.0f}}, false},
    };
    for (const auto& c : cases) {
        Scene s(24, 16);
        if (c.rotate != 0.0f)
            s.matrix = Scene::Rest(24, 16, c.rotate);
        // Needed even when dx is 0, because Shift also copies the turned matrix into the key
        // frame's rest position.
        s.Shift(c.dx, 0);
        // Applied after Scene's defaults, so an entry for id 53 replaces the full ambient value.
        for (const auto& e : c.extra)
            s.key.fValues[e.first] = e.second;
        DVE dve(&s.host, s.key, s.matrix, s.dest, false);
        EXPECT_EQ(c.can, dve.CanComposite(s.src))
            << c.dx << " " << c.rotate << " " << c.extra.size();
    }
}

TEST(DVEBorder, SizesFollowTheFrameWidthAndFields) {
    Scene s(720, 2);
    s.host.fAspectX = 1.0f; // W = 720
    s.key.fValues[11] = 0.01f;
    DVE dve(&s.host, s.key, s.matrix, s.dest, false);
    // 0.01 of 720 is 7.2 pixels. The size is rounded up to 8, and the fraction 0.2 is reported
    // separately as the partly covered outer pixel.
    EXPECT_EQ(8, dve.ComputeBorderPixelsH());
    EXPECT_EQ(8, dve.ComputeBorderPixelsV());
    EXPECT_NEAR(0.2f, dve.ComputeBorderSubPixelH(), 1e-4);
    // Takes effect on the existing DVE, as the sizes are worked out on each call. The vertical
    // border halves to 3.6 pixels, so 4 with a fraction of 0.6, while the horizontal one stays at
    // 8.
    s.host.fFieldRendering = true;
    EXPECT_EQ(4, dve.ComputeBorderPixelsV());
    EXPECT_NEAR(0.6f, dve.ComputeBorderSubPixelV(), 1e-4);
    ShortRect r(10, 20, 30, 40);
    dve.SetRectToBorder(r);
    // The rectangle keeps its top left corner and grows by two borders: 16 to the right, from 40
    // to 56, and 8 down, from 30 to 38.
    EXPECT_EQ(ShortRect(10, 20, 38, 56), r);
    Vector2 poly[4] = {Vector2(20, 10), Vector2(40, 10), Vector2(40, 30), Vector2(20, 30)};
    dve.SetPolyToBorder(poly);
    // Unlike the rectangle, the polygon grows outward on every side: 8 across and 4 down turn (20,
    // 10) into (12, 6).
    EXPECT_EQ(Vector2(12, 6), poly[0]);
    EXPECT_EQ(Vector2(48, 6), poly[1]);
    EXPECT_EQ(Vector2(48, 34), poly[2]);
    EXPECT_EQ(Vector2(12, 34), poly[3]);
}

TEST(DVEBorder, AHardOpaqueBorderSurroundsTheSourceCopiedExactly) {
    Scene s(10, 6);
    s.host.fAspectX = 1.0f;    // W = 10
    s.key.fValues[11] = 0.25f; // 2.5 px: H = V = 3, the outer ring half covered
    s.key.fValues[12] = 100.0f;
    s.key.fValues[13] = Pix32(255, 200, 100, 50);
    DVE dve(&s.host, s.key, s.matrix, s.dest, false);
    PixWorld out;
    DVETestAccess::PrepareBorder(dve, s.src, out, false);
    // The border adds 3 on each side, so 10 x 6 becomes 16 x 12. A wrong size stops the test
    // before pixels are read at the offset of 3.
    ASSERT_EQ(16, out.Width());
    ASSERT_EQ(12, out.Height());
    for (SInt32 r = 0; r < 6; ++r)
        for (SInt32 c = 0; c < 10; ++c)
            ASSERT_TRUE(Same(s.src.Pixel(r, c), out.Pixel(r + 3, c + 3))) << r << "," << c;
    // Row 1 lies in a fully covered ring and row 0 in the outermost one, both above the picture,
    // which starts at row 3.
    const EnginePixel border = out.Pixel(1, 5), outer = out.Pixel(0, 5);
    EXPECT_EQ(kFull, border.alpha);
    EXPECT_TRUE(border.red > border.green && border.green > border.blue && border.blue > 0);
    // The outer ring is covered by the border's half pixel, in the same colour.
    EXPECT_NEAR(kFull / 2.0, outer.alpha, kFull / 100.0 + 1);
    EXPECT_EQ(border.red, outer.red);
    // The crop of the bordered image keeps the border.
    EXPECT_FLOAT_EQ(0.0f, s.key.GetParam(24));
}

TEST(DVEBorder, KeepingTheCropClearsOutsideIt) {
    Scene s(10, 6);
    s.key.fValues[24] = 0.2f; // two columns off the left, no border
    DVE dve(&s.host, s.key, s.matrix, s.dest, false);
    PixWorld out;
    DVETestAccess::PrepareBorder(dve, s.src, out, true);
    // With no border the size stays that of the source, so source and output share their
    // coordinates in the checks below.
    ASSERT_EQ(10, out.Width());
    EXPECT_EQ(0, out.Pixel(3, 1).alpha);
    // Column 2 is the first one kept, since 0.2 of 10 columns removes columns 0 and 1.
    EXPECT_TRUE(Same(s.src.Pixel(3, 2), out.Pixel(3, 2)));
}

TEST(DVEFace, FullShadowOfAFaceIsTheShadowColour) {
    Scene s(12, 8);
    // White, so that a black shadow shows up as a change in the three colours.
    s.dest.Fill(Px(kFull, kFull, kFull, kFull));
    s.key.fValues[14] = 100.0f;
    s.key.fValues[17] = Pix32(255, 0, 0, 0);
    DVE dve(&s.host, s.key, s.matrix, s.dest, false);
    Vector2 corners[4] = {Vector2(2, 2), Vector2(10, 2), Vector2(10, 6), Vector2(2, 6)};
    DVETestAccess::FaceShadow(dve, corners, s.src, 100.0f);
    // Row 4, column 6 is the middle of the face, while pixel (0, 0) lies outside it and must stay
    // white.
    const EnginePixel p = s.dest.Pixel(4, 6);
    EXPECT_EQ(0, p.red + p.green + p.blue);
    EXPECT_EQ(kFull, s.dest.Pixel(0, 0).red);
}

TEST(DVEHandOff, TheLayerRecord) {
    Scene s(12, 8);
    PixWorld big(20, 12);
    s.key.fValues[3] = 50.0f;
    DVE dve(&s.host, s.key, s.matrix, big, false);
    MultiPlaneLayerData data;
    DVETestAccess::Extract(dve, &data, s.src, big, true);
    // Opacity 50 becomes trunc(50 x 2.56) = 128 on a scale of 256.
    EXPECT_EQ(128, data.fOpacity);
    EXPECT_EQ(1, data.fTransparency);
    // The 12 x 8 source sits centred in the 20 x 12 output: (20 - 12) / 2 = 4 across and (12 - 8)
    // / 2 = 2 down.
    EXPECT_EQ(Vector2(4, 2), data.shutterOpenPoly.corners[0]);
    EXPECT_EQ(Vector2(16, 10), data.shutterOpenPoly.corners[2]);
    EXPECT_EQ(Vector2(12, 0), data.sourceRect[1]);
    EXPECT_EQ(Vector2(4, 2), data.camera.GetCenterOffset());

    // A source a fifth or more transparent is a transparent layer.
    s.src.Fill(ShortRect(0, 0, 4, 12), Px(0, 0, 0, 0));
    // Four of the eight rows are now empty, so half the source is transparent, well over the
    // limit. The last argument is false here, and the pixels decide the mode.
    DVETestAccess::Extract(dve, &data, s.src, big, false);
    EXPECT_EQ(2, data.fTransparency);
    s.src.Fill(ShortRect(0, 0, 1, 12), Px(kFull, 0, 0, 0));
    s.src.Fill(ShortRect(1, 0, 8, 12), Px(kFull, 0, 0, 0));
    // The two fills have made all eight rows opaque again, so the same call now finds nothing
    // transparent.
    DVETestAccess::Extract(dve, &data, s.src, big, false);
    EXPECT_EQ(0, data.fTransparency);
}

TEST(DVEHandOff, AnUnflippedLayerIsAddedWithoutACopyAndRendered) {
    for (const FaceFlip flip : {eFaceFlipNone, eFaceFlipVertical}) {
        Scene s(12, 8);
        s.dest.Fill(EnginePixel::Transparent);
        MultiPlane plane(&s.host, &s.dest, s.key);
        DVE dve(&s.host, s.key, s.matrix, s.dest, false);
        dve.AddLayerToMultiPlane(plane, s.src, s.dest, true, flip, false);
        ASSERT_EQ(1, plane.GetLayerCount());
        plane.Process();
        const ZSpaceLayer* layer = plane.GetLayer(0);
        ASSERT_NE(nullptr, layer);
        // Without a flip the scene refers to the caller's picture itself, so that picture has to
        // stay alive and unchanged until Process has run. A flipped layer gets a picture of its
        // own.
        EXPECT_EQ(flip == eFaceFlipNone, layer->GetSource() == &s.src) << flip;
        // Seen straight on at rest, the layer lands on itself.
        const SInt32 row = flip == eFaceFlipNone ? 3 : 8 - 1 - 3;
        const EnginePixel in = s.src.Pixel(row, 5), out = s.dest.Pixel(3, 5);
        EXPECT_NEAR(in.alpha, out.alpha, kFull / 50) << flip;
        EXPECT_NEAR(in.red, out.red, kFull / 50) << flip;
        EXPECT_NEAR(in.blue, out.blue, kFull / 50) << flip;
    }
}

TEST(DVEHandOff, InvisibleLayersAreNotAdded) {
    Scene s(12, 8);
    s.key.fValues[1] = 0.0f;
    MultiPlane plane(&s.host, &s.dest, s.key);
    DVE dve(&s.host, s.key, s.matrix, s.dest, false);
    // The flip and alpha state are recorded even though the layer is dropped, which the checks
    // below rely on.
    dve.AddLayerToMultiPlane(plane, s.src, s.dest, true, eFaceFlipVertical, false);
    EXPECT_EQ(0, plane.GetLayerCount());
    EXPECT_EQ(eFaceFlipVertical, dve.GetFaceFlip());
    EXPECT_FALSE(dve.GetSourceHasAlpha());
    // An index outside the scene's layers does nothing.
    dve.AddMBSnapshotMultiPlane(plane, s.src, s.dest, true, 3, 0);
    EXPECT_FALSE(s.host.GetMemoryAlertStatus());
}

TEST(DVEHandOff, ACropWithoutBorderClearsOutsideTheCropInTheScene) {
    Scene s(10, 6);
    s.key.fValues[24] = 0.2f; // two columns off the left, no border
    s.dest.Fill(Px(0, 0, 0, 0));
    MultiPlane plane(&s.host, &s.dest, s.key);
    DVE dve(&s.host, s.key, s.matrix, s.dest, false);
    dve.AddLayerToMultiPlane(plane, s.src, s.dest, true, eFaceFlipNone, false);
    ASSERT_EQ(1, plane.GetLayerCount());
    plane.Process();
    // The crop is a copy of the source.
    ASSERT_NE(nullptr, plane.GetLayer(0));
    EXPECT_NE(&s.src, plane.GetLayer(0)->GetSource());
    for (SInt32 y = 0; y < 6; ++y) {
        // Columns 0 and 1 are the cropped ones; column 5 is checked as a place well inside what is
        // kept.
        EXPECT_EQ(0, s.dest.Pixel(y, 0).alpha) << y;
        EXPECT_EQ(0, s.dest.Pixel(y, 1).alpha) << y;
        EXPECT_NEAR(s.src.Pixel(y, 5).red, s.dest.Pixel(y, 5).red, kFull / 50) << y;
        EXPECT_NEAR(kFull, s.dest.Pixel(y, 5).alpha, kFull / 50) << y;
    }
}

TEST(DVEHandOff, SnapshotTimesAreClampedToTheEnd) {
    Scene s(12, 8);
    s.host.InitTotal(1);
    s.host.SetTime(0.9f);
    s.key.fSpeed = 40.0f;
    s.key.fValues[283] = 360.0f;
    s.key.fValues[2055] = 1u;
    s.key.fValues[2059] = 2u; // 8 snapshots
    MultiPlane plane(&s.host, &s.dest, s.key);
    ASSERT_TRUE(plane.HasMotionBlur());
    plane.SetMotionBlur(3);
    ASSERT_EQ(8, plane.GetNumSnapShots());
    // Fills all eight snapshot slots before the layer is added, since adding it with motion blur
    // draws on them.
    for (SInt32 i = 0; i < 8; ++i)
        plane.SetSnapShotData(i, s.key);
    DVE dve(&s.host, s.key, s.matrix, s.dest, false);
    // Forgets the times visited while the slots were filled, so that only those from adding the
    // layer are counted.
    s.key.fTimes.clear();
    dve.AddLayerToMultiPlane(plane, s.src, s.dest, true, eFaceFlipNone, true);
    ASSERT_EQ(1, plane.GetLayerCount());
    int atEnd = 0;
    for (float t : s.key.fTimes) {
        EXPECT_LE(t, 1.0f);
        atEnd += t == 1.0f;
    }
    // A shutter of one whole clip from 0.9: snapshots 1..7 of 8 lie past
    // the end.
    EXPECT_EQ(7, atEnd);
}

TEST(DVEDraw, AnEdgeBlendFadesTheLayerNotTheCallersSource) {
    Scene s(24, 16);
    s.key.fValues[28] = 0.5f; // the left edge blended over half the height
    DVE dve(&s.host, s.key, s.matrix, s.dest, false);
    EXPECT_TRUE(dve.IsBlended());
    dve.DrawDVE(s.src, false, eFaceFlipNone, nullptr);
    EXPECT_TRUE(dve.GetSourceHasAlpha());
    // Half the height is 8 pixels, so the fade runs over columns 0 to 7, and columns 12 and 20 lie
    // beyond it.
    EXPECT_LT(s.dest.Pixel(8, 0).alpha, s.dest.Pixel(8, 12).alpha);
    EXPECT_EQ(kFull, s.dest.Pixel(8, 20).alpha);
    // The fade has to be applied to a copy, because the caller may draw the same source again.
    EXPECT_EQ(kFull, s.src.Pixel(8, 0).alpha);
}
