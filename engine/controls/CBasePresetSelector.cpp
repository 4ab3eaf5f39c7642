/*
 * Finds the preset folder, lists the matching files in it, and loads or saves a preset through the
 * system file dialogs. The constructor settles the folder and the file list that later calls work
 * from. Loading goes from the dialog through a path to ReadPresetFile, which fills a copy that
 * replaces the caller's preset only on success. Saving wraps the preset in a short-lived selected
 * item, serializes it to memory and then renames a finished file into place. Paths are joined by
 * plain concatenation, so a folder string has to end with a slash.
 */
#include "CBasePresetSelector.h"

#include "AlertBox.h"
#include "FileDescriptor.h"
#include "FilterShell.h"
#include "StreamInHandle.h"
#include "StreamInPointer.h"
#include "StreamOutHandle.h"
#include "StringUtilities.h"

#include "zktport/Dialogs.h"
#include "zktport/Registry.h"
#include "zktport/Settings.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

ZKT_BEGIN_NAMESPACE

const SInt16 CBasePresetSelector::kVersion = 1;

namespace fs = std::filesystem;

namespace {

constexpr const char* kProductKey = "Software\\Vornak FX, Inc.\\Vornak Strata Ravarara 3.0\\";
// The dialog reads pairs of label and pattern split by null bytes and stops at a double null; the
// second of those is the literal's own terminator.
constexpr const char* kPresetFilter = "ZKT Preset (*.zkp)\0*.zkp\0All Files (*.*)\0*.*\0";
// A preset file is a few kilobytes; anything far larger is no preset.
constexpr std::uintmax_t kLargestPresetFile = 64u << 20;

// Asks for the value's size first and then for its bytes, and accepts it only when it is shorter
// than size: with 94, at most 93 bytes. No terminator is added, so a caller that wants a C string
// passes a zeroed buffer.
bool ReadProductValue(const char* name, char* buffer, unsigned char size) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0;
    DWORD bytes = 0;
    bool ok = RegQueryValueExA(key, name, nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
              bytes < size;
    if (ok) {
        // The spare byte keeps the vector from being empty when the value has no bytes, so the
        // second query still gets a real buffer.
        std::vector<BYTE> value(bytes + 1, 0);
        DWORD got = bytes;
        ok = RegQueryValueExA(key, name, nullptr, &type, value.data(), &got) == ERROR_SUCCESS;
        if (ok)
            std::memcpy(buffer, value.data(), bytes);
    }
    RegCloseKey(key);
    return ok;
}

std::string WithSeparator(std::string path) {
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

std::string LowerCase(std::string s) {
    // The cast keeps bytes above 127 from reaching tolower as negative numbers, which it does not
    // accept.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string FileName(const std::string& path) {
    return fs::path(path).filename().string();
}

// Characters that are no part of a file name on either platform.
std::string MakeFilenameXPlatformFriendly(std::string name) {
    // strchr also matches the terminator, so a null byte inside the name becomes an underscore
    // too.
    for (char& c : name)
        if (c == ':' || std::strchr("*?<>/\\\"", c))
            c = '_';
    return name;
}

// The dialog answers a name or a full path; a name is in the folder shown.
std::string ChosenPath(const char* chosen, const std::string& folder) {
    // With the folder "/p/", "a.zkp" becomes "/p/a.zkp" and "/q/a.zkp" stays as it is. An empty
    // answer stays empty instead of turning into the folder.
    std::string path = chosen;
    if (!path.empty() && path[0] != '/')
        path = folder + path;
    return path;
}

// The temporary file sits in the target's own folder so that the rename does not have to cross
// file systems, and the process number in its name keeps two processes saving to one path apart.
bool WriteWholeFile(const std::string& path, const void* data, size_t size) {
    // The old file stays whole until the new one is complete.
    std::string temporary = path + ".tmp" + std::to_string(getpid());
    {
        // The stream lives only in this block, so the file is closed before it is renamed.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        // Flushing brings out errors of buffered writes here, while the temporary file can still
        // be dropped and the target is untouched.
        out.flush();
        if (!out) {
            out.close();
            std::remove(temporary.c_str());
            return false;
        }
    }
    std::error_code error;
    fs::rename(temporary, path, error);
    if (error) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// An existing file needs a writable folder as well, because WriteWholeFile creates its temporary
// file there and renames it over the target. A folder is refused as a target.
bool CanWriteFile(const std::string& path) {
    std::error_code error;
    if (fs::is_directory(path, error))
        return false;
    if (fs::exists(path, error))
        return access(path.c_str(), W_OK) == 0 &&
               access(fs::path(path).parent_path().c_str(), W_OK) == 0;
    fs::path parent = fs::path(path).parent_path();
    return fs::is_directory(parent, error) && access(parent.c_str(), W_OK) == 0;
}

} // namespace

bool ReadPresetFile(const std::string& path, PresetParameters& preset) {
    std::error_code error;
    std::uintmax_t size = fs::file_size(path, error);
    // The limit is tested before the buffer is allocated. It also keeps the later cast to int32_t
    // in range, as 64 << 20 is 67108864.
    if (error || size > kLargestPresetFile)
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::vector<char> bytes(static_cast<size_t>(size));
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    // A file that became shorter after its size was taken is refused instead of being parsed with
    // a zero-filled tail.
    if (static_cast<std::uintmax_t>(in.gcount()) != size)
        return false;
    StreamInPointer<BigEndian> stream(bytes.data(), static_cast<int32_t>(size));
    preset.Read(stream);
    return stream.GetError() == 0;
}

bool CBasePresetSelector::GetPresetPathFromRegistry(char* buffer, unsigned char size) {
    return ReadProductValue("Presets", buffer, size);
}

bool CBasePresetSelector::GetDocumentationPathFromRegistry(char* buffer, unsigned char size) {
    return ReadProductValue("Documentation", buffer, size);
}

// out receives the path even when the folder neither exists nor can be made, so only the result
// tells whether the folder is there.
bool CBasePresetSelector::LocatePresetFolder(std::string& out, const std::string& path) {
    out = path;
    std::error_code error;
    if (fs::is_directory(path, error))
        return true;
    return zkt_make_folders(path.c_str()) != 0;
}

std::string CBasePresetSelector::BaseFolder() {
    char buffer[256] = {0};
    // A registered path wins over the executable's folder. The buffer is zeroed and longer than
    // the 94 passed, so the copied bytes are followed by a null.
    if (GetPresetPathFromRegistry(buffer, 94))
        return WithSeparator(buffer);
    // The running host application's folder.
    std::error_code error;
    fs::path exe = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string("/") : WithSeparator(exe.parent_path().string());
}

bool CBasePresetSelector::FindPresetFolder(std::string& out, const char* subfolder) {
    // kRootFolderName brings its own slash: the base "/a/" and the subfolder "b" give "/a/ZKT
    // Presets 3.0 AE/b/".
    return LocatePresetFolder(out, BaseFolder() + kRootFolderName + subfolder + "/");
}

CBasePresetSelector::CBasePresetSelector(FilterShell* shell, SInt16, const char* folderName,
                                         const char* extension, UInt32 fileType)
    : fFileType(fileType), fShell(shell) {
    // At most 15 characters of the extension are kept, and the files are matched against this
    // shortened form.
    std::string ext = extension ? std::string(extension).substr(0, 15) : std::string();
    C2PString(ext, fExtension);
    const char* subfolder = shell ? shell->GetPresetSubdirName() : "";
    // The subfolder is appended directly, so folderName has to end with a slash when a subfolder
    // follows.
    std::string path = BaseFolder() + (folderName ? folderName : "") + subfolder + "/";
    // On failure the object is still constructed, with an empty file list and fFolder holding the
    // path that could not be made.
    if (!LocatePresetFolder(fFolder, path)) {
        PostErrorAlert(kReadErrorAlert);
        return;
    }
    // Files of the folder itself whose extension matches, without regard to case.
    std::error_code error;
    // The extension of a path includes its dot, so the wanted text needs one too, as in ".zkp".
    std::string wanted = LowerCase(ext);
    for (fs::directory_iterator it(fFolder, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file(error) && LowerCase(it->path().extension().string()) == wanted)
            fFiles.push_back(it->path().string());
    }
}

bool CBasePresetSelector::SavePreset(PresetParameters* preset, const SInt32* ids, UInt32 idCount) {
    if (!preset)
        return false;
    unsigned char category[256];
    // The preset's filter name serves as its category; how the file is written is left to the
    // derived class.
    preset->GetFilterName(category);
    return SaveToFile(category, preset, ids, idCount, true);
}

// The last extension only has to contain ".zkp": "a.ZKP" and "a.zkp2" pass, "a.zkp.txt" does not.
bool CBasePresetSelector::IsPresetFile(const std::string& path) {
    return LowerCase(fs::path(path).extension().string()).find(".zkp") != std::string::npos;
}

// Searches the whole name and not just its extension, so "a.zkp.txt" passes here though
// IsPresetFile turns it down.
bool CBasePresetSelector::IsValidName(const unsigned char* name) {
    std::string text;
    P2CString(name, text);
    return LowerCase(text).find(".zkp") != std::string::npos;
}

bool CBasePresetSelector::DoSaveFileDialog(CBasePresetItem* item, const SInt32* ids, UInt32 idCount,
                                           bool) {
    // Without a CZKTPresetItem there are no parameters to write, so a null or other item ends the
    // save before a dialog appears.
    auto* presetItem = dynamic_cast<CZKTPresetItem*>(item);
    if (!presetItem)
        return false;
    PresetParameters& preset = *presetItem->GetPresetParameters();
    unsigned char current[256] = {0};
    if (fShell)
        fShell->GetPresetName(0, current);
    std::string name = ProposedSaveName(current);
    char file[1024] = {0};
    // The buffer serves both ways: it hands the dialog the proposed path and comes back with the
    // user's choice.
    std::snprintf(file, sizeof file, "%s%s", fFolder.c_str(), name.c_str());
    OPENFILENAMEA dialog = {};
    dialog.lStructSize = sizeof dialog;
    // A disabled window is not made the owner; the dialog then opens without one.
    dialog.hwndOwner = fWindow && IsWindowEnabled(fWindow) ? fWindow : nullptr;
    dialog.lpstrFilter = kPresetFilter;
    dialog.lpstrFile = file;
    dialog.nMaxFile = sizeof file;
    dialog.lpstrInitialDir = fFolder.c_str();
    dialog.lpstrDefExt = "zkp";
    dialog.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    if (!GetSaveFileNameA(&dialog))
        return false;
    std::string path = ChosenPath(file, fFolder);

    unsigned char chosen[256];
    C2PString(FileName(path), chosen);
    if (fShell) {
        fShell->SetCurrentPresetName(0, chosen);
        PF_ParamDef** params = fShell->GetParams();
        if (!xIsRunningVKF && params && params[0] && params[1]) {
            // Cutting the name to 31 characters and clearing the field first leaves a terminator
            // behind it, provided the field holds at least 32 bytes.
            std::string shown = FileName(path).substr(0, 31);
            std::memset(params[1]->name, 0, sizeof params[1]->name);
            std::memcpy(params[1]->name, shown.data(), shown.size());
        }
    }

    if (!CanWriteFile(path)) {
        PostErrorAlert(kWriteOpenAlert);
        return false;
    }
    if (!item->IsSelected())
        return false;
    // The preset is made in memory first, so a failure leaves the old file.
    HandleStruct* block = nullptr;
    int16_t status = 0;
    try {
        status = SerializePreset(preset, ids, idCount, block);
    } catch (...) {
        PostErrorAlert(kAllocationAlert);
        DisposeHandleStruct(block);
        return false;
    }
    if (status != 0 || !block) {
        PostErrorAlert(kWriteMemoryAlert);
        DisposeHandleStruct(block);
        return false;
    }
    bool written =
        WriteWholeFile(path, block->data, static_cast<size_t>(GetHandleStructSize(block)));
    DisposeHandleStruct(block);
    if (!written)
        PostErrorAlert(kWriteOpenAlert);
    return written;
}

// The new block goes into the caller's reference before anything is written, so the caller must
// dispose of it after a success, an error status or an exception alike.
int16_t CBasePresetSelector::SerializePreset(PresetParameters& preset, const SInt32* ids,
                                             UInt32 idCount, HandleStruct*& block) {
    block = NewHandleStruct(kStreamBlock);
    if (!block || !block->data)
        return memFullErr;
    StreamOutHandle<BigEndian> out(block, kStreamBlock);
    preset.Write(out, ids, idCount);
    return out.GetError();
}

std::string CBasePresetSelector::ProposedSaveName(const unsigned char* current) {
    std::string name;
    P2CString(current, name);
    // The prefix goes only from the start and only with its space: "ZKT a/b" is proposed as "a_b",
    // while "ZKTa" stays.
    if (name.compare(0, 4, "ZKT ") == 0)
        name.erase(0, 4);
    return MakeFilenameXPlatformFriendly(name);
}

CZKTPresetSelector::CZKTPresetSelector(FilterShell* shell)
    : CBasePresetSelector(shell, 1, kRootFolderName, ".zkp", ZKT_FOURCC('Z', 's', 'K', 'T')) {}

bool CZKTPresetSelector::LoadFromFile(PresetParameters* preset, bool rememberName) {
    fError = true;
    char file[1024] = {0};
    OPENFILENAMEA dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = fWindow;
    dialog.lpstrFilter = kPresetFilter;
    dialog.lpstrFile = file;
    dialog.nMaxFile = sizeof file;
    dialog.lpstrInitialDir = fFolder.c_str();
    dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    if (!GetOpenFileNameA(&dialog)) {
        // Cancelling also returns false but clears fError, which lets the caller tell it from a
        // file that failed to load.
        fError = false;
        return false;
    }
    std::string path = ChosenPath(file, fFolder);
    bool loaded = LoadFromFileDesc(path, preset);
    fError = !loaded;
    if (loaded && rememberName && fShell) {
        unsigned char name[256];
        C2PString(FileName(path), name);
        fShell->SetCurrentPresetName(0, name);
    }
    return loaded;
}

bool CZKTPresetSelector::LoadFromFileDesc(const std::string& path, PresetParameters* preset) {
    if (!preset)
        return false;
    // A file that fails to read leaves the caller's preset as it was.
    PresetParameters read(*preset);
    if (!ReadPresetFile(path, read))
        return false;
    *preset = read;
    return true;
}

bool CZKTPresetSelector::SaveToFile(const unsigned char* category, PresetParameters* preset,
                                    const SInt32* ids, UInt32 idCount, bool) {
    if (!preset)
        return false;
    unsigned char name[256] = {0};
    // The name has to be fetched before UnselectAll, because it counts only while its item is
    // selected.
    if (CBasePresetItem* current = GetItem(fCurrentPreset); current && current->IsSelected())
        PStringCopy(current->GetName(), name);
    auto item = std::make_shared<CZKTPresetItem>(*preset, name, category, fShell);
    UnselectAll();
    // DoSaveFileDialog writes nothing for an unselected item, so the new one must be selected
    // before the call.
    item->SetSelected(true);
    fItems.push_back(item);
    bool saved = DoSaveFileDialog(item.get(), ids, idCount, true);
    unsigned char text[256];
    // The names held by the item go back into the caller's preset whether or not the save
    // succeeded.
    preset->SetPresetName(item->GetPresetParameters()->GetPresetName(text));
    preset->SetFilterName(item->GetPresetParameters()->GetFilterName(text));
    if (fShell)
        preset->SetSharesLightRaysPresets(fShell->SharesLightRaysPresets());
    // The item was needed only for the dialog. The list returns to its earlier length, but its
    // other items remain unselected.
    fItems.pop_back();
    return saved;
}

void CZKTPresetSelector::AddItemFromStream(Stream& stream) {
    auto item = std::make_shared<CZKTPresetItem>(stream, fShell);
    // The item is built from the stream, so the status can be judged only afterwards; a failed
    // item is dropped here.
    if (stream.GetError() == 0)
        fItems.push_back(item);
}

// The caller owns the returned object. An index outside fFiles gives null.
FileData* CBasePresetSelector::GetFileData(SInt16 index, FileOpen::OpenType type) {
    if (index < 0 || static_cast<size_t>(index) >= fFiles.size())
        return nullptr;
    FileDescriptor file(fFiles[static_cast<size_t>(index)].c_str());
    return new FileData(file, type, ZKT_FOURCC('K', 'y', 'f', 'e'), 0);
}

void CBasePresetSelector::LoadCurrentItems() {
    EmptyCurrentItems();
    for (size_t i = 0; i < fFiles.size(); ++i) {
        std::unique_ptr<FileData> data(GetFileData(static_cast<SInt16>(i), FileOpen::kReadAccess));
        HandleStruct* content = data ? data->GetContent() : nullptr;
        if (!content) {
            // A file without content is reported and skipped, so items can run behind the files:
            // if the second of three fails, the third file's item has index 1.
            PostErrorAlert(kReadErrorAlert);
            continue;
        }
        {
            // The stream reads from content, so it must go out of scope before that handle is
            // disposed of.
            StreamInHandle<BigEndian> stream(content);
            AddItemFromStream(stream);
        }
        DisposeHandleStruct(content);
    }
}

void CBasePresetSelector::UnselectAll() {
    for (auto& item : fItems)
        item->SetSelected(false);
}

void CBasePresetSelector::SetCurrentPreset(UInt16 index) {
    // An index past the end falls back to the last item: with three items, 7 becomes 2. An empty
    // list gives 0.
    if (index >= fItems.size())
        index = fItems.empty() ? 0 : static_cast<UInt16>(fItems.size() - 1);
    fCurrentPreset = index;
}

void CBasePresetSelector::GetPresetName(UInt16 index, unsigned char* out) const {
    // A zero length byte is the empty Pascal string, the answer for a missing or unselected item.
    out[0] = 0;
    CBasePresetItem* item = GetItem(index);
    if (item && item->IsSelected())
        PStringCopy(item->GetName(), out);
}

void CBasePresetSelector::SetItemName(UInt16 index, const unsigned char* name) {
    if (CBasePresetItem* item = GetItem(index))
        item->SetName(name);
    SaveItemsToFile();
}

void CBasePresetSelector::DeletePreset(UInt16 index) {
    unsigned char name[256];
    GetPresetName(index, name);
    // Without a selected item's name the path is the folder itself, which
    // is never removed.
    if (name[0] > 0) {
        std::string file;
        P2CString(name, file);
        const std::string path = fFolder + file;
        std::error_code error;
        if (fs::is_regular_file(path, error))
            fs::remove(path, error);
    }
    if (index < fFiles.size())
        fFiles.erase(fFiles.begin() + index);
}

ZKT_END_NAMESPACE
