// The ray-light family's supervision seen from the host: each change of
// "Light From", "Color", "Look", "Texture" or "Apply Mode" greys, restores
// and relabels the probe's rows through the host's parameter utility
// suite. The probe has no "Opaque Light" or "Apply Mix": those are skipped.
#include "SupervisedEffect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zkthost;

namespace {

// Host indexes of the probe's rows.
enum Row {
    // These are positions in the probe's control list, so a control added or removed ahead of a
    // row shifts its number and those of the rows after it.
    kExtend = 7,
    kContract = 8,
    kHoldout = 9,
    kThickness = 10,
    kSmooth = 11,
    kBloom = 12,
    kCartoon = 13,
    kTextureIntensity = 15,
    kStringiness = 16,
    kSoftness = 17,
    kStringSeed = 18,
    kStringMorph = 19,
    kShimmerAmount = 20,
    kShimmerDetail = 21,
    kShimmerRotate = 22,
    kShimmerSeed = 23,
    kShimmerMorph = 24,
    kColorSpace = 26,
    kColor2On = 27,
    kColor1 = 31,
    kColor6 = 36,
    kWhitePoint = 38,
    kApplyMode = 40,
    kLightOpacity = 41,
    kSourceOpacity = 42
};

const char* const kProbe = "ZKT Ray Probe.aex";

// One step of a supervision test: a setting in "Name=Value" form and the rows to check straight
// after it. Each row is paired with the label it must carry while live, or with kOff. Rows not
// listed go unchecked in that step.
struct Case {
    std::string setting;
    std::vector<std::pair<int, const char*>> rows;
};

// Plays the steps on a single probe, so each setting lands on the state the step before it left.
// The order of a list is therefore part of its test: a row that was off and is now expected by
// name proves the restore, not just the starting state.
void ExpectCases(const std::vector<Case>& cases) {
    TestPluginEffect probe(kProbe);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        probe.Set(c.setting);
        for (const auto& row : c.rows)
            probe.Expect(row.first, row.second);
    }
}

TEST(RaySupervision, TheEdgeRowsFollowLightFrom) {
    // The thickness row serves two purposes and changes its label with the choice: "Cartoon
    // Thickness" for cartoon edges, "Edge Intensity" for plain ones, off where no edges are used.
    // The steps from "Alpha Edges" to "Luma Edges" swap the label directly, without the row going
    // off in between.
    ExpectCases({
        {"Light From=Luma Cartoon Edges",
         {{kSmooth, "Smooth Details"},
          {kBloom, "Bloom"},
          {kCartoon, "Cartoon Threshold"},
          {kThickness, "Cartoon Thickness"}}},
        {"Light From=Luma",
         {{kSmooth, kOff}, {kBloom, kOff}, {kCartoon, kOff}, {kThickness, kOff}}},
        {"Light From=Alpha Edges",
         {{kSmooth, "Smooth Details"},
          {kBloom, "Bloom"},
          {kCartoon, kOff},
          {kThickness, "Edge Intensity"}}},
        {"Light From=Alpha Cartoon Edges",
         {{kCartoon, "Cartoon Threshold"}, {kThickness, "Cartoon Thickness"}}},
        {"Light From=Luma Edges", {{kCartoon, kOff}, {kThickness, "Edge Intensity"}}},
        {"Light From=Pixel Chooser",
         {{kSmooth, kOff}, {kBloom, kOff}, {kCartoon, kOff}, {kThickness, kOff}}},
    });
}

TEST(RaySupervision, TheCompositeAndGradientRowsFollowColor) {
    // "Image" tells the two groups apart: the composite rows stay live while the gradient's first
    // colour goes off.
    ExpectCases({
        {"Color=Light Matte",
         {{kApplyMode, kOff},
          {kLightOpacity, kOff},
          {kColorSpace, kOff},
          {kColor1, kOff},
          {kColor6, kOff},
          {kColor2On, kOff},
          {kWhitePoint, kOff}}},
        {"Color=Colorize",
         {{kApplyMode, "Apply Mode"},
          {kLightOpacity, "Light Opacity"},
          {kColorSpace, "Color Space"},
          {kColor1, "Color 1"},
          {kColor6, "Color 6"},
          {kColor2On, "Color 2 On"},
          {kWhitePoint, "White Point"}}},
        {"Color=Image",
         {{kApplyMode, "Apply Mode"}, {kLightOpacity, "Light Opacity"}, {kColor1, kOff}}},
        {"Color=View Source", {{kApplyMode, kOff}, {kColor6, kOff}}},
    });
}

