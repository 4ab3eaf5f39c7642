#include "ChannelTriangleBlur.h"

#include "ChannelBlurSteps.h"

#include "ChannelTriangleBlurAvx2.h"
#include "ChannelTriangleBlurAvx512.h"
#include "ChannelTriangleBlurSse2.h"
#include "foundation/LException.h"
#include "jobs/BankQueue.h"
#include "jobs/Host.h"
#include "jobs/ProgressReporter.h"
#include "platform/SystemErrorBox.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr SInt32 kBadParameter = paramErr;
// Rows filtered before their outputs are scattered into the destination
// columns: each destination row then takes 128 bytes at a time.
constexpr SInt32 kBlockRows = 32;
constexpr double kNoBlur = 0.05;
// Rows of the eight-row kernel gathered before they go out: each
// destination row then takes 256 bytes at a time.
constexpr SInt32 kGatherRows = 64;
// The destination bytes from which a pass streams its rows.
constexpr int64_t kStreamBytes = int64_t(2) << 20;

using Buffer = ChannelBuffer<SInt32>;

inline int64_t Mul30(int64_t p, int64_t q) {
    return (p * q + (int64_t(1) << 29)) >> 30;
}

// Truncation toward zero, kept within 32 bits.
ZKT_ALWAYS_INLINE SInt32 TruncSaturate(long double v) {
    if (v >= 2147483647.0L)
        return INT32_MAX;
    if (v <= -2147483648.0L)
        return INT32_MIN;
    return SInt32(v);
}

inline SInt32 KernelHalfWidth(float radius) {
    return SInt32(std::ceil(double(radius)));
}

using channelblur::CheckPass;

// The row with its edge values repeated: e[i] = row[clamp(i, 0, W - 1)] for
// -(2n + 1) <= i <= W - 1 + n, the reach of the running sums.
class ExtendedRow {
public:
    ExtendedRow(SInt32 width, SInt32 n)
        : fWidth(width), fLead(2 * n + 1), fStore(size_t(width) + 3 * size_t(n) + 1) {}
    const SInt32* Fill(const SInt32* row) {
        SInt32* e = fStore.data();
        std::fill(e, e + fLead, row[0]);
        std::copy(row, row + fWidth, e + fLead);
        std::fill(e + fLead + fWidth, e + fStore.size(), row[fWidth - 1]);
        return e + fLead;
    }
    SInt32 Lead() const { return fLead; }

private:
    SInt32 fWidth;
    SInt32 fLead;
    std::vector<SInt32> fStore;
};

// Lines k = 0 .. rows - 1 of a block (each width values, one after another)
// into destination column y0 + k.
void ScatterBlock(Buffer* dst, const SInt32* lines, SInt32 width, SInt32 rows, SInt32 y0) {
    SInt32 x = 0;
#if defined(__SSE2__)
    // 4 x 4 tiles: four loads from four lines, four stores into four rows.
    const SInt32 rows4 = rows & ~3;
    for (; x + 4 <= width; x += 4) {
        for (SInt32 k = 0; k < rows4; k += 4)
            sse2::TransposeTile4(lines + size_t(k) * width + x, width, dst->Row(x) + y0 + k,
                                 dst->Row(x + 1) + y0 + k, dst->Row(x + 2) + y0 + k,
                                 dst->Row(x + 3) + y0 + k);
        for (SInt32 j = x; j < x + 4; ++j) {
            SInt32* d = dst->Row(j) + y0;
            for (SInt32 k = rows4; k < rows; ++k)
                d[k] = lines[size_t(k) * width + j];
        }
    }
#endif
    for (; x < width; ++x) {
        SInt32* d = dst->Row(x) + y0;
        for (SInt32 k = 0; k < rows; ++k)
            d[k] = lines[size_t(k) * width + x];
    }
}

// count values of fresh scratch: the thread's kept block where it is free,
// so that bands on the workers find their pages mapped pass after pass.
SInt32* ScratchValues(std::optional<KeptScratch>& scratch, size_t count) {
    scratch.emplace(count * sizeof(SInt32));
    if (scratch->Data() == nullptr)
        throw std::bad_alloc();
    return static_cast<SInt32*>(scratch->Data());
}

