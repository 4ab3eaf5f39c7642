/*
 * Finds the user's preset folder, lists its matching files, and moves presets between memory and
 * files picked in a dialog. Loading goes from LoadFromFile through LoadFromFileDesc to
 * ReadPresetFile, which checks the file, decodes it into a copy and hands that over once nothing
 * has failed. Saving goes from SavePreset to SaveToFile, which wraps the preset in a selected
 * item, and on to DoSaveFileDialog, which builds the bytes in memory before it writes. The
 * constructor sets fFolder and fFiles, and the dialogs start from fFolder; LoadCurrentItems fills
 * fItems separately.
 */
#include "CBasePresetSelector.h"

#include "files/CDirectoryIterator.h"
#include "files/FileExtensions.h"
#include "params/StreamInHandle.h"
#include "params/StreamOutHandle.h"
#include "platform/AlertBox.h"
#include "platform/ProductKey.h"
#include "platform/StringUtilities.h"
#include "shell/FilterShell.h"

#include "zktport/Alerts.h"
#include "zktport/Dialogs.h"
#include "zktport/FileKinds.h"
#include "zktport/NumberSettings.h"
#include "zktport/Registry.h"
#include "zktport/Settings.h"
#include "zktport/SettingsFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

ZKT_BEGIN_NAMESPACE

const SInt16 CBasePresetSelector::kVersion = 1;

namespace fs = std::filesystem;

namespace {

// A preset file is a few kilobytes; anything far larger is no preset.
constexpr SInt32 kLargestPresetFile = 64 << 20;
constexpr size_t kHeaderNameLength = 31;
// The "Presets" value is read when its bytes, with the terminator, are
// fewer than this.
constexpr unsigned char kPresetsValueSize = 94;

// The text of a string value when it fits below size bytes with its
// terminator; otherwise the buffer stays as it was. A number or an empty
// text names no folder.
bool ReadProductValue(const char* name, char* buffer, unsigned char size) {
    HKEY key = OpenProductKey("", KEY_READ);
    if (!key)
        return false;
    DWORD type = 0;
    DWORD bytes = 0;
    // The first query passes no buffer and so yields just the type and the size. With size 94, a
    // value of 93 bytes, terminator included, still passes and one of 94 does not.
    bool ok = RegQueryValueExA(key, name, nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
              type == REG_SZ && bytes < size;
    if (ok) {
        // The vector has one zero byte more than the value, so value[0] can be read even when
        // bytes is 0; such a value then counts as empty and is refused.
        std::vector<BYTE> value(bytes + 1, 0);
        DWORD got = bytes;
        ok = RegQueryValueExA(key, name, nullptr, &type, value.data(), &got) == ERROR_SUCCESS;
        ok = ok && value[0] != 0;
        if (ok)
            std::memcpy(buffer, value.data(), bytes);
    }
    RegCloseKey(key);
    return ok;
}

std::string LowerCase(std::string s) {
    // tolower takes only unsigned char values and EOF, so a char with its high bit set has to be
    // cast first.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Text(const unsigned char* pstring) {
    std::string text;
    P2CString(pstring, text);
    return text;
}

std::string FullPath(const FileDescriptor& file) {
    std::string path;
    file.GetFullPathNameA(path);
    return path;
}

std::string SystemReason(int error) {
    return std::strerror(error);
}

// Why a file's bytes hold no preset, from the stream's status, the bytes
// its reading left and the version they begin with.
std::string WhyNoPreset(int16_t status, int64_t left, const HandleStruct* content) {
    // The first two bytes are the version, high byte first and signed: 00 03 gives 3, while 89 50,
    // the start of a PNG picture, gives -30384 and the "below 1" answer. Content of fewer than two
    // bytes has no version to judge, so the status decides.
    if (GetHandleStructSize(content) >= 2) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(content->data);
        const int version = static_cast<int16_t>((bytes[0] << 8) | bytes[1]);
        if (version > PresetParameters::kVersion)
            return "it is no preset file (it begins with version " + std::to_string(version) +
                   ", above " + std::to_string(PresetParameters::kVersion) + ")";
        // No preset was ever written below version 1: a picture or other
        // bytes, read on as far as they went.
        if (version < 1)
            return "it is no preset file (it begins with version " + std::to_string(version) +
                   ", below 1)";
    }
    // The status is looked at after the version, since foreign bytes can run out early too and
    // would then be described as a preset that was cut off.
    if (status == eofErr)
        return "the file ends before the preset does";
    if (status == 0 && left > 0)
        return WhyBytesPast(left, "its last record");
    return "it is no well-formed preset file";
}

// Does the work of both ReadPresetFile forms. Each check that fails returns with why filled, and
// preset is assigned in one place, after the last check.
bool ReadWhole(FileDescriptor& file, PresetParameters& preset, std::string& why,
               FilterShell* shell) {
    const std::string path = FullPath(file);
    // This has to come before FileData opens the file, as the open itself could already wait on a
    // pipe.
    why = WhyNoFileToRead(path);
    if (!why.empty())
        return false;
    FileData data(file, FileOpen::kReadAccess, CBasePresetSelector::kPresetFileAccessType, 0);
    if (!data.IsOpen()) {
        // access is called only to find a reason: when it is denied, errno holds the cause, and
        // when it is allowed, the failed open is reported as EIO.
        why = SystemReason(access(path.c_str(), R_OK) != 0 ? errno : EIO);
        return false;
    }
    const SInt32 size = data.Measure();
    // The limit is 64 << 20, or 67108864 bytes. It is checked before GetContent, so an oversized
    // file is turned away without being loaded.
    if (size > kLargestPresetFile) {
        why = "the file is larger than any preset (" + std::to_string(size) + " bytes)";
        return false;
    }
    if (size == 0) {
        why = "the file is empty";
        return false;
    }
    HandleStruct* content = data.GetContent();
    if (!content) {
        why = "the file cannot be read whole";
        return false;
    }
    // The working object starts as a copy of preset, so anything Read leaves unset keeps the
    // caller's value.
    PresetParameters read(preset);
    int16_t streamStatus = 0;
    int64_t left = 0;
    {
        // The inner scope ends the stream before the handle it reads from is disposed; the status
        // and the bytes left are copied out for use afterwards.
        StreamInHandle<BigEndian> stream(content);
        read.Read(stream);
        streamStatus = stream.GetError();
        left = stream.BytesLeft();
    }
    // A preset ends where its last record does (its writer cuts the block
    // to the bytes written): bytes after it are as damaged as a cut.
    const bool damaged = streamStatus != 0 || left > 0;
    // WhyNoPreset looks at the bytes, so it runs before the handle is disposed. The disposal in
    // turn precedes the return, so damaged content is freed too.
    if (damaged)
        why = WhyNoPreset(streamStatus, left, content);
    DisposeHandleStruct(content);
    if (damaged)
        return false;
    // The shell's answer is both the test and the message: an empty text means accepted. It is
    // asked about the decoded copy, while the caller's preset is still unchanged.
    if (shell && !(why = shell->WhyPresetBlocksRefused(read)).empty())
        return false;
    preset = read;
    why.clear();
    return true;
}

} // namespace

