#include "Gasket8Bit.h"

#if ZKT_IS_16BIT

#include "PluginEntry.h"
#include "bpc16/AEPiplHandler.h"
#include "files/AEUserPrefs.h"
#include "files/FileResource.h"
#include "foundation/LException.h"
#include "foundation/LRefusal.h"
#include "platform/AlertBox.h"
#include "platform/Handles.h"
#include "platform/StringUtilities.h"
#include "platform/SystemErrorBox.h"
#include "presets/PresetParameters.h"

#include "zktport/LastError.h"
#include "zktport/Modules.h"
#include "zktport/TakenWords.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

// The module's gasket state: each 16-bit plug-in has its own.
CAEPluginLibrary* gGasketLibrary = nullptr;
CPluginFilterEntrypoint* gGasketEntrypoint = nullptr;
bool gGasketWarningPending = true;
bool gGasketDisabled = false;

const char* const kTwinFolder = "/Lib/ZKT3BitDepthSupport/";
const char* const kTwinExtension = ".ab8";
const SInt16 kGasketWarningCode = 32;

std::filesystem::path ModulePath() {
    char path[1024] = {};
    GetModuleFileNameA(frame::GetSharedApplicationInstance(), path, sizeof path);
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? std::filesystem::path(path) : absolute;
}

// The plug-in's own file name without folder and extension.
std::string ModuleBaseName() {
    return ModulePath().stem().string();
}

// The folder the twins lie below: the library folder when the user has set
// one, else the folder of this very file, so that each plug-in folder's
// build finds its own twin.
std::string TwinBaseFolder() {
    if (!FileDescriptor::HasLibraryPathSetting())
        return ModulePath().parent_path().string();
    unsigned char library[256];
    FileDescriptor::GetLibraryPath(library);
    std::string folder;
    P2CString(library, folder);
    return folder;
}

// Whether the file's first PiPL names the effect, read from the file
// without running any of its code.
bool PiplNameMatches(const std::string& path, const char* filterName) {
    if (!filterName)
        return false;
    FileDescriptor file(path.c_str());
    FileResource resources(file, FileResource::kReadResources);
    HandleStruct* pipl = resources.Get1IndResource(ZKT_FOURCC('P', 'i', 'P', 'L'), 1);
    if (!pipl)
        return false;
    // A missing name reads as empty; an overlong one as its first bytes.
    unsigned char name[256] = {};
    AEPiplHandler(pipl).GetName(name);
    DisposeHandleStruct(pipl);
    return AEPiplHandler::StringText(name) == filterName;
}

// Why the module check refused this thread's last load; empty where it
// did not refuse it.
std::string LoadRefusal() {
    int refused = 0;
    const size_t size = zkt_module_load_problem(nullptr, 0, &refused);
    if (!refused || size == 0)
        return std::string();
    std::string words(size, '\0');
    zkt_module_load_problem(words.data(), size + 1, nullptr);
    return words;
}

// Why the module check refuses the file, which was not loaded.
std::string FileProblem(const std::string& path) {
    return zktport::TakenWords(
        [&](char* out, size_t size) { return zkt_module_file_problem(path.c_str(), out, size); });
}

// That a twin found missing is being written, where it comes at a second
// look, or taken away by an update, where the twins' folders below base
// were written lately; empty where it stays missing from settled folders,
// or out of the plug-in's reach (base empty).
std::string MissingTwin(const std::string& path, const std::string& base) {
    return zktport::TakenWords([&](char* out, size_t size) {
        return zkt_missing_twin_words(path.c_str(), base.c_str(), out, size);
    });
}

// An install being changed, or of two builds, renders no 8-bit frame from
// the 16-bit code: its frames would be neither build's. The render fails
// with the refusal's words, told to the host whole beside the message.
[[noreturn]] void RefuseTheRender(const std::string& words) {
    zkt_note_module_refusal(words.c_str(), 1);
    throw LRefusal(fnfErr, words);
}

void DropGasket() {
    ForgetObject(gGasketEntrypoint);
    ForgetObject(gGasketLibrary);
}

