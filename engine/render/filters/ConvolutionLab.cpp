/*
 * Builds a convolution kernel from a list of values and runs it over an image for a number of
 * passes, blending the results with an earlier image. The constructor does the setup: it trims the
 * list, works out the scale, may replace the mode and makes the kernels or the two-dimensional
 * convolution. A failure there clears fValid, and Render then returns without drawing. Render
 * reads from a working copy and writes to the destination, and both images are held by pointer, so
 * they must outlive it.
 */
#include "ConvolutionLab.h"

#include "OneDConvolution.h"
#include "PixMapApply.h"
#include "TwoDConvolution.h"
#include "foundation/FloatToInt.h"
#include "image/PixWorld.h"
#include "image/PixWorldRows.h"

#include <algorithm>
#include <cmath>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr float kPi = 3.14159265358979f;

SInt32 RoundHalfAway(float x) {
    // The half takes the sign of x so that both sides round alike: 2.5 gives 3 and -2.5 gives -3.
    return x >= 0.0f ? TruncToSInt32(x + 0.5f) : TruncToSInt32(x - 0.5f);
}

} // namespace

ConvolutionLab::ConvolutionLab(Host* host, const PixWorld& source, const PixWorld& destination,
                               ConvolutionMode mode, PixelApplyMode applyMode, SInt32 applyOpacity,
                               SInt32 applyMix)
    : HostDependent(host), fMode(mode), fSource(&source),
      fDestination(const_cast<PixWorld*>(&destination)), fApplyMix(applyMix), fApplyMode(applyMode),
      fApplyOpacity(applyOpacity) {}

ConvolutionLab::ConvolutionLab(Host* host, const PixWorld& source, const PixWorld& destination,
                               SInt32 valueCount, const SInt32* values, float size, float offset,
                               SInt32 passCount, ConvolutionMode mode, SInt32 referenceWidth,
                               PixelApplyMode applyMode, bool nearest, bool scaleWithWidth,
                               bool symmetric, float angle, ConvolutionApplyWhen applyWhen,
                               SInt32 applyOpacity, bool fieldRendering, SInt32 applyMix)
    : ConvolutionLab(host, source, destination, mode, applyMode, applyOpacity, applyMix) {
    fSymmetric = symmetric;
    fValues = values;
    fValueCount = values != nullptr ? std::max<SInt32>(0, valueCount) : 0;
    fPassCount = passCount;
    fNearest = nearest;
    fAngle = angle;
    fApplyWhen = applyWhen;
    // Trailing zeros would only widen the kernel, so 4, 2, 0, 0 counts as two values. The
    // three-by-three matrix keeps them because it needs all nine positions.
    if (mode != eConvolveThreeByThree)
        while (fValueCount > 0 && fValues[fValueCount - 1] == 0)
            --fValueCount;
    if (fValueCount == 0) {
        fValid = 0;
        return;
    }
    float scale = 1.0f;
    if (scaleWithWidth) {
        if (referenceWidth <= 0) {
            fValid = 0;
            return;
        }
        // A source 1000 wide with size 0.5 and reference width 2000 gives 0.5, so the kernel has
        // half as many steps as the list.
        scale = float(double(source.Width()) * double(size) * 2.0 / double(referenceWidth));
    }
    const float radians = angle * kPi / 180.0f;
    if (fMode == eConvolveAlongAngle) {
        // Within about 0.06 degrees of an axis, the one-dimensional passes replace the
        // two-dimensional one. This changes fMode, so it must come before the switch.
        if (std::fabs(std::sin(radians)) < 0.001f)
            fMode = eConvolveRows;
        else if (std::fabs(std::cos(radians)) < 0.001f)
            fMode = eConvolveColumns;
    }
    const bool halved = fieldRendering && scaleWithWidth;
    fSeparateVertical = 0;
    switch (fMode) {
    case eConvolveRows:
        MakeKernel(fHorizontalKernel, scale, offset);
        break;
    case eConvolveColumns:
        // Used for columns: fields halve the vertical reach.
        MakeKernel(fHorizontalKernel, halved ? scale / 2.0f : scale,
                   halved ? offset / 2.0f : offset);
        break;
    case eConvolveRowsThenColumns:
    case eConvolveColumnsThenRows:
        MakeKernel(fHorizontalKernel, scale, offset);
        if (halved) {
            MakeKernel(fVerticalKernel, scale / 2.0f, offset / 2.0f);
            // Tells Render to use the second kernel for columns. While it is 0, one kernel serves
            // both directions.
            fSeparateVertical = 1;
        }
        break;
    case eConvolveAlongAngle:
        MakeKernel(fHorizontalKernel, scale, offset);
        if (!fValid)
            return;
        // Running out of memory leaves a null pointer, which the check after the switch turns into
        // an invalid object.
        try {
            fTwoDConvolution =
                new TwoDConvolution(host, &fHorizontalKernel, radians, fieldRendering, destination,
                                    false, false, ShortRect(), eAlphaWeighted);
        } catch (const std::bad_alloc&) {
            fTwoDConvolution = nullptr;
        }
        break;
    case eConvolveThreeByThree:
        if (fValueCount < 9) {
            fValid = 0;
            return;
        }
        try {
            fTwoDConvolution = new TwoDConvolution(host, fValues, TruncToSInt32(radians),
                                                   destination, nullptr, eTwoDChannelLuminance);
        } catch (const std::bad_alloc&) {
            fTwoDConvolution = nullptr;
        }
        break;
    default:
        fValid = 0;
        return;
    }
    if ((fMode == eConvolveAlongAngle || fMode == eConvolveThreeByThree) &&
        (fTwoDConvolution == nullptr || !fTwoDConvolution->IsValid()))
        fValid = 0;
}

