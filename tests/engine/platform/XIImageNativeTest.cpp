/*
 * Pins down how an image obtains, reshapes and copies its pixel memory. The pixels live either in
 * a block the image allocates and clears itself, or in a buffer the caller hands over and the
 * image points at. De-interlacing then changes the base, the row bytes and the height of the same
 * image, so the tests read the base again after such a step. Results are checked through the
 * getters and the raw bytes, while AlertCapture records the message boxes that a failed allocation
 * raises.
 */
#include "platform/XIImageNative.h"

#include "AlertCapture.h"
#include "foundation/PixTypes.h"

#include "zktport/GlobalMemory.h"
#include "zktport/VirtualMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <unistd.h>
#include <vector>

using namespace zkt;

namespace {

// Follows the depth the engine is built for: 64 / 8 = 8 bytes in the 16-bit build, 32 / 8 = 4
// otherwise.
constexpr SInt32 kBytesPerPixel = kEngineImageDepth / 8;

// Walks whole rows, so padding bytes behind the last pixel count too. The base is not tested for
// null, so callers make sure of it first.
bool AllZero(const XIImage& image) {
    auto* p = static_cast<const unsigned char*>(image.GetBaseAddress());
    for (SInt32 i = 0; i < image.GetRowBytes() * image.GetHeight(); ++i)
        if (p[i])
            return false;
    return true;
}

unsigned char* Base(const XIImage& image) {
    return static_cast<unsigned char*>(image.GetBaseAddress());
}

TEST(XIImageNative, NewImageOfTheBuildsDepth) {
    XIImageNative image(kEngineImageDepth, 100, 50);
    EXPECT_EQ(100, image.GetWidth());
    EXPECT_EQ(50, image.GetHeight());
    // A row of 100 pixels takes 100 * 8 = 800 or 100 * 4 = 400 bytes; both are already multiples
    // of four, so no padding is added.
    EXPECT_EQ(ZKT_IS_16BIT ? 800 : 400, image.GetRowBytes());
    EXPECT_EQ(ZKT_IS_16BIT ? 64 : 32, image.GetBitDepth());
    EXPECT_TRUE(image.IsBottomUp());
    EXPECT_EQ(32, image.GetColorSpace());
    EXPECT_EQ(nullptr, image.GetNative());
    ASSERT_NE(nullptr, image.GetBaseAddress());
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(image.GetBaseAddress()) % 4);
    EXPECT_TRUE(AllZero(image));
}

TEST(XIImageNative, RowBytesAreWholeWordsAndWidthIsCut) {
    // Row bytes are the packed row rounded up to a multiple of four: 24 bits by 3 pixels is 9
    // bytes and becomes 12, by 5 pixels it is 15 and becomes 16. At 32 bits the width stops at
    // 16383, because 16383 * 4 = 65532 while one more pixel would need 65536. The stored width is
    // cut with the row, so the two always agree.
    const struct {
        SInt32 depth, width, rowBytes, storedWidth;
    } cases[] = {
        {32, 3, 12, 3},
        {64, 3, 24, 3},
        {24, 3, 12, 3},
        {24, 5, 16, 3 + 2},
        {8, 1, 4, 1},
        {32, 16383, 65532, 16383},
        {32, 16384, 65532, 16383},
        {32, 20000, 65532, 16383},
    };
    for (const auto& c : cases) {
        XIImageNative image(c.depth, c.width, 2);
        EXPECT_EQ(c.rowBytes, image.GetRowBytes()) << c.depth << "x" << c.width;
        EXPECT_EQ(c.storedWidth, image.GetWidth()) << c.depth << "x" << c.width;
    }
}

TEST(XIImageNative, NegativeHeightIsTopDown) {
    // For an allocated image the sign of the height gives only the orientation; the stored height
    // is the magnitude.
    XIImageNative image(32, 4, -7);
    EXPECT_EQ(7, image.GetHeight());
    EXPECT_FALSE(image.IsBottomUp());
    EXPECT_NE(nullptr, image.GetBaseAddress());
}

