#include "files/FileDescriptor.h"
#include "files/FileExtensions.h"
#include "platform/ResourceImp.h"

#include "AlertCapture.h"
#include "DialogRecords.h"
#include "RegistryHome.h"
#include "ScratchFolder.h"

#include "zktport/Files.h"
#include "zktport/Registry.h"
#include "zktport/Replies.h"
#include "zktport/Shell.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

using namespace zkt;

namespace {

std::string P(const unsigned char* s) {
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

// Builds a Pascal string from a text of at most 255 bytes: the length must fit in the first byte
// and the text in the 255 after it. No terminator is written, so readers must go by the length.
struct PString {
    unsigned char bytes[256];
    explicit PString(const std::string& text) {
        bytes[0] = static_cast<unsigned char>(text.size());
        std::memcpy(bytes + 1, text.data(), text.size());
    }
};

// Sets the unnamed default value of a key, creating the key if needed. The size includes the
// terminator, as REG_SZ expects. A failed ASSERT leaves only this helper, so the calling test runs
// on.
void SetClassesDefault(const char* key, const char* value) {
    HKEY handle = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CLASSES_ROOT, key, 0, nullptr, 0, KEY_ALL_ACCESS,
                                             nullptr, &handle, nullptr));
    ASSERT_EQ(ERROR_SUCCESS,
              RegSetValueExA(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                             static_cast<DWORD>(std::strlen(value) + 1)));
    RegCloseKey(handle);
}

TEST(FileDescriptor, AnEmptyDescriptorAnswersEmpty) {
    FileDescriptor empty;
    EXPECT_FALSE(empty.IsValid());
    // The buffer is given a false length of 9 before each call, so a method that left it untouched
    // would be caught rather than pass as empty.
    unsigned char out[256] = {9, 'x'};
    empty.GetName(out);
    EXPECT_EQ(0, out[0]);
    out[0] = 9;
    empty.GetPath(out);
    EXPECT_EQ(0, out[0]);
    out[0] = 9;
    empty.GetExtension(out);
    EXPECT_EQ(0, out[0]);
    out[0] = 9;
    empty.GetFullPathNameA(out);
    EXPECT_EQ(0, out[0]);
    EXPECT_EQ("", FullPath(empty));
    EXPECT_FALSE(empty.Exists());
    EXPECT_EQ(0u, empty.GetAttributes());
    EXPECT_EQ(-43, empty.SetAttributes(1));
    EXPECT_FALSE(empty.CreateFolder());
    EXPECT_EQ(0xFFFFFFFFu, empty.GetModDate());
    // Requests are recorded outside the descriptor, so earlier ones are cleared for the count of 0
    // to mean that this call sent none.
    zkt_shell_clear_requests();
    empty.RevealInFinder(nullptr);
    EXPECT_EQ(0u, zkt_shell_request_count());
    EXPECT_FALSE(empty.Search(nullptr, false)); // no name to look for
}

TEST(FileDescriptor, PathsKeepAtMost255Characters) {
    // One slash and 254 letters make exactly 255 characters, the longest path that is kept whole
    // and the most a length byte can state.
    const std::string exact = "/" + std::string(254, 'a');
    FileDescriptor d(exact.c_str());
    EXPECT_EQ(exact, FullPath(d));
    unsigned char out[256];
    d.GetFullPathNameA(out);
    EXPECT_EQ(exact, P(out));

    d.SetFullPathName(exact + "b");
    EXPECT_EQ(exact, FullPath(d));
    // A cut never splits a character: the two-byte e-acute would straddle 255.
    const std::string accented = std::string(254, 'a') + "\xC3\xA9";
    d.SetFullPathName(accented);
    EXPECT_EQ(std::string(254, 'a'), FullPath(d));

    FileDescriptor fromP(PString("/p/q.txt").bytes);
    EXPECT_EQ("/p/q.txt", FullPath(fromP));
    // The folder already ends in a slash and gets no second one, while the extension comes without
    // a dot and is given one.
    FileDescriptor built("", "/tmp/", "f", "zkp");
    EXPECT_EQ("/tmp/f.zkp", FullPath(built));
    d.SetFullPathName(static_cast<const char*>(nullptr));
    EXPECT_FALSE(d.IsValid());
}

