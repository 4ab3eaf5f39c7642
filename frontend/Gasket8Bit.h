// How a 16-bit plug-in hands a RENDER of an 8-bit output world to its 8-bit
// build ("<name>.ab8" in Lib/ZKT3BitDepthSupport/ below the library folder).
#pragma once

#include "ZktConfig.h"
#include "shell/FilterShell.h"
#include "zkthost/EffectInterface.h"

#if ZKT_IS_16BIT
#include "files/FileDescriptor.h"
#include "zktport/WinTypes.h"

#include <string>
#endif

ZKT_BEGIN_NAMESPACE

// What the entry frame asks of a gasket. This base takes no call, so the
// 16-bit build renders every frame itself; the plug-in's own gasket below
// overrides it.
class Gasket8Bit {
public:
    virtual ~Gasket8Bit() = default;
    // Whether the 8-bit build takes the call the object was given. Throws
    // LRefusal where the render may not be made without it: the install is
    // being changed or holds files of two builds.
    virtual bool Init8BitLibrary(FilterShell*) { return false; }
    // Forwards the six arguments unchanged to the 8-bit build.
    virtual PF_Err AEPluginMain(SInt32, PF_InData*, PF_OutData*, PF_ParamDef**, PF_LayerDef*,
                                void*) {
        return kEffectErrInvalidCallback;
    }
    // GLOBAL_SETDOWN: unloads the 8-bit build.
    virtual void Free8BitLibrary() {}
};

#if ZKT_IS_16BIT

// One 8-bit build's library file, loaded on first need.
class CAEPluginLibrary {
public:
    explicit CAEPluginLibrary(const FileDescriptor& file);
    ~CAEPluginLibrary();
    CAEPluginLibrary(const CAEPluginLibrary&) = delete;
    CAEPluginLibrary& operator=(const CAEPluginLibrary&) = delete;

    bool Load();
    void Unload();
    // Loads when needed; null when that fails.
    HINSTANCE GetLibraryInstance();

private:
    bool IsLoaded() const { return fModule != nullptr; }
    void InitializePrivateData() { fModule = nullptr; }

    FileDescriptor fFile;
    HINSTANCE fModule;
};

// One resolved entry point of a loaded library. It never unloads the
// library.
class CPluginFilterEntrypoint {
public:
    // Resolves at once: throws LException 'nilP' when the library has no
    // such export.
    CPluginFilterEntrypoint(UInt32 kind, CAEPluginLibrary* library, SInt32, UInt16 value,
                            const std::string& name);
    virtual ~CPluginFilterEntrypoint();
    CPluginFilterEntrypoint(const CPluginFilterEntrypoint&) = delete;
    CPluginFilterEntrypoint& operator=(const CPluginFilterEntrypoint&) = delete;

    void ReleaseEntrypoint();
    bool IsResolved() const { return fResolved; }
    // The entry point's answer; 515 when it throws, -43 when unresolved.
    PF_Err AEPluginMain(SInt32 command, PF_InData* inData, PF_OutData* outData,
                        PF_ParamDef** params, PF_LayerDef* output, void* extra);

private:
    SInt16 ResolveEntrypoint();

    UInt32 fKind;
    CAEPluginLibrary* fLibrary;
    std::string fName;
    UInt16 fValue;
    bool fResolved;
    PF_EntryPoint fEntry;
    HINSTANCE fModule;
};

// The 16-bit plug-in's gasket. Its state is the module's own and lasts as
// long as the module: the loaded build, its entry point, and whether the
// warning about a missing build was shown (the gasket is then off).
class PluginGasket8Bit final : public Gasket8Bit {
public:
    bool Init8BitLibrary(FilterShell* filter) override;
    PF_Err AEPluginMain(SInt32 command, PF_InData* inData, PF_OutData* outData,
                        PF_ParamDef** params, PF_LayerDef* output, void* extra) override;
    void Free8BitLibrary() override;
};

#endif

ZKT_END_NAMESPACE
