/*
 * Ties motion trackers to an effect: it keeps their data alive between calls, runs the analysis on
 * command or while rendering, and writes tracked positions plus user offsets into key frames. The
 * sequence data pointer owns a MotionTrackerState, while fMotionTracker is only a view on it that
 * RestoreMTSequenceData drops and makes again. Code that needs the view therefore restores first,
 * tests for null, and must not hold an older view pointer across a restore. The trackers reach
 * parameters, layers and the clock through ShellTrackerOwner, which forwards to the filter.
 */
#include "AEMotionTrackerFilter.h"

#include "AEHost.h"
#include "ShellLayer.h"
#include "controls/AEParamInfo.h"
#include "controls/AETrackerControls.h"
#include "params/KeyFrame.h"
#include "params/ParamDescription.h"
#include "params/Stream.h"
#include "zktport/Alerts.h"

#include <cmath>
#include <cstdio>
#include <exception>

ZKT_BEGIN_NAMESPACE

namespace {

// Indexed by tracker number, 0 or 1. Only X ids are listed, because the matching Y id is the X id
// plus one.
constexpr UInt32 kCenterX[2] = {kTrackerCenter0X, kTrackerCenter1X};
constexpr UInt32 kOffsetX[2] = {kTrackerOffset0X, kTrackerOffset1X};
constexpr UInt32 kTargetSize[2] = {kTargetWidth0, kTargetWidth1};
constexpr SInt32 kFieldsAsFramesChoice = 2;

// A view that makes the trackers of a fresh state.
class FreshTrackerSet : public MotionTrackerAE {
public:
    FreshTrackerSet(MotionTrackerState& state, MotionTrackerOwner* owner, SInt16 count)
        : MotionTrackerAE(state, owner) {
        for (SInt16 i = 0; i < count; ++i)
            CreateTracker(UInt32(i));
    }
};

bool IsInvalid(const Vector2& p) {
    // Both coordinates at -1 mean that no position was tracked. The exact comparison works because
    // -1 is a stored marker, not a computed result.
    return p.y == -1.0f && p.x == -1.0f;
}

UInt32 Frames(double v) {
    // Written as a negated comparison so that NaN, such as 0 / 0 from an empty clip with a zero
    // step, also gives 0.
    if (!(v > 0.0))
        return 0;
    // The cap keeps huge or infinite values within the 32-bit range, where the conversion is
    // defined. The conversion truncates, so callers that want rounding add 0.5 first.
    return v >= 4.0e9 ? 4000000000u : UInt32(v);
}

} // namespace

// --- the trackers' view of the effect ---------------------------------------

float ShellTrackerOwner::GetParamFloat(UInt32 paramID) {
    return fFilter.GetParamFloat(SInt32(paramID));
}
float ShellTrackerOwner::GetParamXAtTime(UInt32 xID, float seconds) {
    return fFilter.GetPointFractionAtTime(xID, seconds).x;
}
float ShellTrackerOwner::GetParamYAtTime(UInt32 yID, float seconds) {
    // The point lookup takes the id of the X control, which is one below the Y id.
    return fFilter.GetPointFractionAtTime(yID - 1, seconds).y;
}
TrackPair ShellTrackerOwner::GetUserPositionAETime(SInt32 tracker, float seconds) {
    const Vector2 p = fFilter.GetUserPositionAETime(UInt32(tracker), seconds);
    return TrackPair{p.y, p.x};
}
SInt32 ShellTrackerOwner::GetNumMotionTrackers() {
    return fFilter.GetNumMotionTrackers();
}
SInt32 ShellTrackerOwner::GetFieldRenderPopupContent() {
    return SInt32(fFilter.GetFieldRenderPopupContent());
}
TrackerClock ShellTrackerOwner::GetTrackerClock() {
    TrackerClock clock;
    if (const PF_InData* in = fFilter.GetInData()) {
        clock.currentTime = float(in->current_time);
        clock.totalTime = float(in->total_time);
        clock.timeStep = fFilter.GetTimeStep();
        clock.localTimeStep = in->local_time_step;
        // A zero scale becomes 1 so that the trackers can divide by it.
        clock.timeScale = in->time_scale == 0 ? 1 : SInt32(in->time_scale);
    }
    return clock;
}
float ShellTrackerOwner::GetHostFPS() {
    return fFilter.GetHost() ? fFilter.GetHost()->GetFPS() : 0.0f;
}
bool ShellTrackerOwner::IsFieldRenderingInTime() {
    return fFilter.GetHost() && fFilter.GetHost()->IsFieldRenderingInTime();
}
UInt32 ShellTrackerOwner::GetAVXInstanceID() {
    return fFilter.GetAVXInstanceID();
}
bool ShellTrackerOwner::ProgressReport(SInt32 done, SInt32 total) {
    return fFilter.ProgressReport(done, total, false) != 0;
}
void ShellTrackerOwner::SetErrorStatus(SInt16 status) {
    fFilter.SetErrorStatus(status);
}
void ShellTrackerOwner::DoTrackerDialog() {
    fFilter.DoTrackerDialog();
}

