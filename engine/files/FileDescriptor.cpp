/*
 * Keeps a full path in a handle block as one length byte followed by the text, with a null block
 * for no path. Readers go through Text, and setters build a new block through SetPathText, so
 * cutting to the length limit happens in one place. Name, folder and extension are not stored but
 * split from the path when asked for and joined again when changed. On top of that stand the file
 * system queries, the dialogs, which are handed the path block itself, and the lookup of the
 * standard folders in the registry.
 */
#include "FileDescriptor.h"

#include "FileData.h"
#include "FileDialogRequest.h"
#include "FileExtensions.h"
#include "platform/FileSearchDlg.h"
#include "platform/LArray.h"
#include "platform/ProductKey.h"
#include "platform/QuickTimeGlue.h"
#include "platform/ResourceImp.h"
#include "platform/StringUtilities.h"

#include "zktport/Alerts.h"
#include "zktport/FileKinds.h"
#include "zktport/Files.h"
#include "zktport/NumberSettings.h"
#include "zktport/Registry.h"
#include "zktport/Settings.h"
#include "zktport/Shell.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

// The length is stored in a single byte and many buffers here are 256 bytes, so this limit may not
// exceed 255.
const size_t kMaxPath = FileDescriptor::kMaxPathLength;
// Counts the final zero: joined text has at most 1023 bytes.
const size_t kMakePathSize = 1024;

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// At most limit bytes of text, cut where no UTF-8 sequence splits.
std::string Cut(const std::string& text, size_t limit = kMaxPath) {
    const size_t n =
        Utf8CutLength(reinterpret_cast<const unsigned char*>(text.data()), text.size(), limit);
    return text.substr(0, n);
}

std::string PText(const unsigned char* p) {
    return p ? std::string(reinterpret_cast<const char*>(p + 1), p[0]) : std::string();
}

// The caller's buffer needs room for the length byte and kMaxPath bytes of text. No final zero is
// written.
void StoreP(const std::string& text, unsigned char* out) {
    const std::string cut = Cut(text);
    out[0] = static_cast<unsigned char>(cut.size());
    std::memcpy(out + 1, cut.data(), cut.size());
}

struct PathParts {
    std::string drive;
    std::string folder;
    std::string name;
    std::string extension;
};

// The folder keeps its separators and the extension its dot, so the parts put together give the
// path again unless one was cut. "C:/a/b.tar.gz" gives "C:", "/a/", "b.tar" and ".gz"; "/a/.zkp"
// gives an empty name and the extension ".zkp".
PathParts Split(const std::string& path) {
    PathParts parts;
    size_t at = 0;
    if (path.size() >= 2 && path[1] == ':' && !IsSeparator(path[0])) {
        parts.drive = path.substr(0, 2);
        at = 2;
    }
    size_t last = std::string::npos;
    for (size_t i = at; i < path.size(); ++i)
        if (IsSeparator(path[i]))
            last = i;
    if (last != std::string::npos) {
        parts.folder = path.substr(at, last + 1 - at);
        at = last + 1;
    }
    // The dot is looked for only after the last separator, so "/a.b/c" has no extension.
    const std::string rest = path.substr(at);
    const size_t dot = rest.find_last_of('.');
    if (dot == std::string::npos) {
        parts.name = rest;
    } else {
        parts.name = rest.substr(0, dot);
        parts.extension = rest.substr(dot);
    }
    parts.drive = Cut(parts.drive);
    parts.folder = Cut(parts.folder);
    parts.name = Cut(parts.name);
    parts.extension = Cut(parts.extension);
    return parts;
}

// Null or empty parts add nothing, and a missing colon, slash or dot is supplied: "C", "/a", "b"
// and "zkp" give "C:/a/b.zkp". Parts that come from Split already carry theirs and are joined as
// they are.
std::string MakePathText(const char* drive, const char* folder, const char* name,
                         const char* extension) {
    std::string out;
    if (drive && *drive) {
        out += drive;
        if (out.back() != ':')
            out += ':';
    }
    if (folder && *folder) {
        out += folder;
        if (!IsSeparator(out.back()))
            out += '/';
    }
    if (name && *name)
        out += name;
    if (extension && *extension) {
        if (extension[0] != '.')
            out += '.';
        out += extension;
    }
    // Every append is bounded by the room left, which comes to one cut.
    return Cut(out, kMakePathSize - 1);
}

