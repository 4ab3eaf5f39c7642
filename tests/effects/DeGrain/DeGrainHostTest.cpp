// DeGrain as the host sees it beyond its case table: registration, the
// controls each Setup step leaves enabled, the low-resolution warning, and
// the profiles in the flattened sequence data (bit for bit back, and the
// 16-bit instance's profiles rendered by the 8-bit twin).
#include "EffectInstance.h"
#include "HostProgram.h"
#include "ParamSettings.h"
#include "PluginModule.h"
#include "PngImage.h"
#include "RegistryHome.h"
#include "TextCount.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace zkthost;

const std::string kDir = ZKT_EFFECT_PLUGIN_DIR;
constexpr char kName[] = "ZKT DeGrain";
// The same effect built twice: the .aex takes deep frames, the .ab8 is its 8-bit twin. The tests
// below load each file directly.
const std::string kAex = kDir + "/ZKT DeGrain.aex";
const std::string kAb8 = kDir + "/Lib/ZKT3BitDepthSupport/ZKT DeGrain.ab8";

// The process id keeps test processes running side by side from overwriting each other's files.
// Within one process the same name gives the same path.
std::string Temp(const std::string& name) {
    return ::testing::TempDir() + "/degrain_" + std::to_string(getpid()) + "_" + name;
}

// A repeatable pattern between 90 and 169 that differs by channel. For x 2, y 1, c 1: (74 + 11 +
// 23) * 5 = 540, 540 % 80 = 60, so the value is 150.
uint8_t Wobble(int32_t x, int32_t y, int32_t c) {
    return uint8_t(90 + ((x * 37 + y * 11 + c * 23) * (x + 3 * c)) % 80);
}

// Each call rewrites the same file with the same pixels, so a test may call it twice in one
// command line and name one picture.
std::string Input() {
    const std::string path = Temp("in.png");
    std::vector<PF_Pixel> pixels;
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 24; ++x)
            pixels.push_back(PF_Pixel{255, Wobble(x, y, 0), Wobble(x, y, 1), Wobble(x, y, 2)});
    PF_LayerDef world = {};
    world.width = 24;
    world.height = 16;
    world.rowbytes = 24 * 4;
    world.data = pixels.data();
    std::string error;
    EXPECT_TRUE(PngFrame::Write(path, world, error)) << error;
    return path;
}

TEST(DeGrainHost, Registration) {
    const auto deep = ReadPluginPipl(kAex);
    const auto eight = ReadPluginPipl(kAb8);
    ASSERT_TRUE(deep && eight);
    // The two flag values differ in the single bit 0x2000000; everything compared in the loop
    // below must be the same in both files.
    EXPECT_EQ(0x6008013u, deep->globalFlags);
    EXPECT_EQ(0x4008013u, eight->globalFlags);
    for (const PiplInfo& p : {*deep, *eight}) {
        EXPECT_EQ(kName, p.name);
        EXPECT_EQ("ZKT3 Effects", p.category);
        EXPECT_EQ("ZKT3DeGrain", p.matchName);
        EXPECT_EQ(0x180E01u, p.version);
    }
    const std::string json = HostProgramOutput("--json", "params 'ZKT DeGrain'");
    // The identifiers do not follow the rows: row 4 carries 852 and row 16 carries 520. An empty
    // row 46 shows that the list has ended by then.
    EXPECT_EQ(852, JsonNumber(JsonRow(json, 4), "id"));
    EXPECT_EQ(520, JsonNumber(JsonRow(json, 16), "id"));
    EXPECT_EQ("", JsonRow(json, 46));
}

// Looks for the exact text, spacing included. A row without it, even an empty one, reads as
// enabled.
bool Disabled(const std::string& json, int index) {
    return JsonRow(json, index).find("\"disabled\": true") != std::string::npos;
}

