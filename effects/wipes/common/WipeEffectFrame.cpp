/*
 * Turns each wipe's constants and row table into host controls and prepares the values its
 * renderer reads. A wipe joins the row blocks into a table and passes it with its Member to
 * WipeEffect, which keeps references to both, so they must outlive the effect. InitParamObjects
 * later makes controls from the rows in order, and MapControlID turns an index back into an ID.
 * Defaults and ranges live apart from the rows, in dictionary entries matched by ID. During a
 * render the angle and seed helpers write time-dependent values over the parameters before a
 * renderer is made.
 */
#include "WipeEffectFrame.h"

#include "EffectFrame.h"
#include "controls/AEPresetHeaderControl.h"
#include "controls/AEStandardControls.h"
#include "params/ParamDescription.h"
#include "shell/AEHost.h"

#include <memory>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace wipeframe {

namespace {

// The classic Mac OS out-of-memory code, used for a failed control allocation and for a bad_alloc
// from the row array.
constexpr SInt16 kMemFull = -108;

// GetCheckOutControls hands out a bare pointer without a length, so each list must keep its
// closing -1. Every list has 0x5E0091, 0x5E0094 and 0x5E00A4, the fractal flow, fractal morph and
// noise morph rates of the shared texture rows. A list with 0x710068 belongs to a wipe that
// advances its stripe seeds by kMorphRate.
const SInt32 kLinearCheckOut[] = {0x5E00A4, 0x710076, 0x5E0091, 0x5E0094, 0x71002A, -1};
const SInt32 kCrissCrossCheckOut[] = {0x5E00A4, 0x5E0091, 0x5E0094, 0x71002A,
                                      0x710085, 0x710068, 0x5E0092, -1};
const SInt32 kMultiStretchCheckOut[] = {0x5E00A4, 0x710076, 0x5E0091, 0x5E0094, 0x710032, 0x5E0092,
                                        0x71002A, 0x710036, 0x711036, 0x712036, -1};
const SInt32 kMultiStripeCheckOut[] = {0x5E00A4, 0x5E0091, 0x5E0094, 0x71002A,
                                       0x710068, 0x5E0092, -1};
const SInt32 kRectangularCheckOut[] = {0x5E00A4, 0x5E0091, 0x5E0094, 0x71002A, 0x5E0092, -1};
const SInt32 kRadialCheckOut[] = {0x5E00A4, 0x710076, 0x5E0091, 0x5E0094, 0x71002A, 0x5E0092, -1};
const SInt32 kTexturedCheckOut[] = {0x5E00A4, 0x5E0091, 0x5E0094, 0x5E0092, -1};

} // namespace

// The initializers are positional and several neighbours are plain integers, so a swapped pair
// would still compile. The second value is the filter ID and has to match the plug-in's
// gPluginFilterID; the third is the row count of its table.
const Member kLinear = {"ZKT Linear Wipe", 53, 92, 143, 5179, "LinearWipeFilter", kLinearCheckOut};
const Member kCrissCross = {"ZKT Criss-Cross Wipe", 48, 113, 155, 5182, "CrissCrossWipeFilter",
                            kCrissCrossCheckOut};
const Member kMultiStretch = {
    "ZKT Multi Stretch Wipe", 57, 109, 138, 5174, "MultiStretchWipeFilter", kMultiStretchCheckOut};
const Member kMultiStripe = {"ZKT Multi Stripe Wipe", 58, 96, 151, 5181, "MultiStripeWipeFilter",
                             kMultiStripeCheckOut};
const Member kRectangular = {"ZKT Rectangular Wipe", 63, 87, 144, 5175, "RectangularWipeFilter",
                             kRectangularCheckOut};
// The 96 is the sum of the joined blocks: 5 head, 9 own, 1 output, 10 border, 22 additional
// border, 8 pattern, 11 influence, 17 texture, 6 post process and 7 composite rows. Adding a row
// to a shared block means raising this count in each wipe that joins it.
const Member kRadial = {"ZKT Radial Wipe", 62, 96, 137, 5173, "RadialWipeFilter", kRadialCheckOut};
const Member kTextured = {"ZKT Textured Wipe", 65, 79, 142, 5178, "TexturedWipeFilter",
                          kTexturedCheckOut};

