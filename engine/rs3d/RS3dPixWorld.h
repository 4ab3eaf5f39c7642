// The textured image of the 3D render system: shared by reference count,
// known to the texture cache by its ID, time ID and data ID.
#pragma once

#include "ZktConfig.h"
#include "params/RenderKey.h"
#include "support/RefCount.h"

#include <cstdint>

ZKT_BEGIN_NAMESPACE

// RefCount is the first base: the image and its count share one address.
class RS3dPixWorld : public RefCount {
public:
    // An image whose pixels are built on demand.
    RS3dPixWorld(const RenderKey& key, uint32_t id, uint32_t timeId);
    // Copies the description; the copy's count starts at 0.
    RS3dPixWorld(const RS3dPixWorld& other) = default;
    RS3dPixWorld& operator=(const RS3dPixWorld& other) = default;
    ~RS3dPixWorld() override;

    // Same ID and same data ID.
    bool operator==(const RS3dPixWorld& other) const;
    bool operator!=(const RS3dPixWorld& other) const { return !(*this == other); }

    uint32_t Width() const { return fWidth; }
    uint32_t Height() const { return fHeight; }
    uint32_t RowBytes() const { return fRowBytes; }
    bool IsPowerOf2() const { return fPowerOf2; }
    uint32_t ID() const { return fID; }
    uint32_t TimeID() const { return fTimeID; }
    uint32_t HwID() const { return fHwID; }
    const RenderKey& DataID() const { return fDataID; }
    bool CachableOnGraphicsHw() const { return !fNotCachable; }
    bool MustResideOnGraphicsHw() const { return fMustReside; }

private:
    uint32_t fWidth = 0;
    uint32_t fHeight = 0;
    uint32_t fRowBytes = 0;
    bool fPowerOf2 = false;
    uint32_t fID;
    uint32_t fTimeID;
    uint32_t fHwID = 0;
    bool fPureCache;
    RenderKey fDataID;
    bool fNotCachable;
    bool fMustReside;
};

ZKT_END_NAMESPACE
