/*
 * Runs the load and save buttons of the grain preset row, from the file dialog to the bytes on
 * disk. Both paths first settle the preset folder, then get a file, check that its path can be
 * used, and pass the grain through a big-endian memory block that the effect reads or writes. The
 * chosen file name is handed to the effect before any data moves, so a saved grain carries its new
 * name. Failures end in an alert, and the effect pointer may be null throughout.
 */
#include "GrainPresets.h"

#include "MatchGrain.h"
#include "files/FileData.h"
#include "files/FileExtensions.h"
#include "params/BigEndian.h"
#include "params/StreamInHandle.h"
#include "params/StreamOutHandle.h"
#include "platform/AlertBox.h"
#include "platform/Handles.h"
#include "presets/CBasePresetSelector.h"
#include "zktport/Dialogs.h"
#include "zktport/FileKinds.h"

#include <cerrno>
#include <cstring>
#include <string>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr char kPresetRoot[] = "ZKT Presets 3.0 AE/";
constexpr SInt16 kFilterText = 42032;
constexpr SInt16 kAlertReadError = 70;
constexpr SInt16 kAlertWriteError = 72;
constexpr SInt16 kAlertStreamError = 73;
constexpr SInt16 kAlertMemory = 74;

std::string FullPath(const FileDescriptor& file) {
    std::string path;
    file.GetFullPathNameA(path);
    return path;
}

// Why the file layer did not open path: the system's words, or the kind of
// what is neither a file nor a folder, which it never opens.
std::string WhyNotOpened(const std::string& path) {
    // An errno of 0 would read as success in the message, so EIO stands in for it. Only EINVAL
    // leads to the question of what kind of thing the path names.
    const int error = errno != 0 ? errno : EIO;
    const char* kind = error == EINVAL ? zkt_path_kind(path.c_str()) : nullptr;
    return kind ? std::string("it is ") + kind + ", not a regular file" : std::strerror(error);
}

} // namespace

void AEGrainPresetBase::SetEffect(FilterShell* filter) {
    // The cast gives null for a filter that is not a MatchGrain, which is why the uses of fEffect
    // below test it first.
    fEffect = dynamic_cast<MatchGrain*>(filter);
}

void AEGrainPresetBase::PrepareFolder(const char* rootName) {
    // The folder is worked out once per object: a later call returns here, even with another
    // rootName.
    if (fFolderReady)
        return;
    const char* sub = fEffect ? fEffect->GetPresetSubdirName() : "ZKT Match Grain";
    const std::string path = FolderBelow(CBasePresetSelector::BaseFolder(), rootName, sub);
    if (!CBasePresetSelector::LocatePresetFolder(fPresetFolder, path)) {
        // The built path is kept although it was not located, so the dialogs still have a folder
        // to start from. As the ready flag is set all the same, the alert appears once and not at
        // each click.
        fPresetFolder = path;
        PostErrorAlert(kAlertReadError);
    }
    // File names are appended directly to this folder, so it has to end in a separator.
    if (!fPresetFolder.empty() && fPresetFolder.back() != '/')
        fPresetFolder += '/';
    fFolderReady = true;
}

bool AEGrainPresetBase::QuerySaveName(FileDescriptor& out) {
    // Zeroed, so that without an effect the name has length 0 and ProposedName falls back to its
    // default.
    unsigned char stored[256] = {0};
    if (fEffect)
        fEffect->GetGrainName(stored);
    unsigned char name[256];
    ProposedName(stored, name);
    unsigned char path[256];
    // The proposal is a length-prefixed string too, so folder and name together are cut at 255
    // characters.
    GrainPString(fPresetFolder + std::string(reinterpret_cast<const char*>(name + 1), name[0]),
                 path);
    out.SetFullPathName(fPresetFolder);
    if (!out.QuerySaveName(DialogOwner(), 0, path, kFilterText, kPresetFileType, 0))
        return false;
    TakeChosenName(out);
    return true;
}

bool AEGrainPresetBase::QueryOpenName(FileDescriptor& out) {
    out.SetFullPathName(fPresetFolder);
    if (!out.QueryOpenName(DialogOwner(), FileExtensions::AEGrainSigPresets,
                           kGrainSigPresetFileType))
        return false;
    TakeChosenName(out);
    return true;
}

HWND AEGrainPresetBase::DialogOwner() const {
    // A missing or disabled window is not used as owner; the dialog then gets null.
    return fOwnerWindow && IsWindowEnabled(fOwnerWindow) ? fOwnerWindow : nullptr;
}

