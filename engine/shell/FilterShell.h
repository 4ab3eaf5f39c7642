// The base class of every effect. The plug-in's entry point makes one
// object per host call, hands it the call's six arguments with Initialize,
// runs Execute and returns the object's sticky error status.
#pragma once

#include "ShellSequenceRecord.h"
#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "image/PixWorld.h"
#include "jobs/Host.h"
#include "jobs/ProgressReporter.h"
#include "params/EffectOptions.h"
#include "platform/HostKinds.h"
#include "zkthost/EffectInterface.h"
#include "zktport/MacTypes.h"
#include "zktport/WinTypes.h"

#include <map>
#include <memory>
#include <string>

ZKT_BEGIN_NAMESPACE

class AECheckboxControl;
class AEControl;
class CDirectoryListMenuHandler;
class ECWPopup;
class FileDescriptor;
class PresetParameters;
struct aecontrol;
class AEHost;
class FilterShell;
class ShellLayer;
class CPathGroup;
class KeyFrame;
class Matrix4;
class Stream;
class XGWorld;
struct AEParamInfo;

// The running host, as identified from the input record.
enum AEHostType : UInt8 {
    kHostNone = 0,
    kHostAE = 1,   // After Effects, interface major version below 11
    kHostAE11 = 2, // major version 11
    kHostAE12 = 3, // major version 12
    kHostAE13 = 4, // major version 13 or above
    kHostVKF = 9,  // the maker's own editing host
    kHostAVX = 13,
    kHost844x = 14,
    kHostCombustion = 15,
    kHostPremierePro = 16
};

AEHostType IdentifyHostApplication(const PF_InData* inData);
// The same with the host executable's path given.
AEHostType IdentifyHostApplication(const PF_InData* inData, const std::string& processPath);
// Forgets the cached host type (tests identify several hosts in turn).
void ResetHostIdentification();

// Puts entry id of string list 420 into the host's return message and asks
// the host to show it.
void AE_ErrorMessage(PF_OutData* outData, SInt16 id);

// Notes a call from the maker's own host (its marker in the input record)
// for this module; the frame calls it before it makes the effect object,
// whose constructor may ask AreWeInVKF.
void NoteMakersHost(const PF_InData* inData);

// The shell's version word at the head of a flat sequence stream; another
// version marks the stream with -36 and reading goes on.
Stream& ReadShellStreamVersion(Stream& stream);
Stream& WriteShellStreamVersion(Stream& stream);

// The effect's new size, origin and frame data (FRAME_SETUP).
struct FrameSetupData {
    SInt32 width;
    SInt32 height;
    SInt16 originH;
    SInt16 originV;
    PF_Handle frameData;
};

// A host wrapper's check of its own version; nothing in it is read here.
struct VKF_Version_Info {
    UInt32 version;
};

// The pixel aspect ratios the shell tells apart.
enum PixelShape : UInt8 {
    kPixelShapeOther = 0,
    kPixelShapeD1NTSC = 1, // 648/720
    kPixelShapeD1PAL = 2,  // 768/720
    kPixelShapeHalf = 3    // 1/2
};

using ControlNumberingType = SInt32;    // 3: MapControlID numbers the host parameters
using AvxFieldRndrOption = SInt32;      // 0
using AVXFieldRndrMenuChoices = SInt32; // 0 fields, 2 fields as frames, 3 default

// Hooks of a host wrapper outside the system (Avid, Final Cut).
struct VKF_StrataInstance;
// Called with a layer number, a time (-1: now) and the instance; answers an XIImage.
using AVXGetLayerFunction = void* (*)(SInt32, SInt32, VKF_StrataInstance*);
// Adds one parameter definition in the Avid host.
using AVXParameterFunction = PF_Err (*)(PF_ParamDef*, VKF_StrataInstance*);
using AVXCheckOutFunction = PF_Err (*)(SInt32 index, PF_ParamDef*, SInt32 time,
                                       VKF_StrataInstance*);
using AVXDisableControlFunction = void (*)(VKF_StrataInstance*, SInt32, bool);
using AVXErrorFunction = void (*)(VKF_StrataInstance*, SInt32);
using AVXReadPresetFunction = bool (*)(VKF_StrataInstance*, void*);
using AVXWritePresetFunction = bool (*)(VKF_StrataInstance*, void*);
using AVXRenderingStateFunction = void (*)(VKF_StrataInstance*, bool);

