// How a 16-bit plug-in hands a RENDER of an 8-bit output world to its 8-bit
// build. This gasket does not load the 8-bit build: it never takes a call,
// so the 16-bit build renders every frame itself.
#pragma once

#include "FilterShell.h"
#include "ZktConfig.h"
#include "zkthost/EffectInterface.h"

ZKT_BEGIN_NAMESPACE

class Gasket8Bit {
public:
    virtual ~Gasket8Bit() = default;
    // Whether the 8-bit build takes the call the object was given.
    virtual bool Init8BitLibrary(FilterShell*) { return false; }
    // Forwards the six arguments unchanged to the 8-bit build.
    virtual PF_Err AEPluginMain(SInt32, PF_InData*, PF_OutData*, PF_ParamDef**, PF_LayerDef*,
                                void*) {
        return 515;
    }
    // GLOBAL_SETDOWN: unloads the 8-bit build.
    virtual void Free8BitLibrary() {}
};

ZKT_END_NAMESPACE
