#include "FilterShell.h"

#include "AEHost.h"
#include "ShellHostScope.h"
#include "ShellPlatform.h"
#include "controls/AEControl.h"
#include "params/KeyFrame.h"
#include "platform/AlertBox.h"
#include "platform/StResPicture.h"
#include "platform/StringUtilities.h"
#include "image/Matrix4.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

ZKT_BEGIN_NAMESPACE

#define ZKT_FILTER_NAME(member, text) const char* FilterShell::member = nullptr;
#include "FilterShellNames.inc"
#undef ZKT_FILTER_NAME

bool FilterShell::fStringsDone = false;

namespace {

// Host type of the process, once known.
AEHostType gHostType = kHostNone;
// Bit 0 allows multiprocessing; -1 until read.
SInt32 gMPOption = -1;

AVXGetLayerFunction gGetLayerFunction = nullptr;
AVXParameterFunction gParameterFunction = nullptr;
AVXCheckOutFunction gCheckOutFunction = nullptr;
AVXDisableControlFunction gDisableControlFunction = nullptr;
AVXErrorFunction gErrorFunction = nullptr;
AVXReadPresetFunction gReadPresetFunction = nullptr;
AVXWritePresetFunction gWritePresetFunction = nullptr;
AVXRenderingStateFunction gRenderingStateFunction = nullptr;
VKF_StrataInstance* gAVXInstance = nullptr;

// The host's return message holds 255 bytes and a terminator.
void CopyToReturnMessage(char* message, const char* text) {
    const size_t length = std::strlen(text);
    const size_t n = Utf8CutLength(reinterpret_cast<const unsigned char*>(text), length, 255);
    std::memcpy(message, text, n);
    message[n] = '\0';
}

std::string FileStem(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

AEHostType ClassifyHost(const PF_InData* in, const std::string& processPath) {
    switch (in->appl_id) {
    case ZKT_FOURCC('F', 'X', 'T', 'C'): {
        if (FileStem(processPath).compare(0, 10, "combustion") == 0) {
            xIsRunningCombustion = true;
            return kHostCombustion;
        }
        const SInt16 major = in->version.major;
        if (major < 11)
            return kHostAE;
        if (major == 11)
            return kHostAE11;
        if (major == 12) {
            if (in->version.minor >= 10)
                xIsRunningAE5 = true;
            return kHostAE12;
        }
        xIsRunningAE5 = true;
        return kHostAE13;
    }
    case ZKT_FOURCC('A', 'V', 'X', '0'):
        return kHostAVX;
    case ZKT_FOURCC('V', 'E', 'f', 'x'):
        return kHostVKF;
    case ZKT_FOURCC('P', 'r', 'M', 'r'):
        xIsRunningPRM = true;
        return kHostPremierePro;
    case ZKT_FOURCC('C', 'b', 's', 't'):
        return kHostCombustion;
    case ZKT_FOURCC('8', '4', '4', 'x'):
        return kHost844x;
    default:
        return kHostNone;
    }
}

bool InFirstPixelSizeGroup(SInt32 command) {
    switch (command) {
    case PF_Cmd_SEQUENCE_SETUP:
    case PF_Cmd_SEQUENCE_RESETUP:
    case PF_Cmd_FRAME_SETUP:
    case PF_Cmd_RENDER:
    case PF_Cmd_EVENT:
        return true;
    default:
        return false;
    }
}

bool IsSequenceCommand(SInt32 command) {
    return command >= PF_Cmd_SEQUENCE_SETUP && command <= PF_Cmd_SEQUENCE_SETDOWN;
}

// Truncated toward zero, within the 32-bit range.
SInt32 ClampToSInt32(long double v) {
    if (v != v)
        return 0;
    if (v <= INT32_MIN)
        return INT32_MIN;
    if (v >= INT32_MAX)
        return INT32_MAX;
    return static_cast<SInt32>(v);
}

const PF_EventContext* EventContext(void* extra) {
    auto* event = static_cast<PF_EventExtra*>(extra);
    return event ? event->context : nullptr;
}

} // namespace

AEHostType IdentifyHostApplication(const PF_InData* inData, const std::string& processPath) {
    if (gHostType != kHostNone) {
        // The maker's host is recognised only once a call has run.
        if (xIsRunningVKF)
            gHostType = kHostVKF;
        return gHostType;
    }
    if (!inData)
        return kHostNone;
    AEHostType type = ClassifyHost(inData, processPath);
    if (xIsRunningVKF)
        type = kHostVKF;
    gHostType = type;
    return type;
}

AEHostType IdentifyHostApplication(const PF_InData* inData) {
    if (gHostType != kHostNone || !inData)
        return IdentifyHostApplication(inData, std::string());
    return IdentifyHostApplication(inData, ShellPlatform::ProcessFileName());
}

void ResetHostIdentification() {
    gHostType = kHostNone;
}

void AE_ErrorMessage(PF_OutData* outData, SInt16 id) {
    if (!outData)
        return;
    std::string text = ShellPlatform::IndString(FilterShell::kAlertList, id);
    CopyToReturnMessage(outData->return_msg, text.c_str());
    outData->out_flags |= PF_OutFlag_DISPLAY_ERROR_MESSAGE;
}

void SetGetLayerFunction(AVXGetLayerFunction f) {
    gGetLayerFunction = f;
}

AVXGetLayerFunction GetGetLayerFunction() {
    return gGetLayerFunction;
}
void SetParameterFunction(AVXParameterFunction f) {
    gParameterFunction = f;
}
AVXParameterFunction GetParameterFunction() {
    return gParameterFunction;
}
void SetCheckOutFunction(AVXCheckOutFunction f) {
    gCheckOutFunction = f;
}
AVXCheckOutFunction GetCheckOutFunction() {
    return gCheckOutFunction;
}
void SetDisableControlFunction(AVXDisableControlFunction f) {
    gDisableControlFunction = f;
}
void SeErrorFunction(AVXErrorFunction f) {
    gErrorFunction = f;
}
void SePCReadPresetFunction(AVXReadPresetFunction f) {
    gReadPresetFunction = f;
}
void SetPCWritePresetFunction(AVXWritePresetFunction f) {
    gWritePresetFunction = f;
}
void SetRenderingStateFunction(AVXRenderingStateFunction f) {
    gRenderingStateFunction = f;
}
void SetAVXInstance(VKF_StrataInstance* instance) {
    gAVXInstance = instance;
}
VKF_StrataInstance* GetAVXInstance() {
    return gAVXInstance;
}
AVXReadPresetFunction GetPCReadPresetFunction() {
    return gReadPresetFunction;
}
AVXWritePresetFunction GetPCWritePresetFunction() {
    return gWritePresetFunction;
}
void SetRenderState(bool rendering) {
    if (gRenderingStateFunction)
        gRenderingStateFunction(gAVXInstance, rendering);
}

bool HostSupportsExpandSource() {
    return xIsRunningAE5 || xIsRunningCombustion || xIsRunningPRM;
}

bool HostDisplaysExpandSourceControls() {
    return xIsRunningFCP || HostSupportsExpandSource();
}

bool ValuesLimitedToSliderRange() {
    return xIsRunningFCP;
}

FilterShell::FilterShell() = default;

Host* FilterShell::GetReportingHost() const {
    return fHost;
}

bool FilterShell::IsAbortRequested() const {
    return fInData != nullptr && fInData->inter.abort != nullptr &&
           fInData->inter.abort(fInData->effect_ref) != 0;
}

FilterShell::~FilterShell() {
    CheckinKeyframe();
    DeleteControls();
    fKeyFrame.reset();
    fMatrix.reset();
    if (fSequenceLocked && fOutData && fOutData->sequence_data)
        UnlockSequenceDataHandle();
}

void FilterShell::SetupStrings() {
    if (!fStringsDone) {
#define ZKT_FILTER_NAME(member, text) member = text;
#include "FilterShellNames.inc"
#undef ZKT_FILTER_NAME
    }
    fStringsDone = true;
}

const char* FilterShell::GetPresetSubdirName() {
    if (fHasCustomSubDir && fCustomSubDir)
        return fCustomSubDir;
    return GetPresetMatchName();
}

void FilterShell::SetCustomSubDir(const char* name) {
    fCustomSubDir = name;
    fHasCustomSubDir = name != nullptr;
}

RenderQuality FilterShell::GetQuality() {
    return fInData && fInData->quality != PF_Quality_LO ? 2 : 1;
}

SInt32 FilterShell::BuildDynamicPopupString(std::string& items) {
    items = "None";
    return 1;
}

SInt32 FilterShell::GlobalSetdown() {
    StResPicture::DisposeCache();
    return 0;
}

void FilterShell::WeakInit(SInt32 command, PF_InData* inData, PF_OutData* outData,
                           PF_ParamDef** params, PF_LayerDef* output, void* extra) {
    fCommand = command;
    fInData = inData;
    fOutData = outData;
    fParams = params;
    fOutput = output;
    fExtra = extra;
}

void FilterShell::Initialize(SInt32 command, PF_InData* inData, PF_OutData* outData,
                             PF_ParamDef** params, PF_LayerDef* output, void* extra) {
    WeakInit(command, inData, outData, params, output, extra);
    IdentifyHostApplication(inData);

    if (InFirstPixelSizeGroup(command)) {
        if (inData->downsample_x.den != 0 && inData->downsample_y.den != 0) {
            long double w = static_cast<long double>(inData->width) * inData->downsample_x.num /
                            inData->downsample_x.den;
            long double h = static_cast<long double>(inData->height) * inData->downsample_y.num /
                            inData->downsample_y.den;
            fPixelWidth = ClampToSInt32(w);
            fPixelHeight = ClampToSInt32(h);
        } else if (params && params[0]) {
            fPixelWidth = params[0]->u.ld.width;
            fPixelHeight = params[0]->u.ld.height;
        }

        const SInt32 step = GetTimeStep();
        const double ratio = static_cast<double>(inData->local_time_step) / step;
        fFieldRendering = std::fabs(ratio - 2.0) < 0.01 || xIsRunningAVX;
        if (fFieldRendering) {
            fSecondField = (int64_t(inData->current_time) / step) % 2 != 0;
            if (inData->time_scale != 0)
                fFrameDuration = static_cast<float>(step) / static_cast<float>(inData->time_scale);
        }
    } else if (command != PF_Cmd_USER_CHANGED_PARAM && command != PF_Cmd_UPDATE_PARAMS_UI) {
        fPixelWidth = inData->width;
        fPixelHeight = inData->height;
    }

    if (!IsSequenceCommand(command) && inData->sequence_data)
        LockSequenceDataHandle(inData->sequence_data);

    fErrorStatus = 0;
    AEControl::SetHostID(inData->appl_id);
    SetupStrings();
}

void FilterShell::SetErrorStatus(SInt16 status) {
    if (status != 0)
        fErrorStatus = status;
}

void NoteMakersHost(const PF_InData* inData) {
    if (!xIsRunningVKF && !xIsRunningAVX && inData &&
        inData->inter.maker_host_marker == ZKT_MAKER_HOST_MARKER)
        xIsRunningVKF = true;
}

void FilterShell::Execute() {
    NoteMakersHost(fInData);

    const SInt32 result = Dispatch();
    const UInt16 low = static_cast<UInt16>(static_cast<UInt32>(result) & 0xFFFFu);
    if (result != 0 && fErrorStatus == 0 && low != 0)
        fErrorStatus = static_cast<SInt16>(low);
}

SInt32 FilterShell::Dispatch() {
    switch (fCommand) {
    case PF_Cmd_ABOUT:
        return DoAbout();
    case PF_Cmd_GLOBAL_SETUP:
        return GlobalSetup();
    case PF_Cmd_GLOBAL_SETDOWN:
        return GlobalSetdown();
    case PF_Cmd_PARAMS_SETUP: {
        SInt32 result = ParamsSetup();
        if (fInData->version.major == 4)
            HandleSupervisorControls();
        return result;
    }
    case PF_Cmd_SEQUENCE_SETUP:
        return DoSequenceSetup();
    case PF_Cmd_SEQUENCE_RESETUP:
        return DoSequenceReSetup();
    case PF_Cmd_SEQUENCE_FLATTEN:
        return DoSequenceFlatten();
    case PF_Cmd_SEQUENCE_SETDOWN:
        return DoSequenceSetDown();
    case PF_Cmd_DO_DIALOG:
        return DoDialog();
    case PF_Cmd_FRAME_SETUP:
        return DoFrameSetup();
    case PF_Cmd_RENDER: {
        SInt32 result = DoRender();
        // Only a motion tracker reads the render's extra argument as an event.
        if (fExtra && HasMotionTracker()) {
            const PF_EventContext* context = EventContext(fExtra);
            if (context && context->window_type == PF_Window_COMP)
                HandleCompWindowEvent(static_cast<PF_EventExtra*>(fExtra));
        }
        return result;
    }
    case PF_Cmd_FRAME_SETDOWN:
        return DoFrameSetdown();
    case PF_Cmd_USER_CHANGED_PARAM:
    case PF_Cmd_UPDATE_PARAMS_UI:
        HandleSupervisorControls();
        return 0;
    case PF_Cmd_EVENT: {
        const PF_EventContext* context = EventContext(fExtra);
        if (fExtra && HasMotionTracker() && context && context->window_type == PF_Window_COMP) {
            PrepareParams();
            ShellHostScope host(*this);
            HandleCompWindowEvent(static_cast<PF_EventExtra*>(fExtra));
        }
        return HandleFilterEvent();
    }
    case PF_Cmd_QUERY_DYNAMIC_FLAGS:
        SetupOutFlags();
        return 0;
    default:
        return 0;
    }
}

SInt32 FilterShell::DoAbout() {
    if (xIsRunningAVX)
        return 0;
    char text[256] = {};
    SInt32 result = About(text);
    text[sizeof text - 1] = '\0';
    if (result == 0 && fOutData) {
        // Room for the whole text and the carriage return; the host's message
        // then takes what fits.
        char line[sizeof text + 1];
        const PF_UtilCallbacks* utils = fInData ? fInData->utils : nullptr;
        if (!xIsRunningFCP && utils && utils->ansi.sprintf)
            utils->ansi.sprintf(line, "%s\r", text);
        else
            std::snprintf(line, sizeof line, "%s\r", text);
        line[sizeof line - 1] = '\0';
        CopyToReturnMessage(fOutData->return_msg, line);
    }
    return result;
}

SInt32 FilterShell::GlobalSetup() {
    fOutData->my_version = GetMyVersion();
    SetupOutFlags();
    if (!FilterUsesOpenGL())
        IsMPOptionSet();
    return 0;
}

void FilterShell::SetupOutFlags() {
    fOutData->out_flags = GetMyOutFlags() | kShellOutFlags;
    if (HasCustomOutFlags2())
        fOutData->out_flags2 |= GetOutFlags2();
}

bool FilterShell::IsMPOptionSet() {
    if (gMPOption == -1) {
        UInt32 word = 0;
        gMPOption = ShellPlatform::ResourceWord(kMPOptionType, kMPOptionID, &word)
                        ? static_cast<SInt32>(word)
                        : 1;
    }
    return (gMPOption & 1) != 0;
}

void FilterShell::SetResourceOptions(bool allowMP, bool) {
    IsMPOptionSet();
    if (allowMP)
        gMPOption |= 1;
    else
        gMPOption &= ~1;
    // The changed option would be written back to the plug-in's resource,
    // which this platform never rewrites.
}

SInt32 FilterShell::ErrorMessage(const char* text, SInt16 code) {
    if (xIsRunningAVX) {
        // The code's alert text, or the words given where the code names
        // none: a refusal's status would leave the box without them.
        if (code == 0 || code == kWarningAlert)
            PostHostWarningAlert(code, text);
        else
            PostHostMessageAlert(code, text);
        return code;
    }
    if (fOutData) {
        CopyToReturnMessage(fOutData->return_msg, text ? text : "");
        fOutData->out_flags |= PF_OutFlag_DISPLAY_ERROR_MESSAGE;
    }
    return code;
}

void FilterShell::PostAlert(SInt16 id) {
    if (xIsRunningAVX) {
        PostHostMessageAlert(id, nullptr);
        return;
    }
    std::string text = ShellPlatform::IndString(kAlertList, id);
    ErrorMessage(text.c_str(), id);
}

void FilterShell::PostAlert(SInt16 id, const std::string& detail) {
    if (detail.empty()) {
        PostAlert(id);
        return;
    }
    const std::string text = ShellPlatform::IndString(kAlertList, id) + " " + detail;
    if (xIsRunningAVX) {
        // A number of 0 names no entry: the box shows the text.
        PostHostMessageAlert(0, text.c_str());
        return;
    }
    ErrorMessage(text.c_str(), id);
}

SInt32 FilterShell::HandleFilterEvent() {
    const PF_EventContext* context = EventContext(fExtra);
    if (!context)
        return 0;
    auto* event = static_cast<PF_EventExtra*>(fExtra);
    if (context->window_type == PF_Window_EFFECT) {
        fEventParamIndex = context->param_index;
        if (fEventParamIndex == 0)
            return 0;
    }
    ShellHostScope host(*this);
    switch (event->e_type) {
    case PF_Event_NEW_CONTEXT:
    case PF_Event_ACTIVATE:
    case PF_Event_DEACTIVATE:
    case PF_Event_CLOSE_CONTEXT:
        break;
    default:
        // Previews and drawings made during the event read the user's values.
        PrepareParams();
        DoInitKeyFrame();
        break;
    }
    AEControl* control = GetControlByParamIndex(fEventParamIndex);
    return control ? control->HandleEvent(event) : 0;
}

bool FilterShell::ControlWasHit(SInt32) const {
    return fCommand == PF_Cmd_EVENT && fLastHostIndex + 1 == fEventParamIndex;
}

SInt32 FilterShell::DoFrameSetup() {
    if (xIsRunningFCP)
        return 0;
    PrepareParams();
    if (!HasFrameSetup())
        return 0;
    FrameSetupData data = {};
    if (fParams && fParams[0]) {
        data.width = fParams[0]->u.ld.width;
        data.height = fParams[0]->u.ld.height;
    }
    ShellHostScope host(*this);
    SInt32 result = FrameSetup(data);
    if (result == 0) {
        fOutData->width = data.width;
        fOutData->height = data.height;
        fOutData->origin.h = data.originH;
        fOutData->origin.v = data.originV;
        fOutData->frame_data = data.frameData;
    }
    return result;
}

SInt32 FilterShell::DoFrameSetdown() {
    if (xIsRunningFCP)
        return 0;
    PrepareParams();
    if (!HasFrameSetup())
        return 0;
    return FrameSetdown(fOutData->frame_data);
}

bool FilterShell::AppIsAE() const {
    return fInData && fInData->appl_id == ZKT_FOURCC('F', 'X', 'T', 'C');
}

ZKT_END_NAMESPACE

// A host wrapper outside the system sets its host's flag before the
// plug-in's first command: 1 Final Cut Pro, 2 Avid; 0 takes it back. Each
// engine build has its own setter, so that one program may reach both by
// name.
#if ZKT_IS_16BIT
#define ZKT_HOST_WRAPPER_SETTER zkt_engine16_set_host_wrapper
#else
#define ZKT_HOST_WRAPPER_SETTER zkt_engine8_set_host_wrapper
#endif
extern "C" __attribute__((visibility("default"))) void ZKT_HOST_WRAPPER_SETTER(int wrapper) {
    zkt::xIsRunningFCP = wrapper == 1;
    zkt::xIsRunningAVX = wrapper == 2;
}
