// Shared references to the 3D render system's textured images.
#pragma once

#include "RS3dPixWorld.h"
#include "RefCount.h"
#include "TypedVector.h"

ZKT_BEGIN_NAMESPACE

ZKT_REF_COUNT_PTR(spRS3dPixWorld, RS3dPixWorld);

// One reference per element; shrinking releases the dropped ones.
ZKT_TYPED_VECTOR(spRS3dPixWorldVector, spRS3dPixWorld);

ZKT_END_NAMESPACE
