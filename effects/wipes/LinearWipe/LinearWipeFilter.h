// "ZKT Linear Wipe": the wipe frame around the linear renderer, with its own
// head of controls and its own menu of preset patterns.
#pragma once

#include "wipes/common/WipeEffectFrame.h"

ZKT_BEGIN_NAMESPACE

namespace LinearWipeFilterNS {

class LinearWipeFilter : public wipeframe::WipeEffect {
public:
    LinearWipeFilter();

    // Linear Wipe's own entries, each only where the dictionary holds none.
    void InitParameterMap(ParamDescription& description);

    SInt32 Render(PixWorld& source, PixWorld& destination) override;
    // The "Pattern" choice and the pattern sliders made into the pattern
    // blocks of this render's key frame.
    void SetPresetPatternKeyframeValues() override;

    // The table the controls are built from.
    static wipeframe::Rows& Table();
};

} // namespace LinearWipeFilterNS

ZKT_END_NAMESPACE
