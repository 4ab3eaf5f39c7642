// A preset saved onto a name that exists, as a user meets it through
// zkt-host: the save dialog asks first and replaces the file only on a yes,
// one a yes could not replace is refused unasked, a name another save
// takes meanwhile is asked about, and so is a file moved onto a name a
// yes was for; a preset tree whose link dangles is named once.
#include "HostProcess.h"
#include "ScratchFolder.h"
#include "TextCount.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const std::string kDir = ZKT_DELIVERABLE_DIR;
const std::string kTree = "ZKT Presets 3.0 AE";

struct EventRun {
    int code = -1;
    std::string out;
    std::string err;
};

class PresetSave : public ::testing::Test {
protected:
    std::string Home() const { return scratch / "home"; }
    std::string Folder(const std::string& effect) const {
        return Home() + "/" + kTree + "/" + effect + "/";
    }
    // zkt-host [--plugins] WORDS... with the test's own settings folder.
    // With fileSystem, the writer's emulation of one ("ZKT_TEST_NO_LINKS=1").
    EventRun Host(std::vector<std::string> words, const std::vector<std::string>& fileSystem = {}) {
        words.insert(words.begin(), {"--plugins", kDir});
        std::vector<std::string> env = {"ZKT_HOME=" + Home()};
        for (const std::string& emulated : fileSystem)
            if (!emulated.empty())
                env.push_back(emulated);
        const HostProcessEnd end =
            RunHostProcess(ZKT_TEST_HOST, words, env, scratch / "out.txt", scratch / "err.txt");
        return {end.code, ScratchFolder::Read(scratch / "out.txt"), end.err};
    }
    // How a save held by the hook ends, once released: asked questions
    // times about file, then file is the save's bytes (saved, exit 0), or
    // it is kept as it is and the save says it is not made (exit 1). No
    // temporary stays beside it.
    void ExpectHeldSaveEnd(const HostProcessEnd& end, const std::string& file, size_t questions,
                           bool replaced, const std::string& saved, const std::string& kept) {
        const std::string out = ScratchFolder::Read(scratch / "held-out.txt");
        EXPECT_EQ(questions, Count(end.err, "Confirm Save As: " + file +
                                                " already exists. Do you want to replace it?\n"))
            << end.err;
        if (replaced) {
            EXPECT_EQ(0, end.code) << end.err;
            EXPECT_EQ(saved, ScratchFolder::Read(file));
        } else {
            EXPECT_EQ(1, end.code) << end.err;
            EXPECT_EQ(kept, ScratchFolder::Read(file));
            EXPECT_EQ(std::string::npos, out.find("renamed")) << out;
            EXPECT_EQ(1u, Count(end.err, "zkt-host: the save is not made: " + file +
                                             " already exists, and the question whether to "
                                             "replace it had no answer (--reply message-box=6 "
                                             "before the click answers yes)\n"))
                << end.err;
        }
        for (const auto& entry : fs::directory_iterator(fs::path(file).parent_path()))
            EXPECT_EQ(std::string::npos, entry.path().filename().string().find(".tmp."))
                << entry.path();
    }
    ScratchFolder scratch;
};

