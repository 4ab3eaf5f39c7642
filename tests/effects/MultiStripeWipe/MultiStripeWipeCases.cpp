// "ZKT Multi Stripe Wipe" through its real plug-in files: a solid source
// wiped onto a solid background layer with hard edges, the stripes laid out
// by count, width, direction, offset and separation; the direction turned
// over time; and, where no model gives the values, what the randomness and
// its morphing seed must and must not change.
#include "EffectBench.h"
#include "HostCommandLine.h"
#include "HostInputFrame.h"
#include "HostProgram.h"
#include "PixelDepth.h"
#include "RegistryHome.h"
#include "ScratchFolder.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace effectbench;

constexpr int32_t kW = 16, kH = 12;
const Colour kSource{255, 200, 40, 40};
const Colour kBack{255, 30, 60, 220};

// Inside a stripe the source remains. Pixel centres lie half a pixel in.
Model Inside(bool (*inside)(int32_t x, int32_t y)) {
    return [inside](int32_t x, int32_t y, int) { return inside(x, y) ? kSource : kBack; };
}

// Two stripes fitted to the 12 rows lie 3 rows either side of the centre
// (5.5); "Stripe Width" 25 over two stripes is 2 pixels of 16 either side.
bool TwoRows(int32_t, int32_t y) {
    return (y >= 1 && y <= 4) || (y >= 7 && y <= 10);
}
// Turned upright they lie 4 columns either side of 7.5.
bool TwoColumns(int32_t x, int32_t) {
    return (x >= 2 && x <= 5) || (x >= 10 && x <= 13);
}

std::vector<std::string> Plus(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<std::string> kTwo = {"Softness=0", "Stripe Count=2", "Stripe Width=25"};

EffectCase Case(const std::string& name, std::vector<std::string> settings, Model model,
                int32_t frame = 0, int32_t duration = -1) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT MultiStripe Wipe";
    c.settings = std::move(settings);
    c.input = Solid(kW, kH, kSource);
    c.layers.emplace_back("Background", Solid(kW, kH, kBack));
    c.model = std::move(model);
    c.frame = frame;
    c.duration = duration;
    return c;
}

const EffectCase kCases[] = {
    Case("TwoStripesFitTheRows", kTwo, Inside(TwoRows)),
    // "Direction" 0 and 180 stand the stripes upright, across the 16 columns.
    Case("DirectionZeroStandsThemUp", Plus(kTwo, {"Direction=0"}), Inside(TwoColumns)),
    Case("DirectionHalfTurnStandsThemUp", Plus(kTwo, {"Direction=180"}), Inside(TwoColumns)),
    // "Rotation Rate" -675 over 4/30 s turns the default by 90 as well.
    Case("RotationRateTurnsThem", Plus(kTwo, {"Rotation Rate=-675"}), Inside(TwoColumns), 4),
    // One stripe sits at the centre, 4 pixels either side, and "Stripe
    // Offset" 25 moves it 2 rows up.
    Case("OneStripeAtTheCentre", {"Softness=0", "Stripe Count=1", "Stripe Width=25"},
         Inside([](int32_t, int32_t y) { return y >= 2 && y <= 9; })),
    Case("StripeOffsetMovesIt",
         {"Softness=0", "Stripe Count=1", "Stripe Width=25", "Stripe Offset=25"},
         Inside([](int32_t, int32_t y) { return y <= 7; })),
    // Unfitted, "Manual Separation" 100 puts the two 4 rows either side.
    Case("ManualSeparationSpacesThem",
         Plus(kTwo, {"Fit Stripes to Image=Off", "Manual Separation=100"}),
         Inside([](int32_t, int32_t y) { return y <= 3 || y >= 8; })),
    Case("MixFullGivesTheSource", Plus(kTwo, {"Mix w Original=100"}),
         Inside([](int32_t, int32_t) { return true; })),
    Case("AutoAtTheStartKeepsTheSource", Plus(kTwo, {"Animation=Auto"}),
         Inside([](int32_t, int32_t) { return true; }), 0, 4),
    Case("AutoPastTheEndShowsTheBackground", Plus(kTwo, {"Animation=Auto"}),
         Inside([](int32_t, int32_t) { return false; }), 5, 4),
};

