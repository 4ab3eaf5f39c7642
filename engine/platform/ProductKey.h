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

// Whether the value name the product key answers is the host's own default
// (zkt_registry_value_answered), no value of the user's.
bool ProductValueAnswered(const char* name);

// Tells once a process, as a warning, why the value of the product key
// that is there cannot be read (no text, or not into size bytes where size
// is not 0) and what is used instead.
void TellUnreadProductValue(const char* name, size_t size, const std::string& instead);

// Tells as TellUnreadProductValue does a default value of HKEY_CLASSES_ROOT's
// key that is there and is no text (a number, another type), named name.
void TellClassesDefaultOfOtherType(const std::string& key, const char* name,
                                   const std::string& instead);

// Whether the folder that the value name gave is none (a relative path, a
// file, a device; missing or below a file, unless missingMade, as a folder
// the reader makes or fails to make in words): then told once a process as
// TellUnreadProductValue tells.
bool TellNoProductFolder(const char* name, const std::string& folder, const std::string& instead,
                         bool missingMade);

ZKT_END_NAMESPACE
