// The resources of another module file, read without running its code.
#pragma once

#include "ZktConfig.h"
#include "platform/Handles.h"
#include "zktport/MacTypes.h"
#include "zktport/WinTypes.h"

#include <string>

ZKT_BEGIN_NAMESPACE

class FileDescriptor;

class FileResource {
public:
    // 0 loads the file as a data file to read its resources. Nothing in
    // the system writes resources, so the update mode (1) and any other
    // value open nothing.
    enum OpenType : UInt8 { kReadResources = 0, kUpdateResources = 1 };

    FileResource(FileDescriptor& file, OpenType type);
    ~FileResource();
    FileResource(const FileResource&) = delete;
    FileResource& operator=(const FileResource&) = delete;

    bool IsOpen() const { return fModule != nullptr; }

    // Lookups with the file made the current resource module for the call.
    // Each answers a copy the caller owns, which outlives this object
    // (the big-endian types come back swapped); null without a module.
    HandleStruct* GetContent(UInt32 type, SInt16 id);
    SInt16 Count1Resources(UInt32 type);
    // From 1, in the order the resources are enumerated.
    HandleStruct* Get1IndResource(UInt32 type, SInt16 index);

private:
    HMODULE fModule;
    std::string fPath;
};

ZKT_END_NAMESPACE
