// The preset menu lists a folder's preset files, one command per entry.
#include "presets/CDirectoryListMenuHandler.h"

#include "AlertCapture.h"
#include "RegistryHome.h"
#include "files/FileDescriptor.h"

#include "zktport/MacTypes.h"
#include "zktport/Menus.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace zkt;

namespace {

std::string ItemText(HMENU menu, int position) {
    char text[256] = {0};
    GetMenuStringA(menu, static_cast<unsigned>(position), text, sizeof text, MF_BYPOSITION);
    return text;
}

std::string PathOf(const FileDescriptor* file) {
    std::string path;
    if (file)
        file->GetFullPathNameA(path);
    return path;
}

FileDescriptor* Folder(const std::string& path) {
    return new FileDescriptor(path.c_str());
}

TEST(CDirectoryListMenuHandler, ListsMatchingFilesWithRunningCommands) {
    RegistryHome home;
    std::string folder = home.path() + "/";
    for (const char* name : {"a.zkp", "b.zkp", "c.txt"})
        std::ofstream(folder + name) << "x";

    AlertCapture alerts;
    CDirectoryListMenuHandler handler(Folder(folder), ".zkp", ZKT_FOURCC('Z', 's', 'K', 'T'), 0);
    HMENU bar = handler.GetMenuBar();
    ASSERT_EQ(1, GetMenuItemCount(bar));
    EXPECT_EQ("Filter Set", ItemText(bar, 0));
    HMENU popup = GetSubMenu(bar, 0);
    ASSERT_EQ(handler.GetPopup(), popup);
    EXPECT_EQ(0, GetMenuItemCount(popup));

    handler.Initialize();
    ASSERT_EQ(2, GetMenuItemCount(popup));
    EXPECT_EQ("a.zkp", ItemText(popup, 0));
    EXPECT_EQ(1u, GetMenuItemID(popup, 0));
    EXPECT_EQ("b.zkp", ItemText(popup, 1));
    EXPECT_EQ(2u, GetMenuItemID(popup, 1));
    EXPECT_EQ(folder + "a.zkp", PathOf(handler.FileOfItem(1)));
    EXPECT_EQ(folder + "b.zkp", PathOf(handler.FileOfItem(2)));
    EXPECT_EQ(nullptr, handler.FileOfItem(0));
    EXPECT_EQ(nullptr, handler.FileOfItem(3));

    // Building again appends, numbering on.
    handler.Initialize();
    ASSERT_EQ(4, GetMenuItemCount(popup));
    EXPECT_EQ("a.zkp", ItemText(popup, 2));
    EXPECT_EQ(3u, GetMenuItemID(popup, 2));
    EXPECT_EQ(4, handler.FileCount());
    EXPECT_TRUE(alerts.alerts().empty());
}

TEST(CDirectoryListMenuHandler, AnEmptyOrMissingFolderGivesNoEntries) {
    RegistryHome home;
    for (std::string folder : {home.path() + "/", home.path() + "/missing/"}) {
        CDirectoryListMenuHandler handler(Folder(folder), ".zkp", ZKT_FOURCC('Z', 's', 'K', 'T'),
                                          0);
        handler.Initialize();
        EXPECT_EQ(0, GetMenuItemCount(handler.GetPopup()));
        EXPECT_EQ(0, handler.FileCount());
    }
    HMENU bar, popup;
    {
        CDirectoryListMenuHandler handler(Folder(home.path()), ".zkp", 0, 0);
        bar = handler.GetMenuBar();
        popup = handler.GetPopup();
    }
    EXPECT_EQ(-1, GetMenuItemCount(bar));
    EXPECT_EQ(-1, GetMenuItemCount(popup));
}

// The listing is the directory iterator's: the folder's own entries, hidden
// ones passed over, extensions compared without regard to case; a derived
// handler's filter has the last word.
class NoB : public CDirectoryListMenuHandler {
public:
    using CDirectoryListMenuHandler::CDirectoryListMenuHandler;
    bool AcceptFile(const FileDescriptor& file) override {
        unsigned char name[256];
        file.GetName(name);
        return name[1] != 'b';
    }
};

TEST(CDirectoryListMenuHandler, ListsWhatTheIteratorYieldsAndTheFilterAccepts) {
    RegistryHome home;
    std::string folder = home.path() + "/";
    std::filesystem::create_directories(folder + "sub.zkp");
    std::ofstream(folder + "sub.zkp/inner.zkp") << "x";
    for (const char* name : {"C.ZKP", "a.zkp", "b.zkp", ".hidden.zkp", "d.zkpx"})
        std::ofstream(folder + name) << "x";

    CDirectoryListMenuHandler all(Folder(folder), ".zkp", ZKT_FOURCC('Z', 's', 'K', 'T'), 0);
    all.Initialize();
    HMENU popup = all.GetPopup();
    ASSERT_EQ(3, GetMenuItemCount(popup));
    EXPECT_EQ("a.zkp", ItemText(popup, 0));
    EXPECT_EQ("b.zkp", ItemText(popup, 1));
    EXPECT_EQ("C.ZKP", ItemText(popup, 2));
    EXPECT_EQ(folder + "C.ZKP", PathOf(all.FileOfItem(3)));

    NoB some(Folder(folder), ".zkp", ZKT_FOURCC('Z', 's', 'K', 'T'), 0);
    some.Initialize();
    ASSERT_EQ(2, some.FileCount());
    EXPECT_EQ("C.ZKP", ItemText(some.GetPopup(), 1));
    EXPECT_EQ(2u, GetMenuItemID(some.GetPopup(), 1));
}

} // namespace
