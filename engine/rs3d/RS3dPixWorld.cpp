/*
 * Describes an image for use as a texture: its identity, its sizes and the world that holds its
 * pixels. Images built from a world take their sizes at once, while a pure cache starts without
 * pixels or sizes. It gets both from UpdateFromSource, and Cleanup may drop the pixels again once
 * a hardware ID is set.
 */
#include "RS3dPixWorld.h"

#include "support/CLogger.h"

ZKT_BEGIN_NAMESPACE

void RS3dTextureParam::CompoundFlip(short flip) {
    if (flip < 1 || flip > 3)
        return;
    // Bit 1 is the flip in s and bit 2 the flip in t, so XOR combines them: 1 with 2 gives 3, and
    // 2 with 2 cancels to 0. A modifier out of range counts as 0.
    const int old = fModifier >= 1 && fModifier <= 3 ? fModifier : 0;
    fModifier = eTextureModifier(old ^ flip);
}

RS3dPixWorld::RS3dPixWorld(const XGWorld& world, const RenderKey& key, unsigned long id,
                           unsigned long timeId, const RS3dTextureParam& param)
    : fID(uint32_t(id)), fTimeID(uint32_t(timeId)), fPureCache(false), fDataID(key), fParam(param),
      fNotCachable(false), fMustReside(true), fCacheWorld(world) {
    TakeSizes();
}

RS3dPixWorld::RS3dPixWorld(const RenderKey& key, uint32_t id, uint32_t timeId,
                           const RS3dTextureParam& param)
    : fID(id), fTimeID(timeId), fPureCache(true), fDataID(key), fParam(param), fNotCachable(false),
      fMustReside(true) {}

RS3dPixWorld::RS3dPixWorld(const XGWorld& world, const RS3dTextureParam& param)
    : fID(0), fTimeID(0), fPureCache(false), fParam(param), fNotCachable(true), fMustReside(false),
      fCacheWorld(world) {
    TakeSizes();
}

RS3dPixWorld::~RS3dPixWorld() = default;

void RS3dPixWorld::TakeSizes() {
    fWidth = uint32_t(fCacheWorld.Width());
    fHeight = uint32_t(fCacheWorld.Height());
    fRowBytes = uint32_t(fCacheWorld.RowBytes());
}

bool RS3dPixWorld::operator==(const RS3dPixWorld& other) const {
    return fID == other.fID && fDataID == other.fDataID;
}

bool RS3dPixWorld::CreatedFromSamePlace(const RS3dPixWorld& other) const {
    // Stricter than operator==, which ignores time ID, sizes and parameters.
    return fDataID == other.fDataID && fID == other.fID && fTimeID == other.fTimeID &&
           fWidth == other.fWidth && fHeight == other.fHeight && fRowBytes == other.fRowBytes &&
           fParam == other.fParam;
}

const unsigned char* RS3dPixWorld::Data() const {
    return static_cast<const unsigned char*>(PixMap().BaseAddress());
}

bool RS3dPixWorld::UpdateFromSource() {
    fCacheWorld = PixMap();
    TakeSizes();
    // The old hardware texture no longer matches the pixels. Until a new ID is set, Cleanup keeps
    // them too.
    fHwID = 0;
    return fCacheWorld.BaseAddress() != nullptr;
}

void RS3dPixWorld::UpdateFromCache(unsigned long width, unsigned long height,
                                   unsigned long rowBytes) {
    fWidth = uint32_t(width);
    fHeight = uint32_t(height);
    fRowBytes = uint32_t(rowBytes);
}

void RS3dPixWorld::Cleanup() {
    // Pixels go only if PixMap can supply them again and a hardware texture exists. The recorded
    // sizes stay.
    if (fPureCache && fHwID != 0 && fCacheWorld.BaseAddress()) {
        fCacheWorld.Kill();
        CLogger::Log("Killing XGWorld");
    }
}

XGWorld& RS3dPixWorld::GetXGWorldForPureCache(int width, int height) const {
    const Rect r{0, 0, SInt16(height), SInt16(width)};
    // Resizes only the world; fWidth, fHeight and fRowBytes follow through UpdateFromCache or
    // TakeSizes.
    fCacheWorld.ReSize(r);
    return fCacheWorld;
}

ZKT_END_NAMESPACE
