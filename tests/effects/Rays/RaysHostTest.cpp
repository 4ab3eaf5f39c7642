// Rays as the host sees it beyond its frames: registration and about text,
// the layers a render checks out, a user abort, field rendering through
// zkt-host, and the supervision of its panel.
#include "HostFolder.h"
#include "OneFrame.h"
#include "PluginModule.h"
#include "SupervisedEffect.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Plug-in file for both depths; every in-process frame rendered through Frame() loads this one.
const std::string kAex = std::string(ZKT_EFFECT_PLUGIN_DIR) + "/ZKT Rays.aex";
// Counterpart of kAex in the bit-depth support folder. Only its PiPL is read here, and no test
// renders through it.
const std::string kAb8 =
    std::string(ZKT_EFFECT_PLUGIN_DIR) + "/Lib/ZKT3BitDepthSupport/ZKT Rays.ab8";

// These are parameter IDs, not host indexes. The host addresses parameters by index, so each ID
// goes through RowOf first.
constexpr int32_t kPinch = 0x5D0029, kContourSoftness = 0x5D0054, kGlowFocus = 0x5D0035,
                  kGlowInside = 0x5D0044, kGlowOutside = 0x5D0045, kFinalApplyMode = 0x4F00B2,
                  kObscurationLayer = 0x4F00A5, kObscurationRadius = 0x4F00A7,
                  kObscurationAmount = 0x4F00A8, kLocationLayer = 0x4F00A9,
                  kLocationInfluence = 0x4F00AB;
// The controls only a radial gradient uses, with the names it shows.
const std::pair<int32_t, const char*> kRadialOnly[] = {
    {0x5D0015, "Gradient Radius Scale"}, {0x5D0017, "Ray Splits"},
    {0x5D0018, "Split Width"},           {0x5D0019, "Split Softness"},
    {0x5D001A, "Split Gradient"},        {0x5D0016, "Scale to Ray Length"}};
// Shown under these names while "Uniform Angular Focus" is 0 and switched off while it is 1.
const std::pair<int32_t, const char*> kFocusFalloffs[] = {{0x5D0046, "Focus Inside Falloff"},
                                                          {0x5D0047, "Focus Radius"},
                                                          {0x5D0048, "Focus Outside Falloff"}};

// The host index of the parameter with that ID.
int RowOf(HostedEffect& e, int32_t id) {
    // A linear search from index 0, so the first parameter with a matching ID wins.
    const auto& params = e.instance->Params();
    for (int i = 0; i < int(params.Count()); ++i)
        if (e.Def(i).uu.id == id)
            return i;
    // ADD_FAILURE marks the test failed but does not stop it. The caller goes on with index 0, so
    // later messages from the same test may concern the wrong parameter.
    ADD_FAILURE() << "no parameter " << std::hex << id;
    return 0;
}

// Basic request that the in-process render tests adjust before sending, by setting the about flag
// or the abort point. The gradient stays within a byte: red peaks at 10 * 23 = 230 and green at 15
// * 15 = 225, so neither wraps.
oneframe::Request Frame(bool deep) {
    oneframe::Request r;
    r.path = kAex;
    r.deep = deep;
    r.width = 24;
    r.height = 16;
    r.paint = [](int32_t x, int32_t y, uint8_t argb[4]) {
        argb[0] = 255;
        argb[1] = uint8_t(10 * x);
        argb[2] = uint8_t(15 * y);
        argb[3] = 90;
    };
    return r;
}

