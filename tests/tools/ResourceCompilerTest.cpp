// The resource compiler: the blob layout for a small script, worked out by
// hand, and the errors bad scripts get.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// What one run of the compiler left behind. A status of -1 means that it could not be started or
// did not exit normally, which keeps a crash apart from the exit code 1 of a refused script. The
// output holds both standard output and standard error.
struct Result {
    int status = -1;
    std::string output;
    std::vector<unsigned char> blob;
};

// Runs the real compiler through the shell. The file names come from the running test, so tests do
// not overwrite each other's files, but a second call within one test reuses them. It must be
// called from inside a test, since there is no current test info elsewhere.
Result Compile(const std::string& script, const std::string& options = "") {
    const std::string dir = ::testing::TempDir();
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string in = dir + "/" + name + ".rsrc", blob = in + ".bin", src = in + ".cpp";
    // The temporary stream closes at the end of this statement, so the script is fully on disk
    // before the compiler opens it.
    std::ofstream(in) << script;
    // Without this, a refused script would seem to have produced the blob of an earlier call in
    // the same test.
    std::remove(blob.c_str());
    // The paths are quoted against spaces; the options are not, so that the shell splits "--define
    // AEX --define DEEP" into separate arguments.
    const std::string command = std::string("'") + ZKT_RC + "' '" + in + "' -o '" + blob +
                                "' --source '" + src + "' " + options + " 2>&1";
    Result run;
    FILE* p = popen(command.c_str(), "r");
    char buffer[512];
    // The pipe is read to its end before pclose, so the compiler can't be cut off while it is
    // still writing.
    while (p && fgets(buffer, sizeof buffer, p))
        run.output += buffer;
    const int status = p ? pclose(p) : -1;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // If no blob was written, the stream fails to open and the iterators meet at once, leaving the
    // vector empty.
    std::ifstream b(blob, std::ios::binary);
    run.blob.assign(std::istreambuf_iterator<char>(b), std::istreambuf_iterator<char>());
    return run;
}

TEST(ResourceCompiler, OneResourceBlob) {
    Result run = Compile("RESOURCE \"AB\" 5 { u8 7 }\n");
    ASSERT_EQ(0, run.status) << run.output;
    const std::vector<unsigned char> expected = {
        'Z', 'K', 'T', 'R',  1, 0, 0, 0, 1, 0, 0, 0, // magic, version 1, one entry
        28,  0,   0,   0,                            // type: the text at 28
        5,   0,   0,   0x80,                         // name: ID 5
        32,  0,   0,   0,                            // data at 32 (4-aligned)
        1,   0,   0,   0,                            // one byte
        'A', 'B', 0,   0,                            // the type text, padding
        7,   0,   0,   0};                           // the data, padding
    // Comparing the whole vector also fixes the total length at 36 and the padding bytes at zero.
    EXPECT_EQ(expected, run.blob);
}

// The script lists 300, 2 and "n" on purpose out of order; the blob must hold them as "n", 2, 300.
TEST(ResourceCompiler, EntriesAreSortedNamesFirstThenIds) {
    Result run =
        Compile("RESOURCE \"T\" 300 { }\nRESOURCE \"T\" 2 { }\nRESOURCE \"T\" \"n\" { }\n");
    ASSERT_EQ(0, run.status) << run.output;
    ASSERT_GE(run.blob.size(), 12u + 3 * 16);
    auto name = [&](int i) {
        // Entries follow the 12-byte header at 16 bytes each, with the name field 4 bytes in. The
        // casts come before the shifts because a byte of 0x80 shifted by 24 would not fit a signed
        // int.
        const unsigned char* e = run.blob.data() + 12 + 16 * i + 4;
        return uint32_t(e[0]) | uint32_t(e[1]) << 8 | uint32_t(e[2]) << 16 | uint32_t(e[3]) << 24;
    };
    // A clear top bit marks a text name; a set one marks an ID in the low bits, so 300 reads as
    // 0x8000012C.
    EXPECT_EQ(0u, name(0) & 0x80000000u); // the name "n"
    EXPECT_EQ(0x80000002u, name(1));
    EXPECT_EQ(0x8000012Cu, name(2));
}

