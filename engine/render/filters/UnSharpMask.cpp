#include "UnSharpMask.h"

#include "OneDConvolution.h"
#include "SpreadBlur.h"
#include "foundation/ArrayUtilities.h"
#include "foundation/FloatToInt.h"
#include "image/PixWorld.h"
#include "image/PixWorldRows.h"
#include "jobs/LineGroup.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

// Premultiplied sums over a window of pixels.
struct Sums {
    SInt64 alpha = 0, red = 0, green = 0, blue = 0;
    ZKT_ALWAYS_INLINE void Add(const EnginePixel& p) {
        const SInt64 a = p.alpha;
        alpha += a;
        red += a * p.red;
        green += a * p.green;
        blue += a * p.blue;
    }
    ZKT_ALWAYS_INLINE void Sub(const EnginePixel& p) {
        const SInt64 a = p.alpha;
        alpha -= a;
        red -= a * p.red;
        green -= a * p.green;
        blue -= a * p.blue;
    }
};

// (2v + d) / (2d) for v >= 0 and d > 0, the quotient at most a channel's
// range: the double quotient is within one of the true one, and one exact
// integer step corrects it. inverse is 1 / (2d).
ZKT_ALWAYS_INLINE EngineChannel HalfUp(SInt64 v, SInt64 d, double inverse) {
    const SInt64 num = 2 * v + d, den = 2 * d;
    SInt64 q = SInt64(double(num) * inverse);
    const SInt64 r = num - q * den;
    q += SInt64(r >= den) - SInt64(r < 0);
    return EngineChannel(q);
}

// One pixel from the weighted window sums and the weight of the taps
// inside the line.
ZKT_ALWAYS_INLINE void Divide(const Sums& s, SInt64 weight, double weightInverse,
                              EnginePixel& o) {
    if (s.alpha <= 0 || weight <= 0) {
        o = EnginePixel(0, 0, 0, 0);
        return;
    }
    o.alpha = HalfUp(s.alpha, weight, weightInverse);
    const double inverse = 1.0 / double(2 * s.alpha);
    o.red = HalfUp(s.red, s.alpha, inverse);
    o.green = HalfUp(s.green, s.alpha, inverse);
    o.blue = HalfUp(s.blue, s.alpha, inverse);
}

