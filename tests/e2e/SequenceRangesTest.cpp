// Sequences through zkt-host render as a render farm splits them: a frame
// renders the same in any range and in a shot numbered from 1001 as in one
// numbered from 0; the depth follows the input unless told.
#include "FrameFiles.h"
#include "HostCommandRun.h"
#include "PngImage.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using zkthost::PngFrame;

HostRun Host(std::vector<std::string> args) {
    return HostIn(ZKT_DELIVERABLE_DIR, std::move(args));
}

// A small frame that moves over time, so that each frame differs from its
// neighbours; at 16 bits its samples use the low byte too.
void WriteFrame(const std::string& path, int frame, bool deep, int w = 8, int h = 6) {
    std::vector<PF_Pixel> p8(w * h);
    std::vector<PF_Pixel16> p16(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int on = (x + frame) % w < 3;
            const int v = (x * 37 + y * 23 + frame * 41) % 256;
            p8[size_t(y * w + x)] =
                PF_Pixel{255, uint8_t(on ? 240 : v), uint8_t(255 - v), uint8_t(y * 40)};
            p16[size_t(y * w + x)] = PF_Pixel16{0x8000, uint16_t(on ? 0x7800 : v * 123),
                                                uint16_t(0x8000 - v * 100), uint16_t(y * 5000)};
        }
    PF_LayerDef world = {};
    world.width = w;
    world.height = h;
    world.rowbytes = w * (deep ? 8 : 4);
    world.world_flags = deep ? PF_WorldFlag_DEEP : 0;
    world.data = deep ? static_cast<void*>(p16.data()) : static_cast<void*>(p8.data());
    std::string error;
    ASSERT_TRUE(PngFrame::Write(path, world, error)) << error;
}

// The line of text that holds part; empty when none does.
std::string LineWith(const std::string& text, const std::string& part) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.find(part) != std::string::npos)
            return line;
    return {};
}

// The time effects (the plug-in folder's "ZKT3 Time" category), and the
// effects elsewhere that read other frames or run a simulation from the
// clip's start.
std::vector<std::string> TemporalEffects() {
    std::vector<std::string> effects;
    const HostRun list = Host({"list"});
    EXPECT_EQ(0, list.code) << list.err;
    std::istringstream lines(list.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("ZKT3 Time") == std::string::npos)
            continue;
        const size_t tab = line.find('\t');
        effects.push_back(line.substr(0, tab));
    }
    EXPECT_GE(effects.size(), 11u) << list.out;
    for (const char* other : {"ZKT DeNoise", "ZKT Particle System", "ZKT Sparks", "ZKT Comet"})
        effects.push_back(other);
    return effects;
}

TEST(SequenceRanges, EveryTimeEffectRendersAFrameAsInAnyRangeAndFromAnyFirstNumber) {
    const ScratchFolder scratch;
    constexpr int kFrames = 6;
    for (int f = 0; f < kFrames; ++f) {
        WriteFrame(Numbered(scratch.path(), "a", f), f, false);
        WriteFrame(Numbered(scratch.path(), "b", 1001 + f), f, false);
    }
    for (const std::string& effect : TemporalEffects())
        for (const char* bpc : {"8", "16"}) {
            SCOPED_TRACE(effect + " at " + bpc + " bits");
            auto render = [&](const char* in, const char* out, const std::string& frames) {
                const HostRun run = Host(
                    {"render", effect, "-i", scratch / (std::string(in) + "####.png"), "-o",
                     scratch / (std::string(out) + "####.png"), "--bpc", bpc, "--frames", frames});
                EXPECT_EQ(0, run.code) << frames << ": " << run.err;
            };
            render("a", "whole", "0-5");
            render("a", "split", "0-2");
            render("a", "split", "3-5");
            render("b", "shot", "1001-1006");
            for (int f = 0; f < kFrames; ++f) {
                const std::string whole = Bytes(Numbered(scratch.path(), "whole", f));
                ASSERT_FALSE(whole.empty()) << f;
                EXPECT_EQ(whole, Bytes(Numbered(scratch.path(), "split", f))) << f;
                EXPECT_EQ(whole, Bytes(Numbered(scratch.path(), "shot", 1001 + f))) << f;
            }
        }
}

