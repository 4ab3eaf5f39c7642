// Walking stored contours as lines and quadratics, both ways, and the small
// path utilities.
#include "render/paths/ContourWalker.h"
#include "render/paths/PathUtilities.h"
#include "render/paths/PathWalker.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace zkt;

namespace {

// 1.0 in 16.16 fixed point. Tests that use bare numbers such as 10 work in the smallest units,
// 1/65536 each.
constexpr SInt32 kOne = 0x10000;

// A point as the tests write it. In the stored form the off-curve flag moves to the bit words, so
// the points there are plain coordinate pairs.
struct Pt {
    SInt32 x, y;
    bool off;
};

// A stored path written word by word: count, then per contour its point
// count, its bit words (most significant bit first) and its points.
std::vector<SInt32> StoredPath(const std::vector<std::vector<Pt>>& contours) {
    std::vector<SInt32> words{SInt32(contours.size())};
    for (const auto& c : contours) {
        const size_t n = c.size();
        words.push_back(SInt32(n));
        // One bit for each point, rounded up to whole words: 33 points need two words, and the
        // last one sets the top bit of the second. An empty contour has no bit words and is stored
        // as its count alone.
        std::vector<UInt32> bits((n + 31) / 32, 0);
        for (size_t i = 0; i < n; ++i)
            if (c[i].off)
                bits[i / 32] |= 0x80000000u >> (i % 32);
        for (UInt32 b : bits)
            words.push_back(SInt32(b));
        for (const Pt& p : c) {
            words.push_back(p.x);
            words.push_back(p.y);
        }
    }
    return words;
}

// A view of the same words, not a copy. The vector must outlive the pointer, which for a temporary
// means the end of the full expression.
const FixedPath* AsPath(const std::vector<SInt32>& words) {
    return reinterpret_cast<const FixedPath*>(words.data());
}

// A segment copied out of the walker for comparison. For a line b is its end point and c stays
// zero.
struct Seg {
    int kind;
    FixedPoint a, b, c; // a line uses a and b
};

// Collects the segments of one contour and checks on the way that each starts where the one before
// ended. The words and the path stay in scope for as long as the walker reads them.
std::vector<Seg> Walk(const std::vector<Pt>& contour, bool closed, bool backwards,
                      const MatrixRecord* matrix = nullptr) {
    const std::vector<SInt32> words = StoredPath({contour});
    PathWalker path(AsPath(words), matrix, closed);
    // Contours are numbered from 1, and the caller owns the walker that is returned.
    std::unique_ptr<ContourWalker> walker(path.Contour(1));
    std::vector<Seg> segments;
    const FixedPoint start = walker->Begin(backwards, nullptr);
    FixedPoint at = start;
    // The limit of 100 ends the loop if a walker never reports its end, so a regression shows up
    // as a wrong count rather than a hang.
    while (!walker->AtEnd() && segments.size() < 100) {
        PathSegment s;
        const int kind = walker->Next(&s);
        EXPECT_EQ(at, s.start); // segments chain
        // A line's end point is in the control field as well as in the end field, which is set for
        // both kinds and carries the chain on.
        if (kind == kLineSegment)
            segments.push_back({kind, s.start, s.control, {}});
        else
            segments.push_back({kind, s.start, s.control, s.end});
        at = s.end;
    }
    return segments;
}

void ExpectSegments(const std::vector<Seg>& expected, const std::vector<Seg>& actual) {
    // The assertion leaves this function when the counts differ, which keeps the indexing below in
    // range.
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].kind, actual[i].kind);
        EXPECT_EQ(expected[i].a, actual[i].a);
        EXPECT_EQ(expected[i].b, actual[i].b);
        if (expected[i].kind == kQuadSegment) {
            EXPECT_EQ(expected[i].c, actual[i].c);
        }
    }
}

Seg L(SInt32 x0, SInt32 y0, SInt32 x1, SInt32 y1) {
    return {kLineSegment, {x0, y0}, {x1, y1}, {}};
}
Seg Q(SInt32 x0, SInt32 y0, SInt32 x1, SInt32 y1, SInt32 x2, SInt32 y2) {
    return {kQuadSegment, {x0, y0}, {x1, y1}, {x2, y2}};
}

