#include "UnSharpMask.h"

#include "OneDConvolution.h"
#include "SpreadBlur.h"
#include "UnSharpBoxAvx2.h"
#include "foundation/ArrayUtilities.h"
#include "foundation/FloatToInt.h"
#include "foundation/ProcessorFeatures.h"
#include "foundation/ThreadVector.h"
#include "image/KeptScratch.h"
#include "image/PixWorld.h"
#include "image/PixWorldRows.h"
#include "jobs/LineGroup.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

// A pixel's four premultiplied sums (alpha, then alpha times each colour),
// held in doubles: every total of a window stays an integer below 2^50
// (at most 3999 taps of at most 100 over the channel's range squared), so
// the sums, their weighting and the division's remainder are exact. They
// live in vectors that need no more than a double's alignment.
typedef double Lanes __attribute__((vector_size(32), aligned(8)));
typedef SInt64 LaneBits __attribute__((vector_size(32), aligned(8)));

// Adding it and taking it away again rounds a value below 2^51 to an
// integer; its low bits then hold that integer.
constexpr double kMagic = 4503599627370496.0; // 2^52

ZKT_ALWAYS_INLINE void AddPixel(Lanes& s, const EnginePixel& p) {
    const double a = p.alpha;
    const Lanes v = {1.0, double(p.red), double(p.green), double(p.blue)};
    s += v * a;
}

ZKT_ALWAYS_INLINE void SubPixel(Lanes& s, const EnginePixel& p) {
    const double a = p.alpha;
    const Lanes v = {1.0, double(p.red), double(p.green), double(p.blue)};
    s -= v * a;
}

// The divisors of the last pixel and their inverses: runs of opaque pixels
// divide by the same sums.
struct Inverses {
    double weight = -1.0, alpha = -1.0;
    Lanes half = {}, divisor = {}, inverse = {};
};

// One pixel from the weighted window sums s and the weight of the taps
// inside the line: alpha = (2 alpha + weight) / (2 weight) and each colour
// (2 colour + alpha) / (2 alpha), rounded down. The double quotient rounded
// to an integer is the true one or one above it; the exact remainder tells.
ZKT_ALWAYS_INLINE void Divide(const Lanes& s, double weight, Inverses& inv, EnginePixel& o) {
    const double alpha = s[0];
    if (!(alpha > 0.0) || !(weight > 0.0)) {
        o = EnginePixel(0, 0, 0, 0);
        return;
    }
    if (weight != inv.weight || alpha != inv.alpha) {
        inv.weight = weight;
        inv.alpha = alpha;
        inv.half = Lanes{weight, alpha, alpha, alpha};
        inv.divisor = inv.half + inv.half;
        inv.inverse = Lanes{1.0, 1.0, 1.0, 1.0} / inv.divisor;
    }
    const Lanes magic = {kMagic, kMagic, kMagic, kMagic};
    const Lanes one = {1.0, 1.0, 1.0, 1.0};
    const Lanes zero = {};
    const Lanes num = s + s + inv.half;
    Lanes q = (num * inv.inverse + magic) - magic;
    const Lanes r = num - q * inv.divisor;
    const LaneBits over = r < zero;
    q -= (Lanes)((LaneBits)one & over);
    const LaneBits bits = (LaneBits)(q + magic);
    o.alpha = EngineChannel(bits[0]);
    o.red = EngineChannel(bits[1]);
    o.green = EngineChannel(bits[2]);
    o.blue = EngineChannel(bits[3]);
}

// A box of the kernel: the taps from -half to half carry weight more than
// those outside it.
struct Box {
    SInt32 half;
    double weight;
};

struct Window {
    Lanes sums;
    SInt32 lo, hi;
};

// out[i] for i in [first, end) from the n pixels of in: each box a window
// of sums slid along the line.
ZKT_ALWAYS_INLINE void RowBody(const Box* boxes, size_t count, Window* windows,
                               const EnginePixel* in, SInt32 n, EnginePixel* out, SInt32 first,
                               SInt32 end) {
    for (size_t b = 0; b < count; ++b) {
        Window& w = windows[b];
        w.sums = Lanes{};
        w.lo = std::max<SInt32>(first - boxes[b].half, 0);
        w.hi = std::min<SInt32>(first + boxes[b].half + 1, n);
        for (SInt32 i = w.lo; i < w.hi; ++i)
            AddPixel(w.sums, in[i]);
    }
    Inverses inverses;
    for (SInt32 x = first; x < end; ++x) {
        Lanes total = {};
        double weight = 0.0;
        for (size_t b = 0; b < count; ++b) {
            Window& w = windows[b];
            const SInt32 half = boxes[b].half;
            if (x > first) {
                if (x + half < n)
                    AddPixel(w.sums, in[w.hi++]);
                if (x - half - 1 >= 0)
                    SubPixel(w.sums, in[w.lo++]);
            }
            weight += boxes[b].weight * double(w.hi - w.lo);
            total += w.sums * boxes[b].weight;
        }
        Divide(total, weight, inverses, out[x]);
    }
}

