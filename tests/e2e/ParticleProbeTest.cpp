// The particle probe through its real files: a history over the particle
// budget is alerted and the render still succeeds, and a user abort during
// the drawing ends the particles but not the floor.
#include "AlertCapture.h"
#include "OneFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kDir = ZKT_TEST_PLUGIN_DIR;

oneframe::Request Probe(std::vector<std::string> settings, bool deep) {
    oneframe::Request r;
    r.path = kDir + "/ZKT Particle Probe.aex";
    r.settings = std::move(settings);
    r.deep = deep;
    r.width = 32;
    r.height = 24;
    r.paint = [](int32_t, int32_t, uint8_t v[4]) {
        v[0] = 255;
        v[1] = 30;
        v[2] = 40;
        v[3] = 50;
    };
    return r;
}

TEST(ParticleProbe, AHistoryOverTheBudgetIsAlertedAndDrawsNothing) {
    for (bool deep : {false, true}) {
        AlertCapture alerts;
        const oneframe::Outcome plain = oneframe::Render(Probe({"Birth Rate=0"}, deep));
        const oneframe::Outcome over =
            oneframe::Render(Probe({"Birth Rate=100000", "Life Span=100000"}, deep));
        EXPECT_EQ(0, over.status) << over.message;
        EXPECT_EQ(plain.bytes, over.bytes);
        ASSERT_EQ(1u, alerts.alerts().size()) << deep;
        // The code, then what was refused against the budget.
        EXPECT_EQ("674: the particles would take ", alerts.alerts()[0].text.substr(0, 30));
    }
}

TEST(ParticleProbe, AnAbortEndsTheParticlesButTheFloorFollows) {
    for (bool deep : {false, true}) {
        // Eight emitters of one birth ask eight times; the ninth question,
        // the drawing's first, is answered with the abort.
        oneframe::Request aborted = Probe({"Birth Rate=1", "Floor=Shown"}, deep);
        aborted.abortAfter = 8;
        const oneframe::Outcome a = oneframe::Render(aborted);
        const oneframe::Outcome floorOnly =
            oneframe::Render(Probe({"Birth Rate=0", "Floor=Shown"}, deep));
        const oneframe::Outcome ground = oneframe::Render(Probe({"Birth Rate=0"}, deep));
        const oneframe::Outcome drawn =
            oneframe::Render(Probe({"Birth Rate=1", "Floor=Shown"}, deep));
        EXPECT_EQ(floorOnly.bytes, a.bytes) << deep;
        EXPECT_NE(ground.bytes, floorOnly.bytes) << "the floor shows";
        EXPECT_NE(drawn.bytes, floorOnly.bytes) << "the particles show";
    }
}

} // namespace