// The item count comes from the text, so the two cannot drift apart. An option's value is its
// item's position from 0, as with "Distortion", where 1 is the second item; inserting an item
// before others changes what their values mean.
AEParamInfo PopupRow(SInt32 id, const char* name, const char* items) {
    return AEParamInfo(id, name, NumMenuItems(items), items, 0);
}

// Takes the popup form with a fixed count of 2, because the empty item text gives nothing to
// count.
AEParamInfo CheckboxRow(SInt32 id, const char* name) {
    return AEParamInfo(id, name, 2, "", 0);
}

// Sliders, angles, colors, layers and group rows all pass through here without saying which they
// are. The kind comes from the type in the dictionary entry with the same ID.
AEParamInfo ValueRow(SInt32 id, const char* name, SInt32 precision, SInt32 flags) {
    return AEParamInfo(id, name, precision, flags, false, ParameterValue());
}

// The order is fixed: InitParamObjects makes the controls for the first two rows by hand and
// starts on the table at index 2. The two rows must still be here so that an index into the table
// equals the control's index.
Rows HeadRows(const char* headerName) {
    return {ValueRow(0, "", 2), ValueRow(1, headerName, 2),
            PopupRow(0x710038, "Animation", "Manual|Auto|Pct. Done"),
            ValueRow(0x710039, "Percent Done", 2, kPercentDoneFlags),
            CheckboxRow(0x71003A, "Invert Wipe")};
}

Rows OutputRows() {
    return {PopupRow(0x710009, "Output",
                     "Mult. Alpha|View Matte|Replace Alpha|Screen Alpha|Diff. Alpha|Zoom|Zoom "
                     "Independent|Borders Only|Borders w Source")};
}

Rows BorderRows() {
    return {ValueRow(0x71004A, "Border", 2),           CheckboxRow(0x71004D, "Border On"),
            ValueRow(0x710043, "Border Thickness", 1), ValueRow(0x710044, "Border Opacity", 1),
            ValueRow(0x710045, "Border Color", 2),     ValueRow(0x710049, "Border Layer", 2),
            ValueRow(0x710047, "Border Softness", 2),  ValueRow(0x710048, "Border Balance", 1),
            ValueRow(0x710046, "Border Offset", 1),    ValueRow(0x71004B, "", 2)};
}

// The second and third borders reuse the first border's IDs with 0x1000 and 0x2000 added:
// thickness is 0x710043, then 0x711043, then 0x712043. A new per-border control should keep that
// spacing.
Rows AdditionalBorderRows() {
    return {ValueRow(0x710052, "Additional Borders", 2), CheckboxRow(0x710051, "Borders On"),
            ValueRow(0x71004E, "Master Thickness", 1),   ValueRow(0x71004F, "Master Opacity", 1),
            ValueRow(0x710050, "Master Offset", 1),      CheckboxRow(0x71104D, "Border 2 On"),
            ValueRow(0x711043, "Border 2 Thickness", 1), ValueRow(0x711044, "Border 2 Opacity", 1),
            ValueRow(0x711045, "Border 2 Color", 2),     ValueRow(0x711049, "Border 2 Layer", 2),
            ValueRow(0x711047, "Border 2 Softness", 2),  ValueRow(0x711048, "Border 2 Balance", 1),
            ValueRow(0x711046, "Border 2 Offset", 1),    CheckboxRow(0x71204D, "Border 3 On"),
            ValueRow(0x712043, "Border 3 Thickness", 1), ValueRow(0x712044, "Border 3 Opacity", 1),
            ValueRow(0x712045, "Border 3 Color", 2),     ValueRow(0x712049, "Border 3 Layer", 2),
            ValueRow(0x712047, "Border 3 Softness", 2),  ValueRow(0x712048, "Border 3 Balance", 1),
            ValueRow(0x712046, "Border 3 Offset", 1),    ValueRow(0x710053, "", 2)};
}

