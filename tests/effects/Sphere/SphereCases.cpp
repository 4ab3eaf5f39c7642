// The Sphere through its real plug-in files: the lit sphere with its drop
// shadow and without, the faces with and without an "Alternate Back" of
// another size, the three lights one at a time, the motion-blur snapshots
// counted by the times the effect reads its controls at (all at the frame
// for a closed shutter), a sphere of no size, and frames down to one pixel.
// The sphere's edge is resampled at each build's own precision: there the
// depths agree by alpha and colour times alpha.
#include "EffectBench.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace effectbench;
using zkthost::CallRecord;

constexpr char kEffect[] = "ZKT Sphere";
constexpr int32_t kWidth = 24, kHeight = 18;
constexpr int32_t kSpinParam = 15, kAlternateBackParam = 7;

Colour PicturePixel(int32_t x, int32_t y) {
    // Red never leads green and blue, so the red back layer is told apart.
    return Colour{255, uint8_t(20 + 4 * x), uint8_t(100 + 8 * y), uint8_t(220 - 4 * (x + y))};
}
const InputFrame kPicture{kWidth, kHeight, PicturePixel};
// The back layer: red, and of another size than the front.
const InputFrame kRedBack = Solid(10, 8, Colour{255, 230, 20, 20});

// Lit by the ambient light alone, without a shadow: the texture's colours.
const std::vector<std::string> kPlain = {"Light 1 On=0", "Ambient Light=100", "Drop Shadow On=0"};

std::vector<std::string> Plain(std::vector<std::string> settings) {
    settings.insert(settings.begin(), kPlain.begin(), kPlain.end());
    return settings;
}

EffectCase Case(const char* name, std::vector<std::string> settings,
                std::vector<EffectCase::Reference> references = {}) {
    EffectCase c;
    c.name = name;
    c.effect = kEffect;
    c.settings = std::move(settings);
    c.input = kPicture;
    c.tolerance = 1;
    c.deepTolerance = 4;
    c.premultipliedAgree = true;
    c.references = std::move(references);
    return c;
}

// Counts the frame's drawn pixels (alpha above 0) by whether red leads.
struct Drawn {
    int total = 0, red = 0;
};
Drawn Count(int32_t width, int32_t height, const std::function<Colour(int32_t, int32_t)>& at) {
    Drawn d;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const Colour p = at(x, y);
            if (p.alpha == 0)
                continue;
            ++d.total;
            if (p.red > p.green + 40 && p.red > p.blue + 40)
                ++d.red;
        }
    return d;
}

// The sphere at rest covers the frame's centre; the shadow falls beside it
// (near enough to show in the small frame).
EffectCase Defaults() {
    EffectCase c = Case("TheDefaultsDrawALitSphereWithItsShadow", {"Shadow Distance=4"},
                        {OtherThan({"Shadow Distance=4", "Drop Shadow On=0"}),
                         OtherThan({"Shadow Distance=4", "Light 1 On=0"})});
    c.checkFrame = [](int, int32_t width, int32_t height,
                      const std::function<Colour(int32_t, int32_t)>& at) {
        EXPECT_EQ(255, at(width / 2, height / 2).alpha);
        EXPECT_GT(Count(width, height, at).total, width * height / 4);
    };
    return c;
}

// Off, the shadow's settings change nothing.
EffectCase ShadowOff() {
    return Case("DropShadowOffDrawsTheSphereAlone", {"Drop Shadow On=0"},
                {SameAs({"Drop Shadow On=0", "Shadow Distance=120", "Shadow Softness=50",
                         "Shadow Color=0,0,255"}),
                 OtherThan({"Drop Shadow On=1", "Shadow Distance=4"})});
}

// Front only: the back layer is not asked for.
EffectCase FrontOnly() {
    EffectCase c = Case("FacesFrontLeavesTheAlternateBackAlone", Plain({"Faces=Front"}));
    c.layers = {{"Alternate Back", kRedBack}};
    c.checkCalls = [](const std::vector<CallRecord>& calls) {
        for (const CallRecord& call : calls)
            EXPECT_FALSE(call.kind == CallRecord::Checkout && call.index == kAlternateBackParam);
    };
    c.checkFrame = [](int, int32_t width, int32_t height,
                      const std::function<Colour(int32_t, int32_t)>& at) {
        EXPECT_EQ(0, Count(width, height, at).red);
    };
    return c;
}

