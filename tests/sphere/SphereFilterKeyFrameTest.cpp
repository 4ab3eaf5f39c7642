// The Sphere's key frame inside real host calls, through the entry frame and
// the host library: a probe of the effect class keeps what the key frame
// holds after each time's values are written (the render time's, then each
// motion-blur snapshot's) and after the render, and the class's answers.
#include "EffectInstance.h"
#include "PluginEntry.h"
#include "ProbeFrame.h"
#include "SphereFilter.h"
#include "image/PixWorld.h"
#include "params/KeyFrame.h"
#include "platform/HostKinds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace zkt;
using namespace zkt::SphereFilterNS;

namespace {

constexpr bool kDeep = ZKT_IS_16BIT;
constexpr int32_t kWidth = 40, kHeight = 30;
// The host's time line: 30 frames a second.
constexpr float kTimeScale = 3000, kTimeStep = 100;

using Records = std::map<uint32_t, ParameterValue>;

struct Written {
    float time;
    Records keys;
};

struct Seen {
    std::vector<Written> times; // after each SetKeyFrameAtTime, in order
    Records after;              // after the render
    SInt32 status = -1;
    bool called = false;
    // The class's answers inside the call.
    std::string name, about;
    bool mp = false, geometrics = true, second = true, avxShadow = true;
    SInt32 numbering = 0, outFlags = 0, nameString = 0;
    UInt32 version = 0;
    std::vector<SInt32> ids, checkOut;
    SInt32 outside[3] = {-1, -1, -1};
};
Seen gSeen;

Records Keep(KeyFrame& k) {
    Records r;
    for (const auto& [id, record] : k.GetRecords())
        r[id] = record.GetValue();
    return r;
}

class KeyFrameProbe : public SphereFilter {
public:
    void SetKeyFrameAtTime(float t) override {
        SphereFilter::SetKeyFrameAtTime(t);
        gSeen.times.push_back({t, Keep(GetKeyFrame())});
    }
    SInt32 Render(PixWorld& source, PixWorld& destination) override {
        gSeen.status = SphereFilter::Render(source, destination);
        gSeen.after = Keep(GetKeyFrame());
        gSeen.name = GetFilterName();
        char about[256] = {};
        About(about);
        gSeen.about = about;
        gSeen.mp = IsMPFilter() != 0;
        HasAVXGeometrics(gSeen.geometrics, gSeen.second);
        gSeen.avxShadow = HasAVXDropShadow();
        gSeen.numbering = ControlIndexingMethod();
        gSeen.outFlags = GetMyOutFlags();
        gSeen.nameString = GetFilterNameStringID();
        gSeen.version = GetMyVersion();
        for (SInt16 i = 0; i < GetNumberOfParams(); ++i)
            gSeen.ids.push_back(MapControlID(i));
        gSeen.outside[0] = MapControlID(-1);
        gSeen.outside[1] = MapControlID(98);
        gSeen.outside[2] = MapControlID(-32768);
        for (const SInt32* c = GetCheckOutControls(); c != nullptr; ++c) {
            gSeen.checkOut.push_back(*c);
            if (*c == -1 || gSeen.checkOut.size() > 20)
                break;
        }
        gSeen.called = true;
        return gSeen.status;
    }
};

FilterShell* NewProbe() {
    return new (std::nothrow) KeyFrameProbe;
}

PF_Err Entry(int32_t cmd, PF_InData* in, PF_OutData* out, PF_ParamDef* params[],
             PF_LayerDef* output, void* extra) {
    const PluginCall call{cmd, in, out, params, output, extra};
    return RunPluginCall(call, NewProbe, kFilterID, nullptr);
}

// The Avid wrapper's flag, for one render.
struct AvidHost {
    AvidHost() { xIsRunningAVX = true; }
    ~AvidHost() { xIsRunningAVX = false; }
};

// A fresh instance rendering frame under the settings (zkt-host's --set
// forms).
const Seen& RenderOnce(const std::vector<std::string>& settings, int32_t frame = 0) {
    gSeen = Seen();
    probeframe::RenderOnce(Entry, kWidth, kHeight, kDeep, settings,
                           int32_t(float(frame) * kTimeStep));
    EXPECT_TRUE(gSeen.called);
    return gSeen;
}

std::optional<ParameterValue> Find(const Records& r, uint32_t id) {
    const auto at = r.find(id);
    return at == r.end() ? std::nullopt : std::optional<ParameterValue>(at->second);
}
float F(const Records& r, uint32_t id) {
    const auto v = Find(r, id);
    EXPECT_TRUE(v) << "no parameter " << id;
    return v ? v->GetFloat() : -12345.0f;
}
uint32_t U(const Records& r, uint32_t id) {
    const auto v = Find(r, id);
    EXPECT_TRUE(v) << "no parameter " << id;
    return v ? v->GetUInt32() : 12345u;
}

float Seconds(float frame) {
    return frame * kTimeStep / kTimeScale;
}

TEST(SphereFilterClass, AnswersTheShell) {
    const Seen& s = RenderOnce({});
    EXPECT_EQ("ZKT Sphere", s.name);
    EXPECT_EQ(0, s.about.rfind("ZKT Sphere3.0\n", 0)) << s.about;
    // Two further lines after the first.
    EXPECT_EQ(2, std::count(s.about.begin(), s.about.end(), '\n'));
    EXPECT_TRUE(s.mp);
    EXPECT_FALSE(s.geometrics);
    EXPECT_FALSE(s.second);
    EXPECT_FALSE(s.avxShadow);
    EXPECT_EQ(3, s.numbering);
    EXPECT_EQ(2, s.outFlags);
    EXPECT_EQ(2, s.nameString);
    EXPECT_EQ(0x00180E01u, s.version);
    ASSERT_EQ(98u, s.ids.size());
    for (SInt32 i = 0; i < 98; ++i)
        EXPECT_EQ(i, s.ids[size_t(i)]);
    for (SInt32 v : s.outside)
        EXPECT_EQ(0, v);
    EXPECT_EQ((std::vector<SInt32>{10, 12, 13, 14, 15, 16, 6, 17, 18, 27, 28, 11, 29, 30, -1}),
              s.checkOut);
    EXPECT_EQ(0, s.status);
}

// A new instance's key frame: the control defaults.
TEST(SphereFilterKeyFrame, AtTheDefaults) {
    const Seen& s = RenderOnce({});
    ASSERT_EQ(1u, s.times.size()); // no snapshots without motion blur
    const Records& k = s.after;
    for (uint32_t id : {24u, 25u, 26u, 27u})
        EXPECT_FLOAT_EQ(0, F(k, id)) << id;
    EXPECT_FLOAT_EQ(75, F(k, 713));
    EXPECT_EQ(1u, U(k, 2091));
    EXPECT_EQ(0u, U(k, 2092));
    EXPECT_EQ(0u, U(k, 2093));
    EXPECT_EQ(0u, U(k, 2048));  // Around
    EXPECT_EQ(14u, U(k, 2078)); // Overlay
    EXPECT_EQ(0u, U(k, 2079));
    for (uint32_t n = 0; n < 3; ++n) {
        EXPECT_EQ(1u, U(k, 0x07D70800u + n)) << n; // Directional
        EXPECT_EQ(0u, U(k, 2084 + n)) << n;        // Diffuse
    }
    EXPECT_EQ(0u, U(k, 2130));
    // Light 1's direction shows -90, read 90 below.
    EXPECT_FLOAT_EQ(-180, F(k, 0x07D70002u));
    // The light points just above the layer, spread to the right.
    const float sources[3] = {0.05f, 0.2f, 0.35f}, targets[3] = {0.1f, 0.25f, 0.4f};
    for (uint32_t n = 0; n < 3; ++n) {
        EXPECT_NEAR(sources[n], F(k, 457 + 14 * n), 1e-4) << n;
        EXPECT_NEAR(-0.05f, F(k, 458 + 14 * n), 1e-4) << n;
        EXPECT_NEAR(targets[n], F(k, 460 + 14 * n), 1e-4) << n;
        EXPECT_NEAR(-0.05f, F(k, 461 + 14 * n), 1e-4) << n;
    }
    // Locked, the pivot is the position.
    EXPECT_FLOAT_EQ(F(k, 4), F(k, 9));
    EXPECT_FLOAT_EQ(F(k, 5), F(k, 10));
    EXPECT_FLOAT_EQ(F(k, 20), F(k, 18));
    EXPECT_EQ(0, s.status);
}

// Every value the render writes, keyframed from frame 0 to frame 10 and
// read at frames 0 and 5 (halfway). Points are set in layer pixels of the
// 40 x 30 layer and written as fractions; reference angles are read 90
// below what is shown.
struct Row {
    uint32_t id;
    float at0, at5;
};

const std::vector<std::string> kKeyframed = {
    "Scale=40@0,80@10",
    "Position =8,6@0,28,21@10",
    "Position Z=0@0,2@10",
    "Tumble=0@0,40@10",
    "Spin=10@0,30@10",
    "Rotate=-20@0,20@10",
    "Wrap Percentage=100@0,50@10",
    "Crop Top-Left=4,3@0,8,6@10",
    "Crop Bot-Right=36,27@0,32,24@10",
    "Lock Pivot=0",
    "Pivot XY=12,9@0,16,12@10",
    "Pivot Z=0@0,1@10",
    "Camera XY=20,15@0,24,18@10",
    "Camera Z=2@0,4@10",
    "Ambient Light=75@0,25@10",
    "Source XY Light 1=0,0@0,4,3@10",
    "Source Z Light 1=1@0,3@10",
    "Elevation Light 1=10@0,30@10",
    "Direction Light 1=100@0,140@10",
    "Distance Light 1=1@0,2@10",
    "Target XY Light 1=8,0@0,12,3@10",
    "Width Light 1=20@0,40@10",
    "Intensity Light 1=100@0,50@10",
    "Specular Light 1=0@0,50@10",
    "Color Light 1=200,100,50",
    "Falloff Light 1=10@0,20@10",
    "Sweep Angle Light 1=120@0,160@10",
    "Apply Mix Light 1=100@0,50@10",
    "Width Light 3=10@0,30@10",
    "Falloff Light 2=4@0,8@10",
    "Sweep Angle Light 2=90@0,130@10",
    "Elevation Light 3=0@0,40@10",
    "Apply Mix Light 2=20@0,40@10",
    "Light 2 On=1",
    "Type#2=Spotlight",
    "Apply Mode#3=Transparency",
    "Source#3=XYZ",
    "Wrap=Tile",
};

const Row kRows[] = {
    {1, 40, 60},
    {4, 0.2f, 0.45f},
    {5, 0.2f, 0.45f},
    {20, 0, 1},
    {7, 0, 20},
    {8, 10, 20},
    {6, -20, 0},
    {103, 100, 75},
    {24, 0.1f, 0.15f},
    {25, 0.1f, 0.15f},
    {26, 0.1f, 0.15f},
    {27, 0.1f, 0.15f},
    {9, 0.3f, 0.35f},
    {10, 0.3f, 0.35f},
    {18, 0, 0.5f},
    {40, 0.5f, 0.55f},
    {41, 0.5f, 0.55f},
    {42, 2, 3},
    {713, 75, 50},
    {457, 0, 0.05f},
    {458, 0, 0.05f},
    {459, 1, 2},
    {0x07D70003u, 10, 20},
    {0x07D70002u, 10, 30},
    {0x07D70001u, 1, 1.5f},
    {460, 0.2f, 0.25f},
    {461, 0, 0.05f},
    {463, 20, 30},
    {710, 0.4f, 0.6f},
    {464, 100, 75},
    {465, 0, 25},
    {468, 10, 15},
    {547, 5, 7.5f},
    {707, 30, 50},
    {456, 100, 75},
    {491, 10, 20},
    {712, 0.2f, 0.4f},
    {482, 4, 6},
    {548, 2, 3},
    {708, 0, 20},
    {0x07D70009u, 0, 20},
    {470, 20, 30},
};

TEST(SphereFilterKeyFrame, TheValuesWrittenAtTwoTimes) {
    for (int32_t frame : {0, 5}) {
        SCOPED_TRACE(frame);
        const Seen& s = RenderOnce(kKeyframed, frame);
        ASSERT_EQ(1u, s.times.size());
        EXPECT_FLOAT_EQ(Seconds(float(frame)), s.times[0].time);
        for (const Row& r : kRows)
            EXPECT_NEAR(frame == 0 ? r.at0 : r.at5, F(s.after, r.id), 1e-4) << r.id;
        const Pix32 colour = Find(s.after, 466)->GetPix32();
        EXPECT_EQ(200, colour.red);
        EXPECT_EQ(100, colour.green);
        EXPECT_EQ(50, colour.blue);
        EXPECT_EQ(1u, U(s.after, 2091));
        EXPECT_EQ(1u, U(s.after, 2092));
        EXPECT_EQ(0u, U(s.after, 2093));
        EXPECT_EQ(1u, U(s.after, 2085));
        EXPECT_EQ(21u, U(s.after, 2080));
        EXPECT_EQ(0u, U(s.after, 0x07D70801u));
        EXPECT_EQ(1u, U(s.after, 0x07D70800u));
        EXPECT_EQ(4u, U(s.after, 2048));
        EXPECT_EQ(0u, U(s.after, 2130));
        EXPECT_EQ(0, s.status);
    }
}

// The snapshots lie at t + i x span / n from the render time on, span the
// local time step times the shutter angle over 360 (twice that under
// Avid); the scene takes the quality to 2, 4, 8 or 16 snapshots.
TEST(SphereFilterKeyFrame, SnapshotTimes) {
    const struct {
        const char* quality;
        const char* shutter;
        bool avid;
        size_t n;
        float span; // in frames
    } rows[] = {
        {"Rough", "180", false, 2, 0.5f},  {"Medium", "180", false, 4, 0.5f},
        {"Smooth", "90", false, 8, 0.25f}, {"Smoothest", "360", false, 16, 1.0f},
        {"Smooth", "0", false, 8, 0.0f},   {"Smooth", "180", true, 8, 1.0f},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.quality) + " " + r.shutter + (r.avid ? " avid" : ""));
        std::optional<AvidHost> avid;
        if (r.avid)
            avid.emplace();
        const Seen& s = RenderOnce({"Motion Blur On=1", std::string("Motion Blur=") + r.quality,
                                    std::string("Shutter Angle=") + r.shutter},
                                   3);
        ASSERT_EQ(r.n + 1, s.times.size());
        const float t = Seconds(3);
        EXPECT_FLOAT_EQ(t, s.times[0].time);
        for (size_t i = 0; i < r.n; ++i)
            EXPECT_NEAR(t + Seconds(r.span) * float(i) / float(r.n), s.times[i + 1].time, 1e-6)
                << i;
        EXPECT_EQ(0, s.status);
    }
}