SInt16 ShellTrackerOwner::LoadTrackingLayer(const PixWorld& image, float frame) {
    // Returns 0 once the frame's pixels are in the image and 4 when no layer of the right size
    // could be had. The image is const, yet its pixels are the output.
    if (image.Width() <= 0 || image.Height() <= 0)
        return 4;
    const SInt16 h = SInt16(image.Height()), w = SInt16(image.Width());
    // A negative number means no layer parameter was named, so the tracking source control is
    // looked up instead.
    SInt32 control = fFilter.GetSourceLayerParam();
    if (control < 0)
        control = fFilter.GetControlNumber(SInt32(kTrackingSourceLayerID));
    if (control >= 0) {
        ShellLayer layer(&fFilter, control, h, w, frame, false);
        // A chosen layer is used only when its size matches the image exactly; otherwise control
        // falls through to the effect's own input below.
        if (layer.IsCheckedOut() && layer.GetPixWorld().Width() == image.Width() &&
            layer.GetPixWorld().Height() == image.Height()) {
            image.Duplicate(layer.GetPixWorld());
            return 0;
        }
    }
    // Layer 0 is the effect's input. It is the last resort, so a failed checkout or a wrong size
    // here ends the load.
    ShellLayer input(&fFilter, 0, h, w, frame, false);
    if (!input.IsCheckedOut() || input.GetPixWorld().Width() != image.Width() ||
        input.GetPixWorld().Height() != image.Height())
        return 4;
    image.Duplicate(input.GetPixWorld());
    return 0;
}

// --- the base -----------------------------------------------------------------

AEMotionTrackerFilter::AEMotionTrackerFilter() : fOwner(*this) {}

AEMotionTrackerFilter::~AEMotionTrackerFilter() {
    DropView();
}

void AEMotionTrackerFilter::DropView() {
    delete fMotionTracker;
    fMotionTracker = nullptr;
}

void AEMotionTrackerFilter::SetMotionTrackerAE(MotionTrackerAE* set) {
    // Takes ownership of the set. Passing the view already held must not delete it, hence the
    // comparison.
    if (set != fMotionTracker)
        DropView();
    fMotionTracker = set;
}

void AEMotionTrackerFilter::ForgetMotionTracker() {
    if (fMotionTracker) {
        delete static_cast<MotionTrackerState*>(GetSequenceData());
        DropView();
    }
    fSetValid = false;
    SetSequenceData(nullptr);
}

void AEMotionTrackerFilter::AddApplyParamGroup(UInt32 tracker, MTParamGroup group) {
    if (fMotionTracker)
        fMotionTracker->AddApplyParamGroup(tracker, group);
}

// The centre and offset controls exist whether or not the set could make the
// tracker (a clip of one frame has none): they are read all the same.
bool AEMotionTrackerFilter::HasTrackerControls(SInt16 tracker) {
    // The limit of 1 guards the two-entry id tables. Callers get a zero vector when this fails,
    // which as an offset leaves a position unchanged.
    return tracker >= 0 && tracker <= 1 && fMotionTracker && tracker < GetNumMotionTrackers();
}

