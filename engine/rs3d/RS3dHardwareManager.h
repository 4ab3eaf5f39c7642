// Whether and how the machine's OpenGL may be used: the root context every
// other context shares its objects with, the pixel-format and extension
// checks, the critical error, and the release of all hardware use.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "zktport/MacTypes.h"

#include <vector>

ZKT_BEGIN_NAMESPACE

class RS3dOffScreen;

class RS3dHardwareManager {
public:
    static bool fInitialized;
    static bool fSupportsOffscreenRender;
    static ShortPoint fFavorDimensionForCache;

    static RS3dOffScreen& GetRootContext();
    // Makes the root context current; a stale error code does not count
    // against it.
    static bool ActivateRootContext();
    static bool CheckExtension(const char* name);
    static bool isExtensionSupported(const char* extensions, const char* name);
    // A pixel format descriptor; an unusable one sets the render system's
    // error code.
    static bool VerifyPixelFormat(void* descriptor);
    static void SetCriticalErr(int error);
    static int GetCriticalErr();
    static unsigned long GenerateDisplayListID();

private:
    friend class RenderSystem3d;
    friend class RenderSystem3dTestAccess;

    static void InitializeHardware(UInt8 usage);
    static void Clear();
    static void ClearDisplayListIDs();
    // Once a context exists: its release at exit or unload is arranged.
    static void ReleaseContextsAtUnload();

    static std::vector<UInt32> fDisplayListIDs;
};

// Scoped activation of the root context; at its end no context is current.
class SwitchToRootContext {
public:
    SwitchToRootContext();
    SwitchToRootContext(const SwitchToRootContext&) = default;
    ~SwitchToRootContext();
    bool Valid() const { return fValid; }

private:
    bool fValid;
};

ZKT_END_NAMESPACE
