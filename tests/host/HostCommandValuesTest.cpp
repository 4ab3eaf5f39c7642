// What the host library takes from a command line: frame ranges within the
// host's 32-bit time, --set values of every kind (clamped to a slider's
// range, refused when not finite or of the wrong form), and the defaults a
// declared parameter starts at.
#include "CommandValues.h"
#include "ParamDefaults.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

using namespace zkthost;

namespace {

// Zeroing the whole definition leaves ranges, defaults and values at 0 until a test sets them. It
// also ends the name: strncpy copies at most one byte less than the array, so the last byte stays
// zero even for a name that is too long.
PF_ParamDef Declared(int32_t type, const char* name) {
    PF_ParamDef def;
    std::memset(&def, 0, sizeof def);
    def.param_type = type;
    std::strncpy(def.name, name, sizeof def.name - 1);
    return def;
}

TEST(HostCommandValues, FrameRangesTakeWholeFramesOnly) {
    struct Case {
        const char* text;
        bool ok;
        // Compared only for accepted texts; the zeros in refused rows are filler.
        int64_t first, last;
    } cases[] = {
        {"0", true, 0, 0},
        {"7", true, 7, 7},
        {"0-24", true, 0, 24},
        {"3-3", true, 3, 3},
        {"2147483640-2147483647", true, 2147483640, 2147483647},
        {"0-", false, 0, 0},
        {"-5", false, 0, 0},
        {"5-3", false, 0, 0},
        {"", false, 0, 0},
        {"1-2-3", false, 0, 0},
        {" 1", false, 0, 0},
        {"+1", false, 0, 0},
        {"1.5", false, 0, 0},
        {"0x10", false, 0, 0},
        {"99999999999999999999", false, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting at -1, which no accepted row expects, shows that the parser really wrote both
        // ends.
        int64_t first = -1, last = -1;
        std::string error;
        EXPECT_EQ(c.ok, ParseFrameRange(c.text, first, last, error)) << c.text;
        if (c.ok) {
            EXPECT_EQ(c.first, first) << c.text;
            EXPECT_EQ(c.last, last) << c.text;
        } else {
            // Each refusal must tell the user the accepted form, not just fail.
            EXPECT_NE(std::string::npos, error.find("N or A-B")) << error;
        }
    }
}

TEST(HostCommandValues, FrameTimesAreComputedIn64BitsAndMustFitTheHostTime) {
    int32_t time = 0;
    // 21474836 * 100 = 2147483600, which is still below the 32-bit limit of 2147483647.
    ASSERT_TRUE(FrameTime(21474836, 100, time));
    EXPECT_EQ(2147483600, time);
    EXPECT_FALSE(FrameTime(21474837, 100, time)); // 2147483700 wraps in 32 bits
    EXPECT_FALSE(FrameTime(2147483647, 100, time));
    // Negative frames are valid here, although ParseFrameRange refuses a text such as "-5".
    ASSERT_TRUE(FrameTime(-3, 100, time));
    EXPECT_EQ(-300, time);
    EXPECT_FALSE(FrameTime(int64_t(1) << 40, 1, time));
    // The last frame whose end, (frame + 1) * step, is still a host time.
    EXPECT_EQ(21474835, LastFrameInHostTime(100));
    // With step 1 the end is 2147483646 + 1 = 2147483647, the largest host time. With step 100,
    // frame 21474835 ends at 2147483600, and the next frame would end at 2147483700, past the
    // limit.
    EXPECT_EQ(2147483646, LastFrameInHostTime(1));
}

struct ValueCase {
    const char* text;
    bool ok;
    double value; // the value taken
    bool clamped; // a note says so
};

TEST(HostCommandValues, SlidersClampToTheirValidRangeAndRefuseNonFiniteNumbers) {
    PF_ParamDef fixed = Declared(PF_Param_FIX_SLIDER, "Amount");
    // Fixed sliders hold 16.16 numbers, so 10 is stored as 655360. The valid range (-10 to 10) is
    // wider than the slider's (-2 to 2) so that the cases can tell which of the two clamps.
    fixed.u.fd.valid_min = -10 * 65536;
    fixed.u.fd.valid_max = 10 * 65536;
    fixed.u.fd.slider_min = -2 * 65536;
    fixed.u.fd.slider_max = 2 * 65536;
    // What decides between clamping and refusal is whether the text reads as a finite number:
    // -1e300 is finite and clamps to -10, while 1e309 overflows a double to infinity and is
    // refused.
    const ValueCase cases[] = {
        {"2.5", true, 2.5, false},
        {"7", true, 7, false}, // beyond the slider, inside the valid
                               // range
        {"150", true, 10, true},
        {"-1e300", true, -10, true},
        {"nan", false, 0, false},
        {"inf", false, 0, false},
        {"-inf", false, 0, false},
        {"1e309", false, 0, false},
        {"", false, 0, false},
        {"3x", false, 0, false},
    };
    for (const ValueCase& c : cases) {
        // A fresh copy for each case, so a value set by one cannot make the next pass.
        PF_ParamDef def = fixed;
        std::string error, note;
        EXPECT_EQ(c.ok, SetParamValue(def, c.text, error, note)) << c.text;
        if (c.ok) {
            // Exact comparison is fine because the expected values are exact in 16.16: 2.5 is
            // stored as 163840, and 163840 / 65536.0 is 2.5.
            EXPECT_EQ(c.value, def.u.fd.value / 65536.0) << c.text;
            EXPECT_EQ(c.clamped, !note.empty()) << c.text << ": " << note;
            if (c.clamped) {
                // The note quotes the text as typed and gives the bounds as plain decimals, not as
                // 16.16 integers.
                EXPECT_NE(std::string::npos,
                          note.find(std::string(c.text) + " is outside its range -10 to 10"))
                    << note;
            }
        } else {
            EXPECT_NE(std::string::npos, error.find("for Amount")) << error;
        }
    }

    PF_ParamDef whole = Declared(PF_Param_SLIDER, "Count");
    whole.u.sd.valid_min = 1;
    whole.u.sd.valid_max = 64;
    std::string error, note;
    // 1e20 does not fit a 32-bit integer, so the clamp to 64 has to come before the conversion.
    ASSERT_TRUE(SetParamValue(whole, "1e20", error, note));
    EXPECT_EQ(64, whole.u.sd.value);
    EXPECT_FALSE(note.empty());
    // Whole sliders round to the nearest integer, so 3.6 becomes 4 and not 3.
    ASSERT_TRUE(SetParamValue(whole, "3.6", error, note));
    EXPECT_EQ(4, whole.u.sd.value);
    // The same string held a note after the 1e20 call, so this also requires SetParamValue to
    // clear an old note.
    EXPECT_TRUE(note.empty());
    EXPECT_FALSE(SetParamValue(whole, "nan", error, note));

    PF_ParamDef real = Declared(PF_Param_FLOAT_SLIDER, "Gain");
    real.u.fs.valid_min = 0;
    real.u.fs.valid_max = 4;
    ASSERT_TRUE(SetParamValue(real, "-1", error, note));
    EXPECT_EQ(0.0, real.u.fs.value);
    EXPECT_FALSE(note.empty());
    // Infinity is refused, not clamped to the maximum of 4.
    EXPECT_FALSE(SetParamValue(real, "inf", error, note));
    EXPECT_NE(std::string::npos, error.find("Gain")) << error;
}

TEST(HostCommandValues, AnglesPointsAndCheckboxesRefuseWhatTheirValuesCannotHold) {
    std::string error, note;
    // Both limits are zero here, and -720.5 is still taken without clamping: an angle with no
    // declared range is bounded only by what 16.16 holds. 32768 is the first whole number too
    // large, as 32768 * 65536 is 2147483648.
    PF_ParamDef angle = Declared(PF_Param_ANGLE, "Angle");
    ASSERT_TRUE(SetParamValue(angle, "-720.5", error, note));
    EXPECT_EQ(-720.5 * 65536, angle.u.ad.value);
    for (const char* bad : {"nan", "inf", "1e309", "1e6", "32768"}) {
        EXPECT_FALSE(SetParamValue(angle, bad, error, note)) << bad;
        EXPECT_NE(std::string::npos, error.find("for Angle")) << error;
    }
    // Once limits are declared, an angle clamps with a note as a slider does: 135 becomes 90.
    PF_ParamDef limited = Declared(PF_Param_ANGLE, "Tilt");
    limited.u.ad.valid_min = -90 * 65536;
    limited.u.ad.valid_max = 90 * 65536;
    ASSERT_TRUE(SetParamValue(limited, "135", error, note));
    EXPECT_EQ(90 * 65536, limited.u.ad.value);
    EXPECT_FALSE(note.empty());

    PF_ParamDef point = Declared(PF_Param_POINT, "Centre");
    ASSERT_TRUE(SetParamValue(point, "10.5,-20", error, note));
    EXPECT_EQ(10.5 * 65536, point.u.td.x_value);
    EXPECT_EQ(-20 * 65536, point.u.td.y_value);
    // Covers either coordinate being bad as well as too many, too few or an empty one; a point is
    // never clamped into range.
    for (const char* bad : {"nan,0", "0,inf", "1e9,0", "1,2,3", "1", "1,"}) {
        EXPECT_FALSE(SetParamValue(point, bad, error, note)) << bad;
        EXPECT_NE(std::string::npos, error.find("for Centre")) << error;
    }
    // The range named is the one taken: 32768 itself is refused.
    ASSERT_TRUE(SetParamValue(point, "-32768,32767.99", error, note));
    // The range is half open because 16.16 is: -32768 is stored as exactly the smallest 32-bit
    // integer, while 32768 would be one past the largest.
    EXPECT_FALSE(SetParamValue(point, "32768,0", error, note));
    EXPECT_NE(std::string::npos, error.find("from -32768 up to (not including) 32768")) << error;

    PF_ParamDef box = Declared(PF_Param_CHECKBOX, "Invert");
    // The words are matched without regard to case, as "OFF" shows.
    for (const auto& [text, value] :
         {std::pair<const char*, int>{"1", 1}, {"0", 0}, {"on", 1}, {"OFF", 0}, {"true", 1}}) {
        ASSERT_TRUE(SetParamValue(box, text, error, note)) << text;
        EXPECT_EQ(value, box.u.bd.value) << text;
    }
    EXPECT_FALSE(SetParamValue(box, "nan", error, note));
    EXPECT_NE(std::string::npos, error.find("for Invert")) << error;
    // Other numbers are refused, not read as true.
    for (const char* bad : {"2", "-1", "0.5"}) {
        EXPECT_FALSE(SetParamValue(box, bad, error, note)) << bad;
        EXPECT_NE(std::string::npos, error.find("for Invert: 0 or 1 expected")) << error;
    }
}

// A 16.16 bound is seldom the decimal the user reads: -100 stores as
// -99.99998, which is shown as -100. The value shown as the bound is the
// bound, without a note; a value past it is still clamped with one.
TEST(HostCommandValues, AValueAtABoundTakesTheBoundWithoutANote) {
    PF_ParamDef fixed = Declared(PF_Param_FIX_SLIDER, "Saturation");
    // -100 would be -6553600, one unit below this bound, so a plain comparison would clamp it and
    // leave a note.
    fixed.u.fd.valid_min = -6553599;
    fixed.u.fd.valid_max = 10000 * 65536;
    const struct {
        const char* text;
        PF_Fixed value;
        bool noted;
    } cases[] = {
        {"-100", -6553599, false},
        {"10000", 10000 * 65536, false},
        {"-100.5", -6553599, true},
        {"10001", 10000 * 65536, true},
    };
    for (const auto& c : cases) {
        PF_ParamDef def = fixed;
        std::string error, note;
        ASSERT_TRUE(SetParamValue(def, c.text, error, note)) << c.text << ": " << error;
        EXPECT_EQ(c.value, def.u.fd.value) << c.text;
        EXPECT_EQ(c.noted, !note.empty()) << c.text << ": " << note;
    }
}

// Item names that end in a space are set by their name as written.
TEST(HostCommandValues, PopupItemNamesMatchWithoutTheirTrailingSpaces) {
    // The second item is stored as "Green" with two trailing spaces. "GREEN" must still find it
    // and "flat " must find "Flat", so trailing spaces are ignored on both sides, and case as
    // well.
    PF_ParamDef mode = Declared(PF_Param_POPUP, "Shading");
    mode.u.pd.num_choices = 3;
    mode.u.pd.namesptr = "Flat |Green  |Hue";
    for (const auto& [text, value] :
         {std::pair<const char*, int>{"Flat", 1}, {"flat ", 1}, {"GREEN", 2}, {"Hue", 3}}) {
        std::string error, note;
        ASSERT_TRUE(SetParamValue(mode, text, error, note)) << text << ": " << error;
        EXPECT_EQ(value, mode.u.pd.value) << text;
    }
    std::string error, note;
    // A prefix is not a match; the whole name is needed.
    EXPECT_FALSE(SetParamValue(mode, "Fla", error, note));
}

TEST(HostCommandValues, PopupsTakeAnItemNumberOrNameAndColoursThreeBytes) {
    std::string error, note;
    PF_ParamDef mode = Declared(PF_Param_POPUP, "Mode");
    mode.u.pd.num_choices = 3;
    mode.u.pd.namesptr = "One|Two|Three";
    // Items count from 1, and a number may be written as "2.0" because it is whole; "2.5" below is
    // refused, not rounded.
    for (const auto& [text, value] :
         {std::pair<const char*, int>{"2", 2}, {"3", 3}, {"one", 1}, {"THREE", 3}, {"2.0", 2}}) {
        ASSERT_TRUE(SetParamValue(mode, text, error, note)) << text;
        EXPECT_EQ(value, mode.u.pd.value) << text;
    }
    for (const char* bad : {"nan", "0", "4", "2.5", "-inf", "Four", ""}) {
        EXPECT_FALSE(SetParamValue(mode, bad, error, note)) << bad;
        EXPECT_NE(std::string::npos, error.find("for Mode: an item number from 1 to 3")) << error;
    }

    PF_ParamDef tint = Declared(PF_Param_COLOR, "Tint");
    ASSERT_TRUE(SetParamValue(tint, "0,128,255", error, note));
    // Only three numbers are given; alpha is set to opaque by the call, as Declared had left it at
    // 0.
    EXPECT_EQ(255, tint.u.cd.value.alpha);
    EXPECT_EQ(0, tint.u.cd.value.red);
    EXPECT_EQ(128, tint.u.cd.value.green);
    EXPECT_EQ(255, tint.u.cd.value.blue);
    // A channel outside 0 to 255 is refused and not clamped, unlike a slider's value.
    for (const char* bad : {"256,0,0", "1,2", "1,2,3,4", "-1,0,0", "a,b,c", "99999999999,0,0"}) {
        EXPECT_FALSE(SetParamValue(tint, bad, error, note)) << bad;
        EXPECT_NE(std::string::npos, error.find("R,G,B")) << error;
    }
}

TEST(HostCommandValues, ALayerParameterPointsAtTheLayerOption) {
    std::string error, note;
    PF_ParamDef layer = Declared(PF_Param_LAYER, "Other Layer");
    // Layers are refused whatever the text is, and the whole message is compared because it points
    // the user to -i; the path below is sent to --mask in the same way.
    EXPECT_FALSE(SetParamValue(layer, "1", error, note));
    EXPECT_EQ("Other Layer is a layer parameter, which --set cannot change: the layer is the "
              "input image given with -i",
              error);
    PF_ParamDef mask = Declared(PF_Param_PATH, "Mask");
    EXPECT_FALSE(SetParamValue(mask, "1", error, note));
    EXPECT_NE(std::string::npos, error.find("--mask")) << error;
}

TEST(HostCommandValues, EverySettableKindNamesItsForm) {
    for (int32_t type :
         {PF_Param_SLIDER, PF_Param_FIX_SLIDER, PF_Param_FLOAT_SLIDER, PF_Param_ANGLE,
          PF_Param_CHECKBOX, PF_Param_COLOR, PF_Param_POINT, PF_Param_POPUP})
        EXPECT_STRNE("", SetValueForm(type)) << type;
    EXPECT_STREQ("R,G,B (0 to 255 each)", SetValueForm(PF_Param_COLOR));
    EXPECT_STREQ("0 or 1", SetValueForm(PF_Param_CHECKBOX));
    // An empty form marks a kind that --set cannot change.
    for (int32_t type : {PF_Param_LAYER, PF_Param_PATH, PF_Param_GROUP_START, PF_Param_BUTTON})
        EXPECT_STREQ("", SetValueForm(type)) << type;
}

TEST(HostParamDefaults, EveryKindStartsAtItsDefault) {
    PF_ParamDef colour = Declared(PF_Param_COLOR, "Tint");
    // PF_Pixel starts with alpha, so this is an opaque colour; the memcmp covers all four
    // channels.
    colour.u.cd.dephault = PF_Pixel{255, 10, 20, 30};
    StartAtDefault(colour, 320, 240);
    EXPECT_EQ(0, std::memcmp(&colour.u.cd.dephault, &colour.u.cd.value, sizeof(PF_Pixel)));

    // Point defaults are in percent of the layer, values in its pixels.
    PF_ParamDef point = Declared(PF_Param_POINT, "Centre");
    point.u.td.x_dephault = 25 * 65536;
    point.u.td.y_dephault = 75 * 65536;
    // The value starts as the raw percentage, so the checks pass only if it is converted: 25% of
    // 320 is 80 and 75% of 240 is 180, both in 16.16.
    point.u.td.x_value = point.u.td.x_dephault;
    StartAtDefault(point, 320, 240);
    EXPECT_EQ(80 * 65536, point.u.td.x_value);
    EXPECT_EQ(180 * 65536, point.u.td.y_value);

    PF_ParamDef popup = Declared(PF_Param_POPUP, "Mode");
    // Declared left the value at 0, so a 2 can only have come from the default.
    popup.u.pd.dephault = 2;
    StartAtDefault(popup, 320, 240);
    EXPECT_EQ(2, popup.u.pd.value);
    PF_ParamDef box = Declared(PF_Param_CHECKBOX, "Invert");
    box.u.bd.dephault = 1;
    StartAtDefault(box, 320, 240);
    EXPECT_EQ(1, box.u.bd.value);
    PF_ParamDef real = Declared(PF_Param_FLOAT_SLIDER, "Gain");
    real.u.fs.dephault = 0.25f;
    // A wrong value set on purpose, to prove it is overwritten. 0.25 is exact as a float, so
    // comparing it with the double is exact too.
    real.u.fs.value = 9;
    StartAtDefault(real, 320, 240);
    EXPECT_EQ(0.25, real.u.fs.value);
    PF_ParamDef path = Declared(PF_Param_PATH, "Mask");
    // Starts at 7 so that the 0 checked below must have been written by StartAtDefault.
    path.u.path_d.path_id = 7;
    StartAtDefault(path, 320, 240);
    EXPECT_EQ(0u, path.u.path_d.path_id);
}

} // namespace
