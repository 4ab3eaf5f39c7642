// The Cube through its plug-in files: seen straight on and unlit its front
// is the picture itself; the shadow and light switches equal their zero
// settings; the locks make the locked values meaningless; the front layer
// on every face. The edges of turned faces are resampled at each build's
// own precision, their faint colour beyond what 8 bits hold: there the
// depths agree by alpha and colour times alpha, within 4 levels.
#include "EffectBench.h"

#include <vector>

namespace {

using namespace effectbench;

constexpr char kEffect[] = "ZKT Cube";

// Opaque, every pixel unlike its neighbours.
const InputFrame kPicture{
    16, 12, [](int32_t x, int32_t y) {
        return Colour{255, uint8_t(20 + 13 * x), uint8_t(30 + 17 * y), uint8_t(200 - 5 * (x + y))};
    }};

// The box turned so that several faces show.
const std::vector<std::string> kTurned = {"Tumble=30", "Spin=35"};

EffectCase Case(const char* name, std::vector<std::string> settings) {
    EffectCase c;
    c.name = name;
    c.effect = kEffect;
    c.settings = std::move(settings);
    c.input = kPicture;
    c.tolerance = 1;
    return c;
}

std::vector<std::string> Turned(std::vector<std::string> settings) {
    settings.insert(settings.begin(), kTurned.begin(), kTurned.end());
    return settings;
}

// The case's frame against others': equal, or (differs) not.
EffectCase Compared(const char* name, std::vector<std::string> settings,
                    std::vector<EffectCase::Reference> references) {
    EffectCase c = Case(name, Turned(std::move(settings)));
    for (auto& r : references)
        r.settings = Turned(r.settings);
    c.references = std::move(references);
    c.deepTolerance = 4;
    c.premultipliedAgree = true;
    return c;
}

// No turn, no light: the front face fills the frame as the picture.
EffectCase StraightOn() {
    EffectCase c =
        Case("StraightOnUnlitTheFrontIsThePicture", {"Tumble=0", "Spin=0", "Lights On=0"});
    c.model = [](int32_t x, int32_t y, int) { return kPicture.pixel(x, y); };
    return c;
}

// "Use Front" puts the front layer on every face: with the picture as
// the front layer, the frame of the input on every face.
EffectCase UseFront() {
    EffectCase c = Compared("UseFrontPutsTheFrontLayerOnEveryFace", {"Faces=Use Front"},
                            {{{"Faces=Input Layer"}, 0, false}});
    c.layers = {{"Front", kPicture}};
    return c;
}

const EffectCase kCases[] = {
    StraightOn(),
    UseFront(),
    Compared("ShadowsOffEqualsNoIntensity",
             {"Shadows On=0", "Shadow Intensity=80", "Shadow Distance=5"},
             {{{"Shadows On=1", "Shadow Intensity=0", "Shadow Distance=5"}, 0, false},
              {{"Shadows On=1", "Shadow Intensity=80", "Shadow Distance=5"}, 0, true}}),
    Compared(
        "LightsOffEqualsFullAmbientOnly", {"Lights On=0", "Diffuse Light=80"},
        {{{"Lights On=1", "Ambient Light=100", "Diffuse Light=0", "Specular Light=0"}, 0, false},
         {{"Lights On=1", "Ambient Light=30", "Diffuse Light=80"}, 0, true}}),
    Compared(
        "LockPivotPutsThePivotOnThePosition", {"Lock Pivot=1", "Pivot XY=2,3", "Pivot Z=40"},
        {{{"Lock Pivot=1"}, 0, false}, {{"Lock Pivot=0", "Pivot XY=2,3", "Pivot Z=40"}, 0, true}}),
    Compared("LockedScalesFollowScaleX", {"Scale X=60", "Scale Y=130", "Scale Z=20"},
             {{{"Scale X=60", "Scale Y=60", "Scale Z=60"}, 0, false},
              {{"Lock to Scale X=0", "Scale X=60", "Scale Y=130", "Scale Z=20"}, 0, true}}),
    Compared("DisplacementMovesTheFaces", {"Cube Displacement=0.2"},
             {{{"Cube Displacement=0"}, 0, true}}),
};

} // namespace

ZKT_EFFECT_CASES(Cube, kCases);
