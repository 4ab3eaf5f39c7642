/*
 * Blurs images, process maps and alpha maps with two symmetric one-dimensional kernels, rows first
 * and then columns through a work buffer. The constructors turn deviations, step and spread into
 * kernels and pass areas, and most of them also build the stepped passes from those, so every
 * setting must be stored before the kernels and passes are made. A kernel of length 0 means no
 * blur in that direction, and two of them turn a render into a plain copy. Images without stepped
 * passes fall back to the base class's general render, while maps need the passes and report
 * failure without them. Image renders finish with the threshold and the blend onto the
 * destination.
 */
#include "SpreadBlur.h"

#include "OneDConvolution.h"
#include "PixMapApply.h"
#include "foundation/ArrayUtilities.h"
#include "foundation/FloatToInt.h"
#include "image/AlphaMap.h"
#include "image/PixWorld.h"
#include "image/PixWorldBands.h"
#include "image/PixWorldRows.h"
#include "image/ProcessMap.h"
#include "image/WorkImage.h"
#include "render/chooser/PcParms.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

// Indexed by quality: a larger step leaves fewer distinct weights in the kernel, so quality 0 is
// the coarsest and 5 keeps steps of 1.
constexpr SInt32 kStepByQuality[] = {50, 28, 14, 8, 4, 1};
constexpr SInt32 kChosen = 1024;

// Saturates instead of wrapping, so that a rect edge moved out by a kernel length, say to 40000,
// becomes 32767 and not a negative coordinate.
SInt16 Short(SInt32 v) {
    return SInt16(std::clamp<SInt32>(v, -32768, 32767));
}

// With these two options a chooser map is not put in force, so no mix through the map follows the
// blur.
bool ChooserOptionBlurs(BlurPixelChooserOption option) {
    return option == 0 || option == 1;
}

// The chooser map's weight at a place; outside the map the blur is kept.
SInt32 ChosenAt(const ProcessMap& map, SInt32 y, SInt32 x) {
    // The map may be smaller than the image, so places beyond it are answered here before MapValue
    // is asked for them.
    if (y < 0 || x < 0 || y >= map.Height() || x >= map.Width())
        return kChosen;
    // Values beyond the range would carry MixToward past its two ends; 1500 counts as 1024 and -5
    // as 0.
    return std::clamp<SInt32>(map.MapValue(y, x), 0, kChosen);
}

// Gives from at m = 0 and to at m = 1024, and stays between the two otherwise, so the result fits
// the channel it came from. Going from 10 to 5 at m = 512, d is -2560 and the quotient -3, which
// gives 7; going from 5 to 10 the quotient is 2, which gives 7 as well. Plain division would cut
// -2.5 to -2 and make the result depend on the direction.
SInt64 MixToward(SInt64 from, SInt64 to, SInt32 m) {
    // A floor division by 1024, whatever the sign of the difference.
    const SInt64 d = (to - from) * m;
    return from + (d >= 0 ? d / kChosen : -((-d + kChosen - 1) / kChosen));
}

// The destination moved back toward the source where the map does not
// choose the blur, over the area.
void MixImageThroughMap(const PixWorld& source, const PixWorld& destination, const ProcessMap& map,
                        const ShortRect& area) {
    // The area is cut to both images, since the rect may reach outside them; an empty overlap
    // leaves the loops without a turn.
    const SInt32 top = std::max<SInt32>(area.top, 0);
    const SInt32 bottom = std::min({SInt32(area.bottom), source.Height(), destination.Height()});
    const SInt32 left = std::max<SInt32>(area.left, 0);
    const SInt32 right = std::min({SInt32(area.right), source.Width(), destination.Width()});
    for (SInt32 y = top; y < bottom; ++y) {
        const EnginePixel* s = source.LineStart(y);
        EnginePixel* d = destination.LineStart(y);
        for (SInt32 x = left; x < right; ++x) {
            const SInt32 m = ChosenAt(map, y, x);
            // A fully chosen pixel already holds its final value, the blur.
            if (m == kChosen)
                continue;
            d[x].alpha = EngineChannel(MixToward(s[x].alpha, d[x].alpha, m));
            d[x].red = EngineChannel(MixToward(s[x].red, d[x].red, m));
            d[x].green = EngineChannel(MixToward(s[x].green, d[x].green, m));
            d[x].blue = EngineChannel(MixToward(s[x].blue, d[x].blue, m));
        }
    }
}

