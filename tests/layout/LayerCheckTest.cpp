/*
 * Tests the layer checker on small trees written to the temporary folder, then on the real source
 * tree. The fixture writes a tree that keeps its own table's rules; a test adds one or two
 * offending files and compares the violations CheckTree returns, mostly in the text form Describe
 * gives them. The last test applies the project's own table to the project's sources.
 */
#include "LayerCheck.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using zkt::layout::CheckTree;
using zkt::layout::Describe;
using zkt::layout::LayerTable;

namespace {

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Report(const std::vector<zkt::layout::Violation>& found) {
    std::string out;
    for (const auto& v : found)
        out += Describe(v) + "\n";
    return out;
}

// A small tree with a layer table of its own.
class LayerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        fRoot = fs::temp_directory_path() /
                ("zkt-layers-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // The folder is named after the running test, so what an aborted run left there has to go
        // before the tree is written.
        fs::remove_all(fRoot);
        fTable = LayerTable::Parse("port both port\n"
                                   "low both engine/low\n"
                                   "eight 8 engine/eight\n"
                                   "high both engine/high\n"
                                   "host both host sees port\n");
        Write("port/include/zktport/P.h", "");
        Write("engine/low/Low.h", "#include \"zktport/P.h\"\n");
        Write("engine/eight/Eight.h", "#include \"low/Low.h\"\n");
        Write("engine/high/High.h", "#include \"low/Low.h\"\n#include \"Other.h\"\n");
        Write("engine/high/Other.h", "#include <vector>\n#include \"Generated.h\"\n");
    }
    void TearDown() override { fs::remove_all(fRoot); }

    void Write(const std::string& rel, const std::string& text) {
        fs::create_directories((fRoot / rel).parent_path());
        std::ofstream(fRoot / rel) << text;
    }

    fs::path fRoot;
    LayerTable fTable;
};

} // namespace

// Other.h is found beside High.h. Generated.h resolves to nothing and <vector> is not a quoted
// include, so neither is checked.
TEST_F(LayerFixture, DownwardSameFolderAndOutsideIncludesPass) {
    EXPECT_EQ("", Report(CheckTree(fRoot, fTable)));
}

TEST_F(LayerFixture, NamesTheFileTheIncludeAndBothLayers) {
    Write("engine/low/Up.cpp", "// reaches up\n#include \"high/High.h\"\n");
    const auto found = CheckTree(fRoot, fTable);
    ASSERT_EQ(1u, found.size());
    EXPECT_EQ("engine/low/Up.cpp:2: \"high/High.h\" (engine/high/High.h): layer low includes "
              "from layer high",
              Describe(found[0]));
}

TEST_F(LayerFixture, OneBuildsHeadersOnlyInsideABlockOfThatBuild) {
    Write("engine/high/Guarded.cpp", "#if ZKT_IS_16BIT\n#else\n#include \"eight/Eight.h\"\n"
                                     "#endif\n#if !ZKT_IS_16BIT\n#include \"eight/Eight.h\"\n"
                                     "#endif\n");
    EXPECT_EQ("", Report(CheckTree(fRoot, fTable)));

    // Under #ifdef X the build stays the file's own "both", which is not enough for an 8 header;
    // the second block selects 16. Guarded.cpp is still in the tree but adds nothing to the count.
    Write("engine/high/Open.cpp", "#ifdef X\n#include \"eight/Eight.h\"\n#endif\n"
                                  "#if ZKT_IS_16BIT\n#include \"eight/Eight.h\"\n#endif\n");
    const auto found = CheckTree(fRoot, fTable);
    ASSERT_EQ(2u, found.size()) << Report(found);
    EXPECT_EQ(2, found[0].line);
    EXPECT_EQ(5, found[1].line);
    EXPECT_NE(std::string::npos, found[1].message.find("built for 16 includes from engine/eight"));
}

// low comes before host in the table, so the order alone would allow it; the sees list, which
// names just port, takes over.
TEST_F(LayerFixture, ALayerWithASeesListReachesOnlyWhatItLists) {
    Write("host/Main.cpp", "#include \"zktport/P.h\"\n#include \"low/Low.h\"\n");
    const auto found = CheckTree(fRoot, fTable);
    ASSERT_EQ(1u, found.size()) << Report(found);
    EXPECT_EQ("engine/low/Low.h", found[0].target);
}

TEST_F(LayerFixture, ASourceFileOutsideEveryLayerIsReported) {
    Write("engine/stray.cpp", "");
    const auto found = CheckTree(fRoot, fTable);
    ASSERT_EQ(1u, found.size());
    EXPECT_EQ("engine/stray.cpp: is in no layer of the table", Describe(found[0]));
}

// In turn: an unknown build, sees with no names after it, a layer not yet defined, and a missing
// path.
TEST(LayerTable, MalformedLinesAreRefusedWithTheirNumber) {
    for (const char* text : {"a both x\nb nine y\n", "a both x\nb both y sees\n",
                             "a both x\nb both y sees c\n", "a both\n"}) {
        try {
            LayerTable::Parse(text);
            ADD_FAILURE() << text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string::npos, std::string(e.what()).find("line")) << e.what();
        }
    }
}

TEST(Layers, TheTreeKeepsItsLayers) {
    const fs::path root = ZKT_SOURCE_DIR;
    const LayerTable table = LayerTable::Parse(ReadFile(root / "tests/layout/layers.txt"));
    // A table file that cannot be read gives empty text, which parses to no rows without an error.
    // CheckTree would then visit nothing and report nothing, so the test would pass without
    // checking a file.
    ASSERT_FALSE(table.rows.empty());
    EXPECT_EQ("", Report(CheckTree(root, table)));
}
