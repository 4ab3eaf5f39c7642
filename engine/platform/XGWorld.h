// The offscreen world: holds one image, counted when it is the engine's own
// (an XIImageNative), uncounted when the caller keeps it (a host world).
#pragma once

#include "XIImageAlloc.h"

#include "zktport/WinTypes.h"

ZKT_BEGIN_NAMESPACE

class XPort;

class XGWorld {
public:
    XGWorld() = default;
    // Null r gives an empty world.
    explicit XGWorld(const Rect* r);
    XGWorld(SInt32 width, SInt32 height);
    // Over caller memory; a null base gives an empty world, a negative
    // height marks the memory bottom-up.
    XGWorld(SInt32 width, SInt32 height, SInt32 rowBytes, void* base);
    XGWorld(const XGWorld& other);
    // Attached uncounted: the caller keeps ownership.
    explicit XGWorld(const XIImage* image);
    // Attached and counted.
    explicit XGWorld(XIImageAlloc* image);
    virtual ~XGWorld();

    XGWorld& operator=(const XGWorld& other);

    void SetImage(const XIImage* image);
    void SetImage(XIImageAlloc* image);
    void Kill() { ClearPix(); }
    // Reallocates to the rectangle's size; the pixels survive only when the
    // size is unchanged.
    bool ReSize(const Rect* r);
    bool ReSize(const Rect& r) { return ReSize(&r); }
    void Cache();
    void SetBottomUp(bool bottomUp);

    const XIImage* GetImage() const { return fImage; }
    XIImageAlloc* GetImageAlloc() { return fImageAlloc; }

    SInt32 Width() const { return fImage ? fImage->GetWidth() : 0; }
    SInt32 Height() const { return fImage ? fImage->GetHeight() : 0; }
    SInt32 RowBytes() const { return fImage ? fImage->GetRowBytes() : 0; }
    void* BaseAddress() const { return fImage ? fImage->GetBaseAddress() : nullptr; }
    bool IsBottomUp() const { return fImage && fImage->IsBottomUp(); }
    bool IsReadOnly() const { return fImage && fImage->IsReadOnly(); }
    static constexpr SInt32 BytesPerPixel() { return kEngineImageDepth / 8; }

    bool Valid() const { return fImage && fImage->GetBaseAddress(); }
    bool BeginDraw() { return Valid(); }
    void EndDraw() {}

    Rect* GetBounds(Rect* r) const;
    Rect Bounds() const;

    static SInt32 MaxWidth();
    static SInt32 MaxHeight();

    // The pixels from src (the whole image for null) stretched into dst of
    // the device context, passed on as they are stored (the caller orders
    // them for the device); a 64-bit image goes as its 8-bit conversion.
    // Throws 'asrt' when the system drawing fails.
    void CopyBits(HDC dc, const Rect* dst, const Rect* src) const;
    // The same onto the port's current device context; 'nilP' for no port.
    void CopyBits(XPort* port, const Rect* dst, const Rect* src) const;

    // QuickTime is not available here: there is never a graphics world.
    void* GetGWorldPtr() const { return nullptr; }

private:
    void ClearPix();

    const XIImage* fImage = nullptr;
    XIImageAlloc* fImageAlloc = nullptr;
};

ZKT_END_NAMESPACE
