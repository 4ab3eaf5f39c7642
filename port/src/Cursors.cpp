/*
 * Keeps one current cursor and one pointer position for the whole process; the setters store what
 * the getters read back. Both coordinates share one atomic word, so a reader cannot see x of one
 * call with y of another.
 */
#include "zktport/Cursors.h"

#include <atomic>

struct ZktCursor {
    unsigned id;
};

namespace {

ZktCursor gSystemCursors[] = {{IDC_ARROW}, {IDC_IBEAM}, {IDC_WAIT}, {IDC_CROSS}};

std::atomic<HCURSOR> gCurrent{&gSystemCursors[0]};
std::atomic<long long> gPosition{0}; // x in the low 32 bits, y in the high

} // namespace

extern "C" HCURSOR zkt_SystemCursor(unsigned id) {
    for (ZktCursor& cursor : gSystemCursors)
        if (cursor.id == id)
            return &cursor;
    return nullptr;
}

extern "C" HCURSOR SetCursor(HCURSOR cursor) {
    return gCurrent.exchange(cursor);
}

extern "C" HCURSOR GetCursor(void) {
    return gCurrent.load();
}

extern "C" int GetCursorPos(POINT* out) {
    if (!out)
        return 0;
    const unsigned long long packed = static_cast<unsigned long long>(gPosition.load());
    out->x = static_cast<int32_t>(static_cast<uint32_t>(packed));
    out->y = static_cast<int32_t>(static_cast<uint32_t>(packed >> 32));
    return 1;
}

extern "C" int SetCursorPos(int x, int y) {
    // Going through uint32_t keeps a negative x from sign-extending over y: x = -1 fills just the
    // low half.
    const unsigned long long packed =
        static_cast<unsigned long long>(static_cast<uint32_t>(y)) << 32 | static_cast<uint32_t>(x);
    gPosition.store(static_cast<long long>(packed));
    return 1;
}
