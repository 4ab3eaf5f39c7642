// Dictionary entries of the light-ray family in one compact form: a kind,
// a default, the range, the slider range and the wider slider maximum a
// host that limits values to the sliders gets. Entries are added only where
// the dictionary lacks the ID, so the first declaration of an ID wins and a
// slider range is fixed when the entry is first made.
#pragma once

#include "ZktConfig.h"
#include "params/ParamDescription.h"
#include "zktport/MacTypes.h"

#include <cstddef>

ZKT_BEGIN_NAMESPACE

namespace lightrayentries {

enum Kind : UInt8 {
    kPopup,
    kCheckbox,
    kLayer,
    kSlider,     // its own slider range
    kSliderSame, // the slider shows the whole range
    kSliderWide, // where values are limited the slider widens both ways, to +-limitedMax
    kExpandSlider,
    kPointX,
    kPointY,
    kAngle,
    kGroupStart,
    kGroupEnd
};

struct Entry {
    UInt32 id;
    Kind kind;
    float def;
    float min, max, sliderMin, sliderMax;
    float limitedMax; // the slider maximum where values are limited to the slider; 0 none
    bool animatable;
};

ParamDescriptor Describe(const Entry& e, bool limited);
// Adds each entry whose ID the dictionary lacks, with the slider ranges of
// the current host.
void DeclareAbsent(ParamDescription& d, const Entry* entries, size_t count);
template <size_t N> void DeclareAbsent(ParamDescription& d, const Entry (&entries)[N]) {
    DeclareAbsent(d, entries, N);
}

} // namespace lightrayentries

ZKT_END_NAMESPACE
