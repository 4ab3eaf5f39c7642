// Host images as engine images: worlds the host hands over and layer
// parameters checked out now or at another frame.
#include "shell/ShellLayer.h"

#include "AlertCapture.h"
#include "EffectInstance.h"
#include "controls/AEStandardControls.h"
#include "shell/FilterShell.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace zkt;

namespace {

// Controls 1 and 2 have the same positions as fDefs[1] and fDefs[2], so a test can name the layer
// or the colour by one number, whether a call wants a control or a host index.
class LayerEffect : public FilterShell {
public:
    const char* GetFilterName() const override { return "ZKT Layer Test"; }
    SInt16 GetNumberOfParams() const override { return 3; }
    SInt32 About(char*) const override { return 0; }
    UInt32 GetMyVersion() const override { return 1; }
    SInt32 GetMyOutFlags() const override { return 0; }
    void InitParamObjects() override {
        SetControl(0, new AEInputLayerControl);
        SetControl(1, new AELayerControl(1, "Layer", 0, false));
        SetControl(2, new AEColorControl(2, "Colour", -1));
    }
};

// The world depth that a layer can show in place. Tests that compare data addresses build their
// HostWorld with it, because at the other depth the layer holds a converted copy at another
// address.
constexpr bool kEngineDeep = ZKT_IS_16BIT != 0;

// A host world of 4 x 2, every pixel (255, 255, 0, 255) but the last of
// the first row, which is (255, 0, 255, 0).
struct HostWorld {
    PF_LayerDef def = {};
    HostWorld(bool deep, bool writeable) {
        zkthost::HostUtilities().new_world(nullptr, 4, 2, deep ? PF_NewWorldFlag_DEEP_PIXELS : 0,
                                           &def);
        const PF_Pixel magenta = {255, 255, 0, 255}, green = {255, 0, 255, 0};
        zkthost::HostUtilities().fill(nullptr, &magenta, nullptr, &def);
        // Row 0 up to 1 and column 3 up to 4, with the ends left out, so the second fill touches a
        // single pixel.
        const PF_Rect last = {0, 3, 1, 4};
        zkthost::HostUtilities().fill(nullptr, &green, &last, &def);
        // The flag is forced both ways, so that the tests do not depend on what new_world leaves
        // in it.
        if (writeable)
            def.world_flags |= PF_WorldFlag_WRITEABLE;
        else
            def.world_flags &= ~PF_WorldFlag_WRITEABLE;
    }
    ~HostWorld() { zkthost::HostUtilities().dispose_world(nullptr, &def); }
};

std::vector<std::string> gCalls;
PF_LayerDef* gLayer = nullptr;    // what a check-out of the layer parameter shows
const char* gLayerName = nullptr; // the name a check-out gives the parameter, if any
// Counts the worlds that go back through the shell's callback table. HostWorld's destructor calls
// the host's own dispose_world directly, so the worlds of the tests are not counted and the number
// stands for the copies made for layers.
int gDisposed = 0;

// Logs index and time as text, so that one comparison of gCalls checks the parameter, the time and
// the order against the check-ins: "out 1 250" is parameter 1 at time 250.
PF_Err Checkout(PF_ProgPtr, int32_t index, int32_t time, int32_t, uint32_t, PF_ParamDef* def) {
    gCalls.push_back("out " + std::to_string(index) + " " + std::to_string(time));
    // With gLayer null the definition keeps this zeroed world, which has no pixels. That is how a
    // layer set to None reaches the ShellLayer in these tests.
    std::memset(&def->u.ld, 0, sizeof def->u.ld);
    if (gLayer)
        def->u.ld = *gLayer;
    if (gLayerName)
        std::snprintf(def->name, sizeof def->name, "%s", gLayerName);
    return 0;
}
PF_Err Checkin(PF_ProgPtr, PF_ParamDef*) {
    gCalls.push_back("in");
    return 0;
}
PF_Err Dispose(PF_ProgPtr ref, PF_LayerDef* world) {
    ++gDisposed;
    return zkthost::HostUtilities().dispose_world(ref, world);
}

// Reads the pixel down to 8 bits per channel, so that the same expected values hold for both
// engine depths.
Pix32 At(const ShellLayer& layer, int row, int column) {
    return Pix32(static_cast<const PixWorld&>(layer).Pixel(row, column));
}

// Plays the host by hand: the callbacks above record into the globals, and fShell is prepared as
// for a render, so a test can build a ShellLayer directly.
class ShellLayers : public ::testing::Test {
protected:
    void SetUp() override {
        // The host kinds are globals that outlive a test, and they change how times and sizes are
        // treated, so they are lowered before the shell is initialized.
        xIsRunningPRM = xIsRunningFCP = xIsRunningAVX = false;
        gCalls.clear();
        gLayer = nullptr;
        gLayerName = nullptr;
        gDisposed = 0;
        fUtils = zkthost::HostUtilities();
        fUtils.dispose_world = Dispose;
        fIn.utils = &fUtils;
        fIn.version = PF_SpecVersion{13, 0};
        fIn.appl_id = ZKT_FOURCC('F', 'X', 'T', 'C');
        // Frame times are multiplied by this step: frame 2.5 is checked out at 250. The current
        // time of 700 matches none of the frame cases, so a check-out at the wrong one of the two
        // shows in the log.
        fIn.time_step = 100;
        fIn.time_scale = 3000;
        fIn.current_time = 700;
        fIn.width = 5;
        fIn.height = 3;
        fIn.downsample_x = fIn.downsample_y = PF_RationalScale{1, 1};
        fIn.inter.checkout_param = Checkout;
        fIn.inter.checkin_param = Checkin;
        for (PF_ParamDef& d : fDefs)
            std::memset(&d, 0, sizeof d);
        fShell.Initialize(PF_Cmd_RENDER, &fIn, &fOut, fParams, nullptr, nullptr);
        // A fatal failure in SetUp keeps the test body from running, so no test works on half
        // prepared parameters.
        ASSERT_EQ(0, fShell.PrepareParams());
    }
    void TearDown() override { xIsRunningPRM = xIsRunningAVX = false; }

