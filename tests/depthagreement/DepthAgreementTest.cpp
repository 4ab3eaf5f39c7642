// Every effect of the deliverables' folder renders a photograph at 16 bits
// as it does at 8 bits, within the depth conversion: zkt-host renders the
// photograph at 8 bits and widened to 16 bits, at the effect's defaults and
// with its first slider moved (and, for a few effects, with the controls
// users reach for first), and the premultiplied results may differ by more
// than 4 8-bit levels in at most 1 % of the pixels, and no channel's mean
// difference may pass three quarters of a level either way: a level lost or
// gained everywhere shows in the mean though no pixel passes 4, while one
// truncating 8-bit step loses half a level on average. The effects whose depths
// differ by their own arithmetic stand in one table with the reason and the
// bound they meet instead.
//
// The photograph is a 320 x 240 cut of scikit-image's "coffee" (see
// coffee-320x240.txt): large enough for fine shading and thresholds that
// a thumbnail averages away. Rolled sideways frame by frame it is also the
// moving clip that Motion Blur smears. ZKT_DEPTH_EFFECT picks one effect by
// its name.
#include "HostRenders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace hostrenders;

// The share of pixels that may differ by more than the levels, and the
// largest mean difference (8 bits less 16, either way).
struct Bound {
    double levels = 4;
    double share = 0.01;
    double bias = 0.75;
};

// Effects whose two builds differ by their own arithmetic, with the bound
// they meet instead: with one setting only, or (without one) everywhere. A
// setting's row stands before its effect's row for every setting. The
// bounds were measured on the photograph; the reasons say which 8-bit step
// of the effect's arithmetic makes the gap.
struct Allowance {
    const char* effect;
    const char* reason;
    Bound bound;
    const char* setting = nullptr;
};

constexpr char kMotionBlur[] = "ZKT Motion Blur";
constexpr int kRoll = 6;
constexpr char kMovingClip[] = "rolled right 6 pixels a frame, frame 2";

constexpr char kLumaLight[] =
    "the light comes from the luma, which the 8-bit build truncates to a whole level "
    "((77 r + 150 g + 29 b) >> 8), half a level under the 16-bit build's on average; the light's "
    "gain and the gradient's steep steps carry that into several levels of colour";

constexpr char kCartoonThreshold[] =
    "the outline threshold is compared on the map's 0..1024 scale, which the 8-bit build reaches "
    "from whole levels in steps of 4 (127 becomes 510, the 16-bit build's 16319 >> 5 is 509): "
    "pixels whose red lies at the threshold are outlined at one depth and not at the other, with "
    "the outline's full contrast";

constexpr char kEightBitEdges[] =
    "the 8-bit build finds the edges on whole channel levels with the 8-bit thresholds and gate "
    "(trunc(8 x amount), not scaled by 32768 / 255), so a one-level step of fine shading is an "
    "edge that the edge gain lifts over the gate, where the 16-bit build sees a fraction of a "
    "level";

constexpr char kSpotApply[] =
    "the 8-bit apply kernels add (source x ambient) >> 8 and (light x level) >> 8, two "
    "truncations of up to a level each, about a level under the 16-bit build on average";