void SetGetLayerFunction(AVXGetLayerFunction f);
AVXGetLayerFunction GetGetLayerFunction();
void SetParameterFunction(AVXParameterFunction f);
void SetCheckOutFunction(AVXCheckOutFunction f);
void SetDisableControlFunction(AVXDisableControlFunction f);
void SeErrorFunction(AVXErrorFunction f);
void SePCReadPresetFunction(AVXReadPresetFunction f);
void SetPCWritePresetFunction(AVXWritePresetFunction f);
void SetRenderingStateFunction(AVXRenderingStateFunction f);
void SetAVXInstance(VKF_StrataInstance* instance);
VKF_StrataInstance* GetAVXInstance();
AVXCheckOutFunction GetCheckOutFunction();
AVXParameterFunction GetParameterFunction();
void SetRenderState(bool rendering);

// What a header row's preset menu loads.
enum AEPresetType : UInt8 {
    kEffectPresetType = 0,
    kPixelChooserPresetType = 1,
    kGradientPresetType = 2
};

// The hooks registered with SePCReadPresetFunction and SetPCWritePresetFunction.
AVXReadPresetFunction GetPCReadPresetFunction();
AVXWritePresetFunction GetPCWritePresetFunction();

bool HostSupportsExpandSource();
bool HostDisplaysExpandSourceControls();
bool ValuesLimitedToSliderRange();

// The table row of the pane is chosen by its parameter ID, not its type.
constexpr SInt32 kPaneRowParamID = 67540;

class FilterShell : public ReportingShell {
public:
    // Flags every effect reports at GLOBAL_SETUP besides its own: update the
    // parameter UI, custom UI, flatten sequence data, keep resources open;
    // the 16-bit build also says it handles deep colour.
    static constexpr SInt32 kShellOutFlags =
        PF_OutFlag_SEND_UPDATE_PARAMS_UI | PF_OutFlag_CUSTOM_UI |
        PF_OutFlag_SEQUENCE_DATA_NEEDS_FLATTENING | PF_OutFlag_KEEP_RESOURCE_OPEN |
        (ZKT_IS_16BIT ? PF_OutFlag_DEEP_COLOR_AWARE : 0);
    static constexpr OSType kMPOptionType = ZKT_FOURCC('B', 'Y', 'P', 'f');
    static constexpr SInt16 kMPOptionID = 888;
    static constexpr SInt16 kAlertList = 420;
    static constexpr SInt16 kUnspecifiedErrorAlert = 25;
    static constexpr SInt16 kMemoryAlert = 3;
    // The alert the warnings of the deep-colour render and the gasket name.
    static constexpr SInt16 kWarningAlert = 32;
    static constexpr SInt16 kShellStreamVersion = 1;

    FilterShell();
    // Nothing copies an effect object; it owns its records.
    FilterShell(const FilterShell&) = delete;
    FilterShell& operator=(const FilterShell&) = delete;
    virtual ~FilterShell();

