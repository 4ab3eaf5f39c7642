/*
 * Implements a map of floats held in one contiguous block, with a table of row pointers into it.
 * The constructors go through Init, which either sets up both allocations or leaves an empty,
 * invalid map, and CleanUp releases them by whichever allocator supplied them. Banded passes hand
 * Bands a closure over an inclusive range of rows, and Bands runs it on the host's queue or on the
 * caller. The interpolating reads first reject or clamp the coordinate, then blend neighbouring
 * elements. Export to process maps turns each float into 16.16 through ToFixed16. The host has to
 * be stored before Init for a large block to be zeroed in bands.
 */
#include "Float32Map.h"

#include "PixWorld.h"
#include "PixWorldRows.h"
#include "jobs/BandedRows.h"
#include "params/Stream.h"
#include "platform/Handles.h"

#include "zktport/VirtualMemory.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

ZKT_BEGIN_NAMESPACE

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the raw dump is the value block in little-endian order");

namespace {

using Channel = decltype(EnginePixel::alpha);

// NewPtr and the stream calls take their sizes as SInt32, so neither the values nor the row table
// may exceed this. A square map can reach 23170 x 23170 floats (2,147,395,600 bytes).
constexpr int64_t kMaxBlockBytes = INT32_MAX;
// Fewer values than this in a pass's rows run as one band on the caller.
constexpr int64_t kSmallBandedValues = int64_t(1) << 15;
// Value blocks from this size are zeroed in bands.
constexpr size_t kBandedZeroBytes = size_t(1) << 20;

#if ZKT_IS_16BIT
// The luma weights add up to 256, so a shift of 7 leaves twice the weighted mean here, where a
// shift of 8 gives the mean itself. MakeChannelMap's luma shifts by 8 in both builds.
constexpr SInt32 kExtractLumaShift = 7;
constexpr float kSaturationMidpoint = 16386.0f;
constexpr float kSaturationComplement = 65536.0f;
#else
constexpr SInt32 kExtractLumaShift = 8;
constexpr float kSaturationMidpoint = 127.5f;
// Twice the 8-bit full scale, so subtracting max and min leaves the saturation divisor for the
// light half of the range.
constexpr float kSaturationComplement = 510.0f;
#endif

// Returns the weighted mean times 256 (77 + 150 + 29). The caller shifts the sum down to the scale
// it wants.
inline SInt32 LumaSum(const EnginePixel& p) {
    return 77 * SInt32(p.red) + 150 * SInt32(p.green) + 29 * SInt32(p.blue);
}

// The channel through alpha: kept at full alpha, 0 at none.
inline SInt32 TimesAlpha(SInt32 c, SInt32 a) {
    // Returned before the shift below, so an opaque pixel keeps its channel exactly instead of
    // being rounded down.
    if (a == kEngineChannelMax)
        return c;
    if (a == 0)
        return 0;
    return (a * c) >> channelmath::kShift;
}

// Truncation toward zero kept within 32 bits (NaN gives 0).
inline SInt32 TruncSaturate(long double v) {
    // Only NaN differs from itself. This and the two range tests must precede the cast, because
    // converting an unrepresentable value to an integer is undefined.
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0L)
        return INT32_MAX;
    if (v <= -2147483648.0L)
        return INT32_MIN;
    return SInt32(v);
}

// Adds half a unit, then truncates toward zero: 1.0 gives 65536.5 and so 65536, while -1.0 gives
// -65535.5 and so -65535. The float overload below has to keep the same results.
inline SInt32 ToFixed16(long double v) {
    return TruncSaturate(v * 65536.0L + 0.5L);
}

// The same for a float, in double: v * 65536 + 0.5 truncates alike for every
// float (checked over all of them), without the x87 rounding-mode switch per
// value that made whole-map conversions slow. The clamps are selects, not
// branches, so a row's conversion vectorises; the ends truncate to the limits.
inline SInt32 ToFixed16(float v) {
    double x = double(v) * 65536.0 + 0.5;
    // Has to come before the clamps: NaN fails every comparison, so the next select would turn it
    // into the upper limit instead of 0.
    x = x == x ? x : 0.0;
    x = x < 2147483647.0 ? x : 2147483647.0;
    x = x > -2147483648.0 ? x : -2147483648.0;
    return SInt32(x);
}

// trunc(v) kept within 0..max; NaN gives 0.
inline SInt32 ClampTrunc(double v, SInt32 max) {
    // The negated comparison also catches NaN. Everything else that lands here is negative or
    // would truncate to 0.
    if (!(v >= 1.0))
        return 0;
    if (v >= double(max))
        return max;
    return SInt32(v);
}