// DEEP sits inside the AEX branch, so its byte 3 needs both names, while the ELSE byte 4 appears
// only without AEX. The byte 5 after the blocks is kept in each case.
TEST(ResourceCompiler, ConditionalBlocksKeepTheDefinedBuildsBytes) {
    const std::string script = "RESOURCE \"T\" 1 { u8 1 IF AEX { u8 2 IF DEEP { u8 3 } } "
                               "ELSE { u8 4 } u8 5 }\n"
                               "IF AB8 { RESOURCE \"T\" 2 { u8 6 } }\n";
    struct Case {
        const char* options;
        std::vector<unsigned char> first; // resource 1's bytes
        size_t count;                     // resources in the blob
    };
    const Case cases[] = {
        {"", {1, 4, 5}, 1},
        {"--define AEX", {1, 2, 5}, 1},
        {"--define AEX --define DEEP", {1, 2, 3, 5}, 1},
        {"--define AB8", {1, 4, 5}, 2},
    };
    for (const Case& c : cases) {
        Result run = Compile(script, c.options);
        ASSERT_EQ(0, run.status) << c.options << "\n" << run.output;
        ASSERT_GE(run.blob.size(), 12u + 16 * c.count) << c.options;
        EXPECT_EQ(c.count, run.blob[8]) << c.options;
        const unsigned char* entry = run.blob.data() + 12;
        // Two bytes of the offset and one of the size are enough for blobs this small. Resource 1
        // sorts before resource 2, so the first entry is the right one even when AB8 adds another.
        const uint32_t at = entry[8] | entry[9] << 8, size = entry[12];
        ASSERT_LE(at + size, run.blob.size()) << c.options;
        EXPECT_EQ(c.first,
                  std::vector<unsigned char>(run.blob.begin() + at, run.blob.begin() + at + size))
            << c.options;
    }
}

TEST(ResourceCompiler, BadScriptsAreRefusedWithTheirLine) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"\nSTR# 70000 { }", ":2: an ID is 0..65535"},
        {"STR# 1 { \"a\" }\nSTR# 1 { }", ":2: resource \"STR#\" 1 already defined on line 1"},
        {"STR# 1 { \"a\\q\" }", ":1: unknown escape \\q"},
        {"STR# 1 { \"open", ":1: unterminated string"},
        {"ICON 1 { }", ":1: unknown resource kind 'ICON'"},
        {"BITMAP 1 2 2 { ff0000 }", ":1: bitmap needs 4 pixels, has 1"},
        {"BITMAP 1 0 2 { }", ":1: bitmap size out of range"},
        {"BITMAP 1 \"missing.png\"", ":1: cannot read PNG"},
        {"RESOURCE \"T\" 1 { u8 256 }", ":1: value out of range for u8: 256"},
        {"RESOURCE \"T\" 1 { be32 'abc' }", ":1: a character literal has four characters"},
        {"RESOURCE \"\" 1 { }", ":1: a resource name or type text must be non-empty"},
        {"RESOURCE \"T\" 1 { IF { u8 1 } }", ":1: IF needs a name"},
        {"RESOURCE \"T\" 1 { IF A u8 1 }", ":1: expected '{' after IF NAME"},
        {"RESOURCE \"T\" 1 { ELSE { u8 1 } }", ":1: ELSE without IF"},
        {"IF A { RESOURCE \"T\" 1 { }\n", ":2: IF block not closed"},
    };
    for (const Case& c : cases) {
        Result run = Compile(c.script);
        EXPECT_EQ(1, run.status) << c.script;
        EXPECT_NE(std::string::npos, run.output.find(c.message)) << c.script << "\n" << run.output;
        EXPECT_TRUE(run.blob.empty()) << c.script;
    }
}

