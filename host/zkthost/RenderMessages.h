// What a render tells on stderr besides its frames: the progress line and
// the alerts the effect raises.
#pragma once

#include "StopSignals.h"

#include "zktport/Alerts.h"
#include "zktport/ShownText.h"

#include <cstdint>
#include <mutex>
#include <ostream>
#include <set>
#include <streambuf>
#include <string>
#include <tuple>
#include <vector>

namespace zkthost {

// An effect's words on one line of zkt-host's, so that a grep for the line
// keeps all of them: each run of line ends, with the blanks around it, is
// one blank.
inline std::string OneLine(const std::string& text) {
    std::string line;
    bool broken = false;
    for (char c : text) {
        if (c == '\n' || c == '\r') {
            while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
                line.pop_back();
            broken = true;
        } else if (broken && (c == ' ' || c == '\t')) {
            continue;
        } else {
            if (broken && !line.empty())
                line += ' ';
            broken = false;
            line += c;
        }
    }
    return line;
}

// A render's stderr: a message first ends the progress line, so that it
// never runs into "rendered frame 2 of 5". On a terminal the progress line
// is one line rewritten; elsewhere (a farm's log) each frame is a line.
class MessageBuf : public std::streambuf {
public:
    MessageBuf(std::ostream& to, bool terminal) : fTo(to), fTerminal(terminal) {}
    // frame of the run's count frames, the index-th, is rendered.
    void Progress(int64_t frame, int64_t index, int64_t count) {
        if (!fTerminal) {
            fTo << "zkt-host: frame " << frame << " rendered (" << index << " of " << count << ")\n"
                << std::flush;
            return;
        }
        fTo << "\rzkt-host: rendered frame " << index << " of " << count << std::flush;
        fOpen = true;
        NoteOpenProgressLine(true);
    }
    void EndProgress() {
        if (fOpen)
            fTo << "\n" << std::flush;
        fOpen = false;
        NoteOpenProgressLine(false);
    }

protected:
    int overflow(int c) override {
        if (c == traits_type::eof())
            return 0;
        EndProgress();
        fTo.put(char(c));
        return fTo ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char* text, std::streamsize n) override {
        EndProgress();
        fTo.write(text, n);
        return fTo ? n : 0;
    }
    int sync() override {
        fTo.flush();
        return 0;
    }

private:
    std::ostream& fTo;
    bool fTerminal;
    bool fOpen = false;
};

// The alerts an effect raises while it renders, kept for the render loop
// and then told in zkt-host's own lines (after the progress line): a stop
// alert means the frame has no picture, unless the effect went on without
// what failed (a fallback), which is a warning. Under Avid's wrapper the
// effect's messages to the host come as alerts too: they stand for the
// return message, except those marked as warnings (the warning icon), which
// are told as the frame's warnings and are never a failure's reason. They
// may come from the effect's worker threads.
struct AlertLog {
    // What a stretch of the render raised that is not yet told: its error
    // alerts and its messages to the host, each joined by "; ".
    struct Heard {
        std::string error;
        std::string message;
        void Add(const Heard& more) {
            Join(error, more.error);
            Join(message, more.message);
        }
        static void Join(std::string& to, const std::string& text) {
            if (!text.empty() && to.find(text) == std::string::npos)
                to += (to.empty() ? "" : "; ") + text;
        }
    };
    std::mutex lock;
    std::vector<std::tuple<std::string, std::string, uint32_t>> alerts;
    ZktAlertSink previous = nullptr;
    void* previousContext = nullptr;
    static void Collect(const char* caption, const char* text, uint32_t flags, void* context) {
        AlertLog* log = static_cast<AlertLog*>(context);
        std::lock_guard<std::mutex> hold(log->lock);
        log->alerts.emplace_back(caption, text, flags);
    }
    AlertLog() {
        zkt_alert_get_sink(&previous, &previousContext);
        zkt_alert_set_sink(Collect, this);
    }
    ~AlertLog() { zkt_alert_set_sink(previous, previousContext); }
    // Takes what came since the last call: a fallback or a message marked
    // as a warning is told as a warning of the frame named, other boxes (no
    // error of the effect's) go on to the sink as before; errors and
    // messages are answered, for the frame's one line. A warning said
    // again is told once, as each field's call of a frame warns alike;
    // with each set, every time (a preset load warns once a parameter, and
    // two parameters may share a name).
    Heard Take(MessageBuf& messages, std::ostream& err, const std::string& frameName,
               bool each = false) {
        std::vector<std::tuple<std::string, std::string, uint32_t>> shown;
        {
            std::lock_guard<std::mutex> hold(lock);
            shown.swap(alerts);
        }
        Heard heard;
        std::set<std::string> warned;
        for (const auto& [caption, text, flags] : shown) {
            messages.EndProgress();
            const std::string words = zktport::ShownText(OneLine(text.empty() ? caption : text));
            if (flags & kZktAlertFallback) {
                err << "zkt-host: " << frameName << "warning: " << words
                    << " (the effect went on without it)\n";
            } else if ((flags & kZktAlertHostMessage) && (flags & kZktAlertIconWarning)) {
                if (warned.insert(words).second || each)
                    err << "zkt-host: " << frameName << "warning: " << words << "\n";
            } else if (flags & kZktAlertHostMessage)
                Heard::Join(heard.message, words);
            else if (flags & kZktAlertIconStop)
                Heard::Join(heard.error, words);
            else
                previous(caption.c_str(), text.c_str(), flags, previousContext);
        }
        return heard;
    }
    // Tells all that came where no frame's line takes it.
    void Say(MessageBuf& messages, std::ostream& err, const std::string& frameName) {
        const Heard heard = Take(messages, err, frameName);
        if (!heard.message.empty())
            err << "zkt-host: " << frameName << heard.message << "\n";
        if (!heard.error.empty())
            err << "zkt-host: " << frameName << "the effect reported an error (" << heard.error
                << ")\n";
    }
};

} // namespace zkthost