std::string WhyBytesPast(int64_t count, const std::string& what) {
    return "it holds " + std::to_string(count) + (count == 1 ? " byte" : " bytes") + " past " +
           what + ": it is damaged (a copy that changed its line ends does this)";
}

std::string WhyNoFileToWrite(const std::string& path) {
    std::error_code error;
    if (fs::is_directory(path, error))
        return SystemReason(EISDIR);
    const fs::path parent = fs::path(path).parent_path();
    // This call sets error afresh, so a failed is_directory query above does not count here. For
    // /a/b/x.zkp the folder tested is /a/b.
    const fs::file_status folder = fs::status(parent, error);
    if (error)
        return error.message();
    if (!fs::is_directory(folder))
        return SystemReason(ENOTDIR);
    std::string target, why;
    // The resolved target is dropped; only the verdict and its reason are used here.
    return ZktSettingsTarget(path, target, why) ? std::string() : why;
}

bool WriteChosenFile(const std::string& path, const void* data, size_t size, SInt16 alertID) {
    // The old file stays whole until the new one is complete.
    if (zkt_write_chosen_file(path.c_str(), data, size))
        return true;
    // errno is copied at once, because the calls below may overwrite it.
    const int error = errno;
    if (error == EEXIST)
        return false;
    // The writer's words say more than errno (a read-only or linked file).
    char failed[4096];
    char reason[1024];
    // The recorded failure is used only when it names this very path. A record about another file
    // would give a wrong reason, so the errno text is shown instead.
    const bool told =
        zkt_take_settings_failure(failed, sizeof failed, reason, sizeof reason) && path == failed;
    PostDetailedErrorAlert(alertID,
                           path + ": " + (told ? std::string(reason) : SystemReason(error)));
    return false;
}

