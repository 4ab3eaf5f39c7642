// Records every alert raised while it lives and puts the previous sink back.
#pragma once

#include "zktport/Alerts.h"

#include <string>
#include <vector>

// Alerts raised during a capture's life reach its static Record, with the object itself as
// context, and are appended as copies that the test reads through alerts().
struct CapturedAlert {
    std::string caption;
    std::string text;
    uint32_t flags;
};

class AlertCapture {
public:
    AlertCapture() {
        zkt_alert_get_sink(&fPrevious, &fPreviousContext);
        zkt_alert_set_sink(&AlertCapture::Record, this);
    }
    // Restores what was saved at construction, so nested captures must end in reverse order or a
    // sink whose object is gone would be installed again.
    ~AlertCapture() { zkt_alert_set_sink(fPrevious, fPreviousContext); }
    AlertCapture(const AlertCapture&) = delete;
    AlertCapture& operator=(const AlertCapture&) = delete;

    const std::vector<CapturedAlert>& alerts() const { return fAlerts; }

private:
    static void Record(const char* caption, const char* text, uint32_t flags, void* self) {
        static_cast<AlertCapture*>(self)->fAlerts.push_back({caption, text, flags});
    }

    std::vector<CapturedAlert> fAlerts;
    ZktAlertSink fPrevious = nullptr;
    void* fPreviousContext = nullptr;
};
