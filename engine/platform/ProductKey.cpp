#include "ProductKey.h"

#include "zktport/LastError.h"

ZKT_BEGIN_NAMESPACE

std::string ProductRegistryPath() {
    return std::string("Software\\Vornak FX, Inc.\\") + "Vornak Strata Ravarara 3.0\\";
}

HKEY OpenProductKey(const std::string& subkey, REGSAM access) {
    HKEY key = nullptr;
    const std::string path = ProductRegistryPath() + subkey;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, access, &key) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

ZKT_END_NAMESPACE
