/*
 * Answers Windows shell calls without opening or showing anything itself. ShellExecuteA queues
 * each request for other code to count, read by index and clear, while the folder dialog takes its
 * outcome from a reply fetched with zkt_PopReply. The request list and the last dialog title are
 * shared between threads under gLock. A chosen folder travels as a heap-allocated ZktItemList,
 * which SHGetPathFromIDListA reads and the caller must hand to CoTaskMemFree.
 */
#include "zktport/Shell.h"

#include "Utf8.h"

#include "zktport/Files.h"
#include "zktport/LastError.h"
#include "zktport/Replies.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

struct ZktItemList {
    std::string path;
};

namespace {

std::mutex gLock;
using Guard = std::lock_guard<std::mutex>;

// Never deleted, so a call made while statics are being destroyed still finds the list.
std::vector<ZktShellRequest>& Requests() {
    static auto* requests = new std::vector<ZktShellRequest>;
    return *requests;
}

std::string& LastTitle() {
    static auto* title = new std::string;
    return *title;
}

// out must hold ZKT_SHELL_TEXT_MAX bytes. Null text becomes an empty string; longer text is cut
// between UTF-8 sequences.
void CopyText(char* out, const char* text) {
    const size_t length = text ? std::strlen(text) : 0;
    const size_t n = zktport::Utf8Cut(text, length, ZKT_SHELL_TEXT_MAX - 1);
    if (n)
        std::memcpy(out, text, n);
    out[n] = 0;
}

// Returns the full length even when the copy is cut: "abcdef" with size 4 writes "abc" and returns
// 6.
size_t CopyOut(const std::string& text, char* out, size_t size) {
    if (out && size > 0) {
        const size_t n = zktport::Utf8Cut(text.data(), text.size(), size - 1);
        std::memcpy(out, text.data(), n);
        out[n] = 0;
    }
    return text.size();
}

} // namespace

extern "C" HINSTANCE ShellExecuteA(HWND owner, const char* verb, const char* file,
                                   const char* parameters, const char* directory, int show) {
    if (!file)
        return reinterpret_cast<HINSTANCE>(uintptr_t(ERROR_FILE_NOT_FOUND));
    ZktShellRequest request;
    request.owner = owner;
    CopyText(request.verb, verb);
    CopyText(request.file, file);
    CopyText(request.parameters, parameters);
    CopyText(request.directory, directory);
    request.show = show;
    Guard hold(gLock);
    Requests().push_back(request);
    // Windows callers read a result above 32 as success.
    return reinterpret_cast<HINSTANCE>(uintptr_t(42));
}

extern "C" size_t zkt_shell_request_count(void) {
    Guard hold(gLock);
    return Requests().size();
}

extern "C" int zkt_shell_request(size_t index, ZktShellRequest* out) {
    Guard hold(gLock);
    if (!out || index >= Requests().size())
        return 0;
    *out = Requests()[index];
    return 1;
}

extern "C" void zkt_shell_clear_requests(void) {
    Guard hold(gLock);
    Requests().clear();
}

extern "C" LPITEMIDLIST SHBrowseForFolderA(BROWSEINFOA* info) {
    if (!info || info->pidlRoot) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    {
        // Noted before the reply is fetched, so the title can be read after a cancelled dialog
        // too.
        Guard hold(gLock);
        LastTitle() = info->lpszTitle ? info->lpszTitle : "";
    }
    ZktReply reply;
    if (!zkt_PopReply(ZKT_REPLY_FOLDER_DIALOG, &reply) || reply.value != ZKT_FOLDER_DIALOG_OK ||
        !reply.text[0])
        return nullptr;
    auto* list = new ZktItemList{reply.text};
    if (info->pszDisplayName) {
        std::string name = list->path;
        // "/home/me/" shows as "me", while "/" alone stays "/".
        while (name.size() > 1 && name.back() == '/')
            name.pop_back();
        const size_t slash = name.find_last_of('/');
        if (slash != std::string::npos && name.size() > 1)
            name = name.substr(slash + 1);
        CopyOut(name, info->pszDisplayName, MAX_PATH);
    }
    return list;
}

extern "C" BOOL SHGetPathFromIDListA(LPITEMIDLIST list, char* path) {
    if (!list || !path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A path that does not fit with its terminator is refused, since a cut one would name another
    // folder.
    if (list->path.size() >= MAX_PATH) {
        path[0] = 0;
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return FALSE;
    }
    std::memcpy(path, list->path.c_str(), list->path.size() + 1);
    return TRUE;
}

extern "C" void CoTaskMemFree(void* block) {
    // Only item lists are handed out by this layer.
    delete static_cast<ZktItemList*>(block);
}

extern "C" size_t zkt_last_folder_dialog_title(char* out, size_t size) {
    Guard hold(gLock);
    return CopyOut(LastTitle(), out, size);
}
