// A shader description: its names, kind and typed arguments by name.
#pragma once

#include "ShaderArg.h"
#include "ZktConfig.h"
#include "support/LogString.h"
#include "support/TypedMaps.h"
#include "support/TypedVectors.h"

#include <string>

ZKT_BEGIN_NAMESPACE

struct FSSpec;

// Shader kinds and argument types as the description files write them.
extern const char* const ST_VOLUME;
extern const char* const ST_DISPLACEMENT;
extern const char* const ST_SURFACE;
extern const char* const ST_LIGHT;
extern const char* const ST_FLOAT;
extern const char* const ST_INT;
extern const char* const ST_POINT;
extern const char* const ST_COLOR;
extern const char* const ST_STRING;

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
    // Nothing when there is no argument of that name.
    void RemoveArg(const char* name);
    int ArgCount() const { return fArgs.size(); }
    void ReparseValues();
    // An existing argument keeps its type; a new one is a string.
    void SetArgValue(const char* name, const char* text);
    // Arrays for the renderer, in key order, valid until the next call or
    // until the arguments change. A string's entry points at its text
    // pointer; an argument without a type has a null entry.
    char** ArgNames();
    void** ArgValues();
    void Dump() const;
    // Reads one description file; a file that cannot be opened leaves the
    // description without arguments.
    void ParseShaderFile(const char* path);
};

// The loaded descriptions by kind, keyed by name; each owns its entries.
extern VkfStringShaderInfoPtrMap gVolumeShaders;
extern VkfStringShaderInfoPtrMap gSurfaceShaders;
extern VkfStringShaderInfoPtrMap gDisplacementShaders;
extern VkfStringShaderInfoPtrMap gLightShaders;

// Fills the tables from the folder SHADER_PATH names, once per process.
void LoadShaderInfos();
// The library's exit routine: deletes every loaded description, and the
// next LoadShaderInfos reads again.
void UnloadShaderInfos();
ShaderInfo* FindSurfaceShader(const char* name);

// The entries of a folder whose names match "*.extension" ("*" matches
// every name), as folder/name, sorted by name. Without recurse the list is
// emptied first; with it, matching subfolders are searched too and their
// files appended. True when the list holds a name afterwards. The current
// directory is never changed.
bool FindFiles(VkfStringVector& list, const char* extension, const FSSpec& folder, bool recurse);
bool FindFiles(VkfStringVector& list, const char* extension, const std::string& folder,
               bool recurse);

ZKT_END_NAMESPACE
