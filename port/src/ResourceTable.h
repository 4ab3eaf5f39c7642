// The parsed, bounds-checked table of one module's resource blob.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zktport {

struct ResourceKey {
    bool isInt = true;
    uint16_t id = 0;
    const char* text = nullptr; // inside the blob, terminated within it
};

struct ResourceEntry {
    ResourceKey type;
    ResourceKey name;
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};

// A type or name argument of the resource calls: MAKEINTRESOURCEA(id) or text.
ResourceKey KeyFromArgument(const char* argument);
bool KeysEqual(const ResourceKey& a, const ResourceKey& b);
// Enumeration order: names first by their bytes, then IDs ascending.
bool KeyBefore(const ResourceKey& a, const ResourceKey& b);

class ResourceTable {
public:
    // Checks every offset of the blob; a blob that fails any check gives an
    // empty table (false).
    bool Parse(const uint8_t* blob, size_t size);

    const ResourceEntry* Find(const ResourceKey& type, const ResourceKey& name) const;
    // The entries of one type in enumeration order.
    std::vector<const ResourceEntry*> OfType(const ResourceKey& type) const;
    bool Owns(const void* entry) const;
    bool HasType(const ResourceKey& type) const;

private:
    std::vector<ResourceEntry> fEntries;
};

} // namespace zktport
