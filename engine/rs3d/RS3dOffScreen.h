// Off-screen OpenGL contexts: a pbuffer of the requested size where the
// pbuffer extensions allow, else a context on a small hidden window that
// is resized to the request.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "zktport/Wgl.h"

ZKT_BEGIN_NAMESPACE

class XGWorld;

class CPixelBuffer {
public:
    CPixelBuffer() = default;
    virtual ~CPixelBuffer();
    CPixelBuffer(const CPixelBuffer&) = delete;
    CPixelBuffer& operator=(const CPixelBuffer&) = delete;

    // Makes or keeps a pbuffer and its context of that size.
    bool InitPBuffer(int width, int height);
    // Releases the pbuffer and its context; a window's context stays.
    void DestroyPBuffer();
    // Everything the object holds, its window and the window's context too.
    void Release();
    // Forgets context, shared-with context, pbuffer and size without
    // releasing anything.
    void ResetHandles();
    // The device context to make current with this object's context.
    HDC AcquireDeviceContext(bool preferPbuffer);
    HWND CreateHiddenGLWindow();

    HWND fWindow = nullptr;
    HGLRC fContext = nullptr;
    HGLRC fSharedWith = nullptr;
    int fWidth = 0;
    int fHeight = 0;
    bool fPbufferValid = false;
    // Set and read only by the render facade: no context could be made at
    // the recorded size.
    bool fFailed = false;
    // Owned by the window's class: never released.
    HDC fWindowDC = nullptr;
    HDC fPbufferDC = nullptr;
    HPBUFFERARB fPbuffer = nullptr;
};

// True when the pbuffer entry points are usable; the first call needs a
// current context, and its outcome holds for the process.
bool LoadPbufferExtensions(bool forget);

class RS3dOffScreen : public CPixelBuffer {
public:
    explicit RS3dOffScreen(bool activate);
    ~RS3dOffScreen() override;

    HGLRC GetGLContext() const { return fContext; }
    // Sized to the world; remembers it for the read-back.
    HGLRC InitForWorld(XGWorld& world);
    // Null when no context could be made.
    HGLRC InitForRect(const ShortRect& rect);
    XGWorld* GetWorld() const { return fWorld; }
    // For a world that goes before the level's next Begin.
    void ForgetWorld() { fWorld = nullptr; }

private:
    XGWorld* fWorld = nullptr;
};

ZKT_END_NAMESPACE
