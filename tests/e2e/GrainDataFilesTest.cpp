// Match Grain's grain data from the user's files, as zkt-host meets it: a
// grain preset file (the "Grain Presets" row's load) or an effect preset's
// grain block (the header's load, render --preset) whose amplitudes are no
// finite number or lie outside what a sample measures is refused in words,
// exit 1, and the grain and the settings stay as they were; amplitudes at
// the edges of that range still load.
//
// A sample is at most 256 x 256 pixels of channels 0 to 1, and its
// transform is scaled by 1 / sqrt(256 x 256): no magnitude passes 256.
// Measured magnitudes are 0 or roots of sums of squares, never subnormal.
#include "HostInputFrame.h"
#include "HostProcess.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kEffect = "ZKT Match Grain";
const std::string kRowLoad = "2@10,22";
const std::string kHeaderLoad = "1@10,22";
const std::string kHeaderSave = "1@30,22";
constexpr size_t kAmplitudes = 3 * 256;
const float kFlat = 0.05f; // a fresh instance's grain

std::string Be32(uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

std::string BeFloat(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return Be32(bits);
}

float FloatAt(const std::string& bytes, size_t at) {
    uint32_t bits = 0;
    for (size_t i = 0; i < 4; ++i)
        bits = bits << 8 | uint8_t(bytes[at + i]);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

// A grain preset file: type, version 1, 1, three records of kFlat with
// value at amplitude index (red's 256 first).
std::string GrainFile(size_t index, float value) {
    std::string out = Be32(0x7A6B7447) + Be32(1) + Be32(1);
    for (size_t i = 0; i < kAmplitudes; ++i)
        out += BeFloat(i == index ? value : kFlat);
    return out;
}

// Where a preset's grain records start: after the magic and the name.
size_t RecordsAt(const std::string& preset) {
    const size_t at = preset.find("grsg");
    return at == std::string::npos ? at : at + 5 + uint8_t(preset[at + 4]);
}

struct Bad {
    const char* what;
    float value;
    std::string shown;
};

// Just outside what a sample measures, and no numbers at all.
const std::vector<Bad>& BadValues() {
    static const std::vector<Bad> values = {
        {"NaN", std::numeric_limits<float>::quiet_NaN(), "nan"},
        {"infinite", std::numeric_limits<float>::infinity(), "inf"},
        {"minus infinite", -std::numeric_limits<float>::infinity(), "-inf"},
        {"huge", 3.4e38f, "3.4e+38"},
        {"just above 256", std::nextafter(256.0f, 300.0f), "256.00003"},
        {"denormal", 1e-44f, "1e-44"},
        {"the largest denormal", std::nextafter(std::numeric_limits<float>::min(), 0.0f),
         "1.1754942e-38"},
        {"negative", -0.5f, "-0.5"},
    };
    return values;
}

// Just inside: 0, the smallest normal number, 256.
const float kGoodValues[] = {0.0f, std::numeric_limits<float>::min(), 256.0f};

std::string Said(const std::string& channel, int bin, const std::string& shown) {
    return "its grain's " + channel + " amplitude of bin " + std::to_string(bin) + " is " + shown +
           "; a sample gives 0 or 1.1754944e-38 to 256";
}

class GrainDataFiles : public ::testing::Test {
protected:
    std::string Folder() const { return scratch / ("home/ZKT Presets 3.0 AE/" + kEffect + "/"); }
    // zkt-host ARGS, killed after a minute (a FIFO waited on never ends).
    HostProcessEnd Host(std::vector<std::string> args) {
        args.insert(args.begin(),
                    {"-s", "KILL", "60", ZKT_TEST_HOST, "--plugins", ZKT_DELIVERABLE_DIR});
        return RunHostProcess("/usr/bin/timeout", args, {"ZKT_HOME=" + (scratch / "home")},
                              scratch / "out.txt", scratch / "err.txt");
    }
    std::string Out() const { return ScratchFolder::Read(scratch / "out.txt"); }
    // The row's load of grain, then the header's save of a new after.zkp.
    HostProcessEnd LoadGrainThenSave(const std::string& grain) {
        fs::remove(Folder() + "after.zkp");
        return Host({"event", kEffect, "--reply", "file-dialog=1:" + grain, "--click", kRowLoad,
                     "--reply", "file-dialog=1:after.zkp", "--click", kHeaderSave});
    }
    // The amplitudes of the grain block of the preset at path.
    std::vector<float> GrainOf(const std::string& path) const {
        const std::string preset = ScratchFolder::Read(path);
        const size_t at = RecordsAt(preset);
        std::vector<float> out;
        if (at == std::string::npos || preset.size() < at + 4 * kAmplitudes)
            return out;
        for (size_t i = 0; i < kAmplitudes; ++i)
            out.push_back(FloatAt(preset, at + 4 * i));
        return out;
    }

    ScratchFolder scratch;
};

TEST_F(GrainDataFiles, TheRowRefusesBadGrainAndKeepsItsOwn) {
    const std::vector<float> flat(kAmplitudes, kFlat);
    // The blue record's bin 200.
    const size_t index = 2 * 256 + 200;
    for (const Bad& bad : BadValues()) {
        SCOPED_TRACE(bad.what);
        scratch.Write("home/ZKT Presets 3.0 AE/" + kEffect + "/bad.zgs",
                      GrainFile(index, bad.value));
        const HostProcessEnd end = LoadGrainThenSave("bad.zgs");
        EXPECT_EQ(1, end.code) << end.err;
        EXPECT_EQ("\aVornak Strata Ravarara Error: Error reading preset file. " + Folder() +
                      "bad.zgs: " + Said("blue", 200, bad.shown) + "\n",
                  end.err);
        // The preset saved after it holds the grain from before.
        EXPECT_EQ(flat, GrainOf(Folder() + "after.zkp"));
    }
    for (float good : kGoodValues) {
        SCOPED_TRACE(good);
        scratch.Write("home/ZKT Presets 3.0 AE/" + kEffect + "/good.zgs", GrainFile(index, good));
        const HostProcessEnd end = LoadGrainThenSave("good.zgs");
        EXPECT_EQ(0, end.code) << end.err;
        std::vector<float> loaded = flat;
        loaded[index] = good;
        EXPECT_EQ(loaded, GrainOf(Folder() + "after.zkp"));
    }
}

// A preset of other settings whose grain block holds such a value is
// refused by the header's load and by render --preset before any of it
// applies.
TEST_F(GrainDataFiles, APresetOfBadGrainIsRefused) {
    HostProcessEnd end = Host({"event", kEffect, "--set", "Grain Size=150", "--reply",
                               "file-dialog=1:good.zkp", "--click", kHeaderSave});
    ASSERT_EQ(0, end.code) << end.err;
    const std::string good = ScratchFolder::Read(Folder() + "good.zkp");
    const size_t at = RecordsAt(good);
    ASSERT_NE(std::string::npos, at);
    ASSERT_LE(at + 4 * kAmplitudes, good.size());
    std::string error;
    ASSERT_TRUE(hostinput::WriteFrame(scratch / "in.png", 8, 6, error)) << error;
    // The green record's bin 7.
    const size_t index = 256 + 7;
    auto with = [&](float value) {
        std::string preset = good;
        preset.replace(at + 4 * index, 4, BeFloat(value));
        return preset;
    };
    for (const Bad& bad : BadValues()) {
        SCOPED_TRACE(bad.what);
        const std::string path =
            scratch.Write("home/ZKT Presets 3.0 AE/" + kEffect + "/bad.zkp", with(bad.value));
        end = Host({"event", kEffect, "--reply", "file-dialog=1:bad.zkp", "--click", kHeaderLoad});
        EXPECT_EQ(1, end.code) << end.err;
        EXPECT_EQ("click " + kHeaderLoad + ": status 0\nrelease " + kHeaderLoad +
                      ": status 0; message \"Unable to read preset file. " + path + ": " +
                      Said("green", 7, bad.shown) + "\"\n",
                  Out());
        end = Host({"render", kEffect, "--preset", path, "-i", scratch / "in.png", "-o",
                    scratch / "out.png"});
        EXPECT_EQ(1, end.code) << end.err;
        EXPECT_EQ("zkt-host: cannot load --preset " + path + ": " + Said("green", 7, bad.shown) +
                      "\n",
                  end.err);
        EXPECT_FALSE(fs::exists(scratch / "out.png"));
    }
    for (float value : kGoodValues) {
        SCOPED_TRACE(value);
        const std::string path =
            scratch.Write("home/ZKT Presets 3.0 AE/" + kEffect + "/edge.zkp", with(value));
        end = Host({"event", kEffect, "--reply", "file-dialog=1:edge.zkp", "--click", kHeaderLoad});
        EXPECT_EQ(0, end.code) << end.err;
        EXPECT_NE(std::string::npos, Out().find("changed 7 \"Grain Size\"")) << Out();
    }
}

// A grain or preset file that is a FIFO or a device is never opened: the
// row's load and save and the header's load say what it is.
TEST_F(GrainDataFiles, AFifoOrADeviceIsNeverOpened) {
    fs::create_directories(Folder());
    ASSERT_EQ(0, mkfifo((Folder() + "pipe.zgs").c_str(), 0644));
    ASSERT_EQ(0, mkfifo((Folder() + "pipe.zkp").c_str(), 0644));
    ASSERT_EQ(0, symlink("/dev/zero", (Folder() + "zero.zgs").c_str()));
    const std::string unreadable = "\aVornak Strata Ravarara Error: Error reading preset file. ";
    const std::string unwritable = "\aVornak Strata Ravarara Error: Unable to write preset file. ";
    const struct {
        const char* name;
        std::string click;
        std::string said;
    } cases[] = {
        {"pipe.zgs", kRowLoad,
         unreadable + Folder() + "pipe.zgs: it is a FIFO, not a regular file"},
        {"zero.zgs", kRowLoad,
         unreadable + Folder() + "zero.zgs: it is a link to a device, not a regular file"},
        // The save dialog asks before it replaces what is there: yes.
        {"pipe.zgs", "2@30,22",
         unwritable + Folder() + "pipe.zgs: it is a FIFO, not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.click);
        const HostProcessEnd end =
            Host({"event", kEffect, "--reply", "file-dialog=1:" + std::string(c.name), "--reply",
                  "message-box=6", "--click", c.click});
        EXPECT_EQ(1, end.code) << end.err;
        // After the save dialog's question, which names the file.
        const std::string said = c.said + "\n";
        EXPECT_EQ(said, end.err.substr(end.err.size() - std::min(end.err.size(), said.size())))
            << end.err;
    }
    const HostProcessEnd end =
        Host({"event", kEffect, "--reply", "file-dialog=1:pipe.zkp", "--click", kHeaderLoad});
    EXPECT_EQ(1, end.code) << end.err;
    EXPECT_NE(std::string::npos, Out().find("message \"Unable to read preset file. " + Folder() +
                                            "pipe.zkp: it is a FIFO, not a regular file\""))
        << Out();
    EXPECT_TRUE(fs::is_fifo(Folder() + "pipe.zgs"));
}

} // namespace
