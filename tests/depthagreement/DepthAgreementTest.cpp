// Every effect of the deliverables' folder renders a photograph at 16 bits
// as it does at 8 bits, within the depth conversion: zkt-host renders the
// photograph at 8 bits and widened to 16 bits, at the effect's defaults and
// with its first slider moved (and, for a few effects, with the controls
// users reach for first), and the premultiplied results may differ by more
// than 4 8-bit levels in at most 1 % of the pixels. The effects whose depths
// differ by their own arithmetic stand in one table with the reason and the
// bound they meet instead.
//
// The photograph is scikit-image's "coffee" cut down to 96 x 64 (see
// coffee-96x64.txt). ZKT_DEPTH_EFFECT picks one effect by its name.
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

// The share of pixels that may differ by more than the levels.
struct Bound {
    double levels = 4;
    double share = 0.01;
};

// Effects whose two builds differ by their own arithmetic, with the bound
// they meet instead: with one setting only, or (without one) everywhere.
struct Allowance {
    const char* effect;
    const char* reason;
    Bound bound;
    const char* setting = nullptr;
};

constexpr char kLumaLight[] =
    "the light comes from the luma, which the 8-bit build truncates to a whole level "
    "((77 r + 150 g + 29 b) >> 8), half a level under the 16-bit build's on average; the light's "
    "gain and the gradient's steep steps carry that into several levels of colour";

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
     {8, 0.01}},
    {"ZKT Sparks",
     "many sparks lie over one another, and the 8-bit over blends each by its coverage out of 256 "
     "with 255 as full, rounded down, a level lower each time",
     {16, 0.01}},
    {"ZKT Textured Wipe",
     "the influence ramp turns one 8-bit level of the texture into many alpha levels",
     {8, 0.01}},
    {"ZKT Rays Ripply",
     "the rays' carried colour is cut to a whole 8-bit level before the light beyond full "
     "brightens it several times; the 16-bit build keeps the fraction",
     {14, 0.01},
     "Color=Image"},
    // No pixel of this photograph lies on the threshold; on the full 600 x
    // 400 one 431 do and 7 % of the pixels differ, by up to 192.
    {"ZKT Rays Cartoon",
     "the outline threshold 127 is 509 on the map's 0..1024 scale: the 8-bit build rounds a red "
     "of 127 to 510 and draws the outline, the 16-bit build's 16319 >> 5 is 509 and does not",
     {4, 0.01},
     "Cartoon From=Red"},
    {"ZKT Rays Ripply", kLumaLight, {8, 0.01}},
    {"ZKT Rays Textured", kLumaLight, {8, 0.01}},
    {"ZKT Rays Puffy", kLumaLight, {8, 0.01}},
    {"ZKT Vera Zovarar", kLumaLight, {8, 0.01}},
    // These two meet the plain bound here; on the full 600 x 400 photograph
    // 3.9 % (Wedge) and 1.6 % (Ring) of the pixels pass 4 levels, none 7,
    // and on its grey copy 0.01 %.
    {"ZKT Rays Wedge", kLumaLight, {4, 0.01}},
    {"ZKT Rays Ring", kLumaLight, {4, 0.01}},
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
};

Difference Compare(const Picture& a, const Picture& b, double levels) {
    Difference d;
    const size_t pixels = size_t(a.width) * size_t(a.height);
    size_t over = 0;
    for (size_t i = 0; i < pixels; ++i) {
        double worst = 0;
        for (size_t k = 0; k < 4; ++k)
            worst = std::max(worst, std::fabs(a.values[i * 4 + k] - b.values[i * 4 + k]));
        d.largest = std::max(d.largest, worst);
        over += worst > levels;
    }
    d.share = pixels ? double(over) / double(pixels) : 0;
    return d;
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
        const Allowance* allowance = AllowanceFor(effect, setting);
        const Bound bound = allowance ? allowance->bound : Bound();
        std::string log8, log16;
        const std::optional<Picture> eight = Render(scratch, effect, settings, 8, log8);
        ASSERT_TRUE(eight) << log8;
        const std::optional<Picture> deep = Render(scratch, effect, settings, 16, log16);
        ASSERT_TRUE(deep) << log16;
        ASSERT_EQ(eight->width, deep->width);
        ASSERT_EQ(eight->height, deep->height);
        const Difference d = Compare(*eight, *deep, bound.levels);
        EXPECT_LE(d.share, bound.share)
            << d.share * 100 << " % of the pixels differ by more than " << bound.levels
            << " levels (up to " << d.largest << ")"
            << (allowance ? std::string(", allowed as ") + allowance->reason : std::string());
        std::printf("%s [%s]: %.2f %% over %g levels, largest %.1f\n", effect.c_str(),
                    setting.empty() ? "defaults" : setting.c_str(), d.share * 100, bound.levels,
                    d.largest);
    }
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name;
    for (char ch : info.param)
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Effects, DepthAgreement, ::testing::ValuesIn(Effects()), TestName);

} // namespace
