// A picture row that owns widgets: it draws its picture and then the
// widgets, and offers every mouse event to the widgets, the one added last
// first.
#pragma once

#include "AECustomControl.h"
#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "shell/FilterShell.h"
#include "zktport/WinTypes.h"

ZKT_BEGIN_NAMESPACE

class DynamicArray;
class ECWControl;

class ECWPaneControl : public ButtonPixSeparatorControl {
public:
    ECWPaneControl(SInt32 index, const char* name, SInt16 pictureID, SInt32 linkedControl,
                   PixSepStateFlag state);
    ~ECWPaneControl() override;
    // The widgets are owned once.
    ECWPaneControl(const ECWPaneControl&) = delete;
    ECWPaneControl& operator=(const ECWPaneControl&) = delete;

    SInt32 DrawCustomControl(PF_EventExtra* event, bool* handled) override;
    bool DoMouseDown(PF_EventExtra& event, bool* changed) override;
    bool DoMouseUp(PF_EventExtra& event, bool* changed) override;
    bool DoMouseDrag(PF_EventExtra& event, bool* changed) override;
    bool DoClick(PF_EventExtra& event, bool* changed) override;

    // Each makes one widget and appends it.
    void AddButton(SInt16 id, FilterShell* shell, ShortPoint topLeft, SInt16 normalPicture,
                   SInt16 pressedPicture);
    // A button whose handling never changes the effect.
    void AddInertButton(SInt16 id, FilterShell* shell, ShortPoint topLeft, SInt16 normalPicture,
                        SInt16 pressedPicture);
    void AddPixWorld(SInt16 id, FilterShell* shell, ShortPoint topLeft, UInt16 height,
                     UInt16 width);
    // The popup carries the row's param index as it is now.
    void AddPopup(UInt16 id, FilterShell* shell, ShortPoint topLeft, HMENU menu, bool flag,
                  SInt16 currentItem, SInt16 normalPicture, SInt16 pressedPicture,
                  AEPresetType presetType);

    SInt32 CountWidgets() const;
    // 1-based, in the order added; null outside the list.
    ECWControl* GetWidget(SInt32 index) const;

private:
    void AddControl(ECWControl* widget);
    template <class Offer> bool OfferToWidgets(bool* changed, Offer offer);

    DynamicArray* fWidgets;
};

ZKT_END_NAMESPACE
