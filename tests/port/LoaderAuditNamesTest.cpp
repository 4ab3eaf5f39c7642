// The names the loader is given for files open as descriptors, and the
// paths the audit library gives the objects in their place: one length,
// so that the path takes the loader's copy of the name in place.
#include "LoaderAuditNames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace zktport::audit;

TEST(LoaderAuditNames, TheDescriptorsNameIsThePathsLength) {
    const struct {
        const char* descriptors;
        int fd;
        const char* path;
        const char* loaderName;
        const char* named;
    } cases[] = {
        {"/proc/4242/fd", 7, "/opt/zkt/lib/zkt/libzktport.so", "/proc/4242/fd////////////////7",
         "/opt/zkt/lib/zkt/libzktport.so"},
        // Exactly as long: no slash more.
        {"/proc/1/fd", 12, "/p/q/xyz.so.1", "/proc/1/fd/12", "/p/q/xyz.so.1"},
        {"/proc/self/fd", 3, "/a/ZKT Tritone.aex", "/proc/self/fd////3", "/a/ZKT Tritone.aex"},
        // Shorter than the descriptor's name: slashes after its folder.
        {"/proc/123456/fd", 1000, "/z/a.so", "/proc/123456/fd/1000", "/z//////////////a.so"},
        {"/proc/1/fd", 12, "/p/q/x.so.1", "/proc/1/fd/12", "/p/q///x.so.1"},
        {"/proc/9/fd", 0, "/x", "/proc/9/fd/0", "///////////x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        char loaderName[kNameBytes], named[kNameBytes];
        ASSERT_TRUE(NamesFor(c.descriptors, c.fd, c.path, loaderName, named));
        EXPECT_STREQ(c.loaderName, loaderName);
        EXPECT_STREQ(c.named, named);
        EXPECT_EQ(std::strlen(loaderName), std::strlen(named));
    }
    char loaderName[kNameBytes], named[kNameBytes];
    EXPECT_FALSE(NamesFor("/proc/1/fd", 3, "relative/x.so", loaderName, named));
    EXPECT_FALSE(NamesFor("/proc/1/fd", -1, "/a/x.so", loaderName, named));
    EXPECT_FALSE(
        NamesFor("/proc/1/fd", 3, ("/" + std::string(kNameBytes, 'a')).c_str(), loaderName, named));
}

TEST(LoaderAuditNames, TheDescriptorFolderIsTheProcessNumberProcShows) {
    char out[kDescriptorFolderBytes];
    for (const auto& [self, folder] :
         {std::pair{"31337", "/proc/31337/fd"}, std::pair{"1", "/proc/1/fd"},
          std::pair{"", "/proc/self/fd"}, std::pair{"12a", "/proc/self/fd"},
          std::pair{"9999999999999", "/proc/self/fd"}}) {
        DescriptorFolder(self, out);
        EXPECT_STREQ(folder, out) << self;
    }
    DescriptorFolder(nullptr, out);
    EXPECT_STREQ("/proc/self/fd", out);
}

// A path of any bytes comes back whole from the name a load asks by, which
// holds no space or colon (the loader's preload list splits at them).
TEST(LoaderAuditNames, ALoadNameGivesBackItsDescriptorAndPath) {
    for (const std::string& path :
         {std::string("/opt/zkt/lib/zkt/ZKT Tritone.aex"), std::string("/a:b/100%/c\td\ne.so"),
          std::string("/x/\x7f\xc3\xa9\x01.so"), std::string("/%41%%")}) {
        SCOPED_TRACE(path);
        char name[kNameBytes];
        const size_t n = LoadName(57, path.c_str(), name);
        ASSERT_GT(n, 0u);
        EXPECT_EQ(n, std::strlen(name));
        EXPECT_EQ(0, std::strncmp(name, "/proc/self/fd/57/", 17)) << name;
        EXPECT_EQ(nullptr, std::strpbrk(name, " :\t\n"));
        int fd = -1;
        char back[kNameBytes];
        ASSERT_TRUE(ReadLoadName(name, fd, back)) << name;
        EXPECT_EQ(57, fd);
        EXPECT_EQ(path, back);
    }
}

TEST(LoaderAuditNames, OnlyALoadNameIsReadAsOne) {
    for (const char* name :
         {"/proc/self/fd/7", "/proc/self/fd/7x/a.so", "/proc/self/fd//a.so", "/proc/self/fdd/7/a",
          "/proc/1/fd/7/a.so", "libzktport.so", "/proc/self/fd/7/a%4", "/proc/self/fd/7/a%zz",
          "/proc/self/fd/7/a%00b", "/proc/self/fd/7/a b", "/proc/self/fd/7/a:b", ""}) {
        int fd = -1;
        char path[kNameBytes];
        EXPECT_FALSE(ReadLoadName(name, fd, path)) << name;
    }
    char name[kNameBytes + 32];
    std::snprintf(name, sizeof name, "/proc/self/fd/3/%s", std::string(kNameBytes, 'a').c_str());
    int fd = -1;
    char path[kNameBytes];
    EXPECT_FALSE(ReadLoadName(name, fd, path));
}

TEST(LoaderAuditNames, HandedLinesAreReadOneByOne) {
    const std::string long_line = "5 /" + std::string(kNameBytes, 'b');
    const std::string text = "3 /a/libzktport.so\nnonsense\n4 \n" + long_line + "\n12 /c d/e.so";
    const char* at = text.c_str();
    const struct {
        bool read;
        int fd;
        const char* path;
    } lines[] = {{true, 3, "/a/libzktport.so"},
                 {false, 0, ""},
                 {false, 4, ""},
                 {false, 5, ""},
                 {true, 12, "/c d/e.so"}};
    for (const auto& line : lines) {
        int fd = -1;
        char path[kNameBytes];
        EXPECT_EQ(line.read, ReadHandedLine(at, fd, path));
        if (line.read) {
            EXPECT_EQ(line.fd, fd);
            EXPECT_STREQ(line.path, path);
        }
    }
    EXPECT_EQ('\0', *at);
}

} // namespace
