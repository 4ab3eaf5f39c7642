// Renders at the settings a shot is made at, through the real plug-ins and
// zkt-host render at both depths: a downsampled draft of an effect with
// points is its full render made smaller, and a field render holds each
// field's rows from the frame at that field's time.
#include "HostCommandLine.h"
#include "HostInputFrame.h"
#include "PngImage.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kFolder = ZKT_DELIVERABLE_DIR;

struct HostRun {
    int code = 0;
    std::string err;
};

HostRun Host(std::vector<std::string> args) {
    args.insert(args.begin(), {"--plugins", kFolder});
    std::ostringstream o, e;
    HostRun r;
    r.code = zkthost::RunHostCommandLine(args, o, e);
    r.err = e.str();
    return r;
}

// A frame read back: its RGB levels on the 0-255 scale, row by row.
struct Levels {
    int32_t width = 0, height = 0;
    std::vector<double> rgb;
    double At(int32_t x, int32_t y, int c) const {
        return rgb[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)];
    }
};

Levels Read(const std::string& path) {
    zkthost::PngFrame frame;
    std::string error;
    Levels l;
    if (!frame.Read(path, error)) {
        ADD_FAILURE() << error;
        return l;
    }
    l.width = frame.Width();
    l.height = frame.Height();
    const bool deep = frame.Bits() == 16;
    const PF_LayerDef* world = frame.World(deep);
    for (int32_t y = 0; y < l.height; ++y) {
        const char* row = static_cast<const char*>(world->data) + ptrdiff_t(y) * world->rowbytes;
        for (int32_t x = 0; x < l.width; ++x) {
            if (deep) {
                const PF_Pixel16& p = reinterpret_cast<const PF_Pixel16*>(row)[x];
                for (double v : {double(p.red), double(p.green), double(p.blue)})
                    l.rgb.push_back(v * 255.0 / 32768.0);
            } else {
                const PF_Pixel& p = reinterpret_cast<const PF_Pixel*>(row)[x];
                for (double v : {double(p.red), double(p.green), double(p.blue)})
                    l.rgb.push_back(v);
            }
        }
    }
    return l;
}

// A smooth input: ramps across and down, with alpha full.
std::string WriteInput(const std::string& path, int32_t width, int32_t height) {
    std::vector<PF_Pixel> pixels;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            pixels.push_back(PF_Pixel{255, uint8_t(x * 255 / (width - 1)),
                                      uint8_t(y * 255 / (height - 1)), uint8_t(60 + (x + y) % 5)});
    std::string error;
    EXPECT_TRUE(hostinput::WritePixels(path, width, height, pixels, error)) << error;
    return path;
}

// A draft pixel shows the picture inside the 2x2 block of the full frame
// it stands for, so it lies within the block's levels: its distance from
// the block's mean is at most the block's range. The mean of those ranges
// over the frame bounds the draft's mean distance from the full frame
// halved, with a level of slack for rounding; a point left at full size
// moves the effect's picture across the frame, far past it.
struct Apart {
    double difference = 0;
    double bound = 0;
};

Apart DraftAgainstHalved(const Levels& full, const Levels& draft) {
    Apart a;
    double difference = 0, range = 0;
    for (int32_t y = 0; y < draft.height; ++y)
        for (int32_t x = 0; x < draft.width; ++x)
            for (int c = 0; c < 3; ++c) {
                const double block[4] = {full.At(2 * x, 2 * y, c), full.At(2 * x + 1, 2 * y, c),
                                         full.At(2 * x, 2 * y + 1, c),
                                         full.At(2 * x + 1, 2 * y + 1, c)};
                const double mean = (block[0] + block[1] + block[2] + block[3]) / 4;
                difference += std::fabs(draft.At(x, y, c) - mean);
                range += *std::max_element(block, block + 4) - *std::min_element(block, block + 4);
            }
    const double n = double(draft.width) * draft.height * 3;
    a.difference = difference / n;
    a.bound = range / n + 1.0;
    return a;
}

TEST(DraftRenders, AnEffectsPointsComeScaledWithTheDownsampledFrame) {
    ScratchFolder scratch;
    const std::string dir = scratch.path();
    // 96x54, a 16:9 frame; the draft is 48x27.
    const std::string input = WriteInput(dir + "/in.png", 96, 54);
    const struct {
        const char* effect;
        std::vector<std::string> sets;
    } kCases[] = {
        // The default centre, 60% and 40% of the layer.
        {"ZKT Twirl", {"Twirl Angle=200"}},
        // A centre given in the layer's full-size pixels.
        {"ZKT Twirl", {"Twirl Angle=200", "Twirl Center=30,20"}},
        // A keyframed centre, halfway between its keys at frame 5.
        {"ZKT Twirl", {"Twirl Angle=200", "Twirl Center=20,10@0,70,40@10"}},
        {"ZKT Spotlight", {}},
        {"ZKT Lens Flare", {}},
    };
    for (const auto& c : kCases)
        for (const char* bpc : {"8", "16"}) {
            std::string trace = std::string(c.effect) + " at " + bpc + " bits,";
            for (const std::string& s : c.sets)
                trace += " " + s;
            SCOPED_TRACE(trace);
            std::vector<std::string> args = {"render", c.effect, "-i",       input,
                                             "--bpc",  bpc,      "--frames", "5"};
            for (const std::string& s : c.sets)
                args.insert(args.end(), {"--set", s});
            std::vector<std::string> full = args, draft = args;
            full.insert(full.end(), {"-o", dir + "/full.png"});
            draft.insert(draft.end(), {"-o", dir + "/draft.png", "--downsample", "2"});
            const HostRun f = Host(full);
            ASSERT_EQ(0, f.code) << f.err;
            const HostRun d = Host(draft);
            ASSERT_EQ(0, d.code) << d.err;
            const Levels big = Read(dir + "/full.png");
            const Levels small = Read(dir + "/draft.png");
            ASSERT_EQ(48, small.width);
            ASSERT_EQ(27, small.height);
            const Apart a = DraftAgainstHalved(big, small);
            EXPECT_LE(a.difference, a.bound);
        }
}

