// OpenGL contexts in the manner of WGL, over Mesa's off-screen renderer.
//
// One process-wide table holds every context, pbuffer and pbuffer device
// context; a handle that is not live in it fails with ERROR_INVALID_HANDLE.
// Window device contexts are those of GetDC (DeviceContext.h): a window
// draws into a colour, depth and alpha buffer of its client size.
//
// A context is made at its first wglMakeCurrent, or when it is named as
// the source of wglShareLists; a share asked for before that is kept for
// it. Sharing onto a context that already exists makes it again, sharing
// (its own objects are lost); that is refused with ERROR_BUSY while another
// thread holds it.
//
// Each thread has at most one current context and each context at most one
// thread: making current a context that another thread holds fails with
// ERROR_BUSY. A thread that ends releases its context.
//
// There is one pixel format (1): RGBA, 24 colour and 8 alpha bits, 24
// depth bits, double buffered, drawing to windows and pbuffers, not
// generic. WGL_ARB_extensions_string, WGL_ARB_pixel_format and
// WGL_ARB_pbuffer are offered through wglGetProcAddress; every other name
// is looked up among the OpenGL entry points; there is no card memory to
// hand out, so "wglAllocateMemoryNV" and "wglFreeMemoryNV" answer null.
#pragma once

#include "zktport/DeviceContext.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ZktGLContext* HGLRC;
typedef struct ZktPbuffer* HPBUFFERARB;
typedef void (*PROC)(void);

enum { ERROR_BUSY = 170, ERROR_INVALID_PIXEL_FORMAT = 2000 };

// Pixel format descriptors (40 bytes).
enum {
    PFD_DOUBLEBUFFER = 0x00000001,
    PFD_DRAW_TO_WINDOW = 0x00000004,
    PFD_DRAW_TO_BITMAP = 0x00000008,
    PFD_SUPPORT_GDI = 0x00000010,
    PFD_SUPPORT_OPENGL = 0x00000020,
    PFD_GENERIC_FORMAT = 0x00000040,
    PFD_GENERIC_ACCELERATED = 0x00001000
};
enum { PFD_TYPE_RGBA = 0, PFD_TYPE_COLORINDEX = 1 };
enum { PFD_MAIN_PLANE = 0 };

typedef struct tagPIXELFORMATDESCRIPTOR {
    WORD nSize;
    WORD nVersion;
    DWORD dwFlags;
    BYTE iPixelType;
    BYTE cColorBits;
    BYTE cRedBits;
    BYTE cRedShift;
    BYTE cGreenBits;
    BYTE cGreenShift;
    BYTE cBlueBits;
    BYTE cBlueShift;
    BYTE cAlphaBits;
    BYTE cAlphaShift;
    BYTE cAccumBits;
    BYTE cAccumRedBits;
    BYTE cAccumGreenBits;
    BYTE cAccumBlueBits;
    BYTE cAccumAlphaBits;
    BYTE cDepthBits;
    BYTE cStencilBits;
    BYTE cAuxBuffers;
    BYTE iLayerType;
    BYTE bReserved;
    DWORD dwLayerMask;
    DWORD dwVisibleMask;
    DWORD dwDamageMask;
} PIXELFORMATDESCRIPTOR;

// 1 for any device context that is valid (the request is not read), 0
// otherwise.
int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* request);
// Answers the number of formats (1) and fills out (at most size bytes)
// for format 1; 0 with ERROR_INVALID_PIXEL_FORMAT for another format.
int DescribePixelFormat(HDC dc, int format, UINT size, PIXELFORMATDESCRIPTOR* out);
// A window keeps the format set on it; 0 until one is set.
BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* request);
int GetPixelFormat(HDC dc);

// Contexts.
HGLRC wglCreateContext(HDC dc);
// A context held by another thread is refused (ERROR_BUSY); the caller's
// own current context is released first.
BOOL wglDeleteContext(HGLRC context);
// (null, null) or (any, null) releases the calling thread's context.
BOOL wglMakeCurrent(HDC dc, HGLRC context);
HGLRC wglGetCurrentContext(void);
HDC wglGetCurrentDC(void);
// Context to shares the display lists and textures of from.
BOOL wglShareLists(HGLRC from, HGLRC to);
PROC wglGetProcAddress(const char* name);
// Nothing is shown: the drawing stays in the buffer.
BOOL SwapBuffers(HDC dc);
// Glyph bitmaps of the font selected into dc (the system font for a
// pbuffer's), one glBitmap display list per character code first ..
// first + count - 1, in lists listBase onwards, made in the current
// context. Codes 128 and above are the Latin-1 characters. FALSE when no
// context is current or the font cannot be drawn.
BOOL wglUseFontBitmapsA(HDC dc, DWORD first, DWORD count, DWORD listBase);