// A shot's first file is at time 0, and the check-out log counts in the
// files' numbers.
TEST(SequenceRanges, AShotsFirstFileIsAtTimeZero) {
    const ScratchFolder scratch;
    for (int f = 0; f < 3; ++f)
        WriteFrame(Numbered(scratch.path(), "s", 1001 + f), f, false);
    const HostRun run = Host({"render", "ZKT Temporal Blur", "-i", scratch / "s####.png", "-o",
                              scratch / "o####.png", "--log-checkouts", "--frames", "1001"});
    ASSERT_EQ(0, run.code) << run.err;
    EXPECT_NE(std::string::npos, run.out.find("check-out param 0 time 0 frame 1001 pixels"))
        << run.out;
    EXPECT_NE(std::string::npos, run.out.find("check-out param 0 time 200 frame 1003 pixels"))
        << run.out;
    EXPECT_TRUE(fs::exists(scratch / "o1001.png"));
}

// Frames are written behind the renders, still in order: a frame that
// cannot be written stops the run there, named, with the frames before it
// written and none after. Its line is the run's failure: what the next
// frame met meanwhile (its own file missing or broken) is not told.
TEST(SequenceRanges, AFailedWriteStopsTheRunAtItsFrame) {
    const ScratchFolder scratch;
    const struct {
        const char* effect;
        const char* next; // what becomes of frame 2's file
    } cases[] = {
        {"ZKT Temporal Blur", "kept"},
        {"ZKT Brightness-Contrast", "missing"},
        {"ZKT Brightness-Contrast", "broken"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.effect) + ", frame 2's file " + c.next);
        const std::string in = scratch.MakeFolder(std::string("case-") + c.next);
        for (int f = 0; f < 4; ++f)
            WriteFrame(Numbered(in, "s", f), f, false);
        if (std::string(c.next) == "missing")
            fs::remove(Numbered(in, "s", 2));
        else if (std::string(c.next) == "broken")
            fs::resize_file(Numbered(in, "s", 2), 60);
        // Each frame in a folder of its own, and frame 1's is not there,
        // which only its write meets.
        auto out = [&](int f) { return in + "/f000" + std::to_string(f) + "/o.png"; };
        fs::create_directories(fs::path(out(0)).parent_path());
        const HostRun run = Host({"render", c.effect, "-i", in + "/s####.png", "-o",
                                  in + "/f####/o.png", "--frames", "0-3"});
        EXPECT_EQ(1, run.code);
        const std::string line = LineWith(run.err, "zkt-host: frame 1: ");
        EXPECT_FALSE(line.empty()) << run.err;
        EXPECT_NE(std::string::npos, line.find(out(1))) << run.err;
        EXPECT_EQ(std::string::npos, run.err.find("zkt-host: frame 2")) << run.err;
        EXPECT_TRUE(fs::is_regular_file(out(0)));
        EXPECT_FALSE(fs::exists(out(2)));
        EXPECT_FALSE(fs::exists(out(3)));
    }
}

// Without --bpc a frame renders at the input's depth, and at 8 bits where
// the effect has no 16-bit form, which then has nothing to warn about.
TEST(SequenceRanges, TheDepthFollowsTheInputUnlessTheEffectHasOnlyEightBits) {
    const ScratchFolder scratch;
    WriteFrame(scratch / "in8.png", 0, false);
    WriteFrame(scratch / "in16.png", 0, true);
    struct Case {
        const char* effect;
        const char* in;
        int bits;
    } cases[] = {
        {"ZKT Brightness-Contrast", "in8.png", 8},
        {"ZKT Brightness-Contrast", "in16.png", 16},
        {"ZKT Pixel Chooser", "in16.png", 8},
        {"ZKT Glow Matte", "in16.png", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.effect) + " on " + c.in);
        const HostRun run =
            Host({"render", c.effect, "-i", scratch / c.in, "-o", scratch / "out.png"});
        ASSERT_EQ(0, run.code) << run.err;
        EXPECT_EQ(std::string::npos, run.err.find("Cannot process 16-bit color")) << run.err;
        PngFrame out;
        std::string error;
        ASSERT_TRUE(out.Read(scratch / "out.png", error)) << error;
        EXPECT_EQ(c.bits, out.Bits());
    }
}