// Back only: the inner faces, showing the back layer brought to the front's
// size, or the front itself without one.
EffectCase BackOnly(bool withLayer) {
    EffectCase c = Case(withLayer ? "FacesBackShowsTheAlternateBackOfAnotherSize"
                                  : "FacesBackWithoutALayerShowsTheFront",
                        Plain({"Faces=Back"}));
    if (withLayer)
        c.layers = {{"Alternate Back", kRedBack}};
    c.checkFrame = [withLayer](int, int32_t width, int32_t height,
                               const std::function<Colour(int32_t, int32_t)>& at) {
        const Drawn d = Count(width, height, at);
        EXPECT_GT(d.total, 0);
        if (withLayer)
            EXPECT_EQ(d.total, d.red);
        else
            EXPECT_EQ(0, d.red);
    };
    return c;
}

// Both: the front at half opacity over the red back.
EffectCase Both(bool withLayer) {
    EffectCase c = Case(withLayer ? "FacesBothLaysTheFrontOverTheAlternateBack"
                                  : "FacesBothWithoutALayerUsesTheFrontTwice",
                        Plain({"Faces=Both", "Front Opacity=50"}),
                        {OtherThan(Plain({"Faces=Front", "Front Opacity=50"}))});
    if (withLayer)
        c.layers = {{"Alternate Back", kRedBack}};
    c.checkFrame = [withLayer](int, int32_t width, int32_t height,
                               const std::function<Colour(int32_t, int32_t)>& at) {
        const Drawn d = Count(width, height, at);
        EXPECT_GT(d.total, 0);
        if (withLayer)
            EXPECT_GT(d.red, 0);
        else
            EXPECT_EQ(0, d.red);
    };
    return c;
}

// Each light alone, of its own type, aimed at the sphere from in front of
// it: each lights the sphere its own way.
std::vector<std::string> Aimed(int light, const char* type) {
    static const char* const kTypes[3] = {"Type#1", "Type#2", "Light"};
    static const char* const kSources[3] = {"Source#2", "Source#3", "Source#4"};
    const std::string l = " Light " + std::to_string(light);
    return {"Light 1 On=0",
            "Light " + std::to_string(light) + " On=1",
            std::string(kTypes[light - 1]) + "=" + type,
            std::string(kSources[light - 1]) + "=XYZ",
            "Source XY" + l + "=" + std::to_string(6 * light) + ",9",
            "Source Z" + l + "=2",
            "Target XY" + l + "=12,9",
            "Intensity" + l + "=30",
            "Drop Shadow On=0"};
}

EffectCase OneLight(int light, const char* type) {
    static const char* const kNames[3] = {"OnlyLight1LightsTheSphere", "OnlyLight2LightsTheSphere",
                                          "OnlyLight3LightsTheSphere"};
    static const char* const kTypes[3] = {"Diffuse", "Spotlight", "Zorov Evazu"};
    std::vector<EffectCase::Reference> others = {OtherThan({"Light 1 On=0", "Drop Shadow On=0"})};
    for (int other = 1; other <= 3; ++other)
        if (other != light)
            others.push_back(OtherThan(Aimed(other, kTypes[other - 1])));
    return Case(kNames[light - 1], Aimed(light, type), std::move(others));
}

// The times the effect reads "Spin" at in a render: the render time's,
// then each snapshot's.
std::vector<int32_t> SpinTimes(const std::vector<CallRecord>& calls) {
    std::vector<int32_t> times;
    for (const CallRecord& call : calls)
        if (call.kind == CallRecord::Checkout && call.index == kSpinParam)
            times.push_back(call.time);
    return times;
}

const std::vector<std::string> kTurning = {"Spin=0@0,90@10", "Drop Shadow On=0"};

std::vector<std::string> Turning(std::vector<std::string> settings) {
    settings.insert(settings.begin(), kTurning.begin(), kTurning.end());
    return settings;
}

// "Medium" takes four snapshots over a 180 degree shutter (half the 100
// unit frame step): at 300, 312.5, 325 and 337.5, none before the frame.
EffectCase Snapshots() {
    EffectCase c = Case("SnapshotsLieAtTheFrameAndAfterIt",
                        Turning({"Motion Blur On=1", "Motion Blur=Medium"}),
                        {OtherThan(Turning({"Motion Blur On=0"}), 3)});
    c.frame = 3;
    c.checkCalls = [](const std::vector<CallRecord>& calls) {
        const std::vector<int32_t> times = SpinTimes(calls);
        // The frame drawn once reads its controls at the frame's time only.
        if (times.size() == 1)
            return;
        EXPECT_EQ((std::vector<int32_t>{300, 300, 313, 325, 338}), times);
    };
    return c;
}

