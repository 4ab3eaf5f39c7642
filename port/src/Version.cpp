/*
 * Answers the Win32 version calls from the resource section of a module file, and adds a few small
 * system queries and wsprintfA. BuildBlock reads the file's version resource, checks it and
 * repacks it into a self-contained block. GetFileVersionInfoSizeA reports that block's size and
 * GetFileVersionInfoA builds it again and copies it out, so a caller asks for the size first.
 * VerQueryValueA then answers from the copied bytes alone and returns pointers into them, so the
 * caller's buffer must outlive the answers.
 */
#include "zktport/Version.h"

#include "ElfSection.h"
#include "ResourceTable.h"
#include "SettingsFolder.h"
#include "Utf8.h"

#include "zktport/LastError.h"
#include "zktport/ResourceFormat.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The block GetFileVersionInfoA hands out: magic, total size, the fixed
// information, the translation count and translations, then the strings as
// key and value texts ("\StringFileInfo\table\name"), ended by an empty key.
constexpr uint32_t kBlockMagic = 0x5654'4B5A; // "ZKTV"
constexpr size_t kFixedAt = 8;
constexpr size_t kTranslationsAt = kFixedAt + sizeof(VS_FIXEDFILEINFO);

uint32_t Le16(const uint8_t* p) {
    return p[0] | p[1] << 8;
}

uint32_t Le32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// VerQueryValueA reads these numbers back with Le32, so the host-order copy relies on a
// little-endian host. The four bytes at that offset must already exist in out.
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    std::memcpy(out.data() + at, &v, 4);
}

// Reads the version resource of a file into a block; false with the last
// error set.
bool BuildBlock(const char* path, std::vector<uint8_t>& block) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::vector<uint8_t> section;
    switch (zktport::ReadModuleResources(path, section)) {
    case zktport::ElfRead::kFound:
        break;
    case zktport::ElfRead::kNoSection:
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return false;
    case zktport::ElfRead::kCannotOpen:
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    default:
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return false;
    }
    zktport::ResourceTable table;
    table.Parse(section.data(), section.size());
    const zktport::ResourceKey type{true, ZKT_RT_VERSION, nullptr};
    const zktport::ResourceKey name{true, 1, nullptr};
    const zktport::ResourceEntry* entry = table.Find(type, name);
    if (!entry) {
        SetLastError(table.HasType(type) ? ERROR_RESOURCE_NAME_NOT_FOUND
                                         : ERROR_RESOURCE_TYPE_NOT_FOUND);
        return false;
    }
    const uint8_t* p = entry->data;
    const size_t size = entry->size;
    // The header is 22 bytes: signature, four 32-bit version numbers and a 16-bit count of
    // translations at offset 20. The length test comes first so that the reads after it stay
    // inside the data; two translations then need 22 + 8 = 30 bytes.
    if (size < 22 || Le32(p) != ZKT_VERSION_SIGNATURE ||
        size < 22 + 4 * static_cast<size_t>(Le16(p + 20))) {
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    const size_t translations = Le16(p + 20);
    // Everything up to the strings has a size known from the count, so it is laid out zeroed and
    // filled in by offset. The strings are appended behind it.
    block.assign(kTranslationsAt + 4 + 4 * translations, 0);
    VS_FIXEDFILEINFO fixed{};
    fixed.dwSignature = ZKT_VERSION_SIGNATURE;
    fixed.dwStrucVersion = 0x00010000;
    fixed.dwFileVersionMS = Le32(p + 4);
    fixed.dwFileVersionLS = Le32(p + 8);
    fixed.dwProductVersionMS = Le32(p + 12);
    fixed.dwProductVersionLS = Le32(p + 16);
    std::memcpy(block.data() + kFixedAt, &fixed, sizeof fixed);
    Put32(block, kTranslationsAt, static_cast<uint32_t>(translations));
    // The first 16-bit half goes in the low word: bytes 09 04 B0 04 give 0x0409 and 0x04B0, stored
    // as 0x04B00409.
    for (size_t i = 0; i < translations; ++i)
        Put32(block, kTranslationsAt + 4 + 4 * i,
              Le16(p + 22 + 4 * i) | Le16(p + 24 + 4 * i) << 16);
    // String entries: three terminated texts each.
    size_t at = 22 + 4 * translations;
    while (at < size) {
        std::string texts[3];
        for (std::string& t : texts) {
            // An entry cut off after its first or second text arrives here with at equal to size,
            // and counts as bad data like a text without its terminator.
            const void* end = at < size ? std::memchr(p + at, 0, size - at) : nullptr;
            if (!end) {
                SetLastError(ERROR_INVALID_DATA);
                return false;
            }
            const size_t length = static_cast<const uint8_t*>(end) - (p + at);
            t.assign(reinterpret_cast<const char*>(p + at), length);
            at += length + 1;
        }
        // The prefix keeps a key from being empty even when both names are, so the empty key that
        // ends the block can't be mistaken for an entry.
        const std::string key = "\\StringFileInfo\\" + texts[0] + "\\" + texts[1];
        block.insert(block.end(), key.begin(), key.end());
        block.push_back(0);
        block.insert(block.end(), texts[2].begin(), texts[2].end());
        block.push_back(0);
    }
    block.push_back(0);
    // The total size is known only now that the strings are in, so the first eight bytes are
    // filled last.
    Put32(block, 0, kBlockMagic);
    Put32(block, 4, static_cast<uint32_t>(block.size()));
    return true;
}

// Compares without regard to letter case. The loop stops at the first end or difference, and the
// final test is true only if both texts ended together, so a prefix doesn't match.
bool SameText(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) !=
            std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

} // namespace

