// Walks the entries of a folder, optionally into its subfolders, with
// extension filters. Hidden entries are passed over.
#pragma once

#include "FileDescriptor.h"
#include "ZktConfig.h"
#include "zktport/Files.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

class CDirectoryIterator {
public:
    enum Mode : UInt8 {
        kMatchingFiles = 0, // files whose extension matches, entering subfolders
        kFolders = 1,
        kMatchingFilesAndFolders = 2,
        kAllFiles = 3 // every file, no filter, no subfolders
    };
    static const int kMaxFilters = 10;

    // depth: how many folder levels below this one may still be entered.
    // skip: entries whose name starts with it are passed over (0: none).
    // A null extension and a type of 0 add no filter.
    CDirectoryIterator(const FileDescriptor& folder, UInt8 mode, const char* extension, UInt32 type,
                       SInt32 depth, char skip);
    virtual ~CDirectoryIterator();
    CDirectoryIterator(const CDirectoryIterator&) = delete;
    CDirectoryIterator& operator=(const CDirectoryIterator&) = delete;

    // The filter texts include the dot (".zkp") and are not copied: they
    // must outlive the walk. False when 10 are stored already.
    bool AddExtension(const char* extension);
    // Stored and handed on; types take no part in matching.
    bool AddType(UInt32 type);

    // The next entry that passes, folders before their contents; false,
    // with out emptied, when the walk is over.
    bool Next(FileDescriptor& out);

private:
    void Restart();
    void Advance();
    bool Matches(const FileDescriptor& entry) const;
    CDirectoryIterator* NewChild(const FileDescriptor& folder) const;

    UInt8 fMode;
    FileDescriptor fFolder;
    const char* fExtensions[kMaxFilters];
    SInt32 fExtensionCount;
    UInt32 fTypes[kMaxFilters];
    SInt32 fTypeCount;
    char fSkip;
    SInt32 fDepth;
    CDirectoryIterator* fChild;
    WIN32_FIND_DATAA fFindData;
    HANDLE fSearch; // null when there is none
};

ZKT_END_NAMESPACE
