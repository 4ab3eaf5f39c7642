// A file or folder named by its full path (a length-prefixed string of at
// most 255 characters in a handle the descriptor owns), with what the
// engine needs of the file system: building and splitting paths, existence
// and attributes, creating folder trees, opening, the open, save and folder
// dialogs, the drive search, showing a folder in the shell, and the suite's
// default folders from the settings store.
//
// Paths use '/' as the separator; the splitters also take '\'. A drive is
// the first two characters when the second is ':' and the path is not
// absolute, so absolute paths have an empty drive. Texts cut to 255
// characters never split a UTF-8 sequence.
#pragma once

#include "ZktConfig.h"
#include "platform/Handles.h"
#include "zktport/MacTypes.h"
#include "zktport/WinTypes.h"

#include <string>

ZKT_BEGIN_NAMESPACE

class FileOpen;
class FileExtensions;
class LArray;

// The record of a Mac file reference: volume 0, folder 0 and the full path
// as the name.
#pragma pack(push, 2)
struct FSSpec {
    SInt16 vRefNum;
    SInt32 parID;
    Str255 name;
};
#pragma pack(pop)
static_assert(sizeof(FSSpec) == 262, "an FSSpec list item is 262 bytes");

// Which folder memory a dialog uses and, for QueryOpenName, which filter.
enum DlgFileType : int { kMediaFileType = 0, kPresetFileType = 1, kGrainSigPresetFileType = 2 };

class FileDescriptor {
public:
    static const SInt16 kFileSpec = 1;
    static const SInt16 kLongName = 2;
    static const SInt16 kNativeFormat = 2;
    // The longest path a descriptor holds, in bytes.
    static constexpr size_t kMaxPathLength = 255;

    FileDescriptor();
    explicit FileDescriptor(const char* fullPath);
    explicit FileDescriptor(const unsigned char* fullPath);
    // The path MakePath builds, cut to 255 characters.
    FileDescriptor(const char* drive, const char* folder, const char* name, const char* extension);
    // The record's name taken as the full path, the form GetFSSpec makes.
    explicit FileDescriptor(const FSSpec& file);
    FileDescriptor(const FileDescriptor& other);
    FileDescriptor& operator=(const FileDescriptor& other);
    ~FileDescriptor();

    bool IsValid() const { return fPath != nullptr; }

    // Path text. Null text empties the descriptor.
    void SetFullPathName(const char* path);
    void SetFullPathName(const std::string& path);
    // Into 256 bytes; empty for an empty descriptor.
    void GetFullPathNameA(unsigned char* out) const;
    void GetFullPathNameA(std::string& out) const;
    void GetFullPathName(unsigned char* out) const { GetFullPathNameA(out); }
    void GetFullPathName(std::string& out) const { GetFullPathNameA(out); }
    void GetFSSpec(FSSpec& out) const;

    // Name and extension; drive and folder (ending with a separator); the
    // extension with its dot. Each into 256 bytes.
    void GetName(unsigned char* out) const;
    void GetPath(unsigned char* out) const;
    void GetExtension(unsigned char* out) const;
    // A new name before the old extension, in the old folder.
    void SetName(const unsigned char* name);

    static void GetDriveFromPath(const unsigned char* path, unsigned char* out);
    static void GetPathFromFullPath(const unsigned char* path, unsigned char* out);
    static void GetExtFromFullPath(const unsigned char* path, unsigned char* out);
    static void GetNameFromFullPath(const unsigned char* path, unsigned char* out);

    // Into 1024 bytes; any input may be null.
    static void MakePath(char* out, const char* drive, const char* folder, const char* name,
                         const char* extension);

    static bool IsValidMacFilenameChar(char c);
    static bool IsValidWinFilenameChar(char c);
    static bool IsValidXPlatformFilenameChar(char c);
    static bool IsValidNativeOSFilenameChar(char c);
    // Replace every invalid character of the length-prefixed name; true when
    // any was replaced.
    static bool MakeFilenameMacFriendly(unsigned char* name, char replacement);
    static bool MakeFilenameWinFriendly(unsigned char* name, char replacement);
    static bool MakeFilenameXPlatformFriendly(unsigned char* name, char replacement);
    static bool MakeFilenameNativeOSFriendly(unsigned char* name, char replacement);

    // File system.
    bool Exists(bool = false) const;
    // Bit 0: read-only; 1 when the attributes cannot be read; 0 when empty.
    UInt32 GetAttributes() const;
    // 0, or -43 when empty or when the attributes cannot be set.
    OSErr SetAttributes(UInt32 attributes);
    // The low 32 bits of the last-access time; 0xFFFFFFFF when not found.
    UInt32 GetModDate() const;
    bool CreateFolder() const;
    UInt32 GetCreator() const { return 0; }
    UInt32 GetType() const { return 0; }
    bool SetCurrentDirectoryA() const;
    static bool SetCurrentDirectoryA(const std::string& path);
    // Whether the file object holds a file afterwards.
    bool Open(FileOpen& file) const;

    // Dialogs: true when the user confirmed; the descriptor then names the
    // choice.
    bool QueryOpenName(HWND owner, const FileExtensions& types, DlgFileType kind);
    bool QueryOpenNamePreview(HWND owner, const FileExtensions& types, DlgFileType kind,
                              UInt32 filterIndex);
    // Needs QuickTime; without it answers false. On confirmation *out is a
    // new LArray of FSSpec items the caller owns; the descriptor is empty.
    bool QueryOpenMultiPreview(HWND owner, SInt16, const FileExtensions& types, LArray** out);
    bool QuerySaveName(HWND owner, SInt16, const unsigned char* proposedName, SInt16 filterID,
                       DlgFileType kind, UInt32 filterIndex);
    bool QuerySaveSetting(HWND owner, SInt16, const unsigned char*, DlgFileType kind,
                          const char* folder);
    // The check box state the last save-settings dialog left.
    bool GetSaveSetting() const { return fSaveSettings; }
    bool QueryChooseFolder(HWND owner, SInt16 titleIndex);
    void RevealInFinder(HWND owner) const;
    bool Search(HWND owner, bool);

    // Default folders, as length-prefixed strings.
    static void GetSettingsPath(unsigned char* out);
    static void GetSettingsPath(const std::string* key, unsigned char* out);
    static void GetMediaPath(unsigned char* out);
    static void GetMediaPath(const std::string* key, unsigned char* out);
    // The library folder: the settings store's, else the user's data
    // folder (presets are the user's; the install tree stays read-only).
    static void GetLibraryPath(unsigned char* out);
    // The same whole, however long; a folder too long for a descriptor is
    // not made.
    static void GetLibraryPath(std::string& out);
    // Whether the settings store names a library folder.
    static bool HasLibraryPathSetting();

    // The registry key names (below HKEY_CLASSES_ROOT).
    static const std::string& SettingsKeyName();
    static const std::string& MediaKeyName();
    static const std::string& LibraryKeyName();

    // The path block a descriptor holds: a new block of length + 1 bytes
    // for the text cut to 255 characters (null when it cannot be had), and
    // the text of a block (empty for none).
    static HandleStruct* NewPathBlock(const std::string& text);
    static std::string PathBlockText(const HandleStruct* block);

private:
    void SetPathText(const char* text, size_t length);
    void Release();
    std::string Text() const;

    HandleStruct* fPath;
    bool fSaveSettings;
};

ZKT_END_NAMESPACE
