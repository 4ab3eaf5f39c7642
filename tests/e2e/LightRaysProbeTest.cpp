// The ray-light base's probe rendered by zkt-host: scan-line and polar rays,
// each output, the chooser's mix, the mix with the original, a grown frame
// and a downsampled render, each at 8 and 16 bits and with one and four
// processors. The 16-bit frames agree with the 8-bit ones within the depth
// conversion, and banded renders equal the one-processor render.
#include "PngImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

using namespace zkthost;
namespace fs = std::filesystem;

namespace {

// The build supplies this folder as a macro, and each host command passes it after --plugins.
const std::string kDir = ZKT_TEST_PLUGIN_DIR;
// Expected numbers below rest on this size: both sides are even, so a half-size render is exactly
// 20 x 12, and ten percent growth comes to whole columns and rows.
constexpr int32_t kWidth = 40, kHeight = 24;

// A dim ramp with a bright disc near the default light source (60 %, 40 %).
PF_Pixel InputPixel(int32_t x, int32_t y) {
    // The test compares squared distance from (22, 9), so the radius is about 4.5 pixels: (26, 9)
    // gives 16 and is inside, (27, 9) gives 25 and is outside. The ramp peaks at 20 + 3 * 39 = 137
    // and 10 + 4 * 23 = 102, so neither channel wraps in eight bits.
    const bool disc = (x - 22) * (x - 22) + (y - 9) * (y - 9) < 20;
    return PF_Pixel{255, uint8_t(disc ? 250 : 20 + 3 * x), uint8_t(disc ? 240 : 10 + 4 * y),
                    uint8_t(disc ? 200 : 60)};
}

// Pixels lie row by row with no padding, so a frame holds width * height of them. A default frame
// is empty, which is what a failed render leaves behind.
struct Frame {
    int32_t width = 0, height = 0;
    std::vector<PF_Pixel> pixels; // 16-bit frames taken to 8 bits, rounded
    // There is no bounds check here; callers test the coordinates or the frame size first.
    const PF_Pixel& At(int32_t x, int32_t y) const { return pixels[size_t(y * width + x)]; }
};

// The tests share one folder and one input picture. Each render overwrites the same output and log
// files, so renders within a process must run one after another.
class RayProbeRender : public ::testing::Test {
protected:
    static void TearDownTestSuite() { fs::remove_all(fFolder); }
    static void SetUpTestSuite() {
        // ctest runs each test in a process of its own, side by side.
        fFolder = (fs::temp_directory_path() / ("zkt_ray_probe_e2e_" + std::to_string(getpid())))
                      .string();
        // Creating the nested folder also creates its parent, which has to exist before the input
        // picture is written.
        fs::create_directories(fFolder + "/home");
        std::vector<PF_Pixel> pixels;
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                pixels.push_back(InputPixel(x, y));
        // The layer only borrows the vector's memory, so the vector must be complete before its
        // address is taken and must outlive the write.
        PF_LayerDef world = {};
        world.width = kWidth;
        world.height = kHeight;
        world.rowbytes = kWidth * 4;
        world.data = pixels.data();
        std::string error;
        ASSERT_TRUE(PngFrame::Write(fFolder + "/input.png", world, error)) << error;
    }

    // One render through zkt-host; false with the host's message on failure.
    static bool Render(const std::vector<std::string>& settings, int bpc, int cpus,
                       const std::string& extra, Frame& frame, std::string& message) {
        // These names are reused by each render, so a result has to be read into the frame before
        // the next call.
        const std::string out = fFolder + "/out.png", log = fFolder + "/log.txt";
        // Single quotes keep spaces in paths and settings together in the shell, which means a
        // setting must not contain a single quote itself. The host path is joined by literal
        // concatenation, so its macro must be a string literal.
        std::string command = "ZKT_HOME='" + fFolder + "/home' ZKT_CPUS=" + std::to_string(cpus) +
                              " '" ZKT_TEST_HOST "' --plugins '" + kDir +
                              "' render 'ZKT Ray Probe' -i '" + fFolder + "/input.png' -o '" + out +
                              "' --bpc " + std::to_string(bpc) + " " + extra;
        for (const std::string& s : settings)
            command += " --set '" + s + "'";
        command += " > '" + log + "' 2>&1";
        // Without this, a host that exits with success but writes nothing would let the previous
        // render's picture pass as the new one.
        fs::remove(out);
        const int status = std::system(command.c_str());
        // The log is read before the status is tested, so the caller gets the host's text when the
        // command fails.
        std::ifstream in(log);
        message.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (status != 0)
            return false;
        PngFrame png;
        if (!png.Read(out, message))
            return false;
        // The size comes from the picture, not from the input, because growing and downsampling
        // change it.
        frame.width = png.Width();
        frame.height = png.Height();
        frame.pixels.clear();
        if (bpc == 8) {
            const PF_LayerDef* w = png.World(false);
            for (int32_t y = 0; y < w->height; ++y) {
                // The row stride is counted in bytes and may exceed the pixel data, so the row
                // address is worked out on a char pointer and only then cast.
                const auto* row = reinterpret_cast<const PF_Pixel*>(
                    static_cast<const char*>(w->data) + ptrdiff_t(y) * w->rowbytes);
                frame.pixels.insert(frame.pixels.end(), row, row + w->width);
            }
        } else {
            const PF_LayerDef* w = png.World(true);
            // Full scale is 32768 here, and adding half of it rounds to nearest: 32768 gives 255,
            // and 16384 gives (4177920 + 16384) / 32768 = 128. The widening to 32 bits keeps the
            // product from overflowing.
            auto to8 = [](uint16_t v) { return uint8_t((uint32_t(v) * 255 + 16384) / 32768); };
            for (int32_t y = 0; y < w->height; ++y) {
                const auto* row = reinterpret_cast<const PF_Pixel16*>(
                    static_cast<const char*>(w->data) + ptrdiff_t(y) * w->rowbytes);
                for (int32_t x = 0; x < w->width; ++x)
                    frame.pixels.push_back(PF_Pixel{to8(row[x].alpha), to8(row[x].red),
                                                    to8(row[x].green), to8(row[x].blue)});
            }
        }
        return true;
    }

