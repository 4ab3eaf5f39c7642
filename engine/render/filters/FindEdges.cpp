/*
 * Builds a 3 x 3 edge kernel from a light direction and an elevation and convolves images or
 * process maps with it. Both constructors copy the settings block, or keep its defaults when it is
 * null, turn it into taps with MakeTaps and build a TwoDConvolution from them. The render methods
 * forward to that object; if its allocation failed they return false, which is also the answer for
 * a run that was not aborted.
 */
#include "FindEdges.h"

#include "TwoDConvolution.h"
#include "foundation/ArrayUtilities.h"
#include "image/PixWorld.h"
#include "image/ProcessMap.h"
#include "jobs/BandedRows.h"

#include <cmath>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

// The taps of each row sum to zero, so an area of one flat value gives no edge. Neighbouring rows
// are 45 degrees apart.
constexpr SInt32 kCompassKernels[8][9] = {
    {-800, 800, 800, -800, -1600, 800, -800, 800, 800},  // 0
    {-800, -800, 800, -800, -1600, 800, 800, 800, 800},  // 45
    {-800, -800, -800, 800, -1600, 800, 800, 800, 800},  // 90
    {800, -800, -800, 800, -1600, -800, 800, 800, 800},  // 135
    {800, 800, -800, 800, -1600, -800, 800, 800, -800},  // 180
    {800, 800, 800, 800, -1600, -800, 800, -800, -800},  // 225
    {800, 800, 800, 800, -1600, 800, -800, -800, -800},  // 270
    {800, 800, 800, -800, -1600, 800, -800, -800, 800}}; // 315
constexpr SInt32 kOverheadKernel[9] = {800, 800, 800, 800, -6400, 800, 800, 800, 800};

constexpr double kPi = 3.14159265358979323846;

} // namespace

void FindEdges::MakeTaps(float direction, float elevation, bool fieldRendering, SInt32 taps[9]) {
    double a = direction;
    const double radians = a * kPi / 180.0;
    const double sine = std::sin(radians), cosine = std::cos(radians);
    // A field has half the height, so the tangent is halved: 60 degrees becomes about 40.9.
    // Directions along an axis do not change and are left out.
    if (fieldRendering && sine != 0.0 && cosine != 0.0) {
        a = std::atan(std::tan(radians) / 2.0) * 180.0 / kPi;
        // atan answers only within -90..90, so directions pointing left get their half turn back:
        // 135 gives -26.6, then 153.4.
        if (cosine <= 0.0)
            a += 180.0;
    }
    // Brings the angle into one turn, so -30 becomes 330.
    a = a >= 0.0 ? std::fmod(a, 360.0) : 360.0 - std::fmod(-a, 360.0);
    if (!(a < 360.0) || !(a >= 0.0)) // exactly 360, or not a number
        a = 0.0;
    // The angle falls between two compass kernels: 60 degrees gives s = 1 and f = 1/3, a third of
    // the way from the 45 to the 90 kernel. Past 315 the modulo below leads back to kernel 0.
    SInt32 s = static_cast<SInt32>(a / 45.0);
    if (s > 7)
        s = 7;
    const float f = static_cast<float>((a - 45.0 * s) / 45.0);
    InterpolateArrays(kCompassKernels[s], kCompassKernels[(s + 1) % 8], taps, 9, f);
    // Blending into integers can leave a small remainder; the centre tap absorbs it so that the
    // sum is zero again.
    SInt32 sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += taps[i];
    taps[4] -= sum;
    float e = elevation;
    // Written as a negated test so that a NaN elevation also becomes 0, which keeps the compass
    // kernel; 1 gives the overhead kernel.
    if (!(e >= 0.0f))
        e = 0.0f;
    if (e > 1.0f)
        e = 1.0f;
    InterpolateArrays(taps, kOverheadKernel, taps, 9, e);
}

FindEdges::FindEdges(Host* host, const PixWorld& source, const PixWorld& destination,
                     const FindEdgesDataBlock* data, ProcessMap** outputs, SInt32 mapMode)
    : ConvolutionLab(host, source, destination, eConvolveThreeByThree, PixelApplyMode(0), 0, 256) {
    if (data != nullptr)
        fData = *data;
    SInt32 taps[9];
    MakeTaps(fData.direction, fData.elevation, GetFieldRendering(), taps);
    try {
        fTwoDConvolution = new TwoDConvolution(host, taps, destination, outputs, mapMode);
    } catch (const std::bad_alloc&) {
        fTwoDConvolution = nullptr;
    }
    fValid = fTwoDConvolution != nullptr && fTwoDConvolution->IsValid();
}

FindEdges::FindEdges(Host* host, const PixWorld& source, const PixWorld& destination,
                     const FindEdgesDataBlock* data, ProcessMap* output)
    : ConvolutionLab(host, source, destination, eConvolveThreeByThree, PixelApplyMode(0), 0, 256) {
    if (data != nullptr)
        fData = *data;
    SInt32 taps[9];
    MakeTaps(fData.direction, fData.elevation, GetFieldRendering(), taps);
    try {
        fTwoDConvolution =
            new TwoDConvolution(host, taps, 0, destination, output, SInt32(fData.channel));
    } catch (const std::bad_alloc&) {
        fTwoDConvolution = nullptr;
    }
    fValid = fTwoDConvolution != nullptr && fTwoDConvolution->IsValid();
}

bool FindEdges::RenderEdges() {
    return fTwoDConvolution != nullptr && fTwoDConvolution->ConvolveImageToMap(*fSource);
}

bool FindEdges::RenderEdgeLines(const std::function<void(SInt32)>& thenRow) {
    if (fTwoDConvolution == nullptr) {
        // Nothing is written; the rows' own step still runs on every row.
        if (thenRow && fDestination != nullptr)
            BandedRows(GetHost(), fDestination->Height(), 0, thenRow);
        return false;
    }
    return fTwoDConvolution->ConvolveImageToChannelMaps(*fSource, thenRow);
}

// False without a convolution or a source, since RenderEdgeLines then cannot vouch for the maps.
bool FindEdges::WritesEveryEdgeLineValue() const {
    return fTwoDConvolution != nullptr && fSource != nullptr &&
           fTwoDConvolution->WritesEveryChannelMapValue(*fSource);
}

// False also comes back when there is no convolution or no source map, so it does not prove that
// anything was written.
bool FindEdges::RenderProcessMap(ProcessMap* source, bool quarterInput) {
    return fTwoDConvolution != nullptr && source != nullptr &&
           fTwoDConvolution->ConvolveProcessMap(*source, quarterInput);
}

ZKT_END_NAMESPACE
