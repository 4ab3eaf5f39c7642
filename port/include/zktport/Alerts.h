// Alerts of a headless system: every message box goes to one process-wide
// sink. The default sink writes caption and text to stderr; tests install
// a sink of their own to read what would have been shown.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    kZktAlertBeep = 1u << 0,
    kZktAlertIconInformation = 1u << 1,
    kZktAlertIconStop = 1u << 2,
    kZktAlertIconWarning = 1u << 3,
    kZktAlertIconQuestion = 1u << 4,
    // The operation went on without what failed and still delivered its
    // result: the box looks the same, a host may take it as a warning.
    kZktAlertFallback = 1u << 5,
    // The effect's message to its host, which a host that reads no return
    // message (Avid's) shows as an alert: with the warning icon only a
    // warning, with the stop icon the reason of a failure when the call
    // fails.
    kZktAlertHostMessage = 1u << 6
};

// The answers of message boxes, and the button sets they offer.
enum { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };
enum {
    kZktButtonsOK = 0,
    kZktButtonsOKCancel = 1,
    kZktButtonsYesNoCancel = 3,
    kZktButtonsYesNo = 4
};

// The reply channel of questions (Replies.h): its value is the answer
// (IDYES, IDNO, ...); an empty channel answers IDCANCEL.
#define ZKT_REPLY_MESSAGE_BOX "message-box"

typedef void (*ZktAlertSink)(const char* caption, const char* text, uint32_t flags, void* context);

// Shows one alert; null strings count as empty.
void zkt_alert(const char* caption, const char* text, uint32_t flags);

// Asks a question with the buttons given: the caption and text go to the
// sink (with the question icon) as any alert, the answer comes from the
// ZKT_REPLY_MESSAGE_BOX channel. A box with only OK answers IDOK.
int zkt_message_box(const char* caption, const char* text, uint32_t buttons);

// The same with the alert flags given (icon, beep) in place of the
// question icon. A Yes/No box has no cancel: an empty channel, or an
// answer the box does not offer, answers IDNO there (IDCANCEL elsewhere).
int zkt_ask(const char* caption, const char* text, uint32_t buttons, uint32_t flags);

// Installs a sink (null restores the default).
void zkt_alert_set_sink(ZktAlertSink sink, void* context);
void zkt_alert_get_sink(ZktAlertSink* sink, void** context);

#ifdef __cplusplus
}
#endif
