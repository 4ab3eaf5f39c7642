// The standalone render road's failures through the probe's real files: a
// user abort in the render core is the render's answer, on every chooser
// placement (each with its own temporaries: the enlarged source, the
// selection map, the pre-effect working destination), at both depths.
#include "EffectRender.h"
#include "HostCommandLine.h"
#include "PngImage.h"
#include "ProbePaths.h"
#include "RegistryHome.h"
#include "SettledFiles.h"
#include "TextCount.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <sstream>

namespace {

constexpr PF_Err kUserAbort = 517;

TEST(StandaloneRenderRoad, AUserAbortInTheCoreAnswers517AndReleasesEverything) {
    effectrender::Frame frame;
    frame.width = 6;
    frame.height = 24; // enough rows for the core's progress to reach the host
    frame.abortAfter = 0;
    const std::vector<std::string> chooser = {"Pixel Chooser=On", "Channel=Luma",
                                              "Matte Type=Threshold", "Threshold=128"};
    for (const char* apply : {"", "Post-Effect", "Pre-Effect", "Both"}) {
        std::vector<std::string> settings;
        if (*apply) {
            settings = chooser;
            settings.push_back(std::string("Apply Pixel Chooser=") + apply);
        }
        for (const char* file : {"ZKT Standalone Probe.aex", "ZKT Standalone Shared Probe.aex"})
            for (bool deep : {false, true}) {
                SCOPED_TRACE(std::string(file) + " " + apply + (deep ? " 16" : " 8"));
                const effectrender::Outcome o =
                    effectrender::Render(PluginFolder() + "/" + file, settings, deep, frame);
                EXPECT_EQ(kUserAbort, o.status) << o.message;
            }
    }
}

// The image layer holds no world wider than 16383 pixels: the probe's
// enlarged source for its grown output (16386 wide) cannot be had, and the
// render answers the host's out-of-memory code 4 instead of reading past
// a narrower source.
TEST(StandaloneRenderRoad, AnEnlargedSourceThatCannotBeHadAnswers4AfterTheMemoryAlert) {
    RegistryHome home;
    char name[] = "/tmp/zkte-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(name));
    const std::string scratch = name;
    std::vector<PF_Pixel> pixels(16382, PF_Pixel{255, 10, 20, 30});
    PF_LayerDef in = {};
    in.width = 16382;
    in.height = 1;
    in.rowbytes = in.width * 4;
    in.data = pixels.data();
    std::string error;
    ASSERT_TRUE(zkthost::PngFrame::Write(scratch + "/wide.png", in, error)) << error;
    for (const char* effect : {"ZKT Standalone Probe", "ZKT Standalone Shared Probe"})
        for (const char* bpc : {"8", "16"}) {
            SCOPED_TRACE(std::string(effect) + " " + bpc);
            std::ostringstream out, err;
            EXPECT_NE(0, zkthost::RunHostCommandLine({"--plugins", PluginFolder(), "render", effect,
                                                      "-i", scratch + "/wide.png", "-o",
                                                      scratch + "/out.png", "--bpc", bpc},
                                                     out, err));
            EXPECT_NE(std::string::npos, err.str().find("render failed with status 4"))
                << err.str();
            EXPECT_FALSE(std::filesystem::exists(scratch + "/out.png"));
        }
    std::filesystem::remove_all(scratch);
}

namespace fs = std::filesystem;

const std::string kTwinFolder = "/Lib/ZKT3BitDepthSupport/";
const std::string kIncompatible = "8-bit optimization library is missing or incompatible: ";

// The statically linked probe's gasket is the shared frame's: without a
// usable twin it warns once, naming where it looked, and renders the 8-bit
// frames itself.
TEST(StandaloneGasket, WithoutAUsableTwinTheStaticBuildWarnsOnceAndRendersItself) {
    RegistryHome home;
    char name[] = "/tmp/zkts-XXXXXX"; // short: the warning names paths below it
    ASSERT_NE(nullptr, mkdtemp(name));
    const std::string scratch = name;
    PF_Pixel pixels[4] = {{255, 1, 2, 3}, {255, 1, 2, 3}, {255, 1, 2, 3}, {255, 1, 2, 3}};
    PF_LayerDef in = {};
    in.width = 2;
    in.height = 2;
    in.rowbytes = 8;
    in.data = pixels;
    std::string error;
    ASSERT_TRUE(zkthost::PngFrame::Write(scratch + "/in.png", in, error)) << error;
    const std::string folder = scratch + "/p";
    const std::string twin = folder + kTwinFolder + "ZKT Standalone Probe.ab8";
    const struct {
        const char* what;
        std::string twinFrom; // empty: none
        std::string named;    // the path the warning names
    } cases[] = {
        {"no twin", "", twin},
        {"another effect's twin under this name",
         PluginFolder() + kTwinFolder + "ZKT Standalone Shared Probe.ab8", twin},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        fs::create_directories(folder + kTwinFolder);
        fs::copy_file(PluginFolder() + "/ZKT Standalone Probe.aex",
                      folder + "/ZKT Standalone Probe.aex");
        if (!c.twinFrom.empty())
            fs::copy_file(c.twinFrom, twin);
        // A twin missing from a folder just written is an update's.
        SettleFiles(folder);
        std::ostringstream out, err;
        ASSERT_EQ(
            0, zkthost::RunHostCommandLine({"--plugins", folder, "render", "ZKT Standalone Probe",
                                            "-i", scratch + "/in.png", "-o", scratch + "/o####.png",
                                            "--frames", "0-2", "--bpc", "8"},
                                           out, err))
            << err.str();
        // zkt-host tells the box's lines on one.
        EXPECT_EQ(1u, Count(err.str(), kIncompatible + "\"" + c.named)) << err.str();
        for (const char* frame : {"o0000.png", "o0002.png"}) {
            zkthost::PngFrame result;
            ASSERT_TRUE(result.Read(scratch + "/" + frame, error)) << error;
            const PF_LayerDef* world = result.World(false);
            const PF_Pixel p = static_cast<const PF_Pixel*>(world->data)[world->width + 2];
            EXPECT_NEAR(254, p.red, 1) << frame;
            EXPECT_NEAR(253, p.green, 1) << frame;
        }
    }
    fs::remove_all(scratch);
}

} // namespace