    // The effect interface. Each slot's base answer is what an effect gets
    // without overriding it.
    virtual bool IsPixelChooserRegionID(UInt32) { return false; }
    virtual SInt32 UserChoiceToPCRType(UInt32) { return 1; }
    virtual UInt32 PCRTypeToUserChoice(SInt32) { return 0; }
    virtual void Execute();
    virtual void SetAVXInstanceID(SInt32 id) { fAVXInstanceID = id; }
    virtual const char* GetFilterCategory() { return nullptr; }
    virtual const char* GetTransitionCategory() { return nullptr; }
    // A text that lives as long as the process.
    virtual const char* GetFilterName() const = 0;
    virtual const char* GetPresetMatchName() const { return GetFilterName(); }
    virtual const char* GetFilterPresetName() const { return GetFilterName(); }
    virtual const char* GetPresetSubdirName();
    virtual SInt16 GetNumberOfParams() const = 0;
    virtual void SetCustomSubDir(const char* name);
    virtual SInt32 HandleCompWindowEvent(PF_EventExtra*) { return 0; }
    virtual bool SavePointControlsToPreset() { return true; }
    virtual bool IsGeneratorType() { return false; }
    // Fills text (at most 255 characters); 0 for success.
    virtual SInt32 About(char* text) const = 0;
    virtual UInt32 GetMyVersion() const = 0;
    virtual SInt32 GetMyOutFlags() const = 0;
    virtual void InitParamObjects() = 0;
    virtual SInt32 HandleAECustomInit(SInt32, AEParamInfo&) { return 514; }
    virtual SInt32 HandleUserChangedSupervisorParameter() { return 0; }
    virtual bool SuperviseAllControls() const { return true; }
    virtual UInt8 IsMPFilter() { return 0; }
    virtual UInt8 VerifyVKFVersion(VKF_Version_Info&) { return 1; }
    virtual bool SharesLightRaysPresets() { return false; }
    virtual RenderQuality GetQuality();
    virtual bool HasSequenceData() { return false; }
    virtual bool HasSequenceDataAvailable();
    virtual bool HasMotionTracker() const { return false; }
    virtual bool HasSetupDialog() { return false; }
    virtual void SequenceSetup();
    virtual void SequenceSetdown();
    virtual void Read(Stream& stream);
    virtual void Write(Stream& stream);
    virtual bool HasFrameSetup() { return false; }
    virtual SInt32 FrameSetup(FrameSetupData&) { return 0; }
    virtual SInt32 FrameSetdown(PF_Handle) { return 0; }
    virtual const PixWorld& CustomControlGetSource(UInt16) { return GetEffectSource(); }
    virtual void GetSource(SInt16, PixWorld&) {}
    virtual bool GetDestination(XGWorld& world) const;
    virtual const PixWorld& GetEffectSource() const;
    virtual SInt16 NumSources() const { return 0; }
    virtual void InitKeyFrame(KeyFrame*) {}
    virtual void InitOptions(EffectOptions*) {}
    virtual ControlNumberingType ControlIndexingMethod() { return 3; }
    virtual SInt32 MapControlID(SInt16 index) { return index; }
    virtual bool AutoCheckoutLayers() { return true; }
    virtual bool GetDownsampleRatios(SInt32* xNum, UInt32* xDen, SInt32* yNum, UInt32* yDen) const;
    virtual bool AreWeInVKF() { return xIsRunningVKF; }
    virtual bool HasCustomOutFlags2() { return false; }
    virtual SInt32 GetOutFlags2() { return 0; }
    virtual bool NeedsSafeColorsOptionInAVX() const { return true; }
    virtual AvxFieldRndrOption GetFieldRenderDefaultValue() const { return 0; }
    virtual AVXFieldRndrMenuChoices GetFieldRenderPopupContent() const { return 3; }
    virtual bool FilterUsesOpenGL() const { return false; }
    virtual bool NeedsAVXOverlay() const { return HasMotionTracker(); }
    virtual bool CanDoInPlaceRenderingInAVX() const { return false; }
    virtual bool CanBeOneInputFilter() const { return true; }
    virtual void SetIsTransition(bool transition) { fIsTransition = transition; }
    virtual bool IsAVXTransition() const { return fIsTransition; }
    virtual bool NeedsBackgroundTrackInAVX() const { return true; }
    virtual const SInt32* GetCheckOutControls() const { return nullptr; }
    virtual UInt32 GetNumberAltLayersinAVX() const { return 3; }
    virtual UInt32 GetNumberRTLayersinAVX() const { return 1; }
    virtual bool NeedsTransparentDestImage() const { return true; }
    virtual void HasAVXGeometrics(bool& geometrics, bool&) { geometrics = true; }
    virtual bool HasAVXDropShadow() { return true; }
    virtual bool CanHaveTitleMatteControls() const { return true; }
    virtual bool GetApplyToTitleDefault() const { return false; }
    virtual SInt32 BuildDynamicPopupString(std::string& items);
    virtual CPathGroup* GetPathGroup(UInt32) const { return nullptr; }
    virtual void SaveSpecialPresetBlocks() {}
    virtual void LoadSpecialPresetBlocks() {}
    // Why the special blocks of a preset read from a file cannot be loaded,
    // so that the preset is refused before any of it applies; empty when
    // they can.
    virtual std::string WhyPresetBlocksRefused(PresetParameters&) { return std::string(); }
    virtual void RenderControlPixMap(const PixWorld&) {}
    virtual SInt32 GlobalSetdown();
    virtual SInt32 DoDialog() { return 1; }

    // The call.
    void Initialize(SInt32 command, PF_InData* inData, PF_OutData* outData, PF_ParamDef** params,
                    PF_LayerDef* output, void* extra);
    // Stores the six arguments and nothing else (the 8-bit hand-over).
    void WeakInit(SInt32 command, PF_InData* inData, PF_OutData* outData, PF_ParamDef** params,
                  PF_LayerDef* output, void* extra);
    SInt32 GetCommand() const { return fCommand; }
    void SetCommand(SInt32 command) { fCommand = command; }
    SInt16 GetErrorStatus() const { return static_cast<SInt16>(fErrorStatus); }
    // A non-zero status replaces the earlier one; 0 is ignored.
    void SetErrorStatus(SInt16 status);

    // Messages to the host. Under Avid's wrapper a code of 0 (or the
    // warning alert) marks a warning, which is no failure's reason: a
    // refusal passes the status it fails with.
    SInt32 ErrorMessage(const char* text, SInt16 code);
    void PostAlert(SInt16 id);
    // The alert's text followed by detail (the file and the reason).
    void PostAlert(SInt16 id, const std::string& detail);
    void PostMemoryAlert() { PostAlert(kMemoryAlert); }

