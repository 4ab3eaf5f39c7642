#include "UnSharpMask.h"

#include "OneDConvolution.h"
#include "SpreadBlur.h"
#include "foundation/ArrayUtilities.h"
#include "foundation/FloatToInt.h"
#include "image/PixWorld.h"
#include "image/PixWorldRows.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

ZKT_BEGIN_NAMESPACE

GaussianBlur::GaussianBlur(Host* host, const PixWorld& source, const PixWorld& destination,
                           float horizontal, float vertical, SInt32 quantisationStep,
                           bool fieldRendering, ShortRect area, bool stepped)
    : ConvolutionLab(host, source, destination, eConvolveRowsThenColumns, PixelApplyMode(0), 0,
                     256) {
    fSeparateVertical = 1;
    fSymmetric = 1;
    fStepped = stepped;
    fQuantisationStep = quantisationStep;
    if (fieldRendering)
        vertical /= 2.0f;
    MakeKernel(fHorizontalKernel, horizontal, 0.0f);
    MakeKernel(fVerticalKernel, vertical, 0.0f);
    SpreadBlur::PassAreas(area, fHorizontalKernel.length, fVerticalKernel.length, source.Width(),
                          source.Height(), fRowArea, fColumnArea);
    if (fStepped) {
        auto make = [&](ConvolutionKernel& kernel, const ShortRect& passArea, float deviation,
                        SteppedConvolution*& pass) {
            if (deviation == 0.0f || kernel.length == 0)
                return true;
            try {
                pass = new SteppedConvolution(host, kernel, passArea, eAlphaWeighted, 0, 0, 0, 0.0f,
                                              0);
            } catch (const std::bad_alloc&) {
                pass = nullptr;
                return false;
            }
            return pass->Valid();
        };
        const bool rows = make(fHorizontalKernel, fRowArea, horizontal, fRowPass);
        const bool columns = make(fVerticalKernel, fColumnArea, vertical, fColumnPass);
        if (!rows || !columns) {
            fStepped = 0;
            CleanUp();
        }
    }
    if (!fStepped) {
        if (horizontal == 0.0f)
            fMode = eConvolveColumns;
        if (vertical == 0.0f)
            fMode = eConvolveRows;
    }
}

GaussianBlur::~GaussianBlur() {
    CleanUp();
}

void GaussianBlur::CleanUp() {
    delete fRowPass;
    fRowPass = nullptr;
    delete fColumnPass;
    fColumnPass = nullptr;
    ConvolutionLab::CleanUp();
}

void GaussianBlur::MakeKernel(ConvolutionKernel& kernel, float deviation, float /*spread*/) {
    kernel.symmetric = 1;
    kernel.sum = 0;
    kernel.offset = 0;
    kernel.length = 0;
    kernel.extent = 0;
    if (!(deviation > 0.0f) || !std::isfinite(deviation) || kernel.elements == nullptr) {
        kernel.ComputeDerivedValues();
        return;
    }
    // The half profile, centre first.
    std::vector<SInt32> w(size_t(ConvolutionKernel::kMaxExtent), 0);
    const double sigma = deviation;
    SInt32 extent = 0;
    while (extent < ConvolutionKernel::kMaxExtent) {
        const double i = extent;
        const double value = double(fPeakWeight) * std::exp(-(i * i) / (2.0 * sigma * sigma));
        const SInt32 weight = std::isfinite(value) ? TruncToInt(value) : 0;
        if (float(weight) < fMinimumWeight)
            break;
        w[size_t(extent++)] = weight;
    }
    QuantizeArray(w.data(), extent, fQuantisationStep);
    while (extent > 0 && w[size_t(extent) - 1] == 0)
        --extent;
    // No kernel reaches past half the image along its own direction (a
    // wide strip keeps its horizontal blur).
    const SInt32 side = &kernel == &fHorizontalKernel ? fSource->Width() : fSource->Height();
    const SInt32 limit = std::max<SInt32>(side / 2 - 1, 0);
    extent = std::min(extent, limit);
    kernel.extent = extent;
    kernel.length = extent > 0 ? 2 * extent - 1 : 0;
    for (SInt32 i = 0; i < extent; ++i) {
        kernel.elements[extent - 1 - i] = w[size_t(i)];
        kernel.elements[extent - 1 + i] = w[size_t(i)];
    }
    kernel.ComputeDerivedValues();
}

void GaussianBlur::Render() {
    const PixWorld& source = *fSource;
    const PixWorld& dest = *fDestination;
    const bool rows = fHorizontalKernel.length != 0, columns = fVerticalKernel.length != 0;
    if (!rows && !columns) {
        dest.Duplicate(source);
        return;
    }
    if (!fStepped) {
        ConvolutionLab::Render();
        return;
    }
    PixWorld work(source.Box());
    if (!pixrows::HasEnginePixels(work)) {
        if (GetHost() != nullptr)
            PostMemoryAlert();
        dest.Duplicate(source);
        return;
    }
    // Rows outside the row pass are read by the columns' sums.
    const ShortRect& box = source.Box();
    if (!rows || fRowArea.top > 0 || fRowArea.left > 0 || fRowArea.bottom < box.bottom ||
        fRowArea.right < box.right)
        work.Duplicate(source);
    if (rows && fRowPass->ConvolveImageRows(source, work, 0))
        return;
    if (columns)
        fColumnPass->ConvolveImageColumns(work, dest, 0);
    else
        dest.Duplicate(work);
}

UnSharpMask::UnSharpMask(Host* host, const PixWorld& source, const PixWorld& destination,
                         float horizontal, float vertical, bool fieldRendering, ShortRect area,
                         SInt32 thresholdControl, SInt32 amount, UnSharpPixelChooserOption option,
                         PixelChooser** choosers, SInt32 chooserCount)
    : ConvolutionLab(host, source, destination, eConvolveRowsThenColumns, PixelApplyMode(0), 0,
                     256),
      fThresholdControl(thresholdControl), fAmount(float(amount)), fChooserOption(option),
      fChoosers(choosers), fChooserCount(chooserCount) {
    fBlur = new GaussianBlur(host, source, destination, horizontal, vertical, 100, fieldRendering,
                             area, true);
}

UnSharpMask::~UnSharpMask() {
    delete fBlur;
}

void UnSharpMask::Render() {
    fBlur->Render();
    PixMapApply apply(*fSource, *fDestination, fThresholdControl, RoundHalfAwayToSInt32(fAmount),
                      fChooserOption, fChoosers, fChooserCount);
    apply.ApplyUnSharpMask();
}

ZKT_END_NAMESPACE
