/*
 * Draws picture rows in the effect window and turns the host's press, drag and release events into
 * clicks. HandleEvent filters by window, area and event type, calls one overridable handler and
 * tells the host whether it was handled. Drawing runs through DrawSeparator, which sets up the
 * port, draws the picture and lets a caller add more, such as a rendered preview. A press spans
 * several events: HandleClick stores its position and time in the event's refcon words, and
 * HandleDrag compares the release with them, so this state travels with the events.
 */
#include "AECustomControl.h"

#include "ECWControl.h"
#include "image/PixWorld.h"
#include "platform/StResPicture.h"
#include "platform/XPort.h"
#include "shell/FilterShell.h"

#include <cstdlib>
#include <utility>

ZKT_BEGIN_NAMESPACE

namespace {

// A press and release this close in place and time make a click.
constexpr int kClickSlop = 4;
constexpr SInt16 kClickTicks = 30;
constexpr SInt16 kPreviewInset = 2;
// Outside the 16-bit widget IDs.
constexpr int32_t kNoOwner = -1;

// The world's channels in the opposite order, as the device takes them.
void ReverseChannels(const PixWorld& world) {
    for (SInt32 row = 0; row < world.Height(); ++row) {
        // Each row starts from LineStart, so the loop does not depend on rows lying directly
        // behind one another.
        EnginePixel* p = world.LineStart(row);
        for (SInt32 col = 0; col < world.Width(); ++col, ++p) {
            // Swapping the outer pair and then the inner pair reverses all four channels in place;
            // a second pass would restore them.
            std::swap(p->alpha, p->blue);
            std::swap(p->red, p->green);
        }
    }
}

} // namespace

bool IsDrawableContext(HDC dc) {
    // A memory device context has no window and is refused, except in the two hosts named here,
    // where even a null context passes.
    return WindowFromDC(dc) != nullptr || xIsRunningVKF || xIsRunningPRM;
}

PF_Err GetEventDeviceContext(FilterShell* shell, const PF_EventExtra& event, HDC* dc) {
    *dc = nullptr;
    // This is success with a null context, so a caller must test the context as well as the error.
    if (!shell || xIsRunningAVX)
        return 0;
    // Without the call's records there is no host to ask.
    if (!shell->GetInData())
        return paramErr;
    void* data = nullptr;
    const PF_Err error = shell->GetCGrafData(event.cgraf_port, PF_CGrafData_DC, &data);
    *dc = static_cast<HDC>(data);
    return error;
}

// ---- AECustomControl ----

AECustomControl::AECustomControl(SInt32 index, const char* name)
    : AEControl(index, name, -1, -1, nullptr, nullptr) {
    fDef.param_type = PF_Param_NO_DATA;
}

SInt32 AECustomControl::Param_Setup() {
    fDef.ui_flags |= PF_PUI_CONTROL;
    // If either size call throws, both fields become 0, so no half-set size is left, and the
    // parameter is still added.
    try {
        fDef.ui_width = GetWidth();
        fDef.ui_height = GetHeight();
    } catch (...) {
        fDef.ui_width = 0;
        fDef.ui_height = 0;
    }
    return AddParam();
}

bool AECustomControl::CustomUI_Setup(PF_CustomUIInfo* info) {
    if (info)
        info->events |= PF_EI_EFFECT_WINDOW;
    return true;
}

SInt32 AECustomControl::HandleEvent(PF_EventExtra* event) {
    // A null event is an error, while an event for another kind of window is just ignored with 0.
    if (!event)
        return kEffectErrStructDamaged;
    if (!event->context || event->context->window_type != PF_Window_EFFECT)
        return 0;
    bool handled = false;
    SInt32 result = 0;
    // In the control area presses, drags and draws have handlers; in the title area only draws do.
    // Other events end up unhandled.
    if (event->area == PF_Area_CONTROL) {
        switch (event->e_type) {
        case PF_Event_DO_CLICK:
            result = HandleClick(event, &handled);
            break;
        case PF_Event_DRAG:
            result = HandleDrag(event, &handled);
            break;
        case PF_Event_DRAW:
            result = DrawCustomControl(event, &handled);
            break;
        default:
            break;
        }
    } else if (event->area == PF_Area_TITLE && event->e_type == PF_Event_DRAW) {
        result = DrawControlTitle(event, &handled);
    }
    // Added to the flags rather than assigned, so bits a handler set itself stay. A handler may
    // return an error and still count as handled.
    if (handled)
        event->evt_out_flags |= PF_EventOut_HANDLED;
    return result;
}

// This and the next three defaults do nothing and report the event as not handled, so a derived
// control overrides just the ones it needs.
SInt32 AECustomControl::DrawControlTitle(PF_EventExtra*, bool* handled) {
    *handled = false;
    return 0;
}

SInt32 AECustomControl::DrawCustomControl(PF_EventExtra*, bool* handled) {
    *handled = false;
    return 0;
}

SInt32 AECustomControl::HandleClick(PF_EventExtra*, bool* handled) {
    *handled = false;
    return 0;
}

SInt32 AECustomControl::HandleDrag(PF_EventExtra*, bool* handled) {
    *handled = false;
    return 0;
}

