/*
 * Supplies the host behaviour that subclasses inherit: timing, aspect and field answers, the
 * callback library and the job queue. Time is held as a fraction, and part counts are derived from
 * it through the total, so changing the total moves the part but not the time. The queue is made
 * on the first GetBankQueue call that needs it, may be parked while jobs do inner work, and is
 * deleted with the host. The library handle belongs to the process-wide gCachedLibrary, not to a
 * host.
 */
#include "Host.h"

#include "BankQueue.h"
#include "LensFlareTestParms.h"
#include "platform/ResourceImp.h"
#include "platform/SystemErrorBox.h"

#include "zktport/LastError.h"
#include "zktport/Modules.h"

#include <climits>

#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr SInt32 kDefaultTotal = 30;

// total x fraction, formed in single precision, rounded half away from zero.
SInt32 RoundedCount(SInt32 total, float fraction) {
    float count = static_cast<float>(total) * fraction;
    // The cast truncates toward zero, so the half is added away from zero first: 30 x 0.25 gives
    // 7.5, then 8.0 and 8, while -7.5 gives -8.
    double rounded = count >= 0.0f ? count + 0.5 : count - 0.5;
    return static_cast<SInt32>(rounded);
}

// The library LoadDLLByResource loaded, freed when the engine unloads.
struct CachedLibrary {
    HMODULE module = nullptr;
    ~CachedLibrary() {
        if (module)
            FreeLibrary(module);
        module = nullptr;
    }
};
CachedLibrary gCachedLibrary;

std::string HostExecutablePath() {
    char path[PATH_MAX];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    // A result that fills the buffer may be cut short, so it counts as failure and the caller gets
    // an empty path.
    if (n == 0 || n >= sizeof path)
        return std::string();
    return std::string(path, n);
}

} // namespace

HMODULE Host::cLibrary = nullptr;

bool Host::LoadCallbacks(UInt32 resourceID) {
    if (cLibrary == nullptr)
        cLibrary = LoadDLLByResource(resourceID);
    return cLibrary != nullptr;
}

void* Host::GetCallbackAddress(SInt16 resourceID) {
    std::string name;
    if (!LoadResourceString(static_cast<UInt16>(resourceID), name)) {
        PostAPIErrorMessage(GetLastError(), "Host", 503);
        return nullptr;
    }
    return GetCallbackAddress(name);
}

void* Host::GetCallbackAddress(const std::string& name) {
    return cLibrary ? GetProcAddress(cLibrary, name.c_str()) : nullptr;
}

void Host::GetHostFileName(std::string& out) {
    std::string path = HostExecutablePath();
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The folder is already gone, so a dot in it cannot cut the name: /opt/a.b/render.bin gives
    // render.
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.erase(dot);
    out = name;
}

HMODULE Host::LoadDLLByResource(UInt32 resourceID) {
    std::string folder = HostExecutablePath();
    // Keeps the trailing slash for the join below; with no slash, npos + 1 wraps to 0 and the
    // folder becomes empty.
    folder.erase(folder.find_last_of('/') + 1);
    std::string name;
    if (!LoadResourceString(resourceID, name)) {
        PostAPIErrorMessage(GetLastError(), "Host", 614);
        return gCachedLibrary.module;
    }
    if (gCachedLibrary.module == nullptr)
        gCachedLibrary.module = LoadLibraryA((folder + name).c_str());
    if (gCachedLibrary.module == nullptr)
        PostAPIErrorMessage(GetLastError(), "Host", 604);
    return gCachedLibrary.module;
}

Host::~Host() {
    TerminateMP();
}

void Host::SetPart(SInt32 part, bool) {
    fTime = static_cast<float>(part) / static_cast<float>(fTotal);
}

bool Host::SetTotal(SInt32 total) {
    if (!CanChangeDuration())
        return false;
    InitTotal(total);
    return true;
}

