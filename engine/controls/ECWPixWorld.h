// An image widget of a pane row: shows the image the effect gives for its
// ID.
#pragma once

#include "ECWControl.h"
#include "ZktConfig.h"
#include "image/PixWorld.h"

ZKT_BEGIN_NAMESPACE

class ECWPixWorld : public ECWControl {
public:
    ECWPixWorld(UInt16 id, FilterShell* shell, const ShortRect& bounds);
    ~ECWPixWorld() override = default;

    void Draw(PF_EventExtra& event) override;
    const PixWorld& GetPixWorld(UInt16 id);
    // The image in the device's channel order at the widget's place, when
    // it has pixels and the place lies wholly inside the frame.
    void DrawPixWorld(const PixWorld& world, PF_EventExtra& event);
};

ZKT_END_NAMESPACE