// Unlike the image form this takes no area: it covers the size common to both maps. The source
// must still hold the values from before the blur.
void MixMapThroughMap(const ProcessMap& source, ProcessMap& destination, const ProcessMap& map) {
    const SInt32 rows = std::min(source.Height(), destination.Height());
    const SInt32 columns = std::min(source.Width(), destination.Width());
    for (SInt32 y = 0; y < rows; ++y)
        for (SInt32 x = 0; x < columns; ++x) {
            const SInt32 m = ChosenAt(map, y, x);
            if (m != kChosen)
                destination.SetMapValue(
                    y, x, SInt32(MixToward(source.MapValue(y, x), destination.MapValue(y, x), m)));
        }
}

// Two images without pixels both have a null base address, which must not count as sharing.
bool SharePixels(const PixWorld& a, const PixWorld& b) {
    return &a == &b || (a.BaseAddress() != nullptr && a.BaseAddress() == b.BaseAddress());
}

// Thresholds and limits are given on the 8-bit channel scale.
float OnChannelScale(float v) {
    return v * float(kEngineChannelMax) / 255.0f;
}

} // namespace

// The clamp also keeps a negative quality from reading before the table; it gives the coarsest
// step, 50.
SInt32 SpreadBlur::QuantisationStep(BlurQuality quality) {
    // The table holds 0..5; the finest step serves 6 too.
    const SInt32 q = std::clamp<SInt32>(SInt32(quality), 0, 5);
    return kStepByQuality[q];
}

long QualityToBlurSteps(long index) {
    // The index is clamped while it is still a long, so an out-of-range value is never cast to the
    // enum.
    return SpreadBlur::QuantisationStep(BlurQuality(std::clamp<long>(index, 0, 5)));
}

// The peak sets the kernel's reach as well as its height, because MakeKernel stops where the
// truncated weight falls below the minimum of 1. With a deviation of 10, a peak of 20 ends after
// 25 weights and a peak of 100 after 31, before any cut to the array or image size.
SInt32 SpreadBlur::PeakWeight(SInt32 step) {
    if (step >= 50)
        return 20;
    if (step >= 20)
        return 30;
    if (step >= 5)
        return 50;
    return 100;
}

// The order matters: the peak weight comes from the step, the kernels need both, and the areas
// need the final kernel lengths. Settings that MakeKernel reads, such as the kernel shape, must be
// in place before the call.
void SpreadBlur::SetUp(float horizontal, float vertical, SInt32 step, bool halveVertical,
                       float spread, ShortRect rect, SInt32 width, SInt32 height) {
    // Every blur runs its kernels as rows then columns; the lab's fallback
    // takes the vertical kernel for the columns.
    fSeparateVertical = 1;
    fSymmetric = 1;
    // A step below 1 is raised to 1, the finest quantisation.
    fQuantisationStep = std::max<SInt32>(step, 1);
    fPeakWeight = float(PeakWeight(fQuantisationStep));
    // A field holds every other row of the frame, so half the deviation in its rows covers the
    // same height.
    if (halveVertical)
        vertical /= 2.0f;
    const bool hasPixels = pixrows::HasEnginePixels(*fSource);
    // A length of -1 tells MakeKernel not to limit the kernel, as there is no image to measure.
    MakeKernel(fHorizontalKernel, horizontal, spread, hasPixels ? fSource->Width() : -1);
    MakeKernel(fVerticalKernel, vertical, spread, hasPixels ? fSource->Height() : -1);
    PassAreas(rect, fHorizontalKernel.length, fVerticalKernel.length, width, height, fRowArea,
              fColumnArea);
}