// The four cubic weights at u for the taps -1, 0, 1, 2, each in single
// precision from single-precision powers.
inline void CubicWeights(float u, float w[4]) {
    const float u2 = u * u;
    const float u3 = u2 * u;
    const long double lu = u, lu2 = u2, lu3 = u3;
    // These are the weights of the cubic through four equally spaced points. At u = 0 they are 0,
    // 1, 0, 0, which returns the element itself; at u = 0.5 they are -0.0625, 0.5625, 0.5625,
    // -0.0625. Apart from rounding they add up to 1, so a constant area stays constant.
    w[0] = float(lu2 / 2 - lu / 3 - lu3 / 6);
    w[1] = float(lu3 / 2 + (1 - lu / 2 - lu2));
    w[2] = float(lu + lu2 / 2 - lu3 / 2);
    w[3] = float(lu3 / 6 - lu / 6);
}

} // namespace

Float32Map::Float32Map(SInt32 height, SInt32 width, SInt32 pad, UInt32 shift, bool flag1,
                       bool flag2) {
    // The pad is added in 64 bits and clamped, so the sum cannot wrap. A negative result reaches
    // Init as such and is refused there.
    Init(SInt32(std::clamp<int64_t>(int64_t(height) + pad, INT32_MIN, INT32_MAX)),
         SInt32(std::clamp<int64_t>(int64_t(width) + pad, INT32_MIN, INT32_MAX)), pad, shift, flag1,
         flag2);
}

Float32Map::Float32Map(Host* host, SInt32 height, SInt32 width, SInt32 pad, UInt32 shift,
                       bool flag1, bool flag2)
    : fContext(host) {
    // The host first: a large map's zeros go in its bands.
    Init(SInt32(std::clamp<int64_t>(int64_t(height) + pad, INT32_MIN, INT32_MAX)),
         SInt32(std::clamp<int64_t>(int64_t(width) + pad, INT32_MIN, INT32_MAX)), pad, shift, flag1,
         flag2);
}

Float32Map::Float32Map(Host* host, SInt32 height, SInt32 width, ToOverwrite) : fContext(host) {
    Init(height, width, 0, 0, false, false, false);
}

Float32Map::Float32Map(Host* host, SInt32 height, SInt32 width, float* values) : fContext(host) {
    Init(height, width, 0, 0, false, false, false, values);
}

Float32Map::Float32Map(const PixWorld& world, Float32MapChannel channel, SInt32 pad, Host* host)
    : Float32Map(world, channel, pad, host, 1.0f) {}

Float32Map::Float32Map(const PixWorld& world, Float32MapChannel channel, SInt32 pad, Host* host,
                       float scale)
    : fContext(host) {
    // A channel of an image of engine pixels writes every value.
    const bool written = channel != kFloat32MapNothing && pixrows::HasEnginePixels(world);
    // The map takes the image's own size, so ExtractChannel covers all of it and zeroing first
    // would be wasted. In the other cases MakeChannelMap returns without writing, and the zeros
    // are the map's content.
    Init(world.Height(), world.Width(), pad, 0, false, false, !written);
    if (fValid)
        MakeChannelMap(world, channel, scale);
}

// The end parameter is exclusive, but the band callback receives an inclusive last row. Bands can
// run at the same time on several threads, so a callback may write only what belongs to its own
// rows.
void Float32Map::Bands(SInt32 first, SInt32 end, const std::function<void(SInt32, SInt32)>& band,
                       int64_t valuesPerBand) const {
    if (end <= first)
        return;
    // A small map's rows take less than posting them to the workers: one
    // band here, as without a queue.
    const int64_t values = int64_t(end - first) * fCols;
    BankQueue* queue = fContext != nullptr ? fContext->GetBankQueue() : nullptr;
    if (values < kSmallBandedValues || queue == nullptr) {
        band(first, end - 1);
        return;
    }
    // The calling thread counts as one more worker.
    const int64_t threads = int64_t(queue->GetWorkerCount()) + 1;
    // With 1,000,000 values, 4096 per band and 8 threads this asks for 244 bands. With 100,000
    // values and 16384 per band the quotient is 6, so it is raised to 8 to give each thread one.
    // The cap below then applies.
    const int64_t count = std::max(values / std::max<int64_t>(valuesPerBand, 1), threads);
    HostBands bands(fContext, first, end,
                    SInt32(std::min<int64_t>(count, LineGroup::kMaxSequences)));
    // Having a queue does not guarantee queued bands, so the whole range can still fall to the
    // caller here.
    if (!bands.Queued()) {
        band(first, end - 1);
        return;
    }
    bands.CallerRunsBands();
    bands.Run(kNoAbortPolling, [&](SInt32, SInt32 from, SInt32 to) { band(from, to); });
}