// Closed contours add a line back to the start unless the last point already repeats the first or
// a curve closes them. With four off-curve points the walk starts at the midpoint of the last and
// first, (0, 10) and (0, 0), which is (0, 5). Backwards, an open triangle starts at its last point
// and a closed one at its first. A single point gives a zero-length line when closed and nothing
// when open.
TEST(ContourWalker, SegmentsForwardsAndBackwards) {
    struct Case {
        const char* what;
        std::vector<Pt> points;
        bool closed;
        std::vector<Seg> forwards, backwards;
    };
    const std::vector<Pt> triangle{{0, 0, false}, {10, 0, false}, {0, 10, false}};
    const std::vector<Pt> repeated{{0, 0, false}, {10, 0, false}, {0, 10, false}, {0, 0, false}};
    const std::vector<Pt> fourOff{{0, 0, true}, {10, 0, true}, {10, 10, true}, {0, 10, true}};
    const std::vector<Pt> arch{{0, 0, false}, {10, 10, true}, {20, 0, false}};
    const std::vector<Pt> trailing{{0, 0, false}, {10, 0, false}, {10, 10, true}};
    const std::vector<Pt> leading{{10, 10, true}, {20, 0, false}, {0, 0, false}};
    const Case cases[] = {
        {"closed triangle",
         triangle,
         true,
         {L(0, 0, 10, 0), L(10, 0, 0, 10), L(0, 10, 0, 0)},
         {L(0, 0, 0, 10), L(0, 10, 10, 0), L(10, 0, 0, 0)}},
        {"open triangle",
         triangle,
         false,
         {L(0, 0, 10, 0), L(10, 0, 0, 10)},
         {L(0, 10, 10, 0), L(10, 0, 0, 0)}},
        {"closed, first point repeated",
         repeated,
         true,
         {L(0, 0, 10, 0), L(10, 0, 0, 10), L(0, 10, 0, 0)},
         {L(0, 0, 0, 10), L(0, 10, 10, 0), L(10, 0, 0, 0)}},
        {"open, first point repeated",
         repeated,
         false,
         {L(0, 0, 10, 0), L(10, 0, 0, 10), L(0, 10, 0, 0)},
         {L(0, 0, 0, 10), L(0, 10, 10, 0), L(10, 0, 0, 0)}},
        {"four off-curve points",
         fourOff,
         true,
         {Q(0, 5, 0, 0, 5, 0), Q(5, 0, 10, 0, 10, 5), Q(10, 5, 10, 10, 5, 10),
          Q(5, 10, 0, 10, 0, 5)},
         {Q(0, 5, 0, 10, 5, 10), Q(5, 10, 10, 10, 10, 5), Q(10, 5, 10, 0, 5, 0),
          Q(5, 0, 0, 0, 0, 5)}},
        {"quadratic and closing line",
         arch,
         true,
         {Q(0, 0, 10, 10, 20, 0), L(20, 0, 0, 0)},
         {L(0, 0, 20, 0), Q(20, 0, 10, 10, 0, 0)}},
        {"open: a trailing control closes to the start",
         trailing,
         false,
         {L(0, 0, 10, 0), Q(10, 0, 10, 10, 0, 0)},
         {Q(0, 0, 10, 10, 10, 0), L(10, 0, 0, 0)}},
        {"closed: a leading control starts at the last point",
         leading,
         true,
         {Q(0, 0, 10, 10, 20, 0), L(20, 0, 0, 0)},
         {L(0, 0, 20, 0), Q(20, 0, 10, 10, 0, 0)}},
        {"one point, open", {{3, 4, false}}, false, {}, {}},
        {"one point, closed", {{3, 4, false}}, true, {L(3, 4, 3, 4)}, {L(3, 4, 3, 4)}},
        {"no points", {}, true, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            SCOPED_TRACE("forwards");
            ExpectSegments(c.forwards, Walk(c.points, c.closed, false));
        }
        {
            SCOPED_TRACE("backwards");
            ExpectSegments(c.backwards, Walk(c.points, c.closed, true));
        }
    }
}

