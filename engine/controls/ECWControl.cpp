/*
 * Gives row widgets their hit testing, press ownership and picture drawing, and builds a picture
 * button on top. Bounds are kept relative to the row, and the frame in each event moves them into
 * the window. A press inside a button stores its ID in the event's continuation words, and drag
 * and release act only while that word holds the same ID. A release restores the normal picture
 * and reaches the shell only when it falls inside the bounds.
 */
#include "ECWControl.h"

#include "AECustomControl.h"
#include "platform/StResPicture.h"
#include "platform/XPort.h"
#include "shell/FilterShell.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

ECWControl::ECWControl(UInt16 id, FilterShell* shell, UInt8 kind)
    : fShell(shell), fID(id), fKind(kind) {}

void ECWControl::SetBounds(const ShortRect* bounds) {
    fBounds = bounds ? *bounds : ShortRect();
}

Rect ECWControl::WindowRect(const PF_EventExtra& event) const {
    return Rect{static_cast<SInt16>(fBounds.top + event.frame.top),
                static_cast<SInt16>(fBounds.left + event.frame.left),
                static_cast<SInt16>(fBounds.bottom + event.frame.top),
                static_cast<SInt16>(fBounds.right + event.frame.left)};
}

bool ECWControl::Contains(const PF_EventExtra& event) const {
    // Widened, so that bounds near the 16-bit limit do not wrap.
    const int v = event.u.do_click.screen_point.v;
    const int h = event.u.do_click.screen_point.h;
    const int top = fBounds.top + event.frame.top;
    const int left = fBounds.left + event.frame.left;
    const int bottom = fBounds.bottom + event.frame.top;
    const int right = fBounds.right + event.frame.left;
    // The left and top edges belong to the widget, the right and bottom ones do not: bounds from 4
    // to 22 in a frame at 100 take 104 to 121.
    return left <= h && h < right && top <= v && v < bottom;
}

bool ECWControl::OwnsPress(const PF_EventExtra& event) const {
    return event.u.do_click.continue_refcon[kOwnerWord] == fID;
}

void ECWControl::ClaimPress(PF_EventExtra& event) const {
    // The word holds nothing but the ID, so widgets that share a row need different IDs.
    event.u.do_click.continue_refcon[kOwnerWord] = fID;
    event.u.do_click.send_drag = true;
}

void ECWControl::DrawPictureResource(SInt16 pictureID, PF_EventExtra& event) {
    if (xIsRunningAVX || !fShell)
        return;
    HDC dc = nullptr;
    if (GetEventDeviceContext(fShell, event, &dc) != 0 || !IsDrawableContext(dc))
        return;
    // The local port dies with this function, so the previous one must be put back on every way
    // out.
    XPort* previous = GetPort(nullptr);
    XPort port;
    SetPort(&port);
    try {
        port.BeginDraw(dc);
        const Rect r = WindowRect(event);
        const int top = std::max<int>(r.top, event.frame.top);
        const int left = std::max<int>(r.left, event.frame.left);
        const int bottom = std::min<int>(r.bottom, event.frame.bottom);
        const int right = std::min<int>(r.right, event.frame.right);
        // The clipped edges only decide whether anything would show. The picture is drawn into the
        // full bounds, which keeps its scale at the frame's edge.
        if (right > left && bottom > top) {
            StResPicture picture(pictureID);
            if (!!picture)
                DrawPicture(picture, &r);
        }
    } catch (...) {
        if (port.GetNesting() > 0)
            port.EndDraw();
        SetPort(previous);
        throw;
    }
    event.evt_out_flags |= PF_EventOut_HANDLED;
    port.EndDraw();
    SetPort(previous);
}

// ---- ECWButton ----

ECWButton::ECWButton(UInt16 id, FilterShell* shell, ShortPoint position, SInt16 normalPicture,
                     SInt16 pressedPicture, UInt8 kind)
    : ECWControl(id, shell, kind), fNormalPicture(normalPicture), fPressedPicture(pressedPicture) {
    StResPicture picture(normalPicture);
    // The bounds stay empty, so Contains never succeeds and the button takes no press.
    if (!picture)
        return;
    Rect size{0, 0, 0, 0};
    GetPictureBounds(picture, &size);
    const ShortRect bounds(position.v, position.h, static_cast<SInt16>(position.v + size.bottom),
                           static_cast<SInt16>(position.h + size.right));
    SetBounds(&bounds);
}

void ECWButton::Draw(PF_EventExtra& event) {
    DrawPictureResource(fNormalPicture, event);
}

bool ECWButton::DoMouseDown(PF_EventExtra& event, bool*) {
    if (!Contains(event))
        return false;
    DrawPictureResource(fPressedPicture, event);
    ClaimPress(event);
    return true;
}

bool ECWButton::DoMouseDrag(PF_EventExtra& event, bool*) {
    if (!OwnsPress(event))
        return false;
    if (Contains(event)) {
        DrawPictureResource(fPressedPicture, event);
        return true;
    }
    // The press stays claimed, so dragging back inside shows the pressed picture again.
    DrawPictureResource(fNormalPicture, event);
    return false;
}

bool ECWButton::DoMouseUp(PF_EventExtra& event, bool* changed) {
    if (!OwnsPress(event))
        return false;
    DrawPictureResource(fNormalPicture, event);
    if (!Contains(event) || !fShell)
        return false;
    return fShell->CustomControlEventFilter(event, fID, changed);
}

ZKT_END_NAMESPACE
