// The sequence data of an effect instance while it is live in the host's
// handle, and the shell's own record inside it. A 16-bit plug-in that hands
// a render to its 8-bit twin hands this block over as it is, so both engine
// builds must see one layout: the records are defined once, outside the
// per-build namespaces, and the layout is pinned below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <new>
#include <string>

#include "zktport/LiveBlocks.h"

namespace zkt {

constexpr uint32_t kShellRecordMagic = 0xBA5EBA11u;
constexpr uint32_t kShellRecordVersion = 1;
constexpr uint32_t kPresetNameListTag = 0xDECAFBADu;
// A flat stream keeps at most this many preset names.
constexpr uint32_t kMaxFlatPresetNames = 20;
// A flat stream starts with this word; a live block with 0.
constexpr uint32_t kFlatSequenceMarker = 1;
// Written beside the zero word of a live block. It only helps a reader of
// a dump: a block is live when the process knows its handle, never by its
// bytes (IsLiveSequenceBlock).
constexpr uint32_t kLiveSequenceTag = 0x5A4B544Cu; // 'ZKTL'

// Preset names by key (a preset header's host parameter index, or 0),
// ordered by key.
using PresetNameMap = std::map<uint32_t, std::string>;

struct ShellRecord {
    uint32_t magic;
    uint32_t version;
    uint32_t stamp; // milliseconds when made, or as read back
    uint32_t reserved;
    PresetNameMap* names;
};

// The host-order block the host's sequence handle holds while the instance
// is live. Both pointers are owned by their makers (the effect, the shell).
struct LiveSequenceBlock {
    uint32_t flatMarker; // 0 while live
    uint32_t liveTag;    // kLiveSequenceTag
    void* effectData;
    ShellRecord* shellRecord;
};

static_assert(sizeof(ShellRecord) == 24, "the shell record crosses engine builds");
static_assert(offsetof(ShellRecord, magic) == 0 && offsetof(ShellRecord, version) == 4 &&
                  offsetof(ShellRecord, stamp) == 8 && offsetof(ShellRecord, names) == 16,
              "the shell record crosses engine builds");
static_assert(sizeof(LiveSequenceBlock) == 24, "the live block crosses engine builds");
static_assert(offsetof(LiveSequenceBlock, flatMarker) == 0 &&
                  offsetof(LiveSequenceBlock, liveTag) == 4 &&
                  offsetof(LiveSequenceBlock, effectData) == 8 &&
                  offsetof(LiveSequenceBlock, shellRecord) == 16,
              "the live block crosses engine builds");

// A fresh record with no names; null when memory is short.
inline ShellRecord* NewShellRecord(uint32_t stamp) {
    PresetNameMap* names = new (std::nothrow) PresetNameMap;
    if (!names)
        return nullptr;
    ShellRecord* record =
        new (std::nothrow) ShellRecord{kShellRecordMagic, kShellRecordVersion, stamp, 0, names};
    if (!record)
        delete names;
    return record;
}

inline void DeleteShellRecord(ShellRecord* record) {
    if (!record)
        return;
    delete record->names;
    delete record;
}

// Whether the handle, locked at data and that large, is a live block: one
// that an engine of this process made and registered, and that has not
// been flattened or disposed since. Saved bytes never make a block live.
inline bool IsLiveSequenceBlock(const void* handle, const void* data, int64_t size) {
    if (!data || size < static_cast<int64_t>(sizeof(LiveSequenceBlock)))
        return false;
    return zkt_live_block_known(handle) &&
           static_cast<const LiveSequenceBlock*>(data)->flatMarker == 0;
}

} // namespace zkt
