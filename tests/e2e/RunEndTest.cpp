// How a zkt-host render run ends and what its log says: a failed frame
// names what is left, a pinned clip keeps time 0 where the user put it, a
// file the clip holds but the folder lacks is named by whatever time it was
// reached, and a log that is no terminal holds whole lines.
#include "FrameFiles.h"
#include "HostCommandRun.h"
#include "HostInputFrame.h"
#include "PngImage.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using zkthost::PngFrame;

HostRun Host(std::vector<std::string> args) {
    return HostIn(ZKT_DELIVERABLE_DIR, std::move(args));
}

// A small frame that differs from its neighbours.
void WriteFrame(const std::string& path, int frame, int w = 8, int h = 6) {
    std::vector<PF_Pixel> p(size_t(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int v = (x * 37 + y * 23 + frame * 41) % 256;
            p[size_t(y * w + x)] = PF_Pixel{255, uint8_t(v), uint8_t(255 - v), uint8_t(y * 40)};
        }
    std::string error;
    ASSERT_TRUE(hostinput::WritePixels(path, w, h, p, error)) << error;
}

std::string LastLine(const std::string& text) {
    const std::vector<std::string> lines = Lines(text);
    return lines.empty() ? std::string() : lines.back();
}

// A failed frame anywhere in a range ends the run with the frames written
// and the option that finishes it; the files before it are whole and none
// is written from it on.
TEST(RunEnd, AFailedFrameSaysWhatIsWrittenAndWhatIsLeft) {
    const ScratchFolder scratch;
    for (int f = 1; f <= 6; ++f) {
        WriteFrame(Numbered(scratch.path(), "s", f), f);
        if (f != 4)
            WriteFrame(Numbered(scratch.path(), "b", f), 10 + f);
    }
    struct Case {
        const char* frames;
        const char* layer; // the Background sequence, or none
        const char* input;
        const char* last;
        int firstWritten, lastWritten; // 0, 0: none
    };
    const Case cases[] = {
        {"4-6", "b####.png", "s####.png",
         "zkt-host: stopped at frame 4 (exit 1); no frame written; to finish: --frames 4-6", 0, 0},
        {"2-6", "b####.png", "s####.png",
         "zkt-host: stopped at frame 4 (exit 1); frames 2-3 written, each complete; to finish: "
         "--frames 4-6",
         2, 3},
        {"3-4", "b####.png", "s####.png",
         "zkt-host: stopped at frame 4 (exit 1); frame 3 written, complete; to finish: --frames 4",
         3, 3},
        // The plate's own file missing.
        {"1-5", nullptr, "b####.png",
         "zkt-host: stopped at frame 4 (exit 1); frames 1-3 written, each complete; to finish: "
         "--frames 4-5",
         1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        const std::string out = scratch / (std::string("o") + c.frames + "-####.png");
        std::vector<std::string> args = {
            "render", "ZKT Linear Wipe", "-i",     scratch / c.input, "-o",
            out,      "--frames",        c.frames, "--set",           "Percent Done=50"};
        if (c.layer)
            args.insert(args.end(), {"--layer", "Background=" + scratch / c.layer});
        const HostRun run = Host(args);
        EXPECT_EQ(1, run.code) << run.err;
        EXPECT_EQ(c.last, LastLine(run.err)) << run.err;
        EXPECT_TRUE(run.err.find("frame 4: ") != std::string::npos) << run.err;
        for (int f = 1; f <= 6; ++f) {
            char name[32];
            std::snprintf(name, sizeof name, "%04d", f);
            std::string path = out;
            path.replace(path.find("####"), 4, name);
            const bool written = c.firstWritten && f >= c.firstWritten && f <= c.lastWritten;
            EXPECT_EQ(written, fs::exists(path)) << path;
        }
    }
    // A frame alone that fails needs no such line.
    const HostRun alone = Host({"render", "ZKT Linear Wipe", "-i", scratch / "b####.png", "-o",
                                scratch / "alone####.png", "--frames", "4"});
    EXPECT_EQ(1, alone.code);
    EXPECT_EQ(std::string::npos, alone.err.find("to finish")) << alone.err;
}

// --clip pins the clip's first frame at time 0 whatever files there are: a
// missing first file is named where a frame reads it, over the whole
// sequence the frames are those of a run without it, and a frame outside
// it (a slip in the range or the clip) is refused before any renders.
TEST(RunEnd, APinnedClipNamesAMissingFirstFileAndOverTheWholeShotChangesNothing) {
    const ScratchFolder scratch;
    for (int f = 1001; f <= 1008; ++f) {
        WriteFrame(Numbered(scratch.path(), "full", f), f);
        if (f != 1001)
            WriteFrame(Numbered(scratch.path(), "nofirst", f), f);
    }
    const HostRun missing =
        Host({"render", "ZKT Temporal Blur", "-i", scratch / "nofirst####.png", "-o",
              scratch / "n####.png", "--frames", "1002", "--clip", "1001-1008"});
    EXPECT_EQ(1, missing.code) << missing.err;
    EXPECT_NE(std::string::npos, missing.err.find("frame 1002: ZKT Temporal Blur reads frame "
                                                  "1001: no file " +
                                                  Numbered(scratch.path(), "nofirst", 1001)))
        << missing.err;
    EXPECT_NE(std::string::npos, missing.err.find("by --clip 1001-1008")) << missing.err;
    EXPECT_FALSE(fs::exists(Numbered(scratch.path(), "n", 1002)));

    for (const char* effect : {"ZKT Temporal Blur", "ZKT Particle System", "ZKT Trails"})
        for (const char* bpc : {"8", "16"}) {
            SCOPED_TRACE(std::string(effect) + " at " + bpc);
            for (const char* clip : {"", "1001-1008"}) {
                std::vector<std::string> args = {
                    "render",   effect,
                    "-i",       scratch / "full####.png",
                    "-o",       scratch / (std::string(*clip ? "pinned" : "plain") + "####.png"),
                    "--frames", "1003-1005",
                    "--bpc",    bpc};
                if (*clip)
                    args.insert(args.end(), {"--clip", clip});
                const HostRun run = Host(args);
                ASSERT_EQ(0, run.code) << run.err;
            }
            for (int f = 1003; f <= 1005; ++f)
                EXPECT_EQ(Bytes(Numbered(scratch.path(), "plain", f)),
                          Bytes(Numbered(scratch.path(), "pinned", f)))
                    << f;
        }

    const struct {
        const char* clip;
        std::vector<std::string> frames;
        const char* said; // empty: it renders
    } slips[] = {
        {"1-8",
         {"--frames", "1001-1003"},
         "--frames 1001-1003 goes outside --clip 1-8 (the clip has no frame 1001)"},
        {"1001-1007",
         {"--frames", "1008"},
         "--frames 1008 goes outside --clip 1001-1007 (the clip has no frame 1008)"},
        {"1002-1008",
         {"--frames", "1001-1003"},
         "--frames 1001-1003 goes outside --clip 1002-1008 (the clip has no frame 1001)"},
        {"1001-1006",
         {"--frames", "1005-1008"},
         "--frames 1005-1008 goes outside --clip 1001-1006 (the clip has no frame 1007)"},
        // Eight frames of 100 units: times 0 to 799.
        {"1001-1008",
         {"--time", "800"},
         "--time 800 falls in frame 1009, outside --clip 1001-1008 (its times run 0 to 799)"},
        {"1001-1008",
         {"--time", "-1"},
         "--time -1 falls in frame 1000, outside --clip 1001-1008 (its times run 0 to 799)"},
        {"1001-1008", {"--time", "799"}, ""},
        {"1001-1008", {"--frames", "1008"}, ""},
    };
    for (const auto& slip : slips) {
        SCOPED_TRACE(std::string(slip.clip) + " " + slip.frames[1]);
        std::vector<std::string> args = {
            "render", "ZKT Temporal Blur",      "-i",     scratch / "full####.png",
            "-o",     scratch / "slip####.png", "--clip", slip.clip};
        args.insert(args.end(), slip.frames.begin(), slip.frames.end());
        const HostRun run = Host(args);
        if (*slip.said) {
            EXPECT_EQ(2, run.code) << run.err;
            EXPECT_EQ("zkt-host: " + std::string(slip.said) + "\n", run.err);
        } else {
            EXPECT_EQ(0, run.code) << run.err;
        }
        // A slip writes nothing; each of the others renders frame 1008.
        for (int f = 1000; f <= 1009; ++f) {
            EXPECT_EQ(!*slip.said && f == 1008, fs::exists(Numbered(scratch.path(), "slip", f)))
                << f;
            fs::remove(Numbered(scratch.path(), "slip", f));
        }
    }

    const HostRun both = Host({"render", "ZKT Temporal Blur", "-i", scratch / "full####.png", "-o",
                               scratch / "b####.png", "--clip", "1001-1008", "--duration", "8"});
    EXPECT_EQ(2, both.code);
    EXPECT_NE(std::string::npos, both.err.find("--clip and --duration exclude each other"))
        << both.err;
}

// A file the clip holds and the folder lacks is named on every path that
// reaches it: a field's time, the layers' own time step, --time, --frames.
TEST(RunEnd, AMissingFileIsNamedByWhateverTimeReachedIt) {
    const ScratchFolder scratch;
    for (int f = 0; f < 6; ++f)
        WriteFrame(Numbered(scratch.path(), "s-", f), f);
    const std::string missing = Numbered(scratch.path(), "s-", 6);
    struct Case {
        const char* effect;
        std::vector<std::string> options;
    };
    const std::vector<Case> cases = {
        {"ZKT Brightness-Contrast", {"--fields", "upper", "--time", "250"}},
        {"ZKT Glow", {"--fields", "upper", "--time", "250"}},
        {"ZKT Temporal Blur", {"--time", "250"}},
        {"ZKT Time Displacement", {"--time", "250"}},
        {"ZKT Brightness-Contrast", {"--fields", "upper", "--frames", "2-3"}},
    };
    for (const Case& c : cases)
        for (const char* bpc : {"8", "16"}) {
            SCOPED_TRACE(std::string(c.effect) + " " + c.options[1] + " " + bpc);
            std::vector<std::string> args = {"render",
                                             c.effect,
                                             "-i",
                                             scratch / "s-####.png",
                                             "-o",
                                             scratch / "o####.png",
                                             "--local-time-step",
                                             "50",
                                             "--bpc",
                                             bpc};
            args.insert(args.end(), c.options.begin(), c.options.end());
            const HostRun run = Host(args);
            EXPECT_EQ(1, run.code) << run.err;
            EXPECT_NE(std::string::npos, run.err.find(missing + "; the sequence runs 0-5"))
                << run.err;
            EXPECT_EQ(std::string::npos, run.err.find("unspecified")) << run.err;
        }
}

// --duration that outruns the files names itself where a frame reads past
// them.
TEST(RunEnd, ADurationPastTheFilesIsNamedWithTheFileItMisses) {
    const ScratchFolder scratch;
    for (int f = 1001; f <= 1004; ++f)
        WriteFrame(Numbered(scratch.path(), "s", f), f);
    const HostRun run = Host({"render", "ZKT Motion Blur", "-i", scratch / "s####.png", "-o",
                              scratch / "o####.png", "--frames", "1004", "--duration", "8"});
    EXPECT_EQ(1, run.code) << run.err;
    EXPECT_NE(std::string::npos,
              run.err.find("frame 1004: ZKT Motion Blur reads frame 1005: no file " +
                           Numbered(scratch.path(), "s", 1005) +
                           "; the sequence runs 1001-1004 (the clip runs to 1008 by --duration 8)"))
        << run.err;
}

// Not on a terminal, each frame is a whole line naming the frame, and a
// warning names its frame and comes after the frame before is told.
TEST(RunEnd, ALogHoldsWholeLinesAndEveryWarningNamesItsFrame) {
    const ScratchFolder scratch;
    for (int f = 1001; f <= 1003; ++f)
        WriteFrame(Numbered(scratch.path(), "s", f), f);
    for (const char* wrapper : {"", "fcp", "avx"}) {
        SCOPED_TRACE(wrapper);
        std::vector<std::string> args = {"render",   "ZKT Glow",
                                         "-i",       scratch / "s####.png",
                                         "-o",       scratch / "g####.png",
                                         "--frames", "1001-1003",
                                         "--bpc",    "16"};
        if (*wrapper)
            args.insert(args.begin(), {"--wrapper", wrapper});
        const HostRun run = Host(args);
        ASSERT_EQ(0, run.code) << run.err;
        EXPECT_EQ(std::string::npos, run.err.find('\r')) << run.err;
        const std::vector<std::string> expected = {
            "zkt-host: frame 1001: warning: VKF Warning", "zkt-host: frame 1001 rendered (1 of 3)",
            "zkt-host: frame 1002: warning: VKF Warning", "zkt-host: frame 1002 rendered (2 of 3)",
            "zkt-host: frame 1003: warning: VKF Warning", "zkt-host: frame 1003 rendered (3 of 3)",
        };
        const std::vector<std::string> lines = Lines(run.err);
        ASSERT_EQ(expected.size(), lines.size()) << run.err;
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(0u, lines[i].rfind(expected[i], 0)) << lines[i];
    }
}

// --time takes any 32-bit time; with fields the second field must fit too.
TEST(RunEnd, AnyThirtyTwoBitTimeRenders) {
    const ScratchFolder scratch;
    WriteFrame(scratch / "in.png", 0);
    for (const char* time : {"-2147483648", "2147483647", "-2147483601"}) {
        const HostRun run = Host({"render", "ZKT Brightness-Contrast", "-i", scratch / "in.png",
                                  "-o", scratch / "o####.png", "--time", time});
        EXPECT_EQ(0, run.code) << time << ": " << run.err;
    }
    const HostRun fields =
        Host({"render", "ZKT Brightness-Contrast", "-i", scratch / "in.png", "-o",
              scratch / "f####.png", "--time", "2147483647", "--fields", "upper"});
    EXPECT_EQ(2, fields.code);
    EXPECT_NE(std::string::npos, fields.err.find("host times go from -2147483648 to 2147483647"))
        << fields.err;
}

// Under Final Cut's wrapper a layer parameter has no default: one that
// shows the effect's own layer elsewhere is named in a warning, unless
// --layer gives it.
TEST(RunEnd, FinalCutNamesTheLayersItLeavesEmpty) {
    const ScratchFolder scratch;
    WriteFrame(scratch / "in.png", 0);
    const HostRun empty = Host({"--wrapper", "fcp", "render", "ZKT Trails Basic", "-i",
                                scratch / "in.png", "-o", scratch / "e.png"});
    EXPECT_EQ(0, empty.code) << empty.err;
    EXPECT_NE(std::string::npos, empty.err.find("warning: under --wrapper fcp")) << empty.err;
    EXPECT_NE(std::string::npos, empty.err.find("--layer NAME=IN")) << empty.err;
    const HostRun plain =
        Host({"render", "ZKT Trails Basic", "-i", scratch / "in.png", "-o", scratch / "p.png"});
    EXPECT_EQ(std::string::npos, plain.err.find("warning")) << plain.err;
}

} // namespace
