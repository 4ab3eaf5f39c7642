// The Sphere Transition as the host keeps it: its registration in both
// files, the host identifiers of its 37 parameters (saved in projects, so
// fixed), their names, ranges, defaults and precisions, and the groups
// collapsed only in After Effects.
#include "HostCommandLine.h"
#include "SupervisedEffect.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Checks the effect's registration and its parameter definitions by loading the plug-in files into
// the test host inside the test process. The registration test runs the host's command line and
// searches its text output, while the other two read the parameter structures directly through
// Def(row). A row is a parameter's position in the list and is not the same as its host
// identifier. Row 0 is the input layer and row 1 the header, so most loops over the rows start at
// 1 or 2.
constexpr char kFile[] = "ZKT SphereTran";

// Returns an empty string when part is found and a message otherwise. Comparing the result with ""
// makes a failure print both the missing part and the full text, which a bare true or false would
// not.
std::string Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos ? std::string() : "no \"" + part + "\" in: " + text;
}

TEST(SphereTranHost, Registration) {
    struct File {
        const char* path;
        const char* flags;
    };
    // The same effect is registered from both files; only the global flags differ, by the deep
    // colour bit 0x02000000 that the .ab8 lacks.
    for (const File& f : {File{"ZKT SphereTran.aex", "0x06008011"},
                          File{"Lib/ZKT3BitDepthSupport/ZKT SphereTran.ab8", "0x04008011"}}) {
        SCOPED_TRACE(f.path);
        std::ostringstream out, err;
        // A non-zero result ends the test with the error text, since the output searched below
        // would then mean nothing.
        ASSERT_EQ(0,
                  zkthost::RunHostCommandLine({"--plugins", ZKT_EFFECT_PLUGIN_DIR, "params",
                                               std::string(ZKT_EFFECT_PLUGIN_DIR) + "/" + f.path},
                                              out, err))
            << err.str();
        EXPECT_EQ("", Contains(out.str(), "ZKT Sphere Transition (ZKT3 Distortion & Perspective)"));
        EXPECT_EQ("", Contains(out.str(), std::string("match name ZKT Sphere Transition, version "
                                                      "3.0.1 (0x00180E01), global out flags ") +
                                              f.flags));
    }
}

