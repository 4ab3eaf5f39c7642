// A world's pixels onto a device context. The pixels go to the device as
// they are stored, so a pixel stored alpha, red, green, blue reads back as
// the colour (red = green, green = red, blue = alpha): the caller orders
// pixels for the device. A 16-bit world goes as its 8-bit conversion.
#include "platform/XGWorld.h"

#include "foundation/LException.h"
#include "foundation/PixTypes.h"
#include "platform/XPort.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zkt;

namespace {

// The engine pixel whose 8-bit form is (a, r, g, b).
EnginePixel Make(UInt8 a, UInt8 r, UInt8 g, UInt8 b) {
#if ZKT_IS_16BIT
    return Pix64(Pix64Base{Channel8To16(a), Channel8To16(r), Channel8To16(g), Channel8To16(b)});
#else
    return Pix32(a, r, g, b);
#endif
}

COLORREF AsDrawn(UInt8 a, UInt8 r, UInt8 g, UInt8) {
    return RGB(g, r, a);
}

EnginePixel* Row(const XGWorld& w, SInt32 y) {
    const SInt32 stored = w.IsBottomUp() ? w.Height() - 1 - y : y;
    return reinterpret_cast<EnginePixel*>(static_cast<UInt8*>(w.BaseAddress()) +
                                          stored * w.RowBytes());
}

class CopyBits : public ::testing::Test {
protected:
    void SetUp() override {
        fWindow = zkt_create_window(4, 12);
        fDC = GetDC(fWindow);
    }
    void TearDown() override {
        ReleaseDC(fWindow, fDC);
        zkt_destroy_window(fWindow);
    }
    HWND fWindow = nullptr;
    HDC fDC = nullptr;
};

TEST_F(CopyBits, TheWholeImageInImageOrder) {
    XGWorld world(2, 2);
    ASSERT_TRUE(world.IsBottomUp());
    Row(world, 0)[0] = Make(1, 2, 3, 4);
    Row(world, 0)[1] = Make(5, 6, 7, 8);
    Row(world, 1)[0] = Make(9, 10, 11, 12);
    Row(world, 1)[1] = Make(13, 14, 15, 16);
    const Rect dst{0, 0, 2, 2};
    world.CopyBits(fDC, &dst, nullptr);
    EXPECT_EQ(AsDrawn(1, 2, 3, 4), GetPixel(fDC, 0, 0));
    EXPECT_EQ(AsDrawn(5, 6, 7, 8), GetPixel(fDC, 1, 0));
    EXPECT_EQ(AsDrawn(9, 10, 11, 12), GetPixel(fDC, 0, 1));
    EXPECT_EQ(AsDrawn(13, 14, 15, 16), GetPixel(fDC, 1, 1));
    // Scaled up twice, with the stretch mode put back.
    SetStretchBltMode(fDC, HALFTONE);
    const Rect big{4, 0, 8, 4};
    world.CopyBits(fDC, &big, nullptr);
    EXPECT_EQ(HALFTONE, GetStretchBltMode(fDC));
    EXPECT_EQ(AsDrawn(5, 6, 7, 8), GetPixel(fDC, 3, 5));
    EXPECT_EQ(AsDrawn(9, 10, 11, 12), GetPixel(fDC, 0, 6));
}

TEST_F(CopyBits, ASourceRectangleOfABottomUpImageCountsFromTheBottom) {
    XGWorld world(1, 100);
    for (SInt32 y = 0; y < 100; ++y)
        Row(world, y)[0] = Make(0, static_cast<UInt8>(y), 0, 0);
    const Rect src{10, 0, 20, 1};
    const Rect dst{0, 0, 10, 1};
    world.CopyBits(fDC, &dst, &src);
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(AsDrawn(0, static_cast<UInt8>(10 + y), 0, 0), GetPixel(fDC, 0, y)) << y;
}

TEST_F(CopyBits, PaddedTopDownRowsOntoAPort) {
    const SInt32 rowBytes = 2 * XGWorld::BytesPerPixel() + 8;
    std::vector<UInt8> memory(rowBytes * 3, 0);
    XGWorld world(2, 3, rowBytes, memory.data());
    ASSERT_FALSE(world.IsBottomUp());
    for (SInt32 y = 0; y < 3; ++y)
        for (SInt32 x = 0; x < 2; ++x)
            Row(world, y)[x] = Make(0, static_cast<UInt8>(10 * y + x), 0, 0);
    XPort port;
    port.BeginDraw(fDC);
    const Rect dst{0, 0, 3, 2};
    world.CopyBits(&port, &dst, nullptr);
    port.EndDraw();
    for (SInt32 y = 0; y < 3; ++y)
        for (SInt32 x = 0; x < 2; ++x)
            EXPECT_EQ(AsDrawn(0, static_cast<UInt8>(10 * y + x), 0, 0), GetPixel(fDC, x, y));
    EXPECT_THROW(world.CopyBits(static_cast<XPort*>(nullptr), &dst, nullptr), LException);
}

TEST_F(CopyBits, AFailedDrawingThrows) {
    XGWorld empty;
    const Rect dst{0, 0, 1, 1};
    try {
        empty.CopyBits(fDC, &dst, nullptr);
        FAIL() << "no exception";
    } catch (const LException& e) {
        EXPECT_EQ(SInt32(ZKT_FOURCC('a', 's', 'r', 't')), e.GetErrorCode());
    }
}

} // namespace
