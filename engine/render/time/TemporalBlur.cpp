/*
 * Gathers weighted frames into per-pixel sums and divides them out into one blended image. A
 * constructor fixes the integer kernel and the frame each entry stands for; AllocateSums clears
 * the sums, AddFrame adds one frame under its entry's weight, and Finish resolves the sums into
 * the destination. The bias flag selects between two kinds of sums and steers allocation, adding
 * and resolving alike, so it must not change between those calls. Rows are worked in parallel
 * bands, so the bias table and the running weight total are settled before the bands of a frame
 * start.
 */
#include "TemporalBlur.h"

#include "foundation/LException.h"
#include "jobs/BandedRows.h"
#include "platform/Handles.h"
#include "render/filters/PixMapApply.h"
#include "render/resampling/ResizePixMap.h"
#include "zktport/VirtualMemory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

#if ZKT_IS_16BIT
constexpr int kFractionBits = 10;
constexpr UInt64 kFullSum = 1024; // a channel on the sum scale
constexpr UInt32 kFullChannel = 0x8000;
// Dropping five bits puts full scale 0x8000 at 1024, so a colour times an alpha times a weight of
// 100 still fits in 32 bits. Values above 0x8000 give up to 2047.
inline UInt32 SumValue(UInt32 c) {
    return c >> 5;
}
#else
constexpr int kFractionBits = 8;
constexpr UInt64 kFullSum = 255;
constexpr UInt32 kFullChannel = 255;
inline UInt32 SumValue(UInt32 c) {
    return c;
}
#endif

// The most one weight step adds to a plain sum: a colour at the top of its
// storage under such an alpha (weights are at most 100).
#if ZKT_IS_16BIT
constexpr UInt64 kMostPerWeight = 4093; // (2047 * 2047) >> 10, rounded up
#else
constexpr UInt64 kMostPerWeight = 255;
#endif
// The largest total of weights the 32-bit sums can take; at 8 bits this is 4294967295 / 255 =
// 16843009.
constexpr SInt64 kMostWeightAdded = SInt64(0xFFFFFFFFu / kMostPerWeight);
static_assert(SInt64(ConvolutionKernel::kMaxTaps) * 100 <= kMostWeightAdded,
              "a whole kernel fits the 32-bit sums");

// The one-sided weight list of the stepped window.
constexpr SInt32 kListLength = 2000;

SInt32 Truncate(float v) {
    return pixdetail::TruncToInt32(v);
}

SInt32 ClampFrame(SInt64 f) {
    return SInt32(std::clamp<SInt64>(f, std::numeric_limits<SInt32>::min(),
                                     std::numeric_limits<SInt32>::max()));
}

// values[|position|], linearly toward the next entry and truncated; the
// position is kept within the list.
SInt32 InterpolateArrayValue(const SInt32* values, float position, SInt32 count) {
    float p = std::fabs(position);
    // Written as a negated comparison so that a NaN position also lands on the last entry. The
    // list must hold at least one entry, since values[0] is read even for a count of 0.
    if (!(p <= float(count - 1)))
        p = float(std::max(count - 1, 0));
    const SInt32 k = SInt32(p);
    if (float(k) == p || k + 1 >= count)
        return values[k];
    // Between entries 80 and 60, position k + 0.25 gives 80 + Truncate(-5.0) = 75.
    return values[k] + Truncate(float(values[k + 1] - values[k]) * (p - float(k)));
}

// The three factors add up to 256, so a grey pixel keeps its exact level after the shift.
UInt32 Luma(const EnginePixel& p) {
    const UInt32 luma = (77u * p.red + 150u * p.green + 29u * p.blue) >> 8;
#if ZKT_IS_16BIT
    return luma & 0xFFFF;
#else
    return luma;
#endif
}

EngineChannel Channel(UInt64 v) {
    return EngineChannel(std::min<UInt64>(v, kFullChannel));
}

} // namespace