const Allowance kAllowances[] = {
    {"ZKT Linear Luma Key",
     "the softness ramp turns one 8-bit luma level into many alpha levels",
     {48, 0.01}},
    {"ZKT Linear Color Key",
     "the softness ramp spans a few 8-bit steps of the key distance, so one level of a channel "
     "moves the alpha by several",
     {16, 0.01}},
    {"ZKT Two Way Key",
     "the softness ramp of the summed 8-bit channel differences gives several alpha levels a "
     "level",
     {8, 0.01}},
    {"ZKT MultiTone Mix",
     "the tone tables hold 256 entries in 8 bits and 4097 in 16, each weight truncated on its "
     "own scale",
     {8, 0.01, 1.5}},
    {"ZKT Sparks",
     "many sparks lie over one another, and the 8-bit over blends each by its coverage out of 256 "
     "with 255 as full, rounded down, a level lower each time",
     {16, 0.01}},
    {"ZKT Textured Wipe",
     "the influence ramp turns one 8-bit level of the texture into many alpha levels",
     {16, 0.01}},
    {"ZKT Rays Ripply",
     "the rays' carried colour is cut to a whole 8-bit level before the light beyond full "
     "brightens it several times; the 16-bit build keeps the fraction",
     {32, 0.01, 10},
     "Color=Image"},
    {"ZKT Rays Cartoon", kCartoonThreshold, {64, 0.01}, "Cartoon From=Red"},
    // The thicker line spreads every pixel on the threshold over its width.
    {"ZKT Rays Cartoon",
     kCartoonThreshold,
     {64, 0.01, 1.25},
     "Line Thickness=40, Cartoon Threshold=90"},
    {"ZKT Rays Ripply", kLumaLight, {8, 0.01, 1.5}},
    {"ZKT Rays Textured", kLumaLight, {8, 0.01, 3.5}},
    {"ZKT Rays Puffy", kLumaLight, {8, 0.01, 2.5}},
    {"ZKT Vera Zovarar", kLumaLight, {8, 0.01, 2}},
    {"ZKT Rays Wedge", kLumaLight, {8, 0.01, 2}},
    {"ZKT Rays Ring", kLumaLight, {8, 0.01, 2}},
    {"ZKT Rays Radiant Edges", kEightBitEdges, {64, 0.01, 8}},
    // Without the post blur nothing smooths the 8-bit edges.
    {"ZKT RGB Edges",
     kEightBitEdges,
     {96, 0.01, 3.5},
     "Enhance=Both, Light Elevation=20, Red Intensity=60, Red Post Blur=0"},
    {"ZKT RGB Edges",
     kEightBitEdges,
     {16, 0.01, 3},
     "Enhance=Both, Light Elevation=20, Red Intensity=60"},
    {"ZKT RGB Edges", kEightBitEdges, {8, 0.01, 1.5}},
    {"ZKT Spotlight", kSpotApply, {4, 0.01, 1}},
    {"ZKT Reverse Spotlight", kSpotApply, {4, 0.01, 1.5}},
    {"ZKT Misalignment",
     "the 8-bit build truncates each channel after adding each of its four bilinear corners, "
     "up to four truncations of a level's fraction",
     {4, 0.01, 2.5}},
    {"ZKT Tritone",
     "the 8-bit build indexes its 256-entry tables by the luma truncated to a whole level and "
     "truncates every entry of the colour ramp, two truncations",
     {4, 0.01, 1.25}},
    {"ZKT Light Zoom",
     "the 8-bit build brings a channel value v into the light map as v x 256, so full 255 is "
     "65280 where the 16-bit build's 0x8000 << 1 is 0x10000: the source light it carries "
     "outward is a 256th lower at every point it passes through",
     {8, 0.01, 2.5}},
    {"ZKT Matte Cleanup",
     "the 8-bit alpha blur truncates the fractional window ends and the quotient of each of its "
     "two passes, so an opaque area leaves it at 254",
     {4, 0.01, 1.25}},
    // On this clip every colour's mean difference is -0.62 to -0.64 and
    // 37.5 % of the values are equal; with the sampler rounding instead of
    // truncating (tried, not kept) the mean is +0.24, the accumulators'
    // half-up rounding of quarter levels over the 4-tap passes.
    {kMotionBlur,
     "each smear tap is a bilinear sample whose weighted sum the sampler truncates (>> 8): on "
     "whole 8-bit levels a tap between pixels loses up to a level, half a level on average, and "
     "each of the smear's passes samples the one before",
     {4, 0.01, 1},
     kMovingClip},
};

const Allowance* AllowanceFor(const std::string& effect, const std::string& setting) {
    for (const Allowance& a : kAllowances)
        if (effect == a.effect && (a.setting == nullptr || setting == a.setting))
            return &a;
    return nullptr;
}

// The controls users reach for first where they are not the first slider:
// the light's source channel, the carried image colour, the edge light.
struct MainControls {
    const char* effect;
    std::vector<std::string> settings;
};
const MainControls kMainControls[] = {
    {"ZKT Rays Cartoon", {"Cartoon From=Red"}},
    {"ZKT Rays Cartoon", {"Line Thickness=40", "Cartoon Threshold=90"}},
    {"ZKT RGB Edges", {"Enhance=Both", "Light Elevation=20", "Red Intensity=60"}},
    {"ZKT RGB Edges",
     {"Enhance=Both", "Light Elevation=20", "Red Intensity=60", "Red Post Blur=0"}},
    {"ZKT Rays Ripply", {"Color=Image"}},
    {"ZKT Spotlight", {"Edges From=Luma", "Edge Intensity=100"}},
    {"ZKT Reverse Spotlight", {"Edges From=Luma", "Edge Intensity=100"}},
    {"ZKT Zorov Evazu", {"Edges From=Luma", "Edge Intensity=100"}},
};