// Runs groupFn (first row, row count, scratch lines) over source rows
// first <= y < end, at most kGroup rows a call, each row into a scratch
// line, and scatters blocks of lines into the destination transposed.
template <int kGroup, class Report, class GroupFn>
void TransposedGroups(Buffer* dst, const Buffer* src, SInt32 first, SInt32 end, Report report,
                      GroupFn groupFn) {
    static_assert(kBlockRows % kGroup == 0, "groups must not straddle blocks");
    first = std::max<SInt32>(first, 0);
    end = std::min(end, src->Height());
    const SInt32 width = src->Width();
    if (first >= end || width <= 0)
        return;
    std::optional<KeptScratch> scratch;
    SInt32* lines = ScratchValues(scratch, size_t(kBlockRows) * size_t(width));
    for (SInt32 y0 = first; y0 < end; y0 += kBlockRows) {
        const SInt32 rows = std::min(kBlockRows, end - y0);
        for (SInt32 k = 0; k < rows; k += kGroup) {
            const SInt32 count = std::min<SInt32>(kGroup, rows - k);
            for (SInt32 j = 0; j < count; ++j)
                report(y0 + k + j);
            groupFn(y0 + k, count, lines + size_t(k) * width);
        }
        ScatterBlock(dst, lines, width, rows, y0);
    }
}

// The same, one row a call: rowFn (source row, scratch line).
template <class Report, class RowFn>
void TransposedPass(Buffer* dst, const Buffer* src, SInt32 first, SInt32 end, Report report,
                    RowFn rowFn) {
    TransposedGroups<1>(dst, src, first, end, report,
                        [&](SInt32 y, SInt32, SInt32* out) { rowFn(src->Row(y), out); });
}

void CopyTransposed(Buffer* dst, const Buffer* src) {
    const SInt32 width = src->Width();
    TransposedPass(
        dst, src, 0, src->Height(), [](SInt32) {},
        [width](const SInt32* row, SInt32* out) { std::copy(row, row + width, out); });
}

// One row of the fixed-point form; ef has room for the products
// mul(e[i], F), which are made as the values enter the window. The steps of
// the running sums are regrouped so that each sum takes one add per output;
// the integers are exact, so the order does not change a result.
void IntegerRow(const SInt32* e, int64_t* ef, SInt32 width, SInt32 n, int64_t fFixed, int64_t invD,
                SInt32 lo, SInt32 hi, SInt32* out) {
    const int64_t s0 = e[0];
    const int64_t f0 = Mul30(s0, fFixed);
    std::fill(ef - (2 * n + 1), ef, f0); // the repeated left edge
    int64_t right = int64_t(n + 1) * s0; // the n + 1 values from x on
    int64_t left = int64_t(n) * s0;      // the n values before x
    int64_t t = int64_t(n + 1) * (n + 1) * s0 - int64_t(2 * n + 1) * f0;
    const SInt32* entering = e + n;    // a: x + n
    const SInt32* passing = e - 1;     // b: x - 1
    const SInt32* leaving = e - n - 1; // c: x - n - 1
    int64_t* enteringF = ef + n;
    const int64_t* leavingF = ef - n - 1;
    auto step = [&](SInt32 x) {
        const int64_t a = entering[x];
        const int64_t fa = Mul30(a, fFixed);
        enteringF[x] = fa;
        const int64_t b = passing[x];
        right += a - b;
        t += right - (left + b) + (leavingF[x] - fa);
        left += b - leaving[x];
    };
    for (SInt32 x = -n; x < 0; ++x)
        step(x);
    for (SInt32 x = 0; x < width; ++x) {
        step(x);
        out[x] = SInt32(std::clamp<int64_t>(Mul30(t, invD), lo, hi));
    }
}

// kRows rows of the float form at once, each with its own sums, so that
// the rows' long chains of extended additions overlap. R and L are sums of
// 32-bit values, exact in 64-bit integers as in extended precision; only T
// rounds, and its operations keep their order.
template <int kRows>
ZKT_ALWAYS_INLINE void FloatRows(const SInt32* const* e, SInt32 width, SInt32 n, long double f,
                                 long double d, float invD, SInt32* const* out) {
    int64_t right[kRows], left[kRows];
    long double t[kRows];
    for (int k = 0; k < kRows; ++k) {
        const SInt32 s0 = e[k][0];
        right[k] = int64_t(n + 1) * s0;
        left[k] = int64_t(n) * s0;
        t[k] = d * (long double)s0;
    }
    const long double scale = invD;
    auto step = [&](SInt32 x) {
        for (int k = 0; k < kRows; ++k) {
            const int64_t a = e[k][x + n];
            right[k] += a;
            t[k] -= f * (long double)a;
            const int64_t b = e[k][x - 1];
            right[k] -= b;
            left[k] += b;
            t[k] += (long double)(right[k] - left[k]);
            const int64_t c = e[k][x - n - 1];
            left[k] -= c;
            t[k] += f * (long double)c;
        }
    };
    for (SInt32 x = -n; x < 0; ++x)
        step(x);
    for (SInt32 x = 0; x < width; ++x) {
        step(x);
        for (int k = 0; k < kRows; ++k)
            out[k][x] = TruncSaturate(t[k] * scale + 0.5L);
    }
}

