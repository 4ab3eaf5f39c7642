/*
 * Keeps a grid of SInt32 values in one contiguous block, with a table of row pointers into it and,
 * for each row, a used flag and a start and end column. AllocateMapMem obtains all five blocks or
 * throws, SetDimensions records the size, and PointRowTable and MarkAllRows, which read that size,
 * have to follow both. Size reuses the blocks when they are large enough. Setting all values and
 * the banded reads and writes split the rows into runs through QueuedBands, and fall back to one
 * pass on the calling thread when it answers false.
 */
#include "ProcessMap.h"
#include "ProcessMapRows.h"

#include "foundation/LException.h"
#include "foundation/LRefusal.h"
#include "jobs/BandedRows.h"
#include "params/Stream.h"
#include "platform/Handles.h"

#include "zktport/GlobalMemory.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

ZKT_BEGIN_NAMESPACE

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the raw dump is the value block in memory order, least significant byte first");

namespace {

constexpr SInt32 kBadSize = paramErr;

// The value block must fit the fixed-memory allocator's 32-bit byte count.
constexpr int64_t kMaxBlockBytes = INT32_MAX;

} // namespace

ProcessMap::ProcessMap(ProcessMapDataType type) : fDataType(type) {}

ProcessMap::ProcessMap(SInt32 height, SInt32 width, ProcessMapDataType type) : fDataType(type) {
    CreateMap(height, width);
}

ProcessMap::ProcessMap(SInt32 height, SInt32 width, bool fieldRendering, bool useWholeImage,
                       ProcessMapDataType type)
    : fDataType(type), fFieldRendering(fieldRendering), fUseWholeImage(useWholeImage) {
    AllocateMapMem(height, width);
    SetDimensions(height, width);
    PointRowTable();
    // The blocks come zero-filled: rows not used, starting at column 0.
    if (useWholeImage)
        MarkAllRows(true);
    fValid = true;
}

// The value block comes unfilled and is then set to 0 with the host's help. The delegated
// constructor has finished by then, so the destructor still frees the blocks if Set throws.
ProcessMap::ProcessMap(SInt32 height, SInt32 width, ProcessMapDataType type, Host* zeroingHost)
    : ProcessMap(height, width, type, ToOverwrite{}) {
    Set(0, zeroingHost);
}

ProcessMap::ProcessMap(SInt32 height, SInt32 width, ProcessMapDataType type, ToOverwrite)
    : fDataType(type) {
    AllocateMapMem(height, width, true);
    SetDimensions(height, width);
    fValid = true;
    PointRowTable();
    MarkAllRows(true);
}

ProcessMap::ProcessMap(SInt32 height, SInt32 width, bool fieldRendering, bool useWholeImage,
                       ProcessMapDataType type, Host* host)
    : ProcessMap(height, width, fieldRendering, useWholeImage, type, ToOverwrite{}) {
    Set(0, host);
}

ProcessMap::ProcessMap(SInt32 height, SInt32 width, bool fieldRendering, bool useWholeImage,
                       ProcessMapDataType type, ToOverwrite)
    : fDataType(type), fFieldRendering(fieldRendering), fUseWholeImage(useWholeImage) {
    AllocateMapMem(height, width, true);
    SetDimensions(height, width);
    PointRowTable();
    if (useWholeImage)
        MarkAllRows(true);
    fValid = true;
}

// The row table is rebuilt rather than copied, since its pointers lead into the other map's block.
// A source without a value block hands over only its settings, and fTempMap is not copied in
// either case.
ProcessMap::ProcessMap(const ProcessMap& other)
    : fDataType(other.fDataType), fFieldRendering(other.fFieldRendering),
      fUseWholeImage(other.fUseWholeImage), fPad(other.fPad), fContext(other.fContext),
      fDownSample(other.fDownSample), fFractionShift(other.fFractionShift) {
    if (other.fMap == nullptr)
        return;
    AllocateMapMem(other.fHeight, other.fWidth);
    SetDimensions(other.fHeight, other.fWidth);
    PointRowTable();
    if (fHeight > 0) {
        std::memcpy(fMap, other.fMap, size_t(ValueCount()) * sizeof(SInt32));
        std::memcpy(fLineUsed, other.fLineUsed, size_t(fHeight) * sizeof(bool));
        std::memcpy(fLineStart, other.fLineStart, size_t(fHeight) * sizeof(SInt32));
        std::memcpy(fLineEnd, other.fLineEnd, size_t(fHeight) * sizeof(SInt32));
    }
    fValid = other.fValid;
}

