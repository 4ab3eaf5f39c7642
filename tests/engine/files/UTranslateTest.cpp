/*
 * Checks the translation table that UTranslate builds from a dictionary file. The fixture points
 * the "Presets" registry value at a folder, and the tests write a UTF-16 dictionary there as
 * encoded bytes and then look up keys. The first lookup after a reset loads the file and picks the
 * language; a key without a translation is added as its own translation. This state is shared by
 * the whole process, so a changed file or registry value takes effect only after
 * ResetTranslations.
 */
#include "files/UTranslate.h"
#include "platform/ProductKey.h"

#include "RegistryHome.h"
#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

using namespace zkt;

namespace {

// The mark is U+FEFF at the start of the text. Without one the bytes are read as little-endian.
enum class Order { kLittle, kLittleWithMark, kBigWithMark };

// A dictionary text as the file holds it.
std::string Encode(const std::u16string& text, Order order) {
    std::u16string units = text;
    // The mark goes in as an ordinary unit and is split like the rest, which gives the bytes FF FE
    // for little-endian and FE FF for big-endian.
    if (order != Order::kLittle)
        units.insert(units.begin(), u'\uFEFF');
    std::string bytes;
    for (char16_t u : units) {
        const char low = static_cast<char>(u & 0xFF);
        const char high = static_cast<char>(u >> 8);
        if (order == Order::kBigWithMark)
            bytes += std::string{high, low};
        else
            bytes += std::string{low, high};
    }
    return bytes;
}

std::u16string Dictionary(const std::u16string& language, const std::u16string& entries) {
    return u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<dictionary><settings><language>" +
           language + u"</language></settings>\n<STRINGS>\n" + entries + u"</STRINGS>\n";
}

// Amount has no German text, Radius comes twice, Blend has lower-case tags, a doubly escaped sign
// and a comment, Cut has a tag that does not close, and Odd has a doubled bracket before its key.
// French text exists for the first two entries only.
const std::u16string kEntries =
    u"<E><KEY>Radius</KEY><en>Radius</en><fr>Rayon</fr><de>Gr\u00F6\u00DFe</de></E>\n"
    u"<E><KEY>Amount</KEY><en>Amount</en><fr>Quantit\u00E9</fr></E>\n"
    u"<E><KEY>Radius</KEY><de>Zweiter</de></E>\n"
    u"<e><key>Blend</key><DE>Mischen &amp;lt; <!-- note -->Modus</DE></e>\n"
    u"<E><KEY>Cut</KEY><d</E>\n"
    u"<E><<KEY>Odd</KEY><de>never</de></E>\n";

// The resets stand around the body because a dictionary loaded by an earlier test would otherwise
// still answer.
class Translations : public ::testing::Test {
protected:
    void SetUp() override {
        UTranslate::ResetTranslations();
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS,
                  RegCreateKeyExA(HKEY_LOCAL_MACHINE, ProductRegistryPath().c_str(), 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr));
        const std::string folder = home.path();
        RegSetValueExA(key, "Presets", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                       static_cast<DWORD>(folder.size() + 1));
        RegCloseKey(key);
    }
    void TearDown() override { UTranslate::ResetTranslations(); }
    void WriteDictionary(const std::string& bytes) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the reset lets the next lookup read it.
        std::ofstream(home.path() + "/Vornak Language Pack.ecs", std::ios::binary) << bytes;
        UTranslate::ResetTranslations();
    }
    static std::string T(const char* key) {
        return *UTranslate::GetTranslation(static_cast<SInt32>(std::strlen(key)), key);
    }
    RegistryHome home;
};

TEST_F(Translations, TheChosenLanguagesElementIsTheTranslation) {
    WriteDictionary(Encode(Dictionary(u"German", kEntries), Order::kLittle));
    // The literal is split before the "e" because "\x9Fe" would be read as one longer hex escape.
    EXPECT_EQ("Gr\xC3\xB6\xC3\x9F"
              "e",
              T("Radius")); // the first entry of a key wins
    EXPECT_EQ(UTranslate::kGerman, UTranslate::CurrentLanguage());
    EXPECT_EQ("Amount", T("Amount"));            // no <de> element
    EXPECT_EQ("Mischen &lt; Modus", T("Blend")); // tags without case, one decoding pass
    EXPECT_EQ("Cut", T("Cut"));                  // a tag cut by the entry's end
    EXPECT_EQ("Odd", T("Odd"));                  // "<<KEY>" is no key tag
    EXPECT_EQ(5u, UTranslate::DictionarySize()); // Radius, Blend and three identities
}