// The alpha-weighted blur in exact sums: the kernel as nested boxes (the
// weight steps from the outside in), each a window of premultiplied sums
// slid along the line, every total divided once, rounded. The stepped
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
    // at once from several threads: the windows are each thread's own.
    void Run(const EnginePixel* in, SInt32 n, EnginePixel* out, SInt32 first, SInt32 end) const {
        first = std::max<SInt32>(first, 0);
        end = std::min(end, n);
        if (first >= end)
            return;
        thread_local std::vector<Window> windows;
        windows.assign(fBoxes.size(), Window());
        for (size_t b = 0; b < fBoxes.size(); ++b) {
            Window& w = windows[b];
            w.lo = std::max<SInt32>(first - fBoxes[b].half, 0);
            w.hi = std::min<SInt32>(first + fBoxes[b].half + 1, n);
            for (SInt32 i = w.lo; i < w.hi; ++i)
                w.sums.Add(in[i]);
        }
        SInt64 lastWeight = -1;
        double weightInverse = 0.0;
        for (SInt32 x = first; x < end; ++x) {
            Sums total;
            SInt64 weight = 0;
            for (size_t b = 0; b < fBoxes.size(); ++b) {
                Window& w = windows[b];
                const Box& box = fBoxes[b];
                if (x > first) {
                    if (x + box.half < n)
                        w.sums.Add(in[w.hi++]);
                    if (x - box.half - 1 >= 0)
                        w.sums.Sub(in[w.lo++]);
                }
                weight += box.weight * SInt64(w.hi - w.lo);
                total.alpha += box.weight * w.sums.alpha;
                total.red += box.weight * w.sums.red;
                total.green += box.weight * w.sums.green;
                total.blue += box.weight * w.sums.blue;
            }
            if (weight != lastWeight) {
                lastWeight = weight;
                weightInverse = 1.0 / double(2 * weight);
            }
            Divide(total, weight, weightInverse, out[x]);
        }
    }

    // Columns c0 .. c1 - 1 over rows [top, bottom) of lines of n rows: the
    // windows slide down the rows, each row read along the block.
    void RunColumns(const EnginePixel* const* in, SInt32 n, EnginePixel* const* out, SInt32 c0,
                    SInt32 c1, SInt32 top, SInt32 bottom) const {
        top = std::max<SInt32>(top, 0);
        bottom = std::min(bottom, n);
        const SInt32 m = c1 - c0;
        if (top >= bottom || m <= 0)
            return;
        const size_t boxes = fBoxes.size();
        thread_local std::vector<Sums> sums;
        thread_local std::vector<Sums> totals;
        thread_local std::vector<SInt32> los, his;
        sums.assign(boxes * size_t(m), Sums());
        totals.resize(size_t(m));
        los.resize(boxes);
        his.resize(boxes);
        for (size_t b = 0; b < boxes; ++b) {
            los[b] = std::max<SInt32>(top - fBoxes[b].half, 0);
            his[b] = std::min<SInt32>(top + fBoxes[b].half + 1, n);
            Sums* s = sums.data() + b * size_t(m);
            for (SInt32 y = los[b]; y < his[b]; ++y) {
                const EnginePixel* row = in[y] + c0;
                for (SInt32 j = 0; j < m; ++j)
                    s[j].Add(row[j]);
            }
        }
        for (SInt32 y = top; y < bottom; ++y) {
            SInt64 weight = 0;
            for (size_t b = 0; b < boxes; ++b) {
                const Box& box = fBoxes[b];
                Sums* s = sums.data() + b * size_t(m);
                if (y > top) {
                    if (y + box.half < n) {
                        const EnginePixel* row = in[his[b]++] + c0;
                        for (SInt32 j = 0; j < m; ++j)
                            s[j].Add(row[j]);
                    }
                    if (y - box.half - 1 >= 0) {
                        const EnginePixel* row = in[los[b]++] + c0;
                        for (SInt32 j = 0; j < m; ++j)
                            s[j].Sub(row[j]);
                    }
                }
                weight += box.weight * SInt64(his[b] - los[b]);
            }
            EnginePixel* o = out[y] + c0;
            const double weightInverse = weight > 0 ? 1.0 / double(2 * weight) : 0.0;
            if (boxes == 1) {
                const SInt64 k = fBoxes[0].weight;
                const Sums* s = sums.data();
                for (SInt32 j = 0; j < m; ++j) {
                    Sums t;
                    t.alpha = k * s[j].alpha;
                    t.red = k * s[j].red;
                    t.green = k * s[j].green;
                    t.blue = k * s[j].blue;
                    Divide(t, weight, weightInverse, o[j]);
                }
                continue;
            }
            std::fill(totals.begin(), totals.end(), Sums());
            for (size_t b = 0; b < boxes; ++b) {
                const SInt64 k = fBoxes[b].weight;
                const Sums* s = sums.data() + b * size_t(m);
                for (SInt32 j = 0; j < m; ++j) {
                    totals[size_t(j)].alpha += k * s[j].alpha;
                    totals[size_t(j)].red += k * s[j].red;
                    totals[size_t(j)].green += k * s[j].green;
                    totals[size_t(j)].blue += k * s[j].blue;
                }
            }
            for (SInt32 j = 0; j < m; ++j)
                Divide(totals[size_t(j)], weight, weightInverse, o[j]);
        }
    }

private:
    struct Box {
        SInt32 half;
        SInt64 weight;
    };
    struct Window {
        Sums sums;
        SInt32 lo = 0, hi = 0;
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
        fLine.Run(source.LineStart(row), w, destination.LineStart(row), left, right);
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

    // Every column of the area, as ConvolveColumn would give each, in
    // blocks of columns that read the rows along their length.
    void ConvolveColumns(const PixWorld& source, const PixWorld& destination) const {
        const SInt32 h = std::min(source.Height(), destination.Height());
        const SInt32 w = std::min(source.Width(), destination.Width());
        if (h <= 0 || w <= 0)
            return;
        std::vector<const EnginePixel*> in(static_cast<size_t>(h));
        std::vector<EnginePixel*> out(static_cast<size_t>(h));
        for (SInt32 y = 0; y < h; ++y) {
            in[size_t(y)] = source.LineStart(y);
            out[size_t(y)] = destination.LineStart(y);
        }
        const HostBands bands(GetHost(), fArea.left, fArea.right, kMaxColumnBands);
        bands.Run(kColumnPollLines, [&](SInt32, SInt32 first, SInt32 last) {
            const SInt32 c0 = std::max<SInt32>(first, 0);
            const SInt32 c1 = std::min<SInt32>(last + 1, w);
            fLine.RunColumns(in.data(), h, out.data(), c0, c1, fArea.top, fArea.bottom);
        });
    }

private:
    // As the stepped passes cut and poll their columns.
    static constexpr SInt32 kMaxColumnBands = 16;
    static constexpr SInt32 kColumnPollLines = 32;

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
        static_cast<ExactConvolution*>(fColumnPass)->ConvolveColumns(work, dest);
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
