#include "PluginEntry.h"

#include "Gasket8Bit.h"
#include "files/UTranslate.h"
#include "foundation/LRefusal.h"
#include "params/ParamDescriptionOwner.h"
#include "platform/ResourceImp.h"
#include "platform/XIImageNative.h"
#include "shell/ShellPlatform.h"

#include "zktport/Modules.h"

#include <new>
#include <string>

ZKT_BEGIN_NAMESPACE

namespace {

HINSTANCE gSharedResourceInstance = nullptr;
HINSTANCE gSharedApplicationInstance = nullptr;

// Keeps the plug-in's filter ID on the stack for exactly one call.
class FilterIDScope {
public:
    explicit FilterIDScope(SInt32 filterID) { PushFilterIDforParameters(filterID); }
    ~FilterIDScope() { PopFilterIDforParameters(); }
    FilterIDScope(const FilterIDScope&) = delete;
    FilterIDScope& operator=(const FilterIDScope&) = delete;
};

// What an exception out of the effect becomes: a thrown number is the
// status, a refusal's words its message; anything else leaves the object's
// own status, or 25.
PF_Err StatusOfException(FilterShell* filter, PF_OutData* outData) {
    AE_ErrorMessage(outData, FilterShell::kUnspecifiedErrorAlert);
    try {
        throw;
    } catch (long code) {
        return static_cast<PF_Err>(code);
    } catch (int code) {
        return code;
    } catch (const LRefusal& e) {
        if (filter)
            filter->ErrorMessage(e.what(), SInt16(e.GetErrorCode()));
        return e.GetErrorCode();
    } catch (const LException& e) {
        // A numeric engine code is the status; a four-character one does
        // not fit a status and leaves the object's.
        const SInt32 code = e.GetErrorCode();
        if (code >= -32768 && code <= 32767)
            return code;
    } catch (const std::bad_alloc&) {
        return memFullErr;
    } catch (...) {
    }
    if (filter && filter->GetErrorStatus() != 0)
        return filter->GetErrorStatus();
    return FilterShell::kUnspecifiedErrorAlert;
}

FilterShell* NewFilter(FilterShell* (*instantiate)()) {
    FilterShell* filter = instantiate();
    if (!filter)
        throw static_cast<long>(memFullErr);
    return filter;
}

bool IsEightBitRender(const PluginCall& call) {
    return call.command == PF_Cmd_RENDER && call.inData && call.output && call.output->data &&
           (call.output->world_flags & PF_WorldFlag_DEEP) == 0;
}

// A render that fails without saying why (an effect's bare status, or an
// alert whose text is empty) gets the unspecified error's text, so the
// user sees that it failed; a user abort stays silent.
void SayWhyARenderFailed(const PluginCall& call, PF_Err status) {
    PF_OutData* out = call.outData;
    if (call.command != PF_Cmd_RENDER || status == 0 || status == kEffectErrInterruptCancel ||
        !out || out->return_msg[0] != 0)
        return;
    AE_ErrorMessage(out, FilterShell::kUnspecifiedErrorAlert);
}

enum class FrameSide { kNone, kWidth, kHeight };

// Which side of the frames a render or frame set-up is handed (the
// output, the input) is length pixels long, the width first.
FrameSide SideOfLength(const PluginCall& call, SInt32 length) {
    const bool hasInput = (call.command == PF_Cmd_RENDER || call.command == PF_Cmd_FRAME_SETUP) &&
                          call.params && call.params[0];
    const PF_LayerDef* frames[] = {call.output, hasInput ? &call.params[0]->u.ld : nullptr};
    for (const PF_LayerDef* frame : frames)
        if (frame && frame->width == length)
            return FrameSide::kWidth;
    for (const PF_LayerDef* frame : frames)
        if (frame && frame->height == length)
            return FrameSide::kHeight;
    return FrameSide::kNone;
}

// A failure after a buffer was asked wider than the engine makes them
// (it was cut, and the effect refused the narrower one) names that limit,
// which the unspecified error's text would not, and the side of the frame
// that asked for it.
void SayWhichWidthWasRefused(FilterShell* filter, const PluginCall& call, PF_Err status) {
    const SInt32 asked = XIImageNative::TakeWidthCut();
    PF_OutData* out = call.outData;
    if (asked == 0 || status == 0 || status == kEffectErrInterruptCancel || !filter || !out)
        return;
    if (out->return_msg[0] != 0 &&
        ShellPlatform::IndString(FilterShell::kAlertList, FilterShell::kUnspecifiedErrorAlert) !=
            out->return_msg)
        return;
    const std::string pixels = std::to_string(asked) + " pixels";
    std::string text;
    switch (SideOfLength(call, asked)) {
    case FrameSide::kWidth:
        text = "this frame is " + pixels + " wide and needs an image as wide";
        break;
    case FrameSide::kHeight:
        text = "this frame is " + pixels +
               " high and the effect works on its columns as rows, in an image " + pixels + " wide";
        break;
    case FrameSide::kNone:
        text = "this frame needs an image " + pixels + " wide";
        break;
    }
    text += "; the engine's images are at most " + std::to_string(XIImageNative::MaxWidth() - 1) +
            " pixels wide";
    filter->ErrorMessage(text.c_str(), SInt16(status));
}

// The ordinary path: create, initialise, dispatch, read the status.
PF_Err RunFilter(const PluginCall& call, FilterShell* (*instantiate)()) {
    FilterShell* filter = nullptr;
    PF_Err status = 0;
    XIImageNative::TakeWidthCut();
    try {
        filter = NewFilter(instantiate);
        filter->Initialize(call.command, call.inData, call.outData, call.params, call.output,
                           call.extra);
        filter->Execute();
        status = filter->GetErrorStatus();
    } catch (...) {
        status = StatusOfException(filter, call.outData);
    }
    try {
        SayWhichWidthWasRefused(filter, call, status);
    } catch (...) {
    }
    SayWhyARenderFailed(call, status);
    try {
        ForgetObject(filter);
    } catch (...) {
    }
    return status;
}

// The hand-over of an 8-bit render, guarded as the ordinary path is.
// False when the 8-bit build does not take the call; a gasket that refuses
// the render takes it, with the refusal's status and words.
bool HandOver(const PluginCall& call, FilterShell* (*instantiate)(), Gasket8Bit& gasket,
              PF_Err& status) {
    FilterShell* filter = nullptr;
    bool taken = false;
    try {
        filter = NewFilter(instantiate);
        filter->WeakInit(call.command, call.inData, call.outData, call.params, call.output,
                         call.extra);
        if (gasket.Init8BitLibrary(filter)) {
            taken = true;
            status = gasket.AEPluginMain(call.command, call.inData, call.outData, call.params,
                                         call.output, call.extra);
        }
    } catch (...) {
        taken = true;
        status = StatusOfException(filter, call.outData);
    }
    try {
        ForgetObject(filter);
    } catch (...) {
    }
    return taken;
}

} // namespace

