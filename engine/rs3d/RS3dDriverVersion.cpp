/*
 * Finds the installed OpenGL driver library and judges its version. FindOpenGLDriverDll walks the
 * driver entries of the registry to a file path, ReadFileVersionInfo takes the texts from that
 * file, and ValidateDriverVersion compares such a version text after ParseDriverVersion has split
 * it into four numbers. NVidiaDriverTooNew goes its own way: it reads the binary version of one
 * fixed file name.
 */
#include "RS3dDriverVersion.h"

#include "platform/HostKinds.h"

#include "zktport/LastError.h"
#include "zktport/Registry.h"
#include "zktport/Version.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

const char kNtDrivers[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\OpenGLDrivers";
const char kDrivers[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\OpenGLDrivers";

void CopyText(char* out, size_t size, const char* text) {
    std::snprintf(out, size, "%s", text ? text : "");
}

} // namespace

bool FindOpenGLDriverDll(char* path, int size) {
    OSVERSIONINFOA os{};
    os.dwOSVersionInfoSize = sizeof os;
    // The two system families keep the driver list under different keys.
    const bool nt = GetVersionExA(&os) && os.dwPlatformId == VER_PLATFORM_WIN32_NT;
    const char* keyName = nt ? kNtDrivers : kDrivers;
    HKEY drivers = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyName, 0, KEY_READ, &drivers) != ERROR_SUCCESS)
        return false;
    for (DWORD index = 0;; ++index) {
        char subKey[257];
        DWORD length = sizeof subKey;
        const LONG found =
            RegEnumKeyExA(drivers, index, subKey, &length, nullptr, nullptr, nullptr, nullptr);
        if (found == ERROR_NO_MORE_ITEMS)
            break;
        if (found != ERROR_SUCCESS || subKey[0] == 0)
            continue;
        char keyPath[600];
        std::snprintf(keyPath, sizeof keyPath, "%s\\%s", keyName, subKey);
        HKEY driver = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_READ, &driver) != ERROR_SUCCESS)
            continue;
        // One byte more than the registry may fill: a registry string can lack its terminator,
        // which is therefore set by hand below.
        char dll[129] = "";
        DWORD dllSize = 128;
        DWORD type = 0;
        const bool hasDll =
            RegQueryValueExA(driver, "Dll", nullptr, &type, reinterpret_cast<BYTE*>(dll),
                             &dllSize) == ERROR_SUCCESS &&
            type == REG_SZ;
        RegCloseKey(driver);
        if (!hasDll || !path || size < 1)
            continue;
        dll[128] = 0;
        char folder[260] = "";
        GetSystemDirectoryA(folder, sizeof folder < size_t(size) ? sizeof folder : UINT(size));
        // A value that already contains the system folder is taken as a full path, any other is
        // put behind the folder: "driver.dll" becomes "C:\Windows\System32/driver.dll". The
        // comparison is case-sensitive.
        if (folder[0] && std::strstr(dll, folder))
            CopyText(path, size_t(size), dll);
        else
            std::snprintf(path, size_t(size), "%s/%s", folder, dll);
        // The search ends at the first file with a version resource. If none has one, path keeps
        // the last candidate and the result is still true.
        if (GetFileVersionInfoSizeA(path, nullptr) != 0)
            break;
    }
    RegCloseKey(drivers);
    return true;
}

void ReadFileVersionInfo(const char* path, RS3dFileVersionInfo& out) {
    // Cleared first, so that each early return leaves empty texts.
    out.fCompanyName[0] = out.fFileDescription[0] = out.fFileVersion[0] = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, nullptr);
    if (size == 0)
        return;
    std::vector<uint8_t> block(size);
    if (!GetFileVersionInfoA(path, 0, size, block.data()))
        return;
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length) || length < 4)
        return;
    DWORD translation = 0;
    std::memcpy(&translation, value, 4);
    // Language in the high half, code page in the low half.
    translation = translation << 16 | translation >> 16;
    struct {
        const char* name;
        char* text;
    } wanted[] = {{"CompanyName", out.fCompanyName},
                  {"FileDescription", out.fFileDescription},
                  {"FileVersion", out.fFileVersion}};
    for (const auto& w : wanted) {
        char query[128];
        // The resource names its text block by language and code page in hexadecimal: language
        // 0409 and code page 04e4 give "\StringFileInfo\040904e4\CompanyName".
        wsprintfA(query, "\\StringFileInfo\\%08lx\\%s", translation, w.name);
        if (VerQueryValueA(block.data(), query, &value, &length))
            CopyText(w.text, sizeof out.fCompanyName, static_cast<const char*>(value));
    }
    if (out.fCompanyName[0]) {
        if (char* at = std::strstr(out.fFileDescription, out.fCompanyName)) {
            const size_t cut = std::strlen(out.fCompanyName);
            // The ranges overlap, hence memmove; the extra byte is the terminator. A space after
            // the name stays in the text.
            std::memmove(at, at + cut, std::strlen(at + cut) + 1);
        }
    }
}

void ParseDriverVersion(const char* text, int values[4]) {
    if (!text || !values)
        return;
    const char* field = text;
    for (int i = 0; i < 4; ++i) {
        const char* p = field;
        while (*p == ' ' || *p == '\t')
            ++p;
        long long v = 0;
        while (std::isdigit(static_cast<unsigned char>(*p))) {
            v = v * 10 + (*p - '0');
            // Clamping at every digit keeps a long row of digits from overflowing.
            if (v > INT_MAX)
                v = INT_MAX;
            ++p;
        }
        values[i] = static_cast<int>(v);
        // Searched from the start of the field, so other characters behind the digits are skipped:
        // "6b.13" gives 6 and 13. A field without digits gives 0.
        const char* dot = std::strchr(field, '.');
        if (!dot)
            break;
        field = dot + 1;
    }
}

bool ValidateDriverVersion(const char* version, const int* minimum, const int* excluded) {
    // Fields missing from the text count as 0, and a null version compares as 0.0.0.0.
    int v[4] = {0, 0, 0, 0};
    ParseDriverVersion(version ? version : "", v);
    if (excluded && std::memcmp(v, excluded, sizeof v) == 0)
        return false;
    if (!minimum)
        return true;
    for (int i = 0; i < 4; ++i) {
        if (v[i] > minimum[i])
            return true;
        if (v[i] < minimum[i])
            return false;
    }
    return true;
}

bool NVidiaDriverTooNew() {
    if (!xIsRunningPRM)
        return false;
    // The 16 extra bytes hold the 12 characters appended below and the terminator.
    char path[256 + 16] = {0};
    GetSystemDirectoryA(path, 256);
    // The folder separator of this system, as the driver search uses.
    std::strcat(path, "/nvoglnt.dll");
    const DWORD size = GetFileVersionInfoSizeA(path, nullptr);
    if (size == 0)
        return false;
    std::vector<unsigned char> block(size);
    if (!GetFileVersionInfoA(path, 0, size, block.data()))
        return false;
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block.data(), "\\", &value, &length) || !value ||
        length < sizeof(VS_FIXEDFILEINFO))
        return false;
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(value);
    // Each 32-bit half carries two fields: 0x0006000E is 6 and 14.
    const unsigned version[4] = {info->dwFileVersionMS >> 16, info->dwFileVersionMS & 0xFFFF,
                                 info->dwFileVersionLS >> 16, info->dwFileVersionLS & 0xFFFF};
    const unsigned limit[4] = {6, 14, 10, 4523};
    for (int i = 0; i < 4; ++i)
        if (version[i] != limit[i])
            return version[i] > limit[i];
    return false;
}

ZKT_END_NAMESPACE