TEST(XIImageNative, LargeBuffersAreVirtualSmallOnesGlobal) {
    XIImageNative big(32, 640, 480); // exactly 1,228,800 bytes
    // One row less than the limit: 640 * 4 * 479 = 1,226,240 bytes, so this image stays in global
    // memory.
    XIImageNative small(32, 640, 479);
    ASSERT_NE(nullptr, big.GetBaseAddress());
    ASSERT_NE(nullptr, small.GetBaseAddress());
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(big.GetBaseAddress()) % sysconf(_SC_PAGESIZE));
    // GlobalHandle finds nothing for a block that did not come from the global allocator, which
    // tells the two kinds of memory apart.
    EXPECT_EQ(nullptr, GlobalHandle(big.GetBaseAddress()));
    EXPECT_NE(nullptr, GlobalHandle(small.GetBaseAddress()));
    EXPECT_TRUE(AllZero(big));
    EXPECT_TRUE(AllZero(small));
}

TEST(XIImageNative, BadSizesGiveParamErrWithoutABox) {
    AlertCapture capture;
    // Depth and width must be positive and the height non-zero. A negative height is allowed as
    // such, so -40000 fails for its magnitude; 32767 rows still get as far as the allocation in
    // the next test.
    const struct {
        SInt32 depth, width, height;
    } cases[] = {{0, 10, 10},   {32, 0, 10},     {32, 10, 0},     {-32, 10, 10},
                 {32, -10, 10}, {32, 10, 40000}, {32, 10, -40000}};
    for (const auto& c : cases) {
        XIImageNative image;
        EXPECT_EQ(paramErr, image.MakePix(c.depth, c.width, c.height))
            << c.depth << " " << c.width << " " << c.height;
        EXPECT_EQ(nullptr, image.GetBaseAddress());
        EXPECT_EQ(0, image.GetWidth());
    }
    EXPECT_TRUE(capture.alerts().empty());
}

TEST(XIImageNative, AllocationFailureShowsTheSystemBox) {
    AlertCapture capture;
    XIImageNative image;
    // 16383 x 32767 x 8 bytes is more than any block may take.
    EXPECT_EQ(memFullErr, image.MakePix(64, 16383, 32767));
    EXPECT_EQ(nullptr, image.GetBaseAddress());
    ASSERT_EQ(1u, capture.alerts().size());
    EXPECT_EQ("VKF API Error", capture.alerts()[0].caption);
    // The text has three lines: the system's message for the error, the class that reports it and
    // a number. It is compared whole, so a change to any of them shows here.
    EXPECT_EQ("Not enough memory resources are available to process this command.\n"
              "XIImageNative\n751",
              capture.alerts()[0].text);
}

TEST(XIImageNative, AllocKeepsAnUnchangedSize) {
    XIImageNative image(kEngineImageDepth, 8, 8);
    void* base = image.GetBaseAddress();
    // Marks one byte, so that a block freed and allocated again at the same address would still be
    // noticed by its cleared contents.
    Base(image)[5] = 7;
    EXPECT_EQ(0, image.Alloc(kEngineImageDepth, 8, 8));
    EXPECT_EQ(base, image.GetBaseAddress());
    EXPECT_EQ(7, Base(image)[5]);
    // One more column is a new size, so the contents start from zero again and the mark is gone.
    EXPECT_EQ(0, image.Alloc(kEngineImageDepth, 9, 8));
    EXPECT_EQ(9, image.GetWidth());
    EXPECT_TRUE(AllZero(image));
}

