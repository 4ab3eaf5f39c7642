/*
 * Sets up two tracker parameters: a picture row that cannot vary over time and gains its reset
 * button when first initialized, and a point that cannot be interpolated and asks for events from
 * two host windows.
 */
#include "AETrackerControls.h"

ZKT_BEGIN_NAMESPACE

AETrackerControl::AETrackerControl(SInt32 index, const char* label)
    : ECWPaneControl(index, label, kPicture, 0, kPixSepNormal) {
    AddParamFlag(PF_ParamFlag_CANNOT_TIME_VARY);
}

void AETrackerControl::InitializeSelf() {
    // Initializing the row again must not add a second reset button.
    if (fButtonsAdded)
        return;
    fButtonsAdded = true;
    AddButton(kResetButton, GetFilterContext(), ShortPoint{18, 4}, kResetPicture,
              kResetPressedPicture);
}

AETrackerPointControl::AETrackerPointControl(SInt32 index, const char* name, SInt32 paramIDX,
                                             SInt32 paramIDY)
    : AEPointControl(index, name, paramIDX, paramIDY, 1, nullptr, nullptr, 0) {}

void AETrackerPointControl::InitializeSelf() {
    AddParamFlag(PF_ParamFlag_CANNOT_INTERP);
}

bool AETrackerPointControl::CustomUI_Setup(PF_CustomUIInfo* info) {
    if (info)
        info->events |= PF_EI_COMP_WINDOW | PF_EI_LAYER_WINDOW;
    return true;
}

ZKT_END_NAMESPACE
