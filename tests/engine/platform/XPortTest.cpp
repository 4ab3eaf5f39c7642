/*
 * Drives a drawing port over a small in-memory window and reads the results back from the device
 * context. SetPort names the current port, through which EraseRect finds its target. BeginDraw and
 * EndDraw nest: the outermost pair saves and restores the context's state. BeginBitmapDraw does
 * the same kind of work on a bitmap and makes its port current until EndBitmapDraw. Misuse is
 * reported as an LException, whose code the tests compare.
 */
#include "platform/XPort.h"

#include "foundation/LException.h"

#include <gtest/gtest.h>

using namespace zkt;

namespace {

const SInt32 kNilP = ZKT_FOURCC('n', 'i', 'l', 'P');
const SInt32 kAssert = ZKT_FOURCC('a', 's', 'r', 't');

// Turns an exception into a value to compare. Zero stands for no exception, and exceptions of
// other types pass through.
template <class F> SInt32 Thrown(F f) {
    try {
        f();
    } catch (const LException& e) {
        return e.GetErrorCode();
    }
    return 0;
}

class Port : public ::testing::Test {
protected:
    void SetUp() override {
        fWindow = zkt_create_window(6, 4);
        fDC = GetDC(fWindow);
    }
    void TearDown() override {
        // The current port is process-wide and the ports are locals of the test bodies, already
        // destroyed by now. Without this reset the next test would start with a dangling pointer
        // instead of no port.
        SetPort(nullptr);
        ReleaseDC(fWindow, fDC);
        zkt_destroy_window(fWindow);
    }
    HWND fWindow = nullptr;
    HDC fDC = nullptr;
};

TEST_F(Port, ThereIsNoCurrentPortUntilOneIsSet) {
    // Starts as a non-null value so that the null written by GetPort can be seen.
    XPort* out = reinterpret_cast<XPort*>(1);
    EXPECT_EQ(nullptr, GetPort(&out));
    EXPECT_EQ(nullptr, out);
    const Rect r{0, 0, 1, 1};
    EXPECT_EQ(kNilP, Thrown([&] { EraseRect(&r); }));
    XPort port;
    SetPort(&port);
    EXPECT_EQ(&port, GetPort(&out));
    EXPECT_EQ(&port, out);
}

TEST_F(Port, NestedDrawingsSaveOnceAndRestoreAtTheLastEnd) {
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    HGDIOBJ stockPen = SelectObject(fDC, pen);
    SetTextColor(fDC, RGB(10, 20, 30));
    SetBkColor(fDC, RGB(0, 0, 255));
    const HGDIOBJ font = GetCurrentObject(fDC, OBJ_FONT);
    {
        XPort port;
        port.BeginDraw(fDC);
        EXPECT_EQ(fDC, port.GetDC());
        EXPECT_EQ(RGB(1, 2, 3), port.GetLogPen().lopnColor);
        EXPECT_EQ(GetStockObject(DEFAULT_GUI_FONT), GetCurrentObject(fDC, OBJ_FONT));
        EXPECT_EQ(-11, port.GetLogFont().lfHeight);
        EXPECT_EQ(UINT(TA_BASELINE | TA_UPDATECP), GetTextAlign(fDC));

        // Changed after the outer level saved its state, so these values show what the inner
        // EndDraw does: the text colour must survive it and go back to (10, 20, 30) only at the
        // outer one.
        SetTextColor(fDC, RGB(99, 99, 99));
        SelectObject(fDC, GetStockObject(SYSTEM_FONT));
        port.BeginDraw(nullptr); // an inner level neither takes nor saves
        EXPECT_EQ(fDC, port.GetDC());
        port.EndDraw();
        EXPECT_EQ(RGB(99, 99, 99), GetTextColor(fDC));
        port.EndDraw();
        EXPECT_EQ(nullptr, port.GetDC());
    }
    EXPECT_EQ(RGB(10, 20, 30), GetTextColor(fDC));
    EXPECT_EQ(RGB(0, 0, 255), GetBkColor(fDC));
    EXPECT_EQ(font, GetCurrentObject(fDC, OBJ_FONT));
    EXPECT_EQ(pen, GetCurrentObject(fDC, OBJ_PEN));
    // The alignment stays as the port set it.
    EXPECT_EQ(UINT(TA_BASELINE | TA_UPDATECP), GetTextAlign(fDC));
    // The pen must leave the context before it is deleted, as GDI objects may not be deleted while
    // selected.
    SelectObject(fDC, stockPen);
    DeleteObject(pen);
}

TEST_F(Port, ErasingFillsWithTheBackgroundColour) {
    XPort port;
    SetPort(&port);
    port.BeginDraw(fDC);
    SetBkColor(fDC, RGB(0, 255, 0));
    const Rect r{1, 2, 3, 5}; // top, left, bottom, right
    // Right and bottom are exclusive: columns 2 to 4 of rows 1 and 2 are filled, six pixels in
    // all.
    EraseRect(&r);
    port.EndDraw();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(x >= 2 && x < 5 && y >= 1 && y < 3 ? RGB(0, 255, 0) : 0u, GetPixel(fDC, x, y))
                << x << "," << y;
}

TEST_F(Port, BitmapDrawingsMakeThePortCurrentForTheirLength) {
    HBITMAP bitmap = CreateCompatibleBitmap(fDC, 2, 2);
    XPort outer;
    SetPort(&outer);
    {
        XPort port;
        port.BeginBitmapDraw(bitmap);
        EXPECT_EQ(&port, GetPort(nullptr));
        EXPECT_EQ(bitmap, GetCurrentObject(port.GetDC(), OBJ_BITMAP));
        SetBkColor(port.GetDC(), RGB(255, 0, 0));
        const Rect all{0, 0, 2, 2};
        EraseRect(&all);
        port.EndBitmapDraw();
        EXPECT_EQ(&outer, GetPort(nullptr));
    }
    // The bitmap is free again and holds the drawing.
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ initial = SelectObject(memory, bitmap);
    // A bitmap can be selected into only one memory context at a time, so this succeeds only if
    // EndBitmapDraw has let go of it.
    ASSERT_NE(nullptr, initial);
    EXPECT_EQ(RGB(255, 0, 0), GetPixel(memory, 1, 1));
    SelectObject(memory, initial);
    DeleteDC(memory);
    EXPECT_TRUE(DeleteObject(bitmap));
}

TEST_F(Port, BrokenStatesThrow) {
    XPort port;
    EXPECT_EQ(kNilP, Thrown([&] { port.SaveDCState(); }));
    EXPECT_EQ(kNilP, Thrown([] { DisposeRgn(nullptr); }));

    auto* drawing = new XPort;
    drawing->BeginDraw(fDC);
    // The destructor itself throws here, so it has to be declared as allowed to; an implicit
    // noexcept would end the process instead.
    EXPECT_EQ(kAssert, Thrown([&] { delete drawing; }));

    // While another exception passes, destroying a port that is still
    // drawing must not end the process.
    EXPECT_EQ(7, Thrown([&] {
                  // The destructor has to stay silent during unwinding, so the code that arrives
                  // is 7 and not kAssert.
                  XPort inner;
                  inner.BeginDraw(fDC);
                  throw LException(7);
              }));
}

} // namespace
