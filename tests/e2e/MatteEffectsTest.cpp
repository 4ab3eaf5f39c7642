// The matte effects through their real files: each 8-bit build loaded by
// itself renders what the gasket hands it, the host parameter IDs follow
// each effect's table, and what Alpha Process, Matte Choker and Matte
// Cleanup promise between two renders: locked blurs, apply mix and mode,
// the chooser's view, the user's stop with the matte view, the region.
#include "EffectRender.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace effectrender;

constexpr int32_t kUserStop = 517;

struct Effect {
    const char* file;
    std::vector<std::string> settings; // changes the frame
    std::vector<int32_t> ownIDs;       // host IDs of the effect's own controls
    bool chooser;                      // the pixel chooser's controls follow
};

const Effect kEffects[] = {
    {"ZKT Premult", {"Premult with Color=200,10,90"}, {0, 1, 2}, false},
    {"ZKT Matte Cleanup",
     {"Black=30", "White=70", "Choke=50", "Blend=2"},
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
     false},
    {"ZKT Alpha Process",
     {"Horizontal Blur=3", "White Level=200"},
     {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14},
     true},
    {"ZKT Matte Choker",
     {"Choke 1=20"},
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0},
     false},
    {"ZKT CompositeChoke",
     {"Choke 1=3", "Output=Difference"},
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
     false},
};

void PrintTo(const Effect& e, std::ostream* os) {
    *os << e.file;
}

class MatteEffects : public ::testing::TestWithParam<Effect> {};

std::string Name(const ::testing::TestParamInfo<Effect>& info) {
    return oneframe::TestName(info.param.file);
}

TEST_P(MatteEffects, TheEightBitBuildAloneRendersWhatTheGasketHandsIt) {
    const Effect& e = GetParam();
    ExpectTwinRendersAsTheGasket(e.file, e.settings);
}

TEST_P(MatteEffects, HostParameterIDsFollowTheEffectsTable) {
    const Effect& e = GetParam();
    const Outcome o = Render(Aex(e.file), {}, true);
    ASSERT_EQ(0, o.status) << o.message;
    std::vector<int32_t> want(e.ownIDs.begin() + 1, e.ownIDs.end());
    if (e.chooser)
        for (int32_t id :
             {986, 950, 951, 988, 977, 989, 955, 956, 957, 958, 959, 982, 961, 960, 962,
              978, 979, 963, 964, 965, 966, 967, 968, 969, 970, 971, 972, 980, 974})
            want.push_back(id);
    // The input layer is the host's parameter 0 and carries no ID of its own.
    ASSERT_FALSE(o.ids.empty());
    EXPECT_EQ(want, std::vector<int32_t>(o.ids.begin() + 1, o.ids.end()));
}

INSTANTIATE_TEST_SUITE_P(All, MatteEffects, ::testing::ValuesIn(kEffects), Name);

// An opaque block in the middle of a clear frame, coloured.
Frame Block() {
    Frame f;
    f.width = 16;
    f.height = 10;
    f.pixel = [](int32_t x, int32_t y) {
        const bool in = x >= 5 && x < 11 && y >= 3 && y < 7;
        return std::vector<uint8_t>{uint8_t(in ? 255 : 0), uint8_t(15 * x), uint8_t(25 * y), 90};
    };
    return f;
}

// Two settings that must render alike, and one that must not, at both depths.
void ExpectAlike(const char* file, const std::vector<std::string>& a,
                 const std::vector<std::string>& b, const std::vector<std::string>& other) {
    for (bool deep : {false, true}) {
        const Outcome ra = Render(Aex(file), a, deep, Block());
        const Outcome rb = Render(Aex(file), b, deep, Block());
        const Outcome ro = Render(Aex(file), other, deep, Block());
        ASSERT_EQ(0, ra.status) << ra.message;
        ASSERT_EQ(0, rb.status) << rb.message;
        ASSERT_EQ(0, ro.status) << ro.message;
        EXPECT_EQ(ra.bytes, rb.bytes) << deep;
        EXPECT_NE(ra.bytes, ro.bytes) << deep;
    }
}

TEST(AlphaProcess, LockedVerticalBlurFollowsTheHorizontal) {
    ExpectAlike("ZKT Alpha Process", {"Horizontal Blur=10", "Vertical Blur=0"},
                {"Lock Blurriness=0", "Horizontal Blur=10", "Vertical Blur=10"},
                {"Lock Blurriness=0", "Horizontal Blur=10", "Vertical Blur=0"});
}

TEST(AlphaProcess, ApplyMixZeroIsTheLevelledResult) {
    ExpectAlike("ZKT Alpha Process", {"Apply Mode=Most Opaque", "Apply Mix=0"}, {},
                {"Apply Mode=Most Opaque"});
}