    PF_UtilCallbacks fUtils;
    PF_InData fIn = {};
    PF_OutData fOut = {};
    PF_ParamDef fDefs[3];
    PF_ParamDef* fParams[4] = {&fDefs[0], &fDefs[1], &fDefs[2], nullptr};
    LayerEffect fShell;
};

TEST_F(ShellLayers, AWorldOfTheEnginesDepthIsShownInPlaceAnotherIsConverted) {
    for (bool deep : {false, true}) {
        SCOPED_TRACE(deep);
        HostWorld world(deep, false);
        {
            // The layer lives in an inner scope, so that its destructor has run before the
            // disposed worlds are counted below.
            ShellLayer layer(&fShell, world.def, false, nullptr, 0);
            ASSERT_TRUE(layer.IsInitialized());
            const bool own = deep == kEngineDeep;
            EXPECT_EQ(!own, layer.OwnsWorkingWorld());
            EXPECT_EQ(own, layer.GetPixWorld().BaseAddress() == world.def.data);
            EXPECT_EQ(own, layer.GetPixWorld().IsReadOnly());
            const Pix32 first = At(layer, 0, 0), last = At(layer, 0, 3);
            EXPECT_EQ(255, first.red);
            EXPECT_EQ(0, first.green);
            EXPECT_EQ(255, first.blue);
            EXPECT_EQ(0, last.red);
            EXPECT_EQ(255, last.green);
#if ZKT_IS_16BIT
            // Converted by the engine: 255 is full scale.
            EXPECT_EQ(0x8000, Pix64(layer.GetPixWorld().Pixel(0, 0)).red);
#endif
        }
        // A world shown in place still belongs to the host, so the layer must not dispose of it. A
        // converted copy is the layer's own and goes back exactly once.
        EXPECT_EQ(deep == kEngineDeep ? 0 : 1, gDisposed);
        gDisposed = 0;
    }
}

// 2.1f is stored as about 2.0999999, so a hundred times it falls just short of 210 and the
// expected 210 needs rounding, not truncation. The last two cases differ in the host alone: a time
// before the start stays -150, but becomes 0 under Premiere.
TEST_F(ShellLayers, ALayerParameterIsCheckedOutAtItsFrameAndGoesBackWithTheLayer) {
    HostWorld world(kEngineDeep, true);
    gLayer = &world.def;
    struct Case {
        float frameTime;
        bool premiere;
        const char* checkedOut;
    } cases[] = {{2.5f, false, "out 1 250"},
                 {2.1f, false, "out 1 210"},
                 {-1.5f, false, "out 1 -150"},
                 {-1.5f, true, "out 1 0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.checkedOut);
        xIsRunningPRM = c.premiere;
        gCalls.clear();
        {
            ShellLayer layer(&fShell, 1, 0, 0, c.frameTime, false);
            EXPECT_TRUE(layer.IsInitialized());
            EXPECT_TRUE(layer.IsCheckedOut());
            EXPECT_EQ(world.def.data, layer.GetPixWorld().BaseAddress()); // its own size
        }
        EXPECT_EQ((std::vector<std::string>{c.checkedOut, "in"}), gCalls);
    }
    xIsRunningPRM = false;

    // At the current time, in a copy of another size made by the host.
    gCalls.clear();
    {
        ShellLayer layer(&fShell, 1, 4, 8, 0.0f, true);
        ASSERT_TRUE(layer.IsInitialized());
        EXPECT_TRUE(layer.OwnsWorkingWorld());
        EXPECT_EQ(8, layer.GetPixWorld().Width());
        EXPECT_EQ(4, layer.GetPixWorld().Height());
        EXPECT_EQ(0, At(layer, 1, 7).red); // column 7 of 8 is column 3 of 4
        // Column 5 of 8 comes from column 2 of 4 and row 1 of 4 from row 0 of 2, which is beside
        // the green pixel and still magenta.
        EXPECT_EQ(255, At(layer, 1, 5).red);
    }
    EXPECT_EQ((std::vector<std::string>{"out 1 700", "in"}), gCalls);
    EXPECT_EQ(1, gDisposed);

    // A control without host parameter.
    ShellLayer none(&fShell, 5, 0, 0);
    EXPECT_FALSE(none.IsInitialized());
    // The failure is left as a status in the shell and is not thrown, so callers have to ask
    // IsInitialized or the status.
    EXPECT_EQ(kEffectErrStructDamaged, fShell.GetErrorStatus());
}

TEST_F(ShellLayers, ALayerParameterSetToNoneIsCheckedInAgain) {
    ShellLayer layer(&fShell, 1, 0, 0);
    EXPECT_FALSE(layer.IsInitialized());
    EXPECT_FALSE(layer.IsCheckedOut());
    EXPECT_EQ(0, fShell.GetErrorStatus());
    // The layer is still alive here, so the check-in happened during construction and not in the
    // destructor. An empty choice is no error either, as the status above stays 0.
    EXPECT_EQ((std::vector<std::string>{"out 1 700", "in"}), gCalls);

    // By host index: a world of the shell's size in the colour control's
    // colour (opaque black without one).
    fDefs[2].u.cd.value = PF_Pixel{0, 10, 20, 30};
    // Index 0 stands for no colour control, which leaves the black default.
    for (SInt16 colourControl : {0, 2}) {
        SCOPED_TRACE(colourControl);
        ShellLayer filled;
        gCalls.clear();
        filled.Setup(&fShell, -1, 0, 0); // only to give the layer its shell
        ASSERT_EQ(0, filled.MakeVKFWorld(1, colourControl));
        EXPECT_TRUE(filled.IsInitialized());
        EXPECT_EQ(5, filled.GetPixWorld().Width());
        EXPECT_EQ(3, filled.GetPixWorld().Height());
        const Pix32 p = At(filled, 2, 4);
        // The stored colour has alpha 0, yet the filled world is expected to be opaque: the
        // control gives red, green and blue but not the coverage.
        EXPECT_EQ(255, p.alpha);
        EXPECT_EQ(colourControl ? 10 : 0, p.red);
        EXPECT_EQ(colourControl ? 30 : 0, p.blue);
    }
}

TEST_F(ShellLayers, ALayerCheckedOutTwiceByHostIndexIsRefused) {
    HostWorld world(kEngineDeep, true);
    gLayer = &world.def;
    ShellLayer layer;
    layer.Setup(&fShell, -1, 0, 0);
    ASSERT_EQ(0, layer.MakeVKFWorld(1, 0));
    EXPECT_TRUE(layer.IsCheckedOut());
    // The first check-out is still open. A second one into the same layer has to fail and say why
    // in the host's message.
    EXPECT_EQ(kEffectErrBadCallbackParam, layer.MakeVKFWorld(1, 0));
    EXPECT_STREQ("MakeVKFWorld: Doubly Checked out layer", fOut.return_msg);
}

// Under Avid's wrapper the engine copies a layer only at its own size: one
// wanted at another is refused, copying nothing, in words that name the
// layer and both sizes (with the stop icon: the failure's reason). At its
// own size the layer is shown, and nothing is checked in.
TEST_F(ShellLayers, UnderAvidALayerWantedAtAnotherSizeIsRefusedInWords) {
    xIsRunningAVX = true;
    HostWorld world(kEngineDeep, true);
    gLayer = &world.def;
    // The empty name makes the message fall back on the parameter's number, so the text reads
    // "layer parameter 1 came at 4x2".
    for (const char* name : {"Mix Layer", ""}) {
        SCOPED_TRACE(name);
        gLayerName = name;
        // A new capture for each name keeps the count below at one alert per refusal.
        AlertCapture capture;
        {
            ShellLayer layer(&fShell, 1, 4, 8, 0.0f, true);
            EXPECT_FALSE(layer.IsInitialized());
        }
        EXPECT_EQ(kEffectErrStructDamaged, fShell.GetErrorStatus());
        ASSERT_EQ(1u, capture.alerts().size());
        EXPECT_EQ(std::string("layer ") + (*name ? name : "parameter 1") +
                      " came at 4x2 and the effect needs it at 8x4: under Avid's wrapper the "
                      "engine copies a layer only at its own size",
                  capture.alerts()[0].text);
        EXPECT_EQ(kZktAlertBeep | kZktAlertIconStop | kZktAlertHostMessage,
                  capture.alerts()[0].flags);
    }
    gCalls.clear();
    AlertCapture capture;
    {
        // Height comes before width: 2 and 4 are the size of the host's world, so no copy is
        // needed.
        ShellLayer layer(&fShell, 1, 2, 4, 0.0f, true);
        ASSERT_TRUE(layer.IsInitialized());
        EXPECT_EQ(0, At(layer, 0, 3).red);
        EXPECT_EQ(255, At(layer, 1, 3).red);
    }
    EXPECT_TRUE(capture.alerts().empty());
    EXPECT_EQ((std::vector<std::string>{"out 1 700"}), gCalls);
}

} // namespace
