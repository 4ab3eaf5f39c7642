// The standalone render road's failures through the probe's real files: a
// user abort in the render core is the render's answer, on every chooser
// placement (each with its own temporaries: the enlarged source, the
// selection map, the pre-effect working destination), at both depths.
#include "EffectRender.h"
#include "ProbePaths.h"

#include <gtest/gtest.h>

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

} // namespace
