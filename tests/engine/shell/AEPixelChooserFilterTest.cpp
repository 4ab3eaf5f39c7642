// The pixel-chooser base on records made by hand: the group's controls as
// the flags shape them, the region and matte values it writes into a key
// frame, the shape conversions, and the tracker base's questions.
#include "shell/AEPixelChooserFilter.h"

#include "controls/AEStandardControls.h"
#include "TestHost.h"
#include "params/KeyFrame.h"
#include "zktport/Alerts.h"
#include "zktport/Replies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace zkt;

namespace {

// The group in the order the base builds it, after the input layer.
const std::vector<SInt32> kGroup = {0,        0x610021, 0x610001, 0x610002, 0x61001D, 0x610003,
                                    0x610023, 0x610004, 0x610005, 0x610007, 0x610009, 0x61000A,
                                    0x61001F, 0x61000C, 0x61000B, 0x61000D, 0x61000E, 0x61000F,
                                    0x610010, 0x610011, 0x610012, 0x610013, 0x610014, 0x610015,
                                    0x610016, 0x610017, 0x610018, 0x610019, 0x61001A, 0x61001C};

// Takes the list by value, so kGroup itself stays whole. Each ID in gone has to be in ids: find
// would otherwise return end(), which erase must not be given.
std::vector<SInt32> Without(std::vector<SInt32> ids, std::vector<SInt32> gone) {
    for (SInt32 id : gone)
        ids.erase(std::find(ids.begin(), ids.end(), id));
    return ids;
}

// Counts separators, not names: "A|B|C" has two bars and so three items, while an empty string
// still counts as one.
int NumMenuItemsOf(const std::string& items) {
    return int(std::count(items.begin(), items.end(), '|')) + 1;
}

// A concrete effect whose layout is just a list of IDs: the position in fIDs is the control
// number. Leaving an ID out therefore moves the later controls down by one, which is how the tests
// below try shorter groups.
class ChooserEffect : public AEPixelChooserFilter {
public:
    ChooserEffect(std::vector<SInt32> ids, UInt32 flags) : fIDs(std::move(ids)), fOptions(flags) {}
    const char* GetFilterName() const override { return "ZKT Chooser Test"; }
    SInt16 GetNumberOfParams() const override { return SInt16(fIDs.size()); }
    SInt32 About(char*) const override { return 0; }
    UInt32 GetMyVersion() const override { return 1; }
    SInt32 GetMyOutFlags() const override { return 0; }
    bool UsesNewPCScheme() const override { return fNewScheme; }
    // A negative index turns into a huge size_t and fails the same comparison as one past the end,
    // so both give 0.
    SInt32 MapControlID(SInt16 index) override {
        return size_t(index) < fIDs.size() ? fIDs[size_t(index)] : 0;
    }
    // Control 0 has to be the input layer, matching the leading 0 of kGroup. The base then places
    // the group after it, shaped by the flags given to the constructor.
    void InitParamObjects() override {
        SetControl(0, new AEInputLayerControl);
        InitPixelChooserParamObjects(fOptions);
    }
    std::vector<SInt32> fIDs;
    UInt32 fOptions;
    bool fNewScheme = true;
};

class PixelChooserBase : public ::testing::Test {
protected:
    // The host switches are globals, so each is cleared here before a test builds its effect; a
    // test that needs one sets it itself.
    void SetUp() override {
        xIsRunningVKF = xIsRunningAVX = xIsRunningFCP = xIsRunningPRM = false;
        xIsRunningAE5 = xIsRunningCombustion = false;
        fIn.version = PF_SpecVersion{13, 0};
        // 100 units of a 3000-per-second clock, so one frame lasts 1/30 second.
        fIn.time_step = 100;
        fIn.time_scale = 3000;
        fIn.width = fIn.height = 100;
        fIn.downsample_x = fIn.downsample_y = PF_RationalScale{1, 1};
        // The records must have their final number before their addresses go into fParams, since a
        // later resize could move them and leave the pointers dangling. 64 is ample for the 30
        // entries of kGroup.
        fDefs.resize(64);
        for (PF_ParamDef& d : fDefs)
            std::memset(&d, 0, sizeof d);
        for (PF_ParamDef& d : fDefs)
            fParams.push_back(&d);
        fParams.push_back(nullptr);
        fDefs[0].u.ld.width = fDefs[0].u.ld.height = 100;
    }
    // Replaces the effect but does not itself clear fDefs, so a test that calls it twice should
    // set the values it depends on after the second call.
    void Make(std::vector<SInt32> ids, UInt32 flags) {
        fEffect.reset(new ChooserEffect(std::move(ids), flags));
        fEffect->Initialize(PF_Cmd_RENDER, &fIn, &fOut, fParams.data(), nullptr, nullptr);
        fEffect->PrepareParams();
    }
    // The host's record of a member, found by its parameter ID.
    PF_ParamDef& Def(SInt32 id) {
        // Goes from parameter ID to control number to the host's index, since records are stored
        // in host order. A member that is not found fails the expectation and then falls back to
        // record 0, so the test carries on without indexing out of range.
        const SInt32 index = fEffect->HostControlIndex(UInt32(fEffect->GetControlNumber(id)));
        EXPECT_GE(index, 0) << std::hex << id;
        return fDefs[size_t(std::max(index, 0))];
    }
    // Fixed-point records hold 65536 units to the whole, so 10 is stored as 655360. The cast cuts
    // off what is left below one unit.
    void Slider(SInt32 id, float v) { Def(id).u.fd.value = PF_Fixed(v * 65536.0f); }
    void Popup(SInt32 id, int item) { Def(id).u.pd.value = item; }
    // Fractions of the 100-pixel frame.
    void Point(SInt32 id, float x, float y) {
        // Points are stored as fixed-point pixels: a fraction of 0.2 becomes pixel 20, then 20 *
        // 65536.
        Def(id).u.td.x_value = PF_Fixed(x * 100.0f * 65536.0f);
        Def(id).u.td.y_value = PF_Fixed(y * 100.0f * 65536.0f);
    }
    // Builds a new key frame on each call, so a value found in it cannot be left from an earlier
    // shape or slider setting. The current records are read again each time.
    float Written(UInt32 id) {
        TestHost host;
        KeyFrame kf(&host);
        fEffect->StuffPixelChooserParmsInKeyframe(kf);
        return kf.GetParamValue(id).GetFloat();
    }

