/*
 * Stores the view's rectangles and derives sizes and the render offset from them. The setters
 * return early on an unchanged rectangle, so the window is moved and the viewport checked only
 * after a real change.
 */
#include "RS3dBaseView.h"

#include "support/CLogger.h"
#include "support/LogString.h"

#include "zktport/Windows.h"

#include <cstdlib>

ZKT_BEGIN_NAMESPACE

namespace {

bool Same(const RS3dRect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

void LogBounds(const char* format, const Rect& r) {
    CLogger::Log(LogString(format, int(r.left), int(r.top), int(r.right), int(r.bottom)));
}

} // namespace

int RS3dBaseView::ScreenWidth() const {
    // The absolute value allows swapped edges: left 640 and right 0 still give 640.
    return std::abs(fDisplayBounds.left - fDisplayBounds.right);
}

int RS3dBaseView::ScreenHeight() const {
    return std::abs(fDisplayBounds.bottom - fDisplayBounds.top);
}

ShortPoint RS3dBaseView::GetOffset() const {
    // The vertical distance goes first, as ShortPoint expects.
    return ShortPoint(SInt16(fRenderBounds.top - fWindowBounds.top),
                      SInt16(fRenderBounds.left - fWindowBounds.left));
}

void RS3dBaseView::SetWindowBounds(const Rect& r) {
    if (Same(fWindowBounds, r))
        return;
    fWindowBounds = r;
    LogBounds("WindowBounds %d %d %d %d", r);
}

void RS3dBaseView::SetDisplayBounds(const Rect& r) {
    if (Same(fDisplayBounds, r))
        return;
    fDisplayBounds = r;
    // FALSE moves the window without a repaint.
    MoveWindow(fWindow, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
    LogBounds("DisplayBounds %d %d %d %d", r);
}

void RS3dBaseView::SetRenderBounds(const Rect& r) {
    if (Same(fRenderBounds, r))
        return;
    fRenderBounds = r;
    LogBounds("RenderBounds %d %d %d %d", r);
    // Runs after the store, so an override sees the new bounds.
    ValidateMaxViewportSize();
}

ZKT_END_NAMESPACE
