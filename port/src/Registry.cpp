#include "zktport/Registry.h"

#include "CopyOut.h"
#include "SettingsFolder.h"
#include "SettingsIo.h"
#include "Utf8.h"

#include "zktport/FileKinds.h"
#include "zktport/LastError.h"
#include "zktport/SettingsFile.h"
#include "zktport/ShownText.h"

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

enum Hive { kClassesRoot, kLocalMachine };

const char* const kHiveFiles[] = {"HKEY_CLASSES_ROOT.reg", "HKEY_LOCAL_MACHINE.reg"};
// The hive's name, as a registry export's sections begin with it.
const char* const kHiveNames[] = {"HKEY_CLASSES_ROOT", "HKEY_LOCAL_MACHINE"};

constexpr size_t kNoLine = std::string::npos;

struct Value {
    std::string name; // empty for the default value
    DWORD type = REG_SZ;
    std::string text;
    uint32_t number = 0;
    std::string bytes;         // a value of another type, as the file gives it
    size_t line = kNoLine;     // the file's line it is read from
    size_t lastLine = kNoLine; // its last line, for one continued over several
    bool plain = false;        // a text written "name"="text", as an export writes it
};

struct KeyNode {
    std::string path;
    std::vector<Value> values;
    // Each value's index in values, by its name in lower case, once it
    // has more than a few.
    std::unordered_map<std::string, size_t> named;
    size_t lastLine = kNoLine; // the last line of the file's last section of it
    // The names of the lines of it that are no value the store reads, with
    // each line's index: a change of such a name would set a second value.
    std::vector<std::pair<std::string, size_t>> unread;
};

// A line of a hive file: its text from start to end, its line end to next.
struct Line {
    size_t start, end, next;
};

struct Store {
    std::vector<KeyNode> keys;
    // Each key's index in keys, by its path in lower case.
    std::unordered_map<std::string, size_t> index;
    // Every key and every key above one, by its path in lower case, with
    // the names of its sub-keys in the order they enumerate.
    std::unordered_map<std::string, std::vector<std::string>> tree;
    // The file as read, so that a save keeps every line it does not change,
    // and its encoding, marks and line ends, which the save keeps too.
    std::string text;
    ZktTextForm form = {ZKT_TEXT_UTF8, 0, ZKT_LINE_END_LF, nullptr};
    std::vector<Line> lines;
    bool readable = true;
    std::string failure;        // why it cannot be read, as noted
    std::string unreadable;     // why it cannot be read, for a write
    bool exported = false;      // a registry export, whose forms a change keeps
    std::vector<size_t> unread; // the lines that are no value, comment, blank or section
};

struct OpenKey {
    Hive hive;
    std::string path;
    REGSAM access;
};

std::recursive_mutex gLock;
std::set<OpenKey*>& OpenKeys() {
    static auto* keys = new std::set<OpenKey*>;
    return *keys;
}

// While changes are held, each hive's changed store, read in place of its
// file, and the stores as each hold still open found them; under gLock.
struct Held {
    std::map<int, std::shared_ptr<const Store>> stores;
    std::vector<std::map<int, std::shared_ptr<const Store>>> before;
};

Held& TheHeld() {
    static auto* held = new Held;
    return *held;
}

bool Holding() {
    return !TheHeld().before.empty();
}

// An answer for a value the store does not hold; under gLock.
struct Unset {
    Hive hive;
    std::string path;
    Value value;
};

std::vector<Unset>& Answers() {
    static auto* answers = new std::vector<Unset>;
    return *answers;
}

// A file that could not be read or written, with the reason.
struct Failure {
    std::string file;
    std::string reason;
    bool write;
};

// Each file once, in the order they failed, a write's failure in place of
// a read's; under gLock.
std::vector<Failure>& Failures() {
    static auto* failures = new std::vector<Failure>;
    return *failures;
}

void NoteFailure(const std::string& file, const std::string& why, bool write) {
    auto& failures = Failures();
    const auto same = std::find_if(failures.begin(), failures.end(),
                                   [&](const Failure& failure) { return failure.file == file; });
    if (same == failures.end())
        failures.push_back(Failure{file, why, write});
    else if (write && !same->write)
        *same = Failure{file, why, write};
}

// The words for the lines of each file that are no value it reads, each
// told once a process; under gLock.
struct UnreadNotes {
    std::set<std::string> told;
    std::vector<std::string> pending;
};

UnreadNotes& TheUnreadNotes() {
    static auto* notes = new UnreadNotes;
    return *notes;
}

bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The name as SameName compares it.
std::string Lower(const std::string& s) {
    std::string lower = s;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

bool NameBefore(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) <
               std::tolower(static_cast<unsigned char>(y));
    });
}

// Joins and tidies a key path: empty segments (doubled, leading or trailing
// separators) are dropped.
std::string JoinPath(const std::string& base, const char* sub) {
    std::vector<std::string> parts;
    auto split = [&parts](const std::string& s) {
        std::string part;
        for (char c : s) {
            if (c == '\\') {
                if (!part.empty())
                    parts.push_back(part);
                part.clear();
            } else {
                part += c;
            }
        }
        if (!part.empty())
            parts.push_back(part);
    };
    split(base);
    if (sub)
        split(sub);
    std::string out;
    for (const std::string& p : parts)
        out += (out.empty() ? "" : "\\") + p;
    return out;
}

bool IsUnder(const std::string& path, const std::string& key) {
    return path.size() > key.size() && path[key.size()] == '\\' &&
           SameName(path.substr(0, key.size()), key);
}

KeyNode* FindNode(Store& store, const std::string& path) {
    const auto at = store.index.find(Lower(path));
    return at == store.index.end() ? nullptr : &store.keys[at->second];
}

const KeyNode* FindNode(const Store& store, const std::string& path) {
    return FindNode(const_cast<Store&>(store), path);
}