Float32Map::~Float32Map() {
    CleanUp();
}

// Does not release blocks the map already holds, so it belongs on a freshly constructed object. On
// failure it raises nothing: the map ends up with no rows, no columns and fValid false.
void Float32Map::Init(SInt32 rows, SInt32 cols, SInt32 pad, UInt32 shift, bool flag1, bool flag2,
                      bool zeroed, float* values) {
    fPad = pad;
    fShift = shift;
    fShiftComplement = 8 - SInt32(shift);
    fFlag1 = flag1;
    fFlag2 = flag2;
    // Indexed by the low byte of a 24.8 coordinate in MapValue(const Fixed24Point&): 64 gives 0.25
    // and 128 gives 0.5.
    for (int i = 0; i < 256; ++i)
        fFractions[i] = float(i) / 256.0f;

    const int64_t bytes = int64_t(rows) * int64_t(cols) * int64_t(sizeof(float));
    const int64_t tableBytes = int64_t(rows) * int64_t(sizeof(float*));
    if (rows >= 0 && cols >= 0 && bytes <= kMaxBlockBytes && tableBytes <= kMaxBlockBytes) {
        // Recorded before the row table is requested: if that request fails, CleanUp must drop the
        // caller's block, not free it.
        fBorrowed = values != nullptr;
        fValues = fBorrowed ? values
                  : zeroed  ? NewZeroedValues(rows, cols)
                            : NewValuesToOverwrite(rows, cols);
        fRowTable = static_cast<float**>(NewPtr(SInt32(tableBytes)));
    }
    if (fValues == nullptr || fRowTable == nullptr) {
        // Nothing to address: the map reads as empty.
        CleanUp();
        rows = cols = 0;
    } else {
        for (SInt32 r = 0; r < rows; ++r)
            fRowTable[r] = fValues + std::ptrdiff_t(r) * cols;
        fValid = true;
    }
    fRows = rows;
    fCols = cols;
    // MapValue(float, float) accepts coordinates up to this limit, so 99.996 is the last row
    // position in a map of 100 rows. For an empty map the limit is -0.004, below the smallest
    // accepted coordinate, so every lookup returns 0 before the row table is touched.
    fMaxRow = float(double(rows) - 0.004);
    fMaxCol = float(double(cols) - 0.004);
    fLastRow = rows - 1;
    fLastCol = cols - 1;
}

// Expects dimensions Init has already checked: they are not negative, and the byte count fits the
// SInt32 that NewPtrClear takes. If the mapping fails, the ordinary cleared allocation is tried
// instead.
float* Float32Map::NewZeroedValues(SInt32 rows, SInt32 cols) {
    const size_t rowBytes = size_t(cols) * sizeof(float);
    const size_t bytes = rowBytes * size_t(rows);
    // A frame-sized block zeroed on the calling thread would hold up the
    // bands that follow: with a queue its rows (and first page touches) are
    // zeroed in bands.
    if (bytes >= kBandedZeroBytes && fContext != nullptr && fContext->GetBankQueue() != nullptr) {
        if (auto* block = static_cast<unsigned char*>(zkt_virtual_alloc_to_overwrite(bytes))) {
            ZeroRowsInBands(fContext, block, rows, rowBytes);
            // A nonzero size is also the mark that tells CleanUp to use VirtualFree and not
            // DisposePtr, so it may be set only together with a mapped block.
            fMappedBytes = bytes;
            return reinterpret_cast<float*>(block);
        }
    }
    return static_cast<float*>(NewPtrClear(SInt32(bytes)));
}

float* Float32Map::NewValuesToOverwrite(SInt32 rows, SInt32 cols) {
    const size_t bytes = size_t(cols) * sizeof(float) * size_t(rows);
    // Size alone decides here, with no need for a queue, because there is nothing to zero in
    // bands.
    if (bytes >= kBandedZeroBytes) {
        if (void* block = zkt_virtual_alloc_to_overwrite(bytes)) {
            fMappedBytes = bytes;
            return static_cast<float*>(block);
        }
    }
    return static_cast<float*>(NewPtrToOverwrite(SInt32(bytes)));
}

