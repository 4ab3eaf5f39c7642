/*
 * Checks the sphere renderer from its figures to finished pictures. The DrawSphere tests go
 * through Draw, which fills the long argument list from Settings, and then compare pixels with
 * closed-form geometry or with a second rendering. The OldSphereSupport tests build the support
 * directly through SupportCase and look at single stages: choice of rotation path, light levels,
 * edge coverage and texel lookup. In those, ComputeGeometry has to run before the distortion map
 * is read or the texture resampled. Tests that depend on the order of work fix the processor count
 * first.
 */
#include "render/sphere/DrawSphere.h"
#include "render/sphere/OldSphereSupport.h"
#include "render/sphere/SphereResampleProcess.h"

#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "foundation/ChannelMath.h"
#include "foundation/LException.h"
#include "image/PixWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace zkt;

namespace {

constexpr SInt32 kFull = kEngineChannelMax;

EnginePixel Colour(SInt32 a, SInt32 r, SInt32 g, SInt32 b) {
    EnginePixel p;
    p.alpha = EngineChannel(a);
    p.red = EngineChannel(r);
    p.green = EngineChannel(g);
    p.blue = EngineChannel(b);
    return p;
}

// A texture of horizontal colour bands and a vertical ramp, so that
// turned or moved spheres draw differently.
void FillTexture(PixWorld& w) {
    // Red follows the column and green the row, so a pixel fetched from the wrong place changes
    // colour; blue flips every four rows.
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x)
            w.LineStart(y)[x] = Colour(kFull, (x * kFull) / w.Width(), (y * kFull) / w.Height(),
                                       (y / 4) % 2 ? kFull : 0);
}

// The defaults draw a plain sphere: the crop edges of 1e6 are cut back to the texture's size, and
// full ambient with no diffuse or specular light leaves the colours as they are.
struct Settings {
    ShapeWrapping wrap = kWrapAround;
    float scale = 0.5f, wrapFraction = 1, perspective = 0.5f;
    float tumble = 0, rotate = 0, spin = 0;
    float left = 0, top = 0, right = 1e6f, bottom = 1e6f;
    RenderFace face = kRenderFront;
    float ambient = 100, diffuse = 0, specular = 0;
    float lightX = 0, lightY = 0, lightZ = 100;
    float offsetX = 0, offsetY = 0;
    bool composite = false;
    float opacity = 100;
};

// Returns DrawSphere's answer, which is true after a cancel, not after a success. The quality
// comes from the host, so set host.fQuality before the call.
unsigned char Draw(TestHost& host, const PixWorld& texture, const PixWorld& dest,
                   const Settings& s) {
    return DrawSphere(&host, texture, dest, s.wrap, s.scale, s.wrapFraction, s.perspective,
                      s.tumble, s.rotate, s.spin, s.left, s.top, s.right, s.bottom,
                      kFilterQualityNone, s.face, 0, s.ambient, s.diffuse, s.specular,
                      Pix32(255, 255, 255, 255), s.lightX, s.lightY, s.lightZ, 10, 0, s.offsetX,
                      s.offsetY, 0, s.composite ? 1 : 0, s.opacity, host.fQuality, nullptr, 0, 0);
}

std::vector<EnginePixel> Pixels(const PixWorld& w) {
    std::vector<EnginePixel> out;
    for (SInt32 y = 0; y < w.Height(); ++y)
        out.insert(out.end(), w.LineStart(y), w.LineStart(y) + w.Width());
    return out;
}

// The comparison is exact in all four channels, with no tolerance, and pictures of different sizes
// are unequal before a pixel is read.
bool Same(const std::vector<EnginePixel>& a, const std::vector<EnginePixel>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].alpha != b[i].alpha || a[i].red != b[i].red || a[i].green != b[i].green ||
            a[i].blue != b[i].blue)
            return false;
    return true;
}

