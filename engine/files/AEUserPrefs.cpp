#include "AEUserPrefs.h"

#include "LineFileReader.h"

#include "zktport/Alerts.h"
#include "zktport/Files.h"
#include "zktport/SettingsFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

const SInt32 kMaxLine = 255;

// One decimal integer as "%d" scans it (white space, a sign, digits);
// values beyond 32 bits keep their low 32 bits.
bool ScanInt(const char*& text, UInt32* out) {
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    if (end == text)
        return false;
    *out = static_cast<UInt32>(static_cast<unsigned long long>(value));
    text = end;
    return true;
}

// "%d %d".
bool ScanOption(const char* line, UInt32* key, UInt32* value) {
    return ScanInt(line, key) && ScanInt(line, value);
}

} // namespace

AEUserPrefs::AEUserPrefs() : fSuppressMessages(false) {}

AEUserPrefs::~AEUserPrefs() = default;

std::string AEUserPrefs::OptionsFilePath() {
    // Linux folders may be longer than the 255 characters of a Windows
    // folder, so the buffer is sized to the path.
    const UInt32 needed = GetWindowsDirectoryA(nullptr, 0);
    if (needed == 0)
        return std::string();
    std::vector<char> folder(needed + 1, 0);
    if (GetWindowsDirectoryA(folder.data(), static_cast<UInt32>(folder.size())) >= folder.size())
        return std::string();
    return std::string(folder.data()) + "/" ZKT_USER_OPTIONS_FILE;
}

void AEUserPrefs::ReadPreferences() {
    fOptions.clear();
    const std::string path = OptionsFilePath();
    if (path.empty())
        return;
    // The text in whatever encoding an editor saved it; a file that is no
    // text has no options.
    std::string text;
    ZktTextForm form;
    if (!ZktReadSettingsText(path.c_str(), text, form))
        return;
    // Every line that scans counts, the last one without its line end too:
    // only a key no line gives reads as not set.
    LineFileReader reader(text.data(), text.size());
    char line[kMaxLine + 1];
    while (reader.NextLine(line, kMaxLine) > 0) {
        UInt32 key = 0;
        UInt32 value = 0;
        if (ScanOption(line, &key, &value))
            fOptions.emplace(key, value); // the first line of a key counts
    }
}

void AEUserPrefs::WritePreferences() {
    const std::string path = OptionsFilePath();
    if (path.empty())
        return;
    ZktSettingsLock lock((path + ".lock").c_str(), true);
    WriteLocked(path);
}

void AEUserPrefs::WriteLocked(const std::string& path) const {
    std::string text;
    char line[32];
    for (const auto& option : fOptions) {
        std::snprintf(line, sizeof line, "%d %d\n",
                      static_cast<int>(static_cast<SInt32>(option.first)),
                      static_cast<int>(static_cast<SInt32>(option.second)));
        text += line;
    }
    // In the file's own encoding; a file that is no text is left as it is.
    zkt_rewrite_settings_text(path.c_str(), text.data(), text.size());
}

ShortRect AEUserPrefs::GetDestFrameBox() {
    return ShortRect(0, 0, 128, 128);
}

bool AEUserPrefs::GetFlipGLOffScreen() {
    return false;
}

eChannelOrder AEUserPrefs::GetChannelOrder() {
    return kChannelOrderPix32;
}

UInt32 AEUserPrefs::GetUserPrefsOption(UInt32 key) {
    ReadPreferences();
    auto it = fOptions.find(key);
    if (it != fOptions.end())
        return it->second;
    return key == kOGLRenderState ? 3 : 0;
}

Pix32 AEUserPrefs::GetUserPrefsParamPix32(UInt32) {
    return Pix32(255, 100, 100, 0);
}

void AEUserPrefs::SetUserPrefsOption(UInt32 key, UInt32 value) {
    const std::string path = OptionsFilePath();
    if (path.empty()) {
        fOptions[key] = value;
        return;
    }
    // Read, change and write under the lock, so that two processes setting
    // different options keep both; an unchanged value writes nothing.
    ZktSettingsLock lock((path + ".lock").c_str(), true);
    std::map<UInt32, UInt32> kept;
    kept.swap(fOptions);
    ReadPreferences();
    for (const auto& option : kept)
        fOptions.emplace(option);
    auto it = fOptions.find(key);
    if (it != fOptions.end() && it->second == value)
        return;
    fOptions[key] = value;
    WriteLocked(path);
}

bool AEUserPrefs::CriticalHostRS3dEngine() {
    return false;
}

void AEUserPrefs::SetOGLRenderState(UInt32 state) {
    SetUserPrefsOption(kOGLRenderState, state);
}

UInt32 AEUserPrefs::GetOGLRenderState() {
    return GetUserPrefsOption(kOGLRenderState);
}

bool AEUserPrefs::WeAreAPlugin() {
    return true;
}

void AEUserPrefs::ShowErrorMessage(char* text) {
    if (!fSuppressMessages)
        zkt_alert("Vornak FX", text, kZktAlertIconWarning);
}

void* AEUserPrefs::GetVkfRenderTree() {
    return nullptr;
}

ZKT_END_NAMESPACE
