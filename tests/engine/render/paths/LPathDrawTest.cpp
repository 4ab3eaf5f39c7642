// Styled paths drawn into images: coverage at either depth, transfer modes
// and fill sources through the blitters, fields, one-sided strokes, and
// the cache of the scan-converted outline.
#include "render/paths/CDisplayList.h"
#include "render/paths/FillSources.h"
#include "render/paths/LPath.h"
#include "render/paths/TextureUtilities.h"

#include "PathTestSupport.h"
#include "ScanTestSupport.h"
#include "image/PixWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

using namespace zkt;
using namespace pathtest;

namespace {

using Polygon = std::vector<PathPoint>;
constexpr TPackedColor kMax = kPackedChannelMax;
constexpr int kBits = kPackedChannelBits;

// The first channel lands in the lowest bits; with 8-bit channels Color(255, 0, 0, 255) is
// 0xFF0000FF. Nothing is masked, so an argument above kMax would spill into the next channel.
TPackedColor Color(TPackedColor a, TPackedColor r, TPackedColor g, TPackedColor b) {
    return a | (r << kBits) | (g << 2 * kBits) | (b << 3 * kBits);
}

// The bytes are copied rather than the pixel reinterpreted, which keeps to the aliasing rules; the
// assertion stops the build if the two sizes ever differ.
TPackedColor Packed(const EnginePixel& p) {
    TPackedColor c;
    static_assert(sizeof c == sizeof p, "a pixel is one packed colour");
    std::memcpy(&c, &p, sizeof c);
    return c;
}

// The stored form dies when this returns, so the tests rely on LPath holding its own copy of the
// points.
std::unique_ptr<LPath> MakePath(const std::vector<Polygon>& contours) {
    const StoredPath stored(contours);
    return std::make_unique<LPath>(stored.Path());
}

// The vertices lie on the circle and the sides cut inside it, so the area is a little below that
// of a true circle. Expected areas must therefore be taken from this same polygon, not from pi r
// squared.
Polygon Circle(double cx, double cy, double r, int n = 64) {
    Polygon p;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return p;
}

// Scales sit on the diagonal and the translation in the third row, all 16.16 except the last
// element, which is one in the kFract1 scale. With m00 = 0x20000 and tx = 0x10000, x = 8 goes to 2
// * 8 + 1 = 17.
MatrixRecord Matrix(Fixed m00, Fixed m11, Fixed tx, Fixed ty) {
    return {{{m00, 0, 0}, {0, m11, 0}, {tx, ty, kFract1}}};
}

// The device refers to the image's own pixels, so it must not be used after w is gone.
BlitDevice DeviceOf(const PixWorld& w) {
    BlitDevice d;
    w.GetBlitDevice(&d);
    return d;
}

// A device of 32-bit coverage cells, cleared.
struct MaskBuffer {
    int width, height;
    std::vector<SInt32> cells;
    BlitDevice device;
    // The device points into cells, so the vector must not be resized, and a copied MaskBuffer
    // would still draw into the cells of the one it was copied from. The size must fit SInt16.
    MaskBuffer(int w, int h) : width(w), height(h), cells(size_t(w * h), 0) {
        device.address = cells.data();
        device.rowBytes = w * 4;
        device.bottom = SInt16(h);
        device.right = SInt16(w);
    }
    // A fully covered cell reads 0x10000, a half covered one 0x8000.
    SInt32 At(int x, int y) const { return cells[size_t(y * width + x)]; }
};

// An 8-bit view of a channel of either depth.
int Eight(int v) {
    return kMax == 255 ? v : Channel16To8(UInt16(v));
}

// White over black covers each pixel by its area, in the 8-bit build and,
// through the depth conversion, in the 16-bit one alike.
TEST(LPathDraw, ShapeCoversItsAreaAtEitherDepth) {
    // Fractional centres and corners make the edges cut pixels at many different fractions. The
    // two shapes do not overlap, which is what lets their areas simply be added below.
    const Polygon circle = Circle(12.4, 10.7, 9.3);
    const Polygon triangle = {{21.3, 2.6}, {29.2, 4.1}, {24.8, 21.7}};
    const auto path = MakePath({circle, triangle});
    path->SetSolidColor(kWhiteColor);
    PixWorld w(32, 24);
    w.Fill(EnginePixel::Black);
    path->Draw(DeviceOf(w), kRenderAllLines);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) {
            // Taking the absolute value per contour makes the sum independent of the direction in
            // which either one runs.
            const double area =
                std::fabs(CellArea(circle, x, y)) + std::fabs(CellArea(triangle, x, y));
            const EnginePixel p = w.Pixel(y, x);
            EXPECT_EQ(kMax, TPackedColor(p.alpha));
            // White over black turns the covered area directly into the channel value, so half a
            // pixel should read about 127. The margin of 2 steps in 255 absorbs rounding in
            // coverage and blending.
            EXPECT_NEAR(area * 255, Eight(p.red), 2.0) << x << ", " << y;
            EXPECT_EQ(p.red, p.green);
            EXPECT_EQ(p.red, p.blue);
        }
}