// Columns c0 .. c1 - 1 over rows [top, bottom) of columns of n rows: the
// windows slide down the rows, each row read along the block. sums holds
// count * (c1 - c0) lanes, totals c1 - c0.
ZKT_ALWAYS_INLINE void ColumnBody(const Box* boxes, size_t count, SInt32* los, SInt32* his,
                                  Lanes* sums, Lanes* totals, const EnginePixel* const* in,
                                  SInt32 n, EnginePixel* const* out, SInt32 c0, SInt32 c1,
                                  SInt32 top, SInt32 bottom) {
    const SInt32 m = c1 - c0;
    for (size_t b = 0; b < count; ++b) {
        los[b] = std::max<SInt32>(top - boxes[b].half, 0);
        his[b] = std::min<SInt32>(top + boxes[b].half + 1, n);
        Lanes* s = sums + b * size_t(m);
        for (SInt32 j = 0; j < m; ++j)
            s[j] = Lanes{};
        for (SInt32 y = los[b]; y < his[b]; ++y) {
            const EnginePixel* row = in[y] + c0;
            for (SInt32 j = 0; j < m; ++j)
                AddPixel(s[j], row[j]);
        }
    }
    Inverses inverses;
    for (SInt32 y = top; y < bottom; ++y) {
        double weight = 0.0;
        for (size_t b = 0; b < count; ++b) {
            const SInt32 half = boxes[b].half;
            Lanes* s = sums + b * size_t(m);
            if (y > top) {
                if (y + half < n) {
                    const EnginePixel* row = in[his[b]++] + c0;
                    for (SInt32 j = 0; j < m; ++j)
                        AddPixel(s[j], row[j]);
                }
                if (y - half - 1 >= 0) {
                    const EnginePixel* row = in[los[b]++] + c0;
                    for (SInt32 j = 0; j < m; ++j)
                        SubPixel(s[j], row[j]);
                }
            }
            weight += boxes[b].weight * double(his[b] - los[b]);
        }
        EnginePixel* o = out[y] + c0;
        if (count == 1) {
            const double k = boxes[0].weight;
            for (SInt32 j = 0; j < m; ++j)
                Divide(sums[j] * k, weight, inverses, o[j]);
            continue;
        }
        for (SInt32 j = 0; j < m; ++j)
            totals[j] = Lanes{};
        for (size_t b = 0; b < count; ++b) {
            const Lanes* s = sums + b * size_t(m);
            for (SInt32 j = 0; j < m; ++j)
                totals[j] += s[j] * boxes[b].weight;
        }
        for (SInt32 j = 0; j < m; ++j)
            Divide(totals[j], weight, inverses, o[j]);
    }
}

void RowLine(const Box* boxes, size_t count, Window* windows, const EnginePixel* in, SInt32 n,
             EnginePixel* out, SInt32 first, SInt32 end) {
    RowBody(boxes, count, windows, in, n, out, first, end);
}

void ColumnLines(const Box* boxes, size_t count, SInt32* los, SInt32* his, Lanes* sums,
                 Lanes* totals, const EnginePixel* const* in, SInt32 n, EnginePixel* const* out,
                 SInt32 c0, SInt32 c1, SInt32 top, SInt32 bottom) {
    ColumnBody(boxes, count, los, his, sums, totals, in, n, out, c0, c1, top, bottom);
}

#if defined(__GNUC__) && defined(__x86_64__)
// The same sums four lanes at a time where the processor has AVX2.
__attribute__((target("avx2"))) void RowLineAvx2(const Box* boxes, size_t count, Window* windows,
                                                 const EnginePixel* in, SInt32 n, EnginePixel* out,
                                                 SInt32 first, SInt32 end) {
    RowBody(boxes, count, windows, in, n, out, first, end);
}

__attribute__((target("avx2"))) void ColumnLinesAvx2(const Box* boxes, size_t count, SInt32* los,
                                                     SInt32* his, Lanes* sums, Lanes* totals,
                                                     const EnginePixel* const* in, SInt32 n,
                                                     EnginePixel* const* out, SInt32 c0, SInt32 c1,
                                                     SInt32 top, SInt32 bottom) {
    ColumnBody(boxes, count, los, his, sums, totals, in, n, out, c0, c1, top, bottom);
}

