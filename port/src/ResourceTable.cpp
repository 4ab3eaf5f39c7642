/*
 * Turns a resource blob into entries that point into it, and looks them up by type and name. Parse
 * checks the whole blob first, so the lookups can follow key texts without knowing its size. Names
 * and data are not copied: the blob must outlive the table, and another Parse invalidates the
 * entry pointers that Find and OfType gave out. A key is a 16-bit ID or a text, and the two kinds
 * never compare equal.
 */
#include "ResourceTable.h"

#include "zktport/ResourceFormat.h"

#include <algorithm>
#include <cstring>

namespace zktport {

namespace {

// Little-endian whatever the host's byte order or the alignment of p: bytes 34 12 00 00 give
// 0x1234.
uint32_t Read32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool DecodeKey(uint32_t value, const uint8_t* blob, size_t size, ResourceKey& key) {
    if (value & ZKT_RSRC_INT_KEY) {
        // Bits 16 to 30 must be clear, or the cast below would cut different values down to one
        // ID.
        if (value & 0x7FFF0000u)
            return false;
        key.isInt = true;
        key.id = static_cast<uint16_t>(value);
        return true;
    }
    if (value >= size)
        return false;
    // The terminator must lie inside the blob, as KeysEqual and KeyBefore run strcmp on the text.
    // An empty text is refused.
    const void* end = std::memchr(blob + value, 0, size - value);
    if (!end || end == blob + value)
        return false;
    key.isInt = false;
    key.text = reinterpret_cast<const char*>(blob + value);
    return true;
}

} // namespace

ResourceKey KeyFromArgument(const char* argument) {
    ResourceKey key;
    // A value below 0x10000 is an ID, not an address: 5 gives ID 5, and null gives ID 0.
    if ((reinterpret_cast<uintptr_t>(argument) >> 16) == 0) {
        key.id = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(argument));
    } else {
        key.isInt = false;
        key.text = argument;
    }
    return key;
}

bool KeysEqual(const ResourceKey& a, const ResourceKey& b) {
    if (a.isInt != b.isInt)
        return false;
    return a.isInt ? a.id == b.id : std::strcmp(a.text, b.text) == 0;
}

bool KeyBefore(const ResourceKey& a, const ResourceKey& b) {
    if (a.isInt != b.isInt)
        return !a.isInt;
    return a.isInt ? a.id < b.id : std::strcmp(a.text, b.text) < 0;
}

bool ResourceTable::Parse(const uint8_t* blob, size_t size) {
    fEntries.clear();
    if (!blob || size < ZKT_RSRC_HEADER_SIZE || std::memcmp(blob, ZKT_RSRC_MAGIC, 4) != 0)
        return false;
    if ((blob[4] | blob[5] << 8) != ZKT_RSRC_VERSION)
        return false;
    const uint64_t count = Read32(blob + 8);
    // count is 64 bits wide, so even a count near 2^32 cannot wrap the product and slip past this
    // check.
    if (ZKT_RSRC_HEADER_SIZE + count * ZKT_RSRC_ENTRY_SIZE > size)
        return false;
    // Filled aside, so that a bad entry midway leaves fEntries empty rather than half filled.
    std::vector<ResourceEntry> entries(count);
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* e = blob + ZKT_RSRC_HEADER_SIZE + i * ZKT_RSRC_ENTRY_SIZE;
        ResourceEntry& entry = entries[i];
        const uint64_t offset = Read32(e + 8);
        const uint64_t length = Read32(e + 12);
        if (!DecodeKey(Read32(e), blob, size, entry.type) ||
            !DecodeKey(Read32(e + 4), blob, size, entry.name) || offset + length > size)
            return false;
        entry.data = blob + offset;
        entry.size = static_cast<uint32_t>(length);
    }
    fEntries = std::move(entries);
    return true;
}

const ResourceEntry* ResourceTable::Find(const ResourceKey& type, const ResourceKey& name) const {
    for (const ResourceEntry& e : fEntries)
        if (KeysEqual(e.type, type) && KeysEqual(e.name, name))
            return &e;
    return nullptr;
}

std::vector<const ResourceEntry*> ResourceTable::OfType(const ResourceKey& type) const {
    std::vector<const ResourceEntry*> out;
    for (const ResourceEntry& e : fEntries)
        if (KeysEqual(e.type, type))
            out.push_back(&e);
    // Stable, so that entries of one name stay in blob order and the one kept below is the one
    // Find returns.
    std::stable_sort(out.begin(), out.end(), [](const ResourceEntry* a, const ResourceEntry* b) {
        return KeyBefore(a->name, b->name);
    });
    // A corrupt blob may name one resource twice; the first one counts.
    out.erase(std::unique(out.begin(), out.end(),
                          [](const ResourceEntry* a, const ResourceEntry* b) {
                              return KeysEqual(a->name, b->name);
                          }),
              out.end());
    return out;
}

bool ResourceTable::Owns(const void* entry) const {
    if (fEntries.empty())
        return false;
    const ResourceEntry* p = static_cast<const ResourceEntry*>(entry);
    // Compared as addresses: only a pointer to one of our entries passes.
    auto first = reinterpret_cast<uintptr_t>(fEntries.data());
    auto at = reinterpret_cast<uintptr_t>(p);
    // The remainder test refuses an address that falls inside an entry instead of at its start.
    return at >= first && at < first + fEntries.size() * sizeof(ResourceEntry) &&
           (at - first) % sizeof(ResourceEntry) == 0;
}

bool ResourceTable::HasType(const ResourceKey& type) const {
    for (const ResourceEntry& e : fEntries)
        if (KeysEqual(e.type, type))
            return true;
    return false;
}

} // namespace zktport