    PF_InData fIn = {};
    PF_OutData fOut = {};
    std::vector<PF_ParamDef> fDefs;
    std::vector<PF_ParamDef*> fParams;
    std::unique_ptr<ChooserEffect> fEffect;
};

TEST_F(PixelChooserBase, TheControlTableFindsEveryMemberByItsNewID) {
    Make(kGroup, 0);
    for (int k = 0; k < AEPixelChooserFilter::kMemberCount; ++k) {
        const UInt32 id = AEPixelChooserFilter::NewSchemeID(k);
        const auto it = std::find(kGroup.begin(), kGroup.end(), SInt32(id));
        // -1 is the answer for a member without a new ID as well as for one whose ID is not in the
        // group. Otherwise the control number equals the position in kGroup, the input layer being
        // 0.
        const SInt32 expected = id == 0 || it == kGroup.end() ? -1 : SInt32(it - kGroup.begin());
        EXPECT_EQ(expected, fEffect->GetMemberControl(k)) << "member " << k;
    }
    EXPECT_TRUE(fEffect->HasMotionTracker());
    EXPECT_TRUE(fEffect->NeedsAVXOverlay());
}

TEST_F(PixelChooserBase, AnOldSchemeEffectHasNoTracker) {
    fEffect.reset(new ChooserEffect(kGroup, 0));
    // Switched after construction and without Make, so both answers have to come without
    // Initialize or PrepareParams having run.
    fEffect->fNewScheme = false;
    EXPECT_FALSE(fEffect->HasMotionTracker());
    EXPECT_FALSE(fEffect->NeedsAVXOverlay());
}

TEST_F(PixelChooserBase, StandAloneGroupsHaveNoHeaderPresetRowOrEnd) {
    // Four of the 30 entries go, leaving 26. The ID list must lose the same controls the
    // stand-alone flag drops, or the remaining IDs would no longer line up with the controls the
    // base builds.
    Make(Without(kGroup, {0x610021, 0x610001, 0x610002, 0x61001C}),
         AEPixelChooserFilter::kPcStandAlone);
    EXPECT_TRUE(fEffect->IsStandAlonePC());
    EXPECT_EQ(-1, fEffect->GetMemberControl(AEPixelChooserFilter::kPixelChooser));
    // Every control took its place: the last one is the matte group's end.
    EXPECT_NE(nullptr, fEffect->GetControl(SInt32(fEffect->fIDs.size()) - 1));
}

TEST_F(PixelChooserBase, TheLowestDistanceFlagNamesTheEleventhShape) {
    struct Case {
        UInt32 flags;
        const char* last;
        int count;
    };
    // Where two distance bits are set, the lower one decides: 0x200 with 0x800 gives the light,
    // 0x800 with 0x2000 the peak point. Without such a bit the menu stops at its ten fixed shapes.
    const Case cases[] = {{0, "Distance to Line", 10},
                          {0x200 | 0x800, "Distance to Light", 11},
                          {0x400, "Distance to Effect Center", 11},
                          {0x800 | 0x2000, "Distance to Peak Point", 11},
                          {0x1000, "Distance to Pan Point", 11},
                          {0x2000, "Distance to Position Point", 11}};
    for (const Case& c : cases) {
        Make(kGroup, c.flags);
        auto* shape = dynamic_cast<AEPopupControl*>(
            fEffect->GetControl(fEffect->GetMemberControl(AEPixelChooserFilter::kShape)));
        // The cast gives null for a control of another kind, so the test must stop here before the
        // menu string is read.
        ASSERT_NE(nullptr, shape);
        const std::string items = shape->GetMenuString();
        // Takes the text after the last bar. With no bar at all, rfind gives npos, and adding 1
        // wraps to 0, which yields the whole string.
        EXPECT_EQ(c.last, items.substr(items.rfind('|') + 1)) << std::hex << c.flags;
        EXPECT_EQ(c.count, NumMenuItemsOf(items)) << std::hex << c.flags;
    }
}

TEST_F(PixelChooserBase, ShapeChoicesAndRegionTypesConvert) {
    Make(kGroup, 0);
    struct Case {
        UInt32 flags;
        SInt32 value;
        SInt32 toType;   // UserChoiceToPCRType(value)
        UInt32 toChoice; // PCRTypeToUserChoice(value)
    };
    // Only flag 0x100 makes 11 a valid shape; without it 11 turns into type 0 one way and choice 6
    // the other. 12 and -1 are out of range with or without the flag and fall back to type 0 and
    // choice 1. -1 reaches UserChoiceToPCRType as the largest UInt32, so it also checks the upper
    // bound.
    const Case cases[] = {{0, 0, 0, 0},  {0, 10, 10, 10},   {0, 11, 0, 6}, {0x100, 11, 11, 11},
                          {0, 12, 0, 1}, {0x100, 12, 0, 1}, {0, -1, 0, 1}, {0, 5, 5, 5}};
    for (const Case& c : cases) {
        fEffect->SetFlags(c.flags);
        EXPECT_EQ(c.toType, fEffect->UserChoiceToPCRType(UInt32(c.value))) << c.value;
        EXPECT_EQ(c.toChoice, fEffect->PCRTypeToUserChoice(c.value)) << c.value;
    }
    for (UInt32 id : {955u, 0x610004u})
        EXPECT_TRUE(fEffect->IsPixelChooserRegionID(id));
    // The direct neighbours of both accepted IDs are tried, so a range test in place of two exact
    // comparisons would fail here.
    for (UInt32 id : {954u, 956u, 0x610003u, 0x610005u, 0u})
        EXPECT_FALSE(fEffect->IsPixelChooserRegionID(id));
    std::string items;
    EXPECT_EQ(2, fEffect->BuildDynamicPopupString(items));
    EXPECT_EQ("None|Pixel Chooser", items);
}

// Shape items are 1-based: 2 Inside Rectangle, 6 Distance to Point, 9
// Linear Gradient.
TEST_F(PixelChooserBase, RegionValuesFollowTheShape) {
    Make(kGroup, 0);
    // The two points are opposite corners. With the 0x61001F slider at 100 and no stretch they
    // come through unchanged as 694 to 697, and the half height is (0.4 - 0.2) / 2 = 0.1.
    Popup(0x610004, 2);
    Point(0x610005, 0.2f, 0.2f);
    Point(0x610007, 0.6f, 0.4f);
    Slider(0x61001F, 100);
    Slider(0x61000C, 0);
    EXPECT_NEAR(0.2f, Written(694), 1e-4);
    EXPECT_NEAR(0.2f, Written(695), 1e-4);
    EXPECT_NEAR(0.6f, Written(696), 1e-4);
    EXPECT_NEAR(0.4f, Written(697), 1e-4);
    EXPECT_NEAR(0.1f, fEffect->GetRegionHalfHeight(), 1e-4);

    // Stretch 10 widens the half width 0.2 by 1.33.
    Slider(0x61000C, 10);
    // Both sides move out about the centre 0.4: 0.2 * 0.33 = 0.066, so 0.2 becomes 0.134 and 0.6
    // becomes 0.666. The top edge must stay where it was.
    EXPECT_NEAR(0.2f - 0.066f, Written(694), 1e-4);
    EXPECT_NEAR(0.6f + 0.066f, Written(696), 1e-4);
    EXPECT_NEAR(0.2f, Written(695), 1e-4);
    // Negative stretch makes it taller instead.
    Slider(0x61000C, -10);
    EXPECT_NEAR(0.2f, Written(694), 1e-4);
    // The vertical centre is 0.3 and the half height 0.1 grows to 0.133, which puts the top edge
    // at 0.167.
    EXPECT_NEAR(0.3f - 0.1f * 1.33f, Written(695), 1e-4);

    Popup(0x610004, 6);
    Slider(0x610009, -50);
    Slider(0x61000A, 30);
    Slider(0x61001F, 200);
    // The 0x61001F slider is a percentage that scales both distances: -50 % * 2 = -1.0 and 30 % *
    // 2 = 0.6. The point in 113 is not scaled and stays at 0.2.
    EXPECT_NEAR(-1.0f, Written(107), 1e-4);
    EXPECT_NEAR(0.6f, Written(108), 1e-4);
    EXPECT_NEAR(0.2f, Written(113), 1e-4);

    // A gradient of "To" 0 keeps a length of 0.001.
    Popup(0x610004, 9);
    Slider(0x61000A, 0);
    Slider(0x61000C, 0);
    EXPECT_NEAR(0.2f + 0.001f, Written(696), 1e-5);
    EXPECT_NEAR(0.2f, Written(697), 1e-5);
}

TEST_F(PixelChooserBase, MissingControlsTakeTheirDefaults) {
    Make(Without(kGroup, {0x61001D}), 0);
    // The records are zeroed, so 100 can only be the default for a control the effect lacks. With
    // the control back in the group, its slider value is used.
    EXPECT_FLOAT_EQ(100.0f, Written(0x61001D));
    Make(kGroup, 0);
    Slider(0x61001D, 40);
    EXPECT_FLOAT_EQ(40.0f, Written(0x61001D));
}

TEST_F(PixelChooserBase, TheMatteTypePicksWhereItsThreeValuesGo) {
    Make(kGroup, 0);
    Popup(0x610010, 2);
    Slider(0x610013, 10);
    Slider(0x610014, 200);
    Slider(0x610015, 30);
    struct Case {
        int item;
        std::vector<std::pair<UInt32, float>> values;
    };
    // Type 1 takes the first two sliders, type 2 the first and third, and type 3 all three. Three
    // different slider values make a swapped or skipped one show.
    const Case cases[] = {{1, {{699, 10}, {700, 200}}},
                          {2, {{701, 10}, {702, 30}}},
                          {3, {{104, 10}, {105, 200}, {106, 30}}}};
    for (const Case& c : cases) {
        Popup(0x610012, c.item);
        for (const auto& [id, v] : c.values)
            EXPECT_FLOAT_EQ(v, Written(id)) << "type " << c.item << " id " << id;
    }
}

// --- the tracker base's questions ----------------------------------------------

struct AskedTexts {
    // The alert channel calls a plain function, so the object travels as the context pointer. It
    // must therefore stay at one address while its sink is installed.
    static void Sink(const char* caption, const char* text, uint32_t, void* context) {
        static_cast<AskedTexts*>(context)->asked.push_back(std::string(caption) + "|" + text);
    }
    AskedTexts() {
        // The sink in place is saved before it is replaced, so the destructor can put it back.
        // Replies are cleared at both ends, so none crosses from one test to another.
        zkt_alert_get_sink(&fSink, &fContext);
        zkt_alert_set_sink(Sink, this);
        zkt_ClearReplies(ZKT_REPLY_MESSAGE_BOX);
    }
    ~AskedTexts() {
        zkt_alert_set_sink(fSink, fContext);
        zkt_ClearReplies(ZKT_REPLY_MESSAGE_BOX);
    }
    std::vector<std::string> asked;
    ZktAlertSink fSink = nullptr;
    void* fContext = nullptr;
};

TEST_F(PixelChooserBase, TrackerQuestionsAnswerFromTheReplyChannel) {
    Make(kGroup, 0);
    AskedTexts texts;
    struct Case {
        MTDialogMsg message;
        int reply; // 0: none queued
        SInt16 answer;
        bool yes; // the stored answer after the box
        bool shown;
    };
    // Yes and No both return 0 for the first question and differ only in the stored answer. A
    // refused or unanswered box returns -1 with the stored answer true. The field notice gives -1
    // without a box, even with IDYES queued.
    const Case cases[] = {
        {kAskTrackFromCurrent, IDYES, 0, true, true},
        {kAskTrackFromCurrent, IDNO, 0, false, true},
        {kAskResetTrackerData, IDYES, 0, true, true},
        {kAskResetTrackerData, IDCANCEL, -1, true, true},
        {kAskResetTrackerData, 0, -1, true, true},
        {kRewindToKeyFrame, 0, -1, true, true},
        {kFieldTrackingNotice, IDYES, -1, true, false},
    };
    for (const Case& c : cases) {
        texts.asked.clear();
        // A reply of 0 stands for an empty queue, so whatever the previous case left must go
        // first.
        zkt_ClearReplies(ZKT_REPLY_MESSAGE_BOX);
        if (c.reply)
            zkt_PushReply(ZKT_REPLY_MESSAGE_BOX, c.reply, nullptr);
        EXPECT_EQ(c.answer, fEffect->DoTrackerDialog(c.message)) << int(c.message);
        EXPECT_EQ(c.yes, fEffect->GetTrackerAnswer()) << int(c.message);
        EXPECT_EQ(c.shown ? 1u : 0u, texts.asked.size()) << int(c.message);
    }
    texts.asked.clear();
    fEffect->DoTrackerDialog(kAskResetTrackerData);
    ASSERT_EQ(1u, texts.asked.size());
    EXPECT_EQ("ZKT Motion Tracker|\nReset all the tracker data?\n\n", texts.asked[0]);
    texts.asked.clear();
    // Without an argument the dialog shows the rewind text.
    fEffect->DoTrackerDialog();
    ASSERT_EQ(1u, texts.asked.size());
    EXPECT_EQ("ZKT Motion Tracker|\nPlease Rewind the CTI to a KeyFrame and Play to Track.\n\nOr "
              "add a new KeyFrame to continue tracking from this time.",
              texts.asked[0]);
}

// The host wrapper's rendering-state calls around the box: each records the
// flag and how many boxes had been shown by then.
std::vector<std::string> gStateCalls;
// The recorder is called without a context argument, so it reaches the box count through this
// pointer, which must be set before a dialog runs.
const AskedTexts* gStateTexts = nullptr;
// A made-up address that this test only passes on and compares, never reads through.
VKF_StrataInstance* const kWrapperInstance = reinterpret_cast<VKF_StrataInstance*>(0x5A5A0);

// An entry such as "off@0" means rendering was switched off before a box appeared, and "on@1" that
// it resumed after one. A call with another instance gets a suffix, so it cannot match the
// expected text.
void RecordRenderingState(VKF_StrataInstance* instance, bool rendering) {
    gStateCalls.push_back(std::string(rendering ? "on" : "off") + "@" +
                          std::to_string(gStateTexts->asked.size()) +
                          (instance == kWrapperInstance ? "" : " (other instance)"));
}

TEST_F(PixelChooserBase, TrackerQuestionsStopRenderingAroundTheBox) {
    Make(kGroup, 0);
    AskedTexts texts;
    gStateTexts = &texts;
    SetAVXInstance(kWrapperInstance);
    SetRenderingStateFunction(RecordRenderingState);
    struct Case {
        MTDialogMsg message;
        bool premiere;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {kAskTrackFromCurrent, false, {"off@0", "on@1"}},
        {kRewindToKeyFrame, false, {"off@0", "on@1"}},
        {kFieldTrackingNotice, false, {"off@0", "on@0"}},
        {kAskResetTrackerData, true, {"off@0"}},
    };
    for (const Case& c : cases) {
        // The number after "@" is the size of this list, so it has to start from zero in each
        // case.
        texts.asked.clear();
        gStateCalls.clear();
        xIsRunningPRM = c.premiere;
        zkt_PushReply(ZKT_REPLY_MESSAGE_BOX, IDYES, nullptr);
        fEffect->DoTrackerDialog(c.message);
        EXPECT_EQ(c.calls, gStateCalls) << int(c.message);
        zkt_ClearReplies(ZKT_REPLY_MESSAGE_BOX);
    }
    // These settings outlive the test, and texts is a local that is about to be destroyed, so the
    // hook and the pointer to it must both be cleared.
    xIsRunningPRM = false;
    SetRenderingStateFunction(nullptr);
    SetAVXInstance(nullptr);
    gStateTexts = nullptr;
}

TEST_F(PixelChooserBase, PremiereAsksNothingAndAnswersZero) {
    Make(kGroup, 0);
    AskedTexts texts;
    xIsRunningPRM = true;
    zkt_PushReply(ZKT_REPLY_MESSAGE_BOX, IDNO, nullptr);
    EXPECT_EQ(0, fEffect->DoTrackerDialog(kAskTrackFromCurrent));
    EXPECT_FALSE(fEffect->GetTrackerAnswer());
    // With IDNO queued, other hosts also give 0 and a false answer, but after showing a box. The
    // empty list is what tells Premiere's path apart.
    EXPECT_TRUE(texts.asked.empty());
    xIsRunningPRM = false;
}

} // namespace
