#include "FreshSettings.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class FreshSettings : public ::testing::Test {
protected:
    void TearDown() override { unsetenv("ZKT_HOME"); }
    ScratchFolder fScratch;
};

TEST_F(FreshSettings, AFreshFolderGetsTheOpenGLOptions) {
    const std::string home = fScratch / "config/zkt";
    setenv("ZKT_HOME", home.c_str(), 1);
    ASSERT_TRUE(zkthost::SeedFreshSettings());
    EXPECT_EQ("3 1\n4 268435456\n5 3\n", ScratchFolder::Read(home + "/VornakFX ZKT.ini"));
    // A second run keeps the user's change and adds only what is absent,
    // before the first line of a greater key.
    fScratch.Write("config/zkt/VornakFX ZKT.ini", "5 0\n");
    ASSERT_TRUE(zkthost::SeedFreshSettings());
    EXPECT_EQ("3 1\n4 268435456\n5 0\n", ScratchFolder::Read(home + "/VornakFX ZKT.ini"));
    // An editor's byte-order mark before it hides nothing: the user's "5 0"
    // holds and the file keeps its bytes.
    fScratch.Write("config/zkt/VornakFX ZKT.ini", "\357\273\2775 0\n");
    ASSERT_TRUE(zkthost::SeedFreshSettings());
    EXPECT_EQ("\357\273\2773 1\n4 268435456\n5 0\n",
              ScratchFolder::Read(home + "/VornakFX ZKT.ini"));
}

// A folder made by someone else (a user's mkdir -p) gets the same options.
TEST_F(FreshSettings, AnEmptyExistingFolderIsSeeded) {
    const std::string home = fScratch.MakeFolder("home");
    setenv("ZKT_HOME", home.c_str(), 1);
    ASSERT_TRUE(zkthost::SeedFreshSettings());
    EXPECT_EQ("3 1\n4 268435456\n5 3\n", ScratchFolder::Read(home + "/VornakFX ZKT.ini"));
}

} // namespace
