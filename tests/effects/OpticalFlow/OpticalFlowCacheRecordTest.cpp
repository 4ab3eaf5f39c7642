// The motion cache as the real plug-ins keep it in their live sequence
// data: the record one render writes, byte by byte, and which changes to it
// make the next render of the same frame estimate again.
#include "EffectInstance.h"
#include "HostMemory.h"
#include "ParamSettings.h"
#include "PluginModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace zkthost;

// Large enough for the finest quality to estimate on a reduced level.
constexpr int32_t kWidth = 40, kHeight = 32;
// Velocity 50: output frame 5 lies half-way between source frames 2 and 3.
constexpr int32_t kFrame = 5;

// The head of the shell's live sequence block: the effect's slot is the
// pointer after two words.
struct LiveBlockHead {
    uint32_t flatMarker;
    uint32_t liveTag;
    void* effectData;
};

using Bytes = std::vector<unsigned char>;

uint32_t Big32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 |
           uint32_t(b[at + 3]);
}

float BigFloat(const Bytes& b, size_t at) {
    const uint32_t bits = Big32(b, at);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

void PutBig32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (24 - 8 * i));
}

void PutBigFloat(Bytes& b, size_t at, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    PutBig32(b, at, bits);
}

// A square moving one pixel per frame, in both depths.
struct Frames {
    std::vector<PF_Pixel> pixels[2];
    std::vector<PF_Pixel16> deep[2];
    PF_LayerDef worlds[2] = {};
    PF_LayerDef deepWorlds[2] = {};
    Frames() {
        for (int f = 0; f < 2; ++f) {
            for (int32_t y = 0; y < kHeight; ++y)
                for (int32_t x = 0; x < kWidth; ++x) {
                    const bool in = x >= 10 + f && x < 22 + f && y >= 8 && y < 20;
                    const PF_Pixel p{255, uint8_t(in ? 220 - 8 * (x - 10) : 30), uint8_t(6 * y),
                                     uint8_t(in ? 40 + 9 * ((x ^ y) & 15) : 90)};
                    pixels[f].push_back(p);
                    auto up = [](uint8_t v) { return uint16_t((v * 32768 + 127) / 255); };
                    deep[f].push_back(PF_Pixel16{up(p.alpha), up(p.red), up(p.green), up(p.blue)});
                }
            worlds[f].width = deepWorlds[f].width = kWidth;
            worlds[f].height = deepWorlds[f].height = kHeight;
            worlds[f].rowbytes = kWidth * 4;
            deepWorlds[f].rowbytes = kWidth * 8;
            worlds[f].data = pixels[f].data();
            deepWorlds[f].data = deep[f].data();
            deepWorlds[f].world_flags = PF_WorldFlag_DEEP;
        }
    }
};

const Frames& TheFrames() {
    static const Frames frames;
    return frames;
}

// One instance of a build, set up for frame 5 at Velocity 50, estimating
// at the finest quality.
class Instance {
public:
    explicit Instance(bool deep)
        : fModule(std::string(ZKT_EFFECT_PLUGIN_DIR) +
                  (deep ? "/ZKT OpticalFlow.aex" : "/Lib/ZKT3BitDepthSupport/ZKT OpticalFlow.ab8")),
          fOptions(Options(deep)), fInstance(fModule.Entry(), fOptions) {
        // Source frames 2 and 3; the input at the render's own frame shows 2.
        fInstance.SetLayerSource(0, [deep](int32_t frame, bool) -> const PF_LayerDef* {
            const int32_t i = frame == 3 ? 1 : 0;
            return deep ? &TheFrames().deepWorlds[i] : &TheFrames().worlds[i];
        });
    }

    bool SetUp(std::string& error) {
        if (!fModule.Loaded()) {
            error = fModule.Error();
            return false;
        }
        if (fInstance.Send(PF_Cmd_GLOBAL_SETUP) || fInstance.Send(PF_Cmd_PARAMS_SETUP) ||
            fInstance.Send(PF_Cmd_SEQUENCE_SETUP)) {
            error = fInstance.ReturnMessage();
            return false;
        }
        std::ostringstream err;
        int32_t changed = -1;
        for (const char* setting :
             {"Velocity=50", "Input Frame Rate=30", "Optical Flow Quality=Best"})
            if (!ApplyParamSetting(fInstance, setting, err, changed)) {
                error = err.str();
                return false;
            }
        return true;
    }

    ~Instance() {
        fInstance.Send(PF_Cmd_SEQUENCE_SETDOWN);
        fInstance.Send(PF_Cmd_GLOBAL_SETDOWN);
    }