TemporalBlur::TemporalBlur(Host* host, float minimumSigma, float centerTime, float speedPercent)
    : HostDependent(host) {
    // A time no frame number can hold is taken as frame 0.
    fCenterTime = std::isfinite(centerTime) ? std::clamp(centerTime, -1.0e9f, 1.0e9f) : 0.0f;
    // A NaN sigma fails the comparison and becomes 0.05 too. With a sigma of 0.5, a speed of -300
    // gives 0.5 * 300 / 100 = 1.5: the direction of play does not matter.
    const float m = minimumSigma >= 0.05f ? minimumSigma : 0.05f;
    const float s = std::fabs(speedPercent);
    fSigma = s >= 100.0f ? m * s / 100.0f : m;
    BuildKernel();
}

// Runs from the constructor, so it sees the default falloff of 20 and a reach of 1.4 sigma.
// Changing the falloff through Settings() afterwards does not rebuild the kernel.
void TemporalBlur::BuildKernel() {
    fKernel.sum = 0;
    const float reach = fSettings.falloff / 50.0f + 1.0f;
    // The window's half-width that keeps it within the kernel's room.
    const float widest = float(kMaxFrames - 1) / 2.0f - 1.0f;
    do {
        // Rounding both ends outward can add almost two frames to the window, plus one for
        // counting both ends, which is why the widest half-width leaves that room. An infinite
        // sigma is capped here as well.
        if (reach > 0.0f && !(fSigma * reach <= widest))
            fSigma = widest / reach;
        const float half = reach * fSigma;
        const SInt32 last = SInt32(std::ceil(fCenterTime + half));
        const SInt32 first = SInt32(std::floor(fCenterTime - half));
        SInt32 n = std::clamp(last - first + 1, 1, SInt32(kMaxFrames));
        fFirstFrame = first;
        std::vector<float> g(static_cast<size_t>(n));
        float gmax = 0.0f;
        for (SInt32 i = 0; i < n; ++i) {
            const float x = float(first + i) - fCenterTime;
            g[size_t(i)] = std::exp(-x * x / (2.0f * fSigma * fSigma));
            gmax = std::max(gmax, g[size_t(i)]);
        }
        // Scaling by the largest sample, not by the Gaussian's ideal peak, gives the nearest frame
        // the full weight even when the centre lies between frames. With a centre of 0.5 and a
        // sigma of 0.05, frames 0 and 1 both get 100 although each raw sample is tiny.
        for (SInt32 i = 0; i < n; ++i)
            fKernel.elements[i] = gmax > 0.0f ? Truncate(fPeakWeight * g[size_t(i)] / gmax) : 0;
        while (n > 1 && fKernel.elements[n - 1] == 0)
            --n;
        SInt32 lead = 0;
        while (lead < n && fKernel.elements[lead] == 0)
            ++lead;
        // With no weight left at all, one entry is kept so that the length never becomes 0.
        if (lead == n)
            lead = n - 1;
        // Leading zeros are cut and the first frame moves by the same count, so entry k still
        // belongs to the frame its weight was computed for.
        std::copy(fKernel.elements + lead, fKernel.elements + n, fKernel.elements);
        n -= lead;
        fFirstFrame += lead;
        fKernel.length = n;
        fFrameCount = n;
        fKernel.ComputeDerivedValues();
        fSigma *= 1.1f;
    } while (fKernel.sum == 0 && std::isfinite(fSigma));
    PrepareNormalisation();
}

