// The typed vectors of the support library.
#pragma once

#include "LogString.h"
#include "TypedVector.h"

ZKT_BEGIN_NAMESPACE

class RS3dMaterial;
struct ShaderArg;
class ShaderInfo;
class intVector;

ZKT_TYPED_VECTOR(voidPtrVector, void*);
ZKT_TYPED_VECTOR(charPtrVector, char*);
ZKT_TYPED_VECTOR(floatVector, float);
ZKT_TYPED_VECTOR(intVector, int);
ZKT_TYPED_VECTOR(UInt32Vector, uint32_t);
ZKT_TYPED_VECTOR(intVectorPtrVector, intVector*);
ZKT_TYPED_VECTOR(RS3dMaterialPtrVector, RS3dMaterial*);
ZKT_TYPED_VECTOR(ShaderArgPtrVector, ShaderArg*);
ZKT_TYPED_VECTOR(ShaderInfoPtrVector, ShaderInfo*);
ZKT_TYPED_VECTOR(VkfStringVector, LogString);

ZKT_END_NAMESPACE