// Whole pixels, half pixels and untouched ones, through each mode with
// its op colour.
TEST(LPathDraw, TransferModesReachThePixels) {
    // The channels differ from one another and neither alpha is full, so swapped channels or an
    // ignored alpha would change the result.
    const TPackedColor background = Color(kMax / 2, kMax / 3, kMax / 5, kMax);
    const TPackedColor colour = Color(kMax * 3 / 4, kMax, kMax / 2, kMax / 7);
    for (int mode : {0, 1, 4, 6, 7, 10}) {
        SCOPED_TRACE(mode);
        // The first rectangle fills columns 2 to 5 entirely; the second, from 8 to 8.5, covers
        // half of column 8. Both span rows 1 to 3.
        const auto path =
            MakePath({{{2, 1}, {6, 1}, {6, 4}, {2, 4}}, {{8, 1}, {8.5, 1}, {8.5, 4}, {8, 4}}});
        path->SetSolidColor(colour);
        path->SetTransferMode(UBlit::ETransferMode(mode));
        // With the op colour equal to the background, the last two arguments of the transfer call
        // below are the same value.
        path->SetOpColor(background);
        PixWorld w(12, 6);
        EnginePixel bg;
        // The pixel is trivially copyable; only its default constructor is its own.
        static_assert(std::is_trivially_copyable_v<EnginePixel>);
        std::memcpy(static_cast<void*>(&bg), &background, sizeof bg);
        w.Fill(bg);
        path->Draw(DeviceOf(w), kRenderAllLines);
        // The expected pixel comes from the mode's own procedure, so the test checks that Draw
        // picks that procedure and feeds it the right coverage and colours, not the arithmetic of
        // the mode.
        const UBlit::TransferProc transfer = GetTransferProc(UBlit::ETransferMode(mode));
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 12; ++x) {
                const bool inside = y >= 1 && y < 4;
                const SInt32 coverage = !inside             ? 0
                                        : (x >= 2 && x < 6) ? 0x10000
                                        : x == 8            ? 0x8000
                                                            : 0;
                // Uncovered pixels must keep their exact bits, so they are compared with the
                // background itself and not with a transfer at zero coverage.
                const TPackedColor want =
                    coverage ? transfer(coverage, colour, background, background) : background;
                EXPECT_EQ(want, Packed(w.Pixel(y, x))) << x << ", " << y;
            }
    }
}

// A texture record of kind with the stops after its count; owned by the
// path it is given to.
template <class Record>
TFixedTexture* MakeTexture(UInt8 kind, const Record& record,
                           std::vector<TGradientStop> stops = {}) {
    // The block comes from plain operator new because the path frees it later. Its 512 bytes must
    // hold the 4 bytes before the record, the record itself, the stop count and the stops.
    auto* t = static_cast<TFixedTexture*>(::operator new(512));
    // Clearing gives a definite value to the bytes that nothing below writes.
    std::memset(static_cast<void*>(t), 0, 512);
    t->kind = kind;
    std::memcpy(reinterpret_cast<char*>(t) + 4, &record, sizeof record);
    // For a kind without a stop count the pointer is null, and stops passed in are ignored; the
    // bitmap textures are made this way without any.
    if (SInt32* count = TextureStopCount(t)) {
        *count = SInt32(stops.size());
        std::memcpy(TextureStops(t), stops.data(), stops.size() * sizeof(TGradientStop));
    }
    return t;
}

