// "ZKT Criss-Cross Wipe": the wipe frame around two stripe sets at two
// angles, combined by intersection or union, or one set alone.
#pragma once

#include "wipes/common/WipeEffectFrame.h"

ZKT_BEGIN_NAMESPACE

namespace CrissCrossWipeFilterNS {

class CrissCrossWipeFilter : public wipeframe::WipeEffect {
public:
    CrissCrossWipeFilter();

    // Criss-Cross's own entries, each only where the dictionary holds none.
    void InitParameterMap(ParamDescription& description);

    SInt32 Render(PixWorld& source, PixWorld& destination) override;

    // The table the controls are built from.
    static wipeframe::Rows& Table();

protected:
    // This render's angles of both sets and the seeds of both.
    void SetStripeSets();
};

} // namespace CrissCrossWipeFilterNS

ZKT_END_NAMESPACE