// The effects' display names, as zkt-host lists the folder.
std::vector<std::string> Effects() {
    std::vector<std::string> names;
    const char* only = std::getenv("ZKT_DEPTH_EFFECT");
    const Run list = Capture(HostCommand(::testing::TempDir()) + " list 2>/dev/null");
    std::istringstream lines(list.output);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string name = line.substr(0, line.find('\t'));
        if (!name.empty() && (!only || !*only || name == only))
            names.push_back(name);
    }
    return names;
}

// The value of "key": in one object of params --json (a number or a string).
std::string Field(const std::string& object, const std::string& key) {
    const std::string tag = "\"" + key + "\": ";
    const size_t at = object.find(tag);
    if (at == std::string::npos)
        return {};
    size_t start = at + tag.size();
    if (object[start] == '"') {
        std::string text;
        for (size_t i = start + 1; i < object.size() && object[i] != '"'; ++i)
            text += object[i] == '\\' && i + 1 < object.size() ? object[++i] : object[i];
        return text;
    }
    const size_t end = object.find_first_of(",}", start);
    return object.substr(start, end - start);
}

// The control a user moves first: the first enabled slider, a quarter of the
// way from its default toward the farther end of its slider range. Empty
// when the effect has none.
std::string MovedSetting(const std::string& home, const std::string& effect) {
    const Run params =
        Capture(HostCommand(home) + " --json params " + Quoted(effect) + " 2>/dev/null");
    const size_t list = params.output.find("\"params\": [");
    if (params.status != 0 || list == std::string::npos)
        return {};
    std::map<std::string, int> seen;
    size_t at = list;
    while ((at = params.output.find("{\"index\": ", at)) != std::string::npos) {
        const size_t end = params.output.find('}', at);
        const std::string object = params.output.substr(at, end - at + 1);
        at = end;
        const std::string name = Field(object, "name");
        const int occurrence = ++seen[name];
        const std::string type = Field(object, "type");
        if ((type != "slider" && type != "float slider" && type != "integer slider") ||
            Field(object, "disabled") == "true")
            continue;
        const double low = std::atof(Field(object, "slider_min").c_str());
        const double high = std::atof(Field(object, "slider_max").c_str());
        const double value = std::atof(Field(object, "default").c_str());
        if (!(high > low))
            continue;
        double moved =
            high - value >= value - low ? value + (high - value) / 4 : value - (value - low) / 4;
        moved = type == "integer slider" ? std::round(moved) : std::round(moved * 100) / 100;
        if (moved == value)
            continue;
        char text[64];
        std::snprintf(text, sizeof text, "%g", moved);
        return name + (occurrence > 1 ? "#" + std::to_string(occurrence) : "") + "=" + text;
    }
    return {};
}

struct Difference {
    double share = 0;
    double largest = 0;
    // The mean difference of the channel whose mean is farthest from 0.
    double mean = 0;
};

Difference Compare(const Picture& a, const Picture& b, double levels) {
    Difference d;
    const size_t pixels = size_t(a.width) * size_t(a.height);
    size_t over = 0;
    double sums[4] = {};
    for (size_t i = 0; i < pixels; ++i) {
        double worst = 0;
        for (size_t k = 0; k < 4; ++k) {
            const double difference = a.values[i * 4 + k] - b.values[i * 4 + k];
            worst = std::max(worst, std::fabs(difference));
            sums[k] += difference;
        }
        d.largest = std::max(d.largest, worst);
        over += worst > levels;
    }
    d.share = pixels ? double(over) / double(pixels) : 0;
    for (double sum : sums)
        if (pixels && std::fabs(sum) > std::fabs(d.mean) * double(pixels))
            d.mean = sum / double(pixels);
    return d;
}

