/*
 * These tests build a small folder tree on disk for each case, walk it with CDirectoryIterator and
 * compare what comes out with a list of names in exact order. Walk drives the iterator until Next
 * answers false and turns full paths into names below the tree's root, so the expected lists stay
 * short. The cases vary the kind of entry asked for, the extension filter, the depth and the
 * character whose names are skipped. The last one changes the process's current directory, so it
 * saves that first and puts it back at the end.
 */
#include "files/CDirectoryIterator.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

using namespace zkt;

namespace {

std::vector<std::string> Walk(CDirectoryIterator& walk, const std::string& root) {
    std::vector<std::string> seen;
    FileDescriptor entry("/stale");
    while (walk.Next(entry)) {
        std::string path;
        entry.GetFullPathNameA(path);
        // With root "/tmp/t", the path "/tmp/t/Q/q.zkp" becomes "Q/q.zkp": the extra one drops the
        // separator. A path outside the root stays whole and so fails the comparison visibly.
        seen.push_back(path.substr(0, root.size()) == root ? path.substr(root.size() + 1) : path);
    }
    EXPECT_FALSE(entry.IsValid()); // emptied at the end
    EXPECT_FALSE(walk.Next(entry));
    return seen;
}

using Names = std::vector<std::string>;

class DirectoryWalk : public ::testing::Test {
protected:
    void SetUp() override {
        dir.Write("a.zkp", "");
        dir.Write("b.ZKP", "");
        dir.Write("c.txt", "");
        dir.Write(".d.zkp", ""); // hidden
        dir.Write("_e.zkp", "");
        dir.Write("Q/S/T/t.zkp", "");
        dir.Write("Q/q.zkp", "");
        dir.MakeFolder("R");
        dir.MakeFolder(".hidden");
    }
    FileDescriptor Root() const { return FileDescriptor(dir.path().c_str()); }
    ScratchFolder dir;
};

TEST_F(DirectoryWalk, MatchingFilesWithoutSubfolders) {
    // Depth 0 stays in the root. The filter ignores case, so "b.ZKP" passes, while the hidden
    // ".d.zkp" is left out even with no skip character given.
    CDirectoryIterator walk(Root(), CDirectoryIterator::kMatchingFiles, ".zkp",
                            ZKT_FOURCC('z', 'k', 't', 'P'), 0, 0);
    EXPECT_EQ((Names{"_e.zkp", "a.zkp", "b.ZKP"}), Walk(walk, dir.path()));
}

TEST_F(DirectoryWalk, MatchingFilesEnterSubfoldersDownToTheDepth) {
    // The '_' drops "_e.zkp". Depth 1 reaches Q but not "Q/S/T/t.zkp", which lies three folders
    // down and needs the depth of 3 below.
    CDirectoryIterator one(Root(), CDirectoryIterator::kMatchingFiles, ".zkp", 0, 1, '_');
    EXPECT_EQ((Names{"a.zkp", "b.ZKP", "Q/q.zkp"}), Walk(one, dir.path()));
    CDirectoryIterator three(Root(), CDirectoryIterator::kMatchingFiles, ".zkp", 0, 3, '_');
    EXPECT_EQ((Names{"a.zkp", "b.ZKP", "Q/q.zkp", "Q/S/T/t.zkp"}), Walk(three, dir.path()));
}

TEST_F(DirectoryWalk, FoldersComeBeforeTheirContents) {
    // Depth 1 lists what Q holds, so "Q/S" appears, but S is not entered and "Q/S/T" stays out.
    CDirectoryIterator folders(Root(), CDirectoryIterator::kFolders, nullptr, 0, 1, 0);
    EXPECT_EQ((Names{"Q", "Q/S", "R"}), Walk(folders, dir.path()));
    CDirectoryIterator both(Root(), CDirectoryIterator::kMatchingFilesAndFolders, ".txt", 0, 1, 0);
    EXPECT_EQ((Names{"c.txt", "Q", "Q/S", "R"}), Walk(both, dir.path()));
    // A depth of 5 changes nothing here: kAllFiles gives the root's files and enters no folder.
    CDirectoryIterator all(Root(), CDirectoryIterator::kAllFiles, nullptr, 0, 5, 0);
    EXPECT_EQ((Names{"_e.zkp", "a.zkp", "b.ZKP", "c.txt"}), Walk(all, dir.path()));
}

TEST_F(DirectoryWalk, NoFilterMatchesNoFile) {
    CDirectoryIterator walk(Root(), CDirectoryIterator::kMatchingFiles, nullptr, 0, 0, 0);
    EXPECT_TRUE(Walk(walk, dir.path()).empty());
    // The null extension given above took no slot, so kMaxFilters additions still fit and the next
    // one is refused.
    for (int i = 0; i < CDirectoryIterator::kMaxFilters; ++i)
        EXPECT_TRUE(walk.AddExtension(".x"));
    EXPECT_FALSE(walk.AddExtension(".zkp"));
}

TEST_F(DirectoryWalk, AMissingFolderYieldsNothing) {
    CDirectoryIterator missing(FileDescriptor((dir / "none").c_str()),
                               CDirectoryIterator::kAllFiles, nullptr, 0, 0, 0);
    EXPECT_TRUE(Walk(missing, dir.path()).empty());
    CDirectoryIterator empty(FileDescriptor(), CDirectoryIterator::kAllFiles, nullptr, 0, 0, 0);
    EXPECT_TRUE(Walk(empty, dir.path()).empty());
}

TEST_F(DirectoryWalk, RelativeFoldersGiveFullPathsAndKeepTheCurrentDirectory) {
    char before[4096];
    ASSERT_NE(nullptr, getcwd(before, sizeof before));
    ASSERT_EQ(0, chdir(dir.path().c_str()));
    // The expected path is built from what getcwd answers, since that can differ from dir.path()
    // when a link lies on the way.
    char here[4096];
    ASSERT_NE(nullptr, getcwd(here, sizeof here));
    {
        CDirectoryIterator walk(FileDescriptor("Q"), CDirectoryIterator::kMatchingFiles, ".zkp", 0,
                                0, 0);
        FileDescriptor entry;
        ASSERT_TRUE(walk.Next(entry));
        std::string path;
        entry.GetFullPathNameA(path);
        EXPECT_EQ(std::string(here) + "/Q/q.zkp", path);
        char now[4096];
        EXPECT_STREQ(here, getcwd(now, sizeof now));
    }
    ASSERT_EQ(0, chdir(before));
}

} // namespace
