// "ZKT Textured Wipe": the wipe frame around the textured renderer, which
// has no shape: the influence and texture maps order the pixels' change.
#pragma once

#include "wipes/common/WipeEffectFrame.h"

ZKT_BEGIN_NAMESPACE

namespace TexturedWipeFilterNS {

class TexturedWipeFilter : public wipeframe::WipeEffect {
public:
    TexturedWipeFilter();

    // Textured Wipe's own entries, each only where the dictionary holds none.
    void InitParameterMap(ParamDescription& description);

    SInt32 Render(PixWorld& source, PixWorld& destination) override;

    // The table the controls are built from.
    static wipeframe::Rows& Table();
};

} // namespace TexturedWipeFilterNS

ZKT_END_NAMESPACE
