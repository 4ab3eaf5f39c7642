// Time Displacement through its real plug-in files over frames and a map
// layer that differ from frame to frame: the frames fetched for the map's
// reach and their order, the window at the clip's ends, field time, the
// blend of two frames, the map's own alpha, the map view and its fitting,
// the chooser's paths, the failures and aborts while fetching, and the
// byte budget of the window.
#include "EffectBench.h"

#include "PixelDepth.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

using namespace effectbench;
using zkthost::Channel16To8;
using zkthost::Channel8To16;

constexpr int32_t kDuration = 24;
constexpr int32_t kWidth = 8, kHeight = 4;

// Opaque; red and blue run with the frame, green across the frame, so the
// layer's luma spans levels on both sides of the middle.
Colour FrameColour(int32_t x, int32_t y, int32_t frame) {
    return Colour{255, uint8_t(20 + 10 * frame), uint8_t(30 * x + 7 * y),
                  uint8_t(250 - 10 * frame)};
}

InputFrame Moving(int32_t width = kWidth, int32_t height = kHeight) {
    InputFrame in;
    in.width = width;
    in.height = height;
    in.atFrame = FrameColour;
    in.firstFrame = 0;
    in.lastFrame = kDuration - 1;
    return in;
}

// A gray ramp that moves with the frame; its last line half transparent.
Colour MapColour(int32_t x, int32_t y, int32_t frame) {
    const uint8_t v = uint8_t(std::min(255, 36 * x + 9 * y + frame));
    return Colour{uint8_t(y == 3 ? 128 : 255), v, v, v};
}

InputFrame MapLayer(int32_t width = kWidth, int32_t height = kHeight) {
    InputFrame in;
    in.width = width;
    in.height = height;
    in.atFrame = MapColour;
    return in;
}

struct Depth {
    int top, divisor, invertFrom, full, shift;
    explicit Depth(int depth)
        : top(depth == 16 ? 4096 : 255), divisor(depth == 16 ? 4096 : 256),
          invertFrom(depth == 16 ? 4096 : 255), full(depth == 16 ? 32768 : 255),
          shift(depth == 16 ? 15 : 8) {}
};

int At(uint8_t c, int depth) {
    return depth == 16 ? Channel8To16(c) : c;
}

// The frames fetched (the layer's frames, in fetch order) and the window
// counted in fetched frames.
struct Window {
    std::vector<int32_t> frames;
    float a, b;
    int currentIndex;
    bool blend = true;
    bool inverted = false; // amount not above 0
    int channel = 3;       // Luma; 0 Red, 4 White
};

int MapLevel(const Window& w, Colour m, int depth) {
    const Depth d(depth);
    auto level = [&](int c) { return depth == 16 ? c >> 3 : c; };
    switch (w.channel) {
    case 0:
        return level(At(m.red, depth));
    case 4:
        return d.top;
    default:
        return level((77 * At(m.red, depth) + 150 * At(m.green, depth) + 29 * At(m.blue, depth)) >>
                     8);
    }
}

float TimeOf(const Window& w, int level, int depth) {
    const Depth d(depth);
    const int v = w.inverted ? d.invertFrom - level : level;
    return float(v) * (w.b - w.a) / float(d.divisor) + w.a;
}

int ZeroIndex(const Window& w, int depth) {
    int best = 0;
    float nearest = 1e9f;
    for (int i = 0; i <= Depth(depth).top; ++i) {
        const float distance = std::fabs(TimeOf(w, i, depth) - float(w.currentIndex));
        if (distance < nearest) {
            nearest = distance;
            best = i;
        }
    }
    return best;
}

