/*
 * Runs the file dialogs over a descriptor's path block and keeps two remembered folders between
 * runs. A run loads the filter texts, splits the current path into a proposed name and a folder,
 * picks the starting folder, shows the dialog and reads the answer out of the dialog's buffer. The
 * split has to come before the starting folder is asked for, because a folder found in the path
 * takes the place of the stored default. Unless the request names its own folder, a confirmed
 * choice then updates the memory and the settings store.
 */
#include "FileDialogRequest.h"

#include "platform/AlertBox.h"
#include "platform/CPreviewFileDialog.h"
#include "platform/ResourceImp.h"

#include "zktport/Dialogs.h"
#include "zktport/Registry.h"
#include "zktport/Resources.h"

#include <cstring>

ZKT_BEGIN_NAMESPACE

namespace {

// While pending is true the folder text means nothing yet. A separate flag is needed because an
// empty folder can also be a settled answer that must not be fetched again.
struct FolderMemory {
    std::string folder;
    bool pending = true;
};

FolderMemory gMediaFolder;
FolderMemory gSettingsFolder;

FolderMemory& MemoryOf(DlgFileType kind) {
    return kind == kMediaFileType ? gMediaFolder : gSettingsFolder;
}

// String-table entry id (a 16-bit ID) of the current resource module, at
// most 1024 characters.
std::string TableText(SInt16 id) {
    char text[1025];
    // The cast undoes the sign of large IDs: -23506 becomes 42030 again, where a plain widening
    // would give a huge number.
    LoadStringA(GetResourceInstance(), static_cast<UInt16>(id), text, sizeof text);
    return text;
}

// The name to propose; the folder part of the path becomes the memory.
std::string Propose(const HandleStruct* path, FolderMemory& memory) {
    if (!path)
        return std::string();
    const std::string text = FileDescriptor::PathBlockText(path);
    const size_t slash = text.find_last_of('/');
    if (slash == std::string::npos)
        return text;
    memory.folder = text.substr(0, slash + 1);
    memory.pending = false;
    return text.substr(slash + 1);
}

const std::string& StartingFolder(DlgFileType kind) {
    FolderMemory& memory = MemoryOf(kind);
    if (memory.pending) {
        unsigned char folder[256];
        if (kind == kMediaFileType)
            FileDescriptor::GetMediaPath(folder);
        else
            FileDescriptor::GetSettingsPath(folder);
        // The first byte is the length, so the text starts one byte later and needs no terminator.
        memory.folder.assign(reinterpret_cast<const char*>(folder + 1), folder[0]);
        memory.pending = false;
    }
    return memory.folder;
}

// The confirmed folder becomes the memory and the settings store's value.
void Remember(DlgFileType kind, const std::string& folder) {
    // The memory is set before the key is opened, so a registry failure loses only the stored
    // value, not the folder for this session.
    MemoryOf(kind).folder = folder;
    MemoryOf(kind).pending = false;
    const char* key =
        kind == kMediaFileType ? "Vornak.FX\\DefaultMediaPath" : "Vornak.FX\\DefaultSettingsPath";
    HKEY handle = nullptr;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExA(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                   static_cast<DWORD>(folder.size()));
    RegCloseKey(handle);
}

// The zero-terminated text at offset of the dialog's buffer, never read
// past the buffer.
std::string BufferText(const OPENFILENAMEA& record, size_t offset) {
    if (!record.lpstrFile || offset >= record.nMaxFile)
        return std::string();
    const char* start = record.lpstrFile + offset;
    return std::string(start, strnlen(start, record.nMaxFile - offset));
}

// For a single file "D:/a/b.mov" the name offset is 5, which leaves "D:/a/". In a multiple
// selection the first text is the folder alone, shorter than the offset, and stays whole.
std::string ChosenFolder(const OPENFILENAMEA& record) {
    std::string folder = BufferText(record, 0);
    if (record.nFileOffset < folder.size())
        folder.resize(record.nFileOffset);
    return folder;
}

// A path longer than a descriptor holds would be cut and name another
// file: it is refused in words.
bool Fits(const std::string& path) {
    if (path.size() <= FileDescriptor::kMaxPathLength)
        return true;
    PostStringAlert(("The chosen path is " + std::to_string(path.size()) + " bytes long, and a " +
                     "path holds at most " + std::to_string(FileDescriptor::kMaxPathLength) + ": " +
                     path)
                        .c_str());
    return false;
}

// Takes ownership of block, which may be null to leave the path empty but must not be the block
// already in path.
void Replace(HandleStruct*& path, HandleStruct* block) {
    DisposeHandleStruct(path);
    path = block;
}

} // namespace