// Resets the pointers and counts as it releases, so the destructor can follow an explicit call
// without freeing anything twice. Pad, shift and context keep their values.
void Float32Map::CleanUp() {
    // Forgetting a borrowed block first keeps it away from both release calls below.
    if (fBorrowed)
        fValues = nullptr;
    fBorrowed = false;
    // MEM_RELEASE requires a size of 0 and gives back the whole reservation.
    if (fValues != nullptr && fMappedBytes != 0)
        VirtualFree(fValues, 0, MEM_RELEASE);
    else if (fValues != nullptr)
        DisposePtr(fValues);
    fMappedBytes = 0;
    if (fRowTable != nullptr)
        DisposePtr(fRowTable);
    fValues = nullptr;
    fRowTable = nullptr;
    fValid = false;
    fRows = fCols = 0;
    fLastRow = fLastCol = -1;
}

void Float32Map::MakeChannelMap(const PixWorld& world, Float32MapChannel channel, float scale) {
    if (channel == kFloat32MapNothing)
        return;
    auto value = [channel](const EnginePixel& p) -> float {
        const SInt32 a = p.alpha;
        switch (channel) {
        case kFloat32MapRed:
            return float(p.red);
        case kFloat32MapGreen:
            return float(p.green);
        case kFloat32MapBlue:
            return float(p.blue);
        case kFloat32MapAlpha:
            return float(a);
        case kFloat32MapLuma:
            return float(UInt16(LumaSum(p) >> 8));
        case kFloat32MapRedTimesAlpha:
            return float(TimesAlpha(p.red, a));
        case kFloat32MapGreenTimesAlpha:
            return float(TimesAlpha(p.green, a));
        case kFloat32MapBlueTimesAlpha:
            return float(TimesAlpha(p.blue, a));
        case kFloat32MapLumaTimesAlpha:
            return float(TimesAlpha(UInt16(LumaSum(p) >> 8), a));
        default:
            return 0.0f;
        }
    };
    // The two branches instantiate separate loops, so an unscaled extraction carries no
    // multiplication per pixel.
    if (scale == 1.0f)
        ExtractChannel(world, value);
    else
        ExtractChannel(world, [&](const EnginePixel& p) { return value(p) * scale; });
}

// Calls value once for each pixel in the overlap of image and map, possibly from several threads
// at once, so value must not change shared state. Elements outside the overlap, or the whole map
// if the image has no engine pixels, stay as they were.
template <class Value> void Float32Map::ExtractChannel(const PixWorld& world, Value value) {
    if (!pixrows::HasEnginePixels(world))
        return;
    const SInt32 rows = std::min(fRows, world.Height());
    const SInt32 cols = std::min(fCols, world.Width());
    Bands(0, rows, [&](SInt32 first, SInt32 last) {
        for (SInt32 r = first; r <= last; ++r) {
            const EnginePixel* src = world.LineStart(r);
            float* dst = fRowTable[r];
            for (SInt32 c = 0; c < cols; ++c)
                dst[c] = value(src[c]);
        }
    });
}

void Float32Map::ExtractLuma(const PixWorld& world) {
    ExtractChannel(world,
                   [](const EnginePixel& p) { return float(LumaSum(p) >> kExtractLumaShift); });
}

void Float32Map::ExtractRed(const PixWorld& world) {
    ExtractChannel(world, [](const EnginePixel& p) { return float(p.red); });
}

void Float32Map::ExtractGreen(const PixWorld& world) {
    ExtractChannel(world, [](const EnginePixel& p) { return float(p.green); });
}

void Float32Map::ExtractBlue(const PixWorld& world) {
    ExtractChannel(world, [](const EnginePixel& p) { return float(p.blue); });
}

void Float32Map::ExtractSaturation(const PixWorld& world) {
    ExtractChannel(world, [](const EnginePixel& p) {
        const float mx = float(std::max({p.red, p.green, p.blue}));
        const float mn = float(std::min({p.red, p.green, p.blue}));
        // Greys leave early because black would divide 0 by 0 in the first formula, and white
        // would do the same in the second.
        if (mx == mn)
            return 0.0f;
        const float lightness = (mx + mn) / 2.0f;
        // In 8 bits, (200, 100, 100) has lightness 150, above the midpoint, so s = 100 / (510 -
        // 300) = 0.476 and the result is about 487.6. Pure red sits exactly on the midpoint and
        // gives 255 / 255, so 1024.
        const float s = lightness <= kSaturationMidpoint
                            ? (mx - mn) / (mx + mn)
                            : (mx - mn) / (kSaturationComplement - mx - mn);
        return s * 1024.0f;
    });
}