// A sequence renders at its first file's depth in any range, as it does
// from its first frame.
TEST(SequenceRanges, ASequenceRendersAtItsFirstFilesDepthInAnyRange) {
    const ScratchFolder scratch;
    WriteFrame(Numbered(scratch.path(), "s", 0), 0, false);
    WriteFrame(Numbered(scratch.path(), "s", 1), 1, true);
    for (const char* frames : {"0-1", "1"}) {
        SCOPED_TRACE(frames);
        const HostRun run = Host({"render", "ZKT Brightness-Contrast", "-i", scratch / "s####.png",
                                  "-o", scratch / "o####.png", "--frames", frames});
        ASSERT_EQ(0, run.code) << run.err;
        PngFrame out;
        std::string error;
        ASSERT_TRUE(out.Read(Numbered(scratch.path(), "o", 1), error)) << error;
        EXPECT_EQ(8, out.Bits());
        fs::remove(Numbered(scratch.path(), "o", 1));
    }
}

// The layer parameters of an effect, as params lists them: index and name.
std::map<int, std::string> LayerParams(const std::string& effect) {
    const HostRun params = Host({"params", effect});
    EXPECT_EQ(0, params.code) << params.err;
    std::map<int, std::string> layers;
    std::istringstream lines(params.out);
    for (std::string line; std::getline(lines, line);) {
        const size_t dot = line.find(". "), kind = line.find(": layer, ");
        if (dot != std::string::npos && kind != std::string::npos && dot < kind)
            layers[std::stoi(line.substr(0, dot))] = line.substr(dot + 2, kind - dot - 2);
    }
    return layers;
}