// The columns' sums read rows above and below the rect, so the row pass has to fill those too. For
// rect rows 10 to 20, a vertical length of 5 and a height of 100, the rows cover 5 to 25 and the
// columns 10 to 20. The column area keeps the rect's left and right as given, without a cut to the
// width.
void SpreadBlur::PassAreas(ShortRect rect, SInt32 hl, SInt32 vl, SInt32 width, SInt32 height,
                           ShortRect& rowArea, ShortRect& columnArea) {
    rowArea = ShortRect(Short(std::max<SInt32>(rect.top - vl, 0)),
                        Short(std::max<SInt32>(rect.left - hl, 0)),
                        Short(std::min<SInt32>(rect.bottom + vl, height)),
                        Short(std::min<SInt32>(rect.right + hl, width)));
    columnArea = ShortRect(Short(std::max<SInt32>(rect.top, 0)), rect.left,
                           Short(std::min<SInt32>(rect.bottom, height)), rect.right);
}

// Builds half the profile from the centre outward, optionally moves its peak out, quantises it,
// trims it and mirrors it into the kernel. For a deviation of 10 and a peak of 20 the weights run
// from 20 at the centre to 1 at distance 24, and distance 25 gives 0.87, which ends the profile.
// That is an extent of 25 and a length of 49 if quantising leaves the last weight above zero and
// the image is large enough.
void SpreadBlur::MakeKernel(ConvolutionKernel& kernel, float deviation, float spread,
                            SInt32 imageLength) {
    kernel.symmetric = 1;
    kernel.sum = 0;
    kernel.extent = ConvolutionKernel::kMaxExtent;
    kernel.offset = 0;
    kernel.length = 0;
    // Written as a negated comparison so that NaN also lands here. The kernel is then empty, which
    // the callers take as no blur in this direction.
    if (!(deviation > 0.0f) || !std::isfinite(deviation) || kernel.elements == nullptr) {
        kernel.extent = 0;
        kernel.ComputeDerivedValues();
        return;
    }
    // The half profile, centre first, with one zero beyond its end.
    std::vector<SInt32> w(size_t(ConvolutionKernel::kMaxExtent) + 1, 0);
    const double peak = fPeakWeight;
    const double sigma = deviation;
    // Shape 0 is the Gaussian exponent 2 and shape 200 gives 4, with a flatter top and steeper
    // sides. At a distance of one deviation the value is about 0.61 of the peak whatever the
    // exponent, so the shape hardly changes the nominal width.
    const double exponent = 2.0 + 0.01 * double(fKernelShape);
    SInt32 extent = 0;
    while (extent < ConvolutionKernel::kMaxExtent) {
        const double i = extent;
        const double value =
            fKernelShape == 0.0f
                ? peak * std::exp(-(i * i) / (2.0 * sigma * sigma))
                : peak * std::exp(-std::pow(i, exponent) / (2.0 * std::pow(sigma, exponent)));
        // Large exponents can overflow both powers and give NaN; it becomes weight 0, which ends
        // the profile instead of reaching the integer conversion.
        const SInt32 weight = std::isfinite(value) ? TruncToInt(value) : 0;
        if (float(weight) < fMinimumWeight)
            break;
        w[size_t(extent++)] = weight;
    }
    spread = std::isfinite(spread) ? std::clamp(spread, 0.0f, 1.0f) : 0.0f;
    if (spread != 0.0f && extent > 0) {
        // The peak moves out to spread x (extent - 1), mirrored about it.
        const std::vector<SInt32> before(w);
        // With five weights, spread 1 puts the ring at 4 and reverses the profile, so the centre
        // gets the lightest weight. Spread 0.5 puts it at 2, and the weights are then read at
        // distances 2, 1, 0, 1, 2. The reads go to the copy because w is overwritten along the
        // way.
        const float ring = spread * float(extent - 1);
        for (SInt32 i = 0; i < extent; ++i) {
            const float x = std::min(std::fabs(float(i) - ring), float(extent - 1));
            w[size_t(i)] = InterpolateArrayValue(before.data(), x, extent);
        }
    }
    ResampleArray(w.data(), extent, fQuantisationStep);
    // Quantising can turn the light outer weights into zeros; dropping them keeps the extent, and
    // the pass areas derived from it, no larger than the weights need.
    while (extent > 0 && w[size_t(extent) - 1] == 0)
        --extent;
    // No kernel reaches past half the image along its own direction.
    if (imageLength >= 0)
        extent = std::clamp<SInt32>(extent, 0, std::max<SInt32>(imageLength / 2 - 1, 0));
    // An image 100 pixels long allows an extent of 49 and so a length of 97. Below 4 pixels the
    // limit is 0 and that direction is not blurred.
    kernel.extent = extent;
    // The centre is shared by both halves, so the length is odd; the empty case is kept apart
    // because the formula would give -1.
    kernel.length = extent > 0 ? 2 * extent - 1 : 0;
    // Half weights 30, 20, 5 become 5, 20, 30, 20, 5; the turn at i = 0 writes the centre twice
    // with the same value.
    for (SInt32 i = 0; i < extent; ++i) {
        kernel.elements[extent - 1 - i] = w[size_t(i)];
        kernel.elements[extent - 1 + i] = w[size_t(i)];
    }
    // Comes last, once the elements, extent and length that describe the kernel are final.
    kernel.ComputeDerivedValues();
}

