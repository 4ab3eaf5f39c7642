#include "AEUserPrefs.h"

#include "LineFileReader.h"

#include "zktport/Alerts.h"
#include "zktport/Files.h"
#include "zktport/NumberSettings.h"
#include "zktport/SettingsFile.h"
#include "zktport/ShownText.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

const SInt32 kMaxLine = 255;

// A number no 32 bits hold is told, once a process, with what is used.
void TellPast32Bits(const char* text, size_t length, UInt32 used) {
    const std::string number(text, length);
    if (!zkt_first_telling(("user option number " + number).c_str()))
        return;
    const std::string words = "the user options " + AEUserPrefs::OptionsFilePath() +
                              " hold the number " + number + ", which no 32 bits hold; " +
                              std::to_string(static_cast<SInt32>(used)) + " is used";
    zkt_alert("Vornak FX", words.c_str(), kZktAlertIconWarning | kZktAlertHostMessage);
}

// One decimal integer as "%d" scans it (white space, a sign, digits);
// values beyond 32 bits keep their low 32 bits.
bool ScanInt(const char*& text, UInt32* out) {
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    if (end == text)
        return false;
    *out = static_cast<UInt32>(static_cast<unsigned long long>(value));
    if (errno == ERANGE || value < INT32_MIN || value > UINT32_MAX) {
        const char* digits = text;
        while (std::isspace(static_cast<unsigned char>(*digits)))
            ++digits;
        TellPast32Bits(digits, size_t(end - digits), *out);
    }
    text = end;
    return true;
}

// "%d %d".
bool ScanOption(const char* line, UInt32* key, UInt32* value) {
    return ScanInt(line, key) && ScanInt(line, value);
}

// A line whose key scans and whose value does not ("5 three") is told,
// once a process, as it is not read.
void TellUnscannedValue(const char* line) {
    const char* rest = line;
    UInt32 key = 0;
    if (!ScanInt(rest, &key) ||
        !zkt_first_telling(("user option line " + std::string(line)).c_str()))
        return;
    const std::string words = "the user options " + AEUserPrefs::OptionsFilePath() +
                              " hold the line \"" + zktport::ShownText(line) +
                              "\", whose value is no number; option " +
                              std::to_string(static_cast<SInt32>(key)) + " is not read";
    zkt_alert("Vornak FX", words.c_str(), kZktAlertIconWarning | kZktAlertHostMessage);
}

// An option's line as "%d %d" writes it, without its line end.
std::string OptionLine(UInt32 key, UInt32 value) {
    char line[32];
    std::snprintf(line, sizeof line, "%d %d", static_cast<int>(static_cast<SInt32>(key)),
                  static_cast<int>(static_cast<SInt32>(value)));
    return line;
}

bool EndsLine(char c) {
    return c == '\r' || c == '\n' || c == 0;
}

// The options of the text's lines, the first line of a key counting. Every
// line that scans counts, the last one without its line end too: only a key
// no line gives reads as not set.
std::map<UInt32, UInt32> TextOptions(const std::string& text) {
    std::map<UInt32, UInt32> options;
    LineFileReader reader(text.data(), text.size());
    char line[kMaxLine + 1];
    while (reader.NextLine(line, kMaxLine) > 0) {
        UInt32 key = 0;
        UInt32 value = 0;
        if (ScanOption(line, &key, &value))
            options.emplace(key, value);
        else
            TellUnscannedValue(line);
    }
    return options;
}

// The file's text with the options written in, changing only what must
// change: the line an option is read from gets its value, the lines of an
// option no longer held go, and an option the file lacks goes before the
// first line of a greater key that starts a line (so that a file in key
// order stays so), else at the end, each ended with lineEnd. Every other
// line (the user's own) stays where it stands, as do the later lines of a
// key, which no reader takes. A line the reader takes in pieces keeps
// every other piece where it was read.
std::string WithOptions(const std::string& text, const std::map<UInt32, UInt32>& options,
                        const char* lineEnd) {
    const std::map<UInt32, UInt32> inFile = TextOptions(text);
    std::vector<std::pair<UInt32, UInt32>> added;
    for (const auto& option : options)
        if (!inFile.count(option.first))
            added.push_back(option);
    auto next = added.begin();
    std::string out;
    size_t copied = 0;
    std::set<UInt32> found;
    LineFileReader reader(text.data(), text.size());
    char line[kMaxLine + 1];
    SInt32 length;
    while ((length = reader.NextLine(line, kMaxLine)) > 0) {
        UInt32 key = 0;
        UInt32 value = 0;
        if (!ScanOption(line, &key, &value))
            continue;
        const size_t start = reader.LineStart();
        size_t end = start + size_t(length);
        const bool startsLine = start == 0 || EndsLine(text[start - 1]);
        const bool first = found.insert(key).second;
        out.append(text, copied, start - copied);
        copied = start;
        for (; first && startsLine && next != added.end() && next->first < key; ++next)
            out += OptionLine(next->first, next->second) + lineEnd;
        const auto option = options.find(key);
        if (option != options.end() && (!first || option->second == value))
            continue;
        // A piece cut at the reader's length: the piece before stays whole
        // as it is cut there anyway, the one after needs a line end.
        const bool restOfLine = end < text.size() && !EndsLine(text[end]);
        if (option != options.end()) {
            out += OptionLine(key, option->second);
            if (restOfLine)
                out += lineEnd;
        } else if (!restOfLine && startsLine && end < text.size()) {
            // A whole line goes with its line end.
            end += text.compare(end, 2, "\r\n") == 0 ? 2 : 1;
        }
        copied = end;
    }
    out.append(text, copied, std::string::npos);
    for (bool ended = out.empty() || EndsLine(out.back()); next != added.end(); ++next) {
        if (!ended)
            out += lineEnd;
        out += OptionLine(next->first, next->second) + lineEnd;
        ended = true;
    }
    return out;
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
    fOptions = TextOptions(text);
}

void AEUserPrefs::WritePreferences() {
    const std::string path = OptionsFilePath();
    if (path.empty())
        return;
    ZktSettingsLock lock((path + ".lock").c_str(), true);
    // A lock file that is no regular file lets nothing be written; the host
    // learns of it.
    if (!lock.Refused())
        WriteLocked(path);
}

void AEUserPrefs::WriteLocked(const std::string& path) const {
    std::string text;
    ZktTextForm form;
    if (ZktReadSettingsText(path.c_str(), text, form)) {
        const char* const lineEnds[] = {"\n", "\r\n", "\r"};
        text = WithOptions(text, fOptions, lineEnds[form.lineEnd]);
    } else {
        // A file that cannot be read is refused by the rewrite too, which
        // tells the host; it is left as it is.
        text = WithOptions(std::string(), fOptions, "\n");
    }
    // In the file's own encoding.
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
    // different options keep both; an unchanged value writes nothing, nor
    // takes the lock (whose file a render would make).
    if (HoldsAfterReading(key, value))
        return;
    ZktSettingsLock lock((path + ".lock").c_str(), true);
    // A lock file that is no regular file lets nothing be written: the
    // value holds for this process, and the host learns of it.
    if (!lock.Refused() && HoldsAfterReading(key, value))
        return;
    fOptions[key] = value;
    if (!lock.Refused())
        WriteLocked(path);
}

bool AEUserPrefs::HoldsAfterReading(UInt32 key, UInt32 value) {
    std::map<UInt32, UInt32> kept;
    kept.swap(fOptions);
    ReadPreferences();
    for (const auto& option : kept)
        fOptions.emplace(option);
    auto it = fOptions.find(key);
    return it != fOptions.end() && it->second == value;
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