bool RunOpenFileDialog(FileDialogSpec& request, HandleStruct*& path, std::vector<std::string>* list,
                       bool option) {
    std::string filter = TableText(request.filterID);
    const std::string extension = TableText(static_cast<SInt16>(request.filterID + 1));
    const std::string proposed = Propose(path, MemoryOf(request.kind));
    CPreviewFileDialog dialog(request.save != 0, proposed, extension, filter, request.owner, option,
                              list != nullptr, request.filterIndex);
    // The record keeps only a pointer to this text, so the copy has to live until the dialog has
    // run.
    const std::string start = StartingFolder(request.kind);
    dialog.Record().lpstrInitialDir = start.c_str();
    if (dialog.Run() != 1) {
        CommDlgExtendedError();
        return false;
    }
    const OPENFILENAMEA& record = dialog.Record();
    if (!list && !Fits(BufferText(record, 0)))
        return false;
    Remember(request.kind, ChosenFolder(record));
    Replace(path, nullptr);
    if (!list) {
        path = FileDescriptor::NewPathBlock(BufferText(record, 0));
        return path != nullptr;
    }
    list->clear();
    const std::string first = BufferText(record, 0);
    // Several files come as the folder and then the names, each zero-terminated, with an empty
    // text at the end. For "D:/a" and "b.mov" the name starts at 5 and the next text at 11.
    size_t at = first.size() + 1;
    std::string next = BufferText(record, at);
    // No second text means one file was chosen, and the first text is already its full path.
    if (next.empty()) {
        if (!first.empty())
            list->push_back(first);
    } else {
        // A root such as "D:/" already ends with the separator and must not get a second one.
        const std::string folder = first.empty() || first.back() == '/' ? first : first + "/";
        while (!next.empty()) {
            if (!Fits(folder + next)) {
                // One path that is too long refuses the whole selection, so the caller never gets
                // part of it.
                list->clear();
                return false;
            }
            list->push_back(folder + next);
            at += next.size() + 1;
            next = BufferText(record, at);
        }
    }
    return !list->empty();
}

bool RunSaveSettingDialog(FileDialogSpec& request, HandleStruct*& path, void*, bool* flag) {
    std::string filter = TableText(request.filterID);
    const std::string extension = TableText(static_cast<SInt16>(request.filterID + 1));
    const std::string proposed = Propose(path, MemoryOf(request.kind));
    CPreviewSettingFileDialog dialog(request.save != 0, proposed, extension, filter, request.owner,
                                     flag);
    // A folder given in the request wins for this run, and the stored default is then not fetched.
    const std::string start =
        request.folder.empty() ? StartingFolder(request.kind) : request.folder;
    dialog.Record().lpstrInitialDir = start.c_str();
    if (dialog.Run() != 1) {
        CommDlgExtendedError();
        return false;
    }
    const OPENFILENAMEA& record = dialog.Record();
    if (!Fits(BufferText(record, 0)))
        return false;
    // A folder the request supplied is a one-off and does not displace the remembered one.
    if (request.folder.empty())
        Remember(request.kind, ChosenFolder(record));
    Replace(path, FileDescriptor::NewPathBlock(BufferText(record, 0)));
    return path != nullptr;
}

// Reads the memory without filling it, so the text is empty while a fresh memory is still pending.
const std::string& FileDialogFolder(DlgFileType kind) {
    return MemoryOf(kind).folder;
}

bool FileDialogFolderPending(DlgFileType kind) {
    return MemoryOf(kind).pending;
}

// The settings store is left alone, so the next dialog can fetch its default from there again.
void ResetFileDialogFolders() {
    gMediaFolder = FolderMemory();
    gSettingsFolder = FolderMemory();
}

ZKT_END_NAMESPACE