// Keys in any order give the dictionary of the same entries in order: the
// first entry of a key wins, bytes compare as unsigned (an accented key
// after "z") and a key before its longer ones.
TEST_F(Translations, KeysInAnyOrderGiveTheSameDictionary) {
    const std::vector<std::pair<std::u16string, std::u16string>> entries = {
        {u"A", u"eins"},         {u"Ab", u"zwei"},  {u"Radius", u"Gr\u00F6\u00DFe"},
        {u"Radius", u"Zweiter"}, {u"z", u"zett"},   {u"\u00C4nderung", u"Wandel"},
        {u"Blend", u"Mischen"},  {u"A", u"Zweiter"}};
    auto text = [&](const std::vector<size_t>& order) {
        std::u16string out;
        for (size_t i : order)
            out +=
                u"<E><KEY>" + entries[i].first + u"</KEY><de>" + entries[i].second + u"</de></E>\n";
        return Encode(Dictionary(u"German", out), Order::kLittle);
    };
    // Each order keeps a key's first entry before its second.
    const std::vector<std::vector<size_t>> orders = {
        {0, 1, 2, 3, 4, 5, 6, 7}, {5, 4, 2, 6, 3, 1, 0, 7}, {6, 0, 5, 2, 7, 3, 4, 1}};
    const char* keys[] = {"A", "Ab", "Radius", "z", "\xC3\x84nderung", "Blend"};
    const char* texts[] = {"eins",
                           "zwei",
                           "Gr\xC3\xB6\xC3\x9F"
                           "e",
                           "zett",
                           "Wandel",
                           "Mischen"};
    for (const std::vector<size_t>& order : orders) {
        WriteDictionary(text(order));
        // Loading happens on a lookup, so one is needed before the size means anything. The eight
        // entries hold six distinct keys, and the key asked for here adds itself as the seventh.
        T("");
        EXPECT_EQ(7u, UTranslate::DictionarySize()); // six keys and the empty one
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ(texts[i], T(keys[i])) << keys[i];
    }
}

TEST_F(Translations, AutomaticTakesTheUsersLanguage) {
    // LC_ALL takes precedence over LC_MESSAGES, so it has to be unset for the French setting to
    // count.
    ScopedEnvironment all("LC_ALL", nullptr);
    ScopedEnvironment messages("LC_MESSAGES", "fr_FR.UTF-8");
    WriteDictionary(Encode(Dictionary(u"Automatic", kEntries), Order::kLittleWithMark));
    EXPECT_EQ("Rayon", T("Radius"));
    EXPECT_EQ("Quantit\xC3\xA9", T("Amount"));
    EXPECT_EQ(UTranslate::kFrench, UTranslate::CurrentLanguage());
}

TEST_F(Translations, BothByteOrdersReadTheSame) {
    for (Order order : {Order::kLittle, Order::kLittleWithMark, Order::kBigWithMark}) {
        // The extra byte is half a UTF-16 unit and has to be ignored. Radius and Amount have
        // French text, hence the size of 2 below: entries without the chosen language are not
        // stored.
        WriteDictionary(Encode(Dictionary(u"French", kEntries), order) + "x"); // odd byte
        EXPECT_EQ("Rayon", T("Radius"));
        EXPECT_EQ(2u, UTranslate::DictionarySize()) << static_cast<int>(order);
    }
}

TEST_F(Translations, LanguagesAreFoundByTheirNames) {
    struct Case {
        std::u16string text;
        UTranslate::Language language;
    };
    const Case cases[] = {
        {u"Spanish", UTranslate::kSpanish}, {u"Japanese", UTranslate::kJapanese},
        {u"chinese", UTranslate::kChinese}, {u"KOREAN", UTranslate::kKorean},
        {u"Italian", UTranslate::kItalian}, {u"Klingon", UTranslate::kEnglish},
        {u"Fr", UTranslate::kFrench}, // cut off by the end of the text
        {u"", UTranslate::kEnglish},
    };
    for (const Case& c : cases) {
        WriteDictionary(Encode(Dictionary(c.text, u""), Order::kLittle));
        // The lookup is made for its side effect: it loads the dictionary, which sets the
        // language.
        T("x");
        EXPECT_EQ(c.language, UTranslate::CurrentLanguage());
    }
}

TEST_F(Translations, BrokenDictionariesTranslateNothing) {
    const std::u16string entry = u"<E><KEY>Radius</KEY><en>Size</en></E>";
    // A high surrogate without its partner has no valid UTF-8 form, so that translation is dropped
    // and the key stands for itself.
    const std::u16string lone(1, u'\xD800');
    // An entry with so long a key is skipped, but reading goes on to the next one, so Radius still
    // finds "Size".
    const std::u16string longKey(1100, u'k');
    struct Case {
        std::u16string text;
        const char* radius;
    };
    const Case cases[] = {
        {Dictionary(u"English", entry), "Size"},
        {u"<settings></settings><STRINGS>" + entry + u"</STRINGS>", "Radius"}, // no <?xml
        {u"<?xml?><STRINGS>" + entry + u"</STRINGS>", "Radius"},               // no <settings>
        {Dictionary(u"English", u"<E><KEY>Radius</KEY><en>" + lone + u"</en></E>"), "Radius"},
        {Dictionary(u"English", u"<E><KEY>Radius</KEY><en></en></E>"), "Radius"},
        {Dictionary(u"English", u"<E><KEY>" + longKey + u"</KEY><en>x</en></E>" + entry), "Size"},
        {Dictionary(u"English", entry).substr(0, 100), "Radius"}, // cut inside the entry
    };
    for (const Case& c : cases) {
        WriteDictionary(Encode(c.text, Order::kLittle));
        EXPECT_EQ(c.radius, T("Radius"));
    }
    EXPECT_EQ(std::string(1100, 'k'), T(std::string(1100, 'k').c_str()));
}

