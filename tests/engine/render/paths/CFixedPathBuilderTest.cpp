// Path builders: contours of 16.16 points written in the stored layout,
// cubics as runs of quadratic control points.
#include "render/paths/CFixedPathBuilder.h"
#include "render/paths/CPathGroup.h"
#include "render/paths/LPath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace zkt;

namespace {

constexpr SInt32 kOne = 0x10000;

std::vector<int32_t> Words(const void* data, SInt32 bytes) {
    std::vector<int32_t> words(size_t(bytes) / 4);
    std::memcpy(words.data(), data, size_t(bytes));
    return words;
}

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
        const std::vector<int32_t> w = PathWords(b);
        ASSERT_GE(w.size(), 2u);
        EXPECT_EQ(c.points, w[1]);
        if (c.points == 3) {
            // One quadratic: (3 (C1 + C2) - A - B) / 4 = (5, -0.75/65536).
            EXPECT_EQ(0x40000000, w[2]);
            EXPECT_EQ(5 * kOne, w[5]);
            EXPECT_NEAR(-0.75, w[6], 2);
        }
    }
}

TEST(CFixedPathBuilder, SizesAndBitsOfTheStoredLayout) {
    // Contours of 3 and 33 on-curve points: 4 + (4 + 4 + 24) + (4 + 8 + 264).
    CFixedPathBuilder b;
    for (int points : {3, 33}) {
        b.MoveTo(0, 0, false);
        for (SInt32 i = 1; i < points; ++i) {
            const SInt32 x = b.GetCurrentContour()->CurrentX();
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
    EXPECT_EQ(0, empty.GetFixedPath(nullptr));
    EXPECT_EQ(nullptr, empty.GetCurrentContour());
}

TEST(CFixedPathBuilder, PathsAndGroupsOwnTheirData) {
    CFixedPathBuilder b;
    std::unique_ptr<LPath> none(b.GetLPath());
    EXPECT_EQ(0, none->GetContourCount());
    EXPECT_EQ(4, none->GetPath(nullptr));

    b.MoveTo(kOne, kOne, false);
    b.Curve3To(kOne, kOne, 3 * kOne, kOne, 3 * kOne, kOne);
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
    EXPECT_EQ(nullptr, group.GetPath(0));
    EXPECT_EQ(nullptr, group.GetPath(3));
    EXPECT_TRUE(group.HaveBoundsChanged());
}

} // namespace