// The attributes of the pixel-format and pbuffer extensions.
enum {
    WGL_NUMBER_PIXEL_FORMATS_ARB = 0x2000,
    WGL_DRAW_TO_WINDOW_ARB = 0x2001,
    WGL_DRAW_TO_BITMAP_ARB = 0x2002,
    WGL_ACCELERATION_ARB = 0x2003,
    WGL_SUPPORT_GDI_ARB = 0x200F,
    WGL_SUPPORT_OPENGL_ARB = 0x2010,
    WGL_DOUBLE_BUFFER_ARB = 0x2011,
    WGL_STEREO_ARB = 0x2012,
    WGL_PIXEL_TYPE_ARB = 0x2013,
    WGL_COLOR_BITS_ARB = 0x2014,
    WGL_RED_BITS_ARB = 0x2015,
    WGL_GREEN_BITS_ARB = 0x2017,
    WGL_BLUE_BITS_ARB = 0x2019,
    WGL_ALPHA_BITS_ARB = 0x201B,
    WGL_ACCUM_BITS_ARB = 0x201D,
    WGL_DEPTH_BITS_ARB = 0x2022,
    WGL_STENCIL_BITS_ARB = 0x2023,
    WGL_AUX_BUFFERS_ARB = 0x2024,
    WGL_FULL_ACCELERATION_ARB = 0x2027,
    WGL_TYPE_RGBA_ARB = 0x202B,
    WGL_DRAW_TO_PBUFFER_ARB = 0x202D,
    WGL_MAX_PBUFFER_PIXELS_ARB = 0x202E,
    WGL_MAX_PBUFFER_WIDTH_ARB = 0x202F,
    WGL_MAX_PBUFFER_HEIGHT_ARB = 0x2030,
    WGL_PBUFFER_LARGEST_ARB = 0x2033,
    WGL_PBUFFER_WIDTH_ARB = 0x2034,
    WGL_PBUFFER_HEIGHT_ARB = 0x2035,
    WGL_PBUFFER_LOST_ARB = 0x2036
};
#define ZKT_MAX_PBUFFER_SIDE 16384

// The extension entry points, also answered by wglGetProcAddress under
// their names.
const char* wglGetExtensionsStringARB(HDC dc);
// Each attribute of format 1 in turn; FALSE (ERROR_INVALID_PARAMETER) at
// an attribute the format does not have.
BOOL wglGetPixelFormatAttribivARB(HDC dc, int format, int layer, UINT count, const int* attributes,
                                  int* values);
BOOL wglGetPixelFormatAttribfvARB(HDC dc, int format, int layer, UINT count, const int* attributes,
                                  float* values);
// Format 1 when it meets every (attribute, value) pair of the lists (each
// ends at attribute 0; null lists ask nothing); otherwise no format.
BOOL wglChoosePixelFormatARB(HDC dc, const int* attributes, const float* floatAttributes,
                             UINT maxFormats, int* formats, UINT* count);
// Sides are clamped to 1 .. ZKT_MAX_PBUFFER_SIDE.
HPBUFFERARB wglCreatePbufferARB(HDC dc, int format, int width, int height, const int* attributes);
HDC wglGetPbufferDCARB(HPBUFFERARB pbuffer);
int wglReleasePbufferDCARB(HPBUFFERARB pbuffer, HDC dc);
// The pbuffer's drawing stays while a context is current on it.
BOOL wglDestroyPbufferARB(HPBUFFERARB pbuffer);
BOOL wglQueryPbufferARB(HPBUFFERARB pbuffer, int attribute, int* value);

// One process-wide recursive lock for OpenGL work that spans threads.
void zkt_gl_lock(void);
void zkt_gl_unlock(void);

// Test hooks: a pbuffer reported lost; the next count pbuffers fail to be
// made; the thread (GetCurrentThreadId) that last made the context
// current, 0 for none.
BOOL zkt_wgl_lose_pbuffer(HPBUFFERARB pbuffer);
void zkt_wgl_fail_pbuffers(int count);
DWORD zkt_wgl_context_thread(HGLRC context);

#ifdef __cplusplus
}
#endif
