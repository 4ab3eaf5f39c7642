// Reading a font's tables without the platform: the font's table-read entry
// is handed in as a callback, and tables come back as byte buffers in the
// font's own (big-endian) order.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#include <functional>
#include <vector>

ZKT_BEGIN_NAMESPACE

// What a failed table read answers.
constexpr OSErr kFontTableErr = -984;

// A table tag as the table read takes it: the first character in the low byte.
constexpr UInt32 FontTableTag(const char (&name)[5]) {
    return UInt32(UInt8(name[0])) | UInt32(UInt8(name[1])) << 8 | UInt32(UInt8(name[2])) << 16 |
           UInt32(UInt8(name[3])) << 24;
}

// Reads length bytes of table tag from offset into buffer and sets
// bytesRead; 0, or kFontTableErr (and 0 bytes) when the table or the range
// cannot be read. With no buffer and length 0 it answers the table's size.
using FontTableReader =
    std::function<OSErr(UInt32 tag, SInt32 offset, SInt32 length, void* buffer, UInt32* bytesRead)>;

// The table's size in bytes; 0 when it cannot be read.
UInt32 FontTableSize(const FontTableReader& read, UInt32 tag);

// length bytes of the table from offset (length 0: the whole table); empty
// when nothing could be read. A read that answers fewer bytes than asked
// gives only those.
std::vector<UInt8> LoadFontTable(const FontTableReader& read, UInt32 tag, SInt32 offset,
                                 SInt32 length);

ZKT_END_NAMESPACE
