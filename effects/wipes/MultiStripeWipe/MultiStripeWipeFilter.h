// "ZKT Multi Stripe Wipe": the wipe frame around the linear renderer in its
// stripes style: laid-out parallel stripes that turn and morph over time.
#pragma once

#include "wipes/common/WipeEffectFrame.h"

ZKT_BEGIN_NAMESPACE

namespace MultiStripeWipeFilterNS {

class MultiStripeWipeFilter : public wipeframe::WipeEffect {
public:
    MultiStripeWipeFilter();

    // Multi Stripe's own entries, each only where the dictionary holds none.
    void InitParameterMap(ParamDescription& description);

    SInt32 Render(PixWorld& source, PixWorld& destination) override;

    // The table the controls are built from.
    static wipeframe::Rows& Table();

protected:
    // This render's stripe angle and seeds.
    void SetStripes();
};

} // namespace MultiStripeWipeFilterNS

ZKT_END_NAMESPACE