// A closed shutter puts every snapshot at the frame's time: any number of
// them draws the same frame.
EffectCase ClosedShutter() {
    EffectCase c =
        Case("AClosedShutterPutsEverySnapshotAtTheFrame",
             Turning({"Motion Blur On=1", "Motion Blur=Smooth", "Shutter Angle=0"}),
             {SameAs(Turning({"Motion Blur On=1", "Motion Blur=Rough", "Shutter Angle=0"}), 3)});
    c.frame = 3;
    c.checkCalls = [](const std::vector<CallRecord>& calls) {
        const std::vector<int32_t> times = SpinTimes(calls);
        EXPECT_GT(times.size(), 1u);
        EXPECT_EQ(std::set<int32_t>{300}, std::set<int32_t>(times.begin(), times.end()));
    };
    return c;
}

// Under the Avid wrapper the snapshots smear the turn as well.
EffectCase Avid() {
    EffectCase c = Case("UnderAvidTheSnapshotsSmearTheTurn",
                        Turning({"Motion Blur On=1", "Motion Blur=Medium"}),
                        {OtherThan(Turning({"Motion Blur On=1", "Shutter Angle=0"}), 3)});
    c.frame = 3;
    c.wrapper = zkthost::HostWrapper::kAvid;
    return c;
}

// Scale 0: no sphere, so nothing drawn (nor any shadow), motion blur or not.
EffectCase NoSize() {
    EffectCase c = Case("ASphereOfNoSizeDrawsNothing",
                        {"Scale=0@0,100@10", "Motion Blur On=1", "Shutter Angle=360"});
    c.model = [](int32_t, int32_t, int) { return Colour{0, 0, 0, 0}; };
    c.checkCalls = [](const std::vector<CallRecord>& calls) {
        EXPECT_EQ(1u, SpinTimes(calls).size());
    };
    return c;
}

// Locked, the pivot's own settings change nothing.
EffectCase LockedPivot() {
    return Case("ALockedPivotFollowsThePosition",
                {"Tumble=40", "Pivot XY=2,3", "Pivot Z=1", "Drop Shadow On=0"},
                {SameAs({"Tumble=40", "Drop Shadow On=0"}),
                 OtherThan({"Tumble=40", "Lock Pivot=0", "Pivot XY=2,3", "Pivot Z=1",
                            "Drop Shadow On=0"})});
}

EffectCase Cropped() {
    return Case("TheCropCornersCutTheTexture", Plain({"Crop Top-Left=12,0"}),
                {OtherThan(Plain({}))});
}

EffectCase Small(const char* name, int32_t width, int32_t height) {
    EffectCase c = Case(name, {});
    c.input = InputFrame{width, height, PicturePixel};
    c.checkFrame = [width, height](int, int32_t w, int32_t h,
                                   const std::function<Colour(int32_t, int32_t)>&) {
        EXPECT_EQ(width, w);
        EXPECT_EQ(height, h);
    };
    return c;
}

// The "Source" layer refused: its status, nothing drawn.
EffectCase SourceRefused() {
    EffectCase c = Case("ARefusedSourceEndsWithItsStatus", {});
    c.refused = {{3, 0}};
    c.status = zkthost::kHostRefused;
    return c;
}

// The "Alternate Back" refused: the error is seen once the snapshots are
// set up, the scene is not drawn, and both layers go back to the host.
EffectCase AlternateBackRefused() {
    EffectCase c =
        Case("ARefusedAlternateBackEndsWithItsStatus", {"Motion Blur On=1", "Spin=0@0,90@10"});
    c.layers = {{"Alternate Back", kRedBack}};
    c.refused = {{kAlternateBackParam, 0}};
    c.status = zkthost::kHostRefused;
    return c;
}

const EffectCase kCases[] = {
    Defaults(),
    ShadowOff(),
    FrontOnly(),
    BackOnly(false),
    BackOnly(true),
    Both(false),
    Both(true),
    OneLight(1, "Diffuse"),
    OneLight(2, "Spotlight"),
    OneLight(3, "Zorov Evazu"),
    Snapshots(),
    ClosedShutter(),
    Avid(),
    NoSize(),
    LockedPivot(),
    Cropped(),
    Small("AOnePixelFrame", 1, 1),
    Small("AThreeByTwoFrame", 3, 2),
    SourceRefused(),
    AlternateBackRefused(),
};

} // namespace

ZKT_EFFECT_CASES(Sphere, kCases);