// A pass that exists is kept, so the map renders can call this each time and pay only for what is
// absent. The kernels, areas and pass settings are read at the moment of building; later changes
// to them do not rebuild a pass. On true, each non-empty kernel has a usable pass.
bool SpreadBlur::MakePasses() {
    auto make = [&](ConvolutionKernel& kernel, const ShortRect& area, SteppedConvolution*& pass) {
        if (kernel.length == 0 || pass != nullptr)
            return true;
        try {
            pass =
                new SteppedConvolution(GetHost(), kernel, area, fAlphaQuality, fPassSettings.option,
                                       fPassSettings.pixelSkipValue, fPassSettings.mapSkipFlag,
                                       fPassSettings.curveValue, fPassSettings.curveCentre);
        } catch (const std::bad_alloc&) {
            pass = nullptr;
            return false;
        }
        if (!pass->Valid()) {
            delete pass;
            pass = nullptr;
            return false;
        }
        return true;
    };
    // Both are tried before the answers are joined, so a failed row pass does not stop the column
    // pass; one that was made stays owned by the object until CleanUp.
    const bool rows = make(fHorizontalKernel, fRowArea, fRowPass);
    const bool columns = make(fVerticalKernel, fColumnArea, fColumnPass);
    return rows && columns;
}

SpreadBlur::SpreadBlur(Host* host, const PixWorld& source, const PixWorld& destination,
                       float horizontal, float vertical, SInt32 quantisationStep,
                       bool fieldRendering, ShortRect rect, const SInt32* profile,
                       PixelApplyMode applyMode, float applyOpacity, float spread, bool stepped,
                       float mixThreshold, ConvolutionAlphaQuality alphaQuality,
                       BlurPixelChooserOption chooserOption, ProcessMap* chooserMap,
                       ProcessMap* passMap, ProcessMap* secondMap, PcParms* chooserParameters,
                       bool ignoreChooser)
    : ConvolutionLab(host, source, destination, eConvolveRowsThenColumns, ePixelApplyNormal, 0,
                     256) {
    // The base was constructed with normal mode and a weight of 256; the caller's mode and opacity
    // replace these for the final blend.
    fApplyMode = applyMode;
    // An opacity that is not finite becomes 0, and others are truncated into 0 to 256.
    fApplyOpacity =
        std::isfinite(applyOpacity) ? std::clamp<SInt32>(TruncToInt(applyOpacity), 0, 256) : 0;
    fStepped = stepped;
    fMixThreshold = mixThreshold;
    fAlphaQuality = alphaQuality;
    fChooserOption = chooserOption;
    fChooserMap = chooserMap;
    fSecondMap = secondMap;
    fChooserParameters = chooserParameters;
    fHasProfile = profile != nullptr;
    if (fHasProfile) {
        std::copy_n(profile, kProfileEntries, fProfile);
        NormalizeArrayToMaximum(fProfile, kProfileEntries, 100);
    }
    // This form asks for more than the others: chooser parameters must be given as well, with a
    // mode other than choosing all, and the caller can switch the map off.
    fChooserMapInForce = chooserMap != nullptr && !ChooserOptionBlurs(chooserOption) &&
                         chooserParameters != nullptr &&
                         chooserParameters->mode != PcParms::kChooseAll && !ignoreChooser;
    // Zero deviations make both kernels empty, so the render passes the source through unblurred.
    // This has to happen before SetUp builds the kernels.
    if (chooserMap == nullptr && chooserOption == 4)
        horizontal = vertical = 0.0f;
    fPassSettings.option = chooserOption;
    // The map travels as an address in an integer setting; this class does not take ownership of
    // it.
    fPassSettings.pixelSkipValue = reinterpret_cast<intptr_t>(passMap);
    SetUp(horizontal, vertical, quantisationStep, fieldRendering, spread, rect, source.Width(),
          source.Height());
    if (fStepped && !MakePasses())
        fStepped = 0;
}