    // The 8-bit frame, after checking that both depths and both processor
    // counts agree.
    static Frame RenderEverywhere(const std::vector<std::string>& own,
                                  const std::string& extra = "") {
        // Light that stays below full on this small frame, unless the
        // test's own settings give the parameter (each is given once).
        std::vector<std::string> settings;
        for (const std::string base : {"Intensity=30", "Ray Length=5"}) {
            // The equals sign stays in the name so that only the whole parameter name matches.
            // With "Ray Length=50" in the test's own settings, "Ray Length=" is found at the start
            // and the default of 5 is left out.
            const std::string name = base.substr(0, base.find('=') + 1);
            if (std::none_of(own.begin(), own.end(),
                             [&](const std::string& s) { return s.rfind(name, 0) == 0; }))
                settings.push_back(base);
        }
        settings.insert(settings.end(), own.begin(), own.end());
        // The first index is the depth (8, then 16 bits), the second the processor count (one,
        // then four).
        Frame frames[2][2];
        for (int d = 0; d < 2; ++d)
            for (int c = 0; c < 2; ++c) {
                std::string message;
                const int bpc = d == 0 ? 8 : 16, cpus = c == 0 ? 1 : 4;
                // Fatal assertions need a void function, so this records the failure and goes on;
                // the frame then stays empty and the later checks must cope with that.
                EXPECT_TRUE(Render(settings, bpc, cpus, extra, frames[d][c], message))
                    << bpc << " bits, " << cpus << " processors: " << message;
            }
        for (int d = 0; d < 2; ++d) {
            const Frame& one = frames[d][0];
            const Frame& four = frames[d][1];
            EXPECT_TRUE(one.width == four.width && one.height == four.height &&
                        std::equal(one.pixels.begin(), one.pixels.end(), four.pixels.begin(),
                                   four.pixels.end(),
                                   [](const PF_Pixel& a, const PF_Pixel& b) {
                                       // The four channels are single bytes without padding, so
                                       // comparing memory compares exactly the pixel values.
                                       return std::memcmp(&a, &b, sizeof a) == 0;
                                   }))
                << (d == 0 ? 8 : 16) << " bits: banded render differs";
        }
        const Frame& eight = frames[0][0];
        const Frame& deep = frames[1][0];
        EXPECT_EQ(eight.width, deep.width);
        EXPECT_EQ(eight.height, deep.height);
        // Frames of different size were reported just above; skipping them here keeps the index
        // inside both vectors.
        if (eight.pixels.size() == deep.pixels.size()) {
            int worst = 0;
            for (size_t i = 0; i < eight.pixels.size(); ++i) {
                const PF_Pixel& a = eight.pixels[i];
                const PF_Pixel& b = deep.pixels[i];
                // Alpha counts for each pixel, while colour counts only where either depth has
                // alpha above 1. The bytes are promoted to int, so the difference may be negative
                // before its absolute value is taken.
                worst = std::max(worst, std::abs(a.alpha - b.alpha));
                // The colour of a pixel transparent at both depths carries nothing.
                if (a.alpha > 1 || b.alpha > 1)
                    worst = std::max({worst, std::abs(a.red - b.red), std::abs(a.green - b.green),
                                      std::abs(a.blue - b.blue)});
            }
            EXPECT_LE(worst, kDepthTolerance) << "16-bit frame strays from the 8-bit frame";
        }
        return eight;
    }