TEST(DrawSphere, CropEdgesAreRoundedOutward) {
    float l = 10.4f, t = 3.5f, r = 20.2f, b = 7;
    // Left and top go to the nearest whole number, 10.4 to 10 and 3.5 to 4, while a right edge of
    // 20.2 goes up to 21. A whole edge such as 7 stays.
    RoundSphereCrop(l, t, r, b, 30, 30);
    EXPECT_EQ(10, l);
    EXPECT_EQ(4, t);
    EXPECT_EQ(21, r);
    EXPECT_EQ(7, b);
    float l2 = -3, t2 = -1, r2 = 40, b2 = 31;
    // Edges are then held inside the picture. The limits are passed as width, then height: 40 is
    // cut to 30 and 31 to 20.
    RoundSphereCrop(l2, t2, r2, b2, 30, 20);
    EXPECT_EQ(0, l2);
    EXPECT_EQ(0, t2);
    EXPECT_EQ(30, r2);
    EXPECT_EQ(20, b2);
}

TEST(DrawSphere, FiguresFollowTheSettings) {
    // H = 40, W = 80, scale 0.5, full wrap, perspective 0, wrapping around.
    const SphereFigures g = ComputeSphereFigures(40, 80, kWrapAround, 0.5f, 1, 0, false);
    const double pi = 3.14159265358979;
    const double f = 1.01 / 1.01;
    // With these settings R = 20 / pi = 6.366, p = 1/32 and D = 10.06.
    const double R = (2 * 20 * 0.5) / (pi * f);
    const double p = std::exp(0.0) / 32;
    const double D = R + ((std::exp(1.25 * p) + 0.25) * R - R) / 0.5;
    EXPECT_NEAR(R, g.radius, 1e-4);
    EXPECT_NEAR(D, g.eyeDistance, 1e-3);
    // The outline is where a sight line tangent to the sphere meets the plane through its centre.
    // It is therefore wider than the sphere itself: about 8.22 against a radius of 6.37.
    EXPECT_NEAR(D * std::tan(std::asin(R / D)), g.discRadius, 1e-3);
    EXPECT_NEAR(40 / pi, g.rowsPerRadian, 1e-4);
    EXPECT_NEAR(80 / (2 * pi), g.columnsPerRadian, 1e-4);
    // A full wrap spans 2 pi radians, so the offset comes to pi - pi = 0.
    EXPECT_NEAR(pi - 80 / (80 / (2 * pi)) / 2, g.longitudeOffset, 1e-4);
    // A wrapping outside 0..4 takes wrapping around's figures.
    const SphereFigures odd = ComputeSphereFigures(40, 80, ShapeWrapping(9), 0.5f, 1, 0, false);
    EXPECT_EQ(g.columnsPerRadian, odd.columnsPerRadian);
    EXPECT_EQ(g.longitudeOffset, odd.longitudeOffset);
}

TEST(DrawSphere, AUniformPictureFillsTheDiscOnly) {
    ScopedProcessorCount serial(1);
    for (RenderQuality quality : {1, 2}) {
        TestHost host;
        host.fQuality = quality;
        PixWorld texture(32, 32), dest(32, 32);
        texture.Fill(Colour(kFull, kFull, 0, 0));
        // The destination starts opaque green, so a pixel outside the disc passes only if drawing
        // without compositing really clears it.
        dest.Fill(Colour(kFull, 0, kFull, 0));
        Settings s;
        EXPECT_FALSE(Draw(host, texture, dest, s));
        const SphereFigures g = ComputeSphereFigures(32, 32, kWrapAround, 0.5f, 1, 0.5f, false);
        for (SInt32 y = 0; y < 32; ++y)
            for (SInt32 x = 0; x < 32; ++x) {
                // Distances run from pixel centres to the middle of the picture. Pixels between
                // the two limits are partly covered and are left unchecked.
                const double d = std::hypot(x + 0.5 - 16, y + 0.5 - 16);
                const EnginePixel p = dest.LineStart(y)[x];
                if (d < g.discRadius - 1.5) {
                    EXPECT_EQ(kFull, p.alpha) << x << "," << y;
                    EXPECT_EQ(kFull, p.red) << x << "," << y;
                    EXPECT_EQ(0, p.green);
                } else if (d > g.discRadius + (quality == 2 ? 0.7 : 2.5)) {
                    // Low quality draws the fringe pixels whole; high
                    // quality fades them out by 0.7 beyond the outline.
                    EXPECT_EQ(0, p.alpha) << x << "," << y;
                }
            }
    }
}

