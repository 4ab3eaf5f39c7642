#include "zktport/DisabledRender.h"

#include "CopyOut.h"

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
    zktport::CopyOut(note.reason, reason, reasonSize);
    zktport::CopyOut(note.remedy, remedy, remedySize);
    return 1;
}
