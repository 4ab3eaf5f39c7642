// The entry frame every plug-in compiles in: one host call becomes one
// short-lived effect object that is created, initialised, dispatched and
// destroyed, with the plug-in's filter ID on the parameter stack meanwhile.
#pragma once

#include "ZktConfig.h"
#include "shell/FilterShell.h"
#include "zkthost/EffectInterface.h"
#include "zktport/WinTypes.h"

ZKT_BEGIN_NAMESPACE

class Gasket8Bit;

// Supplied by each effect: a new object of its class (null when memory is
// short; the caller owns it) and the ID of its parameter dictionary.
FilterShell* InstantiateFilter();
extern const SInt32 gPluginFilterID;

// The one filter ID of every plug-in that carries its own engine copy.
constexpr SInt32 kStandaloneFilterID = 1;

// What answers the 8-bit build's version handshake: the preset version.
constexpr PF_Err kPluginHandshakeVersion = 3;

// Deletes the object and clears the pointer; nothing for null.
template <class T> void ForgetObject(T*& object) {
    if (object) {
        delete object;
        object = nullptr;
    }
}

// The plug-in module's own instances, one pair per plug-in (the engine's
// like-named values are those of the module attached last): its resources
// are the engine's while one of its calls runs; its file name locates the
// 8-bit build.
namespace frame {
HINSTANCE GetSharedResourceInstance();
void SetSharedResourceInstance(HINSTANCE module);
HINSTANCE GetSharedApplicationInstance();
void SetSharedApplicationInstance(HINSTANCE module);
} // namespace frame

// The module's start-up on process attach: the engine's application
// instance and the module's own instances become the module, and so does
// the resource instance of an engine copy of the module's own (ownEngine),
// which no call switches. TRUE on attach; every other reason does nothing
// and answers FALSE.
BOOL AttachPluginModule(HINSTANCE module, DWORD reason, bool ownEngine);

struct PluginCall {
    SInt32 command;
    PF_InData* inData;
    PF_OutData* outData;
    PF_ParamDef** params;
    PF_LayerDef* output;
    void* extra;
};

// One host call through the frame. The 16-bit build gives the gasket that
// takes its 8-bit renders; the 8-bit build gives none and answers the
// version handshake. A module that carries its own engine copy takes every
// resource from itself already and switches no resource instance.
PF_Err RunPluginCall(const PluginCall& call, FilterShell* (*instantiate)(), SInt32 filterID,
                     Gasket8Bit* gasket, bool switchResourceInstance = true);

ZKT_END_NAMESPACE