// A key's few values are looked through; its many found by their names.
constexpr size_t kLookedThrough = 8;

const Value* FindValue(const KeyNode& node, const std::string& name) {
    if (node.values.size() <= kLookedThrough) {
        for (const Value& v : node.values)
            if (SameName(v.name, name))
                return &v;
        return nullptr;
    }
    const auto at = node.named.find(Lower(name));
    return at == node.named.end() ? nullptr : &node.values[at->second];
}

// Sets the value of its name, in the place of the one it replaces.
void PutValue(KeyNode& node, Value v) {
    if (const Value* same = FindValue(node, v.name)) {
        node.values[static_cast<size_t>(same - node.values.data())] = std::move(v);
        return;
    }
    node.values.push_back(std::move(v));
    if (node.values.size() > kLookedThrough)
        for (size_t i = node.named.size(); i < node.values.size(); ++i)
            node.named.emplace(Lower(node.values[i].name), i);
}

// Whether an answer for an unset value lies in the key or below it.
bool AnswersIn(Hive hive, const std::string& path) {
    return std::any_of(Answers().begin(), Answers().end(), [&](const Unset& a) {
        return a.hive == hive && (path.empty() || SameName(a.path, path) || IsUnder(a.path, path));
    });
}

const Value* AnswerFor(Hive hive, const std::string& path, const std::string& name) {
    for (const Unset& a : Answers())
        if (a.hive == hive && SameName(a.path, path) && SameName(a.value.name, name))
            return &a.value;
    return nullptr;
}

bool KeyExists(const Store& store, const std::string& path) {
    return path.empty() || store.tree.count(Lower(path)) > 0;
}

// The node for path, created (with the case of the nearest existing parts
// kept) when missing. Its sub-keys' names keep their order where sorted,
// else the read sorts them once all keys are in.
KeyNode& MakeNode(Store& store, const std::string& path, bool sorted = true) {
    if (KeyNode* k = FindNode(store, path))
        return *k;
    const std::string lower = Lower(path);
    store.index.emplace(lower, store.keys.size());
    KeyNode node;
    node.path = path;
    store.keys.push_back(std::move(node));
    // The key and each key above it that is new, each named in the one
    // above it as its first key spells it; a value of the hive's own is
    // named as a key without a name.
    std::string above;
    for (size_t start = 0;;) {
        const size_t end = std::min(path.find('\\', start), path.size());
        std::string key = lower.substr(0, end);
        if (store.tree.emplace(key, std::vector<std::string>()).second || path.empty()) {
            std::vector<std::string>& names = store.tree[above];
            const std::string name = path.substr(start, end - start);
            if (!path.empty() || names.empty() || !names[0].empty())
                names.insert(sorted ? std::lower_bound(names.begin(), names.end(), name, NameBefore)
                                    : names.end(),
                             name);
        }
        if (end == path.size())
            break;
        above = std::move(key);
        start = end + 1;
    }
    return store.keys.back();
}