Vector2 AEMotionTrackerFilter::GetTrackerKFPosition(SInt16 tracker) {
    if (!HasTrackerControls(tracker))
        return Vector2();
    const SInt32 x = SInt32(kCenterX[tracker]);
    Vector2 p;
    p.y = GetParamY(x + 1);
    p.x = GetParamX(x);
    return p;
}

Vector2 AEMotionTrackerFilter::GetUserOffset(SInt16 tracker) {
    if (!HasTrackerControls(tracker))
        return Vector2();
    const SInt32 x = SInt32(kOffsetX[tracker]);
    Vector2 p;
    p.y = GetParamFloat(x + 1);
    p.x = GetParamFloat(x);
    return p;
}

Vector2 AEMotionTrackerFilter::GetUserPositionAETime(UInt32 tracker, float seconds) {
    // The number is unsigned, so a negative tracker passed in by ShellTrackerOwner arrives as a
    // huge value and is turned away here too.
    if (tracker > 1)
        return Vector2();
    return GetPointFractionAtTime(kCenterX[tracker], seconds);
}

Vector2 AEMotionTrackerFilter::GetPointFractionAtTime(UInt32 xID, float seconds) {
    Vector2 p;
    GetParamPointAtTime(SInt32(xID), seconds, p.x, p.y);
    // A point checked out at another time comes in layer pixels, except
    // where the control reads it as fractions already.
    if (!xIsRunningAVX && !xIsRunningPRM) {
        // A point at 480 in a layer 1920 wide becomes 0.25. A size of zero skips the division.
        if (PixelWidth() > 0)
            p.x /= float(PixelWidth());
        if (PixelHeight() > 0)
            p.y /= float(PixelHeight());
    }
    return p;
}

UInt32 AEMotionTrackerFilter::GetHostTotal() const {
    const PF_InData* in = GetInData();
    // Truncates, unlike ExpectedFrameCount: 995 time units at a step of 100 count as 9 frames here
    // and as 10 there.
    return in ? Frames(double(in->total_time) / double(GetTimeStep())) : 0;
}

bool AEMotionTrackerFilter::GetFieldRenderingInTime() const {
    const PF_InData* in = GetInData();
    // Fields show as a local step twice the time step: 200 against 100 gives 2. Without a record
    // the ratio of 1 means whole frames.
    float ratio = in ? float(in->local_time_step) / float(GetTimeStep()) : 1.0f;
    // On AVX the popup decides: any choice but fields as frames forces the ratio to 2, so the test
    // below reports fields.
    if (xIsRunningAVX)
        ratio = GetFieldRenderPopupContent() == kFieldsAsFramesChoice ? ratio : 2.0f;
    const bool hostFields = GetHost() && GetHost()->IsFieldRenderingInTime();
    return hostFields || std::fabs(ratio - 2.0f) < 0.01f;
}

UInt32 AEMotionTrackerFilter::ExpectedFrameCount(bool fields) const {
    const PF_InData* in = GetInData();
    if (!in)
        return 0;
    const double frames = double(in->total_time) / double(GetTimeStep());
    // Rounded to the nearest frame, with two steps to a frame for fields: 101 steps give 101
    // without fields and 51 with them. RestoreMTSequenceData compares this number with the stored
    // one, so both sides must use the same rounding.
    return fields ? Frames(frames * 0.5 + 0.5) : Frames(frames + 0.5);
}

SInt32 AEMotionTrackerFilter::CurrentFrame() const {
    const PF_InData* in = GetInData();
    if (!in)
        return 0;
    // Can be negative when the host's time is, so the callers that look up a tracked position
    // clamp it to 0.
    return SInt32(std::lround(double(in->current_time) / double(GetTimeStep())));
}

float AEMotionTrackerFilter::CurrentSeconds() const {
    const PF_InData* in = GetInData();
    if (!in || in->time_scale == 0)
        return 0.0f;
    return float(in->current_time) / float(in->time_scale);
}

