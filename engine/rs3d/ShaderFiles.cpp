// Shader description files: their reading, the tables of loaded
// descriptions by kind, and the listing of a folder.
#include "ShaderInfo.h"

#include "files/FileDescriptor.h"
#include "support/CLogger.h"

#include "zktport/FileKinds.h"
#include "zktport/Windows.h"

#include <fcntl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

ZKT_BEGIN_NAMESPACE

VkfStringShaderInfoPtrMap gVolumeShaders;
VkfStringShaderInfoPtrMap gSurfaceShaders;
VkfStringShaderInfoPtrMap gDisplacementShaders;
VkfStringShaderInfoPtrMap gLightShaders;

namespace {

// Set at the start of a load, so a failed attempt is not repeated until UnloadShaderInfos clears
// it.
bool sShadersLoaded = false;

// The tables own their descriptions through raw pointers, so these are deleted before the entries
// go. The table is left empty, which lets the unload run again at exit.
void DeleteAll(VkfStringShaderInfoPtrMap& table) {
    table.set_first();
    for (int32_t i = 0; i < table.size(); ++i)
        delete table.get_next();
    table.clear();
}

// Defined after the tables, so it goes before them at unload.
struct TablesAtExit {
    ~TablesAtExit() { UnloadShaderInfos(); }
} sTablesAtExit;

const char kSeparators[] = " ,\t\n";

bool IsSeparator(char c) {
    // strchr also finds the terminating zero of its string; without the first test SkipSeparators
    // would run past the end of the text.
    return c != '\0' && std::strchr(kSeparators, c) != nullptr;
}

// Keywords count over their own length: "integer" is an int line.
bool StartsWith(const std::string& word, const char* keyword) {
    // A word shorter than the keyword never matches, as compare cuts the range to the word's
    // length.
    return word.compare(0, std::strlen(keyword), keyword) == 0;
}

// A cursor over the text after the "#!" marker.
struct LineCursor {
    // Points into the caller's buffer, which must stay zero-terminated and unchanged while the
    // cursor is in use.
    const char* p;