// 0x710017 opens the "Influence Map" group and 0x710018 closes it. The textured wipe removes both
// by ID to show the controls ungrouped, so they have to go or stay as a pair.
Rows InfluenceRows() {
    return {PopupRow(0x710025, "Influence", "Off|On|View"),
            ValueRow(0x710016, "Influence Intensity", 1),
            ValueRow(0x710019, "Inf. Layer", 2),
            ValueRow(0x710017, "Influence Map", 2),
            PopupRow(0x71001A, "Channel",
                     "Luma|Luma Inverted|Alpha|Alpha Inverted|Luma Difference|Luma "
                     "Lightest|Luma Darkest|Red|Green|Blue"),
            ValueRow(0x710070, "Inf. Threshold", 1),
            ValueRow(0x710071, "Inf. Softness", 1),
            ValueRow(0x71001B, "Blur", 1),
            ValueRow(0x71006F, "Choke", 1),
            CheckboxRow(0x710024, "Bidirectional Influence"),
            ValueRow(0x710018, "", 2)};
}

// Two rows are named "Texture": 0x710021 is the popup and 0x710022 heads the settings that end at
// 0x710028. Rows are told apart by ID, not by name.
Rows TextureRows() {
    return {PopupRow(0x710021, "Texture", "Off|Fractal Noise|White Noise|Fractal and White Noise"),
            ValueRow(0x710026, "Texture Intensity", 1),
            ValueRow(0x710022, "Texture", 2),
            ValueRow(0x5E008F, "Fractal Intensity", 1),
            ValueRow(0x5E0090, "Fractal Scale", 1),
            PopupRow(0x5E00AA, "Fractal Type", "Smooth|Bubbly|Stringy"),
            ValueRow(0x5E0091, "Fractal Flow Rate", 1),
            ValueRow(0x5E0092, "Fractal Flow Directon", 1),
            ValueRow(0x5E0093, "Fractal Morph Start", 1),
            ValueRow(0x5E0094, "Fractal Morph Rate", 1),
            PopupRow(0x5E0097, "Downsample", "Off|2"),
            ValueRow(0x5E0063, "Noise Intensity", 1),
            ValueRow(0x5E0064, "Noise Softness", 1),
            ValueRow(0x5E0065, "Noise Seed", 1),
            ValueRow(0x5E00A4, "Noise Morph Rate", 2),
            CheckboxRow(0x710054, "Bidirectional Textures"),
            ValueRow(0x710028, "", 2)};
}

Rows PostProcessRows() {
    return {ValueRow(0x71003B, "Post Process", 2), ValueRow(0x71002B, "Gamma", 2),
            ValueRow(0x71002E, "Alpha Offset", 1), ValueRow(0x71002C, "Post Blur", 2),
            ValueRow(0x71002D, "Choke", 2),        ValueRow(0x71003C, "", 2)};
}

Rows CompositeRows() {
    return {
        ValueRow(0x71003D, "Composite", 2),
        ValueRow(0x71003F, "Background", 2),
        PopupRow(0x710040, "Blend",
                 "Normal|Lighten|Darken|Multiply|Screen|Difference|Lighter|Darker|Scale "
                 "Multiply|Scale Screen|Difference X 2|Difference X 4|Add|Subtract|Overlay|Soft "
                 "Light|Hard Light|Hue|Saturation|Color|Lightness|Boost Expo 1|Boost Expo "
                 "2|Boost Eq Power +|Boost Eq Power -|Boost Bias|50 50 Mix"),
        ValueRow(0x710041, "Blend Brightness", 1),
        ValueRow(0x710042, "Blend Contrast", 1),
        ValueRow(wipebase::kMixWithOriginal, "Mix w Original", 1),
        ValueRow(0x71003E, "", 2)};
}

// The order of the blocks becomes the order of the controls, since a row's position is its control
// index. Rows are copied, because the elements of an initializer list are const; an empty block
// adds nothing.
Rows Join(std::initializer_list<Rows> blocks) {
    Rows rows;
    for (const Rows& block : blocks)
        rows.insert(rows.end(), block.begin(), block.end());
    return rows;
}

