// "ZKT Multi Stretch Wipe": the radial wipe's circle pulled out in four
// directions at once, an ellipse and three taffy stretches, each turning at
// its own rate, with master controls over all of them.
#pragma once

#include "wipes/common/WipeEffectFrame.h"

ZKT_BEGIN_NAMESPACE

namespace MultiStretchWipeFilterNS {

class MultiStretchWipeFilter : public wipeframe::WipeEffect {
public:
    MultiStretchWipeFilter();

    // Multi Stretch's own entries, each only where the dictionary holds none.
    void InitParameterMap(ParamDescription& description);

    SInt32 Render(PixWorld& source, PixWorld& destination) override;

    // The table the controls are built from.
    static wipeframe::Rows& Table();

protected:
    // The master controls and the rotation rates folded into this render's
    // ellipse and taffy values.
    void SetStretchKeyframeValues();
};

} // namespace MultiStretchWipeFilterNS

ZKT_END_NAMESPACE
