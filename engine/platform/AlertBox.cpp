/*
 * Turns error numbers and plain texts into alert boxes, and passes debug strings to the trace, an
 * optional listener and the debugger. The posting functions take the caption, and the text for an
 * error number, from string lists, then end in Box, which fills in defaults and raises the alert.
 * The listener and its context are file-wide state, set together and read without locking.
 */
#include "AlertBox.h"

#include "ResourceImp.h"
#include "StringUtilities.h"
#include "SystemErrorBox.h"

#include "zktport/Alerts.h"

ZKT_BEGIN_NAMESPACE

namespace {

// An entry is a length-prefixed string of up to 255 bytes, so out needs room for 256 with the
// terminator.
void ListText(SInt16 listID, SInt16 index, char* out) {
    unsigned char text[256];
    GetIndStringSized(listID, index, text, sizeof text);
    CopyPToCString(out, text);
}

DebugStringListener gDebugListener = nullptr;
void* gDebugListenerContext = nullptr;

} // namespace

namespace {

int Box(const char* caption, const char* text, uint32_t flags) {
    if (!text || !*text)
        text = "No resource string for this error";
    if (!caption || !*caption)
        caption = "Vornak Strata Ravarara Error";
    zkt_alert(caption, text, kZktAlertBeep | flags);
    // The answer is fixed and does not depend on zkt_alert.
    return IDOK;
}

int StopBox(const char* caption, const char* text, uint32_t more) {
    return Box(caption, text, kZktAlertIconStop | more);
}

void StringAlert(const char* text, uint32_t more) {
    char caption[256];
    ListText(424, 1, caption);
    StopBox(caption, text, more);
}

void HostMessageBox(SInt16 errorNumber, const char* text, uint32_t icon) {
    // A number of 0 or below is a status: the list would answer its first
    // entry for it.
    char entry[256] = "";
    char caption[256];
    if (errorNumber > 0)
        ListText(420, errorNumber, entry);
    ListText(424, 1, caption);
    // The condition groups as (entry[0] || !text): a list entry wins, text stands in for an empty
    // one, and with neither the empty entry makes Box use its default.
    Box(caption, entry[0] || !text ? entry : text, icon | kZktAlertHostMessage);
}

} // namespace

int ShowAlertBox(const char* caption, const char* text) {
    return StopBox(caption, text, 0);
}

int PostErrorAlert(SInt16 errorNumber) {
    return PostDetailedErrorAlert(errorNumber, std::string());
}

int PostDetailedErrorAlert(SInt16 errorNumber, const std::string& detail) {
    char text[256];
    char caption[256];
    ListText(420, errorNumber, text);
    ListText(424, 1, caption);
    if (detail.empty())
        return ShowAlertBox(caption, text);
    return ShowAlertBox(caption, (std::string(text) + " " + detail).c_str());
}

void PostHostMessageAlert(SInt16 errorNumber, const char* text) {
    HostMessageBox(errorNumber, text, kZktAlertIconStop);
}

void PostHostWarningAlert(SInt16 errorNumber, const char* text) {
    HostMessageBox(errorNumber, text, kZktAlertIconWarning);
}

void PostStringAlert(const char* text) {
    StringAlert(text, 0);
}

void PostFallbackAlert(const char* text) {
    StringAlert(text, kZktAlertFallback);
}

void Win32DebugStr(const unsigned char* message) {
    char text[256];
    CopyPToCString(text, message);
    // Passed as an argument, so percent signs in the message are not read as format directives.
    TRACE("%s", text);
    // Called before the break, so the listener has the message even if execution stops there. It
    // must copy what it keeps, since text is a local buffer.
    if (gDebugListener != nullptr)
        gDebugListener(text, gDebugListenerContext);
    Debugger();
}

void SetDebugStringListener(DebugStringListener listener, void* context) {
    gDebugListener = listener;
    gDebugListenerContext = context;
}

// Either pointer may be null to skip that value.
void GetDebugStringListener(DebugStringListener* listener, void** context) {
    if (listener != nullptr)
        *listener = gDebugListener;
    if (context != nullptr)
        *context = gDebugListenerContext;
}

ZKT_END_NAMESPACE