TEST(DrawSphere, EmptyCropsAndZeroScale) {
    TestHost host;
    PixWorld texture(16, 16), dest(16, 16);
    FillTexture(texture);
    Settings s;
    // Once held inside the texture both edges meet at its left side, so the crop is empty. Nothing
    // is drawn, yet the destination is still cleared and the call counts as finished.
    s.left = -20;
    s.right = -1; // left of the texture
    dest.Fill(Colour(kFull, kFull, kFull, kFull));
    EXPECT_FALSE(Draw(host, texture, dest, s));
    for (const EnginePixel& p : Pixels(dest))
        EXPECT_EQ(0, p.alpha);
    // A scale of zero draws no sphere. With compositing the destination must stay as it was;
    // without it the same call clears the picture.
    Settings z;
    z.scale = 0;
    z.composite = true;
    dest.Fill(Colour(kFull, kFull, kFull, kFull));
    EXPECT_FALSE(Draw(host, texture, dest, z));
    EXPECT_EQ(kFull, dest.LineStart(8)[8].alpha);
    z.composite = false;
    EXPECT_FALSE(Draw(host, texture, dest, z));
    EXPECT_EQ(0, dest.LineStart(8)[8].alpha);
}

TEST(DrawSphere, TinyScalesDrawAsOneHundredth) {
    TestHost host;
    PixWorld texture(64, 64), a(64, 64), b(64, 64);
    FillTexture(texture);
    Settings s;
    // Scales between 0 and 0.01 are raised to 0.01, so the two pictures agree to the last bit.
    // Zero is not raised; it draws nothing.
    s.scale = 0.005f;
    Draw(host, texture, a, s);
    s.scale = 0.01f;
    Draw(host, texture, b, s);
    EXPECT_TRUE(Same(Pixels(a), Pixels(b)));
}

TEST(DrawSphere, TheResultIsTrueOnlyAfterACancel) {
    // The scripted answers are used up in the order of the progress calls, which is only
    // predictable with one thread.
    ScopedProcessorCount serial(1);
    PixWorld texture(24, 24), dest(24, 24);
    FillTexture(texture);
    Settings s;
    {
        TestHost host;
        EXPECT_FALSE(Draw(host, texture, dest, s));
    }
    {
        TestHost host;
        // The first progress question is answered with a cancel, before the resampling starts.
        host.fProgressAnswers = {true};
        dest.Fill(Colour(kFull, 1, 2, 3));
        EXPECT_TRUE(Draw(host, texture, dest, s));
        // The resample was skipped.
        EXPECT_EQ(1, dest.LineStart(12)[12].red);
    }
    {
        // A cancel at the resample's first row: nothing more is drawn.
        TestHost host;
        host.fProgressAnswers = {false, true};
        dest.Fill(Colour(kFull, 1, 2, 3));
        EXPECT_TRUE(Draw(host, texture, dest, s));
        EXPECT_EQ(1, dest.LineStart(12)[12].red);
    }
}

TEST(DrawSphere, BandsGiveTheSerialImage) {
    Settings s;
    s.tumble = 20;
    s.rotate = 35;
    s.spin = 10;
    s.ambient = 30;
    s.diffuse = 60;
    s.specular = 40;
    s.lightX = 5;
    s.lightY = 8;
    s.offsetX = 3.5f;
    s.offsetY = -2.25f;
    s.wrap = kWrapTile;
    s.wrapFraction = 0.7f;
    PixWorld texture(40, 30);
    FillTexture(texture);
    std::vector<EnginePixel> serial;
    // The single-processor run has to come first, because it supplies the picture that the others
    // are compared with. Turns, lighting, offsets, tiling and a partial wrap are all switched on,
    // so a band that starts with the wrong row state shows up in some pixel.
    for (int cpus : {1, 4, 20}) {
        ScopedProcessorCount processors(cpus);
        TestHost host;
        PixWorld dest(70, 50);
        EXPECT_FALSE(Draw(host, texture, dest, s));
        if (cpus == 1)
            serial = Pixels(dest);
        else
            EXPECT_TRUE(Same(serial, Pixels(dest))) << cpus;
    }
}

