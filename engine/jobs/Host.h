// What every renderer may ask of the application running the effect.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "platform/XGWorld.h"
#include "zktport/MacTypes.h"
#include "zktport/WinTypes.h"

#include <string>

ZKT_BEGIN_NAMESPACE

class BankQueue;
class CPluginFilterList;

// The host's render quality: 2 is the best; 1 makes resizing sample the
// nearest pixels.
using RenderQuality = SInt32;

enum FieldRenderMode {
    kFieldRenderFrames = 0, // whole frames
    kFieldRenderField1 = 1, // fields, not the second one
    kFieldRenderField2 = 2  // fields, the second one
};

// The engine's view of the running host: the effect's time as a fraction of
// its duration, frame geometry, fields, quality, progress, alerts, the job
// queue and the destination frame. Hosts live for one host command and own
// their job queue, whose threads end with them. All operations run on the
// host's calling thread; jobs only read the time, total and flags.
class Host {
public:
    virtual ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    virtual void SetPart(SInt32 part, bool);
    virtual bool SetTotal(SInt32 total);
    virtual SInt16 GetDefInterpolation() = 0;
    virtual bool CanGetVideoSpecs() { return false; }
    virtual float GetAspectX() = 0; // the frame's horizontal extent
    virtual float GetAspectY() = 0; // the frame's vertical extent
    virtual float GetFPS() = 0;
    virtual float GetPixelAspect();
    virtual bool CanDownsampleSource() = 0;
    virtual bool GetDownsampleRatios(SInt32* xNum, UInt32* xDen, SInt32* yNum, UInt32* yDen) = 0;
    virtual bool GetSource(SInt32 index, XGWorld& world) = 0;
    virtual SInt16 NumSources() { return 2; }
    virtual bool GetDestination(XGWorld& world) = 0;
    virtual bool IsBottomUp() { return true; }
    virtual bool GetFieldRendering() = 0;
    virtual bool IsField2() = 0;
    virtual bool IsFieldDoubled() = 0;
    virtual bool ReservedFieldQuery() = 0;
    virtual float GetFrameRate() = 0;
    virtual SInt32 GetEditorWord() = 0;
    virtual bool GetRenderFieldsAsFrames() { return fRenderFieldsAsFrames; }
    virtual void SetRenderFieldsAsFrames(bool asFrames);
    virtual bool IsFieldRenderingInTime();
    virtual SInt32 GetVideoFormat() = 0; // a four-character code
    virtual bool CanLoadImage() { return true; }
    virtual bool CanChangeDuration() { return false; }
    virtual bool CanTellPixelAspect() { return false; }
    virtual bool CanTellDraftMode() { return false; }
    virtual bool CanMP() { return true; }
    virtual bool GetVideoSpecs(SInt32*, SInt32*, float*) { return false; }
    virtual bool IsDraftMode() { return false; }
    virtual bool LoadImage(SInt32, SInt32, XGWorld& world) = 0;
    virtual RenderQuality GetQuality() = 0;
    // The job queue, made on first use when the effect may multiprocess and
    // there is more than one processor; null means: work on this thread.
    virtual BankQueue* GetBankQueue();
    // True when the user cancelled.
    virtual bool ProgressReport(SInt32 done, SInt32 total);
    virtual SInt16 ReportError() = 0;
    virtual void PostAlert(SInt16 alertNumber);
    virtual void PostMemoryAlert() { fMemoryAlert = true; }
    virtual void ClearMemoryAlertStatus() { fMemoryAlert = false; }
    virtual bool GetMemoryAlertStatus() { return fMemoryAlert; }
    virtual void SetAllowMemoryAlert(bool allow) { fAllowMemoryAlert = allow; }
    virtual CPluginFilterList* GetPluginFilterList() { return nullptr; }
    // Whether an editing host runs its set-up; only editing hosts can.
    virtual bool IsSetUp() { return false; }

    void InitPart(SInt32 part);
    void InitTotal(SInt32 total);
    SInt32 GetPart() const;
    SInt32 GetTotal() const { return fTotal; }
    SInt32 ConvertToCount(float fraction) const;
    float ConvertToFraction(SInt32 count) const;
    float GetTime() const { return fTime; }
    void SetTime(float time) { fTime = time; }
    float GetAspectRatio();
    bool HasVelocityEngine() const { return false; }
    void SetErrorStatus(SInt16 status) { fErrorStatus = status; }
    SInt16 GetErrorStatus() const { return fErrorStatus; }
    FieldRenderMode GetFieldRenderMode();
    // The image the effect renders into (empty until a host shows one).
    const XGWorld& GetDestFrame() const { return fDestFrame; }
    // Its bounds; the bottom doubled while fields are rendered as frames.
    ShortRect GetDestRect();

    // The library of host callbacks named by a string resource of the
    // plug-in, in the host executable's folder. Nothing in the system calls
    // these; they are part of the engine's interface.
    static HMODULE cLibrary;
    static bool LoadCallbacks(UInt32 resourceID);
    static void UnloadCallbacks() {}
    static bool AreCallbacksLoaded() { return cLibrary != nullptr; }
    static void* GetCallbackAddress(SInt16 resourceID);
    static void* GetCallbackAddress(const std::string& name);
    // The host executable's name without folder and extension.
    static void GetHostFileName(std::string& out);
    // Once a library is loaded, later calls answer it whatever they name.
    static HMODULE LoadDLLByResource(UInt32 resourceID);
    static void UnloadDLLByInstance(HMODULE) {}

    void InitializeMP();
    void TerminateMP();
    // Code whose jobs may ask for a queue themselves hides it around its
    // wait, so that those jobs do their inner work serially.
    void HideBankQueue();
    void ShowBankQueue();

protected:
    Host() = default;
    // Subclasses make the destination frame show the output image.
    XGWorld& DestFrame() { return fDestFrame; }

private:
    XGWorld fDestFrame; // borrows the pixels of whatever it shows
    bool fMemoryAlert = false;
    bool fAllowMemoryAlert = true; // kept for the host; the engine never reads it
    BankQueue* fBankQueue = nullptr;
    BankQueue* fParkedQueue = nullptr;
    SInt16 fErrorStatus = 0;
    float fTime = 0.0f;
    SInt32 fTotal = 30; // never 0
    bool fRenderFieldsAsFrames = false;
};

ZKT_END_NAMESPACE
