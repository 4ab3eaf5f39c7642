// The user options: numbers in one small text file in the settings folder
// ("VornakFX ZKT.ini", one "key value" line per option), shared by every
// plug-in and both engine builds and by every process using the settings
// folder. Every read of an option reads the file afresh; every change
// replaces it, atomically and under a lock on "VornakFX ZKT.ini.lock"
// beside it, and only when a value changed, with only the lines of the
// options changed: the user's own lines stay where they stand.
#pragma once

#include "CVkfAppInterface.h"
#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#include <map>
#include <string>

ZKT_BEGIN_NAMESPACE

class AEUserPrefs final : public CVkfAppInterface {
public:
    // Keys with a meaning in this system.
    static const UInt32 kHardwareMeasured = 3;
    static const UInt32 kAccessibleMemory = 4;
    static const UInt32 kOGLRenderState = 5;
    static const UInt32 kSuppressGasketWarning = 7;
    static const UInt32 kBackgroundChoice = 0x03E7007F;
    static const UInt32 kBackgroundColor = 0x03E70080;

    AEUserPrefs();
    AEUserPrefs(const AEUserPrefs&) = default;
    AEUserPrefs& operator=(const AEUserPrefs&) = default;
    ~AEUserPrefs();

    // The options become those of the file's lines that scan, a last line
    // without its line end included, in UTF-8 or UTF-16 with or without
    // byte-order marks; a missing or unreadable file has none.
    void ReadPreferences();
    // The file's options become the object's: the line each is read from
    // gets its value, the lines of options the object lacks go and those
    // the file lacks are added before the first line of a greater key, else
    // at its end, in its own encoding, marks and line end; its other lines
    // are kept. A file that cannot be written (or read as text) keeps its
    // old contents and the host learns of it (zkt_take_settings_failure).
    void WritePreferences();
    void SetMessageSuppresion(bool suppress) { fSuppressMessages = suppress; }

    // The options file: the settings folder and "VornakFX ZKT.ini"; empty
    // when no settings folder can be named.
    static std::string OptionsFilePath();

    ShortRect GetDestFrameBox() override;
    bool GetFlipGLOffScreen() override;
    eChannelOrder GetChannelOrder() override;
    // Reads the file, then the key's value; 3 for key 5 and 0 for any other
    // key not in the file.
    UInt32 GetUserPrefsOption(UInt32 key) override;
    Pix32 GetUserPrefsParamPix32(UInt32 key) override;
    // Under the lock: the file read (the object's options the file lacks
    // kept), the value set, and the file rewritten when it changed.
    void SetUserPrefsOption(UInt32 key, UInt32 value) override;
    bool CriticalHostRS3dEngine() override;
    void SetOGLRenderState(UInt32 state) override;
    UInt32 GetOGLRenderState() override;
    bool WeAreAPlugin() override;
    // A warning box captioned "Vornak FX" unless messages are suppressed.
    void ShowErrorMessage(char* text) override;
    void* GetVkfRenderTree() override;

private:
    // Writes the options to path; the caller holds the lock.
    void WriteLocked(const std::string& path) const;
    // The file's options read into the object's (those it lacks kept);
    // whether key then holds value.
    bool HoldsAfterReading(UInt32 key, UInt32 value);

    bool fSuppressMessages;
    std::map<UInt32, UInt32> fOptions;
};

// Reads the options when it is made.
class StAEUserPrefs {
public:
    StAEUserPrefs() { fPrefs.ReadPreferences(); }
    AEUserPrefs& GetUserPrefs() { return fPrefs; }

private:
    AEUserPrefs fPrefs;
};

ZKT_END_NAMESPACE