// Each save asks before it replaces a file: unanswered, answered no or
// anything but yes, the file stays as it was, nothing is reported as
// saved and event exits 1; yes replaces it. The grain presets' save and a
// name that climbs out of the tree onto the options file ask alike.
TEST_F(PresetSave, ASaveOverAFileAsksAndReplacesItOnlyOnAYes) {
    const std::string gamma = "ZKT Levels Gamma", grain = "ZKT Match Grain";
    const std::string header = "1@30,22", grainRow = "2@30,22";
    auto save = [&](const std::string& effect, const std::string& click, const std::string& name,
                    std::vector<std::string> more) {
        std::vector<std::string> words = {"event", effect, "--set"};
        words.push_back(effect == gamma ? "Gamma=2.2" : "Grain Size=150");
        words.insert(words.end(), {"--reply", "file-dialog=1:" + name});
        words.insert(words.end(), more.begin(), more.end());
        words.insert(words.end(), {"--click", click});
        return Host(words);
    };
    // What a save of these settings writes, and the files it will meet.
    ASSERT_EQ(0, save(gamma, header, "fresh.zkp", {}).code);
    ASSERT_EQ(0, save(grain, grainRow, "fresh.zgs", {}).code);
    const std::string fresh = ScratchFolder::Read(Folder(gamma) + "fresh.zkp");
    const std::string freshGrain = ScratchFolder::Read(Folder(grain) + "fresh.zgs");
    ASSERT_FALSE(fresh.empty());
    ASSERT_FALSE(freshGrain.empty());
    // Bytes of the user's own; as the options file's, they hold the options
    // zkt-host adds, so that nothing but a save would change them.
    const std::string mine = "3 1\n4 268435456\n5 3\n# my own lines\n";

    const std::string yes = "message-box=6";
    const struct {
        const char* what;
        std::string effect, click, name;
        std::vector<std::string> replies;
        std::string file; // the file the name comes to
        bool replaced;
        const char* why; // the end of the line that tells it was kept
    } cases[] = {
        {"unanswered",
         gamma,
         header,
         "shot.zkp",
         {},
         Folder(gamma) + "shot.zkp",
         false,
         "the question whether to replace it had no answer"},
        {"answered no",
         gamma,
         header,
         "shot.zkp",
         {"--reply", "message-box=7"},
         Folder(gamma) + "shot.zkp",
         false,
         "the answer to the question whether to replace it was not yes"},
        {"answered 0",
         gamma,
         header,
         "shot.zkp",
         {"--reply", "message-box=0"},
         Folder(gamma) + "shot.zkp",
         false,
         "the answer to the question whether to replace it was not yes"},
        {"the options file, by a name that climbs",
         gamma,
         header,
         "../../VornakFX ZKT.ini",
         {},
         Folder(gamma) + "../../VornakFX ZKT.ini",
         false,
         "the question whether to replace it had no answer"},
        {"a grain preset",
         grain,
         grainRow,
         "look.zgs",
         {},
         Folder(grain) + "look.zgs",
         false,
         "the question whether to replace it had no answer"},
        {"answered yes",
         gamma,
         header,
         "shot.zkp",
         {"--reply", yes},
         Folder(gamma) + "shot.zkp",
         true,
         ""},
        {"a grain preset answered yes",
         grain,
         grainRow,
         "look.zgs",
         {"--reply", yes},
         Folder(grain) + "look.zgs",
         true,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(c.file, std::ios::binary | std::ios::trunc) << mine;
        const EventRun run = save(c.effect, c.click, c.name, c.replies);
        EXPECT_EQ(1u, Count(run.err, "Confirm Save As: " + c.file +
                                         " already exists. Do you want to replace it?\n"))
            << run.err;
        if (c.replaced) {
            EXPECT_EQ(0, run.code) << run.err;
            EXPECT_EQ(c.effect == gamma ? fresh : freshGrain, ScratchFolder::Read(c.file));
            continue;
        }
        EXPECT_EQ(1, run.code) << run.out << run.err;
        EXPECT_EQ(mine, ScratchFolder::Read(c.file));
        EXPECT_EQ(std::string::npos, run.out.find("renamed")) << run.out;
        EXPECT_EQ(1u, Count(run.err, "zkt-host: the save is not made: " + c.file +
                                         " already exists, and " + c.why +
                                         " (--reply message-box=6 before the click answers "
                                         "yes)\n"))
            << run.err;
    }
    // The options file kept, the next command reads it as before.
    const EventRun list = Host({"list"});
    EXPECT_EQ(0, list.code);
    EXPECT_EQ("", list.err);
}

// A save onto a file that a yes could not replace is refused unasked, in
// the writer's words, as a folder is: a read-only file (its owner's write
// bit clear: root may write it, yet what the user made read-only stays
// so), the grain presets' alike; a file of two names, which a new file
// would part; a file in a folder that cannot be written, which is named. A
// yes given before changes nothing.
TEST_F(PresetSave, AFileAYesCouldNotReplaceIsRefusedUnasked) {
    const std::string unwritable = "Vornak Strata Ravarara Error: Unable to write preset file. ";
    const std::string gamma = "ZKT Levels Gamma";
    const std::string locked = scratch / "locked";
    const struct {
        const char* what;
        std::string effect, click, file, said;
    } cases[] = {
        {"a read-only preset", gamma, "1@30,22", Folder(gamma) + "shot.zkp",
         ": it is read-only: its mode is 0444\n"},
        {"a read-only grain preset", "ZKT Match Grain", "2@30,22",
         Folder("ZKT Match Grain") + "look.zgs", ": it is read-only: its mode is 0444\n"},
        {"a preset of two names", gamma, "1@30,22", Folder(gamma) + "linked.zkp",
         ": it has 2 names (hard links), which a new file in its place would part; keep it "
         "under one name (a symbolic link may give it another)\n"},
        {"a preset in a folder that cannot be written", gamma, "1@30,22", locked + "/x.zkp",
         ": its folder " + locked + " cannot be written: Permission denied\n"},
    };
    const std::string mine = "my own bytes\n";
    for (const auto& c : cases) {
        // The superuser writes into any folder.
        if (c.file.rfind(locked, 0) == 0 && geteuid() == 0)
            continue;
        for (const bool yes : {false, true}) {
            SCOPED_TRACE(c.what + std::string(yes ? " with a yes" : ""));
            const std::string other = scratch / "other-name.zkp";
            fs::create_directories(fs::path(c.file).parent_path());
            fs::permissions(fs::path(c.file).parent_path(), fs::perms::owner_all);
            fs::remove(c.file);
            fs::remove(other);
            std::ofstream(c.file, std::ios::binary) << mine;
            if (c.file == Folder(gamma) + "linked.zkp")
                fs::create_hard_link(c.file, other);
            else if (c.file.rfind(locked, 0) == 0)
                fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
            else
                fs::permissions(c.file, fs::perms::owner_read | fs::perms::group_read |
                                            fs::perms::others_read);
            std::vector<std::string> words = {"event", c.effect, "--reply",
                                              "file-dialog=1:" + c.file};
            if (yes)
                words.insert(words.end(), {"--reply", "message-box=6"});
            words.insert(words.end(), {"--click", c.click});
            const EventRun run = Host(words);
            EXPECT_EQ(1, run.code) << run.out << run.err;
            EXPECT_EQ(std::string::npos, run.err.find("Confirm Save As")) << run.err;
            EXPECT_EQ(1u, Count(run.err, unwritable + c.file + c.said)) << run.err;
            EXPECT_EQ(std::string::npos, run.out.find("renamed")) << run.out;
            EXPECT_EQ(mine, ScratchFolder::Read(c.file));
            if (fs::exists(other)) {
                EXPECT_EQ(2u, fs::hard_link_count(c.file));
            }
        }
    }
    std::error_code none;
    fs::permissions(locked, fs::perms::owner_all, none);
}

// A yes over a preset on a mount whose kernel keeps a file's count of
// links a moment (bindfs, after the link and unlink of the save that made
// it; emulated, the first look counting one more): the file system is
// asked again and the preset replaced. A file of two names is refused
// there as anywhere.
TEST_F(PresetSave, AYesOverAPresetJustMadeIsNotRefusedForALinkCountKeptAMoment) {
    const std::string gamma = "ZKT Levels Gamma";
    const std::string stale = "ZKT_TEST_STALE_LINKS=1";
    auto save = [&](const std::string& value) {
        return std::vector<std::string>{"event",          gamma,           "--set",
                                        "Gamma=" + value, "--reply",       "file-dialog=1:made.zkp",
                                        "--reply",        "message-box=6", "--click",
                                        "1@30,22"};
    };
    const std::string file = Folder(gamma) + "made.zkp";
    ASSERT_EQ(0, Host(save("2.2")).code);
    const std::string first = ScratchFolder::Read(file);
    const EventRun over = Host(save("0.5"), {stale});
    EXPECT_EQ(0, over.code) << over.err;
    EXPECT_NE(first, ScratchFolder::Read(file));

    const std::string other = scratch / "other-name.zkp";
    fs::create_hard_link(file, other);
    const std::string kept = ScratchFolder::Read(file);
    const EventRun parted = Host(save("2.2"), {stale});
    EXPECT_EQ(1, parted.code) << parted.err;
    EXPECT_EQ(1u, Count(parted.err,
                        "Unable to write preset file. " + file + ": it has 2 names (hard links)"))
        << parted.err;
    EXPECT_EQ(kept, ScratchFolder::Read(file));
}

// A preset of another user's (root's, 0644) saved over by this user, whom
// its mode does not let write it: refused unasked, naming whose it is, and
// kept. Acted as nobody, by root only.
TEST_F(PresetSave, AnotherUsersPresetIsRefusedNamingItsOwner) {
    const std::string setpriv = "/usr/bin/setpriv";
    if (geteuid() != 0 || access(setpriv.c_str(), X_OK) != 0)
        GTEST_SKIP() << "acting as another user takes root and " << setpriv;
    const std::string gamma = "ZKT Levels Gamma";
    const std::string file = Folder(gamma) + "n.zkp";
    fs::create_directories(Folder(gamma));
    for (fs::path up = fs::absolute(Home()).parent_path(); up != up.root_path();
         up = up.parent_path()) {
        struct stat st;
        if (stat(up.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH))
            GTEST_SKIP() << "nobody cannot reach " << up;
    }
    constexpr uid_t kNobody = 65534;
    ASSERT_EQ(0, chown(Home().c_str(), kNobody, kNobody));
    for (const auto& entry : fs::recursive_directory_iterator(Home()))
        ASSERT_EQ(0, chown(entry.path().c_str(), kNobody, kNobody));
    std::ofstream(file) << "OLD\n";
    ASSERT_EQ(0, chmod(file.c_str(), 0644));
    const HostProcessEnd end =
        RunHostProcess(setpriv,
                       {"--reuid=65534", "--regid=65534", "--clear-groups", ZKT_TEST_HOST,
                        "--plugins", kDir, "event", gamma, "--reply", "file-dialog=1:n.zkp",
                        "--reply", "message-box=6", "--click", "1@30,22"},
                       {"ZKT_HOME=" + Home()}, scratch / "out.txt", scratch / "err.txt");
    EXPECT_EQ(1, end.code) << end.err;
    EXPECT_EQ(1u,
              Count(end.err, "Vornak Strata Ravarara Error: Unable to write preset file. " + file +
                                 ": it belongs to root, and this user may not write it\n"))
        << end.err;
    EXPECT_EQ(std::string::npos, end.err.find("Confirm Save As")) << end.err;
    EXPECT_EQ("OLD\n", ScratchFolder::Read(file));
}

// Two saves of one new name at one moment (two artists on a shared folder):
// the first held once its file is written, the second saves the name
// meanwhile. The first then finds the name taken and asks, as a save onto
// a file that is there does: unanswered, the second's preset stays and the
// first says it is not made; on a yes the first's replaces it. Where the
// file system has neither hard links nor the exclusive rename (a cloud
// drive's mount), alike; and a first held with the name made where its
// preset is written, still empty, has the second find the name taken and
// ask, unanswered not made, the first's preset made. No temporary stays.
TEST_F(PresetSave, TwoSavesOfOneNewNameMakeItOnceAndTheLaterAsks) {
    const std::string gamma = "ZKT Levels Gamma";
    auto words = [&](const std::string& value, const std::string& name,
                     std::vector<std::string> replies) {
        std::vector<std::string> w = {"event",          gamma,     "--set",
                                      "Gamma=" + value, "--reply", "file-dialog=1:" + name};
        w.insert(w.end(), replies.begin(), replies.end());
        w.insert(w.end(), {"--click", "1@30,22"});
        return w;
    };
    // What each of the two saves writes.
    ASSERT_EQ(0, Host(words("2.2", "first.zkp", {})).code);
    ASSERT_EQ(0, Host(words("0.5", "second.zkp", {})).code);
    const std::string first = ScratchFolder::Read(Folder(gamma) + "first.zkp");
    const std::string second = ScratchFolder::Read(Folder(gamma) + "second.zkp");
    ASSERT_NE(first, second);

    const std::string noLinks = "ZKT_TEST_NO_LINKS=1";
    const struct {
        const char* what;
        std::string name;
        std::vector<std::string> replies;
        bool replaced;
        std::string fileSystem; // its emulation
        bool reserved;          // the first held once it made the name
    } cases[] = {
        {"unanswered", "race1.zkp", {}, false, "", false},
        {"answered yes", "race2.zkp", {"--reply", "message-box=6"}, true, "", false},
        {"unanswered, no links", "race3.zkp", {}, false, noLinks, false},
        {"answered yes, no links", "race4.zkp", {"--reply", "message-box=6"}, true, noLinks, false},
        {"the name made, not yet written", "race5.zkp", {}, false, noLinks, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = Folder(gamma) + c.name;
        HeldWrite held(c.name, scratch / "hold",
                       c.reserved ? "ZKT_TEST_HOLD_RESERVED" : "ZKT_TEST_HOLD_WRITE");
        std::vector<std::string> env = {"ZKT_HOME=" + Home(), held.Env()};
        if (!c.fileSystem.empty())
            env.push_back(c.fileSystem);
        const pid_t earlier = StartHostProcess(
            ZKT_TEST_HOST,
            [&] {
                std::vector<std::string> w = words("2.2", c.name, c.replies);
                w.insert(w.begin(), {"--plugins", kDir});
                return w;
            }(),
            env, scratch / "held-out.txt", scratch / "held-err.txt");
        ASSERT_TRUE(held.WaitHeld(earlier)) << ScratchFolder::Read(scratch / "held-err.txt");
        ASSERT_EQ(c.reserved, fs::exists(file));
        const EventRun later = Host(words("0.5", c.name, {}), {c.fileSystem});
        held.Release();
        if (c.reserved) {
            EXPECT_EQ(1, later.code) << later.err;
            EXPECT_EQ(1u, Count(later.err, "Confirm Save As: " + file + " already exists"))
                << later.err;
            EXPECT_EQ(std::string::npos, later.out.find("renamed")) << later.out;
            ExpectHeldSaveEnd(FinishHostProcess(earlier, scratch / "held-err.txt"), file, 0, true,
                              first, first);
            continue;
        }
        EXPECT_EQ(0, later.code) << later.err;
        EXPECT_NE(std::string::npos, later.out.find("renamed 1 \"" + c.name + "\"")) << later.out;
        ExpectHeldSaveEnd(FinishHostProcess(earlier, scratch / "held-err.txt"), file, 1, c.replaced,
                          first, second);
    }
}

// A yes replaces only the file it was for: a save onto a preset, yes'd and
// held with its temporary written, meets another file moved onto the name
// meanwhile (a sync tool, another program's save), or the file changed in
// place, which keeps its inode number as a cloud drive's mount gives a file
// moved onto a name. That file is asked about in turn: with no second
// answer it stays whole and the save is not made; a second yes replaces
// it. No temporary stays, nor a file set aside.
TEST_F(PresetSave, AYesReplacesOnlyTheFileItWasFor) {
    const std::string gamma = "ZKT Levels Gamma";
    auto words = [&](const std::string& name, int yeses) {
        std::vector<std::string> w = {"--plugins", kDir,        "event",   gamma,
                                      "--set",     "Gamma=2.2", "--reply", "file-dialog=1:" + name};
        for (int i = 0; i < yeses; ++i)
            w.insert(w.end(), {"--reply", "message-box=6"});
        w.insert(w.end(), {"--click", "1@30,22"});
        return w;
    };
    // What the save writes.
    const HostProcessEnd made =
        RunHostProcess(ZKT_TEST_HOST, words("made.zkp", 0), {"ZKT_HOME=" + Home()},
                       scratch / "out.txt", scratch / "err.txt");
    ASSERT_EQ(0, made.code) << made.err;
    const std::string saved = ScratchFolder::Read(Folder(gamma) + "made.zkp");
    const std::string old = "OLD look\n", moved = "NEWER look, moved in\n";

    // Each also where the file system cannot exchange two names (NFS), and
    // where it has neither that nor hard links (a cloud drive's mount).
    const struct {
        const char* what;
        std::string name;
        bool movedIn;
        int yeses;
        bool inPlace = false;
    } cases[] = {
        {"nothing moved in", "same.zkp", false, 1},
        {"one yes", "one.zkp", true, 1},
        {"a yes to each", "each.zkp", true, 2},
        {"changed in place", "edited.zkp", true, 1, true},
    };
    const struct {
        const char* what;
        std::string emulated;
    } fileSystems[] = {{"", ""},
                       {", no exchange", "ZKT_TEST_NO_EXCHANGE=1"},
                       {", no links", "ZKT_TEST_NO_LINKS=1"}};
    for (const auto& system : fileSystems)
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what + std::string(system.what));
            const std::string name = std::to_string(&system - fileSystems) + "-" + c.name;
            const std::string file = Folder(gamma) + name;
            std::ofstream(file) << old;
            HeldWrite held(name, scratch / "hold");
            std::vector<std::string> env = {"ZKT_HOME=" + Home(), held.Env()};
            if (!system.emulated.empty())
                env.push_back(system.emulated);
            const pid_t child =
                StartHostProcess(ZKT_TEST_HOST, words(name, c.yeses), env, scratch / "held-out.txt",
                                 scratch / "held-err.txt");
            ASSERT_TRUE(held.WaitHeld(child)) << ScratchFolder::Read(scratch / "held-err.txt");
            if (c.inPlace) {
                std::ofstream(file, std::ios::binary | std::ios::trunc) << moved;
            } else if (c.movedIn) {
                std::ofstream(scratch / "incoming") << moved;
                fs::rename(scratch / "incoming", file);
            }
            held.Release();
            const size_t questions = c.movedIn ? 2 : 1;
            ExpectHeldSaveEnd(FinishHostProcess(child, scratch / "held-err.txt"), file, questions,
                              c.yeses == int(questions), saved, moved);
        }
}