    // The first pair is a position in the source, and the offset says where the source's corner
    // sits in the frame. All four channels must match exactly.
    static bool SameAsInput(const Frame& f, int32_t x, int32_t y, int32_t dx = 0, int32_t dy = 0) {
        // A frame that failed to render holds nothing to compare.
        if (x + dx < 0 || y + dy < 0 || x + dx >= f.width || y + dy >= f.height)
            return false;
        const PF_Pixel& a = f.At(x + dx, y + dy);
        const PF_Pixel b = InputPixel(x, y);
        return a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue;
    }
    // A frame of another size gives -1, which fails both the tests that expect zero changes and
    // those that expect more than some number.
    static int ChangedPixels(const Frame& f) {
        if (f.width != kWidth || f.height != kHeight)
            return -1;
        int changed = 0;
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                changed += !SameAsInput(f, x, y);
        return changed;
    }
    // This comparison has no tolerance, which suits frames from RenderEverywhere, as it returns
    // the 8-bit, one-processor render.
    static bool Same(const Frame& a, const Frame& b) {
        return a.pixels.size() == b.pixels.size() &&
               std::equal(a.pixels.begin(), a.pixels.end(), b.pixels.begin(),
                          [](const PF_Pixel& p, const PF_Pixel& q) {
                              return std::memcmp(&p, &q, sizeof p) == 0;
                          });
    }