ConvolutionLab::~ConvolutionLab() {
    CleanUp();
}

void ConvolutionLab::CleanUp() {
    delete fTwoDConvolution;
    fTwoDConvolution = nullptr;
}

// Resamples the value list by linear interpolation, or to the nearest value. A symmetric list runs
// from the centre outwards and is mirrored: values 8, 4 at scale 2 give n = 4 and the taps 4, 4,
// 6, 8, 6, 4, 4.
void ConvolutionLab::MakeKernel(ConvolutionKernel& kernel, float scale, float offset) {
    const SInt32 m = fValueCount;
    const SInt32* v = fValues;
    kernel.sum = 0;
    kernel.length = 0;
    SInt32 n = std::isfinite(scale) ? RoundHalfAway(float(m) * scale) : 0;
    // The cap keeps a mirrored kernel inside its buffer: 2 * 2000 - 1 is exactly kMaxTaps.
    n = std::min<SInt32>(n, ConvolutionKernel::kMaxExtent);
    if (n < 1 || m < 1 || v == nullptr || kernel.elements == nullptr) {
        fValid = 0;
        return;
    }
    kernel.symmetric = fSymmetric;
    if (fSymmetric) {
        kernel.extent = n;
        kernel.length = 2 * n - 1;
    } else {
        kernel.length = n;
        kernel.extent = n / 2 + 1;
    }
    const SInt32 reach = kernel.extent - 1;
    // Kept within the reach, so the shift cannot pass the end taps of the kernel.
    kernel.offset =
        std::clamp(std::isfinite(offset) ? RoundHalfAway(offset * scale) : 0, -reach, reach);
    for (SInt32 i = 0; i < n; ++i) {
        const float x = float(i) / scale;
        const SInt32 j = std::min(TruncToSInt32(x), m - 1);
        const float w = x - float(j);
        SInt32 value;
        if (j + 1 >= kernel.extent || j + 1 >= m)
            value = v[j];
        else if (fNearest)
            value = (float(j + 1) - x) < 0.5f ? v[j + 1] : v[j];
        else
            value = TruncToSInt32(float(v[j + 1]) * w + float(v[j]) * (1.0f - w));
        if (fSymmetric) {
            kernel.elements[reach + i] = value;
            kernel.elements[reach - i] = value;
        } else {
            kernel.elements[i] = value;
        }
    }
    // An odd length keeps the computed centre equal to extent - 1: four taps have extent 3, and
    // padding them to five puts the centre at 2. This must precede ComputeDerivedValues, which
    // reads the length.
    if (kernel.length % 2 == 0)
        kernel.elements[kernel.length++] = 0;
    kernel.ComputeDerivedValues();
    // The absolute sum is tested because taps such as -1, 2, -1 add up to 0 and are still a usable
    // kernel; only all-zero taps are refused.
    if (kernel.absoluteSum == 0)
        fValid = 0;
}

