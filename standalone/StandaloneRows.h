// Rows of the standalone effects' parameter tables that several effects
// share: the first motion tracker's block and the pixel chooser's, as
// every such effect lists them.
#pragma once

#include "controls/AEParamInfo.h"

// Rows that give no default of their own; popups pass their item count.
#define ZKT_SROW(id, name, count, flags) ::zkt::AEParamInfo(id, name, count, "", flags)
// The item count is taken from the menu text itself, so the two cannot drift apart when an item is
// added: "Levels|Threshold|Range" counts as 3. The items argument is expanded twice and should
// therefore be a plain string literal. The leading ::zkt:: lets a table outside the namespace use
// the rows.
#define ZKT_SPOPUP(id, name, items, flags)                                                         \
    ::zkt::AEParamInfo(id, name, ::zkt::NumMenuItems(items), items, flags)

// The pixel chooser's 29 rows.
#define ZKT_PIXEL_CHOOSER_ROWS ZKT_PIXEL_CHOOSER_POPUP_ROW, ZKT_PIXEL_CHOOSER_BODY_ROWS
// The same with "Apply Pixel Chooser" after the popup, for the effects that
// let the chooser act before the effect: 30 rows.
#define ZKT_PIXEL_CHOOSER_ROWS_WITH_APPLY                                                          \
    ZKT_PIXEL_CHOOSER_POPUP_ROW,                                                                   \
        ZKT_SPOPUP(0x610022, "Apply Pixel Chooser", "Post-Effect|Pre-Effect|Both", 0),             \
        ZKT_PIXEL_CHOOSER_BODY_ROWS
// Kept apart from the body rows so that "Apply Pixel Chooser" can be slipped in between without a
// second copy of the list. The row macros above may name this one before its definition, because a
// macro is expanded where it is used. The IDs 0x610021 and 0x610022 must agree with
// kPixelChooserID and kApplyPixelChooserID in SFilterShell, whose SetupPixelChoosers reads the
// apply menu by position: 0 is Post-Effect, 1 Pre-Effect, 2 Both. Reordering those items would
// change what it does.
#define ZKT_PIXEL_CHOOSER_POPUP_ROW                                                                \
    ZKT_SPOPUP(0x610021, "Pixel Chooser",                                                          \
               "Off|On|View Chosen Pixels|Mask Unchosen Pixels|View Matte Source", 0)
// These are 28 rows; the popup makes 29 and the apply row 30, and the row count given to
// SFilterShell has to include them. Order matters, since MapControlID finds an ID by its table
// position: a row inserted here shifts the index of those after it. The IDs do not run in sequence
// (0x61001D stands third, 0x61001F between 0x61000A and 0x61000C), so an ID cannot be worked out
// from a position. Names repeat or are empty, which leaves the ID to tell rows apart. The shell
// reads 0x61001D as a percentage, 50 becoming 0.5.
#define ZKT_PIXEL_CHOOSER_BODY_ROWS                                                                \
    ZKT_SROW(0x610001, "Pixel Chooser", 2, 0x20), ZKT_SROW(0x610002, "Pixel Chooser", 0, 5001),    \
        ZKT_SROW(0x61001D, "PC Intensity", 1, 0x20), ZKT_SROW(0x610003, "Region", 2, 0),           \
        ZKT_SROW(0x610023, "Mask", 2, 0x20),                                                       \
        ZKT_SPOPUP(0x610004, "Shape",                                                              \
                   "All|Inside Rectangle|Outside Rectangle|Inside Oval|Outside Oval|Distance to "  \
                   "Point|Distance to Edge|Clock Wipe|Linear Gradient|Distance to Line",           \
                   0),                                                                             \
        ZKT_SROW(0x610005, "Point 1", 2, 0x100), ZKT_SROW(0x610007, "Point 2", 2, 0x100),          \
        ZKT_SROW(0x610009, "From", 1, 0x100), ZKT_SROW(0x61000A, "To", 1, 0x100),                  \
        ZKT_SROW(0x61001F, "Scale", 1, 0x100), ZKT_SROW(0x61000C, "Stretch/Direction", 2, 0x100),  \
        ZKT_SROW(0x61000B, "Region Blend", 1, 0x100), ZKT_SROW(0x61000D, "Reverse Range", 2, 0),   \
        ZKT_SROW(0x61000E, "", 2, 0x20), ZKT_SROW(0x61000F, "Matte", 2, 0),                        \
        ZKT_SPOPUP(0x610010, "Channel",                                                            \
                   "None|Luma|Red|Green |Blue|Alpha |Saturation|Hue |Lightness|RGB Diff|HSL "      \
                   "Diff|Chroma Diff|Hue Diff",                                                    \
                   0),                                                                             \
        ZKT_SROW(0x610011, "Layer", 2, 0x20),                                                      \
        ZKT_SPOPUP(0x610012, "Type", "Levels|Threshold|Range", 0),                                 \
        ZKT_SROW(0x610013, "Black/Threshold/From", 1, 0x20),                                       \
        ZKT_SROW(0x610014, "White/To", 1, 0x20), ZKT_SROW(0x610015, "Matte Softness", 1, 0x20),    \
        ZKT_SROW(0x610016, "Color", 2, 0x20), ZKT_SROW(0x610017, "Blur Matte", 1, 0x20),           \
        ZKT_SROW(0x610018, "Choke Matte", 1, 0x20), ZKT_SROW(0x610019, "Invert Matte", 2, 0),      \
        ZKT_SROW(0x61001A, "", 2, 0x20), ZKT_SROW(0x61001C, "", 2, 0x20)

// The first motion tracker's 10 rows.
#define ZKT_MOTION_TRACKER_ROWS                                                                    \
    ZKT_SROW(0x400828, "Motion Tracker", 2, 0x20), ZKT_SROW(0x400015, "Motion Tracker", 2, 0x20),  \
        ::zkt::AEParamInfo(0x400001, "Tracking Source Layer", 0, 0x20, true,                       \
                           ::zkt::ParameterValue(-1)),                                             \
        ZKT_SROW(0x40082A, "Track On-the-Fly", 2, 0x20),                                           \
        ZKT_SROW(0x400002, "Tracker Center KF", 0, 0x04),                                          \
        ZKT_SROW(0x40000A, "Target Width", 0, 0x04), ZKT_SROW(0x40082F, "Apply", 2, 0x20),         \
        ZKT_SROW(0x400006, "Offset X", 2, 0x20), ZKT_SROW(0x400007, "Offset Y", 2, 0x20),          \
        ZKT_SROW(0x400829, "", 2, 0x20)
