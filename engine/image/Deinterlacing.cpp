#include "Deinterlacing.h"

#include "WorkImage.h"

#include "PixWorldRows.h"
#include "PixelRuns.h"
#include "foundation/LException.h"
#include "jobs/BandedRows.h"
#include "platform/Handles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

using Channel = decltype(EnginePixel::alpha);
using ByteBuffer = ChannelBuffer<unsigned char>;

constexpr SInt32 kBadParameter = paramErr;
constexpr int kMaxHalfWindow = 32767;

inline SInt32 LumaSum(const EnginePixel& p) {
    return 77 * SInt32(p.red) + 150 * SInt32(p.green) + 29 * SInt32(p.blue);
}

// The comb detector works in 8-bit luma units in both builds: the 16-bit
// sum is brought onto the 8-bit sum's scale (x 255 / 0x8000) before it is
// cut to a level, so a widened frame gives the 8-bit build's lumas and
// motion decision. A host's widening truncates each channel by up to half a
// 16-bit step, which moves that sum down by up to about one; the added three
// keep a widened level on its level (109 widens to 14006, whose sum lands
// 0.2 below 109 x 256).
inline SInt32 CombLuma(const EnginePixel& p) {
#if ZKT_IS_16BIT
    return (SInt32((int64_t(LumaSum(p)) * 255 + 0x8000) >> 15) + 3) >> 8;
#else
    return LumaSum(p) >> 8;
#endif
}

// The direction search compares lumas of the build's own scale.
inline SInt32 EdgeLuma(const EnginePixel& p) {
    return LumaSum(p) >> 8;
}

// Truncation toward zero kept within 32 bits; NaN gives 0.
inline SInt32 TruncSaturate(double v) {
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return SInt32(v);
}

bool Covers(const PixWorldAccessor& a) {
    return a.base != nullptr && a.width > 0 && a.height > 0;
}

// Row k of the window: |k| mirrored once at the bottom and kept inside the
// rows, so that a window taller than the image still reads image rows.
inline SInt32 WindowRow(int64_t k, SInt32 height) {
    int64_t m = k < 0 ? -k : k;
    if (m >= height)
        m = 2 * int64_t(height) - 2 - m;
    return SInt32(std::clamp<int64_t>(m, 0, height - 1));
}

// Pixels with n >= 7 set among their 3 x 3 neighbours (edges clamped, so
// counted twice) become 255, those with n <= 2 become 0.
void CleanCombMask(ByteBuffer& mask, Host* host) {
    const SInt32 height = mask.Height(), width = mask.Width();
    const ByteBuffer before(mask);
    BandedRows(host, height, 0, [&, width, height](SInt32 y) {
        const unsigned char* rows[3] = {before.Row(std::max(y - 1, 0)), before.Row(y),
                                        before.Row(std::min(y + 1, height - 1))};
        unsigned char* out = mask.Row(y);
        for (SInt32 x = 0; x < width; ++x) {
            const SInt32 columns[3] = {std::max(x - 1, 0), x, std::min(x + 1, width - 1)};
            int n = 0;
            for (const unsigned char* row : rows)
                for (SInt32 c : columns)
                    n += row[c] != 0;
            if (n >= 7)
                out[x] = 255;
            else if (n <= 2)
                out[x] = 0;
        }
    });
}