// Returns the new view and hands back the new state through the reference. The caller must store
// the state as sequence data, because the view only refers to it.
MotionTrackerAE* AEMotionTrackerFilter::NewTrackerSet(MotionTrackerState*& state, bool fields) {
    state = new MotionTrackerState;
    const SInt16 count = std::max<SInt16>(GetNumMotionTrackers(), 0);
    state->fieldRenderingInTime = GetFieldRenderPopupContent() == kFieldsAsFramesChoice;
    // The restore check's count, so that fields in time do not make the
    // next call throw the set away.
    state->mtTotal = ExpectedFrameCount(fields);
    const PF_InData* in = GetInData();
    if (in) {
        const double frame = double(in->current_time) / double(GetTimeStep());
        // Rounded like the frame count: at step 7 the part is 7 for whole frames and 7 * 0.5 + 0.5
        // = 4 for fields.
        state->mtPart = Frames(fields ? frame * 0.5 + 0.5 : frame + 0.5);
    }
    // The list gets its size before the view is built, because the view's constructor creates a
    // tracker for each index.
    state->trackers.resize(size_t(count));
    MotionTrackerAE* set = new FreshTrackerSet(*state, &fOwner, count);
    set->SetTrackerFPS(fOwner.GetHostFPS());
    return set;
}

// Afterwards fMotionTracker is either a view on the current sequence data or null. A state of the
// current version is kept only while its frame count still fits the clip: if 100 frames were
// tracked and the clip now has 80, the state is deleted. With create a fresh set takes its place;
// without it the sequence data ends up null.
void AEMotionTrackerFilter::RestoreMTSequenceData(bool create) {
    // The view goes first because the state it refers to may be deleted below.
    DropView();
    auto* live = static_cast<MotionTrackerState*>(GetSequenceData());
    const bool fields = GetFieldRenderingInTime();
    if (live && live->version == MotionTrackerAE::kVersion) {
        if (live->mtTotal == ExpectedFrameCount(fields)) {
            fMotionTracker = new MotionTrackerAE(*live, &fOwner);
            fSetValid = true;
            fSetKept = true;
            return;
        }
        delete live;
    }
    // A state of another version is not ours to free.
    MotionTrackerState* state = nullptr;
    fSetValid = false;
    // fSetKept is false only when this call has made a new set. Read relies on that to tell an
    // empty set from one that already holds live data.
    fSetKept = true;
    if (create) {
        fMotionTracker = NewTrackerSet(state, fields);
        fSetValid = true;
        fSetKept = false;
    }
    // Runs even with a null state, so that the sequence data does not keep pointing at a state
    // deleted above.
    SetSequenceData(state);
}

// --- sequence data --------------------------------------------------------------

void AEMotionTrackerFilter::SequenceSetup() {
    FilterShell::SequenceSetup();
}

void AEMotionTrackerFilter::SequenceSetdown() {
    // The view refers to the state, so it is dropped before the state is deleted. The base class
    // comes last and finds the sequence data already null.
    DropView();
    delete static_cast<MotionTrackerState*>(GetSequenceData());
    fSetValid = false;
    SetSequenceData(nullptr);
    FilterShell::SequenceSetdown();
}

void AEMotionTrackerFilter::Read(Stream& stream) {
    if (!HasMotionTracker())
        return;
    RestoreMTSequenceData(true);
    // Only a set made just now is filled from the stream. A kept set holds the live tracking data,
    // which older stream contents must not overwrite.
    if (fMotionTracker && fSetValid && !fSetKept)
        fMotionTracker->Read(stream);
}

void AEMotionTrackerFilter::Write(Stream& stream) {
    if (!HasMotionTracker())
        return;
    // No set is created just for writing: a state that no longer fits the clip is dropped here,
    // and an empty set is written in its place.
    RestoreMTSequenceData(false);
    if (fMotionTracker) {
        fMotionTracker->SetAEOwner(&fOwner);
        fMotionTracker->Write(stream);
    } else {
        MotionTrackerAE empty(GetHost(), 0, &fOwner);
        empty.Write(stream);
    }
    // Writing ends the live state: it is freed and the sequence data cleared, so a later call has
    // to build a set again, as Read does from the stream.
    ForgetMotionTracker();
}