float Float32Map::MapValue(float row, float col) const {
    // The comparisons are negated so that NaN fails them too and never reaches the integer casts.
    if (!(row >= 0.0f) || !(col >= 0.0f) || !(row <= fMaxRow) || !(col <= fMaxCol))
        return 0.0f;
    const SInt32 ir = SInt32(row);
    const SInt32 ic = SInt32(col);
    const float fr = row - float(ir);
    const float fc = col - float(ic);
    // A point this close to an element returns that element unblended: (3.004, 7.0) reads row 3,
    // column 7.
    if (fr < 0.005f && fc < 0.005f)
        return fRowTable[ir][ic];
    // Between the last element and the accepted limit there is no further neighbour, so the last
    // row or column is blended with itself.
    const SInt32 ir1 = std::min(ir + 1, fLastRow);
    const SInt32 ic1 = std::min(ic + 1, fLastCol);
    const long double r = fr, c = fc, rc = r * c;
    // The products (1 - r)(1 - c), (1 - r)c, r(1 - c) and rc, multiplied out. For r = 0.25 and c =
    // 0.5 the weights are 0.375, 0.375, 0.125 and 0.125.
    return float((1 - r - c + rc) * Tap(ir, ic) + (c - rc) * Tap(ir, ic1) +
                 (r - rc) * Tap(ir1, ic) + rc * Tap(ir1, ic1));
}

SInt32 Float32Map::MapValueFixed(FixedPoint p) const {
    if (fRows <= 0 || fCols <= 0)
        return 0;
    const SInt32 row = std::clamp<SInt32>(p.y >> 16, 0, fLastRow);
    const SInt32 col = std::clamp<SInt32>(p.x >> 16, 0, fLastCol);
    const SInt32 rowFraction = p.y & 0xFFFF;
    const SInt32 colFraction = p.x & 0xFFFF;
    if (rowFraction <= 128 || colFraction <= 128)
        return ToFixed16(Tap(row, col));
    const float fy = float(rowFraction) / 65536.0f;
    const float fx = float(colFraction) / 65536.0f;
    const SInt32 row1 = std::min(row + 1, fLastRow);
    const SInt32 col1 = std::min(col + 1, fLastCol);
    const long double r = fy, c = fx, rc = r * c;
    const long double v = (1 - r - c + rc) * Tap(row, col) + (c - rc) * Tap(row, col1) +
                          (r - rc) * Tap(row1, col) + rc * Tap(row1, col1);
    return ToFixed16(v);
}

float Float32Map::MapValue(const Fixed24Point& p) const {
    if (fRows <= 0 || fCols <= 0)
        return 0.0f;
    // Shifting a 32-bit value by 32 or more is undefined, hence the cap.
    const SInt32 s = SInt32(std::min<UInt32>(fShift, 31));
    // The shift scales the coordinate down to the map but keeps its 24.8 form. At shift 2, image
    // row 10 is 2560, which becomes 640: map row 2 with low byte 128, so halfway to row 3.
    const SInt32 y = p.v >> s;
    const SInt32 x = p.h >> s;
    const SInt32 r = y >> 8;
    const SInt32 c = x >> 8;
    const float fy = fFractions[y & 0xFF];
    const float fx = fFractions[x & 0xFF];
    SInt32 r0 = r, r1 = r + 1, c0 = c, c1 = c + 1;
    // Outside the map both taps name the same edge element, so the fraction no longer matters and
    // the edge value continues outward.
    if (r < 0)
        r0 = r1 = 0;
    else if (r >= fLastRow)
        r0 = r1 = fLastRow;
    if (c < 0)
        c0 = c1 = 0;
    else if (c >= fLastCol)
        c0 = c1 = fLastCol;
    return (1.0f - fy) * (1.0f - fx) * Tap(r0, c0) + (1.0f - fy) * fx * Tap(r0, c1) +
           fy * (1.0f - fx) * Tap(r1, c0) + fy * fx * Tap(r1, c1);
}

float Float32Map::DownsampledMapValue(SInt32 row, SInt32 col) const {
    // Without a shift the indices are used unchecked and must lie in the map. The shifted path
    // clamps to the nearest edge instead.
    if (fShift == 0)
        return fRowTable[row][col];
    Fixed24Point p;
    // Shifted as unsigned so that a negative row is well defined; MapValue then clamps it to the
    // first row.
    p.v = SInt32(UInt32(row) << 8);
    p.h = SInt32(UInt32(col) << 8);
    return MapValue(p);
}

