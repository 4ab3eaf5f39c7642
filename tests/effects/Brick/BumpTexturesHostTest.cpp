// The four relief effects as the host sees them beyond their renders: their
// registration, about text and parameter tables, the supervision of the
// scale locks, the light type, "Use Texture Color" and Steel Plate's
// pattern rows, and Final Cut Pro's slider ranges.
#include "HostProgram.h"
#include "OneFrame.h"
#include "PluginModule.h"
#include "SupervisedEffect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The integers from scaleLock to spot are row indices into the effect's parameter table, and -1
// marks a row the effect lacks, as with Bump Map's stains. outFlags holds only the bits added to
// the flags all four share. The lock names are the ones Set needs to reach that row.
struct Relief {
    const char* file;
    const char* name;
    size_t controls;
    uint32_t outFlags;
    int scaleLock, scaleY, stainLock, stainY, imageLock, imageY, lightType, spot;
    const char* stainLockName;
    const char* imageLockName;
};
// A "#2" or "#3" picks a later row among those with the same name. Rock's stain lock is spelt
// "Lock to Scale X", so its image lock is only the second "Lock to X Scale", while Brick's is the
// third.
const Relief kReliefs[] = {
    {"ZKT BumpBrick", "ZKT Brick", 63, 0, 4, 6, 40, 42, 51, 53, 24, 29, "Lock to X Scale#2",
     "Lock to X Scale#3"},
    {"ZKT Rock", "ZKT Rock", 53, 0, 8, 10, 30, 32, 41, 43, 13, 18, "Lock to Scale X",
     "Lock to X Scale#2"},
    {"ZKT BumpMap", "ZKT Bump Map", 45, 4, 9, 11, -1, -1, 33, 35, 14, 19, "", "Lock to X Scale#2"},
    {"ZKT SteelPlate", "ZKT Steel Plate", 66, 0, 4, 6, 43, 45, 54, 56, 26, 31, "Lock to X Scale#2",
     "Lock to Scale X"}};

std::string Ab8(const char* file) {
    return std::string(ZKT_EFFECT_PLUGIN_DIR) + "/" + file + ".ab8";
}

// Each effect is checked twice: the PiPL is read from the file, then an about request yields the
// version, the text and the parameter definitions. A failed ASSERT leaves the whole test, so the
// effects after it in the table go unchecked.
TEST(ReliefEffects, RegistrationAboutAndTables) {
    for (const Relief& t : kReliefs) {
        SCOPED_TRACE(t.file);
        const auto pipl = zkthost::ReadPluginPipl(Ab8(t.file));
        ASSERT_TRUE(pipl);
        // Bump Map's extra 4 makes this 0x4008015; the others expect the bare common value.
        EXPECT_EQ(0x4008011u | t.outFlags, pipl->globalFlags);
        EXPECT_EQ(t.name, pipl->name);
        EXPECT_EQ("ZKT3 Generators", pipl->category);
        // Adding 4 skips "ZKT ", so "ZKT Bump Map" gives the match name "ZKT3Bump Map".
        EXPECT_EQ(std::string("ZKT3") + (t.name + 4), pipl->matchName);
        oneframe::Request r;
        r.path = Ab8(t.file);
        r.about = true;
        const oneframe::Outcome o = oneframe::Render(r);
        ASSERT_EQ(0, o.status) << o.message;
        EXPECT_EQ(0x180E01u, o.version);
        // Only the first line is compared, with its newline. Without a newline find gives npos,
        // npos + 1 wraps to 0, and the empty string fails the comparison.
        EXPECT_EQ(std::string(t.name) + "3.0\n", o.about.substr(0, o.about.find('\n') + 1));
        // This has to stop the test on a mismatch, because the checks below index the definitions
        // by fixed rows.
        ASSERT_EQ(t.controls, o.definitions.size());
        const auto& d = o.definitions;
        // The three points and the locks with their linked Scale Y rows.
        EXPECT_EQ(PF_Param_POINT, d[size_t(t.spot)].param_type);
        EXPECT_EQ(0x07D100D6, d[size_t(t.spot)].uu.id);
        for (int lock : {t.scaleLock, t.stainLock, t.imageLock}) {
            // Bump Map's stain lock is -1, which as a size_t would index far past the end.
            if (lock < 0)
                continue;
            EXPECT_EQ(PF_Param_CHECKBOX, d[size_t(lock)].param_type) << lock;
            EXPECT_EQ(1, d[size_t(lock)].u.bd.dephault) << lock;
            // Masking and comparing with the full 0x42 demands both bits; a plain truth test would
            // pass with one.
            EXPECT_EQ(0x42, d[size_t(lock)].flags & 0x42) << lock;
        }
        EXPECT_EQ(0x07D100CB, d[size_t(t.scaleLock)].uu.id);
        EXPECT_EQ(0x07D1005F, d[size_t(t.scaleY)].uu.id);
        EXPECT_EQ(0x07D1008A, d[size_t(t.imageLock)].uu.id);
        EXPECT_EQ(0x07D1008C, d[size_t(t.imageY)].uu.id);
        EXPECT_STREQ("Light Type", d[size_t(t.lightType)].name);
        EXPECT_EQ(3, d[size_t(t.lightType)].u.pd.num_choices);
        EXPECT_EQ(0x42, d[size_t(t.lightType)].flags & 0x42);
        // The closing apply group.
        const size_t n = t.controls;
        // These rows are counted back from the end, so the same checks fit tables of 45 to 66
        // rows.
        EXPECT_STREQ("Source Alpha", d[n - 5].name);
        EXPECT_EQ(0x07D10044, d[n - 5].uu.id);
        EXPECT_EQ(1, d[n - 5].u.bd.dephault);
        EXPECT_EQ(3, d[n - 4].uu.id);
        EXPECT_STREQ("Apply Mode", d[n - 3].name);
        EXPECT_EQ(27, d[n - 3].u.pd.num_choices);
        EXPECT_EQ(310, d[n - 2].uu.id);
        EXPECT_EQ(0x07D100D2, d[n - 1].uu.id);
        // Stains, their misspelt amount and their lock, where there are any.
        bool resolution = false, stainAmount = false, stainLock = false;
        for (const PF_ParamDef& p : d) {
            resolution |= std::string(p.name) == "Resolution";
            // Name and id must match on the same row, so a corrected spelling would fail here.
            stainAmount |= std::string(p.name) == "Stain Amout" && p.uu.id == 0x07D10091;
            stainLock |= p.uu.id == 0x07D100CC;
        }
        // Comparing with the table entry works both ways: three effects must have these rows, and
        // Bump Map must have none of them, "Resolution" included.
        EXPECT_EQ(t.stainLock >= 0, stainAmount);
        EXPECT_EQ(t.stainLock >= 0, stainLock);
        EXPECT_EQ(t.stainLock >= 0, resolution);
        if (t.stainLock >= 0) {
            EXPECT_EQ(0x07D10095, d[size_t(t.stainY)].uu.id);
        }
    }
}

