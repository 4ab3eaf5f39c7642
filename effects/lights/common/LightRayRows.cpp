/*
 * Lays out the control tables of the ray lights as constant blocks of rows and joins them into one
 * vector per effect. BuildTable puts a light's own rows after two leading rows, then adds the
 * shared blocks in a fixed order, two of them optional. BuildChooserLightTable makes the short
 * form, with only the tracker and the standard chooser behind the own rows. A row's position in
 * the finished vector is its control index, so inserting, dropping or moving a row shifts the
 * index of those after it. The blocks are also handed out singly, as bare pointers whose lengths
 * are separate constants.
 */
#include "LightRayRows.h"

#include "render/lighting/LightMapParameters.h"

ZKT_BEGIN_NAMESPACE

namespace lightrayrows {

namespace {

using namespace lightmaps;

// For rows without menu text; the count is given by hand.
#define ROW(id, name, count, flags) AEParamInfo(id, name, count, "", flags)
// The item count is taken from the text itself, so editing a menu needs no second change here.
#define POPUP(id, name, text) AEParamInfo(id, name, NumMenuItems(text), text, 0)

const char kRayStyleItems[] = "Detailed|Fat";
// The "(-" entry is a separator line in After Effects popup text, here between "Custom" and
// "Extended 1". New items belong at the end, because an item put in the middle moves the ones
// after it to other positions.
const char kLookItems[] = "Default|Custom|(-|Extended 1|Extended 2|Extended Bloom|Extend and "
                          "Contract|Tight|Tight and Extend|Tight Bloom";
const char kTextureItems[] =
    "Off|Strings|Contracted Strings|Shimmer|Shimmer and Strings|Shimmer and Contracted Strings";

// Follows a light's own rows in every table from BuildTable.
const AEParamInfo kLengthRows[] = {
    ROW(kIntensity, "Intensity", 1, 0x20),
    ROW(kRayLength, "Ray Length", 1, 0x20),
};

// An array of one, so that Append can take it like the longer blocks when a light asks for the ray
// style.
const AEParamInfo kRayStyleRow[] = {POPUP(kRayStyle, "Ray Style", kRayStyleItems)};

// From the look to the composite group's end.
const AEParamInfo kLookToCompositeRows[] = {
    POPUP(kLook, "Look", kLookItems),
    ROW(0x5E009D, "Custom Look", 2, 0x20),
    ROW(kExtendRays, "Extend Rays", 1, 0x20),
    ROW(kContractRays, "Contract Rays", 1, 0x20),
    ROW(kHoldoutRadius, "Holdout Radius", 2, 0x20),
    ROW(0x5E009E, "", 2, 0x20),
    POPUP(kColor, "Color", kColorItems),
    ROW(kColorSourceLayer, "Color Source Layer", 2, 0x20),
    ROW(0x6303E8, "Color Preset", 0, 5171),
    ROW(0x630001, "Gradient", 0, 5135),
    ROW(0x5E001D, "Colorize Controls", 2, 0x20),
    POPUP(0x630002, "Color Space", "RGB|HSL|HSV"),
    ROW(0x630003, "Color 1", 2, 0x20),
    ROW(0x631004, "Color 2 On", 2, 0),
    ROW(0x631003, "Color 2", 2, 0x20),
    ROW(0x632004, "Color 3 On", 2, 0),
    ROW(0x632003, "Color 3", 2, 0x20),
    ROW(0x633004, "Color 4 On", 2, 0),
    ROW(0x633003, "Color 4", 2, 0x20),
    ROW(0x634004, "Color 5 On", 2, 0),
    ROW(0x634003, "Color 5", 2, 0x20),
    ROW(0x635003, "Color 6", 2, 0x20),
    ROW(0x630005, "Black Point", 1, 0x20),
    ROW(0x630006, "White Point", 1, 0x20),
    ROW(0x630007, "Squeeze", 1, 0x20),
    POPUP(0x630016, "Loop", "Off|Forward Loop|Back & Forth Loop"),
    ROW(0x63000F, "Loop Count", 2, 0x20),
    ROW(0x630010, "Gradient Offset", 1, 0x20),
    ROW(0x63000B, "Hue", 1, 0x20),
    ROW(0x63000C, "Saturation", 1, 0x20),
    ROW(0x5E001E, "", 2, 0x20),
    POPUP(kApplyMode, "Apply Mode", kApplyModeItems),
    ROW(0x5E0022, "Composite", 2, 0x20),
    ROW(kSourceThreshold, "Source Threshold", 1, 0x20),
    ROW(kLightThreshold, "Light Threshold", 1, 0x20),
    ROW(kSourceOpacity, "Source Opacity", 1, 0x20),
    ROW(kLightOpacity, "Light Opacity", 1, 0x20),
    POPUP(kReduceFlicker, "Reduce Flicker", kReduceFlickerItems),
    ROW(kMixWithOriginal, "Mix w Original", 1, 0x20),
    ROW(0x5E0023, "", 2, 0x20),
};

// The usual block for choosing where light comes from, seven rows long. "Edges" opens a group and
// the unnamed row 0x5E0032 closes it, so the two have to stay together around the edge controls. A
// light with a source popup of its own passes a null lightFrom to BuildTable and gets none of
// these rows.
const AEParamInfo kLightFromBlock[] = {
    POPUP(kLightFrom, "Light From", kLightFromItems),
    ROW(0x5E0031, "Edges", 2, 0x20),
    ROW(kThicknessIntensity, "Thickness/Intensity", 1, 0x20),
    ROW(kSmoothDetails, "Smooth Details", 2, 0x20),
    ROW(kEdgeBloom, "Edge Bloom", 2, 0x20),
    ROW(kCartoonThreshold, "Cartoon Threshold", 1, 0x20),
    ROW(0x5E0032, "", 2, 0x20),
};

// From the texture to the source expansion.
const AEParamInfo kTextureRows[] = {
    POPUP(kTexture, "Texture", kTextureItems),
    ROW(kTextureIntensity, "Texture Intensity", 1, 0x20),
    ROW(0x5E0061, "Texture Controls", 2, 0x20),
    ROW(kStringiness, "Stringiness", 1, 0x20),
    ROW(kStringSoftness, "String Softness", 1, 0x20),
    ROW(kStringSeed, "String Seed", 1, 0x20),
    ROW(kStringMorphRate, "String Morph Rate", 2, 0x20),
    ROW(kShimmerIntensity, "Shimmer Intensity", 1, 0x20),
    ROW(kShimmerDetail, "Shimmer Detail", 1, 0x20),
    ROW(kShimmerRotate, "Shimmer Rotate", 2, 0x20),
    ROW(kShimmerSeed, "Shimmer Seed", 1, 0x20),
    ROW(kShimmerMorphRate, "Shimmer Morph Rate", 1, 0x20),
    ROW(0x5E0062, "", 2, 0x20),
    ROW(kExpandSource, "Expand Source %", 1, 0x20),
};

// Ten rows shared by both table builders. The source layer row is written out in full because it
// carries a starting value of -1, for which ROW has no argument.
const AEParamInfo kTrackerBlock[] = {
    ROW(0x400828, "Motion Tracker", 2, 0x20),
    ROW(0x400015, "Motion Tracker", 2, 0x20),
    AEParamInfo(0x400001, "Tracking Source Layer", 0, 0x20, true, ParameterValue(SInt32(-1))),
    ROW(0x40082A, "Track On-the-Fly", 2, 0x20),
    ROW(0x400002, "Tracker Center KF", 0, 0x4),
    ROW(0x40000A, "Target Width", 0, 0x4),
    ROW(0x40082F, "Apply", 2, 0x20),
    ROW(0x400006, "Offset X", 2, 0x20),
    ROW(0x400007, "Offset Y", 2, 0x20),
    ROW(0x400829, "", 2, 0x20),
};

// Thirty rows whose order matters beyond the display: kStandardChooserBlock copies them by index,
// leaving out 4 (the target) and replacing 7 (the shape) with a menu that lacks "Distance to
// Light". That item is last, so the other ten shapes keep their positions in both menus. When a
// row is inserted or moved here, the indices there must be changed to match. This block must also
// stay above the other, since it has to be built before it is copied.
const AEParamInfo kChooserBlock[] = {
    POPUP(0x610021, "Pixel Chooser",
          "Off|On|View Chosen Pixels|Mask Unchosen Pixels|View Matte Source"),
    ROW(0x610001, "Pixel Chooser", 2, 0x20),
    ROW(0x610002, "Pixel Chooser", 0, 5001),
    ROW(0x61001D, "PC Intensity", 1, 0x20),
    POPUP(kPixelChooserTarget, "Pixel Chooser Target", kPixelChooserTargetItems),
    ROW(0x610003, "Region", 2, 0),
    ROW(0x610023, "Mask", 2, 0x20),
    POPUP(0x610004, "Shape",
          "All|Inside Rectangle|Outside Rectangle|Inside Oval|Outside Oval|Distance to "
          "Point|Distance to Edge|Clock Wipe|Linear Gradient|Distance to Line|Distance to Light"),
    ROW(0x610005, "Point 1", 2, 0x100),
    ROW(0x610007, "Point 2", 2, 0x100),
    ROW(0x610009, "From", 1, 0x100),
    ROW(0x61000A, "To", 1, 0x100),
    ROW(0x61001F, "Scale", 1, 0x100),
    ROW(0x61000C, "Stretch/Direction", 2, 0x100),
    ROW(0x61000B, "Region Blend", 1, 0x100),
    ROW(0x61000D, "Reverse Range", 2, 0),
    ROW(0x61000E, "", 2, 0x20),
    ROW(0x61000F, "Matte", 2, 0),
    POPUP(0x610010, "Channel",
          "None|Luma|Red|Green |Blue|Alpha |Saturation|Hue |Lightness|RGB Diff|HSL Diff|Chroma "
          "Diff|Hue Diff"),
    ROW(0x610011, "Layer", 2, 0x20),
    POPUP(0x610012, "Type", "Levels|Threshold|Range"),
    ROW(0x610013, "Black/Threshold/From", 1, 0x20),
    ROW(0x610014, "White/To", 1, 0x20),
    ROW(0x610015, "Matte Softness", 1, 0x20),
    ROW(0x610016, "Color", 2, 0x20),
    ROW(0x610017, "Blur Matte", 1, 0x20),
    ROW(0x610018, "Choke Matte", 1, 0x20),
    ROW(0x610019, "Invert Matte", 2, 0),
    ROW(0x61001A, "", 2, 0x20),
    ROW(0x61001C, "", 2, 0x20),
};

// The same chooser with no target row and the shapes of every chooser.
const AEParamInfo kStandardChooserBlock[] = {
    kChooserBlock[0],
    kChooserBlock[1],
    kChooserBlock[2],
    kChooserBlock[3],
    kChooserBlock[5],
    kChooserBlock[6],
    POPUP(0x610004, "Shape",
          "All|Inside Rectangle|Outside Rectangle|Inside Oval|Outside Oval|Distance to "
          "Point|Distance to Edge|Clock Wipe|Linear Gradient|Distance to Line"),
    kChooserBlock[8],
    kChooserBlock[9],
    kChooserBlock[10],
    kChooserBlock[11],
    kChooserBlock[12],
    kChooserBlock[13],
    kChooserBlock[14],
    kChooserBlock[15],
    kChooserBlock[16],
    kChooserBlock[17],
    kChooserBlock[18],
    kChooserBlock[19],
    kChooserBlock[20],
    kChooserBlock[21],
    kChooserBlock[22],
    kChooserBlock[23],
    kChooserBlock[24],
    kChooserBlock[25],
    kChooserBlock[26],
    kChooserBlock[27],
    kChooserBlock[28],
    kChooserBlock[29],
};

#undef ROW
#undef POPUP

// The accessors below return pointers without a length, so callers depend on these constants.
// Adding a row stops the build until its constant follows. The present sizes are 10 tracker, 30
// chooser, 29 standard chooser and 7 light-from rows. A change of order passes unnoticed, because
// only the sizes are compared.
static_assert(sizeof kTrackerBlock / sizeof kTrackerBlock[0] == kTrackerRowCount, "tracker rows");
static_assert(sizeof kChooserBlock / sizeof kChooserBlock[0] == kChooserRowCount, "chooser rows");
static_assert(sizeof kStandardChooserBlock / sizeof kStandardChooserBlock[0] ==
                  kStandardChooserRowCount,
              "standard chooser rows");
static_assert(sizeof kLightFromBlock / sizeof kLightFromBlock[0] == kLightFromRowCount,
              "light-from rows");

// N comes from the array type, so a block cannot be paired with a wrong length. A bare pointer
// does not fit, which is why own rows and lightFrom are inserted with an explicit count.
template <size_t N> void Append(std::vector<AEParamInfo>& rows, const AEParamInfo (&block)[N]) {
    rows.insert(rows.end(), block, block + N);
}

} // namespace

// These menu texts stand below the rows that use them. That works because character arrays set
// from literals are filled before any constructor runs at start-up, so POPUP can already count
// their items.
const char kColorItems[] = "Colorize|Image|Light Matte|Inverse Light Matte|Alpha|View Source";
// The separator after "None" is part of this text, so a position counted from the visible names
// alone would come out one short from "In Front" on.
const char kApplyModeItems[] =
    "Behind|None|(-|In Front|Lighten|Darken|Multiply|Screen|Difference|Lighter|Darker|Scale "
    "Multiply|Scale Screen|Difference X 2|Difference X 4|Add|Subtract|Overlay|Soft Light|Hard "
    "Light|Hue|Saturation|Color|Lightness|Boost Expo 1|Boost Expo 2|Boost Eq Power+|Boost Eq "
    "Power Minus|Boost Bias|50 50 Mix";
const char kReduceFlickerItems[] = "Off|1-2-1|2-3-2|1-1-1";
// Positions run from 0 for "Luma" to 11 for "Pixel Chooser". SelectLightSourceKind writes the same
// kLightFrom option when a light has its own source popup.
const char kLightFromItems[] =
    "Luma|Unmultiplied Luma|Alpha|Luma Cartoon Edges|Alpha Cartoon Edges|Luma Edges|Alpha "
    "Edges|Red|Green|Blue|Luma Inverse|Pixel Chooser";
const char kPixelChooserTargetItems[] = "Light|Mix|Source Light|Attenuation|Attenuation Boost|Off";

// The block lives as long as the program, so the pointer may be kept; the length is
// kTrackerRowCount.
const AEParamInfo* TrackerRows() {
    return kTrackerBlock;
}
const AEParamInfo* ChooserRows() {
    return kChooserBlock;
}
// Use kStandardChooserRowCount with this one: it is a row shorter than the block from ChooserRows.
const AEParamInfo* StandardChooserRows() {
    return kStandardChooserBlock;
}
const AEParamInfo* LightFromRows() {
    return kLightFromBlock;
}

// The fixed parts come to 98 rows: 2 leading, 2 length, 40 from look to composite, 14 texture, 10
// tracker and 30 chooser. A light with 3 own rows, the ray style and the seven light-from rows
// therefore gets 98 + 3 + 1 + 7 = 109. The result holds copies, so own may be a temporary array.
std::vector<AEParamInfo> BuildTable(const char* displayName, const AEParamInfo* own,
                                    size_t ownCount, const Places& places) {
    std::vector<AEParamInfo> rows;
    // InitParamObjects creates controls 0 and 1 itself and starts reading the table at row 2, so
    // exactly two rows must stand before the own ones.
    rows.emplace_back(0, "", 2, "", 0x20);
    rows.emplace_back(1, displayName, 2, "", 0x20);
    rows.insert(rows.end(), own, own + ownCount);
    Append(rows, kLengthRows);
    if (places.rayStyle)
        Append(rows, kRayStyleRow);
    Append(rows, kLookToCompositeRows);
    // A null pointer drops the block and the count is then not read. Otherwise any array of rows
    // can take this place, not just kLightFromBlock.
    if (places.lightFrom)
        rows.insert(rows.end(), places.lightFrom, places.lightFrom + places.lightFromCount);
    Append(rows, kTextureRows);
    Append(rows, kTrackerBlock);
    Append(rows, kChooserBlock);
    return rows;
}

// Has no length, look or texture rows, so the size is 41 plus ownCount: 2 leading, 10 tracker and
// 29 chooser rows. With 4 own rows the tracker starts at index 6 and the chooser at 16.
std::vector<AEParamInfo> BuildChooserLightTable(const char* headerName, const AEParamInfo* own,
                                                size_t ownCount) {
    std::vector<AEParamInfo> rows;
    rows.emplace_back(0, "", 2, "", 0x20);
    rows.emplace_back(1, headerName, 2, "", 0x20);
    rows.insert(rows.end(), own, own + ownCount);
    Append(rows, kTrackerBlock);
    Append(rows, kStandardChooserBlock);
    return rows;
}

} // namespace lightrayrows

ZKT_END_NAMESPACE
