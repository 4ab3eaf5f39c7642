/*
 * Hands alert texts to a replaceable sink, stderr unless another is set, and answers questions
 * without a person. A question is raised as an alert first; its answer is then popped from the
 * message box reply channel, and the refusing button stands in when no usable reply is there. The
 * sink and its context are one pair, read and changed together under one lock.
 */
#include "zktport/Alerts.h"
#include "zktport/Replies.h"
#include "zktport/ShownText.h"

#include <cstdio>
#include <mutex>

namespace {

// The words are shown as a terminal takes them: a file's name in them may
// hold anything.
void StderrSink(const char* caption, const char* text, uint32_t flags, void*) {
    std::fprintf(stderr, "%s%s: %s\n", (flags & kZktAlertBeep) ? "\a" : "",
                 zktport::ShownText(caption).c_str(), zktport::ShownText(text).c_str());
    std::fflush(stderr);
}

std::mutex gSinkLock;
ZktAlertSink gSink = StderrSink;
void* gContext = nullptr;

} // namespace

extern "C" void zkt_alert(const char* caption, const char* text, uint32_t flags) {
    ZktAlertSink sink;
    void* context;
    {
        std::lock_guard<std::mutex> hold(gSinkLock);
        sink = gSink;
        context = gContext;
    }
    // Called outside the lock so a sink may raise alerts of its own.
    sink(caption ? caption : "", text ? text : "", flags, context);
}

// A null sink brings the stderr sink back and drops the context given with it.
extern "C" void zkt_alert_set_sink(ZktAlertSink sink, void* context) {
    std::lock_guard<std::mutex> hold(gSinkLock);
    gSink = sink ? sink : StderrSink;
    gContext = sink ? context : nullptr;
}

extern "C" void zkt_alert_get_sink(ZktAlertSink* sink, void** context) {
    std::lock_guard<std::mutex> hold(gSinkLock);
    if (sink)
        *sink = gSink;
    if (context)
        *context = gContext;
}

extern "C" int zkt_ask(const char* caption, const char* text, uint32_t buttons, uint32_t flags) {
    zkt_alert(caption, text, flags);
    if (buttons == kZktButtonsOK)
        return IDOK;
    // A yes/no box has no Cancel button, so its refusal is No.
    const int refused = buttons == kZktButtonsYesNo ? IDNO : IDCANCEL;
    ZktReply reply;
    if (!zkt_PopReply(ZKT_REPLY_MESSAGE_BOX, &reply))
        return refused;
    const int v = reply.value;
    // A reply counts only when it names a button of this box: IDYES to an OK/Cancel question
    // answers IDCANCEL.
    switch (buttons) {
    case kZktButtonsOKCancel:
        return v == IDOK || v == IDCANCEL ? v : refused;
    case kZktButtonsYesNoCancel:
        return v == IDYES || v == IDNO || v == IDCANCEL ? v : refused;
    case kZktButtonsYesNo:
        return v == IDYES || v == IDNO ? v : refused;
    default:
        return refused;
    }
}

extern "C" int zkt_message_box(const char* caption, const char* text, uint32_t buttons) {
    return zkt_ask(caption, text, buttons, kZktAlertIconQuestion);
}