// Finds and loads the twin into gGasketLibrary; false where its name did
// not match. why takes the check's words where it refused the twin; a
// refusal that tells an update refuses the render.
bool FindTwin(FilterShell* filter, std::string& libraryPath, std::string& lookedFor,
              std::string& why) {
    const std::string folder = TwinBaseFolder() + kTwinFolder;
    // Behind a link to a deep folder, by the shorter way the user gave it
    // while that still leads there.
    lookedFor = zktport::TakenWords([&](char* out, size_t size) {
        const std::string twin = folder + ModuleBaseName() + kTwinExtension;
        return zkt_held_path(twin.c_str(), FileDescriptor::kMaxPathLength, out, size);
    });
    // Where its name does not read, this look tells whether the twin
    // checked next is the file it was read from.
    zkt_file_look look;
    zkt_look_at_file(lookedFor.c_str(), &look);
    const FileDescriptor twin(lookedFor.c_str());
    const bool there = twin.Exists();
    if (!there) {
        // Looked at again as the plug-in holds its path: one too long for
        // it stays out of its reach, whatever wrote its folders.
        std::string held;
        twin.GetFullPathNameA(held);
        const std::string base = held == lookedFor ? TwinBaseFolder() : std::string();
        if (const std::string words = MissingTwin(held, base); !words.empty())
            RefuseTheRender(words);
    }
    libraryPath = there ? lookedFor : folder;
    const bool nameMatched = there && PiplNameMatches(libraryPath, filter->GetFilterName());
    if (nameMatched) {
        gGasketLibrary = new CAEPluginLibrary(FileDescriptor(libraryPath.c_str()));
        if (!gGasketLibrary->Load()) {
            why = LoadRefusal();
            ForgetObject(gGasketLibrary);
        }
    } else {
        // Its resources did not read (cut short, no regular file, empty),
        // or this user cannot reach it.
        why = FileProblem(lookedFor);
        // An update wrote it between the two looks (tar x, which the name
        // read met cut short and the check whole): neither look tells the
        // twin, and its fallback would be another code's frames.
        if (zkt_module_refusal_update(why.c_str(), nullptr) == ZKT_NO_UPDATE)
            if (std::string changed = zktport::TakenWords([&](char* out, size_t size) {
                    return zkt_changed_file_words(lookedFor.c_str(), &look, out, size);
                });
                !changed.empty())
                why = std::move(changed);
    }
    size_t advice = 0;
    const int update = zkt_module_refusal_update(why.c_str(), &advice);
    // A library folder the user set holds another build; no update of this
    // install was cut short, nor runs, however fresh its files.
    if (update != ZKT_NO_UPDATE && FileDescriptor::HasLibraryPathSetting() &&
        zkt_module_build_problem(lookedFor.c_str(), nullptr, 0) != 0)
        why = why.substr(0, advice) +
              ": the library folder set in the registry (Vornak.ZKT\\DefaultLibraryPath), " +
              TwinBaseFolder() + ", holds another build";
    if (update != ZKT_NO_UPDATE)
        RefuseTheRender(why);
    return nameMatched;
}

bool Init8BitLibrary(FilterShell* filter) {
    if (gGasketDisabled)
        return false;

    bool searched = false;
    bool nameMatched = false;
    std::string libraryPath, lookedFor, why;
    if (!gGasketLibrary) {
        searched = true;
        nameMatched = FindTwin(filter, libraryPath, lookedFor, why);
    }

    // A freshly found library never keeps an older entry point.
    if (searched && gGasketEntrypoint)
        ForgetObject(gGasketEntrypoint);

    if (!gGasketEntrypoint && gGasketLibrary) {
        bool resolved = false;
        try {
            gGasketEntrypoint = new CPluginFilterEntrypoint(1, gGasketLibrary, 1, 1, "main");
            resolved = gGasketEntrypoint->IsResolved();
        } catch (...) {
        }
        if (!resolved) {
            DropGasket();
        } else {
            const PF_Err answer = gGasketEntrypoint->AEPluginMain(
                ZKT_Cmd_VERSION_HANDSHAKE, filter->GetInData(), filter->GetOutData(),
                filter->GetParams(), filter->GetOutputWorld(), filter->GetExtra());
            if (answer != PresetParameters::GetPresetVersion())
                DropGasket();
        }
    }

    AEUserPrefs prefs;
    prefs.ReadPreferences();
    if (!gGasketEntrypoint && gGasketWarningPending &&
        prefs.GetUserPrefsOption(AEUserPrefs::kSuppressGasketWarning) == 0) {
        gGasketWarningPending = false;
        std::string text = nameMatched ? "8-bit optimization library is missing: "
                                       : "8-bit optimization library is missing or incompatible: ";
        text += "\n\n\"";
        const std::string twin = lookedFor.empty() ? libraryPath : lookedFor;
        // Its folder as the user gave it.
        text += zktport::TakenWords(
            [&](char* out, size_t size) { return zkt_shown_folder(twin.c_str(), out, size); });
        text += "\"\n\n(The plug-in will operate without the optimized code)";
        // Why the module check refused the twin (cut short, no regular file,
        // damaged, its engine cut short or missing) goes to the host beside
        // the message, whose 256 bytes a long path fills.
        if (!why.empty())
            zkt_note_module_refusal(why.c_str(), 0);
        filter->ErrorMessage(text.c_str(), kGasketWarningCode);
        gGasketDisabled = true;
    }
    return gGasketEntrypoint != nullptr;
}

} // namespace