    // Commands.
    SInt32 GlobalSetup();
    void SetupOutFlags();
    bool IsMPOptionSet();
    void SetResourceOptions(bool allowMP, bool);
    bool IsMaxSliderOptionSet() const { return false; }
    bool OpenOptionResource() { return true; }
    void CloseOptionResource() {}
    SInt32 DoAbout();
    SInt32 HandleFilterEvent();
    bool ControlWasHit(SInt32) const;
    SInt32 DoFrameSetup();
    SInt32 DoFrameSetdown();
    void InitAllParamObjects() { InitParamObjects(); }
    SInt32 PrepareParams();
    SInt32 ParamsSetup();
    SInt32 HandleSupervisorControls();
    SInt32 DoRender();
    void DoInitKeyFrame();
    void DoInitKeyFrame(KeyFrame*, SInt32) {}
    virtual SInt32 Render(PixWorld& source, PixWorld& destination);
    virtual SInt32 RenderInternal(PixWorld&, PixWorld&) { return 0; }
    virtual bool RenderMotionTracker(PixWorld&, PixWorld&, unsigned long*, SInt16) { return false; }
    ShellLayer* GetOutputLayer() const { return fOutputLayer; }
    ShellLayer* GetSourceLayer() const { return fSourceLayer; }

    // The control list: control index -> control, with host indexes.
    SInt32 SetControl(SInt32 index, AEControl* control);
    void InitializeControl(AEControl* control);
    AEControl* GetControl(SInt32 index);
    SInt32 GetControlNumber(SInt32 paramID) const;
    // Makes an ID known to GetControlNumber; an ID known already keeps its
    // control number.
    void InsertControlNumber(SInt32 paramID, SInt32 index) { fParamIDMap.emplace(paramID, index); }
    bool ParameterHasAControl(UInt32 paramID) const;
    AEControl* GetParamControl(SInt32 paramID);
    SInt32 ResolveParamIndex(SInt32 index) const;
    AEControl* GetControlByParamIndex(SInt32 hostIndex);
    PF_ParamDef& GetParamDef(SInt32 hostIndex);
    PF_ParamDef* GetParamDefPtr(SInt32 hostIndex) { return &GetParamDef(hostIndex); }
    void MarkAsChanged(SInt32 hostIndex);
    SInt32 AddParam(AEControl* control, PF_ParamDef& def);
    SInt32 CheckoutControl(AEControl* control, SInt32 frame);
    SInt32 CheckinControl(AEControl* control);
    SInt32 RegisterCustomUI(PF_InData* inData, SInt32 events);
    UInt32 GetInstanceID() const { return 0; }
    void SuperviseParameterControl(SInt32 paramID);
    bool ASupervisedControlHasChanged() const { return true; }
    virtual SInt32 HandleDefaultSupervisorControls();
    virtual void DisableControl(SInt32 index, PF_ParamDef* copies, const PF_ParamUtilsSuite1* suite,
                                bool rename);
    virtual void EnableControl(SInt32 index, PF_ParamDef* copies, const PF_ParamUtilsSuite1* suite,
                               const char* name);
    virtual void DisableParameter(SInt32 paramID, PF_ParamDef* copies,
                                  const PF_ParamUtilsSuite1* suite, bool rename);
    virtual void EnableParameter(SInt32 paramID, PF_ParamDef* copies,
                                 const PF_ParamUtilsSuite1* suite, const char* name);
    void SetBlackSeparator(SInt32 hostIndex, const PF_ParamUtilsSuite1* suite, bool on);
    bool IsChecked(SInt32 index);
    bool IsParameterChecked(SInt32 paramID);
    bool IsPressed(SInt32 paramID);
    SInt32 GetPopupSelection(SInt32 index);
    SInt32 GetParameterPopup(SInt32 paramID);
    float GetParamFloat(SInt32 paramID);
    float GetParamX(SInt32 paramID);
    float GetParamY(SInt32 paramID);
    float GetControlAtTime(SInt32 index, float seconds);
    float GetParamAtTime(SInt32 paramID, float seconds);
    float GetControlAtFrame(SInt32 index, SInt32 frame);
    SInt32 GetPopupControlAtFrame(SInt32 index, SInt32 frame, SInt32 count);
    bool GetCheckBoxControlAtFrame(SInt32 index, SInt32 frame);
    float GetFloatParam(UInt32 paramID);
    float GetAngleParam(UInt32 paramID);
    float GetPercentParam(UInt32 paramID);
    SInt32 GetIntParam(UInt32 paramID);
    bool GetBoolParam(UInt32 paramID);
    UInt32 GetOption(UInt32 paramID);
    void SetOption(UInt32 paramID, UInt32 value);
    void SetParam(UInt32 paramID, float value);
    bool AppIsAE() const;
    bool IsNativeUnderFCP() const { return xIsRunningFCP; }
    SInt32 CheckAllHostIssues() { return 0; }