// --- parameters -------------------------------------------------------------------

void AEMotionTrackerFilter::InitParameterMap(ParamDescription& d, UInt32) {
    // Adds a descriptor only where the id has none yet, so entries put in the map earlier win over
    // these defaults.
    auto add = [&d](UInt32 id, const ParamDescriptor& descriptor) {
        if (!d.exists(SInt32(id)))
            d[SInt32(id)] = descriptor;
    };
    add(kTrackingSourceLayerID, ParamDescriptor(0u, 19, false));
    add(kTrackerLegacyPopupID, ParamDescriptor(0u, 18, false));
    add(kTrackerCenter0X, ParamDescriptor(0.0f, 1.0f, 0.0f, 1.0f, 0.2f, 30, 0, 0, 0));
    add(kTrackerCenter0Y, ParamDescriptor(0.0f, 1.0f, 0.0f, 1.0f, 0.5f, 3, 0, 0, 0));
    add(kTrackerCenter1X, ParamDescriptor(0.0f, 1.0f, 0.0f, 1.0f, 0.3f, 30, 0, 0, 0));
    add(kTrackerCenter1Y, ParamDescriptor(0.0f, 1.0f, 0.0f, 1.0f, 0.5f, 3, 0, 0, 0));
    for (UInt32 id : {kTrackerOffset0X, kTrackerOffset0Y, kTrackerOffset1X, kTrackerOffset1Y})
        add(id, ParamDescriptor(-1.0f, 1.0f, -1.0f, 1.0f, 0.0f, 0, 0));
    for (UInt32 id : {kTargetWidth0, kTargetWidth1})
        add(id, ParamDescriptor(3.0f, 20.0f, 3.0f, 20.0f, 5.0f, 0, 0));
    add(kMotionTrackerRowID, ParamDescriptor(0u, 28, false));
    add(kTrackOnTheFlyID, ParamDescriptor(0u, 17, false));
    add(kTrackerPrecision, ParamDescriptor(1u, 18, false));
    add(kTrackerGroup0Start, ParamDescriptor(0u, 23, true));
    add(kTrackerGroup0End, ParamDescriptor(0u, 24, true));
    add(kTrackerGroup1Start, ParamDescriptor(0u, 23, true));
    add(kTrackerGroup1End, ParamDescriptor(0u, 24, true));
    add(kTrackerApply0ID, ParamDescriptor(0u, 32, false));
    add(kTrackerApply1ID, ParamDescriptor(0u, 32, false));
}

SInt32 AEMotionTrackerFilter::HandleAECustomInit(SInt32 index, AEParamInfo& row) {
    auto* control = new AETrackerControl(index, row.fName ? row.fName : "");
    const SInt32 status = SetControl(index, control);
    // On failure the control is deleted only if the shell did not keep it; otherwise it would be
    // freed twice.
    if (status != 0 && GetControl(index) != control)
        delete control;
    return status;
}

// --- applying tracked positions ---------------------------------------------------

void AEMotionTrackerFilter::ApplyMotionTrackers(KeyFrame& keyFrame) {
    // Applying does not create a set: with no usable tracking data the key frame keeps its values.
    RestoreMTSequenceData(false);
    if (!fMotionTracker)
        return;
    const SInt32 frame = CurrentFrame();
    for (SInt32 i = 0; i < GetNumberOfParams(); ++i) {
        const SInt32 id = MapControlID(SInt16(i));
        if (id == 0)
            continue;
        // The lookup goes by X parameter, so a Y parameter needs no entry of its own: it is
        // written below as the X id plus one. A negative result means that no tracker drives this
        // parameter.
        const SInt16 t = fMotionTracker->GetTrackerIdFromXParam(UInt32(id));
        if (t < 0 || t >= fMotionTracker->GetTrackerListSize())
            continue;
        Vector2 p =
            fMotionTracker->GetTrackerPositionAbsolute(UInt32(t), UInt32(std::max(frame, 0)));
        // A frame without a tracked position uses the tracker's keyframed centre.
        if (IsInvalid(p))
            p = GetTrackerKFPosition(t);
        const Vector2 o = GetUserOffset(t);
        // Positions and offsets are fractions of the image: a tracked 0.40 with an offset of 0.05
        // is stored as 0.45.
        keyFrame.SetParamValue(UInt32(id), ParameterValue(p.x + o.x));
        keyFrame.SetParamValue(UInt32(id) + 1, ParameterValue(p.y + o.y));
    }
}

