#include "LightRayEntries.h"

#include "FilterShell.h"

ZKT_BEGIN_NAMESPACE

namespace lightrayentries {

namespace {

// Type codes of the descriptors.
constexpr UInt8 kSliderType = 0, kAngleType = 1, kPointXType = 2, kPointYType = 3,
                kCheckboxType = 17, kPopupType = 18, kLayerType = 19, kGroupStartType = 23,
                kGroupEndType = 24, kExpandSliderType = 35;

} // namespace

ParamDescriptor Describe(const Entry& e, bool limited) {
    const float sliderMax = limited && e.limitedMax != 0 ? e.limitedMax : e.sliderMax;
    switch (e.kind) {
    case kPopup:
        return ParamDescriptor(UInt32(SInt32(e.def)), kPopupType, e.animatable);
    case kCheckbox:
        return ParamDescriptor(UInt32(SInt32(e.def)), kCheckboxType, e.animatable);
    case kLayer:
        return ParamDescriptor(UInt32(SInt32(e.def)), kLayerType, e.animatable);
    case kGroupStart:
        return ParamDescriptor(0u, kGroupStartType, false);
    case kGroupEnd:
        return ParamDescriptor(0u, kGroupEndType, false);
    case kSliderSame:
        return ParamDescriptor(e.min, e.max, e.def, kSliderType, 0);
    case kSlider:
        return ParamDescriptor(e.min, e.max, e.sliderMin, sliderMax, e.def, kSliderType, 0);
    case kSliderWide: {
        const float sliderMin = limited && e.limitedMax != 0 ? -e.limitedMax : e.sliderMin;
        return ParamDescriptor(e.min, e.max, sliderMin, sliderMax, e.def, kSliderType, 0);
    }
    case kExpandSlider:
        return ParamDescriptor(e.min, e.max, e.sliderMin, sliderMax, e.def, kExpandSliderType, 0);
    case kPointX:
    case kPointY:
    case kAngle: {
        const UInt8 type = e.kind == kPointX   ? kPointXType
                           : e.kind == kPointY ? kPointYType
                                               : kAngleType;
        return ParamDescriptor(e.min, e.max, e.sliderMin, sliderMax, e.def, type, 0u, 0u, 0);
    }
    }
    return ParamDescriptor();
}

void DeclareAbsent(ParamDescription& d, const Entry* entries, size_t count) {
    const bool limited = ValuesLimitedToSliderRange();
    for (size_t i = 0; i < count; ++i)
        if (!d.exists(SInt32(entries[i].id)))
            d[SInt32(entries[i].id)] = Describe(entries[i], limited);
}

} // namespace lightrayentries

ZKT_END_NAMESPACE
