/*
 * Answers Mac resource calls from the resources of a Windows module. A four-character type becomes
 * a Windows type name in MacToWinResType, LoadMacResource finds the resource, and the result is a
 * HandleStruct that points into the module until DetachResource gives it a block of its own. The
 * lookups by type, string list and string ID read the module last given to SetResourceInstance, so
 * that call has to come first. The list of attached modules is separate state with its own lock
 * and serves only GetApplicationInstance.
 */
#include "ResourceImp.h"

#include "StringUtilities.h"
#include "SystemErrorBox.h"
#include "foundation/LException.h"

#include "zktport/LastError.h"
#include "zktport/Resources.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

// Modules attached, the last one last. A plain array: modules detach
// during the process's exit, after the statics with destructors are gone.
constexpr int kMaxAttached = 256;
// The first gAttachedCount slots are in use, oldest first. A module is listed once, as
// SetApplicationInstance removes it before adding it.
HINSTANCE gAttached[kMaxAttached];
int gAttachedCount = 0;
std::mutex gAttachedLock;
HINSTANCE gResourceInstance = nullptr;
HINSTANCE gSharedResourceInstance = nullptr;
HINSTANCE gSharedApplicationInstance = nullptr;

const char* const kSwappedTypes[] = {"RidL", "prmL", "PPob", "TbId", "Txtr"};

bool IsSwappedType(const char* windowsType) {
    // An integer type is a small number in a pointer's place; strcmp would read from it as an
    // address.
    if (IS_INTRESOURCE(windowsType))
        return false;
    for (const char* t : kSwappedTypes)
        if (std::strcmp(windowsType, t) == 0)
            return true;
    return false;
}

// The handle borrows the module's bytes, so it is good only while that module stays loaded. The
// const is cast away just to fit the field: these bytes must not be written before DetachResource
// has copied them. The null second field says that no block is owned yet.
HandleStruct* NewResourceHandleIn(HINSTANCE module, HRSRC resource) {
    const void* data = LockResource(LoadResource(module, resource));
    const DWORD size = SizeofResource(module, resource);
    return new (std::nothrow) HandleStruct{static_cast<Ptr>(const_cast<void*>(data)), nullptr,
                                           resource, static_cast<SInt32>(size)};
}

// Turns the bytes 01 02 03 04 into 02 01 04 03. With an odd size the last byte has no partner and
// stays.
void SwapWords(HandleStruct* handle) {
    const SInt32 size = GetHandleStructSize(handle);
    auto* p = reinterpret_cast<unsigned char*>(handle->data);
    for (SInt32 i = 0; i + 1 < size; i += 2)
        std::swap(p[i], p[i + 1]);
}

// The strings of a list resource as the bytes of one entry; false when the
// list holds no such entry (or its data ends before it).
bool ListEntry(const unsigned char* data, size_t size, SInt16 index, std::string& out) {
    if (size < 2)
        return false;
    // The count is stored low byte first: 03 00 means 3 entries.
    const long count = data[0] | data[1] << 8;
    if (count < index)
        return false;
    // Entries follow the count, each ended by a zero. In 02 00 'A' 'b' 00 'C' 00, index 2 skips
    // past the zero at offset 4 and reads from 5 up to the zero at 6, giving "C". An index of 1 or
    // less skips nothing.
    size_t at = 2;
    for (long skip = 1; skip < index; ++skip) {
        const void* zero = std::memchr(data + at, 0, size - at);
        if (!zero)
            return false;
        at = static_cast<const unsigned char*>(zero) - data + 1;
    }
    if (at >= size)
        return false;
    const void* zero = std::memchr(data + at, 0, size - at);
    // A last entry without its zero runs to the end of the data, so the read stays inside the
    // resource.
    const size_t end = zero ? static_cast<const unsigned char*>(zero) - data : size;
    out.assign(reinterpret_cast<const char*>(data + at), end - at);
    return true;
}

} // namespace

namespace {

void RemoveAttached(HINSTANCE instance) {
    // std::remove closes the gap and keeps the order of the rest, which GetApplicationInstance
    // relies on. An instance that is not listed leaves the count as it was. The caller holds
    // gAttachedLock.
    gAttachedCount = int(std::remove(gAttached, gAttached + gAttachedCount, instance) - gAttached);
}

} // namespace