TEST(AlphaProcess, NormalIgnoresApplyMix) {
    ExpectAlike("ZKT Alpha Process", {"Apply Mix=30"}, {}, {"Apply Mode=Multiply", "Apply Mix=30"});
}

TEST(AlphaProcess, MixWithOriginalJustBelowAHundredStillProcesses) {
    ExpectAlike("ZKT Alpha Process", {"Mix with Original=100"}, {"Horizontal Blur=0"},
                {"Mix with Original=99.9", "Black Level=250"});
}

TEST(AlphaProcess, AChooserViewIgnoresViewMatte) {
    ExpectAlike("ZKT Alpha Process", {"Pixel Chooser=View Chosen Pixels", "View Matte=1"},
                {"Pixel Chooser=View Chosen Pixels"}, {"View Matte=1"});
}

// "Vertical Blur" (host parameter 4) is greyed while "Lock Blurriness" is on.
TEST(AlphaProcess, LockBlurrinessGreysTheVerticalBlur) {
    for (int on : {0, 1}) {
        const Outcome o =
            Render(Aex("ZKT Alpha Process"), {"Lock Blurriness=" + std::to_string(on)}, true);
        ASSERT_EQ(0, o.status) << o.message;
        int updates = 0;
        for (const zkthost::CallRecord& c : o.calls)
            if (c.kind == zkthost::CallRecord::UpdateParamUI && c.index == 4) {
                ++updates;
                EXPECT_EQ(on ? PF_PUI_DISABLED : 0, c.flags & PF_PUI_DISABLED) << on;
            }
        EXPECT_EQ(1, updates) << on;
    }
}

// The chooser's layer cannot be checked out: the status comes back and the
// output holds what the host put there.
TEST(AlphaProcess, AChooserErrorLeavesTheOutput) {
    for (bool deep : {false, true}) {
        Frame frame = Block();
        // The chooser's "Layer" is the 19th of its controls, after the effect's 14.
        frame.refuse = 14 + 18;
        const Outcome o = Render(Aex("ZKT Alpha Process"), {"View Matte=1"}, deep, frame);
        EXPECT_EQ(zkthost::kHostRefused, o.status) << deep;
        EXPECT_EQ(std::vector<uint8_t>(o.bytes.size(), 0x5A), o.bytes) << deep;
    }
}

// A stop inside the processing answers 517, and the matte view is still drawn:
// every pixel opaque grey.
TEST(MatteProcessing, AUserStopStillShowsTheMatte) {
    for (const char* file : {"ZKT Alpha Process", "ZKT Matte Choker", "ZKT CompositeChoke"}) {
        Frame frame = Block();
        frame.abortAfter = 0;
        const Outcome o = Render(Aex(file), {"View Matte=1"}, false, frame);
        EXPECT_EQ(kUserStop, o.status) << file;
        ASSERT_EQ(size_t(16 * 10 * 4), o.bytes.size()) << file;
        for (size_t i = 0; i < o.bytes.size(); i += 4) {
            EXPECT_EQ(255, o.bytes[i]) << file << " pixel " << i / 4;
            EXPECT_EQ(o.bytes[i + 1], o.bytes[i + 2]) << file << " pixel " << i / 4;
            EXPECT_EQ(o.bytes[i + 1], o.bytes[i + 3]) << file << " pixel " << i / 4;
        }
    }
}

// A half-resolution render blurs half as far: the frame downsampled by 2
// renders as its half-size image with half the blur.
TEST(MatteProcessing, BlursFollowTheDownsampling) {
    // 2 x 2 cells, so that the host's half-size layer is the half image.
    auto cells = [](int32_t scale) {
        return [scale](int32_t x, int32_t y) {
            const int32_t cx = x / scale, cy = y / scale;
            const bool in = cx >= 4 && cx < 9 && cy >= 2 && cy < 6;
            return std::vector<uint8_t>{uint8_t(in ? 255 : 0), uint8_t(20 * cx), 40, 200};
        };
    };
    Frame full;
    full.width = 28;
    full.height = 16;
    full.pixel = cells(2);
    full.downsample = 2;
    Frame half;
    half.width = 14;
    half.height = 8;
    half.pixel = cells(1);
    const struct {
        const char* file;
        const char* blur;
        const char* other;
    } kEffects[] = {{"ZKT Alpha Process", "Horizontal Blur=", "White Level=200"},
                    {"ZKT Matte Choker", "Blur 1=", "Gray Soften 1=100"}};
    for (const auto& e : kEffects)
        for (bool deep : {false, true}) {
            const std::string blur = e.blur;
            const Outcome down = Render(Aex(e.file), {blur + "6", e.other}, deep, full);
            const Outcome same = Render(Aex(e.file), {blur + "3", e.other}, deep, half);
            const Outcome twice = Render(Aex(e.file), {blur + "6", e.other}, deep, half);
            ASSERT_EQ(0, down.status) << e.file << down.message;
            EXPECT_EQ(same.bytes, down.bytes) << e.file << " " << deep;
            EXPECT_NE(twice.bytes, down.bytes) << e.file << " " << deep;
        }
}