struct LineKernels {
    decltype(&RowLine) row;
    decltype(&ColumnLines) columns;
};

LineKernels PickLineKernels() {
    __builtin_cpu_init(); // this runs among the static initialisers
    if (__builtin_cpu_supports("avx2"))
        return {RowLineAvx2, ColumnLinesAvx2};
    return {RowLine, ColumnLines};
}
const LineKernels gLineKernels = PickLineKernels();
#else
const struct {
    decltype(&RowLine) row;
    decltype(&ColumnLines) columns;
} gLineKernels = {RowLine, ColumnLines};
#endif

// The whole-number box kernels of this processor.
struct BoxKernels {
    decltype(&unsharpbox::scalar::PremultiplyRow) premultiply;
    decltype(&unsharpbox::scalar::StepRow) step;
    decltype(&unsharpbox::scalar::SlideResolveRow) slideResolve;
    decltype(&unsharpbox::scalar::ResolveRow) resolve;
    decltype(&unsharpbox::scalar::StepResolveRow) stepResolve;
};

BoxKernels PickBoxKernels() {
#if defined(ZKT_UNSHARP_BOX_AVX2)
    if (ProcessorHasAvx2())
        return {unsharpbox::avx2::PremultiplyRow, unsharpbox::avx2::StepRow,
                unsharpbox::avx2::SlideResolveRow, unsharpbox::avx2::ResolveRow,
                unsharpbox::avx2::StepResolveRow};
#endif
    return {unsharpbox::scalar::PremultiplyRow, unsharpbox::scalar::StepRow,
            unsharpbox::scalar::SlideResolveRow, unsharpbox::scalar::ResolveRow,
            unsharpbox::scalar::StepResolveRow};
}
const BoxKernels gBoxKernels = PickBoxKernels();

using unsharpbox::Sum;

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
                fBoxes.push_back({d, double(w - outer)});
        }
        // One box's weight divides out of every quotient: its sums can stay
        // whole numbers while they fit.
        if (fBoxes.size() == 1 && 2 * int64_t(fBoxes[0].half) + 1 <= unsharpbox::kMaxTaps)
            fWholeHalf = fBoxes[0].half;
    }

    // out[i] for i in [first, end) from the n pixels of in. Bands call it
    // at once from several threads: the windows are each thread's own.
    void Run(const EnginePixel* in, SInt32 n, EnginePixel* out, SInt32 first, SInt32 end) const {
        first = std::max<SInt32>(first, 0);
        end = std::min(end, n);
        if (first >= end)
            return;
        if (fWholeHalf >= 0) {
            WholeRow(in, n, out, first, end);
            return;
        }
        thread_local ThreadVector<Window> windows;
        windows.resize(fBoxes.size());
        gLineKernels.row(fBoxes.data(), fBoxes.size(), windows.data(), in, n, out, first, end);
    }

    // Columns c0 .. c1 - 1 over rows [top, bottom) of columns of n rows.
    void RunColumns(const EnginePixel* const* in, SInt32 n, EnginePixel* const* out, SInt32 c0,
                    SInt32 c1, SInt32 top, SInt32 bottom) const {
        top = std::max<SInt32>(top, 0);
        bottom = std::min(bottom, n);
        const SInt32 m = c1 - c0;
        if (top >= bottom || m <= 0)
            return;
        if (fWholeHalf >= 0) {
            WholeColumns(in, n, out, c0, c1, top, bottom);
            return;
        }
        const size_t count = fBoxes.size();
        // Lanes of four doubles each.
        thread_local ThreadVector<double> sums, totals;
        thread_local ThreadVector<SInt32> los, his;
        sums.resize(4 * count * size_t(m));
        totals.resize(4 * size_t(m));
        los.resize(count);
        his.resize(count);
        gLineKernels.columns(
            fBoxes.data(), count, los.data(), his.data(), reinterpret_cast<Lanes*>(sums.data()),
            reinterpret_cast<Lanes*>(totals.data()), in, n, out, c0, c1, top, bottom);
    }

