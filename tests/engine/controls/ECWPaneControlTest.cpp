// Custom rows: declared size, drawing into the window, the press and
// release state machine and the pane's hand-over to its widgets.
#include "controls/AECustomControl.h"
#include "controls/ECWControl.h"
#include "controls/ECWPaneControl.h"

#include "PaneTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace zkt;
using namespace panetest;

namespace {

// Control 0 a plain separator, control 1 the row a test makes, control 2
// the control a button row marks as changed.
std::function<void(PaneEffect&)> Rows(std::function<AEControl*()> row) {
    // The row is made when the effect runs this function, not when Rows is called. The maker is
    // captured by value because the returned function outlives the call.
    return [row](PaneEffect& effect) {
        effect.SetControl(0, new AEPixSeparatorControl(0, "Top", kBluePicture, kPixSepNormal));
        effect.SetControl(1, row());
        effect.SetControl(2, new AEPixSeparatorControl(2, "Linked", kBluePicture, kPixSepNormal));
    };
}

TEST(PixSeparator, DeclaresThePictureSizeAndStartsCollapsedAsAsked) {
    HostFlags flags;
    struct Case {
        SInt16 picture;
        PixSepStateFlag state;
        SInt16 width, height;
        bool collapsed;
    };
    // The first two cases share a picture and so a size, and differ only in the state asked for.
    // The third asks for the normal state and is collapsed all the same, with a size of 0 by 0.
    const Case cases[] = {
        {kSeparatorPicture, kPixSepNormal, 300, 20, false},
        {kSeparatorPicture, kPixSepCollapsed, 300, 20, true},
        {kMissingPicture, kPixSepNormal, 0, 0, true}, // a missing picture always collapses
    };
    for (const Case& c : cases) {
        AEPixSeparatorControl row(1, "Row", c.picture, c.state);
        EXPECT_EQ(0, row.Param_Setup());
        const PF_ParamDef& def = row.GetParamDef();
        EXPECT_EQ(PF_Param_NO_DATA, def.param_type);
        EXPECT_EQ(c.width, def.ui_width) << c.picture;
        EXPECT_EQ(c.height, def.ui_height) << c.picture;
        EXPECT_TRUE(def.ui_flags & PF_PUI_CONTROL);
        EXPECT_EQ(c.collapsed, (def.flags & PF_ParamFlag_START_COLLAPSED) != 0) << c.picture;
        EXPECT_EQ(-1, row.GetParamID_1());
        PF_CustomUIInfo info{};
        EXPECT_TRUE(row.CustomUI_Setup(&info));
        // The whole mask is compared, so the row must ask for effect window events and for nothing
        // else.
        EXPECT_EQ(PF_EI_EFFECT_WINDOW, info.events);
    }
}

TEST(PixSeparator, DrawsThePictureIntoTheFrameCutToTheRowSize) {
    HostFlags flags;
    // A frame wider and taller than the picture keeps the picture's size; a
    // lower one squeezes the picture to the frame's height.
    struct Case {
        PF_Rect frame;
        int drawnHeight;
    };
    // Frames read top, left, bottom, right: 30 rows by 400 columns, then 10 by 400. The picture is
    // 20 by 300, so the first frame leaves ten rows free below it and the second halves its
    // height.
    const Case cases[] = {{{30, 50, 60, 450}, 20}, {{30, 50, 40, 450}, 10}};
    for (const Case& c : cases) {
        // The frame reaches to column 450, so the window is made 500 wide to leave untouched paper
        // on its right.
        PaneHost host(500, 120);
        PaneEffect effect;
        effect.build = Rows(
            [] { return new AEPixSeparatorControl(1, "Sep", kSeparatorPicture, kPixSepNormal); });
        host.event.frame = c.frame;
        EXPECT_EQ(0, host.Draw(effect, 1));
        EXPECT_TRUE(host.Handled());
        // Each sample is mapped back to the picture by the ratio of the heights: in the low frame,
        // window row 33 must show picture row 3 * 20 / 10 = 6. Columns are not scaled.
        for (int y = 30; y < 30 + c.drawnHeight; y += 3)
            for (int x = 50; x < 350; x += 7)
                ASSERT_EQ(SeparatorPixel(x - 50, (y - 30) * 20 / c.drawnHeight), host.Pixel(x, y))
                    << x << "," << y;
        // The rest of the frame is erased; outside it nothing changes.
        EXPECT_EQ(kWhite, host.Pixel(350, 30));
        // Column 449 and row bottom - 1 are the last in the frame; columns 49 and 450 and row
        // bottom are the first outside. An erase that is off by one fails on one side or the
        // other.
        EXPECT_EQ(kWhite, host.Pixel(449, c.frame.bottom - 1));
        if (c.drawnHeight == 20) {
            EXPECT_EQ(kWhite, host.Pixel(60, 55)); // below the picture, inside the frame
        }
        EXPECT_EQ(kPaper, host.Pixel(450, 30));
        EXPECT_EQ(kPaper, host.Pixel(49, 30));
        EXPECT_EQ(kPaper, host.Pixel(60, c.frame.bottom));
        EXPECT_EQ(&host.port, host.portsAsked.at(0));
    }
}

TEST(PixSeparator, AMissingPictureErasesTheFrameOnly) {
    HostFlags flags;
    PaneHost host;
    PaneEffect effect;
    effect.build =
        Rows([] { return new AEPixSeparatorControl(1, "Sep", kMissingPicture, kPixSepNormal); });
    EXPECT_EQ(0, host.Draw(effect, 1));
    EXPECT_TRUE(host.Handled());
    // This pixel and the next one checked are opposite corners of the 300 by 60 frame, so the
    // whole of it has to be erased even with no picture to give a size.
    EXPECT_EQ(kWhite, host.Pixel(50, 30));
    EXPECT_EQ(kWhite, host.Pixel(349, 89));
    EXPECT_EQ(kPaper, host.Pixel(350, 89));
}

TEST(PixSeparator, ContextsThatCannotBeDrawnOnAreLeftAlone) {
    struct Case {
        const char* what;
        bool memoryContext;
        PF_Err hostError;
        bool* flag;
        SInt32 result;
        bool handled;
        int cgrafCalls;
    };
    // Cases one, three and four get the same windowless context; the host flag alone decides
    // whether the event counts as handled. The host's error 7 comes back unchanged. With the Avid
    // flag the row returns before it asks for a context, hence 0 calls.
    const Case cases[] = {
        {"a context of no window", true, 0, nullptr, 0, false, 1},
        {"the host's error", false, 7, nullptr, 7, false, 1},
        {"no window, in Premiere", true, 0, &xIsRunningPRM, 0, true, 1},
        {"no window, in the maker's host", true, 0, &xIsRunningVKF, 0, true, 1},
        {"Avid: nothing is asked", false, 0, &xIsRunningAVX, 0, false, 0},
    };
    for (const Case& c : cases) {
        HostFlags flags;
        PaneHost host;
        HDC memory = CreateCompatibleDC(nullptr);
        // A new memory context has a surface of a single pixel; the bitmap gives it one as large
        // as a row could need.
        HBITMAP bitmap = CreateCompatibleBitmap(memory, 400, 120);
        HGDIOBJ old = SelectObject(memory, bitmap);
        if (c.memoryContext)
            host.answer = memory;
        host.cgrafError = c.hostError;
        if (c.flag)
            *c.flag = true;
        PaneEffect effect;
        effect.build = Rows(
            [] { return new AEPixSeparatorControl(1, "Sep", kSeparatorPicture, kPixSepNormal); });
        EXPECT_EQ(c.result, host.Draw(effect, 1)) << c.what;
        EXPECT_EQ(c.handled, host.Handled()) << c.what;
        EXPECT_EQ(c.cgrafCalls, host.cgrafCalls) << c.what;
        EXPECT_EQ(kPaper, host.Pixel(60, 35)) << c.what; // the window is never drawn on
        // A bitmap cannot be deleted while it is selected into a context, so the original goes
        // back first.
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
    }
}

TEST(CustomControl, RoutesEventsByWindowAreaAndType) {
    HostFlags flags;
    PaneHost host;
    AEPixSeparatorControl row(1, "Sep", kSeparatorPicture, kPixSepNormal);
    // A null event is answered with an error code; the row must not read its window or area first.
    EXPECT_EQ(kEffectErrStructDamaged, row.HandleEvent(nullptr));

    // Other windows' events are not touched.
    PF_EventContext comp{PF_Window_COMP, 1, 0, 0};
    PF_EventExtra event = host.event;
    event.context = &comp;
    event.e_type = PF_Event_DRAW;
    event.area = PF_Area_CONTROL;
    // Bit 0x40 is only a marker. It has to survive the calls below, so a row that overwrote the
    // flags, or added the handled bit to an event it leaves alone, would fail the comparisons.
    event.evt_out_flags = 0x40;
    EXPECT_EQ(0, row.HandleEvent(&event));
    EXPECT_EQ(0x40, event.evt_out_flags);

    // A title draw is the base's (not handled); other bits stay.
    event.context = &host.context;
    event.area = PF_Area_TITLE;
    EXPECT_EQ(0, row.HandleEvent(&event));
    EXPECT_EQ(0x40, event.evt_out_flags);
    event.area = PF_Area_NONE;
    EXPECT_EQ(0, row.HandleEvent(&event));
    EXPECT_EQ(0x40, event.evt_out_flags);

    // An effect outside a host call has no host to give a context: an error,
    // nothing drawn.
    PaneEffect idle;
    // The calls above returned without needing an effect. A draw in the control area does need
    // one, and a host behind it.
    row.SetFilterContext(&idle);
    event.area = PF_Area_CONTROL;
    EXPECT_EQ(paramErr, row.HandleEvent(&event));
    EXPECT_EQ(0x40, event.evt_out_flags);
}

TEST(DynamicPixMapSeparator, ShowsTheEffectsPreviewInsetInTheDevicesOrder) {
    HostFlags flags;
    PaneHost host;
    PaneEffect effect;
    effect.build = Rows([] {
        return new AEDynamicPixMapSeparatorControl(1, "Preview", kSeparatorPicture, kPixSepNormal);
    });
    // The frame has the picture's own size, 20 by 300, so picture pixels map one to one. Inset by
    // 2, the preview covers rows 32 to 47 and columns 52 to 347.
    host.event.frame = PF_Rect{30, 50, 50, 350};
    // Pure red reveals a swapped channel order at once, since it would read back as 0x0000FF.
    effect.previewColour = Colour(255, 255, 0, 0); // opaque red
    EXPECT_EQ(0, host.Draw(effect, 1));
    EXPECT_TRUE(host.Handled());
    EXPECT_EQ(1, effect.previews);
    for (int y = 32; y < 48; y += 5)
        for (int x = 52; x < 348; x += 11)
            ASSERT_EQ(0xFF0000u, host.Pixel(x, y)) << x << "," << y;
    // The two outer pixels on every side still show the picture.
    EXPECT_EQ(SeparatorPixel(1, 1), host.Pixel(51, 31));
    // Frame point (298, 18) is the first one past the preview at its far corner. With the red
    // samples that start at (52, 32), this fixes the inset at two pixels.
    EXPECT_EQ(SeparatorPixel(298, 18), host.Pixel(348, 48));
    EXPECT_EQ(SeparatorPixel(100, 19), host.Pixel(150, 49));

    // A row without its picture has no room for a preview.
    PaneEffect bare;
    bare.build = Rows([] {
        return new AEDynamicPixMapSeparatorControl(1, "Preview", kMissingPicture, kPixSepNormal);
    });
    // The window still shows red from the draw before, so the white pixel checked below proves
    // that the frame was erased anew.
    EXPECT_EQ(0, host.Draw(bare, 1));
    EXPECT_TRUE(host.Handled());
    EXPECT_EQ(0, bare.previews);
    EXPECT_EQ(kWhite, host.Pixel(60, 35));
}

// A row that records the clicks its press state machine makes.
class RecordingRow : public ButtonPixSeparatorControl {
public:
    // The linked control is number 2, so the tests look for change marks on that parameter.
    RecordingRow() : ButtonPixSeparatorControl(1, "Row", kSeparatorPicture, 2, kPixSepNormal) {}
    bool DoClick(PF_EventExtra&, bool* changed) override {
        // A click reports a change and a double click does not, so the linked parameter's flags
        // also tell which of the two was called.
        ++clicks;
        *changed = true;
        return true;
    }
    bool DoDoubleClick(PF_EventExtra&, bool*) override {
        ++doubleClicks;
        return true;
    }
    // The release is offered here before it is judged as a click. False lets that judgement go on;
    // true ends it, and neither counter moves.
    bool DoMouseUp(PF_EventExtra&, bool* changed) override {
        *changed = false;
        return takeRelease;
    }
    int clicks = 0;
    int doubleClicks = 0;
    bool takeRelease = false;
};

TEST(ButtonPixSeparator, APressIsKeptInTheEventAndAsksForDrags) {
    HostFlags flags;
    PaneHost host;
    PaneEffect effect;
    effect.build = Rows([] { return new RecordingRow; });
    host.Press(effect, 1, 40, 60, 1000);
    // The press point is packed with the row in the upper 16 bits and the column in the lower: 40
    // * 65536 + 60 = 2621500. The time fills the next word. The release is measured against both.
    EXPECT_EQ((40 << 16) | 60, host.event.u.do_click.continue_refcon[0]);
    EXPECT_EQ(1000, host.event.u.do_click.continue_refcon[1]);
    EXPECT_TRUE(host.event.u.do_click.send_drag);
    EXPECT_TRUE(host.Handled());
    EXPECT_EQ(0, host.ChangeFlags(2)); // nothing took it, so nothing changed
}

TEST(ButtonPixSeparator, AReleaseNearInPlaceAndTimeIsAClick) {
    HostFlags flags;
    struct Case {
        int dv, dh;
        uint32_t pressAt, releaseAt;
        int count;
        int clicks, doubleClicks;
    };
    // A click may travel at most 3 pixels in each direction and must take fewer than 30 ticks: 3
    // and -3 pass, 4 and -5 fail, 29 passes and 30 fails. A click count of 2 makes a double click,
    // a count of 3 neither kind. In the last case the release stamp is the smaller number, so the
    // difference has to be taken unsigned.
    const Case cases[] = {
        {0, 0, 1000, 1029, 1, 1, 0},
        {3, -3, 1000, 1000, 1, 1, 0},
        {4, 0, 1000, 1000, 1, 0, 0},
        {0, -5, 1000, 1000, 1, 0, 0},
        {0, 0, 1000, 1030, 1, 0, 0},
        {0, 0, 1000, 1040, 1, 0, 0},
        {1, 1, 1000, 1005, 2, 0, 1},
        {0, 0, 1000, 1005, 3, 0, 0},
        {0, 0, 0xFFFFFFF0u, 0x0000000Au, 1, 1, 0}, // the time stamp wraps: 26 ticks
    };
    for (const Case& c : cases) {
        PaneHost host;
        PaneEffect effect;
        RecordingRow* row = nullptr;
        // The assignment hands the new row to the effect and also keeps its address for reading
        // the counters. The pointer is null until the effect has built its controls.
        effect.build = Rows([&row] { return row = new RecordingRow; });
        host.Press(effect, 1, 40, 60, c.pressAt, c.count);
        // The final true marks the last drag event, which is the form a release takes.
        host.Drag(effect, 1, 40 + c.dv, 60 + c.dh, c.releaseAt, true);
        EXPECT_EQ(c.clicks, row->clicks) << c.dv << "," << c.dh << " " << c.releaseAt;
        EXPECT_EQ(c.doubleClicks, row->doubleClicks) << c.dv << "," << c.dh << " " << c.releaseAt;
        // A click that reports a change marks the linked control's parameter.
        EXPECT_EQ(c.clicks, host.ChangeFlags(2));
        // A release too far away, too late or with a count of 3 is left unhandled.
        EXPECT_EQ(c.clicks + c.doubleClicks > 0, host.Handled());
    }
    // A release the row takes itself is no click.
    PaneHost host;
    PaneEffect effect;
    RecordingRow* row = nullptr;
    effect.build = Rows([&row] { return row = new RecordingRow; });
    host.Press(effect, 1, 40, 60, 1000);
    // Can be set only after the press, as the row does not exist before. A release on the same
    // spot one tick later would otherwise be a click.
    row->takeRelease = true;
    host.Drag(effect, 1, 40, 60, 1001, true);
    EXPECT_EQ(0, row->clicks);
    EXPECT_TRUE(host.Handled());
}

TEST(ButtonPixSeparator, EventsOutsideTheControlAreaAreNotHandled) {
    HostFlags flags;
    PaneHost host;
    RecordingRow row;
    // Starts as true, so the check proves that the row itself writes false when it refuses the
    // event.
    bool handled = true;
    host.event.area = PF_Area_TITLE;
    // Makes this the last drag event, the one that could become a click in the control area.
    host.event.u.drag.last_time = true;
    EXPECT_EQ(0, row.HandleDrag(&host.event, &handled));
    EXPECT_FALSE(handled);
    handled = true;
    EXPECT_EQ(0, row.HandleClick(&host.event, &handled));
    EXPECT_FALSE(handled);
    PaneEffect effect;
    effect.build = Rows([] { return new RecordingRow; });
    // The same refusal seen through the effect: the event must come back without the handled mark.
    host.Send(effect, 1, PF_Event_DRAG, PF_Area_TITLE);
    EXPECT_FALSE(host.Handled());
}

// A pane with a reacting button (ID 7) at (10, 20) and an inert one (ID 8)
// at (10, 100), both 40 x 16.
ECWPaneControl* TwoButtonPane(FilterShell& shell) {
    // Both buttons sit in a pane linked to parameter 2; the call that adds them decides whether
    // they mark it.
    auto* pane = new ECWPaneControl(1, "Pane", kSeparatorPicture, 2, kPixSepNormal);
    pane->AddButton(7, &shell, ShortPoint(10, 20), kGreenPicture, kRedPicture);
    pane->AddInertButton(8, &shell, ShortPoint(10, 100), kGreenPicture, kRedPicture);
    return pane;
}

TEST(ECWPane, OnlyAReactingButtonMarksTheLinkedParameter) {
    HostFlags flags;
    struct Case {
        int h; // window column of the press, in the frame starting at 50
        UInt16 owner;
        SInt32 changed;
    };
    // Frame column 30 falls within the first button's columns 20 to 59, and column 110 within the
    // second's 100 to 139. Row 15 is within the rows 10 to 25 of both.
    const Case cases[] = {{50 + 30, 7, 1}, {50 + 110, 8, 0}};
    for (const Case& c : cases) {
        PaneHost host;
        PaneEffect effect;
        effect.build = [](PaneEffect& e) {
            e.SetControl(0, new AEPixSeparatorControl(0, "Top", kBluePicture, kPixSepNormal));
            e.SetControl(1, TwoButtonPane(e));
            e.SetControl(2, new AEPixSeparatorControl(2, "Linked", kBluePicture, kPixSepNormal));
        };
        host.Press(effect, 1, 30 + 15, c.h, 100);
        EXPECT_TRUE(host.Handled());
        EXPECT_EQ(c.owner, host.event.u.do_click.continue_refcon[3]);
        EXPECT_EQ(c.changed, host.ChangeFlags(2)) << c.owner;
        EXPECT_EQ(kRed, host.Pixel(c.h, 30 + 15)); // pressed
        // Released inside: the button reports its ID; the inert one never
        // marks a change.
        host.defs[2].uu.change_flags = 0;
        // The mark left by the press has been cleared, so the count checked below belongs to the
        // release alone.
        host.Drag(effect, 1, 30 + 15, c.h, 110, true);
        // One command for press and release together: the press changes the picture and may mark
        // the parameter, but the ID is sent on release.
        ASSERT_EQ(1u, effect.commands.size());
        EXPECT_EQ(c.owner, effect.commands[0]);
        EXPECT_EQ(c.changed, host.ChangeFlags(2));
        EXPECT_EQ(kGreen, host.Pixel(c.h, 30 + 15));
    }
}

TEST(ECWPane, TheWidgetAddedLastTakesTheMouseFirstAndIsDrawnFirst) {
    HostFlags flags;
    PaneHost host;
    PaneEffect effect;
    effect.build = [](PaneEffect& e) {
        e.SetControl(0, new AEPixSeparatorControl(0, "Top", kBluePicture, kPixSepNormal));
        auto* pane = new ECWPaneControl(1, "Pane", kSeparatorPicture, 0, kPixSepNormal);
        // This button covers rows 0 to 15 and columns 0 to 39, the next one rows 8 to 23 and
        // columns 20 to 59. They share rows 8 to 15 of columns 20 to 39, where (10, 25) lies.
        pane->AddButton(7, &e, ShortPoint(0, 0), kGreenPicture, kRedPicture);
        pane->AddButton(9, &e, ShortPoint(8, 20), kBluePicture, kRedPicture);
        e.SetControl(1, pane);
        e.SetControl(2, new AEPixSeparatorControl(2, "End", kBluePicture, kPixSepNormal));
    };
    host.Draw(effect, 1);
    EXPECT_TRUE(host.Handled());
    EXPECT_EQ(kGreen, host.Pixel(50 + 25, 30 + 10)); // the overlap: the first one drawn last
    // Column 42 is past the first button's right edge, so only the second one reaches it.
    EXPECT_EQ(kBlue, host.Pixel(50 + 42, 30 + 17));
    EXPECT_EQ(SeparatorPixel(100, 5), host.Pixel(150, 35)); // the picture beneath
    host.Press(effect, 1, 30 + 10, 50 + 25, 5);
    // Same point as the green pixel above: where widgets overlap, the one that takes the press is
    // not the one seen on top.
    EXPECT_EQ(9, host.event.u.do_click.continue_refcon[3]);
}

TEST(ECWPane, ADoubleClickIsLeftUnhandled) {
    HostFlags flags;
    PaneHost host;
    PaneEffect effect;
    effect.build = [](PaneEffect& e) {
        e.SetControl(0, new AEPixSeparatorControl(0, "Top", kBluePicture, kPixSepNormal));
        e.SetControl(1, TwoButtonPane(e));
        e.SetControl(2, new AEPixSeparatorControl(2, "Linked", kBluePicture, kPixSepNormal));
    };
    host.Press(effect, 1, 30 + 40, 50 + 250, 100, 2); // on no widget
    EXPECT_TRUE(host.Handled());
    // The press set the handled mark; it is cleared here so that the next check sees the release
    // alone.
    host.event.evt_out_flags = 0;
    // One column and five ticks away is near enough for a double click, so the event is unhandled
    // because the pane does not take double clicks, not because it missed the limits.
    host.Drag(effect, 1, 30 + 40, 50 + 251, 105, true);
    EXPECT_FALSE(host.Handled());
    EXPECT_TRUE(effect.commands.empty());
}

TEST(ECWPane, AReleaseOnAButtonThatWasNotPressedFiresNothing) {
    HostFlags flags;
    PaneHost host;
    PaneEffect effect;
    effect.build = [](PaneEffect& e) {
        e.SetControl(0, new AEPixSeparatorControl(0, "Top", kBluePicture, kPixSepNormal));
        auto* pane = new ECWPaneControl(1, "Pane", kSeparatorPicture, 2, kPixSepNormal);
        // An ID of 0 equals the owner word of a press that no widget took, so that word alone
        // cannot tell the two apart. The pane has to, or a release here would fire a button that
        // was never pressed.
        pane->AddButton(0, &e, ShortPoint(10, 20), kGreenPicture, kRedPicture); // ID 0: load
        e.SetControl(1, pane);
        e.SetControl(2, new AEPixSeparatorControl(2, "Linked", kBluePicture, kPixSepNormal));
    };
    host.Press(effect, 1, 30 + 40, 50 + 250, 100); // on no widget; the host's words are 0
    // A press on no widget asks for drags too, so the pane goes on to receive the moves and the
    // release that follow.
    EXPECT_TRUE(host.event.u.do_click.send_drag);
    host.Drag(effect, 1, 30 + 15, 50 + 30, 105, false);
    // Last event of the press that began on no widget; it ends inside the button's bounds, rows 10
    // to 25 and columns 20 to 59.
    host.Drag(effect, 1, 30 + 15, 50 + 30, 110, true); // released on the button
    EXPECT_TRUE(effect.commands.empty());
    EXPECT_EQ(0, host.ChangeFlags(2));
    // Pressed on it, it fires.
    host.Press(effect, 1, 30 + 15, 50 + 30, 200);
    host.Drag(effect, 1, 30 + 15, 50 + 30, 205, true);
    // Exactly one command, with the valid ID 0: the press on the button counts, and the earlier
    // release on the same spot has added nothing.
    EXPECT_EQ(std::vector<UInt16>{0}, effect.commands);
}

} // namespace
