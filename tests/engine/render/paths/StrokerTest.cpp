// Stroker: outlines of pens, joins, caps, outsets, nibs and dashes, with
// the areas they fill by the nonzero rule measured independently.
#include "PathTestSupport.h"

#include "render/paths/Stroker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace zkt;
using namespace pathtest;

namespace {

constexpr Fixed kOne = 0x10000;
const double kPi = std::acos(-1.0);

struct PathDeleter {
    void operator()(FixedPath* p) const { ::operator delete(p); }
};
using PathPtr = std::unique_ptr<FixedPath, PathDeleter>;

UPenStyle::Type Pen(UInt8 type, UInt8 cap, UInt8 join, SInt32 limit = kDefaultMiterLimit) {
    UPenStyle::Type s;
    s.strokeType = type;
    s.cap = cap;
    s.join = join;
    s.limit = limit;
    return s;
}

PathPtr Stroke(const StoredPath& path, double width, const UPenStyle::Type& pen, bool closed) {
    return PathPtr(StrokePath(path.Path(), nullptr, ToFixed(width), pen, closed));
}

std::vector<RawPoint> Raw(std::initializer_list<std::pair<double, double>> pts) {
    std::vector<RawPoint> out;
    for (const auto& p : pts)
        out.push_back({ToFixed(p.first), ToFixed(p.second), false});
    return out;
}

bool SamePoints(const std::vector<RawPoint>& a, const std::vector<RawPoint>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].off != b[i].off)
            return false;
    return true;
}

const Contour kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
const Contour kSquareReversed = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};

TEST(Stroker, CentredMiteredSquareIsARing) {
    const StoredPath path({kSquare});
    const PathPtr out = Stroke(path, 2, Pen(kStrokeCentred, kButtCap, kMiterJoin), true);
    const auto contours = ReadPath(out.get());
    ASSERT_EQ(2u, contours.size());
    // Inside: the offset lines run on past each inner corner and cross.
    EXPECT_TRUE(SamePoints(
        Raw({{0, 1}, {10, 1}, {9, 0}, {9, 10}, {10, 9}, {0, 9}, {1, 10}, {1, 0}, {0, 1}}),
        contours[0]));
    // Outside, the other way round: four sharp corners, the closing miter
    // point both first and last.
    EXPECT_TRUE(SamePoints(Raw({{-1, -1}, {-1, 11}, {11, 11}, {11, -1}, {-1, -1}}), contours[1]));
    EXPECT_NEAR(144 - 64, NonzeroArea(out.get()), 1e-9);
}

struct AreaCase {
    const char* name;
    std::vector<Contour> contours;
    double width;
    UPenStyle::Type pen;
    bool closed;
    double area;
    double tolerance;
};