std::string WhyNoFileToRead(const std::string& path) {
    std::error_code error;
    // status follows symbolic links, so a link that leads to a regular file is accepted.
    const fs::file_status status = fs::status(path, error);
    if (error)
        return error.message();
    // Only a file's bytes are read: a device or a pipe never ends, or
    // waits for a writer.
    if (fs::is_directory(status))
        return SystemReason(EISDIR);
    if (!fs::is_regular_file(status)) {
        const char* kind = zkt_path_kind(path.c_str());
        return std::string("it is ") + (kind ? kind : "no file") + ", not a regular file";
    }
    return std::string();
}

bool ReadPresetFile(FileDescriptor& file, PresetParameters& preset, std::string* why,
                    FilterShell* shell) {
    std::string reason;
    const bool read = ReadWhole(file, preset, reason, shell);
    // On success this writes an empty text, so an earlier message of the caller's does not linger.
    if (why)
        *why = reason;
    return read;
}

bool ReadPresetFile(const std::string& path, PresetParameters& preset, std::string* why,
                    FilterShell* shell) {
    FileDescriptor file(path.c_str());
    return ReadPresetFile(file, preset, why, shell);
}

bool CBasePresetSelector::GetPresetPathFromRegistry(char* buffer, unsigned char size) {
    return ReadProductValue("Presets", buffer, size);
}

bool CBasePresetSelector::GetDocumentationPathFromRegistry(char* buffer, unsigned char size) {
    return ReadProductValue("Documentation", buffer, size);
}

// Points out at the folder and makes it when it is missing. False with an invalid out means the
// path was too long and has its own alert; false with a valid out means the folder could not be
// made. The constructor tells the two apart with IsValid.
bool CBasePresetSelector::LocatePresetFolder(FileDescriptor& out, std::string path) {
    // Cut to what a descriptor holds, the path would name an ancestor or a
    // folder of a cut name: none is made or used, and the user is told once.
    if (path.size() > FileDescriptor::kMaxPathLength) {
        out = FileDescriptor();
        // The key contains the path, so a different folder that is also too long still gets its
        // own alert.
        if (zkt_first_telling(("long preset folder " + path).c_str()))
            PostStringAlert(("The preset folder " + path + " is " + std::to_string(path.size()) +
                             " bytes long, and a path holds at most " +
                             std::to_string(FileDescriptor::kMaxPathLength) +
                             ": no preset is saved or loaded there. Let the data folder "
                             "(ZKT_HOME, or XDG_DATA_HOME where ZKT_HOME is unset) have a "
                             "shorter path.")
                                .c_str());
        return false;
    }
    out.SetFullPathName(path);
    if (!out.Exists())
        return out.CreateFolder();
    return true;
}

bool CBasePresetSelector::LocatePresetFolder(std::string& out, const std::string& path) {
    FileDescriptor folder;
    const bool located = LocatePresetFolder(folder, path);
    // out is set whether or not the folder was located, so callers must test the result before
    // they rely on the path.
    folder.GetFullPathNameA(out);
    return located;
}

// The result is either empty or ends with '/', so callers append a folder name directly. The
// "Presets" value goes first; the data folder serves when that value cannot be read or its folder
// is refused.
std::string CBasePresetSelector::BaseFolder() {
    // Presets are the user's: the data folder, never the install tree of
    // the running host application.
    const std::string data = ZktDataFolder();
    // The host's default is the data folder itself.
    const std::string instead = ProductValueAnswered("Presets")
                                    ? std::string("no preset is saved or loaded there")
                                    : "presets are kept in the data folder " + data;
    char buffer[256] = {0};
    // The buffer has 256 zeroed bytes but the limit passed is 94, so the longest path accepted
    // together with its terminator has 92 characters.
    if (GetPresetPathFromRegistry(buffer, kPresetsValueSize)) {
        // A folder that is missing is made; a file or a device in its place
        // is no folder.
        if (!TellNoProductFolder("Presets", buffer, instead, true))
            return std::string(buffer) + "/";
    } else {
        TellUnreadProductValue("Presets", kPresetsValueSize, instead);
    }
    if (data.empty())
        return std::string();
    return data + "/";
}

bool CBasePresetSelector::FindPresetFolder(FileDescriptor& out, const char* subfolder) {
    // The root name brings its own slash: with the base /data/ and the subfolder "ZKT Gradient"
    // the path is /data/ZKT Presets 3.0 AE/ZKT Gradient/.
    return LocatePresetFolder(out,
                              BaseFolder() + kRootFolderName + (subfolder ? subfolder : "") + "/");
}

