// What zkt-host says of a value it cannot take: the item a misspelt popup
// name was meant to be, the coordinate that is out of range, the mask
// vertex that is empty, and the environment setting it goes on without.
#include "HostCommandRun.h"
#include "HostInputFrame.h"
#include "HostProcess.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kProbes = ZKT_TEST_PLUGIN_DIR;
const std::string kDir = ZKT_DELIVERABLE_DIR;

std::string InputImage(const ScratchFolder& scratch) {
    std::string error;
    const std::string path = scratch / "in.png";
    EXPECT_TRUE(hostinput::WriteFlatFrame(path, 4, 4, PF_Pixel{255, 10, 120, 230}, error)) << error;
    return path;
}

// Trails' "Trails Before Start" has the items Off and On.
TEST(NamedRefusals, AMisspeltPopupItemGetsTheNearItemOrTheList) {
    ScratchFolder scratch;
    const std::string in = InputImage(scratch);
    const struct {
        const char* value;
        const char* said;
    } cases[] = {
        {"Of", "; did you mean Off?\n"},
        {"onn", "; did you mean On?\n"},
        {"Sometimes", "; the items are Off, On\n"},
        {"3", "an item number from 1 to 2 or an item name expected\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const HostRun run = HostIn(kDir, {"render", "ZKT Trails", "-i", in, "-o", scratch / "o.png",
                                          "--set", std::string("Trails Before Start=") + c.value});
        EXPECT_EQ(2, run.code) << run.err;
        EXPECT_EQ("", Contains(run.err, std::string("bad value ") + c.value +
                                            " for Trails Before Start: an item number from 1 "
                                            "to 2 or an item name expected"));
        EXPECT_EQ("", Contains(run.err, c.said));
    }
    const HostRun named = HostIn(kDir, {"render", "ZKT Trails", "-i", in, "-o", scratch / "o.png",
                                        "--set", "Trails Before Start=off"});
    EXPECT_EQ(0, named.code) << named.err;
}

// A point's H and V are 16-bit; an index past its range or none blames the
// index.
TEST(NamedRefusals, AnEventPointOutOfRangeIsBlamedNotItsIndex) {
    const struct {
        const char* action;
        const char* target;
        const char* said;
    } cases[] = {
        {"--click", "1@32768,0", "--click takes a point H,V of -32768 to 32767 each, not 32768,0"},
        {"--drag", "2@5,-32769", "--drag takes a point H,V of -32768 to 32767 each, not 5,-32769"},
        {"--release", "1@99999999999,1",
         "--release takes a point H,V of -32768 to 32767 each, not 99999999999,1"},
        {"--click", "0@1,1", "--click takes INDEX@H,V (INDEX from 1)"},
        {"--click", "99999999999@1,1", "--click takes INDEX@H,V (INDEX from 1)"},
        {"--draw", "0", "--draw takes a parameter INDEX (from 1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const HostRun run = HostIn(kProbes, {"event", "ZKT Render Probe", c.action, c.target});
        EXPECT_EQ(2, run.code) << run.err;
        EXPECT_EQ("zkt-host: " + std::string(c.said) + "\n", run.err);
    }
    // The ends of the range are points.
    const HostRun ends =
        HostIn(kProbes, {"event", "ZKT Render Probe", "--click", "1@32767,-32768"});
    EXPECT_EQ(std::string::npos, ends.err.find("takes")) << ends.err;
}

TEST(NamedRefusals, AMaskWithAnEmptyVertexSaysWhichAndWhy) {
    ScratchFolder scratch;
    const std::string in = InputImage(scratch);
    const struct {
        const char* mask;
        const char* said;
    } cases[] = {
        {"Mask=", "a mask needs at least one vertex (X,Y;X,Y;...), and it has none"},
        {"Mask=open:", "a mask needs at least one vertex (X,Y;X,Y;...), and it has none"},
        {"Mask=1,1;2,2;", "mask vertex 3 of 3 is empty (the mask ends with ';')"},
        {"Mask=;1,1", "mask vertex 1 of 2 is empty (the mask begins with ';')"},
        {"Mask=1,1;;2,2", "mask vertex 2 of 3 is empty (two ';' in a row)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        const HostRun run = HostIn(kDir, {"render", "ZKT Brightness-Contrast", "-i", in, "-o",
                                          scratch / "o.png", "--mask", c.mask});
        EXPECT_EQ(2, run.code) << run.err;
        EXPECT_EQ("", Contains(run.err, std::string("zkt-host: ") + c.said));
    }
}

// ZKT_CPUS and ZKT_PARTICLE_BYTES that are no whole number of at least 1:
// one warning a process, naming the value and what is used, over a run of
// frames; the frames render.
TEST(NamedRefusals, AnUnusableEnvironmentSettingIsToldOnce) {
    ScratchFolder scratch;
    const std::string in = InputImage(scratch);
    const struct {
        const char* variable;
        const char* effect;
        const char* used;
    } settings[] = {
        {"ZKT_CPUS", "ZKT Brightness-Contrast", "; the machine's "},
        {"ZKT_PARTICLE_BYTES", "ZKT Particle System",
         "; the particle memory budget is a quarter of the machine's memory (at least 1 GiB), "},
    };
    for (const auto& s : settings)
        for (const char* value : {"abc", "0", "-1"}) {
            const std::string setting = std::string(s.variable) + "=" + value;
            SCOPED_TRACE(setting);
            const HostProcessEnd end =
                RunHostProcess(ZKT_TEST_HOST,
                               {"--plugins", kDir, "render", s.effect, "-i", in, "-o",
                                scratch / "o####.png", "--frames", "0-2", "--bpc", "8"},
                               {"ZKT_HOME=" + (scratch / "home"), setting}, scratch / "out.txt",
                               scratch / "err.txt");
            EXPECT_EQ(0, end.code) << end.err;
            const std::string warning = std::string("warning: ") + s.variable + " is \"" + value +
                                        "\", not a whole number of at least 1" + s.used;
            const size_t at = end.err.find(warning);
            EXPECT_NE(std::string::npos, at) << end.err;
            EXPECT_EQ(std::string::npos, end.err.find(warning, at + 1)) << end.err;
        }
}

} // namespace