SpreadBlur::SpreadBlur(Host* host, const PixWorld& source, const PixWorld& destination,
                       float horizontal, float vertical, SInt32 quantisationStep,
                       bool fieldRendering, float spread, SInt32& horizontalExtent,
                       SInt32& verticalExtent)
    : ConvolutionLab(host, source, destination, eConvolveRowsThenColumns, ePixelApplyNormal, 0,
                     256) {
    // No passes: a render goes through the lab's general passes.
    fStepped = 0;
    SetUp(horizontal, vertical, quantisationStep, fieldRendering, spread, source.Box(),
          source.Width(), source.Height());
    // The extent counts the centre and one side, so a kernel of length 49 reports 25.
    horizontalExtent = fHorizontalKernel.extent;
    verticalExtent = fVerticalKernel.extent;
}

SpreadBlur::SpreadBlur(Host* host, const PixWorld& source, const PixWorld& destination,
                       float horizontal, float vertical, ShortRect rect, BlurQuality quality,
                       float mixThreshold, WeightedSumMode weightedSumMode,
                       BlurPixelChooserOption chooserOption, ProcessMap* chooserMap,
                       ProcessMap* secondMap, PixelChooser* chooser,
                       ConvolutionAlphaQuality alphaQuality)
    : ConvolutionLab(host, source, destination, eConvolveRowsThenColumns, ePixelApplyNormal, 0,
                     256) {
    fMixThreshold = mixThreshold;
    fWeightedSumMode = weightedSumMode;
    fChooserOption = chooserOption;
    fChooserMap = chooserMap;
    fSecondMap = secondMap;
    fPixelChooser = chooser;
    fAlphaQuality = alphaQuality;
    // No chooser parameters are taken here, so a map with a suitable option is enough.
    fChooserMapInForce = chooserMap != nullptr && !ChooserOptionBlurs(chooserOption);
    fPassSettings.mapSkipFlag = weightedSumMode;
    SetUp(horizontal, vertical, QuantisationStep(quality),
          host != nullptr && host->GetFieldRendering(), 0.0f, rect, source.Width(),
          source.Height());
    // fStepped starts as 1, so the stepped passes are used unless one of them cannot be made.
    if (!MakePasses())
        fStepped = 0;
}

