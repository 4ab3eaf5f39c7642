// The widgets of a pane row in the effect window: the base, which draws
// nothing and takes no event, and the picture button, which claims a press
// and reports its release inside it to the effect by its ID.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "zkthost/EffectInterface.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

class FilterShell;

// What a widget's handling of a mouse event means for the effect.
enum ECWControlKind : UInt8 {
    kECWActive = 1, // changes the effect
    kECWInert = 2   // never does
};

class ECWControl {
public:
    // The continuation words the widgets use: the chosen menu item and the
    // widget that owns the current press.
    static constexpr int kMenuItemWord = 2;
    static constexpr int kOwnerWord = 3;

    ECWControl(UInt16 id, FilterShell* shell, UInt8 kind);
    virtual ~ECWControl() = default;
    ECWControl(const ECWControl&) = delete;
    ECWControl& operator=(const ECWControl&) = delete;

    virtual bool Query(SInt32) const { return false; }
    virtual void Draw(PF_EventExtra&) {}
    // Each answers whether the widget took the event.
    virtual bool DoMouseDown(PF_EventExtra&, bool*) { return false; }
    virtual bool DoMouseUp(PF_EventExtra&, bool*) { return false; }
    virtual bool DoMouseDrag(PF_EventExtra&, bool*) { return false; }
    virtual bool DoClick(PF_EventExtra&, bool*) { return false; }

    // Null empties the bounds.
    void SetBounds(const ShortRect* bounds);
    const ShortRect& GetBounds() const { return fBounds; }
    UInt16 GetID() const { return fID; }
    UInt8 GetKind() const { return fKind; }
    FilterShell* GetFilter() const { return fShell; }

    // The bounds in the window: moved by the row's frame.
    Rect WindowRect(const PF_EventExtra& event) const;
    // Whether the event's point lies inside the bounds.
    bool Contains(const PF_EventExtra& event) const;

protected:
    // The picture scaled into the bounds, when some of them lie in the frame;
    // marks the event handled.
    void DrawPictureResource(SInt16 pictureID, PF_EventExtra& event);
    bool OwnsPress(const PF_EventExtra& event) const;
    void ClaimPress(PF_EventExtra& event) const;

    FilterShell* fShell;
    ShortRect fBounds;
    UInt16 fID;
    UInt8 fKind;
};

class ECWButton : public ECWControl {
public:
    // The bounds take the normal picture's size; empty when it is missing.
    ECWButton(UInt16 id, FilterShell* shell, ShortPoint position, SInt16 normalPicture,
              SInt16 pressedPicture, UInt8 kind);
    ~ECWButton() override = default;

    void Draw(PF_EventExtra& event) override;
    bool DoMouseDown(PF_EventExtra& event, bool* changed) override;
    bool DoMouseUp(PF_EventExtra& event, bool* changed) override;
    bool DoMouseDrag(PF_EventExtra& event, bool* changed) override;

    SInt16 GetNormalPicture() const { return fNormalPicture; }
    SInt16 GetPressedPicture() const { return fPressedPicture; }

protected:
    SInt16 fNormalPicture;
    SInt16 fPressedPicture;
};

ZKT_END_NAMESPACE
