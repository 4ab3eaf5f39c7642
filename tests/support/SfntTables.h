// The tables of an sfnt font (a .ttf file or blob) by tag, and a table
// read over them that answers as the platform's GetFontData does: the
// table's size for a null buffer and length 0, the bytes that exist from
// an offset inside the table, an error for a missing table or an offset
// past its end.
#pragma once

#include "render/paths/FontTables.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fonttest {

using Bytes = std::vector<UInt8>;

// Tags as the table read takes them.
inline UInt32 Tag(const char* name) {
    return UInt32(UInt8(name[0])) | UInt32(UInt8(name[1])) << 8 | UInt32(UInt8(name[2])) << 16 |
           UInt32(UInt8(name[3])) << 24;
}

inline void Put16(Bytes& b, unsigned v) {
    b.push_back(UInt8(v >> 8));
    b.push_back(UInt8(v));
}

inline void Put32(Bytes& b, UInt32 v) {
    Put16(b, v >> 16);
    Put16(b, v & 0xFFFF);
}

class SfntTables {
public:
    SfntTables() = default;

    // The tables listed in the blob's directory that lie wholly inside it.
    static SfntTables FromBlob(const UInt8* data, size_t size) {
        SfntTables font;
        auto u16 = [&](size_t p) { return unsigned(data[p] << 8 | data[p + 1]); };
        auto u32 = [&](size_t p) { return UInt32(u16(p)) << 16 | u16(p + 2); };
        if (size < 12)
            return font;
        for (size_t i = 0, n = u16(4); i < n && 12 + 16 * i + 16 <= size; ++i) {
            const size_t rec = 12 + 16 * i;
            const size_t offset = u32(rec + 8), length = u32(rec + 12);
            if (offset <= size && length <= size - offset) {
                const char tag[4] = {char(data[rec]), char(data[rec + 1]), char(data[rec + 2]),
                                     char(data[rec + 3])};
                font.Set(tag, Bytes(data + offset, data + offset + length));
            }
        }
        return font;
    }

    static SfntTables FromFile(const char* path) {
        std::ifstream in(path, std::ios::binary);
        const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return FromBlob(file.data(), file.size());
    }

    // The tables as an sfnt blob: the directory, then each table padded to
    // four bytes (checksums left 0).
    Bytes ToBlob() const {
        Bytes blob;
        auto put16 = [&](unsigned v) { Put16(blob, v); };
        auto put32 = [&](UInt32 v) { Put32(blob, v); };
        put32(0x00010000);
        put16(unsigned(fTables.size()));
        put16(0);
        put16(0);
        put16(0);
        UInt32 offset = UInt32(12 + 16 * fTables.size());
        for (const auto& [tag, bytes] : fTables) {
            put32(tag << 24 | (tag >> 8 & 0xFF) << 16 | (tag >> 16 & 0xFF) << 8 | tag >> 24);
            put32(0);
            put32(offset);
            put32(UInt32(bytes.size()));
            offset += UInt32((bytes.size() + 3) & ~size_t(3));
        }
        for (const auto& entry : fTables) {
            blob.insert(blob.end(), entry.second.begin(), entry.second.end());
            blob.resize((blob.size() + 3) & ~size_t(3));
        }
        return blob;
    }

    void Set(const char* name, Bytes bytes) { fTables[Tag(name)] = std::move(bytes); }
    void Remove(const char* name) { fTables.erase(Tag(name)); }
    Bytes& operator[](const char* name) { return fTables[Tag(name)]; }
    const Bytes* Find(const char* name) const {
        const auto it = fTables.find(Tag(name));
        return it == fTables.end() ? nullptr : &it->second;
    }

    // A table read over a copy of the tables; reads counts every call.
    zkt::FontTableReader Reader(std::shared_ptr<int> reads = nullptr) const {
        auto tables = std::make_shared<const std::map<UInt32, Bytes>>(fTables);
        return [tables, reads](UInt32 tag, SInt32 offset, SInt32 length, void* buffer,
                               UInt32* bytesRead) -> OSErr {
            if (reads)
                ++*reads;
            *bytesRead = 0;
            const auto it = tables->find(tag);
            if (it == tables->end() || offset < 0 || length < 0)
                return zkt::kFontTableErr;
            const Bytes& table = it->second;
            if (!buffer && length == 0) {
                *bytesRead = UInt32(table.size());
                return 0;
            }
            if (!buffer || size_t(offset) >= table.size())
                return zkt::kFontTableErr;
            const size_t n = std::min(size_t(length), table.size() - size_t(offset));
            std::memcpy(buffer, table.data() + offset, n);
            *bytesRead = UInt32(n);
            return 0;
        };
    }

private:
    std::map<UInt32, Bytes> fTables;
};

} // namespace fonttest
