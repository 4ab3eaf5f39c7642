// "ZKT Film Damage": ages footage with dirt, hairs and scratches drawn as
// vector shapes, a brightness flicker, a frame shake, film grain and colour
// correction, each section switched by its checkbox and supervised, the
// whole limited by the pixel chooser. Every frame renders the same whenever
// it is rendered.
#include "ConfinedRender.h"
#include "EffectFrame.h"
#include "FilmDamage.h"
#include "PluginEntry.h"
#include "controls/AEParamInfo.h"
#include "controls/AEPresetHeaderControl.h"
#include "image/ChannelProcessMap.h"
#include "image/ImageCompositing.h"
#include "params/ParamDescriptionOwner.h"
#include "render/chooser/PixelChooser.h"
#include "render/filters/HSLFilters.h"
#include "render/filters/PixelFilter.h"
#include "render/stylize/FilmGrain.h"

#include <initializer_list>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace ZKTFilmDamageFilterNS {

namespace {

constexpr char kName[] = "ZKT Film Damage";
constexpr SInt32 kNoMemory = -108;
constexpr SInt32 kOwnOutFlags = 4;
constexpr SInt16 kNameStringID = 105;
constexpr SInt16 kHeaderPicture = 5126;

// IDs this code needs by name. The other controls appear as plain numbers in the tables below, so
// changing an ID means changing it in gRows, kRules and InitParameterMap alike.
enum : SInt32 {
    kColorOn = 0x510810,
    kColorGroup = 0x510816,
    kBrightness = 117,
    kContrast = 118,
    kSaturation = 133,
    kTintColor = 0x510008,
    kTintAmount = 0x510009,
    kFlickerOn = 0x510811,
    kShakeOn = 0x510818,
    kGrainOn = 0x51081E,
    kDirtOn = 0x51080E,
    kHairOn = 0x51080D,
    kScratchesOn = 0x51080F
};

#define ROW(id, name, places, flags) AEParamInfo(id, name, places, "", flags)
// The item count is worked out from the menu text, so an added or removed item needs no second
// edit.
#define POPUP(id, name, text, flags) AEParamInfo(id, name, NumMenuItems(text), text, flags)
#define WITH(id, name, places, flags, value) AEParamInfo(id, name, places, flags, true, value)

// A row's position is its parameter index, so inserting or moving a row renumbers those after it.
// Rows 0 and 1 hold the places of the input layer and the preset header, which InitParamObjects
// builds by hand. The edge menu keeps the order of FilmDamage::EdgeType, from Mirror as 0 to Smear
// as 3, and the two must stay in step.
AEParamInfo gRows[] = {
    ROW(0, "", 2, 32),
    ROW(1, "Film Damage", 2, 32),
    // Colour
    ROW(0x510810, "Color On", 2, 66),
    ROW(0x510816, "__ Color __", 2, 32),
    ROW(117, "Brightness", 2, 32),
    ROW(118, "Contrast", 2, 32),
    ROW(133, "Saturation", 2, 32),
    WITH(0x510008, "Tint Color", 2, 0, ParameterValue(Pix32(255, 161, 161, 56))),
    WITH(0x510009, "Tint Amount", 2, 32, ParameterValue(25.0f)),
    ROW(0x510817, "", 2, 32),
    // Flicker
    ROW(0x510811, "Flicker On", 2, 66),
    ROW(0x510812, "__ Flicker __", 2, 32),
    ROW(0x560019, "Flicker Amount", 2, 32),
    ROW(0x560018, "Flicker Speed", 2, 32),
    ROW(0x51081B, "Brightness Clamp", 2, 2),
    ROW(0x510813, "", 2, 32),
    // Shake
    ROW(0x510818, "Shake On", 2, 66),
    ROW(0x510814, "__ Shake __", 2, 32),
    ROW(0x560013, "Shake X", 2, 32),
    ROW(0x560014, "Shake Y", 2, 32),
    ROW(0x560012, "Shake Speed", 2, 32),
    POPUP(0x510819, "Edge Type", "Mirror|Black|Transparent|Smear", 0),
    ROW(0x51081A, "Position Clamp", 2, 34),
    ROW(0x510815, "", 2, 32),
    // Grain
    ROW(0x51081E, "Grain On", 2, 66),
    ROW(0x51081C, "__ Grain __", 2, 32),
    ROW(0x510804, "Monochromatic", 2, 32),
    WITH(0x510001, "Red Amount", 2, 32, ParameterValue(15.0f)),
    ROW(0x510002, "Green Amount", 2, 32),
    ROW(0x510003, "Blue Amount", 2, 32),
    ROW(0x510004, "Red Grain Size", 2, 32),
    ROW(0x510005, "Green Grain Size", 2, 32),
    ROW(0x510006, "Blue Grain Size", 2, 32),
    ROW(0x51081D, "", 2, 32),
    // Dirt
    ROW(0x51080E, "Dirt On", 2, 66),
    ROW(0x51080B, "__ Dirt __", 2, 32),
    ROW(0x560001, "Dirt Density", 2, 32),
    ROW(0x560002, "Dirt Random Seed", 0, 32),
    ROW(0x560003, "Min Dirt Radius", 2, 32),
    ROW(0x560004, "Max Dirt Radius", 2, 32),
    ROW(0x560005, "Dirt Complexity", 2, 32),
    ROW(0x560006, "Dirt Gradient", 2, 32),
    ROW(0x56000A, "Min Dirt Opacity", 2, 32),
    ROW(0x56000B, "Max Dirt Opacity", 2, 32),
    ROW(0x56000C, "Dirt White Color", 2, 32),
    ROW(0x56000D, "Dirt Black Color", 2, 32),
    ROW(0x51080C, "", 2, 32),
    // Hair
    ROW(0x51080D, "Hair On", 2, 66),
    ROW(0x510807, "__ Hair __", 2, 32),
    ROW(0x56000E, "Hair Density", 2, 32),
    ROW(0x560011, "Hair Random Seed", 0, 32),
    ROW(0x560007, "Hair Thickness", 2, 32),
    ROW(0x560008, "Hair Length", 2, 32),
    ROW(0x560009, "Hair Width", 2, 32),
    ROW(0x56000F, "Min Hair Opacity", 2, 32),
    ROW(0x560010, "Max Hair Opacity", 2, 32),
    ROW(0x510808, "", 2, 32),
    // Scratches
    ROW(0x51080F, "Scratches On", 2, 66),
    ROW(0x510809, "__ Scratches __", 2, 32),
    ROW(0x500001, "Scratch Density", 2, 32),
    ROW(0x500002, "Min Lifetime", 2, 32),
    ROW(0x500003, "Max Lifetime", 2, 32),
    ROW(0x500004, "Scratch Random Seed", 2, 32),
    ROW(0x500005, "Scratch Width", 2, 32),
    ROW(0x500006, "Min Scratch Opacity", 2, 32),
    ROW(0x500007, "Max Scratch Opacity", 2, 32),
    ROW(0x500008, "Scratch Speed", 2, 32),
    ROW(0x500009, "Scratch White Color", 2, 32),
    ROW(0x50000A, "Scratch Black Color", 2, 32),
    ROW(0x51080A, "", 2, 32),
    // Motion tracker
    ROW(0x400828, "Motion Tracker", 2, 32),
    ROW(0x400015, "Motion Tracker", 2, 32),
    WITH(0x400001, "Tracking Source Layer", 0, 32, ParameterValue(-1)),
    ROW(0x40082a, "Track On-the-Fly", 2, 32),
    ROW(0x400002, "Tracker Center KF", 0, 4),
    ROW(0x40000a, "Target Width", 0, 4),
    ROW(0x40082f, "Apply", 2, 32),
    ROW(0x400006, "Offset X", 2, 32),
    ROW(0x400007, "Offset Y", 2, 32),
    ROW(0x400829, "", 2, 32),
    // Pixel chooser
    POPUP(0x610021, "Pixel Chooser",
          "Off|On|View Chosen Pixels|Mask Unchosen Pixels|View Matte Source", 0),
    ROW(0x610001, "Pixel Chooser", 2, 32),
    ROW(0x610002, "Pixel Chooser", 0, 5001),
    ROW(0x61001d, "PC Intensity", 1, 32),
    ROW(0x610003, "Region", 2, 0),
    ROW(0x610023, "Mask", 2, 32),
    POPUP(0x610004, "Shape",
          "All|Inside Rectangle|Outside Rectangle|Inside Oval|Outside Oval|Distance to "
          "Point|Distance to Edge|Clock Wipe|Linear Gradient|Distance to Line",
          0),
    ROW(0x610005, "Point 1", 2, 256),
    ROW(0x610007, "Point 2", 2, 256),
    ROW(0x610009, "From", 1, 256),
    ROW(0x61000a, "To", 1, 256),
    ROW(0x61001f, "Scale", 1, 256),
    ROW(0x61000c, "Stretch/Direction", 2, 256),
    ROW(0x61000b, "Region Blend", 1, 256),
    ROW(0x61000d, "Reverse Range", 2, 0),
    ROW(0x61000e, "", 2, 32),
    ROW(0x61000f, "Matte", 2, 0),
    POPUP(0x610010, "Channel",
          "None|Luma|Red|Green |Blue|Alpha |Saturation|Hue |Lightness|RGB Diff|HSL Diff|Chroma "
          "Diff|Hue Diff",
          0),
    ROW(0x610011, "Layer", 2, 32),
    POPUP(0x610012, "Type", "Levels|Threshold|Range", 0),
    ROW(0x610013, "Black/Threshold/From", 1, 32),
    ROW(0x610014, "White/To", 1, 32),
    ROW(0x610015, "Matte Softness", 1, 32),
    ROW(0x610016, "Color", 2, 32),
    ROW(0x610017, "Blur Matte", 1, 32),
    ROW(0x610018, "Choke Matte", 1, 32),
    ROW(0x610019, "Invert Matte", 2, 0),
    ROW(0x61001a, "", 2, 32),
    ROW(0x61001c, "", 2, 32),
};

#undef ROW
#undef POPUP
#undef WITH

constexpr SInt32 kParamCount = SInt32(sizeof gRows / sizeof gRows[0]);
// Stops the build when a row is added or lost by accident; a deliberate change has to update the
// number here as well.
static_assert(kParamCount == 109, "the input, the preset header and 107 rows");

ParamDescriptor Slider(float min, float max, float smin, float smax, float def) {
    return ParamDescriptor(min, max, smin, smax, def, 0, 0);
}
// Serves checkboxes, popups and the markers that open and close a group; the type tells them apart
// and def is the starting value, 0 or 1 for a checkbox.
ParamDescriptor Option(UInt32 def, UInt8 type) {
    return ParamDescriptor(def, type, false);
}
// The colour is built with alpha first, fixed at 255, so only red, green and blue are given.
ParamDescriptor Colour(UInt8 r, UInt8 g, UInt8 b) {
    return ParamDescriptor(Pix32(255, r, g, b), 12, 0);
}
constexpr UInt8 kCheckboxType = 17, kPopupType = 18, kGroupStartType = 23, kGroupEndType = 24;

// The switches and the controls each one makes live, in order.
struct SectionRule {
    SInt32 sw;
    // An initializer_list only refers to its elements. That holds for this static table, whose
    // lists live as long as it does, but a rule built in a function and kept would be left
    // pointing at nothing.
    std::initializer_list<SInt32> controls;
};
// Each list takes in the group's opening marker but not the switch itself, so a section that is
// off can still be turned on again. No control stands under two switches, so the order of the
// rules does not affect the outcome.
const SectionRule kRules[] = {
    {kFlickerOn, {0x510812, 0x560019, 0x560018, 0x51081B}},
    {kShakeOn, {0x510814, 0x560013, 0x560014, 0x560012, 0x510819, 0x51081A}},
    {kGrainOn, {0x51081C, 0x510804, 0x510001, 0x510002, 0x510003, 0x510004, 0x510005, 0x510006}},
    {kDirtOn,
     {0x51080B, 0x560001, 0x560002, 0x560003, 0x560004, 0x560005, 0x560006, 0x56000A, 0x56000B,
      0x56000C, 0x56000D}},
    {kHairOn, {0x510807, 0x56000E, 0x560011, 0x560007, 0x560008, 0x560009, 0x56000F, 0x560010}},
    {kScratchesOn,
     {0x510809, 0x500001, 0x500002, 0x500003, 0x500004, 0x500005, 0x500006, 0x500007, 0x500008,
      0x500009, 0x50000A}},
    {kColorOn, {kColorGroup, kBrightness, kContrast, kSaturation, kTintColor, kTintAmount}},
};

} // namespace