// A weighted maximum over offsets -3..3, first along rows, then columns.
void SpreadCombMask(ByteBuffer& mask, Host* host) {
    static constexpr SInt32 kWeights[7] = {16384, 32768, 65536, 65536, 65536, 32768, 16384};
    const SInt32 height = mask.Height(), width = mask.Width();
    auto weighted = [](SInt32 v, int k) { return (v * kWeights[k] + 0x8000) >> 16; };
    ByteBuffer across(mask);
    BandedRows(host, height, 0, [&, width, height](SInt32 y) {
        const unsigned char* in = mask.Row(y);
        unsigned char* out = across.Row(y);
        for (SInt32 x = 0; x < width; ++x) {
            SInt32 best = in[x];
            for (int k = 0; k < 7; ++k)
                best = std::max(best, weighted(in[std::clamp(x + k - 3, 0, width - 1)], k));
            out[x] = static_cast<unsigned char>(best);
        }
    });
    BandedRows(host, height, 0, [&, width, height](SInt32 y) {
        const unsigned char* rows[7];
        for (int k = 0; k < 7; ++k)
            rows[k] = across.Row(std::clamp(y + k - 3, 0, height - 1));
        unsigned char* out = mask.Row(y);
        for (SInt32 x = 0; x < width; ++x) {
            SInt32 best = rows[3][x];
            for (int k = 0; k < 7; ++k)
                best = std::max(best, weighted(rows[k][x], k));
            out[x] = static_cast<unsigned char>(best);
        }
    });
}

} // namespace

void GenerateCombMask(ByteBuffer& mask, PixWorldAccessor& src, int halfWindow, float sensitivity,
                      SInt32 height, SInt32 width, Host* host) {
    if (halfWindow > kMaxHalfWindow)
        throw LException(kBadParameter);
    height = Covers(src) ? std::clamp(height, 0, src.height) : 0;
    width = Covers(src) ? std::clamp(width, 0, src.width) : 0;
    if (mask.Width() != width || mask.Height() != height)
        mask = ByteBuffer(width, height);
    if (height <= 0 || width <= 0)
        return;

    const float oneMinus = 1.0f - sensitivity;
    const SInt32 threshold =
        TruncSaturate((std::pow(100.0, double(oneMinus)) * 0.01 - 0.00654972) * 255.0);
    const int64_t a = std::max(halfWindow, 1);
    const int64_t scale = int64_t(double(float(5.0 / double(2 * a))) * 65536.0 + 0.5);

    // Every row's luma, negated on even rows: the window sums alternate.
    std::vector<SInt32> luma(size_t(height) * size_t(width));
    BandedRows(host, height, 0, [&, width](SInt32 m) {
        const EnginePixel* row = src.Row(m);
        SInt32* out = luma.data() + size_t(m) * width;
        for (SInt32 x = 0; x < width; ++x)
            out[x] = (m & 1) == 0 ? -CombLuma(row[x]) : CombLuma(row[x]);
    });
    // The window of row j holds rows j - a + 1 .. j + a; columns first ..
    // last at once (whole sums: the columns may go in bands).
    // The scalars by value: the sums' stores could otherwise stand for them.
    auto columns = [&luma, &mask, height, width, a, scale, threshold](SInt32 first, SInt32 last) {
        std::vector<int64_t> sum(size_t(last - first + 1), 0);
        for (int64_t j = -2 * a; j < height; ++j) {
            const SInt32* entering = luma.data() + size_t(WindowRow(j + a, height)) * width;
            for (SInt32 x = first; x <= last; ++x)
                sum[size_t(x - first)] += entering[x];
            if (j < 0)
                continue;
            const SInt32* leaving = luma.data() + size_t(WindowRow(j - a, height)) * width;
            unsigned char* out = mask.Row(SInt32(j));
            for (SInt32 x = first; x <= last; ++x) {
                int64_t& s = sum[size_t(x - first)];
                s -= leaving[x];
                const int64_t v = std::min<int64_t>(((std::llabs(s) * scale) + 0x8000) >> 16, 255);
                out[x] = v >= threshold ? 255 : 0;
            }
        }
    };
    // A few wide bands: each walks every row, and narrow ones would read the
    // rows in short pieces.
    HostBands bands(host, 0, width, 8);
    if (bands.Queued()) {
        bands.CallerRunsBands();
        bands.Run(kNoAbortPolling,
                  [&](SInt32, SInt32 first, SInt32 last) { columns(first, last); });
    } else {
        columns(0, width - 1);
    }
    CleanCombMask(mask, host);
    SpreadCombMask(mask, host);
}

