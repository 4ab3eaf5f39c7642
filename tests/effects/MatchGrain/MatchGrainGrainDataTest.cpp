// Match Grain's grain in the host's hands: the flattened sequence data of a
// fresh instance, the grain read back bit for bit, the 16-bit instance's
// grain rendered by the 8-bit twin, records of zeros or NaN that map to the
// mid level, and the grain preset files and effect presets saved through
// the rows' buttons.
#include "EffectInstance.h"
#include "HostProgram.h"
#include "ParamSettings.h"
#include "PluginModule.h"
#include "RegistryHome.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;
using namespace zkthost;

// Drives the effect's two builds directly in the test process and, for saved files, through the
// host program as a child process. Grained holds one live instance: a test flattens it, rebuilds
// the stream with WithGrain, hands that back through Reload and then compares either a second
// Flatten or the pixels of Render. Event runs a click in the host program and returns its printed
// output, while the files it saved are read from the home folder. Every test creates its
// RegistryHome first, so the home outlives the modules and instances that use it.
const std::string kDir = ZKT_EFFECT_PLUGIN_DIR;
const std::string kAex = kDir + "/ZKT Match Grain.aex";
const std::string kAb8 = kDir + "/Lib/ZKT3BitDepthSupport/ZKT Match Grain.ab8";
constexpr int32_t kWidth = 16, kHeight = 8;
// The flat stream: the shell's marker and version, then the effect's grain
// data (name, three records), then the shell's own record.
constexpr size_t kGrainAt = 6;
// Three records of 256 four-byte floats make 3072 bytes; with an empty name the grain data is one
// length byte more.
constexpr size_t kRecordBytes = 3 * 1024;

// Owns one module, one instance and two 16 x 8 frames. The layer source captures this, so the
// object must stay where it was built; the unique_ptr member and the declared destructor rule out
// copies and moves.
class Grained {
public:
    Grained(const std::string& path, bool deep) : fModule(path), fDeep(deep) {
        HostOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.deep = deep;
        const int32_t flags = deep ? PF_NewWorldFlag_DEEP_PIXELS : 0;
        HostUtilities().new_world(nullptr, kWidth, kHeight, flags, &fInput);
        HostUtilities().new_world(nullptr, kWidth, kHeight, flags, &fOutput);
        for (int32_t y = 0; y < kHeight; ++y) {
            auto* row = static_cast<uint8_t*>(fInput.data) + ptrdiff_t(y) * fInput.rowbytes;
            for (int32_t x = 0; x < kWidth; ++x)
                for (int c = 0; c < 4; ++c) {
                    // Both depths get the same opaque grey: 128 of 255 is 16448 of 32768, rounded
                    // down from 16448.25.
                    if (deep) {
                        const uint16_t v = c == 0 ? 32768 : 16448;
                        // Rows are addressed in bytes, so a 16-bit channel sits at twice its
                        // index: pixel 1, channel 2 starts at byte 12. The memcpy avoids a
                        // misaligned or aliased write.
                        std::memcpy(row + (x * 4 + c) * 2, &v, 2);
                    } else {
                        row[x * 4 + c] = c == 0 ? 255 : 128;
                    }
                }
        }
        // The ASSERT macros return from the function they stand in, which a constructor does not
        // allow, so the checks here are EXPECTs.
        EXPECT_TRUE(fModule.Loaded()) << fModule.Error();
        fInstance = std::make_unique<EffectInstance>(fModule.Entry(), options);
        fInstance->SetLayerSource(0, [this](int32_t, bool) { return &fInput; });
        // The order matters: parameters are declared after the global setup, and the sequence data
        // that Flatten reads later comes from the last of the three commands.
        EXPECT_EQ(0, fInstance->Send(PF_Cmd_GLOBAL_SETUP));
        EXPECT_EQ(0, fInstance->Send(PF_Cmd_PARAMS_SETUP));
        EXPECT_EQ(0, fInstance->Send(PF_Cmd_SEQUENCE_SETUP));
    }
    // Undoes the setup in reverse. The instance goes before the frames because its layer source
    // still hands out the address of fInput.
    ~Grained() {
        fInstance->Send(PF_Cmd_SEQUENCE_SETDOWN);
        fInstance->Send(PF_Cmd_GLOBAL_SETDOWN);
        fInstance.reset();
        HostUtilities().dispose_world(nullptr, &fInput);
        HostUtilities().dispose_world(nullptr, &fOutput);
    }

