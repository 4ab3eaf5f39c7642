// The statically linked probe's gasket states, driven command by command as
// a host drives one instance. With "Mode" at "Show Depth" every pixel's red
// is the depth of the build that drew the frame: 8 when the twin took an
// 8-bit frame, 16 when the host-facing build drew it itself.
#include "AlertCapture.h"
#include "EffectInstance.h"
#include "LibraryFolder.h"
#include "ParamSettings.h"
#include "PluginModule.h"
#include "ProbePaths.h"
#include "RegistryHome.h"
#include "SettledFiles.h"

#include "zktport/Modules.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using zkthost::EffectInstance;
using zkthost::HostUtilities;

const std::string kEffect = "ZKT Standalone Probe";
const std::string kTwinFolder = "/Lib/ZKT3BitDepthSupport/";
const std::string kTail = "\"\n\n(The plug-in will operate without the optimized code)";
const std::string kMissing = "8-bit optimization library is missing: ";
const std::string kIncompatible = "8-bit optimization library is missing or incompatible: ";
constexpr PF_Err kNoInputRecord = 516;

std::string BuiltAex() {
    return PluginFolder() + "/" + kEffect + ".aex";
}
std::string BuiltTwin() {
    return PluginFolder() + kTwinFolder + kEffect + ".ab8";
}

