/*
 * Turns an image channel, or a caller's map, into a map of stroked outlines. The constructor
 * checks the widths and fixes how many maps are needed; MakeEdgesAndStroke then allocates them and
 * runs the steps in a set order: cut, soften, cut again, find edges, grow them, set the initial
 * stroke, smooth it in passes, mix. Results move on by rotating the pointers cur, out and tmp over
 * a few maps, so the role of a map changes along the way. Fractional widths come from mixing the
 * results of two successive pass counts.
 */
#include "BinaryEdges.h"

#include "BoxConvolution.h"
#include "foundation/FloatToInt.h"
#include "foundation/LRefusal.h"
#include "image/BandedMaps.h"
#include "image/ChannelProcessMap.h"
#include "image/PixWorld.h"
#include "jobs/BandedRows.h"
#include "jobs/LensFlareTestParms.h"
#include "platform/ProcessTimer.h"
#include "render/compositing/AlphaProcess.h"
#include "zktport/Statuses.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

ZKT_BEGIN_NAMESPACE

namespace {

// Values of entry 1 of the test switches that time the steps, and each
// stroke pass.
constexpr SInt32 kTimeSteps = 4;
constexpr SInt32 kTimeStrokePasses = 5;
// Entry 3 clips inside the stroke passes.
constexpr int kStrokeClipParm = 3;
constexpr SInt32 kMixPollRows = 64;
// The stroke kernels gain 16 a pass: the mixes shift it out with the
// weight (8 + 4 bits, or 10 + 4).
constexpr SInt32 kGainShift = 4;

// The returned pointer holds the timer until its scope ends, hence the bare braces around the
// steps below. One switch entry is compared with kind, so a run times either the steps or the
// stroke passes, not both.
std::unique_ptr<ProcessTimer> TimerFor(SInt32 kind, const char* name) {
    if (gLensFlareTestParms[kStepTimingParm] != kind)
        return nullptr;
    return std::make_unique<ProcessTimer>(name);
}

// Widths beyond this many pixels are refused: a pass a pixel of width.
constexpr float kMaxWidth = 4096.0f;

// The limit itself passes, and the sign is ignored because a shadow width may be negative.
bool UsableWidth(float v) {
    return std::isfinite(v) && std::fabs(v) <= kMaxWidth;
}
bool UsableStrokeWidth(float v) {
    return UsableWidth(v) && v >= 0;
}

std::string Pixels(float v) {
    std::ostringstream text;
    text.precision(7);
    text << v;
    return text.str();
}

// Why a stroke's or a shadow's width was refused (a shadow's sign gives
// its direction).
std::string WidthRefusal(bool stroke, float v) {
    const std::string asked = stroke ? "an edge stroke " : "an edge shadow ";
    // NaN goes first because the comparison below is false for it. A stroke of -5000 is then
    // reported as negative, a shadow of -5000 as 5000 pixels wide.
    if (std::isnan(v))
        return asked + "width that is not a number was asked";
    if (stroke && v < 0)
        return asked + Pixels(v) + " pixels wide was asked; a stroke is at least 0 pixels wide";
    return asked + Pixels(std::fabs(v)) +
           " pixels wide was asked; the engine's edges are at most " + Pixels(kMaxWidth) +
           " pixels wide";
}

SInt32 Nearest(float v) {
    return RoundHalfAwayToSInt32(v);
}

// An 8-bit level on the map scale 0..1024.
SInt32 MapLevel(SInt32 level) {
    // The product is taken in 64 bits since a large level times 1024 overflows 32, and the clamp
    // keeps the cast in range. The division truncates: 90 gives 92160 / 255 = 361.
    return SInt32(std::clamp<int64_t>(int64_t(level) * 1024 / 255, INT32_MIN, INT32_MAX));
}

bool HasFraction(float v) {
    return v != std::trunc(v);
}

} // namespace

