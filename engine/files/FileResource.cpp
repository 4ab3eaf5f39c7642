/*
 * Opens a module as plain data and copies resources out of it. The constructor loads it once and
 * the destructor unloads it; each lookup in between makes it the current resource module for its
 * own scope and detaches what it found, so the copies outlast the module.
 */
#include "FileResource.h"

#include "FileDescriptor.h"
#include "platform/ResourceImp.h"
#include "platform/StResourceInstance.h"

#include "zktport/Modules.h"

ZKT_BEGIN_NAMESPACE

namespace {

// A copy of its own, so that it survives the module.
HandleStruct* Detached(HandleStruct* handle) {
    DetachResource(handle);
    if (handle && handle->resource) {
        // The copy could not be had: nothing must point into the module.
        DisposeHandleStruct(handle);
        return nullptr;
    }
    return handle;
}

} // namespace

FileResource::FileResource(FileDescriptor& file, OpenType type) : fModule(nullptr) {
    file.GetFullPathNameA(fPath);
    if (type == kReadResources && file.IsValid())
        fModule = LoadLibraryExA(fPath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

FileResource::~FileResource() {
    if (fModule)
        FreeLibrary(fModule);
}

HandleStruct* FileResource::GetContent(UInt32 type, SInt16 id) {
    if (!fModule)
        return nullptr;
    StResourceInstance current(fModule);
    return Detached(Get1Resource(type, id));
}

SInt16 FileResource::Count1Resources(UInt32 type) {
    if (!fModule)
        return 0;
    StResourceInstance current(fModule);
    // The zkt:: picks the free function; the bare name would find this method and call itself
    // without end.
    return zkt::Count1Resources(type);
}

HandleStruct* FileResource::Get1IndResource(UInt32 type, SInt16 index) {
    if (!fModule)
        return nullptr;
    StResourceInstance current(fModule);
    return Detached(zkt::Get1IndResource(type, index));
}

ZKT_END_NAMESPACE
