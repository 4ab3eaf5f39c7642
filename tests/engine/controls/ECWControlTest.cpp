// The widgets of a pane row: bounds and hit tests, picture buttons, the
// preset menu button and the image widget, read back from the window.
#include "controls/ECWControl.h"
#include "controls/ECWPaneControl.h"
#include "controls/ECWPixWorld.h"
#include "controls/ECWPopup.h"

#include "PaneTestSupport.h"

#include "zktport/Cursors.h"
#include "zktport/Menus.h"
#include "zktport/Replies.h"

#include <gtest/gtest.h>

#include <string>

using namespace zkt;
using namespace panetest;

namespace {

// The event point at (v, h) of the row's frame.
void At(PaneHost& host, int v, int h) {
    // Tests give points from the frame's corner, vertical first, and the event wants them offset
    // by the frame. With the frame at row 30, column 50, At(host, 12, 30) stores (42, 80), which
    // the tests read back as host.Pixel(50 + 30, 30 + 12), horizontal first.
    host.event.u.do_click.screen_point.v = static_cast<int16_t>(host.event.frame.top + v);
    host.event.u.do_click.screen_point.h = static_cast<int16_t>(host.event.frame.left + h);
}

TEST(ECWButton, BoundsComeFromTheNormalPictureAndHitTestsExcludeTheFarEdges) {
    HostFlags flags;
    PaneHost host;
    ECWButton button(3, nullptr, ShortPoint(10, 20), kGreenPicture, kRedPicture, kECWActive);
    // Rectangles read top, left, bottom, right. The picture has 16 rows and 40 columns, so the
    // corner (10, 20) gives 10 + 16 = 26 and 20 + 40 = 60.
    EXPECT_EQ(ShortRect(10, 20, 26, 60), button.GetBounds());
    struct Case {
        int v, h;
        bool inside;
    };
    // (25, 59) is the last point inside and (10, 20) the first. Each miss is off by one in a
    // single direction, so a failure points to one edge.
    const Case cases[] = {{25, 59, true}, {26, 59, false}, {25, 60, false},
                          {10, 20, true}, {9, 20, false},  {10, 19, false}};
    for (const Case& c : cases) {
        At(host, c.v, c.h);
        EXPECT_EQ(c.inside, button.Contains(host.event)) << c.v << "," << c.h;
    }
    // Without its picture a button has empty bounds, which nothing hits.
    ECWButton missing(4, nullptr, ShortPoint(10, 20), kMissingPicture, kRedPicture, kECWActive);
    EXPECT_EQ(ShortRect(), missing.GetBounds());
    // The frame's corner is the one point that empty bounds at (0, 0) would hit if their far edges
    // counted as inside.
    At(host, 0, 0);
    EXPECT_FALSE(missing.Contains(host.event));
    missing.SetBounds(nullptr);
    EXPECT_EQ(ShortRect(), missing.GetBounds());
}

TEST(ECWButton, ADragFollowsThePointerAndAReleaseOutsideCallsNothing) {
    HostFlags flags;
    PaneHost host;
    PaneEffect effect;
    host.Begin(effect);
    ECWButton button(3, &effect, ShortPoint(10, 20), kGreenPicture, kRedPicture, kECWActive);
    bool changed = false;
    At(host, 12, 30);
    EXPECT_TRUE(button.DoMouseDown(host.event, &changed));
    // The press leaves the button's ID in this word, and later drags and releases are matched
    // against it. The tests therefore keep using the same event object from press to release.
    EXPECT_EQ(3, host.event.u.do_click.continue_refcon[3]);
    EXPECT_TRUE(host.event.u.do_click.send_drag);
    EXPECT_EQ(kRed, host.Pixel(50 + 30, 30 + 12));
    EXPECT_TRUE(host.Handled());

    // Row 40 lies below the button's last row, 25, so the released picture returns although the
    // press still belongs to the button.
    At(host, 40, 30); // dragged away
    EXPECT_FALSE(button.DoMouseDrag(host.event, &changed));
    EXPECT_EQ(kGreen, host.Pixel(50 + 30, 30 + 12));
    At(host, 11, 21); // and back
    EXPECT_TRUE(button.DoMouseDrag(host.event, &changed));
    EXPECT_EQ(kRed, host.Pixel(50 + 30, 30 + 12));
    At(host, 40, 30);
    EXPECT_FALSE(button.DoMouseUp(host.event, &changed));
    EXPECT_EQ(kGreen, host.Pixel(50 + 30, 30 + 12));
    EXPECT_TRUE(effect.commands.empty());

    // Another widget's press is not this button's.
    host.event.u.do_click.continue_refcon[3] = 4;
    // The point is inside the bounds again, so the refusal can only come from the owner word,
    // which is 4 and not 3.
    At(host, 12, 30);
    EXPECT_FALSE(button.DoMouseDrag(host.event, &changed));
    EXPECT_FALSE(button.DoMouseUp(host.event, &changed));
    EXPECT_TRUE(effect.commands.empty());
}

TEST(ECWButton, APictureOutsideTheFrameIsNotDrawn) {
    HostFlags flags;
    PaneHost host;
    PaneEffect effect;
    host.Begin(effect);
    // Lies beyond the frame's bottom (60 rows high).
    ECWButton below(3, &effect, ShortPoint(60, 20), kGreenPicture, kRedPicture, kECWActive);
    // The frame's rows are 0 to 59, so a button that starts at row 60 shares none with it.
    below.Draw(host.event);
    EXPECT_EQ(kPaper, host.Pixel(50 + 20, 30 + 60));
    EXPECT_TRUE(host.Handled()); // marked all the same
    // Reaching into it from above: drawn whole, also where it leaves it.
    ECWButton partly(5, &effect, ShortPoint(50, 20), kGreenPicture, kRedPicture, kECWActive);
    // This button covers rows 50 to 65. Row 63 is past the frame and must be green as well: the
    // frame decides whether the picture is drawn, not how much of it.
    partly.Draw(host.event);
    EXPECT_EQ(kGreen, host.Pixel(50 + 20, 30 + 50));
    EXPECT_EQ(kGreen, host.Pixel(50 + 20, 30 + 63));
}

// The longest beginning of text whose width and that of "..." stay below
// room, with the dots; the text itself when it fits.
std::string ExpectedCut(const std::string& text, int room) {
    // Extents depend on the font selected into the context, so this has to be the font the widget
    // measures with, or the expected cut is a different one. The font is a stock object and is not
    // deleted.
    HDC memory = CreateCompatibleDC(nullptr);
    SelectObject(memory, GetStockObject(DEFAULT_GUI_FONT));
    auto width = [&](const std::string& s) {
        SIZE size{0, 0};
        GetTextExtentPoint32A(memory, s.c_str(), static_cast<int>(s.size()), &size);
        return static_cast<int>(size.cx);
    };
    std::string result = text;
    // The two limits differ: a text exactly as wide as the room stays whole, but a cut text with
    // its dots must be narrower. If the room is 120 and the dots take 9, the kept part may be 110
    // wide, not 111.
    if (width(text) > room) {
        size_t keep = 0;
        // Tests one character more than is kept so far, so keep stops at the last length that
        // fits. It stays 0 when not even one character does, and the result is the dots alone.
        while (keep < text.size() && width(text.substr(0, keep + 1)) + width("...") < room)
            ++keep;
        result = text.substr(0, keep) + "...";
    }
    DeleteDC(memory);
    return result;
}

bool HasInk(PaneHost& host, int left, int top, int right, int bottom) {
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (host.Pixel(x, y) == 0x000000)
                return true;
    return false;
}

TEST(ECWPopup, ShowsTheCurrentPresetNameCutWithDotsToItsRoom) {
    HostFlags flags;
    const std::string names[] = {"Current", "A preset name far too wide for the field"};
    for (const std::string& name : names) {
        PaneHost host;
        PaneEffect effect;
        host.Begin(effect);
        effect.presetName = name;
        ECWPopup popup(4, &effect, ShortPoint(18, 45), nullptr, false, 0, 6117, 6117, kECWActive, 6,
                       kPixelChooserPresetType);
        // The text is a Pascal string: its first byte is the length and the characters follow.
        // Until the first draw it holds this fixed label, which Draw replaces with the preset's
        // name.
        EXPECT_EQ(
            std::string("Choose Preset"),
            std::string(reinterpret_cast<const char*>(popup.GetText()) + 1, popup.GetText()[0]));
        EXPECT_EQ(ShortRect(18, 45, 32, 170), popup.GetBounds()); // the 125 x 14 field
        popup.Draw(host.event);
        ASSERT_EQ(1u, effect.nameKeys.size());
        EXPECT_EQ(6u, effect.nameKeys[0]); // by the row's param index
        std::string shown;
        P2CString(popup.GetText(), shown);
        // Of the field's 125 columns, 4 stay free on the left and 1 on the right, which leaves 120
        // for the name and its dots.
        const std::string expected = ExpectedCut(name, 125 - 4 - 1);
        EXPECT_EQ(expected, shown);
        // Keeps the comparison above from passing trivially: the short name must come through
        // whole and the long one must really have been cut.
        EXPECT_EQ(name == "Current", shown == name);
        // Ink on the field, from 4 pixels in; nothing on the last column.
        EXPECT_TRUE(HasInk(host, 50 + 45 + 4, 30 + 18, 50 + 169, 30 + 32));
        EXPECT_FALSE(HasInk(host, 50 + 45, 30 + 18, 50 + 45 + 4, 30 + 32));
        EXPECT_FALSE(HasInk(host, 50 + 169, 30 + 18, 50 + 170, 30 + 32));
    }
}

// A menu bar whose first submenu holds three presets, commands 1 to 3.
HMENU PresetMenu() {
    HMENU bar = CreateMenu();
    HMENU popup = CreatePopupMenu();
    // A position of all ones appends, so the items stand in the order of their commands.
    InsertMenuA(popup, 0xFFFFFFFFu, MF_BYPOSITION | MF_STRING, 1, "a.zkp");
    InsertMenuA(popup, 0xFFFFFFFFu, MF_BYPOSITION | MF_STRING, 2, "b.zkp");
    InsertMenuA(popup, 0xFFFFFFFFu, MF_BYPOSITION | MF_STRING, 3, "c.zkp");
    // The bar now owns the submenu, so the caller's DestroyMenu on the bar frees both.
    InsertMenuA(bar, 0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<uintptr_t>(popup), "Presets");
    return bar;
}

TEST(ECWPopup, ANewChoiceInTheMenuLoadsOnceAndTheSameOrNoneLoadsNothing) {
    HostFlags flags;
    // Replies are queued outside the host object, so one left over from another test would answer
    // the first menu here.
    zkt_ClearReplies(ZKT_REPLY_POPUP_MENU);
    PaneHost host;
    // Moves the window off the screen's origin, so that the placement check below can tell screen
    // from window coordinates.
    zkt_move_window(host.window, 100, 200);
    PaneEffect effect;
    host.Begin(effect);
    HMENU menu = PresetMenu();
    ECWPopup popup(4, &effect, ShortPoint(5, 10), menu, false, 0, kGreenPicture, kRedPicture,
                   kECWActive, 1, kGradientPresetType);
    struct Case {
        int reply; // -1: no reply, the menu is dismissed
        size_t calls;
        bool answer;
    };
    // One popup runs through all the cases and calls is a running total. The first 2 loads, the
    // second 2 is already current, a dismissal and a reply of 0 choose nothing, and 3 loads again.
    // The answer is true throughout, so it does not tell whether anything was loaded.
    const Case cases[] = {{2, 1, true}, {2, 1, true}, {-1, 1, true}, {0, 1, true}, {3, 2, true}};
    for (const Case& c : cases) {
        if (c.reply >= 0)
            zkt_PushReply(ZKT_REPLY_POPUP_MENU, c.reply, nullptr);
        At(host, 6, 11);
        // Set beforehand so that the check after the call proves the popup cleared it.
        host.event.u.do_click.send_drag = true;
        bool changed = false;
        EXPECT_EQ(c.answer, popup.DoMouseDown(host.event, &changed)) << c.reply;
        EXPECT_FALSE(host.event.u.do_click.send_drag); // the menu took the press
        EXPECT_EQ(c.calls, effect.popupCalls.size()) << c.reply;
        // After a dismissal or a reply of 0 this word still holds the earlier choice, 2.
        EXPECT_EQ(popup.GetCurrentItem(), host.event.u.do_click.continue_refcon[2]);
        EXPECT_EQ(4, host.event.u.do_click.continue_refcon[3]);
    }
    ASSERT_EQ(2u, effect.popupCalls.size());
    // A choice from the popup's own menu arrives as currentItem, with item at -1. Without a menu,
    // as tested further down, the choice arrives in item.
    EXPECT_EQ(-1, effect.popupCalls[0].item);
    EXPECT_EQ(2, effect.popupCalls[0].currentItem);
    EXPECT_EQ(3, effect.popupCalls[1].currentItem);
    EXPECT_EQ(1, effect.popupCalls[1].paramIndex);
    EXPECT_EQ(kGradientPresetType, effect.popupCalls[1].type);
    // Placed at the widget's corner on the screen, for the window.
    const ZktPopupTrack track = zkt_LastPopupTrack();
    // Window, frame and widget offsets add up to 160 across and 235 down. The press at (6, 11)
    // plays no part in it.
    EXPECT_EQ(100 + 50 + 10, track.x);
    EXPECT_EQ(200 + 30 + 5, track.y);
    EXPECT_EQ(host.window, track.window);
    EXPECT_EQ(GetSubMenu(menu, 0), track.menu);

    // A load the effect refuses is no answer and no change.
    effect.popupAnswer = false;
    // Command 1 differs from the current item 3, so the effect is really asked, and the call count
    // rises to 3 although the load fails.
    zkt_PushReply(ZKT_REPLY_POPUP_MENU, 1, nullptr);
    bool changed = false;
    EXPECT_FALSE(popup.DoMouseDown(host.event, &changed));
    EXPECT_FALSE(changed);
    EXPECT_EQ(3u, effect.popupCalls.size());
    DestroyMenu(menu);
}

TEST(ECWPopup, WithoutAWindowTheMenuOpensAtTheCursorForTheHostsMainWindow) {
    HostFlags flags;
    xIsRunningPRM = true;
    zkt_ClearReplies(ZKT_REPLY_POPUP_MENU);
    PaneHost host;
    // A memory context belongs to no window, so the host's answer gives the popup neither an owner
    // for the menu nor an origin to place it from.
    HDC memory = CreateCompatibleDC(nullptr);
    host.answer = memory;
    HWND main = zkt_create_window(1, 1);
    host.mainWindow = main;
    SetCursorPos(7, 9);
    PaneEffect effect;
    host.Begin(effect);
    HMENU menu = PresetMenu();
    ECWPopup popup(4, &effect, ShortPoint(5, 10), menu, false, 0, kGreenPicture, kRedPicture,
                   kECWActive, 1, kEffectPresetType);
    At(host, 6, 11);
    bool changed = false;
    // No reply is queued, so the menu closes without a choice; only the way it was opened is
    // looked at.
    popup.DoMouseDown(host.event, &changed);
    const ZktPopupTrack track = zkt_LastPopupTrack();
    EXPECT_EQ(7, track.x);
    EXPECT_EQ(9, track.y);
    EXPECT_EQ(main, track.window);
    // The cursor position outlives the test, so it is put back.
    SetCursorPos(0, 0);
    DestroyMenu(menu);
    zkt_destroy_window(main);
    DeleteDC(memory);
}

TEST(ECWPopup, WithoutAMenuOnlyTheMakersHostLoadsOnRelease) {
    struct Case {
        bool makersHost;
        bool releaseInside;
        bool answer;
        size_t calls;
    };
    // Elsewhere the answer follows the release point and nothing loads. In the maker's host the
    // popup loads once and answers true wherever the release falls.
    const Case cases[] = {{false, true, true, 0},
                          {false, false, false, 0},
                          {true, false, true, 1},
                          {true, true, true, 1}};
    for (const Case& c : cases) {
        HostFlags flags;
        xIsRunningVKF = c.makersHost;
        PaneHost host;
        PaneEffect effect;
        host.Begin(effect);
        ECWPopup popup(4, &effect, ShortPoint(5, 10), nullptr, false, 0, kGreenPicture, kRedPicture,
                       kECWActive, 1, kEffectPresetType);
        bool changed = false;
        At(host, 6, 11);
        // With no menu to run, the press only claims the event and asks for drags, which leaves
        // the work to the release.
        EXPECT_TRUE(popup.DoMouseDown(host.event, &changed));
        EXPECT_TRUE(host.event.u.do_click.send_drag);
        host.event.u.do_click.continue_refcon[2] = 3; // the item the host's menu gave
        // (6, 11) is inside the bounds, rows 5 to 20 and columns 10 to 49. (40, 200) is outside
        // them but still in the frame.
        At(host, c.releaseInside ? 6 : 40, c.releaseInside ? 11 : 200);
        changed = false;
        EXPECT_EQ(c.answer, popup.DoMouseUp(host.event, &changed));
        // The change mark follows the release point and not the load: in the maker's host a
        // release outside loads and still leaves it false.
        EXPECT_EQ(c.releaseInside, changed);
        ASSERT_EQ(c.calls, effect.popupCalls.size());
        if (c.calls) {
            EXPECT_EQ(3, effect.popupCalls[0].item);
        }
    }
}

TEST(ECWPixWorld, ShowsTheEffectsImageOnlyWhollyInsideTheFrame) {
    HostFlags flags;
    struct Case {
        ShortPoint at;
        bool drawn;
    };
    // The frame is 60 x 300: an image of 3 x 4 reaching row 60 or column
    // 300 touches its far edge.
    const Case cases[] = {{ShortPoint(5, 10), true},
                          {ShortPoint(56, 10), true},
                          {ShortPoint(57, 10), false},
                          {ShortPoint(5, 295), true},
                          {ShortPoint(5, 296), false}};
    for (const Case& c : cases) {
        PaneHost host;
        PaneEffect effect;
        host.Begin(effect);
        // PixWorld takes the width first, AddPixWorld below the height first; both mean 3 rows of
        // 4 pixels.
        effect.source = PixWorld(4, 3);
        for (SInt32 row = 0; row < 3; ++row)
            for (SInt32 col = 0; col < 4; ++col) {
                // Each pixel gets its own colour, so a shifted or flipped copy shows. Row 2,
                // column 3 has red 30, green 45 and blue 77 and reads back as 0x1E2D4D.
                auto* pixel = effect.source.PixelPtr(row, col);
                ASSERT_NE(nullptr, pixel);
                *pixel =
                    Colour(255, static_cast<UInt8>(10 * col), static_cast<UInt8>(20 * row + 5), 77);
            }
        ECWPaneControl pane(1, "Pane", kSeparatorPicture, 0, kPixSepNormal);
        pane.AddPixWorld(11, &effect, c.at, 3, 4);
        ASSERT_EQ(1, pane.CountWidgets());
        EXPECT_EQ(ShortRect(c.at.v, c.at.h, c.at.v + 3, c.at.h + 4),
                  pane.GetWidget(1)->GetBounds());
        pane.GetWidget(1)->Draw(host.event);
        // Unlike a button, the image leaves the event unhandled, whether it was drawn or not.
        EXPECT_FALSE(host.Handled());
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col) {
                const uint32_t want =
                    c.drawn ? uint32_t(10 * col) << 16 | uint32_t(20 * row + 5) << 8 | 77u : kPaper;
                const int x = 50 + c.at.h + col, y = 30 + c.at.v + row;
                if (x < 400 && y < 120) {
                    EXPECT_EQ(want, host.Pixel(x, y)) << c.at.v << "," << c.at.h;
                }
            }
    }
    // An image without pixels draws nothing.
    PaneHost host;
    PaneEffect effect;
    host.Begin(effect);
    // These bounds lie well inside the frame, so it is the lack of pixels that stops the drawing.
    // The pixel checked is the image's top left corner, 50 + 10 and 30 + 5.
    ECWPixWorld empty(11, &effect, ShortRect(5, 10, 8, 14));
    empty.Draw(host.event);
    EXPECT_EQ(kPaper, host.Pixel(60, 35));
}

} // namespace
