// A plug-in built like a deliverable on the pixel-chooser base: the
// chooser group of the new scheme, one motion tracker that may drive the
// region's first point, and a render that inverts the colours where the
// choosers choose (or draws the view the user asked for).
#include "PluginEntry.h"
#include "controls/AEStandardControls.h"
#include "controls/AETrackerControls.h"
#include "params/KeyFrame.h"
#include "params/ParamDescriptionOwner.h"
#include "render/chooser/PixelChooserSetup.h"
#include "shell/AEHost.h"
#include "shell/AEPixelChooserFilter.h"

#include <cstring>
#include <new>

// The control rows are laid out once in InitParamObjects: the input layer, the base class's
// chooser group, then the tracker group, with kIDs giving the ID of each row by position. Render
// copies the chooser settings into a key frame, builds the setup from that and the choosers from
// the setup. It then either draws the chooser view and stops, or inverts the whole frame and lets
// the choosers decide where the result stays.
ZKT_BEGIN_NAMESPACE

namespace {

// Indexed by control row, so its order must follow InitParamObjects exactly. Row 0 is the input
// layer, rows 1 to 29 belong to the chooser group and rows 30 to 38 to the tracker. A control
// added or moved there needs the same change here, and the parameter count follows from the
// table's length.
constexpr SInt32 kIDs[] = {0,        0x610021, 0x610001, 0x610002, 0x61001D, 0x610003, 0x610023,
                           0x610004, 0x610005, 0x610007, 0x610009, 0x61000A, 0x61001F, 0x61000C,
                           0x61000B, 0x61000D, 0x61000E, 0x61000F, 0x610010, 0x610011, 0x610012,
                           0x610013, 0x610014, 0x610015, 0x610016, 0x610017, 0x610018, 0x610019,
                           0x61001A, 0x61001C, 0x400828, 0x400015, 0x400002, 0x400006, 0x400007,
                           0x40000A, 0x40082A, 0x40082F, 0x400829};
constexpr SInt16 kCount = sizeof kIDs / sizeof kIDs[0];
// Must equal the first row after the chooser group; kIDs[30] is the ID of the tracker's group
// start.
constexpr SInt32 kFirstTrackerRow = 30;

class ChooserProbeFilter : public AEPixelChooserFilter {
public:
    const char* GetFilterName() const override { return "ZKT Choose Probe"; }
    SInt16 GetNumberOfParams() const override { return kCount; }
    SInt32 About(char* text) const override {
        std::strcpy(text, "ZKT Choose Probe");
        return 0;
    }
    UInt32 GetMyVersion() const override { return 0x00180E01; }
    SInt32 GetMyOutFlags() const override { return 0; }
    SInt32 MapControlID(SInt16 index) override {
        // An index outside the table gives 0, the same value as the input layer's row.
        return index >= 0 && index < kCount ? kIDs[index] : 0;
    }
    bool UsesNewPCScheme() const override { return true; }

    void InitParamObjects() override {
        InitParameterMap(ParamDescriptionOwner().GetParamInfo(), 0);
        SetControl(0, new AEInputLayerControl);
        InitPixelChooserParamObjects(0);
        SInt32 i = kFirstTrackerRow;
        SetControl(i, new AEGroupStartControl(i, "Motion Tracker"));
        ++i;
        auto* row = new AETrackerControl(i, "Motion Tracker");
        // The track button; the base's row brings only the reset button.
        row->AddButton(kTrackCommand, this, ShortPoint{2, 40}, AETrackerControl::kResetPicture,
                       AETrackerControl::kResetPressedPicture);
        SetControl(i, row);
        ++i;
        // The first of the two IDs passed here, 0x400002, is also this row's entry in kIDs (row
        // 32), so the two must be changed together.
        SetControl(i, new AETrackerPointControl(i, "Tracker Center KF", 0x400002, 0x400003));
        ++i;
        SetControl(i, new AECustomFixSliderControl(i, "Offset X", -1, 1, -1, 1, 0, 2, nullptr,
                                                   nullptr, 0, false));
        ++i;
        SetControl(i, new AECustomFixSliderControl(i, "Offset Y", -1, 1, -1, 1, 0, 2, nullptr,
                                                   nullptr, 0, false));
        ++i;
        SetControl(i, new AECustomFixSliderControl(i, "Target Width", 3, 20, 3, 20, 5, 2, nullptr,
                                                   nullptr, 0, false));
        ++i;
        SetControl(i, new AECheckboxControl(i, "Track On-the-Fly", "On", 0, 0x40082A, 0, 0));
        ++i;
        SetControl(i, new AEDynamicPopupControl(i, "Apply", 1));
        ++i;
        SetControl(i, new AEGroupEndControl(i));
        SetSupervisorParameters();
    }

    SInt32 Render(PixWorld& source, PixWorld& destination) override {
        KeyFrame kf(GetHost());
        // The key frame has to be filled before the setup is built from it on the next line.
        StuffPixelChooserParmsInKeyframe(kf);
        PixelChooserSetup setup(GetHost(), kf, destination, GetMaskPaths());
        FilterPixelChoosers choosers(GetHost(), GetPixelChooserWorld(source), setup);
        // The view replaces the effect: destination receives the chooser's mask drawing and the
        // inversion is skipped.
        if (setup.GetViewPixelChoosers()) {
            choosers.MaskPixelChooser(destination);
            return 0;
        }
        const EngineChannel top = EnginePixel::White.red;
        for (SInt32 y = 0; y < source.Height(); ++y) {
            const EnginePixel* in = source.LineStart(y);
            EnginePixel* out = destination.LineStart(y);
            for (SInt32 x = 0; x < source.Width(); ++x) {
                // Copying the whole pixel first carries the alpha over; the next lines replace
                // only the colours. With white at 255, a red of 200 becomes 55.
                out[x] = in[x];
                out[x].red = EngineChannel(top - in[x].red);
                out[x].green = EngineChannel(top - in[x].green);
                out[x].blue = EngineChannel(top - in[x].blue);
            }
        }
        // No mix with the source beyond the choosers' own.
        choosers.ApplyPixelChoosers(source, destination, 0.0f);
        return 0;
    }
};

} // namespace

FilterShell* InstantiateFilter() {
    return new (std::nothrow) ChooserProbeFilter;
}

const SInt32 gPluginFilterID = 9905;

ZKT_END_NAMESPACE
