/*
 * Decodes a font's big-endian cmap table and copies out one chosen subtable. Both Find functions
 * read the directory, scan its records in stored order and pass an index to ReadCmapSubtable,
 * which checks the extent and copies the bytes. A table too short for its directory throws, while
 * a subtable that does not fit gives null, which lets a search go on to another candidate. The
 * result owns its bytes and does not need the cmap buffer afterwards.
 */
#include "CmapTable.h"

#include "foundation/LException.h"

ZKT_BEGIN_NAMESPACE

namespace {

UInt16 ReadUShort(const UInt8* p) {
    return UInt16(p[0] << 8 | p[1]);
}

UInt32 ReadULong(const UInt8* p) {
    // Each byte is widened before the shift, as a promoted int could be shifted into its sign bit.
    return UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | UInt32(p[3]);
}

[[noreturn]] void ThrowNoTable() {
    throw LException(ZKT_FOURCC('n', 'i', 'l', 'P'));
}

bool IsUnicodeRecord(const CmapRecord& r) {
    return r.platformID == 0 || (r.platformID == 1 && r.encodingID == 126) ||
           (r.platformID == 3 && r.encodingID == 1);
}

} // namespace

std::unique_ptr<CmapDirectory> ReadCmapDirectory(const UInt8* cmap, size_t size) {
    if (!cmap || size < 4)
        ThrowNoTable();
    auto directory = std::make_unique<CmapDirectory>();
    directory->version = ReadUShort(cmap);
    directory->numTables = ReadUShort(cmap + 2);
    // Compares by division: 20 bytes have room for (20 - 4) / 8 = 2 records, so a count of 3
    // throws.
    if ((size - 4) / 8 < directory->numTables)
        ThrowNoTable();
    directory->records.resize(directory->numTables);
    for (size_t i = 0; i < directory->numTables; ++i) {
        const UInt8* p = cmap + 4 + i * 8;
        directory->records[i] = {ReadUShort(p), ReadUShort(p + 2), ReadULong(p + 4)};
    }
    return directory;
}

std::unique_ptr<CmapSubtable> ReadCmapSubtable(const UInt8* cmap, size_t size,
                                               const CmapDirectory& directory, SInt32 index) {
    if (!cmap || index < 0 || size_t(index) >= directory.records.size())
        return nullptr;
    const size_t offset = directory.records[size_t(index)].offset;
    // The offset is tested first so that the unsigned subtraction cannot wrap. The 6 bytes are the
    // three header fields read below.
    if (offset > size || size - offset < 6)
        return nullptr;
    const UInt8* p = cmap + offset;
    size_t length = ReadUShort(p + 2);
    // A length of 0 (the 32-bit formats keep theirs elsewhere) means the
    // rest of the table.
    if (length == 0)
        length = size - offset;
    if (length < 6 || length > size - offset)
        return nullptr;
    auto subtable = std::make_unique<CmapSubtable>();
    subtable->format = ReadUShort(p);
    subtable->length = ReadUShort(p + 2);
    subtable->language = ReadUShort(p + 4);
    // The header is copied too, so positions count from the start of the subtable. When the stored
    // length is 0, bytes.size() is the real extent and the length field stays 0.
    subtable->bytes.assign(p, p + length);
    return subtable;
}

std::unique_ptr<CmapSubtable> FindEncodingSubtable(const UInt8* cmap, size_t size, SInt16 platform,
                                                   SInt16 encoding, SInt16 language) {
    const auto directory = ReadCmapDirectory(cmap, size);
    const auto& records = directory->records;
    const SInt32 n = SInt32(records.size());
    // First choice is the exact platform and encoding. Language 0 accepts any language; a wrong
    // language or a subtable that does not fit moves on to the next record.
    for (SInt32 i = 0; i < n; ++i) {
        if (records[size_t(i)].platformID != UInt16(platform) ||
            records[size_t(i)].encodingID != UInt16(encoding))
            continue;
        auto subtable = ReadCmapSubtable(cmap, size, *directory, i);
        if (subtable && (language == 0 || subtable->language == UInt16(language)))
            return subtable;
    }
    const bool unicodeAsked =
        (platform == 3 && encoding == 1) || (platform == 1 && (encoding == 126 || encoding == 256));
    // A Unicode request next tries the first platform 0 record; if that does not fit, the search
    // drops to the last stage below.
    if (unicodeAsked) {
        for (SInt32 i = 0; i < n; ++i)
            if (records[size_t(i)].platformID == 0) {
                if (auto subtable = ReadCmapSubtable(cmap, size, *directory, i))
                    return subtable;
                break;
            }
    }
    // The last resort settles on the first record that qualifies, and returns null if its subtable
    // does not fit, without trying later ones.
    for (SInt32 i = 0; i < n; ++i) {
        const CmapRecord& r = records[size_t(i)];
        if (r.platformID == 0 || (r.platformID == 1 && (r.encodingID == 0 || r.encodingID == 126 ||
                                                        r.encodingID == 256)))
            return ReadCmapSubtable(cmap, size, *directory, i);
    }
    return nullptr;
}

// Settles on the first Unicode record in the same way, so null can also mean that its subtable did
// not fit.
std::unique_ptr<CmapSubtable> FindUnicodeSubtable(const UInt8* cmap, size_t size) {
    const auto directory = ReadCmapDirectory(cmap, size);
    for (size_t i = 0; i < directory->records.size(); ++i)
        if (IsUnicodeRecord(directory->records[i]))
            return ReadCmapSubtable(cmap, size, *directory, SInt32(i));
    return nullptr;
}

ZKT_END_NAMESPACE