private:
    // Run's line in whole numbers: the premultiplied pixels once, then the
    // window slid along them and each pixel resolved.
    void WholeRow(const EnginePixel* in, SInt32 n, EnginePixel* out, SInt32 first,
                  SInt32 end) const {
        const SInt32 half = fWholeHalf;
        const SInt32 from = std::max(first - half, 0), to = std::min(end + half, n);
        thread_local ThreadVector<Sum> kept;
        kept.resize(4 * size_t(to - from));
        gBoxKernels.premultiply(in + from, kept.data(), to - from);
        gBoxKernels.slideResolve(kept.data(), from, n, half, first, end, out);
    }

    // RunColumns in whole numbers: each column's window slid down a row
    // of the block at a time.
    void WholeColumns(const EnginePixel* const* in, SInt32 n, EnginePixel* const* out, SInt32 c0,
                      SInt32 c1, SInt32 top, SInt32 bottom) const {
        const SInt32 half = fWholeHalf, m = c1 - c0;
        thread_local ThreadVector<Sum> sums;
        sums.assign(4 * size_t(m), 0);
        SInt32 lo = std::max(top - half, 0), hi = std::min(top + half + 1, n);
        for (SInt32 y = lo; y < hi; ++y)
            gBoxKernels.step(sums.data(), in[y] + c0, nullptr, m);
        gBoxKernels.resolve(sums.data(), Sum(hi - lo), out[top] + c0, m);
        // Each row of the block lies in a page of its own, where the
        // processor's own prefetching stops: the rows a few steps ahead are
        // asked for here.
        constexpr SInt32 kAhead = 4;
        const size_t bytes = size_t(m) * sizeof(EnginePixel);
        auto prefetch = [&](const EnginePixel* row, int write) {
            const char* p = reinterpret_cast<const char*>(row + c0);
            for (size_t b = 0; b < bytes; b += 64)
                write ? __builtin_prefetch(p + b, 1) : __builtin_prefetch(p + b, 0);
        };
        for (SInt32 y = top + 1; y < bottom; ++y) {
            if (hi + kAhead < n)
                prefetch(in[hi + kAhead], 0);
            if (y + kAhead < bottom)
                prefetch(out[y + kAhead], 1);
            const EnginePixel* add = y + half < n ? in[hi++] + c0 : nullptr;
            const EnginePixel* sub = y - half - 1 >= 0 ? in[lo++] + c0 : nullptr;
            gBoxKernels.stepResolve(sums.data(), add, sub, Sum(hi - lo), out[y] + c0, m);
        }
    }

    std::vector<Box> fBoxes;
    // The half width of the one box whose sums are whole numbers; -1 for
    // the double sums.
    SInt32 fWholeHalf = -1;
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
        thread_local ThreadVector<EnginePixel> out;
        out.resize(size_t(h));
        for (SInt32 y = 0; y < h; ++y)
            buffer[y] = source.LineStart(y)[column];
        fLine.Run(buffer, h, out.data(), top, bottom);
        for (SInt32 y = top; y < bottom; ++y)
            destination.LineStart(y)[column] = out[size_t(y)];
    }

    // Every row of the area, as the stepped pass cuts and polls them, the
    // calling thread taking bands too; true on a user's abort.
    bool ConvolveRows(const PixWorld& source, const PixWorld& destination) {
        HostBands bands(GetHost(), fArea.top, fArea.bottom, kMaxBands);
        bands.CallerRunsBands();
        return bands
            .Run(kPollLines,
                 [&](SInt32, SInt32 first, SInt32 last) {
                     for (SInt32 y = first; y <= last; ++y)
                         ConvolveRow(source, destination, y);
                 })
            .aborted;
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
        HostBands bands(GetHost(), fArea.left, fArea.right, kMaxBands);
        bands.CallerRunsBands();
        bands.Run(kPollLines, [&](SInt32, SInt32 first, SInt32 last) {
            const SInt32 c0 = std::max<SInt32>(first, 0);
            const SInt32 c1 = std::min<SInt32>(last + 1, w);
            fLine.RunColumns(in.data(), h, out.data(), c0, c1, fArea.top, fArea.bottom);
        });
    }

private:
    // As the stepped passes cut and poll their lines.
    static constexpr SInt32 kMaxBands = 16;
    static constexpr SInt32 kPollLines = 32;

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
    // The rows' image in the thread's kept block: frame after frame its
    // pages stay mapped, where a fresh image faults them in again, one
    // band at a time. Every pixel of it is written before it is read.
    const SInt32 width = source.Width(), height = source.Height();
    const size_t rowBytes = size_t(std::max<SInt32>(width, 0)) * sizeof(EnginePixel);
    KeptScratch scratch(rowBytes * size_t(std::max<SInt32>(height, 0)));
    PixWorld work(width, height, SInt32(rowBytes), scratch.Data());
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
    if (rows && static_cast<ExactConvolution*>(fRowPass)->ConvolveRows(source, work))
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
