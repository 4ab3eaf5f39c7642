// What zkt-host reads, writes and says under every host form: a failure is
// one under each wrapper and keeps its words, a layer of another size than
// the frame renders under each, a warning is never a failure's reason, a
// refused frame names the limit it met, only PNG goes in and out, and a
// mistyped name is answered with the names nearest it.
#include "FrameFiles.h"
#include "HostCommandRun.h"

#include "AlertCapture.h"
#include "HostInputFrame.h"
#include "PngBytes.h"
#include "PluginModule.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
const std::string kDeliverables = ZKT_DELIVERABLE_DIR;

HostRun Host(std::vector<std::string> args) {
    return HostIn(kDeliverables, std::move(args));
}

std::string Image(const ScratchFolder& scratch, const std::string& name, int32_t width,
                  int32_t height) {
    std::string error;
    const std::string path = scratch / name;
    EXPECT_TRUE(hostinput::WriteFrame(path, width, height, error)) << error;
    return path;
}

const char* const kWrappers[] = {nullptr, "fcp", "avx"};

std::vector<std::string> Wrapped(const char* wrapper, std::vector<std::string> args) {
    if (wrapper)
        args.insert(args.begin(), {"--wrapper", wrapper});
    return args;
}

// An error alert fails the frame whatever the wrapper: no file, exit 1, and
// the effect's words in zkt-host's one line, with no raw box before it.
TEST(HostForms, AnErrorAlertFailsTheFrameUnderEveryWrapper) {
    ScratchFolder scratch;
    const std::string in = Image(scratch, "in.png", 64, 64);
    for (const char* wrapper : kWrappers) {
        SCOPED_TRACE(wrapper ? wrapper : "no wrapper");
        const std::string out = scratch / "ps####.png";
        setenv("ZKT_PARTICLE_BYTES", "100000", 1);
        AlertCapture raw;
        const HostRun run = Host(Wrapped(
            wrapper, {"render", "ZKT Particle System", "-i", in, "-o", out, "--frames", "10"}));
        unsetenv("ZKT_PARTICLE_BYTES");
        EXPECT_EQ(1, run.code) << run.err;
        EXPECT_EQ("", Contains(run.err, "zkt-host: frame 10: the effect reported an error (674: "
                                        "the particles would take "));
        EXPECT_EQ("", Contains(run.err, "the particle memory budget is 100000 bytes"));
        EXPECT_FALSE(fs::exists(scratch / "ps0010.png"));
        for (const CapturedAlert& alert : raw.alerts())
            EXPECT_EQ(0u, alert.flags & kZktAlertIconStop) << alert.caption << ": " << alert.text;
    }
}

// A refusal keeps its reason under Avid's wrapper, where the effect's
// messages come as alerts, as it does without one.
TEST(HostForms, ARefusalKeepsItsWordsUnderAvidsWrapper) {
    ScratchFolder scratch;
    const std::string in = Image(scratch, "in.png", 23, 11);
    for (const char* wrapper : {static_cast<const char*>(nullptr), "avx"}) {
        SCOPED_TRACE(wrapper ? wrapper : "no wrapper");
        const HostRun run = Host(Wrapped(
            wrapper, {"render", "ZKT Multi Shadow", "-i", in, "-o", scratch / "ms.png", "--bpc",
                      "16", "--set", "Master Softness=1000", "--set", "Shadow 3 Softness=1000"}));
        EXPECT_EQ(1, run.code) << run.err;
        EXPECT_EQ("", Contains(run.err, "zkt-host: frame 0: frame set-up failed with status -108: "
                                        "The shadows would make the frame more than 16383 pixels "
                                        "across"));
        EXPECT_EQ(std::string::npos, run.err.find("No resource string")) << run.err;
        EXPECT_FALSE(fs::exists(scratch / "ms.png"));
    }
}

// The effects' files in the deliverables' folder.
std::vector<std::string> EffectFiles() {
    std::vector<std::string> files;
    for (const std::string& path : zkthost::ListPluginFiles(kDeliverables))
        files.push_back(fs::path(path).filename().string());
    return files;
}

