// The host as an editing application sees it: saved-settings handles,
// modal dialogs, render brackets and time display, with fixed answers for
// the geometry a plug-in host does not give.
#pragma once

#include "jobs/Host.h"

ZKT_BEGIN_NAMESPACE

struct EffectContext;
class M100BinEnumerator;
class CUserMarksEnumerator;
class FileDescriptor;
struct Channel;
struct ZktWindow;

using TimeCodeType = UInt8;
using DisplayTime = SInt32;

class EditorHost : public Host {
public:
    EditorHost() = default;
    ~EditorHost() override = default;

    SInt16 GetDefInterpolation() override { return 4; }
    float GetAspectX() override { return 640.0f; }
    float GetAspectY() override { return 480.0f; }
    float GetFPS() override { return 30.0f; }
    float GetPixelAspect() override { return 1.0f; }
    bool GetFieldRendering() override { return false; }
    bool IsField2() override { return false; }
    bool IsFieldDoubled() override { return false; }
    bool ReservedFieldQuery() override { return false; }
    float GetFrameRate() override { return GetFPS(); }
    SInt32 GetEditorWord() override { return fEditorWord; }
    bool GetRenderFieldsAsFrames() override { return false; }
    RenderQuality GetQuality() override { return 2; }
    bool ProgressReport(SInt32, SInt32) override { return false; }
    SInt16 ReportError() override { return 0; }
    void PostAlert(SInt16) override {}
    CPluginFilterList* GetPluginFilterList() override { return nullptr; }

    virtual char** GetHandle() = 0;
    virtual bool CanSaveHandle() { return false; }
    virtual bool SaveHandle(char** handle) = 0;
    virtual bool IsMediaAlwaysDirty() = 0;
    bool IsSetUp() override = 0;
    virtual bool IsExecute() = 0;
    virtual bool IsAbout() = 0;
    virtual bool RenderOpaque() = 0;
    virtual bool ReservedQueryA() { return false; }
    virtual bool ReservedQueryB() { return false; }
    virtual bool ReservedQueryC() { return false; }
    virtual bool ReservedQueryD() { return false; }
    virtual bool SupportDragAndDrop() { return true; }
    virtual bool ReservedQueryE() { return false; }
    virtual bool ReservedQueryF() { return false; }
    virtual bool ReservedTestA(SInt32) { return false; }
    virtual bool ReservedTestB(SInt32) { return false; }
    virtual bool ReservedTestC(SInt32) { return false; }
    virtual TimeCodeType GetTimeCodeType() { return 1; }
    virtual SInt32 ReservedCount() { return 0; }
    virtual DisplayTime GetTimeView() { return 0; }
    virtual SInt16 PrepareDestination() { return 0; }
    virtual SInt16 CleanupDestination() { return 0; }
    virtual SInt16 ResizeDestFrame(const ShortRect&) { return 0; }
    virtual ShortRect GetDestinationBox();
    virtual SInt16 PrepareToRun() { return 0; }
    virtual ZktWindow* Parent() = 0;
    virtual void EnterModal() {}
    virtual void ExitModal() {}
    virtual bool CanQuit(EffectContext*, ZktWindow*) { return false; }
    virtual bool CanApply(EffectContext*, ZktWindow*) { return false; }
    virtual bool CanCancel(EffectContext*, ZktWindow*) { return false; }
    virtual void StoreEditorWord(SInt32 word) { fStoredWord = word; }
    virtual void BeginRender() {}
    virtual void EndRender() {}
    virtual void ReservedNotify() {}

private:
    // Of the editor's state only these two words are used.
    SInt32 fStoredWord = 0;
    SInt32 fEditorWord = 0; // nothing sets it
};

ZKT_END_NAMESPACE
