// The product's key in the settings store.
#pragma once

#include "ZktConfig.h"
#include "zktport/Registry.h"

#include <cstddef>
#include <string>

ZKT_BEGIN_NAMESPACE

// "Software\Vornak FX, Inc.\Vornak Strata Ravarara 3.0\"
std::string ProductRegistryPath();

// The product key + subkey below HKEY_LOCAL_MACHINE opened with access;
// null when it is missing or cannot be opened so. The caller closes it.
HKEY OpenProductKey(const std::string& subkey, REGSAM access);

// Tells once a process, as a warning, why the value of the product key
// that is there cannot be read (no text, or not into size bytes where size
// is not 0) and what is used instead.
void TellUnreadProductValue(const char* name, size_t size, const std::string& instead);

ZKT_END_NAMESPACE
