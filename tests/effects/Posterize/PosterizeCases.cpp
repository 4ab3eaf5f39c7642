// Posterize through its real plug-in files. The expected frames come from
// tables built here on the 8-bit scale from the level rules (levels,
// midpoint thresholds, bias curves, the C runtime's generator for the
// scramble, the box smoothing of soft steps); the 16-bit frames, taken to
// 8 bits, agree within a step.
#include "BoxSmoothing.h"
#include "EffectBench.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using namespace effectbench;

const InputFrame kRamp = Ramp(11, 7);

struct Channel {
    int levels = 4;
    float bias = 0;
    int scramble = 0;
    int soften = 0;
};

struct Settings {
    Channel channel[3];
    int seed = 0;
    int maximumScramble = 1;
    float mixPercent = 0;
};

// The runtime's generator: state * 1103515245 + 12345, bits 16..30.
struct Lcg {
    uint32_t state;
    int Draw() {
        state = state * 1103515245u + 12345u;
        return int((state >> 16) & 0x7FFF);
    }
    int Below(int n) { return Draw() * n / 32768; }
};

using Table = std::vector<long>;

Table MakeTable(const Channel& ch, int maximumScramble, Lcg& lcg) {
    Table t(256);
    if (ch.levels >= 50) {
        for (int i = 0; i < 256; ++i)
            t[size_t(i)] = i;
        return t;
    }
    const int n = ch.levels;
    std::vector<double> level(static_cast<size_t>(n)), threshold(static_cast<size_t>(n));
    std::vector<int> order(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        order[size_t(k)] = k;
        double v = k * 255.0 / (n - 1);
        if (ch.bias > 0 && v != 0)
            v = 255.0 * std::pow(v / 255.0, ch.bias / 20.0 + 1.0);
        if (ch.bias < 0 && v < 255)
            v = 255.0 - 255.0 * std::pow((255.0 - v) / 255.0, -ch.bias / 20.0 + 1.0);
        level[size_t(k)] = v;
        if (k > 0)
            threshold[size_t(k)] = (level[size_t(k - 1)] + v) / 2.0;
    }
    for (int swaps = 0; swaps < ch.scramble;) {
        const int a = lcg.Below(n), b = lcg.Below(n);
        if (a == b || std::abs(a - b) > maximumScramble)
            continue;
        std::swap(order[size_t(a)], order[size_t(b)]);
        ++swaps;
    }
    int k = 0;
    for (int j = 0; j < 256; ++j) {
        while (k < n - 1 && threshold[size_t(k + 1)] < j)
            ++k;
        t[size_t(j)] = int(level[size_t(order[size_t(k)])]);
    }
    return BoxSmoothed(t, ch.soften * 5.0 / n + 1.0, 255);
}

std::array<Table, 3> MakeTables(const Settings& s) {
    Lcg lcg{uint32_t(s.seed)};
    const uint32_t seeds[3] = {uint32_t(lcg.Draw()), uint32_t(lcg.Draw()), uint32_t(lcg.Draw())};
    std::array<Table, 3> tables;
    for (int c = 0; c < 3; ++c) {
        Lcg own{seeds[c]};
        tables[size_t(c)] = MakeTable(s.channel[c], s.maximumScramble, own);
    }
    return tables;
}

Model Expect(const Settings& s, const InputFrame& input = kRamp) {
    const auto t = MakeTables(s);
    const int w = int(s.mixPercent * 2.56f) * 4; // of 1024, toward the source
    return [=](int32_t x, int32_t y, int) {
        const Colour in = input.pixel(x, y);
        auto mix = [&](int effect, int source) {
            return uint8_t(effect + (source - effect) * w / 1024);
        };
        return Colour{in.alpha, mix(t[0][in.red], in.red), mix(t[1][in.green], in.green),
                      mix(t[2][in.blue], in.blue)};
    };
}

// Every channel alike.
Settings All(int levels, float bias = 0, int soften = 0) {
    Settings s;
    for (Channel& c : s.channel)
        c = Channel{levels, bias, 0, soften};
    return s;
}