// Set-up fills the parameter dictionary in the constructor and builds the controls in
// InitParamObjects. A render goes from Render through ConfinedRender into RunPipeline, where the
// sections that are on work one after another on the destination.
class ZKTFilmDamageFilter : public effectframe::SuiteEffect<AEPixelChooserFilter>,
                            public ParamDescriptionOwner {
public:
    ZKTFilmDamageFilter() : SuiteEffect(kName, nullptr, 0, kNameStringID) {
        // Done in the body because the dictionary is inherited: the bases have to be constructed
        // before it can be filled.
        InitParameterMap(GetParamInfo());
    }
    ~ZKTFilmDamageFilter() override = default;

    void InitParameterMap(ParamDescription& dictionary) {
        // Ranges and defaults of the effect's own parameters, found by ID, so the order here is
        // free. Min Lifetime ends at 20 where Max Lifetime begins, so those two cannot cross; the
        // minimum and maximum of dirt radius and of the opacities can, and RandRange accepts them
        // either way round.
        const effectframe::OwnEntry own[] = {
            {kColorOn, Option(1, kCheckboxType)},
            {kColorGroup, Option(0, kGroupStartType)},
            {kTintColor, Colour(76, 153, 128)},
            {kTintAmount, Slider(0, 100, 0, 100, 25)},
            {0x510817, Option(0, kGroupEndType)},
            {kFlickerOn, Option(0, kCheckboxType)},
            {0x510812, Option(0, kGroupStartType)},
            {0x560019, Slider(0, 500, 0, 100, 20)},
            {0x560018, Slider(0, 5000, 0, 200, 50)},
            {0x51081B, Option(0, kCheckboxType)},
            {0x510813, Option(0, kGroupEndType)},
            {kShakeOn, Option(0, kCheckboxType)},
            {0x510814, Option(0, kGroupStartType)},
            {0x560013, Slider(0, 5000, 0, 100, 10)},
            {0x560014, Slider(0, 5000, 0, 100, 10)},
            {0x560012, Slider(0, 5000, 0, 200, 100)},
            {0x510819, Option(0, kPopupType)},
            {0x51081A, Option(1, kCheckboxType)},
            {0x510815, Option(0, kGroupEndType)},
            {kGrainOn, Option(1, kCheckboxType)},
            {0x51081C, Option(0, kGroupStartType)},
            {0x510804, Option(1, kCheckboxType)},
            {0x510001, Slider(0, 1000, 0, 100, 0)},
            {0x510002, Slider(0, 1000, 0, 100, 0)},
            {0x510003, Slider(0, 1000, 0, 100, 0)},
            {0x510004, Slider(0, 20, 0, 10, 0)},
            {0x510005, Slider(0, 20, 0, 10, 0)},
            {0x510006, Slider(0, 20, 0, 10, 0)},
            {0x51081D, Option(0, kGroupEndType)},
            {kDirtOn, Option(1, kCheckboxType)},
            {0x51080B, Option(0, kGroupStartType)},
            {0x560001, Slider(0, 1000, 0, 100, 10)},
            {0x560002, Slider(0, 10000, 0, 10000, 0)},
            {0x560003, Slider(0, 20, 0, 3, 0.5f)},
            {0x560004, Slider(0, 50, 0, 20, 5)},
            {0x560005, Slider(1, 300, 1, 20, 5)},
            {0x560006, Slider(0, 100, 0, 20, 1)},
            {0x56000A, Slider(0, 100, 0, 100, 10)},
            {0x56000B, Slider(0, 100, 0, 100, 40)},
            {0x56000C, Colour(255, 255, 255)},
            {0x56000D, Colour(0, 0, 0)},
            {0x51080C, Option(0, kGroupEndType)},
            {kHairOn, Option(1, kCheckboxType)},
            {0x510807, Option(0, kGroupStartType)},
            {0x56000E, Slider(0, 1000, 0, 100, 5)},
            {0x560011, Slider(0, 10000, 0, 10000, 0)},
            {0x560007, Slider(0, 2, 0, 1, 0.15f)},
            {0x560008, Slider(0, 50, 0, 50, 10)},
            {0x560009, Slider(0, 50, 0, 50, 10)},
            {0x56000F, Slider(0, 100, 0, 100, 10)},
            {0x560010, Slider(0, 100, 0, 100, 40)},
            {0x510808, Option(0, kGroupEndType)},
            {kScratchesOn, Option(1, kCheckboxType)},
            {0x510809, Option(0, kGroupStartType)},
            {0x500001, Slider(0, 1000, 0, 50, 2)},
            {0x500002, Slider(1, 20, 1, 20, 10)},
            {0x500003, Slider(20, 500, 20, 50, 25)},
            {0x500004, Slider(0, 1000, 0, 1000, 0)},
            {0x500005, Slider(0, 30, 0, 3, 1)},
            {0x500006, Slider(0, 100, 0, 100, 10)},
            {0x500007, Slider(0, 100, 0, 100, 40)},
            {0x500008, Slider(-100, 100, -10, 10, 3)},
            {0x500009, Colour(255, 255, 255)},
            {0x50000A, Colour(0, 0, 0)},
            {0x51080A, Option(0, kGroupEndType)},
            // Read at render time at their defaults: no control shows them.
            {FilmGrain::kSeedOffsetID, Slider(0, 10000, 0, 100, 50)},
            {FilmGrain::kBlurModeID, Option(5, kPopupType)},
            {0x510803, Option(0, kPopupType)},
            {0x50000B, Slider(0, 30, 0, 3, 0.2f)},
        };
        // 65 entries belong to rows of gRows and the last four have no row. Brightness, Contrast
        // and Saturation have rows but no entry in this list.
        static_assert(sizeof own / sizeof own[0] == 69, "the effect's own entries");
        effectframe::DescribeIfAbsent(dictionary, own);
        // Runs after the effect's own entries have been put in, and passes the same dictionary on
        // to the base class.
        AEPixelChooserFilter::InitParameterMap(dictionary, 0x40);
    }
    using AEPixelChooserFilter::InitParameterMap;

    SInt16 GetNumberOfParams() const override { return SInt16(kParamCount); }
    SInt32 GetMyOutFlags() const override { return kOwnOutFlags; }
    // An index outside the table gives 0. Index 0 gives 0 as well, since that is the ID of its
    // row, so the result alone does not tell a bad index from the input layer.
    SInt32 MapControlID(SInt16 index) override {
        return index >= 0 && index < kParamCount ? gRows[index].GetParamID() : 0;
    }
    UInt8 IsMPFilter() override { return 1; }
    bool SuperviseAllControls() const override { return false; }
    bool UsesNewPCScheme() const override { return true; }
    // Both calls name their class, so neither is dispatched virtually. Without a motion tracker
    // the event goes straight to FilterShell and the tracker's handling is passed over.
    bool CustomControlEventFilter(PF_EventExtra& event, UInt16 command, bool* changed) override {
        if (HasMotionTracker())
            return AEMotionTrackerFilter::CustomControlEventFilter(event, command, changed);
        return FilterShell::CustomControlEventFilter(event, command, changed);
    }

    void InitParamObjects() override {
        // A control that cannot be had ends the set-up; no index stays empty.
        AEControl* input = new (std::nothrow) AEInputLayerControl;
        // The plain new above it returns null instead of throwing, so the failure has to be turned
        // into the effect's own error here, before the pointer is used.
        if (!input)
            throw LException(kNoMemory);
        SetControl(0, input);
        AEControl* header =
            new (std::nothrow) AEPresetHeaderControl(1, kName, kHeaderPicture, 0, 0);
        if (!header)
            throw LException(kNoMemory);
        SetControl(1, header);
        // Starts at row 2 with index 2, because the first two controls are already in place. For
        // 109 parameters that leaves 107 rows, indices 2 to 108.
        InitParamObjectArray(gRows + 2, 2, GetNumberOfParams() - 2);
        // Comes last, when the controls it concerns have been created.
        AEPixelChooserFilter::SetSupervisorParameters();
    }

    // Brings the enabled state of the sections in line with their switches. All the rules are
    // applied whichever control was changed, so the result depends only on the present values and
    // a repeated call gives the same state.
    SInt32 HandleUserChangedSupervisorParameter() override {
        AEPixelChooserFilter::HandleUserChangedSupervisorParameter();
        effectframe::Supervision supervision(*this);
        const PF_ParamUtilsSuite1* suite = supervision.Suite();
        // Without the suite no control can be enabled or disabled, so the effect's rules are
        // skipped; the base class has already done its part, and 0 is returned as on success.
        if (!suite)
            return 0;
        for (const SectionRule& rule : kRules) {
            AEControl* sw = GetParamControl(rule.sw);
            // A switch whose control cannot be found counts as off, so its section is disabled.
            const bool on = sw && sw->GetBooleanValue();
            for (SInt32 id : rule.controls) {
                if (on)
                    EnableParameter(id, supervision.Copies(), suite, (const char*)nullptr);
                else
                    DisableParameter(id, supervision.Copies(), suite, false);
            }
        }
        return 0;
    }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        return effectframe::ConfinedRender(
            *this, src, dst, dst, GetHost()->GetFieldRendering(),
            [&](PixelChooserSetup& setup, const ChannelProcessMap* map) {
                RunPipeline(src, dst, setup, map);
            });
    }