// The output pixel at (x, y) for a map pixel m, at the depth's own scale,
// then taken to 8 bits.
Colour Displaced(const Window& w, Colour m, int32_t x, int32_t y, int depth, bool chosen = true) {
    const Depth d(depth);
    const int zero = ZeroIndex(w, depth);
    int k = MapLevel(w, m, depth);
    const int alpha = At(m.alpha, depth);
    if (alpha == 0)
        k = zero;
    else if (alpha < d.full)
        k = zero + (((k - zero) * alpha) >> d.shift);
    if (!chosen)
        k = zero;
    const int count = int(w.frames.size());
    const bool blend = w.blend && count >= 2;
    int f = 0, next = 0;
    if (k == zero) {
        f = std::min(w.currentIndex, count - 1);
    } else {
        const float t = std::max(TimeOf(w, k, depth), 0.0f);
        if (blend) {
            const float clipped = std::min(t, float(count) - 1.0001f);
            f = int(clipped);
            next = int((clipped - float(f)) * float(d.full));
        } else {
            f = std::min(int(std::lround(t)), count - 1);
        }
    }
    const Colour a = FrameColour(x, y, w.frames[size_t(f)]);
    if (next == 0)
        return a;
    const Colour b = FrameColour(x, y, w.frames[size_t(f) + 1]);
    const int thisWeight = d.full - next;
    auto mix = [&](uint8_t ca, uint8_t cb) {
        const int v = (At(ca, depth) * thisWeight + At(cb, depth) * next) / d.full;
        return depth == 16 ? Channel16To8(uint16_t(v)) : uint8_t(v);
    };
    return Colour{255, mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue)};
}

// The input is its own map.
Model SelfMapped(Window w, int32_t frame) {
    return [w, frame](int32_t x, int32_t y, int depth) {
        return Displaced(w, FrameColour(x, y, frame), x, y, depth);
    };
}

Model MapMapped(Window w, int32_t frame) {
    return [w, frame](int32_t x, int32_t y, int depth) {
        return Displaced(w, MapColour(x, y, frame), x, y, depth);
    };
}

Model Source(int32_t frame) {
    return [frame](int32_t x, int32_t y, int) { return FrameColour(x, y, frame); };
}

std::vector<EffectCase::Checkout> Reads(const Window& w, bool withMap = false, int32_t frame = 0) {
    std::vector<EffectCase::Checkout> reads;
    if (withMap)
        reads.push_back({2, frame});
    for (int32_t f : w.frames)
        reads.push_back({0, f});
    return reads;
}

EffectCase Case(const char* name, std::vector<std::string> settings, int32_t frame) {
    EffectCase c;
    c.name = name;
    c.effect = "ZKT Time Displace";
    c.settings = std::move(settings);
    c.frame = frame;
    c.input = Moving();
    c.duration = kDuration;
    // Levels of 4096 against 255 pick neighbouring blends.
    c.tolerance = 1;
    c.deepTolerance = 3;
    return c;
}

EffectCase Self(const char* name, std::vector<std::string> settings, int32_t frame, Window w) {
    EffectCase c = Case(name, std::move(settings), frame);
    c.model = SelfMapped(w, frame);
    c.checkouts = Reads(w);
    return c;
}

EffectCase WithMap(const char* name, std::vector<std::string> settings, int32_t frame, Window w) {
    EffectCase c = Case(name, std::move(settings), frame);
    c.layers = {{"Map Layer", MapLayer()}};
    c.model = MapMapped(w, frame);
    c.checkouts = Reads(w, true, frame);
    return c;
}

EffectCase Defaults() {
    EffectCase c = Self("DefaultsFetchTheFramesAroundInOrder", {}, 10, {{9, 10, 11}, 0, 2, 1});
    c.checkCalls = [](const std::vector<zkthost::CallRecord>& calls) {
        std::vector<std::pair<int32_t, int32_t>> reports;
        for (const zkthost::CallRecord& r : calls)
            if (r.kind == zkthost::CallRecord::Progress && r.time != 0)
                reports.emplace_back(r.index, r.time);
        const std::vector<std::pair<int32_t, int32_t>> want = {{0, 3}, {1, 3}, {2, 3}};
        EXPECT_EQ(want, reports);
    };
    return c;
}

EffectCase FieldTime() {
    // Render steps of half a frame: the window 9 to 13 in steps, every
    // other one fetched (the layer's frames 4, 5 and 6).
    EffectCase c = Self("FieldTimeWithoutDeinterlaceFetchesOneParity", {"Deinterlace=0"}, 11,
                        {{4, 5, 6}, 0, 2, 1});
    c.localTimeStep = 200;
    c.model = [](int32_t x, int32_t y, int depth) {
        return Displaced({{4, 5, 6}, 0, 2, 1}, FrameColour(x, y, 5), x, y, depth);
    };
    return c;
}

EffectCase ViewMap() {
    EffectCase c = Case("ViewMapFetchesNothingAndRoundsTheChannels", {"View Map=1"}, 10);
    c.model = [](int32_t x, int32_t y, int depth) {
        const Colour m = FrameColour(x, y, 10);
        if (depth == 8)
            return m;
        auto round = [](uint8_t v) { return Channel16To8(uint16_t(Channel8To16(v) & ~7)); };
        return Colour{m.alpha, round(m.red), round(m.green), round(m.blue)};
    };
    c.checkouts = std::vector<EffectCase::Checkout>();
    return c;
}

