// The engine's own pixel buffer: zero-filled, bottom-up unless made with a
// negative height, rows on 32-bit boundaries. Large buffers come from
// page-granular virtual memory, small ones from a locked global block.
#pragma once

#include "XIImageAlloc.h"

ZKT_BEGIN_NAMESPACE

// Swaps top/bottom and left/right where they are inverted; null passes.
Rect* NormalizeRect(Rect* r);

class XIImageNative : public XIImageAlloc {
public:
    // Buffers of this many bytes or more are virtual memory (640 x 480 x 4).
    static constexpr UInt32 kVirtualThreshold = 1228800;

    XIImageNative();
    XIImageNative(SInt32 depth, SInt32 width, SInt32 height);
    // Over caller memory, never freed here; a negative height marks it bottom-up.
    XIImageNative(SInt32 width, SInt32 height, SInt32 rowBytes, void* base);
    // A field copy would free the buffer twice.
    XIImageNative(const XIImageNative&) = delete;
    XIImageNative& operator=(const XIImageNative&) = delete;
    ~XIImageNative() override;

    bool IsReadOnly() const override { return fReadOnly; }
    SInt32 GetWidth() const override { return fPixMap.bounds.right - fPixMap.bounds.left; }
    SInt32 GetHeight() const override { return fPixMap.bounds.bottom - fPixMap.bounds.top; }
    SInt32 GetRowBytes() const override { return fRowBytes; }
    void* GetBaseAddress() const override { return fPixMap.baseAddr; }
    SInt32 GetColorSpace() const override { return fColorSpace; }
    SInt32 GetBitDepth() const override { return fBitDepth; }
    bool IsBottomUp() const override { return fBottomUp; }
    void* GetNative() const override { return nullptr; }

    SInt32 AddRef() override { return _AddRef(); }
    SInt32 RemoveRef() override;
    SInt32 SetBottomUp(bool bottomUp) override;
    SInt32 SetColorSpace(SInt32 colorSpace) override {
        fColorSpace = colorSpace;
        return 0;
    }
    SInt32 Alloc(SInt32 depth, SInt32 width, SInt32 height) override;
    void Cache() override { CachePix(); }
    void DeInterlace(bool oddField) override;
    void Initialize(SInt32 width, SInt32 height, SInt32 rowBytes, void* base) override;

    SInt16 MakePix(SInt32 depth, SInt32 width, SInt32 height);
    // As MakePix, for a caller that writes every pixel before it reads any:
    // a large buffer may come back holding the bytes of a freed one.
    SInt16 MakePixToOverwrite(SInt32 depth, SInt32 width, SInt32 height);
    void ClearPix();
    void CachePix() { NormalizeRect(&fPixMap.bounds); }
    void RemoveAllRefs();
    void SetReadOnly(bool readOnly) { fReadOnly = readOnly; }
    // Copies the rows both images have, in storage order.
    void Copy(const XIImage* source);

    static SInt32 MaxWidth() { return 16384; }
    // The widest width asked of a buffer since the last call that was cut
    // to fit (MaxWidth() - 1); 0 when none was. The call forgets it.
    static SInt32 TakeWidthCut();
    static SInt32 MaxHeight() { return 16384; }
    static SInt32 GetMaxRowBytes() { return 65536; }

protected:
    SInt32 _AddRef() { return ++fRefCount; }
    SInt32 _RemoveRef() { return --fRefCount; }

private:
    SInt16 MakePixFilled(SInt32 depth, SInt32 width, SInt32 height, bool zeroFill);
    // The Mac-style pixel map: its own row-bytes word is always 0.
    struct PixMapRecord {
        void* baseAddr;
        SInt16 rowBytes;
        Rect bounds;
    };

    void* fAllocation = nullptr; // global handle or virtual block; null when not owned
    bool fBottomUp = true;
    UInt32 fVirtualSize = 0; // 0 for a global block
    SInt32 fBitDepth = 0;
    SInt32 fRowBytes = 0;
    PixMapRecord fPixMap = {nullptr, 0, {0, 0, 0, 0}};
    bool fOwnsMemory = false;
    bool fReadOnly = false;
    SInt32 fRefCount = 0;
    SInt32 fColorSpace = kColorSpaceARGB32;
};

ZKT_END_NAMESPACE