Rows RadialPatternRows() {
    return {PopupRow(wipebase::kPattern, "Pattern",
                     "Off|Noise|Noise Symm 2|Noise Symm 3|Noise Symm 4|Noise Symm 6|Noise Symm "
                     "8|Noise Symm 12|Noise Symm 16|Smooth Fractal Noise|Rough Fractal "
                     "Noise|Sine 1|Sine 2|Sine 3|Triangle|Wave|Opposing Noise|Opposing "
                     "Waves|Sine Variable Noise|3 Sines|3 Sines w Noise|3 Spectra|3 Spectra w "
                     "Noise|Variable Wave Bunch|Narrow Wave Bunch|Medium Wave Bunch|Wide Wave "
                     "Bunch"),
            ValueRow(wipebase::kBlockAmount, "Pattern Amount", 1),
            ValueRow(0x5E003F, "Pattern Settings", 2),
            ValueRow(wipebase::kBlockDetail, "Pattern Detail", 1),
            ValueRow(wipebase::kBlockRotation, "Pattern Rotation", 2),
            ValueRow(wipebase::kPatternVariation, "Pattern Variation", 1),
            ValueRow(wipebase::kPatternMotion, "Pattern Motion", 1),
            ValueRow(0x5E0040, "", 2)};
}

// The first pair is the full range of the value and the second the narrower span of the slider.
// Stripe width, for example, may be -1000 to 1000 while its slider covers -300 to 500 and starts
// at 35.
ParamDescriptor SliderEntry(float min, float max, float sliderMin, float sliderMax, float def) {
    return ParamDescriptor(min, max, sliderMin, sliderMax, def, 0, 0);
}

// The value may run to just under 100 turns either way (35999 / 360 is about 99.997), while the
// slider covers one turn each way.
ParamDescriptor AngleEntry(float def) {
    return ParamDescriptor(-35999.0f, 35999.0f, -360.0f, 360.0f, def, 1, 0u, 0u, 0);
}

ParamDescriptor ValueEntry(UInt32 def, UInt8 type, bool animatable) {
    return ParamDescriptor(def, type, animatable);
}

// Only the ID is compared, so an entry that is already there keeps its own range, type and
// default. If an ID comes twice in one array, the first descriptor stays.
void DeclareAbsent(ParamDescription& description, const OwnEntry* entries, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (!description.exists(SInt32(entries[i].id)))
            description[SInt32(entries[i].id)] = entries[i].descriptor;
}

namespace {

enum : UInt8 { kPopup = 18, kGroupStart = 23, kGroupEnd = 24 };

} // namespace

void DeclareStripeEntries(ParamDescription& description) {
    // Built on the first call and then shared by later ones. kSecondSeed is declared with a
    // default of 50, but SetStripeSeeds overwrites it with a value taken from the first seed.
    static const OwnEntry kStripes[] = {
        {wipebase::kWipeAmount, SliderEntry(-1000, 1000, -300, 500, 35)},
        {0x71006C, SliderEntry(-1000, 1000, -300, 300, 0)},
        {0x71005E, ValueEntry(0, kPopup)},
        {0x71005F, AngleEntry(90)},
        {0x71000F, ValueEntry(1, kPopup)},
        {0x71000A, ValueEntry(0, kPopup)},
        {0x710060, ValueEntry(0, kGroupStart, false)},
        {0x710061, ValueEntry(0, kGroupEnd, false)},
        {0x710064, ValueEntry(0, kPopup)},
        {wipebase::kStripeCount, SliderEntry(1, 1000, 1, 30, 6)},
        {wipebase::kSeparation, SliderEntry(0, 1000, 0, 400, 100)},
        {0x710065, SliderEntry(-2000, 2000, -300, 300, 100)},
        {0x710066, SliderEntry(-1000, 1000, -100, 100, 20)},
        {kSeed, SliderEntry(0, 10000, 0, 100, 50)},
        {kMorphRate, SliderEntry(-10000, 10000, -20, 20, 0)},
        {0x710069, SliderEntry(-1000, 1000, -100, 100, 20)},
        {kSecondSeed, SliderEntry(0, 10000, 0, 100, 50)},
        {0x71006B, SliderEntry(-10000, 10000, -20, 20, 0)},
    };
    DeclareAbsent(description, kStripes);
}