TEST(XIImageNative, WrapsCallerMemory) {
    std::vector<unsigned char> memory(3 * 40);
    // With caller memory the sign means the reverse of what it does for an allocated image: -3 is
    // bottom-up here, and a positive height is top-down. The depth is not passed and becomes the
    // engine's own.
    XIImageNative image(10, -3, 40, memory.data());
    EXPECT_EQ(memory.data(), image.GetBaseAddress());
    EXPECT_TRUE(image.IsBottomUp());
    EXPECT_EQ(3, image.GetHeight());
    EXPECT_EQ(10, image.GetWidth());
    EXPECT_EQ(40, image.GetRowBytes());
    EXPECT_EQ(kEngineImageDepth, image.GetBitDepth());
    image.Initialize(5, 2, 20, memory.data() + 4);
    EXPECT_FALSE(image.IsBottomUp());
    EXPECT_EQ(2, image.GetHeight());
    EXPECT_EQ(kEngineImageDepth, image.GetBitDepth());
}

TEST(XIImageNative, OrientationAndFields) {
    std::vector<unsigned char> memory(5 * 16);
    XIImageNative top(4, 5, 16, memory.data());
    unsigned char* base = Base(top);
    // In a top-down image true selects the odd rows. The base moves down one row of 16 bytes, the
    // step doubles to 32 so that every second row is skipped, and five rows leave rows 1 and 3.
    top.DeInterlace(true);
    EXPECT_EQ(base + 16, Base(top));
    EXPECT_EQ(32, top.GetRowBytes());
    EXPECT_EQ(2, top.GetHeight());

    XIImageNative flipped(32, 4, -10);
    // Changing the orientation leaves the height positive, and asking for the orientation already
    // set succeeds without flipping it back.
    EXPECT_EQ(0, flipped.SetBottomUp(true));
    EXPECT_TRUE(flipped.IsBottomUp());
    EXPECT_EQ(10, flipped.GetHeight());
    EXPECT_EQ(0, flipped.SetBottomUp(true));
    EXPECT_EQ(10, flipped.GetHeight());

    XIImageNative six(32, 4, -6);
    six.SetBottomUp(true);
    base = Base(six);
    // Bottom-up reverses the choice: here it is false that moves the base by one row of 4 * 4 = 16
    // bytes.
    six.DeInterlace(false);
    EXPECT_EQ(base + 16, Base(six));
    EXPECT_EQ(3, six.GetHeight());

    // Odd rows of five: two of them, not the three the halved bounds give.
    XIImageNative made(32, 4, -5);
    base = Base(made);
    // The field's rows start at bytes 16 and 48. A third would start at 16 + 2 * 32 = 80, which is
    // exactly the end of the 5 * 16 byte block.
    made.DeInterlace(true);
    EXPECT_EQ(base + 16, Base(made));
    EXPECT_EQ(2, made.GetHeight());

    // The other field of each orientation keeps the base.
    XIImageNative even(32, 4, -6);
    base = Base(even);
    even.DeInterlace(false);
    EXPECT_EQ(base, Base(even));
    EXPECT_EQ(3, even.GetHeight());
}

TEST(XIImageNative, FieldOfAVirtualBufferStillFreesIt) {
    auto* image = new XIImageNative(32, 640, 480);
    // Keeps the address the allocator returned. VirtualFree with MEM_RELEASE accepts only that
    // one, so the image has to remember it separately from the base that de-interlacing moves.
    void* block = image->GetBaseAddress();
    image->DeInterlace(false); // bottom-up, even field: the base moves
    ASSERT_NE(block, image->GetBaseAddress());
    delete image;
    // Already released by the image.
    EXPECT_FALSE(VirtualFree(block, 0, MEM_RELEASE));
}

TEST(XIImageNative, ReferencesDeleteOnTheLast) {
    auto* image = new XIImageNative(32, 2, 2);
    // A new image starts with no references, so the first AddRef answers 1. The image has to come
    // from new, since dropping the last reference deletes it.
    EXPECT_EQ(1, image->AddRef());
    EXPECT_EQ(2, image->AddRef());
    EXPECT_EQ(1, image->RemoveRef());
    EXPECT_EQ(0, image->RemoveRef()); // deleted here; the sanitizer build checks it
    auto* many = new XIImageNative(32, 2, 2);
    many->AddRef();
    many->AddRef();
    many->AddRef();
    // Deletes the image whatever the count is, here three; the pointer is dead afterwards.
    many->RemoveAllRefs();
}

