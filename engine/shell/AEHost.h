// The host as one FilterShell call sees it through the plug-in interface:
// it answers from the shell's input record and forwards to the shell. The
// shell makes one for each command that runs renderers or controls and
// destroys it, with its job queue, before the command returns.
#pragma once

#include "EditorHost.h"
#include "image/PixWorld.h"
#include "zkthost/EffectInterface.h"

ZKT_BEGIN_NAMESPACE

class FilterShell;

class AEHost : public EditorHost {
public:
    // Takes the effect's time and the clip's length from the shell's input
    // record, so that renderers asking the host see the host's timeline.
    explicit AEHost(FilterShell* shell);
    ~AEHost() override = default;

    SInt16 GetDefInterpolation() override { return 4; }
    float GetAspectX() override;
    float GetAspectY() override;
    float GetFPS() override;
    float GetPixelAspect() override;
    bool CanDownsampleSource() override { return true; }
    bool GetDownsampleRatios(SInt32* xNum, UInt32* xDen, SInt32* yNum, UInt32* yDen) override;
    bool GetSource(SInt32, XGWorld&) override { return false; }
    SInt16 NumSources() override;
    bool GetDestination(XGWorld& world) override;
    bool GetFieldRendering() override;
    bool IsField2() override;
    bool IsFieldDoubled() override { return false; }
    bool ReservedFieldQuery() override { return false; }
    float GetFrameRate() override { return GetFPS(); }
    bool GetRenderFieldsAsFrames() override;
    SInt32 GetVideoFormat() override;
    bool CanLoadImage() override { return false; }
    bool CanTellDraftMode() override { return true; }
    bool CanMP() override;
    bool IsDraftMode() override;
    bool LoadImage(SInt32, SInt32, XGWorld&) override { return false; }
    RenderQuality GetQuality() override;
    // True once the user has asked to stop; the answer is latched.
    bool ProgressReport(SInt32 done, SInt32 total) override;
    SInt16 ReportError() override;
    void PostAlert(SInt16 alertNumber) override;
    CPluginFilterList* GetPluginFilterList() override { return nullptr; }

    char** GetHandle() override { return nullptr; }
    bool CanSaveHandle() override { return false; }
    bool SaveHandle(char**) override { return false; }
    bool IsMediaAlwaysDirty() override { return false; }
    bool IsSetUp() override { return false; }
    bool IsExecute() override { return true; }
    bool IsAbout() override { return false; }
    bool RenderOpaque() override { return true; }
    bool SupportDragAndDrop() override { return false; }
    ZktWindow* Parent() override { return nullptr; }

    virtual M100BinEnumerator* GetBinEnumerator(bool) { return nullptr; }
    virtual void SetStaticEffect(bool) {}
    virtual bool StartAsCG() { return false; }
    virtual bool CanGetHostAudio() { return false; }
    virtual bool GetHostAudioFile(FileDescriptor*) { return false; }
    virtual bool CanGetHostUserMarks() { return false; }
    virtual CUserMarksEnumerator* GetUserMarksEnumerator() { return nullptr; }
    virtual char**& GetWriteHandle() { return fSettings; }
    virtual char** GetReadHandle() { return fSettings; }
    // Asked of an AEHost, a plug-in host has one part; renderers asking
    // through Host get the effect's time as Host keeps it.
    virtual SInt32 GetPart() { return 0; }
    virtual SInt32 GetTotal() { return 1; }
    virtual void GetName(unsigned char*) {}
    virtual void InitializeChannel(Channel*) {}

    FilterShell* GetFilterShell() const { return fShell; }
    void SetForceFieldRendering(bool force) { fForceFieldRendering = force; }
    // The destination shows the world's image; pixels are shared.
    void SetDestination(const PixWorld& world);
    // Degrees of a cycle at the current time.
    float GetPhase(float cyclesPerSecond);
    void SavePrefs() {}
    void LoadPrefs() {}

private:
    const PF_InData* InData() const;
    void FollowHostTime();

    char** fSettings = nullptr;
    FilterShell* fShell;
    bool fForceFieldRendering = false;
};

ZKT_END_NAMESPACE
