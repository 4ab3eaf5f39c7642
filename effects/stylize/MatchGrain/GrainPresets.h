// The "Grain Presets" row: a picture pane with a load and a save button
// that move the current grain signature to and from ".zgs" files in the
// effect's folder of the preset tree.
#pragma once

#include "controls/ECWPaneControl.h"
#include "GrainRecord.h"
#include "files/FileDescriptor.h"

#include <string>

ZKT_BEGIN_NAMESPACE

class MatchGrain;

class AEGrainPresetBase {
public:
    virtual ~AEGrainPresetBase() = default;

    void SetEffect(FilterShell* filter);
    MatchGrain* GetEffect() const { return fEffect; }
    void SetParentWindow(HWND window) { fOwnerWindow = window; }
    void PrepareFolder(const char* rootName);
    bool QuerySaveName(FileDescriptor& out);
    bool QueryOpenName(FileDescriptor& out);
    void SaveGrainPreset();
    // fileName null asks the user; true when a grain was read completely.
    bool LoadGrainPreset(const char* fileName);

    // The name proposed on saving: the stored name's last path component,
    // "Current.zgs" without one.
    static void ProposedName(const unsigned char* stored, unsigned char* out);
    // The grain preset folder below base.
    static std::string FolderBelow(const std::string& base, const char* rootName,
                                   const char* subfolder);

private:
    HWND DialogOwner() const;
    // The chosen file's name becomes the grain's name.
    void TakeChosenName(const FileDescriptor& chosen);

    bool fFolderReady = false;
    std::string fPresetFolder;
    HWND fOwnerWindow = nullptr;
    MatchGrain* fEffect = nullptr;
};

class AEGrainPresetControl : public ECWPaneControl, public AEGrainPresetBase {
public:
    static constexpr SInt16 kPicture = 7123;
    static constexpr SInt16 kLoadButton = 29;
    static constexpr SInt16 kSaveButton = 30;

    AEGrainPresetControl(SInt32 controlIndex, const char* name, SInt16 pictureID,
                         SInt32 linkedControl, PixSepStateFlag state);
    void InitializeSelf() override;

private:
    bool fButtonsAdded = false;
};

// A grain preset file's body: type, version, a second word, three records.
constexpr UInt32 kGrainFileType = 0x7A6B7447;    // 'zktG'
constexpr UInt32 kGrainFileCreator = 0x5A784B54; // 'ZxKT'
constexpr SInt32 kGrainFileBody = 12 + 3 * 1024;
constexpr SInt32 kGrainFileSize = 8096;

// text as a length-prefixed string of at most 255 characters.
void GrainPString(const std::string& text, unsigned char* out);

// Reads a grain preset file's body into records (three, red first): true
// when type and version match and all three records were read. A body cut
// short leaves the records it did not reach, in part, as they were; one
// holding an amplitude no sample measures is refused and leaves them all.
// A refused body is said in why.
bool ReadGrainFile(Stream& in, GrainRecord* records, std::string* why = nullptr);
// Writes the body: type, version 1, 1, the three records.
void WriteGrainFile(Stream& out, const GrainRecord* records);

ZKT_END_NAMESPACE
