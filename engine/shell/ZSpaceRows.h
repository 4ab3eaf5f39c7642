// The control rows the Z Space effects build alike: sliders at the
// precision their quantity shows, the lock checkboxes, a scale pair tied by
// its lock, a layer's placement, pivot and crop rows and the scene's shadow
// group. Each row is made and handed to the shell at its control index.
#pragma once

#include "FilterShell.h"

#include <string>

ZKT_BEGIN_NAMESPACE

class AECheckboxControl;
class AEFixSliderControl;

namespace zspacerows {

// A slider at the default precision of 1.
AEFixSliderControl* Slider(SInt32 index, const char* name, SInt32 id, SInt32 flags = 0);
// Depths (position Z, pivot Z) show two decimals; the default precision is
// 1 again afterwards.
AEFixSliderControl* DepthSlider(SInt32 index, const char* name, SInt32 id, SInt32 flags = 0);
// A "Lock" checkbox, on by default.
AECheckboxControl* LockCheckbox(SInt32 index, const char* name, bool supervise);

// "Lock Scale", then the X scale and the Y scale, which follows X while the
// lock is on.
struct ScaleRows {
    SInt32 lock, x, y;
};
void AddScaleRows(FilterShell& shell, const ScaleRows& rows, const std::string& xName,
                  const std::string& yName, bool superviseLock, SInt32 flags);

// The container's position XY and Z, tumble, spin and rotate at first to
// first + 4, each with the given extra flags.
void AddContainerPlacementRows(FilterShell& shell, SInt32 first, SInt32 flags);

// Opacity, position XY and Z, tumble, spin and rotate, each named after
// the layer; a tumble or spin of -1 is left out.
struct PlacementRows {
    SInt32 opacity, position, positionZ, tumble, spin, rotate;
};
void AddPlacementRows(FilterShell& shell, const PlacementRows& rows, const std::string& layer);

// Pivot XY and Z, named after the layer (the lock before them is the
// effect's own).
void AddPivotRows(FilterShell& shell, SInt32 pivot, SInt32 pivotZ, const std::string& layer);

// The crop corners, held inside the layer: top-left at (0, 0), bottom-right
// at (1, 1).
void AddCropRows(FilterShell& shell, SInt32 topLeft, SInt32 bottomRight, const std::string& layer);

// "__ Shadows __": the method popup, intensity, colour, elevation,
// direction and softness, then the group end, at first to first + 7.
void AddShadowGroup(FilterShell& shell, SInt32 first, bool superviseMethod);

} // namespace zspacerows

ZKT_END_NAMESPACE