constexpr int kFloatGroup = 4;

// One group of rows of the float form.
ZKT_ALWAYS_INLINE void FloatGroupBody(const SInt32* const* e, SInt32 count, SInt32 width, SInt32 n,
                                      long double f, long double d, float invD,
                                      SInt32* const* out) {
    if (count == kFloatGroup) {
        FloatRows<kFloatGroup>(e, width, n, f, d, invD, out);
        return;
    }
    for (SInt32 k = 0; k < count; ++k)
        FloatRows<1>(e + k, width, n, f, d, invD, out + k);
}

void FloatGroup(const SInt32* const* e, SInt32 count, SInt32 width, SInt32 n, long double f,
                long double d, float invD, SInt32* const* out) {
    FloatGroupBody(e, count, width, n, f, d, invD, out);
}

#if defined(__GNUC__) && defined(__x86_64__)
// The same code where SSE3 exists: its fisttp truncates in one step, where
// the baseline switches the x87 rounding mode twice for every value.
__attribute__((target("sse3"))) void FloatGroupSse3(const SInt32* const* e, SInt32 count,
                                                    SInt32 width, SInt32 n, long double f,
                                                    long double d, float invD, SInt32* const* out) {
    FloatGroupBody(e, count, width, n, f, d, invD, out);
}

using FloatGroupFn = decltype(&FloatGroup);
FloatGroupFn PickFloatGroup() {
    __builtin_cpu_init(); // this runs among the static initialisers
    return __builtin_cpu_supports("sse3") ? FloatGroupSse3 : FloatGroup;
}
const FloatGroupFn gFloatGroup = PickFloatGroup();

bool HasEightRowKernel() {
    static const bool has = __builtin_cpu_supports("avx512f") &&
                            __builtin_cpu_supports("avx512dq") &&
                            __builtin_cpu_supports("avx512vl");
    return has;
}

bool HasLanesKernel() {
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
}
#else
const auto gFloatGroup = FloatGroup;
#endif

#if defined(__GNUC__) && defined(__x86_64__)
// count values into a destination run, its whole cache lines past the
// caches: the runs of a block go to as many rows, each line of which would
// otherwise be read in before it is overwritten. The partial lines at the
// ends take plain stores.
inline void StreamRun(SInt32* d, const SInt32* s, SInt32 count) {
    const auto start = reinterpret_cast<std::uintptr_t>(d);
    SInt32 head = SInt32(((64 - start % 64) % 64) / sizeof(SInt32));
    if (start % sizeof(SInt32) != 0 || head + 16 > count) {
        std::memcpy(d, s, size_t(count) * sizeof(SInt32));
        return;
    }
    std::memcpy(d, s, size_t(head) * sizeof(SInt32));
    SInt32 i = head;
    for (; i + 16 <= count; i += 16)
        for (SInt32 j = i; j < i + 16; j += 4)
            _mm_stream_si128(reinterpret_cast<__m128i*>(d + j),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + j)));
    std::memcpy(d + i, s + i, size_t(count - i) * sizeof(SInt32));
}
#endif

// The work buffer's rows start on cache lines, so that bands, which hold
// whole 64-byte runs of a row, never share a line of it.
constexpr size_t kWorkAlign = 64;

template <class T> int64_t WorkRowBytes(const ChannelBuffer<T>& dst) {
    const int64_t width = dst.Height();
    return (width * int64_t(sizeof(T)) + int64_t(kWorkAlign) - 1) & ~int64_t(kWorkAlign - 1);
}

