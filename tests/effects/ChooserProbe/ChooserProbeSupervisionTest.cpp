// The chooser group's supervision seen from the host: each change of
// Shape, Channel or Type renames and greys the group's rows through the
// host's parameter utility suite, which the host library logs.
#include "SupervisedEffect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zkthost;

namespace {

// Host indexes of the probe's rows.
enum Row {
    // Rows are addressed by position, so a parameter added to or removed from the probe ahead of
    // one of these shifts every number after it.
    kShape = 7,
    kPoint1 = 8,
    kPoint2 = 9,
    kFrom = 10,
    kTo = 11,
    kScale = 12,
    kStretch = 13,
    kBlend = 14,
    kReverse = 15,
    kChannel = 18,
    kLayer = 19,
    kType = 20,
    kBlack = 21,
    kWhite = 22,
    kSoftness = 23,
    kColor = 24,
    kBlurMatte = 25,
    kChoke = 26,
    kInvert = 27
};

const char* const kProbe = "ZKT Choose Probe.aex";

struct ShapeCase {
    int item;             // 1-based
    // The order is that of rows[] in the test below, not the host's row order; kOff expects the
    // row greyed out.
    const char* names[8]; // Scale, Point 1, Point 2, From, To, Blend, Stretch, Reverse
};

// The trailing space in "From " and "To " is part of the expected name; the matte rows' "From" and
// "To" have none. Item 9 reuses the To row for its distance and greys From, Scale and Blend.
const ShapeCase kShapes[] = {
    {1, {kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff}},
    {2, {"Scale", "Top-Left", "Bot-Right", kOff, kOff, "Region Blend", "Stretch", "Reverse Range"}},
    {5, {"Scale", "Top-Left", "Bot-Right", kOff, kOff, "Region Blend", "Stretch", "Reverse Range"}},
    {6, {"Scale", "Center", kOff, "From ", "To ", "Region Blend", "Stretch", "Reverse Range"}},
    {7, {kOff, kOff, kOff, "From ", "To ", "Region Blend", kOff, "Reverse Range"}},
    {8, {kOff, "Center", kOff, "From ", "To ", "Region Blend", kOff, "Reverse Range"}},
    {9,
     {kOff, "Gradient Start", kOff, kOff, "Gradient Distance", kOff, "Direction", "Reverse Range"}},
    {10,
     {"Scale", "Line Start", kOff, "From ", "To ", "Region Blend", "Direction", "Reverse Range"}},
};

TEST(ChooserSupervision, EachShapeRenamesAndGreysTheRegionRows) {
    // One instance runs through the whole table, so each shape must also undo the one before:
    // Stretch is greyed by items 7 and 8, then has to come back as "Direction" for item 9.
    TestPluginEffect probe(kProbe);
    const int rows[8] = {kScale, kPoint1, kPoint2, kFrom, kTo, kBlend, kStretch, kReverse};
    for (const ShapeCase& c : kShapes) {
        SCOPED_TRACE("shape " + std::to_string(c.item));
        probe.Set("Shape=" + std::to_string(c.item));
        probe.Expect(kShape, "Shape");
        for (int i = 0; i < 8; ++i)
            probe.Expect(rows[i], c.names[i]);
    }
}

TEST(ChooserSupervision, TheSuiteIsAskedForChangesThenSavesTheStateBeforeUpdates) {
    TestPluginEffect probe(kProbe);
    probe.Set("Shape=Linear Gradient");
    const std::vector<CallRecord>& calls = probe.instance->Calls();
    // The log's size stands for "not found". The first change query and first state save are kept,
    // but the last matching rename. A missing query or save then fails the order checks below, as
    // its index cannot be less than the next one.
    size_t changed = calls.size(), saved = calls.size(), gradient = calls.size();
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].kind == CallRecord::ParamChanged && changed == calls.size()) {
            changed = i;
            // The query covers all parameters at once, not the Shape row alone.
            EXPECT_EQ(PF_ParamIndex_CHECK_ALL, calls[i].index);
        }
        if (calls[i].kind == CallRecord::CurrentState && saved == calls.size())
            saved = i;
        if (calls[i].kind == CallRecord::UpdateParamUI && calls[i].index == kPoint1 &&
            calls[i].name == "Gradient Start")
            gradient = i;
    }
    // Stops the test here, since calls[gradient] is read below and would run past the end.
    ASSERT_LT(gradient, calls.size()) << "no update renamed Point 1";
    EXPECT_LT(changed, saved);
    EXPECT_LT(saved, gradient);
    EXPECT_EQ(0, calls[gradient].flags & PF_PUI_DISABLED);
}

TEST(ChooserSupervision, TheMatteRowsFollowChannelAndType) {
    TestPluginEffect probe(kProbe);
    // No channel: every matte row is greyed out once the host asks.
    ASSERT_EQ(0, probe.instance->Send(PF_Cmd_UPDATE_PARAMS_UI));
    // Nothing has been set yet, so these names come from the update command alone.
    for (int row : {kLayer, kType, kBlack, kWhite, kSoftness, kColor, kBlurMatte, kChoke, kInvert})
        probe.Expect(row, kOff);

    probe.Set("Channel=Luma");
    probe.Expect(kLayer, "Matte Layer");
    probe.Expect(kType, "Matte Type");
    probe.Expect(kInvert, "Invert Matte");
    probe.Expect(kBlurMatte, "Blur Matte");
    probe.Expect(kChoke, "Choke Matte");
    // Luma needs no colour, and the type in force at this point uses two levels without softness.
    probe.Expect(kColor, kOff);
    probe.Expect(kBlack, "Black Level");
    probe.Expect(kWhite, "White Level");
    probe.Expect(kSoftness, kOff);

    probe.Set("Matte Type=Threshold");
    // The Black row now holds the single threshold, which leaves the White row without a use.
    probe.Expect(kBlack, "Threshold");
    probe.Expect(kWhite, kOff);
    probe.Expect(kSoftness, "Matte Softness");

    probe.Set("Matte Type=Range");
    probe.Expect(kBlack, "From");
    probe.Expect(kWhite, "To");
    probe.Expect(kSoftness, "Matte Softness");

    // The difference channels need the colour.
    probe.Set("Channel=RGB Diff");
    probe.Expect(kColor, "Color");
    // The type is still Range here, so the channel alone must grey the rows again.
    probe.Set("Channel=None");
    probe.Expect(kType, kOff);
    probe.Expect(kColor, kOff);
}

} // namespace
