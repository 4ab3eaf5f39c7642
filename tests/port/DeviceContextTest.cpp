// The software device context: fills, outlines, lines, objects, blits and
// device-independent bitmaps in both orientations, and text.
#include "zktport/DeviceContext.h"
#include "zktport/LastError.h"
#include "zktport/Resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Draws into a small software window, or into memory contexts beside it, and compares the result
// pixel by pixel. The fixture gives each test a fresh 8 x 6 window with its context and takes both
// away afterwards. Picture turns the window into rows of letters, so an expected image can be
// written out as text. Tests that select objects put the earlier ones back before deleting,
// because a selected object cannot be deleted.
class Surface : public ::testing::Test {
protected:
    void SetUp() override {
        fWindow = zkt_create_window(8, 6);
        ASSERT_NE(nullptr, fWindow);
        fDC = GetDC(fWindow);
        ASSERT_NE(nullptr, fDC);
    }
    void TearDown() override {
        // The context goes first, because destroying the window would take its contexts with it.
        ReleaseDC(fWindow, fDC);
        zkt_destroy_window(fWindow);
    }
    // The rows of the window as colour letters: '.' black, 'r', 'g', 'b',
    // 'w' white, '?' anything else.
    std::vector<std::string> Picture() {
        int w = 0, h = 0, rowBytes = 0;
        // The row stride comes from the window and is in bytes, so row 1, pixel 2 of this window
        // lies at 32 + 8 = 40.
        const uint8_t* p = zkt_window_pixels(fWindow, &w, &h, &rowBytes);
        std::vector<std::string> rows;
        for (int y = 0; y < h; ++y) {
            std::string row;
            for (int x = 0; x < w; ++x) {
                const uint8_t* px = p + y * rowBytes + 4 * x; // B, G, R, X
                // The fourth byte is left out, so it has no effect on the letter.
                const uint32_t c = px[2] << 16 | px[1] << 8 | px[0];
                row += c == 0          ? '.'
                       : c == 0xFF0000 ? 'r'
                       : c == 0x00FF00 ? 'g'
                       : c == 0x0000FF ? 'b'
                       : c == 0xFFFFFF ? 'w'
                                       : '?';
            }
            rows.push_back(row);
        }
        return rows;
    }
    HWND fWindow = nullptr;
    HDC fDC = nullptr;
};

using Rows = std::vector<std::string>;

TEST_F(Surface, FillsAreClippedAndStoreBlueGreenRed) {
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // Left and top are inside the rectangle, right and bottom are not: after clipping, columns 0
    // to 2 of rows 1 and 2 are filled.
    RECT r{-2, 1, 3, 3}; // right and bottom outside
    EXPECT_NE(0, FillRect(fDC, &r, red));
    RECT beyond{6, 4, 20, 20};
    EXPECT_NE(0, FillRect(fDC, &beyond, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))));
    EXPECT_EQ((Rows{"........", "rrr.....", "rrr.....", "........", "......ww", "......ww"}),
              Picture());
    int rowBytes = 0;
    const uint8_t* p = zkt_window_pixels(fWindow, nullptr, nullptr, &rowBytes);
    EXPECT_EQ(32, rowBytes);
    // Row 1 starts with a red pixel. The length is given because the bytes include zeros, which
    // would end a string comparison.
    EXPECT_EQ(0, std::memcmp(p + rowBytes, "\x00\x00\xff\x00", 4));
    EXPECT_EQ(RGB(255, 0, 0), GetPixel(fDC, 0, 1));
    // The window is 8 wide, so column 7 is the last and 8 already lies outside.
    EXPECT_EQ(CLR_INVALID, GetPixel(fDC, 8, 0));
    DeleteObject(red);
}