float Float32Map::MapValueBicubic(float row, float col) const {
    if (!(row == row) || !(col == col))
        return 0.0f;
    const double fe = std::floor(double(row));
    const double fh = std::floor(double(col));
    // The taps run from one element before the base to two after it. In a map of 10 rows the base
    // may be 2 to 7, which reads rows 1 to 9. Testing in double before the casts keeps huge
    // coordinates out of the integer conversion.
    if (fe <= 1.0 || fe > double(fRows) - 3.0 || fh < 2.0 || fh > double(fCols) - 3.0)
        return 0.0f;
    const SInt32 e = SInt32(fe);
    const SInt32 h = SInt32(fh);
    float cw[4], rw[4];
    CubicWeights(col - float(h), cw);
    CubicWeights(row - float(e), rw);
    float result = 0.0f;
    for (SInt32 k = 0; k < 4; ++k) {
        const float* line = fRowTable[e - 1 + k] + h - 1;
        const long double sum = (long double)cw[0] * line[0] + (long double)cw[1] * line[1] +
                                (long double)cw[2] * line[2] + (long double)cw[3] * line[3];
        // Each row is filtered horizontally first, then weighted vertically. The running result is
        // rounded to float after every row, so reordering or merging these steps can change the
        // last bits.
        result = float(result + sum * rw[k]);
    }
    return result;
}

void Float32Map::Set(float v) {
    const size_t count = size_t(fRows) * size_t(fCols);
    if (fValues == nullptr || count == 0)
        return;
    auto fill = [&](SInt32 first, SInt32 last) {
        float* from = fValues + size_t(first) * size_t(fCols);
        const size_t n = size_t(last - first + 1) * size_t(fCols);
        // Negative zero compares equal to 0 and so is stored as positive zero.
        if (v == 0.0f)
            std::memset(from, 0, n * sizeof(float));
        else
            std::fill(from, from + n, v);
    };
    // Starts at 65536 values, for example 256 x 256. Below that the fill runs directly, without
    // going through Bands.
    if (int64_t(count) < kCopiedInBandsValues)
        fill(0, fRows - 1);
    else
        Bands(0, fRows, fill, kCopyBandValues);
}

void Float32Map::ClearLine(SInt32 row) {
    ClearLine(row, 0, fCols);
}

void Float32Map::ClearLine(SInt32 row, SInt32 from, SInt32 to) {
    if (row < 0 || row >= fRows)
        return;
    from = std::max<SInt32>(from, 0);
    to = std::min(to, fCols);
    if (from < to)
        std::fill(fRowTable[row] + from, fRowTable[row] + to, 0.0f);
}

// Only the box's height and width count, not its own position: a box 20 rows high with offset.v =
// 5 keeps rows 5 to 24. The edges are computed in 64 bits and clamped to the map before use as
// column limits.
void Float32Map::ClearOutsideBox(const ShortRect& box, const LongPoint& offset) {
    const int64_t top = offset.v;
    const int64_t bottom = top + (box.bottom - box.top);
    const int64_t left = offset.h;
    const int64_t right = left + (box.right - box.left);
    for (SInt32 r = 0; r < fRows; ++r) {
        if (r < top || r >= bottom) {
            ClearLine(r);
            continue;
        }
        ClearLine(r, 0, SInt32(std::clamp<int64_t>(left, 0, fCols)));
        ClearLine(r, SInt32(std::clamp<int64_t>(right, 0, fCols)), fCols);
    }
}

// Elements of dst beyond the common area keep their values. The copy uses memcpy, so the two maps'
// rows must not overlap in memory; ExtractSection uses memmove for that.
void Float32Map::CopyTo(Float32Map& dst) const {
    if (&dst == this)
        return;
    const SInt32 rows = std::min(fRows, dst.fRows);
    const SInt32 cols = std::min(fCols, dst.fCols);
    if (cols <= 0)
        return;
    auto copy = [&](SInt32 first, SInt32 last) {
        for (SInt32 r = first; r <= last; ++r)
            std::memcpy(dst.fRowTable[r], fRowTable[r], size_t(cols) * sizeof(float));
    };
    if (int64_t(rows) * cols < kCopiedInBandsValues)
        copy(0, rows - 1);
    else
        Bands(0, rows, copy, kCopyBandValues);
}

// Only r.top and r.left are used; the size of the section is this map's own.
void Float32Map::ExtractSection(Float32Map* src, ShortRect r) {
    if (src == nullptr)
        return;
    // Columns r.left .. r.left + cols - 1 of src, as far as src has them.
    const SInt32 firstCol = std::max<SInt32>(r.left, 0);
    // With r.left = -2, 8 columns here and 5 in src, source columns 0 to 4 are copied to columns 2
    // to 6 and the others are not written.
    const SInt32 endCol = std::min<SInt32>(SInt32(r.left) + fCols, src->fCols);
    if (firstCol >= endCol)
        return;
    for (SInt32 i = 0; i < src->fRows; ++i) {
        const SInt32 row = i - r.top;
        if (row < 0 || row >= fRows)
            continue;
        std::memmove(fRowTable[row] + (firstCol - r.left), src->fRowTable[i] + firstCol,
                     size_t(endCol - firstCol) * sizeof(float));
    }
}