// Checks the identity of the plug-in twice: first as the PiPL of each file states it, then as one
// 8-bit render of kAex reports it. The version must be the same number in both places.
TEST(RaysHost, RegistrationAboutAndControls) {
    const auto deep = zkthost::ReadPluginPipl(kAex), eight = zkthost::ReadPluginPipl(kAb8);
    // Both results are dereferenced below, so a file that cannot be read has to end the test here.
    ASSERT_TRUE(deep && eight);
    // The two flag words differ in one bit, 0x2000000, which only the .aex sets. Everything else
    // compared in the loop below is identical for both files.
    EXPECT_EQ(0x6008013u, deep->globalFlags);
    EXPECT_EQ(0x4008013u, eight->globalFlags);
    for (const zkthost::PiplInfo& p : {*deep, *eight}) {
        EXPECT_EQ("ZKT Rays", p.name);
        EXPECT_EQ("ZKT3 Generators", p.category);
        EXPECT_EQ("ZKT3Rays", p.matchName);
        EXPECT_EQ(0x180E01u, p.version);
    }
    oneframe::Request r = Frame(false);
    r.about = true;
    const oneframe::Outcome o = oneframe::Render(r);
    ASSERT_EQ(0, o.status) << o.message;
    // Compares the first line of the about text, newline included. If there is no newline, find
    // returns npos, npos + 1 wraps to 0, and the empty substring fails the comparison.
    EXPECT_EQ("ZKT Rays3.0\n", o.about.substr(0, o.about.find('\n') + 1));
    EXPECT_EQ(0x180E01u, o.version);
    // Fatal on purpose: the checks below index entries 3 and 110, and 110 is the last of 111.
    ASSERT_EQ(111u, o.definitions.size());
    EXPECT_EQ(0x5D0001, o.definitions[3].uu.id);
    EXPECT_EQ(0x5E00B3, o.definitions[110].uu.id);
}

// Runs six renders, both depths with three abort points each. Each one must end with status 517
// and not with success or some other error.
TEST(RaysHost, AUserAbortAnswersTheCancel) {
    for (bool deep : {false, true})
        for (int32_t after : {0, 1, 3}) {
            oneframe::Request r = Frame(deep);
            r.abortAfter = after;
            EXPECT_EQ(517, oneframe::Render(r).status) << deep << " after " << after;
        }
}

// The parameter indexes whose layers one render asks the host for.
std::set<int32_t> CheckedOut(const std::vector<std::string>& settings) {
    // A new effect for each call, so settings from one row cannot leak into the next.
    SupervisedEffect e("ZKT Rays");
    constexpr int32_t kSide = 8;
    std::vector<PF_Pixel> pixels(kSide * kSide, PF_Pixel{255, 90, 60, 30});
    PF_LayerDef world = {};
    world.width = world.height = kSide;
    // Four bytes per 8-bit ARGB pixel with no padding, so a row of 8 pixels takes 32 bytes.
    world.rowbytes = kSide * 4;
    world.data = pixels.data();
    world.extent_hint = {0, 0, kSide, kSide};
    // The input and both layer parameters get the same picture. A layer is therefore always there
    // to be fetched, and a missing checkout can only come from the settings.
    for (int32_t i : {0, RowOf(e, kLocationLayer), RowOf(e, kObscurationLayer)})
        e.instance->SetLayerSource(i, [&world](int32_t, bool) { return &world; });
    for (const std::string& s : settings)
        e.Set(s);
    // Clears the record after the setup, so that only calls made by the render below are counted.
    e.instance->ClearCalls();
    PF_LayerDef out = {};
    EXPECT_EQ(0, zkthost::HostUtilities().new_world(nullptr, kSide, kSide, 0, &out));
    EXPECT_EQ(0, e.instance->Send(PF_Cmd_RENDER, nullptr, &out));
    zkthost::HostUtilities().dispose_world(nullptr, &out);
    // Every layer the render checked out must have been checked in again by the time it returns.
    EXPECT_EQ(0, e.instance->OpenCheckouts());
    std::set<int32_t> indices;
    // Index 0 is the input, which is left out because the rows list only the extra layers. The set
    // also folds repeated checkouts of one layer into a single entry.
    for (const zkthost::CallRecord& call : e.instance->Calls())
        if (call.kind == zkthost::CallRecord::Checkout && call.index != 0)
            indices.insert(call.index);
    return indices;
}

// This instance only translates the two layer IDs into indexes; the renders happen on the
// instances made in CheckedOut.
TEST(RaysHost, OnlyLayersThatActAreCheckedOut) {
    SupervisedEffect e("ZKT Rays");
    const int32_t location = RowOf(e, kLocationLayer), obscuration = RowOf(e, kObscurationLayer);
    struct Row {
        std::vector<std::string> settings;
        std::set<int32_t> layers;
    };
    // A layer is expected only when "Interaction On" is 1, its type is chosen and its influence or
    // amount is not 0. The rows break these conditions one at a time, and the row with both types
    // set expects both layers.
    const Row rows[] = {
        {{"Interaction On=1", "Location Type=Alpha"}, {location}},
        {{"Interaction On=1", "Location Type=Luma", "Location Influence=0"}, {}},
        {{"Interaction On=1", "Obscuration Type=Luma"}, {obscuration}},
        {{"Interaction On=1", "Obscuration Type=Hue", "Obscuration Amount=0"}, {}},
        {{"Interaction On=1", "Location Type=Alpha", "Obscuration Type=Alpha"},
         {location, obscuration}},
        {{"Location Type=Alpha", "Obscuration Type=Alpha"}, {}},
        {{"Interaction On=1"}, {}},
    };
    for (const Row& r : rows) {
        std::string name;
        for (const std::string& s : r.settings)
            name += s + " ";
        EXPECT_EQ(r.layers, CheckedOut(r.settings)) << name;
    }
}

