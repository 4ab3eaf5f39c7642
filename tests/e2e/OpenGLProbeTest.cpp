// The OpenGL effects' road through two real plug-ins that carry their own
// render thread: the source drawn as a textured quad and read back, the
// three compositors, the "Filter Disabled" notice, the Premiere Pro road on
// each plug-in's own thread, and the options dialog.
#include "HostCommandLine.h"
#include "OverModel8.h"
#include "PngImage.h"
#include "ProbePaths.h"
#include "RegistryHome.h"
#include "Utf16Text.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

// Mesa keeps a few small records per buffer size it was bound to, and
// never frees them: not ours to mend.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libOSMesa.so\n";
}

namespace {

namespace fs = std::filesystem;

const char kProbe[] = "ZKT GL Probe";
const char kProbeTwo[] = "ZKT GL Probe Two";

using PixelAt = std::function<PF_Pixel(int x, int y)>;

// A settings folder of the test's own, with the OpenGL options seeded or not,
// and a scratch folder for the frames.
class OpenGLProbe : public ::testing::Test {
protected:
    void SetUp() override {
        fScratch = fHome.path() + "/frames";
        fs::create_directories(fScratch);
        unsetenv("ZKT_GL_PROBE_LOG");
    }
    void TearDown() override {
        unsetenv("ZKT_GL_PROBE_LOG");
        unsetenv("ZKT_CPUS");
    }

    void Options(const std::string& lines) {
        std::ofstream(fHome.path() + "/VornakFX ZKT.ini") << lines;
    }
    static std::string ScratchFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string OptionsFile() const { return ScratchFile(fHome.path() + "/VornakFX ZKT.ini"); }