// Every effect that checks out its input at other frames: a neighbour
// inside the sequence's files that is missing or cannot be decoded fails
// the frame that reads it, named with the frame and the file, also where
// the effect would have gone on without it, and the frame is not written.
// Read ahead, the broken file is still named with the frame that reads it.
// A layer sequence's file, missing or broken, fails the frame the same way.
TEST(SequenceRanges, AMissingOrBrokenNeighbourFailsTheFrameThatReadsIt) {
    const ScratchFolder scratch;
    constexpr int kFrames = 7;
    const struct {
        const char* effect;
        int frame;
        std::vector<std::string> sets;
        // A layer parameter shown the sequence "l"; without one every layer
        // parameter shows the input.
        const char* layer;
    } cases[] = {
        {"ZKT Motion Blur", 3, {}, nullptr},
        {"ZKT Optical Flow", 3, {}, nullptr},
        {"ZKT DeNoise", 3, {}, nullptr},
        {"ZKT Temporal Blur", 3, {}, nullptr},
        {"ZKT Time Displacement", 3, {}, nullptr},
        {"ZKT Velocity Remap", 3, {}, nullptr},
        {"ZKT Posterize Time", 3, {}, nullptr},
        {"ZKT Trails", 4, {}, nullptr},
        {"ZKT Trails Basic", 4, {}, nullptr},
        {"ZKT Looper", 5, {"--set", "Start Frame=2", "--set", "Loop Length=2"}, nullptr},
        {"ZKT DeGrain", 3, {"--set", "Sample Frame #=2"}, "Sample Layer"},
        {"ZKT Match Grain", 3, {"--set", "Sample Frame #=2"}, "Sample Layer"},
        {"ZKT Sequencer", 3, {"--set", "Start Frame Step 1=1"}, nullptr},
        {"ZKT Wire Remover", 3, {"--set", "Method=Clone", "--set", "Clone Time Offset=1"}, nullptr},
        {"ZKT Page Turn", 3, {"--set", "Trails=2"}, nullptr},
        // Each of the particles' steps keeps the interaction layer of its
        // own frame.
        {"ZKT Particle System",
         3,
         {"--set", "Animate Interaction Layer=1", "--set", "Life Span=3"},
         "Interaction Layer"},
    };
    for (int f = 0; f < kFrames; ++f) {
        WriteFrame(Numbered(scratch.path(), "s", f), f, false);
        WriteFrame(Numbered(scratch.path(), "l", f), kFrames - f, false);
    }
    int folder = 0;
    for (const auto& c : cases) {
        const std::map<int, std::string> layers = LayerParams(c.effect);
        const char* prefix = c.layer ? "l" : "s";
        const std::string of = c.layer ? std::string(" of layer ") + c.layer : std::string();
        for (const char* bpc : {"8", "16"}) {
            SCOPED_TRACE(std::string(c.effect) + " at " + bpc + " bits");
            const std::string frame = std::to_string(c.frame);
            auto render = [&](const std::string& in, const std::string& frames) {
                std::vector<std::string> args = {
                    "render",          c.effect, "-i", in + "/s####.png", "-o",
                    in + "/o####.png", "--bpc",  bpc,  "--frames",        frames,
                    "--log-checkouts"};
                args.insert(args.end(), c.sets.begin(), c.sets.end());
                if (c.layer)
                    args.insert(args.end(), {"--layer", c.layer + ("=" + in) + "/l####.png"});
                return Host(args);
            };
            // The neighbour: a frame other than its own, inside the files.
            const HostRun whole = render(scratch.path(), frame);
            ASSERT_EQ(0, whole.code) << whole.err;
            int neighbour = -1;
            std::istringstream log(whole.out);
            for (std::string line; neighbour < 0 && std::getline(log, line);) {
                int index = 0, time = 0, at = 0;
                char pixels[8] = {};
                if (std::sscanf(line.c_str(), "check-out param %d time %d frame %d %7s", &index,
                                &time, &at, pixels) == 4 &&
                    layers.count(index) && (!c.layer || layers.at(index) == c.layer) &&
                    std::string(pixels) == "pixels" && at != c.frame && at > 0 && at < kFrames - 1)
                    neighbour = at;
            }
            ASSERT_GE(neighbour, 0) << "no other frame checked out: " << whole.out;
            for (const bool broken : {false, true}) {
                const std::string in = scratch / ("case" + std::to_string(folder++));
                fs::create_directories(in);
                for (int f = 0; f < kFrames; ++f)
                    for (const char* p : {"s", "l"})
                        fs::copy_file(Numbered(scratch.path(), p, f), Numbered(in, p, f));
                const std::string file = Numbered(in, prefix, neighbour);
                if (broken)
                    fs::resize_file(file, 60);
                else
                    fs::remove(file);
                const HostRun run = render(in, broken ? "1-" + frame : frame);
                EXPECT_EQ(1, run.code) << run.err;
                const std::string why = broken ? "cannot decode " : "no file ";
                const std::string line = LineWith(run.err, why + file);
                EXPECT_EQ(0u, line.rfind("zkt-host: frame ", 0)) << run.err;
                EXPECT_NE(std::string::npos,
                          line.find(": " + std::string(c.effect) + " reads frame " +
                                    std::to_string(neighbour) + of + ": " + why + file))
                    << run.err;
                if (!broken) {
                    EXPECT_EQ(0u, line.rfind("zkt-host: frame " + frame + ": ", 0)) << run.err;
                }
                EXPECT_FALSE(fs::exists(Numbered(in, "o", c.frame)));
            }
        }
    }
}

