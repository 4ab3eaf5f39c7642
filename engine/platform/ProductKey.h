// The product's key in the settings store.
#pragma once

#include "ZktConfig.h"
#include "zktport/Registry.h"

#include <string>

ZKT_BEGIN_NAMESPACE

// "Software\Vornak FX, Inc.\Vornak Strata Ravarara 3.0\"
std::string ProductRegistryPath();

// The product key + subkey below HKEY_LOCAL_MACHINE opened with access;
// null when it is missing or cannot be opened so. The caller closes it.
HKEY OpenProductKey(const std::string& subkey, REGSAM access);

ZKT_END_NAMESPACE