std::string FileTestName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name;
    for (char ch : info.param)
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

// The effect's layer parameters past the input, by name, as params lists
// them ("  2. Mix Layer: layer, default none; ...").
std::vector<std::string> LayerNames(const std::string& effect) {
    const HostRun params = Host({"params", effect});
    EXPECT_EQ(0, params.code) << params.err;
    std::vector<std::string> names;
    for (const std::string& line : Lines(params.out)) {
        const size_t dot = line.find(". "), kind = line.find(": layer, ");
        if (dot == std::string::npos || kind == std::string::npos || kind < dot ||
            line.compare(0, dot, "  0") == 0)
            continue;
        names.push_back(line.substr(dot + 2, kind - dot - 2));
    }
    return names;
}

constexpr const char* kUnspecified = "An unspecified error has occurred.";

// A failed run says why in words of its own: its failure line has words
// after the status (or the effect's reported error), none of them the
// unspecified error's text or a warning the run told.
::testing::AssertionResult FailsInWordsOfItsOwn(const HostRun& run) {
    if (run.err.find(kUnspecified) != std::string::npos)
        return ::testing::AssertionFailure() << "unspecified: " << run.err;
    std::vector<std::string> warnings, failures;
    for (const std::string& line : Lines(run.err)) {
        const size_t warning = line.find("warning: ");
        if (warning != std::string::npos)
            warnings.push_back(line.substr(warning + 9));
        else if (line.find(" failed with status ") != std::string::npos ||
                 line.find("the effect reported an error (") != std::string::npos)
            failures.push_back(line);
    }
    if (failures.empty())
        return ::testing::AssertionFailure() << "no failure line: " << run.err;
    for (const std::string& line : failures) {
        const size_t status = line.find(" failed with status ");
        if (status != std::string::npos && line.find(": ", status) == std::string::npos)
            return ::testing::AssertionFailure() << "a status without words: " << run.err;
        for (const std::string& warning : warnings)
            if (line.find(warning) != std::string::npos)
                return ::testing::AssertionFailure() << "a warning as the reason: " << run.err;
    }
    return ::testing::AssertionSuccess();
}

// Every layer parameter of every effect handed a 300x200 layer over a 24x18
// clip, at both depths, under each host form: the frame renders, or fails in
// words of its own. Under Avid's wrapper, whose engine copies a layer only at
// its own size, zkt-host hands each layer at the frame's size.
class LayersOfAnotherSize : public ::testing::TestWithParam<std::string> {};

TEST_P(LayersOfAnotherSize, RenderUnderEveryFormOrSayWhy) {
    ScratchFolder scratch;
    const std::string in = Image(scratch, "in.png", 24, 18);
    const std::string layer = Image(scratch, "layer.png", 300, 200);
    const std::string out = scratch / "out.png";
    for (const std::string& name : LayerNames(GetParam()))
        for (const char* bpc : {"8", "16"})
            for (const char* wrapper : kWrappers) {
                SCOPED_TRACE(name + " at " + bpc + " bits, " + (wrapper ? wrapper : "no wrapper"));
                fs::remove(out);
                const HostRun run =
                    Host(Wrapped(wrapper, {"render", GetParam(), "-i", in, "--frames", "0", "--bpc",
                                           bpc, "--layer", name + "=" + layer, "-o", out}));
                // 3: an OpenGL effect's "Filter Disabled" card is a picture too.
                if (run.code == 0 || run.code == 3) {
                    EXPECT_TRUE(fs::exists(out)) << run.err;
                    continue;
                }
                EXPECT_EQ(1, run.code) << run.err;
                EXPECT_FALSE(fs::exists(out));
                EXPECT_TRUE(FailsInWordsOfItsOwn(run));
            }
}

INSTANTIATE_TEST_SUITE_P(Effects, LayersOfAnotherSize, ::testing::ValuesIn(EffectFiles()),
                         FileTestName);