// The bytes of dst's transpose, rows padded to whole lines, with room to
// align its start; throws std::bad_alloc where that cannot be had, as an
// owned buffer would.
template <class T> size_t WorkBytes(const ChannelBuffer<T>& dst) {
    const int64_t width = dst.Height(), height = dst.Width();
    const int64_t rowBytes = WorkRowBytes(dst);
    const int64_t bytes = rowBytes * height;
    if (width < 0 || height < 0 || rowBytes > INT32_MAX || bytes > INT32_MAX)
        throw std::bad_alloc();
    return size_t(bytes) + kWorkAlign;
}

char* AlignedWork(void* data) {
    const uintptr_t p = reinterpret_cast<uintptr_t>(data);
    return static_cast<char*>(data) + ((kWorkAlign - p % kWorkAlign) % kWorkAlign);
}

} // namespace

template <class T>
ChannelBlur<T>::ChannelBlur(ProgressReporter& progress, ChannelBuffer<T>& dst,
                            ChannelBuffer<T>& src, Host* host)
    : fSrc(&src), fDst(&dst), fScratch(WorkBytes<T>(dst)),
      fWork(dst.Height(), dst.Width(), AlignedWork(fScratch.Data()), SInt32(WorkRowBytes(dst))),
      fProgress(&progress), fHost(host),
      fUseQueue(host != nullptr && host->GetBankQueue() != nullptr) {
    if (fScratch.Data() == nullptr)
        throw std::bad_alloc();
}

template <class T> void ChannelTriangleBlur<T>::Blur(float hRadius, float vRadius) {
    ChannelBuffer<T>* src = this->fSrc;
    ChannelBuffer<T>* dst = this->fDst;
    ChannelBuffer<T>& work = this->fWork;
    if (src->Width() != dst->Width() || src->Height() != dst->Height())
        throw LException(kBadParameter);
    const bool hBlur = !(double(hRadius) < kNoBlur);
    const bool vBlur = !(double(vRadius) < kNoBlur);
    // Both radii are checked before the first pass writes anything.
    if ((hBlur && !(hRadius <= kMaxRadius)) || (vBlur && !(vRadius <= kMaxRadius)))
        throw LException(kBadParameter);

    work.SetMaxValue(dst->MaxValue());
    if (hBlur)
        BlurPass(&work, src, hRadius);
    else
        CopyTransposed(&work, src);
    if (vBlur)
        BlurPass(dst, &work, vRadius);
    else
        CopyTransposed(dst, &work);
}

template <class T>
void ChannelTriangleBlur<T>::BlurPass(ChannelBuffer<T>* dst, ChannelBuffer<T>* src, float radius) {
    CheckPass(dst, src, radius, kMaxRadius);
    this->RunPass(dst, src, radius);
}

template <class T>
void ChannelBlur<T>::RunPass(ChannelBuffer<T>* dst, ChannelBuffer<T>* src, float radius) {
    if (fUseQueue) {
        ChannelBlurPassProcess<T> process(fHost, this, src->Height(), dst, src, radius);
        process.Process();
        return;
    }
    BlurPassLines(dst, src, radius, 0, src->Height());
}

template <class T>
void ChannelTriangleBlur<T>::BlurPassLines(ChannelBuffer<T>* dst, ChannelBuffer<T>* src,
                                           float radius, SInt32 first, SInt32 end) {
    if (NeedsFloatPass(src, radius))
        BlurPassFloat(dst, src, radius, first, end);
    else
        BlurPassInt(dst, src, radius, first, end);
}

template <class T>
bool ChannelTriangleBlur<T>::NeedsFloatPass(ChannelBuffer<T>* src, float radius) {
    if (radius >= 180.0f)
        return true;
    return double(radius) * double(radius) * double(src->MaxValue()) > 2147483648.0;
}

template <class T> void ChannelTriangleBlur<T>::ReportRow(SInt32 row, SInt32 rows) const {
    if (!this->fUseQueue)
        this->fProgress->progress(row, rows, 0.0f, 1.0f);
}

