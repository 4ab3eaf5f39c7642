// "ZKT Optical Flow" as the host sees it before it renders: the PiPL and
// GLOBAL_SETUP answers of both builds, the about text, and the controls in
// order with their host IDs, initial choices and slider precision.
#include "BuildIdentity.h"
#include "EffectInstance.h"
#include "PluginModule.h"
#include "RegistryHome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zkthost;

// Checks the effect's identity without drawing a frame. One test hands the expected registration
// values to ExpectBothBuilds. The other loads this .aex, sends GLOBAL_SETUP and then PARAMS_SETUP,
// and compares the parameter list the host collected with a table. The instance runs on the
// module's entry point, so the module is declared first and goes away last.
const std::string kAex = std::string(ZKT_EFFECT_PLUGIN_DIR) + "/ZKT OpticalFlow.aex";

TEST(OpticalFlowIdentity, BothBuildsAnswerTheirPiplsFlags) {
    // 1576449 is 0x180E01 in decimal. The two flag words differ only in the bit 0x02000000.
    ExpectBothBuilds({"ZKT OpticalFlow", "ZKT Optical Flow", "ZKT3 Time", "ZKT3Optical Flow",
                      1576449u, 0x06008017u, 0x04008017u});
}

TEST(OpticalFlowIdentity, ControlsInOrder) {
    RegistryHome home;
    PluginModule module(kAex);
    ASSERT_TRUE(module.Loaded()) << module.Error();
    EffectInstance instance(module.Entry());
    ASSERT_EQ(0, instance.Send(PF_Cmd_GLOBAL_SETUP));
    ASSERT_EQ(0, instance.Send(PF_Cmd_PARAMS_SETUP));
    // A type of -1 stands for a slider of either storage kind. For the layer, checkbox and group
    // rows only the ID, name and type are compared, so their 0 in value states nothing.
    const struct {
        int32_t id;
        const char* name;
        int32_t type;
        int32_t value; // popups: the host's choice (from 1); sliders: precision
        const char* items;
    } want[] = {
        {1, "", -1, 0, nullptr},
        {801, "Source Layer", PF_Param_LAYER, 0, nullptr},
        {811, "Velocity", -1, 1, nullptr},
        {866, "Input Fields", PF_Param_POPUP, 1, "Progressive|Upper|Lower"},
        {814, "Input Frame Rate", -1, 2, nullptr},
        {869, "Offset Keyframe", PF_Param_CHECKBOX, 0, nullptr},
        {812, "Start/Offset Frame", -1, 1, nullptr},
        {851, "Optical Flow Quality", PF_Param_POPUP, 3, "Best|High|Medium"},
        {864, "Blending", PF_Param_POPUP, 2, "Frame Blending Only|Bi-Directional Mix|Nearest Mix"},
        {813, "Optical Flow Mix", -1, 1, nullptr},
        {804, "Motion Estimation", PF_Param_GROUP_START, 0, nullptr},
        {865, "Use Reverse Estimation", PF_Param_CHECKBOX, 0, nullptr},
        {817, "Min Edge Contrast", -1, 2, nullptr},
        {872, "Enable Low Velocity Correction", PF_Param_CHECKBOX, 0, nullptr},
        {816, "Low Velocity Correction", -1, 2, nullptr},
        {809, "Velocity Limit", -1, 1, nullptr},
        {805, "", PF_Param_GROUP_END, 0, nullptr},
        {852, "Composite Motion Vectors", PF_Param_POPUP, 1, "Off|Draft Only|Render"},
        {806, "Motion Vectors", PF_Param_GROUP_START, 0, nullptr},
        {803, "Display Density", -1, 2, nullptr},
        {802, "Drawing Scale", -1, 2, nullptr},
        {807, "", PF_Param_GROUP_END, 0, nullptr},
    };
    // 22 table rows plus the input layer, which the host keeps at index 0.
    ASSERT_EQ(23, instance.Params().Count());
    for (int32_t i = 1; i < 23; ++i) {
        // The table starts at control 1: i = 4 reads want[3], "Input Fields" with ID 866.
        const auto& w = want[i - 1];
        const PF_ParamDef& d = instance.Params().Definition(i);
        SCOPED_TRACE(w.name);
        EXPECT_EQ(w.id, d.uu.id);
        if (i == 1)
            continue; // the banner
        EXPECT_STREQ(w.name, d.name);
        if (w.type == -1) {
            ASSERT_TRUE(d.param_type == PF_Param_FIX_SLIDER ||
                        d.param_type == PF_Param_FLOAT_SLIDER)
                << d.param_type;
            // The two slider kinds keep their precision in different members of the parameter's
            // union, so the type decides which one is read.
            EXPECT_EQ(w.value,
                      d.param_type == PF_Param_FIX_SLIDER ? d.u.fd.precision : d.u.fs.precision);
            continue;
        }
        EXPECT_EQ(w.type, d.param_type);
        if (w.type == PF_Param_POPUP) {
            EXPECT_EQ(w.value, d.u.pd.value);
            ASSERT_TRUE(d.u.pd.namesptr);
            EXPECT_STREQ(w.items, d.u.pd.namesptr);
        }
    }
    instance.Send(PF_Cmd_GLOBAL_SETDOWN);
}

} // namespace