TEST_F(Surface, RectanglesLinesAndPens) {
    HPEN green = CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    HGDIOBJ oldPen = SelectObject(fDC, green);
    HGDIOBJ oldBrush = SelectObject(fDC, blue);
    EXPECT_EQ(GetStockObject(BLACK_PEN), oldPen);
    EXPECT_EQ(GetStockObject(WHITE_BRUSH), oldBrush);
    // The pen draws the outline and the brush fills what it encloses. With right and bottom
    // excluded, the outline runs along columns 0 and 4 and rows 0 and 3.
    EXPECT_TRUE(Rectangle(fDC, 0, 0, 5, 4));
    // Selecting another pen also releases the green one, which is why it can be deleted below.
    SelectObject(fDC, GetStockObject(WHITE_PEN));
    MoveToEx(fDC, 5, 5, nullptr);
    EXPECT_TRUE(LineTo(fDC, 8, 5)); // the end point is not drawn
    MoveToEx(fDC, 7, 0, nullptr);
    // Colours (7, 0) and (6, 1); the end point (5, 2) stays black but becomes the current
    // position.
    EXPECT_TRUE(LineTo(fDC, 5, 2));
    POINT at;
    GetCurrentPositionEx(fDC, &at);
    EXPECT_EQ(5, at.x);
    EXPECT_EQ(2, at.y);
    SelectObject(fDC, GetStockObject(NULL_PEN));
    EXPECT_TRUE(LineTo(fDC, 0, 5)); // draws nothing, moves
    EXPECT_EQ((Rows{"ggggg..w", "gbbbg.w.", "gbbbg...", "ggggg...", "........", ".....www"}),
              Picture());
    EXPECT_TRUE(DeleteObject(green)); // no longer selected
    // The refused deletion must leave the brush alive, since it is deleted for real once the old
    // brush is back.
    EXPECT_FALSE(DeleteObject(blue)); // still selected
    SelectObject(fDC, oldBrush);
    EXPECT_TRUE(DeleteObject(blue));
}

TEST_F(Surface, ObjectsAreCheckedAndDescribed) {
    HBITMAP bitmap = CreateCompatibleBitmap(fDC, 3, 2);
    BITMAP bm;
    // The answer is the number of bytes written, here the full structure.
    ASSERT_EQ(int(sizeof bm), GetObjectA(bitmap, sizeof bm, &bm));
    EXPECT_EQ(3, bm.bmWidth);
    EXPECT_EQ(2, bm.bmHeight);
    // Three pixels of four bytes each.
    EXPECT_EQ(12, bm.bmWidthBytes);
    EXPECT_EQ(32, bm.bmBitsPixel);

    EXPECT_EQ(nullptr, SelectObject(fDC, bitmap)); // not into a window's context
    HDC a = CreateCompatibleDC(nullptr);
    HDC b = CreateCompatibleDC(fDC);
    // A new memory context already holds a bitmap. It is kept so that it can be put back, which
    // frees the test's own bitmap for deletion.
    HGDIOBJ initial = SelectObject(a, bitmap);
    EXPECT_EQ(OBJ_BITMAP, GetObjectType(initial));
    EXPECT_EQ(nullptr, SelectObject(b, bitmap)); // one memory context at a time
    EXPECT_FALSE(DeleteObject(bitmap));          // still selected
    SelectObject(a, initial);
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_EQ(0u, GetObjectType(bitmap));
    // The handle is dead by now, so nothing is written and the error is set.
    EXPECT_EQ(0, GetObjectA(bitmap, sizeof bm, &bm));
    EXPECT_EQ(uint32_t(ERROR_INVALID_HANDLE), GetLastError());
    // Deleting a stock object reports success but has no effect, as the next check shows.
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH))); // stock: kept
    EXPECT_EQ(OBJ_BRUSH, GetObjectType(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(OBJ_MEMDC, GetObjectType(a));
    EXPECT_EQ(nullptr, WindowFromDC(a));
    EXPECT_EQ(fWindow, WindowFromDC(fDC));
    DeleteDC(a);
    DeleteDC(b);

    LOGPEN pen;
    EXPECT_EQ(int(sizeof pen), GetObjectA(GetStockObject(BLACK_PEN), sizeof pen, &pen));
    EXPECT_EQ(UINT(PS_SOLID), pen.lopnStyle);
    LOGFONTA font;
    EXPECT_EQ(int(sizeof font), GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font));
    EXPECT_EQ(-11, font.lfHeight);
    // The address of a local structure stands for a handle that was never a window.
    EXPECT_EQ(nullptr, GetDC(reinterpret_cast<HWND>(&font)));
    EXPECT_EQ(uint32_t(ERROR_INVALID_WINDOW_HANDLE), GetLastError());
}