ProcessMap& ProcessMap::operator=(const ProcessMap& other) {
    if (this != &other) {
        ProcessMap copy(other);
        Swap(copy);
    }
    return *this;
}

ProcessMap::~ProcessMap() {
    delete[] fTempMap;
    fTempMap = nullptr;
    CleanUp();
}

// Assignment relies on this list being complete: a field added to the class but not here would
// keep its old value. The row table travels with the block it points into, so its pointers stay
// valid.
void ProcessMap::Swap(ProcessMap& other) {
    std::swap(fTempMap, other.fTempMap);
    std::swap(fMap, other.fMap);
    std::swap(fLineUsed, other.fLineUsed);
    std::swap(fLineStart, other.fLineStart);
    std::swap(fLineEnd, other.fLineEnd);
    std::swap(fHeight, other.fHeight);
    std::swap(fWidth, other.fWidth);
    std::swap(fLastRow, other.fLastRow);
    std::swap(fLastColumn, other.fLastColumn);
    std::swap(fHeight24, other.fHeight24);
    std::swap(fWidth24, other.fWidth24);
    std::swap(fLastRow24, other.fLastRow24);
    std::swap(fLastColumn24, other.fLastColumn24);
    std::swap(fDataType, other.fDataType);
    std::swap(fFieldRendering, other.fFieldRendering);
    std::swap(fValid, other.fValid);
    std::swap(fUseWholeImage, other.fUseWholeImage);
    std::swap(fRowTable, other.fRowTable);
    std::swap(fPad, other.fPad);
    std::swap(fContext, other.fContext);
    std::swap(fDownSample, other.fDownSample);
    std::swap(fFractionShift, other.fFractionShift);
}

// Frees the old blocks before asking for new ones, so their contents are lost. On failure it
// releases whatever it got before throwing, because a constructor that throws from its own body
// gets no destructor call. Negative sizes are refused before anything is freed.
void ProcessMap::AllocateMapMem(SInt32 rows, SInt32 columns, bool toOverwrite) {
    if (rows < 0 || columns < 0)
        throw LException(kBadSize);
    const int64_t valueBytes = int64_t(rows) * columns * int64_t(sizeof(SInt32));
    CleanUp();
    // A map of 30000 x 30000 would take 3600000000 bytes, more than INT32_MAX; the allocation is
    // then skipped, the pointers stay null and the code below refuses the size.
    if (valueBytes <= kMaxBlockBytes) {
        fMap = static_cast<SInt32*>(toOverwrite ? NewPtrToOverwrite(SInt32(valueBytes))
                                                : NewPtrClear(SInt32(valueBytes)));
        fLineStart = static_cast<SInt32*>(NewPtrClear(rows * SInt32(sizeof(SInt32))));
        fLineUsed = static_cast<bool*>(NewPtrClear(rows * SInt32(sizeof(bool))));
        fLineEnd = static_cast<SInt32*>(NewPtr(rows * SInt32(sizeof(SInt32))));
        fRowTable = static_cast<SInt32**>(NewPtr(rows * SInt32(sizeof(SInt32*))));
    }
    if (fMap && fLineStart && fLineUsed && fLineEnd && fRowTable)
        return;
    // Without memory the map has no size either, so a later Size cannot
    // take the missing blocks for reusable ones.
    CleanUp();
    SetDimensions(0, 0);
    fValid = false;
    // A block no allocation can give is the map's limit, said in words.
    const int64_t largest = std::min<int64_t>(kMaxBlockBytes, int64_t(ZKT_GLOBAL_BLOCK_LIMIT));
    if (valueBytes > largest)
        throw LRefusal(memFullErr, "a map of " + std::to_string(columns) + " x " +
                                       std::to_string(rows) + " values would take " +
                                       std::to_string(valueBytes) + " bytes; one block holds at " +
                                       "most " + std::to_string(largest) + " bytes");
    throw LException(memFullErr);
}

// Each pointer is nulled so that a second call, such as the destructor's after a failed allocation
// in Size, cannot free a block twice. The dimensions are left alone and must be set by the caller.
void ProcessMap::CleanUp() {
    DisposePtr(fMap);
    fMap = nullptr;
    DisposePtr(fLineStart);
    fLineStart = nullptr;
    DisposePtr(fLineUsed);
    fLineUsed = nullptr;
    DisposePtr(fLineEnd);
    fLineEnd = nullptr;
    DisposePtr(fRowTable);
    fRowTable = nullptr;
}