// Where no model gives the values: a soft edge over the varied source.
EffectCase Reference(const std::string& name, std::vector<std::string> settings,
                     std::vector<EffectCase::Reference> references, int32_t frame = 0) {
    const std::vector<std::string> soft = {"Softness=10", "Stripe Count=3", "Stripe Width=20"};
    EffectCase c = Case(name, Plus(soft, settings), nullptr, frame);
    c.input = InputFrame{kW, kH, [](int32_t x, int32_t y) {
                             return Colour{255, uint8_t(15 * x), uint8_t(20 * y), 90};
                         }};
    for (EffectCase::Reference& r : references)
        r.settings = Plus(soft, r.settings);
    c.references = std::move(references);
    c.tolerance = 1;
    c.deepTolerance = 3;
    return c;
}

const std::vector<std::string> kRandom = {"Randomize=Position and Width", "Amount=150"};

const EffectCase kReferences[] = {
    // "Rotation Rate" 10 for 2 s from "Direction" 90 is the angle -20,
    // "Direction" 110 at rest.
    Reference("RotationRateIntegratesOverTime", {"Rotation Rate=10"},
              {{{"Direction=110"}}, {{}, 60, true}}, 60),
    // "Off" lays the stripes out evenly whatever the seed.
    Reference("RandomizeOffIgnoresTheSeed", {"Seed=7"}, {{{}}, {kRandom, 0, true}}),
    // "Morph Rate" 20 for 5 s raises "Seed" 50 by 10; the seed is taken
    // afresh at every frame, so frames rendered before change nothing.
    [] {
        EffectCase c = Reference("MorphRateAdvancesTheSeed", Plus(kRandom, {"Morph Rate=20"}),
                                 {{Plus(kRandom, {"Seed=60"})},
                                  {Plus(kRandom, {"Seed=50"}), 0, true},
                                  {Plus(kRandom, {"Morph Rate=20"}), 150}},
                                 150);
        c.leadIn = {150, 30, 150};
        return c;
    }(),
    Reference("PositionRandomnessMovesThem", {"Randomize=Position"}, {{{}, 0, true}}),
    Reference("WidthRandomnessWidensThem", {"Randomize=Width", "Width=60"}, {{{}, 0, true}}),
    Reference("BorderDrawsOnTheEdges", {"Border On=On", "Border Thickness=100"}, {{{}, 0, true}}),
};

ZKT_EFFECT_CASES(MultiStripeWipe, kCases);
ZKT_EFFECT_CASES(MultiStripeWipeReferences, kReferences);

} // namespace

namespace {

TEST(MultiStripeWipeHost, Controls) {
    const std::string json = HostProgramOutput("--json", "params 'ZKT Multi Stripe Wipe'");
    EXPECT_NE("", JsonRow(json, 95)) << json;
    EXPECT_EQ("", JsonRow(json, 96));
    const std::string count = JsonRow(json, 7);
    EXPECT_EQ(0x22, JsonNumber(count, "flags")) << count;
    EXPECT_EQ(1000, JsonNumber(count, "max")) << count;
    // The effect's own width slider, not the base's -100 to 400.
    const std::string width = JsonRow(json, 5);
    EXPECT_EQ(-300, JsonNumber(width, "slider_min")) << width;
    EXPECT_EQ(500, JsonNumber(width, "slider_max")) << width;
    EXPECT_NE(std::string::npos, JsonRow(json, 16).find("\"default\": \"1 (Off)\""))
        << JsonRow(json, 16);
}

} // namespace