SpreadBlur::SpreadBlur(Host* host, const PixWorld& source, const PixWorld& destination,
                       const SpreadBlurDataBlock& block, ProcessMap* chooserMap,
                       ProcessMap* secondMap, PixelChooser* chooser, ProcessMap* sizeMap,
                       ConvolutionAlphaQuality alphaQuality)
    : ConvolutionLab(host, source, destination, eConvolveRowsThenColumns, ePixelApplyNormal, 0,
                     256) {
    fMixThreshold = block.mixThreshold;
    fWeightedSumMode = block.weightedSumMode;
    fChooserOption = block.chooserOption;
    fChooserMap = chooserMap;
    fSecondMap = secondMap;
    fPixelChooser = chooser;
    fAlphaQuality = alphaQuality;
    // Has to precede SetUp, whose kernels take their exponent from it.
    fKernelShape = std::isfinite(block.kernelShape) ? block.kernelShape : 0.0f;
    fChooserMapInForce = chooserMap != nullptr && !ChooserOptionBlurs(block.chooserOption);
    fPassSettings.mapSkipFlag = block.weightedSumMode;
    fPassSettings.curveValue = block.curveValue;
    fPassSettings.curveCentre = block.curveCentre;
    // The size map affects only the pass areas; the limit of half the image on the kernels still
    // comes from the source image.
    const SInt32 width = sizeMap != nullptr ? sizeMap->Width() : source.Box().Width();
    const SInt32 height = sizeMap != nullptr ? sizeMap->Height() : source.Box().Height();
    SetUp(block.horizontalDeviation, block.verticalDeviation, QuantisationStep(block.quality),
          host != nullptr && host->GetFieldRendering(), block.spread, block.rect, width, height);
    if (!MakePasses())
        fStepped = 0;
}

SpreadBlur::~SpreadBlur() {
    CleanUp();
}

// The pointers are cleared after deletion, so an explicit call followed by the destructor does not
// delete a pass twice.
void SpreadBlur::CleanUp() {
    delete fRowPass;
    fRowPass = nullptr;
    delete fColumnPass;
    fColumnPass = nullptr;
    ConvolutionLab::CleanUp();
}

// Polls the host without advancing its progress; without a host nothing can abort.
bool SpreadBlur::Aborted() const {
    Host* host = GetHost();
    return host != nullptr && host->ProgressReport(0, 0);
}

// True is returned only when the row pass stops early. Running out of memory returns false and
// leaves an unblurred picture in the destination, so Render carries on with its threshold and
// blend.
bool SpreadBlur::Convolve() {
    const PixWorld& source = *fSource;
    const PixWorld& dest = *fDestination;
    const bool rows = fHorizontalKernel.length != 0, columns = fVerticalKernel.length != 0;
    if (!rows && !columns) {
        dest.Duplicate(source);
        return false;
    }
    // The mix through the chooser map needs the source as it was.
    std::unique_ptr<PixWorld> original;
    // With shared pixels the blur overwrites its own source, and the later mix would blend the
    // result with itself. If the copy cannot be made, the shared pixels are left as they are.
    if (fChooserMapInForce && SharePixels(source, dest)) {
        original = std::make_unique<PixWorld>(source.Box());
        if (!pixrows::HasEnginePixels(*original)) {
            if (GetHost() != nullptr)
                PostMemoryAlert();
            return false;
        }
        original->Duplicate(source);
    }
    if (!fStepped) {
        // An empty kernel's general pass writes nothing: start from the source.
        dest.Duplicate(source);
        ConvolutionLab::Render();
    } else {
        PixWorld work = ImageToOverwrite(source.Box());
        if (!pixrows::HasEnginePixels(work)) {
            if (GetHost() != nullptr)
                PostMemoryAlert();
            dest.Duplicate(source);
            return false;
        }
        // Rows outside the row pass are read by the columns' sums; a row pass
        // over the whole image that leaves pixels reads them as zeros.
        if (!rows || !RowPassCoversImage())
            work.Duplicate(source);
        else if (!fRowPass->WritesWholeImageArea(0))
            ZeroInBands(GetHost(), work);
        // The destination has not been written on this road yet, so an abort here leaves it as it
        // was.
        if (rows && fRowPass->ConvolveImageRows(source, work, 0))
            return true;
        // The column pass's own answer is not used; Render asks the host again right after this
        // method.
        if (columns)
            fColumnPass->ConvolveImageColumns(work, dest, 0);
        else
            dest.Duplicate(work);
    }
    // The mix is held to the column area, the part of the picture the blur was asked for.
    if (fChooserMapInForce)
        MixImageThroughMap(original ? *original : source, dest, *fChooserMap, fColumnArea);
    return false;
}

