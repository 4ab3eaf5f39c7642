// "ZKT Criss-Cross Wipe" through its real plug-in files: a solid source wiped
// onto a solid background layer with hard edges by two sets of two stripes,
// one set across the rows and one across the columns at the default angles;
// how "Combine" joins them, the relative angle, the master width and the
// rotations over time; and, where no model gives the values, what each
// set's randomness and morphing seed must and must not change.
#include "EffectBench.h"
#include "HostProgram.h"

#include <string>
#include <vector>

namespace {

using namespace effectbench;

constexpr int32_t kW = 16, kH = 12;
const Colour kSource{255, 200, 40, 40};
const Colour kBack{255, 30, 60, 220};

// Set 1 at the angle 0: two stripes fitted to the 12 rows, 3 rows either
// side of the centre row 5.5, 2 pixels (25 % of 16 over two) either side.
bool Rows(int32_t, int32_t y) {
    return (y >= 1 && y <= 4) || (y >= 7 && y <= 10);
}
// Set 2 at -90: the same across the 16 columns, 4 either side of 7.5.
bool Columns(int32_t x, int32_t) {
    return (x >= 2 && x <= 5) || (x >= 10 && x <= 13);
}

// The source remains where the combination's stripes lie.
Model Inside(bool (*inside)(int32_t x, int32_t y)) {
    return [inside](int32_t x, int32_t y, int) { return inside(x, y) ? kSource : kBack; };
}

std::vector<std::string> Plus(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<std::string> kTwoByTwo = {"Softness=0", "Stripe Count 1=2", "Stripe Count 2=2",
                                            "Stripe Width 1=25", "Stripe Width 2=25"};

EffectCase Case(const std::string& name, std::vector<std::string> settings, Model model,
                int32_t frame = 0, int32_t duration = -1) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT CrissCross Wipe";
    c.settings = Plus(kTwoByTwo, settings);
    c.input = Solid(kW, kH, kSource);
    c.layers.emplace_back("Background", Solid(kW, kH, kBack));
    c.model = std::move(model);
    c.frame = frame;
    c.duration = duration;
    return c;
}

const EffectCase kCases[] = {
    Case("IntersectKeepsWhereBothLie", {},
         Inside([](int32_t x, int32_t y) { return Rows(x, y) && Columns(x, y); })),
    Case("UnionKeepsWhereEitherLies", {"Combine=Union"},
         Inside([](int32_t x, int32_t y) { return Rows(x, y) || Columns(x, y); })),
    Case("StripesOneAlone", {"Combine=Stripes 1"}, Inside(Rows)),
    Case("StripesTwoAlone", {"Combine=Stripes 2"}, Inside(Columns)),
    // One set alone whatever the other's controls say.
    Case("StripesOneIgnoresSetTwo",
         {"Combine=Stripes 1", "Stripe Count 2=5", "Stripe Width 2=70", "Stripe Offset 2=30",
          "Randomize#2=Position", "Seed 2=3"},
         Inside(Rows)),
    Case("StripesTwoIgnoresSetOne",
         {"Combine=Stripes 2", "Stripe Count 1=7", "Stripe Width 1=5", "Manual Separation 1=10",
          "Randomize=Width"},
         Inside(Columns)),
    // "Relative Angle" 0: both sets across the rows, as one.
    Case("RelativeAngleZeroIsOneAngle", {"Relative Angle=0"}, Inside(Rows)),
    // "Master Width" 200 doubles both widths.
    Case("MasterWidthDoublesBoth",
         {"Master Width=200", "Stripe Width 1=12.5", "Stripe Width 2=12.5"},
         Inside([](int32_t x, int32_t y) { return Rows(x, y) && Columns(x, y); })),
    // "Rotation Rate" -675 over 4/30 s turns both sets by 90: set 1
    // upright, set 2 across the rows. "Relative Rotation Rate" 675 turns
    // set 2 alone, by -90.
    Case("RotationRateTurnsSetOne", {"Combine=Stripes 1", "Rotation Rate=-675"}, Inside(Columns),
         4),
    Case("RotationRateTurnsSetTwo", {"Combine=Stripes 2", "Rotation Rate=-675"}, Inside(Rows), 4),
    Case("RelativeRateTurnsSetTwoAlone",
         {"Combine=Union", "Relative Rotation Rate=675", "Rotation Rate=0"}, Inside(Rows), 4),
    Case("MixFullGivesTheSource", {"Mix w Original=100"},
         Inside([](int32_t, int32_t) { return true; })),
    Case("AutoAtTheStartKeepsTheSource", {"Animation=Auto"},
         Inside([](int32_t, int32_t) { return true; }), 0, 4),
    Case("AutoPastTheEndShowsTheBackground", {"Animation=Auto"},
         Inside([](int32_t, int32_t) { return false; }), 5, 4),
};

// Where no model gives the values: soft edges over the varied source.
EffectCase Reference(const std::string& name, std::vector<std::string> settings,
                     std::vector<EffectCase::Reference> references, int32_t frame = 0) {
    const std::vector<std::string> soft = {"Softness=10", "Stripe Count 1=3", "Stripe Count 2=3",
                                           "Stripe Width 1=40", "Stripe Width 2=40"};
    EffectCase c = Case(name, Plus(soft, settings), nullptr, frame);
    c.input = InputFrame{kW, kH, [](int32_t x, int32_t y) {
                             return Colour{255, uint8_t(15 * x), uint8_t(20 * y), 90};
                         }};
    for (EffectCase::Reference& r : references)
        r.settings = Plus(kTwoByTwo, Plus(soft, r.settings));
    c.references = std::move(references);
    c.tolerance = 1;
    c.deepTolerance = 3;
    return c;
}

const std::vector<std::string> kRandom1 = {"Randomize=Position and Width", "Amount 1=150"};
const std::vector<std::string> kRandom2 = {"Randomize#2=Position and Width", "Amount 2=150"};

const EffectCase kReferences[] = {
    // "Morph Rate 1" 20 for 5 s raises "Seed 1" by 10, and only set 1's:
    // taken afresh at every frame, so frames rendered before change nothing.
    [] {
        EffectCase c = Reference(
            "MorphRateAdvancesItsOwnSeed", Plus(Plus(kRandom1, kRandom2), {"Morph Rate 1=20"}),
            {{Plus(Plus(kRandom1, kRandom2), {"Seed 1=60"})},
             {Plus(kRandom1, kRandom2), 0, true},
             {Plus(Plus(kRandom1, kRandom2), {"Seed 1=60", "Seed 2=60"}), 0, true}},
            150);
        c.leadIn = {150, 30, 150};
        return c;
    }(),
    Reference("SecondSeedMovesSetTwo", Plus(kRandom2, {"Seed 2=20"}),
              {{kRandom2, 0, true}, {Plus(kRandom2, {"Seed 1=20"}), 0, true}}),
    // "Relative Angle" 0 with its rate 0 keeps one angle at every time.
    Reference("RelativeAngleZeroTurnsAsOne", {"Relative Angle=0", "Rotation Rate=200"},
              {{{"Relative Angle=0", "Rotation Rate=200", "Combine=Stripes 1"}, 6}}, 6),
    Reference("MasterSeparationSpacesBoth", {"Fit Stripes to Image=Off", "Master Separation=50"},
              {{{"Fit Stripes to Image=Off", "Manual Separation 1=50", "Manual Separation 2=50"}},
               {{"Fit Stripes to Image=Off"}, 0, true}}),
    Reference("BorderDrawsOnTheEdges", {"Border On=On", "Border Thickness=20"}, {{{}, 0, true}}),
};

ZKT_EFFECT_CASES(CrissCrossWipe, kCases);
ZKT_EFFECT_CASES(CrissCrossWipeReferences, kReferences);

} // namespace

