// The preset menu button of a header row: a picture button that shows the
// row's current preset name and, pressed, opens the row's preset menu.
#pragma once

#include "ECWControl.h"
#include "ZktConfig.h"
#include "shell/FilterShell.h"
#include "zktport/WinTypes.h"

ZKT_BEGIN_NAMESPACE

class ECWPopup : public ECWButton {
public:
    // menu is not owned and may be null; paramIndex is the row's param
    // index when the popup was added, by which the effect finds the row.
    ECWPopup(UInt16 id, FilterShell* shell, ShortPoint position, HMENU menu, bool flag,
             SInt16 currentItem, SInt16 normalPicture, SInt16 pressedPicture, UInt8 kind,
             SInt32 paramIndex, AEPresetType presetType);
    ~ECWPopup() override = default;

    // The picture, then the preset name, cut with dots to the room it has.
    void Draw(PF_EventExtra& event) override;
    bool DoMouseDown(PF_EventExtra& event, bool* changed) override;
    bool DoMouseUp(PF_EventExtra& event, bool* changed) override;
    bool DoMouseDrag(PF_EventExtra& event, bool* changed) override;

    HMENU GetMenu() const { return fMenu; }
    bool GetFlag() const { return fFlag; }
    // The 1-based item last chosen in the menu; 0 for none.
    SInt16 GetCurrentItem() const { return fCurrentItem; }
    void SetCurrentItem(SInt16 item) { fCurrentItem = item; }
    SInt32 GetParamIndex() const { return fParamIndex; }
    AEPresetType GetPresetType() const { return fPresetType; }
    // Length-prefixed, as last drawn.
    const unsigned char* GetText() const { return fText; }

private:
    void DrawText(PF_EventExtra& event);

    HMENU fMenu;
    bool fFlag;
    SInt16 fCurrentItem;
    unsigned char fText[256];
    SInt32 fParamIndex;
    AEPresetType fPresetType;
};

ZKT_END_NAMESPACE
