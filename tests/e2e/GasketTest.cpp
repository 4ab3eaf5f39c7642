// The 16-bit plug-in hands its 8-bit frames to its 8-bit twin, and renders
// them itself, warning once, when the twin is missing or unusable. The
// gasket probe paints every pixel with the channel depth of the build that
// rendered it (red) and that module's frame count since it was loaded
// (green).
#include "AlertCapture.h"
#include "EffectInstance.h"
#include "HostCommandLine.h"
#include "LibraryFolder.h"
#include "PluginModule.h"
#include "PngImage.h"
#include "RegistryHome.h"
#include "SettledFiles.h"
#include "TextCount.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using zkthost::EffectInstance;
using zkthost::HostUtilities;
using zkthost::PluginModule;
using zkthost::PngFrame;
using zkthost::RunHostCommandLine;

const std::string kBuildFolder = ZKT_TEST_PLUGIN_DIR;
const std::string kEffect = "ZKT Gasket Probe";
const std::string kTwinFolder = "/Lib/ZKT3BitDepthSupport/";
const std::string kAex = kBuildFolder + "/" + kEffect + ".aex";
const std::string kAb8 = kBuildFolder + kTwinFolder + kEffect + ".ab8";
const std::string kTail = "\"\n\n(The plug-in will operate without the optimized code)";
const std::string kMissing = "8-bit optimization library is missing: ";
const std::string kIncompatible = "8-bit optimization library is missing or incompatible: ";