CAEPluginLibrary::CAEPluginLibrary(const FileDescriptor& file) : fFile(file) {
    InitializePrivateData();
}

CAEPluginLibrary::~CAEPluginLibrary() {
    Unload();
}

bool CAEPluginLibrary::Load() {
    if (IsLoaded())
        return true;
    std::string path;
    fFile.GetFullPathNameA(path);
    fModule = LoadLibraryA(path.c_str());
    if (!fModule) {
        const uint32_t error = GetLastError();
        // What the module check refuses (the file or an engine it needs cut
        // short, missing, no regular file) the warning that the library is
        // missing tells in its one line, with why.
        int refused = 0;
        zkt_module_load_problem(nullptr, 0, &refused);
        if (error != 0 && !refused)
            PostAPIErrorMessage(error, path.c_str(), 101);
    }
    return IsLoaded();
}

void CAEPluginLibrary::Unload() {
    if (IsLoaded()) {
        FreeLibrary(fModule);
        fModule = nullptr;
    }
}

HINSTANCE CAEPluginLibrary::GetLibraryInstance() {
    Load();
    return fModule;
}

CPluginFilterEntrypoint::CPluginFilterEntrypoint(UInt32 kind, CAEPluginLibrary* library, SInt32,
                                                 UInt16 value, const std::string& name)
    : fKind(kind), fLibrary(library), fName(name), fValue(value), fResolved(false), fEntry(nullptr),
      fModule(nullptr) {
    ResolveEntrypoint();
}

CPluginFilterEntrypoint::~CPluginFilterEntrypoint() {
    ReleaseEntrypoint();
}

void CPluginFilterEntrypoint::ReleaseEntrypoint() {
    fEntry = nullptr;
    fResolved = false;
}

SInt16 CPluginFilterEntrypoint::ResolveEntrypoint() {
    fModule = fLibrary ? fLibrary->GetLibraryInstance() : nullptr;
    if (!fModule)
        return fnfErr;
    void* symbol = nullptr;
    try {
        symbol = GetProcAddress(fModule, fName.c_str());
    } catch (...) {
        PostStringAlert("Error Resolving Gasket Plugin Instance");
        symbol = nullptr;
    }
    if (!symbol)
        throw LException(ZKT_FOURCC('n', 'i', 'l', 'P'));
    fEntry = reinterpret_cast<PF_EntryPoint>(symbol);
    fResolved = true;
    return 0;
}

PF_Err CPluginFilterEntrypoint::AEPluginMain(SInt32 command, PF_InData* inData, PF_OutData* outData,
                                             PF_ParamDef** params, PF_LayerDef* output,
                                             void* extra) {
    // Never a call through an entry point that was not found.
    if (!fResolved || !fEntry)
        return fnfErr;
    try {
        return fEntry(command, inData, outData, params, output, extra);
    } catch (...) {
        PostStringAlert("Error Calling Gasket Plugin");
        return kEffectErrInvalidCallback;
    }
}

bool PluginGasket8Bit::Init8BitLibrary(FilterShell* filter) {
    return zkt::Init8BitLibrary(filter);
}

PF_Err PluginGasket8Bit::AEPluginMain(SInt32 command, PF_InData* inData, PF_OutData* outData,
                                      PF_ParamDef** params, PF_LayerDef* output, void* extra) {
    if (!gGasketEntrypoint)
        return kEffectErrInvalidCallback;
    return gGasketEntrypoint->AEPluginMain(command, inData, outData, params, output, extra);
}

void PluginGasket8Bit::Free8BitLibrary() {
    // The library goes first; the entry point only forgets its address.
    ForgetObject(gGasketLibrary);
    ForgetObject(gGasketEntrypoint);
}

ZKT_END_NAMESPACE

#endif
