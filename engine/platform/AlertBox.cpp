#include "AlertBox.h"

#include "ResourceImp.h"
#include "StringUtilities.h"
#include "SystemErrorBox.h"

#include "zktport/Alerts.h"

ZKT_BEGIN_NAMESPACE

namespace {

void ListText(SInt16 listID, SInt16 index, char* out) {
    unsigned char text[256];
    GetIndStringSized(listID, index, text, sizeof text);
    CopyPToCString(out, text);
}

DebugStringListener gDebugListener = nullptr;
void* gDebugListenerContext = nullptr;

} // namespace

int ShowAlertBox(const char* caption, const char* text) {
    if (!text || !*text)
        text = "No resource string for this error";
    if (!caption || !*caption)
        caption = "Vornak Strata Ravarara Error";
    zkt_alert(caption, text, kZktAlertBeep | kZktAlertIconStop);
    return IDOK;
}

int PostErrorAlert(SInt16 errorNumber) {
    char text[256];
    char caption[256];
    ListText(420, errorNumber, text);
    ListText(424, 1, caption);
    return ShowAlertBox(caption, text);
}

void PostStringAlert(const char* text) {
    char caption[256];
    ListText(424, 1, caption);
    ShowAlertBox(caption, text);
}

void Win32DebugStr(const unsigned char* message) {
    char text[256];
    CopyPToCString(text, message);
    TRACE("%s", text);
    if (gDebugListener != nullptr)
        gDebugListener(text, gDebugListenerContext);
    Debugger();
}

void SetDebugStringListener(DebugStringListener listener, void* context) {
    gDebugListener = listener;
    gDebugListenerContext = context;
}

void GetDebugStringListener(DebugStringListener* listener, void** context) {
    if (listener != nullptr)
        *listener = gDebugListener;
    if (context != nullptr)
        *context = gDebugListenerContext;
}

ZKT_END_NAMESPACE
