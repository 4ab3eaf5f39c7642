// Path groups: depth order, ownership of the records, the group matrix,
// bounds, copies, and recovery when memory runs out while drawing.
#include "render/paths/CPathGroup.h"
#include "render/paths/FillSources.h"

#include "PathTestSupport.h"
#include "image/PixWorld.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

using namespace zkt;
using namespace pathtest;

namespace {

// Draws groups of coloured squares into small images and reads a number back from the pixel colour
// to tell which record painted it. Records are numbered from 1 in the order they are held, while
// drawing follows a separate order sorted by depth, lowest first. The helpers build plain path
// pointers and hand them to a group, which owns them until they are forgotten. Further tests check
// that the group's matrix works on top of the paths' own and that a failed draw is tried once
// more.
constexpr TPackedColor kMax = kPackedChannelMax;
constexpr int kBits = kPackedChannelBits;

// Record i's colour: red i.
TPackedColor Tag(int i) {
    // Sets the lowest channel to its maximum and puts i in the next one up, where TagOf finds it
    // again.
    return kMax | (TPackedColor(i) << kBits);
}

// Takes x before y, while Pixel takes the row first. A black pixel yields 0, so tags start at 1
// and 0 means that nothing was drawn there.
int TagOf(const PixWorld& w, int x, int y) {
    TPackedColor c;
    const EnginePixel p = w.Pixel(y, x);
    std::memcpy(&c, &p, sizeof c);
    return int((c >> kBits) & kPackedChannelMask);
}

// The caller owns the returned path. The stored outline is a local that dies on return, so the
// path cannot depend on it afterwards.
LPath* Square(double left, double top, double size, int tag) {
    const StoredPath stored(
        {{{left, top}, {left + size, top}, {left + size, top + size}, {left, top + size}}});
    auto* path = new LPath(stored.Path());
    path->SetSolidColor(Tag(tag));
    return path;
}

BlitDevice DeviceOf(const PixWorld& w) {
    BlitDevice d;
    w.GetBlitDevice(&d);
    return d;
}

// Records 1..n, each a square over the whole 4 x 4 image in its colour.
std::unique_ptr<CPathGroup> Group(const std::vector<int>& depths) {
    auto group = std::make_unique<CPathGroup>();
    for (size_t i = 0; i < depths.size(); ++i)
        group->AddPath(Square(0, 0, 4, int(i) + 1), depths[i]);
    return group;
}

// The record each position of the drawing order draws.
std::vector<int> DrawingOrder(const CPathGroup& group) {
    std::vector<int> order;
    // Here k is a position in the drawing order, not a record number. A fresh black image for each
    // position keeps earlier squares from hiding the result.
    for (int k = 1; k <= group.GetPathCount(); ++k) {
        PixWorld w(4, 4);
        w.Fill(EnginePixel::Black);
        group.DrawOne(k, DeviceOf(w), kRenderAllLines);
        order.push_back(TagOf(w, 1, 1));
    }
    return order;
}

TEST(CPathGroup, DrawsInDepthOrder) {
    // Equal depths keep their record order. For {5, 1, 5, 0}, record 4 comes first with depth 0,
    // then record 2 with depth 1, then records 1 and 3, which share depth 5.
    struct Case {
        std::vector<int> depths;
        std::vector<int> order;
    } cases[] = {{{5, 1, 5, 0}, {4, 2, 1, 3}},
                 {{0, 0, 0}, {1, 2, 3}},
                 {{3, 2, 1}, {3, 2, 1}},
                 {{-1, 7, -1, 2}, {1, 3, 4, 2}},
                 {{9}, {1}}};
    for (const Case& c : cases) {
        const auto group = Group(c.depths);
        EXPECT_EQ(c.order, DrawingOrder(*group));
        PixWorld w(4, 4);
        w.Fill(EnginePixel::Black);
        group->Draw(DeviceOf(w), kRenderAllLines);
        EXPECT_EQ(c.order.back(), TagOf(w, 2, 2)) << "the deepest lies on top";
    }
}

TEST(CPathGroup, DrawOneOutsideTheOrderDrawsNothing) {
    const auto group = Group({2, 1});
    // With two records the valid positions are 1 and 2, so these lie just below, just above and on
    // the negative side.
    for (int position : {0, 3, -1}) {
        PixWorld w(4, 4);
        w.Fill(EnginePixel::Black);
        group->DrawOne(position, DeviceOf(w), kRenderAllLines);
        EXPECT_EQ(0, TagOf(w, 1, 1)) << position;
    }
    PixWorld w(4, 4);
    // The depths are {2, 1}, so position 1 is record 2; that is why the checks look at GetPath(2).
    group->DrawOne(1, DeviceOf(w), kRenderAllLines);
    EXPECT_EQ(nullptr, group->GetPath(2)->GetDisplayList()); // drawn, then let go
    EXPECT_FALSE(group->GetPath(2)->IsDisplayListValid());
}

TEST(CPathGroup, RecordsAreOwnedUntilForgotten) {
    auto group = Group({1, 2, 3});
    // Replacing, inserting at either end and removing by a null path.
    group->SetPath(2, Square(0, 0, 4, 9), 7);
    EXPECT_EQ(7, group->GetDepth(2));
    // Index 0 inserts at the front and an index past the end appends. The tags now run 10, 1, 9,
    // 3, 11.
    group->SetPath(0, Square(0, 0, 4, 10), 0);
    group->SetPath(99, Square(0, 0, 4, 11), 0);
    EXPECT_EQ(5, group->GetPathCount());
    EXPECT_EQ(Tag(10), group->GetPath(1)->GetColor());
    EXPECT_EQ(Tag(11), group->GetPath(5)->GetColor());
    group->SetPath(1, nullptr, 0);
    EXPECT_EQ(4, group->GetPathCount());

    // SetParts: start 0-based, removing then inserting.
    LPath* inserted[2] = {Square(0, 0, 4, 20), Square(0, 0, 4, 21)};
    const int depths[2] = {4, 5};
    // Index 1 is the second record here, so tags 9 and 3 go and 20 and 21 take their place,
    // leaving 1, 20, 21, 11.
    group->SetParts(1, 2, 2, inserted, depths);
    ASSERT_EQ(4, group->GetPathCount());
    LPath* paths[4];
    int got[4];
    // Unlike SetParts, this start counts from 1. A count of -1 takes the records through to the
    // end, so both arrays need room for four.
    group->GetParts(1, -1, paths, got);
    EXPECT_EQ(Tag(1), paths[0]->GetColor());
    EXPECT_EQ(Tag(20), paths[1]->GetColor());
    EXPECT_EQ(Tag(21), paths[2]->GetColor());
    EXPECT_EQ(Tag(11), paths[3]->GetColor());
    EXPECT_EQ((std::vector<int>{1, 4, 5, 0}), std::vector<int>(got, got + 4));
    LPath* appended[1] = {Square(0, 0, 4, 22)};
    // A start of -1 appends, and a null depth array gives the new record depth 0.
    group->SetParts(-1, 0, 1, appended, nullptr);
    EXPECT_EQ(0, group->GetDepth(5));
    EXPECT_EQ(Tag(22), group->GetPath(5)->GetColor());

    // ForgetParts hands the paths back without deleting them.
    LPath* kept[5];
    // The pointers must be fetched before the group forgets them, or nothing would be left to
    // delete them through.
    group->GetParts(1, 5, kept, nullptr);
    group->ForgetParts(1, -1);
    EXPECT_EQ(0, group->GetPathCount());
    for (LPath* p : kept) {
        EXPECT_GT(p->GetContourCount(), 0); // still alive
        delete p;
    }
    group = Group({1, 2, 3});
    group->Reset();
    EXPECT_EQ(0, group->GetPathCount());
}

TEST(CPathGroup, BoundsUnderTheGroupMatrix) {
    CPathGroup group;
    FixedRect r;
    group.GetBounds(&r);
    // An empty group returns an inside-out rectangle, largest value at left and top and smallest
    // at right and bottom, so a union with a real rectangle gives that rectangle.
    EXPECT_EQ(0x7FFFFFFF, r.left);
    EXPECT_EQ(INT32_MIN, r.right);
    group.AddPath(new LPath, 0); // no contours: not counted
    group.GetBounds(&r);
    EXPECT_EQ(0x7FFFFFFF, r.top);
    EXPECT_EQ(INT32_MIN, r.bottom);
    group.AddPath(Square(1, 2, 3, 1), 0);
    group.AddPath(Square(6, 1, 2, 2), 0);
    // The squares span x 1 to 4, y 2 to 5 and x 6 to 8, y 1 to 3, so the union is x 1 to 8, y 1 to
    // 5.
    group.GetBounds(&r);
    EXPECT_EQ(0x10000, r.left);
    EXPECT_EQ(0x10000, r.top);
    EXPECT_EQ(0x80000, r.right);
    EXPECT_EQ(0x50000, r.bottom);
    // Asking for the bounds clears the changed flag; setting the matrix below raises it again.
    EXPECT_FALSE(group.HaveBoundsChanged());
    MatrixRecord m;
    MatrixSetIdentity(&m);
    // A move by 16 pixels takes left from 1 to 17 (0x110000) and right from 8 to 24 (0x180000).
    MatrixTranslate(&m, 0x100000, 0);
    group.SetMatrix(&m);
    EXPECT_TRUE(group.HaveBoundsChanged());
    group.GetBounds(&r);
    EXPECT_EQ(0x110000, r.left);
    EXPECT_EQ(0x180000, r.right);
    // The paths keep their own matrices.
    EXPECT_EQ(0, group.GetPath(2)->GetMatrix().matrix[2][0]);
}

TEST(CPathGroup, GroupMatrixAppliesAfterThePathsOwn) {
    CPathGroup group;
    LPath* path = Square(0, 0, 2, 5);
    MatrixRecord own;
    MatrixSetIdentity(&own);
    MatrixScale(&own, 0x20000, 0x20000, 0, 0); // 0..4
    path->SetMatrix(&own);
    group.AddPath(path, 0);
    MatrixRecord move;
    MatrixSetIdentity(&move);
    // Scaling first gives 0 to 4, then the move gives x 3 to 7, y 1 to 5. The reverse order would
    // give x 6 to 10, y 2 to 6, leaving pixel (3, 1) empty and filling (7, 4).
    MatrixTranslate(&move, 0x30000, 0x10000);
    group.SetMatrix(&move);
    PixWorld w(8, 6);
    w.Fill(EnginePixel::Black);
    group.Draw(DeviceOf(w), kRenderAllLines);
    EXPECT_EQ(0, TagOf(w, 2, 2));
    EXPECT_EQ(5, TagOf(w, 3, 1));
    EXPECT_EQ(5, TagOf(w, 6, 4));
    EXPECT_EQ(0, TagOf(w, 7, 4));
    EXPECT_TRUE(MatrixEqual(&own, &path->GetMatrix()));
}

TEST(CPathGroup, CopiesOwnTheirPaths) {
    const auto source = Group({5, 1, 5, 0});
    MatrixRecord m;
    MatrixSetIdentity(&m);
    MatrixTranslate(&m, 0x10000, 0);
    source->SetMatrix(&m);
    const CPathGroup copied(*source);
    // Starts with one record, so a count of 4 afterwards shows that assignment replaced it.
    auto assigned = Group({1});
    *assigned = *source;
    for (const CPathGroup* g : {&copied, static_cast<const CPathGroup*>(assigned.get())}) {
        ASSERT_EQ(4, g->GetPathCount());
        for (int i = 1; i <= 4; ++i) {
            EXPECT_NE(source->GetPath(i), g->GetPath(i));
            EXPECT_EQ(source->GetPath(i)->GetColor(), g->GetPath(i)->GetColor());
            EXPECT_EQ(source->GetDepth(i), g->GetDepth(i));
        }
        EXPECT_TRUE(MatrixEqual(&m, &g->GetMatrix()));
    }
    MatrixSetIdentity(&m);
    source->SetMatrix(&m);
    // Emptying the source before drawing the assigned group shows that the group draws from paths
    // of its own.
    source->Reset(); // the copies keep theirs
    assigned->SetMatrix(&m);
    EXPECT_EQ((std::vector<int>{4, 2, 1, 3}), DrawingOrder(*assigned));
    *assigned = *assigned;
    // Assigning a group to itself must not drop its records before they are copied.
    EXPECT_EQ(4, assigned->GetPathCount());
}

// A bitmap that runs out of memory when drawing starts, a set number of
// times (shared by its clones).
class ScarceBitmap : public BaseBitmap {
public:
    explicit ScarceBitmap(int* failures) : fFailures(failures) { bottom = right = 1; }
    BaseBitmap* Clone() const override { return new ScarceBitmap(*this); }
    // Counts down before throwing, so the counter shows how many attempts failed.
    bool BeginDrawing() override {
        if (*fFailures > 0) {
            --*fFailures;
            throw std::bad_alloc();
        }
        return true;
    }
    // Tag 8 differs from the solid colours 1 and 2 of the squares, so reading it back shows that
    // the bitmap itself was drawn.
    TPackedColor PixelAt(SInt32, SInt32) override { return Tag(8); }

private:
    int* fFailures;
};

TEST(CPathGroup, RecoversOnceFromMemoryExhaustion) {
    for (int failures : {1, 2}) {
        CPathGroup group;
        group.AddPath(Square(0, 0, 4, 1), 0);
        LPath* scarce = Square(0, 0, 4, 2);
        auto* texture = static_cast<TFixedTexture*>(::operator new(64));
        std::memset(static_cast<void*>(texture), 0, 64);
        texture->kind = kBitmapTexture;
        texture->bitmap.flags = kBitmapTile;
        texture->bitmap.opacity = kFract1;
        MatrixSetIdentity(&texture->bitmap.matrix);
        scarce->SetTexture(texture);
        int left = failures;
        ScarceBitmap bitmap(&left);
        scarce->SetBitmap(&bitmap);
        group.AddPath(scarce, 1);
        PixWorld w(4, 4);
        w.Fill(EnginePixel::Black);
        // One failure is absorbed: the draw is tried again and succeeds. With two, the second
        // attempt fails as well and the exception reaches the caller. A third attempt would have
        // succeeded, so the throw also shows that there is only one retry.
        if (failures == 1) {
            group.Draw(DeviceOf(w), kRenderAllLines);
            EXPECT_EQ(8, TagOf(w, 1, 1));
        } else {
            EXPECT_THROW(group.Draw(DeviceOf(w), kRenderAllLines), std::bad_alloc);
        }
        EXPECT_EQ(0, left);
    }
}

} // namespace
