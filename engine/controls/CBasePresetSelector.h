// Where preset files live and how one preset is loaded from, or saved to, a
// file chosen in a dialog. A selector lives for one preset command.
#pragma once

#include "PresetParameters.h"
#include "ZktConfig.h"

#include "zktport/MacTypes.h"
#include "zktport/WinTypes.h"

#include <string>
#include <vector>

ZKT_BEGIN_NAMESPACE

class FilterShell;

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

    CBasePresetSelector(FilterShell* shell, SInt16 unused, const char* folderName,
                        const char* extension, UInt32 fileType);
    virtual ~CBasePresetSelector() = default;

    // The folder helpers. Paths of folders end with '/'.
    static bool GetPresetPathFromRegistry(char* buffer, unsigned char size);
    static bool GetDocumentationPathFromRegistry(char* buffer, unsigned char size);
    static bool LocatePresetFolder(std::string& out, const std::string& path);
    static bool FindPresetFolder(std::string& out, const char* subfolder);
    static std::string BaseFolder();

    SInt16 GetNumberOfPresets() const { return static_cast<SInt16>(fFiles.size()); }
    const std::vector<std::string>& Files() const { return fFiles; }
    const std::string& Folder() const { return fFolder; }
    void SetWindowPtr(HWND window) { fWindow = window; }
    virtual bool GetError() const { return fError; }
    virtual bool SupportsLoad() const { return false; }
    virtual bool LoadFromFile(PresetParameters*, bool) { return false; }
    virtual bool LoadFromFileDesc(const std::string&, PresetParameters*) { return false; }
    virtual bool SaveToFile(const unsigned char* category, PresetParameters* preset,
                            const SInt32* ids, UInt32 idCount, bool) = 0;
    bool SavePreset(PresetParameters* preset, const SInt32* ids, UInt32 idCount);

    static bool IsPresetFile(const std::string& path);
    static bool IsValidName(const unsigned char* name);
    // The name a save dialog proposes for the current preset name.
    static std::string ProposedSaveName(const unsigned char* current);

protected:
    // The file's bytes, made whole before any file is touched; the stream's status.
    virtual int16_t SerializePreset(PresetParameters& preset, const SInt32* ids, UInt32 idCount,
                                    HandleStruct*& block);
    bool DoSaveFileDialog(PresetParameters& preset, const SInt32* ids, UInt32 idCount);

    std::vector<std::string> fFiles;
    std::string fFolder;
    UInt32 fFileType;
    Str255 fExtension = {0};
    FilterShell* fShell;
    UInt16 fCurrentPreset = 0;
    HWND fWindow = nullptr;
    bool fError = false;
};

class CZKTPresetSelector : public CBasePresetSelector {
public:
    explicit CZKTPresetSelector(FilterShell* shell);

    bool SupportsLoad() const override { return true; }
    bool LoadFromFile(PresetParameters* preset, bool rememberName) override;
    bool LoadFromFileDesc(const std::string& path, PresetParameters* preset) override;
    bool SaveToFile(const unsigned char* category, PresetParameters* preset, const SInt32* ids,
                    UInt32 idCount, bool) override;
};

// Reads a whole preset file into preset; true when its stream ends with
// status 0. The preset is left as far as it was read otherwise.
bool ReadPresetFile(const std::string& path, PresetParameters& preset);

ZKT_END_NAMESPACE