TEST(ContourWalker, ImpliedPointsRoundHalfUpAfterMapping) {
    // Off-curve (0, 0) and (1, 0) imply (1, 0); (0, 0) and (2, 0) imply
    // (1, 0); (-1, 0) and (0, 0) imply (0, 0).
    struct Case {
        SInt32 x0, x1, implied;
    };
    const Case cases[] = {{0, 1, 1}, {0, 2, 1}, {-1, 0, 0}, {-3, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x1);
        // With both points off the curve the walk starts at the midpoint between the last and the
        // first. The fourth case has -3 / 2 = -1.5, which rounds up to -1 and not away from zero
        // to -2.
        const std::vector<Seg> s = Walk({{c.x0, 0, true}, {c.x1, 0, true}}, true, false);
        ASSERT_EQ(2u, s.size());
        EXPECT_EQ((FixedPoint{c.implied, 0}), s[0].a);
    }
    // The midpoint is taken between mapped points: scaled by 1.5, (0, 0)
    // and (1, 0) become (0, 0) and (2, 0), which imply (1, 0).
    MatrixRecord m;
    MatrixSetIdentity(&m);
    // 0x18000 is 1.5, so x = 1 maps to 1.5 and rounds to 2. Taking the midpoint before mapping
    // would give 1 first and then 2, so the expected 1 tells the two orders apart.
    m.matrix[0][0] = 0x18000;
    const std::vector<Seg> s = Walk({{0, 0, true}, {1, 0, true}}, true, false, &m);
    ASSERT_EQ(2u, s.size());
    EXPECT_EQ((FixedPoint{1, 0}), s[0].a);
    EXPECT_EQ((FixedPoint{2, 0}), s[1].b);
}

TEST(ContourWalker, PointsAndBitsThroughTheMatrix) {
    const std::vector<SInt32> words =
        StoredPath({{{kOne, 0, false}, {2 * kOne, kOne, true}, {0, 3 * kOne, false}}});
    MatrixRecord m;
    MatrixSetIdentity(&m);
    MatrixTranslate(&m, 5 * kOne, 0);
    ContourWalker walker(FindContour(AsPath(words), 1), &m, true);
    FixedPoint points[2];
    // Point numbers start at 1, so this fetches the second and third points, both already moved by
    // 5.0 in x. The array must have room for two.
    walker.GetPoints(2, 2, points);
    EXPECT_EQ((FixedPoint{7 * kOne, kOne}), points[0]);
    EXPECT_EQ((FixedPoint{5 * kOne, 3 * kOne}), points[1]);
    EXPECT_FALSE(walker.IsOffCurve(1));
    EXPECT_TRUE(walker.IsOffCurve(2));
    FixedPoint start;
    // The start point is returned and also stored through the pointer when one is given. Walk
    // passes null and uses the return value.
    EXPECT_EQ((FixedPoint{6 * kOne, 0}), walker.Begin(false, &start));
    EXPECT_EQ((FixedPoint{6 * kOne, 0}), start);
    PathSegment s;
    EXPECT_EQ(kQuadSegment, walker.Next(&s));
    // The curve ends at the third point because that one is on the curve. With another control
    // point there it would end at an implied midpoint instead.
    EXPECT_EQ((FixedPoint{5 * kOne, 3 * kOne}), s.end);
}