// Text format of a hive file:
//   [key\path]
//   @=sz:"default value"
//   "name"=sz:"text"
//   "name"=dword:0000000a
//   "name"=hex(2):43,00,3a,00  (a value of another type: type 2's bytes;
//                              hex: for type 3, a line ending in '\'
//                              continued on the next)
// and the forms of a registry export (regedit's): its first line
// "Windows Registry Editor Version 5.00" (or "REGEDIT4"), ';' comments,
// sections that begin with the hive's name, "name"="text", hex(1): for a
// text in UTF-16 bytes; blanks before a line and around its '='.
// A text's bytes of no UTF-8 sequence are written as \xNN where the
// file's encoding (UTF-16) cannot hold them as they are.
std::string Escape(const std::string& s, bool escapeNonUtf8) {
    std::string out;
    auto escaped = [&out](unsigned char c) {
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        out += hex;
    };
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        unsigned long code = 0;
        if (c >= 0x80 && escapeNonUtf8) {
            const size_t length = zktport::Utf8Sequence(s.data() + i, s.size() - i, code);
            if (length == 0) {
                escaped(c);
            } else {
                out.append(s, i, length);
                i += length - 1;
            }
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c == 0x7F) {
            escaped(c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string Quote(const std::string& s, bool escapeNonUtf8 = false) {
    return "\"" + Escape(s, escapeNonUtf8) + "\"";
}

// Reads a quoted text at pos; false for a malformed one.
bool Unquote(const std::string& line, size_t& pos, std::string& out) {
    out.clear();
    if (pos >= line.size() || line[pos] != '"')
        return false;
    for (++pos; pos < line.size(); ++pos) {
        char c = line[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++pos >= line.size())
            return false;
        c = line[pos];
        if (c == 'n') {
            out += '\n';
        } else if (c == 'x') {
            if (pos + 2 >= line.size() ||
                !std::isxdigit(static_cast<unsigned char>(line[pos + 1])) ||
                !std::isxdigit(static_cast<unsigned char>(line[pos + 2])))
                return false;
            out += static_cast<char>(std::stoi(line.substr(pos + 1, 2), nullptr, 16));
            pos += 2;
        } else {
            out += c;
        }
    }
    return false;
}

// The position after a value line's name; false for a line of no name.
bool ParseName(const std::string& line, size_t& pos, std::string& name) {
    pos = 0;
    if (line[0] == '@') {
        name.clear();
        pos = 1;
        return true;
    }
    return Unquote(line, pos, name) && !name.empty();
}

bool IsHexDigits(const std::string& digits, size_t most) {
    return !digits.empty() && digits.size() <= most &&
           digits.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

// The bytes of "43,00,3a" (blanks around each allowed); false when any
// is no byte.
bool ParseBytes(const std::string& list, std::string& out) {
    out.clear();
    size_t at = 0;
    while (at < list.size()) {
        size_t end = list.find(',', at);
        if (end == std::string::npos)
            end = list.size();
        std::string digits = list.substr(at, end - at);
        digits.erase(0, digits.find_first_not_of(" \t"));
        digits.erase(digits.find_last_not_of(" \t") + 1);
        if (!IsHexDigits(digits, 2))
            return false;
        out += static_cast<char>(std::stoi(digits, nullptr, 16));
        at = end + 1;
        if (end + 1 == list.size())
            return false;
    }
    return true;
}

// The position of a value line's type, past its name, the '=' and the
// blanks around it; false for a line of no name or no '='.
bool ParseType(const std::string& line, size_t& pos, std::string& name) {
    if (!ParseName(line, pos, name))
        return false;
    pos = std::min(line.size(), line.find_first_not_of(" \t", pos));
    if (pos >= line.size() || line[pos] != '=')
        return false;
    pos = std::min(line.size(), line.find_first_not_of(" \t", pos + 1));
    return true;
}

// Whether the line is a value of another type, whose bytes may go on over
// the following lines.
bool IsBytesLine(const std::string& line) {
    size_t pos = 0;
    std::string name;
    return ParseType(line, pos, name) && line.compare(pos, 3, "hex") == 0;
}

// The text that a REG_SZ value's UTF-16LE bytes hold (hex(1): in an
// export): up to its terminator, or all of it without one; false for an
// odd number of bytes, which no UTF-16 holds.
bool Utf16Text(const std::string& bytes, std::string& text) {
    if (bytes.size() % 2 != 0)
        return false;
    size_t units = 0;
    while (units * 2 < bytes.size() && (bytes[units * 2] != 0 || bytes[units * 2 + 1] != 0))
        ++units;
    ZktTextForm form;
    // Unmarked UTF-16 decodes as such only where its zero bytes tell it: a
    // mark is put first.
    return ZktDecodeSettingsText(("\xFF\xFE" + bytes.substr(0, units * 2)).data(), units * 2 + 2,
                                 text, form) &&
           form.encoding == ZKT_TEXT_UTF16LE;
}

bool ParseValue(const std::string& line, Value& v) {
    size_t pos = 0;
    if (!ParseType(line, pos, v.name))
        return false;
    // "name"="text" is an export's text, "name"=sz:"text" the store's own.
    v.plain = pos < line.size() && line[pos] == '"';
    if (v.plain || line.compare(pos, 3, "sz:") == 0) {
        pos += v.plain ? 0 : 3;
        v.type = REG_SZ;
        return Unquote(line, pos, v.text) && pos == line.size() &&
               v.text.find('\0') == std::string::npos;
    }
    if (line.compare(pos, 6, "dword:") == 0) {
        std::string digits = line.substr(pos + 6);
        if (digits.size() != 8 ||
            digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return false;
        v.type = REG_DWORD;
        v.number = static_cast<uint32_t>(std::stoul(digits, nullptr, 16));
        return true;
    }
    // Another type's value, as the system's registry files write them: it
    // is kept and answered with its type, so that a reader can say what it
    // is, and a change replaces it where it stands.
    if (line.compare(pos, 3, "hex") == 0) {
        pos += 3;
        DWORD type = REG_BINARY;
        if (pos < line.size() && line[pos] == '(') {
            const size_t close = line.find(')', pos);
            if (close == std::string::npos ||
                !IsHexDigits(line.substr(pos + 1, close - pos - 1), 8))
                return false;
            type =
                static_cast<DWORD>(std::stoul(line.substr(pos + 1, close - pos - 1), nullptr, 16));
            pos = close + 1;
        }
        if (pos >= line.size() || line[pos] != ':' || !ParseBytes(line.substr(pos + 1), v.bytes))
            return false;
        v.type = type;
        // A text in bytes is the text it holds.
        if (type == REG_SZ) {
            if (!Utf16Text(v.bytes, v.text))
                return false;
            v.bytes.clear();
        }
        return true;
    }
    return false;
}

// A line's words: blanks before its first word and after its last are no
// part of it.
std::string Words(const std::string& text, const Line& line) {
    size_t start = line.start, end = line.end;
    while (start < end && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    return text.substr(start, end - start);
}

// Tells once a process the lines of the file that are no value it reads,
// the first as it stands, in one warning: they are kept as they are.
void NoteUnreadLines(const std::string& file, const Store& store) {
    if (store.unread.empty())
        return;
    const std::string line = Words(store.text, store.lines[store.unread[0]]);
    constexpr size_t kShown = 120;
    const size_t cut = zktport::Utf8Cut(line.data(), line.size(), kShown);
    std::string words = "the settings store's " + file + ", line " +
                        std::to_string(store.unread[0] + 1) +
                        ", is not a value it reads: " + zktport::ShownText(line.substr(0, cut)) +
                        (cut < line.size() ? "..." : "");
    if (store.unread.size() > 1) {
        constexpr size_t kNumbered = 10;
        words += " (nor are its lines ";
        for (size_t i = 1; i < store.unread.size() && i <= kNumbered; ++i)
            words += (i > 1 ? ", " : "") + std::to_string(store.unread[i] + 1);
        if (store.unread.size() > kNumbered + 1)
            words += " and " + std::to_string(store.unread.size() - kNumbered - 1) + " more";
        words += "); they are left as they are";
    } else {
        words += "; it is left as it is";
    }
    UnreadNotes& notes = TheUnreadNotes();
    if (notes.told.insert(words).second)
        notes.pending.push_back(words);
}

std::string Folder() {
    std::string settings = zktport::SettingsFolder();
    return settings.empty() ? std::string() : settings + "/registry";
}

std::string HiveFile(Hive hive) {
    std::string folder = Folder();
    return folder.empty() ? std::string() : folder + "/" + kHiveFiles[hive];
}

// Lines end at a return, a feed or both; the last one at the end of the
// file.
std::vector<Line> SplitLines(const std::string& text) {
    std::vector<Line> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        size_t next = end;
        if (next < text.size())
            next += text.compare(next, 2, "\r\n") == 0 ? 2 : 1;
        lines.push_back(Line{start, end, next});
        start = next;
    }
    return lines;
}

// A value's line whose '\' at its end goes on with the next line, next,
// as one: the '\' dropped, next without its leading blanks.
void Continue(std::string& whole, const std::string& next) {
    whole.pop_back();
    whole += next.substr(std::min(next.size(), next.find_first_not_of(" \t")));
}

// The keys and values of the store's text.
void Parse(Hive hive, Store& store) {
    store.lines = SplitLines(store.text);
    KeyNode* current = nullptr;
    // Within a section that is not read, whose own line is told.
    bool unreadSection = false;
    for (size_t i = 0; i < store.lines.size(); ++i) {
        const std::string line = Words(store.text, store.lines[i]);
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        if (SameName(line, "Windows Registry Editor Version 5.00") || SameName(line, "REGEDIT4")) {
            store.exported = true;
            continue;
        }
        if (line[0] == '[') {
            unreadSection = false;
            const size_t end = line.rfind(']');
            current = nullptr;
            std::string path = end == std::string::npos || end < 1
                                   ? std::string()
                                   : JoinPath(line.substr(1, end - 1), nullptr);
            // An export names the hive, whose file this is, first; another
            // hive's keys, or a key deleted ("[-KEY]"), are none of this file.
            const std::string hiveName = kHiveNames[hive];
            if (IsUnder(path, hiveName))
                path.erase(0, hiveName.size() + 1);
            else if (SameName(path, hiveName))
                path.clear();
            else if (path.empty() || SameName(path.substr(0, 5), "HKEY_") || path[0] == '-')
                unreadSection = true;
            if (unreadSection) {
                store.unread.push_back(i);
                continue;
            }
            if (!path.empty()) {
                current = &MakeNode(store, path, false);
                current->lastLine = i;
            }
            continue;
        }
        Value v;
        const size_t first = i;
        std::string whole = line;
        while (whole.back() == '\\' && i + 1 < store.lines.size() && IsBytesLine(whole))
            Continue(whole, Words(store.text, store.lines[++i]));
        if (!current || !ParseValue(whole, v)) {
            if (!unreadSection)
                store.unread.push_back(first);
            std::string name;
            size_t at = 0;
            if (current && ParseName(whole, at, name))
                current->unread.emplace_back(name, first);
            continue;
        }
        v.line = first;
        v.lastLine = i;
        current->lastLine = i;
        PutValue(*current, std::move(v));
    }
    for (auto& key : store.tree)
        std::sort(key.second.begin(), key.second.end(), NameBefore);
}

// A store of the text, as held changes leave it.
std::shared_ptr<const Store> FromText(Hive hive, const std::string& text) {
    auto store = std::make_shared<Store>();
    store->text = text;
    Parse(hive, *store);
    return store;
}

// Marks a store whose file cannot be read: it holds no keys, and is never
// written over.
void MarkUnreadable(Store& store, const std::string& why, int error) {
    store.readable = false;
    store.failure = why;
    store.unreadable =
        (error == EILSEQ ? why : "it cannot be read: " + why) + "; it is left as it is";
    store.text.clear();
}

// The store a hive file's bytes hold, in the encodings the user options
// are read in.
std::shared_ptr<const Store> FromBytes(Hive hive, const std::string& bytes) {
    auto store = std::make_shared<Store>();
    std::string why;
    if (!zktport::DecodeSettingsText(bytes, store->text, store->form, why))
        MarkUnreadable(*store, why, EILSEQ);
    Parse(hive, *store);
    return store;
}

// A hive file as it was last read or written, so that it is read again
// only once it changed; under gLock.
struct Cached {
    std::string file;
    std::string bytes;     // as read or written
    struct stat seen = {}; // the file as it stood once read
    bool absent = false;   // no file there
    int missing = 0;       // stat's errno for it
    bool settled = false;  // whether a change since would show in seen
    // Whether bytes are the file's whole, as no writer leaves it cut: read
    // settled, alike in two reads a moment apart, or written here.
    bool steady = false;
    std::shared_ptr<const Store> store;
};

Cached& TheCached(Hive hive) {
    static auto* cached = new Cached[2];
    return cached[hive];
}

long long Nanoseconds(const timespec& t) {
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

// Whether a change after a read begun at started would show in the file's
// stamps: a change within the clock tick of the one before the read keeps
// them as they were. The kernel stamps by a tick of milliseconds; stamps
// of whole seconds are a file system's of seconds (or two, FAT's).
bool Settled(const struct stat& st, const timespec& started) {
    const long long tick =
        st.st_mtim.tv_nsec == 0 && st.st_ctim.tv_nsec == 0 ? 2000000000LL : 100000000LL;
    return std::max(Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)) + tick < Nanoseconds(started);
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           Nanoseconds(a.st_mtim) == Nanoseconds(b.st_mtim) &&
           Nanoseconds(a.st_ctim) == Nanoseconds(b.st_ctim);
}

// Whether the file is as it was read: the same file by its identity, size
// and stamps, or still none.
bool Unchanged(const Cached& cached, const std::string& file) {
    if (!cached.store || !cached.settled || cached.file != file)
        return false;
    struct stat now;
    if (stat(file.c_str(), &now) != 0)
        return cached.absent && errno == cached.missing;
    return !cached.absent && SameFile(now, cached.seen);
}

// Reads the hive file again; its store is parsed again only where its
// bytes changed.
void Reread(Hive hive, const std::string& file, Cached& cached) {
    timespec started;
    clock_gettime(CLOCK_REALTIME, &started);
    std::string bytes;
    std::string why;
    struct stat seen;
    const bool read = zktport::ReadSettingsFile(file, bytes, why, &seen);
    const int error = errno;
    // Under a registry/ that is no folder there is no file; a write says so.
    const bool absent = seen.st_mode == 0 && bytes.empty() && (error == ENOENT || error == ENOTDIR);
    if (!read && !absent) {
        auto store = std::make_shared<Store>();
        MarkUnreadable(*store, why, error);
        cached = Cached{};
        cached.file = file;
        cached.store = store;
        return;
    }
    const bool same = cached.store && cached.file == file && cached.bytes == bytes;
    if (!same)
        cached.store = FromBytes(hive, bytes);
    cached.file = file;
    cached.bytes = std::move(bytes);
    cached.seen = seen;
    cached.absent = absent;
    cached.missing = absent ? error : 0;
    cached.settled = absent || (seen.st_mode != 0 && Settled(seen, started));
    cached.steady = (same && cached.steady) || cached.settled;
}

// The cached store of the hive file, what cannot be read of it noted.
std::shared_ptr<const Store> Noted(const std::string& file, const Cached& cached) {
    // Its values are not used: said once, naming the file.
    if (!cached.store->readable)
        NoteFailure(file, cached.store->failure, false);
    NoteUnreadLines(file, *cached.store);
    return cached.store;
}

// The hive's store: the held one while changes are held, else its file's,
// read again only where it changed.
std::shared_ptr<const Store> Load(Hive hive) {
    const auto held = TheHeld().stores.find(hive);
    if (held != TheHeld().stores.end())
        return held->second;
    const std::string file = HiveFile(hive);
    Cached& cached = TheCached(hive);
    if (!Unchanged(cached, file))
        Reread(hive, file, cached);
    return Noted(file, cached);
}

// Load, for a change: a file that another program changed within the tick
// of its stamps may be one it is writing in place still (an editor cuts the
// file, then writes it), and is read again a moment later until two reads
// agree, so that a change is never made to a file cut. One that never
// rests is taken as last read; the check before the write still holds.
std::shared_ptr<const Store> LoadSteady(Hive hive) {
    if (TheHeld().stores.count(hive))
        return Load(hive);
    constexpr useconds_t kMoment = 100 * 1000;
    constexpr int kReads = 20;
    const std::string file = HiveFile(hive);
    Cached& cached = TheCached(hive);
    if (!Unchanged(cached, file))
        Reread(hive, file, cached);
    for (int i = 0; i < kReads && !cached.steady && cached.store->readable; ++i) {
        const std::string before = cached.bytes;
        usleep(kMoment);
        Reread(hive, file, cached);
        if (cached.bytes == before && cached.bytes.size() == size_t(cached.seen.st_size))
            cached.steady = true;
    }
    return Noted(file, cached);
}

// Whether the hive file is still the one cached was read from: by its
// identity, size and stamps where a change would show in them, else by its
// bytes; or still none.
bool StillAsRead(const Cached& cached, const std::string& file) {
    if (Unchanged(cached, file))
        return true;
    std::string bytes;
    std::string why;
    struct stat now;
    if (!zktport::ReadSettingsFile(file, bytes, why, &now))
        return false;
    if (now.st_mode == 0 || cached.absent)
        return now.st_mode == 0 && cached.absent;
    return bytes == cached.bytes;
}

std::string ValueLine(const Value& v, const ZktTextForm& form) {
    const bool utf16 = form.encoding != ZKT_TEXT_UTF8;
    std::string line = (v.name.empty() ? std::string("@") : Quote(v.name, utf16)) + "=";
    if (v.type == REG_DWORD) {
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08x", v.number);
        return line + "dword:" + hex;
    }
    if (v.type != REG_SZ) {
        char type[16];
        std::snprintf(type, sizeof type,
                      v.type == REG_BINARY ? "hex:" : "hex(%x):", static_cast<unsigned>(v.type));
        line += type;
        for (size_t i = 0; i < v.bytes.size(); ++i) {
            char byte[4];
            std::snprintf(byte, sizeof byte, i ? ",%02x" : "%02x",
                          static_cast<unsigned char>(v.bytes[i]));
            line += byte;
        }
        return line;
    }
    return line + (v.plain ? "" : "sz:") + Quote(v.text, utf16);
}

// The words of lines first to last as one line, as Load joins a value's.
std::string Whole(const std::string& text, const std::vector<Line>& lines, size_t first,
                  size_t last) {
    std::string whole = Words(text, lines[first]);
    for (size_t i = first + 1; i <= last; ++i)
        Continue(whole, Words(text, lines[i]));
    return whole;
}

// Whether the file's line still says what the value holds.
bool LineHolds(const std::string& line, const Value& v) {
    Value read;
    return ParseValue(line, read) && read.type == v.type &&
           (v.type == REG_DWORD ? read.number == v.number
            : v.type == REG_SZ  ? read.text == v.text
                                : read.bytes == v.bytes);
}

// Writes the store over the file it was read from, changing only what
// changed: a value's line where it stands, a new value after the last line
// of its key's last section, a new key at the end, in the file's encoding,
// marks and line end. Every other byte (the user's comments among them)
// stays as it was. While changes are held, the text is kept in their place.
// A failure is noted, naming the file. The file is replaced only while it
// is the one the store was read from: else nothing is written, and the
// answer is kChanged.
enum class Saved { kYes, kNo, kChanged };

Saved Save(Hive hive, const Store& store) {
    std::string file = HiveFile(hive);
    if (file.empty())
        return Saved::kNo;
    if (!store.readable && !Holding()) {
        NoteFailure(file, store.unreadable, true);
        return Saved::kNo;
    }
    const std::string& text = store.text;
    const std::vector<Line>& lines = store.lines;
    const std::string lineEnd = lines.empty() || lines[0].next == lines[0].end
                                    ? std::string("\n")
                                    : text.substr(lines[0].end, lines[0].next - lines[0].end);
    std::map<size_t, const Value*> read;
    std::map<size_t, std::vector<const KeyNode*>> after;
    std::vector<const KeyNode*> added;
    for (const KeyNode& k : store.keys) {
        for (const Value& v : k.values)
            if (v.line != kNoLine)
                read[v.line] = &v;
        if (k.lastLine != kNoLine)
            after[k.lastLine].push_back(&k);
        else
            added.push_back(&k);
    }
    std::string out = text.empty() ? "# ZKT settings store" + lineEnd : std::string();
    auto add = [&](const std::string& line) {
        if (!out.empty() && out.back() != '\n' && out.back() != '\r')
            out += lineEnd;
        out += line + lineEnd;
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        const auto value = read.find(i);
        // A value over several lines is one: replaced whole, or kept whole.
        const size_t last = value != read.end() && value->second->lastLine != kNoLine
                                ? std::max(i, value->second->lastLine)
                                : i;
        if (value != read.end() && !LineHolds(Whole(text, lines, i, last), *value->second)) {
            // The line keeps the blanks the user put before it.
            const size_t indent =
                std::min(line.end, text.find_first_not_of(" \t", line.start)) - line.start;
            out += text.substr(line.start, indent) + ValueLine(*value->second, store.form) +
                   text.substr(lines[last].end, lines[last].next - lines[last].end);
            i = last;
        } else {
            out.append(text, line.start, lines[last].next - line.start);
            i = last;
        }
        const auto keys = after.find(i);
        if (keys != after.end())
            for (const KeyNode* k : keys->second)
                for (const Value& v : k->values)
                    if (v.line == kNoLine)
                        add(ValueLine(v, store.form));
    }
    for (const KeyNode* k : added) {
        // An export's sections name their hive, so that it still imports.
        add("[" + (store.exported ? std::string(kHiveNames[hive]) + "\\" : std::string()) +
            k->path + "]");
        for (const Value& v : k->values)
            add(ValueLine(v, store.form));
    }
    if (Holding()) {
        TheHeld().stores[hive] = FromText(hive, out);
        return Saved::kYes;
    }
    std::string why;
    std::string bytes = zktport::EncodeSettingsText(store.form, out);
    Cached& cached = TheCached(hive);
    if (!zktport::ReplaceSettingsFileIf(file, bytes, why,
                                        [&] { return StillAsRead(cached, file); })) {
        if (errno == EAGAIN)
            return Saved::kChanged;
        NoteFailure(file, why, true);
        return Saved::kNo;
    }
    // The file is read again only to see that it holds what was written.
    cached = Cached{};
    cached.file = file;
    cached.store = FromBytes(hive, bytes);
    cached.bytes = std::move(bytes);
    cached.steady = true;
    return Saved::kYes;
}

// Makes a change to the hive's store and writes it: where another program
// changed the file between its read and the write (an editor's save, sed
// -i), the file is read again and the change made again, so that the other
// program's change stays. change answers ERROR_SUCCESS where the store is
// to be written.
template <typename Change> LONG ChangeStore(Hive hive, const Change& change) {
    constexpr int kAttempts = 20;
    for (int attempt = 1;; ++attempt) {
        Store store = *LoadSteady(hive);
        const LONG changed = change(store);
        if (changed != ERROR_SUCCESS)
            return changed;
        const Saved saved = Save(hive, store);
        if (saved != Saved::kChanged)
            return saved == Saved::kYes ? ERROR_SUCCESS : ERROR_CANTWRITE;
        if (attempt == kAttempts) {
            NoteFailure(HiveFile(hive),
                        "another program changed it each of the " + std::to_string(kAttempts) +
                            " times it was read for the change",
                        true);
            return ERROR_CANTWRITE;
        }
    }
}

// Serialises the processes sharing the settings folder. Changes that are
// held write nothing, the lock file and the folder included.
class FolderLock {
public:
    explicit FolderLock(bool exclusive) {
        std::string folder = Folder();
        fExclusive = exclusive && !Holding();
        if (folder.empty() || (fExclusive && !zktport::MakeFolders(folder)))
            return;
        fPath = folder + "/.lock";
        fLock = zkt_settings_lock(fPath.c_str(), fExclusive);
        // Every change is a rename, so the store is read whole without it.
        if (fLock == ZKT_SETTINGS_LOCK_REFUSED && !fExclusive)
            zkt_tell_skipped_file("the settings store's lock file", fPath.c_str(),
                                  zktport::LockFileKind(fPath).c_str(),
                                  "the settings store is read without it");
    }
    ~FolderLock() { zkt_settings_unlock(fLock); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Whether a change of the hive may be written under the lock: not when
    // the lock file is no regular file, which is noted, naming both files.
    bool Lets(Hive hive) const {
        if (fLock != ZKT_SETTINGS_LOCK_REFUSED || !fExclusive)
            return true;
        NoteFailure(HiveFile(hive),
                    "its lock file " + fPath + " " + zktport::LockFileRefusal(fPath), true);
        return false;
    }

private:
    std::string fPath;
    bool fExclusive = false;
    int fLock = -1;
};

// Whether a change of the hive can be written (or held); a refusal is
// noted, naming the file.
bool Writable(Hive hive) {
    if (Holding())
        return true;
    const std::string folder = Folder();
    if (folder.empty())
        return false;
    std::string why;
    if (!zktport::MakeFolders(folder))
        why = "its folder " + folder + " cannot be made: " + std::strerror(errno);
    else if (access(folder.c_str(), W_OK) != 0)
        why = "its folder " + folder + " cannot be written: " + std::strerror(errno);
    else if (zktport::SettingsReplaceable(HiveFile(hive), why))
        return true;
    NoteFailure(HiveFile(hive), why, true);
    return false;
}

bool WantsWrite(REGSAM access) {
    return access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY);
}

// The hive and path of an open key or a root; false for no key.
bool Resolve(HKEY key, Hive& hive, std::string& path, REGSAM& access) {
    if (key == HKEY_CLASSES_ROOT || key == HKEY_LOCAL_MACHINE) {
        hive = key == HKEY_CLASSES_ROOT ? kClassesRoot : kLocalMachine;
        path.clear();
        access = KEY_ALL_ACCESS;
        return true;
    }
    OpenKey* open = reinterpret_cast<OpenKey*>(key);
    if (!OpenKeys().count(open))
        return false;
    hive = open->hive;
    path = open->path;
    access = open->access;
    return true;
}

HKEY NewKey(Hive hive, const std::string& path, REGSAM access) {
    OpenKey* key = new OpenKey{hive, path, access};
    OpenKeys().insert(key);
    return reinterpret_cast<HKEY>(key);
}

} // namespace

extern "C" LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD, REGSAM access, HKEY* out) {
    if (!out)
        return ERROR_INVALID_PARAMETER;
    *out = nullptr;
    std::lock_guard<std::recursive_mutex> hold(gLock);
    Hive hive;
    std::string base;
    REGSAM parentAccess;
    if (!Resolve(key, hive, base, parentAccess))
        return ERROR_INVALID_HANDLE;
    std::string path = JoinPath(base, subKey);
    FolderLock lock(false);
    if (!KeyExists(*Load(hive), path) && !AnswersIn(hive, path))
        return ERROR_FILE_NOT_FOUND;
    if (WantsWrite(access) && !Writable(hive))
        return ERROR_ACCESS_DENIED;
    *out = NewKey(hive, path, access);
    return ERROR_SUCCESS;
}

extern "C" LONG RegCreateKeyExA(HKEY key, const char* subKey, DWORD, char* className, DWORD,
                                REGSAM access, void* security, HKEY* out, DWORD* disposition) {
    if (!out || className || security)
        return ERROR_INVALID_PARAMETER;
    *out = nullptr;
    std::lock_guard<std::recursive_mutex> hold(gLock);
    Hive hive;
    std::string base;
    REGSAM parentAccess;
    if (!Resolve(key, hive, base, parentAccess))
        return ERROR_INVALID_HANDLE;
    std::string path = JoinPath(base, subKey);
    FolderLock lock(true);
    const auto loaded = Load(hive);
    const bool exists = KeyExists(*loaded, path);
    if ((!exists || WantsWrite(access)) && (!Writable(hive) || !lock.Lets(hive)))
        return ERROR_ACCESS_DENIED;
    if (!exists) {
        if (!(parentAccess & KEY_CREATE_SUB_KEY))
            return ERROR_ACCESS_DENIED;
        const LONG made = ChangeStore(hive, [&](Store& store) {
            MakeNode(store, path);
            return LONG(ERROR_SUCCESS);
        });
        if (made != ERROR_SUCCESS)
            return made;
    }
    if (disposition)
        *disposition = exists ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    *out = NewKey(hive, path, access);
    return ERROR_SUCCESS;
}

extern "C" LONG RegCloseKey(HKEY key) {
    if (key == HKEY_CLASSES_ROOT || key == HKEY_LOCAL_MACHINE)
        return ERROR_SUCCESS;
    std::lock_guard<std::recursive_mutex> hold(gLock);
    OpenKey* open = reinterpret_cast<OpenKey*>(key);
    if (!OpenKeys().erase(open))
        return ERROR_INVALID_HANDLE;
    delete open;
    return ERROR_SUCCESS;
}

extern "C" LONG RegQueryValueExA(HKEY key, const char* name, DWORD* reserved, DWORD* type,
                                 BYTE* data, DWORD* size) {
    if (reserved || (data && !size))
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::recursive_mutex> hold(gLock);
    Hive hive;
    std::string path;
    REGSAM access;
    if (!Resolve(key, hive, path, access))
        return ERROR_INVALID_HANDLE;
    if (!(access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    FolderLock lock(false);
    const auto store = Load(hive);
    const KeyNode* node = FindNode(*store, path);
    const std::string valueName = name ? name : "";
    const Value* value = node ? FindValue(*node, valueName) : nullptr;
    if (!value)
        value = AnswerFor(hive, path, valueName);
    if (!value)
        return ERROR_FILE_NOT_FOUND;
    const DWORD needed = value->type == REG_DWORD ? 4
                         : value->type == REG_SZ  ? static_cast<DWORD>(value->text.size() + 1)
                                                  : static_cast<DWORD>(value->bytes.size());
    if (type)
        *type = value->type;
    if (!data) {
        if (size)
            *size = needed;
        return ERROR_SUCCESS;
    }
    if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (value->type == REG_DWORD) {
        for (int i = 0; i < 4; ++i)
            data[i] = static_cast<BYTE>(value->number >> (8 * i));
    } else if (value->type == REG_SZ) {
        std::memcpy(data, value->text.c_str(), needed);
    } else if (needed > 0) {
        std::memcpy(data, value->bytes.data(), needed);
    }
    *size = needed;
    return ERROR_SUCCESS;
}

extern "C" LONG RegSetValueExA(HKEY key, const char* name, DWORD, DWORD type, const BYTE* data,
                               DWORD size) {
    if ((type != REG_SZ && type != REG_DWORD) || (type == REG_DWORD && (size != 4 || !data)) ||
        (size && !data))
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::recursive_mutex> hold(gLock);
    Hive hive;
    std::string path;
    REGSAM access;
    if (!Resolve(key, hive, path, access))
        return ERROR_INVALID_HANDLE;
    if (!(access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    if (!Writable(hive))
        return ERROR_ACCESS_DENIED;
    FolderLock lock(true);
    if (!lock.Lets(hive))
        return ERROR_ACCESS_DENIED;
    Value v;
    v.name = name ? name : "";
    v.type = type;
    if (type == REG_DWORD) {
        v.number = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 |
                   uint32_t(data[3]) << 24;
    } else if (size) {
        const void* zero = std::memchr(data, 0, size);
        v.text.assign(reinterpret_cast<const char*>(data),
                      zero ? static_cast<const BYTE*>(zero) - data : size);
    }
    return ChangeStore(hive, [&](Store& store) {
        KeyNode& node = MakeNode(store, path);
        Value put = v;
        const Value* same = FindValue(node, put.name);
        // A text keeps the form of the line it replaces, an export's form in
        // an export.
        put.plain = store.exported || (same && same->plain);
        if (same) {
            put.line = same->line;
            put.lastLine = same->lastLine;
            PutValue(node, std::move(put));
            return LONG(ERROR_SUCCESS);
        }
        // The user's line of the name that is not read stays as it is, and
        // no second value of the name is written beside it. Held changes
        // are never written.
        const auto unread =
            std::find_if(node.unread.begin(), node.unread.end(),
                         [&](const auto& o) { return SameName(o.first, put.name); });
        if (unread != node.unread.end() && !Holding()) {
            NoteFailure(HiveFile(hive),
                        "its line " + std::to_string(unread->second + 1) + " is " +
                            (put.name.empty()
                                 ? std::string("the key's default value (@)")
                                 : "a \"" + zktport::ShownText(put.name) + "\" value") +
                            " it does not read, and no second value of that name is written "
                            "beside it",
                        true);
            return LONG(ERROR_CANTWRITE);
        }
        PutValue(node, std::move(put));
        return LONG(ERROR_SUCCESS);
    });
}

extern "C" LONG RegEnumKeyExA(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved,
                              char* className, DWORD* classSize, void* lastWriteTime) {
    if (!name || !nameSize || reserved || className || classSize || lastWriteTime)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::recursive_mutex> hold(gLock);
    Hive hive;
    std::string path;
    REGSAM access;
    if (!Resolve(key, hive, path, access))
        return ERROR_INVALID_HANDLE;
    if (!(access & KEY_ENUMERATE_SUB_KEYS))
        return ERROR_ACCESS_DENIED;
    FolderLock lock(false);
    const auto store = Load(hive);
    const auto children = store->tree.find(Lower(path));
    if (children == store->tree.end() || index >= children->second.size())
        return ERROR_NO_MORE_ITEMS;
    const std::string& child = children->second[index];
    if (*nameSize <= child.size())
        return ERROR_MORE_DATA;
    std::memcpy(name, child.c_str(), child.size() + 1);
    *nameSize = static_cast<DWORD>(child.size());
    return ERROR_SUCCESS;
}

extern "C" void zkt_registry_hold_changes(int hold) {
    std::lock_guard<std::recursive_mutex> lock(gLock);
    Held& held = TheHeld();
    if (hold) {
        held.before.push_back(held.stores);
    } else if (!held.before.empty()) {
        held.stores = std::move(held.before.back());
        held.before.pop_back();
    }
}

extern "C" void zkt_registry_answer_unset(HKEY root, const char* key, const char* name,
                                          const char* text) {
    if (root != HKEY_CLASSES_ROOT && root != HKEY_LOCAL_MACHINE)
        return;
    std::lock_guard<std::recursive_mutex> lock(gLock);
    const Hive hive = root == HKEY_CLASSES_ROOT ? kClassesRoot : kLocalMachine;
    const std::string path = JoinPath("", key);
    const std::string valueName = name ? name : "";
    auto& answers = Answers();
    answers.erase(std::remove_if(answers.begin(), answers.end(),
                                 [&](const Unset& a) {
                                     return a.hive == hive && SameName(a.path, path) &&
                                            SameName(a.value.name, valueName);
                                 }),
                  answers.end());
    if (!text)
        return;
    Value value;
    value.name = valueName;
    value.text = text;
    answers.push_back(Unset{hive, path, value});
}

extern "C" int zkt_registry_value_answered(HKEY root, const char* key, const char* name) {
    if (root != HKEY_CLASSES_ROOT && root != HKEY_LOCAL_MACHINE)
        return 0;
    std::lock_guard<std::recursive_mutex> lock(gLock);
    const Hive hive = root == HKEY_CLASSES_ROOT ? kClassesRoot : kLocalMachine;
    const std::string path = JoinPath("", key);
    const std::string valueName = name ? name : "";
    if (!AnswerFor(hive, path, valueName))
        return 0;
    FolderLock folderLock(false);
    const auto store = Load(hive);
    const KeyNode* node = FindNode(*store, path);
    return node && FindValue(*node, valueName) ? 0 : 1;
}

extern "C" int zkt_take_registry_failure(char* file, size_t fileSize, char* reason,
                                         size_t reasonSize, int* write) {
    std::lock_guard<std::recursive_mutex> lock(gLock);
    auto& failures = Failures();
    if (failures.empty())
        return 0;
    zktport::CopyOut(failures.front().file, file, fileSize);
    zktport::CopyOut(failures.front().reason, reason, reasonSize);
    if (write)
        *write = failures.front().write ? 1 : 0;
    failures.erase(failures.begin());
    return 1;
}

extern "C" size_t zkt_take_registry_unread_lines(char* out, size_t size) {
    std::lock_guard<std::recursive_mutex> lock(gLock);
    auto& pending = TheUnreadNotes().pending;
    if (pending.empty())
        return 0;
    const std::string words = pending.front();
    pending.erase(pending.begin());
    zktport::CopyOut(words, out, size);
    return words.size();
}
