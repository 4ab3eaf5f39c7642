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
    kZktAlertIconQuestion = 1u << 4
};

// The answer of a box that only offers OK.
enum { IDOK = 1 };

typedef void (*ZktAlertSink)(const char* caption, const char* text, uint32_t flags, void* context);

// Shows one alert; null strings count as empty.
void zkt_alert(const char* caption, const char* text, uint32_t flags);

// Installs a sink (null restores the default).
void zkt_alert_set_sink(ZktAlertSink sink, void* context);
void zkt_alert_get_sink(ZktAlertSink* sink, void** context);

#ifdef __cplusplus
}
#endif
