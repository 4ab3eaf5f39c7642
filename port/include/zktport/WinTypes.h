// Opaque system handle types of the Win32-style services in libzktport.
// Each kind is its own incomplete struct so that handles of different kinds
// do not convert into one another.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ZktGlobalBlock* HGLOBAL;
typedef struct ZktMenu* HMENU;
typedef struct ZktCursor* HCURSOR;
typedef struct ZktWindow* HWND;

// Screen or window position, horizontal first.
typedef struct tagPOINT {
    int32_t x;
    int32_t y;
} POINT;

// Scalars of the Win32-style calls, with the widths of the 32-bit system.
typedef int32_t BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef int32_t LONG;
typedef intptr_t LONG_PTR;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef intptr_t INT_PTR;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// A loaded module is known by the address it is mapped at; a file opened as
// data by a handle with its lowest bit set.
typedef struct ZktModule* HMODULE;
typedef HMODULE HINSTANCE;
typedef struct ZktResource* HRSRC;
typedef struct ZktKey* HKEY;
typedef struct ZktKernelObject* HANDLE;

// Drawing objects. Any of them passes as an HGDIOBJ.
typedef void* HGDIOBJ;
typedef struct ZktDC* HDC;
typedef struct ZktBitmap* HBITMAP;
typedef struct ZktPen* HPEN;
typedef struct ZktBrush* HBRUSH;
typedef struct ZktFont* HFONT;
typedef struct ZktRegion* HRGN;

// 0x00BBGGRR.
typedef uint32_t COLORREF;
#define RGB(r, g, b)                                                                               \
    ((COLORREF)((uint8_t)(r) | ((uint32_t)(uint8_t)(g) << 8) | ((uint32_t)(uint8_t)(b) << 16)))
#define GetRValue(c) ((uint8_t)(c))
#define GetGValue(c) ((uint8_t)((c) >> 8))
#define GetBValue(c) ((uint8_t)((c) >> 16))

typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT;

typedef struct tagSIZE {
    LONG cx;
    LONG cy;
} SIZE;

#ifdef __cplusplus
}
#endif
