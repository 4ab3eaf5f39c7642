// The bulge: source points against a double-precision model (circle and
// stretched ellipses), row spans, the degenerate shapes and far pixels of a
// UHD frame, and whole renders (copies, qualities, alpha only, bands).
#include "render/distortions/FixedBulge.h"

#include "DistortionFrames.h"
#include "PixelGrids.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "image/PixWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace zkt;

namespace {

using distortiontest::Same;

constexpr double kPi = 3.14159265358979323846;

// The tests fill this by position, so the member order is part of their cases. Radius, edge and
// centre are in pixels, the angle in degrees, and the centre's row comes before its column: {6,
// 10, 8, 0, 1, 0, 10, -6} is a circle of radius 8 around row 10, column -6.
struct Bulge {
    float amount = 6, shape = 10, radius = 12, edge = 0, stretch = 1, angle = 0;
    float cy = 10, cx = 14;
    bool best = true;
};

// The extent is the longest reach as a multiple of the radius and does not fall below 1: stretch 2
// passes 2, but stretch 0.5 passes 1, because the reach across the stretch is still the full
// radius.
FixedBulgeSupport MakeSupport(const Bulge& b, SInt32 h, SInt32 w, FilterUtil& sampler) {
    const float extent = std::max(b.stretch, 1.0f);
    return FixedBulgeSupport(Vector2(b.cx, b.cy), b.amount, b.radius, b.shape, b.angle, b.stretch,
                             extent, b.edge, h, w, 0, kPinNone, sampler, b.best, nullptr, nullptr,
                             0, 0, false);
}

// The source point of pixel (y, x) straight from the profile's definition.
void ModelPoint(const Bulge& b, double y, double x, double* v, double* h) {
    const double A = b.amount, R = b.radius, F = b.edge;
    double shape = b.shape;
    // For a negative amount the divisor is built from shape - A, which is zero when the two are
    // equal. A shape within 0.01 of the amount is therefore pushed out to exactly 0.01 away, on
    // the side it was already on.
    if (A < 0 && std::fabs(shape - A) < 0.01)
        shape = shape - A >= 0 ? A + 0.01 : A - 0.01;
    // Amount 6 with shape 10 and amount -6 with shape 4 both give 12 * 10 = 120 at radius 12.
    double K = A < 0 ? R * (shape - A) : R * shape;
    // Shape 0 with amount 0 arrives here as K = 0. The floor of 0.01 keeps the division below
    // finite, and the amount of 0 then cancels the movement.
    if (std::fabs(K) < 0.01)
        K = K < 0 ? -0.01 : 0.01;
    // Without best quality the centre lies half a pixel up and left: the last case's 9.3, 13.6
    // becomes 8.8, 13.1.
    const double cy = b.best ? b.cy : b.cy - 0.5, cx = b.best ? b.cx : b.cx - 0.5;
    const double dy = y - cy, dx = x - cx, r = std::hypot(dy, dx);
    double e = 1;
    if (b.stretch != 1) {
        // The squared stretch is cut to 1/256 steps to match fixed-point precision. 1.5 squared is
        // 576/256 and loses nothing, while 1.7 squared, 2.89, would drop to 739/256.
        const double k2 = std::trunc(double(b.stretch) * b.stretch * 256) / 256;
        const double t = std::atan2(dy, dx) - b.angle * kPi / 180;
        // The reach of the ellipse in this direction, as a multiple of the radius. Along the
        // stretch (t = 0) it is the stretch itself, and across it (t = 90 degrees) it is 1.
        e = std::sqrt(k2 / (k2 * std::sin(t) * std::sin(t) + std::cos(t) * std::cos(t)));
    }
    const double Re = R * e, Fe = F * e, d = Re - r;
    *v = y * 256;
    *h = x * 256;
    // Points on or beyond the rim stay where they are. The exact centre stays too, since dy / r
    // and dx / r have no value there.
    if (d <= 0 || r == 0)
        return;
    // The distance from the centre at which to sample. With K = 120 and radius 12, a pixel at r =
    // 6 has d = 6: amount 6 gives 6 * (120 - 36) / 120 = 4.2, which magnifies, and amount -6 gives
    // 6 * 156 / 120 = 7.8, which pinches.
    double s = r * (K - A * d) / K;
    // Inside the edge band the profile is blended back to no movement: t is 0 at the rim and 1 at
    // the band's inner side. Radius 12 with edge 5 blends from r = 7 outwards. With edge 0 the
    // condition cannot hold for a point inside the rim, so d / Fe does not divide by zero.
    if (r > Re - Fe) {
        const double t = d / Fe;
        s = (1 - t) * r + t * s;
    }
    *v = (cy + s * dy / r) * 256;
    *h = (cx + s * dx / r) * 256;
}

TEST(FixedBulgeSupport, PointsFollowTheModel) {
    const Bulge cases[] = {
        {6, 10, 12},              // magnify
        {-6, 4, 12},              // pinch
        {-6, -3, 12, 4},          // negative shape, an edge band
        {4, 8, 12, 5},            // an edge band
        {0, 5, 12},               // amount 0: no movement
        {0, 0, 12},               // shape 0 with amount 0
        {5, 9, 10, 0, 0.5f, 30},  // half the reach along 30 degrees
        {5, 9, 8, 3, 2.0f, 0},    // twice the reach across
        {-4, 6, 8, 2, 1.5f, 120}, // pinched ellipse
        {6, 10, 12, 0, 1, 0, 9.3f, 13.6f, false},
    };
    const SInt32 h = 21, w = 29;
    FilterUtil sampler(h, w, 0, kFilterQualityNone, 0);
    for (const Bulge& b : cases) {
        SCOPED_TRACE(testing::Message() << "amount " << b.amount << " shape " << b.shape << " edge "
                                        << b.edge << " stretch " << b.stretch);
        FixedBulgeSupport support = MakeSupport(b, h, w, sampler);
        ASSERT_TRUE(support.Valid());
        // One entry more than the width, because row spans include their end column, which can be
        // w itself. Rows likewise run to h inclusive.
        std::vector<Fixed24Point> line(size_t(w) + 1);
        int moved = 0;
        for (SInt32 y = 0; y <= h; ++y) {
            if (!support.RowUsed(y))
                continue;
            // Refilled for each row, so that a column left unwritten cannot pass on the values of
            // the row before.
            std::fill(line.begin(), line.end(), Fixed24Point{-1, -1});
            support.BulgeLineSource(y, line.data());
            for (SInt32 x = support.RowStart(y); x <= support.RowEnd(y); ++x) {
                double v, hz;
                ModelPoint(b, y, x, &v, &hz);
                // Counts the points that the model moves by more than 64 units, a quarter of a
                // pixel, over both axes. The check after the loops uses it to prove that a case
                // really displaces something, since an identity map would otherwise agree with a
                // model that does nothing.
                moved += std::fabs(v - y * 256) + std::fabs(hz - x * 256) > 64;
                // The root is exact to 1/16 pixel; the table is linear between radii.
                ASSERT_NEAR(v, line[size_t(x)].v, 48) << y << " " << x;
                ASSERT_NEAR(hz, line[size_t(x)].h, 48) << y << " " << x;
            }
        }
        if (b.amount != 0)
            EXPECT_GT(moved, 10);
        else
            EXPECT_EQ(0, moved);
    }
}

TEST(FixedBulgeSupport, StretchSetsTheReach) {
    const SInt32 h = 41, w = 41;
    FilterUtil sampler(h, w, 0, kFilterQualityNone, 0);
    std::vector<Fixed24Point> line(size_t(w) + 1);
    // The line buffer is shared between calls and not cleared, so a probed column has to lie
    // inside the row's span; outside it the answer would come from an old entry. The threshold of
    // 8 units is 1/32 pixel.
    const auto moves = [&](const Bulge& b, SInt32 y, SInt32 x) {
        FixedBulgeSupport support = MakeSupport(b, h, w, sampler);
        if (!support.RowUsed(y))
            return false;
        support.BulgeLineSource(y, line.data());
        return std::abs(line[size_t(x)].v - y * 256) + std::abs(line[size_t(x)].h - x * 256) > 8;
    };
    // The stretch runs along the row, as the angle is 0. The reach is 10 * 0.5 = 5 pixels
    // sideways, so column 27, 7 away, is still. Upwards and downwards it stays near 10, so row 27
    // moves.
    Bulge half{6, 10, 10, 0, 0.5f, 0, 20, 20};
    EXPECT_FALSE(moves(half, 20, 27)); // 0.7 R along the stretch
    EXPECT_TRUE(moves(half, 27, 21));  // 0.7 R across it
    // Now the reach is 20 pixels sideways, which takes in column 36 at a distance of 16. Across
    // the stretch it is still about 10, so row 32, 12 away, does not move even though the extent
    // of 2 widens the area visited.
    Bulge twice{6, 10, 10, 0, 2.0f, 0, 20, 20};
    EXPECT_TRUE(moves(twice, 20, 36)); // 1.6 R along the stretch
    EXPECT_FALSE(moves(twice, 32, 21));
    Bulge circle{6, 10, 10, 0, 1.0f, 0, 20, 20};
    EXPECT_FALSE(circle.stretch != 1.0f);
    // In a circle the source distance depends on the radius alone, so one table serves all
    // directions. In an ellipse it depends on the direction as well, and there is no such table to
    // ask for.
    FixedBulgeSupport round = MakeSupport(circle, h, w, sampler);
    EXPECT_FALSE(round.Stretched());
    EXPECT_NE(nullptr, round.RadiusTable());
    FixedBulgeSupport stretched = MakeSupport(half, h, w, sampler);
    EXPECT_TRUE(stretched.Stretched());
    EXPECT_EQ(nullptr, stretched.RadiusTable());
}

TEST(FixedBulgeSupport, RowSpansAndTheInclusiveEnd) {
    const SInt32 h = 20, w = 30;
    FilterUtil sampler(h, w, 0, kFilterQualityNone, 0);
    // Centred left of the frame: the rows whose span lies wholly left of
    // column 0 do not meet the bulge.
    Bulge left{6, 10, 8, 0, 1, 0, 10, -6};
    FixedBulgeSupport support = MakeSupport(left, h, w, sampler);
    EXPECT_FALSE(support.RowUsed(3)); // |dy| = 7: half width 3.9 around -6
    EXPECT_TRUE(support.RowUsed(10));
    EXPECT_FALSE(support.RowUsed(0)); // beyond the radius
    EXPECT_EQ(0, support.RowStart(10));
    EXPECT_EQ(2, support.RowEnd(10)); // trunc(-6 + 8 + 0.5)

    Bulge middle{6, 10, 6, 0, 1, 0, 10, 15};
    FixedBulgeSupport inner = MakeSupport(middle, h, w, sampler);
    // The -7 marks entries that no call has written. No grid position has it, so it shows exactly
    // where the writing stops.
    std::vector<Fixed24Point> line(size_t(w) + 1, Fixed24Point{-7, -7});
    // The first row: its span and its lower neighbour's, end included.
    const SInt32 first = inner.FirstRow();
    ASSERT_GE(first, 0);
    inner.BulgeLineSource(first, line.data());
    // The lower neighbour is nearer the centre and so normally has the wider span. The entry at
    // this end must be written and the one after it must not.
    const SInt32 end = std::max(inner.RowEnd(first), inner.RowEnd(first + 1));
    EXPECT_NE(-7, line[size_t(end)].h);
    EXPECT_EQ(-7, line[size_t(end) + 1].h);
    // A row below the bulge resets the span of the row above to no movement.
    const SInt32 below = inner.EndRow();
    ASSERT_FALSE(inner.RowUsed(below));
    inner.BulgeLineSource(below, line.data());
    for (SInt32 x = inner.RowStart(below - 1); x <= inner.RowEnd(below - 1); ++x) {
        EXPECT_EQ(below * 256, line[size_t(x)].v);
        EXPECT_EQ(x * 256, line[size_t(x)].h);
    }
}

TEST(FixedBulgeSupport, ShapeZeroWithAmountZeroHasADivisor) {
    const SInt32 h = 12, w = 12;
    FilterUtil sampler(h, w, 0, kFilterQualityNone, 0);
    FixedBulgeSupport support = MakeSupport(Bulge{0, 0, 5, 0, 1, 0, 6, 6}, h, w, sampler);
    EXPECT_FLOAT_EQ(0.01f, support.ShapeDivisor());
    // With amount 0 the profile leaves each distance alone, so entry i must hold i pixels exactly,
    // in units of 1/256: entry 3 is 768.
    const BulgeRadiusTable& table = *support.RadiusTable();
    for (SInt32 i = 0; i < table.EntryCount(); ++i)
        EXPECT_EQ(i * 256, table.Entries()[i]) << i;
}

TEST(FixedBulgeSupport, FrameBoundsTheRadiusTable) {
    const SInt32 h = 10, w = 16;
    FilterUtil sampler(h, w, 0, kFilterQualityNone, 0);
    // A table sized by the radius would need a billion entries. The distances that can occur in
    // the frame end at 9.43 pixels, and the limit of 14 leaves some room for rounding and
    // interpolation.
    FixedBulgeSupport support = MakeSupport(Bulge{3, 5, 1.0e9f, 0, 1, 0, 5, 8}, h, w, sampler);
    ASSERT_TRUE(support.Valid());
    // The farthest corner is hypot(5, 8) away.
    EXPECT_LE(support.RadiusTable()->EntryCount(), 14);
    std::vector<Fixed24Point> line(size_t(w) + 1);
    // No values are compared here. The call has to get through row 0, whose corner columns are the
    // farthest from the centre, with the shortened table.
    support.BulgeLineSource(0, line.data());
}

// The centre at the top-left corner of a UHD frame: the bottom-right
// pixels lie 4400 pixels away, where 32-bit squared 24.8 distances wrap.
TEST(FixedBulgeSupport, FarPixelsOfAUhdFrame) {
    const SInt32 h = 2160, w = 3840;
    FilterUtil sampler(h, w, 0, kFilterQualityNone, 0);
    // Radius 5000 keeps even the farthest corner, about 4406 pixels away, inside the bulge. At row
    // 2160, column 3776 the model moves the source by about 85 pixels, far more than the tolerance
    // of 96 units, 0.375 pixel.
    const Bulge b{300, 2000, 5000, 0, 1, 0, 0, 0};
    FixedBulgeSupport support = MakeSupport(b, h, w, sampler);
    std::vector<Fixed24Point> line(size_t(w) + 1);
    for (SInt32 y : {2000, h}) {
        ASSERT_TRUE(support.RowUsed(y));
        support.BulgeLineSource(y, line.data());
        for (SInt32 x = 3000; x <= w; x += 97) {
            double v, hz;
            ModelPoint(b, y, x, &v, &hz);
            ASSERT_NEAR(v, line[size_t(x)].v, 96) << y << " " << x;
            ASSERT_NEAR(hz, line[size_t(x)].h, 96) << y << " " << x;
        }
    }
}

// Unlike Bulge, the centre is relative to the frame: a cx of 3.0 is far outside a source 23 pixels
// wide, whereas column 3 would be inside it.
struct Render {
    float amount = 0.02f, shape = 0.03f, radius = 0.3f, stretch = 1, angle = 0, soft = 20;
    float cx = 0.5f, cy = 0.5f;
    bool alphaOnly = false;
    PinMode pin = kPinNone;
    bool fields = false;
};

// The destination starts with a fixed colour instead of the source, so pixels the render fails to
// write show up in the comparisons. The answers are what the host returns to successive progress
// calls, where true asks for an abort.
PixWorld RenderBulge(const Render& r, const PixWorld& src, int quality, OSErr* status = nullptr,
                     std::deque<bool> answers = {}) {
    TestHost host;
    host.fProgressAnswers = std::move(answers);
    PixWorld dst(src.Width(), src.Height());
    pixtest::FillWorld(dst, EnginePixel(1, 2, 3, 4));
    const OSErr err = FixedBulge(&host, src, dst, r.amount, r.shape, r.radius, r.angle, r.stretch,
                                 r.soft, r.pin, r.cx, r.cy, kFilterQualityNone, r.fields, quality,
                                 nullptr, 0.2f, nullptr, 0, false, r.alphaOnly);
    if (status)
        *status = err;
    return dst;
}

TEST(FixedBulge, NoRadiusOrAFarBulgeCopiesTheSource) {
    PixWorld src(23, 17);
    distortiontest::Pattern(src, true);
    Render none;
    none.radius = 0;
    Render far;
    far.cx = 3.0f;
    for (const Render& r : {none, far})
        for (int quality : {1, 2}) {
            OSErr status = -1;
            EXPECT_TRUE(Same(src, RenderBulge(r, src, quality, &status))) << r.cx << quality;
            EXPECT_EQ(noErr, status);
        }
}

TEST(FixedBulge, QualitiesAndAlphaOnly) {
    PixWorld src(31, 23);
    distortiontest::Pattern(src, true);
    Render r;
    PixWorld best = RenderBulge(r, src, 2), draft = RenderBulge(r, src, 1);
    EXPECT_FALSE(Same(src, best));
    EXPECT_FALSE(Same(src, draft));
    EXPECT_FALSE(Same(best, draft));
    // Draft samples whole source pixels: every output pixel is one of them.
    for (SInt32 y = 0; y < src.Height(); ++y)
        for (SInt32 x = 0; x < src.Width(); ++x) {
            const auto p = pixtest::At(draft, y, x);
            bool found = false;
            for (SInt32 v = 0; v < src.Height() && !found; ++v)
                for (SInt32 u = 0; u < src.Width() && !found; ++u)
                    found = pixtest::At(src, v, u) == p;
            ASSERT_TRUE(found) << y << " " << x;
        }
    r.alphaOnly = true;
    for (int quality : {1, 2}) {
        PixWorld alpha = RenderBulge(r, src, quality);
        int movedAlpha = 0;
        for (SInt32 y = 0; y < src.Height(); ++y)
            for (SInt32 x = 0; x < src.Width(); ++x) {
                const auto a = pixtest::At(alpha, y, x), s = pixtest::At(src, y, x);
                // Alpha only must leave the three colour channels alone. That is compared exactly
                // in draft quality; for best quality the test asks just that some alpha value,
                // channel 0, has changed.
                if (quality == 1) {
                    ASSERT_EQ(std::vector<int>(s.begin() + 1, s.end()),
                              std::vector<int>(a.begin() + 1, a.end()));
                }
                movedAlpha += a[0] != s[0];
            }
        EXPECT_GT(movedAlpha, 0) << quality;
    }
}

TEST(FixedBulge, BandsEqualOneProcessor) {
    PixWorld src(37, 41);
    distortiontest::Pattern(src, true);
    Render stretched;
    stretched.stretch = 1.7f;
    stretched.angle = 25;
    stretched.amount = -0.02f;
    Render pinned;
    pinned.pin = kPinAllEdges;
    pinned.radius = 0.6f;
    pinned.fields = true;
    for (const Render& r : {Render{}, stretched, pinned})
        for (int quality : {1, 2}) {
            // Placeholders that the assignments below replace. Each render sits in its own block
            // so that its processor count applies to that render alone.
            PixWorld serial(1, 1), banded(1, 1);
            {
                ScopedProcessorCount one(1);
                serial = RenderBulge(r, src, quality);
            }
            {
                ScopedProcessorCount four(4);
                banded = RenderBulge(r, src, quality);
            }
            EXPECT_TRUE(Same(serial, banded)) << quality << " " << r.stretch;
            // Two plain copies of the source would also be equal to each other, so the render has
            // to have changed something.
            EXPECT_FALSE(Same(src, serial));
        }
}

TEST(FixedBulge, RefusesMismatchedImagesAndReportsAnAbort) {
    PixWorld src(20, 70), other(21, 70);
    distortiontest::Pattern(src);
    TestHost host;
    // The images differ by one column, 20 against 21, which must be refused with an error.
    EXPECT_EQ(paramErr,
              FixedBulge(&host, src, other, 0.02f, 0.03f, 0.3f, 0, 1, 0, kPinNone, 0.5f, 0.5f,
                         kFilterQualityNone, 0, 2, nullptr, 0, nullptr, 0, false, false));
    // One processor keeps the progress calls in a single sequence. The first answer lets the
    // render go on and the second stops it, so the abort arrives in the middle of the work.
    ScopedProcessorCount one(1);
    OSErr status = noErr;
    Render r;
    r.radius = 2;
    RenderBulge(r, src, 2, &status, {false, true});
    EXPECT_EQ(userCanceledErr, status);
}

} // namespace
