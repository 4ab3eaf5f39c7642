// Shared references to the 3D render system's textured images, and the maps
// that hold them by name and by node.
#pragma once

#include "RS3dPixWorld.h"
#include "support/LogString.h"
#include "support/RefCount.h"
#include "support/TypedMap.h"
#include "support/TypedVector.h"
#include "support/TypedVectors.h"

ZKT_BEGIN_NAMESPACE

ZKT_REF_COUNT_PTR(spRS3dPixWorld, RS3dPixWorld);

// One reference per element; shrinking releases the dropped ones.
ZKT_TYPED_VECTOR(spRS3dPixWorldVector, spRS3dPixWorld);

ZKT_TYPED_MAP(StringRS3dPixWorldMap, LogString, spRS3dPixWorld, VkfStringVector,
              spRS3dPixWorldVector);
ZKT_TYPED_MAP(NodeRS3dPixWorldMap, uint32_t, spRS3dPixWorld, UInt32Vector, spRS3dPixWorldVector);

ZKT_END_NAMESPACE