    std::string Frame(const std::string& name, int width, int height, const PixelAt& pixel) {
        std::vector<PF_Pixel> pixels(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[size_t(y) * width + x] = pixel(x, y);
        PF_LayerDef world = {};
        world.width = width;
        world.height = height;
        world.rowbytes = width * 4;
        world.data = pixels.data();
        const std::string path = fScratch + "/" + name + ".png";
        std::string error;
        EXPECT_TRUE(zkthost::PngFrame::Write(path, world, error)) << error;
        return path;
    }

    // The 8-bit bytes of a render (a 16-bit one taken to 8 bits).
    std::vector<PF_Pixel> Render(const std::string& effect, const std::string& in,
                                 std::vector<std::string> extra, const char* app = "FXTC",
                                 const char* bpc = "8") {
        const std::string out = fScratch + "/out.png";
        fs::remove(out);
        std::vector<std::string> args = {
            "--plugins", PluginFolder(), "--app", app,     "render", effect, "-i",
            in,          "-o",           out,     "--bpc", bpc};
        args.insert(args.end(), extra.begin(), extra.end());
        std::ostringstream o, e;
        EXPECT_EQ(0, zkthost::RunHostCommandLine(args, o, e)) << e.str();
        return Pixels(out);
    }

    static std::vector<PF_Pixel> Pixels(const std::string& path) {
        zkthost::PngFrame frame;
        std::string error;
        if (!frame.Read(path, error)) {
            ADD_FAILURE() << error;
            return {};
        }
        const PF_LayerDef* world = frame.World(false);
        std::vector<PF_Pixel> bytes;
        for (int y = 0; y < world->height; ++y) {
            const auto* row = reinterpret_cast<const PF_Pixel*>(
                static_cast<const char*>(world->data) + ptrdiff_t(y) * world->rowbytes);
            bytes.insert(bytes.end(), row, row + world->width);
        }
        return bytes;
    }

    std::string Dialog(const std::vector<std::string>& replies) {
        std::vector<std::string> args = {"--plugins", PluginFolder(), "dialog", kProbe};
        for (const std::string& r : replies) {
            args.push_back("--reply");
            args.push_back(r);
        }
        std::ostringstream o, e;
        EXPECT_EQ(0, zkthost::RunHostCommandLine(args, o, e)) << e.str();
        return o.str();
    }

    RegistryHome fHome;
    std::string fScratch;
};

const std::string kSeeded = "3 1\n4 268435456\n5 3\n";

PF_Pixel Opaque(int x, int y) {
    return PF_Pixel{255, uint8_t(x * 37 + y), uint8_t(y * 53 + 7), uint8_t((x ^ y) * 11)};
}

std::vector<PF_Pixel> Expected(int width, int height, const PixelAt& pixel) {
    std::vector<PF_Pixel> out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.push_back(pixel(x, y));
    return out;
}

bool operator==(const PF_Pixel& a, const PF_Pixel& b) {
    return a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue;
}

int Mismatches(const std::vector<PF_Pixel>& a, const std::vector<PF_Pixel>& b) {
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        n += !(a[i] == b[i]);
    return n;
}

TEST_F(OpenGLProbe, AnOpaqueSourcePassesThroughByteForByte) {
    Options(kSeeded);
    struct Size {
        int w, h;
    };
    for (const Size s : {Size{7, 5}, Size{33, 1}, Size{1, 1}, Size{720, 486}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        const std::string in = Frame("in", s.w, s.h, Opaque);
        const auto want = Expected(s.w, s.h, Opaque);
        EXPECT_EQ(0, Mismatches(want, Render(kProbe, in, {"--set", "Compositor=None"})));
        if (s.w * s.h > 100)
            continue;
        EXPECT_EQ(0, Mismatches(want, Render(kProbe, in, {"--set", "Compositor=None"}, "PrMr")));
        // The 16-bit request is rendered by the 8-bit build.
        EXPECT_EQ(0,
                  Mismatches(want, Render(kProbe, in, {"--set", "Compositor=None"}, "FXTC", "16")));
        for (const char* cpus : {"1", "4"}) {
            setenv("ZKT_CPUS", cpus, 1);
            EXPECT_EQ(0, Mismatches(want, Render(kProbeTwo, in, {"--set", "Compositor=None"})));
        }
    }
}

TEST_F(OpenGLProbe, CompositorsGiveTheirFormulasBytes) {
    Options(kSeeded);
    const PixelAt source = [](int x, int y) {
        const uint8_t alpha[] = {0, 64, 128, 200, 255};
        return PF_Pixel{alpha[(x + y) % 5], uint8_t(40 * x + 20), uint8_t(90 + 30 * y),
                        uint8_t(250 - 45 * x)};
    };
    const PixelAt background = [](int x, int y) {
        return PF_Pixel{uint8_t(x == 0 ? 255 : 100 + 40 * y), uint8_t(200 - 30 * x),
                        uint8_t(10 * y), 77};
    };
    const int w = 5, h = 3;
    const std::string in = Frame("in", w, h, source);
    const std::string back = Frame("back", w, h, background);
    // What the OpenGL pass leaves: the source's colours, opaque.
    auto drawn = [&](int x, int y) {
        PF_Pixel p = source(x, y);
        p.alpha = 255;
        return p;
    };
    const float amount = 0.25f;
    const int k = int(amount * 255.0f);
    auto weight = [k](int overAlpha) { return std::min(255, k + ((overAlpha * (255 - k)) >> 8)); };
    auto alphaEffect = [&](int x, int y) {
        const PF_Pixel d = drawn(x, y), base = OverModel8(background(x, y), source(x, y));
        const int e = weight(source(x, y).alpha);
        auto c = [e](int dest, int b) { return uint8_t(std::min(255, ((dest * e) >> 8) + b)); };
        return PF_Pixel{255, c(d.red, base.red), c(d.green, base.green), c(d.blue, base.blue)};
    };
    auto flareSource = [&](int x, int y) {
        const PF_Pixel d = drawn(x, y), s = source(x, y);
        if (s.alpha == 0)
            return d;
        auto c = [&](int dest, int ch) {
            const int v = (ch * s.alpha) >> 8;
            return uint8_t(std::min(255, dest + (((255 - dest) * v) >> 8)));
        };
        return PF_Pixel{255, c(d.red, s.red), c(d.green, s.green), c(d.blue, s.blue)};
    };
    auto flareAlphaEffect = [&](int x, int y) {
        const PF_Pixel d = drawn(x, y), base = OverModel8(background(x, y), source(x, y));
        const int e = weight(source(x, y).alpha);
        auto c = [e](int dest, int b) {
            const int f = (dest * e) >> 8;
            return uint8_t(std::min(255, f + (((255 - f) * b) >> 8)));
        };
        return PF_Pixel{255, c(d.red, base.red), c(d.green, base.green), c(d.blue, base.blue)};
    };
    const std::vector<std::string> layer = {"--layer", "Background=" + back, "--set",
                                            "Amount=0.25"};
    struct Case {
        const char* compositor;
        PixelAt model;
    };
    for (const Case& c : {Case{"Alpha Effect", alphaEffect}, Case{"Lens Flare Source", flareSource},
                          Case{"Lens Flare Alpha Effect", flareAlphaEffect}}) {
        SCOPED_TRACE(c.compositor);
        std::vector<std::string> args = layer;
        args.insert(args.end(), {"--set", std::string("Compositor=") + c.compositor});
        const auto got = Render(kProbe, in, args);
        EXPECT_EQ(0, Mismatches(Expected(w, h, c.model), got));
        EXPECT_EQ(0, Mismatches(Expected(w, h, c.model), Render(kProbe, in, args, "PrMr")));
        for (const PF_Pixel& p : got)
            EXPECT_EQ(255, p.alpha);
    }
}

TEST_F(OpenGLProbe, DisabledOpenGLDrawsTheNotice) {
    const std::string in = Frame("in", 160, 40, Opaque);
    const auto source = Expected(160, 40, Opaque);
    // A settings folder someone else made, empty: the fresh options are
    // added and OpenGL renders.
    EXPECT_EQ(0, Mismatches(source, Render(kProbe, in, {"--set", "Compositor=None"})));
    EXPECT_EQ(kSeeded, OptionsFile());

    const struct {
        const char* options;
        const char* reason;
    } cases[] = {
        {"3 1\n4 268435456\n5 0\n", "switched off in the user options (usage 0,"},
        {"3 1\n4 268435456\n5 1\n", "(usage 1,"},
        {"3 1\n4 268435456\n5 2\n", "(usage 2,"},
        {"3 1\n4 0\n5 3\n", "0 MB of texture memory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        Options(c.options);
        const std::string out = fScratch + "/card.png";
        std::ostringstream o, e;
        EXPECT_EQ(3, zkthost::RunHostCommandLine({"--plugins", PluginFolder(), "render", kProbe,
                                                  "-i", in, "-o", out, "--set", "Compositor=None"},
                                                 o, e));
        EXPECT_NE(std::string::npos, e.str().find("\"Filter Disabled\" card")) << e.str();
        EXPECT_NE(std::string::npos, e.str().find(c.reason)) << e.str();
        EXPECT_NE(std::string::npos, e.str().find("Enable OpenGL Filters")) << e.str();
        // The card is written: it is what the effect drew.
        EXPECT_GT(Mismatches(source, Pixels(out)), 0);
    }
    // The stored usage stays: the check box shows it ticked.
    Options("3 1\n4 268435456\n5 2\n");
    std::ostringstream o, e;
    zkthost::RunHostCommandLine(
        {"--plugins", PluginFolder(), "render", kProbe, "-i", in, "-o", fScratch + "/card.png"}, o,
        e);
    EXPECT_EQ("3 1\n4 268435456\n5 2\n", OptionsFile());
    Options(kSeeded);
    EXPECT_EQ(0, Mismatches(source, Render(kProbe, in, {"--set", "Compositor=None"})));
}

// The first render writes the options it took back into the file: with the
// hardware untested it tests it, and as Mesa's renderer is no supported
// card, leaves OpenGL off; the state read keeps its low byte; too little
// texture memory switches it off. Each render that changed the file says
// what it wrote and why, once over its frames, on the card's line when it
// draws the card, else as a warning; one that changed nothing says nothing.
TEST_F(OpenGLProbe, TheFirstRenderSaysWhatItWroteIntoTheOptions) {
    const std::string in = Frame("in", 6, 4, Opaque);
    const std::string file = fHome.path() + "/VornakFX ZKT.ini";
    const std::string into = " into " + file;
    const struct {
        const char* options;
        int code;
        const char* written;
        std::string said; // empty: nothing
    } cases[] = {
        {"3 0\n4 268435456\n5 3\n", 3, "3 1\n4 268435456\n5 0\n",
         "is not supported (Your system's video card manufacturer is not supported by "
         "VornakFX.); it wrote \"3 1\" and \"5 0\"" +
             into +
             "; to render it, tick \"Enable OpenGL Filters\" in the effect's options dialog, or "
             "change the line \"5 0\" to \"5 3\" in " +
             file + " (the line \"3 1\" keeps the hardware from being tested again)\n"},
        {"3 1\n4 268435456\n5 -1\n", 0, "3 1\n4 268435456\n5 255\n",
         "frame 0: warning: the user options give the OpenGL render state as -1 (option 5), of "
         "which the OpenGL filters take the low byte, 255; this render wrote \"5 255\"" +
             into + "\n"},
        {"3 1\n4 268435456\n5 259\n", 0, "3 1\n4 268435456\n5 3\n",
         "frame 0: warning: the user options give the OpenGL render state as 259 (option 5), of "
         "which the OpenGL filters take the low byte, 3; this render wrote \"5 3\"" +
             into + "\n"},
        {"3 1\n4 268435456\n5 257\n", 3, "3 1\n4 268435456\n5 1\n",
         "(usage 1, where they need 3); the user options give the OpenGL render state as 257 "
         "(option 5), of which the OpenGL filters take the low byte, 1; this render wrote "
         "\"5 1\"" +
             into + "; to render it,"},
        {"3 1\n4 1048576\n5 3\n", 3, "3 1\n4 1048576\n5 0\n",
         "the user options give 1 MB of texture memory, below the 16 MB the OpenGL filters "
         "need, so this render wrote \"5 0\"" +
             into + "; to render it,"},
        {"3 1\n4 268435456\n5 3\n", 0, "3 1\n4 268435456\n5 3\n", ""},
        {"3 0\n4 268435456\n5 0\n", 3, "3 0\n4 268435456\n5 0\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        Options(c.options);
        std::ostringstream o, e;
        EXPECT_EQ(c.code, zkthost::RunHostCommandLine({"--plugins", PluginFolder(), "render",
                                                       kProbe, "-i", in, "-o",
                                                       fScratch + "/o####.png", "--frames", "0-1"},
                                                      o, e))
            << e.str();
        EXPECT_EQ(c.written, OptionsFile());
        if (c.said.empty()) {
            EXPECT_EQ(std::string::npos, e.str().find("wrote")) << e.str();
            continue;
        }
        const size_t at = e.str().find(c.said);
        EXPECT_NE(std::string::npos, at) << e.str();
        EXPECT_EQ(std::string::npos, e.str().find(c.said, at + 1)) << e.str();
    }
    // The card's remedy, followed, brings OpenGL back, and the test is not
    // made again.
    Options("3 0\n4 268435456\n5 3\n");
    std::ostringstream o, e;
    zkthost::RunHostCommandLine(
        {"--plugins", PluginFolder(), "render", kProbe, "-i", in, "-o", fScratch + "/card.png"}, o,
        e);
    EXPECT_EQ("3 1\n4 268435456\n5 0\n", OptionsFile());
    Options("3 1\n4 268435456\n5 3\n");
    EXPECT_EQ(0,
              Mismatches(Expected(6, 4, Opaque), Render(kProbe, in, {"--set", "Compositor=None"})));
    EXPECT_EQ("3 1\n4 268435456\n5 3\n", OptionsFile());
}

// A number of the options file that no 32 bits hold is told, with the
// value its low 32 bits give, which is used; the file keeps it.
TEST_F(OpenGLProbe, AnOptionPast32BitsIsTold) {
    const std::string in = Frame("in", 5, 3, Opaque);
    Options("3 1\n4 268435456\n5 4294967299\n");
    std::ostringstream o, e;
    EXPECT_EQ(0,
              zkthost::RunHostCommandLine({"--plugins", PluginFolder(), "render", kProbe, "-i", in,
                                           "-o", fScratch + "/out.png", "--set", "Compositor=None"},
                                          o, e))
        << e.str();
    EXPECT_NE(std::string::npos,
              e.str().find("warning: the user options " + fHome.path() +
                           "/VornakFX ZKT.ini hold the number 4294967299, which no 32 bits hold; "
                           "3 is used\n"))
        << e.str();
    EXPECT_EQ(0, Mismatches(Expected(5, 3, Opaque), Pixels(fScratch + "/out.png")));
    EXPECT_EQ("3 1\n4 268435456\n5 4294967299\n", OptionsFile());
}

// On llvmpipe the hardware test measures what the renderer holds and leaves
// OpenGL on; a figure an older test left below the floor is measured again
// when the user asks for OpenGL.
TEST_F(OpenGLProbe, TheHardwareTestLeavesOpenGLOn) {
    const std::string in = Frame("in", 9, 7, Opaque);
    const auto source = Expected(9, 7, Opaque);
    Options(kSeeded);
    EXPECT_EQ("dialog: status 0\n", Dialog({"dialog=2000", "dialog=1"}));
    EXPECT_EQ(kSeeded, OptionsFile());
    EXPECT_EQ(0, Mismatches(source, Render(kProbe, in, {"--set", "Compositor=None"})));

    Options("3 1\n4 0\n5 0\n");
    const std::string changes = Dialog({"dialog=2001:toggle", "dialog=1"});
    EXPECT_NE(std::string::npos, changes.find("option 4: 0 -> 268435456")) << changes;
    EXPECT_NE(std::string::npos, changes.find("option 5: 0 -> 3")) << changes;
    EXPECT_EQ(0, Mismatches(source, Render(kProbe, in, {"--set", "Compositor=None"})));
}

// OpenGL renders side by side in one settings folder, as a render farm
// runs them: every one renders, and the options stay as they were.
TEST_F(OpenGLProbe, ConcurrentRendersKeepTheOptions) {
    const std::string in = Frame("in", 12, 8, Opaque);
    const auto source = Expected(12, 8, Opaque);
    Options(kSeeded);
    const int kRenders = 6;
    std::string line = "cd '" + fScratch + "' && for i in";
    for (int i = 0; i < kRenders; ++i)
        line += " " + std::to_string(i);
    line += "; do (ZKT_HOME='" + fHome.path() + "' '" ZKT_TEST_HOST "' --plugins '" +
            PluginFolder() + "' render '" + kProbe + "' -i '" + in +
            "' -o out$i.png --set Compositor=None 2> err$i.txt; echo $? > rc$i.txt) & done; wait";
    ASSERT_EQ(0, std::system(line.c_str())) << line;
    for (int i = 0; i < kRenders; ++i) {
        SCOPED_TRACE(i);
        std::ifstream rc(fScratch + "/rc" + std::to_string(i) + ".txt");
        int code = -1;
        rc >> code;
        std::ifstream err(fScratch + "/err" + std::to_string(i) + ".txt");
        std::stringstream text;
        text << err.rdbuf();
        EXPECT_EQ(0, code) << text.str();
        EXPECT_EQ(0, Mismatches(source, Pixels(fScratch + "/out" + std::to_string(i) + ".png")));
    }
    EXPECT_EQ(kSeeded, OptionsFile());
}

struct LoggedRender {
    std::string effect;
    unsigned host = 0, ran = 0, copyThread = 0;
    long tid = 0;
};

std::vector<LoggedRender> ReadLog(const std::string& path) {
    std::vector<LoggedRender> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        LoggedRender r;
        std::istringstream words(line);
        words >> r.host >> r.ran >> r.tid >> r.copyThread;
        std::getline(words >> std::ws, r.effect);
        out.push_back(r);
    }
    return out;
}

// The system lets a joined thread's entry go a moment after the join.
bool ThreadEnds(long tid) {
    const std::string task = "/proc/self/task/" + std::to_string(tid);
    for (int i = 0; i < 500 && fs::exists(task); ++i)
        usleep(10000);
    return !fs::exists(task);
}

TEST_F(OpenGLProbe, PremiereRendersOnEachPluginsOwnThread) {
    Options(kSeeded);
    const std::string log = fScratch + "/threads.txt";
    setenv("ZKT_GL_PROBE_LOG", log.c_str(), 1);
    const std::string in = Frame("in", 7, 5, Opaque);
    const auto want = Expected(7, 5, Opaque);
    EXPECT_EQ(0, Mismatches(want, Render(kProbe, in, {"--set", "Compositor=None"})));
    EXPECT_EQ(0, Mismatches(want, Render(kProbe, in, {"--set", "Compositor=None"}, "PrMr")));
    EXPECT_EQ(0, Mismatches(want, Render(kProbeTwo, in, {"--set", "Compositor=None"}, "PrMr")));
    // A reload after the set-down and unload renders again.
    EXPECT_EQ(0, Mismatches(want, Render(kProbe, in, {"--set", "Compositor=None"}, "PrMr")));
    const auto renders = ReadLog(log);
    ASSERT_EQ(4u, renders.size());
    // Elsewhere the render runs on the host's thread and makes no thread.
    EXPECT_EQ(renders[0].host, renders[0].ran);
    EXPECT_EQ(0u, renders[0].copyThread);
    for (size_t i = 1; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(renders[i].host, renders[i].ran);
        EXPECT_EQ(renders[i].copyThread, renders[i].ran);
        // Global set-down and the unload joined the thread.
        EXPECT_TRUE(ThreadEnds(renders[i].tid));
    }
    EXPECT_EQ(kProbeTwo, renders[2].effect);
    EXPECT_NE(renders[1].tid, renders[2].tid);
    EXPECT_NE(renders[1].tid, renders[3].tid);
}

TEST_F(OpenGLProbe, TheDialogSwitchesOpenGLOn) {
    Options("3 1\n4 268435456\n5 0\n");
    EXPECT_EQ("dialog: status 0\noption 5: 0 -> 3\n", Dialog({"dialog=2001:toggle", "dialog=1"}));
    EXPECT_EQ("dialog: status 0\n", Dialog({"dialog=2"}));
    EXPECT_EQ("dialog: status 0\noption 5: 3 -> 0\n", Dialog({"dialog=2001:toggle", "dialog=8"}));
}

// An options file saved in any encoding an editor writes keeps the user's
// "5 0", and the options added before the render are in its encoding,
// before the "5 0" as their keys are less.
TEST_F(OpenGLProbe, TheOptionsFileIsReadInTheEncodingEditorsSave) {
    const std::string in = Frame("in", 8, 6, Opaque);
    const std::string le = "\xFF\xFE", be = "\xFE\xFF", mark = "\xEF\xBB\xBF";
    const std::string added = "3 1\n4 268435456\n", addedCrlf = "3 1\r\n4 268435456\r\n";
    const struct {
        const char* name;
        std::string file;
        std::string seeded;
    } cases[] = {
        {"UTF-16 LE", le + Utf16("5 0\r\n", true), le + Utf16(addedCrlf + "5 0\r\n", true)},
        {"UTF-16 BE", be + Utf16("5 0\n", false), be + Utf16(added + "5 0\n", false)},
        {"UTF-16 LE without a mark", Utf16("5 0\r\n", true), Utf16(addedCrlf + "5 0\r\n", true)},
        {"two UTF-8 marks", mark + mark + "5 0\n", mark + mark + added + "5 0\n"},
        {"CRLF", "5 0\r\n", addedCrlf + "5 0\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(fHome.path() + "/VornakFX ZKT.ini", std::ios::binary) << c.file;
        std::ostringstream o, e;
        EXPECT_EQ(3, zkthost::RunHostCommandLine({"--plugins", PluginFolder(), "render", kProbe,
                                                  "-i", in, "-o", fScratch + "/card.png"},
                                                 o, e));
        EXPECT_NE(std::string::npos, e.str().find("switched off in the user options (usage 0,"))
            << e.str();
        EXPECT_EQ(c.seeded, OptionsFile());
    }
}

// A settings folder that cannot be made: every command says which and why,
// the dialog's choice fails as lost, and the card advises what can be done.
TEST_F(OpenGLProbe, OptionsThatCannotBeKeptAreSaidSo) {
    const std::string in = Frame("in", 8, 6, Opaque);
    const std::string home = fHome.path() + "/a-file";
    std::ofstream(home) << "not a folder\n";
    setenv("ZKT_HOME", home.c_str(), 1);
    const std::string unmade =
        "the settings folder " + home + " cannot be made: " + std::strerror(ENOTDIR);
    std::ostringstream o, e;
    EXPECT_EQ(1,
              zkthost::RunHostCommandLine({"--plugins", PluginFolder(), "dialog", kProbe, "--reply",
                                           "dialog=2001:toggle", "--reply", "dialog=1"},
                                          o, e));
    EXPECT_NE(std::string::npos,
              e.str().find("zkt-host: the OpenGL options cannot be added to the user options: " +
                           unmade + "\n"))
        << e.str();
    EXPECT_NE(std::string::npos,
              e.str().find("zkt-host: the choice made in the options dialog is not kept: cannot "
                           "write " +
                           home + "/VornakFX ZKT.ini: " + std::strerror(ENOTDIR) + "\n"))
        << e.str();

    std::ostringstream ro, re;
    const int code = zkthost::RunHostCommandLine(
        {"--plugins", PluginFolder(), "render", kProbe, "-i", in, "-o", fScratch + "/out.png"}, ro,
        re);
    // Nothing the options hold can be kept: the remedy is the folder.
    EXPECT_EQ(3, code) << re.str();
    EXPECT_NE(std::string::npos,
              re.str().find("; to render it, let ZKT_HOME name a folder that can be written (" +
                            unmade + ")\n"))
        << re.str();
    EXPECT_EQ(std::string::npos, re.str().find("VornakFX ZKT.ini")) << re.str();
    EXPECT_EQ("not a folder\n", ScratchFile(home));
}

// A click on a control the dialog does not have is refused before any is
// taken, naming the controls it has.
TEST_F(OpenGLProbe, TheDialogRefusesAnUnknownControl) {
    Options("3 1\n4 268435456\n5 0\n");
    std::ostringstream o, e;
    EXPECT_EQ(2,
              zkthost::RunHostCommandLine({"--plugins", PluginFolder(), "dialog", kProbe, "--reply",
                                           "dialog=2001:toggle", "--reply", "dialog=99999:toggle"},
                                          o, e));
    EXPECT_EQ("zkt-host: the options dialog of ZKT GL Probe has no control 99999; its controls are "
              "1 (OK), 2000 (Test OpenGL Hardware) and 2001 (Enable OpenGL Filters), beside the "
              "system's commands 1 to 9 (2 cancels)\n",
              e.str());
    EXPECT_EQ("", o.str());
    EXPECT_EQ("3 1\n4 268435456\n5 0\n", OptionsFile());
}

} // namespace