void ProcessMap::SetDimensions(SInt32 height, SInt32 width) {
    fHeight = height;
    fWidth = width;
    fLastRow = height - 1;
    fLastColumn = width - 1;
    // The 24 fields hold the sizes times 256: 480 rows give 122880 and a last row of 122624.
    // Shifting as UInt32 keeps this defined for the -1 that an empty map has as its last row.
    fHeight24 = SInt32(UInt32(height) << 8);
    fWidth24 = SInt32(UInt32(width) << 8);
    fLastRow24 = SInt32(UInt32(height - 1) << 8);
    fLastColumn24 = SInt32(UInt32(width - 1) << 8);
}

void ProcessMap::PointRowTable() {
    for (SInt32 r = 0; r < fHeight; ++r)
        fRowTable[r] = fMap + ptrdiff_t(r) * fWidth;
}

void ProcessMap::MarkAllRows(bool used) {
    for (SInt32 r = 0; r < fHeight; ++r) {
        fLineUsed[r] = used;
        if (used) {
            fLineStart[r] = 0;
            fLineEnd[r] = fWidth;
        }
    }
}

void ProcessMap::CreateMap(SInt32 height, SInt32 width) {
    AllocateMapMem(height, width);
    SetDimensions(height, width);
    fValid = true;
    PointRowTable();
    MarkAllRows(true);
}

void ProcessMap::Size(ShortRect r) {
    const SInt32 height = SInt32(r.bottom) - r.top;
    const SInt32 width = SInt32(r.right) - r.left;
    if (height < 0 || width < 0)
        throw LException(kBadSize);
    // Both tests are needed: going from 10 x 100 to 100 x 10 keeps 1000 values, but the per-row
    // blocks hold only 10 entries. The current size is compared, not the largest so far, so
    // growing back after shrinking allocates anew. Reused blocks keep their old values, while new
    // ones come zero-filled.
    if (int64_t(fHeight) * fWidth < int64_t(height) * width || fHeight < height) {
        fValid = false;
        AllocateMapMem(height, width);
        fValid = true;
    }
    SetDimensions(height, width);
    if (height >= 1) {
        PointRowTable();
        if (fUseWholeImage) {
            MarkAllRows(true);
        } else {
            for (SInt32 row = 0; row < height; ++row)
                fLineUsed[row] = false;
        }
    }
}

void ProcessMap::Size(ShortRect r, bool fieldRendering, bool useWholeImage) {
    fFieldRendering = fieldRendering;
    fUseWholeImage = useWholeImage;
    Size(r);
}

void ProcessMap::CopyLineRanges(bool* used, SInt32* starts, SInt32* ends) const {
    if (fHeight <= 0)
        return;
    std::memcpy(used, fLineUsed, size_t(fHeight) * sizeof(bool));
    std::memcpy(starts, fLineStart, size_t(fHeight) * sizeof(SInt32));
    std::memcpy(ends, fLineEnd, size_t(fHeight) * sizeof(SInt32));
}

void ProcessMap::Set(SInt32 value) {
    if (fMap == nullptr)
        return;
    if (value == 0)
        std::memset(fMap, 0, size_t(ValueCount()) * sizeof(SInt32));
    else
        std::fill(fMap, fMap + ValueCount(), value);
}

// Empty maps go straight to the plain Set, as does a map for which QueuedBands answers false. A
// run's last row is inclusive: rows 4 to 7 fill up to the start of row 8.
void ProcessMap::Set(SInt32 value, Host* host) {
    if (fMap == nullptr || fHeight <= 0 || fWidth <= 0 ||
        !QueuedBands(host, fHeight, [&](SInt32 first, SInt32 last) {
            SInt32* from = fMap + ptrdiff_t(first) * fWidth;
            std::fill(from, fMap + ptrdiff_t(last + 1) * fWidth, value);
        }))
        Set(value);
}

void ProcessMap::ClearLine(SInt32 row) {
    SetLine(0, row, 0, fWidth);
}

void ProcessMap::ClearLine(SInt32 row, SInt32 from, SInt32 to) {
    SetLine(0, row, from, to);
}

void ProcessMap::SetLine(SInt32 value, SInt32 row) {
    SetLine(value, row, 0, fWidth);
}