// Field rendering is the Avid wrapper's, which holds for the process: the
// renders run in zkt-host.
TEST(RaysFields, FieldRenderingSkipsReduceFlicker) {
    const HostFolder folder("zkt_rays_fields", 32, 16, [](int32_t x, int32_t y) {
        return PF_Pixel{255, uint8_t(7 * x), uint8_t(11 * y), 80};
    });
    auto render = [&folder](const std::string& fields, const std::string& flicker, int bpc) {
        return folder.Render("--wrapper avx", "ZKT Rays",
                             "--bpc " + std::to_string(bpc) + " --fields " + fields +
                                 " --set 'Reduce Flicker=" + flicker + "'");
    };
    for (int bpc : {8, 16}) {
        SCOPED_TRACE(bpc);
        const std::string off = render("upper", "Off", bpc);
        // Without this stop, two failed renders would both give an empty string and pass the
        // equality check below.
        ASSERT_FALSE(off.empty());
        EXPECT_EQ(off, render("upper", "1-2-1", bpc));
        // Frames under the same wrapper are filtered.
        EXPECT_NE(render("off", "Off", bpc), render("off", "1-2-1", bpc));
    }
}

// The taper is set first, so the later shapes must actively switch the control off again.
TEST(RaysSupervision, ShapeNamesThePinch) {
    SupervisedEffect e("ZKT Rays");
    e.Set("Shape=Pinched Taper");
    e.Expect(RowOf(e, kPinch), "Pinch Distance");
    for (const char* shape : {"Taper", "Line", "Fill"}) {
        e.Set(std::string("Shape=") + shape);
        e.Expect(RowOf(e, kPinch), kOff);
    }
}

// One instance goes through all four types in turn, so each step also checks that the controls of
// the type before it are switched off.
TEST(RaysSupervision, GradientTypeChoosesItsControls) {
    SupervisedEffect e("ZKT Rays");
    for (const char* type : {"Center", "Hollow Center"}) {
        e.Set(std::string("Gradient Type=") + type);
        e.Expect(RowOf(e, kContourSoftness), kOff);
        for (const auto& [id, name] : kRadialOnly)
            e.Expect(RowOf(e, id), kOff);
    }
    e.Set("Gradient Type=Hollow Contour");
    e.Expect(RowOf(e, kContourSoftness), "Contour Softness");
    for (const auto& [id, name] : kRadialOnly)
        e.Expect(RowOf(e, id), kOff);
    e.Set("Gradient Type=Radial");
    e.Expect(RowOf(e, kContourSoftness), kOff);
    for (const auto& [id, name] : kRadialOnly)
        e.Expect(RowOf(e, id), name);
}

TEST(RaysSupervision, GlowAndFocusCheckboxes) {
    SupervisedEffect e("ZKT Rays");
    e.Set("Use Ray Colors for Glow=0");
    e.Expect(RowOf(e, kGlowInside), "Glow Inside Color");
    e.Expect(RowOf(e, kGlowOutside), "Glow Outside Color");
    e.Set("Use Ray Colors for Glow=1");
    e.Expect(RowOf(e, kGlowInside), kOff);
    e.Expect(RowOf(e, kGlowOutside), kOff);
    e.Set("Use Ray Focus for Glow=0");
    e.Expect(RowOf(e, kGlowFocus), "Glow Focus");
    e.Set("Use Ray Focus for Glow=1");
    e.Expect(RowOf(e, kGlowFocus), kOff);
    e.Set("Uniform Angular Focus=0");
    for (const auto& [id, name] : kFocusFalloffs)
        e.Expect(RowOf(e, id), name);
    e.Set("Uniform Angular Focus=1");
    for (const auto& [id, name] : kFocusFalloffs)
        e.Expect(RowOf(e, id), kOff);
}

