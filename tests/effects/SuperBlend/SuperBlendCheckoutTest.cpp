// Super Blend checks out only the layers the viewer can reach: which layer
// parameters a render asks the host for.
#include "SupervisedEffect.h"

#include <set>
#include <vector>

namespace {

constexpr int32_t kSide = 4;
constexpr int32_t kLayer1Source = 7, kLayer2Source = 16, kMap1Source = 53, kMap2Source = 57,
                  kMap3Source = 61;
// The pixel chooser's controls follow the effect's own 67.
constexpr int32_t kOwnControls = 67;

struct Frame {
    std::vector<PF_Pixel> pixels = std::vector<PF_Pixel>(kSide * kSide, PF_Pixel{255, 90, 60, 30});
    PF_LayerDef world = {};
    Frame() {
        world.width = world.height = kSide;
        world.rowbytes = kSide * 4;
        world.data = pixels.data();
        world.extent_hint = {0, 0, kSide, kSide};
    }
};

std::set<int32_t> CheckedOut(const std::vector<std::string>& settings) {
    SupervisedEffect e("ZKT Super Blend", ".ab8");
    Frame frame;
    for (int32_t i : {0, kLayer1Source, kLayer2Source, kMap1Source})
        e.instance->SetLayerSource(i, [&frame](int32_t, bool) { return &frame.world; });
    for (const std::string& s : settings)
        e.Set(s);
    e.instance->ClearCalls();
    PF_LayerDef out = {};
    EXPECT_EQ(0, zkthost::HostUtilities().new_world(nullptr, kSide, kSide, 0, &out));
    EXPECT_EQ(0, e.instance->Send(PF_Cmd_RENDER, nullptr, &out));
    zkthost::HostUtilities().dispose_world(nullptr, &out);
    EXPECT_EQ(0, e.instance->OpenCheckouts());
    std::set<int32_t> indices;
    for (const zkthost::CallRecord& call : e.instance->Calls())
        if (call.kind == zkthost::CallRecord::Checkout && call.index < kOwnControls)
            indices.insert(call.index);
    return indices;
}

TEST(SuperBlendCheckout, OnlyTheReachableLayersAreAskedFor) {
    struct Row {
        std::vector<std::string> settings;
        std::set<int32_t> layers;
    };
    const Row rows[] = {
        // The defaults reach layer 1 alone, once the maps are off.
        {{"Use Height Maps=0"}, {kLayer1Source}},
        // Map 1 raises the highest height by 25: layer 2 is reachable too.
        // Maps 2 and 3 (amount 10) are asked for and show nothing.
        {{}, {kLayer1Source, kLayer2Source, kMap1Source, kMap2Source, kMap3Source}},
        {{"Use Height Maps=0", "Viewer Height=-5"}, {}},
        {{"Amount Map 1=0"}, {kLayer1Source, kMap2Source, kMap3Source}},
        // Masking needs the map's image even at amount 0.
        {{"Amount Map 1=0", "Amount Map 2=0", "Amount Map 3=0"}, {kLayer1Source}},
        {{"Amount Map 1=0", "Amount Map 2=0", "Amount Map 3=0", "Mask with Height Maps=1"},
         {kLayer1Source, kMap1Source, kMap2Source, kMap3Source}},
        {{"Pixel Chooser=View Chosen Pixels"}, {}},
    };
    for (const Row& r : rows) {
        std::string name;
        for (const std::string& s : r.settings)
            name += s + " ";
        EXPECT_EQ(r.layers, CheckedOut(r.settings)) << name;
    }
}

} // namespace