// A short scratch folder: the warning names paths below it, and the host's
// return message holds 255 characters.
class ScratchFolder {
public:
    ScratchFolder() {
        char name[] = "/tmp/zktg-XXXXXX";
        if (mkdtemp(name))
            fPath = name;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!fPath.empty())
            fs::remove_all(fPath, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string operator/(const std::string& relative) const { return fPath + "/" + relative; }
    std::string MakeFolder(const std::string& relative) const {
        fs::create_directories(*this / relative);
        return *this / relative;
    }

private:
    std::string fPath;
};

struct Probe {
    int red;
    int green;
    int blue;
};

bool IsLoaded(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

void SetOption7(const std::string& home, int value) {
    std::ofstream(home + "/VornakFX ZKT.ini", std::ios::trunc) << "7 " << value << "\n";
}

// A plug-in folder of the test's own: the probe's host-facing build copied
// (it links the build's engines wherever it lies), and the given file (if
// any) in the place of its twin, settled: a twin missing from a folder just
// written is an update's, which renders no 8-bit frame.
std::string LayOutPluginFolder(const ScratchFolder& scratch, const std::string& twin,
                               const std::string& name = "plugins") {
    const std::string folder = scratch.MakeFolder(name);
    fs::copy_file(kAex, folder + "/" + kEffect + ".aex");
    if (!twin.empty()) {
        fs::create_directories(folder + kTwinFolder);
        fs::copy_file(twin, folder + kTwinFolder + kEffect + ".ab8");
    }
    SettleFiles(folder);
    return folder;
}

// Renders frames 0..count-1 at 8 bits through the command line; answers
// the first pixel of each frame and what the host said.
std::vector<Probe> RenderFrames(const ScratchFolder& scratch, const std::string& folder, int count,
                                std::string& said, int bpc = 8) {
    std::vector<PF_Pixel> pixels(4, PF_Pixel{255, 1, 2, 3});
    PF_LayerDef in = {};
    in.width = 2;
    in.height = 2;
    in.rowbytes = 8;
    in.data = pixels.data();
    std::string error;
    const std::string input = scratch / "in.png";
    EXPECT_TRUE(PngFrame::Write(input, in, error)) << error;
    std::ostringstream out, err;
    const int code = RunHostCommandLine(
        {"--plugins", folder, "render", kEffect, "-i", input, "-o", scratch / "out####.png",
         "--frames", "0-" + std::to_string(count - 1), "--bpc", std::to_string(bpc)},
        out, err);
    said = err.str();
    EXPECT_EQ(0, code) << said;
    std::vector<Probe> probes;
    for (int frame = 0; frame < count; ++frame) {
        char name[32];
        std::snprintf(name, sizeof name, "out%04d.png", frame);
        PngFrame result;
        if (!result.Read(scratch / name, error)) {
            ADD_FAILURE() << error;
            break;
        }
        const auto* p = static_cast<const PF_Pixel*>(result.World(false)->data);
        probes.push_back({p->red, p->green, p->blue});
    }
    return probes;
}

TEST(Gasket, EightBitFramesAreRenderedByTheTwinDeepFramesByTheHostFacingBuild) {
    RegistryHome home; // no library folder set: the twin lies beside the plug-in
    ScratchFolder scratch;
    AlertCapture alerts;
    std::string said;
    const std::vector<Probe> eight = RenderFrames(scratch, kBuildFolder, 3, said, 8);
    ASSERT_EQ(3u, eight.size());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(8, eight[i].red) << "frame " << i;
        EXPECT_EQ(i + 1, eight[i].green) << "frame " << i;
        // The twin knows the live block the host-facing build made.
        EXPECT_EQ(1, eight[i].blue) << "frame " << i;
    }
    EXPECT_EQ(0u, Count(said, "optimization library")) << said;
    const std::vector<Probe> deep = RenderFrames(scratch, kBuildFolder, 1, said, 16);
    ASSERT_EQ(1u, deep.size());
    EXPECT_EQ(16, deep[0].red);
    EXPECT_EQ(1, deep[0].blue);
    EXPECT_EQ(0u, Count(said, "optimization library")) << said;
    EXPECT_TRUE(alerts.alerts().empty());
}

TEST(Gasket, EachRunFindsTheTwinBesideThePluginItLoads) {
    RegistryHome home;
    ScratchFolder scratch;
    std::string said;
    // A first run with twins, then a plug-in folder without: the second
    // never borrows the first folder's twin.
    ASSERT_EQ(8, RenderFrames(scratch, kBuildFolder, 1, said).at(0).red);
    const std::string alone = LayOutPluginFolder(scratch, "");
    const std::vector<Probe> frames = RenderFrames(scratch, alone, 1, said);
    ASSERT_EQ(1u, frames.size());
    EXPECT_EQ(16, frames[0].red);
    EXPECT_EQ(1u, Count(said, fs::absolute(alone).string() + kTwinFolder)) << said;
    // A library folder the user has set is where the twins are looked for.
    zkthost::SeedLibraryFolder(kBuildFolder);
    EXPECT_EQ(8, RenderFrames(scratch, alone, 1, said).at(0).red);
    EXPECT_EQ(0u, Count(said, "optimization library")) << said;
}

// A relative library folder, as a settings store carried over holds it,
// would name a folder below the working folder: it is told, the twins are
// looked for beside the plug-in, and nothing is made in the working folder.
TEST(Gasket, ARelativeLibraryFolderIsToldAndTakenAsUnset) {
    RegistryHome home;
    ScratchFolder scratch;
    fs::create_directories(home.path() + "/registry");
    std::ofstream(home.path() + "/registry/HKEY_CLASSES_ROOT.reg")
        << "# ZKT settings store\n[Vornak.ZKT\\DefaultLibraryPath]\n@=sz:\"C:\\\\Lib\"\n";
    std::string said;
    EXPECT_EQ(8, RenderFrames(scratch, kBuildFolder, 1, said).at(0).red);
    EXPECT_EQ(1u, Count(said, "the registry's \"DefaultLibraryPath\" value \"C:\\Lib\" is a "
                              "relative path, naming a folder below whatever folder a command is "
                              "run in; it is taken as unset\n"))
        << said;
    EXPECT_FALSE(fs::exists("C:\\Lib"));
}

TEST(Gasket, TheTwinsCarryOneNameAndOnlyTheHostFacingBuildClaimsDeepColour) {
    const auto aex = zkthost::ReadPluginPipl(kAex);
    const auto ab8 = zkthost::ReadPluginPipl(kAb8);
    ASSERT_TRUE(aex && ab8);
    EXPECT_EQ(kEffect, aex->name);
    EXPECT_EQ(aex->name, ab8->name);
    EXPECT_EQ(aex->matchName, ab8->matchName);
    EXPECT_EQ(aex->category, ab8->category);
    EXPECT_EQ(0x06008011u, aex->globalFlags);
    EXPECT_EQ(0x04008011u, ab8->globalFlags);
}

// One instance driven command by command, as a host would.
class GasketInstance {
public:
    explicit GasketInstance(const std::string& aex) : fModule(aex) {
        fIn = {};
        HostUtilities().new_world(nullptr, 2, 2, 0, &fIn);
    }
    ~GasketInstance() { HostUtilities().dispose_world(nullptr, &fIn); }

