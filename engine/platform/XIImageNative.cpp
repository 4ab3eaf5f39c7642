#include "XIImageNative.h"

#include "SystemErrorBox.h"
#include "foundation/PixTypes.h"

#include "zktport/GlobalMemory.h"
#include "zktport/LastError.h"
#include "zktport/VirtualMemory.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

ZKT_BEGIN_NAMESPACE

Rect* NormalizeRect(Rect* r) {
    if (r) {
        if (r->bottom < r->top)
            std::swap(r->top, r->bottom);
        if (r->right < r->left)
            std::swap(r->left, r->right);
    }
    return r;
}

namespace {

// Buffers are made on the host's workers too.
std::atomic<SInt32> gWidthCut{0};

void NoteWidthCut(SInt32 width) {
    SInt32 widest = gWidthCut.load();
    while (width > widest && !gWidthCut.compare_exchange_weak(widest, width)) {
    }
}

} // namespace

SInt32 XIImageNative::TakeWidthCut() {
    return gWidthCut.exchange(0);
}

XIImageNative::XIImageNative() = default;

XIImageNative::XIImageNative(SInt32 depth, SInt32 width, SInt32 height) {
    MakePix(depth, width, height);
}

XIImageNative::XIImageNative(SInt32 width, SInt32 height, SInt32 rowBytes, void* base)
    : fBitDepth(kEngineImageDepth) {
    Initialize(width, height, rowBytes, base);
}

XIImageNative::~XIImageNative() {
    ClearPix();
}

void XIImageNative::Initialize(SInt32 width, SInt32 height, SInt32 rowBytes, void* base) {
    fBottomUp = height < 0;
    fPixMap = PixMapRecord{base, 0, {0, 0, SInt16(height < 0 ? -height : height), SInt16(width)}};
    fRowBytes = rowBytes;
    fColorSpace = kColorSpaceARGB32;
}

SInt32 XIImageNative::Alloc(SInt32 depth, SInt32 width, SInt32 height) {
    if (depth == GetBitDepth() && width == GetWidth() && height == GetHeight())
        return 0;
    return MakePix(depth, width, height);
}

SInt16 XIImageNative::MakePix(SInt32 depth, SInt32 width, SInt32 height) {
    return MakePixFilled(depth, width, height, true);
}

SInt16 XIImageNative::MakePixToOverwrite(SInt32 depth, SInt32 width, SInt32 height) {
    return MakePixFilled(depth, width, height, false);
}

SInt16 XIImageNative::MakePixFilled(SInt32 depth, SInt32 width, SInt32 height, bool zeroFill) {
    ClearPix();
    if (depth == 0 || width == 0 || height == 0)
        return paramErr;
    // Negative widths or depths would give negative row bytes over a block
    // sized by their magnitude; heights must fit the 16-bit bounds.
    if (depth < 0 || width < 0 || height < -32767 || height > 32767)
        return paramErr;
    if (width >= 16384) {
        NoteWidthCut(width);
        width = 16383;
    }
    const int64_t rowBytes = ((int64_t(width) * depth + 31) & ~int64_t(31)) / 8;
    if (rowBytes > INT32_MAX)
        return paramErr;
    uint64_t size = uint64_t(rowBytes) * uint64_t(height < 0 ? -int64_t(height) : height);
    SetLastError(0);

    void* base = nullptr;
    if (size >= kVirtualThreshold) {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        const uint64_t page = info.dwPageSize;
        const uint64_t rounded = (size + page - 1) / page * page;
        // Oversized requests fail there with ERROR_NOT_ENOUGH_MEMORY.
        void* block = zeroFill ? VirtualAlloc(nullptr, size_t(rounded), MEM_COMMIT, PAGE_READWRITE)
                               : zkt_virtual_alloc_to_overwrite(size_t(rounded));
        if (block) {
            fAllocation = base = block;
            fVirtualSize = UInt32(rounded);
        } else {
            fAllocation = nullptr;
            fVirtualSize = 0;
        }
    }
    HGLOBAL unlocked = nullptr;
    if (!base) {
        fVirtualSize = 0;
        HGLOBAL handle = GlobalAlloc(GHND, size_t(size + 4));
        if (handle) {
            auto* locked = static_cast<unsigned char*>(GlobalLock(handle));
            if (locked) {
                fAllocation = handle;
                // The four spare bytes cover the step to a 32-bit boundary.
                uintptr_t misalign = reinterpret_cast<uintptr_t>(locked) & 3;
                base = misalign ? locked + (4 - misalign) : locked;
            } else {
                unlocked = handle;
            }
        }
    }
    if (!base) {
        PostAPIErrorMessage(GetLastError(), "XIImageNative", 751);
        if (unlocked)
            GlobalFree(unlocked);
        return memFullErr;
    }
    fPixMap = PixMapRecord{base, 0, {0, 0, SInt16(height), SInt16(width)}};
    fRowBytes = SInt32(rowBytes);
    fBottomUp = height > 0;
    fBitDepth = depth;
    fOwnsMemory = true;
    CachePix();
    return 0;
}

