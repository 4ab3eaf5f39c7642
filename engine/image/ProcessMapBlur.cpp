// The fractional-radius box filter of process maps and their fixed
// five- and three-tap filters.
#include "ProcessMap.h"

#include "ProcessMapBlurProcess.h"
#include "ProcessMapMath.h"
#include "foundation/LException.h"
#include "jobs/BankQueue.h"
#include "jobs/Host.h"
#include "jobs/LensFlareTestParms.h"
#include "platform/ProcessTimer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>

ZKT_BEGIN_NAMESPACE

using namespace processmap;

namespace {

// The box window of a line of n samples: weight 256 at x-R+1 .. x+R-1
// and b at x-R and x+R; the ends renormalised by the taps inside the line.
// The running sums and their products are 64-bit, so 16-bit levels and
// 16.16 values pass as well as 8-bit ones.
//
// It filters `lanes` neighbouring lines at once (adjacent values, samples
// `step` apart), so that columns are walked a row at a time; each lane's
// arithmetic is that of a line on its own.
enum { kMaxLanes = 32 };

template <int kLanes>
void BoxLanes(const SInt32* in, SInt32* out, std::ptrdiff_t step, SInt32 n, SInt32 lanes,
              SInt32 count, SInt32 b) {
    if (kLanes > 0)
        lanes = kLanes;
    auto s = [=](SInt32 i, SInt32 k) { return int64_t(in[i * step + k]); };
    auto put = [=](SInt32 i, SInt32 k, int64_t v) { out[i * step + k] = SInt32(v); };
    // The window must fit the line; a window of less than one sample is the
    // identity.
    const SInt32 R = std::min(count, (n - 1) / 2);
    if (R < 1) {
        for (SInt32 i = 0; i < n; ++i)
            for (SInt32 k = 0; k < lanes; ++k)
                put(i, k, s(i, k));
        return;
    }
    b = std::clamp<SInt32>(b, 0, 255);
    const int64_t g = 256 - b;
    const int64_t e = 256 * (2 * int64_t(R) - 1) + 2 * int64_t(b);
    const int64_t f = 524288 / e;

    int64_t S[kMaxLanes];
    for (SInt32 k = 0; k < lanes; ++k)
        S[k] = b * s(R, k);
    for (SInt32 i = 0; i < R; ++i)
        for (SInt32 k = 0; k < lanes; ++k)
            S[k] += 256 * s(i, k);
    int64_t W = 256 * int64_t(R) + b;
    for (SInt32 k = 0; k < lanes; ++k)
        put(0, k, S[k] / W);
    for (SInt32 x = 1; x <= R; ++x) {
        W += x == R ? b : 256;
        for (SInt32 k = 0; k < lanes; ++k) {
            S[k] += g * s(x + R - 1, k) + b * s(x + R, k);
            if (x == R)
                S[k] -= g * s(0, k);
            put(x, k, S[k] / W);
        }
    }
    for (SInt32 x = R + 1; x <= n - R - 1; ++x) {
        for (SInt32 k = 0; k < lanes; ++k) {
            S[k] += g * s(x + R - 1, k) + b * s(x + R, k) - b * s(x - R - 1, k) - g * s(x - R, k);
            put(x, k, (S[k] * f) >> 19);
        }
    }
    int64_t divisor = e - b;
    for (SInt32 x = n - R; x < n; ++x) {
        for (SInt32 k = 0; k < lanes; ++k) {
            if (x == n - R)
                S[k] += g * s(n - 1, k) - b * s(x - R - 1, k) - g * s(x - R, k);
            else
                S[k] -= b * s(x - R - 1, k) + g * s(x - R, k);
            put(x, k, S[k] / divisor);
        }
        divisor -= 256;
    }
}

// The 16.16 binomial weights of the five-tap blur.
const SInt32 kBinomial[5] = {PyramidWeight(0.0625), PyramidWeight(0.25), PyramidWeight(0.375),
                             PyramidWeight(0.25), PyramidWeight(0.0625)};

// Frees the box filter's scratch block however the blur ends.
class TempBlock {
public:
    TempBlock(SInt32*& slot, SInt32 count) : fSlot(slot) {
        fSlot = new (std::nothrow) SInt32[size_t(count)];
        if (fSlot == nullptr)
            throw LException(memFullErr);
    }
    ~TempBlock() {
        delete[] fSlot;
        fSlot = nullptr;
    }
    TempBlock(const TempBlock&) = delete;
    TempBlock& operator=(const TempBlock&) = delete;

private:
    SInt32*& fSlot;
};

} // namespace