namespace {

// The controls as zkt-host reports them: 113 rows, the stripe counts fixed
// over time within 1 to 1000, the angles' defaults, "Combine"'s items.
TEST(CrissCrossWipeHost, Controls) {
    const std::string json = HostProgramOutput("--json", "params 'ZKT Criss-Cross Wipe'");
    EXPECT_NE("", JsonRow(json, 112)) << json;
    EXPECT_EQ("", JsonRow(json, 113));
    for (int index : {15, 16}) {
        const std::string row = JsonRow(json, index);
        EXPECT_EQ(1, JsonNumber(row, "min")) << row;
        EXPECT_EQ(1000, JsonNumber(row, "max")) << row;
        EXPECT_EQ(30, JsonNumber(row, "slider_max")) << row;
        EXPECT_EQ(0x22, JsonNumber(row, "flags")) << row;
        EXPECT_NE(std::string::npos, row.find("\"default\": \"6\"")) << row;
    }
    EXPECT_NE(std::string::npos, JsonRow(json, 6).find("\"default\": \"90\""));
    EXPECT_NE(std::string::npos, JsonRow(json, 10).find("\"default\": \"90\""));
    EXPECT_NE(std::string::npos, JsonRow(json, 9).find("\"default\": \"1 (Intersect)\""))
        << JsonRow(json, 9);
    EXPECT_NE(std::string::npos, JsonRow(json, 19).find("\"default\": \"35\""));
    EXPECT_NE(std::string::npos, json.find("\"category\": \"ZKT3 Wipe Transitions\""));
}

} // namespace