TEST(Stroker, StrokedAreas) {
    const Contour line = {{0, 0}, {10, 0}};
    std::vector<PathPoint> circle;
    for (int i = 0; i < 8; ++i) {
        const double a = i * kPi / 4, k = 10 / std::cos(kPi / 8);
        circle.push_back({20 + 10 * std::cos(a), 20 + 10 * std::sin(a)});
        circle.push_back({20 + k * std::cos(a + kPi / 8), 20 + k * std::sin(a + kPi / 8), true});
    }
    const AreaCase cases[] = {
        {"centred, reversed square", {kSquareReversed}, 2, Pen(0, 0, kMiterJoin), true, 80, 1e-9},
        {"outside of a square", {kSquare}, 2, Pen(kStrokeOutside, 0, kMiterJoin), true, 96, 1e-9},
        {"outside, reversed",
         {kSquareReversed},
         2,
         Pen(kStrokeOutside, 0, kMiterJoin),
         true,
         96,
         1e-9},
        {"inside of a square", {kSquare}, 2, Pen(kStrokeInside, 0, kMiterJoin), true, 64, 1e-9},
        {"inside, reversed",
         {kSquareReversed},
         2,
         Pen(kStrokeInside, 0, kMiterJoin),
         true,
         64,
         1e-9},
        {"bevelled square", {kSquare}, 2, Pen(0, 0, kBevelJoin), true, 80 - 4 * 0.5, 0.15},
        {"round-joined square", {kSquare}, 2, Pen(0, 0, kRoundJoin), true, 80 - 4 + kPi, 0.06},
        // Open line: caps extend by half the width, centred or one-sided.
        {"butt caps", {line}, 2, Pen(0, kButtCap, 0), false, 20, 1e-9},
        {"square caps", {line}, 2, Pen(0, kSquareCap, 0), false, 24, 1e-9},
        {"round caps", {line}, 2, Pen(0, kRoundCap, 0), false, 20 + kPi, 0.06},
        {"one-sided square caps", {line}, 2, Pen(kStrokeOutside, kSquareCap, 0), false, 24, 1e-9},
        {"one-sided round caps",
         {line},
         2,
         Pen(kStrokeInside, kRoundCap, 0),
         false,
         20 + kPi,
         0.06},
        // One-point contours, whatever the stroke type.
        {"round dot", {{{5, 5}}}, 4, Pen(kStrokeCentred, kRoundCap, 0), false, 4 * kPi, 0.12},
        {"square dot", {{{5, 5}}}, 4, Pen(kStrokeInside, kSquareCap, 0), false, 16, 1e-9},
        {"butt dot", {{{5, 5}}}, 4, Pen(kStrokeOutside, kButtCap, 0), false, 0, 1e-9},
        // Curves: rings around a circle of quadratics. The offset pieces meet
        // the true offset within an eighth of the distance at their middles,
        // in practice far closer.
        {"stroked circle", {circle}, 2, Pen(0, 0, kRoundJoin), true, kPi * (121 - 81), 0.7},
        {"outside of a circle",
         {circle},
         2,
         Pen(kStrokeOutside, 0, kRoundJoin),
         true,
         kPi * (144 - 100),
         0.7},
        {"inside of a circle",
         {circle},
         2,
         Pen(kStrokeInside, 0, kRoundJoin),
         true,
         kPi * (100 - 64),
         0.7},
    };
    for (const AreaCase& c : cases) {
        SCOPED_TRACE(c.name);
        const StoredPath path(c.contours);
        const PathPtr out = Stroke(path, c.width, c.pen, c.closed);
        EXPECT_NEAR(c.area, NonzeroArea(out.get()), c.tolerance);
    }
}

TEST(Stroker, OutsetGrowsWithRoundCornersAndShrinksWithCornerLoops) {
    const StoredPath path({kSquare});
    const PathPtr grown(OutsetPath(path.Path(), 2 * kOne, Pen(kStrokeOutside, 1, 1)));
    ASSERT_EQ(1, grown->contourCount);
    // The corners are arcs of 45-degree quadratics, which run between r and
    // r (cos 22.5 + 1 / cos 22.5) / 2 from their centres.
    const double c8 = std::cos(kPi / 8), out = (c8 + 1 / c8) / 2;
    const double area = std::fabs(ExactSignedArea(grown.get()));
    EXPECT_GT(area, 100 + 4 * 10 * 2 + kPi * 4);
    EXPECT_LT(area, 100 + 4 * 10 * 2 + kPi * 4 * out * out);
    EXPECT_NEAR(area, NonzeroArea(grown.get()), 0.15);
    // Every corner of a shrunk square is an inner turn: the inset sides run
    // on and meet by straight lines, leaving a triangle of 2 x 2 / 2 at each
    // corner.
    for (const Contour& c : {kSquare, kSquareReversed}) {
        const StoredPath p({c});
        const PathPtr shrunk(OutsetPath(p.Path(), 2 * kOne, Pen(kStrokeInside, 1, 1)));
        EXPECT_NEAR(36 + 4 * 2, NonzeroArea(shrunk.get()), 1e-9);
    }
}

double MaxX(const FixedPath* path) {
    double m = -1e300;
    for (const auto& c : ReadPath(path))
        for (const RawPoint& p : c)
            m = std::fmax(m, p.x / 65536.0);
    return m;
}

bool HasPoint(const FixedPath* path, double x, double y) {
    for (const auto& c : ReadPath(path))
        for (const RawPoint& p : c)
            if (p.x == ToFixed(x) && p.y == ToFixed(y))
                return true;
    return false;
}

