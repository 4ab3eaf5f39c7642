/*
 * Builds the parameter rows of the effects as heap-made controls and stores each one in the shell
 * under its own index. The small makers at the top return one control; the Add functions choose
 * names, ids and order, and pass the results to SetControl. No function here keeps or deletes a
 * control once the shell has it. The index goes both to the control's constructor and to
 * SetControl, so the two must agree. The only shared state touched is the default precision of
 * AEControl.
 */
#include "ZSpaceRows.h"

#include "controls/AEStandardControls.h"

ZKT_BEGIN_NAMESPACE

namespace zspacerows {

AEFixSliderControl* Slider(SInt32 index, const char* name, SInt32 id, SInt32 flags) {
    return new AEFixSliderControl(index, name, id, 0, nullptr, nullptr, flags);
}

AEFixSliderControl* DepthSlider(SInt32 index, const char* name, SInt32 id, SInt32 flags) {
    // The constructor takes no precision, so the default has to be raised before the slider is
    // made. Without the second call, sliders made later would start from 2 as well.
    AEControl::SetDefaultPrecision(2);
    auto* slider = new AEFixSliderControl(index, name, id, 0, nullptr, nullptr, flags);
    AEControl::SetDefaultPrecision(1);
    return slider;
}

AECheckboxControl* LockCheckbox(SInt32 index, const char* name, bool supervise) {
    return new AECheckboxControl(index, name, "Lock", 1, -1, supervise ? 1 : 0, 0);
}

// The order matters: the lock and the X row must already be in the shell, because the Y row looks
// both up while it is being built.
void AddScaleRows(FilterShell& shell, const ScaleRows& rows, const std::string& xName,
                  const std::string& yName, bool superviseLock, SInt32 flags) {
    shell.SetControl(rows.lock, LockCheckbox(rows.lock, "Lock Scale", superviseLock));
    shell.SetControl(rows.x, Slider(rows.x, xName.c_str(), 1, flags));
    // GetControl hands back a general control, so the lock is cast to its real type. The cast
    // gives null if the row at rows.lock is not a checkbox.
    shell.SetControl(rows.y,
                     new AEFixSliderControl(
                         rows.y, yName.c_str(), 2, 0, shell.GetControl(rows.x),
                         dynamic_cast<AECheckboxControl*>(shell.GetControl(rows.lock)), flags));
}

// Takes five consecutive indexes: with first = 10, position Z lands at 11 and rotate at 14. The
// ids are those AddPlacementRows uses for the same quantities.
void AddContainerPlacementRows(FilterShell& shell, SInt32 first, SInt32 flags) {
    shell.SetControl(first, new AEPointControl(first, "Position XY Container", 4, 5, 1, nullptr,
                                               nullptr, flags));
    shell.SetControl(first + 1, DepthSlider(first + 1, "Position Z Container", 20, flags));
    shell.SetControl(first + 2,
                     new AEAngleControl(first + 2, "Tumble Container", 7, nullptr, flags));
    shell.SetControl(first + 3, new AEAngleControl(first + 3, "Spin Container", 8, nullptr, flags));
    shell.SetControl(first + 4,
                     new AEAngleControl(first + 4, "Rotate Container", 6, nullptr, flags));
}

// Each joined name is a temporary string that ends with its statement, so the pointer passed on is
// good only during that call. For the layer "A" the first row reads "Opacity A".
void AddPlacementRows(FilterShell& shell, const PlacementRows& r, const std::string& layer) {
    shell.SetControl(r.opacity, Slider(r.opacity, ("Opacity " + layer).c_str(), 3));
    shell.SetControl(r.position, new AEPointControl(r.position, ("Position XY " + layer).c_str(), 4,
                                                    5, 1, nullptr, nullptr, 0));
    shell.SetControl(r.positionZ, DepthSlider(r.positionZ, ("Position Z " + layer).c_str(), 20));
    // Any negative index skips the row, not just -1. The other rows have no such test and need a
    // real index.
    if (r.tumble >= 0)
        shell.SetControl(r.tumble,
                         new AEAngleControl(r.tumble, ("Tumble " + layer).c_str(), 7, nullptr, 0));
    if (r.spin >= 0)
        shell.SetControl(r.spin,
                         new AEAngleControl(r.spin, ("Spin " + layer).c_str(), 8, nullptr, 0));
    shell.SetControl(r.rotate,
                     new AEAngleControl(r.rotate, ("Rotate " + layer).c_str(), 6, nullptr, 0));
}

void AddPivotRows(FilterShell& shell, SInt32 pivot, SInt32 pivotZ, const std::string& layer) {
    shell.SetControl(pivot, new AEPointControl(pivot, ("Pivot XY " + layer).c_str(), 9, 10, 1,
                                               nullptr, nullptr, 0));
    shell.SetControl(pivotZ, DepthSlider(pivotZ, ("Pivot Z " + layer).c_str(), 18));
}

void AddCropRows(FilterShell& shell, SInt32 topLeft, SInt32 bottomRight, const std::string& layer) {
    shell.SetControl(
        topLeft, new AECustomPointControl(topLeft, ("Crop Top-Left " + layer).c_str(), 0, 0, 0, 0));
    shell.SetControl(
        bottomRight,
        new AECustomPointControl(bottomRight, ("Crop Bot-Right " + layer).c_str(), 1, 1, 0, 0));
}

// The group start and end must enclose the six rows between them, so the offsets form one unbroken
// run: with first = 30, the colour is at 33 and the end at 37.
void AddShadowGroup(FilterShell& shell, SInt32 first, bool superviseMethod) {
    shell.SetControl(first, new AEGroupStartControl(first, "__ Shadows __"));
    shell.SetControl(first + 1,
                     new AEPopupControl(first + 1, "Shadows", "Off|Faster # 1|Faster # 2|Better", 4,
                                        1, -1, superviseMethod));
    shell.SetControl(first + 2, Slider(first + 2, "Shadow Intensity", 14));
    shell.SetControl(first + 3, new AEColorControl(first + 3, "Shadow Color", 17));
    shell.SetControl(first + 4, Slider(first + 4, "Shadow Elevation", 562));
    shell.SetControl(first + 5,
                     new AEReferenceAngleControl(first + 5, "Shadow Direction", 561, nullptr));
    shell.SetControl(first + 6, Slider(first + 6, "Shadow Softness", 567));
    shell.SetControl(first + 7, new AEGroupEndControl(first + 7));
}

} // namespace zspacerows

ZKT_END_NAMESPACE