TemporalBlur::TemporalBlur(Host* host, const TemporalBlurSettings& settings, SInt32 currentFrame,
                           SInt32 totalFrames, bool doubleRate)
    : HostDependent(host), fCenteredWindow(false), fSettings(settings), fCurrentFrame(currentFrame),
      fTotalFrames(totalFrames) {
    fReach = fSettings.amount >= 0.0f ? fSettings.amount : 0.0f;
    // Reads the bias type, so the settings must already be in place.
    SetBiasOn(fSettings.biasType != 0);
    // Reach and separation double together, so the number of steps stays the same while the
    // gathered frames lie twice as far apart.
    if (doubleRate) {
        fSettings.separation *= 2;
        fSettings.offset *= 2;
        fReach *= 2.0f;
    }
    // From here on the reach counts separation steps, not frames: an amount of 5 with a separation
    // of 2 is 2.5 steps, which the lock then truncates to 2.
    if (fSettings.separation <= 0)
        fSettings.separation = 1;
    else
        fReach /= float(fSettings.separation);
    if (fSettings.lockToWholeFrames)
        fReach = std::trunc(fReach);
    // The one-sided list holds kListLength weights: the reach stays within it.
    const float reach = fSettings.falloff / 50.0f + 1.0f;
    if (reach > 0.0f && !(fReach * reach <= float(kListLength - 1)))
        fReach = float(kListLength - 1) / reach;
    // Leaves before any weight is computed, so the frame count stays 0 and callers must ask
    // IsActive first.
    if (fReach == 0.0f && fSettings.offset == 0) {
        fActive = false;
        return;
    }
    const SInt64 centre = SInt64(currentFrame) + fSettings.offset;
    fBaseFrame = ClampFrame(centre);
    // Whole steps available on each side inside the layer. With 100 frames, a centre of 10 and a
    // separation of 3, there are 3 earlier steps (frames 7, 4, 1) and 89 / 3 = 29 later ones. A
    // centre outside the layer can make a count negative, which ComputeWeights relies on to drop
    // the centre entry.
    SInt64 earlier = centre / fSettings.separation;
    SInt64 later = (SInt64(totalFrames) - centre - 1) / fSettings.separation;
    if (fSettings.direction == 1)
        earlier = 0;
    else if (fSettings.direction == 2)
        later = 0;
    fEarlierFrames = ClampFrame(earlier);
    fLaterFrames = ClampFrame(later);
    ComputeWeights();
    // A window of the centre frame alone, or one without any weight (no
    // reach beside an offset, a centre far outside the layer), blends
    // nothing: the caller shows the source.
    if ((fEarlierFrames == 0 && fLaterFrames == 0) || fKernel.sum <= 0 || fFrameCount <= 0)
        fActive = false;
}

void TemporalBlur::ComputeWeights() {
    const float a = fReach;
    std::vector<SInt32> w(kListLength, 0);
    SInt32 count = kListLength;
    const float t = (fSettings.falloff / 50.0f + 1.0f) * a;
    const SInt32 n = t > 0.0f ? SInt32(std::ceil(t)) : 0;
    if (a <= 0.0f) {
        count = 0;
    } else if (fSettings.shape == 0) {
        const float d = 2.0f * a * a;
        for (SInt32 i = 0; i < kListLength; ++i) {
            w[size_t(i)] = Truncate(fPeakWeight * std::exp(-float(i) * float(i) / d));
            if (float(w[size_t(i)]) < 1.0f) {
                count = i;
                break;
            }
        }
        const float spreadFraction = fSettings.spread / 100.0f;
        if (spreadFraction != 0.0f && count > 0) {
            // The copy is needed because entries are read from positions that the loop has already
            // overwritten. With 7 entries and a spread of 50, entry i reads position |i - 3|,
            // which moves the peak to the third step.
            const std::vector<SInt32> b(w.begin(), w.begin() + count);
            for (SInt32 i = 0; i < count; ++i)
                w[size_t(i)] = InterpolateArrayValue(
                    b.data(), float(i) - float(count - 1) * spreadFraction, count);
        }
        count = std::min(count, n + 1);
    } else {
        // Full weight up to the reach, then a straight ramp down to 0 at t. With a = 2 and t = 6
        // the weights are 100, 100, 100, 75, 50, 25. The division cannot meet t == a, because then
        // no whole i below n reaches a.
        for (SInt32 i = 0; i < n; ++i)
            w[size_t(i)] = float(i) < a ? Truncate(fPeakWeight)
                                        : Truncate((t - float(i)) * fPeakWeight / (t - a));
        count = n == 0 ? 0 : w[size_t(n - 1)] > 0 ? n : n - 1;
    }
    if (t < float(n) && n >= 2 && count > 0)
        w[size_t(count - 1)] = Truncate(float(w[size_t(count - 1)]) * std::fmod(t, 1.0f));
    while (count > 0 && w[size_t(count - 1)] == 0)
        --count;

    // Symmetric layout around the centre, then moved so that entry 0 is the
    // earliest frame used.
    SInt32* value = fKernel.elements;
    std::fill(value, value + kMaxFrames, 0);
    const SInt32 length = std::max(0, 2 * count - 1);
    const SInt32 c = count - 1;
    for (SInt32 i = 0; i < count; ++i) {
        // For i = 0 both lines write the centre entry, so the later side's limit decides its
        // weight.
        value[c - i] = i <= fEarlierFrames ? w[size_t(i)] : 0;
        value[c + i] = i <= fLaterFrames ? w[size_t(i)] : 0;
    }
    fEarlierFrames = std::min(fEarlierFrames, count - 1);
    fLaterFrames = std::min(fLaterFrames, count - 1);
    // A negative earlier count makes the shift pass the centre. With a centre of -6 and a
    // separation of 3 the count is -2, so entry 0 becomes the entry two steps after the centre,
    // and FrameForIndex(0) gives 2 * 3 - 6 = 0.
    const SInt64 s = SInt64(c) - fEarlierFrames;
    if (s > 0) {
        for (SInt64 j = 0; j < length - s; ++j)
            value[j] = value[j + s];
        for (SInt64 j = std::max<SInt64>(length - s, 0); j < length; ++j)
            value[j] = 0;
    }
    const SInt64 frames = SInt64(fEarlierFrames) + fLaterFrames + 1;
    fKernel.length = SInt32(std::clamp<SInt64>(frames, 0, kMaxFrames));
    fKernel.ComputeDerivedValues();
    fFrameCount = fKernel.length;
    if (fKernel.sum > 0)
        PrepareNormalisation();
}