// A 16-bit PNG keeps its drawn levels, scaled to 8 bits: no gamma curve
// lifts them. zkt-pictures draws a one-pixel-wide banner whose top row is
// its colour, 0x11 0x22 0x33 on the 16-bit scale.
TEST(ResourceCompiler, SixteenBitPicturesKeepTheirLevels) {
    const std::string dir = ::testing::TempDir();
    // The picture goes into the directory where Compile writes the script, which names it without
    // a path.
    const std::string png = dir + "/SixteenBit.png";
    const std::string draw = std::string("'") + ZKT_PICTURES + "' banner '" + png + "' 1 3 112233";
    ASSERT_EQ(0, std::system(draw.c_str())) << draw;
    Result run = Compile("BITMAP 7 \"SixteenBit.png\"\n");
    ASSERT_EQ(0, run.status) << run.output;
    ASSERT_GE(run.blob.size(), 28u);
    auto u32 = [&](size_t at) {
        return uint32_t(run.blob[at]) | uint32_t(run.blob[at + 1]) << 8 |
               uint32_t(run.blob[at + 2]) << 16 | uint32_t(run.blob[at + 3]) << 24;
    };
    // The entry's third field, 8 bytes in, is the data offset. The length check above covers the
    // header and this one entry.
    const size_t data = u32(12 + 8);
    ASSERT_EQ(1u, u32(data + 4)); // width
    ASSERT_EQ(3u, u32(data + 8)); // height
    // The data starts with the length of its own header, and the pixels follow that header. Three
    // rows of one 4-byte pixel make 12 bytes, so the top row begins at 8.
    const size_t pixels = data + u32(data);
    ASSERT_LE(pixels + 12, run.blob.size());
    // Rows bottom-up: the top row comes last, blue, green, red, 0.
    const std::vector<unsigned char> top(run.blob.begin() + long(pixels) + 8,
                                         run.blob.begin() + long(pixels) + 12);
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ((std::vector<unsigned char>{0x33, 0x22, 0x11, 0}), top);
    // A file that is no PNG is refused.
    std::ofstream(dir + "/NotAPicture.png") << "not a picture";
    Result bad = Compile("BITMAP 7 \"NotAPicture.png\"\n");
    EXPECT_EQ(1, bad.status);
    EXPECT_NE(std::string::npos, bad.output.find(":1: cannot decode PNG")) << bad.output;
}

TEST(ResourceCompiler, IncludedScriptsAddTheirResources) {
    const std::string dir = ::testing::TempDir();
    std::ofstream(dir + "/IncludedPart.rsrc") << "RESOURCE \"AB\" 5 { u8 7 }\n";
    std::ofstream(dir + "/IncludesItself.rsrc") << "INCLUDE \"IncludesItself.rsrc\"\n";
    // The same blob as the one resource written out in the script itself.
    Result run = Compile("INCLUDE \"IncludedPart.rsrc\"\n");
    ASSERT_EQ(0, run.status) << run.output;
    // 12 header bytes, a 16-byte entry, "AB" padded to 4 and one data byte padded to 4 make 36,
    // which puts the data at 32.
    ASSERT_EQ(36u, run.blob.size());
    EXPECT_EQ(7, run.blob[32]);
    // A resource defined twice across scripts, a missing script, a cycle.
    EXPECT_NE(std::string::npos, Compile("INCLUDE \"IncludedPart.rsrc\"\nRESOURCE \"AB\" 5 { }")
                                     .output.find("already defined"));
    EXPECT_NE(std::string::npos, Compile("INCLUDE \"nowhere.rsrc\"").output.find("cannot open"));
    // A script that includes itself must end in an error at the nesting limit rather than run on.
    Result cycle = Compile("INCLUDE \"IncludesItself.rsrc\"");
    EXPECT_EQ(1, cycle.status);
    EXPECT_NE(std::string::npos, cycle.output.find("nests too deep"));
}

} // namespace
