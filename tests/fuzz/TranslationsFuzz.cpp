// The translation dictionary ("Vornak Language Pack.ecs", UTF-16 XML) in
// the preset folder.
#include "FuzzScratch.h"

#include "files/UTranslate.h"
#include "platform/ProductKey.h"

#include "zktport/Registry.h"

#include <cstring>

using namespace zkt;

namespace {

// The "Presets" value names the scratch folder, once.
const std::string& PresetFolder() {
    // The static's initialiser runs on the first call only; later inputs reuse the folder and
    // leave the registry alone.
    static const std::string folder = [] {
        const std::string home = fuzz::Home();
        HKEY key = nullptr;
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, ProductRegistryPath().c_str(), 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr);
        // The size counts the terminating null, as REG_SZ data should.
        RegSetValueExA(key, "Presets", 0, REG_SZ, reinterpret_cast<const BYTE*>(home.c_str()),
                       static_cast<DWORD>(home.size() + 1));
        RegCloseKey(key);
        return home;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // PresetFolder() sets the registry value while the path is built, so it is in place before any
    // translation is asked for.
    fuzz::WriteFile(PresetFolder() + "/Vornak Language Pack.ecs", data, size);
    // Comes after the write, so the lookups below do not answer from an earlier input's
    // dictionary.
    UTranslate::ResetTranslations();
    for (const char* key : {"Radius", "Amount", "", "Blend"})
        UTranslate::GetTranslation(static_cast<SInt32>(std::strlen(key)), key);
    char text[64] = "Radius";
    UTranslate::TranslateCString(text, sizeof text);
    // A Pascal string: the length byte 6, then six characters; sizeof passes the room available.
    unsigned char pascal[64] = {6, 'A', 'm', 'o', 'u', 'n', 't'};
    UTranslate::TranslatePString(pascal, sizeof pascal);
    UTranslate::DictionarySize();
    UTranslate::ResetTranslations();
    return 0;
}
