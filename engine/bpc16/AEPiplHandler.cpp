/*
 * Finds one property in a plug-in's property list and turns its bytes into a number, a string, a
 * version or a code description. The typed getters go through GetDataHandle, which locks the
 * resource, walks it from the first property and returns a fresh copy that the local Copy type
 * disposes. No position or result is cached, so calls can come in any order and each pays for its
 * own walk. To a getter, damage before the wanted key looks the same as a missing key.
 */
#include "AEPiplHandler.h"

#include "platform/StHandleLocker.h"

#include <cstring>

ZKT_BEGIN_NAMESPACE

namespace {

// The 32-bit count sits at byte 6 and the properties start right behind it at byte 10. In a
// property's 16 header bytes the walk uses the key at +4 and the length at +12.
const size_t kCountOffset = 6;
const size_t kFirstProperty = 10;
const size_t kPropertyHeader = 16;

// Built from single bytes because the count sits at byte 6, which is not aligned for a 32-bit
// load.
UInt32 ReadLE32(const unsigned char* p) {
    return static_cast<UInt32>(p[0]) | (static_cast<UInt32>(p[1]) << 8) |
           (static_cast<UInt32>(p[2]) << 16) | (static_cast<UInt32>(p[3]) << 24);
}

// Bytes a handle holds: its block, or the resource it is attached to.
size_t DataSize(const HandleStruct* handle) {
    if (!handle || !handle->data)
        return 0;
    // A handle attached to a resource takes its size from its own field, the others from their
    // block.
    const SInt32 size = handle->resource ? handle->size : GetHandleStructSize(handle);
    return size > 0 ? static_cast<size_t>(size) : 0;
}

// Owns the handle from GetDataHandle, so an early return in a getter still disposes it. Copying is
// deleted because two owners would dispose the same handle twice.
struct Copy {
    HandleStruct* handle;
    explicit Copy(HandleStruct* h) : handle(h) {}
    ~Copy() { DisposeHandleStruct(handle); }
    Copy(const Copy&) = delete;
    Copy& operator=(const Copy&) = delete;
    bool HasData() const { return handle && handle->data; }
    size_t Size() const { return DataSize(handle); }
    const unsigned char* Bytes() const {
        return reinterpret_cast<const unsigned char*>(handle->data);
    }
};

} // namespace

HandleStruct* AEPiplHandler::GetDataHandle(UInt32 key) const {
    const size_t size = DataSize(fPipl);
    if (size < kFirstProperty)
        return nullptr;
    StHandleLocker lock(fPipl);
    const auto* bytes = reinterpret_cast<const unsigned char*>(fPipl->data);
    const SInt32 count = static_cast<SInt32>(ReadLE32(bytes + kCountOffset));
    size_t offset = kFirstProperty;
    for (SInt32 i = 0; i < count; ++i) {
        // The offset is at most size here, so the unsigned subtraction cannot wrap, and a count
        // larger than the list ends the walk at this test.
        if (size - offset < kPropertyHeader)
            return nullptr;
        const UInt32 propertyKey = ReadLE32(bytes + offset + 4);
        const SInt32 length = static_cast<SInt32>(ReadLE32(bytes + offset + 12));
        const size_t data = offset + kPropertyHeader;
        if (length < 0 || static_cast<size_t>(length) > size - data)
            return nullptr;
        // The match is tested before the padding, so a last property whose padding is cut off is
        // still found.
        if (propertyKey == key) {
            HandleStruct* copy = NewHandleStruct(length);
            // A null block is accepted for a zero length, where there is nothing to copy.
            if (!copy || (length > 0 && !copy->data)) {
                DisposeHandleStruct(copy);
                return nullptr;
            }
            if (length > 0)
                std::memcpy(copy->data, bytes + data, static_cast<size_t>(length));
            return copy;
        }
        // Data is padded to four bytes: length 5 gives 3, length 8 gives 0.
        const size_t padding = length % 4 ? 4 - length % 4 : 0;
        const size_t next = data + static_cast<size_t>(length);
        if (padding > size - next)
            return nullptr;
        offset = next + padding;
    }
    return nullptr;
}

bool AEPiplHandler::GetUInt32(UInt32 key, UInt32* out) const {
    Copy copy(GetDataHandle(key));
    if (!copy.HasData() || copy.Size() < 4) {
        *out = 0;
        return false;
    }
    *out = ReadLE32(copy.Bytes());
    return true;
}

bool AEPiplHandler::GetSInt32(UInt32 key, SInt32* out) const {
    UInt32 value = 0;
    const bool found = GetUInt32(key, &value);
    *out = static_cast<SInt32>(value);
    return found;
}

