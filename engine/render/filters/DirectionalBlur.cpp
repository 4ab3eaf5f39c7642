/*
 * Blurs along one direction, using the horizontal kernel of the SpreadBlur base turned to an
 * angle. The main constructor thins that kernel in place when the spacing asks for it and hands it
 * to a TwoDConvolution. Render runs the convolution and, unless the user aborted, applies the
 * deviation limits and the final blend to the destination. The second constructor builds no
 * convolution of its own.
 */
#include "DirectionalBlur.h"

#include "PixMapApply.h"
#include "TwoDConvolution.h"
#include "foundation/ArrayUtilities.h"
#include "foundation/FloatToInt.h"
#include "image/PixWorld.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr double kPi = 3.14159265358979323846;

// Thresholds and limits are given on the 8-bit channel scale.
float OnChannelScale(float v) {
    // With a full channel of 255 the value is unchanged; with 0x8000 a threshold of 10 becomes
    // about 1285.
    return v * float(kEngineChannelMax) / 255.0f;
}

} // namespace

DirectionalBlur::DirectionalBlur(Host* host, const PixWorld& source, const PixWorld& destination,
                                 float length, float angle, float spread, bool fieldRendering,
                                 PixelApplyMode applyMode, SInt32 applyOpacity, bool oneSided,
                                 ShortRect area, float spacing, float threshold,
                                 ConvolutionAlphaQuality alphaQuality, float maximumDeviation)
    : SpreadBlur(host, source, destination, length, length, 1, fieldRendering, area, nullptr,
                 applyMode, float(applyOpacity), spread, false, 0.0f, eAlphaWeighted,
                 BlurPixelChooserOption(0), nullptr, nullptr, nullptr, nullptr, false) {
    // A threshold that is not finite counts as 0, since it could not be truncated to an integer.
    fThreshold = std::isfinite(threshold) ? TruncToSInt32(threshold) : 0;
    fMaximumDeviation = maximumDeviation;
    fMode = eConvolveAlongAngle;
    fPassCount = 1;
    fSeparateVertical = 0;
    ConvolutionKernel& kernel = fHorizontalKernel;
    const SInt32 n = kernel.length;
    // These cases return before a convolution is built, and the caller learns of it through
    // IsValid.
    if (n <= 1 || !std::isfinite(spacing)) {
        fValid = 0;
        return;
    }
    spacing = std::min(spacing, float(n - 1));
    if (spacing > 1.0f) {
        // Thinned into every g-th tap, blended toward every (g + 1)-th by
        // the fraction of the spacing.
        if (!oneSided)
            spacing = std::min(spacing, float(kernel.extent - 1));
        // The two-sided cap above can bring the spacing below 1, so g may be 0 and the kernel then
        // stays whole. A spacing of 2.25 gives g = 2 and a fraction of 0.25.
        const SInt32 g = TruncToSInt32(spacing);
        if (g >= 1) {
            // Thinning works in place, so the second spacing needs its own copy of the untouched
            // kernel.
            std::vector<SInt32> copy(kernel.elements, kernel.elements + n);
            if (oneSided) {
                ThinArray(kernel.elements, n, g);
                ThinArray(copy.data(), n, g + 1);
            } else {
                // Both thinnings are anchored on the same tap, so the blend of the two keeps its
                // centre.
                const SInt32 centre = kernel.extent - 1;
                ThinArrayWithOffset(kernel.elements, n, g, centre);
                ThinArrayWithOffset(copy.data(), n, g + 1, centre);
            }
            InterpolateArrays(kernel.elements, copy.data(), kernel.elements, n, spacing - float(g));
        }
    }
    try {
        fTwoDConvolution =
            new TwoDConvolution(host, &kernel, float(angle * kPi / 180.0), fieldRendering,
                                destination, oneSided, true, area, alphaQuality);
    } catch (const std::bad_alloc&) {
        fTwoDConvolution = nullptr;
    }
    if (fTwoDConvolution == nullptr || !fTwoDConvolution->IsValid())
        fValid = 0;
}

DirectionalBlur::DirectionalBlur(Host* host, const PixWorld& source, const PixWorld& destination,
                                 float length, float spread, bool fieldRendering,
                                 SInt32& horizontalExtent, SInt32& verticalExtent)
    : SpreadBlur(host, source, destination, length, length, 1, fieldRendering, spread,
                 horizontalExtent, verticalExtent) {
    fMaximumDeviation = 255.0f;
}

bool DirectionalBlur::Render() {
    if (fTwoDConvolution == nullptr)
        return false;
    const PixWorld& source = *fSource;
    const PixWorld& dest = *fDestination;
    if (fTwoDConvolution->ConvolveImage(source, dest))
        return true;
    // The limit is rounded before the test, so 254.6 counts as 255 and, with a zero threshold,
    // skips the threshold pass.
    const SInt32 m = RoundHalfAwayToSInt32(fMaximumDeviation);
    if (fThreshold != 0 || m != 255)
        MixPixMapsThreshold(source, dest, OnChannelScale(float(fThreshold)),
                            OnChannelScale(float(m)));
    // The second weight is fixed at the full 256, so only fApplyOpacity controls the strength;
    // fApplyMix is not read here.
    PixMapApply apply(source, dest, fApplyMode, BlendWeightFrom256(fApplyOpacity),
                      BlendWeightFrom256(256));
    apply.Apply(false);
    return false;
}

ZKT_END_NAMESPACE