    // Renders frame 5; answers the progress reports the render made (an
    // estimate reports once per row and pass).
    size_t Render() {
        fInstance.SetCurrentTime(kFrame * fOptions.timeStep);
        const size_t before = fInstance.Calls().size();
        EXPECT_EQ(0, fInstance.Send(PF_Cmd_FRAME_SETUP));
        PF_LayerDef world = {};
        EXPECT_EQ(0, HostUtilities().new_world(nullptr, kWidth, kHeight,
                                               fOptions.deep ? PF_NewWorldFlag_DEEP_PIXELS : 0,
                                               &world));
        EXPECT_EQ(0, fInstance.Send(PF_Cmd_RENDER, nullptr, &world));
        HostUtilities().dispose_world(nullptr, &world);
        EXPECT_EQ(0, fInstance.Send(PF_Cmd_FRAME_SETDOWN));
        size_t n = 0;
        for (size_t i = before; i < fInstance.Calls().size(); ++i)
            n += fInstance.Calls()[i].kind == CallRecord::Progress &&
                 fInstance.Calls()[i].time != 0;
        return n;
    }

    // The bytes of the cache handle in the effect's slot.
    Bytes Record() {
        HostMemory& memory = HostMemory::Instance();
        auto* block = static_cast<LiveBlockHead*>(memory.Lock(fInstance.SequenceData()));
        Bytes bytes;
        if (block && block->effectData) {
            const auto handle = static_cast<PF_Handle>(block->effectData);
            const auto* data = static_cast<const unsigned char*>(memory.Lock(handle));
            bytes.assign(data, data + memory.Size(handle));
            memory.Unlock(handle);
        }
        memory.Unlock(fInstance.SequenceData());
        return bytes;
    }

    // Overwrites the cache handle's bytes (the handle keeps its size).
    void SetRecord(const Bytes& bytes) {
        HostMemory& memory = HostMemory::Instance();
        auto* block = static_cast<LiveBlockHead*>(memory.Lock(fInstance.SequenceData()));
        ASSERT_TRUE(block && block->effectData);
        const auto handle = static_cast<PF_Handle>(block->effectData);
        ASSERT_LE(bytes.size(), size_t(memory.Size(handle)));
        std::memcpy(memory.Lock(handle), bytes.data(), bytes.size());
        memory.Unlock(handle);
        memory.Unlock(fInstance.SequenceData());
    }

private:
    static HostOptions Options(bool deep) {
        HostOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.deep = deep;
        return options;
    }

    PluginModule fModule;
    HostOptions fOptions;
    EffectInstance fInstance;
};

class OpticalFlowCacheRecord : public ::testing::TestWithParam<bool> {};

TEST_P(OpticalFlowCacheRecord, HoldsTheRendersFramesRatesAndSettingsAtTheirOffsets) {
    Instance instance(GetParam());
    std::string error;
    ASSERT_TRUE(instance.SetUp(error)) << error;
    ASSERT_GT(instance.Render(), 0u) << "the first render estimates";
    const Bytes r = instance.Record();
    ASSERT_GE(r.size(), 90u);
    EXPECT_EQ(0x00, r[0]);
    EXPECT_EQ(0x01, r[1]); // version 1, big-endian
    EXPECT_EQ(uint32_t(kFrame * 100), Big32(r, 6)); // the host time of the render
    EXPECT_EQ(2u, Big32(r, 10));
    EXPECT_EQ(3u, Big32(r, 14));
    EXPECT_EQ(30.0f, BigFloat(r, 18));
    EXPECT_EQ(30.0f, BigFloat(r, 22)); // 3000 ticks a second, 100 a frame
    EXPECT_EQ(0.0f, BigFloat(r, 26));  // "Start/Offset Frame"
    EXPECT_EQ(0u, Big32(r, 30));       // "Offset Keyframe"
    EXPECT_EQ(50.0f, BigFloat(r, 34)); // "Velocity"
    EXPECT_EQ(0u, Big32(r, 38));       // "Use Reverse Estimation"
    EXPECT_EQ(0u, Big32(r, 42));       // "Optical Flow Quality" Best
    EXPECT_EQ(2u, Big32(r, 54)); // high, as the shell counts it
    EXPECT_EQ(uint32_t(kWidth), Big32(r, 58));
    EXPECT_EQ(uint32_t(kHeight), Big32(r, 62));
    EXPECT_EQ(3u, Big32(r, 70)); // 871 answers its default: it has no control
    // The field's size twice, then the flow maps of 16.16 displacements.
    const uint32_t w = Big32(r, 82), h = Big32(r, 86);
    EXPECT_EQ(w, Big32(r, 74));
    EXPECT_EQ(h, Big32(r, 78));
    ASSERT_GT(w, 0u);
    ASSERT_GT(h, 0u);
    EXPECT_EQ(90 + 8 * size_t(w) * h, r.size());
    EXPECT_EQ(r.size(), size_t(Big32(r, 2))); // the stored size: the whole record
}

