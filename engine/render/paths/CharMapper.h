// Character code to glyph number maps over one 'cmap' subtable, one class
// per subtable format. The subtable is outside data: every read is bounded
// by the subtable's bytes, and a read past them answers glyph 0.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#include "CmapTable.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

class CharMapper {
public:
    virtual ~CharMapper() = default;
    virtual UInt16 Map(UInt16 code) = 0;
    // Forgets a pending lead byte.
    virtual void Reset() {}
    // How the text is read: 1 byte or one 16-bit unit per code.
    SInt32 BytesPerCode() const { return fBytesPerCode; }

protected:
    CharMapper(SInt32 bytesPerCode, std::unique_ptr<CmapSubtable> subtable)
        : fBytesPerCode(bytesPerCode), fSubtable(std::move(subtable)) {}
    // The big-endian 16-bit value at a byte position of the subtable; 0
    // when it does not lie wholly inside.
    UInt16 At(size_t pos) const { return fSubtable ? fSubtable->UShortAt(pos) : 0; }
    UInt8 ByteAt(size_t pos) const { return fSubtable ? fSubtable->ByteAt(pos) : 0; }
    size_t TableSize() const { return fSubtable ? fSubtable->bytes.size() : 0; }

private:
    SInt32 fBytesPerCode;
    std::unique_ptr<CmapSubtable> fSubtable;
};

// No usable subtable: every code is glyph 0.
class NullCharMapper : public CharMapper {
public:
    NullCharMapper() : CharMapper(1, nullptr) {}
    UInt16 Map(UInt16) override { return 0; }
};

// Format 0: a byte per code for codes 0 to 255.
class ByteCharMapper : public CharMapper {
public:
    explicit ByteCharMapper(std::unique_ptr<CmapSubtable> subtable)
        : CharMapper(1, std::move(subtable)) {}
    UInt16 Map(UInt16 code) override;
};

// Format 2: single bytes, and lead bytes whose next byte is looked up in
// the lead byte's subheader range.
class HighByteCharMapper : public CharMapper {
public:
    explicit HighByteCharMapper(std::unique_ptr<CmapSubtable> subtable);
    UInt16 Map(UInt16 code) override;
    void Reset() override { fPending = false; }

private:
    bool fPending = false;
    UInt16 fFirstCode = 0;
    UInt16 fEntryCount = 0;
    UInt16 fIdDelta = 0;
    size_t fGlyphArray = 0; // byte position in the subtable
};

// Format 4: segments of consecutive codes, searched in table order.
class SegmentCharMapper : public CharMapper {
public:
    explicit SegmentCharMapper(std::unique_ptr<CmapSubtable> subtable);
    UInt16 Map(UInt16 code) override;

private:
    size_t fSegCount;
    size_t fEndCode, fStartCode, fIdDelta, fIdRangeOffset; // byte positions
};

// Format 6: one dense range of codes.
class TrimmedCharMapper : public CharMapper {
public:
    explicit TrimmedCharMapper(std::unique_ptr<CmapSubtable> subtable);
    UInt16 Map(UInt16 code) override;

private:
    UInt16 fFirstCode;
    UInt16 fEntryCount;
};

// The mapper for the subtable's format; null and unhandled formats give a
// NullCharMapper (and the subtable is freed).
std::unique_ptr<CharMapper> MakeCharMapper(std::unique_ptr<CmapSubtable> subtable);

ZKT_END_NAMESPACE