// ---- AEPixSeparatorControl ----

AEPixSeparatorControl::AEPixSeparatorControl(SInt32 index, const char* name, SInt16 pictureID,
                                             PixSepStateFlag state)
    : AECustomControl(index, name), fPictureID(pictureID), fState(state) {
    bool loaded = false;
    try {
        // Opened here only to be measured; DrawSeparator opens the picture again by its ID for
        // each draw.
        StResPicture picture(pictureID);
        if (!!picture) {
            Rect bounds{0, 0, 0, 0};
            GetPictureBounds(picture, &bounds);
            fWidth = static_cast<SInt16>(bounds.right - bounds.left);
            fHeight = static_cast<SInt16>(bounds.bottom - bounds.top);
            loaded = true;
        }
    } catch (...) {
        loaded = false;
    }
    if (loaded) {
        // Sets or clears the bit explicitly, so the class-wide collapsed default has no say for
        // this control.
        StartCollapsed(fState == kPixSepCollapsed);
    } else {
        // Without its picture the row has no size and starts collapsed, whatever state was asked
        // for. Both sizes are reset because the failure may come after one was stored.
        fWidth = 0;
        fHeight = 0;
        StartCollapsed(true);
    }
}

SInt32 AEPixSeparatorControl::DrawCustomControl(PF_EventExtra* event, bool* handled) {
    return DrawSeparator(event, handled, nullptr);
}

SInt32 AEPixSeparatorControl::DrawSeparator(PF_EventExtra* event, bool* handled,
                                            const std::function<void(XPort&, const Rect&)>& more) {
    XPort port;
    // Fetched before SetPort below, so that the last step can make it current again.
    XPort* previous = GetPort(nullptr);
    HDC dc = nullptr;
    PF_Err error = 0;
    bool drawable = false;
    if (FilterShell* shell = GetFilterContext()) {
        error = GetEventDeviceContext(shell, *event, &dc);
        drawable = error == 0 && IsDrawableContext(dc);
    }
    // The current port has not been changed yet, so this return has nothing to restore. A context
    // that cannot be drawn to gives 0 and leaves the event unhandled.
    if (!drawable)
        return error;

    SetPort(&port);
    try {
        port.BeginDraw(dc);
        Rect r{event->frame.top, event->frame.left, event->frame.bottom, event->frame.right};
        // The whole frame is erased before r is fitted to the picture, which also clears the area
        // the picture does not cover.
        port.EraseRect(&r);
        // The width becomes the picture's either way, while the height is only cut down. A frame
        // 180 wide and 40 high with a 200 by 30 picture gives 200 by 30; a frame 20 high stays 20.
        if (r.right - r.left != GetWidth())
            r.right = static_cast<SInt16>(r.left + GetWidth());
        if (r.bottom - r.top > GetHeight())
            r.bottom = static_cast<SInt16>(r.top + GetHeight());
        {
            // The inner block ends the picture's life before the extra drawing starts.
            StResPicture picture(fPictureID);
            if (!!picture)
                DrawPicture(picture, &r);
        }
        if (more)
            more(port, r);
        *handled = true;
    } catch (...) {
        // Part of the row may be drawn by now, so the event is marked as handled directly and the
        // exception stops here.
        event->evt_out_flags |= PF_EventOut_HANDLED;
    }
    // An exception can arrive before BeginDraw took effect or while drawing is still open; the
    // nesting count tells the two apart. The drawing is ended while this port is still current.
    if (port.GetNesting() > 0)
        port.EndDraw();
    SetPort(previous);
    return 0;
}

// ---- AEDynamicPixMapSeparatorControl ----

AEDynamicPixMapSeparatorControl::AEDynamicPixMapSeparatorControl(SInt32 index, const char* name,
                                                                 SInt16 pictureID,
                                                                 PixSepStateFlag state)
    : AEPixSeparatorControl(index, name, pictureID, state) {}

SInt32 AEDynamicPixMapSeparatorControl::DrawCustomControl(PF_EventExtra* event, bool* handled) {
    FilterShell* shell = GetFilterContext();
    // The lambda runs inside DrawSeparator's try block, so a failure while rendering still ends
    // the drawing and restores the port.
    return DrawSeparator(event, handled, [shell](XPort& port, const Rect& picture) {
        if (!shell)
            return;
        // A 100 by 20 picture leaves a preview of 96 by 16, two pixels in from each edge.
        const Rect inset{static_cast<SInt16>(picture.top + kPreviewInset),
                         static_cast<SInt16>(picture.left + kPreviewInset),
                         static_cast<SInt16>(picture.bottom - kPreviewInset),
                         static_cast<SInt16>(picture.right - kPreviewInset)};
        const SInt32 width = inset.right - inset.left;
        const SInt32 height = inset.bottom - inset.top;
        // A row too small for a preview shows the picture alone.
        if (width <= 0 || height <= 0)
            return;
        PixWorld preview(width, height);
        if (!preview.Valid())
            return;
        shell->RenderControlPixMap(preview);
        // Must come after the rendering and before the copy: the shell fills the world in the
        // engine's channel order, and CopyBits passes on what it finds.
        ReverseChannels(preview);
        preview.CopyBits(&port, &inset, nullptr);
    });
}

