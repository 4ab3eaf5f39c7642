// A user cancel before the light map is made ends Light Matte's render with
// the cancel status and leaves the output as it was: no partial matte.
#include "EffectInstance.h"
#include "PluginModule.h"
#include "RegistryHome.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace zkthost;

TEST(LightMatteCancel, CancelWritesNoMatte) {
    RegistryHome home;
    PluginModule module(std::string(ZKT_EFFECT_PLUGIN_DIR) + "/ZKT Light Matte.ab8");
    ASSERT_TRUE(module.Loaded()) << module.Error();
    // The host's frame size repeats the 16 by 12 of the two worlds made below; change them
    // together.
    HostOptions options;
    options.width = 16;
    options.height = 12;
    PF_LayerDef input = {}, output = {};
    ASSERT_EQ(0, HostUtilities().new_world(nullptr, 16, 12, 0, &input));
    ASSERT_EQ(0, HostUtilities().new_world(nullptr, 16, 12, 0, &output));
    // Input and output get different fill bytes, 200 and 77, so a render that merely copied its
    // source through would still show up in the comparison.
    std::memset(input.data, 200, size_t(input.rowbytes) * 12);
    std::memset(output.data, 77, size_t(output.rowbytes) * 12);
    // A copy of the whole buffer, row padding included, since rowbytes may exceed the width's own
    // bytes.
    const std::vector<uint8_t> before(static_cast<uint8_t*>(output.data),
                                      static_cast<uint8_t*>(output.data) + output.rowbytes * 12);
    {
        EffectInstance instance(module.Entry(), options);
        // The source hands out a pointer to the local input, which therefore has to outlive the
        // instance; the inner scope ends the instance before the worlds are disposed.
        instance.SetLayerSource(0, [&input](int32_t, bool) { return &input; });
        ASSERT_EQ(0, instance.Send(PF_Cmd_GLOBAL_SETUP));
        ASSERT_EQ(0, instance.Send(PF_Cmd_PARAMS_SETUP));
        ASSERT_EQ(0, instance.Send(PF_Cmd_SEQUENCE_SETUP));
        ASSERT_EQ(0, instance.Send(PF_Cmd_FRAME_SETUP));
        // Raised only after the four setups have returned 0, so the render is the command that
        // meets it.
        instance.Interrupt();
        EXPECT_EQ(kHostInterrupt, instance.Send(PF_Cmd_RENDER, nullptr, &output));
        instance.Send(PF_Cmd_FRAME_SETDOWN);
        instance.Send(PF_Cmd_SEQUENCE_SETDOWN);
        instance.Send(PF_Cmd_GLOBAL_SETDOWN);
    }
    const std::vector<uint8_t> after(static_cast<uint8_t*>(output.data),
                                     static_cast<uint8_t*>(output.data) + output.rowbytes * 12);
    EXPECT_EQ(before, after);
    HostUtilities().dispose_world(nullptr, &input);
    HostUtilities().dispose_world(nullptr, &output);
}

} // namespace
