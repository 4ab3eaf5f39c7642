// zkt-host event EFFECT [actions]: the actions run in their order on one
// instance, each event reported on a line of its own.
#include "CommandValues.h"
#include "EffectEvents.h"
#include "PluginModule.h"

#include "zktport/Alerts.h"
#include "zktport/Dialogs.h"
#include "zktport/Replies.h"
#include "zktport/Shell.h"
#include "zktport/ShownText.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <ostream>
#include <string>

namespace zkthost {

namespace {

// INDEX or INDEX@H,V; error says what is wrong with text.
bool ParseTarget(const std::string& text, bool withPoint, int32_t& index, int16_t& h, int16_t& v,
                 std::string& error) {
    // Read wide, so that a number past its range is told as such.
    long long i = 0, x = 0, y = 0;
    char tail = 0;
    const bool read = withPoint
                          ? std::sscanf(text.c_str(), "%lld@%lld,%lld%c", &i, &x, &y, &tail) == 3
                          : std::sscanf(text.c_str(), "%lld%c", &i, &tail) == 1;
    if (!read || i < 1 || i > INT32_MAX) {
        error = withPoint ? "takes INDEX@H,V (INDEX from 1)" : "takes a parameter INDEX (from 1)";
        return false;
    }
    if (x < -32768 || x > 32767 || y < -32768 || y > 32767) {
        error = "takes a point H,V of -32768 to 32767 each, not " + text.substr(text.find('@') + 1);
        return false;
    }
    index = int32_t(i);
    h = int16_t(x);
    v = int16_t(y);
    return true;
}

void Report(const char* what, const std::string& target, const EffectInstance& instance,
            const EventAnswer& answer, std::ostream& out) {
    out << what << " " << target << ": status " << answer.status;
    // A name may be a file's (a preset's, in the header row).
    for (int32_t i : answer.changed)
        out << "; changed " << i << " \""
            << zktport::ShownText(instance.Params().Definition(i).name) << "\"";
    for (int32_t i : answer.renamed)
        out << "; renamed " << i << " \""
            << zktport::ShownText(instance.Params().Definition(i).name) << "\"";
    if (!answer.message.empty())
        out << "; message \"" << zktport::ShownText(answer.message) << "\"";
    for (const std::string& opened : answer.opened)
        out << "; shell " << zktport::ShownText(opened);
    out << "\n";
}

// Hears the alerts of the command, shown as before, and keeps whether one
// of them was an error's (the stop icon; not a fallback the effect went
// on without).
class ErrorAlertWatch {
public:
    ErrorAlertWatch() {
        zkt_alert_get_sink(&fPrevious, &fContext);
        zkt_alert_set_sink(Hear, this);
    }
    ~ErrorAlertWatch() { zkt_alert_set_sink(fPrevious, fContext); }
    ErrorAlertWatch(const ErrorAlertWatch&) = delete;
    ErrorAlertWatch& operator=(const ErrorAlertWatch&) = delete;
    // Whether an error alert came since the last call.
    bool Take() { return fRaised.exchange(false); }

private:
    static void Hear(const char* caption, const char* text, uint32_t flags, void* context) {
        auto* watch = static_cast<ErrorAlertWatch*>(context);
        if ((flags & kZktAlertIconStop) && !(flags & kZktAlertFallback))
            watch->fRaised = true;
        watch->fPrevious(caption, text, flags, watch->fContext);
    }
    ZktAlertSink fPrevious = nullptr;
    void* fContext = nullptr;
    std::atomic<bool> fRaised{false};
};

// A save whose dialog asked before replacing a file and had no yes is not
// made: the effect takes the cancelled dialog silently, so it is told here.
bool TellKeptFile(std::ostream& err) {
    char path[4096];
    int answered = 0;
    if (!zkt_take_kept_file(path, sizeof path, &answered))
        return false;
    err << "zkt-host: the save is not made: " << zktport::ShownText(path) << " already exists, and "
        << (answered ? "the answer to the question whether to replace it was not yes"
                     : "the question whether to replace it had no answer")
        << " (--reply message-box=6 before the click answers yes)\n";
    return true;
}

// An event failed when its status is not 0, the effect gave an error
// message or raised an error alert during it, or a save was not made for
// want of a yes.
bool Failed(const EventAnswer& answer, ErrorAlertWatch& alerts, std::ostream& err) {
    const bool alerted = alerts.Take();
    const bool kept = TellKeptFile(err);
    return answer.status != 0 || !answer.message.empty() || alerted || kept;
}

} // namespace

int RunEventCommand(const std::vector<std::string>& words, const std::string& file,
                    const HostOptions& options, const ParamSetter& set, std::ostream& out,
                    std::ostream& err) {
    if (words.size() < 2) {
        err << "zkt-host: event needs an effect\n";
        return 2;
    }
    if (file.empty()) {
        err << "zkt-host: no effect " << words[1] << "\n";
        return 2;
    }
    // Check every action before anything runs. The layer is the one the
    // instance runs on throughout, wherever --size stands.
    HostOptions layered = options;
    std::map<std::string, std::string> given;
    for (size_t i = 2; i < words.size(); i += 2) {
        const std::string& a = words[i];
        if (a != "--set" && a != "--reply" && a != "--draw" && a != "--click" && a != "--drag" &&
            a != "--release" && a != "--size") {
            err << "zkt-host: unknown event argument " << a << "\n";
            return 2;
        }
        if (i + 1 >= words.size()) {
            err << "zkt-host: " << a << " needs a value\n";
            return 2;
        }
        if (a == "--size") {
            if (!GivenOnce(given, a, words[i + 1], err))
                return 2;
            std::string error;
            if (!ParseLayerSize(words[i + 1], layered.width, layered.height, error)) {
                err << "zkt-host: " << error << "\n";
                return 2;
            }
            continue;
        }
        int32_t index = 0;
        int16_t h = 0, v = 0;
        std::string error;
        const bool point = a == "--click" || a == "--drag" || a == "--release";
        if ((point || a == "--draw") && !ParseTarget(words[i + 1], point, index, h, v, error)) {
            err << "zkt-host: " << a << " " << error << "\n";
            return 2;
        }
    }
    AnswerPresetSettings();
    PluginModule module(file);
    if (!module.Loaded()) {
        err << "zkt-host: " << module.Error() << "\n";
        return 1;
    }
    EffectInstance instance(module.Entry(), layered);
    EffectWindow window;
    zkt_ClearReplies(nullptr);
    zkt_shell_clear_requests();
    zkt_take_kept_file(nullptr, 0, nullptr);
    PF_Err e = instance.Send(PF_Cmd_GLOBAL_SETUP);
    if (!e)
        e = instance.Send(PF_Cmd_PARAMS_SETUP);
    if (!e)
        e = instance.Send(PF_Cmd_SEQUENCE_SETUP);
    if (e) {
        err << "zkt-host: set-up failed with status " << e << "\n";
        return 1;
    }
    int code = 0;
    bool failed = false;
    ErrorAlertWatch alerts;
    // The --sets since the last event, applied as one list before the next.
    std::vector<std::string> sets;
    auto applySets = [&]() {
        if (sets.empty())
            return;
        PF_Err change = 0;
        if (!set || !set(instance, sets, change))
            code = 2;
        else if (change)
            err << "zkt-host: parameter change failed with status " << change << "\n";
        if (code == 0)
            failed = alerts.Take() || change != 0 || failed;
        sets.clear();
    };
    EventRequest drag; // continuation words travel from one drag to the next
    for (size_t i = 2; code == 0 && i + 1 < words.size(); i += 2) {
        const std::string& a = words[i];
        const std::string& value = words[i + 1];
        int32_t index = 0;
        int16_t h = 0, v = 0;
        std::string error;
        if (a == "--size")
            continue;
        if (a == "--set") {
            sets.push_back(value);
            continue;
        }
        if (a != "--reply") {
            applySets();
            if (code != 0)
                break;
        }
        if (a == "--reply") {
            if (!PushScriptedReply(value, error)) {
                err << "zkt-host: " << error << "\n";
                code = 2;
            }
        } else if (a == "--draw") {
            ParseTarget(value, false, index, h, v, error);
            if (index >= instance.Params().Count()) {
                err << "zkt-host: no parameter " << index << "\n";
                code = 2;
                break;
            }
            EventRequest draw;
            draw.type = PF_Event_DRAW;
            draw.paramIndex = index;
            const EventAnswer answer = SendEvent(instance, window, draw);
            Report("draw", value, instance, answer, out);
            failed = Failed(answer, alerts, err) || failed;
        } else {
            ParseTarget(value, true, index, h, v, error);
            if (index >= instance.Params().Count()) {
                err << "zkt-host: no parameter " << index << "\n";
                code = 2;
                break;
            }
            if (a == "--click") {
                for (const EventAnswer& answer : Click(instance, window, index, h, v)) {
                    Report(answer.extra.e_type == PF_Event_DO_CLICK ? "click" : "release", value,
                           instance, answer, out);
                    failed = Failed(answer, alerts, err) || failed;
                    std::memcpy(drag.refcon, answer.extra.u.do_click.continue_refcon,
                                sizeof drag.refcon);
                }
            } else {
                drag.type = PF_Event_DRAG;
                drag.paramIndex = index;
                drag.h = h;
                drag.v = v;
                drag.lastTime = a == "--release";
                const EventAnswer answer = SendEvent(instance, window, drag);
                std::memcpy(drag.refcon, answer.extra.u.do_click.continue_refcon,
                            sizeof drag.refcon);
                Report(a == "--release" ? "release" : "drag", value, instance, answer, out);
                failed = Failed(answer, alerts, err) || failed;
            }
        }
    }
    if (code == 0)
        applySets();
    instance.Send(PF_Cmd_SEQUENCE_SETDOWN);
    instance.Send(PF_Cmd_GLOBAL_SETDOWN);
    zkt_ClearReplies(nullptr);
    return code == 0 && failed ? 1 : code;
}

} // namespace zkthost