// Drive and folder with the closing separator; empty for a bare file name.
std::string PathOf(const PathParts& parts) {
    return Cut(MakePathText(parts.drive.c_str(), parts.folder.c_str(), nullptr, nullptr));
}

// The default value of a key below HKEY_CLASSES_ROOT when it is a REG_SZ;
// empty otherwise.
std::string ReadDefaultString(const std::string& key) {
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return std::string();
    std::string text;
    DWORD type = REG_NONE;
    DWORD size = 0;
    // The first query asks only for type and size. Other types, expandable strings included, leave
    // the text empty.
    if (RegQueryValueExA(handle, nullptr, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        type == REG_SZ) {
        // Registry text need not end in a zero, so the buffer has one zeroed byte more than the
        // value.
        std::vector<char> buffer(static_cast<size_t>(size) + 1, 0);
        DWORD got = size;
        if (RegQueryValueExA(handle, nullptr, nullptr, nullptr,
                             reinterpret_cast<BYTE*>(buffer.data()), &got) == ERROR_SUCCESS)
            text = buffer.data();
    }
    RegCloseKey(handle);
    return text;
}

bool IsInvalidMac(unsigned char c) {
    return c == ':' || c == 0;
}

bool IsInvalidWin(unsigned char c) {
    return c == 0 || std::strchr("*?<>/\\\"", c) != nullptr;
}

// Works in place on a length-prefixed name, whose length stays the same. The replacement is not
// itself checked, so a caller must pass a character that the test accepts.
bool Repair(unsigned char* name, char replacement, bool (*invalid)(unsigned char)) {
    if (!name)
        return false;
    bool replaced = false;
    // The index is wider than a byte on purpose: a byte counter could never exceed a length of 255
    // and the loop would not end.
    for (size_t i = 1; i <= name[0]; ++i) {
        if (invalid(name[i])) {
            name[i] = static_cast<unsigned char>(replacement);
            replaced = true;
        }
    }
    return replaced;
}

} // namespace

// The names are relative to HKEY_CLASSES_ROOT. Being local statics they are made at first use, so
// code that runs while other globals are initialised can call these functions.
const std::string& FileDescriptor::SettingsKeyName() {
    static const std::string name = "Vornak.ZKT\\DefaultSettingsPath";
    return name;
}

const std::string& FileDescriptor::MediaKeyName() {
    static const std::string name = "Vornak.ZKT\\DefaultMediaPath";
    return name;
}

const std::string& FileDescriptor::LibraryKeyName() {
    static const std::string name = "Vornak.ZKT\\DefaultLibraryPath";
    return name;
}

FileDescriptor::FileDescriptor() : fPath(nullptr), fSaveSettings(false) {}

FileDescriptor::FileDescriptor(const char* fullPath) : FileDescriptor() {
    SetFullPathName(fullPath);
}

// The pointer type picks the format: unsigned char means a length byte and text, plain char means
// text ending in a zero. A cast between them would take the first character for a length or the
// reverse.
FileDescriptor::FileDescriptor(const unsigned char* fullPath) : FileDescriptor() {
    if (fullPath)
        SetPathText(reinterpret_cast<const char*>(fullPath + 1), fullPath[0]);
}

FileDescriptor::FileDescriptor(const char* drive, const char* folder, const char* name,
                               const char* extension)
    : FileDescriptor() {
    SetFullPathName(MakePathText(drive, folder, name, extension));
}

// The name field carries the full path, as GetFSSpec writes it; volume and parent are ignored.
FileDescriptor::FileDescriptor(const FSSpec& file) : FileDescriptor() {
    SetPathText(reinterpret_cast<const char*>(file.name + 1), file.name[0]);
}

