/*
 * Builds parameter rows that several effects share and registers them with the shell. Each Add
 * function works out its row indices from the one it is given, creates the controls with new and
 * passes them to SetControl in ascending order; the three factories only create a control and
 * return it. That order matters in the container, whose Y scale looks up two controls registered
 * just before it. The only state touched besides the shell is the default precision of AEControl,
 * which depth sliders change briefly.
 */
#include "ZSpaceControlRows.h"

#include "controls/AEStandardControls.h"

ZKT_BEGIN_NAMESPACE

namespace zspacerows {

// The two null arguments are the slots that Scale Y Container fills with its X slider and lock
// checkbox; this row depends on no other.
AEFixSliderControl* Slider(SInt32 index, const char* name, SInt32 id) {
    return new AEFixSliderControl(index, name, id, 0, nullptr, nullptr, 0);
}

AEFixSliderControl* DepthSlider(SInt32 index, const char* name, SInt32 id, SInt32 flags) {
    // The precision is a class-wide default, so it has to be set before the slider is constructed.
    // It then goes back to a literal 1, not to the earlier value, so callers must be working at 1.
    AEControl::SetDefaultPrecision(2);
    auto* slider = new AEFixSliderControl(index, name, id, 0, nullptr, nullptr, flags);
    AEControl::SetDefaultPrecision(1);
    return slider;
}

AECheckboxControl* LockCheckbox(SInt32 index, const char* name, bool supervise) {
    return new AECheckboxControl(index, name, "Lock", 1, -1, supervise ? 1 : 0, 0);
}

void AddContainerRows(FilterShell& shell, SInt32 groupStart, bool superviseLock) {
    // With groupStart 10, the lock is 11, the scales 12 and 13, and rotate 18.
    // SetContainerTransformParams reads the rows in this same order, so moving one here means
    // moving it there.
    const SInt32 lock = groupStart + 1, scaleX = groupStart + 2, scaleY = groupStart + 3,
                 position = groupStart + 4, positionZ = groupStart + 5, tumble = groupStart + 6,
                 spin = groupStart + 7, rotate = groupStart + 8;
    shell.SetControl(groupStart, new AEGroupStartControl(groupStart, "__ Container __"));
    shell.SetControl(lock, LockCheckbox(lock, "Lock Scale", superviseLock));
    shell.SetControl(scaleX, new AEFixSliderControl(scaleX, "Scale X Container", 1, 0, nullptr,
                                                    nullptr, kContainerFlags));
    // The X slider and the lock are fetched back by index, so both must be registered first. The
    // cast yields null if the lock's index holds another kind of control.
    shell.SetControl(
        scaleY, new AEFixSliderControl(scaleY, "Scale Y Container", 2, 0, shell.GetControl(scaleX),
                                       dynamic_cast<AECheckboxControl*>(shell.GetControl(lock)),
                                       kContainerFlags));
    shell.SetControl(position, new AEPointControl(position, "Position XY Container", 4, 5, 1,
                                                  nullptr, nullptr, kContainerFlags));
    shell.SetControl(positionZ,
                     DepthSlider(positionZ, "Position Z Container", 20, kContainerFlags));
    shell.SetControl(tumble,
                     new AEAngleControl(tumble, "Tumble Container", 7, nullptr, kContainerFlags));
    shell.SetControl(spin, new AEAngleControl(spin, "Spin Container", 8, nullptr, kContainerFlags));
    shell.SetControl(rotate,
                     new AEAngleControl(rotate, "Rotate Container", 6, nullptr, kContainerFlags));
}

void AddSceneShadowRows(FilterShell& shell, SInt32 groupStart, bool supervisePopup) {
    // SetSceneShadowParams finds the five value rows by their distance from the popup, so this
    // order is shared with it.
    const SInt32 popup = groupStart + 1, intensity = groupStart + 2, colour = groupStart + 3,
                 elevation = groupStart + 4, direction = groupStart + 5, softness = groupStart + 6;
    shell.SetControl(groupStart, new AEGroupStartControl(groupStart, "__ Shadows __"));
    // The count must match the entries in kSceneShadowItems, and Off must stay first because
    // selection 0 switches the shadows off.
    shell.SetControl(
        popup, new AEPopupControl(popup, "Shadows", kSceneShadowItems, 4, 1, -1, supervisePopup));
    shell.SetControl(intensity, Slider(intensity, "Shadow Intensity", 14));
    shell.SetControl(colour, new AEColorControl(colour, "Shadow Color", 17));
    shell.SetControl(elevation, Slider(elevation, "Shadow Elevation", 562));
    shell.SetControl(direction,
                     new AEReferenceAngleControl(direction, "Shadow Direction", 561, nullptr));
    shell.SetControl(softness, Slider(softness, "Shadow Softness", 567));
}

void AddLayerHeadRows(FilterShell& shell, SInt32 layer, const std::string& name,
                      SInt32 defaultLayer, bool superviseLayer, const char* linkItems,
                      SInt16 linkCount, SInt32 defaultLink) {
    shell.SetControl(layer, new AELayerControl(layer, name.c_str(), defaultLayer, superviseLayer));
    // The joined title is a temporary, so its pointer is valid only until this statement ends.
    shell.SetControl(layer + 1, new AEGroupStartControl(layer + 1, ("__ " + name + " __").c_str()));
    // Render adds one to the selection of planes and spheres but not of backgrounds, so linkItems
    // must start with the free link for the former and the background link for the latter.
    shell.SetControl(layer + 2, new AEPopupControl(layer + 2, "Link", linkItems, linkCount,
                                                   defaultLink, -1, false));
}

void AddLayerPlacementRows(FilterShell& shell, SInt32 opacity, const std::string& name) {
    // An opacity index of 40 puts position at 41, its depth at 42 and rotate at 45.
    const SInt32 position = opacity + 1, positionZ = opacity + 2, tumble = opacity + 3,
                 spin = opacity + 4, rotate = opacity + 5;
    shell.SetControl(opacity, Slider(opacity, ("Opacity " + name).c_str(), 3));
    shell.SetControl(position, new AEPointControl(position, ("Position XY " + name).c_str(), 4, 5,
                                                  1, nullptr, nullptr, 0));
    shell.SetControl(positionZ, DepthSlider(positionZ, ("Position Z " + name).c_str(), 20));
    shell.SetControl(tumble, new AEAngleControl(tumble, ("Tumble " + name).c_str(), 7, nullptr, 0));
    shell.SetControl(spin, new AEAngleControl(spin, ("Spin " + name).c_str(), 8, nullptr, 0));
    shell.SetControl(rotate, new AEAngleControl(rotate, ("Rotate " + name).c_str(), 6, nullptr, 0));
}

void AddPivotRows(FilterShell& shell, SInt32 pivot, const std::string& name) {
    shell.SetControl(pivot, new AEPointControl(pivot, ("Pivot XY " + name).c_str(), 9, 10, 1,
                                               nullptr, nullptr, 0));
    shell.SetControl(pivot + 1, DepthSlider(pivot + 1, ("Pivot Z " + name).c_str(), 18));
}

void AddLayerCropRows(FilterShell& shell, SInt32 topLeft, const std::string& name) {
    // The corners 0, 0 and 1, 1 span the whole layer; SetLayerCropParams turns the second into
    // margins of 0.
    shell.SetControl(
        topLeft, new AECustomPointControl(topLeft, ("Crop Top-Left " + name).c_str(), 0, 0, 0, 0));
    shell.SetControl(topLeft + 1, new AECustomPointControl(
                                      topLeft + 1, ("Crop Bot-Right " + name).c_str(), 1, 1, 0, 0));
}

} // namespace zspacerows

ZKT_END_NAMESPACE