TEST(DrawSphere, CompositingBlendsOverTheDestination) {
    EnginePixel d = Colour(kFull / 2, 10, 20, 30);
    // An opaque source at full opacity replaces the destination, whatever alpha was there.
    SphereResampleProcess::BlendPixel(Colour(kFull, kFull, 0, 0), d, 255);
    EXPECT_EQ(kFull, d.alpha);
    EXPECT_EQ(kFull, d.red);
#if !ZKT_IS_16BIT
    // v = 200 over alpha 128: D = 55 x 128 >> 8 = 27, A = 227.
    EnginePixel h = Colour(128, 100, 0, 0);
    SphereResampleProcess::BlendPixel(Colour(200, 200, 0, 0), h, 255);
    EXPECT_EQ(200 + ((55 * 128) >> 8), h.alpha);
    // The colours are weighted by their alphas and divided through a truncated reciprocal: 40000 +
    // 2700 = 42700, times 65536 / 227 = 288, shifted down by 16 gives 187. An exact division would
    // give 188, so the expected value has to repeat the integer steps.
    EXPECT_EQ(((200 * 200 + 100 * 27) * (65536 / 227)) >> 16, h.red);
    // Opacity halves the sphere's alpha; a transparent pixel adds nothing.
    EnginePixel o = Colour(0, 0, 0, 0);
    SphereResampleProcess::BlendPixel(Colour(255, 50, 60, 70), o, 128);
    // 255 x 128 >> 8 = 127. The colour is not scaled with it: over an empty destination red stays
    // 50.
    EXPECT_EQ(127, o.alpha);
    EXPECT_EQ(50, o.red);
    EnginePixel u = Colour(90, 1, 2, 3);
    SphereResampleProcess::BlendPixel(Colour(0, 50, 60, 70), u, 255);
    EXPECT_EQ(90, u.alpha);
    EXPECT_EQ(1, u.red);
#endif
}

// A support of the renderer's figures for a 40 x 40 picture.
struct SupportCase {
    // The support holds pointers to the host and both worlds. Members are destroyed in reverse
    // order, so the support must stay declared last.
    TestHost host;
    PixWorld texture, dest;
    std::unique_ptr<OldSphereSupport> support;

    SupportCase(SInt32 width, SInt32 height, float offsetX, RenderFace face, float diffuse,
                float specular, float exponent, RenderQuality quality = 2)
        : texture(width, height), dest(width, height) {
        // The quality must be set before the support is built, since the constructor is given the
        // host.
        host.fQuality = quality;
        const SphereFigures g =
            ComputeSphereFigures(height, width, kWrapAround, 0.5f, 1, 0.5f, false);
        // The centre is packed into one value, row in the low 16 bits and column above them: 20 |
        // (20 << 16) for 40 x 40.
        const long centre = (height / 2) | ((width / 2) << 16);
        support = std::make_unique<OldSphereSupport>(
            &host, g.radius, g.eyeDistance, height, width, height, width, g.discRadius, face,
            centre, g.wrapFraction, g.polarOffset, g.longitudeOffset, g.rowsPerRadian,
            g.columnsPerRadian, kWrapAround, &texture, 0, 0, 0, 20, diffuse, specular,
            Pix32(255, 255, 255, 255), 0, 0, 50, exponent, 0, offsetX, 0, 0, 0, float(width),
            float(height), &dest, false, 256, false);
    }
};

TEST(OldSphereSupport, CentredSpheresTakeTheSymmetricPath) {
    // A shift of 0.005 pixel still counts as centred and 0.02 does not. A width of 41 fails as
    // well: 41 / 2 truncates to 20, leaving 20 columns on one side and 21 on the other.
    EXPECT_TRUE(SupportCase(40, 40, 0.005f, kRenderFront, 0, 0, 1).support->IsSymmetric());
    EXPECT_FALSE(SupportCase(40, 40, 0.02f, kRenderFront, 0, 0, 1).support->IsSymmetric());
    EXPECT_FALSE(SupportCase(41, 40, 0, kRenderFront, 0, 0, 1).support->IsSymmetric());
    SupportCase c(40, 40, 0, kRenderFront, 0, 0, 1);
    EXPECT_EQ(OldSphereSupport::kNoRotation, c.support->GetRotationCase());
    // Without symmetry there are no mirrored pixels to fill, so even an unturned sphere takes the
    // general path.
    EXPECT_EQ(OldSphereSupport::kGeneralRotation,
              SupportCase(41, 40, 0, kRenderFront, 0, 0, 1).support->GetRotationCase());
}