    void Set(const std::vector<std::string>& settings) {
        std::ostringstream err;
        PF_Err status = 0;
        // Parsing and the effect's answer fail separately: the text in err explains a bad setting,
        // status carries an error from the plug-in.
        EXPECT_TRUE(ApplyParamSettings(*fInstance, settings, err, status)) << err.str();
        EXPECT_EQ(0, status);
    }
    std::vector<unsigned char> Flatten() {
        EXPECT_EQ(0, fInstance->Send(PF_Cmd_SEQUENCE_FLATTEN));
        return fInstance->SequenceBytes();
    }
    // Replaces the instance's sequence data with the given stream and lets the effect rebuild its
    // state from it, as a host does on opening a project.
    void Reload(const std::vector<unsigned char>& flat) {
        fInstance->SetSequenceBytes(flat);
        EXPECT_EQ(0, fInstance->Send(PF_Cmd_SEQUENCE_RESETUP));
    }
    // The frame's channel values in the build's units, alpha first.
    std::vector<uint16_t> Render() {
        // Yields 16 * 8 * 4 = 512 values row by row, skipping any padding between the rows. Every
        // index divisible by 4 is an alpha, which the mid-level test relies on.
        EXPECT_EQ(0, fInstance->Send(PF_Cmd_RENDER, nullptr, &fOutput));
        std::vector<uint16_t> values;
        for (int32_t y = 0; y < kHeight; ++y) {
            const auto* row =
                static_cast<const uint8_t*>(fOutput.data) + ptrdiff_t(y) * fOutput.rowbytes;
            for (int32_t i = 0; i < kWidth * 4; ++i) {
                // The 8-bit value is widened; for a deep frame the memcpy then overwrites it with
                // the two bytes of the real channel.
                uint16_t v = row[i];
                if (fDeep)
                    std::memcpy(&v, row + i * 2, 2);
                values.push_back(v);
            }
        }
        return values;
    }

private:
    // Declared first and so destroyed last: the plug-in's code stays loaded until the instance and
    // the frames are gone.
    PluginModule fModule;
    bool fDeep;
    PF_LayerDef fInput = {};
    PF_LayerDef fOutput = {};
    std::unique_ptr<EffectInstance> fInstance;
};

// Writes the float's bits with the highest byte first, whatever the byte order of the machine:
// 0.05f becomes 3D 4C CC CD. Working on bits keeps NaN and denormal values intact.
void PutFloat(std::vector<unsigned char>& bytes, size_t at, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = uint8_t(bits >> (24 - 8 * i));
}