// Each descriptor owns its block, so the bytes are copied. If no block can be had the copy is left
// without a path. The fSaveSettings flag is not carried over and starts false.
FileDescriptor::FileDescriptor(const FileDescriptor& other) : FileDescriptor() {
    if (other.fPath) {
        const SInt32 size = GetHandleStructSize(other.fPath);
        fPath = NewHandleStruct(size);
        if (fPath && fPath->data && size > 0) {
            std::memcpy(fPath->data, other.fPath->data, static_cast<size_t>(size));
        } else {
            DisposeHandleStruct(fPath);
            fPath = nullptr;
        }
    }
}

FileDescriptor& FileDescriptor::operator=(const FileDescriptor& other) {
    if (this != &other) {
        // The copy is made before the old block goes; its block is then taken over and its pointer
        // cleared, or its destructor would free the block now in use here.
        FileDescriptor copy(other);
        Release();
        fPath = copy.fPath;
        copy.fPath = nullptr;
    }
    return *this;
}

FileDescriptor::~FileDescriptor() {
    Release();
}

void FileDescriptor::Release() {
    DisposeHandleStruct(fPath);
    fPath = nullptr;
}

// The block has no final zero: "a/b" takes 4 bytes, the first holding 3. Null when memory cannot
// be had; otherwise the caller owns it.
HandleStruct* FileDescriptor::NewPathBlock(const std::string& text) {
    const std::string cut = Cut(text);
    HandleStruct* block = NewHandleStruct(static_cast<SInt32>(cut.size() + 1));
    if (!block || !block->data) {
        DisposeHandleStruct(block);
        return nullptr;
    }
    block->data[0] = static_cast<char>(static_cast<unsigned char>(cut.size()));
    std::memcpy(block->data + 1, cut.data(), cut.size());
    return block;
}

std::string FileDescriptor::PathBlockText(const HandleStruct* block) {
    const SInt32 size = GetHandleStructSize(block);
    if (!block || !block->data || size < 1)
        return std::string();
    // The length byte is not relied on beyond the block: a 5-byte block that claims 10 characters
    // yields 4.
    const size_t length = std::min(static_cast<size_t>(static_cast<unsigned char>(block->data[0])),
                                   static_cast<size_t>(size) - 1);
    return std::string(block->data + 1, length);
}

void FileDescriptor::SetPathText(const char* text, size_t length) {
    // The new block is built before the old one is released, so text may point into the current
    // path. If the allocation fails the descriptor ends up without a path.
    HandleStruct* block = NewPathBlock(std::string(text, length));
    Release();
    fPath = block;
}

std::string FileDescriptor::Text() const {
    return PathBlockText(fPath);
}

// Null removes the path block, whereas an empty string stores a block of length 0.
void FileDescriptor::SetFullPathName(const char* path) {
    if (!path) {
        Release();
        return;
    }
    SetPathText(path, std::strlen(path));
}

void FileDescriptor::SetFullPathName(const std::string& path) {
    SetFullPathName(path.c_str());
}

void FileDescriptor::GetFullPathNameA(unsigned char* out) const {
    StoreP(Text(), out);
}

void FileDescriptor::GetFullPathNameA(std::string& out) const {
    out = Text();
}

// The whole path goes into the name field, which a descriptor made from the FSSpec reads back.
// Zeroing the field first leaves no old bytes behind the text.
void FileDescriptor::GetFSSpec(FSSpec& out) const {
    out.vRefNum = 0;
    out.parID = 0;
    std::memset(out.name, 0, sizeof out.name);
    StoreP(Text(), out.name);
}

void FileDescriptor::GetName(unsigned char* out) const {
    const PathParts parts = Split(Text());
    StoreP(parts.name + parts.extension, out);
}

void FileDescriptor::GetPath(unsigned char* out) const {
    StoreP(PathOf(Split(Text())), out);
}

void FileDescriptor::GetExtension(unsigned char* out) const {
    StoreP(Split(Text()).extension, out);
}

// The old extension stays, so the name is to be given without one: "b" turns "/x/a.zkp" into
// "/x/b.zkp", while "b.zkp" would give "/x/b.zkp.zkp".
void FileDescriptor::SetName(const unsigned char* name) {
    const PathParts parts = Split(Text());
    const std::string newName = PText(name);
    SetFullPathName(MakePathText(parts.drive.c_str(), parts.folder.c_str(), newName.c_str(),
                                 parts.extension.c_str()));
}

