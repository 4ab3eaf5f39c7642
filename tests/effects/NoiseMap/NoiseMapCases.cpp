// Noise Map through its real plug-in files, against a reference computed in
// double from the engine's gradient noise: the octave sums of the three
// types, the flow and morph over time, the clamp at both ends, fields, and
// an output that owes nothing to its input. Also its registration and
// controls.
#include "EffectBench.h"
#include "HostInputFrame.h"
#include "OneFrame.h"
#include "PluginModule.h"
#include "render/noise/GradientNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using effectbench::Colour;
using effectbench::EffectCase;
using effectbench::InputFrame;

constexpr int32_t kWidth = 24, kHeight = 16;
const std::string kNoiseMap = "ZKT Noise Map";

struct Reference {
    double angle = 90, speed = 2.5, morphRate = 3.5, scaleX = 100, scaleY = 100;
    int type = 0, octaves = 1;
    double time = 0;
    bool fields = false;
};

// The pattern's value before it is held to 0..1.
double RawValue(const Reference& r, int32_t column, int32_t row) {
    const double frameHeight = r.fields ? 2.0 * kHeight : kHeight;
    const double rho = -r.angle * 0.0174;
    const double dx = -std::cos(rho) * r.speed / 2 * r.time;
    const double dy = -std::sin(rho) * r.speed / 2 * r.time;
    const double morph = r.morphRate / 10 * r.time;
    const double ex = 1000 / r.scaleX, ey = frameHeight * 1000 / kWidth / r.scaleY;
    const double x = -ex / 2 + column * ex / kWidth + dx;
    const double y = -ey / 2 + row * ey / frameHeight * (r.fields ? 2 : 1) - dy;
    double sum = 0, f = 1, a = 1, weights = 1;
    for (int k = 0; k < r.octaves; ++k) {
        const double v = zkt::bpc8::Noise3(float(f * x), float(f * y), float(f * morph));
        sum += r.type == 0 ? a * (v + 1) / 2 : a * std::fabs(v);
        f *= 2;
        a /= 2;
        if (k > 0)
            weights += 1.0 / (2 * k);
    }
    if (r.type == 0)
        return sum / weights;
    return r.type == 1 ? std::min(sum, 1.0) : 1 - std::min(sum, 1.0);
}

effectbench::Model Model(Reference r) {
    return [r](int32_t x, int32_t y, int) {
        const double v = std::clamp(RawValue(r, x, y), 0.0, 1.0);
        const uint8_t c = uint8_t(v * 255);
        return Colour{255, c, c, c};
    };
}

const InputFrame kScene{kWidth, kHeight, [](int32_t x, int32_t y) {
                            return Colour{uint8_t(40 + 9 * x), uint8_t(30 + 9 * x),
                                          uint8_t(20 + 11 * y), uint8_t(200 - 5 * x)};
                        }};

EffectCase NoiseCase(const char* name, std::vector<std::string> settings, Reference r,
                     const InputFrame& input = kScene) {
    EffectCase c;
    c.name = name;
    c.effect = kNoiseMap;
    c.settings = std::move(settings);
    c.input = input;
    c.model = Model(r);
    // The reference sums in double; the effect steps its positions in floats.
    c.tolerance = 1;
    return c;
}

// The host's frames at 30 per second.
EffectCase AtFrame(EffectCase c, int32_t frame) {
    c.frame = frame;
    return c;
}

Reference Of(int type, int octaves, double scale = 100) {
    Reference r;
    r.type = type;
    r.octaves = octaves;
    r.scaleX = r.scaleY = scale;
    return r;
}

