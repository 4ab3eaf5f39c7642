/*
 * Keeps a pane row's widgets in one list, draws them over the row's picture and routes mouse
 * events to them. The Add methods build a widget and pass it to AddControl, which appends it and
 * leaves ownership with the list until the destructor frees it. Drawing and event handling both
 * walk the list through CountWidgets and GetWidget, and the four mouse methods share
 * OfferToWidgets, which stops at the first widget that accepts.
 */
#include "ECWPaneControl.h"

#include "ECWControl.h"
#include "ECWPixWorld.h"
#include "ECWPopup.h"
#include "platform/DynamicArray.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

ECWPaneControl::ECWPaneControl(SInt32 index, const char* name, SInt16 pictureID,
                               SInt32 linkedControl, PixSepStateFlag state)
    : ButtonPixSeparatorControl(index, name, pictureID, linkedControl, state),
      fWidgets(new DynamicArray(sizeof(ECWControl*), 0)) {}

ECWPaneControl::~ECWPaneControl() {
    // Positions run from 1 to the count, so the loop ends at 1, not 0. The widgets go before the
    // list, because GetWidget reads their pointers from it.
    for (SInt32 i = CountWidgets(); i >= 1; --i)
        delete GetWidget(i);
    delete fWidgets;
}

SInt32 ECWPaneControl::CountWidgets() const {
    return fWidgets ? fWidgets->GetCount() : 0;
}

ECWControl* ECWPaneControl::GetWidget(SInt32 index) const {
    ECWControl* widget = nullptr;
    if (fWidgets && !fWidgets->FetchItemAt(index, &widget))
        widget = nullptr;
    return widget;
}

void ECWPaneControl::AddControl(ECWControl* widget) {
    // Ownership is taken before any test, so the early return frees the widget too.
    std::unique_ptr<ECWControl> owned(widget);
    if (!fWidgets || !widget)
        return;
    // Success is judged by the count: with 3 widgets before, only a count of 4 lets the list keep
    // the pointer.
    const SInt32 before = fWidgets->GetCount();
    fWidgets->InsertItemsAt(1, DynamicArray::kLastIndex, &widget);
    // A list that could not grow leaves the widget to be freed here.
    if (fWidgets->GetCount() == before + 1)
        owned.release();
}

void ECWPaneControl::AddButton(SInt16 id, FilterShell* shell, ShortPoint topLeft,
                               SInt16 normalPicture, SInt16 pressedPicture) {
    AddControl(new ECWButton(static_cast<UInt16>(id), shell, topLeft, normalPicture, pressedPicture,
                             kECWActive));
}

void ECWPaneControl::AddInertButton(SInt16 id, FilterShell* shell, ShortPoint topLeft,
                                    SInt16 normalPicture, SInt16 pressedPicture) {
    AddControl(new ECWButton(static_cast<UInt16>(id), shell, topLeft, normalPicture, pressedPicture,
                             kECWInert));
}

void ECWPaneControl::AddPixWorld(SInt16 id, FilterShell* shell, ShortPoint topLeft, UInt16 height,
                                 UInt16 width) {
    // The sides are top, left, bottom, right: a corner at v 10, h 20 with height 30 and width 40
    // gives 10, 20, 40, 60.
    const ShortRect bounds(topLeft.v, topLeft.h, static_cast<SInt16>(topLeft.v + height),
                           static_cast<SInt16>(topLeft.h + width));
    AddControl(new ECWPixWorld(static_cast<UInt16>(id), shell, bounds));
}

void ECWPaneControl::AddPopup(UInt16 id, FilterShell* shell, ShortPoint topLeft, HMENU menu,
                              bool flag, SInt16 currentItem, SInt16 normalPicture,
                              SInt16 pressedPicture, AEPresetType presetType) {
    AddControl(new ECWPopup(id, shell, topLeft, menu, flag, currentItem, normalPicture,
                            pressedPicture, kECWActive, GetParamIndex(), presetType));
}

SInt32 ECWPaneControl::DrawCustomControl(PF_EventExtra* event, bool* handled) {
    // The row's picture comes first, or it would cover the widgets.
    const SInt32 result = AEPixSeparatorControl::DrawCustomControl(event, handled);
    for (SInt32 i = CountWidgets(); i >= 1; --i)
        if (ECWControl* widget = GetWidget(i))
            widget->Draw(*event);
    *handled = true;
    return result;
}

template <class Offer> bool ECWPaneControl::OfferToWidgets(bool* changed, Offer offer) {
    for (SInt32 i = CountWidgets(); i >= 1; --i) {
        ECWControl* widget = GetWidget(i);
        // A widget that refuses passes the event on to the one added before it. Once one accepts,
        // its kind alone decides changed, replacing whatever the widget wrote there itself.
        if (widget && offer(*widget)) {
            *changed = widget->GetKind() == kECWActive;
            return true;
        }
    }
    return false;
}

bool ECWPaneControl::DoMouseDown(PF_EventExtra& event, bool* changed) {
    return OfferToWidgets(changed, [&](ECWControl& w) { return w.DoMouseDown(event, changed); });
}

bool ECWPaneControl::DoMouseUp(PF_EventExtra& event, bool* changed) {
    return OfferToWidgets(changed, [&](ECWControl& w) { return w.DoMouseUp(event, changed); });
}

bool ECWPaneControl::DoMouseDrag(PF_EventExtra& event, bool* changed) {
    return OfferToWidgets(changed, [&](ECWControl& w) { return w.DoMouseDrag(event, changed); });
}

bool ECWPaneControl::DoClick(PF_EventExtra& event, bool* changed) {
    return OfferToWidgets(changed, [&](ECWControl& w) { return w.DoClick(event, changed); });
}

ZKT_END_NAMESPACE