extern "C" DWORD GetFileVersionInfoSizeA(const char* path, DWORD* handle) {
    if (handle)
        *handle = 0;
    std::vector<uint8_t> block;
    return BuildBlock(path, block) ? static_cast<DWORD>(block.size()) : 0;
}

extern "C" BOOL GetFileVersionInfoA(const char* path, DWORD, DWORD size, void* data) {
    std::vector<uint8_t> block;
    if (!BuildBlock(path, block))
        return FALSE;
    if (!data || size < block.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(data, block.data(), block.size());
    return TRUE;
}

extern "C" BOOL VerQueryValueA(const void* block, const char* subBlock, void** value,
                               UINT* length) {
    const auto* b = static_cast<const uint8_t*>(block);
    if (!b || !subBlock || !value || Le32(b) != kBlockMagic) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const size_t size = Le32(b + 4);
    auto answer = [&](const uint8_t* at, size_t bytes) {
        *value = const_cast<uint8_t*>(at);
        if (length)
            *length = static_cast<UINT>(bytes);
        return TRUE;
    };
    if (std::strcmp(subBlock, "\\") == 0)
        return answer(b + kFixedAt, sizeof(VS_FIXEDFILEINFO));
    const size_t translations = Le32(b + kTranslationsAt);
    if (SameText(subBlock, "\\VarFileInfo\\Translation")) {
        if (translations == 0)
            return FALSE;
        return answer(b + kTranslationsAt + 4, 4 * translations);
    }
    // The block was written by GetFileVersionInfoA: every text is
    // terminated before size.
    size_t at = kTranslationsAt + 4 + 4 * translations;
    // Walks key and text pairs until the empty key. A text is returned with its terminator
    // counted, so "1.0" gives a length of 4.
    while (at < size && b[at]) {
        const char* key = reinterpret_cast<const char*>(b + at);
        at += std::strlen(key) + 1;
        const char* text = reinterpret_cast<const char*>(b + at);
        const size_t textLength = std::strlen(text);
        if (SameText(key, subBlock))
            return answer(b + at, textLength + 1);
        at += textLength + 1;
    }
    return FALSE;
}

extern "C" UINT GetSystemDirectoryA(char* buffer, UINT size) {
    const std::string folder = zktport::SettingsFolder();
    if (folder.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    const std::string path = folder + "/system";
    // Too small a buffer gets the size needed including the terminator, success the length without
    // it. For "/a/system", 9 characters, a size of 9 returns 10 and writes nothing; a size of 10
    // returns 9.
    if (!buffer || size <= path.size())
        return static_cast<UINT>(path.size() + 1);
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<UINT>(path.size());
}

extern "C" BOOL GetVersionExA(OSVERSIONINFOA* info) {
    if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    info->dwMajorVersion = 5;
    info->dwMinorVersion = 1;
    info->dwBuildNumber = 2600;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    info->szCSDVersion[0] = 0;
    return TRUE;
}

extern "C" int wsprintfA(char* out, const char* format, ...) {
    constexpr size_t kLimit = 1024;
    if (!out)
        return 0;
    std::string text;
    va_list args;
    va_start(args, format);
    // The test on the length stops the loop once the limit is reached, though the last piece may
    // carry the text past it; the cut at the end deals with that.
    for (const char* f = format ? format : ""; *f && text.size() < kLimit;) {
        if (*f != '%') {
            text += *f++;
            continue;
        }
        // A conversion: flags, width, precision, size, type.
        std::string conversion = "%";
        ++f;
        while (*f == '-' || *f == '0' || *f == '#')
            conversion += *f++;
        while (std::isdigit(static_cast<unsigned char>(*f)))
            conversion += *f++;
        if (*f == '.') {
            conversion += *f++;
            while (std::isdigit(static_cast<unsigned char>(*f)))
                conversion += *f++;
        }
        bool shortNumber = false;
        // An l is dropped, so %ld takes an int from the arguments just as %d does.
        if (*f == 'l') {
            ++f;
        } else if (*f == 'h') {
            shortNumber = true;
            ++f;
        }
        const char type = *f ? *f++ : '\0';
        char piece[kLimit + 1];
        piece[0] = 0;
        switch (type) {
        case 'd':
        case 'i': {
            int v = va_arg(args, int);
            // Keeps the low 16 bits with their sign: 40000 under %hd prints as -25536.
            if (shortNumber)
                v = static_cast<int16_t>(v);
            std::snprintf(piece, sizeof piece, (conversion + 'd').c_str(), v);
            break;
        }
        case 'u':
        case 'x':
        case 'X': {
            unsigned v = va_arg(args, unsigned);
            if (shortNumber)
                v = static_cast<uint16_t>(v);
            std::snprintf(piece, sizeof piece, (conversion + type).c_str(), v);
            break;
        }
        case 'c':
            std::snprintf(piece, sizeof piece, (conversion + 'c').c_str(), va_arg(args, int));
            break;
        case 's': {
            const char* s = va_arg(args, const char*);
            std::snprintf(piece, sizeof piece, (conversion + 's').c_str(), s ? s : "(null)");
            break;
        }
        case '\0':
            break;
        default:
            // %% and any character without a conversion stand for themselves.
            piece[0] = type;
            piece[1] = 0;
            break;
        }
        text += piece;
    }
    va_end(args);
    // The length is limited to 1023 bytes so that the terminator still fits in 1024; out must have
    // room for that much, since its size isn't known here.
    const size_t n = zktport::Utf8Cut(text.c_str(), text.size(), kLimit - 1);
    std::memcpy(out, text.c_str(), n);
    out[n] = 0;
    return static_cast<int>(n);
}