TEST_F(Translations, WithoutADictionaryEveryKeyTranslatesToItself) {
    EXPECT_EQ("Amount", T("Amount"));
    EXPECT_EQ(1u, UTranslate::DictionarySize());
    // The file appears, but is not looked for again until a reset.
    std::ofstream(home.path() + "/Vornak Language Pack.ecs", std::ios::binary)
        << Encode(Dictionary(u"French", kEntries), Order::kLittle);
    EXPECT_EQ("Radius", T("Radius"));
    UTranslate::ResetTranslations();
    // Asking for the size does not load anything; the count stays 0 until the next lookup.
    EXPECT_EQ(0u, UTranslate::DictionarySize());
    EXPECT_EQ("Rayon", T("Radius"));

    // No registry value at all.
    HKEY key = nullptr;
    RegOpenKeyExA(HKEY_LOCAL_MACHINE, ProductRegistryPath().c_str(), 0, KEY_ALL_ACCESS, &key);
    // The value is overwritten with a number, not deleted. The dictionary file still exists, so
    // "Radius" coming back untranslated shows that a value of this type is not used as a folder.
    RegSetValueExA(key, "Presets", 0, REG_DWORD, reinterpret_cast<const BYTE*>("\0\0\0\0"), 4);
    RegCloseKey(key);
    UTranslate::ResetTranslations();
    EXPECT_EQ("Radius", T("Radius"));
}

// Callers may keep the returned pointers while keys are added. The 200 new keys sort before
// "Radius", so storage that moved its strings on insertion would break the two pointers taken
// first. Asking again gives the same object, by C string or by Pascal string.
TEST_F(Translations, TranslationsStayPutWhileTheDictionaryGrows) {
    WriteDictionary(Encode(Dictionary(u"French", kEntries), Order::kLittle));
    const std::string* radius = UTranslate::GetTranslation(6, "Radius");
    const std::string* zeta = UTranslate::GetTranslation(4, "Zeta");
    for (int i = 0; i < 200; ++i) {
        const std::string key = "A" + std::to_string(i);
        UTranslate::GetTranslation(static_cast<SInt32>(key.size()), key.c_str());
    }
    EXPECT_EQ("Rayon", *radius);
    EXPECT_EQ("Zeta", *zeta);
    EXPECT_EQ(radius, UTranslate::GetTranslation(6, "Radius"));
    const unsigned char key[] = "\x06Radius";
    EXPECT_EQ(radius, UTranslate::GetTranslation(key));
}

TEST_F(Translations, TextsAreCutToTheirBuffers) {
    const std::u16string forty(40, u'w');
    WriteDictionary(Encode(Dictionary(u"French", u"<E><KEY>Long</KEY><fr>" + forty +
                                                     u"</fr></E><E><KEY>Accent</KEY><fr>ab\u00E9"
                                                     u"</fr></E>"),
                           Order::kLittle));
    char c[40] = "Long";
    // The size includes the terminating zero: 32 bytes hold 31 of the 40 letters.
    UTranslate::TranslateCString(c, 32);
    EXPECT_EQ(std::string(31, 'w'), c);
    char room[8] = "Accent";
    // Of the 4 bytes, 3 are for text: "ab" and the first byte of C3 A9. Half a character would be
    // broken UTF-8, so the whole of it is dropped.
    UTranslate::TranslateCString(room, 4); // "ab" and half of the e-acute would fit
    EXPECT_STREQ("ab", room);

    // The length byte counts: a buffer of 255 bytes takes 254 characters,
    // and the byte after it is never written.
    const std::u16string many(300, u'm');
    WriteDictionary(Encode(Dictionary(u"French", u"<E><KEY>Many</KEY><fr>" + many + u"</fr></E>"),
                           Order::kLittle));
    unsigned char p[257];
    // The fill value makes a write past the given size visible: at p[255] for size 255, and at
    // p[256], the last byte of the array, for size 256.
    std::memset(p, 0xAA, sizeof p);
    std::memcpy(p, "\x04Many", 5);
    UTranslate::TranslatePString(p, 255);
    EXPECT_EQ(254, p[0]);
    EXPECT_EQ('m', p[254]);
    EXPECT_EQ(0xAA, p[255]);
    // Each call translates in place, so the key has to be put back. At 256 bytes the text reaches
    // 255 characters, the most a length byte can express.
    std::memcpy(p, "\x04Many", 5);
    UTranslate::TranslatePString(p, 256);
    EXPECT_EQ(255, p[0]);
    EXPECT_EQ(0xAA, p[256]);
    std::memcpy(p, "\x04Many", 5);
    UTranslate::TranslatePString(p, 3);
    EXPECT_EQ(2, p[0]);
    EXPECT_EQ(0, std::memcmp(p + 1, "mm", 2));
}

} // namespace