// Works from the sum of the whole kernel, not from the weights added so far, so it must run after
// the kernel is final.
void TemporalBlur::PrepareNormalisation() {
    fWide = 1;
    fDivisor = UInt32(std::max<SInt32>(fKernel.sum, 1));
    ComputeInsideFactor(fKernel.sum, kFractionBits);
}

// Looks at the bias type at the time of the call; a type set later through Settings() has no
// effect until this is called again. Call it before AllocateSums, which creates just the one kind
// of sums the flag asks for.
void TemporalBlur::SetBiasOn(bool on) {
    fBiasOn = on && (fSettings.biasType == 1 || fSettings.biasType == 2);
}

// Changes the numbering of frames alone; weights and frame count stay as built. With base 20, 2
// earlier frames and a separation of 3, entries 0, 1 and 2 become frames 14, 17 and 20.
void TemporalBlur::SetSteppedWindow(SInt32 baseFrame, SInt32 earlierFrames, SInt32 separation) {
    fCenteredWindow = false;
    fBaseFrame = baseFrame;
    fEarlierFrames = earlierFrames;
    fSettings.separation = separation;
}

TemporalBlur::~TemporalBlur() = default;

SInt32 TemporalBlur::FrameForIndex(SInt32 k) const {
    if (fCenteredWindow)
        return ClampFrame(SInt64(fFirstFrame) + k);
    return ClampFrame(SInt64(k - SInt64(fEarlierFrames)) * fSettings.separation + fBaseFrame);
}

SInt32 TemporalBlur::Weight(SInt32 k) const {
    return k >= 0 && k < fKernel.length ? fKernel.elements[k] : 0;
}

std::vector<SInt32> TemporalBlur::Weights() const {
    return std::vector<SInt32>(fKernel.elements, fKernel.elements + fKernel.UsedLength());
}

void TemporalBlur::PagesFree::operator()(void* sums) const {
    // MEM_RELEASE requires a size of 0 and the base address of the allocation, which is what the
    // owning pointer holds.
    VirtualFree(sums, 0, MEM_RELEASE);
}