TEST(SphereTranHost, ParametersAsTheHostShowsThem) {
    SupervisedEffect e(kFile);
    ASSERT_EQ(37, e.instance->Params().Count());
    // Rows 1 to 4 have their own number as identifier, row 5 ("Unwrap as Transition") has 36, and
    // every later row is one behind: row 6 has 5 and row 36 has 35. Each of 1 to 36 is thus used
    // once. A parameter inserted into the list must take a new identifier and leave these alone,
    // or saved projects would attach values to the wrong controls.
    for (int row = 1; row < 37; ++row)
        EXPECT_EQ(row <= 4 ? row : row == 5 ? 36 : row - 1, e.Def(row).uu.id) << row;
    // Indexed by row; the empty first entry only holds the place of the input layer, which is not
    // compared. The other empty names belong to the group ends.
    const char* const names[] = {"",
                                 "ZKT Sphere Transition",
                                 "Correct Non-Square Pixels",
                                 "Position ",
                                 "Wrap Percentage",
                                 "Unwrap as Transition",
                                 "Perspective",
                                 "Scale",
                                 "Tumble",
                                 "Spin",
                                 "Rotate",
                                 "Faces",
                                 "Wrap",
                                 "Faces",
                                 "Front Opacity",
                                 "Alternate Back",
                                 "",
                                 "Symmetrical Crop",
                                 "Crop Top-Left",
                                 "Crop Bot-Right",
                                 "Light",
                                 "Light XY",
                                 "Light Z",
                                 "Ambient Light",
                                 "Diffuse Light",
                                 "Specular Light",
                                 "Light Falloff",
                                 "Light Color",
                                 "",
                                 "Drop Shadow On",
                                 "Drop Shadow",
                                 "Shadow Distance",
                                 "Shadow Intensity",
                                 "Shadow Softness",
                                 "Shadow Angle",
                                 "Shadow Color",
                                 ""};
    for (int row = 1; row < 37; ++row)
        EXPECT_STREQ(names[row], e.Def(row).name) << row;
    // Also indexed by row. The -1 stands at the header, and the comparison starts at row 2, so
    // neither it nor the input layer's entry is tested.
    const std::vector<int> types = {PF_Param_LAYER,       -1,
                                    PF_Param_CHECKBOX,    PF_Param_POINT,
                                    PF_Param_FIX_SLIDER,  PF_Param_CHECKBOX,
                                    PF_Param_FIX_SLIDER,  PF_Param_FIX_SLIDER,
                                    PF_Param_ANGLE,       PF_Param_ANGLE,
                                    PF_Param_ANGLE,       PF_Param_GROUP_START,
                                    PF_Param_POPUP,       PF_Param_POPUP,
                                    PF_Param_FIX_SLIDER,  PF_Param_LAYER,
                                    PF_Param_GROUP_END,   PF_Param_CHECKBOX,
                                    PF_Param_POINT,       PF_Param_POINT,
                                    PF_Param_GROUP_START, PF_Param_POINT,
                                    PF_Param_FIX_SLIDER,  PF_Param_FIX_SLIDER,
                                    PF_Param_FIX_SLIDER,  PF_Param_FIX_SLIDER,
                                    PF_Param_FIX_SLIDER,  PF_Param_COLOR,
                                    PF_Param_GROUP_END,   PF_Param_CHECKBOX,
                                    PF_Param_GROUP_START, PF_Param_FIX_SLIDER,
                                    PF_Param_FIX_SLIDER,  PF_Param_FIX_SLIDER,
                                    PF_Param_ANGLE,       PF_Param_COLOR,
                                    PF_Param_GROUP_END};
    for (int row = 2; row < 37; ++row)
        EXPECT_EQ(types[size_t(row)], e.Def(row).param_type) << row;
    // Sliders: valid range, default, precision.
    struct Slider {
        int row;
        // In the units the user sees, not in the fixed-point form the definitions store.
        double min, max, def;
        int precision;
    };
    // Covers all twelve rows listed above as PF_Param_FIX_SLIDER; a new slider needs an entry here
    // as well.
    for (const Slider& s :
         {Slider{4, 0, 100, 100, 1}, Slider{6, 1, 100, 80, 1}, Slider{7, 0, 6000, 100, 1},
          Slider{14, 0, 100, 100, 1}, Slider{22, -1, 5, 0.5, 2}, Slider{23, 0, 100, 75, 1},
          Slider{24, 0, 400, 75, 1}, Slider{25, 0, 400, 40, 1}, Slider{26, 0, 150, 16, 1},
          Slider{31, 0, 150, 60, 1}, Slider{32, 0, 100, 60, 1}, Slider{33, 0, 100, 10, 1}}) {
        SCOPED_TRACE(s.row);
        // The definition is a union, so fd is meaningful only for rows of the slider type checked
        // above.
        const PF_FixedSliderDef& d = e.Def(s.row).u.fd;
        // The values are 16.16 fixed point, where 65536 stands for 1: a default of 0.5 is stored
        // as 32768. The tolerance of 1e-4 is a few steps of 1/65536, enough to absorb rounding.
        EXPECT_NEAR(s.min, d.valid_min / 65536.0, 1e-4);
        EXPECT_NEAR(s.max, d.valid_max / 65536.0, 1e-4);
        EXPECT_NEAR(s.def, d.dephault / 65536.0, 1e-4);
        EXPECT_EQ(s.precision, d.precision);
    }
    // The slider's own travel ends at 600, while typed values may go up to the valid maximum of
    // 6000.
    EXPECT_NEAR(600, e.Def(7).u.fd.slider_max / 65536.0, 1e-4); // "Scale"
    EXPECT_EQ(1, e.Def(2).u.bd.dephault);                       // "Correct Non-Square Pixels"
    EXPECT_EQ(1, e.Def(5).u.bd.dephault);                       // "Unwrap as Transition"
    EXPECT_EQ(0, e.Def(17).u.bd.dephault);                      // "Symmetrical Crop"
    EXPECT_EQ(1, e.Def(29).u.bd.dephault);                      // "Drop Shadow On"
    // Popup values count from 1, so the default 1 is the first choice and the 3 below is the last
    // of three.
    EXPECT_EQ(5, e.Def(12).u.pd.num_choices);
    EXPECT_EQ(1, e.Def(12).u.pd.dephault); // "Around"
    EXPECT_EQ(3, e.Def(13).u.pd.num_choices);
    EXPECT_EQ(3, e.Def(13).u.pd.dephault); // "Both"
    // Angles are 16.16 fixed-point degrees, so this is 135 degrees.
    EXPECT_EQ(135L << 16, e.Def(34).u.ad.dephault);
    EXPECT_EQ(0, e.Def(15).u.ld.dephault); // no back layer
    // The position, the scale and the three angles, the same controls that carry this flag in the
    // Sphere effect.
    for (int row : {3, 7, 8, 9, 10})
        EXPECT_NE(0, e.Def(row).flags & 0x100) << row;
    // With this flag the host would notify the effect whenever the user changes the control; none
    // of these parameters asks for that.
    for (int row = 2; row < 37; ++row)
        EXPECT_EQ(0, e.Def(row).flags & PF_ParamFlag_SUPERVISE) << row;
}

// The groups start collapsed in After Effects only; the header is built
// before the collapse flag is switched on.
TEST(SphereTranHost, CollapsedGroupsOnlyInAfterEffects) {
    {
        // The inner scope releases this instance before the second one is loaded under another
        // host identity.
        SupervisedEffect e(kFile);
        EXPECT_EQ(0, e.Def(1).flags & PF_ParamFlag_START_COLLAPSED);
        // The group starts of "Faces", "Light" and "Drop Shadow".
        for (int row : {11, 20, 30})
            EXPECT_NE(0, e.Def(row).flags & PF_ParamFlag_START_COLLAPSED) << row;
    }
    zkthost::HostOptions options;
    // The four-character code by which Premiere Pro identifies itself to effects. It must be in
    // the options before the effect is loaded, because the collapse flag is decided while the
    // parameters are being set up.
    options.applID = zkthost::FourCC('P', 'r', 'M', 'r');
    HostedEffect e(std::string(ZKT_EFFECT_PLUGIN_DIR) + "/" + kFile + ".aex", options);
    for (int row : {11, 20, 30})
        EXPECT_EQ(0, e.Def(row).flags & PF_ParamFlag_START_COLLAPSED) << row;
}

} // namespace
