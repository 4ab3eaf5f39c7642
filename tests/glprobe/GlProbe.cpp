// A module that renders through the WGL layer while it is loaded: loading
// and unloading it again and again must leave OpenGL working.
#include "zktport/Wgl.h"
#include "zktport/Windows.h"
#include "zktport/Dialogs.h"

#include <GL/gl.h>

#include <cstdint>

extern "C" __attribute__((visibility("default"))) uint32_t zkt_probe_render(float red, float green,
                                                                            float blue) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "GlProbeWindow";
    RegisterClassA(&wc); // a second load finds the class registered
    HWND window = CreateWindowExA(0, "GlProbeWindow", "", WS_POPUP, 0, 0, 4, 4, nullptr, nullptr,
                                  nullptr, nullptr);
    HDC dc = GetDC(window);
    HGLRC context = wglCreateContext(dc);
    uint32_t rgba = 0;
    if (wglMakeCurrent(dc, context)) {
        glClearColor(red, green, blue, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        GLubyte p[4] = {0, 0, 0, 0};
        glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        rgba = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        wglMakeCurrent(nullptr, nullptr);
    }
    wglDeleteContext(context);
    DestroyWindow(window);
    return rgba;
}
