// The motion tracker's rows: the control row with its reset button, and
// the tracker centre point, whose keyframes hold and which hears the
// composition and layer windows.
#pragma once

#include "AEStandardControls.h"
#include "ECWPaneControl.h"

ZKT_BEGIN_NAMESPACE

class AETrackerControl : public ECWPaneControl {
public:
    static constexpr SInt16 kPicture = 5262;
    static constexpr SInt16 kResetButton = 38;
    static constexpr SInt16 kResetPicture = 6128, kResetPressedPicture = 6129;

    AETrackerControl(SInt32 index, const char* label);
    void InitializeSelf() override;

private:
    bool fButtonsAdded = false;
};

class AETrackerPointControl : public AEPointControl {
public:
    AETrackerPointControl(SInt32 index, const char* name, SInt32 paramIDX, SInt32 paramIDY);
    void InitializeSelf() override;
    bool CustomUI_Setup(PF_CustomUIInfo* info) override;
};

ZKT_END_NAMESPACE