BinaryEdgesDataBlock CartoonEdgesBlock(float preBlur, ConvolutionChannel channel, float scale,
                                       float thickness, float strokeLevel, float threshold,
                                       float preBlurIterations) {
    BinaryEdgesDataBlock d;
    // The added 0.001 keeps a zero thickness from skipping the stroke: a width of 0.001 still
    // makes one pass in MakeEdgesAndStroke, a width of exactly 0 makes none.
    const float width = scale * thickness * 0.02f + 0.001f;
    d.preBlur = preBlur;
    d.channel = channel;
    d.edgeKernel = 0;
    d.edgeLevel = 90;
    d.shadowWidth = 0;
    // Equal widths select the fixed-width path, even if a width map is given to the constructor.
    d.minWidth = width;
    d.maxWidth = width;
    d.strokeKernel = 4;
    d.reserved2 = 4.0f;
    d.reserved3 = 2.0f;
    // A strokeLevel of 100 starts the stroke at 100 * 4 * 2.56 = 1024 and clips it at 4096, four
    // times as high.
    d.initStrokeLevel = strokeLevel * 4.0f * 2.56f;
    d.strokeClip = TruncToSInt32(strokeLevel * 16.0f * 2.56f);
    d.channelLevel = TruncToSInt32(threshold);
    d.extractChannel = 1;
    d.preBlurQuality = BlurQuality(5);
    d.preBlurIterations = preBlurIterations;
    d.preBlurGamma = 1.0f;
    d.preBlurBlack = 75.0f;
    d.preBlurWhite = 170.0f;
    d.stopAfterPreBlur = 0;
    d.initStrokeFirst = 0;
    d.initStrokeSecond = 3;
    return d;
}

// A bad width is kept as text here and thrown by MakeEdgesAndStroke, so constructing the object
// does not report it. The first refusal found is the one kept.
BinaryEdges::BinaryEdges(Host* host, const BinaryEdgesDataBlock& settings, ProcessMap* widthMap)
    : HostDependent(host), fData(settings), fWidthMap(widthMap) {
    for (float width : {fData.minWidth, fData.maxWidth})
        if (fWidthRefusal.empty() && !UsableStrokeWidth(width))
            fWidthRefusal = WidthRefusal(true, width);
    if (fWidthRefusal.empty() && !UsableWidth(fData.shadowWidth))
        fWidthRefusal = WidthRefusal(false, fData.shadowWidth);
    if (!fWidthRefusal.empty()) {
        // Zeroed so that no NaN or huge value reaches the float to integer conversions, whose
        // result would be undefined. The map count stays at its default of 4.
        fData.minWidth = fData.maxWidth = fData.shadowWidth = 0;
    } else if (widthMap != nullptr && fData.minWidth != fData.maxWidth &&
               fData.channel != kBinaryEdgesMapInput) {
        // The two widths may come in either order. Widths 1.5 and 3.2 give whole bounds 1 and 4,
        // hence 7 maps: four stroke maps for 1 to 4 passes, plus the channel, edge and output
        // maps.
        fVariableWidth = true;
        fSmallest = std::min(fData.minWidth, fData.maxWidth);
        fLargest = std::max(fData.minWidth, fData.maxWidth);
        fMinWhole = SInt32(fSmallest);
        fMaxWhole = SInt32(fLargest) + 1;
        fMapCount = fMaxWhole - fMinWhole + 4;
    } else {
        // Also taken when the map is the input itself, since it then cannot carry widths; maxWidth
        // has no effect here.
        fMinWhole = SInt32(fData.minWidth);
        fMaxWhole = fMinWhole + 1;
        fSmallest = fLargest = fData.minWidth;
    }
    // The trailing parentheses null every slot, so CleanUp can delete the array's entries even if
    // the pipeline never ran or threw midway.
    fMaps = new ChannelProcessMap*[size_t(fMapCount)]();
    // Stroke map 0 is the same map as tmp in MakeEdgesAndStroke; the last slot is left for the
    // output.
    fStrokeMaps = fMaps + 2;
}

BinaryEdges::~BinaryEdges() {
    CleanUp();
}

// Can be called more than once. It also frees the map GetOutput returned, and a later
// MakeEdgesAndStroke returns true at once.
void BinaryEdges::CleanUp() {
    if (fMaps != nullptr)
        for (SInt32 i = 0; i < fMapCount; ++i)
            delete fMaps[i];
    delete[] fMaps;
    fMaps = nullptr;
    fStrokeMaps = nullptr;
    fOutput = nullptr;
}