EffectCase Case(const char* name, std::vector<std::string> settings, Model model, int tolerance = 1,
                InputFrame input = kRamp, int eightBitTolerance = 0) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT Posterize";
    // The cases set their own blur and soften; the defaults blur by 1 and
    // soften by 10.
    c.settings = {"Pre Blur=0", "Red Soften=0"};
    c.settings.insert(c.settings.end(), settings.begin(), settings.end());
    c.input = std::move(input);
    c.model = std::move(model);
    // Exact at 8 bits; the 16-bit levels and soft edges fall between the
    // 8-bit steps.
    c.tolerance = eightBitTolerance;
    c.deepTolerance = tolerance;
    return c;
}

Settings Unlocked() {
    Settings s;
    s.channel[0] = Channel{2, -50, 0, 0};
    s.channel[1] = Channel{3, 30, 0, 0};
    s.channel[2] = Channel{50, 0, 0, 0};
    return s;
}

Settings Scrambled() {
    Settings s = All(5);
    s.channel[0].scramble = 3;
    s.channel[1].scramble = 1;
    s.channel[2].scramble = 7;
    s.maximumScramble = 2;
    s.seed = 77;
    return s;
}

Settings Mixed(float percent) {
    Settings s = All(2);
    s.mixPercent = percent;
    return s;
}

const InputFrame kSolid = Solid(9, 6, Colour{255, 200, 90, 30});

const EffectCase kCases[] = {
    // 0..127 go down, 128..255 up.
    Case("TwoLevels", {"Red Levels=2"}, Expect(All(2))),
    Case("FourLevels", {}, Expect(All(4))),
    // Fifty levels pass the channel whatever the bias, scramble or soften.
    Case("FiftyLevelsPass",
         {"Red Levels=50", "Red Bias=60", "Red Scramble=5", "Green Scramble=9", "Red Soften=40"},
         Expect(All(50)), 0),
    Case("BiasBendsTowardDark", {"Red Bias=100"}, Expect(All(4, 100))),
    Case("LocksOffUseEachChannel",
         {"Lock Level Count=0", "Lock Bias=0", "Red Levels=2", "Green Levels=3", "Blue Levels=50",
          "Red Bias=-50", "Green Bias=30", "Blue Bias=90"},
         Expect(Unlocked())),
    // Green and blue follow red while locked, whatever their own values.
    Case("LockedChannelsFollowRed",
         {"Red Levels=3", "Green Levels=7", "Blue Bias=80", "Green Soften=50"}, Expect(All(3))),
    Case("LevelCountsRoundHalfAway", {"Red Levels=3.5"}, Expect(All(4))),
    Case("LevelCountsRoundDown", {"Red Levels=2.49"}, Expect(All(2))),
    Case("ScrambleFollowsTheSeed",
         {"Red Levels=5", "Red Scramble=3", "Green Scramble=1", "Blue Scramble=7",
          "Maximum Scramble=2", "Random Seed=77"},
         Expect(Scrambled())),
    // Two levels swap with every draw: one swap inverts, two restore.
    Case("OneSwapInvertsTwoLevels", {"Red Levels=2", "Red Scramble=1"}, Expect([] {
             Settings s = All(2);
             s.channel[0].scramble = 1;
             return s;
         }())),
    Case("SoftSteps", {"Red Levels=2", "Red Soften=20"}, Expect(All(2, 0, 20)), 2),
    // Soften 9.9 is soften 9. The radius's added entry is a finer step in
    // the 16-bit table: the soft edges' feet differ by a few steps there.
    Case("SoftenTruncates", {"Red Levels=3", "Red Soften=9.9"}, Expect(All(3, 0, 9)), 4),
    Case("MixAllSource", {"Red Levels=2", "Mix with Original=100"}, Expect(Mixed(100)), 1),
    // The chooser's mix rounds its own way.
    Case("MixHalf", {"Red Levels=2", "Mix with Original=50"}, Expect(Mixed(50)), 1, kRamp, 1),
    // A blur of a solid frame is the frame: only the tables act, alpha stays.
    Case("BlursOfASolidFrame", {"Red Levels=3", "Pre Blur=3", "Post Blur=2"},
         Expect(All(3), kSolid), 1, kSolid),
    // The chooser's view instead of the effect: every pixel is chosen.
    Case(
        "ChooserViewInstead", {"Red Levels=2", "Pixel Chooser=View Chosen Pixels"},
        [](int32_t, int32_t, int) {
            return Colour{255, 255, 255, 255};
        },
        0),
};

ZKT_EFFECT_CASES(Posterize, kCases);

} // namespace
