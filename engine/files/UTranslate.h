// The translation of the user-interface texts (parameter names, popup
// items) through the language dictionary "Vornak Language Pack.ecs" in the
// preset folder: a UTF-16 XML text with every English key and its
// translations. The dictionary is read on the first lookup and kept until
// ResetTranslations; a key it lacks translates to itself.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

ZKT_BEGIN_NAMESPACE

class UTranslate {
public:
    enum Language : UInt8 {
        kEnglish = 0,
        kFrench = 1,
        kGerman = 2,
        kItalian = 3,
        kSpanish = 4,
        kChinese = 5,
        kJapanese = 6,
        kKorean = 7
    };

    // The translation of a key, owned by the dictionary and valid until the
    // next ResetTranslations (later lookups never move it).
    static const std::string* GetTranslation(SInt32 keyLength, const char* key);
    static const std::string* GetTranslation(const unsigned char* key);
    // The text replaced in place by its translation, cut to fit size bytes
    // (the terminator, or the length byte, included) where no UTF-8
    // sequence splits.
    static void TranslateCString(char* text, SInt32 size);
    static void TranslatePString(unsigned char* text, SInt32 size);
    // Frees the dictionary; the next lookup reads the file again.
    static void ResetTranslations();

    // What the dictionary holds now, and the language it was read for.
    static size_t DictionarySize();
    static Language CurrentLanguage();

    static UTranslate sTranslateSingleton;

    UTranslate(const UTranslate&) = delete;
    UTranslate& operator=(const UTranslate&) = delete;

private:
    UTranslate();
    ~UTranslate();

    struct Pair {
        std::string key;
        std::string translation;
    };

    const std::string* GetTranslationImp(const std::string& key);
    void ReadDictionary();
    void ParseDictionaryFile(size_t count, const UInt16* text);
    // Enters the pairs read, in the file's order, where the dictionary
    // lacks their keys; the first pair of a key wins.
    void TakeEntries(std::vector<std::unique_ptr<Pair>>& read);
    size_t GetLanguage(const std::vector<UInt16>& text, size_t start);
    static Language GetSystemLanguage();
    const std::string* FindTranslation(const std::string& key);
    bool FindTranslationIndex(const std::string& key, size_t& index) const;
    const std::string* CreateLostTranslation(const std::string& key, size_t index);
    static bool UnicodeToMultibyte(const UInt16* text, size_t count, std::string& out);
    static bool UnicodeToRoman(const UInt16* text, size_t count, std::string& out);
    void ResetTranslationsImp();

    // Sorted by key; each pair has an address of its own, so an insertion
    // moves no string a caller holds.
    std::vector<std::unique_ptr<Pair>> fDictionary;
    bool fLoaded;
    Language fLanguage;
    std::string fOpenTag;
    std::string fCloseTag;
};

ZKT_END_NAMESPACE
