// One effect instance in the host: the records of every call, the
// parameters on the timeline, the global and sequence data the host keeps
// for the plug-in, and the callbacks the plug-in may make. It records the
// calls a test needs to see and can be told to fail some of them.
#pragma once

#include "HostMaskPaths.h"
#include "HostWrapper.h"
#include "ParamTimeline.h"
#include "zkthost/EffectInterface.h"
#include "zktport/Statuses.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zkthost {

constexpr uint32_t FourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(b)) << 16 | uint32_t(uint8_t(c)) << 8 |
           uint32_t(uint8_t(d));
}

// A suite the host leaves out of its calls: the basic suite itself, or the
// parameter utilities the basic suite then refuses.
enum class WithheldSuite { kNone, kBasic, kParamUtils };

// What the host answers about itself and the timeline.
struct HostOptions {
    uint32_t applID = FourCC('F', 'X', 'T', 'C');
    int16_t specMajor = 13;
    int16_t specMinor = 0;
    uint32_t timeScale = 3000; // per second
    int32_t timeStep = 100;    // 30 frames per second
    int32_t localTimeStep = 100;
    int32_t duration = 3000; // total time, in time-scale units
    int32_t firstFrame = 0;  // the number of the clip's first frame (its first file)
    int32_t field = PF_Field_FRAME;
    PF_RationalScale downsampleX = {1, 1};
    PF_RationalScale downsampleY = {1, 1};
    PF_RationalScale pixelAspect = {1, 1};
    int32_t quality = PF_Quality_HI;
    int32_t width = 320; // the input layer
    int32_t height = 240;
    bool makerHost = false; // mark the records as the maker's own host's
    bool deep = false;      // layers come at 16 bits per channel
    WithheldSuite withheld = WithheldSuite::kNone;
    bool nullEffectRef = false; // calls carry no effect reference
    // Under Avid's wrapper every layer comes at the frame's size, as on a
    // host whose tracks all share the sequence's size.
    HostWrapper wrapper = HostWrapper::kNone;
};

// A layer parameter's image at a frame, at the depth asked (deep: 16 bits
// per channel); null when the layer has no image then. The world stays
// owned by the source.
using LayerSource = std::function<const PF_LayerDef*(int32_t frame, bool deep)>;

// The user's abort (Ctrl-C): every instance answers its progress and abort
// callbacks with an interruption from then on.
void RequestUserAbort();
void ClearUserAbort();
bool UserAbortRequested();

// The host's answer when the user interrupts; the engine's abort status.
constexpr PF_Err kHostInterrupt = kEffectErrInterruptCancel;
// The host's answer to a check-out it refuses.
constexpr PF_Err kHostRefused = -1;

struct CallRecord {
    enum Kind {
        Checkout,
        Checkin,
        AddParam,
        RegisterUI,
        Progress,
        Abort,
        UpdateParamUI,
        CurrentState, // Param Utils: the state was saved
        ParamChanged, // Param Utils: changed since a saved state?
        AcquireSuite
    };
    Kind kind;
    // parameter index (check-out, update, changed: PF_ParamIndex_CHECK_ALL
    // for all), progress done, or the suite's version
    int32_t index = 0;
    int32_t time = 0; // check-out time, or progress total
    // UI flags set by an update, the custom-UI event mask, or 1 when the
    // parameters changed since the state
    int32_t flags = 0;
    std::string name; // the parameter's name as updated, or the suite's
    // Check-outs and check-ins: the layer's frame at the time (by the local
    // time step) and whether the host handed pixels for it.
    int32_t frame = 0;
    bool pixels = false;
};

// What FRAME_SETUP answered: the output's size and where the input's
// origin lies in it. RENDER calls get the origin in output_origin_x/y.
struct FrameAnswer {
    bool answered = false;
    int32_t width = 0;
    int32_t height = 0;
    PF_Point origin = {0, 0};
};

// The host's utility callbacks (worlds, fills, copies, handles, sprintf).
const PF_UtilCallbacks& HostUtilities();

class EffectInstance {
public:
    explicit EffectInstance(PF_EntryPoint entry, const HostOptions& options = HostOptions());
    // Disposes what the host still keeps for the plug-in.
    ~EffectInstance();
    EffectInstance(const EffectInstance&) = delete;
    EffectInstance& operator=(const EffectInstance&) = delete;