// ---- ButtonPixSeparatorControl ----

ButtonPixSeparatorControl::ButtonPixSeparatorControl(SInt32 index, const char* name,
                                                     SInt16 pictureID, SInt32 linkedControl,
                                                     PixSepStateFlag state)
    : AEPixSeparatorControl(index, name, pictureID, state), fLinkedControl(linkedControl) {}

SInt32 ButtonPixSeparatorControl::HandleClick(PF_EventExtra* event, bool* handled) {
    if (event->area != PF_Area_CONTROL) {
        *handled = false;
        return 0;
    }
    PF_DoClickEventInfo& click = event->u.do_click;
    // The host hands both words back with the drag events of this press.
    click.continue_refcon[0] =
        static_cast<int32_t>(static_cast<UInt32>(static_cast<UInt16>(click.screen_point.v)) << 16 |
                             static_cast<UInt16>(click.screen_point.h));
    click.continue_refcon[1] = static_cast<int32_t>(click.when);
    // No widget owns a new press until one claims it; the host's zero would
    // name the widget with ID 0, so its release would fire without a press.
    click.continue_refcon[ECWControl::kOwnerWord] = kNoOwner;
    bool taken = false;
    bool changed = false;
    if (click.num_clicks >= 1) {
        // The button is already up in this event, so the release handler gets the first chance and
        // the press handler only what it leaves.
        if (click.last_time)
            taken = DoMouseUp(*event, &changed);
        if (!taken)
            taken = DoMouseDown(*event, &changed);
        if (!taken) {
            // No widget took the press, so drag events are requested. The release then arrives in
            // HandleDrag, which decides whether it was a click.
            click.send_drag = true;
            taken = true;
            changed = false;
        }
    }
    *handled = taken;
    // Kept apart from handled: a handler can take the event without changing a value, and then the
    // linked parameter is left alone.
    if (changed)
        MarkAsChanged();
    return 0;
}

SInt32 ButtonPixSeparatorControl::HandleDrag(PF_EventExtra* event, bool* handled) {
    if (event->area != PF_Area_CONTROL) {
        *handled = false;
        return 0;
    }
    PF_DoClickEventInfo& drag = event->u.drag;
    bool taken = false;
    bool changed = false;
    // Moves go to DoMouseDrag alone; the click test waits for the last event of the press.
    if (!drag.last_time) {
        taken = DoMouseDrag(*event, &changed);
    } else {
        // A widget that takes the release keeps it from also counting as a click.
        taken = DoMouseUp(*event, &changed);
        if (!taken) {
            const UInt32 down = static_cast<UInt32>(drag.continue_refcon[0]);
            // The row is in the high half and the column in the low half. The casts to SInt16
            // restore the signs, so 0x0064FFFB is row 100, column -5.
            const int downV = static_cast<SInt16>(down >> 16);
            const int downH = static_cast<SInt16>(down & 0xFFFF);
            const auto ticks = static_cast<SInt16>(
                static_cast<UInt16>(drag.when - static_cast<UInt32>(drag.continue_refcon[1])));
            // The limits are exclusive: 3 pixels off in both directions and 29 ticks still make a
            // click, 4 pixels or 30 ticks do not.
            if (std::abs(drag.screen_point.v - downV) < kClickSlop &&
                std::abs(drag.screen_point.h - downH) < kClickSlop && ticks < kClickTicks) {
                // Click counts other than 1 and 2 have no handler and leave the release unhandled.
                if (drag.num_clicks == 1)
                    taken = DoClick(*event, &changed);
                else if (drag.num_clicks == 2)
                    taken = DoDoubleClick(*event, &changed);
            }
        }
    }
    *handled = taken;
    if (changed)
        MarkAsChanged();
    return 0;
}

// The default mouse hooks clear changed and claim nothing, so a press falls through to the drag
// request and a release to the click test.
bool ButtonPixSeparatorControl::DoMouseDown(PF_EventExtra&, bool* changed) {
    *changed = false;
    return false;
}

bool ButtonPixSeparatorControl::DoMouseUp(PF_EventExtra&, bool* changed) {
    *changed = false;
    return false;
}

bool ButtonPixSeparatorControl::DoMouseDrag(PF_EventExtra&, bool* changed) {
    *changed = false;
    return false;
}

bool ButtonPixSeparatorControl::DoClick(PF_EventExtra&, bool* changed) {
    *changed = false;
    return false;
}

bool ButtonPixSeparatorControl::DoDoubleClick(PF_EventExtra&, bool* changed) {
    *changed = false;
    return false;
}

void ButtonPixSeparatorControl::MarkAsChanged() {
    FilterShell* shell = GetFilterContext();
    // A linked control of 0 means there is none to report. The stored value is resolved to a host
    // index at each call, since the shell's MarkAsChanged takes an index.
    if (fLinkedControl != 0 && shell)
        shell->MarkAsChanged(shell->ResolveParamIndex(fLinkedControl));
}

ZKT_END_NAMESPACE