void Float32Map::TranslateTo(const PixWorld& world) {
    if (!pixrows::HasEnginePixels(world) || fRows <= 0 || fCols <= 0)
        return;
    const SInt32 s = SInt32(std::min<UInt32>(fShift, 16));
    // A map of 100 columns at shift 2 covers 400 image columns. Pixels beyond that, or beyond the
    // image, are not touched.
    const SInt32 width = SInt32(std::min<int64_t>(world.Width(), int64_t(fCols) << s));
    const SInt32 height = SInt32(std::min<int64_t>(world.Height(), int64_t(fRows) << s));
    for (SInt32 y = 0; y < height; ++y) {
        EnginePixel* dst = world.LineStart(y);
        for (SInt32 x = 0; x < width; ++x) {
            const float v = fShift == 0 ? Tap(y, x) : DownsampledMapValue(y, x);
            // Takes 1.0 as full scale: with a channel maximum of 255, 0.5 becomes 127.5 and is
            // stored as 127, while negative values and NaN become black.
            const Channel grey =
                Channel(ClampTrunc(double(v) * kEngineChannelMax, kEngineChannelMax));
            dst[x] = EnginePixel(Channel(kEngineChannelMax), grey, grey, grey);
        }
    }
}

void Float32Map::ConvertToPixMap(const PixWorld& world) const {
    if (!pixrows::HasEnginePixels(world))
        return;
    const SInt32 rows = std::min(fRows, world.Height());
    const SInt32 cols = std::min(fCols, world.Width());
    for (SInt32 y = 0; y < rows; ++y) {
        EnginePixel* dst = world.LineStart(y);
        for (SInt32 x = 0; x < cols; ++x) {
            // The low bits of the integer: values outside the channel wrap.
            const Channel grey = Channel(UInt32(pixdetail::TruncToInt32(Tap(y, x))));
            dst[x] = EnginePixel(Channel(kEngineChannelMax), grey, grey, grey);
        }
    }
}

void Float32Map::ConvertToProcessMap(ProcessMap& pm) {
    if (!pm.IsValid())
        return;
    const SInt32 rows = std::min(fRows, pm.Height());
    Bands(0, rows, [&](SInt32 first, SInt32 last) { ConvertRowsToProcessMap(pm, first, last); });
}

void Float32Map::ConvertRowsToProcessMap(ProcessMap& pm, SInt32 first, SInt32 last) const {
    const SInt32 cols = std::min(fCols, pm.Width());
    // Clipped to both maps again, so a caller may pass its own range of rows unclipped. An empty
    // map gives last = -1 and the loop does not run.
    last = std::min({last, fRows - 1, pm.Height() - 1});
    for (SInt32 r = std::max<SInt32>(first, 0); r <= last; ++r)
        ToFixedRow(fRowTable[r], pm.MapLineStart(r), cols);
}

void Float32Map::ToFixedRow(const float* src, SInt32* dst, SInt32 count) {
    for (SInt32 c = 0; c < count; ++c)
        dst[c] = ToFixed16(src[c]);
}

float Float32Map::Mean() const {
    // Rows lie back to back in the block without gaps, so one flat index visits the elements in
    // row order.
    const size_t count = size_t(fRows) * size_t(fCols);
    long double sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum += fValues[i];
    return float(sum / (long double)count);
}

