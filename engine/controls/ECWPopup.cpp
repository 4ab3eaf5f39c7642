/*
 * Shows a preset name on a picture button and runs the preset menu when it is pressed. Draw asks
 * the shell for the name and DrawText fits it to the button. DoMouseDown tracks the menu, reports
 * a new choice to the shell and leaves the current item in the event's continue_refcon, where
 * DoMouseUp picks it up. That word and the press claim are what tie the two events together.
 */
#include "ECWPopup.h"

#include "AECustomControl.h"
#include "platform/MenusImp.h"
#include "platform/StringUtilities.h"
#include "platform/XPort.h"

#include "zktport/Cursors.h"
#include "zktport/DeviceContext.h"

#include <cstring>
#include <string>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr int kTextInset = 4;    // from the left edge
constexpr int kTextRightGap = 1; // kept free at the right edge
constexpr int kBaselineRaise = 3;
// The length byte in front of fText can count no further than this.
constexpr size_t kMaxText = 255;

int TextWidth(HDC dc, const std::string& text, size_t count) {
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(count), &size);
    return size.cx;
}

// The next place after at where the text can be cut without splitting a
// UTF-8 sequence.
size_t NextCut(const std::string& text, size_t at) {
    ++at;
    // Continuation bytes have the form 10xxxxxx, so for a two-byte character at 0 the result is 2.
    // From the end of the text the result is size + 1, which ends the loop in DrawText.
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        ++at;
    return at;
}

} // namespace

ECWPopup::ECWPopup(UInt16 id, FilterShell* shell, ShortPoint position, HMENU menu, bool flag,
                   SInt16 currentItem, SInt16 normalPicture, SInt16 pressedPicture, UInt8 kind,
                   SInt32 paramIndex, AEPresetType presetType)
    : ECWButton(id, shell, position, normalPicture, pressedPicture, kind), fMenu(menu), fFlag(flag),
      fCurrentItem(currentItem), fParamIndex(paramIndex), fPresetType(presetType) {
    // Stands in the text until the first Draw with a shell replaces it.
    C2PString("Choose Preset", fText);
}

void ECWPopup::Draw(PF_EventExtra& event) {
    ECWButton::Draw(event);
    if (!fShell)
        return;
    fShell->GetPresetName(static_cast<UInt32>(fParamIndex), fText);
    DrawText(event);
}

void ECWPopup::DrawText(PF_EventExtra& event) {
    HDC dc = nullptr;
    if (xIsRunningAVX || GetEventDeviceContext(fShell, event, &dc) != 0 || !dc)
        return;
    // The port lives on the stack, so the previous one must be set again before this method
    // returns.
    XPort* previous = GetPort(nullptr);
    XPort port;
    SetPort(&port);
    port.BeginDraw(dc);
    const Rect r = WindowRect(event);
    std::string text;
    P2CString(fText, text);
    // With edges at 10 and 110 the room is 109 - 14 = 95.
    const int room = (r.right - kTextRightGap) - (r.left + kTextInset);
    if (TextWidth(dc, text, text.size()) > room) {
        const int dots = TextWidth(dc, "...", 3);
        size_t keep = 0;
        for (size_t n = NextCut(text, 0); n <= text.size(); n = NextCut(text, n)) {
            // Keeps the longest prefix that leaves the dots strictly inside the room: with room 95
            // and dots 9 wide, a prefix of 85 stays and one of 86 does not. If none fits, keep
            // stays 0 and only the dots are drawn.
            if (TextWidth(dc, text, n) + dots >= room)
                break;
            keep = n;
        }
        text.resize(keep);
        for (int i = 0; i < 3 && text.size() < kMaxText; ++i)
            text += '.';
        // The shortened text is stored back, so GetText gives what is on screen.
        C2PString(text, fText);
    }
    // Transparent mode lets the button picture show behind the letters. SetBkMode returns 0 on
    // failure, and then there is no old mode to restore.
    const int mode = SetBkMode(dc, TRANSPARENT);
    // The port leaves the context aligning at the baseline from the current
    // position.
    MoveToEx(dc, r.left + kTextInset, r.bottom - kBaselineRaise, nullptr);
    TextOutA(dc, r.left + kTextInset, r.bottom - kBaselineRaise, text.c_str(),
             static_cast<int>(text.size()));
    if (mode)
        SetBkMode(dc, mode);
    port.EndDraw();
    SetPort(previous);
}

bool ECWPopup::DoMouseDown(PF_EventExtra& event, bool* changed) {
    if (!Contains(event))
        return false;
    DrawPictureResource(fPressedPicture, event);
    ClaimPress(event);
    bool answer = true;
    if (!fMenu)
        return answer;
    // The menu takes the press; no drag follows it.
    event.u.do_click.send_drag = false;
    HDC dc = nullptr;
    GetEventDeviceContext(fShell, event, &dc);
    HWND window = dc ? WindowFromDC(dc) : nullptr;
    POINT at{0, 0};
    // The menu opens at the button's top left corner in screen coordinates. Without a window from
    // the context it opens at the cursor, owned by the host's main window if that can be had.
    if (window) {
        const Rect r = WindowRect(event);
        at = POINT{r.left, r.top};
        ClientToScreen(window, &at);
    } else {
        const PF_InData* in = fShell ? fShell->GetInData() : nullptr;
        if (in && in->utils && in->utils->get_platform_data)
            in->utils->get_platform_data(in->effect_ref, PF_PlatData_MAIN_WND, &window);
        GetCursorPos(&at);
    }
    const int item = TrackPopupMenuAt(fMenu, static_cast<SInt16>(at.y), static_cast<SInt16>(at.x),
                                      fCurrentItem, window);
    // An item of 0 means nothing was chosen; choosing the current item again does not reach the
    // shell either.
    if (item != 0 && item != fCurrentItem) {
        fCurrentItem = static_cast<SInt16>(item);
        answer = fShell && fShell->HandlePresetPopupEvent(event, this, changed, -1);
        if (answer) {
            Draw(event);
            *changed = true;
        }
    }
    event.u.do_click.continue_refcon[kMenuItemWord] = fCurrentItem;
    return answer;
}

bool ECWPopup::DoMouseDrag(PF_EventExtra& event, bool* changed) {
    if (!Contains(event))
        return false;
    Draw(event);
    *changed = true;
    return true;
}

bool ECWPopup::DoMouseUp(PF_EventExtra& event, bool* changed) {
    bool answer = false;
    const int32_t item = event.u.do_click.continue_refcon[kMenuItemWord];
    // The item is handed over even if the pointer has left the button, as long as this popup owns
    // the press. Here the shell gets the item itself, where DoMouseDown passes -1.
    if (xIsRunningVKF && item != 0 && OwnsPress(event) && fShell) {
        fShell->HandlePresetPopupEvent(event, this, changed, item);
        answer = true;
    }
    if (Contains(event)) {
        Draw(event);
        *changed = true;
        return true;
    }
    return answer;
}

ZKT_END_NAMESPACE