// Both depths of one render against the bound of its row (or the plain one).
void ExpectAgreement(const ScratchFolder& scratch, const std::string& effect,
                     const std::vector<std::string>& settings, const std::string& setting,
                     const std::string& input = kPhotograph,
                     const std::vector<std::string>& arguments = {}) {
    const Allowance* allowance = AllowanceFor(effect, setting);
    const Bound bound = allowance ? allowance->bound : Bound();
    std::string log8, log16;
    const std::optional<Picture> eight =
        Render(scratch, effect, settings, 8, log8, input, {}, arguments);
    ASSERT_TRUE(eight) << log8;
    const std::optional<Picture> deep =
        Render(scratch, effect, settings, 16, log16, input, {}, arguments);
    ASSERT_TRUE(deep) << log16;
    ASSERT_EQ(eight->width, deep->width);
    ASSERT_EQ(eight->height, deep->height);
    const Difference d = Compare(*eight, *deep, bound.levels);
    const std::string allowed =
        allowance ? std::string(", allowed as ") + allowance->reason : std::string();
    EXPECT_LE(d.share, bound.share)
        << d.share * 100 << " % of the pixels differ by more than " << bound.levels
        << " levels (up to " << d.largest << ")" << allowed;
    EXPECT_LE(std::fabs(d.mean), bound.bias)
        << "the 8-bit render is " << d.mean << " levels off the 16-bit one on average" << allowed;
    std::printf("%s [%s]: %.2f %% over %g levels, largest %.1f, mean %+.3f\n", effect.c_str(),
                setting.empty() ? "defaults" : setting.c_str(), d.share * 100, bound.levels,
                d.largest, d.mean);
}

class DepthAgreement : public ::testing::TestWithParam<std::string> {};

TEST_P(DepthAgreement, SixteenBitsRenderAsEightBits) {
    const std::string& effect = GetParam();
    ScratchFolder scratch;
    std::vector<std::vector<std::string>> renders = {{}};
    const std::string moved = MovedSetting(scratch.path(), effect);
    if (!moved.empty())
        renders.push_back({moved});
    for (const MainControls& m : kMainControls)
        if (effect == m.effect)
            renders.push_back(m.settings);
    for (const std::vector<std::string>& settings : renders) {
        std::string setting;
        for (const std::string& s : settings)
            setting += (setting.empty() ? "" : ", ") + s;
        SCOPED_TRACE(setting.empty() ? "defaults" : setting);
        ExpectAgreement(scratch, effect, settings, setting);
    }
}

// A clip whose picture moves: the photograph rolled right by kRoll pixels a
// frame, as frames s0000.png to s0003.png; Motion Blur smears frame 2.
TEST(DepthAgreementMotion, MovingClipSmears) {
    const char* only = std::getenv("ZKT_DEPTH_EFFECT");
    if (only && *only && std::string(only) != kMotionBlur)
        GTEST_SKIP();
    ScratchFolder scratch;
    zkthost::PngFrame photograph;
    std::string error;
    ASSERT_TRUE(photograph.Read(kPhotograph, error)) << error;
    const PF_LayerDef& world = *photograph.World(false);
    const int32_t width = world.width, height = world.height;
    std::vector<PF_Pixel> rolled(size_t(width) * size_t(height));
    for (int frame = 0; frame < 4; ++frame) {
        for (int32_t y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const PF_Pixel*>(
                static_cast<const char*>(world.data) + size_t(y) * size_t(world.rowbytes));
            for (int32_t x = 0; x < width; ++x)
                rolled[size_t(y) * size_t(width) + size_t((x + frame * kRoll) % width)] = row[x];
        }
        PF_LayerDef layer = world;
        layer.data = rolled.data();
        layer.rowbytes = width * int32_t(sizeof(PF_Pixel));
        char name[16];
        std::snprintf(name, sizeof name, "s%04d.png", frame);
        ASSERT_TRUE(zkthost::PngFrame::Write(scratch / name, layer, error)) << error;
    }
    ExpectAgreement(scratch, kMotionBlur, {}, kMovingClip, scratch / "s####.png",
                    {"--frames", "2"});
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name;
    for (char ch : info.param)
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Effects, DepthAgreement, ::testing::ValuesIn(Effects()), TestName);

} // namespace
