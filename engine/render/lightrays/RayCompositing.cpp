/*
 * Runs a single layer mix and translates between three sets of mode numbers. Composite fills a
 * parameter block and hands it to RGBMix, while the converters are plain lookups with no shared
 * state. The two mode converters are not inverses: a paint-over mode from the first has no
 * counterpart in the second, so callers must check for kNoPixelApplyMode.
 */
#include "RayCompositing.h"

#include "image/RGBMix.h"

ZKT_BEGIN_NAMESPACE

void Composite(const PixWorld& source, const PixWorld& background, const PixWorld& destination,
               PixelApplyMode mode) {
    CompositeDataBlock data;
    data.fMixApplyMode = mode;
    // As a boost render sets them: full first weight, composited by the
    // boost rule.
    data.fRedMix = 256;
    data.fIsVKFComposite = true;
    // The source fills both of the first two inputs.
    RGBMix mix(source, source, background, destination, data, 0, nullptr);
    mix.Render(nullptr);
}

UBlit::ETransferMode ConvertTBlitransferMode(LensBlitApplyMode mode) {
    // Mode 6, paint over, has no name of its own: it is read as a number.
    switch (static_cast<int>(mode)) {
    case eLensBlitLighten:
        return UBlit::kLighten;
    case eLensBlitMultiply:
        return UBlit::kMultiply;
    case eLensBlitScreen:
        return UBlit::kScreen;
    case eLensBlitDifference:
        return UBlit::kDifference;
    case eLensBlitAdd:
        return UBlit::kAdd;
    case 6:
        return UBlit::kPaintOverOpColor;
    default:
        return UBlit::kNormal;
    }
}

PixelApplyMode ConvertBlitApplyMode(UBlit::ETransferMode mode) {
    switch (mode) {
    case UBlit::kNormal:
        return ePixelApplyNormal;
    case UBlit::kAdd:
        return ePixelApplyAdd;
    case UBlit::kSubtract:
        return ePixelApplySubtract;
    case UBlit::kLighten:
        return ePixelApplyLighten;
    case UBlit::kDarken:
        return ePixelApplyDarken;
    case UBlit::kMultiply:
        return ePixelApplyMultiply;
    case UBlit::kScreen:
        return ePixelApplyScreen;
    case UBlit::kDifference:
        return ePixelApplyDifference;
    default:
        return kNoPixelApplyMode;
    }
}

CompositeOrder CompositeOrderFromChoice(int choice, bool skipThird) {
    // With skipThird, choices 0 to 2 stay as they are and 3 becomes 4, eCompositeReplaceAlpha.
    return CompositeOrder(skipThird && choice >= 3 ? choice + 1 : choice);
}

ZKT_END_NAMESPACE