void FileDescriptor::GetDriveFromPath(const unsigned char* path, unsigned char* out) {
    StoreP(Split(PText(path)).drive, out);
}

void FileDescriptor::GetPathFromFullPath(const unsigned char* path, unsigned char* out) {
    StoreP(PathOf(Split(PText(path))), out);
}

void FileDescriptor::GetExtFromFullPath(const unsigned char* path, unsigned char* out) {
    StoreP(Split(PText(path)).extension, out);
}

void FileDescriptor::GetNameFromFullPath(const unsigned char* path, unsigned char* out) {
    const PathParts parts = Split(PText(path));
    StoreP(parts.name + parts.extension, out);
}

// The text can reach 1023 bytes and a final zero, so out must have room for 1024.
void FileDescriptor::MakePath(char* out, const char* drive, const char* folder, const char* name,
                              const char* extension) {
    const std::string text = MakePathText(drive, folder, name, extension);
    std::memcpy(out, text.c_str(), text.size() + 1);
}

bool FileDescriptor::IsValidMacFilenameChar(char c) {
    return !IsInvalidMac(static_cast<unsigned char>(c));
}

bool FileDescriptor::IsValidWinFilenameChar(char c) {
    return !IsInvalidWin(static_cast<unsigned char>(c));
}

bool FileDescriptor::IsValidXPlatformFilenameChar(char c) {
    return IsValidMacFilenameChar(c) && IsValidWinFilenameChar(c);
}

bool FileDescriptor::IsValidNativeOSFilenameChar(char c) {
    return IsValidWinFilenameChar(c);
}

bool FileDescriptor::MakeFilenameMacFriendly(unsigned char* name, char replacement) {
    return Repair(name, replacement, IsInvalidMac);
}

bool FileDescriptor::MakeFilenameWinFriendly(unsigned char* name, char replacement) {
    return Repair(name, replacement, IsInvalidWin);
}

bool FileDescriptor::MakeFilenameXPlatformFriendly(unsigned char* name, char replacement) {
    // Both repairs are run before their results are combined; calling the second inside the ||
    // would skip it whenever the first had replaced something.
    const bool mac = MakeFilenameMacFriendly(name, replacement);
    const bool win = MakeFilenameWinFriendly(name, replacement);
    return mac || win;
}

bool FileDescriptor::MakeFilenameNativeOSFriendly(unsigned char* name, char replacement) {
    return MakeFilenameWinFriendly(name, replacement);
}

