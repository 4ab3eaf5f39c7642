// The typed maps of the support library.
#pragma once

#include "LogString.h"
#include "TypedMap.h"
#include "TypedVectors.h"
#include "spRS3dPixWorld.h"

ZKT_BEGIN_NAMESPACE

ZKT_TYPED_MAP(IntIntMap, int, int, intVector, intVector);
ZKT_TYPED_MAP(StrIntMap, LogString, int, VkfStringVector, intVector);
ZKT_TYPED_MAP(StringRS3dPixWorldMap, LogString, spRS3dPixWorld, VkfStringVector,
              spRS3dPixWorldVector);
ZKT_TYPED_MAP(VkfStringShaderArgPtrMap, LogString, ShaderArg*, VkfStringVector, ShaderArgPtrVector);
ZKT_TYPED_MAP(VkfStringShaderInfoPtrMap, LogString, ShaderInfo*, VkfStringVector,
              ShaderInfoPtrVector);
ZKT_TYPED_MAP(NodeRS3dPixWorldMap, uint32_t, spRS3dPixWorld, UInt32Vector, spRS3dPixWorldVector);

ZKT_END_NAMESPACE
