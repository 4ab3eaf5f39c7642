// The RENDER command on records made by hand: what the shell holds while
// and after the effect renders, the clearing of an output of the engine's
// depth and the write-back of an output of the other depth.
#include "shell/FilterShell.h"

#include "AlertCapture.h"
#include "EffectInstance.h"
#include "controls/AEStandardControls.h"
#include "foundation/LException.h"
#include "params/KeyFrame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace zkt;

namespace {

class RenderEffect : public FilterShell {
public:
    const char* GetFilterName() const override { return "ZKT Render Test"; }
    SInt16 GetNumberOfParams() const override { return 1; }
    SInt32 About(char*) const override { return 0; }
    UInt32 GetMyVersion() const override { return 1; }
    SInt32 GetMyOutFlags() const override { return 0; }
    void InitParamObjects() override { SetControl(0, new AEInputLayerControl); }
    bool NeedsTransparentDestImage() const override { return fClear; }
    SInt32 Render(PixWorld& source, PixWorld& destination) override {
        fHadHost = GetHost() != nullptr;
        fFirstDestination = Pix32(destination.Pixel(0, 0));
        if (fThrow)
            throw LException(paramErr);
        return fCopy ? FilterShell::Render(source, destination) : 0;
    }

    bool fClear = true;
    bool fThrow = false;
    bool fCopy = true;
    bool fHadHost = false;
    Pix32 fFirstDestination{0, 0, 0, 0};
};

// A host world of 3 x 2, every pixel one colour given in 8 bits; a deep
// world holds it converted (0 and 255 only, which convert exactly).
class World {
public:
    World(bool deep, PF_Pixel colour) {
        EXPECT_EQ(0, zkthost::HostUtilities().new_world(
                         nullptr, 3, 2, deep ? PF_NewWorldFlag_DEEP_PIXELS : 0, &fWorld));
        zkthost::HostUtilities().fill(nullptr, &colour, nullptr, &fWorld);
        fWorld.world_flags |= PF_WorldFlag_WRITEABLE;
    }
    ~World() { zkthost::HostUtilities().dispose_world(nullptr, &fWorld); }
    PF_LayerDef* Get() { return &fWorld; }
    PF_Pixel At(int x, int y) const {
        const char* row = static_cast<const char*>(fWorld.data) + ptrdiff_t(y) * fWorld.rowbytes;
        if (!(fWorld.world_flags & PF_WorldFlag_DEEP))
            return reinterpret_cast<const PF_Pixel*>(row)[x];
        const PF_Pixel16 p = reinterpret_cast<const PF_Pixel16*>(row)[x];
        auto down = [](uint16_t v) { return static_cast<uint8_t>(v >= 0x8000 ? 255 : v >> 7); };
        return PF_Pixel{down(p.alpha), down(p.red), down(p.green), down(p.blue)};
    }

private:
    PF_LayerDef fWorld = {};
};

constexpr PF_Pixel kMagenta = {255, 255, 0, 255};
constexpr PF_Pixel kWhite = {255, 255, 255, 255};
constexpr bool kEngineDeep = ZKT_IS_16BIT != 0;
const char kDeepWarning[] = "VKF Warning: Cannot process 16-bit color.  Processing in 8-bit color.";

class ShellRender : public ::testing::Test {
protected:
    void SetUp() override {
        xIsRunningVKF = xIsRunningAVX = xIsRunningFCP = xIsRunningPRM = false;
        fUtils = zkthost::HostUtilities();
        fIn.utils = &fUtils;
        fIn.version = PF_SpecVersion{13, 0};
        fIn.appl_id = ZKT_FOURCC('F', 'X', 'T', 'C');
        fIn.time_step = 100;
        fIn.time_scale = 3000;
        fIn.width = 3;
        fIn.height = 2;
        fIn.downsample_x = fIn.downsample_y = PF_RationalScale{1, 1};
        std::memset(&fInput, 0, sizeof fInput);
    }

    // One RENDER into output with input as parameter 0.
    void Render(RenderEffect& effect, World& input, World& output) {
        fInput.u.ld = *input.Get();
        std::memset(&fOut, 0, sizeof fOut);
        effect.Initialize(PF_Cmd_RENDER, &fIn, &fOut, fParams, output.Get(), nullptr);
        effect.DoRender();
    }