// hostinput::WriteFrame's picture of width x height scaled to the frame by
// nearest pixel: the frame's pixel (x, y) is the picture's (x * width /
// frameWidth, y * height / frameHeight).
std::string ScaledImage(const ScratchFolder& scratch, const std::string& name, int32_t width,
                        int32_t height, int32_t frameWidth, int32_t frameHeight) {
    std::vector<PF_Pixel> pixels;
    for (int32_t y = 0; y < frameHeight; ++y)
        for (int32_t x = 0; x < frameWidth; ++x) {
            const size_t i =
                size_t(y * height / frameHeight) * size_t(width) + size_t(x * width / frameWidth);
            pixels.push_back(hostinput::FramePixel(i));
        }
    std::string error;
    const std::string path = scratch / name;
    EXPECT_TRUE(hostinput::WritePixels(path, frameWidth, frameHeight, pixels, error)) << error;
    return path;
}

// Under Avid's wrapper a layer of another size comes at the frame's, as on a
// host whose tracks all share the sequence's size: the frame is the one the
// plain form renders from the layer scaled to the frame by nearest pixel,
// for DVE, which shows its layer at the layer's own size, as for Artist's
// Poster, which scales it to the frame itself and so renders as without the
// wrapper.
TEST(HostForms, UnderAvidsWrapperALayerComesAtTheFramesSize) {
    ScratchFolder scratch;
    const std::string in = Image(scratch, "in.png", 24, 18);
    const std::string layer = Image(scratch, "layer.png", 300, 200);
    const std::string scaled = ScaledImage(scratch, "scaled.png", 300, 200, 24, 18);
    const struct {
        const char* effect;
        const char* layer;
        std::vector<std::string> sets;
    } cases[] = {
        {"ZKT DVE", "Source", {}},
        {"ZKT Artist's Poster",
         "Mix Layer",
         {"--set", "Black=Mix Layer", "--set", "Red=Mix Layer", "--set", "White=Mix Layer"}},
    };
    for (const auto& c : cases)
        for (const char* bpc : {"8", "16"}) {
            SCOPED_TRACE(std::string(c.effect) + " at " + bpc + " bits");
            auto render = [&](const char* wrapper, const std::string& file,
                              const std::string& name) {
                std::vector<std::string> args = {
                    "render", c.effect,      "-i",      in,
                    "--bpc",  bpc,           "--layer", std::string(c.layer) + "=" + file,
                    "-o",     scratch / name};
                args.insert(args.end(), c.sets.begin(), c.sets.end());
                const HostRun run = Host(Wrapped(wrapper, args));
                EXPECT_EQ(0, run.code) << run.err;
                return hostinput::ReadBytes(scratch / name);
            };
            const std::string avid = render("avx", layer, "avx.png");
            const std::string plain = render(nullptr, layer, "plain.png");
            ASSERT_FALSE(avid.empty());
            EXPECT_TRUE(avid == render(nullptr, scaled, "scaled-plain.png"));
            EXPECT_EQ(std::string(c.effect) == "ZKT Artist's Poster", avid == plain);
        }
}

// Under Avid's wrapper the 8-bit engine's deep-colour warning comes as an
// alert: it is told as the frame's warning, on a line of its own, and is
// never given as a failure's reason, whether the frame renders (Composite
// with a layer of another size) or fails for a reason of its own (Emboss on
// a frame wider than the engine's images).
TEST(HostForms, UnderAvidsWrapperAWarningIsNoFailuresReason) {
    ScratchFolder scratch;
    const std::string in = Image(scratch, "in.png", 24, 18);
    const std::string wide = Image(scratch, "wide.png", 16384, 2);
    const std::string layer = Image(scratch, "layer.png", 300, 200);
    const std::string warning = "zkt-host: frame 0: warning: VKF Warning: Cannot process 16-bit "
                                "color.  Processing in 8-bit color.\n";
    const HostRun composite =
        Host({"--wrapper", "avx", "render", "ZKT Composite", "-i", in, "--bpc", "16", "--layer",
              "Mix Layer=" + layer, "-o", scratch / "c.png"});
    EXPECT_EQ(0, composite.code) << composite.err;
    EXPECT_EQ(warning, composite.err);
    EXPECT_TRUE(fs::exists(scratch / "c.png"));

    const HostRun emboss = Host({"--wrapper", "avx", "render", "ZKT Emboss", "-i", wide, "--bpc",
                                 "16", "-o", scratch / "e.png"});
    EXPECT_EQ(1, emboss.code) << emboss.err;
    EXPECT_EQ(warning + "zkt-host: frame 0: render failed with status -108: this frame is 16384 "
                        "pixels wide and needs an image as wide; the engine's images are at most "
                        "16383 pixels wide\n",
              emboss.err);
    EXPECT_FALSE(fs::exists(scratch / "e.png"));
}