TEST(FileDescriptor, CopiesOwnTheirPath) {
    FileDescriptor a("/one/a.txt");
    FileDescriptor b(a);
    FileDescriptor c;
    c = a;
    // The source is changed after both copies were taken; a path shared between them would show
    // the new text in b or c.
    a.SetFullPathName("/two/b.txt");
    EXPECT_EQ("/one/a.txt", FullPath(b));
    EXPECT_EQ("/one/a.txt", FullPath(c));
    FileDescriptor& self = c;
    // Assigning an object to itself must not release or clear the path before it has been copied.
    c = self;
    EXPECT_EQ("/one/a.txt", FullPath(c));
    c = FileDescriptor();
    EXPECT_FALSE(c.IsValid());

    FSSpec file;
    // The whole path travels in the name field, with volume and folder left at 0, so an FSSpec
    // made here can be turned back into the same descriptor.
    a.GetFSSpec(file);
    // EXPECT_EQ takes its arguments by reference, and a reference cannot bind to a packed field,
    // hence the local copies.
    const SInt16 volume = file.vRefNum; // packed: read by value
    const SInt32 folder = file.parID;
    EXPECT_EQ(0, volume);
    EXPECT_EQ(0, folder);
    EXPECT_EQ("/two/b.txt", P(file.name));
    EXPECT_EQ("/two/b.txt", FullPath(FileDescriptor(file)));
}