    // Controls from the effect's parameter table, and value readers of
    // colours, points and angles now, at a time and at a frame.
    void InitParamObjectArray(AEParamInfo* rows, SInt32 first, SInt32 count);
    virtual void DisableParameter(SInt32 paramID, PF_ParamDef* copies,
                                  const PF_ParamUtilsSuite1* suite, const char* unused);
    virtual void EnableParameter(SInt32 paramID, PF_ParamDef* copies,
                                 const PF_ParamUtilsSuite1* suite, bool unused);
    EnginePixel GetParamColor(SInt32 paramID);
    Pix32 GetParamPix32(SInt32 paramID);
    EnginePixel GetColorControlAtTime(SInt32 index, float seconds);
    void GetPointControlAtTime(SInt32 index, float seconds, float& x, float& y);
    void GetParamPointAtTime(SInt32 paramID, float seconds, float& x, float& y);
    float GetParamXAtTime(SInt32 paramID, float seconds);
    float GetParamYAtTime(SInt32 paramID, float seconds);
    float GetParamAngleAtTime(SInt32 paramID, float seconds);
    float GetParamSliderAtFrame(SInt32 paramID, SInt32 frame);
    SInt32 GetRoundedControlAtFrame(SInt32 index, SInt32 frame);
    float GetAngleControlAtFrame(SInt16 index, SInt32 frame);
    void GetPointControlAtFrame(SInt16 index, SInt32 frame, Vector2& point);
    // A point checked out at another time comes in layer pixels at full
    // resolution (the host scales only the values it hands the render):
    // into fractions of the layer, except under Avid and Premiere.
    void LayerPixelsToFractions(float& x, float& y) const;
    EnginePixel GetColorControlAtFrame(SInt16 index, SInt32 frame);
    EnginePixel GetColorParam(UInt32 paramID);
    ShortPoint GetPointParam(UInt32 paramID);
    Vector2 GetDPointParam(UInt32 paramID);

    // Sequence data.
    SInt32 DoSequenceSetup();
    SInt32 DoSequenceReSetup();
    SInt32 DoSequenceFlatten();
    SInt32 DoSequenceSetDown();
    void LockSequenceDataHandle(PF_Handle handle);
    void UnlockSequenceDataHandle();
    void* GetSequenceData();
    void SetSequenceData(void* data);
    bool HasShellSequenceData() const { return true; }
    // out is a length-prefixed string of 256 bytes.
    void GetCurrentPresetName(UInt32 key, unsigned char* out);
    void SetCurrentPresetName(UInt32 key, const unsigned char* name);
    void ClearCurrentPresetName(UInt32 key);
    PF_Handle RPX_NewHandle(SInt32 size);
    void* RPX_LockHandle(PF_Handle& handle);
    void RPX_UnlockHandle(PF_Handle& handle);
    void RPX_DisposeHandle(PF_Handle& handle);