bool IsLoaded(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

// A plug-in folder of the test's own: the probe's host-facing build and,
// when given, a file in its twin's place.
class PluginFolderCopy {
public:
    explicit PluginFolderCopy(const std::string& twin) {
        char name[] = "/tmp/zktsg-XXXXXX"; // short: the warning names paths below it
        if (!mkdtemp(name))
            return;
        fPath = name;
        fs::create_directories(fPath + kTwinFolder);
        fs::copy_file(BuiltAex(), Aex());
        if (!twin.empty())
            fs::copy_file(twin, Twin());
        // A twin missing from a folder just written is an update's.
        SettleFiles(fPath);
    }
    ~PluginFolderCopy() {
        std::error_code ignored;
        if (!fPath.empty())
            fs::remove_all(fPath, ignored);
    }
    PluginFolderCopy(const PluginFolderCopy&) = delete;
    PluginFolderCopy& operator=(const PluginFolderCopy&) = delete;
    const std::string& Path() const { return fPath; }
    std::string Aex() const { return fPath + "/" + kEffect + ".aex"; }
    std::string Twin() const { return fPath + kTwinFolder + kEffect + ".ab8"; }

private:
    std::string fPath;
};

// One instance, started and stopped as a host does, its frames drawn with
// "Show Depth".
class ProbeInstance {
public:
    explicit ProbeInstance(const std::string& path) : fModule(path) {
        HostUtilities().new_world(nullptr, 2, 2, 0, &fIn);
        HostUtilities().new_world(nullptr, 2, 2, PF_NewWorldFlag_DEEP_PIXELS, &fDeepIn);
    }
    ~ProbeInstance() {
        HostUtilities().dispose_world(nullptr, &fIn);
        HostUtilities().dispose_world(nullptr, &fDeepIn);
    }

    bool Start() {
        if (!fModule.Loaded())
            return false;
        fInstance = std::make_unique<EffectInstance>(fModule.Entry());
        fInstance->Options().width = 2;
        fInstance->Options().height = 2;
        fInstance->SetLayerSource(
            0, [this](int32_t, bool deep) -> const PF_LayerDef* { return deep ? &fDeepIn : &fIn; });
        std::ostringstream err;
        int32_t changed = -1;
        return Send(PF_Cmd_GLOBAL_SETUP) == 0 && Send(PF_Cmd_PARAMS_SETUP) == 0 &&
               Send(PF_Cmd_SEQUENCE_SETUP) == 0 &&
               zkthost::ApplyParamSetting(*fInstance, "Mode=Show Depth", err, changed);
    }
    void Stop() {
        Send(PF_Cmd_SEQUENCE_SETDOWN);
        Send(PF_Cmd_GLOBAL_SETDOWN);
    }
    PF_Err Send(int32_t command) { return fInstance->Send(command); }
    EffectInstance& Instance() { return *fInstance; }

    // One frame's depth (the red of its first pixel); message is the host's
    // return message when the plug-in flagged one.
    int Render(std::string& message, bool deep = false) {
        fInstance->Options().deep = deep;
        EXPECT_EQ(0, Send(PF_Cmd_FRAME_SETUP));
        const PF_OutData& out = fInstance->LastOutData();
        PF_LayerDef world = {};
        HostUtilities().new_world(nullptr, out.width, out.height,
                                  deep ? PF_NewWorldFlag_DEEP_PIXELS : 0, &world);
        EXPECT_EQ(0, fInstance->Send(PF_Cmd_RENDER, nullptr, &world));
        int red = deep ? static_cast<const PF_Pixel16*>(world.data)->red >> 7
                       : static_cast<const PF_Pixel*>(world.data)->red;
        HostUtilities().dispose_world(nullptr, &world);
        message.clear();
        if (fInstance->LastOutData().out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE)
            message = fInstance->ReturnMessage();
        Send(PF_Cmd_FRAME_SETDOWN);
        return red;
    }

private:
    zkthost::PluginModule fModule;
    std::unique_ptr<EffectInstance> fInstance;
    PF_LayerDef fIn = {};
    PF_LayerDef fDeepIn = {};
};

void SetOption7(const std::string& home, int value) {
    std::ofstream(home + "/VornakFX ZKT.ini", std::ios::trunc) << "7 " << value << "\n";
}

TEST(StandaloneGasketStates, ForwardingEndsAtGlobalSetdownAndTheNextFrameLoadsAgain) {
    RegistryHome home; // no library folder: the twin lies below the plug-in
    ProbeInstance probe(BuiltAex());
    ASSERT_TRUE(probe.Start());
    EXPECT_FALSE(IsLoaded(BuiltTwin()));
    std::string message;
    // A deep frame never touches the gasket.
    EXPECT_EQ(16, probe.Render(message, true));
    EXPECT_FALSE(IsLoaded(BuiltTwin()));
    for (int frame = 0; frame < 2; ++frame) {
        EXPECT_EQ(8, probe.Render(message));
        EXPECT_EQ("", message);
    }
    EXPECT_TRUE(IsLoaded(BuiltTwin()));
    probe.Stop();
    EXPECT_FALSE(IsLoaded(BuiltTwin()));
    ASSERT_TRUE(probe.Start());
    EXPECT_EQ(8, probe.Render(message));
    EXPECT_TRUE(IsLoaded(BuiltTwin()));
    probe.Stop();
}

TEST(StandaloneGasketStates, AnOutputWithoutPixelsNeverTouchesTheGasket) {
    RegistryHome home;
    ProbeInstance probe(BuiltAex());
    ASSERT_TRUE(probe.Start());
    PF_LayerDef empty = {};
    empty.width = 6;
    empty.height = 4;
    probe.Instance().Send(PF_Cmd_RENDER, nullptr, &empty);
    EXPECT_FALSE(IsLoaded(BuiltTwin()));
    EXPECT_EQ(std::string::npos, probe.Instance().ReturnMessage().find("optimization library"));
    probe.Stop();
}

TEST(StandaloneGasketStates, NoInputRecordAnswers516AndTheTwinAnswersTheVersion) {
    RegistryHome home;
    for (const std::string& path : {BuiltAex(), BuiltTwin()}) {
        SCOPED_TRACE(path);
        ProbeInstance probe(path);
        ASSERT_TRUE(probe.Start());
        PF_LayerDef world = {};
        HostUtilities().new_world(nullptr, 6, 4, 0, &world);
        for (int32_t command : {PF_Cmd_RENDER, PF_Cmd_PARAMS_SETUP, PF_Cmd_GLOBAL_SETDOWN})
            EXPECT_EQ(kNoInputRecord, probe.Instance().SendRaw(command, false, true)) << command;
        // An 8-bit output without an input record is not handed over.
        EXPECT_EQ(kNoInputRecord,
                  probe.Instance().SendRaw(PF_Cmd_RENDER, false, true, nullptr, &world));
        HostUtilities().dispose_world(nullptr, &world);
        if (path == BuiltAex()) {
            EXPECT_FALSE(IsLoaded(BuiltTwin()));
        }
        probe.Stop();
    }
    ProbeInstance twin(BuiltTwin());
    ASSERT_TRUE(twin.Start());
    EXPECT_EQ(3, twin.Instance().SendRaw(-1, false, false));
    twin.Stop();
}

// Both builds hand the base the same table: the host sees its 35 rows
// from either, the input layer and the preset header among them.
TEST(StandaloneGasketStates, BothBuildsDeclareTheTablesRows) {
    RegistryHome home;
    for (const std::string& path : {BuiltAex(), BuiltTwin()}) {
        SCOPED_TRACE(path);
        ProbeInstance probe(path);
        ASSERT_TRUE(probe.Start());
        EXPECT_EQ(35, probe.Instance().Params().Count());
        EXPECT_EQ(PF_Param_LAYER, probe.Instance().Params().Definition(0).param_type);
        probe.Stop();
    }
}

struct UnusableTwin {
    const char* name;
    std::string file; // what lies in the twin's place; empty for nothing
    std::string prefix;
    std::string why; // the reason noted beside the warning, after the twin's name, if any
};

void PrintTo(const UnusableTwin& twin, std::ostream* out) {
    *out << twin.name;
}

class StandaloneGasketGivesUp : public ::testing::TestWithParam<UnusableTwin> {};

// The first 8-bit frame warns, exactly once; the host-facing build draws
// every 8-bit frame itself from then on, also after GLOBAL_SETDOWN and with
// a good twin put in place.
TEST_P(StandaloneGasketGivesUp, WarnsOnceAndNeverSearchesAgain) {
    const UnusableTwin& c = GetParam();
    RegistryHome home;
    AlertCapture alerts;
    PluginFolderCopy folder(c.file);
    ASSERT_FALSE(folder.Path().empty());
    ProbeInstance probe(folder.Aex());
    ASSERT_TRUE(probe.Start());
    std::string message;
    zkt_take_module_refusal(nullptr, 0, nullptr);
    EXPECT_EQ(16, probe.Render(message));
    // The file looked for, also when none lies there, and the message whole:
    // the reason goes to the host beside it.
    const std::string named = folder.Path() + kTwinFolder + kEffect + ".ab8";
    EXPECT_EQ(c.prefix + "\n\n\"" + named + kTail, message);
    char why[1024];
    EXPECT_EQ(c.why.empty() ? "" : kEffect + ".ab8 " + c.why,
              zkt_take_module_refusal(why, sizeof why, nullptr) ? std::string(why) : std::string());
    EXPECT_EQ(16, probe.Render(message));
    EXPECT_EQ("", message);
    // The warning tells it all: no box of the load's own.
    EXPECT_TRUE(alerts.alerts().empty());
    EXPECT_FALSE(IsLoaded(folder.Twin()));
    probe.Stop();

    fs::remove(folder.Twin());
    fs::copy_file(BuiltTwin(), folder.Twin());
    ASSERT_TRUE(probe.Start());
    EXPECT_EQ(16, probe.Render(message));
    EXPECT_EQ("", message);
    EXPECT_FALSE(IsLoaded(folder.Twin()));
    probe.Stop();
}

INSTANTIATE_TEST_SUITE_P(
    Twins, StandaloneGasketGivesUp,
    ::testing::Values(UnusableTwin{"Missing", "", kIncompatible, ""},
                      UnusableTwin{"AnotherEffect",
                                   PluginFolder() + kTwinFolder + "ZKT Standalone Shared Probe.ab8",
                                   kIncompatible, ""},
                      UnusableTwin{"OtherVersion", ZKT_STANDALONE_STALE_TWIN, kMissing, ""},
                      UnusableTwin{"NoEntryPoint", ZKT_STANDALONE_NOMAIN_TWIN, kMissing, ""},
                      UnusableTwin{"CannotLoad", ZKT_STANDALONE_UNLOADABLE_TWIN, kMissing,
                                   "needs libgasket_missing_dependency.so, which is missing"}),
    [](const ::testing::TestParamInfo<UnusableTwin>& info) { return info.param.name; });

TEST(StandaloneGasketStates, OptionSevenSearchesAgainOnEveryFrame) {
    RegistryHome home;
    PluginFolderCopy folder("");
    ASSERT_FALSE(folder.Path().empty());
    SetOption7(home.path(), 1);
    ProbeInstance probe(folder.Aex());
    ASSERT_TRUE(probe.Start());
    std::string message;
    for (int frame = 0; frame < 2; ++frame) {
        EXPECT_EQ(16, probe.Render(message));
        EXPECT_EQ("", message);
    }
    fs::copy_file(BuiltTwin(), folder.Twin());
    EXPECT_EQ(8, probe.Render(message));
    EXPECT_EQ("", message);
    probe.Stop();
    EXPECT_FALSE(IsLoaded(folder.Twin()));
}

} // namespace
