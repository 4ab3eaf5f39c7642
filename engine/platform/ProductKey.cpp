#include "ProductKey.h"

#include "zktport/Alerts.h"
#include "zktport/FileKinds.h"
#include "zktport/LastError.h"
#include "zktport/NumberSettings.h"
#include "zktport/ShownText.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

// What gave the value name: the user's value, or the host's own default
// while the store holds none, which is no value of the user's.
std::string ValueSubject(const char* name) {
    if (!ProductValueAnswered(name))
        return "the registry's \"" + std::string(name) + "\" value";
    const std::string unset = "the registry's \"" + std::string(name) + "\" value is unset";
    if (std::strcmp(name, "Presets") == 0)
        return "zkt-host's default preset folder (the data folder, as " + unset + ")";
    if (std::strcmp(name, "Documentation") == 0)
        return "zkt-host's default manuals folder (the settings folder's Documentation, as " +
               unset + ")";
    return "zkt-host's default (as " + unset + ")";
}

void TellProductValue(const char* name, const std::string& why, const std::string& instead) {
    // Each reader of the value reads it often: once a process is enough.
    if (!why.empty() &&
        zkt_first_telling(("registry value " + std::string(name) + ": " + instead).c_str()))
        zkt_alert("Vornak FX", (ValueSubject(name) + " " + why + "; " + instead).c_str(),
                  kZktAlertIconWarning | kZktAlertHostMessage);
}

// " (REG_EXPAND_SZ)" for a type the system names; empty for another.
std::string TypeName(DWORD type) {
    switch (type) {
    case REG_EXPAND_SZ:
        return " (REG_EXPAND_SZ, hex(2) in the store)";
    case REG_BINARY:
        return " (REG_BINARY, hex in the store)";
    case REG_MULTI_SZ:
        return " (REG_MULTI_SZ, hex(7) in the store)";
    default:
        return std::string();
    }
}

} // namespace

std::string ProductRegistryPath() {
    return std::string("Software\\Vornak FX, Inc.\\") + "Vornak Strata Ravarara 3.0\\";
}

bool ProductValueAnswered(const char* name) {
    return zkt_registry_value_answered(HKEY_LOCAL_MACHINE, ProductRegistryPath().c_str(), name) !=
           0;
}

HKEY OpenProductKey(const std::string& subkey, REGSAM access) {
    HKEY key = nullptr;
    const std::string path = ProductRegistryPath() + subkey;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, access, &key) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

namespace {

// Why value (the default where null) of the open key names no folder: no
// text, an empty one, or one not read into size bytes where size is not 0;
// empty when it may name one. type is the value's type, REG_NONE when
// there is none.
std::string WhyUnread(HKEY key, const char* value, size_t size, DWORD& type) {
    type = REG_NONE;
    DWORD bytes = 0;
    if (RegQueryValueExA(key, value, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS) {
        type = REG_NONE;
        return std::string();
    }
    std::vector<BYTE> text(size_t(bytes) + 1, 0);
    DWORD got = bytes;
    if (RegQueryValueExA(key, value, nullptr, &type, text.data(), &got) != ERROR_SUCCESS)
        got = 0;
    if (type == REG_DWORD && got == 4) {
        uint32_t number = 0;
        std::memcpy(&number, text.data(), 4);
        return "is the number " + std::to_string(number) + ", not a folder's name";
    }
    if (type != REG_SZ)
        return "is of type " + std::to_string(type) + TypeName(type) + ", not a folder's name";
    if (text[0] == 0)
        return "is empty, naming no folder";
    if (size > 0 && bytes >= size)
        return "\"" + zktport::ShownText(reinterpret_cast<const char*>(text.data())) + "\" is " +
               std::to_string(bytes - 1) + " bytes long, past the " + std::to_string(size - 2) +
               " of a folder it may name";
    return std::string();
}

} // namespace

void TellUnreadProductValue(const char* name, size_t size, const std::string& instead) {
    HKEY key = OpenProductKey("", KEY_READ);
    if (!key)
        return;
    DWORD type = REG_NONE;
    const std::string why = WhyUnread(key, name, size, type);
    RegCloseKey(key);
    TellProductValue(name, why, instead);
}

void TellClassesDefaultOfOtherType(const std::string& key, const char* name,
                                   const std::string& instead) {
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return;
    DWORD type = REG_NONE;
    const std::string why = WhyUnread(handle, nullptr, 0, type);
    RegCloseKey(handle);
    if (type != REG_SZ)
        TellProductValue(name, why, instead);
}

bool TellNoProductFolder(const char* name, const std::string& folder, const std::string& instead,
                         bool missingMade) {
    // A relative path would name another folder from each working folder.
    if (folder.empty() || folder[0] != '/') {
        TellProductValue(name,
                         "\"" + zktport::ShownText(folder) +
                             "\" is a relative path, naming a folder below whatever "
                             "folder a command is run in",
                         instead);
        return true;
    }
    struct stat st;
    const bool looked = stat(folder.c_str(), &st) == 0;
    const int error = errno;
    if (looked ? S_ISDIR(st.st_mode) : missingMade)
        return false;
    std::string why = "\"" + zktport::ShownText(folder) + "\" ";
    if (looked) {
        const char* kind = zkt_file_kind(st.st_mode);
        why += std::string("is ") + (kind ? kind : "a file") + ", not a folder";
    } else if (error == ENOENT || error == ENOTDIR) {
        why += "names a folder that is not there";
    } else {
        why += std::string("names no folder that can be looked at: ") + std::strerror(error);
    }
    TellProductValue(name, why, instead);
    return true;
}

ZKT_END_NAMESPACE