TEST(XIImageNative, NormalizeRect) {
    // The fields are top, left, bottom, right, so both pairs are reversed here: 5 and 1 swap, and
    // 9 and 2 swap. The rectangle is changed in place and its own address returned.
    Rect r{5, 9, 1, 2};
    EXPECT_EQ(&r, NormalizeRect(&r));
    EXPECT_EQ(1, r.top);
    EXPECT_EQ(2, r.left);
    EXPECT_EQ(5, r.bottom);
    EXPECT_EQ(9, r.right);
    EXPECT_EQ(nullptr, NormalizeRect(nullptr));
}

TEST(XIImageNative, CopyIsBoundedByBothImages) {
    // A narrow source in exactly-sized memory: nothing past its rows is read.
    const SInt32 srcWidth = 2, rows = 3;
    std::vector<unsigned char> source(size_t(srcWidth * kBytesPerPixel * rows));
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = UInt8(i + 1);
    // A positive height makes this source top-down while the target is bottom-up. The copy goes by
    // rows in memory and does not flip: row 0 is expected at the base of both.
    XIImageNative src(srcWidth, rows, srcWidth * kBytesPerPixel, source.data());
    XIImageNative dst(kEngineImageDepth, 4, 5);
    dst.Copy(&src);
    for (SInt32 row = 0; row < 5; ++row) {
        const unsigned char* out = Base(dst) + row * dst.GetRowBytes();
        for (SInt32 b = 0; b < 4 * kBytesPerPixel; ++b) {
            // The source bytes start at 1 and none of them is zero, so a copied byte cannot be
            // mistaken for the cleared target. At four bytes per pixel, bytes 0 to 7 of rows 0 to
            // 2 are copied and the rest stay 0.
            int expected = (row < rows && b < srcWidth * kBytesPerPixel)
                               ? source[size_t(row * srcWidth * kBytesPerPixel + b)]
                               : 0;
            ASSERT_EQ(expected, out[b]) << row << " " << b;
        }
    }
    // A wider source gives only this image's width.
    XIImageNative narrow(kEngineImageDepth, 1, 1);
    narrow.Copy(&dst);
    EXPECT_EQ(0, std::memcmp(Base(narrow), Base(dst), size_t(kBytesPerPixel)));
    // A null source has to be ignored rather than followed.
    narrow.Copy(nullptr);
}

#if ZKT_IS_16BIT
TEST(XIImageNative, ThirtyTwoBitSourceConvertsPixels) {
    XIImageNative src(32, 3, 2);
    auto* in = reinterpret_cast<Pix32*>(Base(src));
    // Eight-bit channels 0 to 255 are spread over 0 to 0x8000 with the fraction dropped: 254 *
    // 32768 / 255 = 32639.5 gives 32639, and 1 gives 128 from 128.5.
    in[0] = Pix32(255, 254, 1, 0);
    in[2] = Pix32(128, 0, 0, 0);
    auto* row1 = reinterpret_cast<Pix32*>(Base(src) + src.GetRowBytes());
    row1[1] = Pix32(255, 255, 255, 255);
    XIImageNative dst(64, 2, 4);
    dst.Copy(&src);
    auto* out = reinterpret_cast<Pix64*>(Base(dst));
    EXPECT_EQ(0x8000, out[0].alpha);
    EXPECT_EQ(32639, out[0].red);
    EXPECT_EQ(128, out[0].green);
    EXPECT_EQ(0, out[1].alpha); // transparent black stays
    // Each image is stepped by its own row bytes, 3 * 4 = 12 in the source and 2 * 8 = 16 in the
    // target.
    auto* out1 = reinterpret_cast<Pix64*>(Base(dst) + dst.GetRowBytes());
    EXPECT_EQ(0x8000, out1[1].blue);
    // Rows beyond the source stay empty.
    auto* out2 = reinterpret_cast<Pix64*>(Base(dst) + 2 * dst.GetRowBytes());
    EXPECT_EQ(0, out2[0].alpha);
}
#endif

} // namespace