TEST(Stroker, MiterLimit) {
    const StoredPath corner({{{0, 0}, {10, 0}, {10, 10}}});
    // A right angle (tan 45 = 1) is mitred under the default 4.0 ...
    const PathPtr mitred = Stroke(corner, 2, Pen(0, 0, kMiterJoin), false);
    EXPECT_TRUE(HasPoint(mitred.get(), 11, -1));
    // ... and bevelled at a limit of 1.0.
    const PathPtr limited = Stroke(corner, 2, Pen(0, 0, kMiterJoin, kOne), false);
    EXPECT_FALSE(HasPoint(limited.get(), 11, -1));
    // Two 10 x 2 bars overlapping in one pixel, and the bevel's triangle.
    EXPECT_NEAR(20 + 20 - 1 + 0.5, NonzeroArea(limited.get()), 0.05);
    // A closed square at that limit: every corner, the closing one too, is
    // bevelled, each cutting half a pixel off the ring.
    const StoredPath square({kSquare});
    const PathPtr bevelled = Stroke(square, 2, Pen(0, 0, kMiterJoin, kOne), true);
    EXPECT_FALSE(HasPoint(bevelled.get(), -1, -1));
    EXPECT_NEAR(80 - 4 * 0.5, NonzeroArea(bevelled.get()), 0.15);
    // A turn of about 174 degrees is past 2 atan 4: bevelled.
    const StoredPath hairpin({{{0, 0}, {10, 0}, {0, 1}}});
    const PathPtr sharp = Stroke(hairpin, 2, Pen(0, 0, kMiterJoin), false);
    EXPECT_LT(MaxX(sharp.get()), 11.01);
}

TEST(Stroker, SegmentsThatCannotBeStroked) {
    const StoredPath plain({kSquare});
    const PathPtr reference = Stroke(plain, 2, Pen(0, 0, kMiterJoin), true);
    // A repeated point adds nothing.
    const StoredPath repeated({{{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}});
    const PathPtr same = Stroke(repeated, 2, Pen(0, 0, kMiterJoin), true);
    const auto a = ReadPath(reference.get()), b = ReadPath(same.get());
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_TRUE(SamePoints(a[i], b[i]));
    // A last contour of one repeated point has nothing to stroke; the
    // square's outlines remain.
    const StoredPath withDud({kSquare, {{20, 20}, {20, 20}, {20, 20}}});
    EXPECT_EQ(2, Stroke(withDud, 2, Pen(0, 0, kMiterJoin), true)->contourCount);
    // A hairpin quadratic (short leg turning back) is ignored.
    const StoredPath hairpin({{{0, 0}, {10, 0, true}, {9.9, 0}}});
    EXPECT_EQ(0, Stroke(hairpin, 2, Pen(0, kRoundCap, 0), false)->contourCount);
    // An empty path strokes to an empty path.
    const StoredPath none({});
    EXPECT_EQ(0, Stroke(none, 2, Pen(0, 0, 0), true)->contourCount);
}

TEST(Stroker, NearlyClosedOpenContours) {
    // Ends 14 units apart: each side is offset as closed (two contours, no
    // caps); 15 units apart the sides and caps make one contour.
    for (int gap : {14, 15}) {
        SCOPED_TRACE(gap);
        const StoredPath path({{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, gap / 65536.0}}});
        const PathPtr out = Stroke(path, 2, Pen(0, kSquareCap, kMiterJoin), false);
        EXPECT_EQ(gap == 14 ? 2 : 1, out->contourCount);
    }
}

TEST(Stroker, NibSweepsParallelograms) {
    const StoredPath line({{{0, 0}, {10, 0}}});
    // A vertical nib 4 wide along a horizontal line.
    const PathPtr across(
        StrokePath(line.Path(), nullptr, 4 * kOne, Pen(kStrokeNib, 0, 0, 102944), false));
    EXPECT_NEAR(40, NonzeroArea(across.get()), 0.02);
    // A nib along its own line sweeps nothing.
    const PathPtr along(
        StrokePath(line.Path(), nullptr, 4 * kOne, Pen(kStrokeNib, 0, 0, 0), false));
    EXPECT_EQ(0, along->contourCount);
    // Closed triangle, nib 2 wide at 45 degrees: every side sweeps a
    // parallelogram of |side x nib|, all wound the same way.
    const StoredPath tri({{{0, 0}, {20, 0}, {10, 15}}});
    const PathPtr swept(
        StrokePath(tri.Path(), nullptr, 2 * kOne, Pen(kStrokeNib, 0, 0, 51472), true));
    const auto contours = ReadPath(swept.get());
    ASSERT_EQ(3u, contours.size());
    const double r2 = std::sqrt(2.0);
    const double expected[] = {20 * r2, 25 * r2, 5 * r2};
    for (size_t i = 0; i < 3; ++i) {
        double area = 0;
        for (const Seg& sg : Segments(contours[i]))
            area += (sg.x0 * sg.y1 - sg.x1 * sg.y0) / 2;
        EXPECT_NEAR(expected[i], area, 1e-3) << i; // clockwise, like side 1's
    }
}