// The symmetric turns fill mirrored pixels from the computed ones; they
// map the texture where the whole rotation maps it, pixel by pixel.
TEST(OldSphereSupport, MirroredTurnsMapAsTheWholeRotation) {
    const struct {
        float x, y, z;
        UInt8 rotationCase;
    } turns[] = {{0, 0, 0, OldSphereSupport::kNoRotation},
                 {0, 0, 35, OldSphereSupport::kSpinOnly},
                 {0, 0, -120, OldSphereSupport::kSpinOnly},
                 {50, 0, 0, OldSphereSupport::kTumbleOnly},
                 {-20, 0, 0, OldSphereSupport::kTumbleOnly}};
    const SInt32 width = 36, height = 28;
    for (ShapeWrapping wrap : {kWrapAround, kWrapOneWayRepeat})
        for (const auto& t : turns) {
            SCOPED_TRACE(::testing::Message() << "wrap " << wrap << " turn " << t.x << "," << t.z);
            TestHost host;
            PixWorld texture(width, height), dest(width, height);
            const SphereFigures g = ComputeSphereFigures(height, width, wrap, 0.5f, 1, 0.5f, false);
            auto make = [&] {
                return std::make_unique<OldSphereSupport>(
                    &host, g.radius, g.eyeDistance, height, width, height, width, g.discRadius,
                    kRenderFront, (height / 2) | ((width / 2) << 16), g.wrapFraction, g.polarOffset,
                    g.longitudeOffset, g.rowsPerRadian, g.columnsPerRadian, wrap, &texture, t.x,
                    t.y, t.z, 20, 50, 0, Pix32(255, 255, 255, 255), 0, 0, 50, 1, 0, 0, 0, 0, 0,
                    float(width), float(height), &dest, false, 256, false);
            };
            const auto mirrored = make();
            ASSERT_EQ(t.rotationCase, mirrored->GetRotationCase());
            const auto whole = make();
            // The path has to be switched before ComputeGeometry fills the map. Both supports are
            // otherwise built from the same arguments, so the path is the only difference between
            // them.
            whole->UseGeneralRotation();
            ASSERT_TRUE(mirrored->ComputeGeometry());
            ASSERT_TRUE(whole->ComputeGeometry());
            const FixedDistortionMap& a = *mirrored->GetDistortionMap();
            const FixedDistortionMap& b = *whole->GetDistortionMap();
            SInt32 worst = 0;
            // Both limits are included because the map has one more point than there are pixels
            // each way.
            for (long r = 0; r <= height; ++r)
                for (long c = 0; c <= width; ++c) {
                    const Fixed24Point p = *a.MapPoint(r, c), q = *b.MapPoint(r, c);
                    // Around the sphere a column and the one a turn further
                    // show the same texel.
                    const SInt32 around = std::abs(p.h - q.h) % (width * 256);
                    // Columns are compared the shorter way round. At width 36 a turn is 9216, so
                    // positions 5 and 9210 differ by 11, not 9205. Rows do not close on themselves
                    // and are compared directly.
                    worst = std::max(
                        {worst, std::abs(p.v - q.v), std::min(around, width * 256 - around)});
                }
            // Within a texel: the mirrored positions are the flips of the
            // computed ones where the rotation rounds each on its own.
            EXPECT_LE(worst, 256);
        }
}