    // The call's records.
    PF_InData* GetInData() const { return fInData; }
    PF_OutData* GetOutData() const { return fOutData; }
    PF_ParamDef** GetParams() const { return fParams; }
    PF_LayerDef* GetOutputWorld() const { return fOutput; }
    void* GetExtra() const { return fExtra; }
    AEHost* GetHost() const { return fHost; }
    void SetHost(AEHost* host) { fHost = host; }
    Host* GetReportingHost() const override;
    bool IsAbortRequested() const override;
    SInt32 GetTickCount() const { return fInData->current_time; }
    SInt32 GetTotalTime() const { return fInData->total_time; }
    UInt32 GetTimeScale() const { return fInData->time_scale; }
    SInt32 GetLocalTimeStep() const { return fInData->local_time_step; }
    SInt32 GetField() const { return fInData->field; }
    PF_Handle GetFrameData() const { return fInData->frame_data; }
    LongPoint ExtentOriginOffset() const;
    PF_Rect ExtentHint() const { return fInData->extent_hint; }
    SInt32 FullResPixelWidth() const { return fInData->width; }
    SInt32 FullResPixelHeight() const { return fInData->height; }
    SInt32 PixelWidth() const { return fPixelWidth; }
    SInt32 PixelHeight() const { return fPixelHeight; }
    SInt16 GetAEMajorVersion() const { return fInData->version.major; }
    SInt16 GetAEMinorVersion() const { return fInData->version.minor; }
    UInt32 GetAppID() const { return fInData->appl_id; }
    bool IsDraftMode() const { return fInData->quality == PF_Quality_LO; }
    SInt32 GetCurrentFrameNumber() const;
    float GetTimeRatio() const;
    PixelShape GetPixelAspectRatio() const;
    float PixelAspectRatio() const;
    float GetPixelAspect() const;
    bool MustRenderFieldAsFrames() const { return GetFieldRenderPopupContent() == 2; }
    bool MustRenderFields() const;
    void SetRenderingSquarePixels(bool square) { fRenderingSquarePixels = square; }
    void SetIsRenderingFieldsAsFrames(bool asFrames) { fRenderingFieldsAsFrames = asFrames; }
    bool IsRenderingFieldsAsFrames() const { return fRenderingFieldsAsFrames; }
    bool IsFieldRendering() const { return fFieldRendering; }
    bool IsSecondField() const { return fSecondField; }
    float GetFrameDuration() const { return fFrameDuration; }
    EffectOptions& GetFilterOptions();
    // The keyframe checked out at another time when there is one, else the
    // shell's own (made empty, bound to the shell's host, when there is
    // none yet).
    KeyFrame& GetKeyFrame();
    void CheckinKeyframe();
    // The values at a frame (counted in time steps from time 0), or at a
    // time in seconds, as the checked-out keyframe; nothing without a host.
    void CheckoutKeyframe(SInt32 frames);
    void CheckoutKeyframeAbsoluteTime(float seconds);
    // One control's value into a keyframe: a colour, a value times scale
    // and a point at a time in seconds; a popup's choice and a checkbox now.
    void SetKeyFrameColor(KeyFrame& keyFrame, UInt32 paramID, SInt32 controlIndex, float seconds);
    void SetKeyFrameValue(KeyFrame& keyFrame, UInt32 paramID, SInt32 controlIndex, float scale,
                          float seconds);
    void SetKeyFramePointValue(KeyFrame& keyFrame, UInt32 xID, UInt32 yID, SInt32 controlIndex,
                               float seconds);
    void SetKeyFrameOption(KeyFrame& keyFrame, UInt32 paramID, SInt32 controlIndex);
    void SetKeyFrameCheckbox(KeyFrame& keyFrame, UInt32 paramID, SInt32 controlIndex);
    // The geometry of GetKeyFrame's values, made on first use; throws
    // 'nilP' without a host.
    Matrix4& GetMatrix(bool useOutputWidth);
    void ResetMatrix();
    UInt16 RegisteredParamCount() const { return fRegisteredParamCount; }
    // The shell owns the list it is given; the caller disposes of the one
    // it replaces. Setting it restarts the numbering of SetControl.
    AEControl** GetControlList() const { return fControls; }
    void SetControlList(AEControl** list);
    // The host index of a control; -1 for one the host does not show.
    SInt32 HostControlIndex(UInt32 controlIndex) const;
    bool GetCheckboxOption(SInt32 paramID) { return IsParameterChecked(paramID); }
    SInt32 GetPopupOption(SInt32 paramID) { return GetParameterPopup(paramID); }
    float GetParam(SInt32 paramID) { return GetParamFloat(paramID); }
    bool IsControlCollapsed(SInt32 controlIndex);
    bool IsValidParamType(SInt32 type) const;
#if ZKT_IS_16BIT
    bool IsRunning8Bit() const {
        return fRunning8Bit;
    }
#endif

    // Host callbacks.
    PF_Err NewWorld(SInt16 width, SInt16 height, PF_LayerDef* world, SInt32 clear);
    PF_Err DisposeWorld(PF_LayerDef* world);
    PF_Err CheckoutParam(SInt32 index, PF_ParamDef* def, SInt32 time);
    PF_Err CheckoutParam(SInt32 index, PF_ParamDef* def);
    PF_Err CheckinParam(PF_ParamDef* def);
    PF_Err GetCGrafData(void* what, SInt32 which, void** data);
    // A device context of the host's main window during a call with an
    // extra argument; null otherwise. The caller releases it (ReleaseDC).
    HDC GetHDC();

    // Strokes in the window of the current event (h is x, v is y).
    void AEDrawLine(ShortPoint from, ShortPoint to, bool dotted, UInt8 red, UInt8 green,
                    UInt8 blue);
    void DrawCrossHair(Vector2 point);
    void DrawSquare(Vector2 point, float halfSize);

