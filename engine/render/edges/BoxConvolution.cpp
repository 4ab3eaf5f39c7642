/*
 * Convolves one process map into another with a fixed 3 x 3 integer kernel. Convolve checks the
 * maps, stores them with the clip settings in the object, and has ConvolveRow called for the rows,
 * either in bands through ArrayConvolutionProcess or in a plain loop, as a test switch decides.
 * The rows read that shared state, so one object can run only one Convolve at a time. Aborts are
 * asked for along the way and once more at the end.
 */
#include "BoxConvolution.h"

#include "image/ProcessMap.h"
#include "jobs/Host.h"
#include "jobs/LensFlareTestParms.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

namespace {

// The Laplacians and gradients sum to 0, so a flat area gives 0; the smoothing kernels multiply a
// flat area by their sum, which the caller has to shift out.
constexpr SInt32 kKernels[BoxConvolution::kKernelTypes][9] = {
    {-1, -1, -1, -1, 8, -1, -1, -1, -1}, // 0 Laplacian, 8 neighbours
    {0, -1, 0, -1, 4, -1, 0, -1, 0},     // 1 Laplacian, 4 neighbours
    {-1, 0, -1, 0, 4, 0, -1, 0, -1},     // 2 Laplacian, diagonals
    {1, 1, 1, 1, 8, 1, 1, 1, 1},         // 3 smoothing, sum 16
    {1, 2, 1, 2, 4, 2, 1, 2, 1},         // 4 binomial, sum 16
    {1, 1, 1, 1, 4, 1, 1, 1, 1},         // 5 smoothing, sum 12
    {0, 2, 0, 2, 8, 2, 0, 2, 0},         // 6 cross, sum 16
    {-1, -2, -1, 0, 0, 0, 1, 2, 1},      // 7 vertical gradient
    {-1, 0, 1, -2, 0, 2, -1, 0, 1}};     // 8 horizontal gradient

// Rows polled for an abort by a band on the calling thread, and by the
// serial path.
constexpr SInt32 kBandPollRows = 32;
constexpr SInt32 kSerialPollRows = 64;

// Sums wrap like the map arithmetic (unsigned, then back to signed).
inline UInt32 Tap(SInt32 weight, SInt32 value) {
    // Signed overflow would be undefined, unsigned wraps: -1 times 5 becomes 2^32 - 5, which reads
    // as -5 once the sum is converted back.
    return UInt32(weight) * UInt32(value);
}

} // namespace

const SInt32* BoxConvolution::KernelOfType(SInt32 kernelType) {
    if (kernelType < 0 || kernelType >= kKernelTypes)
        return nullptr;
    return kKernels[kernelType];
}

BoxConvolution::BoxConvolution(Host* host, SInt32 kernelType, ShortRect rows)
    : HostDependent(host), fRows(rows) {
    // An unknown type leaves the weights at zero and fValid false, which Convolve tests.
    if (const SInt32* k = KernelOfType(kernelType)) {
        std::copy(k, k + 9, fKernel);
        fValid = true;
    }
}

// Writes row y alone and only reads the source, so bands can run it side by side. It needs the
// maps that Convolve has stored, and y must be a row of the destination.
void BoxConvolution::ConvolveRow(SInt32 y) const {
    const SInt32 rows = fSource->Height();
    const SInt32 width = fSource->Width();
    if (width <= 0)
        return;
    const SInt32* s[3];
    // Rows beyond the map repeat the nearest one: row 0 reads rows 0, 0 and 1.
    for (SInt32 k = 0; k < 3; ++k)
        s[k] = fSource->MapLineStart(std::clamp(y + k - 1, SInt32(0), rows - 1));
    const SInt32* w = fKernel;
    SInt32* d = fDestination->MapLineStart(y);
    auto at = [&](SInt32 x, SInt32 left, SInt32 right) {
        UInt32 sum = 0;
        for (SInt32 k = 0; k < 3; ++k)
            sum += Tap(w[3 * k], s[k][left]) + Tap(w[3 * k + 1], s[k][x]) +
                   Tap(w[3 * k + 2], s[k][right]);
        return SInt32(sum);
    };
    // The edge columns repeat; the columns between read their neighbours.
    d[0] = at(0, 0, std::min<SInt32>(1, width - 1));
    if (width > 1) {
        const SInt32* a = s[0];
        const SInt32* b = s[1];
        const SInt32* c = s[2];
        for (SInt32 x = 1; x < width - 1; ++x)
            d[x] = SInt32(Tap(w[0], a[x - 1]) + Tap(w[1], a[x]) + Tap(w[2], a[x + 1]) +
                          Tap(w[3], b[x - 1]) + Tap(w[4], b[x]) + Tap(w[5], b[x + 1]) +
                          Tap(w[6], c[x - 1]) + Tap(w[7], c[x]) + Tap(w[8], c[x + 1]));
        d[width - 1] = at(width - 1, width - 2, width - 1);
    }
    // Only the upper side is limited; negative sums stay as they are.
    if (fClip) {
        const SInt32 ceiling = fCeiling;
        for (SInt32 x = 0; x < width; ++x)
            d[x] = std::min(d[x], ceiling);
    }
}

bool BoxConvolution::Convolve(ProcessMap* source, ProcessMap* destination, bool clip,
                              SInt32 ceiling) {
    // A map cannot be its own destination, since rows already written would be read as neighbours.
    // A refusal returns false just as a finished run does, so callers check the kernel type
    // beforehand.
    if (!fValid || source == nullptr || destination == nullptr || source == destination ||
        source->Height() != destination->Height() || source->Width() != destination->Width() ||
        source->MapLineStart(0) == nullptr)
        return false;
    fSource = source;
    fDestination = destination;
    fClip = clip;
    fCeiling = ceiling;
    if (gLensFlareTestParms[0] == 0) {
        ArrayConvolutionProcess bands(GetHost(), *this, destination->Height());
        if (bands.Process())
            return true;
    } else {
        // Only this path heeds fRows, whose bottom is exclusive; the bands cover the full height.
        const SInt32 top = std::max<SInt32>(fRows.top, 0);
        const SInt32 bottom = std::min<SInt32>(fRows.bottom, destination->Height());
        for (SInt32 y = top; y < bottom; ++y) {
            if ((y - top) % kSerialPollRows == 0 && GetHost() != nullptr &&
                GetHost()->ProgressReport(0, 0))
                return true;
            ConvolveRow(y);
        }
    }
    // An abort can be reported here although every row has been written.
    return GetHost() != nullptr && GetHost()->ProgressReport(0, 0);
}

ArrayConvolutionProcess::ArrayConvolutionProcess(Host* host, const BoxConvolution& convolution,
                                                 SInt32 rows)
    : LineGroup(host), fConvolution(convolution) {
    // The queue is looked up first because it decides the split: without one, all rows form a
    // single band.
    fQueue = host != nullptr ? host->GetBankQueue() : nullptr;
    LineGroupSetup(rows, fQueue != nullptr ? BandsPerProcessor(2) : 1, 0);
}

bool ArrayConvolutionProcess::Process() {
    const BoxConvolution& convolution = fConvolution;
    // Without a host there is nobody to ask about an abort, so polling is turned off. The last row
    // of a band is inclusive.
    return RunBands(fQueue, GetHost() != nullptr ? kBandPollRows : kNoAbortPolling,
                    [&convolution](SInt32, SInt32 first, SInt32 last) {
                        for (SInt32 y = first; y <= last; ++y)
                            convolution.ConvolveRow(y);
                    })
        .aborted;
}

ZKT_END_NAMESPACE
