#include "zktport/DisabledRender.h"

#include <cstring>
#include <mutex>
#include <string>

namespace {

struct Note {
    std::mutex lock;
    bool pending = false;
    std::string reason;
    std::string remedy;
};

Note& TheNote() {
    static auto* note = new Note;
    return *note;
}

void CopyOut(const std::string& text, char* out, size_t size) {
    if (!out || size == 0)
        return;
    const size_t n = text.size() < size ? text.size() : size - 1;
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

} // namespace

extern "C" void zkt_note_disabled_render(const char* reason, const char* remedy) {
    Note& note = TheNote();
    std::lock_guard<std::mutex> hold(note.lock);
    note.pending = true;
    note.reason = reason ? reason : "";
    note.remedy = remedy ? remedy : "";
}

extern "C" int zkt_take_disabled_render(char* reason, size_t reasonSize, char* remedy,
                                        size_t remedySize) {
    Note& note = TheNote();
    std::lock_guard<std::mutex> hold(note.lock);
    if (!note.pending)
        return 0;
    note.pending = false;
    CopyOut(note.reason, reason, reasonSize);
    CopyOut(note.remedy, remedy, remedySize);
    return 1;
}