// Host indices: 2 View, 3 View Contrast, 5 Lock Sample, 7-10 the sample
// controls, 12 Filter Strength, 13 HiPass, 14 Threshold, 15 Edge Padding.
TEST(DeGrainHost, EachSetupStepEnablesItsControls) {
    struct Row {
        const char* setup;
        std::vector<int> enabled;
    };
    // Only the enabled controls are listed. Any other index in the loop below must be disabled, so
    // "2: Blur Grain" expects 12 enabled and the remaining ten greyed.
    const Row rows[] = {{"Normal", {2, 5, 7, 8, 9, 10, 12, 13, 14, 15}},
                        {"1: Select Sample", {7, 8, 9, 10}},
                        {"2: Blur Grain", {12}},
                        {"3: Suppress Ripples", {3, 13}},
                        {"4: Restore Detail", {14}}};
    for (const Row& r : rows) {
        const std::string json = HostProgramOutput(
            "--json", std::string("params 'ZKT DeGrain' --set 'Setup=") + r.setup + "'");
        for (int index : {2, 3, 5, 7, 8, 9, 10, 12, 13, 14, 15}) {
            const bool enabled =
                std::find(r.enabled.begin(), r.enabled.end(), index) != r.enabled.end();
            EXPECT_EQ(!enabled, Disabled(json, index)) << r.setup << " " << index;
        }
    }
    // Removed Grain enables View Contrast; Lock Sample greys the sample.
    const std::string locked = HostProgramOutput(
        "--json", "params 'ZKT DeGrain' --set 'View=Removed Grain' --set 'Lock Sample=1'");
    EXPECT_FALSE(Disabled(locked, 3));
    for (int index : {7, 8, 9, 10})
        EXPECT_TRUE(Disabled(locked, index)) << index;
    // Without the param-utils suite nothing greys View, although the table above has it disabled
    // in this same Setup step.
    const std::string plain = HostProgramOutput("--json --without-suite param-utils",
                                                "params 'ZKT DeGrain' --set 'Setup=2: Blur Grain'");
    EXPECT_FALSE(Disabled(plain, 2));
}

TEST(DeGrainHost, LowResolutionWarnsOncePerLoad) {
    const std::string warning = "not accurate when application is set to low resolution";
    const std::string frames = Temp("low####.png");
    const std::string log = HostProgramOutput(
        "", "render 'ZKT DeGrain' -i '" + Input() + "' -o '" + frames +
                "' --downsample 2 --frames 0-2 --set 'View=Sample Layer' --layer 'Sample Layer=" +
                Input() + "'");
    // Three frames are rendered at half resolution in one run, yet the warning may appear in the
    // log just once.
    EXPECT_EQ(1u, Count(log, warning)) << log;
}

// One instance of a plug-in file over a frame of its own.
class Instance {
public:
    Instance(const std::string& path, bool deep) : fModule(path), fDeep(deep) {
        HostOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.deep = deep;
        const int32_t flags = deep ? PF_NewWorldFlag_DEEP_PIXELS : 0;
        HostUtilities().new_world(nullptr, kWidth, kHeight, flags, &fInput);
        HostUtilities().new_world(nullptr, kWidth, kHeight, flags, &fOutput);
        for (int32_t y = 0; y < kHeight; ++y) {
            // Rows are stepped by the world's own rowbytes, which may be larger than the pixels
            // need.
            auto* row = static_cast<uint8_t*>(fInput.data) + ptrdiff_t(y) * fInput.rowbytes;
            for (int32_t x = 0; x < kWidth; ++x)
                for (int c = 0; c < 4; ++c) {
                    const uint8_t v8 = c == 0 ? 255 : Wobble(x, y, c);
                    if (deep) {
                        // Scales 0..255 to 0..32768, rounded to nearest: 255 gives 32768, and 128
                        // gives 4194431 / 255 = 16448.
                        const uint16_t v = uint16_t((v8 * 32768 + 127) / 255);
                        std::memcpy(row + (x * 4 + c) * 2, &v, 2);
                    } else {
                        row[x * 4 + c] = v8;
                    }
                }
        }
        EXPECT_TRUE(fModule.Loaded()) << fModule.Error();
        fInstance = std::make_unique<EffectInstance>(fModule.Entry(), options);
        // The source hands out the address of fInput whatever the time asked for, so the world
        // must stay alive and in place as long as fInstance does.
        fInstance->SetLayerSource(0, [this](int32_t, bool) { return &fInput; });
        EXPECT_EQ(0, fInstance->Send(PF_Cmd_GLOBAL_SETUP));
        EXPECT_EQ(0, fInstance->Send(PF_Cmd_PARAMS_SETUP));
        EXPECT_EQ(0, fInstance->Send(PF_Cmd_SEQUENCE_SETUP));
    }
    // Undoes the setup in reverse. The instance goes before the worlds because its layer source
    // points into fInput.
    ~Instance() {
        fInstance->Send(PF_Cmd_SEQUENCE_SETDOWN);
        fInstance->Send(PF_Cmd_GLOBAL_SETDOWN);
        fInstance.reset();
        HostUtilities().dispose_world(nullptr, &fInput);
        HostUtilities().dispose_world(nullptr, &fOutput);
    }
    // Fails either when a setting is refused, with the reason in err, or when status comes back
    // with an error code.
    void Set(const std::vector<std::string>& settings) {
        std::ostringstream err;
        PF_Err status = 0;
        EXPECT_TRUE(ApplyParamSettings(*fInstance, settings, err, status)) << err.str();
        EXPECT_EQ(0, status);
    }
    std::vector<unsigned char> Flatten() {
        EXPECT_EQ(0, fInstance->Send(PF_Cmd_SEQUENCE_FLATTEN));
        return fInstance->SequenceBytes();
    }
    // The bytes must be in place before the command is sent, since the effect rebuilds its
    // sequence data from them.
    void Reload(const std::vector<unsigned char>& flat) {
        fInstance->SetSequenceBytes(flat);
        EXPECT_EQ(0, fInstance->Send(PF_Cmd_SEQUENCE_RESETUP));
    }
    // Copies whole rows, any padding included, because the next render writes into the same
    // fOutput.
    std::vector<uint8_t> Render() {
        EXPECT_EQ(0, fInstance->Send(PF_Cmd_RENDER, nullptr, &fOutput));
        const auto* data = static_cast<const uint8_t*>(fOutput.data);
        return std::vector<uint8_t>(data, data + size_t(fOutput.rowbytes) * kHeight);
    }