    HostOptions& Options() { return fOptions; }

    // Sends one command with fresh records at the current time and adopts
    // what the plug-in answered (global and sequence data).
    PF_Err Send(int32_t command, void* extra = nullptr, PF_LayerDef* output = nullptr);
    // RENDER at the current time into output. With a field in the options
    // the frame is rendered as a host renders fields: the time step is half
    // the frame's (the layers' local step stays the frame's) and two calls
    // at the field times 2f and 2f + 1 each draw a whole frame, the first
    // rendering the field named, the second the other; the output keeps
    // each call's field rows (upper: rows 0, 2, 4, ...). A failing call
    // ends it with its status; a frame step that is not even answers
    // paramErr without a call.
    PF_Err RenderFrame(PF_LayerDef* output);
    // Sends with null records where asked: a host that passes no input
    // record, or no output record.
    PF_Err SendRaw(int32_t command, bool withInData, bool withOutData, void* extra = nullptr,
                   PF_LayerDef* output = nullptr);

    // The records of the last call.
    const PF_InData& LastInData() const { return fIn; }
    const PF_OutData& LastOutData() const { return fOut; }
    std::string ReturnMessage() const;

    int32_t CurrentTime() const { return fCurrentTime; }
    void SetCurrentTime(int32_t time) { fCurrentTime = time; }

    ParamTimeline& Params() { return fParams; }
    const ParamTimeline& Params() const { return fParams; }
    // Forgets the declared parameters (before a new PARAMS_SETUP).
    void ClearParams() { fParams.Clear(); }

    // The layer's masks, which path parameters name.
    MaskPaths& Masks() { return fMasks; }

    PF_Handle SequenceData() const { return fSequenceData; }
    // The sequence handle's bytes; empty without one.
    std::vector<unsigned char> SequenceBytes() const;
    // Replaces the sequence data by a new handle holding the bytes (a
    // saved project's flat data).
    void SetSequenceBytes(const std::vector<unsigned char>& bytes);
    PF_Handle GlobalData() const { return fGlobalData; }

    // Failures to inject.
    // Refuses check-outs of parameter index (-1: none) with code: every
    // one when nth is 0, else only the nth (from 1) counted from this call.
    void RefuseCheckout(int32_t index, PF_Err code = kHostRefused, int32_t nth = 0) {
        fRefusedCheckout = index;
        fRefusalCode = code;
        fRefusedNth = nth;
        fRefusalCount = 0;
    }
    // A check-out of parameter index at one frame (by the local time step):
    // refused, or answered as a layer without pixels.
    void RefuseCheckoutAt(int32_t index, int32_t frame) { fRefusedAt.emplace_back(index, frame); }
    void NoPixelsAt(int32_t index, int32_t frame) { fEmptyAt.emplace_back(index, frame); }
    void ClearInjections() {
        RefuseCheckout(-1);
        fRefusedAt.clear();
        fEmptyAt.clear();
        fAbortAfter = -1;
    }
    // The frame a host time falls in, by the local time step (floored),
    // counted from the clip's first frame.
    int32_t FrameAt(int32_t time) const;
    // The user interrupts after that many progress reports from now (-1:
    // never); an interruption this set before ends.
    void AbortAfterProgress(int32_t reports) {
        fAbortAfter = reports;
        fProgressReports = 0;
        fInterrupted = false;
    }
    void Interrupt() { fInterrupted = true; }
    // Whether the user has cancelled by now: an interruption answered, the
    // reports AbortAfterProgress waits for all made (the cancel came after
    // the last of them), or Ctrl-C, also after the effect's last check.
    bool Cancelled() const {
        return Interrupted() || (fAbortAfter >= 0 && fProgressReports >= fAbortAfter);
    }
    // Parameter index's images (a layer parameter, 0 the input layer).
    void SetLayerSource(int32_t index, LayerSource source) { fLayers[index] = std::move(source); }

    // The parameter array of the last call, as the plug-in left it.
    const std::vector<PF_ParamDef>& LastCallParams() const { return fCallParams; }

