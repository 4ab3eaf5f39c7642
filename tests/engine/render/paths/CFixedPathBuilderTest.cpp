// Path builders: contours of 16.16 points written in the stored layout,
// cubics as runs of quadratic control points.
#include "render/paths/CFixedPathBuilder.h"
#include "render/paths/CPathGroup.h"
#include "render/paths/LPath.h"
#include "foundation/MatrixRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace zkt;

namespace {

constexpr SInt32 kOne = 0x10000;

// The byte count has to be a multiple of four: the vector gets bytes / 4 words, but the copy takes
// the full count.
std::vector<int32_t> Words(const void* data, SInt32 bytes) {
    std::vector<int32_t> words(size_t(bytes) / 4);
    std::memcpy(words.data(), data, size_t(bytes));
    return words;
}

// Calls GetFixedPath twice: with null it only returns the size, then with a buffer of that size it
// writes the words. Both calls must report the same size, since the buffer has room for no more
// than the first one promised.
std::vector<int32_t> PathWords(const CFixedPathBuilder& b) {
    std::vector<unsigned char> bytes(size_t(b.GetFixedPath(nullptr)));
    EXPECT_EQ(SInt32(bytes.size()), b.GetFixedPath(reinterpret_cast<FixedPath*>(bytes.data())));
    return Words(bytes.data(), SInt32(bytes.size()));
}

TEST(CFixedPathBuilder, CubicsBecomeQuadraticControlPoints) {
    // (0,0) (10,20) (30,20) (40,0): two control points, (8.125, 15) and
    // (31.875, 15); ten times larger the same two, ten times further out.
    for (SInt32 scale : {1, 10}) {
        SCOPED_TRACE(scale);
        const SInt32 u = scale * kOne;
        CFixedPathBuilder b;
        b.MoveTo(0, 0, false);
        // The expected controls follow from halving the cubic and giving each half the control (3
        // (C1 + C2) - A - B) / 4. The first half is (0,0) (5,10) (12.5,15) (20,15), so x is (3 x
        // 17.5 - 20) / 4 = 8.125 and y is (3 x 25 - 15) / 4 = 15. The join (20,15) lies midway
        // between the two controls, so it is implied and not stored.
        b.Curve3To(10 * u, 20 * u, 30 * u, 20 * u, 40 * u, 0);
        EXPECT_EQ(4, b.GetPointCount()); // as recorded
        // One contour of four points; bits 30 and 29 mark the controls.
        EXPECT_EQ((std::vector<int32_t>{1, 4, 0x60000000, 0, 0, scale * 532480, scale * 983040,
                                        scale * 2088960, scale * 983040, 40 * u, 0}),
                  PathWords(b));
    }
}

TEST(CFixedPathBuilder, StraightCubicsAreLines) {
    struct Case {
        const char* what;
        SInt32 x1, y1, x2, y2, x3, y3;
        SInt32 points;
    };
    // Even when the four points coincide the end point is still stored, giving two points. An
    // offset of a single 1/65536 is enough to bring back a control point.
    const Case cases[] = {
        {"controls on the chord", 3 * kOne, 0, 7 * kOne, 0, 10 * kOne, 0, 2},
        {"controls at the ends", 0, 0, 10 * kOne, 0, 10 * kOne, 0, 2},
        {"all four points equal", 0, 0, 0, 0, 0, 0, 2},
        {"a control 1/65536 off the chord", 3 * kOne, -1, 7 * kOne, 0, 10 * kOne, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFixedPathBuilder b;
        b.MoveTo(0, 0, false);
        b.Curve3To(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3);
        // w[0] is the contour count, w[1] the point count and w[2] the bit word. The pairs start
        // at w[3], so w[5] and w[6] are the second point.
        const std::vector<int32_t> w = PathWords(b);
        ASSERT_GE(w.size(), 2u);
        EXPECT_EQ(c.points, w[1]);
        if (c.points == 3) {
            // One quadratic: (3 (C1 + C2) - A - B) / 4 = (5, -0.75/65536).
            EXPECT_EQ(0x40000000, w[2]);
            EXPECT_EQ(5 * kOne, w[5]);
            // The value is in units of 1/65536 and -0.75 is no integer, so the tolerance leaves
            // room for rounding.
            EXPECT_NEAR(-0.75, w[6], 2);
        }
    }
}

TEST(CFixedPathBuilder, SizesAndBitsOfTheStoredLayout) {
    // Contours of 3 and 33 on-curve points: 4 + (4 + 4 + 24) + (4 + 8 + 264).
    CFixedPathBuilder b;
    // One bit word holds 32 points, so 33 points need a second one. The first contour fills w[1]
    // to w[8], which puts the second one's count at w[9], its bits at w[10] and w[11] and its
    // points from w[12] on.
    for (int points : {3, 33}) {
        b.MoveTo(0, 0, false);
        for (SInt32 i = 1; i < points; ++i) {
            const SInt32 x = b.GetCurrentContour()->CurrentX();
            // The first control sits on the current point and the second on the end point, so the
            // cubic is straight and is written as one on-curve point.
            b.Curve3To(x, 0, x + kOne, 0, x + kOne, 0);
        }
    }
    EXPECT_EQ(2, b.GetContourCount());
    EXPECT_EQ(312, b.GetFixedPath(nullptr));
    const std::vector<int32_t> w = PathWords(b);
    EXPECT_EQ(2, w[0]);
    EXPECT_EQ(3, w[1]);
    EXPECT_EQ(33, w[9]);
    EXPECT_EQ(0, w[10]);
    EXPECT_EQ(0, w[11]);
    EXPECT_EQ(32 * kOne, w[12 + 2 * 32]); // the last point's x

    // Started off-curve: bit 31 of the first bit word.
    CFixedPathBuilder off;
    off.MoveTo(kOne, 2 * kOne, true);
    EXPECT_EQ((std::vector<int32_t>{1, 1, int32_t(0x80000000u), kOne, 2 * kOne}), PathWords(off));

    CFixedPathBuilder empty;
    // Without contours the builder writes nothing, not even a count of zero. A path made from an
    // empty builder does report the 4 bytes of its count.
    EXPECT_EQ(0, empty.GetFixedPath(nullptr));
    EXPECT_EQ(nullptr, empty.GetCurrentContour());
}

TEST(CFixedPathBuilder, PathsAndGroupsOwnTheirData) {
    CFixedPathBuilder b;
    // Even an empty builder returns a path object, and the caller has to delete it.
    std::unique_ptr<LPath> none(b.GetLPath());
    EXPECT_EQ(0, none->GetContourCount());
    EXPECT_EQ(4, none->GetPath(nullptr));

    b.MoveTo(kOne, kOne, false);
    b.Curve3To(kOne, kOne, 3 * kOne, kOne, 3 * kOne, kOne);
    // A plain pointer, because the path goes to the group below; an owner here as well would
    // delete it twice.
    auto* path = b.GetLPath();
    EXPECT_EQ(1, path->GetPathBlock()->refCount); // the path's own reference only
    EXPECT_EQ(b.GetFixedPath(nullptr), path->GetPath(nullptr));
    b.Reset(); // the path keeps its copy
    EXPECT_EQ(1, path->GetContourCount());
    EXPECT_EQ(kPathFillWinding, path->GetFillType());
    path->SetFillType(kPathFrameOpen);
    EXPECT_EQ(kPathFrameOpen, path->GetFillType());
    EXPECT_FALSE(path->IsDisplayListValid());

    CPathGroup group;
    group.AddPath(path, 0); // the group deletes it
    group.AddPath(new LPath, 5);
    EXPECT_EQ(2, group.GetPathCount());
    EXPECT_EQ(path, group.GetPath(1));
    EXPECT_EQ(5, group.GetDepth(2));
    // Records are numbered from 1, so with two of them both 0 and 3 are out of range and give
    // null.
    EXPECT_EQ(nullptr, group.GetPath(0));
    EXPECT_EQ(nullptr, group.GetPath(3));
    EXPECT_TRUE(group.HaveBoundsChanged());
}

// Reads the points back as recorded, before cubics are converted, starting from point 1. It
// dereferences the current contour, so the builder needs a MoveTo first; the callers here use
// builders with a single contour.
std::vector<FixedPoint> Recorded(const CFixedPathBuilder& b) {
    std::vector<FixedPoint> points(size_t(b.GetCurrentContour()->GetPointCount()));
    b.GetPoints(1, SInt32(points.size()), points.data());
    return points;
}

TEST(CFixedPathBuilder, LinePointsSkipsAndRepeats) {
    enum Op { kLine, kOff, kQuad, kSkip };
    struct Step {
        Op op;
        SInt32 x, y;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        int points;
    };
    // The counts include the MoveTo point. A pending skip swallows one LineTo, unless a point
    // added in between cancels it. The quadratic adds two points and clears the skip, so the line
    // after it counts too: 1 + 2 + 1 = 4. An off-curve point equal to the current one adds nothing
    // and so leaves the skip waiting.
    const Case cases[] = {
        {"a line to the current point adds nothing", {{kLine, 0, 0}}, 1},
        {"a skipped line point", {{kSkip, 0, 0}, {kLine, 5, 5}}, 1},
        {"the skip is used up", {{kSkip, 0, 0}, {kLine, 5, 5}, {kLine, 6, 6}}, 2},
        {"a quadratic clears the skip", {{kSkip, 0, 0}, {kQuad, 1, 1}, {kLine, 5, 5}}, 4},
        {"an off-curve point at the current point keeps the skip",
         {{kSkip, 0, 0}, {kOff, 0, 0}, {kLine, 5, 5}},
         1},
        {"an off-curve point clears the skip", {{kSkip, 0, 0}, {kOff, 2, 0}, {kLine, 5, 5}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFixedPathBuilder b;
        b.MoveTo(0, 0, false);
        for (const Step& s : c.steps) {
            switch (s.op) {
            case kLine:
                b.LineTo(s.x, s.y);
                break;
            case kOff:
                b.Curve2To(s.x, s.y);
                break;
            case kQuad:
                b.CurveTo(s.x, s.y, s.x + 1, s.y); // the two-point form
                break;
            case kSkip:
                b.SkipNextLinePoint();
                break;
            }
        }
        EXPECT_EQ(c.points, b.GetPointCount());
    }
}

TEST(CFixedPathBuilder, ArcsBecomeQuadraticsEveryFortyFiveDegrees) {
    // Expected points: cos and sin of the angles (single-precision pi over
    // 205888 per unit) as 2.30, times the radius or the control radius
    // r / cos(pi/8) (r x 1162209775 in 2.30), each product rounded.
    constexpr SInt32 r = 10 * kOne;
    struct Case {
        const char* what;
        bool boxForm;
        SInt32 sweep;
        std::vector<FixedPoint> points;
        std::vector<int32_t> bits;
    };
    // Bits count down from 31 for the first point. The quarter circle has controls at points 3 and
    // 5, giving bits 29 and 27, or 0x28000000. The half circle has them at points 2, 3, 4 and 6,
    // giving 0x74000000. Its point at 90 degrees, (0, r), is missing because it is the midpoint of
    // the controls (271459, r) and (-271459, r).
    const Case cases[] = {
        {"quarter circle, box form",
         true,
         102944,
         {{0, 0}, {r, 0}, {r, 271459}, {463409, 463410}, {271459, r}, {0, r}},
         {0x28000000}},
        {"zero sweep: the start point only", true, 0, {{0, 0}, {r, 0}}, {0}},
        {"half circle to a point",
         false,
         0,
         {{r, 0}, {r, 271459}, {271459, r}, {-271459, r}, {-463410, 463409}, {-r, 271459}, {-r, 0}},
         {0x74000000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFixedPathBuilder b;
        // The box form starts at its own angle, so a line joins the current point (0, 0) to (r,
        // 0). The other form sets out from the current point and adds no start point.
        if (c.boxForm) {
            b.MoveTo(0, 0, false);
            b.ArcTo(0, c.sweep, FixedRect{-r, -r, r, r}, false);
        } else {
            b.MoveTo(r, 0, false);
            b.ArcTo(-r, 0, FixedPoint{0, 0}, false);
        }
        const std::vector<FixedPoint> points = Recorded(b);
        ASSERT_EQ(c.points.size(), points.size());
        for (size_t i = 0; i < points.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(c.points[i].x, points[i].x);
            EXPECT_EQ(c.points[i].y, points[i].y);
        }
        const std::vector<int32_t> w = PathWords(b);
        EXPECT_EQ(SInt32(points.size()), w[1]);
        // Comparing one bit word is enough, as no case here has more than 32 points.
        EXPECT_EQ(c.bits[0], w[2]);
    }

    // The circular form is the box form on the square about the centre.
    CFixedPathBuilder circle, box;
    circle.MoveTo(0, 0, false);
    circle.ArcTo(0, 102944, r, FixedPoint{0, 0}, false);
    box.MoveTo(0, 0, false);
    box.ArcTo(0, 102944, FixedRect{-r, -r, r, r}, false);
    EXPECT_EQ(PathWords(box), PathWords(circle));

    // To a point at the same angle: a line; to the current point: nothing,
    // so no full circle.
    CFixedPathBuilder same;
    same.MoveTo(r, 0, false);
    same.ArcTo(2 * r, 0, FixedPoint{0, 0}, false);
    EXPECT_EQ(2, same.GetPointCount());
    // The contour already ends at (2r, 0) after the line above, so the count stays at 2.
    same.ArcTo(2 * r, 0, FixedPoint{0, 0}, true);
    EXPECT_EQ(2, same.GetPointCount());
}

TEST(CFixedPathBuilder, WindingOfTheRecordedPoints) {
    struct Case {
        const char* what;
        std::vector<FixedPoint> points;
        int winding;
    };
    // With y pointing down, clockwise gives 1. The result is not simply the sign of the area:
    // three level points enclose nothing and still give -1, while two give 0.
    const Case cases[] = {
        {"clockwise square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 1},
        {"counter-clockwise square", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, -1},
        {"flat", {{0, 0}, {10, 0}}, 0},
        {"one point", {{0, 0}}, 0},
        {"top edge walked right to left", {{10, 0}, {0, 0}, {5, 10}}, -1},
        {"level points decided by x", {{0, 0}, {10, 0}, {20, 0}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFixedPathBuilder b;
        b.MoveTo(c.points[0].x, c.points[0].y, false);
        for (size_t i = 1; i < c.points.size(); ++i)
            b.LineTo(c.points[i].x, c.points[i].y);
        EXPECT_EQ(c.winding, b.GetWinding());
    }
}

TEST(CFixedPathBuilder, PurgeMapReplaceAndCopy) {
    CFixedPathBuilder b;
    b.MoveTo(0, 0, false);
    b.PurgeSinglePointContour(); // only the start point: removed
    EXPECT_EQ(0, b.GetContourCount());
    EXPECT_EQ(nullptr, b.GetCurrentContour());
    b.MoveTo(0, 0, false);
    b.LineTo(kOne, 0);
    b.LineTo(kOne, kOne);
    b.MoveTo(5 * kOne, 0, false);
    b.LineTo(6 * kOne, 0);
    // A third contour holding only its start point. Purging it makes the two-point contour the
    // last one, which the second purge must leave alone, so 3 + 2 = 5 points remain.
    b.MoveTo(9, 9, false);
    b.PurgeSinglePointContour();
    EXPECT_EQ(2, b.GetContourCount());
    b.PurgeSinglePointContour(); // two points: kept
    EXPECT_EQ(2, b.GetContourCount());
    EXPECT_EQ(5, b.GetPointCount());

    const SInt32 before = b.GetFixedPath(nullptr);
    MatrixRecord m;
    MatrixSetIdentity(&m);
    // The offsets are raw units, so a mapped point moves by 1/65536 in x and 2/65536 in y, and an
    // untouched one is easy to tell apart.
    MatrixTranslate(&m, 1, 2);
    b.MapPoints(2, 3, &m); // points 2 and 3 of the first contour, 1 of the second
    const std::vector<int32_t> w = PathWords(b);
    EXPECT_EQ(before, SInt32(w.size() * 4));
    EXPECT_EQ((std::vector<int32_t>{2, 3, 0, 0, 0, kOne + 1, 2, kOne + 1, kOne + 2, 2, 0,
                                    5 * kOne + 1, 2, 6 * kOne, 0}),
              w);

    b.ReplaceLast(7, 8);
    b.ReplaceFirst(3, 4);
    FixedPoint ends[2];
    // A start of -1 counts back from the end and reads the last point; positive starts count from
    // 1.
    b.GetPoints(-1, 1, &ends[1]);
    b.GetPoints(1, 1, &ends[0]);
    EXPECT_EQ((FixedPoint{3, 4}), ends[0]);
    EXPECT_EQ((FixedPoint{7, 8}), ends[1]);

    // Copies own their contours.
    CFixedPathBuilder copy(b);
    CFixedPathBuilder assigned;
    // The target gets a contour of its own first, so the comparison below also shows that
    // assignment replaces the old contents and does not append to them.
    assigned.MoveTo(1, 1, false);
    assigned = b;
    const std::vector<int32_t> original = PathWords(b);
    b.Reset();
    EXPECT_EQ(0, b.GetFixedPath(nullptr));
    EXPECT_EQ(original, PathWords(copy));
    EXPECT_EQ(original, PathWords(assigned));
    // ReplaceLast left the end at (7, 8), so this line adds a real point. Only the copy grows to 3
    // points; a contour shared with the assigned builder would grow there too.
    copy.LineTo(kOne, 5 * kOne); // the copy's current contour is its last
    EXPECT_EQ(3, copy.GetCurrentContour()->GetPointCount());
    EXPECT_EQ(2, assigned.GetCurrentContour()->GetPointCount());
}

} // namespace
