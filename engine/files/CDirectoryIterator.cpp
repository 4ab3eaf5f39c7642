/*
 * Lists a folder through the system's find calls, with the entry to be looked at next held ahead
 * in fFindData. Next first drains the child walk of the subfolder entered last, then goes on with
 * its own entries and tests them by mode, hidden attribute, skip character and extension. A child
 * gets the same mode and filters and one level less of depth, which is what ends the recursion. A
 * null fSearch means this folder has no entries left, though a child may still have some.
 */
#include "CDirectoryIterator.h"

#include <cstring>
#include <string>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

// Only A to Z are folded, so ".ZKP" equals ".zkp" while bytes outside ASCII must match exactly.
bool EqualIgnoringAsciiCase(const std::string& a, const char* b) {
    const size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

bool IsFolder(const WIN32_FIND_DATAA& data) {
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string FolderText(const FileDescriptor& folder) {
    std::string text;
    folder.GetFullPathNameA(text);
    if (text.empty() || (text.back() != '/' && text.back() != '\\'))
        text += '/';
    return text;
}

} // namespace

CDirectoryIterator::CDirectoryIterator(const FileDescriptor& folder, UInt8 mode,
                                       const char* extension, UInt32 type, SInt32 depth, char skip)
    : fMode(mode), fFolder(folder), fExtensions{}, fExtensionCount(0), fTypes{}, fTypeCount(0),
      fSkip(skip), fDepth(depth), fChild(nullptr), fFindData{}, fSearch(nullptr) {
    // Restart sets both filter counts to zero, so it has to come before the filters are added.
    Restart();
    if (extension)
        AddExtension(extension);
    if (type)
        AddType(type);
}

CDirectoryIterator::~CDirectoryIterator() {
    delete fChild;
    if (fSearch)
        FindClose(fSearch);
}

bool CDirectoryIterator::AddExtension(const char* extension) {
    if (!extension || fExtensionCount >= kMaxFilters)
        return false;
    fExtensions[fExtensionCount++] = extension;
    return true;
}

bool CDirectoryIterator::AddType(UInt32 type) {
    if (fTypeCount >= kMaxFilters)
        return false;
    fTypes[fTypeCount++] = type;
    return true;
}

void CDirectoryIterator::Restart() {
    fExtensionCount = 0;
    fTypeCount = 0;
    if (fSearch)
        FindClose(fSearch);
    fSearch = nullptr;
    if (!fFolder.IsValid())
        return;
    const std::string pattern = FolderText(fFolder) + "*";
    HANDLE search = FindFirstFileA(pattern.c_str(), &fFindData);
    if (search == INVALID_HANDLE_VALUE)
        return;
    fSearch = search;
    // The folder's own two dot entries are stepped over in this order, one Advance each; entering
    // them would walk the same folder again or leave it. A listing without them keeps its first
    // entry.
    for (const char* dots : {".", ".."}) {
        if (!fSearch)
            break;
        if (IsFolder(fFindData) && std::strcmp(fFindData.cFileName, dots) == 0)
            Advance();
    }
}

// Closing at the end of the listing and clearing the handle is what stops the loop in Next and
// keeps the destructor from closing it twice.
void CDirectoryIterator::Advance() {
    if (fSearch && !FindNextFileA(fSearch, &fFindData)) {
        FindClose(fSearch);
        fSearch = nullptr;
    }
}

// The extension arrives with its length in byte 0 and its dot included. With no filter stored
// nothing matches, so the matching modes then yield no files.
bool CDirectoryIterator::Matches(const FileDescriptor& entry) const {
    unsigned char extension[256];
    entry.GetExtension(extension);
    const std::string text(reinterpret_cast<const char*>(extension + 1), extension[0]);
    for (SInt32 i = 0; i < fExtensionCount; ++i)
        if (EqualIgnoringAsciiCase(text, fExtensions[i]))
            return true;
    return false;
}

CDirectoryIterator* CDirectoryIterator::NewChild(const FileDescriptor& folder) const {
    // A depth of 2 gives the child 1 and the grandchild 0, which enters nothing further. The
    // filters are added afterwards because the constructor takes only one.
    auto* child = new CDirectoryIterator(folder, fMode, nullptr, 0, fDepth - 1, fSkip);
    for (SInt32 i = 0; i < fExtensionCount; ++i)
        child->AddExtension(fExtensions[i]);
    for (SInt32 i = 0; i < fTypeCount; ++i)
        child->AddType(fTypes[i]);
    return child;
}

bool CDirectoryIterator::Next(FileDescriptor& out) {
    if (fChild) {
        if (fChild->Next(out))
            return true;
        delete fChild;
        fChild = nullptr;
    }
    bool found = false;
    bool foundFolder = false;
    while (fSearch && !found) {
        const WIN32_FIND_DATAA entry = fFindData;
        // The name resolved against the folder, as the current directory
        // would resolve it, without changing the process's directory.
        const std::string joined = FolderText(fFolder) + entry.cFileName;
        std::vector<char> full(4096);
        const DWORD length =
            GetFullPathNameA(joined.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        // The call returns the length without the final zero, or the size needed when the buffer
        // is too small; only a length below 4096 means the buffer holds the path.
        const std::string whole = length > 0 && length < full.size() ? full.data() : joined;
        // A descriptor holds a longer path cut, naming another file: such
        // an entry is left out.
        if (whole.size() > FileDescriptor::kMaxPathLength) {
            Advance();
            continue;
        }
        const FileDescriptor path(whole.c_str());
        const bool folder = IsFolder(entry);
        const bool hidden = (entry.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
        const bool skipped = fSkip != 0 && entry.cFileName[0] == fSkip;
        if (!hidden && !skipped) {
            switch (fMode) {
            case kMatchingFiles:
                if (!folder && Matches(path)) {
                    found = true;
                } else if (folder && fDepth >= 1) {
                    // The folder itself is not yielded in this mode, so its child is kept only if
                    // it has a first match to give. Advance must run before returning, or the next
                    // call would enter the same folder again.
                    CDirectoryIterator* child = NewChild(path);
                    if (child->Next(out)) {
                        fChild = child;
                        Advance();
                        return true;
                    }
                    delete child;
                }
                break;
            case kFolders:
                found = folder;
                break;
            case kMatchingFilesAndFolders:
                found = folder || Matches(path);
                break;
            case kAllFiles:
                found = !folder;
                break;
            default:
                break;
            }
        }
        if (found) {
            out = path;
            foundFolder = folder;
        }
        Advance();
    }
    // A folder just yielded gets its child now, so that the following calls give its contents
    // before its siblings.
    if (found && foundFolder && fDepth >= 1 && !fChild)
        fChild = NewChild(out);
    if (!found)
        out = FileDescriptor();
    return found;
}

ZKT_END_NAMESPACE