bool BinaryEdges::MakeEdgesAndStroke(const PixWorld& image) {
    if (fMaps == nullptr)
        return true;
    // The number of smoothing passes: the fixed width rounded up, so 2.25 takes 3 and 0 takes
    // none.
    const SInt32 m =
        fVariableWidth
            ? fMaxWhole
            : SInt32(fData.minWidth) + (fData.minWidth > 0 && HasFraction(fData.minWidth) ? 1 : 0);
    if (!fWidthRefusal.empty())
        throw LRefusal(paramErr, fWidthRefusal);
    // Checked before any map is allocated. With no stroke pass to make, the stroke kernel is not
    // used, so the valid type 0 stands in for it.
    for (SInt32 kernel : {fData.edgeKernel, m > 0 ? fData.strokeKernel : 0})
        if (BoxConvolution::KernelOfType(kernel) == nullptr)
            throw LRefusal(paramErr, "the edges ask for kernel " + std::to_string(kernel) +
                                         "; the engine's kernels are 0 to 8");

    const SInt32 rows = image.Height(), columns = image.Width();
    const ShortRect bounds = image.Box();
    {
        auto t = TimerFor(kTimeSteps, "MakeChannelMap");
        const bool fields = GetFieldRendering();
        // Each slot is overwritten without a delete, which is why the pipeline may run only once
        // per object.
        for (SInt32 i = 0; i < fMapCount; ++i) {
            fMaps[i] = new ChannelProcessMap(rows, columns, fields, true, GetHost());
            // Their value-by-value passes run in bands on the host's workers.
            fMaps[i]->SetContext(GetHost());
        }
    }
    ChannelProcessMap* chan = fMaps[0];
    ChannelProcessMap* edge = fMaps[1];
    ChannelProcessMap* tmp = fMaps[2];
    ChannelProcessMap* out = fMaps[fMapCount - 1];
    // Set before the empty-image return, so that GetOutput gives a map there too; later steps move
    // it as the pointers rotate.
    fOutput = out;
    if (rows <= 0 || columns <= 0)
        return false; // nothing to outline

    {
        auto t = TimerFor(kTimeSteps, "MakeChannelMap");
        if (fData.channel == kBinaryEdgesMapInput) {
            // The caller's map takes the place of chan without a copy, so the steps below work on
            // that map directly.
            chan = dynamic_cast<ChannelProcessMap*>(fWidthMap);
            // The input must be a channel map the passes can run beside.
            if (chan == nullptr || chan->Height() != rows || chan->Width() != columns)
                return true;
        } else {
            MakeChannelMap(*chan, image, ConvertConvolutionChannel(fData.channel), GetHost());
        }
    }
    if (fData.extractChannel != 0) {
        auto t = TimerFor(kTimeSteps, "Extract");
        chan->Extract(MapLevel(fData.channelLevel), 1024);
    }
    {
        auto t = TimerFor(kTimeSteps, "Pre Blur");
        AlphaProcess soften(GetHost(), image, image, fData.preBlur, fData.preBlurQuality,
                            Nearest(fData.preBlurIterations), fData.preBlurBlack,
                            fData.preBlurWhite, fData.preBlurGamma);
        if (soften.RenderProcessMap(chan))
            return true;
    }
    if (fData.stopAfterPreBlur != 0) {
        fOutput = chan;
        return false;
    }
    // The second cut passes 1 where the first passed the full 1024, so the edge kernel starts from
    // small values.
    chan->Extract(MapLevel(fData.edgeLevel), 1);

    BoxConvolution edgeKernel(GetHost(), fData.edgeKernel, bounds);
    {
        auto t = TimerFor(kTimeSteps, "edgeConvolution");
        if (edgeKernel.Convolve(chan, edge, false, BoxConvolution::kNoCeiling))
            return true;
    }

    // Growing the edges outward (positive) or inward (negative).
    const float grow = std::fabs(fData.shadowWidth);
    // The growth rounded up and its shortfall: a shadow width of 2.3 gives k = 3 and frac = 0.7. A
    // whole width gives frac = 0.
    const SInt32 k = SInt32(grow) + (HasFraction(grow) ? 1 : 0);
    const float frac = float(k) - grow;
    ChannelProcessMap* cur = edge;
    if (fData.shadowWidth > 0) {
        // From here chan is free and keeps the next-to-last growth stage, which MakeInitStroke
        // needs when the width has a fraction. With k = 1 that stage is the edge map itself, so it
        // is copied before the split.
        if (k < 2)
            CopyMap(*cur, *chan, GetHost());
        cur->BinaryShadowSplit(out);
        if (k == 2)
            CopyMap(*out, *chan, GetHost());
        // Outward growth takes k - 1 convolutions, since the first split already counts as one
        // stage. The pointers turn so that out is the same map after each round while cur and tmp
        // trade places.
        for (SInt32 i = 1; i <= k - 1; ++i) {
            ChannelProcessMap* src = out;
            out = cur;
            cur = tmp;
            if (edgeKernel.Convolve(src, cur, false, BoxConvolution::kNoCeiling))
                return true;
            tmp = out;
            out = src;
            // The last round uses the plain shadow split, the earlier ones the binary one. Only
            // round k - 2 with a fraction also passes chan: for 2.3 that is round 1 of 2.
            if (i == k - 1)
                cur->SubtractAndShadowSplit(tmp, out);
            else if (i < k - 2 || frac == 0)
                cur->SubtractAndBinaryShadowSplit(tmp, out);
            else
                cur->SubtractAndBinaryShadowSplit(tmp, out, chan);
        }
    } else if (fData.shadowWidth < 0) {
        cur->BinaryShadowSplit(out);
        // Inward growth takes k convolutions, one more than outward. From the second round on, the
        // swap makes the previous round's cur the map that out refers to, freeing it for reuse.
        for (SInt32 i = 0; i <= k - 1; ++i) {
            if (k < 2)
                CopyMap(*cur, *chan, GetHost());
            if (i > 0)
                std::swap(cur, out);
            ChannelProcessMap* src = cur;
            cur = tmp;
            if (edgeKernel.Convolve(src, cur, false, BoxConvolution::kNoCeiling))
                return true;
            tmp = out;
            out = src;
            if (i < k - 1)
                cur->SubtractAndBinaryShadowSplit(tmp, out);
            else
                cur->SubtractAndShadowSplit(tmp, out);
            // The stage before the last round goes to chan: for -1.5, k is 2 and the copy is made
            // in round 0.
            if (i == k - 2)
                CopyMap(*out, *chan, GetHost());
        }
    } else {
        // Without growth the edge map becomes the output and the spare map becomes cur.
        std::swap(cur, out);
    }
    fOutput = out;

    {
        auto t = TimerFor(kTimeSteps, "MakeInitStroke");
        if (frac == 0)
            out->MakeInitStroke(fData.initStrokeFirst, fData.initStrokeSecond,
                                fData.initStrokeLevel);
        else
            out->MakeInitStroke(fData.initStrokeFirst, fData.initStrokeSecond,
                                fData.initStrokeLevel, chan, frac);
    }
    // A zero width ends here, with the initial stroke as the output.
    if (m == 0)
        return false;
    // The shortfall of the width against m passes, in 256ths: 2.25 gives (3 - 2.25) * 256 = 192. A
    // whole width gives 0.
    const SInt32 weight = SInt32((float(m) - fData.minWidth) * 256.0f);

    BoxConvolution strokeKernel(GetHost(), fData.strokeKernel, bounds);
    const SInt32 ceiling = fData.strokeClip;
    auto pass = [&](ChannelProcessMap* from, ChannelProcessMap* to, bool clip) {
        auto t = TimerFor(kTimeStrokePasses, "strokeConvolution.Render");
        return strokeKernel.Convolve(from, to, clip, ceiling);
    };
    auto clipPass = [&](ChannelProcessMap* map) {
        auto t = TimerFor(kTimeStrokePasses, "Clip");
        map->Clip(ceiling);
    };

    if (!fVariableWidth) {
        const bool clipInPass = gLensFlareTestParms[kStrokeClipParm] != 0;
        {
            auto t = TimerFor(kTimeSteps, "Stroke Loop");
            for (SInt32 i = 0; i < m; ++i) {
                // With a single pass the map to mix with is the unsmoothed one, so it is saved
                // before the pass.
                if (m < 2)
                    CopyMap(*out, *tmp, GetHost());
                // Pass m - 2 is left out because its unclipped values are copied to tmp below.
                // With m = 3, pass 0 clips inside, pass 1 is copied and then clipped, and pass 2
                // stays unclipped for the mix.
                const bool clipNow = clipInPass && i < m - 2;
                if (pass(out, cur, clipNow))
                    return true;
                if (i == m - 2)
                    CopyMap(*cur, *tmp, GetHost());
                if (i < m - 1 && !clipNow)
                    clipPass(cur);
                // Swapping before the loop ends leaves the newest result in out, which a change of
                // this order would break for the mix.
                std::swap(out, cur);
            }
        }
        fOutput = out;
        auto t = TimerFor(kTimeSteps, "MixAndShift");
        out->MixAndShift(tmp, weight, kGainShift);
        return false;
    }

    {
        auto t = TimerFor(kTimeSteps, "Stroke Loop");
        if (fMinWhole == 0) {
            CopyMap(*out, *fStrokeMaps[0], GetHost());
        } else {
            for (SInt32 i = 0; i < fMinWhole; ++i) {
                if (pass(out, cur, false))
                    return true;
                // The last of these passes is stored before any clipping, because the mix reads
                // it; the earlier ones are clipped and fed back.
                if (i == fMinWhole - 1) {
                    CopyMap(*cur, *fStrokeMaps[0], GetHost());
                } else {
                    clipPass(cur);
                    std::swap(out, cur);
                }
            }
        }
        // The clipped values go to out as the source of the next pass, apart from the stroke map
        // that the mix reads later.
        fStrokeMaps[0]->Clip(ceiling, out);
        for (SInt32 i = fMinWhole; i < fMaxWhole; ++i) {
            // Stroke map n holds the result of fMinWhole + n passes, the indexing MixStrokeMaps
            // relies on.
            ChannelProcessMap* stroke = fStrokeMaps[i + 1 - fMinWhole];
            if (pass(out, stroke, false))
                return true;
            stroke->Clip(ceiling, out);
        }
    }
    fOutput = out;
    auto t = TimerFor(kTimeSteps, "MixAndShift");
    return MixStrokeMaps(out);
}

