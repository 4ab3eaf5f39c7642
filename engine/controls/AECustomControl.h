// Parameter rows the effect draws itself in the effect window: the base
// that routes the host's draw, click and drag events, the picture
// separator, the separator with a preview the effect renders, and the
// picture row that tracks a mouse press.
#pragma once

#include "AEControl.h"
#include "ZktConfig.h"
#include "zkthost/EffectInterface.h"
#include "zktport/DeviceContext.h"
#include "zktport/MacTypes.h"

#include <functional>

ZKT_BEGIN_NAMESPACE

class FilterShell;
class XPort;

// 1: the row starts collapsed.
using PixSepStateFlag = UInt8;
constexpr PixSepStateFlag kPixSepNormal = 0;
constexpr PixSepStateFlag kPixSepCollapsed = 1;

// A context the rows may draw on: one that belongs to a window, or any in
// the maker's host and in Premiere.
bool IsDrawableContext(HDC dc);

// The device context of the event's window, asked of the host (none under
// Avid, where the answer is 0); answers the host's error.
PF_Err GetEventDeviceContext(FilterShell* shell, const PF_EventExtra& event, HDC* dc);

class AECustomControl : public AEControl {
public:
    AECustomControl(SInt32 index, const char* name);

    // The rows hold no value.
    void SetKeyFrameParam(KeyFrame*) override {}
    void SetKeyFrameParamAtTime(KeyFrame*, float) override {}
    SInt32 Param_Setup() override;
    SInt32 HandleEvent(PF_EventExtra* event) override;
    bool CustomUI_Setup(PF_CustomUIInfo* info) override;

    virtual SInt32 DrawControlTitle(PF_EventExtra* event, bool* handled);
    virtual SInt32 DrawCustomControl(PF_EventExtra* event, bool* handled);
    virtual SInt32 HandleClick(PF_EventExtra* event, bool* handled);
    virtual SInt32 HandleDrag(PF_EventExtra* event, bool* handled);
    // The custom area's size, declared at PARAMS_SETUP.
    virtual SInt16 GetWidth() const = 0;
    virtual SInt16 GetHeight() const = 0;
};

class AEPixSeparatorControl : public AECustomControl {
public:
    // Measures the picture; a missing one gives a zero-sized row that starts
    // collapsed.
    AEPixSeparatorControl(SInt32 index, const char* name, SInt16 pictureID, PixSepStateFlag state);

    SInt32 DrawCustomControl(PF_EventExtra* event, bool* handled) override;
    SInt16 GetWidth() const override { return fWidth == -1 ? 0 : fWidth; }
    SInt16 GetHeight() const override { return fHeight == -1 ? 0 : fHeight; }
    SInt16 GetPictureID() const { return fPictureID; }

protected:
    // Draws the picture; more, when given, runs while the port still draws
    // on the window, with the rectangle the picture took.
    SInt32 DrawSeparator(PF_EventExtra* event, bool* handled,
                         const std::function<void(XPort&, const Rect&)>& more);

private:
    SInt16 fPictureID;
    SInt16 fWidth = -1;
    SInt16 fHeight = -1;
    PixSepStateFlag fState;
};

class AEDynamicPixMapSeparatorControl : public AEPixSeparatorControl {
public:
    AEDynamicPixMapSeparatorControl(SInt32 index, const char* name, SInt16 pictureID,
                                    PixSepStateFlag state);

    // The picture, then the effect's preview inset by 2 pixels.
    SInt32 DrawCustomControl(PF_EventExtra* event, bool* handled) override;
};

class ButtonPixSeparatorControl : public AEPixSeparatorControl {
public:
    // linkedControl: the control index whose parameter a reported change
    // marks as changed; 0 for none.
    ButtonPixSeparatorControl(SInt32 index, const char* name, SInt16 pictureID,
                              SInt32 linkedControl, PixSepStateFlag state);

    SInt32 HandleClick(PF_EventExtra* event, bool* handled) override;
    SInt32 HandleDrag(PF_EventExtra* event, bool* handled) override;

    virtual bool DoMouseDown(PF_EventExtra&, bool* changed);
    virtual bool DoMouseUp(PF_EventExtra&, bool* changed);
    virtual bool DoMouseDrag(PF_EventExtra&, bool* changed);
    virtual bool DoClick(PF_EventExtra&, bool* changed);
    virtual bool DoDoubleClick(PF_EventExtra&, bool* changed);

    SInt32 GetLinkedControl() const { return fLinkedControl; }

    using AEControl::MarkAsChanged;

private:
    void MarkAsChanged();

    SInt32 fLinkedControl;
};

ZKT_END_NAMESPACE