// Pins names to row indices, which the other tests here use as bare numbers. An inserted or moved
// row shows up here by name.
TEST(ReliefEffects, TheirOwnNames) {
    struct Named {
        const char* file;
        int row;
        const char* name;
    };
    const Named rows[] = {{"ZKT BumpBrick", 2, "Brick"},
                          {"ZKT BumpBrick", 40, "Lock to X Scale"},
                          {"ZKT BumpBrick", 18, "Mortar Thickness"},
                          {"ZKT Rock", 2, "Rock"},
                          {"ZKT Rock", 4, "Bump Detail"},
                          {"ZKT Rock", 30, "Lock to Scale X"},
                          {"ZKT Rock", 21, "Color"},
                          {"ZKT BumpMap", 2, "Control"},
                          {"ZKT BumpMap", 8, "Tiling Style"},
                          {"ZKT BumpMap", 22, "Use Texture Color"},
                          {"ZKT SteelPlate", 10, "Pattern Type"},
                          {"ZKT SteelPlate", 13, "Plate Gap"},
                          {"ZKT SteelPlate", 54, "Lock to Scale X"}};
    for (const Named& r : rows) {
        SCOPED_TRACE(std::string(r.file) + " " + r.name);
        SupervisedEffect e(r.file, ".ab8");
        EXPECT_STREQ(r.name, e.Def(r.row).name);
    }
    SupervisedEffect steel("ZKT SteelPlate", ".ab8");
    // Popup values count from 1, so this default is the sixth of the seven shapes.
    EXPECT_EQ(6, steel.Def(12).u.pd.dephault); // "Diamond"
    EXPECT_EQ(7, steel.Def(12).u.pd.num_choices);
    // Of the two bits that the locks and the light type both carry, this row must have 0x02 set
    // and 0x40 clear.
    EXPECT_EQ(0x02, steel.Def(11).flags & 0x42);
    SupervisedEffect map("ZKT BumpMap", ".ab8");
    EXPECT_EQ(0x02, map.Def(8).flags & 0x42);
    EXPECT_EQ(1, map.Def(8).u.pd.dephault);
}

// The steps build on one another within one instance, so their order matters. Locks are released
// one at a time, and after each release the rows still locked are checked to be greyed.
TEST(ReliefEffects, LocksAndSpotRows) {
    for (const Relief& t : kReliefs) {
        SCOPED_TRACE(t.file);
        SupervisedEffect e(t.file, ".ab8");
        const int s = t.spot;
        // With the defaults every lock greys its Scale Y.
        e.Set("Light Type=Point");
        EXPECT_EQ("---", e.Live({s, s + 1, s + 2}));
        EXPECT_EQ("--", e.Live({t.scaleY, t.imageY}));
        if (t.stainY >= 0) {
            EXPECT_EQ("-", e.Live({t.stainY}));
        }
        e.Set("Light Type=Spot");
        EXPECT_EQ("+++", e.Live({s, s + 1, s + 2}));
        e.Set("Light Type=Distant");
        EXPECT_EQ("---", e.Live({s, s + 1, s + 2}));
        // Each lock frees its own Scale Y alone.
        e.Set("Lock to X Scale=0");
        EXPECT_EQ("+-", e.Live({t.scaleY, t.imageY}));
        e.Set(std::string(t.imageLockName) + "=0");
        EXPECT_EQ("++", e.Live({t.scaleY, t.imageY}));
        if (t.stainY >= 0) {
            // Two locks are already off here, so a stain row that followed the wrong lock would
            // show as live.
            EXPECT_EQ("-", e.Live({t.stainY}));
            e.Set(std::string(t.stainLockName) + "=0");
            EXPECT_EQ("+", e.Live({t.stainY}));
        }
        // Locking again must grey the row again, so supervision has to work in both directions.
        e.Set("Lock to X Scale=1");
        EXPECT_EQ("-", e.Live({t.scaleY}));
    }
}

