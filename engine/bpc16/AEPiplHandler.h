// Reads the properties of a plug-in's PiPL resource (a little-endian
// property list) by their four-character keys. Every read walks the list
// again and stays inside the resource's bytes: a list whose count, lengths
// or padding run past its end ends the walk there.
#pragma once

#include "ZktConfig.h"
#include "platform/Handles.h"
#include "zktport/MacTypes.h"

#include <string>

ZKT_BEGIN_NAMESPACE

struct RPX_SpecVersion {
    UInt16 majorVersion;
    UInt16 minorVersion;
};

struct RPX_PluginVersion {
    UInt16 version;
    UInt16 subversion;
    UInt16 bugFix;
    UInt8 stage;
    UInt16 build;
};

struct RPX_CFMCodeDesc {
    SInt32 containerOffset;
    SInt32 containerLength;
    Str255 entryName;
};

class AEPiplHandler {
public:
    // Keeps the handle without owning it.
    explicit AEPiplHandler(HandleStruct* pipl) : fPipl(pipl) {}

    // The string properties 'name', 'eMNA' and 'catg' into 256 bytes: the
    // data bytes as they stand (length byte, characters, padding), the
    // bytes after them zero. False with an empty string for a missing key;
    // false with the first 255 bytes for longer data.
    bool GetName(unsigned char* out) const;
    bool GetMatchName(unsigned char* out) const;
    bool GetCategory(unsigned char* out) const;
    // The text of such a string as readers take it: at most its counted
    // characters, ending at the first zero byte.
    static std::string StringText(const unsigned char* str255);

    // 'eGLO'; 0 when missing. Obsolete is bit 21.
    UInt32 GetGlobalFlags() const;
    bool IsObsolete() const;
    // 'eSVR': major the low, minor the high 16 bits; untouched when false.
    bool GetEffectSpecVersion(RPX_SpecVersion* out) const;
    // 'eVER'; untouched when false.
    bool GetPluginVersion(RPX_PluginVersion& out) const;
    // 'pwpc': two 32-bit values and the string at byte 8 (cut to the bytes
    // present). False, untouched, when the data is too short to hold the
    // values and the string's length byte.
    bool GetCFMCodeDesc(RPX_CFMCodeDesc& out) const;
    // 'wx86': every data byte, terminator and padding included; true when
    // not empty.
    bool GetPIWin32X86CodeDesc(std::string& out) const;

    // A new handle with a copy of the first property of the key (exactly
    // its data length), or null when there is none, the list is damaged
    // before it, or the copy cannot be made. The caller disposes it.
    HandleStruct* GetDataHandle(UInt32 key) const;

private:
    bool GetUInt32(UInt32 key, UInt32* out) const;
    bool GetSInt32(UInt32 key, SInt32* out) const;
    bool GetStr255(UInt32 key, unsigned char* out) const;

    HandleStruct* fPipl;
};

ZKT_END_NAMESPACE