namespace {

constexpr PF_Pixel kFlat = {255, 120, 130, 140};

// One frame of a wipe through zkt-host render, as the host holds its pixels
// at the depth rendered; empty when the run failed.
std::vector<PF_Pixel16> RenderFlat(const ScratchFolder& scratch, const std::string& effect,
                                   int32_t width, int32_t height, bool deep,
                                   const std::vector<std::string>& options) {
    std::string error;
    const std::string in = scratch / "flat.png", out = scratch / "out.png";
    // A store of its own: a library folder another test set leads no twin astray.
    const RegistryHome home;
    EXPECT_TRUE(hostinput::WriteFlatFrame(in, width, height, kFlat, error)) << error;
    std::vector<std::string> args = {
        "--plugins", ZKT_EFFECT_PLUGIN_DIR, "render", effect, "-i", in, "-o", out,
        "--bpc",     deep ? "16" : "8"};
    args.insert(args.end(), options.begin(), options.end());
    std::ostringstream o, e;
    EXPECT_EQ(0, zkthost::RunHostCommandLine(args, o, e)) << e.str();
    zkthost::PngFrame frame;
    std::vector<PF_Pixel16> pixels;
    if (!frame.Read(out, error) || frame.Width() != width || frame.Height() != height) {
        ADD_FAILURE() << error;
        return pixels;
    }
    const PF_LayerDef* world = frame.World(deep);
    for (int32_t y = 0; y < height; ++y) {
        const char* row = static_cast<const char*>(world->data) + ptrdiff_t(y) * world->rowbytes;
        for (int32_t x = 0; x < width; ++x) {
            if (deep) {
                pixels.push_back(reinterpret_cast<const PF_Pixel16*>(row)[x]);
            } else {
                const PF_Pixel p = reinterpret_cast<const PF_Pixel*>(row)[x];
                pixels.push_back(PF_Pixel16{p.alpha, p.red, p.green, p.blue});
            }
        }
    }
    return pixels;
}

// At its defaults ("Manual") the six stripes reach "Stripe Width" 35 / 6
// percent of the frame's width (less half the softness) either side of
// their centre lines, which are fitted a sixth of the height apart. They
// meet on frames at least about 1.55 times as wide as tall, in square
// pixels; on taller ones soft gaps open at the five joins and the two
// edges, row by row across the frame, the layer's colour kept. At rest,
// "Pct. Done" at "Percent Done" 0, it returns its layer at every size. Per
// case: the rows left less than opaque, the least alpha, how many rows hold
// it and how far they lie from a join (k sixths of the height), at 8 bits
// and at 16 (0x8000 opaque).
TEST(MultiStripeWipeHost, DefaultsMeetOnWideFramesAndGapOnTallOnes) {
    const std::vector<std::string> square = {"--aspect", "1/1"};
    const std::vector<std::string> rest = {"--set", "Animation=Pct. Done", "--set",
                                           "Percent Done=0"};
    const struct Case {
        int32_t width, height;
        std::vector<std::string> options;
        int cutRows, least8, least16, leastRows;
        double reach;
    } cases[] = {
        {720, 576, square, 108, 0, 0, 36, 2.5},
        {1440, 1080, square, 144, 15, 2048, 12, 0.5},
        {640, 480, square, 60, 28, 3680, 12, 0.5},
        {720, 486, square, 24, 207, 26752, 12, 0.5},
        {320, 240, square, 36, 51, 6624, 12, 0.5},
        {720, 576, {"--aspect", "16/15"}, 84, 24, 3200, 12, 0.5},
        {1280, 720, square, 0, 255, 0x8000, 0, 0},
        {320, 180, square, 0, 255, 0x8000, 0, 0},
        // HDV's pixels are 4/3 wide: its frame is 1920 square pixels across.
        {1440, 1080, {"--aspect", "4/3"}, 0, 255, 0x8000, 0, 0},
        {720, 576, rest, 0, 255, 0x8000, 0, 0},
        {1440, 1080, rest, 0, 255, 0x8000, 0, 0},
        {640, 480, rest, 0, 255, 0x8000, 0, 0},
        {720, 486, rest, 0, 255, 0x8000, 0, 0},
        {320, 240, rest, 0, 255, 0x8000, 0, 0},
    };
    ScratchFolder scratch;
    for (const Case& c : cases)
        for (bool deep : {false, true}) {
            std::string options;
            for (const std::string& o : c.options)
                options += " " + o;
            SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + options +
                         (deep ? ", 16-bit" : ", 8-bit"));
            const std::vector<PF_Pixel16> pixels =
                RenderFlat(scratch, "ZKT Multi Stripe Wipe", c.width, c.height, deep, c.options);
            ASSERT_EQ(size_t(c.width) * size_t(c.height), pixels.size());
            const auto channel = [deep](uint8_t v) {
                return deep ? zkthost::Channel8To16(v) : uint16_t(v);
            };
            const uint16_t red = channel(kFlat.red), green = channel(kFlat.green),
                           blue = channel(kFlat.blue);
            const int opaque = deep ? 0x8000 : 255;
            const int least = deep ? c.least16 : c.least8;
            int cutRows = 0, leastRows = 0, minimum = opaque;
            double reach = 0;
            for (int32_t y = 0; y < c.height; ++y) {
                const PF_Pixel16* row = &pixels[size_t(y) * size_t(c.width)];
                ASSERT_TRUE(std::all_of(row, row + c.width,
                                        [&](const PF_Pixel16& p) {
                                            return p.alpha == row[0].alpha && p.red == red &&
                                                   p.green == green && p.blue == blue;
                                        }))
                    << "row " << y;
                const int alpha = row[0].alpha;
                cutRows += alpha < opaque;
                minimum = std::min(minimum, alpha);
                if (alpha == least && least < opaque) {
                    ++leastRows;
                    const double sixth = double(c.height) / 6.0, at = y + 0.5;
                    reach = std::max(reach, std::fabs(at - std::round(at / sixth) * sixth));
                }
            }
            EXPECT_EQ(c.cutRows, cutRows);
            EXPECT_EQ(least, minimum);
            EXPECT_EQ(c.leastRows, leastRows);
            EXPECT_DOUBLE_EQ(c.reach, reach);
        }
}

