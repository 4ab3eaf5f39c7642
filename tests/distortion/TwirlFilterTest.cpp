// Twirl's class on a shell made by hand (8-bit engine, as it ships): its
// control numbering, what its trackers drive, the "Apply" items, the
// descriptors the first object stores for good, and a control that cannot
// be made.
#include "RefusedAllocations.h"
#include "TwirlFilter.h"
#include "WipeShell.h"

#include "controls/AEPresetHeaderControl.h"
#include "params/ParamDescription.h"
#include "platform/HostKinds.h"

#include <gtest/gtest.h>

#include <string>

using namespace zkt;
using TwirlFilterNS::TwirlFilter;

namespace {

TEST(TwirlFilter, ControlNumbering) {
    WipeShell<TwirlFilter> shell;
    TwirlFilter& e = *shell.fEffect;
    EXPECT_EQ(62, e.GetNumberOfParams());
    const struct {
        SInt16 index;
        SInt32 id;
    } rows[] = {{0, 0},         {1, 1},         {2, 0x640015},  {3, 0x64000C},
                {6, 0x640011},  {10, 0x640013}, {12, 0x400015}, {17, 0x40082F},
                {21, 0x610021}, {23, 0x610002}, {27, 0x610004}, {49, 0x61001C},
                {50, 0x801},    {52, 0x127},    {60, 0x131},    {61, 0x640003}};
    for (const auto& r : rows)
        EXPECT_EQ(r.id, e.MapControlID(r.index)) << r.index;
    for (SInt16 outside : {SInt16(62), SInt16(-1)})
        EXPECT_EQ(0, e.MapControlID(outside)) << outside;
    // The chooser measures "Distance to Effect Center" from "Twirl Center".
    EXPECT_EQ(3, e.GetPCSpecialControlNumber());
    for (SInt32 i = 0; i < 62; ++i)
        EXPECT_NE(nullptr, e.GetControl(i)) << i;
}

// The "Apply" choice (the host counts from 1) names the point the tracker
// drives; there is one tracker.
TEST(TwirlFilter, WhatTheTrackerDrives) {
    WipeShell<TwirlFilter> shell;
    TwirlFilter& e = *shell.fEffect;
    const struct {
        SInt32 choice;
        UInt32 driven;
    } cases[] = {{1, 0}, {2, 0x610005}, {3, 0x64000C}};
    for (const auto& c : cases) {
        shell.Def(0x40082F).u.pd.value = c.choice;
        EXPECT_EQ(c.driven, e.GetMTApplyParam(0)) << c.choice;
        EXPECT_EQ(0u, e.GetMTApplyParam(UInt32(e.GetNumMotionTrackers()))) << c.choice;
    }
}

TEST(TwirlFilter, ApplyItemsReplaceTheText) {
    WipeShell<TwirlFilter> shell;
    for (const char* before : {"", "Old|Items|Here|And|More"}) {
        std::string items = before;
        EXPECT_EQ(3, shell.fEffect->BuildDynamicPopupString(items));
        EXPECT_EQ("None|Pixel Chooser|Center", items);
    }
}

// The first object of a filter ID stores the descriptors; a later one,
// under another host, leaves them as they are, slider maxima included.
TEST(TwirlFilter, FirstObjectStoresTheDescriptors) {
    constexpr int32_t kFirstUnderFinalCut = 0x54570001, kFirstElsewhere = 0x54570002;
    struct Expected {
        int32_t filter;
        bool finalCutFirst;
        float radiusMax, falloffMax;
    };
    for (const Expected& x : {Expected{kFirstUnderFinalCut, true, 1000, 500},
                              Expected{kFirstElsewhere, false, 100, 100}}) {
        PushFilterIDforParameters(x.filter);
        for (bool finalCut : {x.finalCutFirst, !x.finalCutFirst}) {
            xIsRunningFCP = finalCut;
            TwirlFilter effect;
            ParamDescription& d = effect.GetParamInfo();
            EXPECT_EQ(x.radiusMax, d[0x64000F].GetMaxSliderValue()) << finalCut;
            EXPECT_EQ(x.falloffMax, d[0x640010].GetMaxSliderValue()) << finalCut;
            EXPECT_EQ(1000.0f, d[0x64000F].GetMaxValue());
            EXPECT_EQ(300.0f, d[0x640011].GetDefaultValue().GetFloat());
            EXPECT_EQ(0.6f, d[0x64000C].GetDefaultValue().GetFloat());
            EXPECT_EQ(0.4f, d[0x64000D].GetDefaultValue().GetFloat());
            EXPECT_EQ(-1000.0f, d[0x640012].GetMinValue());
            EXPECT_EQ(-50.0f, d[0x640013].GetMinSliderValue());
        }
        xIsRunningFCP = false;
        PopFilterIDforParameters();
    }
}

// The preset header cannot be made: the set-up ends with the memory error
// and no table control exists.
TEST(TwirlFilter, RefusedControlEndsTheSetUp) {
    WipeShell<TwirlFilter> shell;
    TwirlFilter other;
    other.Initialize(PF_Cmd_RENDER, &shell.fIn, &shell.fOut, shell.fParams.data(), nullptr,
                     nullptr);
    {
        ScopedThrowingNewFailure fail(1, sizeof(AEPresetHeaderControl));
        other.PrepareParams();
        EXPECT_TRUE(ThrowingNewFailed());
    }
    EXPECT_EQ(-108, other.GetErrorStatus());
    EXPECT_NE(nullptr, other.GetControl(0));
    for (SInt32 i : {1, 2, 30, 61})
        EXPECT_EQ(nullptr, other.GetControl(i)) << i;
}

} // namespace
