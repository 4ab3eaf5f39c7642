#include "RS3dPixWorld.h"

ZKT_BEGIN_NAMESPACE

RS3dPixWorld::RS3dPixWorld(const RenderKey& key, uint32_t id, uint32_t timeId)
    : fID(id), fTimeID(timeId), fPureCache(true), fDataID(key), fNotCachable(false),
      fMustReside(true) {}

RS3dPixWorld::~RS3dPixWorld() = default;

bool RS3dPixWorld::operator==(const RS3dPixWorld& other) const {
    return fID == other.fID && fDataID == other.fDataID;
}

ZKT_END_NAMESPACE