    // One level for the depth conversion, one for light built up over many
    // steps at two precisions.
    static constexpr int kDepthTolerance = 2;
    static inline std::string fFolder;
};

TEST_F(RayProbeRender, PolarAndScanLineRaysLightTheFrameDifferently) {
    const Frame polar = RenderEverywhere({});
    const Frame scan = RenderEverywhere({"Ray Style=Fat"});
    ASSERT_EQ(kWidth, polar.width);
    ASSERT_EQ(kHeight, polar.height);
    // More than 480 of the 960 pixels must change, so a few lit pixels around the disc are not
    // enough.
    EXPECT_GT(ChangedPixels(polar), kWidth * kHeight / 2);
    EXPECT_GT(ChangedPixels(scan), kWidth * kHeight / 2);
    EXPECT_FALSE(Same(polar, scan));
}

TEST_F(RayProbeRender, EachOutputRendersAndDiffersFromTheGradientColours) {
    for (const char* style : {"Thin", "Fat"}) {
        SCOPED_TRACE(style);
        const std::string rays = std::string("Ray Style=") + style;
        // The reference is rendered anew for each ray style, so a difference can come only from
        // the output setting.
        const Frame colorize = RenderEverywhere({rays, "Color=Colorize"});
        for (const char* output :
             {"Image", "Light Matte", "Inverse Light Matte", "Alpha", "View Source"}) {
            SCOPED_TRACE(output);
            const Frame f = RenderEverywhere({rays, std::string("Color=") + output});
            EXPECT_GT(ChangedPixels(f), 0);
            EXPECT_FALSE(Same(colorize, f));
        }
    }
}

TEST_F(RayProbeRender, TexturesAndLooksRender) {
    const Frame plain = RenderEverywhere({});
    for (const char* texture : {"Strings", "Shimmer", "Shimmer and Contracted Strings"}) {
        SCOPED_TRACE(texture);
        EXPECT_FALSE(Same(plain, RenderEverywhere({std::string("Texture=") + texture})));
    }
    EXPECT_FALSE(Same(plain, RenderEverywhere({"Look=Tight Bloom"})));
}

TEST_F(RayProbeRender, FullMixWithTheOriginalGivesTheSource) {
    const Frame f = RenderEverywhere({"Mix w Original=100"});
    // The returned 8-bit frame must equal the source exactly; the 16-bit one has already been held
    // to the depth tolerance.
    EXPECT_EQ(0, ChangedPixels(f));
}

TEST_F(RayProbeRender, TheChooserMixKeepsTheSourceOutsideTheRegion) {
    // The region runs from the frame's centre to near its bottom right.
    const Frame f = RenderEverywhere(
        {"Pixel Chooser=On", "Shape=Inside Rectangle", "Pixel Chooser Target=Mix"});
    // The centre is (20, 12), and the margin leaves the pixels near the region's edge unchecked:
    // rows 0 to 8 here and columns 0 to 16 in the next loop must be untouched.
    for (int32_t y = 0; y < kHeight / 2 - 3; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            EXPECT_TRUE(SameAsInput(f, x, y)) << x << "," << y;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth / 2 - 3; ++x)
            EXPECT_TRUE(SameAsInput(f, x, y)) << x << "," << y;
    // Inside, columns 22 to 36 and rows 14 to 20 are counted, and one changed pixel suffices. This
    // shows that the mix did not simply return the source everywhere.
    int inside = 0;
    for (int32_t y = kHeight / 2 + 2; y < kHeight - 3; ++y)
        for (int32_t x = kWidth / 2 + 2; x < kWidth - 3; ++x)
            inside += !SameAsInput(f, x, y);
    EXPECT_GT(inside, 0);
}

TEST_F(RayProbeRender, LightFromThePixelChooserTurnsItsMixOff) {
    const Frame luma = RenderEverywhere({});
    const Frame chosen = RenderEverywhere({"Light From=Pixel Chooser", "Shape=Inside Oval"});
    EXPECT_FALSE(Same(luma, chosen));
    // The chooser is the light: its "Mix" target is turned off.
    EXPECT_TRUE(Same(chosen, RenderEverywhere({"Light From=Pixel Chooser", "Shape=Inside Oval",
                                               "Pixel Chooser Target=Mix"})));
}

TEST_F(RayProbeRender, ViewingTheChosenPixelsStopsBeforeTheRays) {
    const std::vector<std::string> view = {"Pixel Chooser=View Chosen Pixels", "Shape=Inside Oval"};
    const Frame shown = RenderEverywhere(view);
    // Nothing of the rays reaches the view.
    std::vector<std::string> otherRays = view;
    // Output, style and length all change at once; the length given here also replaces the default
    // that RenderEverywhere would add.
    otherRays.insert(otherRays.end(), {"Color=Light Matte", "Ray Style=Fat", "Ray Length=50"});
    EXPECT_TRUE(Same(shown, RenderEverywhere(otherRays)));
    EXPECT_FALSE(Same(shown, RenderEverywhere({"Pixel Chooser=On", "Shape=Inside Oval"})));
}

TEST_F(RayProbeRender, ExpandSourceGrowsTheFrameAroundTheSource) {
    // 10 % of 40 x 24: 4 columns and 2 rows more on each side.
    const Frame grown = RenderEverywhere({"Expand Source %=10"});
    // Ten percent of 24 is 2.4 and counts as 2 rows, so the grown frame is 48 x 28.
    ASSERT_EQ(kWidth + 8, grown.width);
    ASSERT_EQ(kHeight + 4, grown.height);
    const Frame mixed = RenderEverywhere({"Expand Source %=10", "Mix w Original=100"});
    ASSERT_EQ(kWidth + 8, mixed.width);
    for (int32_t y = 0; y < mixed.height; ++y)
        for (int32_t x = 0; x < mixed.width; ++x) {
            // The source fills columns 4 to 43 and rows 2 to 25. Frame pixel (4, 2) is therefore
            // compared with source pixel (0, 0), and the border around it must have zero alpha.
            const bool inside = x >= 4 && x < kWidth + 4 && y >= 2 && y < kHeight + 2;
            if (inside)
                EXPECT_TRUE(SameAsInput(mixed, x - 4, y - 2, 4, 2)) << x << "," << y;
            else
                EXPECT_EQ(0, mixed.At(x, y).alpha) << x << "," << y;
        }
}

// zkt-host keeps the layer's size and reports the ratios; the effect
// renders its reduced frame from them.
TEST_F(RayProbeRender, ADownsampledRenderAgreesAcrossDepthsAndProcessors) {
    for (const char* style : {"Thin", "Fat"}) {
        SCOPED_TRACE(style);
        const Frame f = RenderEverywhere({std::string("Ray Style=") + style}, "--downsample 2");
        // The frame comes at half size, with the picture in it.
        EXPECT_EQ(kWidth / 2, f.width);
        EXPECT_EQ(kHeight / 2, f.height);
        // At least one pixel must differ from the first, so a uniform frame fails. An empty frame
        // fails too, since the search ends at once without reading the first pixel.
        EXPECT_NE(f.pixels.end(),
                  std::find_if(f.pixels.begin(), f.pixels.end(), [&](const PF_Pixel& p) {
                      return std::memcmp(&p, &f.pixels[0], sizeof p);
                  }));
    }
}

TEST_F(RayProbeRender, ASupervisionPassThroughTheEventCommandSucceeds) {
    const std::string log = fFolder + "/event.txt";
    const std::string command = "ZKT_HOME='" + fFolder + "/home' '" ZKT_TEST_HOST "' --plugins '" +
                                kDir +
                                "' event 'ZKT Ray Probe' --set 'Color=Light Matte' --set "
                                "'Texture=Shimmer' --set 'Light From=Luma Edges' --draw 1 > '" +
                                log + "' 2>&1";
    // The command runs directly because Render builds only render commands, with an input and an
    // output picture.
    ASSERT_EQ(0, std::system(command.c_str()));
    std::ifstream in(log);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A zero exit code alone is not accepted: the log must also report the requested draw with
    // status 0.
    EXPECT_NE(std::string::npos, text.find("draw 1: status 0")) << text;
}

} // namespace
