/*
 * Draws an effect-supplied image inside a pane row. Draw fetches the image from the shell by the
 * widget's ID, and DrawPixWorld copies it into a reordered device image before putting it on the
 * event's device context.
 */
#include "ECWPixWorld.h"

#include "AECustomControl.h"
#include "shell/FilterShell.h"

ZKT_BEGIN_NAMESPACE

ECWPixWorld::ECWPixWorld(UInt16 id, FilterShell* shell, const ShortRect& bounds)
    : ECWControl(id, shell, kECWActive) {
    SetBounds(&bounds);
}

void ECWPixWorld::Draw(PF_EventExtra& event) {
    // GetPixWorld uses the shell without a test of its own.
    if (!fShell)
        return;
    DrawPixWorld(GetPixWorld(fID), event);
}

const PixWorld& ECWPixWorld::GetPixWorld(UInt16 id) {
    return fShell->CustomControlGetSource(id);
}

void ECWPixWorld::DrawPixWorld(const PixWorld& world, PF_EventExtra& event) {
    HDC dc = nullptr;
    if (xIsRunningAVX || GetEventDeviceContext(fShell, event, &dc) != 0 || !dc)
        return;
    const Rect r = WindowRect(event);
    const PF_Rect& frame = event.frame;
    // The bottom and right tests are strict: in a frame ending at 100, a widget ending at 99 is
    // drawn and one ending at 100 is not.
    const bool inside = r.top >= frame.top && r.left >= frame.left && r.top < frame.bottom &&
                        r.left < frame.right && r.bottom < frame.bottom && r.right < frame.right;
    if (!world.Valid() || !inside)
        return;
    PixWorld device(world.Width(), world.Height());
    if (!device.Valid())
        return;
    for (SInt32 row = 0; row < world.Height(); ++row) {
        const EnginePixel* from = world.LineStart(row);
        EnginePixel* to = device.LineStart(row);
        for (SInt32 col = 0; col < world.Width(); ++col) {
            // The channels are reversed: alpha, red, green, blue of 255, 10, 20, 30 become 30, 20,
            // 10, 255.
            to[col].alpha = from[col].blue;
            to[col].red = from[col].green;
            to[col].green = from[col].red;
            to[col].blue = from[col].alpha;
        }
    }
    device.CopyBits(dc, &r, nullptr);
}

ZKT_END_NAMESPACE
