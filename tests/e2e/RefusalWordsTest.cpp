// Effects that refuse a frame through zkt-host say why, at both depths:
// Temporal Blur whose window reaches a frame outside its layer, Rays Ring
// carrying the image's colours in an image wider than the engine makes
// them, and, under Avid's wrapper, a ray light that grows its frame and
// is handed a layer at the frame's size.
#include "FrameFiles.h"
#include "HostCommandRun.h"
#include "HostInputFrame.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

HostRun Host(std::vector<std::string> args) {
    return HostIn(ZKT_DELIVERABLE_DIR, std::move(args));
}

// A width x height frame whose pixels change from place to place and from
// frame to frame; alpha 0 throughout when clear.
void WriteFrame(const std::string& path, int width, int height, int frame, bool clear = false) {
    std::vector<PF_Pixel> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[size_t(y * width + x)] =
                clear ? PF_Pixel{0, 0, 0, 0}
                      : PF_Pixel{255, uint8_t(40 * x + 30 * frame), uint8_t(60 * y), 90};
    std::string error;
    ASSERT_TRUE(hostinput::WritePixels(path, width, height, pixels, error)) << error;
}

// The window of the default blur (Amount 2, Falloff 20: four weights on a
// side) on one side of its centre, the current frame plus the offset;
// frames counted from the layer's first.
struct WindowCase {
    const char* direction;
    const char* offset;
    int first, last, outside;
};

TEST(RefusalWords, TemporalBlurNamesTheFrameOutsideItsLayer) {
    const ScratchFolder scratch;
    const std::string plate = scratch / "plate.png";
    WriteFrame(plate, 8, 6, 0);
    // A single PNG is a clip of one frame, 0: the window's centre lies one
    // frame past it (its earlier side reaches frame 0) or before it.
    const WindowCase cases[] = {{"Earlier Frames", "1", 0, 1, 1},
                                {"Later Frames", "-1", -1, 0, -1}};
    for (const WindowCase& c : cases)
        for (const char* bpc : {"8", "16"}) {
            SCOPED_TRACE(std::string(c.direction) + " at " + bpc + " bits");
            const HostRun run =
                Host({"render", "ZKT Temporal Blur", "-i", plate, "-o", scratch / "o.png", "--bpc",
                      bpc, "--set", std::string("Blur Direction=") + c.direction, "--set",
                      std::string("Frame Offset=") + c.offset});
            EXPECT_EQ(1, run.code);
            EXPECT_EQ("", Contains(run.err, "status 516: the blur reads frames " +
                                                std::to_string(c.first) + " to " +
                                                std::to_string(c.last) +
                                                " of its layer, counted from the layer's first "
                                                "frame (this frame is 0), and frame " +
                                                std::to_string(c.outside) +
                                                " has no pixels: it lies outside the layer's "
                                                "frames, 0 to 0"));
            EXPECT_FALSE(std::filesystem::exists(scratch / "o.png"));
        }
}

TEST(RefusalWords, TemporalBlurAtAShotsLastFrameNamesTheClip) {
    const ScratchFolder scratch;
    for (int f = 1001; f <= 1006; ++f)
        WriteFrame(Numbered(scratch.path(), "s", f), 8, 6, f - 1001);
    const std::vector<std::string> earlier = {"--set", "Blur Direction=Earlier Frames", "--set",
                                              "Frame Offset=1"};
    for (const char* bpc : {"8", "16"}) {
        SCOPED_TRACE(std::string(bpc) + " bits");
        std::vector<std::string> args = {"render",   "ZKT Temporal Blur",
                                         "-i",       scratch / "s####.png",
                                         "-o",       scratch / "o####.png",
                                         "--bpc",    bpc,
                                         "--frames", "1004-1006"};
        args.insert(args.end(), earlier.begin(), earlier.end());
        const HostRun run = Host(args);
        // Frame 1006 is the clip's last, 5 of 0 to 5: its window is 3 to 6.
        EXPECT_EQ(1, run.code);
        EXPECT_EQ("", Contains(run.err, "frame 1006: render failed with status 516: the blur "
                                        "reads frames 3 to 6 of its layer, counted from the "
                                        "layer's first frame (this frame is 5), and frame 6 has "
                                        "no pixels: it lies outside the layer's frames, 0 to 5"));
        for (int f : {1004, 1005}) {
            EXPECT_TRUE(std::filesystem::exists(Numbered(scratch.path(), "o", f))) << f;
            std::filesystem::remove(Numbered(scratch.path(), "o", f));
        }
        EXPECT_FALSE(std::filesystem::exists(Numbered(scratch.path(), "o", 1006)));
    }
}

TEST(RefusalWords, RaysRingCarryingColoursPastTheEnginesImagesSaysSo) {
    const ScratchFolder scratch;
    const std::string clear = scratch / "clear.png";
    WriteFrame(clear, 23, 11, 0, true);
    for (const char* bpc : {"8", "16"}) {
        SCOPED_TRACE(std::string(bpc) + " bits");
        const HostRun run = Host({"render", "ZKT Rays Ring", "-i", clear, "-o", scratch / "o.png",
                                  "--bpc", bpc, "--set", "Color=Image", "--aspect", "65535/1"});
        EXPECT_EQ(1, run.code);
        EXPECT_EQ("", Contains(run.err, "status -50: the rays carry the image's colours in an "
                                        "image of one row per ray and one pixel per radius"));
        EXPECT_EQ("", Contains(run.err, "the engine's images are at most 32767 pixels on a side"));
        // The same frame at square pixels renders.
        const HostRun square = Host({"render", "ZKT Rays Ring", "-i", clear, "-o",
                                     scratch / "o.png", "--bpc", bpc, "--set", "Color=Image"});
        EXPECT_EQ(0, square.code) << square.err;
    }
}

// Expand Source % 300 grows the 3x1 frame of a 6x3 input at 1/2 by 9 pixels
// across and 3 down on each side, to 21x7; Avid's engine copies the layer
// only at the frame's own size.
TEST(RefusalWords, AGrownFrameUnderAvidRefusesItsLayerNamingBothSizes) {
    const ScratchFolder scratch;
    const std::string in = scratch / "in.png";
    WriteFrame(in, 6, 3, 0);
    for (const char* bpc : {"8", "16"}) {
        SCOPED_TRACE(std::string(bpc) + " bits");
        auto render = [&](const char* wrapper, const char* expand) {
            std::vector<std::string> args;
            if (*wrapper)
                args = {"--wrapper", wrapper};
            args.insert(args.end(), {"render", "ZKT Rays Radiant Spotlight", "-i", in, "-o",
                                     scratch / "o.png", "--bpc", bpc, "--downsample", "2", "--set",
                                     std::string("Expand Source %=") + expand, "--set",
                                     "Color=Image", "--layer", "Color Source Layer=" + in});
            return Host(args);
        };
        const HostRun avid = render("avx", "300");
        EXPECT_EQ(1, avid.code);
        EXPECT_EQ("", Contains(avid.err, "layer Color Source Layer came at 3x1 and the effect "
                                         "needs it at 21x7: under Avid's wrapper the engine "
                                         "copies a layer only at its own size"));
        const HostRun plain = render("", "300");
        EXPECT_EQ(0, plain.code) << plain.err;
        const HostRun unexpanded = render("avx", "0");
        EXPECT_EQ(0, unexpanded.code) << unexpanded.err;
    }
}

} // namespace