void SetApplicationInstance(HINSTANCE instance) {
    std::lock_guard<std::mutex> lock(gAttachedLock);
    // Removing first means that a module attached again moves to the end and becomes the current
    // one.
    RemoveAttached(instance);
    // The oldest gives way when the table is full.
    if (gAttachedCount == kMaxAttached) {
        std::copy(gAttached + 1, gAttached + kMaxAttached, gAttached);
        --gAttachedCount;
    }
    gAttached[gAttachedCount++] = instance;
}

void ForgetApplicationInstance(HINSTANCE instance) {
    std::lock_guard<std::mutex> lock(gAttachedLock);
    RemoveAttached(instance);
}

HINSTANCE GetApplicationInstance() {
    std::lock_guard<std::mutex> lock(gAttachedLock);
    return gAttachedCount ? gAttached[gAttachedCount - 1] : nullptr;
}

void SetResourceInstance(HINSTANCE instance) {
    gResourceInstance = instance;
}

HINSTANCE GetResourceInstance() {
    return gResourceInstance;
}

HINSTANCE SetSharedResourceInstance(HINSTANCE instance) {
    gSharedResourceInstance = instance;
    return instance;
}

HINSTANCE SetSharedApplicationInstance(HINSTANCE instance) {
    gSharedApplicationInstance = instance;
    return instance;
}

void GetIndString(Str255 out, SInt16 listID, SInt16 index) {
    // Emptied first, so the early returns below leave a valid empty string.
    out[0] = 0;
    HINSTANCE module = GetResourceInstance();
    // The ID is looked up as an unsigned 16-bit number: -1 finds resource 65535.
    HRSRC list = FindResourceA(module, MAKEINTRESOURCEA(static_cast<UInt16>(listID)), "STR#");
    if (!list)
        return;
    const auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(module, list)));
    if (!data) {
        PostAPIErrorMessage(GetLastError(), "ResourceImp", 67);
        return;
    }
    std::string entry;
    if (ListEntry(data, SizeofResource(module, list), index, entry))
        CopyCToPString(out, entry.c_str());
}

bool GetIndStringSized(SInt16 listID, SInt16 index, unsigned char* out, SInt16 outSize) {
    Str255 text;
    GetIndString(text, listID, index);
    // Not even the length byte would fit, so out is left untouched.
    if (outSize < 1)
        return false;
    if (text[0] == 0) {
        out[0] = 0;
        return false;
    }
    PStringCopy(text, out, outSize);
    return true;
}

bool LoadResourceString(unsigned id, std::string& out) {
    char text[257];
    LoadStringA(GetResourceInstance(), id, text, sizeof text);
    out = text;
    return !out.empty();
}

void MacToWinResType(UInt32 type, char* name) {
    // The top byte comes first: 0x53545223 gives 'S', 'T', 'R', '#'.
    for (int i = 0; i < 4; ++i)
        name[i] = static_cast<char>(type >> (24 - 8 * i));
    name[4] = 0;
    // "snd " becomes "snd"; a space in an earlier place is kept.
    if (name[3] == ' ')
        name[3] = 0;
    HINSTANCE module = GetResourceInstance();
    HRSRC replacement = FindResourceA(module, name, "RESTYPE");
    if (!replacement)
        return;
    const auto* data = static_cast<const char*>(LockResource(LoadResource(module, replacement)));
    if (!data)
        ThrowOSErr(ZKT_FOURCC('n', 'i', 'l', 'P'));
    // The type name is copied up to its zero, within the resource and name.
    const size_t size = SizeofResource(module, replacement);
    size_t n = 0;
    // The size is tested before the byte is read, as the resource need not end in a zero. The
    // limit of 255 leaves room for the zero in the caller's 256 bytes.
    while (n < size && n < 255 && data[n])
        ++n;
    std::memcpy(name, data, n);
    name[n] = 0;
}

HandleStruct* LoadMacResource(HINSTANCE module, const char* windowsType, const char* nameOrID) {
    HRSRC resource = FindResourceA(module, nameOrID, windowsType);
    if (!resource)
        return nullptr;
    HandleStruct* handle = NewResourceHandleIn(module, resource);
    if (handle && IsSwappedType(windowsType)) {
        // Detached first because the swap writes, and the module's own bytes must not change. If
        // no block could be had, the resource field is still set and the swap is left out.
        DetachResource(handle);
        if (!handle->resource)
            SwapWords(handle);
    }
    return handle;
}

HandleStruct* GetResource(UInt32 type, SInt16 id) {
    char name[256];
    MacToWinResType(type, name);
    return LoadMacResource(GetResourceInstance(), name, MAKEINTRESOURCEA(static_cast<UInt16>(id)));
}