TEST(MatteChoker, TheDefaultRectangleChoosesEveryPixel) {
    ExpectAlike("ZKT Matte Choker", {}, {"Region of Interest=All"},
                {"Region Top-Left=8,0", "Region Bot-Right=16,10"});
}

// The box blur softens a hard edge within its reach and nowhere else.
TEST(MatteCleanup, BlendSoftensTheEdgeWithinItsReach) {
    Frame frame;
    frame.width = 20;
    frame.height = 6;
    frame.pixel = [](int32_t x, int32_t) {
        return std::vector<uint8_t>{uint8_t(x >= 10 ? 255 : 0), 50, 60, 70};
    };
    const Outcome o = Render(Aex("ZKT Matte Cleanup"), {"Blend=4"}, false, frame);
    ASSERT_EQ(0, o.status) << o.message;
    for (int32_t y = 0; y < frame.height; ++y) {
        bool between = false;
        for (int32_t x = 0; x < frame.width; ++x) {
            if (x > 0) {
                EXPECT_LE(o.Alpha(x - 1, y), o.Alpha(x, y)) << x << "," << y;
            }
            if (x < 6) {
                EXPECT_EQ(0, o.Alpha(x, y)) << x << "," << y;
            }
            if (x >= 14) {
                EXPECT_EQ(255, o.Alpha(x, y)) << x << "," << y;
            }
            between = between || (o.Alpha(x, y) > 0 && o.Alpha(x, y) < 255);
        }
        EXPECT_TRUE(between) << y;
    }
}

// The effects built only for 8 bits lie in the plug-in folder.
std::string Only8(const std::string& file) {
    return kFolder + "/" + file + ".ab8";
}

// The frame downsampled by 2 against its half-size image: a blur of the
// full frame's amount renders as half of it on the half image.
void ExpectBlurFollowsTheDownsampling(const char* file, const std::string& blur, int full,
                                      const std::vector<std::string>& others) {
    auto cells = [](int32_t scale) {
        return [scale](int32_t x, int32_t y) {
            const int32_t cx = x / scale, cy = y / scale;
            const uint8_t v = cx >= 10 && cx < 18 && cy >= 5 && cy < 11 ? 230 : 20;
            return std::vector<uint8_t>{255, v, v, v};
        };
    };
    Frame downsampled;
    downsampled.width = 56;
    downsampled.height = 32;
    downsampled.pixel = cells(2);
    downsampled.downsample = 2;
    Frame half;
    half.width = 28;
    half.height = 16;
    half.pixel = cells(1);
    auto with = [&](int amount) {
        std::vector<std::string> s = others;
        s.push_back(blur + "=" + std::to_string(amount));
        return s;
    };
    const Outcome down = Render(Only8(file), with(full), false, downsampled);
    const Outcome same = Render(Only8(file), with(full / 2), false, half);
    const Outcome twice = Render(Only8(file), with(full), false, half);
    ASSERT_EQ(0, down.status) << down.message;
    ASSERT_EQ(0, same.status) << same.message;
    EXPECT_EQ(same.bytes, down.bytes) << file;
    EXPECT_NE(twice.bytes, down.bytes) << file;
}

TEST(PixelChooser, PreBlurFollowsTheDownsampling) {
    for (const char* quality : {"Pyramid", "Pyramid Smoother", "Gaussian Medium"})
        ExpectBlurFollowsTheDownsampling(
            "ZKT Pixel Chooser", "Pre Blur", 4,
            {"Output=Alpha Channel", std::string("Blur Quality=") + quality});
}

TEST(GlowMatte, BlurAmountFollowsTheDownsampling) {
    // Without the spread's ring and the shaping, the blur shows as it is.
    ExpectBlurFollowsTheDownsampling(
        "ZKT Glow Matte", "Blur Amount", 4,
        {"Output=Replace Alpha", "Softness=0", "Spread=0", "Overdrive=0", "Threshold=0"});
}

// The last enabled state the host was told for each of the edge controls
// (host parameters 4 to 8), after the settings.
std::vector<bool> EdgeControlsEnabled(const std::vector<std::string>& settings) {
    const Outcome o = Render(Only8("ZKT Glow Matte"), settings, false);
    EXPECT_EQ(0, o.status) << o.message;
    std::vector<bool> enabled(5, true);
    for (const zkthost::CallRecord& c : o.calls)
        if (c.kind == zkthost::CallRecord::UpdateParamUI && c.index >= 4 && c.index <= 8)
            enabled[size_t(c.index - 4)] = (c.flags & PF_PUI_DISABLED) == 0;
    return enabled;
}