    // Time and host services.
    SInt32 GetTimeStep() const;
    // Integrals of animated values from time 0 to now, in value-seconds:
    // the trapezoids over the frames up to the current one.
    float ControlIntegralToCurrentTimeInSeconds(SInt32 controlIndex);
    float ParameterIntegralToCurrentTimeInSeconds(SInt32 paramID);
    float ParameterProductIntegralToCurrentTimeInSeconds(SInt32 paramID, SInt32 otherID);
    // The distance travelled at a speed in a direction (degrees, 0 up):
    // the first component (the vertical slot) carries x, the second y,
    // which grows downward.
    Vector2 XYIntegralToCurrentTimeInSeconds(SInt32 speedID, SInt32 angleID);
    Vector2 XYControlIntegralToCurrentTimeInSeconds(SInt32 speedIndex, SInt32 angleIndex);
    float CorrectTimeForFCPFieldBug(float seconds) const;
    void GetTimesForInterpolation(float seconds, SInt32& t0, SInt32& t1, SInt32& remainder) const;
    bool CanMP();
    SInt32 ProgressReport(SInt32 done, SInt32 total, bool store);
    AEHostType GetAEHostType() const {
        return IdentifyHostApplication(fInData);
    }
    UInt32 GetAVXInstanceID() const {
        return static_cast<UInt32>(fAVXInstanceID);
    }
    bool UseAbbreviatedControlNames() const {
        return xIsRunningVKF;
    }
    void SetPixelWidth(UInt16 width);
    void SetPixelHeight(UInt16 height);
    // Asks the host for its camera suite but reads no camera: 0.
    SInt32 GetAECamera();
    // true: controls built from now on start collapsed; false: they carry
    // no default flags.
    static void StartControlsCollapsed(bool collapsed);
    void ClearNonPersistentData();
    // A null rectangle fills the whole world. The 16-bit build fills
    // through the engine; the 8-bit build through the host unless the world
    // is deep.
#if ZKT_IS_16BIT
    PF_Err Fill(const PF_Pixel16* colour, PF_LayerDef* world, const PF_Rect* rect);
#else
    PF_Err Fill(const PF_Pixel* colour, PF_LayerDef* world, const PF_Rect* rect);
#endif
    PF_Err Copy(PF_LayerDef* source, PF_LayerDef* destination, PF_Rect* sourceRect,
                PF_Rect* destinationRect);
    void MakeParamCopy(const PF_ParamDef* source, PF_ParamDef& destination) const;
    // copies, indexed by host index, gets a copy of the definition of each
    // control below controlCount that the host shows.
    void MakeParamListCopy(PF_ParamDef** params, PF_ParamDef* copies, SInt32 controlCount);
    // The layer of the control at the current time, in box's size: its
    // pixels when the sizes agree, else resampled. out stays as it was
    // when the control names no layer.
    void GetResizeLayer(SInt32 controlIndex, PixWorld& out, ShortRect box);
    bool IsLayerUsed(SInt32 hostIndex) const;
    bool IsPathUsed(SInt32 hostIndex) const;

    // ---- Presets: taking, applying, and the header rows' commands ----
    // Commands a header row's buttons report; partial-preset rows report
    // 5 to 24, which an effect's own CustomControlEventFilter handles.
    enum PresetCommand : UInt16 {
        kPresetLoad = 0,
        kPresetSave = 1,
        kPixelChooserLoad = 2,
        kPixelChooserSave = 3,
        kOpenWebSite = 25,
        kOpenManual = 26,
        kOpenPixelChooserManual = 28,
        kGradientLoad = 34,
        kGradientSave = 35,
        kOpenGradientManual = 36
    };
    static constexpr SInt16 kPresetReadAlert = 75;
    static constexpr SInt16 kIncompatiblePresetAlert = 71;
    static constexpr SInt32 kPartialPresetStride = 4096;
    static constexpr const char* kMakerWebSite = "https://www.vornakfx.com/";

    virtual bool AllowParameterSaveToPreset(SInt32 paramID);
    // A header row's button: true when a load or save happened.
    virtual bool CustomControlEventFilter(PF_EventExtra& event, UInt16 command, bool* changed);
    // A header row's menu choice; item -1 takes the popup's current item.
    virtual bool HandlePresetPopupEvent(PF_EventExtra& event, ECWPopup* popup, bool* changed,
                                        SInt32 item);
    virtual bool LoadPresetFile(FileDescriptor* file, AEPresetType type);
    // out is a length-prefixed string of 256 bytes.
    virtual void GetPresetName(UInt32 key, unsigned char* out);
    virtual void LaunchHelpURL(const char* name) const;