// A mount that answers a rename over a name done and then loses it (rclone
// at its default cache mode; emulated, an empty file left at the name),
// without the exchange and the hard links, or without the exchange only: a
// new save, which makes its name by no rename over it, is made and reads
// back; a yes'd save over it is not told made but fails, saying what the
// name reads and where the bytes saved are kept, which hold them.
TEST_F(PresetSave, ASaveIsToldMadeOnlyWhereItsNameReadsItBack) {
    const std::string gamma = "ZKT Levels Gamma";
    auto words = [&](const std::string& value, const std::string& name) {
        return std::vector<std::string>{"event",          gamma,           "--set",
                                        "Gamma=" + value, "--reply",       "file-dialog=1:" + name,
                                        "--reply",        "message-box=6", "--click",
                                        "1@30,22"};
    };
    ASSERT_EQ(0, Host(words("2.2", "first.zkp")).code);
    ASSERT_EQ(0, Host(words("0.5", "second.zkp")).code);
    const std::string first = ScratchFolder::Read(Folder(gamma) + "first.zkp");
    const std::string second = ScratchFolder::Read(Folder(gamma) + "second.zkp");
    ASSERT_NE(first, second);
    const std::string lost = "ZKT_TEST_LOST_RENAMES=1";
    for (const std::string& system :
         std::vector<std::string>{"ZKT_TEST_NO_LINKS=1", "ZKT_TEST_NO_EXCHANGE=1"}) {
        SCOPED_TRACE(system);
        const std::string name = system.substr(9, 8) + ".zkp";
        const std::string file = Folder(gamma) + name;
        const EventRun made = Host(words("2.2", name), {system, lost});
        EXPECT_EQ(0, made.code) << made.err;
        EXPECT_NE(std::string::npos, made.out.find("renamed 1 \"" + name + "\"")) << made.out;
        EXPECT_EQ(first, ScratchFolder::Read(file));

        const EventRun over = Host(words("0.5", name), {system, lost});
        EXPECT_EQ(1, over.code) << over.err;
        EXPECT_EQ(std::string::npos, over.out.find("renamed")) << over.out;
        const std::string told = "Unable to write preset file. " + file +
                                 ": its file system answered the save done, yet it reads back "
                                 "empty: the file the yes was for is replaced, and what was "
                                 "saved is kept as ";
        EXPECT_EQ(1u, Count(over.err, told + file + ".saved.")) << over.err;
        std::vector<std::string> kept;
        for (const auto& entry : fs::directory_iterator(Folder(gamma))) {
            const std::string entryName = entry.path().filename().string();
            EXPECT_EQ(std::string::npos, entryName.find(".tmp.")) << entryName;
            if (entryName.rfind(name + ".saved.", 0) == 0)
                kept.push_back(entry.path().string());
        }
        ASSERT_EQ(1u, kept.size());
        EXPECT_EQ(second, ScratchFolder::Read(kept[0]));
        EXPECT_NE(std::string::npos, over.err.find(told + kept[0] + "\n")) << over.err;
    }
}