void ProcessMap::BlurMap(float radius, Host* host, bool boxFilter, SInt32 maxValue) {
    // No radius, or a meaningless one, leaves the map as it is.
    if (!(radius > 0.0f))
        return;
    if (host != nullptr)
        fContext = host;
    if (!boxFilter) {
        BlurMapToMap(radius, radius, host, this, maxValue);
        return;
    }
    if (fMap == nullptr || ValueCount() == 0)
        return;
    TempBlock temp(fTempMap, ValueCount());
    // Any window wider than the map is cut to it, so a huge radius only
    // needs to stay countable.
    radius = std::min(radius, 1.0e6f);
    const SInt32 h = SInt32(radius);
    const SInt32 hf = SInt32((radius - float(h)) * 256.0f);
    HorizontalConvolution(h + 1, hf);
    const float v = fFieldRendering ? radius * 0.5f : radius;
    const SInt32 vv = SInt32(v);
    const SInt32 vf = SInt32((v - float(vv)) * 256.0f);
    VerticalConvolution(vv + 1, vf);
}

void ProcessMap::HorizontalConvolution(SInt32 count, SInt32 fraction) {
    BoxConvolution(true, count, fraction);
}

void ProcessMap::VerticalConvolution(SInt32 count, SInt32 fraction) {
    BoxConvolution(false, count, fraction);
}

void ProcessMap::BoxConvolution(bool rows, SInt32 count, SInt32 fraction) {
    std::optional<ProcessTimer> timer;
    if (gLensFlareTestParms[kStepTimingParm] == kTimeBoxBlurPasses)
        timer.emplace(rows ? "ProcessMap::HorizontalConvolution"
                           : "ProcessMap::VerticalConvolution");
    if (fTempMap == nullptr || fMap == nullptr)
        return;
    count = std::min(count, std::min(fWidth, fHeight) / 2 - 1);
    const SInt32 lines = rows ? fHeight : fWidth;
    if (gLensFlareTestParms[0] == 0 && fContext != nullptr) {
        BankQueue* queue = fContext->GetBankQueue();
        const SInt32 groups =
            queue != nullptr
                ? LineGroup::BandsPerProcessor(ProcessMapBlurProcess::kBandsPerProcessor)
                : 1;
        ProcessMapBlurProcess process(fContext, this, queue != nullptr, rows, count, fraction);
        process.LineGroupSetup(lines, groups, 0);
        process.Process();
        // Rows the horizontal pass left undone still reach the vertical pass
        // as they were, never as stale scratch.
        if (process.IsAborted() && rows)
            CopyRowsToTemp(process.StoppedAt());
        return;
    }
    if (rows) {
        for (SInt32 line = 0; line < lines; ++line)
            RowConvolution(count, fraction, line);
    } else {
        ColumnConvolutions(count, fraction, 0, lines - 1);
    }
}

void ProcessMap::CopyRowsToTemp(SInt32 firstRow) {
    for (SInt32 row = std::max<SInt32>(firstRow, 0); row < fHeight; ++row)
        std::memcpy(TempMapLineStart(row), fRowTable[row], size_t(fWidth) * sizeof(SInt32));
}

void ProcessMap::RowConvolution(SInt32 count, SInt32 fraction, SInt32 row) {
    if (fTempMap == nullptr || row < 0 || row >= fHeight)
        return;
    BoxLanes<1>(fRowTable[row], TempMapLineStart(row), 1, fWidth, 1, count, fraction);
}

void ProcessMap::ColumnConvolution(SInt32 count, SInt32 fraction, SInt32 column) {
    ColumnConvolutions(count, fraction, column, column);
}

void ProcessMap::ColumnConvolutions(SInt32 count, SInt32 fraction, SInt32 first, SInt32 last) {
    if (fTempMap == nullptr)
        return;
    first = std::max<SInt32>(first, 0);
    last = std::min(last, fWidth - 1);
    for (SInt32 c = first; c <= last; c += kMaxLanes) {
        const SInt32 lanes = std::min<SInt32>(kMaxLanes, last - c + 1);
        BoxLanes<0>(fTempMap + c, fMap + c, fWidth, fHeight, lanes, count, fraction);
    }
}