// The path is the base, folderName, the shell's subfolder and a slash, so folderName must end with
// '/' itself when a subfolder follows. If the folder cannot be located, construction still
// completes, with fFiles empty.
CBasePresetSelector::CBasePresetSelector(FilterShell* shell, SInt16, const char* folderName,
                                         const char* extension, UInt32 fileType)
    : fFileType(fileType), fShell(shell) {
    // fExtension has 16 bytes and a Pascal string spends one on its length, which leaves 15
    // characters.
    const std::string ext = extension ? std::string(extension).substr(0, 15) : std::string();
    C2PString(ext, fExtension);
    const char* subfolder = shell ? shell->GetPresetSubdirName() : "";
    const std::string path =
        BaseFolder() + (folderName ? folderName : "") + (subfolder ? subfolder : "") + "/";
    if (!LocatePresetFolder(fFolder, path)) {
        // One too long to hold was told, and leaves no folder to use.
        if (fFolder.IsValid())
            PostDetailedErrorAlert(kReadErrorAlert,
                                   path + ": the folder is missing and cannot be made");
        return;
    }
    // Files of the folder itself whose extension matches, without regard to case.
    CDirectoryIterator files(fFolder, CDirectoryIterator::kMatchingFiles, ext.c_str(), fFileType, 0,
                             0);
    FileDescriptor file;
    while (files.Next(file))
        fFiles.push_back(file);
}

bool CBasePresetSelector::SavePreset(PresetParameters* preset, const SInt32* ids, UInt32 idCount) {
    if (!preset)
        return false;
    unsigned char category[256];
    preset->GetFilterName(category);
    // The category is the preset's own filter name. SaveToFile is pure virtual in this class, so
    // the derived selector decides how the preset is wrapped and saved.
    return SaveToFile(category, preset, ids, idCount, true);
}

bool CBasePresetSelector::PresetQuerySaveName(HWND owner, const unsigned char* name, FSSpec& file,
                                              SInt16 filterStringID, DlgFileType kind,
                                              UInt32 filterIndex) {
    FileDescriptor chosen(fFolder);
    if (!chosen.QuerySaveName(owner, 0, name, filterStringID, kind, filterIndex))
        return false;
    // file is written only after a confirmed dialog; on a cancel it keeps what it held.
    chosen.GetFSSpec(file);
    return true;
}

bool CBasePresetSelector::IsPresetFile(const FileDescriptor& file) {
    unsigned char extension[256];
    file.GetExtension(extension);
    return LowerCase(Text(extension)).find(".zkp") != std::string::npos;
}

bool CBasePresetSelector::IsValidName(const unsigned char* name) {
    // A null name is refused, and case does not matter: "Glow.ZKP" passes.
    return name && LowerCase(Text(name)).find(".zkp") != std::string::npos;
}

void CBasePresetSelector::FileName(const FileDescriptor& file, unsigned char* out) {
    const std::string path = FullPath(file);
    // For a path without '/', find_last_of gives npos, and npos + 1 wraps to 0, so the whole text
    // becomes the name.
    C2PString(path.substr(path.find_last_of('/') + 1), out);
}

void CBasePresetSelector::ProposedSaveName(const unsigned char* current, unsigned char* out) {
    out[0] = 0;
    if (!current)
        return;
    PStringCopy(current, out);
    // "ZKT Glow" has length 8: four bytes move from offset 5 to offset 1 and the length becomes 4,
    // leaving "Glow". With longer names the two ranges overlap, hence memmove.
    if (out[0] >= 4 && std::memcmp(out + 1, "ZKT ", 4) == 0) {
        std::memmove(out + 1, out + 5, out[0] - 4u);
        out[0] = static_cast<unsigned char>(out[0] - 4);
    }
    FileDescriptor::MakeFilenameXPlatformFriendly(out, '_');
}

