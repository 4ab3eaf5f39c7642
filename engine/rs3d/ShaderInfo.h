// A shader description: its names, kind and typed arguments by name.
#pragma once

#include "ShaderArg.h"
#include "ZktConfig.h"
#include "support/LogString.h"
#include "support/TypedMaps.h"
#include "support/TypedVectors.h"

ZKT_BEGIN_NAMESPACE

class ShaderInfo {
public:
    enum : UInt8 { kVolume = 0, kSurface = 1, kDisplacement = 2, kLight = 3, kNoKind = 0xFF };

    LogString fName;
    LogString fShaderName;
    UInt8 fKind = kNoKind;
    charPtrVector fArgNames;
    voidPtrVector fArgValues;
    // Owned: every argument is deleted with the description.
    VkfStringShaderArgPtrMap fArgs;

    explicit ShaderInfo(const char* name, int unused = 0);
    // Deep copies: the arguments are copied, never shared.
    ShaderInfo(const ShaderInfo& other);
    ShaderInfo& operator=(const ShaderInfo& other);
    virtual ~ShaderInfo();

    void ClearArgs();
    int ArgCount() const { return fArgs.size(); }
};

ZKT_END_NAMESPACE
