// Where preset files live and how one preset is loaded from, or saved to, a
// file chosen in a dialog. A selector lives for one preset command.
#pragma once

#include "CBasePresetItem.h"
#include "PresetParameters.h"
#include "ZktConfig.h"
#include "files/FileData.h"
#include "files/FileDescriptor.h"

#include "zktport/MacTypes.h"
#include "zktport/WinTypes.h"

#include <memory>
#include <string>
#include <vector>

ZKT_BEGIN_NAMESPACE

class FilterShell;
class Stream;

class CBasePresetSelector {
public:
    static const SInt16 kVersion;
    // Alert entries of string list 420.
    enum : SInt16 {
        kReadErrorAlert = 70,
        kWriteOpenAlert = 72,
        kWriteMemoryAlert = 73,
        kAllocationAlert = 74
    };
    static constexpr const char* kRootFolderName = "ZKT Presets 3.0 AE/";
    static constexpr const char* kPixelChooserFolder = "ZKT Pixel Chooser";
    static constexpr const char* kGradientFolder = "ZKT Gradient";
    static constexpr SInt32 kStreamBlock = 8096;
    // The save dialog's filter text, "ZKT Preset (*.zkp)|...", string 42030.
    static constexpr SInt16 kPresetFilterStringID = -23506;
    static constexpr UInt32 kPresetFileAccessType = ZKT_FOURCC('K', 'y', 'f', 'e');

    CBasePresetSelector(FilterShell* shell, SInt16 unused, const char* folderName,
                        const char* extension, UInt32 fileType);
    CBasePresetSelector(const CBasePresetSelector&) = default;
    CBasePresetSelector& operator=(const CBasePresetSelector&) = default;
    virtual ~CBasePresetSelector() = default;

    virtual bool SaveToFile(const unsigned char* category, PresetParameters* preset,
                            const SInt32* ids, UInt32 idCount, bool) = 0;
    virtual bool SupportsLoad() const { return false; }
    virtual bool LoadFromFile(PresetParameters*, bool) { return false; }
    virtual bool LoadFromFileDesc(FileDescriptor&, PresetParameters*) { return false; }
    virtual bool GetError() const { return fError; }
    // The file that last failed to load and why; empty after a load.
    const std::string& GetErrorDetail() const { return fErrorDetail; }
    // The path the last load's dialog chose; empty before one was chosen.
    const std::string& GetChosenPath() const { return fChosenPath; }
    virtual void SaveItemsToFile() {}

    // The folder helpers. Paths of folders end with '/'.
    static bool GetPresetPathFromRegistry(char* buffer, unsigned char size);
    static bool GetDocumentationPathFromRegistry(char* buffer, unsigned char size);
    static bool LocatePresetFolder(FileDescriptor& out, std::string path);
    // The same with the located path as text.
    static bool LocatePresetFolder(std::string& out, const std::string& path);
    static bool FindPresetFolder(FileDescriptor& out, const char* subfolder);
    // The base of the preset tree: the "Presets" value, else the user's
    // data folder.
    static std::string BaseFolder();

    SInt16 GetNumberOfPresets() const { return static_cast<SInt16>(fFiles.size()); }
    const std::vector<FileDescriptor>& Files() const { return fFiles; }
    const FileDescriptor& Folder() const { return fFolder; }
    void SetWindowPtr(HWND window) { fWindow = window; }
    bool SavePreset(PresetParameters* preset, const SInt32* ids, UInt32 idCount);
    // Asks for the file and writes the item's preset into it.
    bool DoSaveFileDialog(CBasePresetItem* item, const SInt32* ids, UInt32 idCount, bool);
    // The save dialog on a copy of the folder; on confirmation file names
    // the chosen file (volume 0, folder 0, the full path as the name).
    bool PresetQuerySaveName(HWND owner, const unsigned char* name, FSSpec& file,
                             SInt16 filterStringID, DlgFileType kind, UInt32 filterIndex);

    // A new reader of listed file index, or of the current preset; null
    // when no such file is listed. The caller deletes it.
    FileData* GetFileData(SInt16 index, FileOpen::OpenType type);
    FileData* GetFileData(FileOpen::OpenType type) { return GetFileData(fCurrentPreset, type); }