TEST(OldSphereSupport, LightLevelsByFace) {
    SupportCase front(40, 40, 0, kRenderFront, 50, 50, 1);
    EXPECT_EQ(51, front.support->GetAmbientLevel()); // trunc(20 x 2.565)
    // A percentage becomes a level by the same factor as the ambient light: 50 x 2.565 = 128.25,
    // truncated to 128.
    EXPECT_EQ(128, front.support->GetDiffuseLevel());
    EXPECT_EQ(128, front.support->GetSpecularLevel());
    EXPECT_TRUE(front.support->HasPerPixelLighting());
    SupportCase inside(40, 40, 0, kRenderBack, 50, 50, 1);
    EXPECT_EQ(51, inside.support->GetAmbientLevel());
    // Seen from the inside only the ambient light remains; the other two levels are forced to 0
    // although 50 was asked for.
    EXPECT_EQ(0, inside.support->GetDiffuseLevel());
    EXPECT_EQ(0, inside.support->GetSpecularLevel());
    EXPECT_FALSE(inside.support->HasPerPixelLighting());
    // Both faces: lit, but no step computes per-pixel levels; they stay 0.
    SupportCase both(40, 40, 0, kRenderFrontAndBack, 50, 50, 1);
    ASSERT_TRUE(both.support->ComputeGeometry());
    const PointLightLevels* levels = both.support->GetLightLevels();
    ASSERT_NE(nullptr, levels);
    // The levels are stored per map point, hence 41 x 41 for a 40 x 40 picture.
    for (long i = 0; i < 41 * 41; ++i)
        ASSERT_TRUE(levels[i].diffuse == 0 && levels[i].specular == 0) << i;
    // Full ambient alone needs no lighter.
    TestHost host;
    PixWorld t(8, 8), d(8, 8);
    // With ambient at 100 and no diffuse or specular light there is nothing to change in a line,
    // so neither the lighter nor the level table is created. Callers must expect null from both
    // getters.
    OldSphereSupport plain(&host, 3, 30, 8, 8, 8, 8, 3, kRenderFront, 4 | (4 << 16), 1, 0, 0, 1, 1,
                           kWrapAround, &t, 0, 0, 0, 100, 0, 0, Pix32(), 0, 0, 0, 1, 0, 0, 0, 0, 0,
                           8, 8, &d, false, 256, false);
    EXPECT_EQ(nullptr, plain.GetLineLighter());
    EXPECT_EQ(nullptr, plain.GetLightLevels());
}

TEST(OldSphereSupport, ExponentOneGivesALinearCurve) {
    SupportCase c(40, 40, 0, kRenderFront, 0, 50, 1);
    const SInt32* curve = c.support->GetSpecularCurve();
    ASSERT_NE(nullptr, curve);
    // Entry i stands for i hundredths in 16.16, rounded: entry 1 is 655 and entry 50 is 32768.
    // From 100 on the curve stays at 65536.
    for (int i = 0; i < OldSphereSupport::kCurveEntries; ++i)
        EXPECT_EQ(i >= 100 ? 65536 : SInt32(std::trunc(i * 0.01 * 65536 + 0.5)), curve[i]) << i;
}

TEST(OldSphereSupport, LightLevelsOfSurfacePoints) {
    // The light at pixel (0, 0), 50 above the plane; the sphere centred
    // at (20, 20): L = (20, 20, 50 + R).
    SupportCase c(40, 40, 0, kRenderFront, 100, 0, 1);
    const double R = c.support->GetRadius();
    // The level is 256 times the cosine between the surface normal and the direction to the light,
    // and 0 where the surface faces away. For the point (0, 0, R), l = (20, 20, 50), its length is
    // 57.45, and the level is 256 x 50 / 57.45 = 222.8.
    auto expected = [R](const double p[3]) {
        const double l[3] = {20 - p[0], 20 - p[1], 50 + R - p[2]};
        const double s = l[0] * p[0] + l[1] * p[1] + l[2] * p[2];
        const double n = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
        return s <= 0 ? 0.0 : 256 * s / (R * n);
    };
    const double points[][3] = {{0, 0, R},
                                {R * 0.8660254, 0, R * 0.5},
                                {0, R * 0.6, R * 0.8},
                                {-R * 0.6, 0, R * 0.8},
                                {0, 0, -R}};
    for (const auto& p : points) {
        const float f[3] = {float(p[0]), float(p[1]), float(p[2])};
        PointLightLevels level;
        c.support->LightPoint(f, &level);
        EXPECT_NEAR(expected(p), level.diffuse, 1) << p[0] << "," << p[1] << "," << p[2];
        // The specular setting is 0 here, so its level must stay 0 even where the light is strong.
        EXPECT_EQ(0, level.specular);
    }
}

TEST(OldSphereSupport, EdgeCoverage) {
    SupportCase c(40, 40, 0, kRenderFront, 0, 0, 1);
    EXPECT_EQ(kFull, c.support->EdgeCoverage(20, 20));
    // A pixel whose centre lies 0.7 beyond the outline is not covered.
    EXPECT_EQ(0, c.support->EdgeCoverage(0, 0));
}

} // namespace

