// Drawing in the manner of Win32 GDI, in software, for a headless process.
//
// Bitmaps are 32 bits per pixel, rows top first, each pixel the bytes blue,
// green, red and a fourth byte that carries no colour. A device context
// draws into the bitmap selected into it (a memory context) or into the
// surface of a window (zkt_create_window: a window exists only as the
// bitmap it draws into, which tests read back). All drawing is clipped to
// that bitmap. Text is drawn with one pinned font file through FreeType,
// whatever face a font names; glyphs are not anti-aliased.
//
// Handles are checked: a handle that is no live object of the expected kind
// makes the call fail with ERROR_INVALID_HANDLE. Bitmaps are at most
// ZKT_MAX_BITMAP_SIDE pixels wide and high.
#pragma once

#include "zktport/WinTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

#define ZKT_MAX_BITMAP_SIDE 16384
#define GDI_ERROR (-1)
#define CLR_INVALID 0xFFFFFFFFu

// Windows.
HWND zkt_create_window(int width, int height);
void zkt_destroy_window(HWND window);
// The window's surface (rows top first, B,G,R,X); null for no window.
const uint8_t* zkt_window_pixels(HWND window, int* width, int* height, int* rowBytes);
BOOL GetClientRect(HWND window, RECT* out);
// A window's client area starts at the screen's origin until it is moved.
BOOL zkt_move_window(HWND window, int x, int y);
// Gives the window a client area of width x height (what it drew is
// lost); FALSE with ERROR_INVALID_PARAMETER for a side out of range.
BOOL zkt_resize_window(HWND window, int width, int height);
// Test hook: while set, GetDC of a window answers null.
void zkt_fail_window_dc(BOOL fail);
// Window to screen coordinates: point moves by the client area's origin.
BOOL ClientToScreen(HWND window, POINT* point);

// Device contexts. GetDC(null) is the screen's, a 1 x 1 surface.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
HWND WindowFromDC(HDC dc);
// A memory context (reference may be null) with a 1 x 1 bitmap selected.
HDC CreateCompatibleDC(HDC reference);
BOOL DeleteDC(HDC dc);
BOOL GdiFlush(void);

// Objects.
enum {
    OBJ_PEN = 1,
    OBJ_BRUSH = 2,
    OBJ_DC = 3,
    OBJ_FONT = 6,
    OBJ_BITMAP = 7,
    OBJ_REGION = 8,
    OBJ_MEMDC = 10
};
enum {
    WHITE_BRUSH = 0,
    LTGRAY_BRUSH = 1,
    GRAY_BRUSH = 2,
    DKGRAY_BRUSH = 3,
    BLACK_BRUSH = 4,
    NULL_BRUSH = 5,
    WHITE_PEN = 6,
    BLACK_PEN = 7,
    NULL_PEN = 8,
    SYSTEM_FONT = 13,
    DEFAULT_GUI_FONT = 17
};

// Selecting answers the object displaced, or null on failure. A bitmap can
// be selected into one memory context at a time, and never into a window's.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
HGDIOBJ GetStockObject(int which);
// Stock objects are never deleted (TRUE); an object still selected into a
// context is refused (FALSE).
BOOL DeleteObject(HGDIOBJ object);
DWORD GetObjectType(HGDIOBJ object);
// Copies the object's description (BITMAP, LOGPEN, LOGBRUSH or LOGFONTA)
// into out, at most size bytes; answers the bytes copied, or the size of
// the description when out is null; 0 on failure.
int GetObjectA(HGDIOBJ object, int size, void* out);

typedef struct tagBITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    void* bmBits;
} BITMAP;

enum { PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_NULL = 5 };
typedef struct tagLOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;
    COLORREF lopnColor;
} LOGPEN;

enum { BS_SOLID = 0, BS_NULL = 1, BS_HOLLOW = BS_NULL };
typedef struct tagLOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    uintptr_t lbHatch;
} LOGBRUSH;