    bool Start() {
        if (!fModule.Loaded())
            return false;
        fInstance.reset(new EffectInstance(fModule.Entry()));
        fInstance->Options().width = 2;
        fInstance->Options().height = 2;
        fInstance->SetLayerSource(
            0, [this](int32_t, bool deep) -> const PF_LayerDef* { return deep ? nullptr : &fIn; });
        return Send(PF_Cmd_GLOBAL_SETUP) == 0 && Send(PF_Cmd_PARAMS_SETUP) == 0 &&
               Send(PF_Cmd_SEQUENCE_SETUP) == 0;
    }
    void Stop() {
        Send(PF_Cmd_SEQUENCE_SETDOWN);
        Send(PF_Cmd_GLOBAL_SETDOWN);
    }
    PF_Err Send(int32_t command) { return fInstance->Send(command); }

    // One 8-bit frame; message is the host's return message when flagged.
    Probe Render(std::string& message, PF_Err expected = 0) {
        PF_LayerDef world = {};
        HostUtilities().new_world(nullptr, 2, 2, 0, &world);
        EXPECT_EQ(expected, fInstance->Send(PF_Cmd_RENDER, nullptr, &world));
        const auto* p = static_cast<const PF_Pixel*>(world.data);
        const Probe probe{p->red, p->green, 0};
        HostUtilities().dispose_world(nullptr, &world);
        message.clear();
        if (fInstance->LastOutData().out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE)
            message = fInstance->ReturnMessage();
        return probe;
    }

private:
    PluginModule fModule;
    std::unique_ptr<EffectInstance> fInstance;
    PF_LayerDef fIn;
};

TEST(Gasket, GlobalSetdownUnloadsTheTwinAndTheNextFrameLoadsItAgain) {
    RegistryHome home;
    zkthost::SeedLibraryFolder(kBuildFolder);
    GasketInstance probe(kAex);
    ASSERT_TRUE(probe.Start());
    EXPECT_FALSE(IsLoaded(kAb8)); // nothing before the first 8-bit frame
    std::string message;
    for (int frame = 1; frame <= 2; ++frame) {
        const Probe p = probe.Render(message);
        EXPECT_EQ(8, p.red);
        EXPECT_EQ(frame, p.green); // one load for both frames
        EXPECT_EQ("", message);
    }
    EXPECT_TRUE(IsLoaded(kAb8));
    probe.Stop();
    EXPECT_FALSE(IsLoaded(kAb8));
    // A second GLOBAL_SETDOWN with nothing loaded changes nothing.
    EXPECT_EQ(0, probe.Send(PF_Cmd_GLOBAL_SETDOWN));
    ASSERT_TRUE(probe.Start());
    const Probe again = probe.Render(message);
    EXPECT_EQ(8, again.red);
    EXPECT_EQ(1, again.green); // a fresh load: the twin's statics start again
    EXPECT_EQ("", message);
    probe.Stop();
    EXPECT_FALSE(IsLoaded(kAb8));
}

struct UnusableTwin {
    const char* name;
    std::string file; // what lies where the twin belongs; empty for nothing
    std::string prefix;
    std::string why; // the reason told after the warning, after the twin's name, if any
};

void PrintTo(const UnusableTwin& twin, std::ostream* out) {
    *out << twin.name;
}

class GasketFallback : public ::testing::TestWithParam<UnusableTwin> {};

TEST_P(GasketFallback, TheHostFacingBuildRendersAndWarnsOnce) {
    const UnusableTwin& c = GetParam();
    RegistryHome home;
    ScratchFolder scratch;
    AlertCapture alerts;
    const std::string folder = LayOutPluginFolder(scratch, c.file);
    std::string said;
    const std::vector<Probe> frames = RenderFrames(scratch, folder, 3, said);
    ASSERT_EQ(3u, frames.size());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(16, frames[i].red) << "frame " << i;
        EXPECT_EQ(i + 1, frames[i].green) << "frame " << i;
    }
    // The file looked for, also when none lies there.
    const std::string shown = fs::absolute(folder).string() + kTwinFolder + kEffect + ".ab8";
    // zkt-host tells the box's lines on one, so that a grep keeps the file,
    // the message whole; the reason follows on a line of its own.
    const std::string warning =
        "zkt-host: frame 0: warning: " + c.prefix + "\"" + shown + "\" " + kTail.substr(3) + "\n";
    const std::string why =
        c.why.empty() ? "" : "zkt-host: frame 0: warning: " + kEffect + ".ab8 " + c.why + "\n";
    EXPECT_EQ(1u, Count(said, warning + why)) << said;
    EXPECT_EQ(1u, Count(said, "optimization library")) << said;
    EXPECT_EQ(c.why.empty() ? 1u : 2u, Count(said, "warning: ")) << said;
    // The warning tells it all: no box of the load's own.
    EXPECT_TRUE(alerts.alerts().empty());
    EXPECT_FALSE(IsLoaded(folder + kTwinFolder + kEffect + ".ab8"));
}

