// A statically framed test plug-in on SFilterShell: a small table, a core
// that inverts the colours (green only outside the maker's host; nothing
// with "Mode" at "Keep"), the
// chooser placeable before or after it, a destination-sized source, an
// output grown by FRAME_SETUP, and a supervision that greys "Amount" while
// "Mode" is "Keep".
#include "PluginEntry.h"
#include "SFilterShell.h"
#include "controls/AEParamInfo.h"
#include "params/ParamDescriptionOwner.h"

#include <new>

// Builds one filter on SFilterShell and the factory function that creates it. The constructor
// hands the row table to the shell and then sees that the parameter dictionary describes the
// probe's IDs. The table gives a control its place, name and menu, the dictionary its type and
// limits under the same ID, so a row and its entry must be kept in step. When a frame is drawn,
// FrameSetup enlarges the output and RenderCore fills it row by row from a source that has to
// cover the same area.
ZKT_BEGIN_NAMESPACE

// Built twice: statically linked, and on the shared engine under a name of
// its own.
#ifdef ZKT_SHARED_PROBE
constexpr char kProbeName[] = "ZKT Standalone Shared Probe";
#else
constexpr char kProbeName[] = "ZKT Standalone Probe";
#endif
// The same name also labels row 1 of the table, so both follow the build switch above.
const StandalonePluginConstants gStandalonePlugin = {kProbeName, 0x200, 5000};

namespace {

constexpr SInt32 kCollapsed = 0x20;
enum : SInt32 { kModeID = 0x7A0001, kAmountID = 0x7A0002, kMixID = 520 };
// Position of the Amount row in gRows, counted from 0: the unnamed row is 0, the probe's name 1,
// Mode 2, Amount 3. A row inserted before it shifts it, and this number must follow.
constexpr SInt32 kAmountControl = 3;
// The order of the items fixes the values the code tests, counted from 0: Invert is 0 and Keep is
// 1.
constexpr char kModeItems[] = "Invert|Keep";
constexpr char kChooserItems[] = "Off|On|View Chosen Pixels|Mask Unchosen Pixels|View Matte Source";
constexpr char kApplyItems[] = "Post-Effect|Pre-Effect|Both";
constexpr char kShapeItems[] = "All|Inside Rectangle|Outside Rectangle|Inside Oval|Outside "
                               "Oval|Distance to Point|Distance to Edge|Clock Wipe|Linear "
                               "Gradient|Distance to Line";
constexpr char kMatteChannelItems[] = "None|Luma|Red|Green |Blue|Alpha |Saturation|Hue "
                                      "|Lightness|RGB Diff|HSL Diff|Chroma Diff|Hue Diff";
constexpr char kTypeItems[] = "Levels|Threshold|Range";

AEParamInfo Row(SInt32 id, const char* name, SInt32 count = 0, SInt32 flags = kCollapsed) {
    return AEParamInfo(id, name, count, "", flags);
}
AEParamInfo Popup(SInt32 id, const char* name, const char* items, SInt32 flags = kCollapsed) {
    // The item count is taken from the menu text, so the two cannot drift apart; "Invert|Keep"
    // gives 2.
    return AEParamInfo(id, name, NumMenuItems(items), items, flags);
}

AEParamInfo gRows[] = {
    Row(0, "", 0, 0),
    Row(1, kProbeName, 0, 0),
    Popup(kModeID, "Mode", kModeItems),
    Row(kAmountID, "Amount", 1),
    Row(kMixID, "Mix with Original", 1),
    Popup(0x610021, "Pixel Chooser", kChooserItems, 0),
    Popup(0x610022, "Apply Pixel Chooser", kApplyItems, 0),
    Row(0x610001, "Pixel Chooser", 0, 0),
    Row(0x610002, "Pixel Chooser", 0, 5001),
    Row(0x61001D, "PC Intensity", 0, 0),
    Row(0x610003, "Region", 0, 0),
    Row(0x610023, "Mask", 0, 0),
    Popup(0x610004, "Shape", kShapeItems, 0),
    Row(0x610005, "Point 1", 0, 256),
    Row(0x610007, "Point 2", 0, 256),
    Row(0x610009, "From", 0, 256),
    Row(0x61000A, "To", 0, 256),
    Row(0x61001F, "Scale", 0, 256),
    Row(0x61000C, "Stretch/Direction", 0, 256),
    Row(0x61000B, "Region Blend", 0, 256),
    Row(0x61000D, "Reverse Range", 0, 0),
    Row(0x61000E, "", 0, 0),
    Row(0x61000F, "Matte", 0, 0),
    Popup(0x610010, "Channel", kMatteChannelItems, 0),
    Row(0x610011, "Layer", 0, 0),
    Popup(0x610012, "Type", kTypeItems, 0),
    Row(0x610013, "Black/Threshold/From", 0, 0),
    Row(0x610014, "White/To", 0, 0),
    Row(0x610015, "Matte Softness", 0, 0),
    Row(0x610016, "Color", 0, 0),
    Row(0x610017, "Blur Matte", 0, 0),
    Row(0x610018, "Choke Matte", 0, 0),
    Row(0x610019, "Invert Matte", 0, 0),
    Row(0x61001A, "", 0, 0),
    Row(0x61001C, "", 0, 0),
};
constexpr SInt32 kRowCount = SInt32(sizeof gRows / sizeof gRows[0]);

class StandaloneProbe : public SFilterShell {
public:
    StandaloneProbe() : SFilterShell(gRows, kRowCount) { InitParameterMap(GetParamInfo()); }