// The stops leave gaps between their ranges, such as 0x10000000 to 0x20000000, so colours between
// stops are exercised too. All have full alpha, so a fully covered pixel shows the source's colour
// with nothing of the background in it.
const std::vector<TGradientStop> kStops = {{0, 0x10000000, Color(kMax, 0, 0, kMax)},
                                           {0x20000000, 0x30000000, Color(kMax, kMax, 0, 0)},
                                           {kFract1, kFract1, Color(kMax, kMax, kMax, kMax)}};

// A bitmap of sixteen different colours that counts unfinished drawings. The counter belongs to
// the test and is reached through a pointer, so drawing on a clone is counted in the same place as
// drawing on the bitmap it came from.
class FourByFour : public BaseBitmap {
public:
    TPackedColor pixels[16];
    bool drawable = true;
    int* drawings;
    explicit FourByFour(int* counter) : drawings(counter) {
        bottom = right = 4;
        // Red rises and blue falls with the index: pixel 0 is pure blue, pixel 15 pure red, so a
        // sample taken from the wrong place shows.
        for (int i = 0; i < 16; ++i)
            pixels[i] =
                Color(kMax, TPackedColor(i * kMax / 15), 0, kMax - TPackedColor(i * kMax / 15));
    }
    BaseBitmap* Clone() const override { return new FourByFour(*this); }
    // A refused begin is counted as well. A matched begin and end leave 0, while a refusal that is
    // correctly not followed by an end leaves 1.
    bool BeginDrawing() override {
        ++*drawings;
        return drawable;
    }
    void EndDrawing() override { --*drawings; }
    // Outside the 4 x 4 square the colour is 0, with zero alpha, rather than a read beyond the
    // array.
    TPackedColor PixelAt(SInt32 x, SInt32 y) override {
        return x >= 0 && x < 4 && y >= 0 && y < 4 ? pixels[y * 4 + x] : 0;
    }
};

