// The Cube in one host instance: its controls as the host shows them, the
// rows its supervision greys out by the "Faces", "Lights On" and "Lock
// Pivot" choices (nothing without the host's parameter utilities), the face
// layers it checks out, and the faces it draws from the layers set.
#include "SupervisedEffect.h"

#include <cstdlib>
#include <utility>
#include <vector>

namespace {

using zkthost::CallRecord;

constexpr int kFront = 39;

TEST(CubeHost, ControlsAsTheHostShowsThem) {
    SupervisedEffect e("ZKT Cube");
    EXPECT_EQ(46, e.instance->Params().Count());
    EXPECT_EQ(2, e.Def(7).uu.id);   // "Scale Z"
    EXPECT_EQ(49, e.Def(45).uu.id); // the faces' group end
    EXPECT_STREQ("Tumble", e.Def(8).name);
    EXPECT_EQ(22L << 16, e.Def(8).u.ad.dephault);
    EXPECT_EQ(26L << 16, e.Def(9).u.ad.dephault);
    EXPECT_EQ(1, e.Def(4).u.bd.dephault);  // "Lock to Scale X"
    EXPECT_EQ(1, e.Def(11).u.bd.dephault); // "Lock Pivot"
    EXPECT_EQ(1, e.Def(25).u.bd.dephault); // "Lights On"
    EXPECT_EQ(0, e.Def(17).u.bd.dephault); // "Shadows On"
    EXPECT_EQ(1, e.Def(38).u.pd.dephault); // "Input Layer"
    for (int row : {6, 7, 11, 25, 38})
        EXPECT_NE(0, e.Def(row).flags & PF_ParamFlag_SUPERVISE) << row;
    for (int row : {4, 17})
        EXPECT_EQ(0, e.Def(row).flags & PF_ParamFlag_SUPERVISE) << row;
}

TEST(CubeHost, SupervisionGreysOutWhatTheChoicesMakeMeaningless) {
    SupervisedEffect e("ZKT Cube");
    const std::initializer_list<int> faces = {39, 40, 41, 42, 43, 44};
    const std::initializer_list<int> light = {27, 28, 29, 30, 31, 32, 33, 34, 35};
    e.Set("Faces=Input Layer");
    EXPECT_EQ("------", e.Live(faces));
    EXPECT_EQ("+++++++++", e.Live(light));
    EXPECT_EQ("--", e.Live({12, 13})); // the pivot locked to the position
    EXPECT_EQ("--", e.Live({6, 7}));   // the scales locked to Scale X
    e.Set("Faces=Use Front");
    EXPECT_EQ("+-----", e.Live(faces));
    e.Set("Faces=Independent");
    EXPECT_EQ("++++++", e.Live(faces));
    e.Set("Lights On=0");
    EXPECT_EQ("++-------", e.Live(light));
    e.Set("Lock Pivot=0");
    EXPECT_EQ("++", e.Live({12, 13}));
    // The shadows' switch greys out nothing.
    e.Set("Shadows On=0");
    EXPECT_EQ("+++++", e.Live({19, 20, 21, 22, 23}));
    e.Set("Lights On=1");
    EXPECT_EQ("+++++++++", e.Live(light));
}

TEST(CubeHost, WithoutTheParameterUtilitiesNothingChanges) {
    zkthost::HostOptions options;
    options.withheld = zkthost::WithheldSuite::kParamUtils;
    HostedEffect e(std::string(ZKT_EFFECT_PLUGIN_DIR) + "/ZKT Cube.aex", options);
    e.Set("Faces=Input Layer");
    e.Set("Lights On=0");
    EXPECT_EQ("++++++", e.Live({39, 40, 41, 42, 43, 44}));
    EXPECT_EQ("+++++++", e.Live({29, 30, 31, 32, 33, 34, 35}));
}

// A 16 x 12 frame of one colour for the input and each layer set.
struct Layer {
    PF_LayerDef world = {};
    std::vector<PF_Pixel> pixels;
    Layer(uint8_t r, uint8_t g, uint8_t b) : pixels(16 * 12, PF_Pixel{255, r, g, b}) {
        world.width = 16;
        world.height = 12;
        world.rowbytes = 16 * 4;
        world.data = pixels.data();
    }
};

struct Rendered {
    std::vector<PF_Pixel> pixels;
    std::vector<int> checkedOut; // the parameters checked out
};

// Renders frame 0 with the settings, the given face layers set (face index
// and colour) and the others unset.
Rendered Render(const std::vector<std::string>& settings,
                const std::vector<std::pair<int, Layer*>>& layers) {
    zkthost::HostOptions options;
    options.width = 16;
    options.height = 12;
    HostedEffect e(std::string(ZKT_EFFECT_PLUGIN_DIR) + "/ZKT Cube.aex", options);
    Layer input(200, 200, 200);
    e.instance->SetLayerSource(0, [&](int32_t, bool) { return &input.world; });
    for (int face = 0; face < 6; ++face)
        e.instance->SetLayerSource(kFront + face, [&, face](int32_t, bool) {
            for (const auto& [f, layer] : layers)
                if (f == face)
                    return static_cast<const PF_LayerDef*>(&layer->world);
            return static_cast<const PF_LayerDef*>(nullptr);
        });
    for (const std::string& s : settings)
        e.Set(s);
    e.instance->ClearCalls();
    PF_LayerDef out = {};
    EXPECT_EQ(0, zkthost::HostUtilities().new_world(nullptr, 16, 12, 0, &out));
    EXPECT_EQ(0, e.instance->Send(PF_Cmd_RENDER, nullptr, &out));
    Rendered r;
    const auto* p = static_cast<const PF_Pixel*>(out.data);
    r.pixels.assign(p, p + 16 * 12);
    for (const CallRecord& c : e.instance->Calls())
        if (c.kind == CallRecord::Checkout)
            r.checkedOut.push_back(c.index);
    zkthost::HostUtilities().dispose_world(nullptr, &out);
    return r;
}

// How many pixels are drawn (alpha above 0), -1 when one of them is not of
// the colour (within the rounding of overlapping resampled edges).
int DrawnIn(const Rendered& r, uint8_t red, uint8_t green, uint8_t blue) {
    int drawn = 0;
    for (const PF_Pixel& p : r.pixels) {
        if (p.alpha == 0)
            continue;
        if (std::abs(p.red - red) > 2 || std::abs(p.green - green) > 2 ||
            std::abs(p.blue - blue) > 2)
            return -1;
        ++drawn;
    }
    return drawn;
}

TEST(CubeHost, OnlyTheFaceLayersSetAreDrawn) {
    Layer top(40, 220, 60);
    // Turned towards the camera or away, the top face is drawn.
    const Rendered r = Render({"Faces=Independent", "Tumble=60", "Lights On=0"}, {{3, &top}});
    EXPECT_GT(DrawnIn(r, 40, 220, 60), 0);
    // Each face's layer was asked for once.
    EXPECT_EQ((std::vector<int>{39, 40, 41, 42, 43, 44}), r.checkedOut);
}

TEST(CubeHost, TheFaceSourcesCheckOutWhatTheyUse) {
    Layer front(250, 30, 30);
    const Rendered input = Render({"Lights On=0"}, {{0, &front}});
    EXPECT_TRUE(input.checkedOut.empty());
    EXPECT_GT(DrawnIn(input, 200, 200, 200), 0);
    const Rendered useFront = Render({"Faces=Use Front", "Lights On=0"}, {{0, &front}});
    EXPECT_EQ(std::vector<int>{kFront}, useFront.checkedOut);
    EXPECT_GT(DrawnIn(useFront, 250, 30, 30), 0);
    // "Use Front" without a front layer draws nothing.
    EXPECT_EQ(0, DrawnIn(Render({"Faces=Use Front", "Lights On=0"}, {}), 0, 0, 0));
}

} // namespace