EffectCase CentredMap() {
    // A map two columns and one line larger on each side is read from
    // column 2, line 1.
    EffectCase c = Case("CenterMapReadsTheMiddleOfALargerMap", {"View Map=1"}, 10);
    c.layers = {{"Map Layer", MapLayer(kWidth + 4, kHeight + 2)}};
    c.model = [](int32_t x, int32_t y, int depth) {
        const Colour m = MapColour(x + 2, y + 1, 10);
        if (depth == 8)
            return m;
        auto round = [](uint8_t v) { return Channel16To8(uint16_t(Channel8To16(v) & ~7)); };
        return Colour{m.alpha, round(m.red), round(m.green), round(m.blue)};
    };
    c.checkouts = std::vector<EffectCase::Checkout>{{2, 10}};
    return c;
}

// A flat white map layer of the given size: every pixel takes the top
// level of the window of frames 9 to 11.
EffectCase WhiteMap(const char* name, std::vector<std::string> settings, int32_t width,
                    int32_t height) {
    EffectCase c = Case(name, std::move(settings), 10);
    InputFrame flat;
    flat.width = width;
    flat.height = height;
    flat.pixel = [](int32_t, int32_t) { return Colour{255, 255, 255, 255}; };
    c.layers = {{"Map Layer", flat}};
    const Window w{{9, 10, 11}, 0, 2, 1};
    c.model = [w](int32_t x, int32_t y, int depth) {
        return Displaced(w, Colour{255, 255, 255, 255}, x, y, depth);
    };
    c.checkouts = Reads(w, true, 10);
    return c;
}

EffectCase StretchedMap() {
    // Stretched, the host scales a flat map to the source's size.
    return WhiteMap("StretchMapToFitTakesTheMapAtTheSourcesSize",
                    {"Map Behavior=Stretch Map to Fit"}, 3, 2);
}

EffectCase WidestFrameFittedMap() {
    // A frame of 16384 columns takes a map of another height: the fitted
    // map is an image of the engine's, which holds a column less. The last
    // column reads the map's last column.
    EffectCase c = WhiteMap("TheWidestFrameReadsItsFittedMapWithin", {}, 16384, 3);
    c.input = Moving(16384, 1);
    return c;
}

EffectCase ChooserView() {
    EffectCase c =
        Case("AChooserViewFetchesNoFrameButTheMap", {"Pixel Chooser=View Chosen Pixels"}, 10);
    c.layers = {{"Map Layer", MapLayer()}};
    c.model = [](int32_t, int32_t, int) { return Colour{255, 255, 255, 255}; };
    c.checkouts = std::vector<EffectCase::Checkout>{{2, 10}};
    return c;
}

EffectCase ChoosingNothing() {
    EffectCase c = Case("AChooserChoosingNothingCopiesTheSource",
                        {"Pixel Chooser=On", "Shape=Inside Rectangle", "Top-Left=6,4",
                         "Bot-Right=6,4", "Region Blend=0"},
                        10);
    c.model = Source(10);
    c.checkouts = std::vector<EffectCase::Checkout>();
    return c;
}

EffectCase ChoosingPart() {
    // Unchosen pixels keep the current frame.
    EffectCase c = Case("UnchosenPixelsKeepTheCurrentFrame",
                        {"Pixel Chooser=On", "Shape=Inside Rectangle", "Top-Left=2,0",
                         "Bot-Right=6,4", "Region Blend=0"},
                        10);
    const Window w{{9, 10, 11}, 0, 2, 1};
    c.model = [w](int32_t x, int32_t y, int depth) {
        return Displaced(w, FrameColour(x, y, 10), x, y, depth, x >= 2 && x < 6);
    };
    c.checkouts = Reads(w);
    return c;
}

EffectCase OutsideTheClip() {
    // A current time past the clip's end has no window: the source stands.
    EffectCase c = Case("ACurrentFramePastTheClipCopiesTheSource", {}, 10);
    c.duration = 5;
    c.model = Source(10);
    c.checkouts = std::vector<EffectCase::Checkout>();
    return c;
}