bool SpreadBlur::RowPassCoversImage() const {
    const ShortRect& box = fSource->Box();
    return fRowArea.top <= 0 && fRowArea.left <= 0 && fRowArea.bottom >= box.bottom &&
           fRowArea.right >= box.right;
}

// This mirrors the branches of Convolve: a change to how the destination is filled there has to be
// matched here, or callers may hand over unset pixels that survive the render.
bool SpreadBlur::WritesEveryPixel() const {
    const PixWorld& source = *fSource;
    const PixWorld& dest = *fDestination;
    if (!pixrows::HasEnginePixels(source) || !pixrows::HasEnginePixels(dest) ||
        source.Width() != dest.Width() || source.Height() != dest.Height())
        return false;
    // Every other road starts the destination as a copy of the source or
    // of the rows' pass.
    if (!fStepped || fVerticalKernel.length == 0)
        return true;
    // On the stepped road with columns, pixels outside the column area keep their old content, so
    // the area must span the destination and the pass must leave no gaps within it.
    return fColumnArea.top <= 0 && fColumnArea.left <= 0 && fColumnArea.bottom >= dest.Height() &&
           fColumnArea.right >= dest.Width() && fColumnPass->WritesWholeImageArea(0);
}

bool SpreadBlur::Render() {
    return Render({});
}

bool SpreadBlur::Render(const std::function<void(SInt32)>& thenRow) {
    const PixWorld& source = *fSource;
    const PixWorld& dest = *fDestination;
    if (Convolve())
        return true;
    // Catches an abort during the columns or the general passes, which Convolve does not report.
    if (Aborted())
        return true;
    // A maximum deviation that rounds to 255, such as 254.6, counts as no limit. The test uses the
    // unscaled value because 255 is full scale only on the 8-bit scale.
    const bool threshold = fMixThreshold != 0.0f || RoundHalfAwayToSInt32(fMaximumDeviation) != 255;
    const float t = OnChannelScale(fMixThreshold), limit = OnChannelScale(fMaximumDeviation);
    PixMapApply apply(source, dest, fApplyMode, BlendWeightFrom256(fApplyOpacity),
                      BlendWeightFrom256(256));
    // Where the apply covers the threshold's rows, each row is thresholded
    // in the apply's band just before the apply reads it.
    const bool sameSize = pixrows::HasEnginePixels(source) && pixrows::HasEnginePixels(dest) &&
                          source.Width() == dest.Width() && source.Height() == dest.Height();
    if (threshold && sameSize) {
        if (Aborted())
            return true;
        apply.Apply(
            false, GetHost(), [&](SInt32 y) { MixPixMapsThresholdRow(source, dest, t, limit, y); },
            thenRow);
        return Aborted();
    }
    // When the sizes differ the rows cannot be paired, so the whole threshold is finished before
    // the blend starts to read.
    if (threshold)
        MixPixMapsThreshold(source, dest, t, limit, GetHost());
    if (Aborted())
        return true;
    apply.Apply(false, GetHost(), thenRow);
    return Aborted();
}

