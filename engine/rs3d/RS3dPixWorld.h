// The textured image of the 3D render system: shared by reference count,
// known to the texture cache by its ID, time ID and data ID, with the
// parameters that say how it becomes a texture.
#pragma once

#include "ZktConfig.h"
#include "params/RenderKey.h"
#include "platform/XGWorld.h"
#include "support/RefCount.h"

#include <cstdint>

ZKT_BEGIN_NAMESPACE

// 1 image (may get a rectangle texture); 2 repeating pattern; other values
// an image always given a power-of-two texture.
using eTextureMode = UInt8;
// 0 none, 1 mirrored in s, 2 mirrored in t, 3 both.
using eTextureModifier = UInt8;

struct RS3dTextureParam {
    RS3dTextureParam(eTextureMode mode = 0, eTextureModifier modifier = 0, bool smooth = true)
        : fMode(mode), fModifier(modifier), fNearest(!smooth) {}

    // Mode and modifier only.
    bool operator==(const RS3dTextureParam& other) const {
        return fMode == other.fMode && fModifier == other.fModifier;
    }
    bool operator!=(const RS3dTextureParam& other) const { return !(*this == other); }
    // Combines a further flip 1 .. 3 with the present one.
    void CompoundFlip(short flip);

    eTextureMode fMode;
    eTextureModifier fModifier;
    bool fNearest;
    bool fKeepMaterialColor = false;
    UInt32 fTarget = 0;
    UInt32 fFilter = 0;
    bool fPowerOf2 = true;
    bool fUpdated = false;
};

// RefCount is the first base: the image and its count share one address.
class RS3dPixWorld : public RefCount {
public:
    // Shares the world's image; cachable, must reside.
    RS3dPixWorld(const XGWorld& world, const RenderKey& key, unsigned long id, unsigned long timeId,
                 const RS3dTextureParam& param);
    // An image whose pixels are built on demand.
    RS3dPixWorld(const RenderKey& key, uint32_t id, uint32_t timeId,
                 const RS3dTextureParam& param = RS3dTextureParam());
    // Never cached.
    RS3dPixWorld(const XGWorld& world, const RS3dTextureParam& param);
    // Copies the description; the copy's count starts at 0.
    RS3dPixWorld(const RS3dPixWorld& other) = default;
    RS3dPixWorld& operator=(const RS3dPixWorld& other) = default;
    ~RS3dPixWorld() override;

    // Same ID and same data ID.
    bool operator==(const RS3dPixWorld& other) const;
    bool operator!=(const RS3dPixWorld& other) const { return !(*this == other); }
    bool CreatedFromSamePlace(const RS3dPixWorld& other) const;

    // The pixels; a subclass may build them into the cache world first.
    virtual XGWorld PixMap() const { return fCacheWorld; }
    const unsigned char* Data() const;
    // Takes the pixels from PixMap; false when there are none.
    bool UpdateFromSource();
    void UpdateFromCache(unsigned long width, unsigned long height, unsigned long rowBytes);
    // A pure cache on the card drops its pixels.
    void Cleanup();
    XGWorld& GetXGWorldForPureCache(int width, int height) const;

    uint32_t Width() const { return fWidth; }
    uint32_t Height() const { return fHeight; }
    uint32_t RowBytes() const { return fRowBytes; }
    static constexpr int Channels() { return 4; }
    static constexpr int BytesPerPixel() { return 4; }
    uint32_t ImageByteSize() const { return fRowBytes * fHeight; }
    bool IsPowerOf2() const { return fPowerOf2; }
    uint32_t ID() const { return fID; }
    uint32_t TimeID() const { return fTimeID; }
    uint32_t HwID() const { return fHwID; }
    void SetHwID(uint32_t id) const { fHwID = id; }
    bool PureCache() const { return fPureCache; }
    const RenderKey& DataID() const { return fDataID; }
    const RS3dTextureParam& TextureParam() const { return fParam; }
    RS3dTextureParam& TextureParam() { return fParam; }
    bool CachableOnGraphicsHw() const { return !fNotCachable; }
    bool MustResideOnGraphicsHw() const { return fMustReside; }
    void SetMustResideOnHw(bool must, bool) { fMustReside = must; }

protected:
    void TakeSizes();

    uint32_t fWidth = 0;
    uint32_t fHeight = 0;
    uint32_t fRowBytes = 0;
    bool fPowerOf2 = false;
    uint32_t fID;
    uint32_t fTimeID;
    // Written by the texture cache, also through const references.
    mutable uint32_t fHwID = 0;
    bool fPureCache;
    RenderKey fDataID;
    RS3dTextureParam fParam;
    bool fNotCachable;
    bool fMustReside;
    mutable XGWorld fCacheWorld;
};

struct RS3dPixWorldDim {
    RS3dPixWorldDim() = default;
    RS3dPixWorldDim(uint32_t w, uint32_t h) : width(w), height(h) {}
    explicit RS3dPixWorldDim(const RS3dPixWorld& image)
        : width(image.Width()), height(image.Height()) {}
    uint32_t width = 0;
    uint32_t height = 0;
};

ZKT_END_NAMESPACE