TEST(OpticalFlowCacheHeader, BothBuildsWriteTheSame) {
    Bytes heads[2];
    for (bool deep : {false, true}) {
        Instance instance(deep);
        std::string error;
        ASSERT_TRUE(instance.SetUp(error)) << error;
        instance.Render();
        heads[deep] = instance.Record();
        ASSERT_GE(heads[deep].size(), 90u);
        heads[deep].resize(90);
    }
    EXPECT_EQ(heads[0], heads[1]);
}

// A change to the record between two renders of the same frame, and
// whether the second render estimates again.
struct Change {
    const char* name;
    std::function<void(Bytes&)> apply;
    bool estimates;
};

void Add(Bytes& b, size_t at, int32_t by) { PutBig32(b, at, Big32(b, at) + uint32_t(by)); }

void Scale(Bytes& b, size_t at, float by) { PutBigFloat(b, at, BigFloat(b, at) * by); }

const Change kChanges[] = {
    {"Unchanged", [](Bytes&) {}, false},
    {"AnotherVersionIsNotRead", [](Bytes& b) { b[1] = 2; }, true},
    {"ALargerStoredSize", [](Bytes& b) { Add(b, 2, 1); }, true},
    {"ASmallerStoredSize", [](Bytes& b) { Add(b, 2, -1); }, false},
    {"TheTimeIsNotCompared", [](Bytes& b) { Add(b, 6, 700); }, false},
    {"TheSourceFrame", [](Bytes& b) { Add(b, 10, 1); }, true},
    {"TheNextSourceFrame", [](Bytes& b) { Add(b, 14, 1); }, true},
    {"TheInputRate", [](Bytes& b) { Scale(b, 18, 0.5f); }, true},
    {"TheOutputRate", [](Bytes& b) { Scale(b, 22, 0.5f); }, true},
    {"TheOffset", [](Bytes& b) { PutBigFloat(b, 26, 1.0f); }, true},
    {"TheOffsetKeyframe", [](Bytes& b) { PutBig32(b, 30, 1); }, true},
    {"TheVelocity", [](Bytes& b) { Scale(b, 34, 2.0f); }, true},
    {"AVelocityNotANumber",
     [](Bytes& b) { PutBigFloat(b, 34, std::numeric_limits<float>::quiet_NaN()); }, true},
    {"TheReverseEstimation", [](Bytes& b) { PutBig32(b, 38, 1); }, true},
    {"TheFlowQuality", [](Bytes& b) { PutBig32(b, 42, 2); }, true},
    {"TheVelocityLimit", [](Bytes& b) { Scale(b, 46, 0.5f); }, true},
    {"TheEdgeContrast", [](Bytes& b) { PutBigFloat(b, 50, BigFloat(b, 50) + 1.0f); }, true},
    {"TheRenderQualityIsNotCompared", [](Bytes& b) { PutBig32(b, 54, 1); }, false},
    {"ThePixelWidth", [](Bytes& b) { Add(b, 58, 1); }, true},
    {"ThePixelHeight", [](Bytes& b) { Add(b, 62, 1); }, true},
    {"TheLowVelocityTerm", [](Bytes& b) { PutBigFloat(b, 66, BigFloat(b, 66) + 1.0f); }, true},
    {"Parameter871IsNotCompared", [](Bytes& b) { PutBig32(b, 70, 0); }, false},
    {"TheFieldWidth", [](Bytes& b) { Add(b, 74, 1); }, true},
    {"TheFieldHeight", [](Bytes& b) { Add(b, 78, -1); }, true},
    {"TheMapWidth", [](Bytes& b) { Add(b, 82, 1); }, true},
    {"TheMapHeight", [](Bytes& b) { Add(b, 86, 1); }, true},
};

class OpticalFlowCacheChange : public ::testing::TestWithParam<Change> {};

TEST_P(OpticalFlowCacheChange, DecidesWhetherTheNextRenderEstimates) {
    for (bool deep : {false, true}) {
        SCOPED_TRACE(deep ? "16 bits" : "8 bits");
        Instance instance(deep);
        std::string error;
        ASSERT_TRUE(instance.SetUp(error)) << error;
        ASSERT_GT(instance.Render(), 0u);
        Bytes record = instance.Record();
        ASSERT_GE(record.size(), 90u);
        GetParam().apply(record);
        instance.SetRecord(record);
        EXPECT_EQ(GetParam().estimates, instance.Render() > 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Fields, OpticalFlowCacheChange, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<Change>& info) {
                             return std::string(info.param.name);
                         });

INSTANTIATE_TEST_SUITE_P(Builds, OpticalFlowCacheRecord, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "SixteenBits" : "EightBits");
                         });

} // namespace