bool SpreadBlur::ConvolveMaps(const ProcessMap& source, ProcessMap& destination, int valueBits) {
    const bool rows = fHorizontalKernel.length != 0, columns = fVerticalKernel.length != 0;
    if (!rows && !columns) {
        if (&source != &destination)
            source.CopyTo(destination);
        return false;
    }
    // There is no general fallback for maps, so a pass that cannot be made ends the render with
    // true, the same answer as an abort.
    if (!MakePasses())
        return true;
    const bool fields = GetHost() != nullptr && GetHost()->GetFieldRendering();
    ProcessMap work(source.Height(), source.Width(), fields, true, kProcessMapChannel, GetHost());
    std::unique_ptr<ProcessMap> original;
    // Blurring in place would destroy the values that the mix through the chooser map needs.
    if (fChooserMapInForce && &source == &destination)
        original = std::make_unique<ProcessMap>(source);
    // A row pass with a curve writes nothing: the columns then blur the
    // source rather than an empty map.
    if (!rows || fRowPass->CurvePresent())
        source.CopyTo(work);
    // Until this point and through the row pass just the work map is written, so an abort here
    // leaves the destination untouched.
    if (rows && fRowPass->ConvolveMapRows(source, work, 0, valueBits))
        return true;
    if (!columns) {
        work.CopyTo(destination);
    } else if (fColumnPass->ConvolveMapColumns(work, destination, 0, valueBits)) {
        return true;
    }
    if (fChooserMapInForce)
        MixMapThroughMap(original ? *original : source, destination, *fChooserMap);
    return false;
}

bool SpreadBlur::RenderProcessMap(ProcessMap* source, ProcessMap* destination, int valueBits) {
    // Maps that are absent or differ in size are refused with true, which callers cannot tell from
    // an abort.
    if (source == nullptr || destination == nullptr || source->Height() != destination->Height() ||
        source->Width() != destination->Width())
        return true;
    return ConvolveMaps(*source, *destination, valueBits);
}

bool SpreadBlur::RenderProcessMap(ProcessMap* map, int valueBits) {
    if (map == nullptr)
        return true;
    // Without a threshold the map can serve as source and destination at once, since the passes go
    // through a work map.
    if (fMixThreshold == 0.0f)
        return RenderProcessMap(map, map, valueBits);
    // The threshold mix needs both the original and the blurred values, so the blur goes to a
    // second map and the original stays intact if it aborts.
    ProcessMap blurred(map->Height(), map->Width(),
                       GetHost() != nullptr && GetHost()->GetFieldRendering(), true,
                       kProcessMapChannel, GetHost());
    if (RenderProcessMap(map, &blurred, valueBits))
        return true;
    // The threshold is given unscaled here, cut to a whole number, unlike the channel scaling in
    // Render.
    map->MixWithThreshold(blurred, std::isfinite(fMixThreshold) ? TruncToInt(fMixThreshold) : 0);
    return Aborted();
}

// Alpha maps get the blur alone: neither the chooser map nor the mix threshold is applied.
bool SpreadBlur::RenderToAlphaMap(AlphaMap* source, AlphaMap* destination) {
    if (source == nullptr || destination == nullptr || source->height != destination->height ||
        source->width != destination->width)
        return true;
    const bool rows = fHorizontalKernel.length != 0, columns = fVerticalKernel.length != 0;
    if (!rows && !columns) {
        if (source != destination)
            source->CopyTo(*destination);
        return false;
    }
    if (!MakePasses())
        return true;
    // Filled from the source, so that the columns' sums never read unset rows.
    AlphaMap work(GetHost(), source->height, source->width);
    source->CopyTo(work);
    if (rows && fRowPass->ConvolveAlphaMapRows(*source, work, false))
        return true;
    if (!columns) {
        work.CopyTo(*destination);
        return false;
    }
    return fColumnPass->ConvolveAlphaMapColumns(work, *destination, false);
}

ZKT_END_NAMESPACE