HandleStruct* Get1Resource(UInt32 type, SInt16 id) {
    return GetResource(type, id);
}

HandleStruct* GetDetachedResource(UInt32 type, SInt16 id) {
    HandleStruct* handle = Get1Resource(type, id);
    if (!handle)
        handle = GetResource(type, id);
    // A byte-swapped type arrives here already detached, and DetachResource leaves it alone. If
    // the block cannot be had, the handle is returned still attached.
    if (handle)
        DetachResource(handle);
    return handle;
}

HandleStruct* NewResourceHandle(HRSRC resource) {
    return NewResourceHandleIn(GetResourceInstance(), resource);
}

void DetachResource(HandleStruct* handle) {
    if (!handle || !handle->resource)
        return;
    const size_t size = handle->size > 0 ? static_cast<size_t>(handle->size) : 0;
    // Sizes 1 to 16 take 16 bytes, 17 takes 32, and 0 takes 4.
    const size_t rounded = size == 0 ? 4 : (size + 15) / 16 * 16;
    // The block comes from the handle layer, which sets MemError either way.
    HandleStruct* block = NewHandleStruct(static_cast<SInt32>(rounded));
    if (!block || !block->data) {
        DisposeHandleStruct(block);
        return;
    }
    std::memcpy(block->data, handle->data, size);
    // The slack past the data is zero, so swapping and hashing the whole
    // block is deterministic.
    std::memset(block->data + size, 0, rounded - size);
    // The new memory moves into the caller's record, so pointers to the handle stay valid while
    // its data pointer changes. A null resource is what marks it as detached from now on.
    handle->global = block->global;
    handle->data = block->data;
    handle->resource = nullptr;
    // Cleared so that disposing of the spare record does not free the memory just handed over.
    block->global = nullptr;
    block->data = nullptr;
    DisposeHandleStruct(block);
}

char HGetState(const HandleStruct* handle) {
    // Where char is signed, 0xA0 comes back as -96, so compare it through an unsigned char.
    return handle && handle->resource ? static_cast<char>(0xA0) : 0;
}

namespace {

// The two lists run in parallel, one slot in both for each resource; the ID counts only where the
// text is empty.
struct Names {
    std::vector<std::string> texts; // empty text: use the ID
    std::vector<UInt16> ids;
};

// Called back once per resource. A name is copied, since its pointer is promised only for the
// duration of the call; returning TRUE keeps the enumeration going.
BOOL CollectName(HMODULE, const char*, char* name, LONG_PTR param) {
    auto* names = reinterpret_cast<Names*>(param);
    if (IS_INTRESOURCE(name)) {
        names->texts.emplace_back();
        names->ids.push_back(static_cast<UInt16>(reinterpret_cast<uintptr_t>(name)));
    } else {
        names->texts.emplace_back(name);
        names->ids.push_back(0);
    }
    return TRUE;
}

Names EnumerateType(UInt32 type) {
    char name[256];
    MacToWinResType(type, name);
    Names names;
    // The callback runs before this call returns, so passing the address of a local is enough. A
    // type without resources leaves both lists empty.
    EnumResourceNamesA(GetResourceInstance(), name, CollectName,
                       reinterpret_cast<LONG_PTR>(&names));
    return names;
}

} // namespace

SInt16 CountResources(UInt32 type) {
    const size_t n = EnumerateType(type).ids.size();
    // Capped to fit the result: 40000 would otherwise turn into -25536.
    return static_cast<SInt16>(n > 0x7FFF ? 0x7FFF : n);
}

SInt16 Count1Resources(UInt32 type) {
    return CountResources(type);
}

HandleStruct* Get1IndResource(UInt32 type, SInt16 index) {
    // Tested before the cast below, which would turn a negative index into a huge one.
    if (index <= 0)
        return nullptr;
    // The type is enumerated afresh on each call, so walking all its resources by index repeats
    // that work every time.
    Names names = EnumerateType(type);
    if (static_cast<size_t>(index) > names.ids.size())
        return nullptr;
    char windowsType[256];
    MacToWinResType(type, windowsType);
    const std::string& text = names.texts[index - 1];
    // Index 1 reads slot 0. The text pointer leads into names, which has to outlive the lookup
    // below.
    const char* nameOrID = text.empty() ? MAKEINTRESOURCEA(names.ids[index - 1]) : text.c_str();
    return LoadMacResource(GetResourceInstance(), windowsType, nameOrID);
}

ZKT_END_NAMESPACE