void CopyField(const PixWorld& dst, PixWorldAccessor& src, int field) {
    if (!pixrows::HasEnginePixels(dst) || !Covers(src))
        return;
    const SInt32 rows = std::min(dst.Height(), src.height);
    const SInt32 columns = std::min(dst.Width(), src.width);
    for (SInt32 y = std::max(field, field & 1); y < rows; y += 2)
        CopyPixels(src.Row(y), dst.LineStart(y), columns);
}

void CopyField(const PixWorld& dst, const PixWorld& src, int field) {
    PixWorldAccessor source(src, 0);
    CopyField(dst, source, field);
}

void InterpolateELA(const PixWorld& dst, PixWorldAccessor& src, ByteBuffer& mask, int range,
                    int field, SInt32 height, SInt32 width, UInt32, Host* host) {
    if (!pixrows::HasEnginePixels(dst) || !Covers(src))
        return;
    height = std::min({height, dst.Height(), src.height, mask.Height()});
    width = std::min({width, dst.Width(), src.width, mask.Width()});
    if (height <= 0 || width <= 0)
        return;
    // Beyond the row every direction reads the same clamped pixels, so a
    // wider search finds nothing new.
    range = std::clamp(range, 0, int(width));

    // The field's rows, each pair of rows one step, in bands.
    const SInt32 start = std::max(field, field & 1);
    const SInt32 steps = height > start ? (height - start + 1) / 2 : 0;
    // The scalars by value: the pixels' stores could otherwise stand for them.
    auto rows = [&dst, &src, &mask, start, height, width, range](SInt32 firstStep,
                                                                 SInt32 lastStep) {
        std::vector<SInt32> lumaAbove(static_cast<size_t>(width)),
            lumaBelow(static_cast<size_t>(width));
        for (SInt32 y = start + 2 * firstStep; y <= start + 2 * lastStep; y += 2) {
            const EnginePixel* above = src.Row(std::max(y - 1, 0));
            const EnginePixel* below = src.Row(std::min(y + 1, height - 1));
            const EnginePixel* line = src.Row(y);
            const unsigned char* weights = mask.Row(y);
            EnginePixel* out = dst.LineStart(y);
            for (SInt32 x = 0; x < width; ++x) {
                lumaAbove[x] = EdgeLuma(above[x]);
                lumaBelow[x] = EdgeLuma(below[x]);
            }
            const SInt32* ya = lumaAbove.data();
            const SInt32* yb = lumaBelow.data();
            for (SInt32 x = 0; x < width; ++x) {
                const SInt32 m = weights[x];
                const EnginePixel p0 = line[x];
                if (m == 0) {
                    out[x] = p0;
                    continue;
                }
                // Agreement along the two diagonals around x.
                int64_t d1 = 0, d2 = 0;
                const SInt32 jFirst = std::max(-range, -x);
                const SInt32 jEnd = std::min(range, width - 1 - x); // x + j + 1 < width
                for (SInt32 j = jFirst; j < jEnd; ++j) {
                    d1 += std::abs(ya[x + j] - yb[x + j + 1]);
                    d2 += std::abs(ya[x + j + 1] - yb[x + j]);
                }
                auto nine = [](int64_t v) { return (v * 58982 + 0x8000) >> 16; };
                SInt32 dLow = 0, dHigh = 0;
                if (!(d1 >= nine(d2) && d2 >= nine(d1))) {
                    if (d1 < d2)
                        dLow = -range;
                    else
                        dHigh = range;
                }
                SInt32 bestA = x, bestB = x;
                SInt32 bestCost = INT32_MAX;
                for (SInt32 d = dLow; d <= dHigh; ++d) {
                    const SInt32 a = std::clamp(x + d, 0, width - 1);
                    const SInt32 b = std::clamp(x - d, 0, width - 1);
                    SInt32 cost = std::abs(ya[a] - yb[b]);
                    if (d != 0)
                        cost += std::min(std::abs(ya[a] - ya[x]), std::abs(yb[b] - yb[x]));
                    if (cost < bestCost) {
                        bestCost = cost;
                        bestA = a;
                        bestB = b;
                    }
                }
                const EnginePixel& pa = above[bestA];
                const EnginePixel& pb = below[bestB];
                const SInt32 r = (SInt32(pa.red) + pb.red) >> 1;
                const SInt32 g = (SInt32(pa.green) + pb.green) >> 1;
                const SInt32 b = (SInt32(pa.blue) + pb.blue) >> 1;
                if (m == 255) {
                    out[x] =
                        EnginePixel(Channel(kEngineChannelMax), Channel(r), Channel(g), Channel(b));
                    continue;
                }
#if ZKT_IS_16BIT
                const SInt32 w = (m * 257) >> 1;
                auto mix = [w](SInt32 c0, SInt32 c) {
                    return Channel(c0 + (((c - c0) * w) >> 15));
                };
#else
                const SInt32 w = m * 257;
                auto mix = [w](SInt32 c0, SInt32 c) {
                    return Channel(c0 + (((c - c0) * w) >> 16));
                };
#endif
                out[x] = EnginePixel(p0.alpha, mix(p0.red, r), mix(p0.green, g), mix(p0.blue, b));
            }
        }
    };
    if (!QueuedBands(host, steps, rows) && steps > 0)
        rows(0, steps - 1);
}