// An empty or reversed range writes nothing. Otherwise row and columns are taken unchecked, so
// they must lie inside the map, with to exclusive. The row's used flag and range stay unchanged.
void ProcessMap::SetLine(SInt32 value, SInt32 row, SInt32 from, SInt32 to) {
    if (from >= to)
        return;
    SInt32* line = fRowTable[row];
    if (value == 0)
        std::memset(line + from, 0, size_t(to - from) * sizeof(SInt32));
    else
        std::fill(line + from, line + to, value);
}

// Only the box's size matters; offset says where it lies in the map. On a map 100 wide, offset.h =
// 90 with width 20 keeps columns 90 to 99. Holding right at left or above covers a box outside the
// map: -50 with width 20 makes both 0, and the whole row is cleared.
void ProcessMap::ClearOutsideBox(const ShortRect& box, const LongPoint& offset) {
    const int64_t top = offset.v;
    const int64_t bottom = top + (box.bottom - box.top);
    const SInt32 left = SInt32(std::clamp<int64_t>(offset.h, 0, fWidth));
    const SInt32 right =
        SInt32(std::clamp<int64_t>(int64_t(offset.h) + (box.right - box.left), left, fWidth));
    for (SInt32 row = 0; row < fHeight; ++row) {
        if (row < top || row >= bottom) {
            ClearLine(row);
        } else {
            ClearLine(row, 0, left);
            ClearLine(row, right, fWidth);
        }
    }
}

void ProcessMap::CopyTo(ProcessMap& dst) const {
    if (&dst == this)
        return;
    const SInt32 rows = std::min(fHeight, dst.fHeight);
    const SInt32 columns = std::min(fWidth, dst.fWidth);
    if (columns <= 0)
        return;
    // Copies the common top left part row by row, since the two maps may differ in width and so in
    // row distance. Values of dst beyond it, and its row flags and ranges, are left alone.
    MapRows(*this, 0, rows, [&](SInt32 row) {
        std::memcpy(dst.fRowTable[row], fRowTable[row], size_t(columns) * sizeof(SInt32));
    });
}

void ProcessMap::WriteMapData(Stream* stream) const {
    if (stream == nullptr || fMap == nullptr)
        return;
    stream->NoteResult(stream->WriteBytes(fMap, ValueCount() * SInt32(sizeof(SInt32))));
}

void ProcessMap::WriteMapDataInBands(Stream* stream, Host* host) const {
    if (stream == nullptr || fMap == nullptr)
        return;
    const SInt32 bytes = ValueCount() * SInt32(sizeof(SInt32));
    const auto* from = reinterpret_cast<const uint8_t*>(fMap);
    // The lambda fills the buffer it is given with the whole block. Each run copies its own rows
    // to the same offsets as in the map, so the runs can go in any order.
    stream->NoteResult(stream->WriteBytesWith(fMap, bytes, [&](uint8_t* to) {
        const size_t rowBytes = size_t(fWidth) * sizeof(SInt32);
        if (!QueuedBands(host, fHeight, [&](SInt32 first, SInt32 last) {
                std::memcpy(to + size_t(first) * rowBytes, from + size_t(first) * rowBytes,
                            size_t(last - first + 1) * rowBytes);
            }))
            std::memcpy(to, from, size_t(bytes));
    }));
}

// Only values are read, neither the size nor the row ranges: the map must already have the
// dimensions the data was written with.
void ProcessMap::ReadMapData(StreamInPointer<BigEndian>* stream) {
    if (stream == nullptr || fMap == nullptr)
        return;
    stream->NoteResult(stream->ReadBytes(fMap, ValueCount() * SInt32(sizeof(SInt32))));
}

void ProcessMap::ReadMapDataInBands(StreamInPointer<BigEndian>* stream, Host* host) {
    if (stream == nullptr || fMap == nullptr)
        return;
    const SInt32 bytes = ValueCount() * SInt32(sizeof(SInt32));
    auto* to = reinterpret_cast<uint8_t*>(fMap);
    // The bytes are copied as they lie, without swapping, although the stream type is big-endian;
    // this matches the raw dump in memory order that the write methods make.
    stream->NoteResult(stream->ReadBytesWith(bytes, [&](const uint8_t* from) {
        const size_t rowBytes = size_t(fWidth) * sizeof(SInt32);
        if (!QueuedBands(host, fHeight, [&](SInt32 first, SInt32 last) {
                std::memcpy(to + size_t(first) * rowBytes, from + size_t(first) * rowBytes,
                            size_t(last - first + 1) * rowBytes);
            }))
            std::memcpy(to, from, size_t(bytes));
    }));
}

ZKT_END_NAMESPACE
