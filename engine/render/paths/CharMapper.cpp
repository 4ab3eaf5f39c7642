/*
 * Turns character codes into glyph numbers by reading a cmap subtable's bytes at computed
 * positions. MakeCharMapper picks the class by format and hands the subtable over to it; Map then
 * looks codes up through At and ByteAt, which answer 0 outside the data. HighByteCharMapper keeps
 * state between calls: a lead byte and its second byte take two Map calls in a row.
 */
#include "CharMapper.h"

ZKT_BEGIN_NAMESPACE

namespace {

constexpr size_t kSubHeaderKeys = 6; // format 2: 256 keys
constexpr size_t kSubHeaders = 518;  // format 2: 8-byte subheaders
constexpr size_t kEndCodes = 14;     // format 4

} // namespace

UInt16 ByteCharMapper::Map(UInt16 code) {
    return code < 256 ? ByteAt(6 + size_t(code)) : 0;
}

HighByteCharMapper::HighByteCharMapper(std::unique_ptr<CmapSubtable> subtable)
    : CharMapper(1, std::move(subtable)) {}

// A lead byte stores its subheader and answers 1 as a placeholder; the next call takes its code as
// the second byte. The pending flag is cleared before the range test, so a bad second byte does
// not affect later codes.
UInt16 HighByteCharMapper::Map(UInt16 code) {
    if (fPending) {
        fPending = false;
        const SInt32 index = SInt32(code) - SInt32(fFirstCode);
        if (index < 0 || index >= SInt32(fEntryCount))
            return 0;
        const UInt16 g = At(fGlyphArray + 2 * size_t(index));
        // Glyph 0 skips the delta so that it stays the missing glyph.
        return g != 0 ? UInt16(g + fIdDelta) : 0;
    }
    if (code >= 256)
        return 0;
    // Keys are stored as subheader index times 8: key 16 gives subheader 2, at byte 534.
    const size_t k = At(kSubHeaderKeys + 2 * size_t(code)) / 8;
    const size_t header = kSubHeaders + 8 * k;
    // The glyph array is counted from the idRangeOffset field's own place.
    const size_t glyphArray = header + 6 + At(header + 6);
    // Subheader 0 marks a complete single-byte code.
    if (k == 0)
        return At(glyphArray + 2 * size_t(code));
    fFirstCode = At(header);
    fEntryCount = At(header + 2);
    fIdDelta = At(header + 4);
    fGlyphArray = glyphArray;
    fPending = true;
    return 1;
}

SegmentCharMapper::SegmentCharMapper(std::unique_ptr<CmapSubtable> subtable)
    : CharMapper(2, std::move(subtable)) {
    // The field holds twice the segment count. For 3 segments the arrays start at 14, 22, 28 and
    // 34.
    const size_t stated = At(6) / 2;
    fEndCode = kEndCodes;
    fStartCode = fEndCode + 2 * stated + 2; // after the reserved pad
    fIdDelta = fStartCode + 2 * stated;
    fIdRangeOffset = fIdDelta + 2 * stated;
    // Only the segments whose four entries lie inside the subtable count.
    const size_t size = TableSize();
    const size_t fits = size > fIdRangeOffset ? (size - fIdRangeOffset) / 2 : 0;
    fSegCount = stated < fits ? stated : fits;
}

UInt16 SegmentCharMapper::Map(UInt16 code) {
    size_t i = 0;
    // Stops at the first segment ending at or after the code, which relies on ascending end codes.
    while (i < fSegCount && At(fEndCode + 2 * i) < code)
        ++i;
    if (i == fSegCount)
        return 0;
    const UInt16 start = At(fStartCode + 2 * i);
    if (code < start)
        return 0;
    const UInt16 delta = At(fIdDelta + 2 * i);
    const size_t rangeField = fIdRangeOffset + 2 * i;
    const UInt16 rangeOffset = At(rangeField);
    // The sum wraps at 65536: code 65 with delta 65500 gives glyph 29.
    if (rangeOffset == 0)
        return UInt16(code + delta);
    const UInt16 g = At(rangeField + rangeOffset + 2 * size_t(code - start));
    return g != 0 ? UInt16(g + delta) : 0;
}

TrimmedCharMapper::TrimmedCharMapper(std::unique_ptr<CmapSubtable> subtable)
    : CharMapper(2, std::move(subtable)) {
    fFirstCode = At(6);
    fEntryCount = At(8);
}

UInt16 TrimmedCharMapper::Map(UInt16 code) {
    // The lower bound is tested first, so the difference is not negative when converted to size_t.
    if (code < fFirstCode || size_t(code - fFirstCode) >= fEntryCount)
        return 0;
    return At(10 + 2 * size_t(code - fFirstCode));
}

std::unique_ptr<CharMapper> MakeCharMapper(std::unique_ptr<CmapSubtable> subtable) {
    if (!subtable)
        return std::make_unique<NullCharMapper>();
    switch (subtable->format) {
    case 0:
        return std::make_unique<ByteCharMapper>(std::move(subtable));
    case 2:
        return std::make_unique<HighByteCharMapper>(std::move(subtable));
    case 4:
        return std::make_unique<SegmentCharMapper>(std::move(subtable));
    case 6:
        return std::make_unique<TrimmedCharMapper>(std::move(subtable));
    default:
        return std::make_unique<NullCharMapper>();
    }
}

ZKT_END_NAMESPACE