bool BinaryEdges::MixStrokeMaps(ChannelProcessMap* out) {
    struct Step {
        SInt32 lo, hi, f;
    };
    Step table[ChannelProcessMap::kMapEntries];
    for (SInt32 v = 0; v < ChannelProcessMap::kMapEntries; ++v) {
        // With widths 1.5 to 3.5, entry 512 gives w = 2.5; less the whole minimum 1 that is stroke
        // map 1 (2 passes), with f = 512 towards map 2 (3 passes).
        const float w = float(v) * (fLargest - fSmallest) / 1024.0f + fSmallest;
        Step& s = table[v];
        s.lo = SInt32(w - float(fMinWhole));
        s.f = Nearest((w - std::trunc(w)) * 1024.0f);
        s.hi = s.f == 0 ? s.lo : s.lo + 1;
        // Rounding at the top of the range stays within the passes made.
        const SInt32 last = fMaxWhole - fMinWhole;
        s.lo = std::clamp<SInt32>(s.lo, 0, last);
        s.hi = std::clamp<SInt32>(s.hi, 0, last);
    }
    const SInt32 rows = out->Height(), columns = out->Width();
    const SInt32 widthRows = fWidthMap->Height(), widthColumns = fWidthMap->Width();
    Host* host = GetHost();
    // Rows are independent: the progress questions in row order on this
    // thread, the rows before a stop in bands.
    auto stop = [&](SInt32 y) {
        return y % kMixPollRows == 0 && host != nullptr && host->ProgressReport(0, 0);
    };
    return StoppableBands(host, rows, stop, [&](SInt32 first, SInt32 last) {
        for (SInt32 y = first; y <= last; ++y) {
            SInt32* o = out->MapLineStart(y);
            for (SInt32 x = 0; x < columns; ++x) {
                // Outside the width map the smallest width applies.
                const SInt32 v = y < widthRows && x < widthColumns
                                     ? std::clamp<SInt32>(fWidthMap->MapValue(y, x), 0,
                                                          ChannelProcessMap::kMapFull)
                                     : 0;
                const Step& s = table[v];
                const UInt32 lo = UInt32(fStrokeMaps[s.lo]->MapValue(y, x));
                const UInt32 hi = UInt32(fStrokeMaps[s.hi]->MapValue(y, x));
                // Unsigned arithmetic lets hi be below lo: the difference wraps and the sum wraps
                // back. With lo 32, hi 16 and f 512 the sum is 32768 - 8192 = 24576, and shifted
                // by 14 it gives 1.
                o[x] = SInt32(((hi - lo) * UInt32(s.f) + lo * 1024u) >> (10 + kGainShift));
            }
        }
    });
}

ZKT_END_NAMESPACE