void AEMotionTrackerFilter::StuffMTParamsInKeyFrame(KeyFrame& keyFrame, MTParamGroup& group) {
    RestoreMTSequenceData(false);
    if (!fMotionTracker)
        return;
    Vector2 p = fMotionTracker->GetTrackerPositionAbsolute(0, UInt32(std::max(CurrentFrame(), 0)));
    // A clip of one frame makes no tracker: its point is the keyframed centre.
    if (IsInvalid(p) || !fMotionTracker->IsTrackerOn(0))
        p = GetTrackerKFPosition(0);
    // Tracker 0 is written to the given group only when both ids are set and consecutive, the
    // layout ApplyMotionTrackers also assumes.
    if (group.x != 0 && group.y != 0 && group.y == group.x + 1) {
        const Vector2 o = GetUserOffset(0);
        keyFrame.SetParamValue(group.x, ParameterValue(p.x + o.x));
        keyFrame.SetParamValue(group.y, ParameterValue(p.y + o.y));
    }
    // This restores the set again, so the view used above is replaced. Its values are written last
    // and win where both name the same parameter.
    ApplyMotionTrackers(keyFrame);
}

// --- questions ----------------------------------------------------------------------

SInt16 AEMotionTrackerFilter::DoTrackerDialog(MTDialogMsg message) {
    // A host wrapper stops rendering while the box is up.
    SetRenderState(false);
    if (xIsRunningPRM)
        return 0;
    const SInt16 answer = AskTracker(message);
    SetRenderState(true);
    return answer;
}

// Returns 0 when the user chose Yes or No and leaves the choice in fYes. Cancel, a plain notice
// and a message without a text here all return -1 and leave fYes alone.
SInt16 AEMotionTrackerFilter::AskTracker(MTDialogMsg message) {
    const char* first = nullptr;
    const char* second = "";
    bool question = true;
    switch (message) {
    case kAskTrackFromCurrent:
        first = "Track from current CTI position to the end of the clip?";
        second = "Choose \"No\" to track from the beginning of the effect.";
        break;
    case kRewindToKeyFrame:
        first = "Please Rewind the CTI to a KeyFrame and Play to Track.";
        second = "Or add a new KeyFrame to continue tracking from this time.";
        question = false;
        break;
    case kAskResetTrackerData:
        first = "Reset all the tracker data?";
        break;
    default:
        return -1;
    }
    char text[512];
    std::snprintf(text, sizeof text, "\n%s\n\n%s", first, second);
    const int answer = zkt_message_box("ZKT Motion Tracker", text,
                                       question ? kZktButtonsYesNoCancel : kZktButtonsOK);
    if (!question)
        return -1;
    if (answer == IDYES) {
        fYes = true;
        return 0;
    }
    if (answer == IDNO) {
        fYes = false;
        return 0;
    }
    return -1;
}