void TemporalBlur::AllocateSums(ShortRect bounds) {
    fBounds = bounds;
    fWidth = std::max<SInt32>(bounds.Width(), 0);
    fHeight = std::max<SInt32>(bounds.Height(), 0);
    const size_t count = size_t(fWidth) * size_t(fHeight);
    // Old sums are released first, so two frame-sized blocks are never held at once, and the
    // running weight total restarts with the new sums.
    fPlainSums.reset();
    fBiasSums.reset();
    fWeightAdded = 0;
    // Left uninitialised here, the sums are cleared row by row in bands.
    const size_t bytes = count * (fBiasOn ? sizeof(BiasSum) : sizeof(WideSum));
    void* block = bytes ? zkt_virtual_alloc_to_overwrite(bytes) : nullptr;
    if (bytes && !block)
        throw std::bad_alloc();
    if (fBiasOn)
        fBiasSums.reset(static_cast<BiasSum*>(block));
    else
        fPlainSums.reset(static_cast<WideSum*>(block));
    const size_t rowBytes = size_t(fWidth) * (fBiasOn ? sizeof(BiasSum) : sizeof(WideSum));
    char* sums = fBiasOn ? reinterpret_cast<char*>(fBiasSums.get())
                         : reinterpret_cast<char*>(fPlainSums.get());
    BandedRows(GetHost(), fHeight, 0,
               [&](SInt32 y) { std::memset(sums + size_t(y) * rowBytes, 0, rowBytes); });
}

// Fills the weight a pixel gets by its key level. At 8 bits with weight 100, type 1 and an amount
// of 50, level 255 gives (12750 + 12800) / 255 = 100 and level 0 gives 12800 / 255 = 50; the flat
// share keeps dark levels in the blend.
void TemporalBlur::BuildBiasTable(SInt32 weight) {
    const UInt64 N = UInt64(std::max<SInt32>(weight, 0));
    const float amt = std::fabs(fSettings.biasAmount) / 100.0f;
    const double flat = (1.0 - double(amt)) * double(N * 256);
    const bool negative = !(fSettings.biasAmount >= 0.0f);
    constexpr UInt64 top = kBiasEntries - 1; // 1024, or 255
#if ZKT_IS_16BIT
    constexpr UInt64 mid = 512;
#else
    constexpr UInt64 mid = 127;
#endif
    for (UInt64 i = 0; i <= top; ++i) {
        UInt64 s = 0;
        if (fSettings.biasType == 1) {
            const UInt64 v = negative ? top - i : i;
#if ZKT_IS_16BIT
            s = (v * v * N) >> 10;
#else
            s = (v * v * N) / 255;
#endif
        } else if (fSettings.biasType == 2) {
            // Distance from the middle level, doubled to span about the full range: at 8 bits
            // level 127 gives 0 and level 255 gives 256 * N. A negative amount turns this round,
            // with the peak in the middle and 0 at both ends.
            if (!negative)
                s = (i > mid ? i - mid : mid - i) * 2 * N;
            else
                s = (i <= mid ? i : top - i) * 2 * N;
        }
        const double entry = (double(float(s) * amt) + flat) / double(top);
        // The cap keeps the conversion to 32 bits defined. The floor of 1 also catches negative
        // entries, from amounts beyond 100, and NaN, since std::max returns its first argument
        // when the comparison fails.
        fBiasTable[i] = UInt32(std::max(1.0, std::trunc(std::min(entry, 4.0e9))));
    }
}