TEST(RaySupervision, TheLookRowsLiveOnlyForCustomAndTheSeparator) {
    // "Look=3" picks the separator by its number. "Default" comes just before it so that the three
    // rows are off and the separator has to bring them back.
    ExpectCases({
        {"Look=Tight", {{kExtend, kOff}, {kContract, kOff}, {kHoldout, kOff}}},
        {"Look=Custom",
         {{kExtend, "Extend Rays"}, {kContract, "Contract Rays"}, {kHoldout, "Holdout Radius"}}},
        {"Look=Default", {{kExtend, kOff}, {kContract, kOff}, {kHoldout, kOff}}},
        {"Look=3",
         {{kExtend, "Extend Rays"}, {kContract, "Contract Rays"}, {kHoldout, "Holdout Radius"}}},
    });
}

TEST(RaySupervision, TheTextureRowsFollowTexture) {
    // Each list runs in step with its array of names below, matched by index. The shimmer amount
    // is left out because its row is checked on its own.
    const std::vector<int> strings = {kStringiness, kSoftness, kStringSeed, kStringMorph};
    const std::vector<int> shimmer = {kShimmerDetail, kShimmerRotate, kShimmerSeed, kShimmerMorph};
    const char* const stringNames[] = {"Stringiness", "String Softness", "String Seed",
                                       "String Morph Rate"};
    const char* const shimmerNames[] = {"Shimmer Detail", "Shimmer Rotate", "Shimmer Seed",
                                        "Shimmer Morph Rate"};
    // The intensity row is live whenever either group is. Both groups go off and come back in the
    // course of the table.
    const struct {
        const char* texture;
        bool intensity, strings, shimmer;
    } cases[] = {{"Strings", true, true, false},
                 {"Off", false, false, false},
                 {"Shimmer", true, false, true},
                 {"Contracted Strings", true, true, false},
                 {"Shimmer and Strings", true, true, true},
                 {"Shimmer and Contracted Strings", true, true, true}};
    TestPluginEffect probe(kProbe);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.texture);
        probe.Set(std::string("Texture=") + c.texture);
        probe.Expect(kTextureIntensity, c.intensity ? "Texture Intensity" : kOff);
        for (size_t i = 0; i < strings.size(); ++i)
            probe.Expect(strings[i], c.strings ? stringNames[i] : kOff);
        for (size_t i = 0; i < shimmer.size(); ++i)
            probe.Expect(shimmer[i], c.shimmer ? shimmerNames[i] : kOff);
        // Relabelled from the probe's own "Shimmer Intensity".
        probe.Expect(kShimmerAmount, c.shimmer ? "Shimmer Amount" : kOff);
    }
}

TEST(RaySupervision, SourceOpacityGoesWithApplyModeNone) {
    ExpectCases({{"Apply Mode=None", {{kSourceOpacity, kOff}}},
                 {"Apply Mode=Screen", {{kSourceOpacity, "Source Opacity"}}},
                 {"Apply Mode=Behind", {{kSourceOpacity, "Source Opacity"}}}});
}

TEST(RaySupervision, TheSuiteIsAskedForChangesThenTheStateIsSavedBeforeTheUpdates) {
    TestPluginEffect probe(kProbe);
    probe.Set("Color=Alpha");
    const std::vector<CallRecord>& calls = probe.instance->Calls();
    // The chooser's supervision runs first; the family's own pair follows
    // its updates.
    size_t lastChanged = calls.size(), lastSaved = calls.size(), opacity = calls.size();
    // Later records overwrite earlier ones, so each index ends on the last call of its kind. A
    // kind that never occurs keeps calls.size(), which fails the comparisons below: with 40 calls
    // and no saved state, lastSaved stays 40 and cannot be less than opacity.
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].kind == CallRecord::ParamChanged) {
            lastChanged = i;
            EXPECT_EQ(PF_ParamIndex_CHECK_ALL, calls[i].index);
        }
        if (calls[i].kind == CallRecord::CurrentState)
            lastSaved = i;
        if (calls[i].kind == CallRecord::UpdateParamUI && calls[i].index == kLightOpacity)
            opacity = i;
    }
    // This has to stop the test, since the last check indexes the calls with opacity.
    ASSERT_LT(opacity, calls.size()) << "Light Opacity was not updated";
    EXPECT_LT(lastChanged, lastSaved);
    EXPECT_LT(lastSaved, opacity);
    EXPECT_NE(0, calls[opacity].flags & PF_PUI_DISABLED);
}

} // namespace