void ProcessMap::BlurFixedMap(ProcessMap* dst) const {
    if (dst == nullptr || fMap == nullptr || dst->fMap == nullptr)
        return;
    ProcessMap temp(fHeight, fWidth, fFieldRendering, true, fDataType);
    const SInt32 W = fWidth, H = fHeight;
    for (SInt32 y = 0; y < H; ++y) {
        const SInt32* s = fRowTable[y];
        SInt32* t = temp.fRowTable[y];
        // Taps outside the row are left out; inside all five exist.
        auto edge = [&](SInt32 x) {
            UInt32 sum = 0;
            for (SInt32 i = 0; i < 5; ++i) {
                const SInt32 c = x + i - 2;
                if (c >= 0 && c < W)
                    sum += UInt32(FixMul(kBinomial[i], s[c]));
            }
            t[x] = SInt32(sum);
        };
        const SInt32 inner = std::min<SInt32>(2, W);
        for (SInt32 x = 0; x < inner; ++x)
            edge(x);
        for (SInt32 x = 2; x < W - 2; ++x)
            t[x] = SInt32(
                UInt32(FixMul(kBinomial[0], s[x - 2])) + UInt32(FixMul(kBinomial[1], s[x - 1])) +
                UInt32(FixMul(kBinomial[2], s[x])) + UInt32(FixMul(kBinomial[3], s[x + 1])) +
                UInt32(FixMul(kBinomial[4], s[x + 2])));
        for (SInt32 x = std::max(W - 2, inner); x < W; ++x)
            edge(x);
    }
    // Cleared only now, so that dst may be this map.
    dst->Set(0);
    const SInt32 rows = std::min(H, dst->fHeight), columns = std::min(W, dst->fWidth);
    const SInt32* taps[5];
    for (SInt32 y = 0; y < rows; ++y) {
        SInt32* d = dst->fRowTable[y];
        SInt32 weights[5];
        SInt32 n = 0;
        for (SInt32 i = 0; i < 5; ++i) {
            const SInt32 r = y + i - 2;
            if (r >= 0 && r < H) {
                taps[n] = temp.fRowTable[r];
                weights[n++] = kBinomial[i];
            }
        }
        for (SInt32 x = 0; x < columns; ++x) {
            UInt32 sum = 0;
            for (SInt32 i = 0; i < n; ++i)
                sum += UInt32(FixMul(weights[i], taps[i][x]));
            d[x] = SInt32(sum);
        }
    }
}

void ProcessMap::FilterMap(ProcessMap* dst, const float* hKernel, const float* vKernel) const {
    if (dst == nullptr || hKernel == nullptr || vKernel == nullptr || fMap == nullptr ||
        dst->fMap == nullptr)
        return;
    // Nearest 16.16 weights, ties to even.
    SInt32 h[3], v[3];
    for (SInt32 j = 0; j < 3; ++j) {
        h[j] = SInt32(std::nearbyint(double(hKernel[j]) * 65536.0));
        v[j] = SInt32(std::nearbyint(double(vKernel[j]) * 65536.0));
    }
    ProcessMap temp(fHeight, fWidth, fDataType);
    for (SInt32 y = 0; y < fHeight; ++y) {
        const SInt32* s = fRowTable[y];
        SInt32* t = temp.fRowTable[y];
        for (SInt32 x = 0; x < fWidth; ++x) {
            UInt32 sum = 0;
            for (SInt32 j = 0; j < 3; ++j) {
                const SInt32 c = x + j - 1;
                if (c >= 0 && c < fWidth)
                    sum += UInt32(FixMul(h[j], s[c]));
            }
            t[x] = SInt32(sum);
        }
    }
    const SInt32 rows = std::min(fHeight, dst->fHeight), columns = std::min(fWidth, dst->fWidth);
    for (SInt32 y = 0; y < rows; ++y) {
        SInt32* d = dst->fRowTable[y];
        for (SInt32 x = 0; x < columns; ++x) {
            UInt32 sum = UInt32(d[x]);
            for (SInt32 j = 0; j < 3; ++j) {
                const SInt32 r = y + j - 1;
                if (r >= 0 && r < fHeight)
                    sum += UInt32(FixMul(v[j], temp.fRowTable[r][x]));
            }
            d[x] = SInt32(sum);
        }
    }
}

ZKT_END_NAMESPACE
