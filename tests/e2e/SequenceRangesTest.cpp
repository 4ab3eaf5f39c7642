// Sequences through zkt-host render as a render farm splits them: a frame
// renders the same in any range and in a shot numbered from 1001 as in one
// numbered from 0; the depth follows the input unless told.
#include "HostCommandLine.h"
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
using zkthost::RunHostCommandLine;

struct HostRun {
    int code;
    std::string out;
    std::string err;
};

HostRun Host(std::vector<std::string> args) {
    args.insert(args.begin(), {"--plugins", ZKT_DELIVERABLE_DIR});
    std::ostringstream out, err;
    const int code = RunHostCommandLine(args, out, err);
    return HostRun{code, out.str(), err.str()};
}

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Numbered(const std::string& folder, const char* prefix, int frame) {
    char name[64];
    std::snprintf(name, sizeof name, "%s%04d.png", prefix, frame);
    return folder + "/" + name;
}

// A small frame that moves over time, so that each frame differs from its
// neighbours; at 16 bits its samples use the low byte too.
void WriteFrame(const std::string& path, int frame, bool deep) {
    const int w = 8, h = 6;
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

// A frame missing from a layer's sequence renders with the layer empty,
// and stderr names the file.
TEST(SequenceRanges, AMissingLayerFrameIsNamedOnStderr) {
    const ScratchFolder scratch;
    for (int f = 0; f < 3; ++f)
        WriteFrame(Numbered(scratch.path(), "s", f), f, false);
    WriteFrame(Numbered(scratch.path(), "m", 0), 0, false);
    WriteFrame(Numbered(scratch.path(), "m", 2), 2, false);
    const HostRun run = Host({"render", "ZKT Time Displacement", "-i", scratch / "s####.png", "-o",
                              scratch / "o####.png", "--frames", "0-2", "--layer",
                              "Map Layer=" + scratch / "m####.png"});
    EXPECT_EQ(0, run.code) << run.err;
    EXPECT_NE(std::string::npos, run.err.find(Numbered(scratch.path(), "m", 1))) << run.err;
    EXPECT_EQ(std::string::npos, run.err.find(Numbered(scratch.path(), "m", 0))) << run.err;
    EXPECT_TRUE(fs::exists(Numbered(scratch.path(), "o", 1)));
}

// Frames are written behind the renders, still in order: a frame that
// cannot be written stops the run there, named, with the frames before it
// written and none after.
TEST(SequenceRanges, AFailedWriteStopsTheRunAtItsFrame) {
    const ScratchFolder scratch;
    for (int f = 0; f < 4; ++f)
        WriteFrame(Numbered(scratch.path(), "s", f), f, false);
    fs::create_directories(Numbered(scratch.path(), "o", 1));
    const HostRun run = Host({"render", "ZKT Temporal Blur", "-i", scratch / "s####.png", "-o",
                              scratch / "o####.png", "--frames", "0-3"});
    EXPECT_NE(0, run.code);
    EXPECT_NE(std::string::npos, run.err.find(Numbered(scratch.path(), "o", 1))) << run.err;
    EXPECT_TRUE(fs::is_regular_file(Numbered(scratch.path(), "o", 0)));
    EXPECT_FALSE(fs::exists(Numbered(scratch.path(), "o", 2)));
    EXPECT_FALSE(fs::exists(Numbered(scratch.path(), "o", 3)));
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

} // namespace