    static constexpr int32_t kWidth = 20, kHeight = 12;

private:
    // Declared first and so destroyed last: the plug-in's code stays loaded until fInstance, which
    // calls its entry point, is gone.
    PluginModule fModule;
    bool fDeep;
    PF_LayerDef fInput = {};
    PF_LayerDef fOutput = {};
    std::unique_ptr<EffectInstance> fInstance;
};

// The shell's marker and version come first, then the 192 floats.
constexpr size_t kProfilesAt = 6;
constexpr size_t kProfileBytes = 192 * 4;

// Overwrites the 768 profile bytes from offset 6 and leaves the rest alone, so flat must hold at
// least 774 bytes.
std::vector<unsigned char> WithProfiles(std::vector<unsigned char> flat) {
    for (size_t i = 0; i < 192; ++i) {
        // Value 7 is a denormal, which would be lost if the round trip flushed tiny numbers to
        // zero. The others run from 0 to 0.056; value 3 is 39 % 29 = 10, so 0.02.
        float v = i == 7 ? 1e-40f : 0.002f * float((i * 13) % 29);
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        // Highest byte first, whatever the machine's own byte order.
        for (int b = 0; b < 4; ++b)
            flat[kProfilesAt + i * 4 + size_t(b)] = uint8_t(bits >> (24 - 8 * b));
    }
    return flat;
}

TEST(DeGrainSequence, FreshInstanceFlattensTheDefaultProfiles) {
    // Declared before the instance so that it outlives the setdown commands sent by the instance's
    // destructor.
    RegistryHome home;
    Instance g(kAex, true);
    const std::vector<unsigned char> flat = g.Flatten();
    ASSERT_GE(flat.size(), kProfilesAt + kProfileBytes);
    // The float nearest 0.05, highest byte first; all 192 default values must equal it.
    const unsigned char point05[4] = {0x3D, 0x4C, 0xCC, 0xCD};
    for (size_t i = 0; i < kProfileBytes; i += 4)
        ASSERT_EQ(0, std::memcmp(point05, &flat[kProfilesAt + i], 4)) << i;
}

TEST(DeGrainSequence, FlattenAndReSetupKeepTheProfilesBitForBit) {
    RegistryHome home;
    for (const std::string& file : {kAex, kAb8}) {
        Instance g(file, file == kAex);
        const std::vector<unsigned char> shaped = WithProfiles(g.Flatten());
        g.Reload(shaped);
        // Compares the whole flattened block, so the bytes before and after the profiles must
        // survive too.
        EXPECT_EQ(shaped, g.Flatten()) << file;
    }
}

// Profiles the 16-bit instance holds filter its 8-bit frames (rendered by
// the twin) as the twin alone filters with them.
TEST(DeGrainSequence, TheTwinFiltersWithTheSameProfiles) {
    RegistryHome home;
    const std::vector<std::string> settings = {"Lock Sample=1", "Filter Strength=60",
                                               "Edge Padding=8"};
    std::vector<uint8_t> frames[2];
    int k = 0;
    for (const std::string& file : {kAex, kAb8}) {
        // Both files get 8-bit frames here, unlike the test above where the .aex runs deep.
        Instance g(file, false);
        g.Set(settings);
        // Lock Sample is already set, so the render keeps these planted profiles.
        g.Reload(WithProfiles(g.Flatten()));
        frames[k++] = g.Render();
    }
    EXPECT_EQ(frames[0], frames[1]);
    Instance plain(kAb8, false);
    plain.Set(settings);
    // The default profiles must give another picture; otherwise the equality above would also hold
    // if both files ignored the planted ones.
    EXPECT_NE(frames[1], plain.Render());
}

} // namespace