// A clip that --duration declares longer than its files has frames past
// the last file: a frame that checks out one of them fails naming the file,
// as a missing file between the files does; a frame that reads nothing
// there renders as over the whole shot.
TEST(SequenceRanges, AFrameTheDeclaredClipHasButTheFilesDoNotFailsTheFrameThatReadsIt) {
    const ScratchFolder scratch;
    constexpr int kFrames = 6; // the shot; "n" lacks its last file
    for (int f = 0; f < kFrames; ++f) {
        WriteFrame(Numbered(scratch.path(), "s", f), f, false);
        if (f + 1 < kFrames)
            WriteFrame(Numbered(scratch.path(), "n", f), f, false);
    }
    const std::string missing = Numbered(scratch.path(), "n", kFrames - 1);
    const std::string frame = std::to_string(kFrames - 2);
    int failed = 0;
    for (const char* effect : {"ZKT Temporal Blur", "ZKT Time Displacement", "ZKT Motion Blur",
                               "ZKT DeNoise", "ZKT Optical Flow", "ZKT Trails"}) {
        SCOPED_TRACE(effect);
        auto render = [&](const char* in, const char* out) {
            return Host({"render", effect, "-i", scratch / (std::string(in) + "####.png"), "-o",
                         scratch / (std::string(out) + "####.png"), "--frames", frame, "--duration",
                         std::to_string(kFrames), "--log-checkouts"});
        };
        const HostRun whole = render("s", "w");
        ASSERT_EQ(0, whole.code) << whole.err;
        const bool readsPast = whole.out.find(" frame " + std::to_string(kFrames - 1) +
                                              " pixels") != std::string::npos;
        const HostRun cut = render("n", "c");
        if (readsPast) {
            EXPECT_EQ(1, cut.code) << cut.err;
            EXPECT_EQ("", Contains(cut.err, "zkt-host: frame " + frame + ": " + effect +
                                                " reads frame " + std::to_string(kFrames - 1) +
                                                ": no file " + missing +
                                                "; the sequence runs 0-4 (the clip runs to 5 by "
                                                "--duration 6)\n"));
            EXPECT_FALSE(fs::exists(Numbered(scratch.path(), "c", kFrames - 2)));
            ++failed;
        } else {
            EXPECT_EQ(0, cut.code) << cut.err;
            EXPECT_EQ(Bytes(Numbered(scratch.path(), "w", kFrames - 2)),
                      Bytes(Numbered(scratch.path(), "c", kFrames - 2)));
        }
        fs::remove(Numbered(scratch.path(), "c", kFrames - 2));
    }
    EXPECT_GT(failed, 0);
}

