// Measuring a path through its matrix: lengths, positions and normals at
// distances, and the nearest point to a given point.
#include "render/paths/LPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

using namespace zkt;

namespace {

// Coordinates are 16.16 fixed point and this is 1.0, so 2.5 pixels is stored as 163840. Dividing a
// stored coordinate by it gives pixels again.
constexpr SInt32 kOne = 0x10000;
// This is 1.0 in 2.30 fixed point, the format of unit normals, of curve parameters and of the last
// matrix entry. It must not be mixed with kOne, which is smaller by a factor of 16384.
constexpr SInt32 kFractOne = 0x40000000;
const double kInf = std::numeric_limits<double>::infinity();

// A point in pixels. Setting off marks a control point that the curve bends towards, while points
// listed with two values lie on the outline.
struct Pt {
    double x, y;
    bool off = false;
};
using Contour = std::vector<Pt>;

// Rounds to the nearest 1/65536 instead of truncating, so negative values are not pulled towards
// zero. The result has to fit 32 bits, which limits v to just under 32768 in size.
SInt32 F(double v) {
    return SInt32(std::lround(v * kOne));
}

// The stored layout written out here: count, control-bit words, points.
std::unique_ptr<LPath> MakePath(const std::vector<Contour>& contours,
                                EPathFillType fill = kPathFillWinding,
                                const MatrixRecord* matrix = nullptr) {
    // The braces make a vector holding one word, the contour count. Parentheses would make that
    // many zero words instead.
    std::vector<int32_t> words{int32_t(contours.size())};
    for (const Contour& c : contours) {
        words.push_back(int32_t(c.size()));
        // The start of the control bits is kept as an index because later growth may move the
        // vector's storage. One word serves up to 32 points: 4 points take one word, 33 take two,
        // and an empty contour takes none.
        const size_t bits = words.size();
        words.resize(bits + (c.size() + 31) / 32, 0);
        // Point 0 owns the highest bit of the first word. In kArch only point 1 is a control
        // point, so its word is 0x40000000.
        for (size_t i = 0; i < c.size(); ++i)
            if (c[i].off)
                words[bits + i / 32] |= int32_t(0x80000000u >> (i % 32));
        for (const Pt& p : c) {
            words.push_back(F(p.x));
            words.push_back(F(p.y));
        }
    }
    // For kSquare this is 1 contour count, 1 point count, 1 bit word and 8 coordinates: 11 words,
    // or 44 bytes.
    const SInt32 bytes = SInt32(words.size() * 4);
    TPathBlock* block = NewPathBlock(bytes);
    std::memcpy(block->Path(), words.data(), size_t(bytes));
    auto path = std::make_unique<LPath>(block);
    // The local hold on the block is dropped only once the path has been built from it. The tests
    // use the path after this, so they depend on the path keeping its data alive by itself.
    ReleasePathBlock(block);
    path->SetFillType(fill);
    if (matrix)
        path->SetMatrix(matrix);
    return path;
}

// Points multiply the matrix as rows: x' = x*m00 + y*m10 + tx and y' = x*m01 + y*m11 + ty.
// Swapping m01 and m10 would turn the other way.
MatrixRecord Matrix(double m00, double m01, double m10, double m11, double tx, double ty) {
    return MatrixRecord{{{F(m00), F(m01), 0}, {F(m10), F(m11), 0}, {F(tx), F(ty), kFractOne}}};
}

// The side from (0,10) back to (0,0) is not stored; whether it counts depends on the fill type.
// Each side is 10 long, so distances along the outline are easy to check by hand.
const Contour kSquare{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
const Contour kSquareRepeated{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
const Contour kArch{{0, 0}, {10, 10, true}, {20, 0}};
// With no point on the outline, the curve joins lie midway between neighbouring control points:
// (10,10) and (-10,10) give (0,10). The contour is therefore four equal quadratics.
const Contour kOffOnly{{10, 10, true}, {-10, 10, true}, {-10, -10, true}, {10, -10, true}};

// Speed in pixels of the quadratic p0, k, p2 at t.
double Speed(const Pt& p0, const Pt& k, const Pt& p2, double t) {
    // The derivative of the quadratic, one axis at a time. For kArch, x changes at a steady 20 and
    // y at 20 - 40t, so the speed falls from about 28.28 at the ends to 20 at the apex.
    const double x = 2 * (k.x - p0.x) + 2 * t * (p0.x - 2 * k.x + p2.x);
    const double y = 2 * (k.y - p0.y) + 2 * t * (p0.y - 2 * k.y + p2.y);
    return std::hypot(x, y);
}
// The measure of a quadratic: trapezoids over 32 equal parameter steps.
double Trapezoid32(const Pt& p0, const Pt& k, const Pt& p2) {
    double sum = 0;
    // Each step is 1/32 wide and uses the mean of its two end speeds, hence the division by 64.
    for (int i = 0; i < 32; ++i)
        sum += (Speed(p0, k, p2, i / 32.0) + Speed(p0, k, p2, (i + 1) / 32.0)) / 64;
    return sum;
}
// The arc length itself, by Simpson's rule over [0, t].
double ArcLength(const Pt& p0, const Pt& k, const Pt& p2, double t = 1) {
    // Simpson's rule needs an even number of steps. Inner samples weigh 4 at odd and 2 at even
    // positions, and the factor t / (3n) is a third of the step width.
    const int n = 4000;
    double sum = Speed(p0, k, p2, 0) + Speed(p0, k, p2, t);
    for (int i = 1; i < n; ++i)
        sum += (i % 2 ? 4 : 2) * Speed(p0, k, p2, t * i / n);
    return sum * t / (3 * n);
}

TEST(LPathMeasure, MatrixIsIdentityUntilSet) {
    LPath path;
    MatrixRecord identity;
    MatrixSetIdentity(&identity);
    EXPECT_TRUE(MatrixEqual(&identity, &path.GetMatrix()));
    // The entries differ from one another where it matters, so swapped scales or swapped
    // translations would make the comparison fail.
    const MatrixRecord m = Matrix(2, 0, 0, 3, 5, 6);
    path.SetMatrix(&m);
    EXPECT_TRUE(MatrixEqual(&m, &path.GetMatrix()));
}

TEST(LPathMeasure, Lengths) {
    const Pt a{0, 0}, k{10, 10}, b{20, 0};
    const double arch = Trapezoid32(a, k, b);
    // Each quarter of the all-off-curve contour: (10,0) to (0,10) about (10,10).
    const double quarter = Trapezoid32({10, 0}, {10, 10}, {0, 10});
    // The 10 by 10 square becomes 20 by 30, giving a length of 100. Length is thus measured after
    // the matrix is applied, and the move by (50, 20) adds nothing.
    const MatrixRecord scale = Matrix(2, 0, 0, 3, 50, 20);
    const MatrixRecord turn = Matrix(0, 1, -1, 0, 7, 7); // (x, y) -> (7 - y, 7 + x)
    struct Case {
        const char* what;
        std::vector<Contour> contours;
        EPathFillType fill;
        const MatrixRecord* matrix;
        // 0 asks for the sum over all contours, while 1 and up pick a single one. A number past
        // the last contour measures 0.
        SInt32 contour;
        double length;
    };
    const Case cases[] = {
        {"square, winding", {kSquare}, kPathFillWinding, nullptr, 0, 40},
        {"square, even-odd", {kSquare}, kPathFillEvenOdd, nullptr, 1, 40},
        {"square, closed frame", {kSquare}, kPathFrameClosed, nullptr, 0, 40},
        {"square, open frame", {kSquare}, kPathFrameOpen, nullptr, 0, 30},
        {"repeated first point, closed", {kSquareRepeated}, kPathFillWinding, nullptr, 0, 40},
        {"repeated first point, open", {kSquareRepeated}, kPathFrameOpen, nullptr, 0, 40},
        {"line, open", {{{0, 0}, {3, 4}}}, kPathFrameOpen, nullptr, 0, 5},
        {"line, closed: there and back", {{{0, 0}, {3, 4}}}, kPathFillWinding, nullptr, 0, 10},
        {"quadratic, open", {kArch}, kPathFrameOpen, nullptr, 0, arch},
        {"quadratic, closed", {kArch}, kPathFillWinding, nullptr, 0, arch + 20},
        {"off-curve points only", {kOffOnly}, kPathFillWinding, nullptr, 0, 4 * quarter},
        {"one point", {{{3, 4}}}, kPathFillWinding, nullptr, 0, 0},
        {"no contours", {}, kPathFillWinding, nullptr, 0, 0},
        {"two contours, all", {kSquare, {{0, 0}, {3, 4}}}, kPathFrameClosed, nullptr, 0, 50},
        {"two contours, second", {kSquare, {{0, 0}, {3, 4}}}, kPathFrameClosed, nullptr, 2, 10},
        {"past the count", {kSquare, {{0, 0}, {3, 4}}}, kPathFrameClosed, nullptr, 3, 0},
        {"scaled and moved", {kSquare}, kPathFillWinding, &scale, 0, 100},
        {"turned", {kSquare}, kPathFillWinding, &turn, 0, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The tolerance is tight enough that curves must be summed by the same 32-step rule as
        // Trapezoid32; a more exact arc length would fail here.
        EXPECT_NEAR(c.length, MakePath(c.contours, c.fill, c.matrix)->GetLength(c.contour), 1e-9);
    }
    // The trapezoid measure stays close to the true arc length.
    EXPECT_NEAR(ArcLength(a, k, b), arch, 1e-2);
}

// An expected position in pixels with its raw 2.30 normal. For a direction (dx, dy) of unit length
// the normal is (-dy, dx), so moving along +x gives (0, 1).
struct Place {
    double x, y;
    SInt32 nx, ny; // 2.30
};

// Unset outputs keep this.
const Place kUnwritten{-1, -1, -7, -7};

constexpr SInt32 kUp = -kFractOne; // 2.30 minus one

// The default tolerances of zero demand exact results. The position tolerance is in pixels, but
// the normal tolerance is in raw 2.30 units.
void ExpectPlaces(const std::vector<Place>& want, const std::vector<FixedPoint>& positions,
                  const std::vector<FractPoint>& normals, double tolerance = 0,
                  double normalTolerance = 0) {
    // A fatal check, so a size mismatch leaves the function before the loop can index past the
    // positions. The normals are not checked and must be at least as long.
    ASSERT_EQ(want.size(), positions.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(want[i].x, positions[i].x / double(kOne), tolerance);
        EXPECT_NEAR(want[i].y, positions[i].y / double(kOne), tolerance);
        EXPECT_NEAR(want[i].nx, normals[i].x, normalTolerance);
        EXPECT_NEAR(want[i].ny, normals[i].y, normalTolerance);
    }
}

// At a corner the side that is ending supplies the normal: distance 40 on the square is (0,0)
// again, but with the normal of the closing side. Distance 0 takes the first side's.
TEST(LPathMeasure, PositionsAndNormals) {
    const MatrixRecord scale = Matrix(2, 0, 0, 2, 50, 20);
    const MatrixRecord turn = Matrix(0, 1, -1, 0, 0, 0); // (x, y) -> (-y, x)
    // The line (0,0)-(3,4): unit normal (-0.8, 0.6).
    const SInt32 n8 = -SInt32(std::lround(0.8 * kFractOne));
    const SInt32 n6 = SInt32(std::lround(0.6 * kFractOne));
    // A square of length 20, which follows the 40 of kSquare when both are walked. Distance 42
    // therefore lies 2 into it, at (102, 0), and 60 is the last distance on the path.
    const Contour small{{100, 0}, {105, 0}, {105, 5}, {100, 5}};
    struct Case {
        const char* what;
        std::vector<Contour> contours;
        EPathFillType fill;
        const MatrixRecord* matrix;
        SInt32 contour;
        // With no list, n places split the length into n + 1 equal parts. Three places on a length
        // of 40 fall at 10, 20 and 30, leaving out both ends.
        std::vector<double> distances; // empty: evenly spaced
        // Its size is also the count passed to GetPositionAt, so a distance list that isn't empty
        // must have the same number of entries.
        std::vector<Place> want;
    };
    const Case cases[] = {
        {"evenly spaced on a square",
         {kSquare},
         kPathFillWinding,
         nullptr,
         0,
         {},
         {{10, 0, 0, kFractOne}, {10, 10, kUp, 0}, {0, 10, 0, kUp}}},
        {"given distances, one past the end",
         {kSquare},
         kPathFillWinding,
         nullptr,
         1,
         {0, 5, 15, 35, 40, 41},
         {{0, 0, 0, kFractOne},
          {5, 0, 0, kFractOne},
          {10, 5, kUp, 0},
          {0, 5, kFractOne, 0},
          {0, 0, kFractOne, 0},
          kUnwritten}},
        {"open frame ends at the last point",
         {kSquare},
         kPathFrameOpen,
         nullptr,
         0,
         {25, 30, 35},
         {{5, 10, 0, kUp}, {0, 10, 0, kUp}, kUnwritten}},
        {"slanted line", {{{0, 0}, {3, 4}}}, kPathFrameOpen, nullptr, 0, {2.5}, {{1.5, 2, n8, n6}}},
        {"straight quadratic",
         {{{0, 0}, {5, 0, true}, {10, 0}}},
         kPathFrameOpen,
         nullptr,
         0,
         {2.5, 5},
         {{2.5, 0, 0, kFractOne}, {5, 0, 0, kFractOne}}},
        {"two contours in order",
         {kSquare, small},
         kPathFillWinding,
         nullptr,
         0,
         {5, 39, 42, 60, 61},
         {{5, 0, 0, kFractOne},
          {0, 1, kFractOne, 0},
          {102, 0, 0, kFractOne},
          {100, 0, kFractOne, 0},
          kUnwritten}},
        {"second contour alone",
         {kSquare, small},
         kPathFillWinding,
         nullptr,
         2,
         {2, 7},
         {{102, 0, 0, kFractOne}, {105, 2, kUp, 0}}},
        {"scaled and moved", {kSquare}, kPathFillWinding, &scale, 0, {30}, {{70, 30, kUp, 0}}},
        {"turned", {kSquare}, kPathFillWinding, &turn, 0, {5}, {{0, 5, kUp, 0}}},
        {"nothing ahead: the first point",
         {kSquare},
         kPathFillWinding,
         &scale,
         2,
         {0, 0},
         {{50, 20, 0, kFractOne}, {50, 20, 0, kFractOne}}},
        {"one point",
         {{{3, 4}}},
         kPathFillWinding,
         nullptr,
         1,
         {1, 2},
         {{3, 4, 0, kFractOne}, {3, 4, 0, kFractOne}}},
        // Taken in order, a contour without length holds no distance past 0.
        {"one point, all contours", {{{3, 4}}}, kPathFillWinding, nullptr, 0, {1}, {kUnwritten}},
        {"no contours", {}, kPathFillWinding, nullptr, 0, {1}, {{0, 0, 0, kFractOne}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = MakePath(c.contours, c.fill, c.matrix);
        const SInt32 count = SInt32(c.want.size());
        // The fill matches kUnwritten, -1 pixel and -7 raw, so a distance past the end can be
        // recognised by its entry being left alone.
        std::vector<FixedPoint> positions(c.want.size(), FixedPoint{-kOne, -kOne});
        std::vector<FractPoint> normals(c.want.size(), FractPoint{-7, -7});
        path->GetPositionAt(c.contour, count, c.distances.empty() ? nullptr : c.distances.data(),
                            positions.data(), normals.data());
        ExpectPlaces(c.want, positions, normals);
        // Either output alone gives the same.
        std::vector<FixedPoint> alone(c.want.size(), FixedPoint{-kOne, -kOne});
        // A null normals pointer is accepted, and the positions must then match the earlier ones
        // bit for bit.
        path->GetPositionAt(c.contour, count, c.distances.empty() ? nullptr : c.distances.data(),
                            alone.data(), nullptr);
        for (size_t i = 0; i < alone.size(); ++i)
            EXPECT_EQ(positions[i], alone[i]);
    }
    // A count of zero must write nothing, even though a valid output pointer is given.
    FixedPoint untouched{1, 2};
    MakePath({kSquare})->GetPositionAt(0, 0, nullptr, &untouched, nullptr);
    EXPECT_EQ((FixedPoint{1, 2}), untouched);
}

TEST(LPathMeasure, PositionsOnACurve) {
    const Pt a{0, 0}, k{10, 10}, b{20, 0};
    const double length = ArcLength(a, k, b);
    // The parameter at a quarter of the arc, by bisection on the true length.
    double lo = 0, hi = 0.5;
    // A quarter of the arc comes before the apex at t = 0.5, so the starting bracket holds the
    // answer. Length grows with t, and 60 halvings narrow the bracket to the limits of a double.
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        (ArcLength(a, k, b, mid) < length / 4 ? lo : hi) = mid;
    }
    const double t = lo;
    // B(t) = (20 t, 20 t (1 - t)); tangent (20, 20 - 40 t).
    const double tx = 20, ty = 20 - 40 * t, tl = std::hypot(tx, ty);
    const std::vector<Place> want{
        {20 * t, 20 * t * (1 - t), SInt32(-ty / tl * kFractOne), SInt32(tx / tl * kFractOne)},
        {10, 5, 0, kFractOne}, // the apex, halfway by symmetry
    };
    const auto path = MakePath({kArch}, kPathFrameOpen);
    // The first distance comes from the true arc length, which differs slightly from the path's
    // own measure. The second uses the path's own length, so that symmetry puts it at the apex.
    const double distances[2] = {length / 4, path->GetLength(0) / 2};
    std::vector<FixedPoint> positions(2);
    std::vector<FractPoint> normals(2);
    path->GetPositionAt(1, 2, distances, positions.data(), normals.data());
    // Allows 0.005 pixel in position and 0.001 in each normal component, since the path's measure
    // only approximates the arc length.
    ExpectPlaces(want, positions, normals, 5e-3, 1e-3 * kFractOne);
}

TEST(LPathMeasure, NearestPoint) {
    const MatrixRecord scale = Matrix(2, 0, 0, 2, 50, 20);
    // Fills the point slots beforehand. A lone point fills just the first slot, so the other two
    // must still hold this value afterwards.
    const double kNoPoint = -1; // points not expected
    struct Case {
        const char* what;
        std::vector<Contour> contours;
        EPathFillType fill;
        const MatrixRecord* matrix;
        Pt query;
        // Leads from the query to the nearest point: from (12,-3) to the corner (10,0) is (-2,3),
        // with length sqrt(13). The matrix is applied to the path, not to the query.
        Pt offset;
        // Both count from 1, and the closing side is numbered after the stored ones. A contour of
        // a single point reports segment 0.
        SInt32 contour, segment;
        double param;
        // The second value is the distance to the next nearest segment. It may equal the first, as
        // at a shared corner, and is infinite when the path has just one segment.
        double distance, next;
        SInt16 kind;
        // Ends of the nearest segment after the matrix. A line repeats its end point in the third
        // slot, while a quadratic has its control point in the second.
        std::vector<Pt> points;
    };
    const Case cases[] = {
        // Four equal distances: the first side walked wins.
        {"centre of a square",
         {kSquare},
         kPathFillWinding,
         nullptr,
         {5, 5},
         {0, -5},
         1,
         1,
         0.5,
         5,
         5,
         LPath::kHitLine,
         {{0, 0}, {10, 0}, {10, 0}}},
        {"beside a corner: the earlier side",
         {kSquare},
         kPathFillWinding,
         nullptr,
         {12, -3},
         {-2, 3},
         1,
         1,
         1,
         std::sqrt(13.0),
         std::sqrt(13.0),
         LPath::kHitLine,
         {{0, 0}, {10, 0}, {10, 0}}},
        {"above the arch",
         {kArch},
         kPathFrameOpen,
         nullptr,
         {10, 10},
         {0, -5},
         1,
         1,
         0.5,
         5,
         kInf,
         LPath::kHitQuad,
         {{0, 0}, {10, 10}, {20, 0}}},
        // The arch's nearest point is its apex, 8 away: the next distance.
        {"below the closed arch",
         {kArch},
         kPathFillWinding,
         nullptr,
         {10, -3},
         {0, 3},
         1,
         2,
         0.5,
         3,
         8,
         LPath::kHitLine,
         {{20, 0}, {0, 0}, {0, 0}}},
        {"one point",
         {kSquare, {{30, 4}}},
         kPathFillWinding,
         nullptr,
         {27, 0},
         {3, 4},
         2,
         0,
         0,
         5,
         17,
         LPath::kHitPoint,
         {{30, 4}, {kNoPoint, kNoPoint}, {kNoPoint, kNoPoint}}},
        {"scaled and moved",
         {kSquare},
         kPathFillWinding,
         &scale,
         {60, 10},
         {0, 10},
         1,
         1,
         0.5,
         10,
         std::hypot(10.0, 10.0),
         LPath::kHitLine,
         {{50, 20}, {70, 20}, {70, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = MakePath(c.contours, c.fill, c.matrix);
        const FixedPoint query{F(c.query.x), F(c.query.y)};
        const FixedPoint unset{F(kNoPoint), F(kNoPoint)};
        LPath::THitTestResult r;
        // An arbitrary mark that must survive the call, showing that this field is not written.
        r.reserved = 1234;
        std::fill(r.points, r.points + 3, unset);
        FixedPoint offset;
        path->GetDistanceTo(&query, &offset, &r);
        EXPECT_NEAR(c.offset.x, offset.x / double(kOne), 1e-4);
        EXPECT_NEAR(c.offset.y, offset.y / double(kOne), 1e-4);
        EXPECT_EQ(c.contour, r.contour);
        EXPECT_EQ(c.segment, r.segment);
        // The parameter is a 2.30 fraction of the way along the segment; 1 << 10 allows about one
        // part in a million.
        EXPECT_NEAR(c.param * kFractOne, r.param, 1 << 10);
        EXPECT_EQ(1234, r.reserved);
        EXPECT_NEAR(c.distance, r.distance, 1e-4);
        // Infinity minus infinity is not a number and can't pass a tolerance test, so the case of
        // no second segment is checked separately.
        if (std::isinf(c.next))
            EXPECT_TRUE(std::isinf(r.nextDistance));
        else
            EXPECT_NEAR(c.next, r.nextDistance, 1e-4);
        EXPECT_EQ(c.kind, r.kind);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ((FixedPoint{F(c.points[size_t(i)].x), F(c.points[size_t(i)].y)}),
                      r.points[i]);
        // Without a result record the offset is the same.
        FixedPoint alone;
        // The result record is optional, and leaving it out must not change the offset.
        path->GetDistanceTo(&query, &alone, nullptr);
        EXPECT_EQ(offset, alone);
    }
}

TEST(LPathMeasure, NearestPointOfNothing) {
    // Covers both a path with no contours and a path with one contour of no points, which still
    // stores its zero point count.
    for (const auto& contours : {std::vector<Contour>{}, std::vector<Contour>{{}}}) {
        const auto path = MakePath(contours);
        const FixedPoint query{F(1), F(2)};
        LPath::THitTestResult r;
        // Values other than zero show which fields the call resets. Contour, segment and parameter
        // must become 0, while reserved and kind keep what was put in them.
        r.contour = r.segment = r.param = 9;
        r.reserved = 1234;
        r.kind = 77;
        FixedPoint offset;
        path->GetDistanceTo(&query, &offset, &r);
        // The largest 32-bit value on both axes signals that no nearest point exists, so a caller
        // without a result record can still tell.
        EXPECT_EQ((FixedPoint{0x7FFFFFFF, 0x7FFFFFFF}), offset);
        EXPECT_EQ(0, r.contour);
        EXPECT_EQ(0, r.segment);
        EXPECT_EQ(0, r.param);
        EXPECT_EQ(1234, r.reserved);
        EXPECT_EQ(77, r.kind);
        EXPECT_TRUE(std::isinf(r.distance) && r.distance > 0);
        EXPECT_TRUE(std::isinf(r.nextDistance) && r.nextDistance > 0);
    }
}

} // namespace