// Every effect on a frame one pixel wider than the engine's images either
// renders or refuses naming the limit it met, never "an unspecified error".
// The effects are cut into slices that the test shards share.
class EveryEffectOnAWideFrame : public ::testing::TestWithParam<int> {};

constexpr int kSlices = 4;

TEST_P(EveryEffectOnAWideFrame, RendersOrNamesItsLimit) {
    ScratchFolder scratch;
    const std::string in = Image(scratch, "wide.png", 16384, 2);
    const HostRun list = Host({"list"});
    ASSERT_EQ(0, list.code) << list.err;
    std::istringstream lines(list.out);
    std::string line;
    int index = 0, tried = 0;
    while (std::getline(lines, line)) {
        if (index++ % kSlices != GetParam())
            continue;
        const std::string effect = line.substr(0, line.find('\t'));
        for (const char* bpc : {"8", "16"}) {
            SCOPED_TRACE(effect + " at " + bpc + " bits");
            const std::string out = scratch / "out.png";
            fs::remove(out);
            const HostRun run = Host({"render", effect, "-i", in, "-o", out, "--bpc", bpc});
            ++tried;
            // 3: an OpenGL effect's "Filter Disabled" card is a picture too.
            if (run.code == 0 || run.code == 3) {
                EXPECT_TRUE(fs::exists(out));
                continue;
            }
            EXPECT_EQ(1, run.code) << run.err;
            EXPECT_FALSE(fs::exists(out));
            EXPECT_EQ(std::string::npos, run.err.find("unspecified")) << run.err;
            // The refusal's words follow its status and carry the limit.
            const size_t words = run.err.find("failed with status -108: ");
            ASSERT_NE(std::string::npos, words) << run.err;
            EXPECT_NE(std::string::npos, run.err.find_first_of("0123456789", words + 25))
                << run.err;
        }
    }
    EXPECT_GT(tried, 0);
}

INSTANTIATE_TEST_SUITE_P(Slices, EveryEffectOnAWideFrame, ::testing::Range(0, kSlices));

// Only PNG is written and read: another output name is refused before
// anything renders, and another image format is named as such.
TEST(HostForms, OnlyPngGoesInAndOut) {
    ScratchFolder scratch;
    const std::string in = Image(scratch, "in.png", 2, 2);
    for (const char* name : {"out.exr", "out.tif", "out.jpg", "o####.TIFF", "out"}) {
        SCOPED_TRACE(name);
        const HostRun run =
            Host({"render", "ZKT Bright-Contr.aex", "-i", in, "-o", scratch / name});
        EXPECT_EQ(2, run.code) << run.err;
        EXPECT_EQ("", Contains(run.err, "only PNG is written"));
        EXPECT_TRUE(fs::exists(scratch / "in.png"));
        EXPECT_EQ(1, std::distance(fs::directory_iterator(scratch.path()), {}));
    }
    // Upper case is the same name.
    EXPECT_EQ(0, Host({"render", "ZKT Bright-Contr.aex", "-i", in, "-o", scratch / "o.PNG"}).code);
    const struct {
        const char* name;
        std::string bytes;
        const char* said;
    } inputs[] = {
        {"photo.jpg", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF", 10),
         "is a JPEG file; only PNG is read"},
        {"scan.tif", std::string("II*\0\x08\0\0\0", 8), "is a TIFF file; only PNG is read"},
        {"scan-mm.png", std::string("MM\0*\0\0\0\x08", 8), "is a TIFF file; only PNG is read"},
        // A PNG cut short is a broken PNG, not another format.
        {"cut.png", std::string("\x89PNG\r\n\x1a\n\0\0", 10), "cannot decode "},
    };
    for (const auto& c : inputs) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch.Write(c.name, c.bytes);
        const HostRun run =
            Host({"render", "ZKT Bright-Contr.aex", "-i", path, "-o", scratch / "x.png"});
        EXPECT_EQ(1, run.code) << run.err;
        EXPECT_EQ("", Contains(run.err, c.said));
        EXPECT_FALSE(fs::exists(scratch / "x.png"));
    }
}