// The snapshots' values follow their times; the render time's lights stay.
TEST(SphereFilterKeyFrame, SnapshotsFollowTheirTimes) {
    std::vector<std::string> settings = kKeyframed;
    settings.insert(settings.end(), {"Motion Blur On=1", "Motion Blur=Medium", "Shutter Angle=360",
                                     "Lock Pivot=1"});
    const Seen& s = RenderOnce(settings, 4);
    ASSERT_EQ(5u, s.times.size());
    for (size_t i = 1; i < s.times.size(); ++i) {
        SCOPED_TRACE(i);
        const Records& k = s.times[i].keys;
        // Frame 4 plus a quarter frame per snapshot, of 0..10 keyframes.
        const float along = (4.0f + 0.25f * float(i - 1)) / 10.0f;
        EXPECT_NEAR(40 + 40 * along, F(k, 1), 1e-3);
        EXPECT_NEAR(20 + 20 * along, F(k, 463), 1e-3);
        EXPECT_NEAR(10 + 10 * along, F(k, 468), 1e-3);
        // The width and falloff of the render time.
        EXPECT_NEAR((20 + 20 * 0.4f) * 0.02f, F(k, 710), 1e-5);
        EXPECT_NEAR((10 + 10 * 0.4f) * 0.5f, F(k, 547), 1e-4);
        EXPECT_NEAR(75 - 50 * 0.4f, F(k, 713), 1e-3);
        // Locked, the pivot is the position at every snapshot.
        EXPECT_FLOAT_EQ(F(k, 4), F(k, 9));
        EXPECT_FLOAT_EQ(F(k, 5), F(k, 10));
        EXPECT_FLOAT_EQ(F(k, 20), F(k, 18));
        EXPECT_NEAR(0.2f + 0.5f * along, F(k, 4), 1e-4);
    }
    // Afterwards the key frame holds the last snapshot's values.
    EXPECT_FLOAT_EQ(F(s.times.back().keys, 1), F(s.after, 1));
}

// No sphere at the render time (scale 0): no snapshots, whatever the
// scale does during the shutter.
TEST(SphereFilterKeyFrame, NoSphereNoSnapshots) {
    const Seen& s = RenderOnce(
        {"Motion Blur On=1", "Shutter Angle=360", "Scale=0@0,100@1", "Motion Blur=Smooth"}, 0);
    EXPECT_EQ(1u, s.times.size());
    EXPECT_EQ(0, s.status);
}

} // namespace