// A fresh instance's flat stream with the grain data replaced by name and
// records from amplitude(record, index).
template <class Amplitude>
std::vector<unsigned char> WithGrain(const std::vector<unsigned char>& fresh,
                                     const std::string& name, Amplitude amplitude) {
    // The byte at kGrainAt is the old name's length. It is needed below to find where the old
    // records end: with an empty name at 6 + 1 + 0 + 3072 = 3079.
    const size_t oldName = fresh[kGrainAt];
    std::vector<unsigned char> out(fresh.begin(), fresh.begin() + kGrainAt);
    // The length is one byte, so a name may have at most 255 characters; a longer one would wrap
    // and shift everything after it.
    out.push_back(uint8_t(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    const size_t records = out.size();
    // Makes room for all three records first, since PutFloat overwrites bytes in place and does
    // not append.
    out.resize(records + kRecordBytes);
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < 256; ++i)
            PutFloat(out, records + size_t(r * 256 + i) * 4, amplitude(r, i));
    // The tail is taken over as it was. It lands at another offset when the new name's length
    // differs from the old one's.
    out.insert(out.end(), fresh.begin() + kGrainAt + 1 + oldName + kRecordBytes, fresh.end());
    return out;
}

TEST(MatchGrainGrainData, FreshInstanceFlattensAnEmptyNameAndFlatRecords) {
    RegistryHome home;
    Grained g(kAex, true);
    const std::vector<unsigned char> flat = g.Flatten();
    // Stops the test before the loop could read past the end of a short stream.
    ASSERT_GE(flat.size(), kGrainAt + 1 + kRecordBytes);
    EXPECT_EQ(0, flat[kGrainAt]);
    const unsigned char point05[4] = {0x3D, 0x4C, 0xCC, 0xCD};
    for (size_t i = 0; i < kRecordBytes; i += 4)
        ASSERT_EQ(0, std::memcmp(point05, &flat[kGrainAt + 1 + i], 4)) << i;
}

TEST(MatchGrainGrainData, FlattenAndReSetupKeepNameAndRecordsBitForBit) {
    RegistryHome home;
    for (const std::string& file : {kAex, kAb8}) {
        Grained g(file, file == kAex);
        // The longest name the length byte can express, so the records start 255 bytes later than
        // in a fresh stream.
        const std::string name(255, 'n');
        // Equal indexes hold different values in each record, so swapped records would show: index
        // 100 holds 0.02, 0.03 and 0.04. Index 7 holds the smallest denormal, which a flush to
        // zero or a pass through decimal text could lose.
        const std::vector<unsigned char> grain = WithGrain(g.Flatten(), name, [](int r, int i) {
            return i == 7 ? std::numeric_limits<float>::denorm_min()
                          : 0.01f * float(r + 1) + 1e-4f * float(i);
        });
        g.Reload(grain);
        const std::vector<unsigned char> again = g.Flatten();
        ASSERT_GE(again.size(), kGrainAt + 256 + kRecordBytes);
        // Covers the 6 bytes of header, the length byte with its 255 characters and the records,
        // 3334 bytes in all. The shell's own record behind them is not compared.
        EXPECT_TRUE(
            std::equal(grain.begin(), grain.begin() + kGrainAt + 256 + kRecordBytes, again.begin()))
            << file;
    }
}

// Grain measured by one build renders alike in the other: the 16-bit
// file's 8-bit frames go to its twin, and the twin loaded itself draws the
// same grain from the same records.
TEST(MatchGrainGrainData, TheTwinRendersTheSameGrain) {
    RegistryHome home;
    const std::vector<std::string> settings = {"View=Generated Grain", "Grain=RGB",
                                               "Random Seed=9"};
    // Amplitudes run from 0.02 to 0.052 in a pattern that differs per record: at index 5 the
    // remainders are 15, 3 and 8, giving 0.05, 0.026 and 0.036.
    auto shaped = [](int r, int i) { return 0.02f + 0.002f * float((i * (r + 3)) % 17); };
    std::vector<uint16_t> frames[2];
    int k = 0;
    for (const std::string& file : {kAex, kAb8}) {
        // Both files render 8-bit frames here, so the two results are in the same units and can be
        // compared exactly.
        Grained g(file, false);
        g.Set(settings);
        g.Reload(WithGrain(g.Flatten(), "", shaped));
        frames[k++] = g.Render();
    }
    EXPECT_EQ(frames[0], frames[1]);
    Grained flat(kAb8, false);
    flat.Set(settings);
    // The control: an instance with its fresh records must draw another frame, or the equality
    // above would also hold for a plug-in that ignores the records.
    EXPECT_NE(frames[1], flat.Render());
}

// Records of zeros give a flat plane and NaN records a plane of NaN: both
// write the mid level, with and without "Match Contrast".
TEST(MatchGrainGrainData, FlatAndNaNRecordsWriteTheMidLevel) {
    RegistryHome home;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (bool deep : {false, true})
        for (float amplitude : {0.0f, nan})
            for (const char* match : {"Match Contrast=0", "Match Contrast=1"}) {
                // A new instance for each of the eight combinations, so that no grain or setting
                // carries over from the one before.
                Grained g(kAex, deep);
                g.Set({"View=Generated Grain", match, "Grain Contrast=100"});
                g.Reload(WithGrain(g.Flatten(), "", [&](int, int) { return amplitude; }));
                const std::vector<uint16_t> frame = g.Render();
                // The mid level depends on the depth: 16384 is half of 32768, while 127 is half of
                // 255 rounded down. Alpha must be full in both.
                const uint16_t mid = deep ? 16384 : 127, full = deep ? 32768 : 255;
                for (size_t i = 0; i < frame.size(); ++i)
                    ASSERT_EQ(i % 4 == 0 ? full : mid, frame[i])
                        << deep << " " << amplitude << " " << match << " at " << i;
            }
}

// The sample's check-outs tell when a render measures: a measured grain
// block checks no sample out for the final output. Only a change of a
// sample control calls for a new measurement, and only with the host's
// parameter utilities.
TEST(MatchGrainGrainData, OnlySampleChangesCallForAMeasurement) {
    RegistryHome home;
    for (WithheldSuite withheld : {WithheldSuite::kNone, WithheldSuite::kParamUtils}) {
        PluginModule module(kAex);
        ASSERT_TRUE(module.Loaded()) << module.Error();
        HostOptions options;
        options.width = options.height = 40;
        options.withheld = withheld;
        PF_LayerDef input = {}, output = {}, sample = {};
        for (PF_LayerDef* w : {&input, &output, &sample})
            HostUtilities().new_world(nullptr, 40, 40, 0, w);
        // The sample is opaque, with colours between 64 and 191 that change from byte to byte:
        // byte 1 of the first row is 64 + 37 = 101. Being 40 pixels wide and high, it has room for
        // a sample that is large enough to measure.
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 40 * 4; ++x)
                static_cast<uint8_t*>(sample.data)[y * sample.rowbytes + x] =
                    uint8_t(x % 4 == 0 ? 255 : 64 + (x * 37 + y * 101) % 128);
        {
            // The inner scope destroys the instance before its frames are disposed of, as both
            // layer sources return pointers to them.
            EffectInstance instance(module.Entry(), options);
            instance.SetLayerSource(0, [&](int32_t, bool) { return &input; });
            instance.SetLayerSource(11, [&](int32_t, bool) { return &sample; });
            ASSERT_EQ(0, instance.Send(PF_Cmd_GLOBAL_SETUP));
            ASSERT_EQ(0, instance.Send(PF_Cmd_PARAMS_SETUP));
            ASSERT_EQ(0, instance.Send(PF_Cmd_SEQUENCE_SETUP));
            auto set = [&](const std::string& setting) {
                std::ostringstream err;
                PF_Err status = 0;
                EXPECT_TRUE(ApplyParamSettings(instance, {setting}, err, status)) << err.str();
            };
            // Renders once and reports whether layer 11 was checked out. Clearing the calls first
            // keeps earlier renders from counting.
            auto measures = [&] {
                instance.ClearCalls();
                EXPECT_EQ(0, instance.Send(PF_Cmd_RENDER, nullptr, &output));
                for (const CallRecord& call : instance.Calls())
                    if (call.kind == CallRecord::Checkout && call.index == 11)
                        return true;
                return false;
            };
            const bool utilities = withheld == WithheldSuite::kNone;
            set("Sample Center=20,20");
            // The first render measures in both hosts, with or without the utilities; the second
            // finds the grain already measured.
            EXPECT_TRUE(measures());
            EXPECT_FALSE(measures());
            for (const char* change : {"Random Seed=5", "Mix with Original=10", "Grain Size=150"}) {
                set(change);
                // These settings shape how grain is drawn, not where it is sampled, so the stored
                // records stay good.
                EXPECT_FALSE(measures()) << change;
            }
            set("Sample Center=12,12");
            EXPECT_EQ(utilities, measures());
            set("Sample Size=40");
            // The render just above has already used up the move of the centre, so a measurement
            // here can come only from the new size.
            EXPECT_EQ(utilities, measures());
            instance.Send(PF_Cmd_SEQUENCE_SETDOWN);
            instance.Send(PF_Cmd_GLOBAL_SETDOWN);
        }
        for (PF_LayerDef* w : {&input, &output, &sample})
            HostUtilities().dispose_world(nullptr, w);
    }
}

