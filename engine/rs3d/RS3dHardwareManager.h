// Whether and how the machine's OpenGL may be used: the root context every
// other context shares its objects with, the pixel-format and extension
// checks, the critical error, and the release of all hardware use.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "support/LogString.h"
#include "zktport/MacTypes.h"

#include <vector>

ZKT_BEGIN_NAMESPACE

class HardwareTexture;
class HardwareTextureManager;
class RS3dOffScreen;
class RS3dPixWorld;
struct RS3dPixWorldDim;
struct RS3dTextureParam;

using eRS3dHw_Error = UInt8;

class RS3dHardwareManager {
public:
    static bool fInitialized;
    static bool fSupportsOffscreenRender;
    static ShortPoint fFavorDimensionForCache;
    static bool fRecognized;
    static eRS3dHw_Error fRecognizedErr;
    static bool fIsATI;
    static bool fNeedsPower2Texture;
    static UInt32 fMaxPower2Dimension;
    static UInt32 fMaxRectDimension;
    static UInt32 fAvailableTextureMem;
    static UInt32 fTotalTextureMem;
    static UInt32 fTotalVideoMem;
    static UInt32 fTotalAGPMem;
    static LogString fGLVersion;
    static LogString fBoardManufacturer;
    static LogString fDriverVersion;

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
    static int GetSoftErr();
    static const char* GetErrorString(int id);
    // The card memory figure: a fixed 256 MiB once OpenGL is available.
    static unsigned long GetCardMemorySize();
    static unsigned long GetAccesibleSpace();
    // Measures afresh and appends the report to out.
    static void HardwareInfoString(LogString& out);
    // Measures the texture memory again and stores it in the user options.
    static void MeasureTextureMemory() { QuantifyHardware(true); }
    // The report lines of the last measurement appended to out.
    static void AppendHardwareReport(LogString& out);
    static unsigned long GenerateDisplayListID();

    // The texture cache.
    static UInt32 fRenderPass;
    static bool BindToHardwareTextureObj(const RS3dPixWorld& image);
    static void ClearTextureMemory();
    static unsigned long GetAvailableSpace();
    static RS3dTextureParam& UpdateTextureParam(RS3dTextureParam& param, bool forcePow2);
    // Sides of 32 up to the largest power-of-two side.
    static short GetPow2(short n);
    static ShortPoint GetPow2(const ShortPoint& p);
    // The nearest of 16 .. 16384 per side.
    static ShortPoint GetClosestPow2(const ShortPoint& p);
    static bool NeedsPow2() { return fNeedsPower2Texture; }
    static unsigned long GetMaxDimension(bool pow2);
    static unsigned long GetTextureTarget();
    static void BumpRenderPass() { ++fRenderPass; }
    static bool IsTextureOnHardware(unsigned long target);
    static void ApplyTextureTransforms(const RS3dPixWorldDim& dim, const RS3dTextureParam& param);
    // Texture uploads of the cache since the process started.
    static unsigned long CacheUploads();
    // Bytes of vertex-array memory the NVIDIA allocation extension grants;
    // 0 without it.
    static unsigned long MeasureVARMemory(float priority);

private:
    friend class RenderSystem3d;
    friend class HardwareTextureManager;
    friend class RenderSystem3dTestAccess;
    friend class RS3dSceneTestAccess;
    friend class RS3dTextureTestAccess;

    static void InitializeHardware(UInt8 usage);
    static void Clear();
    static void ClearDisplayListIDs();
    static void SetSoftErr(eRS3dHw_Error error);
    static void QuantifyHardware(bool measure);
    static unsigned long TimeMemoryTransfer(unsigned long texture);
    // Rates the renderer text and driver version; true when supported.
    static bool VerifyHardwareInfo();
    static void ShowSoftErrorMessageDisableRS3d();
    // A textured draw slower than this (ms) means the driver pages; never
    // 0, since copies on a fast machine round down to 0 ms.
    static UInt32 SlowTransferThreshold(UInt32 smallestCopyMs);
    // Once a context exists: its release at exit or unload is arranged.
    static void ReleaseContextsAtUnload();
    // What the unload does: every context of the levels and the root.
    static void ReleaseAllContexts();

    static HardwareTexture* FindHardwareTexture(RS3dPixWorld& image);
    static bool FreeLeastUsedTextureMemory(unsigned long bytes, unsigned long pass);
    static HardwareTextureManager& FixedSizeCache();
    static HardwareTextureManager& ResidentCache();

    static std::vector<UInt32> fDisplayListIDs;
    static bool fSoftErrorMessagePending;
    static bool fCardMemoryUnset;
    static bool fFirstQuantification;
    static bool fDisabledMessageShown;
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