TEST(FileDescriptor, MakePathJoinsTheParts) {
    struct Case {
        const char* drive;
        const char* folder;
        const char* name;
        const char* extension;
        const char* path;
    };
    // Colon, slash and dot are added just where the part lacks them: "D" becomes "D:", "dir"
    // becomes "dir/" and "txt" becomes ".txt". A backslash also counts as the folder's end. Null
    // parts are skipped like empty ones, and an extension without a name still gets its dot,
    // giving "/a/b/.zkp".
    const Case cases[] = {
        {"D", "dir", "f", "txt", "D:dir/f.txt"},  {"D:", "dir/", "f", ".txt", "D:dir/f.txt"},
        {"", "dir\\", "f", "", "dir\\f"},         {nullptr, "/a/b", nullptr, "zkp", "/a/b/.zkp"},
        {nullptr, nullptr, nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        char out[1024];
        FileDescriptor::MakePath(out, c.drive, c.folder, c.name, c.extension);
        EXPECT_STREQ(c.path, out);
    }
    // The output never grows past its 1024 bytes.
    const std::string longFolder(2000, 'f');
    char out[1024];
    // The 2000 letters fill 1023 places and the terminator takes the last one, so name and
    // extension are lost entirely rather than written past the end.
    FileDescriptor::MakePath(out, nullptr, longFolder.c_str(), "name", "txt");
    EXPECT_EQ(std::string(1023, 'f'), out);
}

TEST(FileDescriptor, PathsSplitIntoDriveFolderNameAndExtension) {
    struct Case {
        const char* path;
        const char* drive;
        const char* folder; // GetPath: drive and folder
        const char* name;   // GetName: name and extension
        const char* extension;
    };
    // The extension starts at the last dot of the name, so "file.tar.gz" gives ".gz", the dot in
    // the folder "b.c" does not count, and ".profile" is extension from start to end. A drive is a
    // letter and colon at the very front: "C:rel" has one, "/x:y/z" does not. Both kinds of slash
    // end a folder.
    const Case cases[] = {
        {"/a/b.c/file.tar.gz", "", "/a/b.c/", "file.tar.gz", ".gz"},
        {"D:\\a\\old.txt", "D:", "D:\\a\\", "old.txt", ".txt"},
        {"/a/.profile", "", "/a/", ".profile", ".profile"},
        {"name", "", "", "name", ""},
        {"/a/b/", "", "/a/b/", "", ""},
        {"/x:y/z", "", "/x:y/", "z", ""},
        {"C:rel", "C:", "C:", "rel", ""},
    };
    for (const Case& c : cases) {
        FileDescriptor d(c.path);
        unsigned char out[256];
        d.GetPath(out);
        EXPECT_EQ(c.folder, P(out)) << c.path;
        d.GetName(out);
        EXPECT_EQ(c.name, P(out)) << c.path;
        d.GetExtension(out);
        EXPECT_EQ(c.extension, P(out)) << c.path;

        // The static functions get the same path as a Pascal string and must agree with the
        // methods, apart from the drive, which is asked for here alone.
        const PString path(c.path);
        FileDescriptor::GetDriveFromPath(path.bytes, out);
        EXPECT_EQ(c.drive, P(out)) << c.path;
        FileDescriptor::GetPathFromFullPath(path.bytes, out);
        EXPECT_EQ(c.folder, P(out)) << c.path;
        FileDescriptor::GetNameFromFullPath(path.bytes, out);
        EXPECT_EQ(c.name, P(out)) << c.path;
        FileDescriptor::GetExtFromFullPath(path.bytes, out);
        EXPECT_EQ(c.extension, P(out)) << c.path;
    }
    unsigned char out[256] = {3, 'x'};
    FileDescriptor::GetNameFromFullPath(PString("").bytes, out);
    EXPECT_EQ(0, out[0]);
}

TEST(FileDescriptor, SetNameKeepsFolderAndOldExtension) {
    FileDescriptor d("/a/old.txt");
    // The old extension is appended without looking at the new name, so "new.txt" becomes
    // "new.txt.txt". Callers should pass a name without its extension, as in the second half.
    d.SetName(PString("new.txt").bytes);
    EXPECT_EQ("/a/new.txt.txt", FullPath(d));
    d.SetFullPathName("D:\\a\\old.txt");
    d.SetName(PString("new").bytes);
    EXPECT_EQ("D:\\a\\new.txt", FullPath(d));
}

TEST(FileDescriptor, FileNamesAreRepaired) {
    struct Case {
        const char* before;
        bool (*repair)(unsigned char*, char);
        const char* after;
        bool changed;
    };
    // Repairs replace characters one for one in place, so the length never changes in these cases.
    // The result tells whether anything was replaced. The Mac form replaces the colon and keeps
    // the slash, the Win form does the reverse, and the cross-platform form replaces both and the
    // asterisk too.
    const Case cases[] = {
        {"a:b/c*d", FileDescriptor::MakeFilenameXPlatformFriendly, "a_b_c_d", true},
        {"abc", FileDescriptor::MakeFilenameXPlatformFriendly, "abc", false},
        {"a:b/c", FileDescriptor::MakeFilenameMacFriendly, "a_b/c", true},
        {"a:b/c", FileDescriptor::MakeFilenameWinFriendly, "a:b_c", true},
        {"<\"?\\>", FileDescriptor::MakeFilenameNativeOSFriendly, "_____", true},
    };
    for (const Case& c : cases) {
        PString name(c.before);
        EXPECT_EQ(c.changed, c.repair(name.bytes, '_')) << c.before;
        EXPECT_EQ(c.after, P(name.bytes)) << c.before;
    }
    EXPECT_FALSE(FileDescriptor::IsValidMacFilenameChar(':'));
    EXPECT_TRUE(FileDescriptor::IsValidMacFilenameChar('/'));
    EXPECT_FALSE(FileDescriptor::IsValidWinFilenameChar('/'));
    EXPECT_TRUE(FileDescriptor::IsValidWinFilenameChar(':'));
    // The zero character is refused too, though no repair case above contains one.
    EXPECT_FALSE(FileDescriptor::IsValidXPlatformFilenameChar(0));
    EXPECT_TRUE(FileDescriptor::IsValidNativeOSFilenameChar('a'));
}

TEST(FileDescriptor, ExistenceAndAttributes) {
    ScratchFolder dir;
    const std::string file = dir.Write("f.txt", "x");
    FileDescriptor d(file.c_str());
    EXPECT_TRUE(d.Exists());
    EXPECT_TRUE(FileDescriptor(dir.path().c_str()).Exists());
    EXPECT_EQ(0u, d.GetAttributes());
    // Attribute 1 is read-only. On disk that means no write permission for owner, group or others,
    // which the mask 0222 checks; setting 0 gives write permission back.
    EXPECT_EQ(0, d.SetAttributes(1));
    EXPECT_EQ(1u, d.GetAttributes());
    struct stat st;
    stat(file.c_str(), &st);
    EXPECT_EQ(0u, st.st_mode & 0222u);
    EXPECT_EQ(0, d.SetAttributes(0));
    EXPECT_EQ(0u, d.GetAttributes());

    FileDescriptor missing((dir / "none").c_str());
    EXPECT_FALSE(missing.Exists());
    // A missing file answers 1, the same as a read-only one, while an empty descriptor answers 0.
    // Attributes therefore cannot tell whether a file exists; Exists can.
    EXPECT_EQ(1u, missing.GetAttributes());
    EXPECT_EQ(-43, missing.SetAttributes(1));
    EXPECT_EQ(0xFFFFFFFFu, missing.GetModDate());

    // The second entry is the modification time, the one read back below.
    struct timespec times[2] = {{1234567890, 0}, {1234567890, 0}};
    utimensat(AT_FDCWD, file.c_str(), times, 0);
    // Windows file times count ticks of 100 nanoseconds from 1601, and 11644473600 seconds lie
    // between that and 1970. The sum, 12879041490 seconds, times ten million is far beyond 32
    // bits, so GetModDate keeps the low half. Such values can be compared for equality but do not
    // tell which file is newer.
    const uint64_t ticks = (1234567890ULL + 11644473600ULL) * 10000000ULL;
    EXPECT_EQ(static_cast<UInt32>(ticks & 0xFFFFFFFFu), d.GetModDate());
    EXPECT_EQ(0u, d.GetType());
    EXPECT_EQ(0u, d.GetCreator());
}

TEST(FileDescriptor, CreateFolderMakesEveryMissingLevel) {
    ScratchFolder dir;
    dir.MakeFolder("x");
    FileDescriptor nested((dir / "x/y/z").c_str());
    AlertCapture alerts;
    EXPECT_TRUE(nested.CreateFolder());
    EXPECT_EQ(DWORD(FILE_ATTRIBUTE_DIRECTORY), GetFileAttributesA((dir / "x/y").c_str()));
    EXPECT_TRUE(nested.Exists());
    // False here means that nothing was made, not that the folder is missing. No alert comes with
    // it, as the empty list confirms.
    EXPECT_FALSE(nested.CreateFolder()); // exists already
    EXPECT_TRUE(alerts.alerts().empty());

    // A file in the way: each level that cannot be made (the file taken as
    // a folder too) is shown, and the walk goes on.
    dir.Write("file", "");
    // The path has three levels from the blocking file down: "file/", "file/a/" and "file/a/b/".
    // Each gives one alert, in that order from the top.
    FileDescriptor blocked((dir / "file/a/b").c_str());
    EXPECT_FALSE(blocked.CreateFolder());
    ASSERT_EQ(3u, alerts.alerts().size());
    EXPECT_EQ("Failed to Create Directory", alerts.alerts()[0].caption);
    EXPECT_EQ(dir / "file/", alerts.alerts()[0].text);
    EXPECT_EQ(dir / "file/a/", alerts.alerts()[1].text);
    EXPECT_EQ(dir / "file/a/b/", alerts.alerts()[2].text);
    EXPECT_EQ(uint32_t(kZktAlertIconWarning), alerts.alerts()[0].flags);

    // A relative path starts from the current directory.
    char before[4096];
    ASSERT_NE(nullptr, getcwd(before, sizeof before));
    // The current directory belongs to the whole process, so the old one is saved above and set
    // again before the result is looked up by its full path.
    ASSERT_TRUE(FileDescriptor(dir.path().c_str()).SetCurrentDirectoryA());
    EXPECT_TRUE(FileDescriptor("rel/one").CreateFolder());
    EXPECT_TRUE(FileDescriptor::SetCurrentDirectoryA(before));
    EXPECT_TRUE(FileDescriptor((dir / "rel/one").c_str()).Exists());
}

// A level that is a link to a folder that is not there (a synced folder
// offline) is named with its target once, however many walks meet it, and
// nothing is made below it or where it points.
TEST(FileDescriptor, CreateFolderNamesADanglingLinkOnce) {
    ScratchFolder dir;
    // The target is relative, so it counts from the folder holding the link and the alert names it
    // as "offline/presets" below the scratch folder.
    ASSERT_EQ(0, symlink("offline/presets", (dir / "tree").c_str()));
    AlertCapture alerts;
    EXPECT_FALSE(FileDescriptor((dir / "tree/ZKT Glow").c_str()).CreateFolder());
    // A different last folder and a trailing slash still meet the same link at "tree", so this
    // second walk fails without adding an alert.
    EXPECT_FALSE(FileDescriptor((dir / "tree/ZKT Twirl/").c_str()).CreateFolder());
    ASSERT_EQ(1u, alerts.alerts().size());
    EXPECT_EQ("Failed to Create Directory", alerts.alerts()[0].caption);
    EXPECT_EQ(dir / "tree is a link to " + dir / "offline/presets, which is missing",
              alerts.alerts()[0].text);
    EXPECT_EQ(uint32_t(kZktAlertIconWarning), alerts.alerts()[0].flags);
    EXPECT_FALSE(std::filesystem::exists(dir / "offline"));
    // A link to a file is no folder either, and says so.
    dir.Write("file", "x");
    ASSERT_EQ(0, symlink("file", (dir / "to-file").c_str()));
    // This is another link, so it gets an alert of its own and the count rises from 1 to 2.
    EXPECT_FALSE(FileDescriptor((dir / "to-file/ZKT Glow").c_str()).CreateFolder());
    ASSERT_EQ(2u, alerts.alerts().size());
    EXPECT_EQ(dir / "to-file is a link to " + dir / "file, which is a file, not a folder",
              alerts.alerts()[1].text);
}

TEST(FileDescriptor, TheLibraryFolderComesFromTheSettingsStore) {
    RegistryHome home;
    unsigned char out[256];
    // Without a setting the library is the user's data folder.
    FileDescriptor::GetLibraryPath(out);
    EXPECT_EQ(home.path(), P(out));
    EXPECT_FALSE(FileDescriptor::HasLibraryPathSetting());
    const std::string library = home.path() + "/Suite";
    SetClassesDefault("Vornak.ZKT\\DefaultLibraryPath", library.c_str());
    // The test does not create "Suite" itself, so the folder found two lines down was made by
    // asking for the library path.
    FileDescriptor::GetLibraryPath(out);
    EXPECT_EQ(library, P(out)); // as it stands, no separator added
    EXPECT_TRUE(FileDescriptor(library.c_str()).Exists());
    EXPECT_TRUE(FileDescriptor::HasLibraryPathSetting());
    SetClassesDefault("Vornak.ZKT\\DefaultLibraryPath", "/elsewhere");
    FileDescriptor::GetLibraryPath(out);
    EXPECT_EQ("/elsewhere", P(out)); // read on every call
    // A relative path (a store carried over holds "C:\Lib") would name a
    // folder below each working folder: told once, taken as unset, and
    // nothing is made.
    SetClassesDefault("Vornak.ZKT\\DefaultLibraryPath", "C:\\Lib");
    // The capture must stand before the first call that reads the relative value, since the alert
    // is shown once. HasLibraryPathSetting meets the same value afterwards and adds none.
    AlertCapture alerts;
    FileDescriptor::GetLibraryPath(out);
    EXPECT_EQ(home.path(), P(out));
    EXPECT_FALSE(FileDescriptor::HasLibraryPathSetting());
    ASSERT_EQ(1u, alerts.alerts().size());
    EXPECT_EQ("the registry's \"DefaultLibraryPath\" value \"C:\\Lib\" is a relative path, "
              "naming a folder below whatever folder a command is run in; it is taken as unset",
              alerts.alerts()[0].text);
    // On this platform "C:\Lib" is an ordinary relative name, so the check looks in the current
    // directory.
    EXPECT_FALSE(std::filesystem::exists("C:\\Lib"));
    // The buffer starts with a length of 3, so an untouched one would not pass for the empty
    // answer expected.
    unsigned char media[256] = {3, 'a', 'b', 'c'};
    FileDescriptor::GetMediaPath(media);
    EXPECT_EQ(0, media[0]);
}

TEST(FileDescriptor, TheSettingsFolderIsCachedOnceFound) {
    RegistryHome home;
    unsigned char out[256];
    // The answer goes through three stages: with no value it is empty and not remembered, then
    // "/first/" is found and kept, and the later change to "/second/" goes unseen. The library
    // path, by contrast, is read anew on each call. A test using this cache needs a key that no
    // earlier test has found a folder for.
    const std::string key = "Vornak.Test\\Settings";
    FileDescriptor::GetSettingsPath(&key, out);
    EXPECT_EQ(0, out[0]);
    SetClassesDefault(key.c_str(), "/first/");
    FileDescriptor::GetSettingsPath(&key, out); // an empty answer is asked again
    EXPECT_EQ("/first/", P(out));
    SetClassesDefault(key.c_str(), "/second/");
    FileDescriptor::GetSettingsPath(&key, out);
    EXPECT_EQ("/first/", P(out));
    // Another key has a cache of its own.
    const std::string other = "Vornak.Test\\Other";
    SetClassesDefault(other.c_str(), "/other/");
    FileDescriptor::GetSettingsPath(&other, out);
    EXPECT_EQ("/other/", P(out));
    // A value that is no text reads as no folder.
    HKEY handle = nullptr;
    const std::string number = "Vornak.Test\\Number";
    RegCreateKeyExA(HKEY_CLASSES_ROOT, number.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                    &handle, nullptr);
    // The key's default value exists but is a number, so finding a value is not enough; its type
    // must be text as well.
    const DWORD value = 7;
    RegSetValueExA(handle, nullptr, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
    RegCloseKey(handle);
    FileDescriptor::GetSettingsPath(&number, out);
    EXPECT_EQ(0, out[0]);
}

TEST(FileDescriptor, TheShellShowsTheFolder) {
    zkt_shell_clear_requests();
    // The handle stands for no real window. It is just a number to recognise when the recorded
    // request is read back.
    HWND owner = reinterpret_cast<HWND>(0x44);
    // The descriptor names a file, yet the request carries "/presets/Glow/" with the slash kept:
    // the last name is cut off and the folder is what gets shown.
    FileDescriptor("/presets/Glow/look.zkp").RevealInFinder(owner);
    ZktShellRequest request;
    ASSERT_EQ(1, zkt_shell_request(0, &request));
    EXPECT_STREQ("explore", request.verb);
    EXPECT_STREQ("/presets/Glow/", request.file);
    EXPECT_EQ(owner, request.owner);
    EXPECT_EQ(SW_SHOWNORMAL, request.show);
    zkt_shell_clear_requests();
}

TEST(FileDescriptor, TheFolderBrowserIsTitledFromTheStringList) {
    // With no answer queued, the first query below comes back false, as if cancelled, and must
    // leave "/old" alone. The title is still recorded, chosen by the number 2 passed in.
    zkt_ClearReplies(nullptr);
    SetResourceInstance(nullptr);
    FileDescriptor d("/old");
    EXPECT_FALSE(d.QueryChooseFolder(nullptr, 2));
    EXPECT_EQ("/old", FullPath(d));
    char title[64];
    zkt_last_folder_dialog_title(title, sizeof title);
    EXPECT_STREQ("Choose the preset folder", title);
    // One queued answer serves one dialog. The chosen folder replaces the whole path, with no
    // separator added at its end.
    zkt_PushReply(ZKT_REPLY_FOLDER_DIALOG, ZKT_FOLDER_DIALOG_OK, "/data/presets");
    EXPECT_TRUE(d.QueryChooseFolder(nullptr, 2));
    EXPECT_EQ("/data/presets", FullPath(d));
}

TEST(FileDescriptor, OpenQueriesOfOtherKindsShowNoDialog) {
    zkt_ClearReplies(nullptr);
    // The queued answer is bait: had either query opened a dialog, it would have been used up and
    // the path replaced. One answer still pending shows that neither did.
    zkt_PushReply(ZKT_REPLY_FILE_DIALOG, ZKT_FILE_DIALOG_OK, "/a/b.zkp");
    FileDescriptor d("/x.zkp");
    EXPECT_FALSE(d.QueryOpenName(nullptr, FileExtensions::AEPresets, kMediaFileType));
    EXPECT_FALSE(d.QueryOpenName(nullptr, FileExtensions::AEPresets, static_cast<DlgFileType>(3)));
    EXPECT_EQ(1u, zkt_PendingReplies(ZKT_REPLY_FILE_DIALOG));
    EXPECT_EQ("/x.zkp", FullPath(d));
    // The unused answer is removed so that a later test's dialog does not receive it.
    zkt_ClearReplies(nullptr);
}

} // namespace