// Criss-Cross Wipe's first set is the same six stripes, met by six upright
// ones: along the middle of the first upright stripe its rows gap as the
// Multi Stripe Wipe's do, where that wipe's do; between the first two
// upright stripes every row is transparent.
TEST(MultiStripeWipeHost, CrissCrossCrossesTheSameGaps) {
    const struct Case {
        int32_t width, height, column;
        int cutRows, least8, least16;
    } cases[] = {
        {720, 576, 60, 108, 0, 0},
        {640, 480, 53, 60, 28, 3680},
        {1280, 720, 106, 0, 255, 0x8000},
    };
    ScratchFolder scratch;
    for (const Case& c : cases)
        for (bool deep : {false, true}) {
            SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) +
                         (deep ? ", 16-bit" : ", 8-bit"));
            const std::vector<PF_Pixel16> pixels =
                RenderFlat(scratch, "ZKT Criss-Cross Wipe", c.width, c.height, deep, {});
            ASSERT_EQ(size_t(c.width) * size_t(c.height), pixels.size());
            const int opaque = deep ? 0x8000 : 255;
            int cutRows = 0, minimum = opaque, gapShown = 0;
            for (int32_t y = 0; y < c.height; ++y) {
                const PF_Pixel16* row = &pixels[size_t(y) * size_t(c.width)];
                const int alpha = row[c.column].alpha;
                cutRows += alpha < opaque;
                minimum = std::min(minimum, alpha);
                gapShown += row[c.width / 6].alpha != 0;
            }
            EXPECT_EQ(0, gapShown);
            EXPECT_EQ(c.cutRows, cutRows);
            EXPECT_EQ(deep ? c.least16 : c.least8, minimum);
        }
}

} // namespace
