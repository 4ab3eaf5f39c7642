// "ZKT Rectangular Wipe": a soft rectangle around "Center" that turns at
// "Rotation Rate", drawn by the rectangular renderer or, for the
// semi-elliptical "Distortion", by the radial renderer's square measure.
#pragma once

#include "wipes/common/WipeEffectFrame.h"

ZKT_BEGIN_NAMESPACE

namespace RectangularWipeFilterNS {

// The renderer that draws a frame: the rectangular one, or the radial one
// in one of its square forms.
enum class RectangleDrawing { kRectangular, kRadialSquare, kRadialSemiElliptical };

class RectangularWipeFilter : public wipeframe::WipeEffect {
public:
    RectangularWipeFilter();

    // Rectangular Wipe's own entries, each only where the dictionary holds
    // none.
    void InitParameterMap(ParamDescription& description);

    SInt32 Render(PixWorld& source, PixWorld& destination) override;

    // The table the controls are built from.
    static wipeframe::Rows& Table();
    // From the "Distortion" option and the engine's test switch 3.
    static RectangleDrawing ChooseDrawing(UInt32 distortion, SInt32 testSwitch);
};

} // namespace RectangularWipeFilterNS

ZKT_END_NAMESPACE
