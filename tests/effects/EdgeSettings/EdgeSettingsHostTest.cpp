// zkt-host commands at legal settings on tiny frames that once crashed the
// host, read past a buffer, overflowed or leaked (the sanitizer builds fail
// them then): each renders at both depths, or refuses with a message that
// names what it refuses.
#include "HostInputFrame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

struct EdgeCase {
    const char* name;
    const char* effect;
    int32_t width, height;
    const char* options;
    // Empty: the render succeeds; otherwise what the refusal names.
    const char* refusal;
};

const EdgeCase kCases[] = {
    // The light at the frame's corner, the frame downsampled to a pixel or a few.
    {"LightZoomCorner", "ZKT Light Zoom", 9, 9, "--set 'Light Source=0,0' --downsample 16", ""},
    {"LightZoomCornerWide", "ZKT Light Zoom", 64, 48, "--set 'Light Source=0,0' --downsample 64",
     ""},
    {"RaysCorner", "ZKT Rays", 9, 9, "--set 'Ray Center=0,0' --downsample 64", ""},
    {"JitterBasicTumble", "ZKT Jitter Basic", 1, 600,
     "--set 'Lock Scale=0' --set 'Destination 2=Rotation' --set 'Scale X=0.5' "
     "--set 'Tumble=0.5' --frames 3-5",
     ""},
    {"TwirlLowQuality", "ZKT Twirl", 17, 5, "--downsample 16 --quality low", ""},
    {"MatchGrainFarMask", "ZKT Match Grain", 9, 9,
     "--set 'Pixel Chooser=2' --mask 'Mask=open:1e9,1e9;-1e9,-1e9;1e9,-1e9'",
     "-32768 up to (not including) 32768"},
    // Flattening and setting up again frees the live sequence data.
    {"DeGrainFlatten", "ZKT DeGrain", 24, 18, "--frames 0-2 --flatten-at 1", ""},
    {"MatchGrainFlatten", "ZKT Match Grain", 24, 18, "--frames 0-2 --flatten-at 1", ""},
    // Frames wider than the engine's work images are refused before they are made.
    {"MultiShadowSoftness", "ZKT Multi Shadow", 24, 18,
     "--set 'Master Softness=1000' --set 'Shadow 3 Softness=1000'",
     "more than 16383 pixels across"},
    {"GlowWide", "ZKT Glow", 16384, 1, "", "up to 16383 pixels wide, not 16384"},
    // A refusal for want of width names the side of the frame that asked
    // for it: the height, where the effect works on the columns as rows.
    {"EmbossWide", "ZKT Emboss", 16384, 2, "",
     "this frame is 16384 pixels wide and needs an image as wide; the engine's images are at "
     "most 16383 pixels wide"},
    {"EmbossTall", "ZKT Emboss", 2, 16385, "",
     "this frame is 16385 pixels high and the effect works on its columns as rows, in an image "
     "16385 pixels wide; the engine's images are at most 16383 pixels wide"},
    // Avoid Clipping measures the shadows on a frame the downsampling leaves
    // under a pixel on a side.
    {"MultiShadowUnderAPixel", "ZKT Multi Shadow", 9, 9, "--downsample 16",
     "status -108: the frame is 0 pixels wide and 0 high at this downsampling (9 x 9 pixels at "
     "1/16 x 1/16)"},
    {"MultiShadowUnderAPixelHigh", "ZKT Multi Shadow", 64, 48, "--downsample 64",
     "status -108: the frame is 0 pixels high at this downsampling (48 pixels at 1/64)"},
    {"MultiShadowUnderAPixelRows", "ZKT Multi Shadow", 3, 1, "--downsample 1,2",
     "status -108: the frame is 0 pixels high at this downsampling (1 pixel at 1/2)"},
    {"MultiShadowUnderAPixelUnclipped", "ZKT Multi Shadow", 9, 9,
     "--downsample 16 --set 'Avoid Clipping=0'", ""},
    // The blurs before and after the levels on a frame as wide as the host's.
    {"PosterizeWide", "ZKT Posterize", 16384, 1, "--set 'Pre Blur=1' --set 'Post Blur=1'", ""},
    // The pixel aspect widens the Z channel's smoothing past what a blur takes.
    {"ZBlurSmoothAspect", "ZKT Z-Blur", 9, 7,
     "--layer 'Z Layer=@IN' --aspect 65535/1 --set 'Smooth Z Channel=1000'",
     "wider than the 32767 a blur takes"},
    // ... and the cartoon edges' stroke past what the engine strokes: 24 /
    // 100 x 65535 x the default thickness 20 x 0.02 + 0.001 pixels.
    {"RaysCartoonAspect", "ZKT Rays Cartoon", 24, 18, "--aspect 65535/1",
     "status -50: an edge stroke 6291.361 pixels wide was asked; the engine's edges are at most "
     "4096 pixels wide"},
};

// The options with @IN standing for the input frame.
std::string WithInput(std::string options, const std::string& in) {
    for (size_t at = options.find("@IN"); at != std::string::npos; at = options.find("@IN", at))
        options.replace(at, 3, in);
    return options;
}

class EdgeSettings : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(EdgeSettings, RendersOrRefusesCleanly) {
    const EdgeCase& c = GetParam();
    const std::string base =
        ::testing::TempDir() + "/edge_" + std::to_string(getpid()) + "_" + c.name;
    const bool sequence = std::string(c.options).find("--frames") != std::string::npos;
    std::string error;
    for (int32_t f = 0; f < (sequence ? 6 : 1); ++f) {
        const std::string in =
            sequence ? base + "_in-000" + std::to_string(f) + ".png" : base + "_in.png";
        ASSERT_TRUE(hostinput::WriteFrame(in, c.width, c.height, error)) << error;
    }
    for (int bpc : {8, 16}) {
        SCOPED_TRACE(bpc);
        const std::string in = sequence ? base + "_in-####.png" : base + "_in.png";
        const std::string out =
            base + "_out" + std::to_string(bpc) + (sequence ? "-####" : "") + ".png";
        const std::string log = base + "_log.txt";
        const std::string line =
            "'" ZKT_TEST_HOST "' --plugins '" ZKT_EFFECT_PLUGIN_DIR "' render '" +
            std::string(c.effect) + "' -i '" + in + "' -o '" + out + "' --bpc " +
            std::to_string(bpc) + " " + WithInput(c.options, in) + " > '" + log + "' 2>&1";
        const int status = std::system(line.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << line;
        const std::string said = hostinput::ReadBytes(log);
        if (*c.refusal == '\0') {
            EXPECT_EQ(0, WEXITSTATUS(status)) << line << "\n" << said;
        } else {
            EXPECT_NE(0, WEXITSTATUS(status)) << line << "\n" << said;
            EXPECT_NE(std::string::npos, said.find(c.refusal)) << said;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Host, EdgeSettings, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