// A preset tree that is a link to a folder that is not there (a synced
// folder offline): the menu and a save name the link and its target once;
// the save fails and nothing is made where the link points.
TEST_F(PresetSave, APresetTreeWhoseLinkDanglesIsNamedOnce) {
    fs::create_directories(Home());
    const std::string offline = scratch / "offline/presets";
    fs::create_directory_symlink(offline, Home() + "/" + kTree);
    const std::string told = "Failed to Create Directory: " + Home() + "/" + kTree +
                             " is a link to " + offline + ", which is missing\n";

    const EventRun menu =
        Host({"event", "ZKT Levels Gamma", "--reply", "popup-menu=1", "--click", "1@60,22"});
    EXPECT_EQ(0, menu.code) << menu.err;
    EXPECT_EQ(told, menu.err);

    const EventRun save =
        Host({"event", "ZKT Levels Gamma", "--reply", "file-dialog=1:x.zkp", "--click", "1@30,22"});
    EXPECT_EQ(1, save.code) << save.err;
    EXPECT_EQ(1u, Count(save.err, told)) << save.err;
    EXPECT_EQ(1u, Count(save.err, "Failed to Create Directory")) << save.err;
    EXPECT_EQ(std::string::npos, save.out.find("renamed")) << save.out;
    EXPECT_FALSE(fs::exists(scratch / "offline"));
}

} // namespace