// A --layer sequence's file missing at each time an effect reads the layer
// (the frame's own, a neighbour before or after it, outside the layer's
// files), for a frame alone and inside a range: between the layer's first
// and last file it fails the frame that reads it, naming the frame, the
// layer and the file, and the frames before it in the range are written;
// before the first file or past the last the layer has no pixels there,
// except at the frame being rendered, which fails saying the files' range.
// Under --clip the clip holds the layer's files as the input's: a layer
// missing its first or its last file fails the frame that reads it.
TEST(SequenceRanges, ALayerFileMissingFailsTheFrameThatReadsItAloneAsInARange) {
    const ScratchFolder scratch;
    constexpr int kFrames = 8, kW = 64, kH = 48;
    for (int f = 0; f < kFrames; ++f) {
        WriteFrame(Numbered(scratch.path(), "s", f), f, false, kW, kH);
        WriteFrame(Numbered(scratch.path(), "l", f), kFrames - f, false, kW, kH);
    }
    const std::vector<std::string> wipe = {"--set", "Percent Done=50"};
    const std::vector<std::string> interaction = {"--set", "Animate Interaction Layer=1"};
    struct Frames {
        int frame; // rendered alone, and inside the range
        int rangeFirst, rangeLast;
    };
    struct LayerFiles {
        int first, last; // the layer's files, but for the hole
        int hole;        // -1: none
        int reads;       // a layer frame the render checks out (-1: only its own)
    };
    const struct {
        const char* what;
        const char* effect;
        const char* layer;
        std::vector<std::string> sets;
        Frames frames;
        LayerFiles files;
        std::string said; // after "zkt-host: frame N: " (FILE: the missing file); empty: it renders
        const char* clip = nullptr; // --clip, or none
    } cases[] = {
        {"its own file",
         "ZKT Linear Wipe",
         "Background",
         wipe,
         {3, 2, 4},
         {0, 7, 3, -1},
         "no file FILE for layer Background"},
        {"its own map",
         "ZKT Time Displacement",
         "Map Layer",
         {},
         {3, 2, 4},
         {0, 7, 3, -1},
         "no file FILE for layer Map Layer"},
        {"its own file past the files",
         "ZKT Linear Wipe",
         "Background",
         wipe,
         {3, 2, 4},
         {0, 2, -1, -1},
         "no file FILE for layer Background; its sequence runs 0-2"},
        {"its own file before the files",
         "ZKT Linear Wipe",
         "Background",
         wipe,
         {3, 3, 4},
         {4, 7, -1, -1},
         "no file FILE for layer Background; its sequence runs 4-7"},
        {"a neighbour before",
         "ZKT Particle System",
         "Interaction Layer",
         interaction,
         {3, 3, 4},
         {0, 7, 2, 2},
         "ZKT Particle System reads frame 2 of layer Interaction Layer: no file FILE"},
        {"a neighbour after",
         "ZKT Motion Blur",
         "Source Layer",
         {},
         {3, 2, 4},
         {0, 7, 4, 4},
         "ZKT Motion Blur reads frame 4 of layer Source Layer: no file FILE"},
        {"a neighbour before the files",
         "ZKT Particle System",
         "Interaction Layer",
         interaction,
         {3, 3, 4},
         {2, 7, -1, 1},
         ""},
        {"a neighbour past the files",
         "ZKT Motion Blur",
         "Source Layer",
         {},
         {3, 2, 3},
         {0, 3, -1, 4},
         ""},
        {"its first file, under --clip",
         "ZKT Motion Blur",
         "Source Layer",
         {},
         {1, 1, 2},
         {1, 7, -1, 0},
         "ZKT Motion Blur reads frame 0 of layer Source Layer: no file FILE; its sequence runs "
         "1-7 (the clip runs 0-7 by --clip 0-7)",
         "0-7"},
        {"its last file, under --clip",
         "ZKT Motion Blur",
         "Source Layer",
         {},
         {6, 5, 6},
         {0, 6, -1, 7},
         "ZKT Motion Blur reads frame 7 of layer Source Layer: no file FILE; its sequence runs "
         "0-6 (the clip runs 0-7 by --clip 0-7)",
         "0-7"},
    };
    int folder = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.effect) + ": " + c.what);
        int index = -1;
        for (const auto& [i, name] : LayerParams(c.effect))
            if (name == c.layer)
                index = i;
        ASSERT_GT(index, 0);
        const std::string in = scratch / ("layer" + std::to_string(folder++));
        fs::create_directories(in);
        for (int f = c.files.first; f <= c.files.last; ++f)
            if (f != c.files.hole)
                fs::copy_file(Numbered(scratch.path(), "l", f), Numbered(in, "l", f));
        auto render = [&](const std::string& layer, const std::string& frames, bool log) {
            std::vector<std::string> args = {"render",   c.effect,
                                             "-i",       scratch / "s####.png",
                                             "-o",       in + "/o####.png",
                                             "--frames", frames,
                                             "--layer",  c.layer + ("=" + layer) + "/l####.png"};
            args.insert(args.end(), c.sets.begin(), c.sets.end());
            if (c.clip)
                args.insert(args.end(), {"--clip", c.clip});
            if (log)
                args.push_back("--log-checkouts");
            return Host(args);
        };
        const std::string frame = std::to_string(c.frames.frame);
        // The frame reads that neighbour, with every file there.
        if (c.files.reads >= 0) {
            const HostRun all = render(scratch.path(), frame, true);
            ASSERT_EQ(0, all.code) << all.err;
            bool reads = false;
            std::istringstream log(all.out);
            for (std::string line; std::getline(log, line);) {
                const std::string tail = " frame " + std::to_string(c.files.reads) + " pixels";
                reads = reads ||
                        (line.rfind("check-out param " + std::to_string(index) + " ", 0) == 0 &&
                         line.size() > tail.size() &&
                         line.compare(line.size() - tail.size(), tail.size(), tail) == 0);
            }
            EXPECT_TRUE(reads) << all.out;
            fs::remove(Numbered(in, "o", c.frames.frame));
        }
        std::string said = c.said;
        const size_t f = said.find("FILE");
        const int missing = c.files.hole >= 0    ? c.files.hole
                            : c.files.reads >= 0 ? c.files.reads
                                                 : c.frames.frame;
        if (f != std::string::npos)
            said.replace(f, 4, Numbered(in, "l", missing));
        const std::string range =
            std::to_string(c.frames.rangeFirst) + "-" + std::to_string(c.frames.rangeLast);
        for (const std::string& frames : {frame, range}) {
            SCOPED_TRACE(frames);
            const HostRun run = render(in, frames, false);
            EXPECT_EQ(std::string::npos, run.err.find("warning")) << run.err;
            if (said.empty()) {
                EXPECT_EQ(0, run.code) << run.err;
                EXPECT_EQ(std::string::npos, run.err.find("no file")) << run.err;
                for (int k = frames == frame ? c.frames.frame : c.frames.rangeFirst;
                     k <= (frames == frame ? c.frames.frame : c.frames.rangeLast); ++k)
                    EXPECT_TRUE(fs::exists(Numbered(in, "o", k))) << k;
            } else {
                EXPECT_EQ(1, run.code) << run.err;
                EXPECT_EQ("", Contains(run.err, "zkt-host: frame " + frame + ": " + said + "\n"));
                for (int k = c.frames.rangeFirst; k <= c.frames.rangeLast; ++k)
                    EXPECT_EQ(frames == range && k < c.frames.frame,
                              fs::exists(Numbered(in, "o", k)))
                        << k;
            }
            for (int k = 0; k < kFrames; ++k)
                fs::remove(Numbered(in, "o", k));
        }
    }
}