bool AEMotionTrackerFilter::CustomControlEventFilter(PF_EventExtra& event, UInt16 command,
                                                     bool* changed) {
    if (!HasMotionTracker())
        return FilterShell::CustomControlEventFilter(event, command, changed);
    const PF_InData* in = GetInData();
    // At time 0 the current frame and the beginning are the same, so the question is skipped. A
    // missing record counts as the start.
    const bool atStart = !in || in->current_time == 0;
    switch (command) {
    case kTrackCommand: {
        bool fromCurrent = false;
        if (!atStart) {
            // Cancel gives up the tracking, but the event still counts as handled.
            if (DoTrackerDialog(kAskTrackFromCurrent) != 0)
                return true;
            fromCurrent = fYes;
        }
        RestoreMTSequenceData(false);
        if (!fMotionTracker)
            return true;
        ShortRect area;
        area.top = 0;
        area.left = 0;
        area.bottom = SInt16(PixelHeight());
        area.right = SInt16(PixelWidth());
        // Yes starts at the current frame; No, or standing at time 0, passes -1 to start from the
        // beginning. The last -1 sets no end frame.
        fMotionTracker->Analyze(area, fromCurrent ? CurrentFrame() : -1, -1);
        SetParamChanged();
        return true;
    }
    case kResetTrackerCommand:
        RestoreMTSequenceData(false);
        if (!fMotionTracker)
            return true;
        // Both tests are needed: 0 says that the question was answered, and fYes says which answer
        // it was. No leaves the data untouched.
        if (DoTrackerDialog(kAskResetTrackerData) == 0 && fYes) {
            fMotionTracker->ClearData();
            fMotionTracker->SetDirty();
            fMotionTracker->ResetTransformer();
            SetParamChanged();
        }
        return true;
    case kTrackerIdleCommand:
        // Swallowed here so that the base class does not see it.
        return true;
    default:
        return FilterShell::CustomControlEventFilter(event, command, changed);
    }
}

// --- tracking while rendering --------------------------------------------------------