template <class T>
void ChannelTriangleBlur<T>::BlurPassFloat(ChannelBuffer<T>* dst, ChannelBuffer<T>* src,
                                           float radius, SInt32 first, SInt32 end) {
    CheckPass(dst, src, radius, kMaxRadius);
    TRACE("blurPassFloat\n");
    const SInt32 n = KernelHalfWidth(radius);
    const long double f = (long double)n - (long double)radius;
    const long double d = (long double)(n + 1) * (n + 1) - (long double)(2 * n + 1) * f;
    const float invD = float(1.0 / double(d));
    const SInt32 width = src->Width();
    const SInt32 rows = src->Height();
    constexpr int kGroup = kFloatGroup;
    std::vector<ExtendedRow> ext(kGroup, ExtendedRow(width, n));
    TransposedGroups<kGroup>(
        dst, src, first, end, [this, rows](SInt32 y) { ReportRow(y, rows); },
        [&](SInt32 y, SInt32 count, SInt32* lines) {
            const SInt32* e[kGroup];
            SInt32* out[kGroup];
            for (SInt32 k = 0; k < count; ++k) {
                e[k] = ext[size_t(k)].Fill(src->Row(y + k));
                out[k] = lines + size_t(k) * width;
            }
            gFloatGroup(e, count, width, n, f, d, invD, out);
        });
}

template <class T>
void ChannelTriangleBlur<T>::BlurPassInt(ChannelBuffer<T>* dst, ChannelBuffer<T>* src, float radius,
                                         SInt32 first, SInt32 end) {
    CheckPass(dst, src, radius, kMaxRadius);
    const SInt32 n = KernelHalfWidth(radius);
    const int64_t fFixed = int64_t((double(n) - double(radius)) * 1073741824.0 + 0.5);
    const int64_t dFixed = int64_t(
        65536.0 * (double(n + 1) * (n + 1) - double(2 * n + 1) * double(fFixed) / 1073741824.0) +
        0.5);
    const int64_t invD = ((int64_t(1) << 46) + std::abs(dFixed) / 2) / dFixed;
    const SInt32 lo = dst->MinValue();
    const SInt32 hi = dst->MaxValue();
    const SInt32 width = src->Width();
    const SInt32 rows = src->Height();
    SInt32 y = std::max<SInt32>(first, 0);
    end = std::min(end, rows);
#if defined(__GNUC__) && defined(__x86_64__)
    // Eight rows a step where the processor has the lanes. The outputs of a
    // block of rows gather column by column, then each destination row takes
    // the block's values at once: whole cache lines, and one visit to each
    // row's page for the block rather than one for every eight rows. With
    // AVX2 the sums wrap in 32-bit lanes; rows whose values are too large
    // for them go one at a time.
    const bool wide = HasEightRowKernel();
    const bool narrow = !wide && HasLanesKernel() && avx2::TakesConstants(fFixed, invD);
    if ((wide || narrow) && width > 0 && y + 8 <= end) {
        const size_t extended = size_t(8) * (size_t(width) + 3 * size_t(n) + 1);
        std::optional<KeptScratch> scratch;
        SInt32* const interleaved =
            ScratchValues(scratch, (narrow ? 2 : 1) * extended + size_t(width) * kGatherRows);
        SInt32* const products = interleaved + extended;
        SInt32* const block = interleaved + (narrow ? 2 : 1) * extended;
        std::optional<ExtendedRow> alone;
        std::vector<int64_t> aloneScaled;
        std::vector<SInt32> aloneLine;
        // A destination larger than the caches is written past them; a
        // small one is left in them for what reads it next.
        const bool stream = int64_t(width) * dst->RowBytes() >= kStreamBytes;
        while (y + 8 <= end) {
            const SInt32 count = std::min(kGatherRows, end - y) & ~7;
            for (SInt32 k = 0; k < count; k += 8) {
                const SInt32* eight[8];
                for (SInt32 j = 0; j < 8; ++j) {
                    ReportRow(y + k + j, rows);
                    eight[j] = src->Row(y + k + j);
                }
                if (wide) {
                    avx512::IntegerRowsEight(eight, width, n, fFixed, invD, lo, hi, interleaved,
                                             block + k, kGatherRows);
                    continue;
                }
                if (avx2::IntegerRowsEight(eight, width, n, fFixed, invD, lo, hi, interleaved,
                                           products, block + k, kGatherRows))
                    continue;
                if (!alone) {
                    alone.emplace(width, n);
                    aloneScaled.resize(size_t(width) + 3 * size_t(n) + 1);
                    aloneLine.resize(size_t(width));
                }
                for (SInt32 j = 0; j < 8; ++j) {
                    IntegerRow(alone->Fill(eight[j]), aloneScaled.data() + alone->Lead(), width, n,
                               fFixed, invD, lo, hi, aloneLine.data());
                    for (SInt32 x = 0; x < width; ++x)
                        block[size_t(x) * kGatherRows + size_t(k + j)] = aloneLine[size_t(x)];
                }
            }
            const SInt32* column = block;
            if (!stream) {
                for (SInt32 x = 0; x < width; ++x, column += kGatherRows)
                    std::memcpy(dst->Row(x) + y, column, size_t(count) * sizeof(SInt32));
            } else if (count == kGatherRows) {
                for (SInt32 x = 0; x < width; ++x, column += kGatherRows)
                    StreamRun(dst->Row(x) + y, column, kGatherRows);
            } else {
                for (SInt32 x = 0; x < width; ++x, column += kGatherRows)
                    StreamRun(dst->Row(x) + y, column, count);
            }
            y += count;
        }
        // The streamed lines are seen by other threads only after a fence.
        if (stream)
            _mm_sfence();
    }
#endif
    if (y >= end)
        return;
    ExtendedRow ext(width, n);
    std::vector<int64_t> scaled(size_t(width) + 3 * size_t(n) + 1);
    TransposedPass(
        dst, src, y, end, [this, rows](SInt32 row) { ReportRow(row, rows); },
        [&](const SInt32* row, SInt32* out) {
            IntegerRow(ext.Fill(row), scaled.data() + ext.Lead(), width, n, fFixed, invD, lo, hi,
                       out);
        });
}