// A frame whose own input lies outside the sequence says the range its
// files give: past the last file by the layers' own time step, or before a
// shot's first number. An effect that reads that file as a neighbour fails
// the frame before, naming it.
TEST(SequenceRanges, AFrameOutsideTheSequenceSaysTheRangeItsFilesGive) {
    const ScratchFolder scratch;
    for (int f = 0; f < 6; ++f) {
        WriteFrame(Numbered(scratch.path(), "s", f), f, false);
        WriteFrame(Numbered(scratch.path(), "b", 1001 + f), f, false);
    }
    const std::string six = Numbered(scratch.path(), "s", 6);
    const struct {
        const char* effect;
        int failed; // the first frame that reads file 6
        std::string said;
    } cases[] = {
        {"ZKT Brightness-Contrast", 3, "no input image " + six},
        {"ZKT Glow", 3, "no input image " + six},
        {"ZKT DeNoise", 2, "ZKT DeNoise reads frame 6: no file " + six},
    };
    for (const auto& c : cases) {
        const char* effect = c.effect;
        SCOPED_TRACE(effect);
        // Frame 3 at a step of 50 is file 6.
        const HostRun past =
            Host({"render", effect, "-i", scratch / "s####.png", "-o", scratch / "o####.png",
                  "--frames", "2-4", "--local-time-step", "50"});
        EXPECT_EQ(1, past.code);
        EXPECT_NE(std::string::npos, past.err.find("zkt-host: frame " + std::to_string(c.failed) +
                                                   ": " + c.said + "; the sequence runs 0-5\n"))
            << past.err;
        EXPECT_EQ(c.failed > 2, fs::exists(Numbered(scratch.path(), "o", 2)));
        EXPECT_FALSE(fs::exists(Numbered(scratch.path(), "o", 3)));
        fs::remove(Numbered(scratch.path(), "o", 2));
        const HostRun before = Host({"render", effect, "-i", scratch / "b####.png", "-o",
                                     scratch / "p####.png", "--frames", "1000"});
        EXPECT_EQ(1, before.code);
        EXPECT_NE(std::string::npos, before.err.find("zkt-host: frame 1000: no input image " +
                                                     Numbered(scratch.path(), "b", 1000) +
                                                     "; the sequence runs 1001-1006\n"))
            << before.err;
    }
}

// The sizes of a sequence whose files change size (the first sizes the
// clip).
constexpr int kSizes[][2] = {{64, 48}, {37, 11}, {300, 200}, {65, 49}};

// A group of the plug-in folder's effects (every sixth from the first
// index), so that the groups run side by side.
class EffectGroup : public ::testing::TestWithParam<int> {
protected:
    std::vector<std::string> Effects() const {
        const HostRun list = Host({"list"});
        EXPECT_EQ(0, list.code) << list.err;
        std::vector<std::string> effects;
        std::istringstream lines(list.out);
        int i = 0;
        for (std::string line; std::getline(lines, line); ++i)
            if (i % kGroups == GetParam())
                effects.push_back(line.substr(0, line.find('\t')));
        EXPECT_FALSE(effects.empty());
        return effects;
    }
    static constexpr int kGroups = 6;
};