bool TemporalBlur::AddFrame(const PixWorld& frame, SInt32 k) {
    const SInt32 w = Weight(k);
    const PixWorld* image = &frame;
    std::unique_ptr<PixWorld> resized;
    if (!(frame.Box() == fBounds)) {
        resized = std::make_unique<PixWorld>(fBounds);
        if (!resized->Valid()) {
            const SInt32 code = MemError();
            throw LException(code != 0 ? code : -108);
        }
        ResizePixMap(GetHost(), frame, *resized, false, true);
        image = resized.get();
    }
    // The table depends on this frame's weight, so it is rebuilt for each frame, before the bands
    // read it.
    if (fBiasOn)
        BuildBiasTable(w);
    const SInt32 width = std::min<SInt32>(fWidth, image->Width());
    const SInt32 height = std::min<SInt32>(fHeight, image->Height());
    if (w != 0 && image->Valid() && !fBiasOn) {
        // An entry added twice or more must not wrap the sums.
        if (fWeightAdded + w > kMostWeightAdded)
            throw LException(-50);
        fWeightAdded += w;
    }
    if (w != 0 && image->Valid()) {
        // Rows add into their own sums: bands of rows run side by side.
        HostBands bands(GetHost(), 0, height, LineGroup::kMaxSequences);
        bands.CallerRunsBands();
        // The last row of a band is inclusive. Nothing polls for a cancel in here, so a frame is
        // added as a whole before the user's answer is asked for below.
        bands.Run(kNoAbortPolling, [&](SInt32, SInt32 first, SInt32 last) {
            for (SInt32 y = first; y <= last; ++y) {
                const EnginePixel* p = image->LineStart(y);
                if (!fBiasOn) {
                    WideSum* sum = fPlainSums.get() + size_t(y) * size_t(fWidth);
                    // In 32 bits throughout: a weight is at most 100, so a
                    // colour times its alpha's weight fits. The rows vectorise.
                    const UInt32 wt = UInt32(w);
                    for (SInt32 x = 0; x < width; ++x) {
                        const EnginePixel& q = p[x];
                        const UInt32 aw = SumValue(q.alpha) * wt;
                        sum[x].alpha += aw;
#if ZKT_IS_16BIT
                        // Full alpha is 1024 on the sum scale: the same as
                        // the colour times the weight.
                        sum[x].red += (SumValue(q.red) * aw) >> 10;
                        sum[x].green += (SumValue(q.green) * aw) >> 10;
                        sum[x].blue += (SumValue(q.blue) * aw) >> 10;
#else
                        // Multiplying by 257 and shifting by 16 stands in for a division by 255,
                        // but 255 * 257 is 65535, one short of 65536. An opaque red of 200 at
                        // weight 1 would come out as 199, so full alpha takes the exact product.
                        const bool full = q.alpha == kFullChannel;
                        sum[x].red += full ? q.red * wt : (q.red * aw * 257) >> 16;
                        sum[x].green += full ? q.green * wt : (q.green * aw * 257) >> 16;
                        sum[x].blue += full ? q.blue * wt : (q.blue * aw * 257) >> 16;
#endif
                    }
                    continue;
                }
                BiasSum* sum = fBiasSums.get() + size_t(y) * size_t(fWidth);
                for (SInt32 x = 0; x < width; ++x, ++p, ++sum) {
                    UInt32 key = 0;
                    switch (fSettings.biasChannel) {
                    case 0:
                        key = Luma(*p);
                        break;
                    case 1:
                        key = p->alpha;
                        break;
                    case 2:
                        key = p->red;
                        break;
                    case 3:
                        key = p->green;
                        break;
                    case 4:
                        key = p->blue;
                        break;
                    default:
                        // An unknown channel adds nothing, not even to the weight total, so
                        // ResolveBias writes such pixels as transparent.
                        continue;
                    }
                    // Levels beyond full scale take the table's last entry.
                    const UInt32 index = std::min<UInt32>(SumValue(key), kBiasEntries - 1);
                    // The weight varies with each pixel's own level, so no kernel-wide divisor
                    // fits and the pixel has to keep its own weight total.
                    const UInt64 wp = fBiasTable[index];
                    const UInt64 t = UInt64(SumValue(p->alpha)) * wp;
                    sum->alpha += t;
                    sum->coverage += t;
                    if (t != 0) {
                        sum->red += UInt64(SumValue(p->red)) * t;
                        sum->green += UInt64(SumValue(p->green)) * t;
                        sum->blue += UInt64(SumValue(p->blue)) * t;
                    }
                    // Counted for transparent pixels too, so they lower the resulting alpha
                    // without touching the colour.
                    sum->weightTotal += wp * kFullSum;
                }
            }
        });
    }
    Host* host = GetHost();
    // Reached for zero weights as well, so a cancel is noticed even on frames that add nothing.
    // Without a host the answer is false.
    return host && host->ProgressReport(0, 0);
}

