#include "ModuleCheck.h"

#include "ElfSection.h"
#include "LibrarySearch.h"

#include "zktport/FileKinds.h"

#include <link.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <set>

namespace zktport {

namespace {

std::string Number(uint64_t n) {
    return std::to_string(n);
}

// Why the module file at path may not be loaded, in words that follow its
// name; empty when nothing in the file itself stops it (a missing file and
// one that is no ELF file are the loader's to refuse in its own words).
std::string FileProblem(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return std::string();
    if (zkt_file_kind(st.st_mode))
        return NoRegularFile(path);
    if (st.st_size == 0)
        return "is empty";
    ElfExtent extent;
    if (!ElfFileCut(path.c_str(), extent))
        return std::string();
    if (!extent.sectionTableHeld)
        return "is cut short: it holds " + Number(extent.held) + " of the " +
               Number(extent.needed) + " bytes its headers give";
    std::string part;
    switch (extent.furthest) {
    case ElfExtent::kElfHeader:
    case ElfExtent::kProgramHeaders:
        part = "its program header table";
        break;
    case ElfExtent::kSegment:
        part = "its segment " + Number(extent.index);
        break;
    case ElfExtent::kSectionHeaders:
        part = "its section header table";
        break;
    case ElfExtent::kSection:
        part = "its section " + Number(extent.index) +
               (extent.name.empty() ? "" : " (" + extent.name + ")");
        break;
    }
    return "is damaged: " + part + " ends at byte " + Number(extent.needed) + ", past the " +
           Number(extent.held) + " bytes the file holds";
}

struct NameSearch {
    const char* name;
    bool wholePath;
    const void* found;
    const char* path;
};

int MatchObject(struct dl_phdr_info* info, size_t, void* data) {
    auto* search = static_cast<NameSearch*>(data);
    const char* path = info->dlpi_name;
    if (!path || !*path)
        return 0;
    const char* base = search->wholePath ? path : std::strrchr(path, '/');
    base = base ? (search->wholePath ? base : base + 1) : path;
    if (std::strcmp(base, search->name) != 0)
        return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        if (info->dlpi_phdr[i].p_type == PT_LOAD) {
            search->found =
                reinterpret_cast<const void*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
            search->path = path;
            return 1;
        }
    }
    return 0;
}

// Whether a library of that file name is loaded already: the loader takes
// it then, and reads no file for it.
bool IsLoaded(const std::string& name) {
    return LoadedObject(name.c_str(), false) != nullptr;
}

// Where the loader takes a library the module needs: the first file of
// that name it would not pass over, in its order (the module's DT_RPATH,
// LD_LIBRARY_PATH, its DT_RUNPATH); empty when none, the loader then
// looks in the system's own places.
struct Found {
    std::string file;
    bool byLibraryPath = false;
};

Found Locate(const std::string& name, const ElfNeeds& needs) {
    std::vector<std::pair<std::string, bool>> folders;
    if (needs.oldRunPath)
        for (const std::string& folder : needs.runPath)
            folders.emplace_back(folder, false);
    for (const std::string& folder : LibraryPathFolders())
        folders.emplace_back(folder, true);
    if (!needs.oldRunPath)
        for (const std::string& folder : needs.runPath)
            folders.emplace_back(folder, false);
    for (const auto& [folder, byLibraryPath] : folders) {
        const std::string file = folder + "/" + name;
        struct stat st;
        if (stat(file.c_str(), &st) == 0 && !ElfForAnotherMachine(file.c_str()))
            return {file, byLibraryPath};
    }
    return {};
}

// The first library the module needs that the loader would take from a
// file that may not be loaded, checked as the module itself is, and the
// libraries those need in turn ("needs NAME, which ..."), or that it would
// find nowhere ("needs NAME, which is missing from FOLDER"). Those it takes
// from files are added to load, each after those it needs.
std::string NeedsProblem(const std::string& path, std::set<std::string>& seen,
                         std::vector<std::string>& load, const ModuleCheck& check) {
    ElfNeeds needs;
    if (!ReadElfNeeds(path.c_str(), needs))
        return std::string();
    for (const std::string& name : needs.needed) {
        if (name.find('/') != std::string::npos || IsLoaded(name))
            continue;
        const Found found = Locate(name, needs);
        if (found.file.empty()) {
            if (SystemHasLibrary(name))
                continue;
            std::vector<std::string> folders;
            for (const std::string& folder : needs.runPath)
                folders.push_back(ShownFolder(folder));
            std::string where = folders.empty() ? "" : " from " + JoinedWords(folders);
            if (!LibraryPathFolders().empty())
                where += folders.empty() ? " from LD_LIBRARY_PATH's folders"
                                         : " and from LD_LIBRARY_PATH's folders";
            return "needs " + name + ", which is missing" + where;
        }
        if (!seen.insert(found.file).second)
            continue;
        std::string problem = FileProblem(found.file);
        if (problem.empty())
            problem = NeedsProblem(found.file, seen, load, check);
        if (!problem.empty()) {
            const std::string folder = ShownFolder(FolderOfFile(found.file));
            return "needs " + name + ", which " + problem +
                   (found.byLibraryPath ? " (in " + folder + ", by LD_LIBRARY_PATH)"
                    : check.nameFolders ? " (in " + folder + ")"
                                        : "");
        }
        load.push_back(found.file);
    }
    return std::string();
}

} // namespace

std::string ModuleProblem(const char* path, std::vector<std::string>& load,
                          const ModuleCheck& check) {
    if (!path || !*path)
        return std::string();
    const char* slash = std::strrchr(path, '/');
    const std::string file = slash ? slash + 1 : path;
    if (const std::string problem = FileProblem(path); !problem.empty())
        return file + " " + problem +
               (check.nameFolders ? " (in " + ShownFolder(FolderOfFile(path)) + ")" : "");
    std::set<std::string> seen = {path};
    const std::string problem = NeedsProblem(path, seen, load, check);
    if (problem.empty())
        return problem;
    return (check.name.empty() ? file : check.name) + " " + problem;
}

std::string ShownFolder(const std::string& folder) {
    return WithoutTrailingSlashes(std::filesystem::path(folder).lexically_normal().string());
}

std::string LibraryFileFor(const char* path, const std::string& name) {
    std::string loaded;
    if (LoadedObject(name.c_str(), false, &loaded))
        return loaded;
    ElfNeeds needs;
    if (!path || !ReadElfNeeds(path, needs))
        return std::string();
    return Locate(name, needs).file;
}

const void* LoadedObject(const char* name, bool wholePath, std::string* file) {
    NameSearch search{name, wholePath, nullptr, nullptr};
    dl_iterate_phdr(MatchObject, &search);
    if (file)
        *file = search.found ? search.path : "";
    return search.found;
}

std::string FolderOfFile(const std::string& file) {
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
}

std::string JoinedWords(const std::vector<std::string>& words) {
    std::string text;
    for (size_t i = 0; i < words.size(); ++i)
        text += (i == 0 ? "" : i + 1 == words.size() ? " and " : ", ") + words[i];
    return text;
}

} // namespace zktport