namespace frame {

HINSTANCE GetSharedResourceInstance() {
    return gSharedResourceInstance;
}

void SetSharedResourceInstance(HINSTANCE module) {
    gSharedResourceInstance = module;
}

HINSTANCE GetSharedApplicationInstance() {
    return gSharedApplicationInstance;
}

void SetSharedApplicationInstance(HINSTANCE module) {
    gSharedApplicationInstance = module;
}

} // namespace frame

BOOL AttachPluginModule(HINSTANCE module, DWORD reason, bool ownEngine) {
    if (reason == DLL_PROCESS_DETACH) {
        ForgetApplicationInstance(module);
        return TRUE;
    }
    if (reason != DLL_PROCESS_ATTACH)
        return FALSE;
    try {
        SetApplicationInstance(module);
        frame::SetSharedResourceInstance(module);
        frame::SetSharedApplicationInstance(module);
        zkt::SetSharedResourceInstance(module);
        zkt::SetSharedApplicationInstance(module);
        if (ownEngine)
            SetResourceInstance(module);
    } catch (...) {
    }
    return TRUE;
}

PF_Err RunPluginCall(const PluginCall& call, FilterShell* (*instantiate)(), SInt32 filterID,
                     Gasket8Bit* gasket, bool switchResourceInstance) {
    if (switchResourceInstance)
        SetResourceInstance(frame::GetSharedResourceInstance());
    FilterIDScope scope(filterID);
    // Before any object exists: an 8-bit build that the gasket loads sees
    // RENDER as its first call.
    NoteMakersHost(call.inData);

    if (!gasket) {
        // The 8-bit build answers the handshake without reading anything.
        if (call.command == ZKT_Cmd_VERSION_HANDSHAKE)
            return kPluginHandshakeVersion;
    } else {
        PF_Err status = 0;
        if (IsEightBitRender(call) && HandOver(call, instantiate, *gasket, status))
            return status;
        if (call.command == PF_Cmd_GLOBAL_SETDOWN) {
            try {
                gasket->Free8BitLibrary();
            } catch (...) {
            }
            // The dictionary is read again on the next use.
            UTranslate::ResetTranslations();
        }
    }

    if (!call.inData)
        return kEffectErrBadCallbackParam;
    return RunFilter(call, instantiate);
}

ZKT_END_NAMESPACE