// Every effect, at both depths, over an input sequence whose files change
// size: the first file sizes the clip, and a frame whose own file or a file
// it checks out has another size is refused, naming the frame, the file and
// both sizes; nothing is written for it or after it.
TEST_P(EffectGroup, RefusesAnInputFileOfAnotherSizeNamingBothSizes) {
    const ScratchFolder scratch;
    for (int f = 0; f < 4; ++f)
        WriteFrame(Numbered(scratch.path(), "m", f), f, false, kSizes[f][0], kSizes[f][1]);
    const std::string second = Numbered(scratch.path(), "m", 1);
    for (const std::string& effect : Effects())
        for (const char* bpc : {"8", "16"}) {
            SCOPED_TRACE(effect + " at " + bpc + " bits");
            const HostRun run = Host({"render", effect, "-i", scratch / "m####.png", "-o",
                                      scratch / "o####.png", "--bpc", bpc, "--frames", "0-3"});
            EXPECT_EQ(1, run.code) << run.err;
            const std::string line = LineWith(run.err, second);
            EXPECT_NE(std::string::npos, line.find(": " + effect + " reads frame 1: " + second +
                                                   " is 37x11, the clip's frames are 64x48"))
                << run.err;
            EXPECT_TRUE(line.rfind("zkt-host: frame 0: ", 0) == 0 ||
                        line.rfind("zkt-host: frame 1: ", 0) == 0)
                << run.err;
            for (int f = 1; f < 4; ++f)
                EXPECT_FALSE(fs::exists(Numbered(scratch.path(), "o", f))) << f;
            fs::remove(Numbered(scratch.path(), "o", 0));
        }
    // The first file sizes the clip whatever frames are asked for.
    if (GetParam() == 0) {
        const HostRun late = Host({"render", "ZKT Brightness-Contrast", "-i", scratch / "m####.png",
                                   "-o", scratch / "o####.png", "--frames", "2-3"});
        EXPECT_EQ(1, late.code);
        EXPECT_NE(std::string::npos,
                  late.err.find("zkt-host: frame 2: ZKT Brightness-Contrast reads frame 2: " +
                                Numbered(scratch.path(), "m", 2) +
                                " is 300x200, the clip's frames are 64x48\n"))
            << late.err;
        EXPECT_FALSE(fs::exists(Numbered(scratch.path(), "o", 2)));
    }
}

// Every effect with a layer parameter, at both depths, given a layer
// sequence whose files change size: its first file sizes the layer, and a
// frame that reads a file of another size is refused the same way.
TEST_P(EffectGroup, RefusesALayerFileOfAnotherSizeNamingBothSizes) {
    const ScratchFolder scratch;
    for (int f = 0; f < 4; ++f) {
        WriteFrame(Numbered(scratch.path(), "s", f), f, false, 64, 48);
        WriteFrame(Numbered(scratch.path(), "m", f), f, false, kSizes[f][0], kSizes[f][1]);
    }
    const std::string second = Numbered(scratch.path(), "m", 1);
    for (const std::string& effect : Effects()) {
        std::map<int, std::string> layers = LayerParams(effect);
        layers.erase(0);
        if (layers.empty())
            continue;
        const std::string layer = layers.begin()->second;
        for (const char* bpc : {"8", "16"}) {
            SCOPED_TRACE(effect + " at " + bpc + " bits, layer " + layer);
            const HostRun run = Host({"render", effect, "-i", scratch / "s####.png", "-o",
                                      scratch / "o####.png", "--bpc", bpc, "--frames", "0-3",
                                      "--layer", layer + "=" + scratch / "m####.png"});
            EXPECT_EQ(1, run.code) << run.err;
            const std::string line = LineWith(run.err, second);
            EXPECT_NE(std::string::npos,
                      line.find(": " + effect + " reads frame 1 of layer " + layer + ": " + second +
                                " is 37x11, the layer's frames are 64x48"))
                << run.err;
            for (int f = 1; f < 4; ++f)
                EXPECT_FALSE(fs::exists(Numbered(scratch.path(), "o", f))) << f;
            fs::remove(Numbered(scratch.path(), "o", 0));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Effects, EffectGroup, ::testing::Range(0, 6));

} // namespace