SInt32 WipeEffect::About(char* text) const {
    return effectframe::About(text, fMember.displayName);
}

void WipeEffect::InitParamObjects() {
    // A control that cannot be made ends the set-up; none reaches the list
    // as null.
    AEControl* input = new (std::nothrow) AEInputLayerControl;
    // Once memory has run out the method returns early, so later slots stay unfilled and the error
    // status is what tells the caller.
    if (!input) {
        SetErrorStatus(kMemFull);
        return;
    }
    // A nonzero result means the list did not take the control, so it is still owned here and must
    // be deleted. The set-up then goes on with the next control.
    if (SetControl(0, input) != 0)
        delete input;
    AEControl* header = new (std::nothrow)
        AEPresetHeaderControl(1, fMember.displayName, fMember.headerBitmap, 0, 0);
    if (!header) {
        SetErrorStatus(kMemFull);
        return;
    }
    if (SetControl(1, header) != 0)
        delete header;
    try {
        // Rows and slots both start at 2, after the two controls made above; for the radial wipe
        // that leaves 94 of 96. The count comes from the Member and not from the table, so a table
        // with fewer rows would be read past its end.
        InitParamObjectArray(fRows.data() + 2, 2, GetNumberOfParams() - 2);
    } catch (const std::bad_alloc&) {
        // Running out of memory becomes an error status here, like the failures above; an
        // exception of another type passes through to the caller.
        SetErrorStatus(kMemFull);
    }
}

SInt32 WipeEffect::MapControlID(SInt16 index) {
    // The negative test must come before the cast to size_t, which would turn -1 into a huge
    // index. An index outside the table gives 0, which is also the ID of row 0, so the result
    // alone does not tell the two apart.
    if (index < 0 || index >= GetNumberOfParams() || size_t(index) >= fRows.size())
        return 0;
    return fRows[size_t(index)].GetParamID();
}

void WipeEffect::SetEdgeAngle(UInt32 directionID) {
    // The direction is read from one parameter and the result written to another, so a repeated
    // call at the same time gives the same angle. With direction 90 and an integral of 30 the sum
    // is 0 + 30 and kAngle becomes -30.
    float angle = GetParamFloat(SInt32(directionID)) + -90.0f;
    angle = angle + ParameterIntegralToCurrentTimeInSeconds(wipebase::kRotationRate);
    SetParam(wipebase::kAngle, -angle);
}

void WipeEffect::SetTurnedAngle() {
    const long double turned = ParameterIntegralToCurrentTimeInSeconds(wipebase::kRotationRate);
    // The input is the parameter overwritten below, so this must run once per set of values. From
    // angle 0 and an integral of 30 the first call stores -120; a second would read that back and
    // store 0. The sum is rounded to float once, at the end.
    const float angle = float((GetParamFloat(wipebase::kAngle) + 90.0L) + turned);
    SetParam(wipebase::kAngle, -angle);
}

std::unique_ptr<WipeRenderer> WipeEffect::MakeRadialRenderer(const RendererInputs& in,
                                                             RadialWipeRenderType type) {
    // The foreground, destination and influence are dereferenced here and must not be null; the
    // texture is passed on as it is.
    return std::make_unique<RadialWipeRenderer>(GetHost(), &GetKeyFrame(), *in.foreground,
                                                *in.destination, *in.influence, in.texture, nullptr,
                                                nullptr, 0, in.background, in.composite, type);
}

void WipeEffect::SetStripeSeeds(UInt32 offset) {
    // The tenth is a double: the advance is taken in double precision.
    const float seed =
        float(GetParamFloat(SInt32(kSeed + offset)) +
              0.1 * ParameterIntegralToCurrentTimeInSeconds(SInt32(kMorphRate + offset)));
    // The advanced seed replaces the one it was computed from, so a second call on the same values
    // would advance it again, from 52 to 54 in that case.
    SetParam(kSeed + offset, seed);
    SetParam(kSecondSeed + offset, seed + 1000.0f);
}

} // namespace wipeframe

ZKT_END_NAMESPACE