// A look's points under a draft land where its --sets' do, under every
// host wrapper: the preset's load keeps them at full size, and the draft's
// render scales them once. 101 of 384 and 131 of 216 lie between two values
// the thousandths hold, and come back as the whole pixels saved.
TEST(DraftRenders, APresetsPointsComeScaledAsItsSetsDo) {
    ScratchFolder scratch;
    const std::string dir = scratch.path();
    const struct {
        int32_t width, height;
        const char* size;
        const char* centre;
    } shots[] = {{96, 54, "96x54", "Twirl Center=30,27"},
                 {384, 216, "384x216", "Twirl Center=101,131"}};
    for (const auto& shot : shots) {
        SCOPED_TRACE(shot.size);
        // A busy picture, in which the least shift of the centre shows.
        const std::string input = dir + "/in.png";
        std::string error;
        ASSERT_TRUE(hostinput::WriteFrame(input, shot.width, shot.height, error)) << error;
        const std::string look = dir + "/twirl.zkp";
        std::remove(look.c_str());
        const std::vector<std::string> sets = {"--set", "Twirl Angle=200", "--set", shot.centre};
        std::vector<std::string> made = {"event", "ZKT Twirl", "--size", shot.size};
        made.insert(made.end(), sets.begin(), sets.end());
        made.insert(made.end(), {"--reply", "file-dialog=1:" + look, "--click", "1@30,22"});
        const HostRun saved = Host(made);
        ASSERT_EQ(0, saved.code) << saved.err;
        for (const std::vector<std::string>& wrapper :
             {std::vector<std::string>{}, {"--wrapper", "fcp"}, {"--wrapper", "avx"}})
            for (const char* downsample : {"2", "3,2"}) {
                SCOPED_TRACE((wrapper.empty() ? std::string("no wrapper") : wrapper[1]) +
                             ", --downsample " + downsample);
                std::vector<std::string> args = wrapper;
                args.insert(args.end(),
                            {"render", "ZKT Twirl", "-i", input, "--downsample", downsample});
                std::vector<std::string> fromLook = args, fromSets = args;
                fromLook.insert(fromLook.end(), {"-o", dir + "/look.png", "--preset", look});
                fromSets.insert(fromSets.end(), {"-o", dir + "/sets.png"});
                fromSets.insert(fromSets.end(), sets.begin(), sets.end());
                const HostRun l = Host(fromLook);
                ASSERT_EQ(0, l.code) << l.err;
                const HostRun s = Host(fromSets);
                ASSERT_EQ(0, s.code) << s.err;
                const Levels a = Read(dir + "/look.png"), b = Read(dir + "/sets.png");
                EXPECT_TRUE(a.width == b.width && a.height == b.height && a.rgb == b.rgb);
            }
    }
}

// The field rows of a render, against the frame rendered at that field's
// time: upper is rows 0, 2, 4, ..., lower rows 1, 3, 5, ...
bool SameRows(const Levels& a, const Levels& b, int32_t first) {
    if (a.width != b.width || a.height != b.height)
        return false;
    for (int32_t y = first; y < a.height; y += 2)
        for (int32_t x = 0; x < a.width; ++x)
            for (int c = 0; c < 3; ++c)
                if (a.At(x, y, c) != b.At(x, y, c))
                    return false;
    return true;
}

TEST(FieldRenders, EachFieldsRowsAreTheFrameAtItsOwnTime) {
    ScratchFolder scratch;
    const std::string dir = scratch.path();
    const std::string input = WriteInput(dir + "/in.png", 10, 7);
    // Brightness climbs over the frames, so the two field times differ.
    const std::vector<std::string> keyed = {"--set", "Brightness=0@0,100@10"};
    for (const char* wrapper : {"", "avx"})
        for (const char* bpc : {"8", "16"}) {
            SCOPED_TRACE(std::string(bpc) + " bits" + (*wrapper ? " under --wrapper avx" : ""));
            auto render = [&](const std::string& out, std::vector<std::string> more) {
                std::vector<std::string> args;
                if (*wrapper)
                    args = {"--wrapper", wrapper};
                args.insert(args.end(), {"render", "ZKT Brightness-Contrast", "-i", input, "-o",
                                         dir + "/" + out, "--bpc", bpc});
                args.insert(args.end(), keyed.begin(), keyed.end());
                args.insert(args.end(), more.begin(), more.end());
                const HostRun r = Host(args);
                EXPECT_EQ(0, r.code) << r.err;
                return Read(dir + "/" + out);
            };
            // Frame 3's fields fall at times 300 and 350.
            const Levels upper = render("upper.png", {"--frames", "3", "--fields", "upper"});
            const Levels lower = render("lower.png", {"--frames", "3", "--fields", "lower"});
            const Levels first = render("t300.png", {"--time", "300"});
            const Levels second = render("t350.png", {"--time", "350"});
            ASSERT_EQ(7, upper.height);
            EXPECT_NE(upper.rgb, lower.rgb);
            EXPECT_NE(first.rgb, second.rgb);
            EXPECT_TRUE(SameRows(upper, first, 0));
            EXPECT_TRUE(SameRows(upper, second, 1));
            EXPECT_TRUE(SameRows(lower, first, 1));
            EXPECT_TRUE(SameRows(lower, second, 0));
        }
}

} // namespace