namespace {

// The near hit of the sight line from the eye at (0, 0, D) through the
// image point (x, y, 0), relative to the sphere's centre.
void NearHit(double R, double D, double x, double y, double out[3]) {
    // Points on the line are (t x, t y, D - t D), with t = 0 at the eye and t = 1 in the image
    // plane. Setting their distance from the centre to R gives this quadratic.
    const double a = x * x + y * y + D * D, b = -2 * D * D, c = D * D - R * R;
    // The smaller root is the hit nearer the eye. For x = y = 0 it is 1 - R / D, which puts the
    // point at z = R. The line has to meet the sphere; otherwise the root is taken of a negative
    // number and the result is NaN.
    const double t = (-b - std::sqrt(b * b - 4 * a * c)) / (2 * a);
    out[0] = t * x;
    out[1] = t * y;
    out[2] = D - t * D;
}

TEST(DrawSphere, AnUnturnedSphereShowsThePictureUpright) {
    // Red is the column x 3 and green the row x 3. The texture position of
    // a pixel comes from its sight line's hit point: polar angle from the
    // picture's top pole, longitude from the back of the sphere.
    const double pi = 3.14159265358979;
    for (RenderQuality quality : {1, 2}) {
        TestHost host;
        host.fQuality = quality;
        PixWorld texture(64, 64), dest(64, 64);
        for (SInt32 y = 0; y < 64; ++y)
            for (SInt32 x = 0; x < 64; ++x)
                texture.LineStart(y)[x] = Colour(kFull, x * (kFull / 64), y * (kFull / 64), 0);
        Settings s;
        EXPECT_FALSE(Draw(host, texture, dest, s));
        const SphereFigures g = ComputeSphereFigures(64, 64, kWrapAround, 0.5f, 1, 0.5f, false);
        // Pixels are given as row, then column, and all lie near the middle, where the sight line
        // is sure to hit the sphere.
        const int pixels[][2] = {{32, 32}, {26, 32}, {32, 26}, {36, 29}};
        for (const auto& px : pixels) {
            double p[3];
            // x grows to the left and y upward.
            NearHit(g.radius, g.eyeDistance, 32 - px[1], 32 - px[0], p);
            // Dividing by slightly more than the radius keeps the argument of acos inside -1 to 1
            // despite rounding.
            const double polar = std::acos(p[1] / (g.radius * 1.002));
            // The centre pixel hits (0, 0, R), so its longitude is pi and its column 32, the
            // middle of the picture. A pixel further left has positive x, a smaller longitude and
            // a lower column, so the picture is not mirrored.
            const double longitude = pi - std::atan2(p[0], p[2]);
            const double row = polar * 64 / pi, column = longitude * 64 / (2 * pi);
            const EnginePixel e = dest.LineStart(px[0])[px[1]];
            // The tolerance is one and a half texels, expressed in the colour steps of the ramp.
            EXPECT_NEAR(row * (kFull / 64), e.green, 1.5 * (kFull / 64)) << px[0] << "," << px[1];
            EXPECT_NEAR(column * (kFull / 64), e.red, 1.5 * (kFull / 64)) << px[0] << "," << px[1];
        }
    }
}

} // namespace