template <class T>
ChannelBlurPassProcess<T>::ChannelBlurPassProcess(Host* host, ChannelBlur<T>* blur, SInt32 lines,
                                                  ChannelBuffer<T>* dst, ChannelBuffer<T>* src,
                                                  float radius)
    : LineGroup(host), fRadius(radius), fLines(std::max<SInt32>(lines, 0)), fDst(dst), fBlur(blur),
      fSrc(src) {
    // The bands are cut in blocks of rows, the first and last maybe short.
    fLead = LeadRows(dst);
    LineGroupSetup(SInt32((int64_t(fLines) + fLead + kBandRows - 1) / kBandRows),
                   BandsPerProcessor(kBandsPerProcessor), 0);
    // Nothing is polled while the bands run, so the calling thread takes
    // bands too instead of only waiting.
    SetCallerRunsBands(true);
}

template <class T> SInt32 ChannelBlurPassProcess<T>::LeadRows(const ChannelBuffer<T>* dst) {
    // Source row y fills value y of every destination row. Where all the
    // rows start at one place in a cache line, the blocks are shifted so
    // that their edges fall on line edges.
    constexpr int64_t kLine = 64;
    if (dst == nullptr || (int64_t(kBandRows) * int64_t(sizeof(T))) % kLine != 0 ||
        dst->RowBytes() % kLine != 0)
        return 0;
    const uintptr_t start = reinterpret_cast<uintptr_t>(dst->Row(0));
    if (start % sizeof(T) != 0)
        return 0;
    const SInt32 onLine = SInt32(((kLine - int64_t(start % kLine)) % kLine) / int64_t(sizeof(T)));
    return (kBandRows - onLine % kBandRows) % kBandRows;
}

template <class T> void ChannelBlurPassProcess<T>::Process() {
    BankQueue* queue = GetHost() != nullptr ? GetHost()->GetBankQueue() : nullptr;
    // The float form's rows are slow enough that whole bands end unevenly
    // (a few bands over the threads, each thread at its own pace): its band
    // jobs take short runs of blocks instead of a band's worth.
    LineRuns runs = CutRuns(fBlur->NeedsFloatPass(fSrc, fRadius) ? kClaimBlocks : 0);
    RunBands(queue, kNoAbortPolling, [&](SInt32, SInt32, SInt32) {
        for (SInt32 first, last; runs.Take(first, last);) {
            const int64_t from = int64_t(first) * kBandRows - fLead;
            const int64_t to = (int64_t(last) + 1) * kBandRows - fLead;
            fBlur->BlurPassLines(fDst, fSrc, fRadius, SInt32(std::max<int64_t>(from, 0)),
                                 SInt32(std::min<int64_t>(to, fLines)));
        }
    });
}

template class ChannelBlur<SInt32>;
template class ChannelTriangleBlur<SInt32>;
template class ChannelBlurPassProcess<SInt32>;
template class ChannelBlur<unsigned char>;
template class ChannelTriangleBlur<unsigned char>;
template class ChannelBlurPassProcess<unsigned char>;
template class ChannelBlur<float>;
template class ChannelTriangleBlur<float>;
template class ChannelBlurPassProcess<float>;

ZKT_END_NAMESPACE
