/*
 * Keeps a process-wide set of handle addresses behind one mutex, so a caller can ask whether a
 * handle was added and not yet removed. The handles are compared as addresses and are not read
 * through here.
 */
#include "zktport/LiveBlocks.h"

#include <cstdint>
#include <mutex>
#include <unordered_set>

namespace {

struct LiveTable {
    std::mutex lock;
    std::unordered_set<uintptr_t> handles;
};

// Never destroyed: modules may set sequences down from static destructors.
LiveTable& Table() {
    static LiveTable* table = new LiveTable;
    return *table;
}

uintptr_t Key(const void* p) {
    return reinterpret_cast<uintptr_t>(p);
}

} // namespace

extern "C" void zkt_live_block_add(const void* handle) {
    if (!handle)
        return;
    LiveTable& table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    // Adding a handle twice keeps one entry, so a single remove undoes both.
    table.handles.insert(Key(handle));
}

extern "C" void zkt_live_block_remove(const void* handle) {
    LiveTable& table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    table.handles.erase(Key(handle));
}

extern "C" int zkt_live_block_known(const void* handle) {
    if (!handle)
        return 0;
    LiveTable& table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    return table.handles.count(Key(handle)) != 0;
}
