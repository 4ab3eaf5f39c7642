// A star-shaped matte from the angular focus of a ray burst, corrected,
// shaped by a radial matte, offset and choked, then applied to the source's
// alpha by one of eight apply modes.
#include "EffectFrame.h"
#include "PluginEntry.h"
#include "SpikedRadialWipeRenderer.h"
#include "controls/AEParamInfo.h"
#include "controls/AEPresetHeaderControl.h"
#include "params/ParamDescriptionOwner.h"
#include "shell/RayBurstSupervision.h"

#include <new>

// Describes the panel and the parameters of a star-shaped matte and starts its renderer. gRows
// holds the panel order and feeds both MapControlID and InitParamObjects, while InitParameterMap
// gives ranges and defaults, including those of parameters without a row. The two are joined only
// by the ID numbers, so a new control needs its ID in both. The constructor fills the map; later a
// change to a supervised control reshapes the panel, and Render forces two options before
// SpikedRadialWipeRenderer is built.
ZKT_BEGIN_NAMESPACE

namespace SpikedRadialWipeFilterNS {

namespace {

constexpr char kName[] = "ZKT Star Matte";
// Must match the rows of gRows: 28 before the variances, 15 for each of the two groups and 12
// after them. Too many rows fail to compile, but too few leave default-built ones at the end.
constexpr SInt32 kRowCount = 70;
constexpr SInt32 kUserCancelled = 517;
constexpr SInt32 kCollapsed = 0x20;

constexpr char kNarrowItems[] = "High|Low|Off";
constexpr char kVarianceTypeItems[] =
    "Noise|Fractal|Constant|Sine|Triangle|Spectrum 1|Spectrum 2|Spectrum 3|Spectrum 4|Spectrum "
    "5|Spectrum 6|Spectrum 7|Spectrum 8|Spectrum 9|Spectrum 10|Spectrum 11|Spectrum "
    "12|Spectrum 13|Spectrum 14";
constexpr char kDestinationItems[] = "Off|Thickness|Angle|Focus Intensity|Focus";
constexpr char kApplyItems[] = "Replace Alpha|Screen Alpha|Mult. Alpha|Diff. Alpha|View "
                               "Matte|Inverse Matte|Source|Mask Source";

// Flag 0x20 is the default here, so a row that should not carry it must pass its own flags, as
// Center does with 0x100.
AEParamInfo Row(SInt32 id, const char* name, SInt32 precision = 0, SInt32 flags = kCollapsed) {
    return AEParamInfo(id, name, precision, "", flags);
}
// The slot that Row uses for the precision takes the number of menu items instead, counted from
// the string so that the two can't drift apart.
AEParamInfo Popup(SInt32 id, const char* name, const char* items) {
    return AEParamInfo(id, name, NumMenuItems(items), items, 0);
}
AEParamInfo Check(SInt32 id, const char* name) {
    return AEParamInfo(id, name, 2, "", 0);
}

// Here g is the group's digit, o the offset of its own IDs and s that of its destination IDs. The
// three destinations of a group step by 0x1000 and group 2 starts at s = 0x3000, so its
// destinations are 0x5D3022, 0x5D4022 and 0x5D5022. Hence 0x5D1022 belongs to group 1 although
// 0x5D1026, a type popup, belongs to group 2.
#define ZKT_VARIANCE_ROWS(g, o, s)                                                                 \
    Check(0x5D0036 + o, "Variance " g " On"), Row(0x5D001D + o, "Variance " g),                    \
        Popup(0x5D0026 + o, "Variance " g " Type", kVarianceTypeItems),                            \
        Row(0x5D0020 + o, "Seed/Multiplier/Frequency " g, 1),                                      \
        Row(0x5D0021 + o, "Start/Phase " g, 1),                                                    \
        Popup(0x5D0022 + s, "Variance " g " Destination 1", kDestinationItems),                    \
        Row(0x5D0024 + s, "Variance " g " Amount 1", 1),                                           \
        Row(0x5D0025 + s, "Variance " g " Skip 1"),                                                \
        Popup(0x5D1022 + s, "Variance " g " Destination 2", kDestinationItems),                    \
        Row(0x5D1024 + s, "Variance " g " Amount 2", 1),                                           \
        Row(0x5D1025 + s, "Variance " g " Skip 2"),                                                \
        Popup(0x5D2022 + s, "Variance " g " Destination 3", kDestinationItems),                    \
        Row(0x5D2024 + s, "Variance " g " Amount 3", 1),                                           \
        Row(0x5D2025 + s, "Variance " g " Skip 3"), Row(0x5D001E + o, "")

// The order is that of the control indices, so inserting a row shifts the index of the rows after
// it but not their IDs. Rows 0 and 1 only supply IDs here, as InitParamObjects makes those two
// controls by hand.
AEParamInfo gRows[kRowCount] = {
    Row(0, ""),
    Row(1, kName),
    Row(0x4F000F, "Center", 0, 0x100),
    Row(0x5F0005, "Intensity", 1),
    Row(0x5D002B, "Ray Focus", 1),
    Check(0x5D0059, "Uniform Angular Focus"),
    Row(0x5D0046, "Focus Inside Falloff", 1),
    Row(0x5D0047, "Radius", 1),
    Row(0x5D0048, "Outside Falloff", 1),
    Row(0x5D004C, "Aspect", 1),
    Row(0x5D002C, "Rays"),
    Row(0x5D000B, "Count", 0),
    Row(0x5D000C, "Thickness", 1),
    Check(0x5D004D, "Scale Thickness to Count"),
    Row(0x5D000D, "Rotation", 1),
    Row(0x5D000E, "Angular Width", 1),
    Row(0x5D000F, "Bunching", 1),
    Row(0x5D002D, ""),
    Check(0x5D0051, "Angular Splits On"),
    Row(0x5D003D, "Angular Splits"),
    Row(0x5D0037, "Angular Splits", 2),
    Row(0x5D0038, "Split Width", 1),
    Row(0x5D0041, "Split Fade Time", 1),
    Popup(0x5D0042, "Split Narrows Rays", kNarrowItems),
    Popup(0x5D0039, "Split Variance Type", kVarianceTypeItems),
    Row(0x5D003A, "Split Seed/Multiplier/Frequency", 1),
    Row(0x5D003B, "Split Start/Phase", 1),
    Row(0x5D003E, ""),
    ZKT_VARIANCE_ROWS("1", 0, 0),
    ZKT_VARIANCE_ROWS("2", 0x1000, 0x3000),
    Check(0x5F0006, "Radial Matte On"),
    Row(0x5F0007, "Radial Matte"),
    Row(0x5F0008, "Offset Radius", 1),
    Row(0x5F0009, "Inside Radius", 1),
    Row(0x5F000A, "Inside Blend", 1),
    Row(0x5F000B, "Outside Radius", 1),
    Row(0x5F000C, "Outside Blend", 1),
    Row(0x5F000D, ""),
    Popup(0x5F0001, "Apply Mode", kApplyItems),
    Row(0x5F0002, "Gamma", 2),
    Row(0x5F0003, "Alpha Offset", 1),
    Row(0x5F0004, "Choke", 2),
};

#undef ZKT_VARIANCE_ROWS

// The controls whose change reshapes the panel.
constexpr SInt32 kSupervisors[] = {0x5D0039, 0x5D0059, 0x5D0026, 0x5D1026, 0x5D0022,
                                   0x5D1022, 0x5D2022, 0x5D3022, 0x5D4022, 0x5D5022};

// The first pair is the range of the value and the second the part the slider covers: Count
// accepts 0 to 4000 but slides from 1 to 100.
ParamDescriptor Slider(float min, float max, float sliderMin, float sliderMax, float def) {
    return ParamDescriptor(min, max, sliderMin, sliderMax, def, 0, 0);
}
ParamDescriptor Whole(float min, float max, float def) {
    return Slider(min, max, min, max, def);
}
// A coordinate runs from 0 to 1 across the picture, so the default 0.5 is the middle. X and Y are
// two parameters, told apart by their kind.
ParamDescriptor Point(UInt8 kind) {
    return ParamDescriptor(0.0f, 1.0f, 0.0f, 1.0f, 0.5f, kind, 0);
}
// Allows just under 100 turns each way, while the slider covers one.
ParamDescriptor Angle(float def) {
    return ParamDescriptor(-35999.0f, 35999.0f, -360.0f, 360.0f, def, 1, 0);
}
// Items count from 0, so Choice(3) preselects the fourth one.
ParamDescriptor Choice(UInt32 def) {
    return ParamDescriptor(def, 18, true);
}
ParamDescriptor Box(UInt32 def, bool animatable = false) {
    return ParamDescriptor(def, 17, animatable);
}
ParamDescriptor Marker(UInt8 kind) {
    return ParamDescriptor(0u, kind, false);
}
ParamDescriptor Colour(UInt8 red, UInt8 green, UInt8 blue) {
    return ParamDescriptor(Pix32(red, green, blue), 12, 0);
}

} // namespace

class SpikedRadialWipeFilter : public effectframe::SuiteEffect<FilterShell>,
                               public ParamDescriptionOwner {
public:
    // No ID table goes to the base, because MapControlID below reads gRows. GetParamInfo is
    // inherited, and the bases are complete by the time this body runs.
    SpikedRadialWipeFilter() : SuiteEffect(kName, nullptr, 0, 36) {
        InitParameterMap(GetParamInfo());
    }
    ~SpikedRadialWipeFilter() override = default;

    const char* GetFilterCategory() override { return "ZKT3 Keys & Matte"; }
    SInt16 GetNumberOfParams() const override { return SInt16(kRowCount); }
    SInt32 GetMyOutFlags() const override { return 4; }
    bool SuperviseAllControls() const override { return false; }
    UInt8 IsMPFilter() override { return 1; }
    AvxFieldRndrOption GetFieldRenderDefaultValue() const override { return 1; }
    AVXFieldRndrMenuChoices GetFieldRenderPopupContent() const override { return 2; }
    // An index outside the table gives 0, which is also the ID of the input layer in row 0.
    SInt32 MapControlID(SInt16 index) override {
        return index >= 0 && index < kRowCount ? gRows[index].GetParamID() : 0;
    }

    void InitParamObjects() override {
        SetControl(0, new AEInputLayerControl);
        SetControl(1, new AEPresetHeaderControl(1, kName, 5137, 0, 0));
        AEControl::CollapseControls(true);
        // Skips the two rows built by hand above, leaving 68. This has to run before the loop
        // below, which refers to the new controls by ID.
        InitParamObjectArray(gRows + 2, 2, GetNumberOfParams() - 2);
        for (SInt32 id : kSupervisors)
            SuperviseParameterControl(id);
    }

    SInt32 HandleUserChangedSupervisorParameter() override {
        effectframe::Supervision supervision(*this);
        // Without the suite the panel can't be built, so the call returns 0 with nothing changed.
        const PF_ParamUtilsSuite1* suite = supervision.Suite();
        if (!suite)
            return 0;
        raysupervision::Panel panel(*this, supervision.Copies(), suite);
        // Passes the splits' type popup with the two values that go with it, named
        // Seed/Multiplier/Frequency and Start/Phase.
        panel.VarianceValues(0x5D0039, 0x5D003A, 0x5D003B);
        panel.FocusFalloffs();
        panel.VarianceGroups();
        return supervision.Result();
    }

    SInt32 Render(PixWorld& source, PixWorld& destination) override {
        bool cancelled = false;
        // The work runs inside a lambda, so the renderer's result leaves through the captured flag
        // and becomes 517 when the user cancelled.
        effectframe::WithEngineStatus(*this, [&] {
            // The burst paints its focus matte whatever the stored values say.
            SetOption(0x5D0053, 1);
            SetOption(0x5D0049, 1);
            // Built after the two options are set, since its constructor already reads parameters.
            SpikedRadialWipeRenderer renderer(GetHost(), &GetKeyFrame(), source, destination);
            cancelled = renderer.Render();
        });
        return cancelled ? kUserCancelled : 0;
    }

private:
    void InitParameterMap(ParamDescription& d) {
        // An ID already in the map keeps its descriptor, so when two calls name the same ID the
        // first one wins.
        auto add = [&d](SInt32 id, const ParamDescriptor& descriptor) {
            if (!d.exists(id))
                d[id] = descriptor;
        };
        enum : UInt8 { kPointX = 2, kPointY = 3, kGroupStart = 23, kGroupEnd = 24 };
        // The controls.
        add(0x4F000F, Point(kPointX));
        // The centre's Y has no row of its own: the Center row carries only the ID of X.
        add(0x4F0010, Point(kPointY));
        add(0x5F0005, Whole(0, 100, 100));
        add(0x5D002B, Whole(0, 100, 50));
        add(0x5D0059, Box(1));
        add(0x5D0046, Slider(0, 10000, 0, 100, 20));
        add(0x5D0047, Slider(0, 10000, 0, 100, 20));
        add(0x5D0048, Slider(0, 1000, 0, 100, 50));
        add(0x5D004C, Slider(-30000, 30000, -200, 200, 0));
        add(0x5D002C, Marker(kGroupStart));
        add(0x5D000B, Slider(0, 4000, 1, 100, 20));
        add(0x5D000C, Slider(0, 1000, 0, 100, 15));
        add(0x5D004D, Box(0));
        add(0x5D000D, Angle(90));
        add(0x5D000E, Whole(0, 360, 360));
        add(0x5D000F, Slider(-30000, 30000, -200, 200, 0));
        add(0x5D002D, Marker(kGroupEnd));
        add(0x5D0051, Box(0));
        add(0x5D003D, Marker(kGroupStart));
        add(0x5D0037, Slider(0, 1000, 0, 20, 4));
        add(0x5D0038, Slider(0, 1000, 0, 200, 20));
        add(0x5D0041, Slider(0, 1000, 0, 100, 20));
        add(0x5D0042, Choice(0));
        add(0x5D0039, Choice(0));
        add(0x5D003A, Slider(0, 10000, 0, 100, 50));
        add(0x5D003B, Slider(-10000, 10000, 0, 100, 60));
        add(0x5D003E, Marker(kGroupEnd));
        // Group 2 uses the IDs of group 1 plus 0x1000, apart from the destinations, which are
        // numbered by slot.
        for (SInt32 g = 0; g < 2; ++g) {
            const SInt32 o = g * 0x1000;
            add(0x5D0036 + o, Box(0));
            add(0x5D001D + o, Marker(kGroupStart));
            add(0x5D0026 + o, Choice(0));
            add(0x5D0020 + o, Slider(0, 10000, 0, 100, g == 0 ? 50.0f : 60.0f));
            add(0x5D0021 + o, Slider(-10000, 10000, 0, 100, 60));
            // Slots count on across the groups: g = 1 and slot = 2 give 5 * 0x1000, so 0x5D5022.
            // Only the first slot of a group starts active, on Thickness for group 1 and Focus
            // Intensity for group 2; the others start at Off.
            for (SInt32 slot = 0; slot < 3; ++slot)
                add(0x5D0022 + (3 * g + slot) * 0x1000, Choice(slot != 0 ? 0 : g == 0 ? 1 : 3));
            add(0x5D0024 + o, Slider(-10000, 10000, -200, 200, 25));
            add(0x5D0025 + o, Slider(0, 10000, 0, 100, 0));
            add(0x5D001E + o, Marker(kGroupEnd));
        }
        add(0x5F0006, Box(0));
        add(0x5F0007, Marker(kGroupStart));
        add(0x5F0008, Slider(-1000, 1000, -200, 200, 0));
        add(0x5F0009, Slider(0, 1000, 0, 200, 0));
        add(0x5F000A, Slider(0, 1000, 0, 200, 20));
        add(0x5F000B, Slider(-1000, 1000, 0, 200, 50));
        add(0x5F000C, Slider(0, 1000, 0, 200, 20));
        add(0x5F000D, Marker(kGroupEnd));
        add(0x5F0001, Choice(0));
        // Gamma 1, offset 0 and choke 0 are the values at which the renderer skips those passes,
        // so at the defaults none of them runs.
        add(0x5F0002, Slider(0, 100, 0, 5, 1));
        add(0x5F0003, Whole(-255, 255, 0));
        // When values can't go beyond the slider, a wider slider keeps stronger chokes within
        // reach. Otherwise it spans 20 each way, and the value itself may still go to 200.
        const float chokeSlider = ValuesLimitedToSliderRange() ? 100.0f : 20.0f;
        add(0x5F0004, Slider(-200, 200, -chokeSlider, chokeSlider, 0));

        // Without a control: read at these defaults.
        add(0x4F000A, Point(kPointX));
        add(0x4F000B, Point(kPointY));
        add(0x4F0078, Point(kPointX));
        add(0x4F0079, Point(kPointY));
        add(0x4F0028, Angle(0));
        add(0x4F0050, Box(1, true));
        add(0x4F005D, Choice(0));
        add(0x4F00BA, Slider(0, 1000, 0, 20, 0));
        for (SInt32 id : {0x4F0075, 0x4F0076, 0x4F0077})
            add(id, Choice(0));
        add(0x4F007E, Box(0));
        for (SInt32 id : {0x4F0082, 0x4F0083, 0x4F0094, 0x4F0095})
            add(id, Slider(-200, 200, 0, 200, 0));
        add(0x4F008A, Slider(-5000, 5000, -300, 300, 0));
        add(0x4F00B8, Slider(-30000, 30000, -50, 50, 0));
        add(0x5D000A, Slider(0, 1000, 0, 100, 18));
        add(0x5D0027, Slider(0, 1000, 0, 200, 100));
        add(0x5D0028, Choice(0));
        add(0x5D0029, Slider(-5000, 5000, -100, 100, 10));
        add(0x5D0012, Colour(170, 0, 0));
        add(0x5D0013, Colour(85, 0, 85));
        add(0x5D004B, Choice(0));
        add(0x5D0014, Whole(0, 100, 30));
        add(0x5D002A, Whole(0, 100, 50));
        add(0x5D0015, Slider(0, 10000, 0, 400, 100));
        add(0x5D0054, Slider(0, 10000, 0, 200, 50));
        add(0x5D0057, Box(0));
        add(0x5D0017, Slider(0, 100, 0, 10, 2));
        add(0x5D0018, Slider(0, 1000, 0, 200, 20));
        add(0x5D0019, Whole(0, 100, 50));
        add(0x5D001A, Choice(1));
        add(0x5D0016, Box(1));
        add(0x5D003C, Choice(3));
        add(0x5D0052, Box(0));
        add(0x5D0032, Whole(0, 100, 60));
        add(0x5D0034, Slider(0, 1000, 0, 200, 100));
        add(0x5D0033, Whole(0, 100, 10));
        add(0x5D0043, Box(1));
        add(0x5D0044, Colour(170, 0, 0));
        add(0x5D0045, Colour(85, 0, 85));
        add(0x5D004A, Box(1));
        add(0x5D0035, Whole(0, 100, 50));
        // This option and the next are off by default, but Render switches both on before it
        // builds the renderer.
        add(0x5D0053, Box(0));
        add(0x5D0049, Box(0));
        // Group starts and ends have to balance: there are seven here and seven in the next loop.
        for (SInt32 id : {0x5D0002, 0x5D0009, 0x5D002E, 0x5D0030, 0x5D003F, 0x5D004E, 0x5D0055})
            add(id, Marker(kGroupStart));
        for (SInt32 id : {0x5D0003, 0x5D001C, 0x5D002F, 0x5D0031, 0x5D0040, 0x5D004F, 0x5D0056})
            add(id, Marker(kGroupEnd));
        add(0x5D0007, Marker(25));
        add(0x5D0008, Box(1, true));
        for (SInt32 id : {0x5D0004, 0x5D0005, 0x5D0006})
            add(id, Slider(0, 1000, 0, 200, 100));
        add(0x5D0010, Slider(-5000, 5000, -300, 300, 0));
        add(0x5D0011, Slider(-5000, 5000, -300, 300, 0));
        add(0x5D001B, Slider(0, 1000, 0, 20, 0));
        add(0x5D0023, Choice(1));
        add(0x5D1023, Choice(1));
    }
};

} // namespace SpikedRadialWipeFilterNS

FilterShell* InstantiateFilter() {
    return new (std::nothrow) SpikedRadialWipeFilterNS::SpikedRadialWipeFilter;
}

// A const at namespace scope is visible to other units only if an earlier declaration, here from
// an included header, makes it extern.
const SInt32 gPluginFilterID = 64;

ZKT_END_NAMESPACE