TEST_F(Surface, StretchingRepeatsAndDropsWholePixels) {
    // A 4 x 1 source: r g b w.
    const uint32_t source[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    // Four 32-bit pixels make a row of 16 bytes. The cast is needed because the structure's
    // pointer is not const.
    BITMAP bm{0, 4, 1, 16, 1, 32, const_cast<uint32_t*>(source)};
    HBITMAP bitmap = CreateBitmapIndirect(&bm);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ initial = SelectObject(memory, bitmap);
    SetStretchBltMode(fDC, COLORONCOLOR);
    // Each source pixel covers two columns, and the single source row fills both destination rows.
    EXPECT_TRUE(StretchBlt(fDC, 0, 0, 8, 2, memory, 0, 0, 4, 1, SRCCOPY));
    // Destination column x takes source column x * 4 / 2, so 0 and 1 take red and blue.
    EXPECT_TRUE(StretchBlt(fDC, 0, 3, 2, 1, memory, 0, 0, 4, 1, SRCCOPY)); // pixels 0 and 2
    // Asks for source pixels 2, 3 and 4. There is no pixel 4, so column 7 keeps its black.
    EXPECT_TRUE(BitBlt(fDC, 5, 4, 3, 1, memory, 2, 0, SRCCOPY)); // the last one falls outside
    // A negative width is refused, not drawn mirrored, and leaves the picture as it was.
    EXPECT_FALSE(StretchBlt(fDC, 0, 0, -1, 1, memory, 0, 0, 4, 1, SRCCOPY));
    EXPECT_EQ((Rows{"rrggbbww", "rrggbbww", "........", "rb......", ".....bw.", "........"}),
              Picture());
    SelectObject(memory, initial);
    DeleteDC(memory);
    DeleteObject(bitmap);
}

// A DIB one pixel wide whose stored row k holds the value k in its blue byte.
std::vector<uint8_t> Column(int rows) {
    // Four bytes per row, one 32-bit pixel. The value has to fit a byte, so up to 256 rows stay
    // distinct.
    std::vector<uint8_t> bits(rows * 4, 0);
    for (int k = 0; k < rows; ++k)
        bits[4 * k] = static_cast<uint8_t>(k);
    return bits;
}

BITMAPINFO Info(int width, int height) {
    BITMAPINFO info{};
    // A positive height means the rows are stored bottom-up, a negative one top-down.
    info.bmiHeader =
        BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    return info;
}

TEST_F(Surface, DeviceIndependentBitmapsKeepTheirOrientation) {
    const std::vector<uint8_t> bits = Column(100);
    // Bottom-up: source y counts from the bottom, so rows 80..89 from the
    // bottom are image rows 19 down to 10; the top one is stored row 89.
    BITMAPINFO up = Info(1, 100);
    // The answer counts the source rows, 10, not the 6 rows drawn.
    EXPECT_EQ(10, StretchDIBits(fDC, 0, 0, 1, 6, 0, 80, 1, 10, bits.data(), &up, DIB_RGB_COLORS,
                                SRCCOPY));
    // Top-down: stored row 10 is image row 10.
    BITMAPINFO down = Info(1, -100);
    EXPECT_EQ(10, StretchDIBits(fDC, 1, 0, 1, 6, 0, 10, 1, 10, bits.data(), &down, DIB_RGB_COLORS,
                                SRCCOPY));
    // Six destination rows from ten source rows take rows 0, 1, 3, 5, 6, 8.
    const int taken[6] = {0, 1, 3, 5, 6, 8};
    for (int y = 0; y < 6; ++y) {
        // Source row y * 10 / 6 is taken, rounded down. For y = 2 that is 3, so the columns hold
        // 89 - 3 = 86 and 10 + 3 = 13. A COLORREF keeps blue in its third byte, hence the shift.
        EXPECT_EQ(COLORREF(89 - taken[y]) << 16, GetPixel(fDC, 0, y)) << y;
        EXPECT_EQ(COLORREF(10 + taken[y]) << 16, GetPixel(fDC, 1, y)) << y;
    }
    BITMAPINFO bad = Info(1, 100);
    // No such pixel depth exists, so the call must fail before it draws.
    bad.bmiHeader.biBitCount = 64;
    EXPECT_EQ(GDI_ERROR, StretchDIBits(fDC, 0, 0, 1, 1, 0, 0, 1, 1, bits.data(), &bad,
                                       DIB_RGB_COLORS, SRCCOPY));
}

TEST_F(Surface, ReadingBitsInEitherOrientation) {
    const uint32_t source[3] = {0x010203, 0x040506, 0x070809}; // a 1 x 3 column, rows top first
    BITMAP bm{0, 1, 3, 4, 1, 32, const_cast<uint32_t*>(source)};
    HBITMAP bitmap = CreateBitmapIndirect(&bm);
    BITMAPINFO info = Info(0, 0);
    // Without a buffer the call only fills in the header, so the 0 x 0 given here becomes the
    // bitmap's real size.
    EXPECT_EQ(1, GetDIBits(fDC, bitmap, 0, 3, nullptr, &info, DIB_RGB_COLORS));
    EXPECT_EQ(1, info.bmiHeader.biWidth);
    EXPECT_EQ(3, info.bmiHeader.biHeight);

    uint8_t out[12];
    BITMAPINFO down = Info(1, -3);
    EXPECT_EQ(3, GetDIBits(fDC, bitmap, 0, 3, out, &down, DIB_RGB_COLORS));
    // Each pixel is stored as blue, green, red and a zero, so 0x010203 appears as 03 02 01 00.
    EXPECT_EQ(0, std::memcmp("\x03\x02\x01\x00\x06\x05\x04\x00\x09\x08\x07\x00", out, 12));
    BITMAPINFO up = Info(1, 3);
    EXPECT_EQ(
        2, GetDIBits(fDC, bitmap, 1, 5, out, &up, DIB_RGB_COLORS)); // rows 1 and 2 from the bottom
    // Five rows were asked for from row 1, but only two remain. Counted from the bottom these are
    // 0x040506 and then 0x010203, and the last four bytes of the buffer are not compared.
    EXPECT_EQ(0, std::memcmp("\x06\x05\x04\x00\x03\x02\x01\x00", out, 8));
    // Row 3 is past the last one, so nothing is copied.
    EXPECT_EQ(0, GetDIBits(fDC, bitmap, 3, 1, out, &up, DIB_RGB_COLORS));
    DeleteObject(bitmap);
}

TEST_F(Surface, BitmapResources) {
    HBITMAP bitmap = LoadBitmapA(nullptr, MAKEINTRESOURCEA(7));
    ASSERT_NE(nullptr, bitmap);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ initial = SelectObject(memory, bitmap);
    // Pixels are read through a memory context, because the bitmap cannot be selected into a
    // window's.
    EXPECT_EQ(RGB(255, 0, 0), GetPixel(memory, 0, 0)); // the top row came last in the file
    EXPECT_EQ(RGB(0, 255, 0), GetPixel(memory, 1, 0));
    EXPECT_EQ(RGB(0, 0, 255), GetPixel(memory, 0, 1));
    SelectObject(memory, initial);
    DeleteDC(memory);
    DeleteObject(bitmap);
    // Both resources exist but hold bad data, which is reported through the last error as well as
    // by the null handle.
    for (int damaged : {8, 9}) {
        EXPECT_EQ(nullptr, LoadBitmapA(nullptr, MAKEINTRESOURCEA(damaged)));
        EXPECT_EQ(uint32_t(ERROR_INVALID_DATA), GetLastError());
    }
    EXPECT_EQ(nullptr, LoadBitmapA(nullptr, MAKEINTRESOURCEA(99)));
}

TEST_F(Surface, TextFillsItsBoxAndMovesTheCurrentPosition) {
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(memory, 200, 40);
    HGDIOBJ initial = SelectObject(memory, bitmap);
    SelectObject(memory, GetStockObject(DEFAULT_GUI_FONT));
    SIZE none, m, mw;
    ASSERT_TRUE(GetTextExtentPoint32A(memory, "", 0, &none));
    ASSERT_TRUE(GetTextExtentPoint32A(memory, "M", 1, &m));
    ASSERT_TRUE(GetTextExtentPoint32A(memory, "MW...", 2, &mw)); // only the count counts
    EXPECT_EQ(0, none.cx);
    EXPECT_GT(m.cx, 0);
    EXPECT_GT(mw.cx, m.cx);
    // The default font asks for a character height of 11, so a line of text cannot be lower than
    // that.
    EXPECT_GE(m.cy, 11);

    SetTextColor(memory, RGB(255, 0, 0));
    SetBkColor(memory, RGB(0, 0, 255));
    SetTextAlign(memory, TA_TOP | TA_LEFT);
    EXPECT_TRUE(TextOutA(memory, 10, 5, "MW", 2));
    int ink = 0, box = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x) {
            const COLORREF c = GetPixel(memory, x, y);
            // The box that the measured size predicts, with its corner at the point given to
            // TextOutA.
            const bool inside = x >= 10 && x < 10 + mw.cx && y >= 5 && y < 5 + mw.cy;
            if (c == RGB(255, 0, 0)) {
                ++ink;
                EXPECT_TRUE(inside) << x << "," << y;
            } else if (c == RGB(0, 0, 255)) {
                ++box;
                EXPECT_TRUE(inside) << x << "," << y;
            } else {
                // Anything neither red nor blue must be untouched black, so blended edge colours
                // would fail here too.
                EXPECT_EQ(0u, c);
                EXPECT_FALSE(inside) << x << "," << y;
            }
        }
    EXPECT_GT(ink, 10);
    // Ink and background together cover the measured box exactly, with no gap and no overlap.
    EXPECT_EQ(mw.cx * mw.cy, ink + box);

    // Baseline alignment with the current position, and no box when
    // transparent.
    SetBkMode(memory, TRANSPARENT);
    SetTextAlign(memory, TA_BASELINE | TA_UPDATECP);
    MoveToEx(memory, 100, 30, nullptr);
    // With TA_UPDATECP the coordinates passed here are ignored and the text starts at the current
    // position, (100, 30).
    EXPECT_TRUE(TextOutA(memory, 0, 0, "M", 1));
    POINT at;
    GetCurrentPositionEx(memory, &at);
    // The position moves right by the width measured for "M" and keeps its height.
    EXPECT_EQ(100 + m.cx, at.x);
    EXPECT_EQ(30, at.y);
    int below = 0, above = 0, blue = 0;
    // Starts at column 100 so that the blue box of the first text, further left, is not counted.
    for (int y = 0; y < 40; ++y)
        for (int x = 100; x < 200; ++x) {
            const COLORREF c = GetPixel(memory, x, y);
            blue += c == RGB(0, 0, 255);
            // Row 30 is the baseline itself and counts as below, so the letter's last ink is in
            // row 29 or higher.
            if (c == RGB(255, 0, 0))
                (y < 30 ? above : below)++;
        }
    EXPECT_EQ(0, blue);
    EXPECT_GT(above, 10); // "M" sits on the baseline
    EXPECT_EQ(0, below);
    SelectObject(memory, initial);
    DeleteObject(bitmap);
    DeleteDC(memory);
}

TEST(DeviceContext, DeadHandlesFail) {
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_TRUE(DeleteDC(dc));
    // A second deletion finds the handle dead and reports it, as do the drawing calls that follow.
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_EQ(uint32_t(ERROR_INVALID_HANDLE), GetLastError());
    EXPECT_EQ(CLR_INVALID, SetTextColor(dc, 0));
    EXPECT_FALSE(Rectangle(dc, 0, 0, 1, 1));
    RECT r{0, 0, 1, 1};
    EXPECT_EQ(0, FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))));
    HWND w = zkt_create_window(2, 2);
    HDC wdc = GetDC(w);
    zkt_destroy_window(w); // its contexts go with it
    // The context was never released, yet it must fail like any other dead handle once its window
    // is gone.
    EXPECT_EQ(nullptr, WindowFromDC(wdc));
    EXPECT_EQ(CLR_INVALID, GetPixel(wdc, 0, 0));
    // A side of zero and a side one past the limit are both refused with a null handle.
    EXPECT_EQ(nullptr, zkt_create_window(0, 5));
    EXPECT_EQ(nullptr, zkt_create_window(ZKT_MAX_BITMAP_SIDE + 1, 5));
}

} // namespace