    PF_UtilCallbacks fUtils;
    PF_InData fIn = {};
    PF_OutData fOut = {};
    PF_ParamDef fInput;
    PF_ParamDef* fParams[2] = {&fInput, nullptr};
};

TEST_F(ShellRender, TheHostAndLayersAreForgottenOnEveryWayOut) {
    for (bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        World input(kEngineDeep, kMagenta), output(kEngineDeep, kWhite);
        RenderEffect effect;
        effect.fThrow = fails;
        bool threw = false;
        try {
            Render(effect, input, output);
        } catch (const LException&) {
            threw = true;
        }
        EXPECT_EQ(fails, threw);
        EXPECT_TRUE(effect.fHadHost);
        EXPECT_EQ(nullptr, effect.GetHost());
        EXPECT_EQ(nullptr, effect.GetOutputLayer());
        EXPECT_EQ(nullptr, effect.GetSourceLayer());

        // Without a host the keyframe of the render stays.
        KeyFrame* kept = &effect.GetKeyFrame();
        effect.DoInitKeyFrame();
        EXPECT_EQ(kept, &effect.GetKeyFrame());
    }
}

TEST_F(ShellRender, AnOutputOfTheEnginesDepthIsClearedUnlessTheEffectSaysNot) {
    for (bool clear : {true, false}) {
        SCOPED_TRACE(clear);
        World input(kEngineDeep, kMagenta), output(kEngineDeep, kWhite);
        RenderEffect effect;
        effect.fClear = clear;
        effect.fCopy = false;
        Render(effect, input, output);
        const Pix32 expected = clear ? Pix32(0, 0, 0, 0) : Pix32(255, 255, 255, 255);
        EXPECT_EQ(expected.alpha, effect.fFirstDestination.alpha);
        EXPECT_EQ(expected.red, effect.fFirstDestination.red);
        EXPECT_EQ(expected.blue, effect.fFirstDestination.blue);
        EXPECT_EQ(0, effect.GetErrorStatus());
    }
}

TEST_F(ShellRender, AnOutputOfTheOtherDepthIsRenderedInAWorkingWorldAndWrittenBack) {
    // Every such render in the 8-bit engine warns; the 16-bit engine says
    // nothing.
    for (int render = 0; render < 2; ++render) {
        SCOPED_TRACE(render);
        World input(!kEngineDeep, kMagenta), output(!kEngineDeep, kWhite);
        RenderEffect effect;
        Render(effect, input, output);
        EXPECT_EQ(0, effect.GetErrorStatus());
        // The working world starts transparent, whatever the host's held.
        EXPECT_EQ(0, effect.fFirstDestination.alpha);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                const PF_Pixel p = output.At(x, y);
                EXPECT_EQ(255, p.alpha);
                EXPECT_EQ(255, p.red);
                EXPECT_EQ(0, p.green);
                EXPECT_EQ(255, p.blue);
            }
        if (kEngineDeep) {
            EXPECT_STREQ("", fOut.return_msg);
            EXPECT_EQ(0, fOut.out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE);
        } else {
            EXPECT_STREQ(kDeepWarning, fOut.return_msg);
            EXPECT_NE(0, fOut.out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE);
        }
    }
}

// Under Avid's wrapper the messages to the host come as alerts: the 8-bit
// engine's deep-colour warning and a message without a status come with the
// warning icon, which marks them as no failure's reason; a refusal's words
// keep the stop icon.
TEST_F(ShellRender, UnderAvidAWarningIsMarkedAsOne) {
    xIsRunningAVX = true;
    AlertCapture capture;
    World input(!kEngineDeep, kMagenta), output(!kEngineDeep, kWhite);
    RenderEffect effect;
    Render(effect, input, output);
    EXPECT_EQ(0, effect.GetErrorStatus());
    EXPECT_STREQ("", fOut.return_msg);
    effect.ErrorMessage("went on", 0);
    effect.ErrorMessage("refused", -108);
    const uint32_t warning = kZktAlertBeep | kZktAlertIconWarning | kZktAlertHostMessage;
    const uint32_t stop = kZktAlertBeep | kZktAlertIconStop | kZktAlertHostMessage;
    std::vector<std::pair<std::string, uint32_t>> expected = {{"went on", warning},
                                                              {"refused", stop}};
    if (!kEngineDeep)
        expected.insert(expected.begin(), {kDeepWarning, warning});
    std::vector<std::pair<std::string, uint32_t>> heard;
    for (const CapturedAlert& alert : capture.alerts())
        heard.emplace_back(alert.text, alert.flags);
    EXPECT_EQ(expected, heard);
    xIsRunningAVX = false;
}

} // namespace
