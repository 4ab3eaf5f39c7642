// Module resources in the manner of the Win32 resource calls. A module's
// resources are the blob of its "zkt_rsrc" section (ResourceFormat.h),
// read in memory for a loaded module and from the file for a data file.
// A blob that is corrupt or truncated is treated as holding no resources.
//
// Types and names are texts, or integer IDs given as MAKEINTRESOURCEA(id).
// Texts match exactly (byte for byte). A null module stands for the
// executable.
#pragma once

#include "zktport/WinTypes.h"
#include "zktport/ResourceFormat.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MAKEINTRESOURCEA(id) ((const char*)(uintptr_t)(uint16_t)(id))
#define IS_INTRESOURCE(p) (((uintptr_t)(p)) >> 16 == 0)

#define RT_BITMAP MAKEINTRESOURCEA(ZKT_RT_BITMAP)
#define RT_DIALOG MAKEINTRESOURCEA(ZKT_RT_DIALOG)
#define RT_STRING MAKEINTRESOURCEA(ZKT_RT_STRING)

// The resource, or null with the last error ERROR_RESOURCE_TYPE_NOT_FOUND,
// ERROR_RESOURCE_NAME_NOT_FOUND or ERROR_INVALID_HANDLE (no such module).
HRSRC FindResourceA(HMODULE module, const char* name, const char* type);

// The resource's bytes, valid while the module stays loaded; null
// (ERROR_INVALID_HANDLE) when resource is no resource of module.
const void* LoadResource(HMODULE module, HRSRC resource);
const void* LockResource(const void* loaded);

// Its size in bytes; 0 for no resource of module.
DWORD SizeofResource(HMODULE module, HRSRC resource);

// Calls proc for every resource of the type: named ones first (by their
// bytes), then IDs ascending; a name is handed as its text or as
// MAKEINTRESOURCEA(id). Stops when proc answers FALSE. FALSE with
// ERROR_RESOURCE_TYPE_NOT_FOUND when the module has none of the type, or
// ERROR_INVALID_HANDLE for an unknown module.
typedef BOOL (*ENUMRESNAMEPROCA)(HMODULE module, const char* type, char* name, LONG_PTR param);
BOOL EnumResourceNamesA(HMODULE module, const char* type, ENUMRESNAMEPROCA proc, LONG_PTR param);

// String-table entry id: copies at most size - 1 bytes (cut where no UTF-8
// sequence splits) and terminates them; answers the bytes copied, 0 when
// there is no such entry (out then empty).
int LoadStringA(HINSTANCE module, UINT id, char* out, int size);

#ifdef __cplusplus
}
#endif