namespace {

TEST(SphereResampleProcess, NearestTexelsTruncateTowardZero) {
    ScopedProcessorCount serial(1);
    // The last argument selects quality 1, which takes the nearest texel.
    SupportCase c(40, 40, 0, kRenderFront, 0, 0, 1, 1);
    FillTexture(c.texture);
    // The geometry is computed first and five of its map points are then overwritten. In the other
    // order the computed positions would replace the planted ones.
    ASSERT_TRUE(c.support->ComputeGeometry());
    // Row 20 is the centre row: columns 18..22 lie well inside the disc.
    FixedDistortionMap* map = c.support->GetDistortionMap();
    // Each position is row, then column. Half a texel, 128, is added before the division by 256:
    // -129 gives -1 / 256 = 0 and is still inside, while -385 gives -257 / 256 = -1 and falls
    // outside. At the far end 39 x 256 + 127 stays in column 39, and one more reaches 40.
    const SInt32 positions[][2] = {
        {-129, -129},                    // (-1 / 256, -1 / 256) -> texel (0, 0)
        {-128, 3 * 256},                 // row 0
        {-385, 0},                       // -257 / 256 = -1: outside
        {256 * 5 + 127, 256 * 39 + 127}, // (5, 39), the last column
        {256 * 5, 256 * 39 + 128},       // column 40: outside
    };
    for (int i = 0; i < 5; ++i) {
        Fixed24Point* p = map->MapPoint(20L, long(18 + i));
        p->v = positions[i][0];
        p->h = positions[i][1];
    }
    c.support->ResampleTexture(&c.host, c.dest);
    const EnginePixel* row = c.dest.LineStart(20);
    // Ambient 20 % alone (level 51) scales the colours.
    auto texel = [&](SInt32 r, SInt32 col) {
        EnginePixel t = c.texture.LineStart(r)[col];
        t.red = EngineChannel((t.red * 51) >> 8);
        t.green = EngineChannel((t.green * 51) >> 8);
        t.blue = EngineChannel((t.blue * 51) >> 8);
        return t;
    };
    EXPECT_TRUE(Same({row[18]}, {texel(0, 0)}));
    EXPECT_TRUE(Same({row[19]}, {texel(0, 3)}));
    // A position outside the texture leaves the pixel transparent instead of repeating the nearest
    // edge texel.
    EXPECT_EQ(0, row[20].alpha);
    EXPECT_TRUE(Same({row[21]}, {texel(5, 39)}));
    EXPECT_EQ(0, row[22].alpha);
}

TEST(DrawSphere, AnIntersectionTableBeyondTheByteBudgetIsRefused) {
    TestHost host;
    PixWorld texture(64, 64), dest(64, 64);
    FillTexture(texture);
    ::setenv("ZKT_PARTICLE_BYTES", "1024", 1);
    // The code starts at 0, so a call that does not throw fails the comparison with -108 below.
    SInt32 code = 0;
    try {
        Draw(host, texture, dest, Settings());
    } catch (const LException& e) {
        code = e.GetErrorCode();
    }
    ::unsetenv("ZKT_PARTICLE_BYTES");
    // The variable is removed before the checks, so the small budget cannot reach the second
    // drawing or later tests. That drawing must succeed: a refusal leaves nothing behind that
    // blocks the next call.
    EXPECT_EQ(-108, code);
    EXPECT_FALSE(Draw(host, texture, dest, Settings()));
}

} // namespace

namespace {

TEST(DrawSphere, ExtremeSettingsRenderWithoutFault) {
    ScopedProcessorCount serial(1);
    PixWorld texture(20, 14);
    FillTexture(texture);
    struct Extreme {
        float scale, perspective, offsetX, offsetY, tumble, wrapFraction;
        ShapeWrapping wrap;
        RenderFace face;
    };
    // The cases join limits that are awkward together: two full turns of tumble, a wrap fraction
    // of 0, offsets that carry the sphere far off an 18 x 12 picture, and a wrapping value outside
    // the named modes.
    const Extreme cases[] = {
        {4, 4, 0, 0, 720, 1, kWrapAround, kRenderFront},
        {4, 0, 4000, -4000, 0, 0, kWrapTile, kRenderBack},
        {0.01f, 4, -30, 20, -720, 0.5f, kWrapBackAndForthRepeat, kRenderFrontAndBack},
        {2, 1, 3.5f, 0.5f, 90, 0, kWrapFront, kRenderFront},
        {1, 2, 0, 0, 45, 1, ShapeWrapping(7), kRenderFront},
    };
    for (const Extreme& e : cases)
        for (RenderQuality quality : {1, 2}) {
            TestHost host;
            host.fQuality = quality;
            PixWorld dest(18, 12);
            Settings s;
            s.scale = e.scale;
            s.perspective = e.perspective;
            s.offsetX = e.offsetX;
            s.offsetY = e.offsetY;
            s.tumble = e.tumble;
            s.wrapFraction = e.wrapFraction;
            s.wrap = e.wrap;
            s.face = e.face;
            s.diffuse = 50;
            s.specular = 50;
            // Only a normal return is required here, at both qualities and without a cancel; the
            // pixels themselves are not compared.
            EXPECT_FALSE(Draw(host, texture, dest, s)) << e.scale << " " << quality;
        }
}

} // namespace