float Host::GetPixelAspect() {
    // A frame of 4:3 extents has square pixels.
    float ratio = GetAspectY() / GetAspectX();
    if (ratio == 0.75f)
        return 1.0f;
    return ratio / 0.75f;
}

void Host::SetRenderFieldsAsFrames(bool asFrames) {
    fRenderFieldsAsFrames = asFrames ? GetFieldRendering() : false;
}

bool Host::IsFieldRenderingInTime() {
    // Every query is asked, whatever the earlier ones answered.
    bool reserved = ReservedFieldQuery();
    bool doubled = IsFieldDoubled();
    bool fields = GetFieldRendering();
    return reserved || doubled || fields;
}

bool Host::ProgressReport(SInt32, SInt32) {
    return false;
}

void Host::PostAlert(SInt16) {}

// Clamps against the current total, so the total has to be set first. With a total of 30, part 45
// gives time 1.0, where SetPart would give 1.5.
void Host::InitPart(SInt32 part) {
    if (part < 0)
        part = 0;
    else if (part > fTotal)
        part = fTotal;
    fTime = static_cast<float>(part) / static_cast<float>(fTotal);
}

void Host::InitTotal(SInt32 total) {
    fTotal = total == 0 ? kDefaultTotal : total;
}

SInt32 Host::GetPart() const {
    return RoundedCount(fTotal, fTime);
}

SInt32 Host::ConvertToCount(float fraction) const {
    return RoundedCount(fTotal, fraction);
}

float Host::ConvertToFraction(SInt32 count) const {
    return static_cast<float>(count) / static_cast<float>(fTotal);
}

float Host::GetAspectRatio() {
    return GetAspectY() / GetAspectX();
}

FieldRenderMode Host::GetFieldRenderMode() {
    if (!GetFieldRendering())
        return kFieldRenderFrames;
    return IsField2() ? kFieldRenderField2 : kFieldRenderField1;
}

ShortRect Host::GetDestRect() {
    // Built from the size rather than PixWorld::Box, whose cached box jobs
    // on worker threads would all write.
    ShortRect rect(0, 0, SInt16(fDestFrame.Height()), SInt16(fDestFrame.Width()));
    if (GetRenderFieldsAsFrames())
        rect.bottom = SInt16(UInt16(rect.bottom) * 2u);
    return rect;
}

BankQueue* Host::GetBankQueue() {
    if (gLensFlareTestParms[0] != 0)
        return nullptr;
    // While the queue is parked this makes no second one, so fBankQueue stays null and inner work
    // runs serially.
    InitializeMP();
    if (fBankQueue != nullptr && fBankQueue->MakeAvailable())
        return fBankQueue;
    return nullptr;
}

void Host::InitializeMP() {
    if (fBankQueue != nullptr || fParkedQueue != nullptr || !CanMP() || !BankQueue::IsMP())
        return;
    // Without a queue the callers simply work serially.
    try {
        // nothrow covers a failed allocation only; an exception from the constructor still reaches
        // the catch and ends as no queue.
        fBankQueue = new (std::nothrow) BankQueue;
    } catch (...) {
        fBankQueue = nullptr;
    }
}

void Host::TerminateMP() {
    // At most one of the two is set, since hiding and showing move the pointer; clearing both lets
    // InitializeMP start afresh.
    delete fBankQueue;
    delete fParkedQueue;
    fBankQueue = nullptr;
    fParkedQueue = nullptr;
}

void Host::HideBankQueue() {
    // A second hide must not get past here, or it would overwrite the parked pointer with null and
    // lose the queue.
    if (fBankQueue == nullptr)
        return;
    fParkedQueue = fBankQueue;
    fBankQueue = nullptr;
}

void Host::ShowBankQueue() {
    if (fParkedQueue == nullptr)
        return;
    fBankQueue = fParkedQueue;
    fParkedQueue = nullptr;
}

ZKT_END_NAMESPACE