TEST(RaysSupervision, VarianceTypesNameTheirValues) {
    struct Group {
        const char* popup;
        int32_t first, second;
    };
    // The IDs of the second variance group lie 0x1000 above those of the first, as in 0x5D0020 and
    // 0x5D1020.
    const Group groups[] = {{"Split Variance Type", 0x5D003A, 0x5D003B},
                            {"Variance 1 Type", 0x5D0020, 0x5D0021},
                            {"Variance 2 Type", 0x5D1020, 0x5D1021}};
    struct Type {
        const char* item;
        const char* first;
        const char* second;
    };
    // The order matters because the effect is shared: "Constant" switches the second value off and
    // "Sine" must bring it back under a new name.
    const Type types[] = {{"Fractal", "Multiplier", "Start"},
                          {"Constant", "Amount", kOff},
                          {"Sine", "Frequency", "Phase"},
                          {"Spectrum 14", "Frequency", "Phase"},
                          {"Noise", "Seed", kOff}};
    SupervisedEffect e("ZKT Rays");
    for (const Group& g : groups)
        for (const Type& t : types) {
            SCOPED_TRACE(std::string(g.popup) + " " + t.item);
            e.Set(std::string(g.popup) + "=" + t.item);
            e.Expect(RowOf(e, g.first), t.first);
            e.Expect(RowOf(e, g.second), t.second);
        }
}

TEST(RaysSupervision, DestinationsOffDisableTheirAmountAndSkip) {
    SupervisedEffect e("ZKT Rays");
    for (int g = 1; g <= 2; ++g)
        for (int d = 1; d <= 3; ++d) {
            const std::string popup =
                "Variance " + std::to_string(g) + " Destination " + std::to_string(d) + "=";
            // Each destination's IDs lie 0x1000 after the previous one's, running on across the
            // groups. Group 1 destination 1 gives 0, and group 2 destination 3 gives (3 + 2) *
            // 0x1000 = 0x5000, so its amount is 0x5D5024.
            const int32_t s = (3 * (g - 1) + d - 1) * 0x1000;
            SCOPED_TRACE(popup);
            e.Set(popup + "17"); // "Focus Width"
            e.Expect(RowOf(e, 0x5D0024 + s), "Amount");
            e.Expect(RowOf(e, 0x5D0025 + s), "Skip");
            e.Set(popup + "Off");
            e.Expect(RowOf(e, 0x5D0024 + s), kOff);
            e.Expect(RowOf(e, 0x5D0025 + s), kOff);
        }
}

TEST(RaysSupervision, CompositeAndInteractionTypes) {
    SupervisedEffect e("ZKT Rays");
    e.Set("Composite on Original=After Render");
    e.Expect(RowOf(e, kFinalApplyMode), "Final Apply Mode");
    // With "After Render" above, these make up the composite orders tried; it alone keeps "Final
    // Apply Mode" in use.
    for (const char* item : {"Off", "Before Render", "Replace Alpha", "Screen Alpha",
                             "Multiply Alpha", "Diff Alpha"}) {
        e.Set(std::string("Composite on Original=") + item);
        e.Expect(RowOf(e, kFinalApplyMode), kOff);
    }
    // "Interaction On" is never set in this test: the type popups alone decide whether their
    // controls are shown, although a render also needs the checkbox before it fetches the layers.
    e.Set("Obscuration Type=Luma");
    e.Expect(RowOf(e, kObscurationLayer), "Obscuration Layer");
    e.Expect(RowOf(e, kObscurationRadius), "Obscuration Radius");
    e.Expect(RowOf(e, kObscurationAmount), "Obscuration Amount");
    e.Set("Obscuration Type=Off");
    for (int32_t id : {kObscurationLayer, kObscurationRadius, kObscurationAmount})
        e.Expect(RowOf(e, id), kOff);
    e.Set("Location Type=Alpha");
    e.Expect(RowOf(e, kLocationLayer), "Location Layer");
    e.Expect(RowOf(e, kLocationInfluence), "Location Influence");
    e.Set("Location Type=Off");
    e.Expect(RowOf(e, kLocationLayer), kOff);
    e.Expect(RowOf(e, kLocationInfluence), kOff);
}

} // namespace
