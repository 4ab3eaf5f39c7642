/*
 * Turns the table-read callback into sizes and byte buffers; a missing callback or a failed read
 * gives 0 or an empty buffer instead of an error.
 */
#include "FontTables.h"

ZKT_BEGIN_NAMESPACE

UInt32 FontTableSize(const FontTableReader& read, UInt32 tag) {
    UInt32 size = 0;
    if (!read || read(tag, 0, 0, nullptr, &size) != 0)
        return 0;
    return size;
}

std::vector<UInt8> LoadFontTable(const FontTableReader& read, UInt32 tag, SInt32 offset,
                                 SInt32 length) {
    std::vector<UInt8> bytes;
    if (!read || offset < 0 || length < 0)
        return bytes;
    if (length == 0) {
        const UInt32 size = FontTableSize(read, tag);
        // Sizes past the signed 32-bit range are refused.
        if (size > UInt32(INT32_MAX))
            return bytes;
        length = SInt32(size);
    }
    if (length == 0)
        return bytes;
    // Made at full length so that the callback can write straight into it; asked for 100 bytes and
    // given 60, it is cut to 60.
    bytes.resize(size_t(length));
    UInt32 got = 0;
    if (read(tag, offset, length, bytes.data(), &got) != 0 || got == 0) {
        bytes.clear();
        return bytes;
    }
    if (got < UInt32(length))
        bytes.resize(got);
    return bytes;
}

ZKT_END_NAMESPACE
