/*
 * Answers questions about size, timing, fields and quality for one command, reading the host's
 * input record through the shell and forwarding the rest to it. The constructor fixes the total
 * and the effect's time once, while other answers read the record when asked. Queries such as
 * GetAspectX and GetFPS need a shell with a current record. Failures and cancellation share the
 * error status: ProgressReport stores and checks it, and ReportError turns it into a message.
 */
#include "AEHost.h"

#include "FilterShell.h"
#include "ShellPlatform.h"
#include "jobs/BankQueue.h"

#include <algorithm>
#include <climits>
#include <cmath>

ZKT_BEGIN_NAMESPACE

AEHost::AEHost(FilterShell* shell) : fShell(shell) {
    FollowHostTime();
}

const PF_InData* AEHost::InData() const {
    return fShell ? fShell->GetInData() : nullptr;
}

// The total counts whole frames of the clip (none: the host's default of
// 30); the time is the current frame's place in it, from 0 to 1.
void AEHost::FollowHostTime() {
    const PF_InData* in = InData();
    if (!in)
        return;
    const double step = static_cast<double>(fShell->GetTimeStep());
    const double frames = std::trunc(static_cast<double>(in->total_time) / step);
    // Capped because converting a double beyond the integer's range is undefined.
    InitTotal(frames > 0.0 ? static_cast<SInt32>(std::min(frames, double(INT32_MAX))) : 0);
    // Host's GetTotal is named outright because the override in AEHost returns 1. With a total
    // time of 1000, a step of 100 and a current time of 250, this is 2.5 / 10 = 0.25.
    const double time = static_cast<double>(in->current_time) / step / Host::GetTotal();
    SetTime(static_cast<float>(std::clamp(time, 0.0, 1.0)));
}

float AEHost::GetAspectX() {
    return static_cast<float>(InData()->width);
}

float AEHost::GetAspectY() {
    return static_cast<float>(InData()->height);
}

float AEHost::GetFPS() {
    const PF_InData* in = InData();
    // Whole frames always count as 30 per second, whatever the record says.
    if (in->field == PF_Field_FRAME)
        return 30.0f;
    // With fields a step counts as half a frame: a time scale of 3000 and a step of 50 give 3000 /
    // (2 * 50) = 30.
    return static_cast<float>(static_cast<double>(in->time_scale) /
                              (2.0 * static_cast<double>(fShell->GetTimeStep())));
}

float AEHost::GetPixelAspect() {
    return fShell->GetPixelAspect();
}

bool AEHost::GetDownsampleRatios(SInt32* xNum, UInt32* xDen, SInt32* yNum, UInt32* yDen) {
    return fShell->GetDownsampleRatios(xNum, xDen, yNum, yDen);
}

SInt16 AEHost::NumSources() {
    return fShell ? fShell->NumSources() : 0;
}

bool AEHost::GetDestination(XGWorld& world) {
    return fShell->GetDestination(world);
}

bool AEHost::GetFieldRendering() {
    if (fForceFieldRendering)
        return true;
    // Outside AVX the record's field is ignored, so only the force flag turns field rendering on.
    if (xIsRunningAVX)
        return InData()->field != PF_Field_FRAME;
    return false;
}

bool AEHost::IsField2() {
    return InData()->field != PF_Field_LOWER;
}

bool AEHost::GetRenderFieldsAsFrames() {
    return fShell->IsRenderingFieldsAsFrames();
}

SInt32 AEHost::GetVideoFormat() {
    switch (InData()->field) {
    case PF_Field_FRAME:
        return static_cast<SInt32>(ZKT_FOURCC('F', 'r', 'a', 'm'));
    case PF_Field_UPPER:
        return static_cast<SInt32>(ZKT_FOURCC('F', 'l', 'd', '1'));
    case PF_Field_LOWER:
        return static_cast<SInt32>(ZKT_FOURCC('F', 'l', 'd', '2'));
    default:
        break;
    }
    return static_cast<SInt32>(ZKT_FOURCC('N', 'O', 'N', 'E'));
}

bool AEHost::CanMP() {
    return fShell ? fShell->CanMP() : false;
}

bool AEHost::IsDraftMode() {
    return InData()->quality == PF_Quality_LO;
}

RenderQuality AEHost::GetQuality() {
    return fShell->GetQuality();
}

bool AEHost::ProgressReport(SInt32 done, SInt32 total) {
    // Host callbacks are made only from the host's calling thread.
    if (BankQueue::IsRunningMPTasks())
        return false;
    if (fShell->IsGeneratorType())
        return false;
    // An error set earlier is handed to the shell and stops the work without asking the host
    // again.
    if (GetErrorStatus() != 0) {
        fShell->SetErrorStatus(GetErrorStatus());
        return true;
    }
    SInt32 answer = fShell->ProgressReport(done, total, true);
    if (answer == 0)
        return false;
    // Storing the answer as the error status is what latches a cancel for later calls.
    SetErrorStatus(static_cast<SInt16>(answer));
    return true;
}

SInt16 AEHost::ReportError() {
    SInt16 status = GetErrorStatus();
    // The alert numbers pick strings from the shell's alert list; a status without a case of its
    // own shares number 9.
    switch (status) {
    case 0:
        return 0;
    case memFullErr:
        PostAlert(3);
        break;
    case ioErr:
        PostAlert(5);
        break;
    default:
        PostAlert(9);
        break;
    }
    return status;
}

void AEHost::PostAlert(SInt16 alertNumber) {
    std::string text = ShellPlatform::IndString(FilterShell::kAlertList, alertNumber);
    if (!text.empty() && fShell)
        fShell->ErrorMessage(text.c_str(), alertNumber);
}

void AEHost::SetDestination(const PixWorld& world) {
    DestFrame().SetImage(world.GetImage());
}

float AEHost::GetPhase(float cyclesPerSecond) {
    const PF_InData* in = InData();
    // At time 50 with a time scale of 100, one cycle per second gives 50 * 360 / 100 = 180
    // degrees. The result is not wrapped at 360.
    float phase = static_cast<float>(in->current_time) * cyclesPerSecond * 360.0f /
                  static_cast<float>(in->time_scale);
    if (xIsRunningAVX && fShell->GetTimeStep() == 100)
        phase *= 2.0f;
    return phase;
}

ZKT_END_NAMESPACE