float Float32Map::Mean(ShortRect& r) const {
    const SInt32 top = std::max<SInt32>(r.top, 0);
    const SInt32 left = std::max<SInt32>(r.left, 0);
    const SInt32 bottom = std::min<SInt32>(r.bottom, fRows);
    const SInt32 right = std::min<SInt32>(r.right, fCols);
    if (top >= bottom || left >= right)
        return std::numeric_limits<float>::quiet_NaN();
    const long double count = (long double)(bottom - top) * (right - left);
    // The row-by-row sum is the reference result. The banded sum is accepted only where it is
    // proven equal to this one.
    auto serial = [&] {
        long double sum = 0;
        for (SInt32 row = top; row < bottom; ++row)
            for (SInt32 col = left; col < right; ++col)
                sum += fRowTable[row][col];
        return sum;
    };
    // Built for the largest number of bands, which is also the size of the parts array, so every
    // band index has a slot.
    HostBands probe(fContext, top, bottom, LineGroup::kMaxSequences);
    if (!probe.Queued() || count < (long double)kSmallBandedValues)
        return float(serial() / count);
    // Per band its sum and what bounds every partial sum of the whole: the
    // lowest bit any value sets, the largest exponent, and anything that is
    // not a finite number.
    struct Part {
        long double sum = 0;
        SInt32 lowestBit = INT32_MAX;
        SInt32 topExponent = 0;
        bool finite = true;
    };
    Part parts[LineGroup::kMaxSequences];
    probe.CallerRunsBands();
    probe.Run(kNoAbortPolling, [&](SInt32 band, SInt32 first, SInt32 last) {
        // Kept apart until the band ends: the bands' slots share cache lines.
        Part part;
        for (SInt32 row = first; row <= last; ++row)
            for (SInt32 col = left; col < right; ++col) {
                const float v = fRowTable[row][col];
                UInt32 bits;
                std::memcpy(&bits, &v, sizeof bits);
                const SInt32 exponent = SInt32((bits >> 23) & 0xFF);
                const UInt32 mantissa = bits & 0x7FFFFF;
                part.sum += v;
                if (exponent == 0xFF) {
                    part.finite = false;
                } else if (exponent != 0 || mantissa != 0) {
                    const UInt32 significand = exponent != 0 ? mantissa | 0x800000 : mantissa;
                    // The exponent of the lowest set bit. 1.0 has exponent 127 and 23 trailing
                    // zeros, giving 0; 1.5 has 22, giving -1. Subnormals use exponent 1 without
                    // the implicit bit.
                    const SInt32 low =
                        (exponent != 0 ? exponent : 1) - 150 + SInt32(__builtin_ctz(significand));
                    part.lowestBit = std::min(part.lowestBit, low);
                    part.topExponent = std::max(part.topExponent, exponent);
                }
            }
        parts[band] = part;
    });
    long double sum = 0;
    SInt32 lowestBit = INT32_MAX, topExponent = 0;
    bool finite = true;
    // Slots no band wrote keep their defaults, which change neither the sum nor the bounds.
    for (SInt32 i = 0; i < LineGroup::kMaxSequences; ++i) {
        sum += parts[i].sum;
        lowestBit = std::min(lowestBit, parts[i].lowestBit);
        topExponent = std::max(topExponent, parts[i].topExponent);
        finite = finite && parts[i].finite;
    }
    if (lowestBit == INT32_MAX)
        return float(sum / count); // every value is zero
    // Every value is a multiple of 2^lowestBit below 2^(topExponent - 126)
    // in magnitude; while count such values stay below 2^(lowestBit + 64)
    // every partial sum in any order fits the 64-bit significand, so the
    // bands' sums add up to the row-by-row sum exactly.
    const int64_t countBits = 64 - __builtin_clzll(uint64_t(count));
    // For 1,000,000 whole numbers up to 255, countBits is 20, topExponent 134 and lowestBit 0, so
    // 28 <= 64 and the banded sum stands. If the values range from 2^-60 to 1.0, the test is 21 <=
    // 4, and the sum is taken again serially.
    if (finite && countBits + (topExponent - 126) <= int64_t(lowestBit) + 64)
        return float(sum / count);
    return float(serial() / count);
}

float Float32Map::StdDev() const {
    const size_t count = size_t(fRows) * size_t(fCols);
    // The mean arrives already rounded to float, and the deviations are taken from that value.
    // Dividing by the full count makes this the population deviation.
    const long double mean = Mean();
    long double sum = 0;
    for (size_t i = 0; i < count; ++i) {
        const long double d = fValues[i] - mean;
        sum += d * d;
    }
    return float(std::sqrt(sum / (long double)count));
}

void Float32Map::MinMax(float& min, float& max) const {
    const size_t count = size_t(fRows) * size_t(fCols);
    if (count == 0) {
        min = max = 0.0f;
        return;
    }
    // Starting from the first element avoids made-up limits. A NaN found later loses every
    // comparison and is skipped, but a NaN in the first element stays in both results.
    min = max = fValues[0];
    for (size_t i = 1; i < count; ++i) {
        min = std::min(min, fValues[i]);
        max = std::max(max, fValues[i]);
    }
}

void Float32Map::WriteMapData(Stream* s) const {
    if (s == nullptr || fValues == nullptr)
        return;
    // The 32-bit product cannot overflow, because Init refuses maps whose values exceed INT32_MAX
    // bytes.
    s->NoteResult(s->WriteBytes(fValues, fRows * fCols * SInt32(sizeof(float))));
}

void Float32Map::ReadMapData(StreamInPointer<BigEndian>* s) {
    if (s == nullptr || fValues == nullptr)
        return;
    // The length comes from this map, as the data carries no dimensions, so the map must already
    // have the size of the one that was written.
    s->NoteResult(s->ReadBytes(fValues, fRows * fCols * SInt32(sizeof(float))));
}

ZKT_END_NAMESPACE