void AEGrainPresetBase::TakeChosenName(const FileDescriptor& chosen) {
    unsigned char name[256];
    chosen.GetName(name);
    if (fEffect)
        fEffect->SetGrainName(name);
}

void AEGrainPresetBase::SaveGrainPreset() {
    PrepareFolder(kPresetRoot);
    FileDescriptor file;
    if (!QuerySaveName(file))
        return;
    // Refused in the effect presets' words, before the grain is written.
    const std::string path = FullPath(file);
    const std::string unwritable = WhyNoFileToWrite(path);
    if (!unwritable.empty()) {
        PostDetailedErrorAlert(kAlertWriteError, path + ": " + unwritable);
        return;
    }
    HandleStruct* block = NewHandleStruct(0);
    if (!block) {
        PostErrorAlert(kAlertMemory);
        return;
    }
    int16_t status = 0;
    {
        // The inner scope ends the stream before the block is resized, written to disk or freed.
        // The status has to be fetched while the stream still exists.
        StreamOutHandle<BigEndian> out(block, kGrainFileSize);
        if (fEffect)
            fEffect->WriteGrainFile(out);
        status = out.GetError();
    }
    if (status != 0) {
        PostErrorAlert(kAlertStreamError);
        DisposeHandleStruct(block);
        return;
    }
    // The file keeps the block's full size, zero past the body.
    const SInt32 written = GetHandleStructSize(block);
    // A body is 12 + 3 * 1024 = 3084 bytes; a block of that size gets 5012 zeros to reach 8096.
    if (written < kGrainFileSize) {
        SetHandleStructSize(block, kGrainFileSize);
        // The size is read back to learn whether the block really grew. The data pointer is
        // fetched only after the resize, which may have moved the memory.
        if (GetHandleStructSize(block) != kGrainFileSize || !block->data) {
            PostErrorAlert(kAlertMemory);
            DisposeHandleStruct(block);
            return;
        }
        std::memset(block->data + written, 0, size_t(kGrainFileSize - written));
    }
    // Written whole as an effect preset is: a failure (a full device) is
    // said, never taken for a save, and leaves the old file.
    WriteChosenFile(path, block->data, size_t(GetHandleStructSize(block)), kAlertWriteError);
    DisposeHandleStruct(block);
}

bool AEGrainPresetBase::LoadGrainPreset(const char* fileName) {
    PrepareFolder(kPresetRoot);
    FileDescriptor file;
    if (!fileName) {
        if (!QueryOpenName(file))
            return false;
    } else {
        file.SetFullPathName(fPresetFolder + fileName);
    }
    bool loaded = false;
    const std::string path = FullPath(file);
    std::string why = WhyNoFileToRead(path);
    if (why.empty()) {
        // Cleared so that WhyNotOpened reports the error of this open and not one left by an
        // earlier call.
        errno = 0;
        FileData data(file, FileOpen::kReadAccess, 0, 0);
        if (!data.IsOpen()) {
            why = WhyNotOpened(path);
        } else if (HandleStruct* content = data.GetContent()) {
            {
                StreamInHandle<BigEndian> in(content);
                // Without an effect this stays false, and the alert below is skipped as well.
                // Otherwise the effect fills in why when it refuses the file.
                loaded = fEffect && fEffect->ReadGrainFile(in, why);
            }
            DisposeHandleStruct(content);
        } else {
            why = "the file is empty";
        }
    }
    // A refused file is said; the grain stays as it was.
    if (!loaded && fEffect)
        PostDetailedErrorAlert(kAlertReadError, path + ": " + why);
    if (fEffect)
        fEffect->LockSample();
    return loaded;
}

AEGrainPresetControl::AEGrainPresetControl(SInt32 controlIndex, const char* name, SInt16 pictureID,
                                           SInt32 linkedControl, PixSepStateFlag state)
    : ECWPaneControl(controlIndex, name, pictureID, linkedControl, state) {}

void AEGrainPresetControl::InitializeSelf() {
    // The effect pointer is renewed at each call, while the flag below keeps a repeated call from
    // adding a second pair of buttons.
    SetEffect(GetFilterContext());
    ECWPaneControl::InitializeSelf();
    if (fButtonsAdded)
        return;
    fButtonsAdded = true;
    AddButton(kLoadButton, GetFilterContext(), ShortPoint{18, 5}, 6111, 6114);
    AddButton(kSaveButton, GetFilterContext(), ShortPoint{18, 25}, 6112, 6115);
}

ZKT_END_NAMESPACE