private:
    long FrameIndex() const {
        const SInt32 step = GetTimeStep();
        // Whole frames, the rest dropped: a tick count of 250 with a step of 100 is frame 2. A
        // step of 0 would divide by zero, so it counts as frame 0.
        return step != 0 ? long(GetTickCount() / step) : 0;
    }

    float ControlValue(SInt32 id) {
        AEControl* control = GetParamControl(id);
        // A missing control reads as 0, the value at which RunPipeline leaves the matching colour
        // step out.
        return control ? control->GetFloatValue() : 0.0f;
    }

    // Runs damage, grain and colour in that order, each on the result of the one before, and mixes
    // by the map at the end. The order shows in the picture: grain lies over the dirt and
    // scratches, and the colour correction changes both.
    void RunPipeline(PixWorld& src, PixWorld& dst, PixelChooserSetup& setup,
                     const ChannelProcessMap* map) {
        AEHost* host = GetHost();
        KeyFrame& keys = GetKeyFrame();
        const long frame = FrameIndex();
        filmdamage::FilmDamage damage(host, keys, frame, src, dst, PixelWidth(), PixelHeight());
        // Reads src and fills dst. It runs even with the sections off, because the steps that
        // follow take dst as their input.
        damage.Render();
        if (keys.GetParamValue(kGrainOn).GetLong() != 0) {
            PixWorld copy;
            // The grain reads one picture while writing another, so it gets a copy of dst as its
            // source. The copy must have its size before Duplicate, and a failed allocation ends
            // the render with -108.
            if (!copy.Size(dst.Box()))
                throw LException(kNoMemory);
            copy.Duplicate(dst, host);
            FilmGrain grain(host, &keys, frame, &copy, &dst);
            grain.Render();
        }
        if (keys.GetParamValue(kColorOn).GetLong() != 0) {
            const float saturation = ControlValue(kSaturation);
            const float brightness = ControlValue(kBrightness);
            const float contrast = ControlValue(kContrast);
            const float tint = ControlValue(kTintAmount);
            // At 0 the saturation step is left out, which saves a pass over the picture.
            // Brightness and contrast share one pass, so that is skipped only when both are 0.
            if (saturation != 0)
                HSL(host, dst, dst, dst, PcParms(), 0, 0, saturation, 0, 0);
            if (brightness != 0 || contrast != 0)
                BrightnessContrast(host, dst, dst, dst, PcParms(), 0, brightness, contrast,
                                   OutputChannelChoice(0), 0);
            if (tint > 1e-17f) {
                const EnginePixel colour = keys.GetParamValue(kTintColor).GetColor();
                // The toned picture is kept apart from dst because the composite below needs both,
                // the toned version and the untinted one.
                PixWorld toned;
                if (!toned.Size(src.Box()))
                    throw LException(kNoMemory);
                // Maps the tones from black through the tint colour to white, with 128 as the
                // middle argument. The result goes to toned and dst is only read.
                Tritone(host, dst, toned, GetPixelChooserWorld(dst), setup.GetSinglePcParms(), 0,
                        EnginePixel::Black, colour, EnginePixel::White, 128, 1, ColorLoopMode(0),
                        InputChannelChoice(0), OutputChannelChoice(0), 0);
                // The percentage becomes a weight on a scale of 256: the default 25 gives 64 and
                // 100 gives 256.
                CompositePixMaps(toned, dst, nullptr, tint * 2.56f, false, host, false);
            }
        }
        // Must stay last, so that the map weighs the finished picture against the untouched input;
        // a step added after it would escape the map. With no map dst stays as it is.
        if (map)
            map->MixPixMaps(src, dst, 0);
    }
};

} // namespace ZKTFilmDamageFilterNS

FilterShell* InstantiateFilter() {
    // Returns null when the memory cannot be had. The nothrow form covers the allocation only: an
    // exception thrown by the constructor still reaches the caller.
    return new (std::nothrow) ZKTFilmDamageFilterNS::ZKTFilmDamageFilter;
}

const SInt32 gPluginFilterID = 43;

ZKT_END_NAMESPACE
