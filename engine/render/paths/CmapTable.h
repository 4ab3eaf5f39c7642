// Reading a font's 'cmap' table: its directory of subtables, one subtable,
// and the choice of a subtable for an encoding and language. The table
// comes whole from the font, as outside data: every offset, count and
// length is checked against the table's size.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#include <cstddef>
#include <memory>
#include <vector>

ZKT_BEGIN_NAMESPACE

struct CmapRecord {
    UInt16 platformID;
    UInt16 encodingID;
    UInt32 offset; // from the start of 'cmap'
};

struct CmapDirectory {
    UInt16 version;
    UInt16 numTables;
    std::vector<CmapRecord> records; // numTables entries, machine order
};

// One subtable's bytes as stored (big-endian), with its header fields in
// machine order.
struct CmapSubtable {
    UInt16 format;
    UInt16 length;
    UInt16 language;
    std::vector<UInt8> bytes;

    // The big-endian value at a byte position; 0 past the end.
    UInt16 UShortAt(size_t pos) const {
        if (pos > bytes.size() || bytes.size() - pos < 2)
            return 0;
        return UInt16(bytes[pos] << 8 | bytes[pos + 1]);
    }
    UInt8 ByteAt(size_t pos) const { return pos < bytes.size() ? bytes[pos] : 0; }
};

// The directory; throws LException 'nilP' when there is no table or the
// table is too short for its directory.
std::unique_ptr<CmapDirectory> ReadCmapDirectory(const UInt8* cmap, size_t size);

// Subtable index of the directory; null when index >= numTables or the
// subtable does not fit in the table.
std::unique_ptr<CmapSubtable> ReadCmapSubtable(const UInt8* cmap, size_t size,
                                               const CmapDirectory& directory, SInt32 index);

// The subtable for (platform, encoding, language), with the fall-backs to a
// Unicode or Macintosh Roman map; null when none fits.
std::unique_ptr<CmapSubtable> FindEncodingSubtable(const UInt8* cmap, size_t size, SInt16 platform,
                                                   SInt16 encoding, SInt16 language);

// The first Unicode subtable: platform 0, (1, 126) or (3, 1); null if none.
std::unique_ptr<CmapSubtable> FindUnicodeSubtable(const UInt8* cmap, size_t size);

ZKT_END_NAMESPACE
