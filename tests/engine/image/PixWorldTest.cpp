/*
 * Exercises PixWorld, a pixel buffer that either owns its memory or lies over the caller's memory
 * or an image. Rows are addressed from the top of the picture in every test, whichever way the
 * memory runs, so pointer checks compare addresses while colour checks go through small array
 * helpers that compare all four channels at once. Copies and assignments share one pixel buffer
 * but have separate options, the use-alpha flag and the solid colour, and much of the code pins
 * down which operations carry those options along. The rest covers empty worlds, resizing,
 * one-based clamped reads and reference counts.
 */
#include "image/PixWorld.h"

#include "platform/XIImageNative.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace zkt;

namespace {

using Argb = std::array<int, 4>;
// Alpha comes first, as in the EnginePixel constructor, so expected values read in the same order
// as the pixels written.
Argb Channels(const EnginePixel& p) {
    return {p.alpha, p.red, p.green, p.blue};
}
using Edges = std::array<int, 4>;
// The order is top, left, bottom, right: a world 100 wide and 50 high has the box {0, 0, 50, 100}.
Edges TLBR(const ShortRect& r) {
    return {r.top, r.left, r.bottom, r.right};
}

// Row steps are counted in bytes, so addresses are compared as char pointers. EXPECT_EQ compares
// such pointers by address, not as strings.
char* Bytes(const void* p) {
    return static_cast<char*>(const_cast<void*>(p));
}

TEST(PixWorld, NewImage) {
    PixWorld world(100, 50);
    EXPECT_TRUE(world.Valid());
    EXPECT_FALSE(!world);
    EXPECT_TRUE(bool(UInt8(world)));
    EXPECT_EQ(50, world.Height());
    EXPECT_EQ(100, world.Width());
    EXPECT_TRUE(world.IsBottomUp());
    for (SInt32 row = 0; row < 50; ++row)
        for (SInt32 col = 0; col < 100; ++col)
            ASSERT_EQ((Argb{0, 0, 0, 0}), Channels(world.Pixel(row, col)));
    EXPECT_EQ((Edges{0, 0, 50, 100}), TLBR(world.Box()));
    EXPECT_FALSE(world.GetUseAlpha());
    // The pixel starts out as something other than black, so the check below proves that a false
    // answer still writes black to it.
    EnginePixel out(1, 2, 3, 4);
    EXPECT_FALSE(world.GetSolidColor(&out));
    EXPECT_EQ(Channels(EnginePixel::Black), Channels(out));
    EXPECT_FALSE(world.GetSolidColor(nullptr));
}

TEST(PixWorld, EmptyWorlds) {
    PixWorld none;
    // The size and row bytes look valid here, but the null base address alone must make the world
    // empty.
    PixWorld nullBase(10, 10, 40, nullptr);
    // Both kinds of empty world must give the same harmless answers: a zero box, a line with null
    // start and zero step, and an all-zero pixel.
    for (const PixWorld* w : {&none, &nullBase}) {
        EXPECT_TRUE(!*w);
        EXPECT_EQ(0, UInt8(*w));
        EXPECT_EQ((Edges{0, 0, 0, 0}), TLBR(w->Box()));
        PixLine line = w->Line(3);
        EXPECT_EQ(nullptr, line.Start());
        EXPECT_EQ(0, line.fRowStep);
        EXPECT_EQ(0, line.fWidth);
        EXPECT_EQ((Argb{0, 0, 0, 0}), Channels(w->CheckPixel(1, 1)));
    }
}

TEST(PixWorld, RowsAreImageRowsInBothStorageOrders) {
    PixWorld bottomUp(100, 50);
    const SInt32 rb = bottomUp.RowBytes();
    EXPECT_EQ(100 * XGWorld::BytesPerPixel(), rb);
    PixLine line = bottomUp.Line(0);
    // Row 0 is stored last, 49 rows past the base address. The step is therefore negative, and
    // ++line moves to row 1 at 48 * rb.
    EXPECT_EQ(Bytes(bottomUp.BaseAddress()) + 49 * rb, Bytes(line.Start()));
    EXPECT_EQ(-rb, line.fRowStep);
    EXPECT_EQ(100, line.fWidth);
    ++line;
    EXPECT_EQ(Bytes(bottomUp.LineStart(1)), Bytes(line.Start()));
    EXPECT_EQ(bottomUp.LineStart(49), static_cast<EnginePixel*>(bottomUp.BaseAddress()));
    EXPECT_EQ(bottomUp.LineStart(7) + 3, bottomUp.PixelPtr(7, 3));

    // The two worlds below point into this vector and don't copy it, so it must outlive them and
    // must not be resized.
    std::vector<EnginePixel> memory(size_t(50 * 100));
    PixWorld topDown(100, 50, rb, memory.data());
    EXPECT_FALSE(topDown.IsBottomUp());
    line = topDown.Line(0);
    EXPECT_EQ(Bytes(memory.data()), Bytes(line.Start()));
    EXPECT_EQ(rb, line.fRowStep);
    EXPECT_EQ(memory.data() + 100 * 2 + 5, topDown.PixelPtr(2, 5));

    // Bottom-up caller memory: row 0 is the last stored row.
    PixWorld flipped(100, -50, rb, memory.data());
    EXPECT_EQ(memory.data() + 100 * 49, flipped.LineStart(0));
    // Written through the vector and read through the world: element 4901 is row 0, column 1 of
    // the flipped picture.
    memory[100 * 49 + 1] = EnginePixel(9, 8, 7, 6);
    EXPECT_EQ((Argb{9, 8, 7, 6}), Channels(flipped.Pixel(0, 1)));
}

TEST(PixWorld, CopiesShareThePixelsButNotTheOptions) {
    PixWorld world(4, 4);
    world.SetUseAlpha(true);
    world.SetSolidColor(EnginePixel::Red);
    PixWorld copy(world);
    EXPECT_EQ(world.BaseAddress(), copy.BaseAddress());
    EXPECT_FALSE(copy.GetUseAlpha());
    EXPECT_FALSE(copy.GetSolidColor(nullptr));
    EXPECT_NE(&world.GetOptions(), &copy.GetOptions());

    PixWorld other(2, 2);
    other = world;
    EXPECT_EQ(world.BaseAddress(), other.BaseAddress());
    EXPECT_FALSE(other.GetUseAlpha());
    other.SetUseAlpha(true);
    // The cast picks assignment from the base type. The flag is on in the target and off in the
    // source, so a true answer can only be the target's own.
    other = static_cast<const XGWorld&>(copy);
    EXPECT_TRUE(other.GetUseAlpha()); // assignment keeps the options

    PixWorld fromWorld(static_cast<const XGWorld&>(world));
    EXPECT_EQ(world.BaseAddress(), fromWorld.BaseAddress());
    EXPECT_FALSE(fromWorld.GetUseAlpha());
}

TEST(PixWorld, UseAlphaFlag) {
    PixWorld world(1, 1);
    // Only the exact value 1 turns the flag on; 2 and 255 read as off, although they are nonzero.
    const struct {
        UInt8 set;
        bool expect;
    } cases[] = {{1, true}, {0, false}, {2, false}, {255, false}};
    for (const auto& c : cases) {
        world.SetUseAlpha(c.set);
        EXPECT_EQ(c.expect, world.GetUseAlpha()) << int(c.set);
    }
    world.SetUseAlpha(true);
    // Updating works like an OR: false leaves a set flag alone, and true sets a cleared one.
    world.UpdateUseAlpha(false);
    EXPECT_TRUE(world.GetUseAlpha());
    world.SetUseAlpha(false);
    world.UpdateUseAlpha(true);
    EXPECT_TRUE(world.GetUseAlpha());
    EXPECT_EQ(1, world.GetOptions().GetOptionValue(PixWorld::kUseAlphaOption).GetLong());
}

TEST(PixWorld, SolidColourIsKeptAsEightBitBytes) {
    PixWorld world(1, 1);
#if ZKT_IS_16BIT
    // The trip through 8 bits loses precision: 0x4000 is stored as 128 and comes back as 16448,
    // which is 128 * 32768 / 255 cut to a whole number. 0x7F drops to 0, and 0x9000, above full,
    // is held at 255.
    world.SetSolidColor(Pix64(0x8000, 0x4000, 0x7F, 0x9000));
    const Argb stored{255, 128, 0, 255};
    const Argb answered{0x8000, 16448, 0, 0x8000};
#else
    world.SetSolidColor(Pix32(200, 128, 0, 255));
    const Argb stored{200, 128, 0, 255};
    const Argb answered{200, 128, 0, 255};
#endif
    Pix32 bytes = world.GetOptions().GetOptionValue(PixWorld::kSolidColorOption).GetPix32();
    EXPECT_EQ(stored, (Argb{bytes.alpha, bytes.red, bytes.green, bytes.blue}));
    EnginePixel out;
    EXPECT_TRUE(world.GetSolidColor(&out));
    EXPECT_EQ(answered, Channels(out));

    world.ClearSolidColor();
    EXPECT_FALSE(world.GetSolidColor(&out));
    EXPECT_EQ(Channels(EnginePixel::Black), Channels(out));
    // The value itself stays behind.
    EXPECT_EQ(UInt32(Pix32(bytes)),
              UInt32(world.GetOptions().GetOptionValue(PixWorld::kSolidColorOption).GetPix32()));
}

TEST(PixWorld, CheckPixelClampsToTheEdgeWithAlphaZero) {
    PixWorld world(20, 10);
    // Red holds the row and green the column, so the colour of an answer tells which pixel was
    // read.
    for (SInt32 row = 0; row < 10; ++row)
        for (SInt32 col = 0; col < 20; ++col)
            *world.PixelPtr(row, col) = EnginePixel(200, UInt8(row), UInt8(col), 1);
    // Coordinates count from 1, so {10, 20} reads row 9, column 19. Outside the picture the
    // nearest pixel's colour comes back with alpha 0: {5, 21} gives row 4, column 19. For 65537
    // the clamp sees 1, yet alpha is still 0, so the range test uses the whole value.
    const struct {
        SInt32 row, column;
        Argb expect;
    } cases[] = {
        {1, 1, {200, 0, 0, 1}},   {10, 20, {200, 9, 19, 1}}, {0, 5, {0, 0, 4, 1}},
        {11, 25, {0, 9, 19, 1}},  {-3, -3, {0, 0, 0, 1}},    {5, 21, {0, 4, 19, 1}},
        {65537, 1, {0, 0, 0, 1}}, // taken as the 16-bit value 1 for the clamp
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expect, Channels(world.CheckPixel(c.row, c.column)))
            << c.row << "," << c.column;

    // With a single pixel, (0, 0) and (1, 1) reach the same colour, and only alpha tells outside
    // from inside.
    PixWorld one(1, 1);
    *one.PixelPtr(0, 0) = EnginePixel(77, 1, 2, 3);
    EXPECT_EQ((Argb{0, 1, 2, 3}), Channels(one.CheckPixel(0, 0)));
    EXPECT_EQ((Argb{77, 1, 2, 3}), Channels(one.CheckPixel(1, 1)));
}

TEST(PixWorld, SizeKeepsOptionsAndReplacesPixels) {
    PixWorld world;
    world.SetUseAlpha(true);
    EXPECT_EQ(1, world.Size(ShortRect(2, 3, 12, 8)));
    EXPECT_EQ(5, world.Width());
    EXPECT_EQ(10, world.Height());
    EXPECT_TRUE(world.GetUseAlpha());
    *world.PixelPtr(0, 0) = EnginePixel(1, 1, 1, 1);
    void* base = world.BaseAddress();
    // The origin differs but the size is again 5 by 10, so the buffer and its contents stay. One
    // more row, below, brings cleared pixels.
    EXPECT_EQ(1, world.Size(ShortRect(0, 0, 10, 5)));
    EXPECT_EQ(base, world.BaseAddress());
    EXPECT_EQ(1, world.Pixel(0, 0).alpha);
    EXPECT_EQ(1, world.Size(ShortRect(0, 0, 11, 5)));
    EXPECT_EQ(0, world.Pixel(0, 0).alpha);
    // An empty rectangle returns 0 and leaves the world empty instead of keeping the former
    // pixels.
    EXPECT_EQ(0, world.Size(ShortRect(0, 0, 0, 5)));
    EXPECT_TRUE(!world);
}

TEST(PixWorld, OverImagesAndRectangles) {
    PixWorld fromRect(ShortRect(1, 1, 4, 9));
    EXPECT_EQ(8, fromRect.Width());
    EXPECT_EQ(3, fromRect.Height());
    EXPECT_TRUE(fromRect.IsBottomUp());

    auto* image = new XIImageNative(kEngineImageDepth, 3, 3);
    {
        PixWorld counted(static_cast<XIImageAlloc*>(image));
        EXPECT_EQ(image, counted.GetImage());
        // This extra reference keeps the image alive once the world gives up its own at the end of
        // the block; the next block still uses it.
        image->AddRef();
    }
    {
        PixWorld plain(static_cast<const XIImage*>(image));
        EXPECT_EQ(nullptr, plain.GetImageAlloc());
        EXPECT_EQ(3, plain.Width());
    }
    // Reaching 0 here shows that the world over the const image left the count as it found it.
    EXPECT_EQ(0, image->RemoveRef());
}

} // namespace