void Deflicker(const PixWorld& world, ReduceFlickerType type) {
    if (type == kReduceFlickerNone || !pixrows::HasEnginePixels(world))
        return;
    const SInt32 height = world.Height(), width = world.Width();
    PixWorld copy(ShortRect(0, 0, SInt16(height), SInt16(width)));
    if (!pixrows::HasEnginePixels(copy) || copy.Width() != width || copy.Height() != height)
        ThrowPixelMemoryError();
    world.CopyTo(copy, nullptr);
    SInt32 wa, wl, shift;
    switch (type) {
    case kReduceFlicker1:
        wa = 1, wl = 2, shift = 2;
        break;
    case kReduceFlicker2:
        wa = 18, wl = 28, shift = 6;
        break;
    case kReduceFlicker3:
        wa = 21, wl = 22, shift = 6;
        break;
    default:
        return; // the copy was still needed
    }
    auto filter = [=](SInt32 a, SInt32 l, SInt32 b) {
        return Channel((wa * (a + b) + wl * l) >> shift);
    };
    for (SInt32 y = 0; y < height; ++y) {
        const EnginePixel* above = copy.LineStart(std::max(y - 1, 0));
        const EnginePixel* line = copy.LineStart(y);
        const EnginePixel* below = copy.LineStart(std::min(y + 1, height - 1));
        EnginePixel* out = world.LineStart(y);
        for (SInt32 x = 0; x < width; ++x)
            out[x] = EnginePixel(filter(above[x].alpha, line[x].alpha, below[x].alpha),
                                 filter(above[x].red, line[x].red, below[x].red),
                                 filter(above[x].green, line[x].green, below[x].green),
                                 filter(above[x].blue, line[x].blue, below[x].blue));
    }
}

void FieldInterpolateWorld(const PixWorld& world, bool evenRebuilt) {
    if (!pixrows::HasEnginePixels(world) || world.Height() < 2)
        return;
    const SInt32 height = world.Height();
    const SInt32 width = SInt16(world.Width());
    if (width <= 0)
        return;
    for (SInt32 y = evenRebuilt ? 0 : 1; y < height; y += 2) {
        EnginePixel* out = world.LineStart(y);
        if (y == 0) {
            CopyPixels(world.LineStart(1), out, width);
            continue;
        }
        if (y == height - 1) {
            CopyPixels(world.LineStart(y - 1), out, width);
            continue;
        }
        const EnginePixel* above = world.LineStart(y - 1);
        const EnginePixel* below = world.LineStart(y + 1);
        for (SInt32 x = 0; x < width; ++x)
            out[x] = EnginePixel(Channel((SInt32(above[x].alpha) + below[x].alpha) >> 1),
                                 Channel((SInt32(above[x].red) + below[x].red) >> 1),
                                 Channel((SInt32(above[x].green) + below[x].green) >> 1),
                                 Channel((SInt32(above[x].blue) + below[x].blue) >> 1));
    }
}

ZKT_END_NAMESPACE