// Gives an empty string for a file that cannot be opened, so callers check the size or emptiness
// before they look at the content.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The arguments are pasted into a shell command unquoted, so they may hold several words but need
// their own quotes for spaces. Each call overwrites event.txt; code is the exit code the host
// program must end with.
std::string Event(const RegistryHome& home, const std::string& arguments, int code = 0) {
    const std::string out = home.path() + "/event.txt";
    const std::string command = "ZKT_HOME='" + home.path() + "' '" ZKT_TEST_HOST "' --plugins '" +
                                kDir + "' event 'ZKT Match Grain' " + arguments + " > '" + out +
                                "' 2>&1";
    // On POSIX, system returns a wait status and not the exit code, so it has to be unpacked
    // before the comparison.
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == code) << ReadAll(out);
    return ReadAll(out);
}

// Both clicks hit row 2 at the same height; only the horizontal position, 30 or 10, tells saving
// from loading.
constexpr char kSave[] = "--click 2@30,24";
constexpr char kLoad[] = "--click 2@10,24";

// Every path below the folder.
std::set<std::string> Entries(const std::string& folder) {
    // A set, because directory iteration has no fixed order. It compares paths only, so a changed
    // file of the same name goes unnoticed.
    std::set<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        entries.insert(entry.path().string());
    return entries;
}

