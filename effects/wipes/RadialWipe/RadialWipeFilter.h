// "ZKT Radial Wipe": the wipe frame around the radial renderer, a soft
// circle around "Center" pulled into an ellipse by "Stretch" along a
// turning "Stretch Angle".
#pragma once

#include "wipes/common/WipeEffectFrame.h"

ZKT_BEGIN_NAMESPACE

namespace RadialWipeFilterNS {

class RadialWipeFilter : public wipeframe::WipeEffect {
public:
    RadialWipeFilter();

    // Radial Wipe's own entry, only where the dictionary holds none.
    void InitParameterMap(ParamDescription& description);

    SInt32 Render(PixWorld& source, PixWorld& destination) override;

    // The table the controls are built from.
    static wipeframe::Rows& Table();
};

} // namespace RadialWipeFilterNS

ZKT_END_NAMESPACE