std::vector<EffectCase> Cases() {
    std::vector<EffectCase> cases = {
        // At time 0 nothing moves, whatever the flow and morph.
        [] {
            EffectCase c = NoiseCase("OneOctaveSmooth", {}, Of(0, 1));
            c.references = {{{"Flow Direction=30", "Flow Speed=7", "Morph Rate=9"}}};
            return c;
        }(),
        NoiseCase("ClearInput", {}, Of(0, 1), effectbench::Solid(kWidth, kHeight, Colour{})),
        NoiseCase("BlackInput", {}, Of(0, 1),
                  effectbench::Solid(kWidth, kHeight, Colour{255, 0, 0, 0})),
        NoiseCase("FourOctavesSmooth", {"Turbulence Level=4", "Scale X=40"}, Of(0, 4, 40)),
        // Only the whole part of the level counts.
        NoiseCase("FractionalTurbulence", {"Turbulence Level=3.6", "Scale X=40"}, Of(0, 3, 40)),
        NoiseCase("TenOctavesSmooth", {"Turbulence Level=10", "Scale X=40"}, Of(0, 10, 40)),
        NoiseCase("Bubbly", {"Noise Type=Bubbly", "Turbulence Level=3", "Scale X=30"},
                  Of(1, 3, 30)),
        NoiseCase("Stringy", {"Noise Type=Stringy", "Turbulence Level=3", "Scale X=30"},
                  Of(2, 3, 30)),
        // The lock holds Scale Y to Scale X; unlocked they part.
        [] {
            EffectCase c = NoiseCase("Locked", {"Turbulence Level=2", "Scale X=50", "Scale Y=150"},
                                     Of(0, 2, 50));
            c.references = {{{"Turbulence Level=2", "Scale X=50"}}};
            return c;
        }(),
        [] {
            Reference r = Of(0, 2, 50);
            r.scaleY = 150;
            return NoiseCase(
                "Unlocked",
                {"Lock to Scale X=0", "Turbulence Level=2", "Scale X=50", "Scale Y=150"}, r);
        }(),
        // Many lattice cells across the frame.
        NoiseCase("SmallScale", {"Scale X=4"}, Of(0, 1, 4)),
        // Where the octave sum passes 1, Bubbly is white and Stringy black.
        NoiseCase("BubblyHeldWhite", {"Noise Type=Bubbly", "Turbulence Level=10", "Scale X=20"},
                  Of(1, 10, 20)),
    };
    // Later in time the pattern flows and morphs.
    {
        Reference r = Of(0, 2);
        // The effect reads the host's angle a quarter turn back.
        r.angle = 30 - 90;
        r.speed = 4;
        r.morphRate = 6;
        r.time = 10 * 100 / 3000.0;
        EffectCase c = AtFrame(
            NoiseCase("FlowAndMorph",
                      {"Flow Direction=30", "Flow Speed=4", "Morph Rate=6", "Turbulence Level=2"},
                      r),
            10);
        c.references = {
            {{"Flow Direction=30", "Flow Speed=4", "Morph Rate=6", "Turbulence Level=2"}, 0, true}};
        cases.push_back(c);
    }
    // Still, the same frame at every time.
    {
        EffectCase c =
            AtFrame(NoiseCase("StillAtEveryTime", {"Flow Speed=0", "Morph Rate=0"}, Of(0, 1)), 10);
        c.references = {{{"Flow Speed=0", "Morph Rate=0"}, 0},
                        {{"Flow Speed=0", "Morph Rate=0"}, 3}};
        cases.push_back(c);
    }
    // Outside Avid's wrapper the host reports no field rendering: a field
    // is the frame, every row written.
    for (int32_t field : {PF_Field_UPPER, PF_Field_LOWER}) {
        EffectCase c = NoiseCase(field == PF_Field_UPPER ? "UpperField" : "LowerField", {}, {});
        c.model = nullptr;
        c.field = field;
        c.poison = true;
        c.references = {{{}, 0, false}};
        cases.push_back(c);
    }
    return cases;
}

const std::vector<EffectCase> kCases = Cases();

// Stringy is one less Bubbly, and the white case does pass 1.
TEST(NoiseMapReference, StringyComplementsBubbly) {
    double high = 0;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            EXPECT_DOUBLE_EQ(1 - RawValue(Of(1, 3, 30), x, y), RawValue(Of(2, 3, 30), x, y));
            Reference r = Of(0, 10, 20);
            r.type = 1;
            high = std::max(high, RawValue(r, x, y));
        }
    EXPECT_DOUBLE_EQ(1.0, high);
}

