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

namespace {

// One line of the alpha-weighted blur in exact sums: the kernel as nested
// boxes (the weight steps from the outside in) over prefix sums of alpha
// and alpha x colour, every total divided once, rounded. The stepped
// passes lose low bits in their premultiplied sums, so a flat image came
// back darker and the sharpening added that bias; here a constant stays
// a constant at any kernel. Edges divide by the taps inside the line.
class ExactLine {
public:
    explicit ExactLine(const ConvolutionKernel& kernel) {
        const SInt32 extent = kernel.extent;
        for (SInt32 d = extent - 1; d >= 0; --d) {
            const SInt64 w = kernel.elements[extent - 1 + d];
            const SInt64 outer = d + 1 < extent ? kernel.elements[extent + d] : 0;
            if (w != outer)
                fBoxes.push_back({d, w - outer});
        }
    }

    // out[i] for i in [first, end) from the n pixels of in. Bands call it
    // at once from several threads: the sums are each thread's own.
    void Run(const EnginePixel* in, SInt32 n, EnginePixel* out, SInt32 first, SInt32 end) const {
        thread_local std::vector<SInt64> sums[4];
        std::vector<SInt64>& alphas = sums[0];
        std::vector<SInt64>* colours = sums + 1;
        alphas.assign(size_t(n) + 1, 0);
        for (int c = 0; c < 3; ++c)
            colours[c].assign(size_t(n) + 1, 0);
        for (SInt32 i = 0; i < n; ++i) {
            const SInt64 a = in[i].alpha;
            alphas[size_t(i) + 1] = alphas[size_t(i)] + a;
            colours[0][size_t(i) + 1] = colours[0][size_t(i)] + a * in[i].red;
            colours[1][size_t(i) + 1] = colours[1][size_t(i)] + a * in[i].green;
            colours[2][size_t(i) + 1] = colours[2][size_t(i)] + a * in[i].blue;
        }
        for (SInt32 x = std::max<SInt32>(first, 0); x < std::min(end, n); ++x) {
            SInt64 weight = 0, alpha = 0, colour[3] = {0, 0, 0};
            for (const Box& b : fBoxes) {
                const size_t lo = size_t(std::max<SInt32>(x - b.half, 0));
                const size_t hi = size_t(std::min<SInt32>(x + b.half + 1, n));
                weight += b.weight * SInt64(hi - lo);
                alpha += b.weight * (alphas[hi] - alphas[lo]);
                for (int c = 0; c < 3; ++c)
                    colour[c] += b.weight * (colours[c][hi] - colours[c][lo]);
            }
            EnginePixel& o = out[x];
            if (alpha <= 0 || weight <= 0) {
                o = EnginePixel(0, 0, 0, 0);
                continue;
            }
            auto divided = [](SInt64 v, SInt64 d) { return EngineChannel((2 * v + d) / (2 * d)); };
            o.alpha = divided(alpha, weight);
            o.red = divided(colour[0], alpha);
            o.green = divided(colour[1], alpha);
            o.blue = divided(colour[2], alpha);
        }
    }

private:
    struct Box {
        SInt32 half;
        SInt64 weight;
    };
    std::vector<Box> fBoxes;
};

// A stepped pass whose lines are the exact sums: it keeps the stepped
// pass's area, its bands on the host's queue and its polls for the user's
// abort.
class ExactConvolution : public SteppedConvolution {
public:
    ExactConvolution(Host* host, ConvolutionKernel& kernel, ShortRect area)
        : SteppedConvolution(host, kernel, area, eAlphaWeighted, 0, 0, 0, 0.0f, 0), fLine(kernel) {}

    void ConvolveRow(const PixWorld& source, const PixWorld& destination, SInt32 row) override {
        const SInt32 w = std::min(source.Width(), destination.Width());
        const SInt32 left = std::max<SInt32>(fArea.left, 0);
        const SInt32 right = std::min<SInt32>(fArea.right, w);
        if (row < 0 || row >= std::min(source.Height(), destination.Height()) || left >= right)
            return;
        thread_local std::vector<EnginePixel> out;
        out.resize(size_t(w));
        fLine.Run(source.LineStart(row), w, out.data(), left, right);
        std::copy(out.begin() + left, out.begin() + right, destination.LineStart(row) + left);
    }

    // buffer holds the source's height of pixels.
    void ConvolveColumn(const PixWorld& source, const PixWorld& destination, SInt32 column,
                        EnginePixel* buffer) override {
        const SInt32 h = std::min(source.Height(), destination.Height());
        const SInt32 top = std::max<SInt32>(fArea.top, 0);
        const SInt32 bottom = std::min<SInt32>(fArea.bottom, h);
        if (column < 0 || column >= std::min(source.Width(), destination.Width()) || top >= bottom)
            return;
        thread_local std::vector<EnginePixel> out;
        out.resize(size_t(h));
        for (SInt32 y = 0; y < h; ++y)
            buffer[y] = source.LineStart(y)[column];
        fLine.Run(buffer, h, out.data(), top, bottom);
        for (SInt32 y = top; y < bottom; ++y)
            destination.LineStart(y)[column] = out[size_t(y)];
    }

private:
    ExactLine fLine;
};

} // namespace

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
                pass = new ExactConvolution(host, kernel, passArea);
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
    // The columns wait for every row; a user's abort in the rows ends here.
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
    apply.ApplyUnSharpMask(GetHost());
}

ZKT_END_NAMESPACE