// Row 23 is the colour below the checkbox in row 22. Turning the box on and then off tests both
// the greying and the release.
TEST(ReliefEffects, BumpMapColourFollowsUseTextureColor) {
    SupervisedEffect e("ZKT BumpMap", ".ab8");
    e.Set("Use Texture Color=1");
    EXPECT_EQ("-", e.Live({23}));
    e.Set("Use Texture Color=0");
    EXPECT_EQ("+", e.Live({23}));
}

// Steel Plate's pattern rows, 14 to 23 with "Rivet Shape" and "Shape"
// (11, 12): which are live under each pattern and shape.
TEST(ReliefEffects, SteelPlatePatternRows) {
    // Each sign in live stands for one row in the order of the Live call below. "Shape" with
    // "Star" reads "-+--+--++---", so rows 12, 16, 19 and 20 are live. Rows 19 and 20 need the
    // star and a pattern that draws shapes, so "Rivet" with "Star" leaves them greyed.
    struct Case {
        const char* pattern;
        const char* shape;
        // Rows 11, 12 and 14 to 23 ("Plate Gap", 13, apart).
        const char* live;
    };
    const Case cases[] = {
        {"Shape&Rivet", "Diamond", "+++++++--+++"}, {"Shape&Rivet", "Crosshatch", "+++++++--+++"},
        {"Shape&Rivet", "Star", "++++++++++++"},    {"Shape", "Diamond", "-+--+-------"},
        {"Shape", "Crosshatch", "-+--+-------"},    {"Shape", "Star", "-+--+--++---"},
        {"Rivet", "Diamond", "+-++-++--+--"},       {"Rivet", "Star", "+-++-++--+--"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " " + c.shape);
        SupervisedEffect e("ZKT SteelPlate", ".ab8");
        // The shape goes first, so the pattern change is the last to set the rows, and it must
        // take the shape already chosen into account.
        e.Set(std::string("Shape=") + c.shape);
        e.Set(std::string("Pattern Type=") + c.pattern);
        EXPECT_EQ(c.live, e.Live({11, 12, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}));
        EXPECT_EQ("+", e.Live({13}));
    }
}

// Runs the host program twice for each row, once plain and once as Final Cut Pro. The valid range
// must stay the same, and only the slider's range may widen.
TEST(ReliefEffects, FinalCutSliderRanges) {
    struct Row {
        const char* file;
        int index;
        const char* name;
        // A sliderMin of -1 is a marker for a slider symmetric about zero, not a value to expect.
        int min, max, sliderMin, plain, fcp;
    };
    const Row rows[] = {{"ZKT BumpBrick", 8, "Bump Height", -1000, 1000, -1, 100, 400},
                        {"ZKT BumpBrick", 9, "Resolution", 64, 1024, 64, 512, 1024},
                        {"ZKT BumpBrick", 27, "Light Intensity", 0, 1000, 0, 200, 400},
                        {"ZKT Rock", 3, "Bump Height", -1000, 1000, -1, 100, 400},
                        {"ZKT BumpMap", 17, "Light Intensity", 0, 1000, 0, 200, 400},
                        {"ZKT SteelPlate", 16, "Shape Size", 0, 1000, 0, 200, 1000}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.file) + " " + r.name);
        for (bool fcp : {false, true}) {
            const int high = fcp ? r.fcp : r.plain;
            const std::string row =
                JsonRow(HostProgramOutput(fcp ? "--wrapper fcp --json" : "--json",
                                          std::string("params '") + r.file + "'"),
                        r.index);
            // Checking the name first shows that the index still points at the intended control
            // before its numbers are compared.
            EXPECT_NE(std::string::npos, row.find(std::string("\"name\": \"") + r.name + "\""))
                << row;
            EXPECT_EQ(r.min, JsonNumber(row, "min"));
            EXPECT_EQ(r.max, JsonNumber(row, "max"));
            // Bump Height thus expects -100 to 100 plainly and -400 to 400 in Final Cut Pro, while
            // Resolution starts at 64 in both.
            EXPECT_EQ(r.sliderMin < 0 ? -high : r.sliderMin, JsonNumber(row, "slider_min"));
            EXPECT_EQ(high, JsonNumber(row, "slider_max"));
        }
    }
}

} // namespace
