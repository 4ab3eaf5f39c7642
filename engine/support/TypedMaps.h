// The typed maps of the support library.
#pragma once

#include "LogString.h"
#include "TypedMap.h"
#include "TypedVectors.h"

ZKT_BEGIN_NAMESPACE

ZKT_TYPED_MAP(IntIntMap, int, int, intVector, intVector);
ZKT_TYPED_MAP(StrIntMap, LogString, int, VkfStringVector, intVector);
ZKT_TYPED_MAP(VkfStringShaderArgPtrMap, LogString, ShaderArg*, VkfStringVector, ShaderArgPtrVector);
ZKT_TYPED_MAP(VkfStringShaderInfoPtrMap, LogString, ShaderInfo*, VkfStringVector,
              ShaderInfoPtrVector);

ZKT_END_NAMESPACE
