// A popup menu of the files of one folder with a given extension: entry i
// (from 1) has command i and leads back to its file.
#pragma once

#include "ZktConfig.h"

#include "zktport/MacTypes.h"
#include "zktport/WinTypes.h"

#include <string>
#include <vector>

ZKT_BEGIN_NAMESPACE

class FileDescriptor;

class CDirectoryListMenuHandler {
public:
    // Takes the folder; the listing mode is the directory iterator's.
    CDirectoryListMenuHandler(FileDescriptor* folder, const char* extension, UInt32 fileType,
                              UInt8 listingMode);
    virtual ~CDirectoryListMenuHandler();
    CDirectoryListMenuHandler(const CDirectoryListMenuHandler&) = delete;
    CDirectoryListMenuHandler& operator=(const CDirectoryListMenuHandler&) = delete;

    virtual void Initialize();
    virtual void BuildMenu();
    virtual bool AcceptFile(const FileDescriptor&) { return true; }
    virtual void BeforeBuild() {}
    virtual void AfterBuild() {}
    virtual void AddMenuItem(const unsigned char* name, UInt32 command);
    virtual UInt32 NextCommand() { return fNextCommand++; }

    HMENU GetMenuBar() const { return fMenuBar; }
    HMENU GetPopup() const { return fPopup; }
    SInt32 FileCount() const { return static_cast<SInt32>(fFiles.size()); }
    // The file of entry item (from 1); null outside the entries.
    const FileDescriptor* FileOfItem(SInt32 item) const;

private:
    UInt32 fNextCommand = 1;
    FileDescriptor* fFolder;
    std::vector<FileDescriptor*> fFiles;
    HMENU fMenuBar = nullptr;
    HMENU fPopup = nullptr;
    std::string fExtension; // the iterator keeps a pointer to its text
    UInt32 fFileType;
    UInt8 fListingMode;
};

ZKT_END_NAMESPACE