#define LF_FACESIZE 32
enum { FW_NORMAL = 400, FW_BOLD = 700 };
typedef struct tagLOGFONTA {
    LONG lfHeight; // < 0: the character height in pixels; > 0: the cell height
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE];
} LOGFONTA;

// Pens draw solid lines of their colour (any dashed style too); PS_NULL
// draws nothing. Brushes are solid or null.
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* pen);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
HFONT CreateFontIndirectA(const LOGFONTA* font);
// The same from its fields; a null face is empty, a longer one is cut to
// LF_FACESIZE - 1 bytes.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, const char* face);
HRGN CreateRectRgn(int left, int top, int right, int bottom);

// Bitmaps: 32 bits per pixel and one plane only; bits (rows of
// bmWidthBytes, top first) may be null for a zero-filled bitmap.
HBITMAP CreateBitmapIndirect(const BITMAP* bitmap);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// A bitmap resource of the module (RT_BITMAP; see ResourceFormat.h); null
// with ERROR_INVALID_DATA for a damaged one.
HBITMAP LoadBitmapA(HINSTANCE module, const char* name);

// State.
COLORREF SetTextColor(HDC dc, COLORREF color); // the previous, or CLR_INVALID
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
enum { TRANSPARENT = 1, OPAQUE = 2 };
int SetBkMode(HDC dc, int mode); // the previous, or 0
int GetBkMode(HDC dc);
enum {
    TA_NOUPDATECP = 0,
    TA_UPDATECP = 1,
    TA_LEFT = 0,
    TA_RIGHT = 2,
    TA_CENTER = 6,
    TA_TOP = 0,
    TA_BOTTOM = 8,
    TA_BASELINE = 24
};
UINT SetTextAlign(HDC dc, UINT align); // the previous, or GDI_ERROR
UINT GetTextAlign(HDC dc);
// Every mode stretches by repeating and dropping whole pixels, as
// COLORONCOLOR does: destination pixel i of an extent takes source pixel
// i * sourceExtent / extent (rounded down) of the source's.
enum { BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4 };
int SetStretchBltMode(HDC dc, int mode); // the previous, or 0
int GetStretchBltMode(HDC dc);
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL GetCurrentPositionEx(HDC dc, POINT* out);

// Drawing. Rectangles take the right and bottom edges as outside.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
// The outline with the pen, the inside with the brush.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
// From the current position to (x, y), the end point not drawn.
BOOL LineTo(HDC dc, int x, int y);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y); // CLR_INVALID outside the bitmap

// Text (UTF-8) in the selected font, placed by the text alignment; with
// OPAQUE the text's box is filled with the background colour first. With
// TA_UPDATECP the current position is used and moved past the text.
BOOL TextOutA(HDC dc, int x, int y, const char* text, int count);
BOOL GetTextExtentPoint32A(HDC dc, const char* text, int count, SIZE* out);

// Blits: only SRCCOPY; negative extents are refused.
#define SRCCOPY 0x00CC0020u
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                int srcWidth, int srcHeight, DWORD rop);

typedef struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight; // > 0: rows bottom first; < 0: rows top first
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER;

typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD;

typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
} BITMAPINFO;

enum { BI_RGB = 0 };
enum { DIB_RGB_COLORS = 0 };

// Device-independent bitmaps: 32 bits per pixel, BI_RGB, rows of
// width * 4 bytes. The source rectangle's y counts from the first row of
// the image as the header orders it: from the bottom for a bottom-up
// bitmap. Answers the rows of the source rectangle, or GDI_ERROR.
int StretchDIBits(HDC dc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
// Copies rows start .. start + lines - 1 (counted in the header's order)
// of the bitmap into bits in the header's orientation; answers the rows
// copied. With null bits fills in the header's width, height and bit count
// from the bitmap and answers 1. 0 on failure.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info,
              UINT usage);

#ifdef __cplusplus
}
#endif