    void SkipSeparators() {
        while (IsSeparator(*p))
            ++p;
    }
    // Empty at the end of the text.
    std::string Word() {
        SkipSeparators();
        const char* start = p;
        while (*p && !IsSeparator(*p))
            ++p;
        return std::string(start, p);
    }
    // Up to (without) the first of stops, or the end of the text.
    std::string Until(const char* stops) {
        // Unlike Word, skips nothing first and leaves the cursor on the stop character, so the
        // caller steps over it.
        const char* start = p;
        while (*p && !std::strchr(stops, *p))
            ++p;
        return std::string(start, p);
    }
    // Also moves the cursor: when it answers false, the cursor stands on the next character that
    // is not a separator.
    bool AtEnd() {
        SkipSeparators();
        return *p == '\0';
    }
};

UInt8 KindOfWord(const std::string& word) {
    if (StartsWith(word, ST_VOLUME))
        return ShaderInfo::kVolume;
    if (StartsWith(word, ST_SURFACE))
        return ShaderInfo::kSurface;
    if (StartsWith(word, ST_DISPLACEMENT))
        return ShaderInfo::kDisplacement;
    if (StartsWith(word, ST_LIGHT))
        return ShaderInfo::kLight;
    return ShaderInfo::kNoKind;
}

void LogSkipped(const char* path, int line, const char* why) {
    CLogger::Log(LogString("%s, line %d of \"%s\"... skipped", why, line, path));
}

// Null for any other kind, which is how LoadShaderInfos rejects a file.
VkfStringShaderInfoPtrMap* TableOfKind(UInt8 kind) {
    switch (kind) {
    case ShaderInfo::kVolume:
        return &gVolumeShaders;
    case ShaderInfo::kSurface:
        return &gSurfaceShaders;
    case ShaderInfo::kDisplacement:
        return &gDisplacementShaders;
    case ShaderInfo::kLight:
        return &gLightShaders;
    default:
        return nullptr;
    }
}

// Windows-style "*.ext": "*" takes every name, else the name's extension
// must be ext, letter case aside.
bool MatchesPattern(const std::string& name, const char* extension) {
    const std::string ext = extension ? extension : "";
    if (ext == "*")
        return true;
    // Keeps the index of the dot below from going under zero. For "glass.SL" and "sl", the tail is
    // "SL" and the dot is at 8 - 2 - 1 = 5, so the name matches.
    if (name.size() < ext.size() + 1)
        return false;
    const std::string tail = name.substr(name.size() - ext.size());
    if (name[name.size() - ext.size() - 1] != '.')
        return false;
    return std::equal(tail.begin(), tail.end(), ext.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

} // namespace

// Fills the description from the block of "#!" lines that starts on the file's second line. The
// arguments are cleared before the file is opened, so a file that cannot be opened leaves none
// behind.
void ShaderInfo::ParseShaderFile(const char* path) {
    ClearArgs();
    path = path ? path : "";
    // A FIFO or a device in the shader folder is never read.
    std::FILE* file = zkt_fopen_regular_file(path, O_RDONLY | O_CLOEXEC, 0, "r");
    if (!file)
        return;
    // This name comes from the path and is the key in the tables; the text of the type line goes
    // to fShaderName instead.
    fName = LogString("%s", path);
    fName.SetToFile().RemoveExtension();

    char buffer[512];
    int lineNumber = 1;
    if (!std::fgets(buffer, sizeof buffer, file)) {
        std::fclose(file);
        return;
    }
    // The first line without the marker ends the description, and the rest of the file is not
    // read.
    while (std::fgets(buffer, sizeof buffer, file) && buffer[0] == '#' && buffer[1] == '!') {
        ++lineNumber;
        const char* text = buffer + 2;
        LineCursor cursor{text};
        const std::string first = cursor.Word();
        const std::string second = cursor.Word();
        if (first.empty()) {
            LogSkipped(path, lineNumber, "Empty description line");
            continue;
        }
        if (StartsWith(first, "type")) {
            if (second.empty()) {
                LogSkipped(path, lineNumber, "Type line without kind");
                continue;
            }
            const UInt8 kind = KindOfWord(second);
            // An unknown kind ends the reading but still closes the file; fKind and the arguments
            // read so far stay.
            if (kind == kNoKind)
                break;
            fKind = kind;
            cursor.SkipSeparators();
            fShaderName = LogString("%s", cursor.Until("\n").c_str());
            continue;
        }
        const bool number = StartsWith(first, ST_FLOAT) || StartsWith(first, ST_INT);
        const bool isString = !number && StartsWith(first, ST_STRING);
        const bool triple =
            !number && !isString && (StartsWith(first, ST_POINT) || StartsWith(first, ST_COLOR));
        if (!number && !isString && !triple) {
            MessageBoxA(
                nullptr,
                LogString("unknown tag \"%s\"\nline %d, file \"%s\"", text, lineNumber, path),
                "Error", MB_OK);
            continue;
        }
        // The order matters: AtEnd moves the cursor to the first character of the value and
        // ensures there is one, so the steps over a quote or bracket below cannot pass the
        // terminator.
        if (second.empty() || cursor.AtEnd()) {
            LogSkipped(path, lineNumber, "Argument line without name or value");
            continue;
        }
        std::string value;
        if (number) {
            value = cursor.Word();
        } else if (isString) {
            ++cursor.p; // the opening quote
            // Either kind of quote ends the value, whichever opened it: "a b" picture gives the
            // value a b and the rest picture.
            value = cursor.Until("'\"");
            if (*cursor.p)
                ++cursor.p;
        } else {
            // The opening bracket is optional. [1 0.5 0] tint gives the value 1 0.5 0 and the rest
            // tint; without a closing bracket the value ends with the line.
            if (std::strchr("[]()", *cursor.p))
                ++cursor.p;
            value = cursor.Until("[]()\n");
            if (*cursor.p && *cursor.p != '\n')
                ++cursor.p;
        }
        cursor.SkipSeparators();
        // A tab ends the rest as well, so text after it is dropped.
        const std::string rest = cursor.Until("\t\r\n");
        // Goes before the insert so that a later line with the same argument name takes the place
        // of the earlier one.
        RemoveArg(second.c_str());
        fArgs.insert(LogString("%s", second.c_str()),
                     new ShaderArg(second.c_str(), first.c_str(), value.c_str(), rest.c_str()));
    }
    std::fclose(file);
}

// Reads the files directly in the SHADER_PATH folder once and files each description under its
// kind and name. Later calls return at once, until an unload.
void LoadShaderInfos() {
    if (sShadersLoaded)
        return;
    sShadersLoaded = true;
    const char* folder = std::getenv("SHADER_PATH");
    if (!folder) {
        MessageBoxA(nullptr, "environment variable SHADER_PATH not set", "Warning", MB_OK);
        return;
    }
    VkfStringVector files;
    // False means an empty list, so a missing folder and one without files give the same message.
    if (!FindFiles(files, "*", std::string(folder), false)) {
        MessageBoxA(nullptr, LogString("no shaders found in \"%s\"", folder), "Problem", MB_OK);
        return;
    }
    // From the last to the first: of two files of one name and kind the
    // first listed replaces the other.
    for (int32_t i = files.size() - 1; i >= 0; --i) {
        const char* path = files[i];
        ShaderInfo* info = new ShaderInfo("user");
        try {
            info->ParseShaderFile(path);
        } catch (...) {
            CLogger::Log(LogString("Problem with \"%s\"... ignoring", path));
            delete info;
            continue;
        }
        VkfStringShaderInfoPtrMap* table = TableOfKind(info->fKind);
        if (!table) {
            CLogger::Log(LogString("Unrecognized type \"%s\" in \"%s\"... ignoring",
                                   static_cast<const char*>(info->fName), path));
            delete info;
            continue;
        }
        // The table holds only a pointer, so the description being replaced has to be deleted
        // here.
        if (ShaderInfo** old = table->findp(info->fName))
            delete *old;
        table->insert(info->fName, info);
    }
}

// Ends the life of the descriptions in all four tables, so pointers got from FindSurfaceShader
// must not be used afterwards. The next LoadShaderInfos reads the folder again.
void UnloadShaderInfos() {
    DeleteAll(gVolumeShaders);
    DeleteAll(gSurfaceShaders);
    DeleteAll(gDisplacementShaders);
    DeleteAll(gLightShaders);
    sShadersLoaded = false;
}

// The result still belongs to the table. The call does not start a load itself, and a null name is
// looked up as an empty one.
ShaderInfo* FindSurfaceShader(const char* name) {
    ShaderInfo** found = gSurfaceShaders.findp(LogString("%s", name ? name : ""));
    return found ? *found : nullptr;
}

bool FindFiles(VkfStringVector& list, const char* extension, const std::string& folder,
               bool recurse) {
    // Nested calls add to the same list, so a recursive search must not clear it. Its caller
    // therefore passes an empty list, or the result also counts what was there before.
    if (!recurse)
        list.clear();
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path where = folder.empty() ? fs::path(".") : fs::path(folder);
    // With the error code, a folder that cannot be opened adds nothing to the list instead of
    // throwing.
    fs::directory_iterator it(where, error);
    if (!error) {
        struct Entry {
            std::string name;
            bool directory;
        };
        std::vector<Entry> entries;
        for (; it != fs::directory_iterator(); it.increment(error)) {
            if (error)
                break;
            const std::string name = it->path().filename().string();
            // Subfolders must match too: "*" lets the recursion into each of them, "sl" only into
            // those named like "old.sl".
            if (!MatchesPattern(name, extension))
                continue;
            std::error_code kindError;
            // An entry whose type cannot be read counts as a file.
            entries.push_back({name, it->is_directory(kindError)});
        }
        // The directory iterator gives no fixed order. Sorting by name makes the list repeatable,
        // and with it the choice LoadShaderInfos makes between files of one name and kind.
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return a.name < b.name; });
        for (const Entry& entry : entries) {
            // An empty folder means the current one, and its names are listed without a "./"
            // before them.
            const std::string path = folder.empty() ? entry.name : folder + "/" + entry.name;
            if (!entry.directory)
                list.push_back(LogString("%s", path.c_str()));
            else if (recurse && entry.name != "." && entry.name != "..")
                FindFiles(list, extension, path, true);
        }
    }
    return list.size() > 0;
}

bool FindFiles(VkfStringVector& list, const char* extension, const FSSpec& folder, bool recurse) {
    // The name is a Pascal string: name[0] holds the length and the characters follow without
    // needing a terminator, so 3, 'l', 'i', 'b' gives "lib".
    const std::string path(reinterpret_cast<const char*>(folder.name + 1), folder.name[0]);
    return FindFiles(list, extension, path, recurse);
}

ZKT_END_NAMESPACE
