/*
 * Stores preset list entries in a stream and reads them back. A record is the base part (version,
 * time stamp, category, name) followed by the derived part (its own version, then the preset's
 * parameters), so reading and writing must keep the same order. Failures are left in the stream's
 * error state, which callers test, and some also post an alert.
 */
#include "CBasePresetItem.h"

#include "params/Stream.h"
#include "platform/AlertBox.h"
#include "platform/StringUtilities.h"

#include <ctime>
#include <cstring>

ZKT_BEGIN_NAMESPACE

SInt16 CBasePresetItem::sLastItemVersion = 0;

namespace {

constexpr SInt16 kSettingsFileAlert = 1;
constexpr SInt16 kMemoryAlert = 3;
constexpr SInt16 kReadErrorAlert = 70;
constexpr int16_t kFormatError = ioErr;

UInt32 Now() {
    return static_cast<UInt32>(std::time(nullptr));
}

} // namespace

CBasePresetItem::CBasePresetItem(FilterShell* shell) : fShell(shell), fTimeStamp(Now()) {}

// A null category or name leaves that string empty; the delegated constructor has already set the
// shell and the time stamp.
CBasePresetItem::CBasePresetItem(const unsigned char* category, const unsigned char* name,
                                 FilterShell* shell)
    : CBasePresetItem(shell) {
    if (category)
        PStringCopy(category, fCategory);
    if (name)
        PStringCopy(name, fName);
}

void CBasePresetItem::ReadFromStream(Stream& s) {
    if (s.GetError() != 0) {
        PostErrorAlert(kSettingsFileAlert);
        return;
    }
    SInt16 version = 0;
    s >> version;
    // A failed read keeps the last good version. Errors from the fields below stay in the stream
    // for the caller to test.
    if (s.GetError() == 0)
        sLastItemVersion = version;
    s >> fTimeStamp;
    ReadLengthPrefixed(s, fCategory);
    ReadLengthPrefixed(s, fName);
}

void CBasePresetItem::WriteToStream(Stream& s) {
    s << kItemVersion << fTimeStamp;
    WriteLengthPrefixed(s, fCategory);
    WriteLengthPrefixed(s, fName);
}

CZKTPresetItem::CZKTPresetItem(Stream& stream, FilterShell* shell)
    : CBasePresetItem(shell), fPreset(0, shell) {
    // During construction this call reaches this class's ReadFromStream, even when a further
    // derived object is being built.
    if (stream.GetError() == 0)
        ReadFromStream(stream);
    else
        PostErrorAlert(kMemoryAlert);
}

CZKTPresetItem::CZKTPresetItem(const PresetParameters& preset, const unsigned char* name,
                               const unsigned char* category, FilterShell* shell)
    : CBasePresetItem(category, name, shell), fPreset(preset) {}

void CZKTPresetItem::ReadFromStream(Stream& s) {
    if (s.GetError() != 0) {
        PostErrorAlert(kReadErrorAlert);
        return;
    }
    CBasePresetItem::ReadFromStream(s);
    SInt16 version = 0;
    s >> version;
    if (s.GetError() != 0)
        return;
    // With the current version 1, a record marked 2 is refused and the stream is put in error, so
    // callers can stop. By then the category, name and time stamp have been replaced, while
    // fPreset is untouched.
    if (version > kPresetItemVersion) {
        s.SetError(kFormatError);
        PostErrorAlert(kIncompatibleAlert);
        return;
    }
    fPreset.Read(s);
}

void CZKTPresetItem::WriteToStream(Stream& s) {
    CBasePresetItem::WriteToStream(s);
    s << kPresetItemVersion;
    // Write runs on a copy, so it is not called on fPreset itself.
    PresetParameters copy(fPreset);
    copy.Write(s);
}

void CZKTPresetItem::SetName(const unsigned char* name) {
    if (name)
        PStringCopy(name, fName);
}

ZKT_END_NAMESPACE
