// Control rows the Z Space effects build alike: the container's transform,
// the scene's shadows, a layer's head, placement, pivot and crop. Each
// registers its controls with the shell at consecutive indices from the
// one given; the default precision is 1 before and after.
#pragma once

#include "FilterShell.h"

#include <array>
#include <cstddef>
#include <string>

ZKT_BEGIN_NAMESPACE

class AECheckboxControl;
class AEFixSliderControl;

namespace zspacerows {

inline constexpr char kSceneShadowItems[] = "Off|Faster # 1|Faster # 2|Better";
inline constexpr char kLayerShadowItems[] = "Off|Cast and Receive|Cast Only|Receive Only";
inline constexpr char kLightApplyModes[] =
    "Normal|Lighten|Darken|Multiply|Screen|Difference|Lighter|Darker|Scale Multiply|Scale "
    "Screen|Difference X 2|Difference X 4|Add|Subtract|Overlay|Soft Light|Hard "
    "Light|Hue|Saturation|Color|Lightness|Transparency";
// The container's transform rows carry this parameter flag.
inline constexpr SInt32 kContainerFlags = 0x100;

// Persistent control IDs as runs of control indices: first and last index
// and the ID of the first; within a run the ID rises with the index.
struct IDRun {
    SInt16 first, last, id;
};
template <size_t Count, size_t Runs>
constexpr std::array<SInt16, Count> ControlIDsFromRuns(const IDRun (&runs)[Runs]) {
    std::array<SInt16, Count> ids{};
    for (const IDRun& run : runs)
        for (SInt16 i = run.first; i <= run.last; ++i)
            ids[size_t(i)] = SInt16(run.id + (i - run.first));
    return ids;
}
// The runs follow one another from index 0 to the last control.
template <size_t Count, size_t Runs>
constexpr bool RunsCoverEveryIndexOnce(const IDRun (&runs)[Runs]) {
    SInt16 next = 0;
    for (const IDRun& run : runs) {
        if (run.first != next || run.last < run.first)
            return false;
        next = SInt16(run.last + 1);
    }
    return next == SInt16(Count);
}

// A slider at the precision in force; a depth slider at two decimals.
AEFixSliderControl* Slider(SInt32 index, const char* name, SInt32 id);
AEFixSliderControl* DepthSlider(SInt32 index, const char* name, SInt32 id, SInt32 flags = 0);
// A "Lock" checkbox, on by default.
AECheckboxControl* LockCheckbox(SInt32 index, const char* name, bool supervise);

// "__ Container __", "Lock Scale" and the container's scale, position and
// turns: groupStart to groupStart + 8. The group stays open.
void AddContainerRows(FilterShell& shell, SInt32 groupStart, bool superviseLock);
// "__ Shadows __", the scene's "Shadows" popup and its intensity, colour,
// elevation, direction and softness: groupStart to groupStart + 6. The
// group stays open.
void AddSceneShadowRows(FilterShell& shell, SInt32 groupStart, bool supervisePopup);
// The layer picker, its group start "__ <name> __" and its "Link" popup:
// layer to layer + 2.
void AddLayerHeadRows(FilterShell& shell, SInt32 layer, const std::string& name,
                      SInt32 defaultLayer, bool superviseLayer, const char* linkItems,
                      SInt16 linkCount, SInt32 defaultLink);
// Opacity, position XY and Z, tumble, spin and rotate: opacity to opacity + 5.
void AddLayerPlacementRows(FilterShell& shell, SInt32 opacity, const std::string& name);
// "Pivot XY <name>" and "Pivot Z <name>": pivot and pivot + 1.
void AddPivotRows(FilterShell& shell, SInt32 pivot, const std::string& name);
// The crop corners, held inside the layer: topLeft and topLeft + 1.
void AddLayerCropRows(FilterShell& shell, SInt32 topLeft, const std::string& name);

} // namespace zspacerows

ZKT_END_NAMESPACE