void XIImageNative::ClearPix() {
    if (fOwnsMemory && fAllocation) {
        // Told apart by the recorded size: a field's view no longer starts
        // at the block, so the base address cannot tell.
        if (fVirtualSize != 0) {
            // Released whole, without decommitting first: nothing reads a
            // freed buffer, and its pages stay mapped for the next one.
            VirtualFree(fAllocation, 0, MEM_RELEASE);
        } else {
            HGLOBAL handle = static_cast<HGLOBAL>(fAllocation);
            GlobalUnlock(handle);
            GlobalFree(handle);
        }
        fAllocation = nullptr;
    }
    fVirtualSize = 0;
    fBottomUp = true;
    fPixMap = PixMapRecord{nullptr, 0, {0, 0, 0, 0}};
    fBitDepth = 0;
    fOwnsMemory = false;
}

SInt32 XIImageNative::RemoveRef() {
    SInt32 count = _RemoveRef();
    if (count == 0)
        delete this;
    return count;
}

void XIImageNative::RemoveAllRefs() {
    for (SInt32 n = fRefCount; n > 0; --n)
        RemoveRef();
}

SInt32 XIImageNative::SetBottomUp(bool bottomUp) {
    if (bottomUp == fBottomUp)
        return 0;
    fBottomUp = bottomUp;
    const SInt16 h = SInt16(GetHeight());
    if (bottomUp) {
        fPixMap.bounds.top = SInt16(-h);
        fPixMap.bounds.bottom = 0;
    } else {
        fPixMap.bounds.top = 0;
        fPixMap.bounds.bottom = h;
    }
    return 0;
}

void XIImageNative::DeInterlace(bool oddField) {
    const SInt32 height = GetHeight();
    const bool advance = (!oddField && fBottomUp) || (oddField && !fBottomUp);
    if (advance)
        fPixMap.baseAddr = static_cast<char*>(fPixMap.baseAddr) + fRowBytes;
    fRowBytes *= 2;
    fPixMap.bounds.bottom = SInt16((fPixMap.bounds.bottom + fPixMap.bounds.top) / 2);
    // With bounds above zero the halving rounds up; a field that starts one
    // row down has only height / 2 rows, one more would lie past the buffer.
    if (advance && GetHeight() > height / 2)
        fPixMap.bounds.bottom = SInt16(fPixMap.bounds.top + height / 2);
}

namespace {

// Bytes of a stored row that hold pixels.
int64_t RowPixelBytes(const XIImage* image, int64_t bytesPerPixel) {
    int64_t rowBytes = std::abs(int64_t(image->GetRowBytes()));
    return std::min(rowBytes, bytesPerPixel * image->GetWidth());
}

} // namespace

void XIImageNative::Copy(const XIImage* source) {
    if (!source || !source->GetBaseAddress() || !GetBaseAddress())
        return;
    const SInt32 rows = std::min(GetHeight(), source->GetHeight());
    auto* dst = static_cast<unsigned char*>(GetBaseAddress());
    auto* src = static_cast<const unsigned char*>(source->GetBaseAddress());
#if ZKT_IS_16BIT
    // A 32-bit source into 64-bit pixels converts each pixel of the common area.
    if (source->GetBitDepth() == 32 && GetBitDepth() == 64) {
        const int64_t columns = std::min(RowPixelBytes(this, 8) / 8, RowPixelBytes(source, 4) / 4);
        for (SInt32 i = 0; i < rows; ++i) {
            auto* out = reinterpret_cast<Pix64*>(dst + int64_t(i) * GetRowBytes());
            auto* in = reinterpret_cast<const Pix32*>(src + int64_t(i) * source->GetRowBytes());
            for (int64_t x = 0; x < columns; ++x)
                out[x] = Pix64(in[x]);
        }
        return;
    }
    constexpr int64_t kBytesPerPixel = 8;
#else
    constexpr int64_t kBytesPerPixel = 4;
#endif
    // Bounded by the source row too, so a narrower source is not read past.
    const int64_t bytes =
        std::min(std::min(int64_t(std::abs(GetRowBytes())), kBytesPerPixel * GetWidth()),
                 RowPixelBytes(source, std::max(1, source->GetBitDepth() / 8)));
    if (bytes <= 0)
        return;
    for (SInt32 i = 0; i < rows; ++i)
        std::memmove(dst + int64_t(i) * GetRowBytes(), src + int64_t(i) * source->GetRowBytes(),
                     size_t(bytes));
}

ZKT_END_NAMESPACE