// Dashes.

struct Dash {
    std::vector<unsigned char> bytes;
    static constexpr int kAsMany = -1000;
    explicit Dash(double phase, std::vector<double> lengths, int count = kAsMany) {
        const int n = count == kAsMany ? int(lengths.size()) : count;
        bytes.assign(16 + 8 * lengths.size() + 8, 0);
        std::memcpy(bytes.data(), &phase, 8);
        std::memcpy(bytes.data() + 8, &n, 4);
        std::memcpy(bytes.data() + 16, lengths.data(), 8 * lengths.size());
    }
    const DashRecord* Record() const { return reinterpret_cast<const DashRecord*>(bytes.data()); }
};

double ContourLength(const std::vector<RawPoint>& c) {
    double len = 0;
    for (size_t i = 1; i < c.size(); ++i)
        len += std::hypot((c[i].x - c[i - 1].x) / 65536.0, (c[i].y - c[i - 1].y) / 65536.0);
    return len;
}

TEST(Stroker, DashesAroundASquare) {
    const StoredPath square({kSquare});
    const Dash dash(0, {3, 2});
    const PathPtr out(DashPath(square.Path(), true, dash.Record()));
    const auto dashes = ReadPath(out.get());
    ASSERT_EQ(8u, dashes.size());
    for (const auto& d : dashes)
        EXPECT_NEAR(3, ContourLength(d), 1e-4);
    EXPECT_TRUE(SamePoints(Raw({{0, 0}, {3, 0}}), dashes[0]));
    EXPECT_TRUE(SamePoints(Raw({{10, 5}, {10, 8}}), dashes[3]));
    // A phase of 1 moves every dash back: the third runs round the corner.
    const Dash shifted(1, {3, 2});
    const auto round = ReadPath(PathPtr(DashPath(square.Path(), true, shifted.Record())).get());
    ASSERT_EQ(9u, round.size());
    EXPECT_TRUE(SamePoints(Raw({{9, 0}, {10, 0}, {10, 2}}), round[2]));
    EXPECT_NEAR(2, ContourLength(round[0]), 1e-4);
}

TEST(Stroker, DashPatternRunsOnAcrossContours) {
    // Two open lines of 4: the first ends 1 into the gap, so the second's
    // first dash starts 1 along it.
    const StoredPath lines({{{0, 0}, {4, 0}}, {{0, 5}, {4, 5}}});
    const Dash dash(0, {3, 2});
    const auto out = ReadPath(PathPtr(DashPath(lines.Path(), false, dash.Record())).get());
    ASSERT_EQ(2u, out.size());
    EXPECT_TRUE(SamePoints(Raw({{0, 0}, {3, 0}}), out[0]));
    EXPECT_TRUE(SamePoints(Raw({{1, 5}, {4, 5}}), out[1]));
    // A phase equal to the first length starts in the first gap.
    const StoredPath line({{{0, 0}, {10, 0}}});
    const Dash gapFirst(3, {3, 2});
    const auto g = ReadPath(PathPtr(DashPath(line.Path(), false, gapFirst.Record())).get());
    ASSERT_EQ(2u, g.size());
    EXPECT_TRUE(SamePoints(Raw({{2, 0}, {5, 0}}), g[0]));
    EXPECT_TRUE(SamePoints(Raw({{7, 0}, {10, 0}}), g[1]));
    // A huge phase is whole rounds of the pattern plus the same remainder.
    const Dash far(3 + 5 * 1e6, {3, 2});
    const auto f = ReadPath(PathPtr(DashPath(line.Path(), false, far.Record())).get());
    ASSERT_EQ(2u, f.size());
    EXPECT_TRUE(SamePoints(g[0], f[0]));
}