// Works in stages that can each end in false: the dialog, the check of the path, the bytes in
// memory, the write. A cancelled dialog and a failure return the same value, so the caller cannot
// tell them apart by it.
bool CBasePresetSelector::DoSaveFileDialog(CBasePresetItem* item, const SInt32* ids, UInt32 idCount,
                                           bool) {
    auto* presetItem = dynamic_cast<CZKTPresetItem*>(item);
    // Without a folder a name would be taken from the working folder.
    if (!presetItem || !fFolder.IsValid())
        return false;

    unsigned char current[256] = {0};
    if (fShell)
        fShell->GetPresetName(0, current);
    unsigned char name[256];
    ProposedSaveName(current, name);
    unsigned char proposed[256];
    FileDescriptor((FullPath(fFolder) + Text(name)).c_str()).GetFullPathNameA(proposed);

    // A disabled window is not used as the owner; the dialog then gets none.
    HWND owner = fWindow && IsWindowEnabled(fWindow) ? fWindow : nullptr;
    FileDescriptor file(fFolder);
    if (!file.QuerySaveName(owner, 0, proposed, kPresetFilterStringID, kPresetFileType, 0))
        return false;

    const std::string path = FullPath(file);
    // Checked before the preset is serialized, so a choice that cannot be written is reported
    // without building the block.
    const std::string unwritable = WhyNoFileToWrite(path);
    if (!unwritable.empty()) {
        PostDetailedErrorAlert(kWriteOpenAlert, path + ": " + unwritable);
        return false;
    }
    if (!item->IsSelected())
        return false;
    // The preset is made in memory first, so a failure leaves the old file.
    HandleStruct* block = nullptr;
    int16_t status = 0;
    try {
        // block is passed by reference and set before Write runs, so the handler below can free it
        // even when Write throws.
        status = SerializePreset(*presetItem->GetPresetParameters(), ids, idCount, block);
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
    const bool written = WriteChosenFile(
        path, block->data, static_cast<size_t>(GetHandleStructSize(block)), kWriteOpenAlert);
    // Freed before the result is tested, so both outcomes release the block.
    DisposeHandleStruct(block);
    if (!written)
        return false;
    // Only a preset that was written names the row.
    unsigned char chosen[256];
    FileName(file, chosen);
    if (fShell) {
        fShell->SetCurrentPresetName(0, chosen);
        PF_ParamDef** params = fShell->GetParams();
        if (!xIsRunningVKF && params && params[0] && params[1]) {
            // The length is limited twice: Utf8CutLength gets the limit of 31 bytes, and the
            // result is held to one less than the field's size, so the memset below leaves a
            // terminating zero.
            const size_t shown = std::min(Utf8CutLength(chosen + 1, chosen[0], kHeaderNameLength),
                                          sizeof params[1]->name - 1);
            std::memset(params[1]->name, 0, sizeof params[1]->name);
            std::memcpy(params[1]->name, chosen + 1, shown);
        }
    }
    return true;
}

// The caller owns block whatever the result, since a failed write leaves it allocated. A block
// that cannot be made gives memFullErr, which the caller handles like a stream error.
int16_t CBasePresetSelector::SerializePreset(PresetParameters& preset, const SInt32* ids,
                                             UInt32 idCount, HandleStruct*& block) {
    block = NewHandleStruct(kStreamBlock);
    if (!block || !block->data)
        return memFullErr;
    StreamOutHandle<BigEndian> out(block, kStreamBlock);
    preset.Write(out, ids, idCount);
    return out.GetError();
}

CZKTPresetSelector::CZKTPresetSelector(FilterShell* shell)
    : CBasePresetSelector(shell, 1, kRootFolderName, ".zkp", ZKT_FOURCC('Z', 's', 'K', 'T')) {}

bool CZKTPresetSelector::LoadFromFile(PresetParameters* preset, bool rememberName) {
    // fError starts as true and is cleared for a cancelled dialog. After a false return,
    // GetError() therefore tells a file that failed to load (true) from a cancel (false).
    fError = true;
    fErrorDetail.clear();
    fChosenPath.clear();
    FileDescriptor file(fFolder);
    if (!fFolder.IsValid() ||
        !file.QueryOpenName(fWindow, FileExtensions::AEPresets, kPresetFileType)) {
        fError = false;
        return false;
    }
    fChosenPath = FullPath(file);
    const bool loaded = LoadFromFileDesc(file, preset);
    fError = !loaded;
    if (loaded && rememberName && fShell) {
        unsigned char name[256];
        FileName(file, name);
        fShell->SetCurrentPresetName(0, name);
    }
    return loaded;
}

bool CZKTPresetSelector::LoadFromFileDesc(FileDescriptor& file, PresetParameters* preset) {
    // This text survives only when preset is null; otherwise ReadPresetFile replaces it.
    std::string why = "no preset to read into";
    const bool loaded = preset && ReadPresetFile(file, *preset, &why, fShell);
    fErrorDetail = loaded ? std::string() : FullPath(file) + ": " + why;
    return loaded;
}

bool CZKTPresetSelector::SaveToFile(const unsigned char* category, PresetParameters* preset,
                                    const SInt32* ids, UInt32 idCount, bool) {
    if (!preset)
        return false;
    unsigned char name[256] = {0};
    // The name is taken before UnselectAll runs, because that call would clear the selection
    // tested here.
    if (CBasePresetItem* current = GetItem(fCurrentPreset); current && current->IsSelected())
        PStringCopy(current->GetName(), name);
    auto item = std::make_shared<CZKTPresetItem>(*preset, name, category, fShell);
    // DoSaveFileDialog refuses an item that is not selected. UnselectAll reaches only what is in
    // fItems, so this item, added afterwards, stays selected.
    item->SetSelected(true);
    UnselectAll();
    // The item is listed only while the dialog runs; the pop_back below takes it out again, and
    // the local pointer keeps it alive until the return.
    fItems.push_back(item);
    const bool saved = DoSaveFileDialog(item.get(), ids, idCount, true);
    unsigned char text[256];
    // The names go back to the caller's preset whether or not the file was saved.
    preset->SetPresetName(item->GetPresetParameters()->GetPresetName(text));
    preset->SetFilterName(item->GetPresetParameters()->GetFilterName(text));
    if (fShell)
        preset->SetSharesLightRaysPresets(fShell->SharesLightRaysPresets());
    fItems.pop_back();
    return saved;
}

void CZKTPresetSelector::AddItemFromStream(Stream& stream) {
    // The constructor reads the record, so the stream's error is known only afterwards; an item
    // from a failed read is dropped with its pointer.
    auto item = std::make_shared<CZKTPresetItem>(stream, fShell);
    if (stream.GetError() == 0)
        fItems.push_back(item);
}

FileData* CBasePresetSelector::GetFileData(SInt16 index, FileOpen::OpenType type) {
    if (index < 0 || static_cast<size_t>(index) >= fFiles.size())
        return nullptr;
    return new FileData(fFiles[static_cast<size_t>(index)], type, kPresetFileAccessType, 0);
}

void CBasePresetSelector::LoadCurrentItems() {
    EmptyCurrentItems();
    for (size_t i = 0; i < fFiles.size(); ++i) {
        std::unique_ptr<FileData> data(GetFileData(static_cast<SInt16>(i), FileOpen::kReadAccess));
        // A file that is not listed or is over the size limit leaves content null, which posts an
        // alert and moves on. Skipped files add no item, so positions can differ: if the second of
        // three files fails, the third becomes item 1.
        HandleStruct* content =
            data && data->Measure() <= kLargestPresetFile ? data->GetContent() : nullptr;
        if (!content) {
            PostErrorAlert(kReadErrorAlert);
            continue;
        }
        {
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
    // An index past the end is drawn back to the last item: with three items, 7 becomes 2. With no
    // items it becomes 0.
    if (index >= fItems.size())
        index = fItems.empty() ? 0 : static_cast<UInt16>(fItems.size() - 1);
    fCurrentPreset = index;
}

void CBasePresetSelector::GetPresetName(UInt16 index, unsigned char* out) const {
    // out is a valid empty string from the start, and stays so when the item is absent or
    // unselected; DeletePreset relies on this to remove no file.
    out[0] = 0;
    CBasePresetItem* item = GetItem(index);
    if (item && item->IsSelected())
        PStringCopy(item->GetName(), out);
}

void CBasePresetSelector::SetItemName(UInt16 index, const unsigned char* name) {
    if (CBasePresetItem* item = GetItem(index))
        item->SetName(name);
    // Called even when index names no item; in the base class it does nothing.
    SaveItemsToFile();
}

void CBasePresetSelector::DeletePreset(UInt16 index) {
    unsigned char name[256];
    GetPresetName(index, name);
    const std::string file = Text(name);
    // Without a selected item's name the path is the folder itself, which
    // is never removed; a name never reaches out of the folder.
    if (!file.empty() && file.find('/') == std::string::npos && file != "..") {
        const FileDescriptor path((FullPath(fFolder) + file).c_str());
        std::error_code error;
        // The overload with an error code does not throw, so a file that cannot be removed does
        // not stop the list update below.
        if (path.Exists() && !fs::is_directory(FullPath(path), error))
            fs::remove(FullPath(path), error);
    }
    if (index < fFiles.size())
        fFiles.erase(fFiles.begin() + index);
}

ZKT_END_NAMESPACE