// A frame past the host's side of 30000 pixels names its size and the
// limit it passed; one at the limit renders.
TEST(HostForms, AFramePastTheSideLimitNamesIt) {
    ScratchFolder scratch;
    const struct { uint32_t width, height; } sizes[] = {{65535, 1}, {30001, 1}, {1, 30001}};
    for (const auto& size : sizes) {
        const std::string name = std::to_string(size.width) + "x" + std::to_string(size.height);
        SCOPED_TRACE(name);
        const pngbytes::Bytes rows(size_t(size.height) * (1 + size_t(size.width)), 0);
        const pngbytes::Bytes png = pngbytes::Png(size.width, size.height, 8, 0, 0, rows);
        const std::string path = scratch.Write(name + ".png", std::string(png.begin(), png.end()));
        const HostRun run =
            Host({"render", "ZKT Bright-Contr.aex", "-i", path, "-o", scratch / "x.png"});
        EXPECT_EQ(1, run.code) << run.err;
        EXPECT_EQ("", Contains(run.err, "unsupported image size in " + path + ": " + name +
                                            " pixels, where each side must be 1 to 30000\n"));
        EXPECT_FALSE(fs::exists(scratch / "x.png"));
    }
    const pngbytes::Bytes edge = pngbytes::Png(30000, 1, 8, 0, 0, pngbytes::Bytes(1 + 30000, 0));
    const std::string path = scratch.Write("edge.png", std::string(edge.begin(), edge.end()));
    const HostRun run =
        Host({"render", "ZKT Bright-Contr.aex", "-i", path, "-o", scratch / "x.png"});
    EXPECT_EQ(0, run.code) << run.err;
}

