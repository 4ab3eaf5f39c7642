// The translation dictionary ("Vornak Language Pack.ecs") in the preset
// folder the registry names, as zkt-host meets it: a name that is no file
// (a FIFO, a device, a folder) is never opened, said once and the texts
// stay English; a dictionary whose keys are out of order gives the texts
// of the same dictionary in order. Every run is a process of its own under
// a timeout, as a FIFO that was waited on would never end.
#include "HostInputFrame.h"
#include "HostProcess.h"
#include "ScratchFolder.h"
#include "TextCount.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kDictionaryName = "Vornak Language Pack.ecs";

struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

// One German entry: the key and its translation.
struct Entry {
    std::string key;
    std::string de;
};

// The dictionary's bytes: UTF-16 little-endian after its mark, the entries
// in the order given (ASCII text only).
std::string Dictionary(const std::vector<Entry>& entries) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<dictionary><settings>"
                       "<language>German</language></settings>\n<STRINGS>\n";
    for (const Entry& e : entries)
        text += "<E><KEY>" + e.key + "</KEY><en>" + e.key + "</en><de>" + e.de + "</de></E>\n";
    text += "</STRINGS>\n";
    std::string bytes = "\xFF\xFE";
    for (char c : text)
        bytes += std::string{c, '\0'};
    return bytes;
}

class TranslationDictionary : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(scratch / "home/registry");
        fs::create_directories(Presets());
        std::ofstream(scratch / "home/registry/HKEY_LOCAL_MACHINE.reg")
            << "# ZKT settings store\n[Software\\Vornak FX, Inc.\\Vornak Strata Ravarara 3.0]\n"
               "\"Presets\"=sz:\""
            << Presets() << "\"\n";
        std::string error;
        ASSERT_TRUE(hostinput::WriteFrame(scratch / "in.png", 8, 6, error)) << error;
    }
    std::string Presets() const { return scratch / "presets"; }
    std::string DictionaryPath() const { return Presets() + "/" + kDictionaryName; }

    // zkt-host ARGS in German, killed after a minute.
    Outcome Host(std::vector<std::string> args) {
        args.insert(args.begin(),
                    {"-s", "KILL", "60", ZKT_TEST_HOST, "--plugins", ZKT_DELIVERABLE_DIR});
        const HostProcessEnd end = RunHostProcess(
            "/usr/bin/timeout", args, {"ZKT_HOME=" + (scratch / "home"), "LANG=de_DE.UTF-8"},
            scratch / "out.txt", scratch / "err.txt");
        return {end.code, ScratchFolder::Read(scratch / "out.txt"), end.err};
    }
    Outcome Params() { return Host({"params", "ZKT Glow"}); }
    // Both engine builds read the dictionary: the 16-bit build hands the
    // 8-bit frame to its twin.
    Outcome Render() {
        return Host({"render", "ZKT Brightness-Contrast", "-i", scratch / "in.png", "-o",
                     scratch / "out.png", "--bpc", "8"});
    }

    ScratchFolder scratch;
};

TEST_F(TranslationDictionary, ANameThatIsNoFileIsSaidOnceAndTheTextsStayEnglish) {
    const Outcome english = Params();
    ASSERT_EQ(0, english.code) << english.err;
    ASSERT_NE(std::string::npos, english.out.find("Glow Radius")) << english.out;
    // The path is the one looked at: a dictionary there translates.
    std::ofstream(DictionaryPath(), std::ios::binary)
        << Dictionary({{"Glow Radius", "Leuchtweite"}});
    const Outcome german = Params();
    EXPECT_EQ(0, german.code) << german.err;
    EXPECT_NE(std::string::npos, german.out.find("Leuchtweite")) << german.out;
    fs::remove(DictionaryPath());

    const struct {
        const char* kind;
        void (*make)(const std::string& path);
    } cases[] = {
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(0, mkfifo(path.c_str(), 0644)); }},
        {"a link to a device",
         [](const std::string& path) { ASSERT_EQ(0, symlink("/dev/zero", path.c_str())); }},
        {"a folder", [](const std::string& path) { fs::create_directory(path); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        c.make(DictionaryPath());
        // Told as zkt-host tells every user's file it skips, whatever the
        // command.
        const std::string words = "zkt-host: warning: the translation dictionary " +
                                  DictionaryPath() + " is not read: it is " + c.kind +
                                  ", not a regular file; the texts stay in English\n";
        const Outcome params = Params();
        EXPECT_EQ(0, params.code) << params.err;
        EXPECT_EQ(english.out, params.out);
        EXPECT_EQ(words, params.err);
        const Outcome render = Render();
        EXPECT_EQ(0, render.code) << render.err;
        EXPECT_EQ(words, render.err);
        const Outcome event = Host({"event", "ZKT Glow", "--click", "1@250,8"});
        EXPECT_EQ(0, event.code) << event.err;
        // (The event's header row also tells the "Presets" value too long
        // for its folders, as the other product values are told.)
        const size_t told = event.err.find(words);
        EXPECT_NE(std::string::npos, told) << event.err;
        EXPECT_EQ(std::string::npos, event.err.find(words, told + 1)) << event.err;
        fs::remove(DictionaryPath());
    }
}

// The same entries in ascending, descending and shuffled order of their
// keys give the same texts; of a key given twice the first entry wins, in
// every order.
TEST_F(TranslationDictionary, KeysInAnyOrderGiveTheTextsOfTheDictionaryInOrder) {
    std::vector<Entry> entries = {{"Glow Radius", "Weite"},
                                  {"Glow Threshold", "Schwelle"},
                                  {"Luminance", "Leuchtdichte"},
                                  {"Color Loops", "Farbschleifen"},
                                  {"Avoid Clipping", "Kein Beschnitt"}};
    for (int i = 0; i < 4000; ++i)
        entries.push_back({"Filler " + std::to_string(i * 7919 % 4000), "F" + std::to_string(i)});
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.key < b.key; });
    // A key given twice, each time after its first entry.
    auto second = [](std::vector<Entry> in) {
        for (size_t i = in.size(); i-- > 0;)
            if (in[i].key == "Glow Radius" || in[i].key == "Luminance")
                in.insert(in.begin() + std::ptrdiff_t(i) + 1, {in[i].key, "Zweiter"});
        return in;
    };
    std::vector<Entry> descending(entries.rbegin(), entries.rend());
    std::vector<Entry> shuffled;
    for (size_t i = 0, n = entries.size(); i < n; ++i)
        shuffled.push_back(entries[i * 2903 % n]);

    std::ofstream(DictionaryPath(), std::ios::binary) << Dictionary(second(entries));
    const Outcome ascending = Params();
    ASSERT_EQ(0, ascending.code) << ascending.err;
    for (const char* text :
         {"Weite", "Schwelle", "Leuchtdichte", "Farbschleifen", "Kein Beschnitt"})
        EXPECT_NE(std::string::npos, ascending.out.find(text)) << text << "\n" << ascending.out;
    EXPECT_EQ(std::string::npos, ascending.out.find("Zweiter")) << ascending.out;
    for (const std::vector<Entry>* order : {&descending, &shuffled}) {
        std::ofstream(DictionaryPath(), std::ios::binary | std::ios::trunc)
            << Dictionary(second(*order));
        const Outcome run = Params();
        EXPECT_EQ(0, run.code) << run.err;
        EXPECT_EQ(ascending.out, run.out);
    }
}

} // namespace