INSTANTIATE_TEST_SUITE_P(
    Twins, GasketFallback,
    ::testing::Values(UnusableTwin{"Missing", "", kIncompatible, ""},
                      UnusableTwin{"AnotherEffect",
                                   kBuildFolder + kTwinFolder + "ZKT Render Probe.ab8",
                                   kIncompatible, ""},
                      UnusableTwin{"OlderHandshake", ZKT_GASKET_STALE_TWIN, kMissing, ""},
                      UnusableTwin{"NoEntryPoint", ZKT_GASKET_NOMAIN_TWIN, kMissing, ""},
                      UnusableTwin{"CannotLoad", ZKT_GASKET_UNLOADABLE_TWIN, kMissing,
                                   "needs libgasket_missing_dependency.so, which is missing"}),
    [](const ::testing::TestParamInfo<UnusableTwin>& info) { return info.param.name; });

TEST(Gasket, AnExceptionOutOfTheTwinIsCaughtAndGives515) {
    RegistryHome home;
    ScratchFolder scratch;
    AlertCapture alerts;
    const std::string folder = LayOutPluginFolder(scratch, ZKT_GASKET_THROWING_TWIN);
    zkthost::SeedLibraryFolder(folder);
    GasketInstance probe(folder + "/" + kEffect + ".aex");
    ASSERT_TRUE(probe.Start());
    std::string message;
    for (int frame = 0; frame < 2; ++frame) {
        const Probe p = probe.Render(message, 515);
        EXPECT_EQ(0, p.red); // the twin took the frame and drew nothing
        EXPECT_EQ("", message);
    }
    ASSERT_EQ(2u, alerts.alerts().size());
    for (const CapturedAlert& alert : alerts.alerts())
        EXPECT_EQ("Error Calling Gasket Plugin", alert.text);
    probe.Stop();
}

TEST(Gasket, OptionSevenSilencesTheWarningAndEveryFrameRetries) {
    RegistryHome home;
    ScratchFolder scratch;
    const std::string folder = LayOutPluginFolder(scratch, "");
    const std::string twin = folder + kTwinFolder + kEffect + ".ab8";
    zkthost::SeedLibraryFolder(folder);
    GasketInstance probe(folder + "/" + kEffect + ".aex");
    ASSERT_TRUE(probe.Start());
    std::string message;

    SetOption7(home.path(), 1);
    EXPECT_EQ(16, probe.Render(message).red);
    EXPECT_EQ("", message);
    // Still searching: a twin put in place is taken at the next frame.
    fs::create_directories(folder + kTwinFolder);
    fs::copy_file(kAb8, twin);
    EXPECT_EQ(8, probe.Render(message).red);
    EXPECT_EQ("", message);
    probe.Stop();
    EXPECT_FALSE(IsLoaded(twin));

    // With the option cleared the next failure warns, once.
    fs::remove(twin);
    SettleFiles(folder);
    SetOption7(home.path(), 0);
    ASSERT_TRUE(probe.Start());
    EXPECT_EQ(16, probe.Render(message).red);
    EXPECT_EQ(kIncompatible + "\n\n\"" + twin + kTail, message);
    EXPECT_EQ(16, probe.Render(message).red);
    EXPECT_EQ("", message);
    // The gasket stays off, also across GLOBAL_SETDOWN, though the twin is back.
    fs::copy_file(kAb8, twin);
    EXPECT_EQ(16, probe.Render(message).red);
    probe.Stop();
    ASSERT_TRUE(probe.Start());
    EXPECT_EQ(16, probe.Render(message).red);
    EXPECT_EQ("", message);
    probe.Stop();
}

} // namespace