void ConvolutionLab::Blend(const PixWorld& image) const {
    PixMapApply apply(image, *fDestination, fApplyMode, BlendWeightFrom256(fApplyOpacity),
                      BlendWeightFrom256(fApplyMix));
    apply.Apply(false);
}

void ConvolutionLab::Render() {
    const PixWorld& source = *fSource;
    const PixWorld& dest = *fDestination;
    if (!fValid || !pixrows::HasEnginePixels(source) || !pixrows::HasEnginePixels(dest) ||
        source.Width() != dest.Width() || source.Height() != dest.Height())
        return;
    const ShortRect bounds = source.Box();
    OneDConvolution first(GetHost(), &fHorizontalKernel, bounds);
    OneDConvolution second(GetHost(), &fVerticalKernel, bounds);
    OneDConvolution& columns = fSeparateVertical ? second : first;
    PixWorld work(bounds);
    PixWorld before(bounds);
    if (!pixrows::HasEnginePixels(work) || !pixrows::HasEnginePixels(before)) {
        // Without the working images no pass can run, so the destination receives the plain source
        // instead.
        PostMemoryAlert();
        dest.Duplicate(source);
        return;
    }
    work.Duplicate(source);
    const bool everyPass = fApplyWhen == eApplyAfterEveryPass;
    // Modes with a single step per pass have no second step to wait for, so for them
    // eApplyAfterBothPasses blends just like eApplyAfterEveryPass.
    const bool unlessOnce = fApplyWhen != eApplyOnceAgainstSource;
    for (SInt32 p = 0; p < fPassCount; ++p) {
        switch (fMode) {
        case eConvolveRows:
            first.ProcessRows(work, dest);
            if (unlessOnce)
                Blend(work);
            break;
        case eConvolveColumns:
            first.ProcessColumns(work, dest);
            if (unlessOnce)
                Blend(work);
            break;
        case eConvolveRowsThenColumns:
        case eConvolveColumnsThenRows: {
            const bool rowsFirst = fMode == eConvolveRowsThenColumns;
            // This copy is needed because work is overwritten between the two steps, and the
            // closing blend is against the image from before both.
            if (fApplyWhen == eApplyAfterBothPasses)
                before.Duplicate(work);
            // Columns take the vertical kernel whichever pass they are.
            if (rowsFirst)
                first.ProcessRows(work, dest);
            else
                columns.ProcessColumns(work, dest);
            if (everyPass)
                Blend(work);
            // The second step must read the first one's output, including its blend if there was
            // one.
            work.Duplicate(dest);
            if (rowsFirst)
                columns.ProcessColumns(work, dest);
            else
                first.ProcessRows(work, dest);
            if (everyPass)
                Blend(work);
            if (fApplyWhen == eApplyAfterBothPasses)
                Blend(before);
            break;
        }
        case eConvolveAlongAngle:
        case eConvolveThreeByThree:
            if (fTwoDConvolution != nullptr)
                fTwoDConvolution->ConvolveImage(work, dest);
            if (unlessOnce)
                Blend(work);
            break;
        }
        // Each pass feeds the next; after the last one nothing reads work again, so the copy is
        // saved.
        if (p != fPassCount - 1)
            work.Duplicate(dest);
    }
    if (fApplyWhen == eApplyOnceAgainstSource)
        Blend(source);
}

ZKT_END_NAMESPACE