    // The browse items: one per listed file that reads as an item record.
    void LoadCurrentItems();
    void EmptyCurrentItems() { fItems.clear(); }
    void UnselectAll();
    void SetCurrentPreset(UInt16 index);
    UInt16 GetCurrentPreset() const { return fCurrentPreset; }
    size_t CountItems() const { return fItems.size(); }
    CBasePresetItem* GetItem(size_t index) const {
        return index < fItems.size() ? fItems[index].get() : nullptr;
    }
    void GetPresetName(UInt16 index, unsigned char* out) const;
    void SetItemName(UInt16 index, const unsigned char* name);
    void DeletePreset(UInt16 index);
    void SetCategoryName(UInt16, const unsigned char*) {}
    void GetCategoryName(UInt16, unsigned char*) const {}
    void DeleteItem(UInt16) {}
    bool NewCategory(const unsigned char*) { return false; }
    bool AddNewCategory(const unsigned char*) { return false; }

    static bool IsPresetFile(const FileDescriptor& file);
    // The file's own name: all that follows the path's last '/' (a
    // backslash is a character of a name here, as the file system takes it).
    static void FileName(const FileDescriptor& file, unsigned char* out);
    static bool IsValidName(const unsigned char* name);
    // The name a save dialog proposes for the current preset name: without
    // a leading "ZKT ", with characters no file system takes as "_".
    static void ProposedSaveName(const unsigned char* current, unsigned char* out);

protected:
    // The file's bytes, made whole before any file is touched; the stream's status.
    virtual int16_t SerializePreset(PresetParameters& preset, const SInt32* ids, UInt32 idCount,
                                    HandleStruct*& block);
    virtual void AddItemFromStream(Stream&) {}

    std::vector<FileDescriptor> fFiles;
    FileDescriptor fFolder;
    UInt32 fFileType;
    unsigned char fExtension[16] = {0};
    FilterShell* fShell;
    UInt16 fCurrentPreset = 0;
    // Shared, so that copies of a selector share its items and the last
    // one frees them.
    std::vector<std::shared_ptr<CBasePresetItem>> fItems;
    HWND fWindow = nullptr;
    bool fError = false;
    std::string fErrorDetail;
    std::string fChosenPath;
};

class CZKTPresetSelector : public CBasePresetSelector {
public:
    explicit CZKTPresetSelector(FilterShell* shell);

    bool SaveToFile(const unsigned char* category, PresetParameters* preset, const SInt32* ids,
                    UInt32 idCount, bool) override;
    bool SupportsLoad() const override { return true; }
    bool LoadFromFile(PresetParameters* preset, bool rememberName) override;
    bool LoadFromFileDesc(FileDescriptor& file, PresetParameters* preset) override;

protected:
    void AddItemFromStream(Stream& stream) override;
};

// Why path holds no file whose bytes can be read (missing, a folder, a
// device or a pipe); empty for a regular file.
std::string WhyNoFileToRead(const std::string& path);

// Why a preset file of count bytes past what its format holds (what: "its
// last record") is damaged: a copy that made each line feed a return and a
// line feed leaves such a file, which read on would be other settings.
std::string WhyBytesPast(int64_t count, const std::string& what);

// Why a save dialog's choice cannot be written, in the writer's words (a
// folder, a read-only file or one of several names, a folder that cannot
// be written); empty when it can.
std::string WhyNoFileToWrite(const std::string& path);

// Writes a file a save dialog chose, whole (zkt_write_chosen_file); false
// after the alert alertID that names the file and why, or without one
// when a file of that name came after the dialog and was kept for want of
// a yes (zkt_take_kept_file tells the host).
bool WriteChosenFile(const std::string& path, const void* data, size_t size, SInt16 alertID);

// Reads a whole preset file into preset; true when its stream ends with
// status 0 and shell, when given, takes its special blocks. A file that
// fails leaves the preset as it was and, with why, says what is wrong with
// it. Only regular files are read.
bool ReadPresetFile(FileDescriptor& file, PresetParameters& preset, std::string* why = nullptr,
                    FilterShell* shell = nullptr);
bool ReadPresetFile(const std::string& path, PresetParameters& preset, std::string* why = nullptr,
                    FilterShell* shell = nullptr);

ZKT_END_NAMESPACE