TEST(PathUtilities, SizesLookupCopyMappingAndBounds) {
    std::vector<Pt> long33;
    for (SInt32 i = 0; i < 33; ++i)
        long33.push_back({i, 0, i == 32});
    const std::vector<SInt32> words = StoredPath({{{1, 2, false}}, long33, {}});
    const FixedPath* path = AsPath(words);
    // In words: one for the contour count, then 1 + 1 + 2 = 4, 1 + 2 + 66 = 69, and 1 for the
    // empty contour, which makes 75 words or 300 bytes.
    EXPECT_EQ(4 + 16 + 276 + 4, FixedPathSize(path));
    // With a null destination nothing is copied and only the size in bytes comes back, so a caller
    // can allocate first, as is done for contour 2 below.
    EXPECT_EQ(16, CopyContour(path, 1, nullptr));
    EXPECT_EQ(276, CopyContour(path, 2, nullptr)); // 4 + 8 + 264
    EXPECT_EQ(4, CopyContour(path, 3, nullptr));
    std::vector<SInt32> copy(276 / 4);
    EXPECT_EQ(276, CopyContour(path, 2, reinterpret_cast<FixedContour*>(copy.data())));
    // Contour 2 starts at word 5, after the path's count and the 4 words of contour 1, and its 69
    // words include the bit words.
    EXPECT_EQ(std::vector<SInt32>(words.begin() + 5, words.begin() + 5 + 69), copy);
    EXPECT_EQ(INT32_MIN, words[7]); // the 33rd point's bit: bit 31 of the second word

    // Lookups past the count answer nothing instead of walking off.
    for (SInt32 i : {0, -1, 4, 1000})
        EXPECT_EQ(nullptr, FindContour(path, i)) << i;
    EXPECT_EQ(0, CopyContour(path, 4, nullptr));
    PathWalker walker(path, nullptr, true);
    EXPECT_EQ(3, walker.Count());
    EXPECT_EQ(nullptr, walker.Contour(4));

    std::vector<SInt32> mapped = words;
    MatrixRecord m;
    MatrixSetIdentity(&m);
    MatrixTranslate(&m, 10, 20);
    // Only coordinates may change. Word 3 is the first x, 1 + 10 = 11. The points of contour 2
    // start at word 8, so words 72 and 73 hold its 33rd point, which becomes (42, 20). Counts and
    // bit words keep their values.
    MapPathPoints(reinterpret_cast<FixedPath*>(mapped.data()), &m);
    EXPECT_EQ(11, mapped[3]);
    EXPECT_EQ(22, mapped[4]);
    EXPECT_EQ(10 + 32, mapped[8 + 64]);
    EXPECT_EQ(20, mapped[8 + 65]);
    EXPECT_EQ(0, mapped.back()); // the empty contour's count
}

// The sign comes from the turn at the vertex with the smallest y. With y growing downwards, the
// square that goes right and then down gives 1. In the case with two contours the first alone
// would give 1, but the second reaches y = 0 and gives -1. If no turn can be told, the result is
// 0.
TEST(PathUtilities, WindingAtTheTopmostPoint) {
    struct Case {
        const char* what;
        std::vector<std::vector<Pt>> contours;
        int winding;
    };
    const Case cases[] = {
        {"square (0,0) (10,0) (10,10) (0,10)",
         {{{0, 0, false}, {10, 0, false}, {10, 10, false}, {0, 10, false}}},
         1},
        {"reverse square", {{{0, 0, false}, {0, 10, false}, {10, 10, false}, {10, 0, false}}}, -1},
        {"control points count as vertices",
         {{{0, 10, false}, {5, -10, true}, {10, 10, false}}},
         1},
        {"a repeated top point is passed over",
         {{{0, 0, false}, {0, 0, false}, {10, 0, false}, {10, 10, false}, {0, 10, false}}},
         1},
        {"flat: decided by x", {{{0, 0, false}, {10, 0, false}}}, 0},
        {"the topmost contour decides",
         {{{0, 5, false}, {10, 5, false}, {10, 10, false}},
          {{0, 0, false}, {0, 20, false}, {20, 20, false}}},
         -1},
        {"all points equal", {{{3, 3, false}, {3, 3, false}}}, 0},
        {"no contours", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.winding, PathWinding(AsPath(StoredPath(c.contours))));
    }
}

// A new block starts with one reference and an empty path. Each share adds a reference and each
// release removes one. The last release frees the block, so it must not be read afterwards.
TEST(PathBlock, SharedByReferenceCount) {
    TPathBlock* block = NewPathBlock(20);
    EXPECT_EQ(20, block->byteSize);
    EXPECT_EQ(1, block->refCount);
    EXPECT_EQ(0, block->Path()->contourCount);
    SharePathBlock(block);
    EXPECT_EQ(2, block->refCount);
    ReleasePathBlock(block);
    EXPECT_EQ(1, block->refCount);
    ReleasePathBlock(block); // freed; the sanitizer build watches this
}

} // namespace