// A folder counts as existing as well as a file, which CreateFolder relies on. The argument has no
// effect.
bool FileDescriptor::Exists(bool) const {
    if (!IsValid())
        return false;
    return GetFileAttributesA(Text().c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The result is 1 for a read-only file and also for one whose attributes cannot be had; 0 means
// writable or no path.
UInt32 FileDescriptor::GetAttributes() const {
    if (!IsValid())
        return 0;
    const DWORD attributes = GetFileAttributesA(Text().c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return 1;
    return attributes & FILE_ATTRIBUTE_READONLY;
}

OSErr FileDescriptor::SetAttributes(UInt32 attributes) {
    if (!IsValid())
        return fnfErr;
    const std::string path = Text();
    DWORD current = GetFileAttributesA(path.c_str());
    if (current == INVALID_FILE_ATTRIBUTES)
        return fnfErr;
    // Only bit 0 of the argument is applied, to the read-only attribute. The current attributes
    // are read first so that others, such as hidden, survive.
    if (attributes & 1)
        current |= FILE_ATTRIBUTE_READONLY;
    else
        current &= ~DWORD(FILE_ATTRIBUTE_READONLY);
    // The normal attribute may only stand alone.
    if (attributes != 0)
        current &= ~DWORD(FILE_ATTRIBUTE_NORMAL);
    return SetFileAttributesA(path.c_str(), current) ? 0 : fnfErr;
}

UInt32 FileDescriptor::GetModDate() const {
    if (!IsValid())
        return 0xFFFFFFFFu;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(Text().c_str(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return 0xFFFFFFFFu;
    FindClose(search);
    return data.ftLastAccessTime.dwLowDateTime;
}

namespace {

// A folder that is a link to a folder that is not there (a synced folder
// offline), or to a file, cannot be made, nor anything below it: it is
// named with its target once a process, however many walks meet it, and
// true.
bool TellDanglingLink(const std::string& prefix) {
    namespace fs = std::filesystem;
    // The prefix ends in a slash, with which the system would follow the link; without it the link
    // itself is examined. The caller must pass a prefix that has this slash.
    const fs::path link = prefix.substr(0, prefix.size() - 1);
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(link, ec)))
        return false;
    fs::path target = fs::read_symlink(link, ec);
    if (ec)
        return false;
    // A relative target counts from the folder holding the link: "/a/b" leading to "../c" is named
    // as "/c".
    if (target.is_relative())
        target = (link.parent_path() / target).lexically_normal();
    // What the link leads to, when it leads to something: a file, a FIFO.
    std::string is = "is missing";
    struct stat there;
    // Unlike the check above, stat follows the link. A folder at its end is no obstacle, and
    // success with anything else changes the wording from missing to the kind found.
    if (stat(link.c_str(), &there) == 0) {
        if (S_ISDIR(there.st_mode))
            return false;
        const char* kind = zkt_file_kind(there.st_mode);
        is = std::string("is ") + (kind ? kind : "a file") + ", not a folder";
    }
    // The link's path is part of the key, so each link is told separately. The result is true even
    // when nothing is shown, since the caller must stop either way.
    if (zkt_first_telling(("dangling link " + link.string()).c_str()))
        zkt_alert("Failed to Create Directory",
                  (link.string() + " is a link to " + target.string() + ", which " + is).c_str(),
                  kZktAlertIconWarning);
    return true;
}

} // namespace

// Makes the missing folders from the top down, as a folder can only be made in one that exists.
// The result is false when the path existed beforehand, so it means newly made, not merely
// present.
bool FileDescriptor::CreateFolder() const {
    if (!IsValid() || Exists())
        return false;
    const std::string path = Text();
    std::vector<std::string> components;
    size_t start = 0;
    // The condition includes the end of the text so that the last component is taken. "/a//b/"
    // splits into "", "a", "", "b" and ""; the later empty ones are passed over, leaving the
    // prefixes "/", "/a/" and "/a/b/".
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        components.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    // The first component is the root (empty) of an absolute path, or the
    // first folder of a relative one, which is made like every other.
    std::string prefix;
    for (size_t i = 0; i < components.size(); ++i) {
        if (i > 0 && components[i].empty())
            continue;
        prefix += components[i] + "/";
        if (prefix == "/" || GetFileAttributesA(prefix.c_str()) != INVALID_FILE_ATTRIBUTES)
            continue;
        if (TellDanglingLink(prefix))
            break; // nothing below it can be made
        // A failure is reported but the walk goes on; the final Exists decides the result.
        if (!CreateDirectoryA(prefix.c_str(), nullptr))
            zkt_alert("Failed to Create Directory", prefix.c_str(), kZktAlertIconWarning);
    }
    return Exists();
}

bool FileDescriptor::SetCurrentDirectoryA() const {
    return IsValid() && SetCurrentDirectoryA(Text());
}

bool FileDescriptor::SetCurrentDirectoryA(const std::string& path) {
    // The leading :: reaches the system call; without it the name would find the member functions.
    return ::SetCurrentDirectoryA(path.c_str()) != FALSE;
}

// The path goes over length-prefixed, in a buffer sized for the longest one. Without a path the
// file object is left alone, so the result tells whether it was open already.
bool FileDescriptor::Open(FileOpen& file) const {
    if (IsValid()) {
        unsigned char path[256] = {};
        StoreP(Text(), path);
        file.Open(path);
    }
    return file.IsOpen();
}

bool FileDescriptor::QueryOpenName(HWND owner, const FileExtensions&, DlgFileType kind) {
    FileDialogSpec request;
    // These ids exceed 32767, so as signed 16-bit numbers they become -23506 and -23504 with the
    // same bits. Any other kind returns false before a dialog is shown.
    if (kind == kPresetFileType)
        request.filterID = static_cast<SInt16>(42030);
    else if (kind == kGrainSigPresetFileType)
        request.filterID = static_cast<SInt16>(42032);
    else
        return false;
    request.save = 0;
    request.owner = owner;
    request.kind = kind;
    request.filterIndex = 0;
    return RunOpenFileDialog(request, fPath, nullptr, false);
}

bool FileDescriptor::QueryOpenNamePreview(HWND owner, const FileExtensions& types, DlgFileType kind,
                                          UInt32 filterIndex) {
    FileDialogSpec request;
    request.save = 0;
    request.filterID = types.GetFilterStringID();
    request.owner = owner;
    request.kind = kind;
    request.filterIndex = filterIndex;
    return RunOpenFileDialog(request, fPath, nullptr, false);
}

// On success the caller owns the new list; on every false return *out is left as it was.
bool FileDescriptor::QueryOpenMultiPreview(HWND owner, SInt16, const FileExtensions& types,
                                           LArray** out) {
    if (!out)
        return false;
    try {
        LoadQuickTime(true);
    } catch (...) {
        return false; // reported by the loader; the query fails
    }
    FileDialogSpec request;
    request.save = 0;
    request.filterID = types.GetFilterStringID();
    request.owner = owner;
    request.kind = kMediaFileType;
    request.filterIndex = 0;
    std::vector<std::string> chosen;
    if (!RunOpenFileDialog(request, fPath, &chosen, false))
        return false;
    auto* list = new LArray(static_cast<SInt32>(sizeof(FSSpec)));
    for (const std::string& path : chosen) {
        FSSpec item;
        FileDescriptor(path.c_str()).GetFSSpec(item);
        // Inserting one past the current count appends, so the list keeps the order in which the
        // dialog gave the paths. Each path has passed through a descriptor and is cut to the
        // length limit.
        list->InsertItemsAt(1, list->GetCount() + 1, &item);
    }
    *out = list;
    return true;
}

bool FileDescriptor::QuerySaveName(HWND owner, SInt16, const unsigned char* proposedName,
                                   SInt16 filterID, DlgFileType kind, UInt32 filterIndex) {
    // The proposed name is placed in the path block before the dialog receives it; without one the
    // old path is dropped so that it is not offered.
    if (proposedName)
        SetPathText(reinterpret_cast<const char*>(proposedName + 1), proposedName[0]);
    else
        Release();
    FileDialogSpec request;
    request.save = 1;
    request.filterID = filterID;
    request.owner = owner;
    request.kind = kind;
    request.filterIndex = filterIndex;
    return RunOpenFileDialog(request, fPath, nullptr, false);
}

bool FileDescriptor::QuerySaveSetting(HWND owner, SInt16, const unsigned char*, DlgFileType kind,
                                      const char* folder) {
    // Cleared for each query, so an answer from an earlier dialog does not linger.
    fSaveSettings = false;
    FileDialogSpec request;
    request.save = 1;
    request.filterID = FileExtensions::Settings.GetFilterStringID();
    request.owner = owner;
    request.kind = kind;
    request.filterIndex = 0;
    request.folder = folder ? folder : "";
    return RunSaveSettingDialog(request, fPath, nullptr, &fSaveSettings);
}

bool FileDescriptor::QueryChooseFolder(HWND owner, SInt16 titleIndex) {
    Str255 title;
    GetIndString(title, 424, titleIndex);
    // The dialog is given only a pointer to this text, so the string must live until the call
    // returns.
    std::string titleText = PText(title);
    char displayName[MAX_PATH] = {};
    BROWSEINFOA info{};
    info.hwndOwner = owner;
    info.pszDisplayName = displayName;
    info.lpszTitle = titleText.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    LPITEMIDLIST chosen = SHBrowseForFolderA(&info);
    if (!chosen)
        return false;
    char path[MAX_PATH] = {};
    const bool found = SHGetPathFromIDListA(chosen, path) != FALSE;
    // The item list belongs to this function and is freed before the result is tested, so both
    // outcomes release it.
    CoTaskMemFree(chosen);
    if (!found)
        return false;
    SetFullPathName(path);
    return IsValid();
}

// Opens the folder that holds the file, not the file: "/a/b.zkp" explores "/a/".
void FileDescriptor::RevealInFinder(HWND owner) const {
    if (!IsValid())
        return;
    const std::string folder = PathOf(Split(Text()));
    ShellExecuteA(owner, "explore", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

bool FileDescriptor::Search(HWND owner, bool) {
    const PathParts parts = Split(Text());
    const std::string name = parts.name + parts.extension;
    // Without a name every folder would hold it.
    if (name.empty())
        return false;
    std::string folder;
    if (!FileSearchDialog(owner, name, folder))
        return false;
    // No separator is added here, so the folder from the dialog has to end in one. The path
    // changes only when the search succeeds.
    SetFullPathName(folder + name);
    return true;
}

// A folder once found is kept for the life of the process, so a later change in the registry goes
// unseen. An empty answer is not kept and is looked up again at the next call.
void FileDescriptor::GetSettingsPath(unsigned char* out) {
    static std::string cache;
    if (cache.empty())
        cache = ReadDefaultString(SettingsKeyName());
    StoreP(cache, out);
}

void FileDescriptor::GetSettingsPath(const std::string* key, unsigned char* out) {
    // One cache per key, so that a second key never answers the first's folder.
    static std::map<std::string, std::string> caches;
    const std::string name = key ? *key : std::string();
    std::string& cache = caches[name];
    if (cache.empty())
        cache = ReadDefaultString(name);
    StoreP(cache, out);
}

void FileDescriptor::GetMediaPath(unsigned char* out) {
    out[0] = 0;
}

void FileDescriptor::GetMediaPath(const std::string*, unsigned char* out) {
    out[0] = 0;
}

// The length-prefixed form is cut to fit the buffer; callers that need a longer path use the
// string form.
void FileDescriptor::GetLibraryPath(unsigned char* out) {
    std::string folder;
    GetLibraryPath(folder);
    StoreP(folder, out);
}

namespace {

// The library folder the store names; empty when it names none, a value
// of another type than text (a number) or a relative path, which would
// name a folder below whatever folder a command is run in (a store carried
// over holds "C:\Lib"): the last two told once, and taken as unset.
std::string LibraryPathSetting() {
    const std::string folder = ReadDefaultString(FileDescriptor::LibraryKeyName());
    if (folder.empty())
        TellClassesDefaultOfOtherType(FileDescriptor::LibraryKeyName(), "DefaultLibraryPath",
                                      "it is taken as unset");
    // Only text starting with a slash is accepted as a folder. An empty value also returns here,
    // so the notice below concerns relative paths alone.
    if (folder.empty() || folder[0] == '/')
        return folder;
    TellNoProductFolder("DefaultLibraryPath", folder, "it is taken as unset", true);
    return std::string();
}

} // namespace

// The stored setting comes first, then the data folder, and "./" when neither gives a name. As a
// side effect a missing folder is made, but out keeps the name even if that fails, so a caller
// cannot take it as proof that the folder exists.
void FileDescriptor::GetLibraryPath(std::string& out) {
    out = "./";
    std::string folder = LibraryPathSetting();
    if (folder.empty())
        folder = ZktDataFolder();
    if (folder.empty())
        return;
    out = folder;
    // A descriptor of a longer path would make a folder of a cut name.
    if (folder.size() > kMaxPath)
        return;
    FileDescriptor library(folder.c_str());
    if (!library.Exists())
        library.CreateFolder();
}

// True only for an absolute path in the store, not for the data folder GetLibraryPath falls back
// on. Unlike that function it makes no folder, though it can bring up the same notices.
bool FileDescriptor::HasLibraryPathSetting() {
    return !LibraryPathSetting().empty();
}

ZKT_END_NAMESPACE