    void CopyAEParametersToPreset();
    // Each answers whether any record reached one of the effect's controls.
    bool CopyPresetToAEParameters(SInt32 lowestID, SInt32 highestID);
    bool CopyPresetToAEParameters(const SInt32* ids, UInt32 idCount, SInt32 offset);
    bool LoadGradientPreset();
    bool LoadPixelChooserPreset();
    // out must hold two IDs per control of the range.
    SInt32 MakeParameterListFromControlRange(SInt32* out, int firstControl, int lastControl);
    SInt32 MakeParameterListFromParameterRange(SInt32* out, int firstID, int lastID);
    // The menu choice of HandlePresetPopupEvent: the row's menu, the row's
    // control number, the item (from 1) and the popup's preset type.
    bool LoadPresetFromMenu(const CDirectoryListMenuHandler* menu, SInt32 controlNumber,
                            SInt32 item, AEPresetType type, bool* changed);
    // The shell's preset; null until first taken.
    PresetParameters* GetPresetData() const {
        return fPresetData.get();
    }

protected:
    void CopyOnePresetParameterToAE(SInt32 controlNumber, const aecontrol& record);
    bool SavePartialPreset(const SInt32* ids, UInt32 idCount);
    bool LoadPartialPreset(const SInt32* ids, UInt32 idCount, UInt32 groupIndex, UInt32 groupCount);

private:
    // Applies the preset just read from path as a load of the effect's own
    // presets does: whole when it is this effect's (or both share light-ray
    // presets), else its pixel chooser's part, with a warning that says so;
    // another effect's preset of which nothing applies is refused with an
    // alert. False when refused.
    bool ApplyEffectPreset(const std::string& path);
    // Applies the pixel chooser's (type 1) or the gradient's (type 2) part
    // of the preset just read from path, as their rows load; a preset of
    // which nothing applies is refused with an alert. False when refused.
    bool ApplyRowPreset(const std::string& path, AEPresetType type);
    // The alert of a preset read from path of which nothing applies.
    void RefuseInapplicablePreset(const std::string& path);
    // The layer sides a point is saved and applied against.
    SInt32 PointWidth() const;
    SInt32 PointHeight() const;
    // Held shared so that this header needs no complete preset type.
    std::shared_ptr<PresetParameters> fPresetData;
    // ---- end of presets ----

public:
    // The display names of the effects, filled once per process.
    static void SetupStrings();
#define ZKT_FILTER_NAME(member, text) static const char* member;
#include "FilterShellNames.inc"
#undef ZKT_FILTER_NAME

private:
    // The integral of a × b over the frames to now; b's index -1 counts 1.
    float ParameterProductIntegral(SInt32 aIndex, SInt32 bIndex);
    void DeleteControls();
    SInt32 Dispatch();
    LiveSequenceBlock* LiveBlock() const;
    ShellRecord* LockedShellRecord() const;
    void MakeLiveBlock(PF_Handle handle);
    void DisposeSequenceHandle(PF_Handle handle);
    SInt32 FlatFrameCount() const;
    UInt32 DefaultPresetKey(UInt32 key) const;

    SInt32 fCommand = 2;
    PF_InData* fInData = nullptr;
    PF_OutData* fOutData = nullptr;
    PF_ParamDef** fParams = nullptr;
    PF_LayerDef* fOutput = nullptr;
    void* fExtra = nullptr;
    std::map<SInt32, SInt32> fParamIDMap; // parameter ID to control index
    bool fIsTransition = false;
    PF_Handle fSequenceHandle = nullptr;
    void* fLockedSequence = nullptr;
    bool fSequenceLocked = false;
    SInt32 fPixelWidth = 0;
    SInt32 fPixelHeight = 0;
    bool fParamObjectsBuilt = false;
    SInt32 fErrorStatus = 0;
    AEHost* fHost = nullptr;
    std::unique_ptr<KeyFrame> fKeyFrame;
    std::unique_ptr<KeyFrame> fCheckedOutKeyFrame;
    std::unique_ptr<Matrix4> fMatrix;
    EffectOptions fOptions;
    PixWorld fNoSource; // what GetEffectSource shows while no render runs
    UInt16 fRegisteredParamCount = 0;
    SInt32 fAVXInstanceID = 0;
    bool fRenderingFieldsAsFrames = false;
    bool fRenderingSquarePixels = false;
    const char* fCustomSubDir = nullptr;
    bool fHasCustomSubDir = false;
#if ZKT_IS_16BIT
    bool fRunning8Bit = false;
#endif
    SInt32 fLastHostIndex = 0; // of the control registered last
    SInt32 fEventParamIndex = 0;
    bool fFieldRendering = false;
    bool fSecondField = false;
    float fFrameDuration = -1.0f;
    bool fFCPFieldCorrection = false;
    float fFCPFieldCorrectionOffset = 0.0f;

    // Controls, owned; built once per shell by PrepareParams.
    AEControl** fControls = nullptr;
    SInt16 fControlCount = 0;
    SInt32 fNextControlIndex = 0;
    SInt32* fHostIndexes = nullptr;
    PF_ParamDef fEmptyParamDef = {};
    ShellLayer* fOutputLayer = nullptr;
    ShellLayer* fSourceLayer = nullptr;

    static bool fStringsDone;
};

ZKT_END_NAMESPACE