    bool UsesPixelChooserApplyOption() const override { return true; }
    bool NeedsDestSizedSource() const override { return true; }
    bool HasFrameSetup() override { return true; }
    // Two columns and one row more on every side.
    SInt32 FrameSetup(FrameSetupData& data) override {
        // The size grows by twice the origin, which keeps the border equal on opposite sides: a
        // 100 x 50 frame becomes 104 x 52 with its old corner at (2, 1).
        data.width += 4;
        data.height += 2;
        data.originH = 2;
        data.originV = 1;
        return 0;
    }
    void InitParamObjects() override {
        SFilterShell::InitParamObjects();
        SuperviseParameterControl(kModeID);
    }

    void SuperviseEffectControls(PF_ParamDef* params, const PF_ParamUtilsSuite1* suite) override {
        // Mode is read by its ID, but Amount is switched by its table position. Enabling passes
        // the label again, so that text has to match the row's name.
        if (GetParameterPopup(kModeID) == 1)
            DisableControl(kAmountControl, params, suite, true);
        else
            EnableControl(kAmountControl, params, suite, "Amount");
    }

    // Under the maker's own host green is left as it is.
    void RenderCore(const PixWorld& src, PixWorld& dst) override {
        const bool keep = GetIntParam(kModeID) == 1;
        const bool makersHost = mInVKF != 0;
        // Taken from the engine's own white, so the inversion follows the engine's channel range;
        // with a top of 255, a value of 200 becomes 55.
        const EngineChannel top = EnginePixel::White.red;
        for (SInt32 y = 0; y < dst.Height(); ++y) {
            mProgress.progress(y, dst.Height(), 0.0f, 1.0f);
            // Only the destination's size bounds the loops, so the source must be at least as
            // large. NeedsDestSizedSource is what asks for that.
            const EnginePixel* in = src.LineStart(y);
            EnginePixel* out = dst.LineStart(y);
            for (SInt32 x = 0; x < dst.Width(); ++x) {
                // The whole pixel is copied first, so alpha comes through unchanged, and so does
                // green when it is not inverted.
                out[x] = in[x];
                if (!keep) {
                    out[x].red = EngineChannel(top - in[x].red);
                    if (!makersHost)
                        out[x].green = EngineChannel(top - in[x].green);
                    out[x].blue = EngineChannel(top - in[x].blue);
                }
            }
        }
    }

    virtual SInt32 GetEffectNumber() const { return 900; }

private:
    void InitParameterMap(ParamDescription& d) {
        // Each of the probe's own entries is added only where its ID is missing, so one already in
        // the dictionary keeps its settings.
        if (!d.exists(kModeID))
            d[kModeID] = ParamDescriptor(0u, 18, true);
        if (!d.exists(kAmountID))
            d[kAmountID] = ParamDescriptor(0.0f, 100.0f, 0.0f, 100.0f, 50.0f, 0, 0);
        if (!d.exists(kMixID))
            d[kMixID] = ParamDescriptor(0.0f, 100.0f, 0.0f, 100.0f, 0.0f, 0, 0);
        InitShellParameters(d);
        // The class name is needed because this class's own InitParameterMap hides the inherited
        // one.
        AEPixelChooserFilter::InitParameterMap(d, 0x4040);
    }
};

} // namespace

FilterShell* InstantiateFilter() {
    // If there is no memory for the object the caller gets a null pointer, not an exception.
    return new (std::nothrow) StandaloneProbe;
}

ZKT_END_NAMESPACE
