// The ripple: distortion-map points against a double-precision model in the
// three modes (circle, axis ellipse, tilted ellipse), the record's units,
// limits and centre rules, the light rows, and whole renders (copies, two
// calls with one record, a 1-px source, bands).
#include "render/distortions/FixedRipple.h"

#include "DistortionFrames.h"
#include "PixelGrids.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "image/PixWorld.h"
#include "render/resampling/LightMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace zkt;

namespace {

using distortiontest::Same;

constexpr double kPi = 3.14159265358979323846;

// An 8-bit level on the build's scale.
int OnScale(int v8) {
    // Colour expectations are written as 8-bit levels and scaled here, so the same numbers hold
    // for builds with deeper channels. With a full level of 255 the value comes back unchanged.
    return int(std::lround(v8 * double(pixtest::kFull) / 255.0));
}

// The starting point that the tests vary: a purely radial ripple. Wavelength 8 makes 180 / 8 =
// 22.5 degrees per pixel, so a full wave takes 16 pixels, and phase 30 puts the wave at 0.5 in the
// centre.
RippleBackEndDataBlock Record() {
    RippleBackEndDataBlock r;
    r.wavelength = 8;
    r.radialAmplitude = 2;
    r.tangentialAmplitude = 0;
    r.radius = 9;
    r.tangentialMode = 1;
    r.phase = 30;
    return r;
}

// What FixedRipple builds before the process, for looking inside.
struct Built {
    // The support is given pointers to the host, the wave and the sampler. It is declared last so
    // that it is destroyed first, and the whole struct lives on the heap so that those addresses
    // stay valid when Build returns.
    TestHost host;
    RippleBackEndDataBlock record;
    WaveTable wave;
    std::unique_ptr<FilterUtil> sampler;
    std::unique_ptr<FixedRippleSupport> support;
};

std::unique_ptr<Built> Build(const PixWorld& src, RippleBackEndDataBlock record,
                             bool fields = false) {
    auto b = std::make_unique<Built>();
    // The record's angle turns the other way from the one the support works with: 90 arrives as
    // -90 and is reported as 270.
    record.ellipseAngle = -record.ellipseAngle;
    // This has to come before the support is built, because 180 / wavelength is passed to it and a
    // wavelength of 0 would have no quotient.
    record.wavelength = std::max(record.wavelength, 1.0f);
    b->record = record;
    b->wave.MakeWavetable(record.waveform, true);
    b->wave.Normalize();
    b->sampler =
        std::make_unique<FilterUtil>(src, src.Height(), src.Width(), fields, kFilterQualityNone);
    // The row comes first, then the column. Both are fractions of the source size turned into
    // pixels, and they may lie outside the frame.
    const float centre[2] = {src.Height() * record.centreY, src.Width() * record.centreX};
    b->support =
        std::make_unique<FixedRippleSupport>(&b->host, b->sampler.get(), centre, true, src,
                                             b->record, &b->wave, 180.0f / record.wavelength);
    // Building the support is not enough for the tests that read map points or light rows; the
    // process has to run first.
    RippleProcess(&b->host, b->support.get()).Process();
    return b;
}

// The source position of grid point (n, m) in pixels, from the ripple's
// definition: distance r + dr and screen angle alpha + dtheta.
void Model(const RippleBackEndDataBlock& rec, double W, double cy, double cx, double n, double m,
           double* v, double* h) {
    // Rows grow downwards but the model's angles turn counter-clockwise, so y is measured upwards
    // from the centre. The last two lines of the function undo this.
    const double x = m - cx, y = cy - n, r = std::hypot(x, y);
    const double alpha = std::atan2(y, x) * 180 / kPi;
    const double a = std::max(rec.aspect, 0.01f), dpp = 180.0 / rec.wavelength;
    // The ripple has full strength up to the radius and then fades until this distance. Radius 9
    // ends at 18 with fade 0 and at 9 * 2.45 = 22.05 with fade 0.5.
    const double outer = rec.radius * (2 + 0.9 * rec.fade);
    const bool elliptical = std::fabs(a - 1) > 0.01;
    double X = 1;
    if (elliptical) {
        const double phi = (alpha + rec.ellipseAngle) * kPi / 180;
        // The ellipse's reach in this direction: the aspect itself where phi is 0, and 1 where phi
        // is 90 degrees. Dividing r by it makes the crests follow the ellipse, and multiplying the
        // radial movement by it scales the movement in the same proportion.
        X = std::sqrt(a * a /
                      (a * a * std::sin(phi) * std::sin(phi) + std::cos(phi) * std::cos(phi)));
    }
    double dr = 0, dt = 0;
    if (r < outer) {
        const double w = std::sin((dpp * r / X + rec.phase) * kPi / 180);
        dr = rec.radialAmplitude * w * X;
        // The turn has opposite signs in the circular and the elliptical modes. The model keeps
        // this difference, so merging the two cases would break one set of tests.
        dt = (elliptical ? 1 : -1) * rec.tangentialAmplitude * w;
        if (r > rec.radius) {
            // Between the radius and the outer limit t falls from 1 to 0. The radial part fades
            // with t and the turn with its square: at r = 13.5, halfway from 9 to 18, half the
            // movement is left but a quarter of the turn.
            const double t = (outer - r) / (outer - rec.radius);
            dr *= t;
            dt *= t * t;
        }
        // Turns the tangential amplitude from pixels into degrees, with half the source width
        // worth 180. At width 31 an amplitude of 1.5 gives at most 1.5 * 180 / 15.5, about 17.4
        // degrees.
        dt *= 180 / (W / 2);
    }
    const double s = r + dr, angle = (alpha + dt) * kPi / 180;
    *h = cx + s * std::cos(angle);
    *v = cy - s * std::sin(angle);
}

void ExpectMapFollowsModel(RippleBackEndDataBlock rec, SInt32 w, SInt32 h, bool tilted) {
    PixWorld src(w, h);
    auto b = Build(src, rec);
    const FixedRippleSupport& s = *b->support;
    const FixedDistortionMap& map = *s.DistortionMapOf();
    // CentreRow and CentreColumn are whole pixels, while the ripple's real centre is in the middle
    // of that pixel.
    const double cy = s.CentreRow() + 0.5, cx = s.CentreColumn() + 0.5;
    int moved = 0, seen = 0;
    for (SInt32 n = 0; n <= h; ++n) {
        if (!map.GetLineUsed(n))
            continue;
        // A row's bounds may reach past the frame, so they are cut to the grid, which has one more
        // point than pixels in each direction.
        for (SInt32 m = std::max(map.GetLineStart(n), 0); m <= std::min(map.GetLineEnd(n), w);
             ++m) {
            double v, hz;
            if (tilted && n > s.CentreRow()) {
                // The lower half mirrors the upper through the centre.
                const double un = 2 * s.CentreRow() + 1 - n, um = 2 * s.CentreColumn() - m;
                Model(rec, w, cy, cx, un, um, &v, &hz);
                v = 2 * cy - v;
                hz = 2 * cx - hz;
            } else {
                Model(rec, w, cy, cx, n, m, &v, &hz);
            }
            const Fixed24Point p = *map.MapPoint(long(n), long(m));
            ++seen;
            // Counts points moved by more than a quarter of a pixel. Together with the number of
            // points seen, it stops an empty or motionless map from passing.
            moved += std::hypot(v - n, hz - m) > 0.25;
            // 40 units are about 0.16 pixel, which leaves room for the table steps and the
            // fixed-point angles.
            ASSERT_NEAR(v * 256, p.v, 40) << n << " " << m;
            ASSERT_NEAR(hz * 256, p.h, 40) << n << " " << m;
        }
    }
    EXPECT_GT(seen, 100);
    EXPECT_GT(moved, 20);
}

TEST(FixedRipple, CircularMapFollowsTheModel) {
    RippleBackEndDataBlock rec = Record();
    rec.tangentialAmplitude = 1.5f;
    ExpectMapFollowsModel(rec, 31, 27, false);
    // The centre moves to about column 6, row 24, so the frame's edges cut the ripple and its
    // quarters are no longer equally large.
    rec.centreX = 0.2f;
    rec.centreY = 0.9f;
    rec.fade = 0.5f;
    ExpectMapFollowsModel(rec, 31, 27, false);
}

TEST(FixedRipple, EllipticalMapsFollowTheModel) {
    RippleBackEndDataBlock rec = Record();
    rec.aspect = 1.8f;
    rec.tangentialAmplitude = 1;
    // Both angles keep the ellipse's axes on the rows and columns, so they use the quadrant mode.
    // The 45 degrees below do not, which is why that call passes true for the tilted model.
    for (float angle : {0.0f, 90.0f}) {
        rec.ellipseAngle = angle;
        SCOPED_TRACE(angle);
        ExpectMapFollowsModel(rec, 33, 29, false);
    }
    rec.ellipseAngle = 45;
    ExpectMapFollowsModel(rec, 33, 29, true);
}

TEST(FixedRipple, ModesAndCentres) {
    PixWorld src(40, 30);
    struct Case {
        float aspect, angle, cx, cy;
        bool elliptical, quadrant;
        SInt32 wholeAngle, column, row;
    };
    // An aspect within 0.01 of 1 still counts as a circle, so 1.005 and 1.02 lie on either side of
    // the limit. The expected angles are the negated ones in whole degrees: 45 gives 315. In this
    // 40 by 30 frame a centre of -0.25 stays at column -10, but 1.5 would be column 60 and is held
    // at 39.
    const Case cases[] = {
        {1.005f, 0, 0.5f, 0.5f, false, true, 0, 20, 15},
        {1.02f, 0, 0.5f, 0.5f, true, true, 0, 20, 15},
        {2, 90, 0.5f, 0.5f, true, true, 270, 20, 15},
        {2, 45, 0.5f, 0.5f, true, false, 315, 20, 15},
        {1, 0, -0.25f, -0.5f, false, true, 0, -10, -15}, // left and top kept
        {1, 0, 1.5f, 2.0f, false, true, 0, 39, 29},      // right and bottom limited
    };
    for (const Case& c : cases) {
        RippleBackEndDataBlock rec = Record();
        rec.aspect = c.aspect;
        rec.ellipseAngle = c.angle;
        rec.centreX = c.cx;
        rec.centreY = c.cy;
        auto b = Build(src, rec);
        const FixedRippleSupport& s = *b->support;
        EXPECT_EQ(c.elliptical, s.Elliptical()) << c.aspect;
        EXPECT_EQ(c.quadrant, s.QuadrantMode()) << c.angle;
        EXPECT_EQ(c.wholeAngle, s.EllipseAngle());
        EXPECT_EQ(c.column, s.CentreColumn());
        EXPECT_EQ(c.row, s.CentreRow());
    }
}

TEST(FixedRipple, FadeAndTheRadialTables) {
    PixWorld src(60, 60);
    RippleBackEndDataBlock rec = Record();
    // With the wave far from zero at the radii read below, a zero entry can come from the fade-in
    // alone: at radius 3 the wave's angle is 90 + 67.5 = 157.5 degrees.
    rec.phase = 90; // the wave is 1 at the centre
    rec.radius = 10;
    rec.innerRadius = 8;
    rec.tangentialMode = 0;
    rec.tangentialAmplitude = 1;
    rec.fade = 0;
    // Inner radius 8 starts the fade-in at 4 here, so entry 3 is still zero and entry 5 is not.
    // The outer limit is 10 * 2 = 20, and with fade 1 below it becomes 10 * 2.9 = 29.
    auto b = Build(src, rec);
    EXPECT_FLOAT_EQ(20.0f, b->support->OuterRadius());
    // The fade-in starts at half the inner radius.
    EXPECT_EQ(0, b->support->RadialTable(0).values[3]);
    EXPECT_NE(0, b->support->RadialTable(0).values[5]);
    rec.fade = 1;
    b = Build(src, rec);
    EXPECT_FLOAT_EQ(29.0f, b->support->OuterRadius());
    EXPECT_NE(0, b->support->RadialTable(0).values[1]); // starts at 0.4
    // Tangential mode 0: no turn within 0.1 pixel of the centre.
    EXPECT_EQ(0, b->support->RadialTable(1).values[0]);
    EXPECT_NE(0, b->support->RadialTable(1).values[1]);
}

TEST(FixedRipple, LightWithoutDisplacement) {
    PixWorld src(25, 21);
    RippleBackEndDataBlock rec = Record();
    // With both amplitudes at 0 nothing is displaced, yet the light still needs its own map. This
    // must not be taken for a ripple that does nothing.
    rec.radialAmplitude = 0;
    rec.lightAmount = 120;
    rec.highlightWidth = 30;
    rec.fallWidth = 20;
    rec.riseWidth = 20;
    rec.directionality = 30;
    for (float aspect : {1.0f, 1.6f}) {
        rec.aspect = aspect;
        auto b = Build(src, rec);
        const FixedRippleSupport& s = *b->support;
        EXPECT_FALSE(s.HasDisplacement());
        ASSERT_NE(nullptr, s.LightMapOf());
        int lit = 0;
        for (SInt32 y = 0; y <= 21; ++y)
            for (SInt32 x = 0; x <= 25; ++x)
                lit += s.LightMapOf()->LineStart(y)[x] != 0;
        EXPECT_GT(lit, 30) << aspect;
        // The map rows get their bounds only.
        EXPECT_TRUE(s.DistortionMapOf()->GetLineUsed(s.CentreRow()));
    }
    // The whole render lights the source without moving it.
    TestHost host;
    PixWorld out(25, 21);
    distortiontest::Pattern(src);
    // The loop leaves the aspect at 1.6, so it is set back for the render.
    rec.aspect = 1;
    rec.colour = Pix32::White;
    rec.applyMode = PixelApplyMode(0);
    rec.opacity = 0;
    EXPECT_EQ(noErr, FixedRipple(&host, src, out, rec, 2, false, nullptr, 0, nullptr));
    EXPECT_FALSE(Same(src, out));
}

// A crest light that fills every phase at half strength lays half the
// record's 8-bit colour over the source, on either build's scale.
TEST(FixedRipple, LightColourOnTheBuildsScale) {
    PixWorld src(21, 21), out(21, 21);
    pixtest::FillWorld(src,
                       pixtest::Pixel({OnScale(255), OnScale(100), OnScale(100), OnScale(100)}));
    RippleBackEndDataBlock rec = Record();
    rec.radialAmplitude = 0;
    // 128 is about half of the 8-bit range. Laid over the source, the red channel becomes (100 +
    // 255) / 2, about 177, and the other two become 50, while the opaque alpha stays at 255.
    rec.lightAmount = 128;
    rec.highlightWidth = 100;
    rec.riseWidth = 5;
    rec.colour = Pix32(255, 255, 0, 0);
    rec.applyMode = ePixelApplyNormal;
    TestHost host;
    ASSERT_EQ(noErr, FixedRipple(&host, src, out, rec, 2, false, nullptr, 0, nullptr));
    const auto p = pixtest::At(out, 10, 10);
    // One 8-bit step on the build's scale, so the tolerances mean the same at any channel depth.
    const int level = pixtest::kFull / 255;
    EXPECT_NEAR(OnScale(255), p[0], level);
    EXPECT_NEAR(OnScale(177), p[1], 2 * level + 1);
    EXPECT_NEAR(OnScale(50), p[2], 2 * level + 1);
    EXPECT_NEAR(OnScale(50), p[3], 2 * level + 1);
}

PixWorld Render(const PixWorld& src, const RippleBackEndDataBlock& rec, int quality = 2,
                bool fields = false, OSErr* status = nullptr) {
    TestHost host;
    PixWorld out(src.Width(), src.Height());
    pixtest::FillWorld(out, EnginePixel(1, 2, 3, 4));
    const OSErr err = FixedRipple(&host, src, out, rec, quality, fields, nullptr, 0, nullptr);
    if (status)
        *status = err;
    return out;
}

TEST(FixedRipple, CopiesWhenNothingMoves) {
    PixWorld src(19, 15);
    distortiontest::Pattern(src, true);
    RippleBackEndDataBlock none = Record();
    none.radius = 0;
    none.lightAmount = 50;
    RippleBackEndDataBlock flat = Record();
    flat.radialAmplitude = 0;
    // The first record has light but no radius, and the second has a radius but no amplitude and
    // sets no light. Either one must return the source unchanged, not the colour the destination
    // was filled with.
    for (const RippleBackEndDataBlock& r : {none, flat})
        EXPECT_TRUE(Same(src, Render(src, r)));
}

TEST(FixedRipple, RecordUnitsAndLimits) {
    PixWorld src(29, 23);
    distortiontest::Pattern(src, true);
    RippleBackEndDataBlock rec = Record();
    rec.tangentialAmplitude = 1;
    const PixWorld plain = Render(src, rec);
    EXPECT_FALSE(Same(src, plain));
    // Units mode 0 takes tenths of the amplitudes.
    RippleBackEndDataBlock tenths = rec;
    tenths.unitsMode = 0;
    tenths.radialAmplitude = 20;
    tenths.tangentialAmplitude = 10;
    EXPECT_TRUE(Same(plain, Render(src, tenths)));
    // Units mode 3: hundreds of amplitudes and wavelength.
    RippleBackEndDataBlock big = rec, hundreds = rec;
    big.wavelength = 200;
    big.radialAmplitude = 0.5f;
    // Multiplied by a hundred, these are the values of the other record: 2 becomes 200, 0.005
    // becomes 0.5, and 0.01 becomes the tangential 1 that both took from rec.
    hundreds.unitsMode = 3;
    hundreds.wavelength = 2;
    hundreds.radialAmplitude = 0.005f;
    hundreds.tangentialAmplitude = 0.01f;
    EXPECT_TRUE(Same(Render(src, big), Render(src, hundreds)));
    // A wavelength below 1 counts as 1.
    RippleBackEndDataBlock half = rec, one = rec;
    half.wavelength = 0.5f;
    one.wavelength = 1;
    EXPECT_TRUE(Same(Render(src, one), Render(src, half)));
    // Two calls with one record render one ripple; the record stays.
    rec.ellipseAngle = 30;
    rec.aspect = 1.5f;
    rec.unitsMode = 2;
    const RippleBackEndDataBlock before = rec;
    const PixWorld first = Render(src, rec);
    EXPECT_TRUE(Same(first, Render(src, rec)));
    EXPECT_EQ(before.ellipseAngle, rec.ellipseAngle);
    EXPECT_EQ(before.radialAmplitude, rec.radialAmplitude);
    EXPECT_EQ(before.wavelength, rec.wavelength);
}

TEST(FixedRipple, OnePixelWideSourceAndTinyAspect) {
    PixWorld src(1, 9);
    distortiontest::Pattern(src);
    RippleBackEndDataBlock rec = Record();
    rec.tangentialAmplitude = 2;
    OSErr status = -1;
    Render(src, rec, 2, false, &status);
    EXPECT_EQ(noErr, status);
    // Half the width stays 0.5: the turns are finite.
    auto b = Build(src, rec);
    // The turn divides by half the width. With a width of 1 that is 0.5, and amplitude 2 gives at
    // most 720 degrees, whereas a half width cut to a whole number would be 0. An entry at either
    // integer limit would be the mark of a quotient out of range.
    for (SInt32 r = 0; r < b->support->RadialEntries(); ++r) {
        const SInt32 turn = b->support->RadialTable(1).values[size_t(r)];
        ASSERT_TRUE(turn > INT32_MIN && turn < INT32_MAX) << r;
    }
    PixWorld wide(20, 20);
    // A negative aspect is raised to a small positive one, as the model does with 0.01. That is
    // far from 1, so the ripple counts as elliptical.
    rec.aspect = -3;
    b = Build(wide, rec);
    EXPECT_TRUE(b->support->Elliptical());
    Render(wide, rec, 2, false, &status);
    EXPECT_EQ(noErr, status);
}

TEST(FixedRipple, AbortLeavesTheDestination) {
    PixWorld src(15, 15), untouched(15, 15);
    distortiontest::Pattern(src);
    pixtest::FillWorld(untouched, EnginePixel(1, 2, 3, 4));
    TestHost host;
    // The first progress call already asks for the abort. At that point no destination pixel may
    // have been written, so the output must still match its starting colour.
    host.fProgressAnswers = {true};
    PixWorld out(15, 15);
    pixtest::FillWorld(out, EnginePixel(1, 2, 3, 4));
    EXPECT_EQ(userCanceledErr,
              FixedRipple(&host, src, out, Record(), 2, false, nullptr, 0, nullptr));
    EXPECT_TRUE(Same(untouched, out));
}

TEST(FixedRipple, BandsEqualOneProcessor) {
    PixWorld src(41, 37);
    distortiontest::Pattern(src, true);
    RippleBackEndDataBlock lit = Record();
    lit.radius = 14;
    lit.tangentialAmplitude = 2;
    lit.lightAmount = 90;
    lit.highlightWidth = 20;
    lit.riseWidth = 10;
    lit.fallWidth = 10;
    lit.directionality = 40;
    RippleBackEndDataBlock tilted = lit;
    tilted.aspect = 1.7f;
    tilted.ellipseAngle = 35;
    RippleBackEndDataBlock axis = Record();
    axis.aspect = 0.6f;
    axis.radius = 14;
    // The three records cover a lit circle, a lit tilted ellipse and an unlit ellipse with no
    // angle set, so the split into bands is tried in all three modes, with and without a light
    // map.
    for (const RippleBackEndDataBlock& r : {lit, tilted, axis})
        for (int quality : {1, 2})
            for (bool fields : {false, true}) {
                PixWorld serial(1, 1), banded(1, 1);
                {
                    ScopedProcessorCount one(1);
                    serial = Render(src, r, quality, fields);
                }
                {
                    ScopedProcessorCount four(4);
                    banded = Render(src, r, quality, fields);
                }
                EXPECT_TRUE(Same(serial, banded)) << quality << fields << r.aspect;
                // Equal results prove little if both are copies, so the render must also differ
                // from its source.
                EXPECT_FALSE(Same(src, serial));
            }
}

} // namespace
