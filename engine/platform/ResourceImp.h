// The Mac resource calls over the module resources of the plug-in being
// called: the module instances, 'STR#' string lists, typed resources with
// byte swapping, counting and enumeration, and detaching into memory blocks.
#pragma once

#include "Handles.h"
#include "ZktConfig.h"
#include "zktport/MacTypes.h"
#include "zktport/WinTypes.h"

#include <string>

ZKT_BEGIN_NAMESPACE

// The engine's own module: the last module attached that has not
// detached since (a detached plug-in's memory is gone).
void SetApplicationInstance(HINSTANCE instance);
void ForgetApplicationInstance(HINSTANCE instance);
HINSTANCE GetApplicationInstance();

// The module every resource call reads; null (the executable) until set.
// Each plug-in points it at itself before every host call.
void SetResourceInstance(HINSTANCE instance);
HINSTANCE GetResourceInstance();

// Stored at start-up and handed back; nothing in the engine reads them.
HINSTANCE SetSharedResourceInstance(HINSTANCE instance);
HINSTANCE SetSharedApplicationInstance(HINSTANCE instance);

// Entry index (from 1; 0 or below is the first) of string list listID as a
// length-prefixed string of at most 255 characters; empty when the list or
// entry is missing. A list that is found but cannot be loaded is shown with
// the system error box.
void GetIndString(Str255 out, SInt16 listID, SInt16 index);

// GetIndString, copied into out of outSize bytes (length byte included).
// False, with out empty, for an empty string; false for outSize below 1.
bool GetIndStringSized(SInt16 listID, SInt16 index, unsigned char* out, SInt16 outSize);

// String-table entry id (at most 256 characters); true when not empty.
bool LoadResourceString(unsigned id, std::string& out);

// The Windows type name of a four-character type into name (256 bytes):
// its characters, most significant first, without a fourth-place space, or
// the replacement a "RESTYPE" resource of that name holds. Throws 'nilP'
// when that resource cannot be loaded.
void MacToWinResType(UInt32 type, char* name);

// Resource nameOrID (MAKEINTRESOURCEA(id) or a name) of the Windows type in
// module; null when there is none. The big-endian types "RidL", "prmL",
// "PPob", "TbId" and "Txtr" come back detached with every 16-bit word of
// their block swapped.
HandleStruct* LoadMacResource(HINSTANCE module, const char* windowsType, const char* nameOrID);

// Resource id of the type from the resource instance (one resource file,
// so both are the same lookup).
HandleStruct* GetResource(UInt32 type, SInt16 id);
HandleStruct* Get1Resource(UInt32 type, SInt16 id);

// The resource detached into its own block; null when absent.
HandleStruct* GetDetachedResource(UInt32 type, SInt16 id);

inline void ChangedResource(HandleStruct*) {}

// A handle over the resource's data in the resource instance; null when
// the record cannot be allocated.
HandleStruct* NewResourceHandle(HRSRC resource);

// Copies an attached resource into a block of its size rounded up to 16
// bytes (4 for size 0), the bytes past the data zero. MemError -108 and
// the handle stays attached when the block cannot be had. Null or detached
// handles are left alone.
void DetachResource(HandleStruct* handle);

// 0xA0 (locked resource) while attached to its resource, else 0.
char HGetState(const HandleStruct* handle);

// The number of resources of the type in the resource instance.
SInt16 CountResources(UInt32 type);
SInt16 Count1Resources(UInt32 type);

// The index-th resource of the type (from 1, in enumeration order: names,
// then IDs ascending); null for an index out of range.
HandleStruct* Get1IndResource(UInt32 type, SInt16 index);

ZKT_END_NAMESPACE