TEST(MatchGrainGrainData, GrainPresetFiles) {
    RegistryHome home;
    // The saves go below the user's home, not into the plug-in folder.
    const std::set<std::string> plugIns = Entries(kDir);
    const std::string folder = home.path() + "/ZKT Presets 3.0 AE/ZKT Match Grain/";
    // This save comes first for a reason: it creates the folder into which the altered copies are
    // written below.
    Event(home, std::string("--reply file-dialog=1:Fine.zgs ") + kSave);
    const std::string file = ReadAll(folder + "Fine.zgs");
    ASSERT_EQ(8096u, file.size());
    const char head[12] = {0x7A, 0x6B, 0x74, 0x47, 0, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_EQ(0, std::memcmp(head, file.data(), 12));
    // The 12 bytes of head and 3072 of records end at 3084; the remaining 5012 bytes of the file
    // are zeros.
    EXPECT_EQ(std::string(8096 - 3084, '\0'), file.substr(3084));
    EXPECT_EQ(plugIns, Entries(kDir));

    const std::string released = "release 2@10,24: status 0";
    const std::string locked = "changed 9 \"Lock Sample\"";
    // Cuts out the output line of the load button's release, or gives an empty string when there
    // is none. Changes reported on other lines therefore do not count.
    auto lineOf = [&](const std::string& text) {
        const size_t at = text.find(released);
        return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
    };
    // A file cut after its body loads; the load switches "Lock Sample" on.
    std::ofstream(folder + "Cut.zgs", std::ios::binary) << file.substr(0, 3084);
    EXPECT_NE(
        std::string::npos,
        lineOf(Event(home, "--reply file-dialog=1:Cut.zgs " + std::string(kLoad))).find(locked));
    // Version 2 is not read, which is said, and "Lock Sample" still ends on.
    std::string two = file;
    // Byte 7 is the low byte of the big-endian 1 in bytes 4 to 7, so only the version changes and
    // the records stay valid.
    two[7] = 2;
    std::ofstream(folder + "Two.zgs", std::ios::binary) << two;
    const std::string refused =
        Event(home, "--reply file-dialog=1:Two.zgs " + std::string(kLoad), 1);
    // The release itself still reports status 0, or lineOf would be empty; the failure shows in
    // the exit code 1 and the message.
    EXPECT_NE(std::string::npos, lineOf(refused).find(locked));
    EXPECT_NE(std::string::npos, refused.find("Error reading preset file. " + folder +
                                              "Two.zgs: it holds no grain preset"))
        << refused;
    // A cancelled dialog changes nothing of the parameters.
    const std::string cancelled =
        lineOf(Event(home, "--reply file-dialog=0 " + std::string(kLoad)));
    // Proves that the release line was found. Without this, the check below would also pass on an
    // empty string.
    EXPECT_NE("", cancelled);
    EXPECT_EQ(std::string::npos, cancelled.find(locked));
}

// An effect preset saved through the header row holds the grain block: the
// magic, the empty name and the flat records.
TEST(MatchGrainGrainData, EffectPresetsCarryTheGrainBlock) {
    RegistryHome home;
    Event(home, "--reply file-dialog=1:mine.zkp --click 1@30,22");
    const std::string preset =
        ReadAll(home.path() + "/ZKT Presets 3.0 AE/ZKT Match Grain/mine.zkp");
    ASSERT_FALSE(preset.empty());
    const std::string magic = "grsg";
    const size_t at = preset.find(magic);
    ASSERT_NE(std::string::npos, at);
    // The block must appear once only, so the offsets below cannot refer to a chance match.
    EXPECT_EQ(std::string::npos, preset.find(magic, at + 1));
    ASSERT_GE(preset.size(), at + 5 + kRecordBytes);
    // The byte after the four of the magic is the name's length; zero means the records follow at
    // once.
    EXPECT_EQ('\0', preset[at + 4]);
    const char point05[4] = {0x3D, 0x4C, char(0xCC), char(0xCD)};
    EXPECT_EQ(0, std::memcmp(point05, preset.data() + at + 5, 4));
    // Together with the line above this checks the first and the last of the 768 floats, so a
    // block cut short or shifted would show.
    EXPECT_EQ(0, std::memcmp(point05, preset.data() + at + 5 + kRecordBytes - 4, 4));
}

} // namespace
