// The engine's lens flare, glare and glitter renderers through a real
// plug-in on the engine's render thread: where the flare and the stars
// land, what passes through untouched, and that renders repeat.
#include "HostCommandLine.h"
#include "PngImage.h"
#include "ProbePaths.h"
#include "RegistryHome.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Makes each input from a function of x and y, writes it as a PNG, runs the probe on it through
// the command line and reads the output back into a packed array that tests index as y * width +
// x. No reference image is stored: results are held against the source pixels, a place worked out
// from the settings, or another render. Settings and images lie in the fixture's home, while the
// processor count travels through the process environment, which outlives a test unless it is
// cleared.
const char kProbe[] = "ZKT GL Renderer Probe";
const std::string kSeeded = "3 1\n4 268435456\n5 3\n";

using PixelAt = std::function<PF_Pixel(int x, int y)>;
using Pixels = std::vector<PF_Pixel>;

bool Same(const PF_Pixel& a, const PF_Pixel& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Gives -1 when the sizes differ, so a comparison with 0 also fails when one read came back empty.
// Two empty arrays count as equal.
int Mismatches(const Pixels& a, const Pixels& b) {
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        n += !Same(a[i], b[i]);
    return n;
}

int Light(const PF_Pixel& p) {
    return p.red + p.green + p.blue;
}

class GLRendererProbe : public ::testing::Test {
protected:
    void SetUp() override {
        fScratch = fHome.path() + "/frames";
        fs::create_directories(fScratch);
        std::ofstream(fHome.path() + "/VornakFX ZKT.ini") << kSeeded;
    }
    // Runs even when a test stops at an assertion, so a processor count set there does not reach
    // the next test.
    void TearDown() override { unsetenv("ZKT_CPUS"); }

    // The running number gives each input its own file, so a later frame in the same test leaves
    // earlier ones intact. A test that needs the source for comparison gets it through copy, in
    // the same packed order that Read returns.
    std::string Frame(int width, int height, const PixelAt& pixel, Pixels* copy = nullptr) {
        Pixels pixels(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[size_t(y) * width + x] = pixel(x, y);
        if (copy)
            *copy = pixels;
        PF_LayerDef world = {};
        world.width = width;
        world.height = height;
        world.rowbytes = width * 4;
        world.data = pixels.data();
        const std::string path = fScratch + "/in" + std::to_string(fFrames++) + ".png";
        std::string error;
        EXPECT_TRUE(zkthost::PngFrame::Write(path, world, error)) << error;
        return path;
    }
    // Shared by the renders in this process and the one started through the shell, so both get the
    // same arguments.
    std::vector<std::string> Args(const std::string& in, const std::string& out,
                                  std::vector<std::string> set, const char* app, const char* bpc) {
        std::vector<std::string> args = {
            "--plugins", PluginFolder(), "--app", app,     "render", kProbe, "-i",
            in,          "-o",           out,     "--bpc", bpc};
        for (const std::string& s : set) {
            args.push_back("--set");
            args.push_back(s);
        }
        return args;
    }
    // Copies row by row because rowbytes may be larger than the pixels of a row need. A failed
    // read is recorded as a test failure and gives an empty array, so callers check the size
    // before they index.
    static Pixels Read(const std::string& path) {
        zkthost::PngFrame frame;
        std::string error;
        if (!frame.Read(path, error)) {
            ADD_FAILURE() << error;
            return {};
        }
        const PF_LayerDef* world = frame.World(false);
        Pixels bytes;
        for (int y = 0; y < world->height; ++y) {
            const auto* row = reinterpret_cast<const PF_Pixel*>(
                static_cast<const char*>(world->data) + ptrdiff_t(y) * world->rowbytes);
            bytes.insert(bytes.end(), row, row + world->width);
        }
        return bytes;
    }
    // Under Premiere Pro unless told: the engine's render thread.
    Pixels Render(const std::string& in, std::vector<std::string> set, const char* app = "PrMr",
                  const char* bpc = "8") {
        const std::string out = fScratch + "/out.png";
        // Without this, a render that wrote nothing would leave the previous output to be read,
        // and a repeat would seem to match.
        fs::remove(out);
        std::ostringstream o, e;
        EXPECT_EQ(0, zkthost::RunHostCommandLine(Args(in, out, set, app, bpc), o, e)) << e.str();
        return Read(out);
    }

    RegistryHome fHome;
    std::string fScratch;
    int fFrames = 0;
};

const PF_Pixel kBlack{255, 0, 0, 0};
const PF_Pixel kWhite{255, 255, 255, 255};

// A pattern that varies in each colour channel and wraps at 256: at x = 7, y = 0 red is 259,
// stored as 3, green is 7 and blue is 77.
PF_Pixel Opaque(int x, int y) {
    return PF_Pixel{255, uint8_t(x * 37 + y), uint8_t(y * 53 + 7), uint8_t((x ^ y) * 11)};
}

TEST_F(GLRendererProbe, MainFlareSitsOnTheLight) {
    const int W = 96, H = 64;
    const std::string in = Frame(W, H, [](int, int) { return kBlack; });
    const Pixels out = Render(in, {"Renderer=Lens Flare", "Light X=0.8", "Light Y=0.2"});
    ASSERT_EQ(size_t(W * H), out.size());
    int best = 0;
    // The brightest value may be shared by several pixels, so the test finds it first and then
    // averages the centres of all pixels that reach it. For this frame the mean must lie within 2
    // pixels of 76.8, 12.8.
    for (const PF_Pixel& p : out)
        best = std::max(best, Light(p));
    ASSERT_GT(best, 0);
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (Light(out[size_t(y) * W + x]) == best) {
                sx += x + 0.5;
                sy += y + 0.5;
                ++n;
            }
    EXPECT_NEAR(0.8 * W, sx / n, 2.0);
    EXPECT_NEAR(0.2 * H, sy / n, 2.0);
}

// Mixed in full, every element is black: the source screened onto black.
TEST_F(GLRendererProbe, FullMixScreensTheSourceOntoBlack) {
    Pixels source;
    const std::string in = Frame(24, 16, Opaque, &source);
    const Pixels out = Render(
        in, {"Renderer=Lens Flare", "Ray On=on", "Element Counts=5", "Mix With Original=100"});
    ASSERT_EQ(source.size(), out.size());
    for (size_t i = 0; i < out.size(); ++i) {
        // Both scalings cut off the fraction, so the order and the two separate shifts matter: 100
        // becomes 99 and then 98, and 255 ends at 253. A single rounded multiplication would not
        // match byte for byte.
        auto screened = [](int s) { return (255 * ((s * 255) >> 8)) >> 8; };
        const PF_Pixel& s = source[i];
        const PF_Pixel want{255, uint8_t(screened(s.red)), uint8_t(screened(s.green)),
                            uint8_t(screened(s.blue))};
        ASSERT_TRUE(Same(want, out[i])) << i;
    }
}

TEST_F(GLRendererProbe, TopThresholdGivesTheSourceOpaque) {
    for (const auto& size : {std::pair<int, int>{720, 486}, {7, 5}, {1, 1}}) {
        Pixels source;
        const std::string in = Frame(size.first, size.second, Opaque, &source);
        EXPECT_EQ(0, Mismatches(source, Render(in, {"Renderer=Glare", "Glare Threshhold=100"})))
            << size.first << "x" << size.second;
    }
}

TEST_F(GLRendererProbe, GlareStarsOnBrightCells) {
    const int W = 120, H = 90;
    // The block covers columns 65 to 68 and rows 24 to 27, which puts its centre at 67, 26 when
    // pixel centres are counted at one half.
    auto block = [](uint8_t alpha) {
        return [alpha](int x, int y) {
            return x >= 65 && x < 69 && y >= 24 && y < 28 ? PF_Pixel{alpha, 255, 255, 255} : kBlack;
        };
    };
    Pixels source;
    const Pixels out = Render(Frame(W, H, block(255), &source), {"Renderer=Glare"});
    ASSERT_EQ(source.size(), out.size());
    double sx = 0, sy = 0, s = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Only the light added to the source is weighed, so the block itself does not pull the
            // centre towards its own position.
            const int d = Light(out[size_t(y) * W + x]) - Light(source[size_t(y) * W + x]);
            sx += d * (x + 0.5);
            sy += d * (y + 0.5);
            s += d;
        }
    ASSERT_GT(s, 0);
    EXPECT_NEAR(67.0, sx / s, 1.0);
    EXPECT_NEAR(26.0, sy / s, 1.0);

    // At alpha 0 the block neither counts nor shows.
    const Pixels hidden = Render(Frame(W, H, block(0)), {"Renderer=Glare"});
    for (const PF_Pixel& p : hidden)
        ASSERT_TRUE(Same(kBlack, p));
}

// A 10 x 10 frame is one cell, rows and columns 3 .. 9 after its jitter.
TEST_F(GLRendererProbe, ACellNeedsMoreThanTenBrightPixels) {
    // The pixels fill columns of seven from row 3 down: 10 gives all of column 3 and rows 3 to 5
    // of column 4, and 11 adds row 6. One pixel thus decides whether the output may differ from
    // the source.
    for (int lit : {10, 11}) {
        Pixels source;
        const std::string in = Frame(
            10, 10,
            [lit](int x, int y) {
                // Grey, so that a star shows over the pixels.
                return (x - 3) * 7 + (y - 3) < lit && x >= 3 && y >= 3
                           ? PF_Pixel{255, 120, 120, 120}
                           : kBlack;
            },
            &source);
        const Pixels out = Render(in, {"Renderer=Glare", "Glare Threshhold=30"});
        EXPECT_EQ(lit == 11, Mismatches(source, out) > 0) << lit;
    }
    // Fewer pixels than one cell: no glare, no failure.
    Pixels small;
    const std::string in = Frame(
        7, 5, [](int, int) { return kWhite; }, &small);
    EXPECT_EQ(0, Mismatches(small, Render(in, {"Renderer=Glare", "Glare Threshhold=0"})));
}

TEST_F(GLRendererProbe, NoGlitterGivesTheSourceOpaque) {
    Pixels source;
    const std::string in = Frame(24, 16, Opaque, &source);
    EXPECT_EQ(0, Mismatches(source, Render(in, {"Renderer=Glitter", "Glitter Frequency=0"})));
}

// Each renderer repeats itself: twice in one process and across
// processes, on the host's thread and the engine's, on one processor or
// four, and for a 16-bit request.
TEST_F(GLRendererProbe, RendersRepeat) {
    const std::string in = Frame(40, 30, [](int x, int y) {
        return x > 20 && x < 26 && y > 10 && y < 16 ? kWhite : Opaque(x, y);
    });
    const std::vector<std::vector<std::string>> cases = {
        {"Renderer=Lens Flare", "Ray On=on", "Element Counts=3", "Light X=0.3"},
        {"Renderer=Glare", "Glare Threshhold=60"},
        {"Renderer=Glitter", "Glitter Frequency=5"}};
    for (const auto& set : cases) {
        SCOPED_TRACE(set[0]);
        const Pixels first = Render(in, set);
        // Rules out a failed first read, since a second empty result would then compare as equal.
        EXPECT_FALSE(first.empty());
        EXPECT_EQ(0, Mismatches(first, Render(in, set)));
        EXPECT_EQ(0, Mismatches(first, Render(in, set, "FXTC")));
        EXPECT_EQ(0, Mismatches(first, Render(in, set, "PrMr", "16")));
        for (const char* cpus : {"1", "4"}) {
            setenv("ZKT_CPUS", cpus, 1);
            EXPECT_EQ(0, Mismatches(first, Render(in, set))) << cpus;
        }
        // Cleared before the shell command, which would otherwise inherit the last count, and
        // before the next case makes its first render.
        unsetenv("ZKT_CPUS");
        // Another process.
        const std::string out = fScratch + "/process.png";
        // The child gets the fixture's home for this command alone. Each argument is put in single
        // quotes because names and values such as Lens Flare hold spaces, so no argument or path
        // may itself contain a single quote.
        std::string command = "ZKT_HOME='" + fHome.path() + "' '" ZKT_TEST_HOST "'";
        for (const std::string& a : Args(in, out, set, "PrMr", "8"))
            command += " '" + a + "'";
        command += " > /dev/null 2>&1";
        ASSERT_EQ(0, std::system(command.c_str()));
        EXPECT_EQ(0, Mismatches(first, Read(out)));
    }
}

} // namespace