    const std::vector<CallRecord>& Calls() const { return fCalls; }
    // The check-outs and check-ins past the log's room, which it does not keep.
    uint64_t UnloggedChecks() const { return fUnloggedChecks; }
    void ClearCalls() {
        fCalls.clear();
        fLoggedChecks = 0;
        fUnloggedChecks = 0;
    }
    // Check-outs not yet checked in.
    int32_t OpenCheckouts() const { return fOpenCheckouts; }

    // The last FRAME_SETUP's answer, until FRAME_SETDOWN.
    const FrameAnswer& LastFrameSetup() const { return fFrame; }

    // The window the host answers as its main window (an HWND); none by
    // default.
    void SetMainWindow(void* window) { fMainWindow = window; }
    void* MainWindow() const { return fMainWindow; }

    // Callbacks (the plug-in reaches them through the records).
    PF_Err CheckoutParam(int32_t index, int32_t time, PF_ParamDef* param);
    PF_Err CheckinParam(PF_ParamDef* param);
    PF_Err AddParam(int32_t index, PF_ParamDef* def);
    PF_Err RegisterUI(const PF_CustomUIInfo* info);
    PF_Err Progress(int32_t done, int32_t total);
    PF_Err Abort();
    PF_Err UpdateParamUI(int32_t index, const PF_ParamDef* def);
    PF_Err SaveCurrentState(PF_State* state);
    PF_Err HasParamChanged(const PF_State* state, int32_t index, PF_Boolean* changed);
    // Records a suite the plug-in asked for during a call.
    void NoteSuite(const char* name, int32_t version);

private:
    void Prepare(int32_t command, PF_LayerDef* output);
    // A point parameter's value as the call's frame has it.
    void DownsamplePoint(PF_ParamDef& def) const;
    void Adopt(int32_t command, PF_Handle sentSequence);
    // The layer parameter's world at a host time, from its source.
    void FillLayer(int32_t index, int32_t time, PF_LayerDef& layer) const;
    bool Interrupted() const;

    PF_EntryPoint fEntry;
    HostOptions fOptions;
    PF_InData fIn;
    PF_OutData fOut;
    ParamTimeline fParams;
    MaskPaths fMasks;
    std::vector<PF_ParamDef> fCallParams;
    std::vector<PF_ParamDef*> fParamList;
    PF_LayerDef fDefaultOutput;
    int32_t fCommand = -1; // the call being sent
    int32_t fCurrentTime = 0;
    PF_Handle fSequenceData = nullptr;
    PF_Handle fGlobalData = nullptr;
    bool fInSetup = false;
    int32_t fRefusedCheckout = -1;
    PF_Err fRefusalCode = kHostRefused;
    int32_t fRefusedNth = 0;
    int32_t fRefusalCount = 0;
    std::vector<std::pair<int32_t, int32_t>> fRefusedAt;
    std::vector<std::pair<int32_t, int32_t>> fEmptyAt;
    // Open check-outs by the definition they filled, for the check-in's record.
    std::vector<std::pair<const PF_ParamDef*, CallRecord>> fOpen;
    int32_t fAbortAfter = -1;
    int32_t fProgressReports = 0;
    bool fInterrupted = false;
    int32_t fOpenCheckouts = 0;
    std::vector<CallRecord> fCalls;
    // An effect that walks every frame before a late one checks out millions
    // of times in one call: the log keeps this many check-outs and check-ins.
    static constexpr size_t kMaxLoggedChecks = size_t(1) << 19;
    size_t fLoggedChecks = 0;
    uint64_t fUnloggedChecks = 0;
    void LogCheck(const CallRecord& record);
    std::map<int32_t, LayerSource> fLayers;
    // Layers scaled for the current call (downsampled, or to the frame's
    // size), by the pixels they were scaled from: a layer checked out again
    // in the same call shares its copy.
    mutable std::map<const void*, PF_LayerDef> fScaledLayers;
    void DisposeScaledLayers();
    FrameAnswer fFrame;
    void* fMainWindow = nullptr;
    // The saved parameter states: serial and each parameter's fingerprint.
    std::vector<std::pair<int32_t, std::vector<uint64_t>>> fStates;
};

} // namespace zkthost