// An output that would overwrite a file the run reads (the input file, a
// file of the input sequence, a layer's file, the --preset file, by any
// spelling of its path or a link) is refused before anything renders,
// saying which; the files stay as they were.
TEST(HostForms, AnOutputOntoAFileTheRunReadsIsRefused) {
    ScratchFolder scratch;
    const std::string plate = Image(scratch, "plate.png", 4, 3);
    const std::string bg = Image(scratch, "bg.png", 4, 3);
    // What the preset holds does not matter: nothing is loaded.
    const std::string look = scratch.Write("look.png", "a preset named as a frame");
    fs::create_symlink(look, scratch / "look-link.png");
    for (int f = 1; f <= 3; ++f) {
        Image(scratch, "s000" + std::to_string(f) + ".png", 4, 3);
        Image(scratch, "l000" + std::to_string(f) + ".png", 4, 3);
    }
    fs::create_directories(scratch / "sub");
    fs::create_symlink(plate, scratch / "link.png");
    fs::create_hard_link(scratch / "s0002.png", scratch / "h0002.png");
    const std::string wipe = "ZKT Linear Wipe";
    const struct {
        std::vector<std::string> args;
        std::string said;
    } cases[] = {
        {{"ZKT Bright-Contr.aex", "-i", plate, "-o", plate},
         "-o " + plate + " is the input file " + plate},
        {{"ZKT Bright-Contr.aex", "-i", plate, "-o", scratch / "sub/../plate.png"},
         "-o " + scratch / "sub/../plate.png" + " is the input file " + plate},
        {{"ZKT Bright-Contr.aex", "-i", plate, "-o", scratch / "link.png"},
         "-o " + scratch / "link.png" + " is the input file " + plate},
        {{"ZKT Bright-Contr.aex", "-i", scratch / "s####.png", "-o", scratch / "./s%04d.png",
          "--frames", "1-3"},
         "-o " + scratch / "./s0001.png" + " is the input sequence's file " +
             scratch / "s0001.png"},
        // A frame of the run over a file of the sequence, not the frame's own.
        {{"ZKT Bright-Contr.aex", "-i", scratch / "s####.png", "-o", scratch / "h####.png",
          "--frames", "1-3"},
         "-o " + scratch / "h0002.png" + " is the input sequence's file " + scratch / "s0002.png"},
        {{wipe, "-i", plate, "-o", scratch / "./bg.png", "--layer", "Background=" + bg},
         "-o " + scratch / "./bg.png" + " is layer Background's file " + bg},
        {{wipe, "-i", scratch / "s####.png", "-o", scratch / "sub/../l####.png", "--frames", "3",
          "--layer", "Background=" + scratch / "l####.png"},
         "-o " + scratch / "sub/../l0003.png" + " is layer Background's file " +
             scratch / "l0003.png"},
        {{"ZKT Bright-Contr.aex", "-i", plate, "--preset", look, "-o", look},
         "-o " + look + " is the --preset file " + look},
        {{"ZKT Bright-Contr.aex", "-i", plate, "--preset", look, "-o", scratch / "look-link.png"},
         "-o " + scratch / "look-link.png" + " is the --preset file " + look},
        {{"ZKT Bright-Contr.aex", "-i", plate, "--preset", scratch / "look-link.png", "-o",
          scratch / "sub/../look.png"},
         "-o " + scratch / "sub/../look.png" + " is the --preset file " +
             scratch / "look-link.png"},
    };
    std::vector<std::pair<std::string, std::string>> before;
    for (const auto& entry : fs::directory_iterator(scratch.path()))
        if (entry.is_regular_file())
            before.emplace_back(entry.path().string(), ScratchFolder::Read(entry.path().string()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        std::vector<std::string> args = {"render"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const HostRun run = Host(args);
        EXPECT_EQ(2, run.code) << run.err;
        EXPECT_EQ("zkt-host: " + c.said + "; nothing is written\n", run.err);
        for (const auto& [path, bytes] : before)
            EXPECT_EQ(bytes, ScratchFolder::Read(path)) << path;
    }
    // Another file of the same name elsewhere is no file the run reads.
    EXPECT_EQ(0,
              Host({"render", "ZKT Bright-Contr.aex", "-i", plate, "-o", scratch / "sub/plate.png"})
                  .code);
}

// An output that is a FIFO, a device or a socket, or a link to one, is
// refused in words before anything renders, as a folder is: the frame
// would have replaced it. A sequence names the frame that meets one.
TEST(HostForms, AnOutputThatIsNoRegularFileIsRefused) {
    ScratchFolder scratch;
    const std::string in = Image(scratch, "in.png", 4, 3);
    ASSERT_EQ(0, mkfifo((scratch / "fifo.png").c_str(), 0644));
    fs::create_symlink(scratch / "fifo.png", scratch / "fifo-link.png");
    fs::create_symlink("/dev/null", scratch / "null.png");
    ASSERT_EQ(0, mkfifo((scratch / "s0003.png").c_str(), 0644));
    const std::string socketPath = scratch / "sock.png";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    ASSERT_EQ(0, bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address));
    close(sock);
    const std::string give = ", not a regular file; give a PNG file or a #### / %04d pattern\n";
    const struct {
        std::vector<std::string> output;
        std::string said;
    } cases[] = {
        {{scratch / "fifo.png"}, "-o " + scratch / "fifo.png" + " is a FIFO" + give},
        {{scratch / "fifo-link.png"},
         "-o " + scratch / "fifo-link.png" + " is a link to a FIFO" + give},
        {{"/dev/null"}, "-o /dev/null is a device" + give},
        {{scratch / "null.png"}, "-o " + scratch / "null.png" + " is a link to a device" + give},
        {{socketPath}, "-o " + socketPath + " is a socket" + give},
        {{scratch / "s####.png", "--frames", "1-4"},
         "frame 3: -o " + scratch / "s####.png" + " names " + scratch / "s0003.png" +
             ", which is a FIFO, not a regular file; nothing is written\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        std::vector<std::string> args = {"render", "ZKT Bright-Contr.aex", "-i", in, "-o"};
        args.insert(args.end(), c.output.begin(), c.output.end());
        const HostRun run = Host(args);
        EXPECT_EQ(2, run.code) << run.err;
        EXPECT_EQ("zkt-host: " + c.said, run.err);
        EXPECT_FALSE(fs::exists(scratch / "s0001.png"));
    }
    EXPECT_TRUE(fs::is_fifo(scratch / "fifo.png"));
    EXPECT_TRUE(fs::is_fifo(scratch / "s0003.png"));
    EXPECT_TRUE(fs::is_socket(socketPath));
    EXPECT_TRUE(fs::is_symlink(scratch / "null.png"));
}

// -o onto a file the user keeps as set: a read-only file and one of two
// names (hard links) are refused in the preset writer's words, kept as
// they were, each frame of a sequence looked at before any is written; a
// symbolic link is written through, the file it leads to taking the frame
// and the link kept.
TEST(HostForms, AnOutputIsWrittenAsTheUserKeepsIt) {
    ScratchFolder scratch;
    const std::string in = Image(scratch, "in.png", 4, 3);
    const std::string mine = "the user's picture";
    const std::string readOnly = scratch.Write("ro.png", mine);
    const std::string linked = scratch.Write("h1.png", mine);
    fs::create_hard_link(linked, scratch / "h2.png");
    const std::string frame2 = scratch.Write("s0002.png", mine);
    for (const std::string& file : {readOnly, frame2})
        fs::permissions(file,
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_directories(scratch / "review");
    const std::string shot = scratch.Write("review/shot.png", mine);
    const std::string latest = scratch / "latest.png";
    fs::create_symlink("review/shot.png", latest);
    const std::string kept = "it is read-only: its mode is 0444";
    const std::string parted = "it has 2 names (hard links), which a new file in its place would "
                               "part; keep it under one name (a symbolic link may give it another)";
    const struct {
        std::vector<std::string> output;
        int code;
        std::string said;
    } cases[] = {
        {{readOnly}, 2, "zkt-host: -o " + readOnly + " cannot be written: " + kept},
        {{linked}, 2, "zkt-host: -o " + linked + " cannot be written: " + parted},
        {{scratch / "s####.png", "--frames", "1-3"},
         2,
         "zkt-host: frame 2: -o " + scratch / "s####.png" + " names " + frame2 +
             ", which cannot be written: " + kept},
        {{latest}, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output[0]);
        std::vector<std::string> args = {"render", "ZKT Bright-Contr.aex", "-i", in, "-o"};
        args.insert(args.end(), c.output.begin(), c.output.end());
        const HostRun run = Host(args);
        EXPECT_EQ(c.code, run.code) << run.err;
        EXPECT_EQ(c.said.empty() ? "" : c.said + "; nothing is written\n", run.err);
    }
    for (const std::string& file : {readOnly, linked, frame2})
        EXPECT_EQ(mine, ScratchFolder::Read(file)) << file;
    EXPECT_EQ(fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
              fs::status(readOnly).permissions());
    EXPECT_EQ(2u, fs::hard_link_count(linked));
    EXPECT_FALSE(fs::exists(scratch / "s0001.png"));
    // The frame the link's file holds is the one a plain name takes.
    ASSERT_EQ(0,
              Host({"render", "ZKT Bright-Contr.aex", "-i", in, "-o", scratch / "plain.png"}).code);
    EXPECT_TRUE(fs::is_symlink(latest));
    EXPECT_EQ("review/shot.png", fs::read_symlink(latest).string());
    EXPECT_EQ(ScratchFolder::Read(scratch / "plain.png"), ScratchFolder::Read(shot));
    for (const std::string& folder : {scratch.path(), shot.substr(0, shot.rfind('/'))})
        for (const auto& entry : fs::directory_iterator(folder))
            EXPECT_NE('.', entry.path().filename().string()[0]) << entry.path();
}

// A plug-in folder that is no folder (a file, a FIFO, a dangling link) is
// said to be none by every command, never searched for the effect.
TEST(HostForms, APluginFolderThatIsNoFolderIsSaidToBeNone) {
    ScratchFolder scratch;
    const std::string in = Image(scratch, "in.png", 2, 2);
    const std::string file = scratch.Write("plugins-file", "");
    ASSERT_EQ(0, mkfifo((scratch / "plugins-fifo").c_str(), 0644));
    fs::create_symlink(scratch / "gone", scratch / "plugins-link");
    const struct {
        std::vector<std::string> command;
        int code;
    } commands[] = {
        {{"render", "ZKT Glow", "-i", in, "-o", scratch / "o.png"}, 2},
        {{"params", "ZKT Glow"}, 2},
        {{"event", "ZKT Glow", "--draw", "1"}, 2},
        {{"about", "ZKT Glow"}, 2},
        {{"list"}, 1},
    };
    for (const std::string& folder : {file, scratch / "plugins-fifo", scratch / "plugins-link"})
        for (const auto& c : commands) {
            SCOPED_TRACE(folder + " " + c.command[0]);
            const HostRun run = HostIn(folder, c.command);
            EXPECT_EQ(c.code, run.code) << run.err;
            EXPECT_EQ("zkt-host: no plug-in folder " + folder + "\n", run.err);
        }
    EXPECT_FALSE(fs::exists(scratch / "o.png"));
}

// A name that is not there is answered with the names nearest it; list's
// file names name their effect wherever an effect is named.
TEST(HostForms, MistypedNamesAreAnsweredWithTheNearestAndFileNamesAreTaken) {
    ScratchFolder scratch;
    const std::string in = Image(scratch, "in.png", 2, 2);
    const struct {
        std::vector<std::string> args;
        const char* said;
    } refused[] = {
        {{"render", "ZKT Bright-Contr.aex", "-i", in, "-o", scratch / "o.png", "--set",
          "Brightnes=10"},
         "the effect has no parameter Brightnes; did you mean Brightness?"},
        {{"params", "ZKT Brightness-Contrst"}, "; did you mean ZKT Brightness-Contrast?"},
        {{"render", "Glwo", "-i", in, "-o", scratch / "o.png"}, "; did you mean ZKT Glow?"},
        {{"about", "ZKT Bright-Contr.aexx"}, "; did you mean ZKT Bright-Contr.aex?"},
        {{"event", "ZKT Brightness-Contrst", "--draw", "1"},
         "; did you mean ZKT Brightness-Contrast?"},
        {{"render", "ZKT Bright-Contr.aex", "-i", in, "-o", scratch / "o.png", "--frmes", "0"},
         "unknown render argument --frmes; did you mean --frames?"},
        {{"render", "ZKT Bright-Contr.aex", "-i", in, "-o", scratch / "o.png", "--layers",
          "Mix=" + in},
         "unknown render argument --layers; did you mean --layer?"},
        {{"--wraper", "avx", "list"}, "unknown option --wraper; did you mean --wrapper?"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.said);
        const HostRun run = Host(c.args);
        EXPECT_EQ(2, run.code) << run.err;
        EXPECT_EQ("", Contains(run.err, c.said));
    }
    // Nothing near: no guess.
    const HostRun far = Host({"params", "Quantum Flux Capacitor"});
    EXPECT_EQ(2, far.code);
    EXPECT_EQ(std::string::npos, far.err.find("did you mean")) << far.err;
    // The file name as list prints it, in any case.
    for (const char* name : {"ZKT Bright-Contr.aex", "zkt bright-contr.AEX"}) {
        SCOPED_TRACE(name);
        const HostRun params = Host({"params", name});
        EXPECT_EQ(0, params.code) << params.err;
        EXPECT_EQ("", Contains(params.out, "Brightness"));
        EXPECT_EQ(0, Host({"render", name, "-i", in, "-o", scratch / "b.png"}).code);
    }
}

} // namespace