bool AEPiplHandler::GetStr255(UInt32 key, unsigned char* out) const {
    // Zero past the copied bytes, so a reader that looks for the first zero
    // byte finds one inside the buffer.
    std::memset(out, 0, 256);
    Copy copy(GetDataHandle(key));
    if (!copy.HasData())
        return false;
    // Stopping at 255 leaves the last of the 256 bytes zero.
    const size_t n = copy.Size() < 255 ? copy.Size() : 255;
    std::memcpy(out, copy.Bytes(), n);
    return copy.Size() <= 255;
}

std::string AEPiplHandler::StringText(const unsigned char* str255) {
    if (!str255)
        return std::string();
    const char* text = reinterpret_cast<const char*>(str255 + 1);
    // The first byte caps the scan, so in a 256-byte buffer even a count of 255 ends at the last
    // byte.
    return std::string(text, strnlen(text, str255[0]));
}

bool AEPiplHandler::GetName(unsigned char* out) const {
    return GetStr255(ZKT_FOURCC('n', 'a', 'm', 'e'), out);
}

bool AEPiplHandler::GetMatchName(unsigned char* out) const {
    return GetStr255(ZKT_FOURCC('e', 'M', 'N', 'A'), out);
}

bool AEPiplHandler::GetCategory(unsigned char* out) const {
    return GetStr255(ZKT_FOURCC('c', 'a', 't', 'g'), out);
}

UInt32 AEPiplHandler::GetGlobalFlags() const {
    SInt32 flags = 0;
    GetSInt32(ZKT_FOURCC('e', 'G', 'L', 'O'), &flags);
    return static_cast<UInt32>(flags);
}

bool AEPiplHandler::IsObsolete() const {
    return (GetGlobalFlags() >> 21) & 1;
}

bool AEPiplHandler::GetEffectSpecVersion(RPX_SpecVersion* out) const {
    SInt32 value = 0;
    if (!GetSInt32(ZKT_FOURCC('e', 'S', 'V', 'R'), &value))
        return false;
    if (out) {
        // A value of 0x0002000D gives major 13 and minor 2.
        out->majorVersion = static_cast<UInt16>(static_cast<UInt32>(value) & 0xFFFF);
        out->minorVersion = static_cast<UInt16>(static_cast<UInt32>(value) >> 16);
    }
    return true;
}

bool AEPiplHandler::GetPluginVersion(RPX_PluginVersion& out) const {
    UInt32 v = 0;
    if (!GetUInt32(ZKT_FOURCC('e', 'V', 'E', 'R'), &v))
        return false;
    // Unpacks bit fields from the top down: 0x91A05 gives version 1, subversion 2, bugFix 3, stage
    // 1 and build 5.
    out.version = static_cast<UInt16>((v >> 19) & 7);
    out.subversion = static_cast<UInt16>((v >> 15) & 15);
    out.bugFix = static_cast<UInt16>((v >> 11) & 15);
    out.stage = static_cast<UInt8>((v >> 9) & 3);
    out.build = static_cast<UInt16>(v & 0x1FF);
    return true;
}

bool AEPiplHandler::GetCFMCodeDesc(RPX_CFMCodeDesc& out) const {
    Copy copy(GetDataHandle(ZKT_FOURCC('p', 'w', 'p', 'c')));
    if (!copy.HasData() || copy.Size() < 9)
        return false;
    const unsigned char* bytes = copy.Bytes();
    out.containerOffset = static_cast<SInt32>(ReadLE32(bytes));
    out.containerLength = static_cast<SInt32>(ReadLE32(bytes + 4));
    // The size is at least 9 here, so this cannot wrap. A length byte of 20 with 12 bytes present
    // stores 12 as the count and copies 12.
    const size_t present = copy.Size() - 9;
    const size_t n = bytes[8] < present ? bytes[8] : present;
    std::memset(out.entryName, 0, sizeof out.entryName);
    out.entryName[0] = static_cast<unsigned char>(n);
    std::memcpy(out.entryName + 1, bytes + 9, n);
    return true;
}

bool AEPiplHandler::GetPIWin32X86CodeDesc(std::string& out) const {
    out.clear();
    Copy copy(GetDataHandle(ZKT_FOURCC('w', 'x', '8', '6')));
    if (copy.HasData())
        out.assign(reinterpret_cast<const char*>(copy.Bytes()), copy.Size());
    return !out.empty();
}

ZKT_END_NAMESPACE