TEST(Stroker, DashesFollowCurves) {
    // Along a quarter circle of radius 10 (length about 15.7), dashes of 2
    // with gaps of 2: four dashes, each a curve of length 2.
    const double k = 10 / std::cos(kPi / 8);
    const StoredPath arc({{{10, 0},
                           {k * std::cos(kPi / 8), k * std::sin(kPi / 8), true},
                           {10 * std::cos(kPi / 4), 10 * std::sin(kPi / 4)},
                           {k * std::cos(3 * kPi / 8), k * std::sin(3 * kPi / 8), true},
                           {0, 10}}});
    const Dash dash(0, {2, 2});
    const auto out = ReadPath(PathPtr(DashPath(arc.Path(), false, dash.Record())).get());
    ASSERT_EQ(4u, out.size());
    for (const auto& d : out) {
        ASSERT_EQ(3u, d.size());
        EXPECT_TRUE(d[1].off);
        const double r0 = std::hypot(d[0].x / 65536.0, d[0].y / 65536.0);
        const double r2 = std::hypot(d[2].x / 65536.0, d[2].y / 65536.0);
        // The quadratics stray up to 0.03 from the circle.
        EXPECT_NEAR(10, r0, 0.05);
        EXPECT_NEAR(10, r2, 0.05);
        const double chord = std::hypot((d[2].x - d[0].x) / 65536.0, (d[2].y - d[0].y) / 65536.0);
        EXPECT_NEAR(20 * std::sin(0.1), chord, 0.02); // 2 along a radius of 10
    }
}

TEST(Stroker, UnusableDashRecordsDrawThePathUndashed) {
    const StoredPath square({kSquare});
    const std::vector<Dash> bad = {
        Dash(0, {3, 2}, 0),    // no lengths
        Dash(0, {3, 2}, -4),   // negative count
        Dash(0, {0, 0}),       // nothing to walk
        Dash(1, {-2, 1}),      // sum below zero
        Dash(0, {1e-9, 1e-9}), // a total below one 16.16 unit
        Dash(NAN, {3, 2}),     // no phase
    };
    const size_t size = size_t(FixedPathSize(square.Path()));
    for (const Dash& d : bad) {
        const PathPtr out(DashPath(square.Path(), true, d.Record()));
        ASSERT_EQ(size, size_t(FixedPathSize(out.get())));
        EXPECT_EQ(0, std::memcmp(square.Path(), out.get(), size));
    }
    const PathPtr none(DashPath(square.Path(), true, nullptr));
    EXPECT_EQ(0, std::memcmp(square.Path(), none.get(), size));
}

// Points anywhere in the 16.16 range, its ends included, stroke with every
// pen, outset and dash without overflow (the sanitized build checks each
// step): the outline saturates at the ends of the range.
TEST(Stroker, PointsAtTheEndsOfTheRangeStrokeWithEveryPen) {
    const SInt32 ends[] = {INT32_MIN, -2147483520, -0x40000000, 0,
                           0x10000,   0x40000000,  2147483520,  INT32_MAX};
    uint32_t seed = 99;
    auto pick = [&] {
        seed = seed * 1103515245u + 12345u;
        return ends[(seed >> 16) % 8] / 65536.0;
    };
    const Dash dash(0.5, {3000, 2000});
    for (int c = 0; c < 60; ++c) {
        Contour contour;
        const int n = 2 + c % 4;
        for (int i = 0; i < n; ++i)
            contour.push_back({pick(), pick(), i % 2 == 1 && i < n - 1 && c % 3 != 0});
        const StoredPath path({contour});
        SCOPED_TRACE(c);
        for (UInt8 type : {kStrokeCentred, kStrokeOutside, kStrokeInside, kStrokeNib})
            for (UInt8 cap : {kButtCap, kRoundCap, kSquareCap})
                for (UInt8 join : {kMiterJoin, kRoundJoin, kBevelJoin})
                    for (bool closed : {false, true}) {
                        const PathPtr out =
                            Stroke(path, 1 + c % 3 * 40, Pen(type, cap, join), closed);
                        ASSERT_GE(out->contourCount, 0);
                    }
        for (UInt8 type : {kStrokeOutside, kStrokeInside}) {
            const PathPtr grown(
                OutsetPath(path.Path(), ToFixed(3), Pen(type, kRoundCap, kMiterJoin)));
            ASSERT_GE(grown->contourCount, 0);
        }
        const PathPtr dashed(DashPath(path.Path(), c % 2 == 0, dash.Record()));
        ASSERT_GE(dashed->contourCount, 0);
    }
}

TEST(Stroker, CopyDashRecord) {
    EXPECT_EQ(nullptr, CopyDashRecord(nullptr));
    const Dash dash(1.5, {3, 2, 7});
    DashRecord* copy = CopyDashRecord(dash.Record());
    EXPECT_EQ(0, std::memcmp(copy, dash.Record(), 3 * 8 + 16));
    ::operator delete(copy);
}

} // namespace