// Under Avid's wrapper the host asks for fields: each field's rows start at
// the top and advance two frame lines, so both fields are the same frame.
// Both fill every output row; the frame keeps the first's rows of the field
// named and the second's, half a frame later, of the other.
TEST(NoiseMap, FieldsSampleEveryOtherFrameLine) {
    const std::string dir = ::testing::TempDir();
    const std::string in = dir + "/noise_map_in.png";
    std::string error;
    ASSERT_TRUE(hostinput::WriteFrame(in, kWidth, kHeight, error)) << error;
    Reference first, second;
    first.fields = second.fields = true;
    second.time = 50 / 3000.0;
    for (const char* field : {"upper", "lower"})
        for (const char* bpc : {"8", "16"}) {
            SCOPED_TRACE(std::string(field) + " " + bpc);
            const std::string out = dir + "/noise_map_field.png";
            const std::string command = "'" ZKT_TEST_HOST "' --plugins '" ZKT_EFFECT_PLUGIN_DIR
                                        "' --wrapper avx render 'ZKT Noise Map' -i '" +
                                        in + "' -o '" + out + "' --bpc " + bpc + " --fields " +
                                        field + " > /dev/null 2>&1";
            ASSERT_EQ(0, std::system(command.c_str())) << command;
            zkthost::PngFrame frame;
            ASSERT_TRUE(frame.Read(out, error)) << error;
            ASSERT_EQ(kHeight, frame.Height());
            const PF_LayerDef* world = frame.World(false);
            ASSERT_NE(nullptr, world);
            int wrong = 0;
            for (int32_t y = 0; y < kHeight; ++y)
                for (int32_t x = 0; x < kWidth; ++x) {
                    const PF_Pixel& p = static_cast<const PF_Pixel*>(
                        world->data)[size_t(y) * size_t(world->rowbytes / 4) + size_t(x)];
                    // The upper field is the even rows.
                    const bool firsts = (y % 2 == 0) == (std::string(field) == "upper");
                    const int expected =
                        int(std::clamp(RawValue(firsts ? first : second, x, y), 0.0, 1.0) * 255);
                    wrong += p.alpha != 255 || p.red != p.green || p.green != p.blue ||
                             std::abs(int(p.red) - expected) > 1;
                }
            EXPECT_EQ(0, wrong);
        }
}

std::string Aex() {
    return std::string(ZKT_EFFECT_PLUGIN_DIR) + "/" + kNoiseMap + ".aex";
}

TEST(NoiseMap, RegistrationAndControls) {
    const auto deep = zkthost::ReadPluginPipl(Aex());
    const auto eight = zkthost::ReadPluginPipl(std::string(ZKT_EFFECT_PLUGIN_DIR) +
                                               "/Lib/ZKT3BitDepthSupport/" + kNoiseMap + ".ab8");
    ASSERT_TRUE(deep && eight);
    EXPECT_EQ(0x6008015u, deep->globalFlags);
    EXPECT_EQ(0x4008015u, eight->globalFlags);
    for (const zkthost::PiplInfo& p : {*deep, *eight}) {
        EXPECT_EQ(kNoiseMap, p.name);
        EXPECT_EQ("ZKT3 Generators", p.category);
        EXPECT_EQ("ZKT3Noise Map", p.matchName);
    }
    oneframe::Request r;
    r.path = Aex();
    r.about = true;
    const oneframe::Outcome o = oneframe::Render(r);
    ASSERT_EQ(0, o.status) << o.message;
    EXPECT_EQ(0x180E01u, o.version);
    EXPECT_EQ(kNoiseMap + "3.0\n", o.about.substr(0, o.about.find('\n') + 1));
    ASSERT_EQ(10u, o.definitions.size());
    const char* names[] = {"Flow Direction", "Flow Speed", "Noise Type", "Lock to Scale X",
                           "Scale X",        "Scale Y",    "Morph Rate", "Turbulence Level"};
    for (size_t i = 0; i < std::size(names); ++i)
        EXPECT_STREQ(names[i], o.definitions[i + 2].name);
    EXPECT_EQ(PF_Param_ANGLE, o.definitions[2].param_type);
    // The host shows the default 90 a quarter turn on.
    EXPECT_EQ(180 << 16, o.definitions[2].u.ad.dephault);
    EXPECT_EQ(PF_Param_POPUP, o.definitions[4].param_type);
    EXPECT_EQ(3, o.definitions[4].u.pd.num_choices);
    EXPECT_EQ(1, o.definitions[4].u.pd.dephault);
    EXPECT_EQ(1, o.definitions[5].u.bd.dephault);
}

} // namespace

ZKT_EFFECT_CASES(NoiseMap, kCases);
