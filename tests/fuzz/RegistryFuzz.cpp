// Registry files: a hive file of the settings store read as the calls read
// it (in any of the encodings of the user options, in the store's forms or
// a registry export's), every key reached by enumeration from the top,
// every value of the known names queried, the lines it does not read
// taken, and one change held, then one written back in the file's
// encoding, beside a line of the name it does not read too.
#include "FuzzScratch.h"

#include "zktport/Registry.h"

#include <string>

namespace {

void Walk(HKEY key, int depth) {
    char data[64];
    for (const char* name : {"", "Presets", "DefaultLibraryPath", "Documentation", "Value"}) {
        DWORD type = 0, size = sizeof data;
        RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
        size = 0;
        RegQueryValueExA(key, name, nullptr, &type, nullptr, &size);
    }
    if (depth == 4)
        return;
    for (DWORD i = 0; i < 16; ++i) {
        char name[256];
        DWORD size = sizeof name;
        if (RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        HKEY sub = nullptr;
        if (RegOpenKeyExA(key, name, 0, KEY_READ, &sub) == ERROR_SUCCESS) {
            Walk(sub, depth + 1);
            RegCloseKey(sub);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string folder = fuzz::Home() + "/registry";
    fuzz::WriteFile(folder + "/HKEY_LOCAL_MACHINE.reg", data, size);
    for (HKEY hive : {HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT})
        Walk(hive, 0);
    for (bool held : {true, false}) {
        if (held)
            zkt_registry_hold_changes(1);
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Fuzz", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr) == ERROR_SUCCESS) {
            const DWORD one = 1;
            RegSetValueExA(key, "Value", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one),
                           sizeof one);
            // A value of no UTF-8, which a UTF-16 file holds escaped.
            const char text[] = "caf\xE9 \xED\xA0\x80";
            RegSetValueExA(key, "Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                           sizeof text);
            RegSetValueExA(key, "Presets", 0, REG_SZ, reinterpret_cast<const BYTE*>("/p"), 3);
            Walk(key, 4);
            RegCloseKey(key);
        }
        if (held)
            zkt_registry_hold_changes(0);
    }
    while (zkt_take_registry_failure(nullptr, 0, nullptr, 0, nullptr)) {
    }
    char words[64];
    while (zkt_take_registry_unread_lines(words, sizeof words) > 0) {
    }
    return 0;
}
