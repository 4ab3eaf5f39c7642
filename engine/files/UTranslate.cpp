/*
 * Translates user-interface texts through a sorted list of key and translation pairs, held by one
 * shared object and filled on the first lookup. Reading goes from the preset folder named in the
 * registry through the file's bytes to UTF-16 units; GetLanguage then picks the language and its
 * tags, ParseDictionaryFile cuts out the entries, and TakeEntries merges them into the list. A key
 * the list lacks is entered with itself as its translation, so a lookup can change the shared list
 * as well as read it.
 */
#include "UTranslate.h"

#include "FileData.h"
#include "FileDescriptor.h"
#include "platform/ProductKey.h"
#include "platform/StringUtilities.h"

#include "zktport/FileKinds.h"
#include "zktport/Locale.h"
#include "zktport/Registry.h"

#include <algorithm>
#include <cstring>
#include <iterator>

ZKT_BEGIN_NAMESPACE

UTranslate UTranslate::sTranslateSingleton;

namespace {

// The most bytes one converted key or translation may take; a longer one makes the conversion
// fail, and its entry is left out.
const size_t kMaxConverted = 1024;

// Indexed by Language, so the order must follow that enum: kGerman is 2 and gives "de".
const char* const kLanguageCodes[] = {"en", "fr", "de", "it", "es", "zh", "ja", "ko"};

// Folds A to Z only. Units from 0x80 on never match, so the cast to char loses nothing.
bool SameLetter(UInt16 unit, char c) {
    if (unit >= 0x80)
        return false;
    char u = static_cast<char>(unit);
    if (u >= 'A' && u <= 'Z')
        u = static_cast<char>(u - 'A' + 'a');
    if (c >= 'A' && c <= 'Z')
        c = static_cast<char>(c - 'A' + 'a');
    return u == c;
}

// The tag search of the dictionary: the position of tag's first character
// in [start, limit), matched without regard to ASCII case; a character that
// breaks a partial match is not tried again as the first one. When the
// limit comes first, the limit less the characters matched so far, so a
// tag cut off by the limit is found there, and nothing matched answers the
// limit itself. A start past the limit is taken as the limit.
size_t FindTag(const std::vector<UInt16>& text, size_t start, size_t limit, const char* tag) {
    const size_t length = std::strlen(tag);
    size_t matched = 0;
    for (size_t i = std::min(start, limit); i < limit; ++i) {
        if (SameLetter(text[i], tag[matched])) {
            // A three-character tag whose last character is at 12 starts at 12 + 1 - 3 = 10.
            if (++matched == length)
                return i + 1 - length;
        } else {
            matched = 0;
        }
    }
    // With a limit of 20 and only the "</" of "</E>" before it, the answer is 18, so a span ending
    // there leaves out the broken tag.
    return limit - matched;
}

// Just after a tag found at position, never past the limit.
size_t After(size_t position, const char* tag, size_t limit) {
    return std::min(position + std::strlen(tag), limit);
}

// The five XML entities, decoded in one pass.
std::string DecodeEntities(const std::string& text) {
    struct Entity {
        const char* name;
        char c;
    };
    static const Entity kEntities[] = {
        {"&amp;", '&'}, {"&gt;", '>'}, {"&lt;", '<'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    out.reserve(text.size());
    // Decoded characters go to out and are not looked at again, so "&amp;lt;" becomes "&lt;" and
    // not "<".
    for (size_t i = 0; i < text.size();) {
        bool decoded = false;
        if (text[i] == '&') {
            for (const Entity& e : kEntities) {
                const size_t n = std::strlen(e.name);
                if (text.compare(i, n, e.name) == 0) {
                    out += e.c;
                    i += n;
                    decoded = true;
                    break;
                }
            }
        }
        // An ampersand that starts none of the five names is kept as it stands.
        if (!decoded)
            out += text[i++];
    }
    return out;
}

// Cuts out one comment per pass, marks included: in "a<!-- x -->b" open is 1 and close is 8, so 10
// characters go and "ab" is left. The test open >= close also keeps the length given to erase from
// wrapping around.
void RemoveComments(std::string& text) {
    while (true) {
        const size_t open = text.find("<!--");
        const size_t close = text.find("-->");
        if (open == std::string::npos || close == std::string::npos || open >= close)
            return;
        text.erase(open, close + 3 - open);
    }
}

// False for an empty text, for a count that does not fit the int the system call takes, and for a
// result larger than the buffer; out is then left alone.
bool Convert(const UInt16* text, size_t count, std::string& out) {
    if (count == 0 || count > static_cast<size_t>(INT32_MAX))
        return false;
    char buffer[kMaxConverted];
    const int n = WideCharToMultiByte(GetACP(), 0, text, static_cast<int>(count), buffer,
                                      static_cast<int>(sizeof buffer), nullptr, nullptr);
    if (n <= 0)
        return false;
    // With an explicit length going in, no terminator comes back, so n is exactly the length of
    // the text.
    out.assign(buffer, static_cast<size_t>(n));
    return true;
}

// The text of the "Presets" value of the product key; empty when missing.
std::string PresetFolder() {
    HKEY key = OpenProductKey("", KEY_READ);
    if (!key)
        return std::string();
    std::string folder;
    DWORD type = REG_NONE;
    DWORD size = 0;
    // Asked twice: first for the type and the size, then for the text itself.
    if (RegQueryValueExA(key, "Presets", nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        type == REG_SZ) {
        // A registry string may be stored without its terminator; the extra zero byte ends it in
        // any case.
        std::vector<char> text(static_cast<size_t>(size) + 1, 0);
        DWORD got = size;
        if (RegQueryValueExA(key, "Presets", nullptr, nullptr, reinterpret_cast<BYTE*>(text.data()),
                             &got) == ERROR_SUCCESS)
            folder = text.data();
    }
    RegCloseKey(key);
    if (folder.empty())
        TellUnreadProductValue("Presets", 0, "no translation dictionary is read");
    return folder;
}

} // namespace

UTranslate::UTranslate() : fLoaded(false), fLanguage(kEnglish) {}

UTranslate::~UTranslate() = default;

// A null key or a length of zero or less is looked up as the empty key. The answer is never null,
// since a missing key is entered on the spot; TranslateCString and TranslatePString dereference it
// untested for that reason.
const std::string* UTranslate::GetTranslation(SInt32 keyLength, const char* key) {
    const size_t length = key && keyLength > 0 ? static_cast<size_t>(keyLength) : 0;
    return sTranslateSingleton.GetTranslationImp(std::string(key ? key : "", length));
}

const std::string* UTranslate::GetTranslation(const unsigned char* key) {
    if (!key)
        return GetTranslation(0, nullptr);
    // The first byte of a Pascal string is its length, and the text follows it.
    return GetTranslation(key[0], reinterpret_cast<const char*>(key + 1));
}

void UTranslate::TranslateCString(char* text, SInt32 size) {
    if (!text || size <= 0)
        return;
    const std::string translation = *GetTranslation(static_cast<SInt32>(std::strlen(text)), text);
    // One byte is kept for the terminator: a size of 8 leaves room for 7 bytes of text.
    const size_t room = static_cast<size_t>(size) - 1;
    const size_t n = Utf8CutLength(reinterpret_cast<const unsigned char*>(translation.data()),
                                   translation.size(), room);
    std::memcpy(text, translation.data(), n);
    text[n] = 0;
}

void UTranslate::TranslatePString(unsigned char* text, SInt32 size) {
    if (!text || size <= 0)
        return;
    const std::string translation = *GetTranslation(text);
    // Never more than the buffer holds, whatever its size.
    const size_t room = std::min<size_t>(static_cast<size_t>(size) - 1, 255);
    const size_t n = Utf8CutLength(reinterpret_cast<const unsigned char*>(translation.data()),
                                   translation.size(), room);
    // The size counts the length byte too, so 32 bytes leave 31 for the text; 255 is the most a
    // length byte can express.
    std::memcpy(text + 1, translation.data(), n);
    text[0] = static_cast<unsigned char>(n);
}

void UTranslate::ResetTranslations() {
    sTranslateSingleton.ResetTranslationsImp();
}

// Counts the entries made for missing keys as well, and does not itself cause the file to be read.
size_t UTranslate::DictionarySize() {
    return sTranslateSingleton.fDictionary.size();
}

UTranslate::Language UTranslate::CurrentLanguage() {
    return sTranslateSingleton.fLanguage;
}

// Clearing fLoaded is what makes the next lookup read the file again. The language stays as it was
// until then.
void UTranslate::ResetTranslationsImp() {
    fDictionary.clear();
    fLoaded = false;
}

const std::string* UTranslate::GetTranslationImp(const std::string& key) {
    if (!fLoaded)
        ReadDictionary();
    return FindTranslation(key);
}

const std::string* UTranslate::FindTranslation(const std::string& key) {
    size_t index = 0;
    // The index serves both outcomes: the place of the match, or the place where the missing key
    // has to go.
    if (FindTranslationIndex(key, index))
        return &fDictionary[index]->translation;
    return CreateLostTranslation(key, index);
}

// Answers whether the key is held and sets index to its place, or to the place that keeps the list
// sorted. With "b" and "d" held, "c" gives false and 1, "e" gives false and 2.
bool UTranslate::FindTranslationIndex(const std::string& key, size_t& index) const {
    index = 0;
    if (fDictionary.empty())
        return false;
    // Sorted input and repeated appends end at the last key.
    const int last = key.compare(fDictionary.back()->key);
    if (last == 0) {
        index = fDictionary.size() - 1;
        return true;
    }
    if (last > 0) {
        index = fDictionary.size();
        return false;
    }
    auto it = std::lower_bound(
        fDictionary.begin(), fDictionary.end(), key,
        [](const std::unique_ptr<Pair>& pair, const std::string& k) { return pair->key < k; });
    index = static_cast<size_t>(it - fDictionary.begin());
    return it != fDictionary.end() && (*it)->key == key;
}

// The index must come from the failed search for this same key with no change to the list in
// between; any other place would break the order the binary search needs. Later lookups of the key
// find this pair.
const std::string* UTranslate::CreateLostTranslation(const std::string& key, size_t index) {
    auto pair = std::make_unique<Pair>(Pair{key, key});
    // Taken before the pair is moved into the list: the move hands over ownership, while the Pair
    // itself stays at its address.
    const std::string* translation = &pair->translation;
    fDictionary.insert(fDictionary.begin() + static_cast<std::ptrdiff_t>(index), std::move(pair));
    return translation;
}

void UTranslate::ReadDictionary() {
    // A missing or broken dictionary is not looked for again until a reset.
    fLoaded = true;
    // Holds for each early return below, so without a readable dictionary the language is English.
    fLanguage = kEnglish;
    const std::string folder = PresetFolder();
    if (folder.empty())
        return;
    const std::string path = folder + "/Vornak Language Pack.ecs";
    // One that is no file is never opened (a FIFO would wait for a
    // writer), and said once a process, though every reset reads it again.
    if (const char* kind = zkt_path_kind(path.c_str())) {
        zkt_tell_skipped_file("the translation dictionary", path.c_str(), kind,
                              "the texts stay in English");
        return;
    }
    try {
        FileDescriptor file(path.c_str());
        FileData data(file, FileOpen::kReadAccess, 0, 0);
        HandleStruct* content = data.GetContent();
        if (!content)
            return;
        // Two bytes make a unit, and an odd last byte is dropped: 7 bytes give 3 units.
        const size_t units = static_cast<size_t>(GetHandleStructSize(content)) / 2;
        std::vector<UInt16> text(units);
        // Puts each unit together low byte first, whatever the order of the machine. Without the
        // casts to unsigned char, a byte from 0x80 on could be sign-extended and overwrite the
        // other half.
        for (size_t i = 0; i < units; ++i)
            text[i] =
                static_cast<UInt16>(static_cast<unsigned char>(content->data[2 * i]) |
                                    (static_cast<unsigned char>(content->data[2 * i + 1]) << 8));
        DisposeHandleStruct(content);
        ParseDictionaryFile(units, text.data());
    } catch (...) {
        // Counts as no dictionary.
    }
}

UTranslate::Language UTranslate::GetSystemLanguage() {
    // Only the primary language counts, so German for Austria and for Switzerland both give
    // kGerman; a language without a case here falls back to English.
    switch (PRIMARYLANGID(GetUserDefaultUILanguage())) {
    case LANG_CHINESE:
        return kChinese;
    case LANG_GERMAN:
        return kGerman;
    case LANG_SPANISH:
        return kSpanish;
    case LANG_FRENCH:
        return kFrench;
    case LANG_ITALIAN:
        return kItalian;
    case LANG_JAPANESE:
        return kJapanese;
    case LANG_KOREAN:
        return kKorean;
    default:
        return kEnglish;
    }
}

// Sets fLanguage and the two tags that enclose a translation in that language, and answers where
// the search for the strings goes on. Without a settings block it answers the end of the text, so
// the caller then finds no section and enters nothing.
size_t UTranslate::GetLanguage(const std::vector<UInt16>& text, size_t start) {
    const size_t end = text.size();
    fLanguage = kEnglish;
    const size_t settings = FindTag(text, start, end, "<settings>");
    if (settings < end) {
        const size_t inside = After(settings, "<settings>", end);
        const size_t settingsEnd = FindTag(text, inside, end, "</settings>");
        const size_t language = FindTag(text, inside, settingsEnd, "<language>");
        if (language < settingsEnd) {
            const size_t languageEnd = FindTag(text, After(language, "<language>", settingsEnd),
                                               settingsEnd, "</language>");
            struct Name {
                const char* name;
                int language; // -1: the system's
            };
            static const Name kNames[] = {{"Auto", -1},
                                          {"French", kFrench},
                                          {"German", kGerman},
                                          {"Italian", kItalian},
                                          {"Spanish", kSpanish},
                                          {"Chinese", kChinese},
                                          {"Japanese", kJapanese},
                                          {"Korean", kKorean}};
            // The order of this table decides, not the order in the text, and the name may stand
            // anywhere in the span. "<language>German</language>" gives kGerman and so the tags
            // "<de>" and "</de>". English has no row because it is already set above.
            for (const Name& n : kNames) {
                if (FindTag(text, language, languageEnd, n.name) < languageEnd) {
                    fLanguage =
                        n.language < 0 ? GetSystemLanguage() : static_cast<Language>(n.language);
                    break;
                }
            }
        }
        fOpenTag = std::string("<") + kLanguageCodes[fLanguage] + ">";
        fCloseTag = std::string("</") + kLanguageCodes[fLanguage] + ">";
        return After(settingsEnd, "</settings>", end);
    }
    fOpenTag = "<en>";
    fCloseTag = "</en>";
    return end;
}

bool UTranslate::UnicodeToMultibyte(const UInt16* text, size_t count, std::string& out) {
    return Convert(text, count, out);
}

bool UTranslate::UnicodeToRoman(const UInt16* text, size_t count, std::string& out) {
    // The default ANSI code page, which is the system's.
    return Convert(text, count, out);
}

// Nests its searches: each one is limited by the end of the span around it, so a tag missing in
// one entry is never taken from the next.
void UTranslate::ParseDictionaryFile(size_t count, const UInt16* units) {
    if (!units || count == 0)
        return;
    std::vector<UInt16> text(units, units + count);
    // The units were built low byte first, so the byte order mark FE FF of a big-endian file reads
    // as 0xFFFE here, and every unit needs its halves swapped: 0x4100 becomes 0x0041, an "A". The
    // mark needs no removal, since the search for "<?xml" passes over it.
    if (text[0] == 0xFFFE)
        for (UInt16& u : text)
            u = static_cast<UInt16>((u >> 8) | (u << 8));
    const size_t end = text.size();
    const size_t xml = FindTag(text, 0, end, "<?xml");
    if (xml >= end)
        return;
    const size_t afterSettings = GetLanguage(text, xml);
    const size_t strings = FindTag(text, afterSettings, end, "<STRINGS>");
    const size_t sectionStart = After(strings, "<STRINGS>", end);
    const size_t sectionEnd = FindTag(text, sectionStart, end, "</STRINGS>");
    // Pairs are gathered here and entered only at the end, so an exception on the way leaves the
    // dictionary without a part of the file.
    std::vector<std::unique_ptr<Pair>> read;
    size_t at = sectionStart;
    while (at < sectionEnd) {
        const size_t entry = FindTag(text, at, sectionEnd, "<E>");
        const size_t entryStart = After(entry, "<E>", sectionEnd);
        const size_t entryEnd = FindTag(text, entryStart, sectionEnd, "</E>");
        // Also ends the loop when no further entry follows: the start and the end found are then
        // both the section's end.
        if (entryEnd <= entryStart)
            break;
        // Every span is taken from its start to its end only when the end
        // lies beyond the start, so tags cut off by a limit give empty text.
        const size_t key = FindTag(text, entryStart, entryEnd, "<KEY>");
        const size_t keyStart = After(key, "<KEY>", entryEnd);
        const size_t keyEnd = FindTag(text, keyStart, entryEnd, "</KEY>");
        // Searched only after the key's closing tag, so nothing in the key is taken for the
        // language tag. For "<KEY>Blur</KEY><de>Weich</de>", counted from the entry's start, the
        // key spans 5 to 9, the language tag is at 15 and the value spans 19 to 24.
        const size_t open =
            FindTag(text, After(keyEnd, "</KEY>", entryEnd), entryEnd, fOpenTag.c_str());
        const size_t valueStart = After(open, fOpenTag.c_str(), entryEnd);
        const size_t valueEnd = FindTag(text, valueStart, entryEnd, fCloseTag.c_str());
        std::string k;
        std::string v;
        // An entry without text in the chosen language is left out; unless another entry has its
        // key, that key later translates to itself.
        if (keyEnd > keyStart && valueEnd > valueStart &&
            UnicodeToRoman(text.data() + keyStart, keyEnd - keyStart, k) &&
            UnicodeToMultibyte(text.data() + valueStart, valueEnd - valueStart, v)) {
            k = DecodeEntities(k);
            v = DecodeEntities(v);
            // Done after decoding, so a comment whose brackets were written as entities is removed
            // too.
            RemoveComments(k);
            RemoveComments(v);
            read.push_back(std::make_unique<Pair>(Pair{std::move(k), std::move(v)}));
        }
        // Lies beyond the old position each time, because entryEnd is greater than entryStart,
        // which is never before at; the loop therefore ends.
        at = After(entryEnd, "</E>", sectionEnd);
    }
    TakeEntries(read);
}

void UTranslate::TakeEntries(std::vector<std::unique_ptr<Pair>>& read) {
    // Sorted once rather than inserted one by one, which took quadratic
    // time for keys out of order; the stable sort keeps the file's order
    // among equal keys, so the first entry for a key still wins.
    auto less = [](const std::unique_ptr<Pair>& a, const std::unique_ptr<Pair>& b) {
        return a->key < b->key;
    };
    // This must be the same order that FindTranslationIndex searches by.
    std::stable_sort(read.begin(), read.end(), less);
    // unique compares neighbours only and keeps the first of each run, so it depends on the sort
    // before it.
    read.erase(std::unique(read.begin(), read.end(),
                           [](const std::unique_ptr<Pair>& a, const std::unique_ptr<Pair>& b) {
                               return a->key == b->key;
                           }),
               read.end());
    // Pairs the dictionary holds already came first and stay.
    std::vector<std::unique_ptr<Pair>> merged;
    // All the room is taken before any pair leaves fDictionary, so no push below has to allocate
    // and a failure here loses nothing.
    merged.reserve(fDictionary.size() + read.size());
    auto held = fDictionary.begin();
    // Merges two sorted lists. With "b" and "d" held and "a", "b" and "c" read, the result is "a",
    // the held "b", "c" and "d"; the "b" just read is dropped. Only the pointers move, so strings
    // handed out earlier keep their addresses.
    for (std::unique_ptr<Pair>& pair : read) {
        while (held != fDictionary.end() && less(*held, pair))
            merged.push_back(std::move(*held++));
        if (held == fDictionary.end() || (*held)->key != pair->key)
            merged.push_back(std::move(pair));
    }
    std::move(held, fDictionary.end(), std::back_inserter(merged));
    fDictionary.swap(merged);
}

ZKT_END_NAMESPACE