// A full frame of opaque colours: every pixel is the fill source's colour
// at its top-left corner, through the path's matrix.
TEST(LPathDraw, FillSourcesColourEachPixelAtItsCorner) {
    using Make = std::function<CFillSource*(const LPath&, BaseBitmap*)>;
    TLinearGradient linear{};
    linear.originX = 0x20000;
    linear.length = 0x100000;
    linear.angle = 0x8000;
    MatrixSetIdentity(&linear.matrix);
    TRadialGradient radial{};
    radial.centerX = 0x80000;
    radial.centerY = 0x60000;
    radial.radius = 0x90000;
    MatrixSetIdentity(&radial.matrix);
    TConicalGradient conical{0x80000, 0x60000, 0x10000, 0};
    TCenterGradient centre{0x40000, 0x40000, 0};
    TPenGradient pen{0};
    TBevelGradient bevel{0x20000, 0, 0};
    TBitmapTexture bitmap{kBitmapTile, kFract1, Matrix(0x30000, 0x20000, 0, 0)};
    // A case pairs a texture with a function that builds its fill source straight from the path's
    // record and matrix. Comparing the two checks that Draw chooses the source by kind and samples
    // it at the right point; the gradient arithmetic itself is not under test.
    struct Case {
        const char* what;
        TFixedTexture* texture;
        Make expected;
    } cases[] = {
        {"linear", MakeTexture(kLinearTexture, linear, kStops),
         [](const LPath& p, BaseBitmap*) {
             return new CLinearGradientSource(p.GetTexture()->linear, p.GetMatrix());
         }},
        {"radial", MakeTexture(kRadialTexture, radial, kStops),
         [](const LPath& p, BaseBitmap*) {
             return new CRadialGradientSource(p.GetTexture()->radial, p.GetMatrix());
         }},
        {"conical", MakeTexture(kConicalTexture, conical, kStops),
         [](const LPath& p, BaseBitmap*) {
             return new CConicalGradientSource(p.GetTexture()->conical, p.GetMatrix());
         }},
        {"centre", MakeTexture(kCenterTexture, centre, kStops),
         [](const LPath& p, BaseBitmap*) {
             return new CCenterGradientSource(p.GetTexture()->center, p.GetMatrix(), p);
         }},
        {"pen distance", MakeTexture(kPenTexture, pen, kStops),
         [](const LPath& p, BaseBitmap*) {
             return new CPenGradientSource(p.GetTexture()->pen, p.GetMatrix(), p, p.GetPen());
         }},
        {"bevel", MakeTexture(kBevelTexture, bevel, kStops),
         [](const LPath& p, BaseBitmap*) {
             return new CBevelSource(p.GetTexture()->bevel, p.GetMatrix(), p);
         }},
        {"bitmap", MakeTexture(kBitmapTexture, bitmap),
         [](const LPath& p, BaseBitmap* b) {
             return new CBitmapSource(p.GetTexture()->bitmap, b, p.GetMatrix());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = MakePath({{{0, 0}, {8, 0}, {8, 6}, {0, 6}}});
        const MatrixRecord m = Matrix(0x20000, 0x20000, 0x10000, 0x8000);
        path->SetMatrix(&m); // the frame 16 x 12 from (1, 0.5)
        // The path owns the texture from here on. The kind is still read through c.texture below,
        // so the path must keep this very block and not a copy.
        path->SetTexture(c.texture);
        int drawings = 0;
        FourByFour bits(&drawings);
        if (c.texture->kind == kBitmapTexture)
            path->SetBitmap(&bits);
        PixWorld w(20, 14);
        w.Fill(EnginePixel::Black);
        path->Draw(DeviceOf(w), kRenderAllLines);
        // A bitmap must have been ended as often as it was begun; the gradients never touch the
        // counter.
        EXPECT_EQ(0, drawings);
        // The clone is declared before the source that samples it, so it is destroyed after it.
        const std::unique_ptr<BaseBitmap> clone(path->GetBitmap() ? path->GetBitmap()->Clone()
                                                                  : nullptr);
        const std::unique_ptr<CFillSource> source(c.expected(*path, clone.get()));
        // The frame spans y 0.5 to 12.5, so rows 0 and 12 are half covered and would mix in black.
        // The loop stays within rows 1 to 11 and columns 2 to 16, which are wholly inside.
        for (int y = 1; y < 12; ++y)
            for (int x = 2; x < 17; ++x)
                EXPECT_EQ(source->ColorAt(x * 65536, y * 65536), Packed(w.Pixel(y, x)))
                    << x << ", " << y;
    }
}

// A bitmap that cannot be drawn now leaves the path in its solid colour;
// one that can is drawn between its begin and end.
TEST(LPathDraw, BitmapThatCannotDrawFallsBackToTheColour) {
    int drawings = 0;
    FourByFour bits(&drawings);
    // Set before SetBitmap, so that a clone taken there refuses to draw as well.
    bits.drawable = false;
    const auto path = MakePath({{{0, 0}, {4, 0}, {4, 4}, {0, 4}}});
    TBitmapTexture record{0, kFract1, Matrix(0x10000, 0x10000, 0, 0)};
    path->SetTexture(MakeTexture(kBitmapTexture, record));
    path->SetBitmap(&bits);
    path->SetSolidColor(Color(kMax, 0, kMax, 0)); // frees the texture
    EXPECT_EQ(nullptr, path->GetTexture());
    // The colour call freed the first record, so a new one is needed; the path now has a texture,
    // a bitmap and the solid colour to fall back to.
    path->SetTexture(MakeTexture(kBitmapTexture, record));
    PixWorld w(4, 4);
    path->Draw(DeviceOf(w), kRenderAllLines);
    EXPECT_EQ(1, drawings); // begun, refused, never ended
    // The colour is opaque and the pixel wholly covered, so the image needs no fill beforehand.
    EXPECT_EQ(Color(kMax, 0, kMax, 0), Packed(w.Pixel(2, 2)));
}

TEST(LPathDraw, FieldsDrawAlternateLines) {
    for (ERenderField field : {kRenderAllLines, kRenderEvenLines, kRenderOddLines}) {
        const auto path = MakePath({{{1, 1}, {7, 1}, {7, 9}, {1, 9}}});
        path->SetSolidColor(kWhiteColor);
        PixWorld w(8, 10);
        w.Fill(EnginePixel::Black);
        path->Draw(DeviceOf(w), field);
        for (int y = 1; y < 9; ++y) {
            // The parity of the row is compared with whether the field is the odd one. For the
            // even field the right side is 0, so row 2 is drawn and row 3 is not. Column 3 lies
            // well inside the rectangle, so a drawn row shows full white.
            const bool drawn = field == kRenderAllLines || (y & 1) == (field == kRenderOddLines);
            EXPECT_EQ(drawn ? kWhiteColor : kBlackColor, Packed(w.Pixel(y, 3)))
                << int(field) << " " << y;
        }
    }
}

// A closed frame 4 wide around the square 4..14: centred it covers 2..6 on
// each side, outside 0..4, inside 4..8.
TEST(LPathDraw, OneSidedStrokesKeepTheirSide) {
    struct Case {
        UInt8 strokeType;
        SInt32 at[5]; // columns 1, 3, 5, 7, 9 of line 9
    } cases[] = {{kStrokeCentred, {0, 0x10000, 0x10000, 0, 0}},
                 {kStrokeOutside, {0x10000, 0x10000, 0, 0, 0}},
                 {kStrokeInside, {0, 0, 0x10000, 0x10000, 0}}};
    for (const Case& c : cases) {
        const auto path = MakePath({{{4, 4}, {14, 4}, {14, 14}, {4, 14}}});
        path->SetFillType(kPathFrameClosed);
        path->SetPen(0x40000);
        path->SetStrokeType(c.strokeType);
        path->SetJoinType(kMiterJoin);
        MaskBuffer mask(18, 18);
        path->Mask(mask.device, kRenderAllLines);
        // Possible stroke edges on the left side lie at x = 0, 2, 4, 6 and 8, and each sampled
        // column stands for one of the two-wide bands between or beyond them, so a cell is either
        // full or empty. Row 9 is far from the corners, and the right side begins at 10 at the
        // earliest.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(c.at[i], mask.At(1 + 2 * i, 9))
                << int(c.strokeType) << " column " << 1 + 2 * i;
    }
}

// Without a pen a frame is scan-converted from the path itself with its
// frame type and drawn as an aliased outline.
TEST(LPathDraw, FrameWithoutPenIsAHairline) {
    // The corners lie on pixel centres, so the outline runs through the middle of columns 1 and 6
    // and of rows 1 and 4. An antialiased line could give partial values there; the aliased one
    // must give full cells.
    const auto path = MakePath({{{1.5, 1.5}, {6.5, 1.5}, {6.5, 4.5}, {1.5, 4.5}}});
    path->SetFillType(kPathFrameClosed);
    path->SetPen(0);
    MaskBuffer mask(8, 6);
    path->Mask(mask.device, kRenderAllLines);
    // Mask has built the display list and left it cached on the path. The assertion stops the test
    // before a null list is dereferenced.
    ASSERT_NE(nullptr, path->GetDisplayList());
    EXPECT_EQ(kPathFrameClosed, path->GetDisplayList()->FillType());
    EXPECT_EQ(0x10000, mask.At(1, 2));
    EXPECT_EQ(0x10000, mask.At(6, 3));
    EXPECT_EQ(0, mask.At(3, 3)); // not filled
}

TEST(LPathDraw, OutsetWinsOverTheDash) {
    const auto plain = MakePath({{{4, 4}, {14, 4}, {14, 14}, {4, 14}}});
    // The outset moves every side by its full amount: 4 - 2 = 2 on the left and 14 + 2 = 16, or
    // 0x100000, on the right.
    plain->SetOutset(0x20000);
    const auto dashed = MakePath({{{4, 4}, {14, 4}, {14, 14}, {4, 14}}});
    dashed->SetOutset(0x20000);
    // The lengths follow the record's header, so the block is sized for its count of 2 and
    // allocated raw. SetDash hands it over to the path.
    auto* dash = static_cast<DashRecord*>(::operator new(DashRecordSize(2)));
    dash->phase = 0;
    dash->count = 2;
    dash->lengths[0] = 1;
    dash->lengths[1] = 3;
    dashed->SetDash(dash);
    FixedRect a, b;
    plain->GetBounds(&a);
    dashed->GetBounds(&b);
    EXPECT_EQ(0x20000, a.left);
    EXPECT_EQ(0x100000, a.right);
    EXPECT_EQ(std::make_tuple(a.left, a.top, a.right, a.bottom),
              std::make_tuple(b.left, b.top, b.right, b.bottom));
}

// The cached outline moves with the translation and is rebuilt for any
// other change of the matrix. Another path sharing the block changes its
// points, which only a rebuild sees.
TEST(LPathCache, MovedForTranslationRebuiltOtherwise) {
    const auto path = MakePath({{{0, 0}, {4, 0}, {4, 2}, {0, 2}}});
    LPath sharer(path->GetPathBlock());
    FixedRect r;
    path->GetBounds(&r);
    // Kept only to compare identity: the same pointer after SetMatrix means the outline was moved,
    // not built again.
    const CDisplayList* list = path->GetDisplayList();
    const MatrixRecord twice = Matrix(0x20000, 0x20000, 0, 0);
    // This rewrites the shared block in place without telling path, whose cached outline still
    // comes from the old points.
    sharer.MapPoints(&twice); // the shared points are now 0..8 x 0..4
    MatrixRecord m = Matrix(0x10000, 0x10000, 0x30000, 0);
    path->SetMatrix(&m);
    path->GetBounds(&r);
    EXPECT_EQ(list, path->GetDisplayList());
    EXPECT_EQ(0x30000, r.left);
    EXPECT_EQ(0x70000, r.right); // still the old points, moved
    // A scale of 1.5 rules out a mere move. The new right edge is 8 * 1.5 + 3 = 15, whereas the
    // old points would give 4 * 1.5 + 3 = 9.
    m.matrix[0][0] = 0x18000;
    path->SetMatrix(&m);
    path->GetBounds(&r);
    EXPECT_EQ(0x30000 + 0xC0000, r.right); // rebuilt from the new points
    // The first purge has an outline to drop and says so; the second finds none.
    EXPECT_TRUE(path->Purge());
    EXPECT_FALSE(path->Purge());
    EXPECT_FALSE(path->IsDisplayListValid());
}

TEST(LPathStyle, SettersInvalidateWhatChangesTheOutline) {
    struct Case {
        const char* what;
        EPathFillType type;
        // The join is part of the case because the miter limit matters only to a frame with miter
        // joins; the cases below vary one condition at a time.
        UInt8 join;
        std::function<void(LPath&)> change;
        bool invalidates;
    } cases[] = {
        {"fill type", kPathFillWinding, kBevelJoin,
         [](LPath& p) { p.SetFillType(kPathFillEvenOdd); }, true},
        {"same fill type", kPathFillWinding, kBevelJoin,
         [](LPath& p) { p.SetFillType(kPathFillWinding); }, false},
        {"outset", kPathFillWinding, kBevelJoin, [](LPath& p) { p.SetOutset(5); }, true},
        {"pen of a fill", kPathFillWinding, kBevelJoin, [](LPath& p) { p.SetPen(0x30000); }, false},
        {"pen of a frame", kPathFrameOpen, kBevelJoin, [](LPath& p) { p.SetPen(0x30000); }, true},
        {"cap of a frame", kPathFrameClosed, kBevelJoin, [](LPath& p) { p.SetCapType(kRoundCap); },
         true},
        {"cap of a fill", kPathFillEvenOdd, kBevelJoin, [](LPath& p) { p.SetCapType(kRoundCap); },
         false},
        {"join of a frame", kPathFrameClosed, kBevelJoin,
         [](LPath& p) { p.SetJoinType(kRoundJoin); }, true},
        {"stroke type of a frame", kPathFrameClosed, kBevelJoin,
         [](LPath& p) { p.SetStrokeType(kStrokeInside); }, true},
        {"miter limit, bevel join", kPathFrameClosed, kBevelJoin,
         [](LPath& p) { p.SetMiterLimit(0x20000); }, false},
        {"miter limit, miter join", kPathFrameClosed, kMiterJoin,
         [](LPath& p) { p.SetMiterLimit(0x20000); }, true},
        {"miter limit of a fill", kPathFillWinding, kMiterJoin,
         [](LPath& p) { p.SetMiterLimit(0x20000); }, false},
        {"pen angle", kPathFillWinding, kBevelJoin, [](LPath& p) { p.SetPenAngle(0x20000); }, true},
        {"colour", kPathFrameClosed, kBevelJoin, [](LPath& p) { p.SetSolidColor(kWhiteColor); },
         false},
        {"op colour and mode", kPathFrameClosed, kBevelJoin,
         [](LPath& p) {
             // Colours and transfer modes act when pixels are written, so the outline stays
             // usable.
             p.SetOpColor(1);
             p.SetTransferMode(UBlit::kScreen);
         },
         false},
        {"matrix", kPathFrameClosed, kBevelJoin,
         [](LPath& p) {
             // Setting a matrix leaves the list marked valid even when the scale changes. The
             // decision to move or rebuild it falls at the next use, as the cache test above shows
             // with GetBounds.
             const MatrixRecord m = Matrix(0x20000, 0x10000, 0, 0);
             p.SetMatrix(&m);
         },
         false},
        {"dash", kPathFrameOpen, kBevelJoin,
         [](LPath& p) {
             p.SetDash(CopyDashRecord(nullptr));
             p.SetDash(static_cast<DashRecord*>(::operator new(DashRecordSize(0))));
         },
         true},
        {"path", kPathFillWinding, kBevelJoin, [](LPath& p) { p.SetPath(nullptr); }, true},
    };
    for (const Case& c : cases) {
        const auto path = MakePath({{{0, 0}, {4, 0}, {4, 2}, {0, 2}}});
        path->SetFillType(c.type);
        path->SetJoinType(c.join);
        FixedRect r;
        // Asking for the bounds builds the outline. Without this step the list would not be valid
        // to begin with, and the cases that expect invalidation would prove nothing.
        path->GetBounds(&r);
        ASSERT_TRUE(path->IsDisplayListValid()) << c.what;
        c.change(*path);
        EXPECT_EQ(!c.invalidates, path->IsDisplayListValid()) << c.what;
    }
}

TEST(LPathStyle, DefaultsAndCopies) {
    LPath path;
    EXPECT_EQ(kPathFillWinding, path.GetFillType());
    EXPECT_EQ(0x10000, path.GetPen());
    EXPECT_EQ(kBevelJoin, path.GetJoinType());
    EXPECT_EQ(kButtCap, path.GetCapType());
    EXPECT_EQ(kDefaultMiterLimit, path.GetMiterLimit());
    EXPECT_EQ(0, path.GetContourCount());
    // With a null destination GetPath only reports the size; an empty path is just its 4-byte
    // contour count.
    EXPECT_EQ(4, path.GetPath(nullptr));
    FixedRect r;
    path.GetBounds(&r);
    // The left edge of empty bounds is the largest SInt32, so taking the minimum with a real left
    // edge yields the real one.
    EXPECT_EQ(0x7FFFFFFF, r.left);

    const auto original = MakePath({{{0, 0}, {4, 0}, {4, 2}, {0, 2}}});
    original->SetFillType(kPathFrameClosed);
    original->SetPen(0x30000);
    original->SetSolidColor(Color(kMax, 1, 2, 3));
    original->SetOpColor(7);
    original->SetTransferMode(UBlit::kDifference);
    TLinearGradient linear{};
    original->SetTexture(MakeTexture(kLinearTexture, linear, kStops));
    auto* dash = static_cast<DashRecord*>(::operator new(DashRecordSize(1)));
    dash->phase = 1;
    dash->count = 1;
    dash->lengths[0] = 2;
    original->SetDash(dash);
    int drawings = 0;
    FourByFour bits(&drawings);
    original->SetBitmap(&bits);
    // Fills the original's outline cache, so that the null display list expected of a copy shows
    // that the cache is not carried over.
    original->GetBounds(&r);
    // A copy must own its texture, dash and bitmap, hence equal contents at different addresses,
    // since either path may free or replace its own. The points alone are shared, through the same
    // path block.
    auto check = [&](const LPath& copy) {
        EXPECT_EQ(kPathFrameClosed, copy.GetFillType());
        EXPECT_EQ(0x30000, copy.GetPen());
        EXPECT_EQ(Color(kMax, 1, 2, 3), copy.GetColor());
        EXPECT_EQ(TPackedColor(7), copy.GetOpColor());
        EXPECT_EQ(UBlit::kDifference, copy.GetTransferMode());
        ASSERT_NE(nullptr, copy.GetTexture());
        EXPECT_NE(original->GetTexture(), copy.GetTexture());
        EXPECT_EQ(0, std::memcmp(original->GetTexture(), copy.GetTexture(),
                                 TextureSize(copy.GetTexture())));
        ASSERT_NE(nullptr, copy.GetDash());
        EXPECT_NE(original->GetDash(), copy.GetDash());
        EXPECT_EQ(2.0, copy.GetDash()->lengths[0]);
        EXPECT_NE(nullptr, copy.GetBitmap());
        EXPECT_NE(original->GetBitmap(), copy.GetBitmap());
        EXPECT_EQ(original->GetPathBlock(), copy.GetPathBlock());
        EXPECT_EQ(nullptr, copy.GetDisplayList());
    };
    const LPath copied(*original);
    check(copied);
    LPath assigned;
    assigned = *original;
    check(assigned);
    // The three holders are original, copied and assigned; the textures and dashes do not enter
    // into it.
    EXPECT_EQ(3, original->GetPathBlock()->refCount);
    assigned = assigned; // nothing
    // Checked again because an assignment that released its own texture or dash before copying
    // would be left with nothing to copy from.
    check(assigned);
}

TEST(LPathData, SetPathReusesOrReplacesTheBlock) {
    const StoredPath other({{{1, 1}, {5, 1}, {5, 3}, {1, 3}}});
    const auto path = MakePath({{{0, 0}, {4, 0}, {4, 2}, {0, 2}}});
    TPathBlock* block = path->GetPathBlock();
    // Both paths are one contour of four points, so the new data fits the old block exactly.
    path->SetPath(other.Path()); // same size, unshared: overwritten in place
    EXPECT_EQ(block, path->GetPathBlock());
    EXPECT_EQ(0x10000, ReadPath(path->GetPathData())[0][0].x);
    {
        // The second holder makes overwriting in place wrong: it would change the sharer's points
        // too. Below, the sharer must still start at x = 1 while path starts at 2.
        LPath sharer(block);
        const StoredPath third({{{2, 2}, {6, 2}, {6, 4}, {2, 4}}});
        path->SetPath(third.Path()); // shared: a new block
        EXPECT_NE(block, path->GetPathBlock());
        EXPECT_EQ(0x10000, ReadPath(sharer.GetPathData())[0][0].x);
        EXPECT_EQ(0x20000, ReadPath(path->GetPathData())[0][0].x);
    }
    // Contours are numbered from 1, so with one contour both 0 and 2 are out of range and yield a
    // size of 0.
    EXPECT_EQ(0, path->GetContour(0, nullptr));
    EXPECT_EQ(0, path->GetContour(2, nullptr));
    // A point count of 4 bytes, one word of flags and four points of 8 bytes make 40.
    EXPECT_EQ(4 + 4 + 4 * 8, path->GetContour(1, nullptr));
    path->SetPath(nullptr);
    EXPECT_EQ(0, path->GetContourCount());
}

// Drawn band by band, each band writing only its rows, a path leaves every
// pixel as one whole draw does, and nothing outside the band's rows.
TEST(LPathDraw, BandsOfRowsWriteTheWholeDrawsPixels) {
    TPenGradient pen{0};
    for (bool textured : {false, true}) {
        SCOPED_TRACE(textured ? "pen gradient" : "solid");
        auto path =
            MakePath({Circle(15.3, 13.6, 10.2, 24), {{3.2, 20.5}, {28.4, 1.7}, {26.1, 25.3}}});
        path->SetFillType(kPathFrameClosed);
        path->SetPen(0x28000);
        // Half alpha makes repeated drawing visible: a row written by two bands would be blended
        // twice and differ from the whole draw.
        path->SetSolidColor(Color(kMax / 2, kMax, kMax / 3, 0));
        if (textured)
            path->SetTexture(MakeTexture(kPenTexture, pen, kStops));
        PixWorld whole(32, 28), banded(32, 28), one(32, 28);
        for (PixWorld* w : {&whole, &banded, &one})
            w->Fill(EnginePixel(200, 10, 90, 160));
        path->Draw(DeviceOf(whole), kRenderAllLines);
        // The end row is exclusive, so neighbouring bands meet without overlap. The last band is
        // 25 to 30 in an image of 28 rows, which also tests that rows past the bottom are cut off.
        for (SInt32 first = 0; first < 28; first += 5)
            path->Draw(DeviceOf(banded), kRenderAllLines, BlitRows{first, first + 5});
        path->Draw(DeviceOf(one), kRenderAllLines, BlitRows{9, 14});
        for (int y = 0; y < 28; ++y)
            for (int x = 0; x < 32; ++x) {
                EXPECT_EQ(Packed(whole.Pixel(y, x)), Packed(banded.Pixel(y, x))) << x << ", " << y;
                // Only rows 9 to 13 may change in the single band; everywhere else the fill colour
                // must survive bit for bit.
                const EnginePixel expected =
                    y >= 9 && y < 14 ? whole.Pixel(y, x) : EnginePixel(200, 10, 90, 160);
                EXPECT_EQ(Packed(expected), Packed(one.Pixel(y, x))) << x << ", " << y;
            }
    }
}

} // namespace