// Colour is divided by the pixel's own alpha sum, alpha by the kernel's. At 8 bits, an opaque red
// of 200 at weight 100 beside a transparent frame at weight 60 gives 20000 * 255 / 25500 = 200 for
// red, and an alpha of about 25500 / 160 = 159.
void TemporalBlur::ResolvePixel(const WideSum& sum, EnginePixel& out) const {
    const UInt64 a = sum.alpha, red = sum.red, green = sum.green, blue = sum.blue;
    if (a == 0) {
        out.alpha = out.red = out.green = out.blue = 0;
        return;
    }
    const UInt64 alpha = (a * fFactor + UInt64(std::max(fRounding, 0))) >> fShift;
#if ZKT_IS_16BIT
    out.alpha = Channel(alpha << 5);
    out.red = Channel(((red << 10) / a) << 5);
    out.green = Channel(((green << 10) / a) << 5);
    out.blue = Channel(((blue << 10) / a) << 5);
#else
    out.alpha = Channel(alpha);
    out.red = Channel(red * 255 / a);
    out.green = Channel(green * 255 / a);
    out.blue = Channel(blue * 255 / a);
#endif
}

// Colour sums carry the alpha-weighted factor that coverage adds up, so their quotient is the mean
// colour. An opaque and a transparent frame of equal table weight give an 8-bit alpha of 255 / 2,
// truncated to 127.
void TemporalBlur::ResolveBias(const BiasSum& sum, EnginePixel& out) {
    if (sum.coverage == 0 || sum.weightTotal == 0) {
        out.alpha = out.red = out.green = out.blue = 0;
        return;
    }
#if ZKT_IS_16BIT
    out.red = Channel((sum.red / sum.coverage) << 5);
    out.green = Channel((sum.green / sum.coverage) << 5);
    out.blue = Channel((sum.blue / sum.coverage) << 5);
    out.alpha = Channel(((sum.alpha << 10) / sum.weightTotal) << 5);
#else
    out.red = Channel(sum.red / sum.coverage);
    out.green = Channel(sum.green / sum.coverage);
    out.blue = Channel(sum.blue / sum.coverage);
    out.alpha = Channel(sum.alpha * 255 / sum.weightTotal);
#endif
}

bool TemporalBlur::Finish(const PixWorld& reference, PixWorld& dest) {
    Host* host = GetHost();
    const SInt32 height = dest.Height();
    // Limited to the area the sums and the destination share; destination pixels outside it are
    // left as they were.
    const SInt32 rows = std::min(height, fHeight);
    const SInt32 width = std::min<SInt32>(dest.Width(), fWidth);
    const bool stopped = StoppableBands(
        host, rows,
        [&](SInt32 y) { return y % 64 == 0 && host && host->ProgressReport(y, height); },
        [&](SInt32 first, SInt32 last) {
            for (SInt32 y = first; y <= last; ++y) {
                EnginePixel* out = dest.LineStart(y);
                if (fBiasOn) {
                    const BiasSum* sum = fBiasSums.get() + size_t(y) * size_t(fWidth);
                    for (SInt32 x = 0; x < width; ++x)
                        ResolveBias(sum[x], out[x]);
                } else {
                    const WideSum* sum = fPlainSums.get() + size_t(y) * size_t(fWidth);
                    for (SInt32 x = 0; x < width; ++x)
                        ResolvePixel(sum[x], out[x]);
                }
            }
        });
    if (stopped)
        return true;
    // Runs on the completely resolved blend, and not after a cancel, when some rows may still hold
    // old pixels.
    if (fSettings.threshold != 0.0f)
        MixPixMapsThreshold(reference, dest, fSettings.threshold, 255.0f, host);
    return false;
}

ZKT_END_NAMESPACE