// Source Edges, Thickness/Intensity, Edge Pre Blur, Edge Post Blur,
// Cartoon Threshold.
TEST(GlowMatte, GlowChannelEnablesTheEdgeControls) {
    EXPECT_EQ(std::vector<bool>({true, true, true, true, true}),
              EdgeControlsEnabled({"Glow Channel=Luma Cartoon Edges"}));
    EXPECT_EQ(std::vector<bool>({true, true, true, true, false}),
              EdgeControlsEnabled({"Glow Channel=Alpha Edges"}));
    EXPECT_EQ(std::vector<bool>({false, false, false, false, false}),
              EdgeControlsEnabled({"Glow Channel=Luma Edges", "Glow Channel=Luma"}));
}

// The host parameter IDs after the input layer, in control order.
TEST(EightBitOnly, HostParameterIDsFollowTheTables) {
    const Outcome chooser = Render(Only8("ZKT Pixel Chooser"), {}, false);
    ASSERT_EQ(0, chooser.status) << chooser.message;
    EXPECT_EQ(std::vector<int32_t>({1,   2,   988, 977, 989, 955, 956, 957, 958, 959,
                                    982, 961, 960, 962, 978, 979, 963, 964, 983, 984,
                                    965, 966, 967, 968, 969, 970, 971, 972, 980}),
              std::vector<int32_t>(chooser.ids.begin() + 1, chooser.ids.end()));
    const Outcome glow = Render(Only8("ZKT Glow Matte"), {}, false);
    ASSERT_EQ(0, glow.status) << glow.message;
    const std::vector<int32_t> own = {1,        0x6D0004, 0x6C0001, 0x6C0007, 0x6C0003, 0x6C0005,
                                      0x6C0006, 0x6C0002, 0x6C0008, 0x6C0009, 0x6C000A, 0x6C0012,
                                      0x6C000B, 0x6C000C, 0x6C001D, 0x6C000D, 0x6C0010, 0x6C000E,
                                      0x6D0002, 0x6D0001, 0x6C0019, 0x6D0003, 0x6C0015};
    const std::vector<int32_t> tracker = {0x400828, 0x400015, 0x400001, 0x40082A, 0x400002,
                                          0x40000A, 0x40082F, 0x400006, 0x400007, 0x400829};
    const std::vector<int32_t> choosers = {
        0x610021, 0x610001, 0x610002, 0x61001D, 0x610003, 0x610023, 0x610004, 0x610005,
        0x610007, 0x610009, 0x61000A, 0x61001F, 0x61000C, 0x61000B, 0x61000D, 0x61000E,
        0x61000F, 0x610010, 0x610011, 0x610012, 0x610013, 0x610014, 0x610015, 0x610016,
        0x610017, 0x610018, 0x610019, 0x61001A, 0x61001C};
    std::vector<int32_t> want = own;
    want.insert(want.end(), tracker.begin(), tracker.end());
    want.insert(want.end(), choosers.begin(), choosers.end());
    EXPECT_EQ(want, std::vector<int32_t>(glow.ids.begin() + 1, glow.ids.end()));
}

// Asked for 16 bits, the 8-bit builds warn and render in 8 bits.
TEST(EightBitOnly, SixteenBitsAreRenderedInEight) {
    for (const char* file : {"ZKT Pixel Chooser", "ZKT Glow Matte"}) {
        const Outcome o = Render(Only8(file), {}, true);
        EXPECT_EQ(0, o.status) << file << o.message;
        EXPECT_NE(std::string::npos, o.message.find("Cannot process 16-bit color")) << file;
    }
}

// A stop inside the glow leaves the output as the host gave it; the matte
// view still shows it.
TEST(GlowMatte, AUserStopStillShowsTheView) {
    Frame frame = Block();
    frame.abortAfter = 0;
    const Outcome o = Render(Only8("ZKT Glow Matte"), {"Output=View Matte"}, false, frame);
    EXPECT_EQ(kUserStop, o.status) << o.message;
    ASSERT_EQ(size_t(16 * 10 * 4), o.bytes.size());
    for (size_t i = 0; i < o.bytes.size(); i += 4)
        EXPECT_EQ(std::vector<uint8_t>({255, 0x5A, 0x5A, 0x5A}),
                  std::vector<uint8_t>(o.bytes.begin() + ptrdiff_t(i),
                                       o.bytes.begin() + ptrdiff_t(i) + 4))
            << "pixel " << i / 4;
}

} // namespace