void AEMotionTrackerFilter::DrawTrackerBox(const PixWorld& world, SInt32 k, UInt32 frame,
                                           EnginePixel inner, EnginePixel outer) {
    const PF_InData* in = GetInData();
    // The input record gives the size the box is scaled from. Without one the world's own size is
    // used and the scale becomes 1.
    const float inH = in && in->height > 0 ? float(in->height) : float(world.Height());
    const float inW = in && in->width > 0 ? float(in->width) : float(world.Width());
    const float H = float(world.Height()), W = float(world.Width());
    const float s = GetParamFloat(SInt32(kTargetSize[k])) + 5.0f;
    // The half sizes follow the world's scale. A target of 5 gives s = 10; in a 960 by 540 world
    // for a 1920 by 1080 input, halfH is 10 * 540 / 1080 = 5 and halfW is 10 * 960 * 1.1 / 1920 =
    // 5.5.
    const float halfH = s * H / inH;
    const float halfW = s * W * 1.1f / inW;
    Vector2 p = fMotionTracker->GetTrackerPositionAbsoluteNoInterp(UInt32(k), frame);
    // An untracked frame shows the box at the centre set by the controls.
    if (IsInvalid(p)) {
        p.y = GetParamY(SInt32(kCenterX[k]) + 1);
        p.x = GetParamX(SInt32(kCenterX[k]));
    }
    const float pv = p.y * H, ph = p.x * W;
    // Held to 16 bits: a wild position must not overflow the corner.
    auto coordinate = [](float c) {
        return SInt16(std::trunc(std::fmax(-32768.0f, std::fmin(32767.0f, c))));
    };
    auto corner = [&](float v, float h) { return ShortPoint{coordinate(v), coordinate(h)}; };
    const ShortPoint c[4] = {corner(pv - halfH, ph - halfW), corner(pv - halfH, ph + halfW),
                             corner(pv + halfH, ph + halfW), corner(pv + halfH, ph - halfW)};
    // Steps, vertical first, that push each corner one pixel outwards for the second outline. They
    // must stay in the order of c: top left, top right, bottom right, bottom left.
    constexpr SInt16 out[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (int i = 0; i < 4; ++i) {
        // The modulo joins the last corner to the first and closes the box.
        const int j = (i + 1) % 4;
        world.DrawLine(c[i], c[j], inner);
        const ShortPoint a{SInt16(c[i].v + out[i][0]), SInt16(c[i].h + out[i][1])};
        const ShortPoint b{SInt16(c[j].v + out[j][0]), SInt16(c[j].h + out[j][1])};
        world.DrawLine(a, b, outer);
    }
}

bool AEMotionTrackerFilter::RenderMotionTracker(PixWorld& source, PixWorld& destination,
                                                unsigned long*, SInt16) {
    // True is returned only when the destination shows the source with the tracker boxes on it.
    // fYes holds the checkbox here, although AskTracker keeps its answers in the same field.
    fYes = IsParameterChecked(SInt32(kTrackOnTheFlyID));
    // With tracking on the fly off and no parameter driven by tracker 0 there is nothing to do.
    if (!fYes && GetMTApplyParam(0) == 0)
        return false;
    if (!HasMotionTracker())
        return false;
    // A set is created only when there is no sequence data at all. A state that no longer fits is
    // dropped without a replacement, so this render stops below and the next one finds no data and
    // creates a set.
    RestoreMTSequenceData(GetSequenceData() == nullptr);
    if (!fMotionTracker)
        return false;
    bool preview = false;
    try {
        for (SInt16 i = 0; i < GetNumMotionTrackers(); ++i) {
            // The list is emptied first so that groups do not pile up from render to render. A
            // parameter id of 0 means none and gives the group 0, 0.
            fMotionTracker->ClearApplyParamList(UInt32(i));
            const UInt32 x = GetMTApplyParam(UInt32(i));
            fMotionTracker->AddApplyParamGroup(UInt32(i), MTParamGroup{x, x != 0 ? x + 1 : 0});
        }
        fMotionTracker->SetFieldRenderingInTime(GetFieldRenderingInTime());
        const SInt32 H = destination.Height(), W = destination.Width();
        // This replaces the view, so the pointer is tested again and the rate and owner are set on
        // the new one.
        RestoreMTSequenceData(false);
        if (!fMotionTracker)
            return false;
        fMotionTracker->SetTrackerFPS(fOwner.GetHostFPS());
        fMotionTracker->SetAEOwner(&fOwner);
        const PF_InData* in = GetInData();
        const SInt32 c = in ? SInt32(double(in->current_time) / double(GetTimeStep()) + 0.5) : 0;
        // On AVX two steps make one frame, so step 7 is analysed as frame 3.
        const SInt32 f = xIsRunningAVX ? c / 2 : c;
        const bool fields = GetFieldRenderingInTime();
        static bool sFieldNoticeSent = false;
        if (xIsRunningFCP && fYes && fields && c % 2 == 0 && !sFieldNoticeSent) {
            sFieldNoticeSent = true;
            DoTrackerDialog(kFieldTrackingNotice);
        }
        const float inW = in ? float(in->width) : 0.0f, inH = in ? float(in->height) : 0.0f;
        // Tracks only when the layer is close to full size: for an input 1920 wide the width must
        // exceed 1536, so a half-size render of 960 is not analysed.
        if (fYes && (xIsRunningAVX || !fields) && float(PixelWidth()) > 0.8f * inW &&
            float(PixelHeight()) > 0.8f * inH) {
            ShortRect area;
            area.top = 0;
            area.left = 0;
            area.bottom = SInt16(H);
            area.right = SInt16(W);
            // Start and end are the same frame, so each render adds just its own frame to the
            // tracking data.
            fMotionTracker->Analyze(area, f, f);
            SetParamChanged();
            // The source is copied before the boxes are drawn, or it would cover them.
            destination.Duplicate(source);
            DrawTrackerBox(destination, 0, UInt32(std::max(c, 0)), EnginePixel::White,
                           EnginePixel::Black);
            if (fMotionTracker->GetTrackerListSize() > 1)
                DrawTrackerBox(destination, 1, UInt32(std::max(c, 0)), EnginePixel::Red,
                               EnginePixel::Blue);
            preview = true;
        }
        // Comes after the analysis so that a position found in this render already reaches the key
        // frame. It also runs when no analysis was made, to apply data tracked earlier.
        ApplyMotionTrackers(GetKeyFrame());
    } catch (...) {
        // No exception leaves this method; a failure is reported as no preview, even if the
        // destination was already drawn on.
        return false;
    }
    return preview;
}

ZKT_END_NAMESPACE
