// Which OpenGL driver library is installed and which version it has: the
// driver found through the registry, its version resource, and dotted
// four-part versions (6.14.10.4523) split and compared.
#pragma once

#include "ZktConfig.h"

ZKT_BEGIN_NAMESPACE

// The texts of a library's version resource, each at most 259 characters.
struct RS3dFileVersionInfo {
    char fCompanyName[260];
    char fFileDescription[260]; // without the company name
    char fFileVersion[260];
};

// The path of the installed driver library into path (size bytes); false
// only when the registry key of the drivers cannot be opened.
bool FindOpenGLDriverDll(char* path, int size);
// The three texts of the library's version resource; all empty when it has
// none.
void ReadFileVersionInfo(const char* path, RS3dFileVersionInfo& out);
// Splits a dotted version into values; fields the text lacks keep the
// caller's values.
void ParseDriverVersion(const char* text, int values[4]);
// True when the version is at least minimum; false when excluded is given
// and equals it.
bool ValidateDriverVersion(const char* version, const int* minimum, const int* excluded);
// Under Premiere Pro only: the NVIDIA driver library of the system folder
// has a fixed file version later than 6.14.10.4523. False when the library
// or its version cannot be read.
bool NVidiaDriverTooNew();

ZKT_END_NAMESPACE
