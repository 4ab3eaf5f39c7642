// The on-screen view a host application renders into: its window, device
// context and OpenGL context, and where the window is, which part of it is
// displayed and which part is rendered. Hosts derive their own views.
#pragma once

#include "ZktConfig.h"
#include "support/RS3dMath.h"
#include "zktport/Wgl.h"

ZKT_BEGIN_NAMESPACE

class RS3dBaseView {
public:
    RS3dBaseView() = default;
    RS3dBaseView(const RS3dBaseView&) = default;
    RS3dBaseView& operator=(const RS3dBaseView&) = default;
    virtual ~RS3dBaseView() = default;

    HWND GetWndPtr() const { return fWindow; }
    HDC GetDC() const { return fDC; }
    void SetPicking(bool picking) { fPicking = picking; }
    bool Picking() const { return fPicking; }
    void SetExtendedRenderBounds(bool extended) { fExtendedRenderBounds = extended; }
    bool ExtendedRenderBounds() const { return fExtendedRenderBounds; }

    const RS3dRect& WindowBounds() const { return fWindowBounds; }
    const RS3dRect& DisplayBounds() const { return fDisplayBounds; }
    const RS3dRect& RenderBounds() const { return fRenderBounds; }
    p2f GetDestDimension() const { return fDestDimension; }
    void SetDestDimension(const p2f& d) { fDestDimension = d; }

    int ScreenWidth() const;
    int ScreenHeight() const;
    // The render area's position inside the window.
    ShortPoint GetOffset() const;

    // Each stores and logs only a rectangle that differs.
    void SetWindowBounds(const Rect& r);
    void SetDisplayBounds(const Rect& r);
    void SetRenderBounds(const Rect& r);

protected:
    // Called after the render bounds changed.
    virtual void ValidateMaxViewportSize() {}

    bool fExtendedRenderBounds = false;
    p2f fDestDimension;
    RS3dRect fWindowBounds;
    RS3dRect fDisplayBounds;
    RS3dRect fRenderBounds;
    HDC fDC = nullptr;
    HWND fWindow = nullptr;
    bool fPicking = false;

private:
    friend class RenderSystem3d;
    friend class RenderSystem3dTestAccess;
    friend class RS3dSceneTestAccess;
    HGLRC fContext = nullptr;
};

ZKT_END_NAMESPACE
