// Path styles: the matrices around a path's own, pen, outset, transfer
// mode, bitmap and dashes (relative lengths), fill rules, colours at an
// opacity and textures; style lists, their edits and styled copies.
#include "render/paths/CFixedPathBuilder.h"
#include "render/paths/CPathGroup.h"
#include "render/paths/FillSources.h"
#include "render/paths/LPath.h"
#include "render/paths/PathStyle.h"
#include "render/paths/TextureUtilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace zkt;

namespace {

// Applies paint styles to small squares and reads back the matrix, pen, fill rule, colour, texture
// and dash that each path then carries. Apply changes the path it is given and takes an opacity in
// 2.30, while the style itself must stay unchanged so that it can serve further paths. A style
// list makes one styled copy of a path for each of its styles, in list order, and adds it to a
// group. Several tests change or empty the original after cloning it, to show that the copies
// stand on their own.
constexpr Fixed kOne = 0x10000;

// A closed square of the side, from the origin.
std::unique_ptr<LPath> Square(Fixed side) {
    // Only three sides are drawn, yet the shape counts as closed: the dash test relies on a side
    // of 100 measuring 400 all round.
    CFixedPathBuilder b;
    b.MoveTo(0, 0, false);
    b.LineTo(side, 0);
    b.LineTo(side, side);
    b.LineTo(0, side);
    return std::unique_ptr<LPath>(b.GetLPath());
}

MatrixRecord Translation(Fixed dx, Fixed dy) {
    MatrixRecord m;
    MatrixSetIdentity(&m);
    MatrixTranslate(&m, dx, dy);
    return m;
}

// Alpha is the lowest channel of the packed colour, so the mask alone yields its value without a
// shift.
TPackedColor Alpha(TPackedColor c) {
    return c & kPackedChannelMask;
}

TEST(PathStyle, MatricesActBeforeAndAfterThePathsOwn) {
    PaintPathStyle style(PaintPathStyle::kWinding, kWhiteColor);
    style.SetFirstMatrix(Translation(10 * kOne, 0));
    style.SetSecondMatrix(Translation(0, 5 * kOne));
    auto path = Square(kOne);
    MatrixRecord twice;
    MatrixSetIdentity(&twice);
    MatrixScale(&twice, 2 * kOne, 2 * kOne, 0, 0);
    // The path's own scale sits between the style's two matrices. If the first matrix acted after
    // it, the origin would land at x = 10 instead of 20.
    path->SetMatrix(&twice);
    style.Apply(path.get(), kFract1);
    // (x + 10) * 2, then 5 down.
    FixedPoint p[2] = {{0, 0}, {kOne, kOne}};
    MatrixMapPoints(&path->GetMatrix(), p, 2);
    EXPECT_EQ(20 * kOne, p[0].x);
    EXPECT_EQ(5 * kOne, p[0].y);
    EXPECT_EQ(22 * kOne, p[1].x);
    EXPECT_EQ(7 * kOne, p[1].y);
}

TEST(PathStyle, PenOutsetModeAndBitmapAreTheStyles) {
    PaintPathStyle style(2, kWhiteColor);
    style.SetPen(3 * kOne);
    style.SetOutset(-kOne);
    style.SetTransferMode(UBlit::kAdd);
    const TPackedColor pixels[4] = {kWhiteColor, kBlackColor, kBlackColor, kWhiteColor};
    CMemoryBitmap bitmap(0, 0, 2, 2, SInt32(2 * sizeof(TPackedColor)), pixels);
    style.SetBitmap(&bitmap);
    auto path = Square(kOne);
    // A frame type is set so that the check below can tell whether fill kind 2 left it alone;
    // kinds 0 and 1 would replace it.
    path->SetFillType(kPathFrameClosed);
    // The path's own pen of 1 must give way to the style's 3.
    path->SetPen(kOne);
    style.Apply(path.get(), kFract1);
    EXPECT_EQ(3 * kOne, path->GetPen());
    EXPECT_EQ(-kOne, path->GetOutset());
    EXPECT_EQ(UBlit::kAdd, path->GetTransferMode());
    ASSERT_TRUE(path->GetBitmap());
    // The path receives a copy of the bitmap, so its pointer must differ from the one given to the
    // style.
    EXPECT_NE(&bitmap, path->GetBitmap());
    EXPECT_EQ(kPathFrameClosed, path->GetFillType()); // fill kind 2 keeps the path's

    // Copies of the style carry their own bitmap.
    std::unique_ptr<PathStyle> copy(style.Clone());
    // Taking the bitmap away from the original first proves that the clone does not look it up
    // there.
    style.SetBitmap(nullptr);
    auto other = Square(kOne);
    copy->Apply(other.get(), kFract1);
    EXPECT_TRUE(other->GetBitmap());
    EXPECT_EQ(3 * kOne, other->GetPen());
}

TEST(PathStyle, FillKindsChooseTheRule) {
    // Kind 0 selects even-odd and kind 1 winding, and those rows start from the opposite rule so
    // that an Apply which did nothing would fail. Kinds 2 and 7 leave the path's rule as it is.
    struct Case {
        UInt8 kind;
        EPathFillType before, after;
    } cases[] = {{0, kPathFillWinding, kPathFillEvenOdd},
                 {1, kPathFillEvenOdd, kPathFillWinding},
                 {2, kPathFrameOpen, kPathFrameOpen},
                 {7, kPathFillEvenOdd, kPathFillEvenOdd}};
    for (const Case& c : cases) {
        PaintPathStyle style(c.kind, kWhiteColor);
        auto path = Square(kOne);
        path->SetFillType(c.before);
        style.Apply(path.get(), kFract1);
        EXPECT_EQ(c.after, path->GetFillType()) << int(c.kind);
    }
}

TEST(PathStyle, OpacityScalesOnlyTheColoursAlpha) {
    const TPackedColor rgb = kWhiteColor & ~TPackedColor(kPackedChannelMask);
    // The alpha of 201 at one half is 100.5 and has to become 101. The row with 0.999 catches an
    // opacity just below 1.0 being treated as full.
    struct Case {
        TPackedColor alpha;
        double opacity;
    } cases[] = {{kPackedChannelMax, 1.0},
                 {kPackedChannelMax, 0.5},
                 {201, 0.5},
                 {kPackedChannelMax, 0.25},
                 {77, 0.0},
                 {kPackedChannelMax, 0.999}};
    for (const Case& c : cases) {
        PaintPathStyle style(1, rgb | c.alpha);
        auto path = Square(kOne);
        // 1073741824 is 2 to the power 30, the value of 1.0 in 2.30, so an opacity of 0.5 is
        // passed as 536870912.
        style.Apply(path.get(), Fract(std::lround(c.opacity * 1073741824.0)));
        // The other channels must come through unscaled: the opacity goes into alpha only and is
        // not multiplied into the colour.
        EXPECT_EQ(rgb, path->GetColor() & ~TPackedColor(kPackedChannelMask));
        // Rounded to nearest, halves up.
        EXPECT_EQ(TPackedColor(std::floor(double(c.alpha) * c.opacity + 0.5)),
                  Alpha(path->GetColor()))
            << c.alpha << " at " << c.opacity;
        EXPECT_EQ(nullptr, path->GetTexture());
    }
}

TEST(PathStyle, TexturesAreClonedAtTheOpacity) {
    PaintPathStyle style(1, kWhiteColor);
    // The pointer is kept after it is handed to the style, both to compare it with the path's
    // texture and to read its opacity again later.
    auto* texture = static_cast<TFixedTexture*>(::operator new(sizeof(TFixedTexture)));
    // Clearing the whole record gives every field a defined value before the style copies it; only
    // the kind and the opacity matter to this test.
    std::memset(texture, 0, sizeof(TFixedTexture));
    texture->kind = kBitmapTexture;
    texture->bitmap.opacity = kFract1;
    style.SetTexture(texture);
    auto path = Square(kOne);
    style.Apply(path.get(), kFract1 / 4);
    ASSERT_TRUE(path->GetTexture());
    EXPECT_NE(texture, path->GetTexture());
    EXPECT_EQ(kFract1 / 4, path->GetTexture()->bitmap.opacity);
    // The reduced opacity belongs to the path's copy alone. If it were written back to the style's
    // texture, each Apply would fade it further, and the second path below would get a quarter
    // instead of 1.0.
    EXPECT_EQ(kFract1, texture->bitmap.opacity);
    std::unique_ptr<PathStyle> copy(style.Clone());
    auto other = Square(kOne);
    copy->Apply(other.get(), kFract1);
    ASSERT_TRUE(other->GetTexture());
    EXPECT_EQ(kFract1, other->GetTexture()->bitmap.opacity);
}

// A dash record of the phase and lengths.
std::vector<char> Dash(double phase, std::vector<double> lengths) {
    // A dash record varies in size with its number of lengths, so it is built in a byte buffer of
    // the computed size. The buffer owns the memory and has to outlive any pointer cast from it.
    std::vector<char> bytes(DashRecordSize(SInt32(lengths.size())));
    auto* d = reinterpret_cast<DashRecord*>(bytes.data());
    d->phase = phase;
    d->count = SInt32(lengths.size());
    for (size_t i = 0; i < lengths.size(); ++i)
        d->lengths[i] = lengths[i];
    return bytes;
}

TEST(PathStyle, NegativeDashValuesAreFractionsOfThePathsOwnLength) {
    // Negative values are multiplied by the length of the outline: -0.25 of 400 gives a phase of
    // 100, and -0.5 and -0.125 give 200 and 50. Positive values such as 10 pass through, even in a
    // record that mixes both kinds.
    struct Case {
        double phase;
        std::vector<double> lengths, phaseOut;
        std::vector<double> expected;
    } cases[] = {
        // The square's own length is 400 although it is drawn twice as large.
        {-0.25, {-0.5, 10, -0.125}, {100}, {200, 10, 50}},
        {3, {4, 5}, {3}, {4, 5}},
    };
    for (const Case& c : cases) {
        auto bytes = Dash(c.phase, c.lengths);
        PaintPathStyle style(1, kWhiteColor);
        style.SetDash(reinterpret_cast<DashRecord*>(bytes.data()));
        auto path = Square(100 * kOne);
        MatrixRecord twice;
        MatrixSetIdentity(&twice);
        MatrixScale(&twice, 2 * kOne, 2 * kOne, 0, 0);
        // Measuring with this matrix in place would give a length of 800 and a phase of 200, so it
        // shows that the untransformed outline is used.
        path->SetMatrix(&twice);
        style.Apply(path.get(), kFract1);
        const DashRecord* d = path->GetDash();
        ASSERT_TRUE(d);
        EXPECT_NEAR(c.phaseOut[0], d->phase, 1e-3);
        ASSERT_EQ(SInt32(c.expected.size()), d->count);
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(c.expected[i], d->lengths[i], 1e-3) << i;
        EXPECT_TRUE(MatrixEqual(&twice, &path->GetMatrix())); // measured, then restored
        // The style keeps its relative record.
        auto again = Square(10 * kOne);
        // This square measures 40 all round, so a quarter is 10. Had the first Apply stored its
        // resolved phase in the style, 100 would come back here.
        style.Apply(again.get(), kFract1);
        if (c.phase < 0) {
            EXPECT_NEAR(10, again->GetDash()->phase, 1e-3);
        }
    }
    // Without a dash the path keeps its own.
    auto bytes = Dash(1, {2, 3});
    auto path = Square(kOne);
    // The path is given a copy, since the original bytes belong to the local vector.
    path->SetDash(CopyDashRecord(reinterpret_cast<DashRecord*>(bytes.data())));
    PaintPathStyle plain(1, kWhiteColor);
    plain.Apply(path.get(), kFract1);
    ASSERT_TRUE(path->GetDash());
    EXPECT_EQ(2, path->GetDash()->count);
}

// The colours of the list's styles, by the styled copies they make.
std::vector<TPackedColor> Colours(const PathStyleList& list) {
    // At full opacity a styled copy keeps its style's colour unchanged, so small numbers such as
    // 1, 2, 3 can serve as labels that show which styles are in the list and in what order.
    CPathGroup group;
    const auto path = Square(kOne);
    list.AddStyledCopies(group, *path, kFract1);
    std::vector<TPackedColor> out;
    // Paths in the group are numbered from 1, unlike the styles in a list, which start at 0.
    for (int i = 1; i <= group.GetPathCount(); ++i) {
        EXPECT_EQ(0, group.GetDepth(i));
        out.push_back(group.GetPath(i)->GetColor());
    }
    return out;
}

TEST(PathStyleList, ReplaceRemovesThenInserts) {
    auto make = [](std::vector<TPackedColor> colours) {
        std::vector<PathStyle*> styles;
        for (TPackedColor c : colours)
            styles.push_back(new PaintPathStyle(1, c));
        return styles;
    };
    // A start of -1 or one past the end means the end of the list, and a remove count of -1 or one
    // too large takes everything from the start onwards. For example, start 1, remove 1, insert 7
    // turns 1, 2, 3 into 1, 7, 3, because the removal comes first and the new style fills the gap.
    struct Case {
        SInt32 start, remove;
        std::vector<TPackedColor> insert, expected;
    } cases[] = {
        {0, 0, {7}, {7, 1, 2, 3}},
        {-1, 0, {7, 8}, {1, 2, 3, 7, 8}},
        {1, 1, {7}, {1, 7, 3}},
        {1, -1, {}, {1}},
        {2, 99, {7}, {1, 2, 7}},
        {9, 5, {7}, {1, 2, 3, 7}},
        {0, 3, {}, {}},
        {3, 0, {}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        PathStyleList list;
        // An empty list adds nothing to the group, not even an unstyled copy of the path.
        EXPECT_TRUE(Colours(list).empty());
        auto first = make({1, 2, 3});
        list.Replace(0, 0, 3, first.data());
        auto inserted = make(c.insert);
        // Some rows insert nothing, so a count of 0 has to work whatever pointer comes with it.
        list.Replace(c.start, c.remove, SInt32(inserted.size()), inserted.data());
        EXPECT_EQ(c.expected, Colours(list)) << c.start << " " << c.remove;
        EXPECT_EQ(SInt32(c.expected.size()), list.GetCount());
    }
}

TEST(PathStyleList, CopiesCloneEveryStyle) {
    PathStyleList list;
    PathStyle* styles[2] = {new PaintPathStyle(1, 5), new PaintPathStyle(0, 6)};
    list.Replace(0, 0, 2, styles);
    PathStyleList copy(list);
    ASSERT_EQ(2, copy.GetCount());
    EXPECT_NE(list.GetStyle(0), copy.GetStyle(0));
    // Styles are numbered from 0, so index 2 is just past the end and yields null.
    EXPECT_EQ(nullptr, copy.GetStyle(2));
    // Empties the source list; the copy must still produce both colours, which it could not do if
    // the two shared their styles.
    list.Replace(0, -1, 0, nullptr);
    EXPECT_EQ((std::vector<TPackedColor>{5, 6}), Colours(copy));
    // The list is created first and assigned afterwards, so that the assignment operator is tested
    // and not the copy constructor again.
    PathStyleList assigned;
    assigned = copy;
    EXPECT_EQ((std::vector<TPackedColor>{5, 6}), Colours(assigned));
}

} // namespace