EffectCase Missing() {
    EffectCase c = Case("AFrameWithoutPixelsLeavesTheOutput", {}, 10);
    c.input.missing = {11};
    c.checkouts = {{{0, 9}, {0, 10}, {0, 11}}};
    c.status = 516;
    c.untouched = true;
    return c;
}

EffectCase Refused() {
    EffectCase c = Case("ARefusedCheckoutEndsWithTheHostsAnswer", {}, 10);
    c.refused = {{0, 10}};
    c.checkouts = {{{0, 9}, {0, 10}}};
    c.status = zkthost::kHostRefused;
    c.untouched = true;
    return c;
}

EffectCase AbortWhileFetching() {
    EffectCase c = Case("AnAbortWhileFetchingLeavesTheOutput", {}, 10);
    c.abortAfterProgress = 1;
    c.checkouts = {{{0, 9}, {0, 10}}};
    c.status = zkthost::kHostInterrupt;
    c.untouched = true;
    return c;
}

EffectCase AbortOnLine64() {
    // Three fetch reports, then the pass asks on lines 0 and 64: the second
    // ends it with the lines above written.
    EffectCase c = Case("AnAbortOnLine64KeepsTheLinesAbove", {}, 10);
    c.input = Moving(2, 70);
    c.abortAfterProgress = 4;
    c.status = 517;
    c.poison = true;
    c.depthsAgree = false; // the lines left hold each depth's own pattern
    const Window w{{9, 10, 11}, 0, 2, 1};
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{1, 63}})
        c.pixels.push_back({x, y, Displaced(w, FrameColour(x, y, 10), x, y, 8)});
    c.checkouts = Reads(w);
    return c;
}

EffectCase PastTheBudget() {
    // 201 frames (amount 100 in field time, every step kept) of 2400 x 1200
    // pass 2 GiB at either depth; refused before anything is fetched.
    EffectCase c =
        Case("AWindowPastTheByteBudgetIsRefused", {"Displacement Amount (Frames)=100"}, 200);
    c.input = Moving(2400, 1200);
    c.input.lastFrame = 400;
    c.duration = 400;
    c.localTimeStep = 200;
    c.status = -108;
    c.untouched = true;
    c.checkouts = std::vector<EffectCase::Checkout>();
    return c;
}

EffectCase MakerHostWithoutItsLayer() {
    EffectCase c = Case("MakersHostDrawsNothingWithoutItsLayer", {}, 10);
    c.makerHost = true;
    InputFrame none = Moving();
    none.firstFrame = 1;
    none.lastFrame = 0;
    c.layers = {{"Input Layer", none}};
    c.untouched = true;
    return c;
}

const EffectCase kCases[] = {
    Defaults(),
    FieldTime(),
    Self("SqueezedAtFrame0", {}, 0, {{0, 1}, 0, 1, 0}),
    Self("ExpandedAtFrame0", {"End Behavior=Expand Map in Time"}, 0, {{0, 1, 2}, 0, 2, 0}),
    Self("ClippedAtFrame0", {"End Behavior=Clip Map"}, 0, {{0, 1}, -1, 1, 0}),
    Self("NegativeAmountTurnsTheMapAround", {"Displacement Amount (Frames)=-2"}, 10,
         {{9, 10, 11}, 0, 2, 1, true, true}),
    Self("WithoutBlendingTheNearestFrame", {"Frame Blending=0"}, 10, {{9, 10, 11}, 0, 2, 1, false}),
    Self("AmountZeroTakesOneFrame", {"Displacement Amount (Frames)=0"}, 10, {{10}, 0, 0, 0}),
    Self("WhiteTakesTheTopLevelEverywhere", {"Displacement Channel=White"}, 10,
         {{9, 10, 11}, 0, 2, 1, true, false, 4}),
    WithMap("AMapLayerDisplacesByItsLevelsAndAlpha", {}, 10, {{9, 10, 11}, 0, 2, 1}),
    WithMap("AMapLayerByItsRedChannel", {"Displacement Channel=Red"}, 12,
            {{11, 12, 13}, 0, 2, 1, true, false, 0}),
    ViewMap(),
    CentredMap(),
    StretchedMap(),
    WidestFrameFittedMap(),
    ChooserView(),
    ChoosingNothing(),
    ChoosingPart(),
    OutsideTheClip(),
    Missing(),
    Refused(),
    AbortWhileFetching(),
    AbortOnLine64(),
    PastTheBudget(),
    MakerHostWithoutItsLayer(),
};

ZKT_EFFECT_CASES(TimeDisplace, kCases);

} // namespace
