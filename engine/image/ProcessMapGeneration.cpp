// Making process maps: from image channels, by thresholds and sign splits,
// as stroke profiles and as point falloffs.
#include "ProcessMap.h"

#include "BandedMaps.h"

#include "PixWorld.h"
#include "PixWorldRows.h"
#include "ProcessMapMath.h"
#include "ProcessMapRows.h"
#include "foundation/FixedMath.h"
#include "SmoothedGate.h"
#include "foundation/FloatToInt.h"
#include "jobs/BandedRows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>

// Fills and rewrites process maps, which are rows of 32-bit values with a used flag and a used
// column span for each row. Small walkers in the unnamed namespace cut the loops to what the maps
// share, and most methods only hand them the change for one value. Some walkers honour the used
// flags and spans while others rewrite whole rows, so the choice of walker decides whether unused
// columns change. Channel copies read image pixels through a clipped source span. Point falloffs
// build up in the map one after another, turning rows on and widening their spans.
ZKT_BEGIN_NAMESPACE

using namespace processmap;

namespace {

// Columns [first, end) of a row, cut to the map.
struct Span {
    // Half open. An end at or below first means no columns, and the loops over a span then run
    // zero times.
    SInt32 first, end;
};

Span UsedSpan(const ProcessMap& map, SInt32 row) {
    return Span{std::max<SInt32>(map.GetLineStart(row), 0),
                std::min<SInt32>(map.GetLineEnd(row), map.Width())};
}

// f(value&) over the used parts of the used rows.
template <class F> void ForEachUsed(ProcessMap& map, F f) {
    MapRows(map, 0, map.Height(), [&](SInt32 r) {
        if (!map.IsLineUsed(r))
            return;
        const Span s = UsedSpan(map, r);
        SInt32* p = map.MapLineStart(r);
        for (SInt32 c = s.first; c < s.end; ++c)
            f(p[c]);
    });
}

// f(value&) over the whole map; its rows in bands on host, or on the map's
// own host without one.
template <class F> void ForEachValue(ProcessMap& map, F f, Host* host = nullptr) {
    BandedRows(host ? host : map.GetContext(), map.Height(), 0, [&](SInt32 r) {
        SInt32* p = map.MapLineStart(r);
        for (SInt32 c = 0; c < map.Width(); ++c)
            f(p[c]);
    });
}

// f(value&, other&) where both maps have values; rows independent of each
// other.
template <class F> void ForEachPair(ProcessMap& map, ProcessMap& other, F f) {
    const SInt32 rows = std::min(map.Height(), other.Height());
    const SInt32 columns = std::min(map.Width(), other.Width());
    MapRows(map, 0, rows, [&](SInt32 r) {
        SInt32* p = map.MapLineStart(r);
        SInt32* q = other.MapLineStart(r);
        for (SInt32 c = 0; c < columns; ++c)
            f(p[c], q[c]);
    });
}

// f(first, last) over bands of the rows both maps have, on the host's queue
// where it has one, else once over them all.
template <class F> void PairBands(ProcessMap& map, ProcessMap& other, Host* host, F f) {
    // The last row handed to f is inclusive, unlike the end of a Span. With no shared rows the
    // fallback call is f(0, -1), so f must loop with r <= last and do nothing there.
    const SInt32 rows = std::min(map.Height(), other.Height());
    if (!QueuedBands(host, rows, f))
        f(0, rows - 1);
}

// The walk covers the overlap of all three maps and ignores their used flags, so f also sees
// values in unused rows.
template <class F> void ForEachTriple(ProcessMap& map, ProcessMap& a, ProcessMap& b, F f) {
    const SInt32 rows = std::min({map.Height(), a.Height(), b.Height()});
    const SInt32 columns = std::min({map.Width(), a.Width(), b.Width()});
    MapRows(map, 0, rows, [&](SInt32 r) {
        SInt32* p = map.MapLineStart(r);
        SInt32* q = a.MapLineStart(r);
        SInt32* s = b.MapLineStart(r);
        for (SInt32 c = 0; c < columns; ++c)
            f(p[c], q[c], s[c]);
    });
}

// The image row of a map row, when the image has it.
bool ImageRow(const PixWorld& image, SInt32 mapRow, int64_t verticalOffset, SInt32& row) {
    // Worked in 64 bits so that a large offset cannot overflow. With an offset of 2, map row 5
    // reads image row 3, while map row 1 gives -1 and is refused with row left unset.
    const int64_t r = int64_t(mapRow) - verticalOffset;
    if (r < 0 || r >= image.Height())
        return false;
    row = SInt32(r);
    return true;
}

// Source columns [first, end) of a map row read at start with the map
// columns moved by offset, cut to the image and the map.
Span SourceSpan(int64_t start, int64_t end, int64_t offset, SInt32 imageWidth, SInt32 mapWidth) {
    // The result counts source columns; the caller writes to x + offset. The -offset bound keeps
    // that target at 0 or above, and mapWidth - offset keeps it below the map's width. For start
    // 0, end 100, offset -10, an image 80 wide and a map 100 wide, the span is 10 to 80 and lands
    // on map columns 0 to 69.
    const int64_t first = std::max<int64_t>({start, 0, -offset});
    const int64_t last = std::min<int64_t>({end, imageWidth, int64_t(mapWidth) - offset});
    // Raising the end to first turns a span that was cut away completely into an empty one.
    return Span{SInt32(first), SInt32(std::max(first, last))};
}

// A plain unary minus would be undefined for the smallest SInt32, so the negation goes through
// WrapSub.
SInt32 Negate(SInt32 v) {
    return WrapSub(0, v);
}

// The 17-entry profile over distance codes -8..8.
struct StrokeTable {
    SInt32 t[17];

    StrokeTable(SInt32 inner, SInt32 outer, float value) {
        // Index i stands for distance code i - 8. Holding b to at most outer + 7 keeps it below
        // top, so the divisor d is at least 1, and an inner at or beyond outer gives a hard step
        // at outer. With inner -2, outer 2 and value 256, b is 6, top is 10, and codes -1, 0, 1
        // and 2 give 64, 128, 192 and 256.
        const int64_t b = std::min<int64_t>(int64_t(inner) + 8, int64_t(outer) + 7);
        const int64_t top = int64_t(outer) + 8;
        const float d = float(top - b);
        const SInt32 x = TruncToSInt32(value);
        for (int64_t i = 0; i < 17; ++i) {
            if (i >= top)
                t[i] = x;
            else if (i <= b)
                t[i] = 0;
            else
                t[i] = TruncToSInt32(value * float(i - b) / d);
        }
    }
    // Codes outside -8..8 take the value at the nearer end of the table, so any stored value can
    // serve as an index.
    SInt32 operator()(SInt32 code) const { return t[std::clamp<SInt32>(code, -8, 8) + 8]; }
};

} // namespace

ProcessMap::ProcessMap(const PixWorld& image, ProcessMapChannel channel, ProcessMapDataType type)
    : fDataType(type), fFieldRendering(false), fUseWholeImage(true) {
    const bool pixels = pixrows::HasEnginePixels(image);
    // An image without engine pixels gives a map of 0 by 0, and the channel copy below then
    // returns at once.
    CreateMap(pixels ? image.Height() : 0, pixels ? image.Width() : 0);
    const UInt32 shift = type == kProcessMapFixed ? (ZKT_IS_16BIT ? 9 : 16) : 0;
    MakeChannelMap(image, channel, false, shift, nullptr);
}

// Copies one channel into the used rows. A nonzero shift takes precedence over invert, which acts
// only on unshifted values. Map columns that receive no source pixel keep their old contents.
void ProcessMap::MakeChannelMap(const PixWorld& image, ProcessMapChannel channel, bool invert,
                                UInt32 shift, LongPoint* offset) {
    if (!pixrows::HasEnginePixels(image) || fMap == nullptr)
        return;
    // This test and the next compare enumerators by their order, so a channel added to the enum
    // has to be placed with both limits in mind.
    if (channel > kMapChannelInvertedLuminanceTimesAlpha)
        return;
    // The inverse is defined for the plain channels only.
    if (shift == 0 && invert && channel > kMapChannelSaturation)
        return;
    const int64_t oh = offset ? offset->h : 0;
    const int64_t ov = offset ? offset->v : 0;
    MapRows(*this, 0, fHeight, [&](SInt32 y) {
        SInt32 row;
        if (!fLineUsed[y] || !ImageRow(image, y, ov, row))
            return;
        const Span s = SourceSpan(fLineStart[y], fLineEnd[y], oh, image.Width(), fWidth);
        const EnginePixel* src = image.LineStart(row);
        SInt32* dst = fRowTable[y];
        for (SInt32 x = s.first; x < s.end; ++x) {
            SInt32 v = 0;
            mapchannel::Read(src[x], channel, v);
            if (shift != 0)
                v = processmap::ShiftLeft(v, SInt32(shift));
            else if (invert)
                v = kEngineChannelMax - v;
            // SourceSpan has already cut x so that x + oh lies inside the map row; no further test
            // is made here.
            dst[x + oh] = v;
        }
    });
}

void ProcessMap::MakeChannelMap(const PixWorld& image, ProcessMapChannel channel,
                                ProcessMap* weight, LongPoint* offset, UInt32 shift) {
    if (fMap == nullptr)
        return;
    const LongPoint origin = offset ? *offset : LongPoint();
    // Done before the weight and channel tests, so it takes effect even when the copy below is
    // then refused.
    if (image.Width() != fWidth || image.Height() != fHeight)
        ClearOutsideBox(ShortRect(0, 0, SInt16(image.Height()), SInt16(image.Width())), origin);
    // Without a weight map the shift argument is not used; the values go up by 8 bits, or by 1 in
    // a 16-bit build.
    if (weight == nullptr) {
        MakeChannelMap(image, channel, false, ZKT_IS_16BIT ? 1 : 8, offset);
        return;
    }
    if (!pixrows::HasEnginePixels(image) || channel > kMapChannelInvertedLuminanceTimesAlpha)
        return;
    // The product of channel and weight comes down by shift less the 8 bits (1 in a 16-bit build)
    // that the unweighted copy moves up. With shift 16 in an 8-bit build, a channel of 200 and a
    // weight of 256 give 51200 >> 8 = 200.
    const SInt32 down = SInt32(shift - (ZKT_IS_16BIT ? 1u : 8u));
    MapRows(*this, 0, fHeight, [&](SInt32 y) {
        SInt32 row;
        if (!fLineUsed[y] || !ImageRow(image, y, origin.v, row) || row >= weight->Height())
            return;
        // k runs over the image width from the row's first used column.
        const int64_t start = fLineStart[y];
        // The source is read at start + k, the weight at k and the target at start + h + k, and
        // these limits keep all three inside their rows. With start 10, h 5 and all widths 100, k
        // runs from 0 to 84: source columns 10 to 94, weights 0 to 84, map columns 15 to 99.
        const int64_t first = std::max<int64_t>({0, -start, -(start + origin.h)});
        const int64_t end =
            std::min<int64_t>({int64_t(image.Width()), weight->Width(),
                               int64_t(image.Width()) - start, int64_t(fWidth) - start - origin.h});
        const EnginePixel* src = image.LineStart(row);
        const SInt32* w = weight->MapLineStart(row);
        SInt32* dst = fRowTable[y];
        const int64_t to = start + origin.h;
        for (int64_t k = first; k < end; ++k) {
            SInt32 v = 0;
            mapchannel::Read(src[start + k], channel, v);
            dst[to + k] = processmap::ShiftRight(WrapMul(v, w[k]), down);
        }
    });
}

// The luminance and colour choices map to their alpha-multiplied channels, and a value not listed
// falls back to alpha.
ProcessMapChannel ConvertConvolutionChannel(ConvolutionChannel c) {
    switch (c) {
    case kConvolutionAlpha:
        return kMapChannelAlpha;
    case kConvolutionLuminance:
        return kMapChannelLuminanceTimesAlpha;
    case kConvolutionRed:
        return kMapChannelRedTimesAlpha;
    case kConvolutionGreen:
        return kMapChannelGreenTimesAlpha;
    case kConvolutionBlue:
        return kMapChannelBlueTimesAlpha;
    default:
        return kMapChannelAlpha;
    }
}

// Image and map rows line up without an offset. A value equal to the threshold gives 0, and
// columns outside the used span are left as they were.
void ProcessMap::ExtractFromChannel(const PixWorld& image, ConvolutionChannel channel,
                                    SInt32 threshold, SInt32) {
    if (!pixrows::HasEnginePixels(image) || fMap == nullptr)
        return;
    const ProcessMapChannel read = ConvertConvolutionChannel(channel);
    const SInt32 rows = std::min(fHeight, image.Height());
    for (SInt32 y = 0; y < rows; ++y) {
        if (!fLineUsed[y])
            continue;
        const Span s = SourceSpan(fLineStart[y], fLineEnd[y], 0, image.Width(), fWidth);
        const EnginePixel* src = image.LineStart(y);
        SInt32* dst = fRowTable[y];
        for (SInt32 x = s.first; x < s.end; ++x) {
            SInt32 v = 0;
            mapchannel::Read(src[x], read, v);
            dst[x] = v > threshold ? 1 : 0;
        }
    }
}

void ProcessMap::Extract(SInt32 threshold, SInt32 value) {
    ForEachUsed(*this, [=](SInt32& v) { v = v > threshold ? value : 0; });
}

void ProcessMap::SubtractNonNegative(SInt32 d) {
    // The subtraction comes first and the floor at 0 second, so 5 less 8 ends as 0.
    ForEachUsed(*this, [=](SInt32& v) { v = std::max<SInt32>(0, WrapSub(v, d)); });
}

// Works on whole rows, used or not, and anything below 1, negatives included, becomes 0.
void ProcessMap::MakeBinary(SInt32 value) {
    ForEachValue(*this, [=](SInt32& v) { v = v < 1 ? 0 : value; });
}

// Where both maps are set the two shares add up, and the squares of the shares sum to about value
// squared. With value 256 and mix 0.25, own is 221 and others is 128, so a place set in both holds
// 349. The other map is only read.
void ProcessMap::MakeBinary(SInt32 value, ProcessMap* other, float mix) {
    if (other == nullptr)
        return;
    // Out of range the square roots below would be of negative numbers.
    const double m = mix > 0.0f ? std::min(1.0f, mix) : 0.0f;
    const SInt32 own = TruncToSInt32(value * std::sqrt(1.0 - m));
    const SInt32 others = TruncToSInt32(value * std::sqrt(m));
    ForEachPair(*this, *other,
                [=](SInt32& v, SInt32& o) { v = WrapAdd(v >= 1 ? own : 0, o > 0 ? others : 0); });
}

void ProcessMap::Clip(SInt32 max) {
    // Bounds from above only; negative values stay.
    ForEachValue(*this, [=](SInt32& v) { v = std::min(v, max); });
}

// Writes values alone: the used flags and spans of dst stay as they are, unlike in InvertCAP with
// a destination.
void ProcessMap::Clip(SInt32 max, ProcessMap* dst) const {
    if (dst == nullptr)
        return;
    const SInt32 rows = std::min(fHeight, dst->fHeight);
    const SInt32 columns = std::min(fWidth, dst->fWidth);
    MapRows(*this, 0, rows, [&](SInt32 r) {
        const SInt32* p = fRowTable[r];
        SInt32* d = dst->fRowTable[r];
        for (SInt32 c = 0; c < columns; ++c)
            d[c] = std::min(p[c], max);
    });
}

void ProcessMap::InvertCAP() {
    // Maps 0 to 256 and 256 to 0, in used columns only, so unused ones do not turn into 256.
    ForEachUsed(*this, [](SInt32& v) { v = WrapSub(256, v); });
}

void ProcessMap::InvertCAP(ProcessMap* dst) const {
    if (dst == nullptr)
        return;
    const SInt32 rows = std::min(fHeight, dst->fHeight);
    for (SInt32 y = 0; y < rows; ++y) {
        // Flag and span are copied for unused rows too, before the skip, so dst agrees with this
        // map on which rows are used. The span is copied uncut, and readers have to cut it to the
        // width of dst as UsedSpan does.
        dst->fLineUsed[y] = fLineUsed[y];
        dst->fLineStart[y] = fLineStart[y];
        dst->fLineEnd[y] = fLineEnd[y];
        if (!fLineUsed[y])
            continue;
        const SInt32 first = std::max<SInt32>(fLineStart[y], 0);
        const SInt32 end = std::min({fLineEnd[y], fWidth, dst->fWidth});
        const SInt32* src = fRowTable[y];
        SInt32* out = dst->fRowTable[y];
        for (SInt32 x = first; x < end; ++x)
            out[x] = WrapSub(256, src[x]);
    }
}

void ProcessMap::ScaleAndThreshold(SInt32 scale, SInt32 offset, SignChoice sign, SInt32 threshold) {
    // The qualified name is needed because the member function hides the free one of the same
    // name. The null host makes the walker use the map's own.
    zkt::ScaleAndThreshold(*this, scale, offset, sign, threshold, nullptr);
}

namespace {

// ScaleAndThreshold's change of one value.
auto ScaleAndThresholdValue(SInt32 scale, SInt32 offset, SignChoice sign, SInt32 threshold) {
    // A negative offset would raise every magnitude, zero included, so it counts as 0 in this
    // mode.
    if (sign == kSignMagnitude && offset < 0)
        offset = 0;
    // The scale only picks the shift: 128 divides by 256, any other scale by 512. With scale 128,
    // offset 5 and threshold 10, a value of 5120 becomes 20, then 15 in the positive mode, and is
    // kept; -5120 gives the same 15 in the negative mode.
    const int down = scale == 128 ? 8 : 9;
    return [=](SInt32& v) {
        const SInt32 e = v >> down;
        SInt32 r;
        switch (sign) {
        case kSignPositive:
            r = WrapSub(e, offset);
            break;
        case kSignNegative:
            r = WrapSub(Negate(offset), e);
            break;
        case kSignMagnitude:
            // After a shift of at least 8 bits e is no larger than 2^23 in magnitude, so std::abs
            // cannot overflow.
            r = WrapSub(std::abs(e), offset);
            break;
        default:
            r = e;
            break;
        }
        v = r > threshold ? r : 0;
    };
}

} // namespace

void ScaleAndThreshold(ProcessMap& map, SInt32 scale, SInt32 offset, SignChoice sign,
                       SInt32 threshold, Host* host) {
    ForEachValue(map, ScaleAndThresholdValue(scale, offset, sign, threshold), host);
}

// Applies the same change as the whole-map form to one row, for callers that go row by row. The
// row number is not checked and must lie inside the map.
void ScaleAndThresholdRow(ProcessMap& map, SInt32 scale, SInt32 offset, SignChoice sign,
                          SInt32 threshold, SInt32 y) {
    const auto change = ScaleAndThresholdValue(scale, offset, sign, threshold);
    SInt32* p = map.MapLineStart(y);
    for (SInt32 c = 0; c < map.Width(); ++c)
        change(p[c]);
}

void ProcessMap::ScaleAndThresholdWithShadow(SInt32, SInt32 offset, SInt32 gateCount,
                                             ProcessMap* shadow, SInt32 gain, SInt32 shadowGain,
                                             float gateAmount, SInt32* maxima, bool eightBitInput) {
    zkt::ScaleAndThresholdWithShadow(*this, offset, gateCount, shadow, gain, shadowGain, gateAmount,
                                     maxima, eightBitInput, nullptr);
}

// Splits the map by the sign of offset + (v >> 8), the side at or below zero staying in the map
// and the rest going to shadow. With a shadow, maxima must point to two values; without one it is
// not touched and the positive side becomes 0.
void ScaleAndThresholdWithShadow(ProcessMap& map, SInt32 offset, SInt32 gateCount,
                                 ProcessMap* shadow, SInt32 gain, SInt32 shadowGain,
                                 float gateAmount, SInt32* maxima, bool eightBitInput, Host* host) {
    if (shadow != nullptr && maxima == nullptr)
        return;
    const SmoothedGate gate(gateCount, gateAmount);
    if (shadow == nullptr) {
        ForEachValue(
            map,
            [&](SInt32& v) {
                // The sign is turned round, so values below -offset come out positive. With offset
                // 10, gain 256 and v = -7680, v >> 8 is -30, g is 20, and 20 goes into the gate.
                const SInt32 g = Negate(WrapAdd(offset, v >> 8));
                if (g < 0) {
                    v = 0;
                    return;
                }
                const SInt32 gated = gate.Gate(WrapMul(g, gain) >> 8);
                v = ZKT_IS_16BIT && !eightBitInput ? gated >> 7 : gated;
            },
            host);
        return;
    }
    // Each band raises its own maxima; the largest of whole numbers is the
    // same whichever band finds it first.
    const SInt32 columns = std::min(map.Width(), shadow->Width());
    std::mutex joined;
    PairBands(map, *shadow, host, [&](SInt32 first, SInt32 last) {
        // Starting from the smallest SInt32 means a band that finds nothing on one side cannot
        // raise that side's maximum.
        SInt32 high = std::numeric_limits<SInt32>::min(), low = high;
        for (SInt32 r = first; r <= last; ++r) {
            SInt32* p = map.MapLineStart(r);
            SInt32* q = shadow->MapLineStart(r);
            for (SInt32 c = 0; c < columns; ++c) {
                SInt32& v = p[c];
                SInt32& s = q[c];
                const SInt32 g = WrapAdd(offset, v >> 8);
                // Each place ends up in one map and is zeroed in the other; a sum of exactly zero
                // belongs to the map, not the shadow.
                if (g <= 0) {
                    v = gate.Gate(WrapMul(Negate(g), gain) >> 8);
                    s = 0;
                    high = std::max(high, v);
                } else {
                    s = gate.Gate(WrapMul(g, shadowGain) >> 8);
                    v = 0;
                    low = std::max(low, s);
                }
            }
        }
        // Held only while a band's two results are joined, so the pixel loops run without the
        // lock. The maxima are raised from what the caller put there, so they must be set before
        // the call.
        const std::lock_guard<std::mutex> lock(joined);
        maxima[0] = std::max(maxima[0], high);
        maxima[1] = std::max(maxima[1], low);
    });
}

void CopyMap(const ProcessMap& source, ProcessMap& destination, Host* host) {
    // memcpy must not be given overlapping memory, so copying a map onto itself stops here.
    if (&destination == &source)
        return;
    const SInt32 rows = std::min(source.Height(), destination.Height());
    const SInt32 columns = std::min(source.Width(), destination.Width());
    // A negative count would become a huge size when converted to size_t.
    if (columns <= 0)
        return;
    BandedRows(host, rows, 0, [&](SInt32 row) {
        std::memcpy(destination.MapLineStart(row), source.MapLineStart(row),
                    size_t(columns) * sizeof(SInt32));
    });
}

void ProcessMap::BinaryShadowSplit(ProcessMap* shadow) {
    if (shadow == nullptr)
        return;
    ForEachPair(*this, *shadow, [](SInt32& v, SInt32& s) {
        // The shadow is taken first because the next line overwrites the sign it depends on.
        // Earlier contents of the shadow map are replaced, not added to.
        s = v < 0 ? 1 : 0;
        v = v > 0 ? 1 : 0;
    });
}

void ProcessMap::ShadowSplit(ProcessMap* shadow) {
    if (shadow == nullptr)
        return;
    ForEachPair(*this, *shadow, [](SInt32& v, SInt32& s) {
        s = v < 0 ? Negate(v) : 0;
        v = std::max<SInt32>(v, 0);
    });
}

void ProcessMap::SubtractAndShadowSplit(ProcessMap* mask, ProcessMap* shadow) {
    if (mask == nullptr || shadow == nullptr)
        return;
    // A nonzero mask suppresses the shadow only; the positive part is kept regardless. A value of
    // -40 gives shadow 40 where the mask is 0 and shadow 0 where it is 1, and becomes 0 in the map
    // either way.
    ForEachTriple(*this, *mask, *shadow, [](SInt32& v, SInt32& m, SInt32& s) {
        s = v < 0 && m == 0 ? Negate(v) : 0;
        v = std::max<SInt32>(v, 0);
    });
}

void ProcessMap::SubtractAndBinaryShadowSplit(ProcessMap* mask, ProcessMap* shadow) {
    if (mask == nullptr || shadow == nullptr)
        return;
    ForEachTriple(*this, *mask, *shadow, [](SInt32& v, SInt32& m, SInt32& s) {
        s = v < 0 && m == 0 ? 1 : 0;
        v = v > 0 ? 1 : 0;
    });
}

void ProcessMap::SubtractAndBinaryShadowSplit(ProcessMap* mask, ProcessMap* flag,
                                              ProcessMap* depth) {
    if (mask == nullptr || flag == nullptr || depth == nullptr)
        return;
    const SInt32 rows = std::min({fHeight, mask->fHeight, flag->fHeight, depth->fHeight});
    const SInt32 columns = std::min({fWidth, mask->fWidth, flag->fWidth, depth->fWidth});
    MapRows(*this, 0, rows, [&](SInt32 r) {
        SInt32* p = fRowTable[r];
        const SInt32* m = mask->fRowTable[r];
        SInt32* f = flag->fRowTable[r];
        SInt32* d = depth->fRowTable[r];
        for (SInt32 c = 0; c < columns; ++c) {
            // Settled before p[c] is rewritten, as both the flag and the depth rest on the
            // original value.
            const bool shade = p[c] < 0 && m[c] == 0;
            f[c] = shade ? 1 : 0;
            d[c] = shade ? Negate(p[c]) : 0;
            p[c] = p[c] > 0 ? 1 : 0;
        }
    });
}

// The map must hold distance codes on entry; each is replaced by its profile value, so a second
// call would read those values as codes.
void ProcessMap::MakeInitStroke(SInt32 inner, SInt32 outer, float value) {
    const StrokeTable table(inner, outer, value);
    ForEachValue(*this, [&](SInt32& v) { v = table(v); });
}

void ProcessMap::MakeInitStroke(SInt32 inner, SInt32 outer, float value, ProcessMap* other,
                                float mix) {
    if (other == nullptr)
        return;
    const StrokeTable table(inner, outer, value);
    // The two weights add up to 256, which the final shift takes out again. With mix 0.25 they are
    // 64 and 192, so profile values of 256 from the other map and 128 from this one give 40960 >>
    // 8 = 160. The mix is not limited to 0..1 here.
    const SInt32 t = TruncToSInt32(mix * 256.0f);
    const SInt32 w = WrapSub(256, t);
    ForEachPair(*this, *other, [&](SInt32& v, SInt32& o) {
        v = WrapAdd(WrapMul(t, table(o)), WrapMul(w, table(v))) >> 8;
    });
}

void ProcessMap::AddPointFalloff(Vector2& centre, float amount, float radius, float hardness) {
    if (amount == 0.0f || radius == 0.0f || fHeight <= 0 || fWidth <= 0)
        return;
    // Keeps the ramp above zero for a positive radius, since the slope is found by dividing by it.
    hardness = std::min(hardness, 0.99f);
    const float ramp = (1.0f - hardness) * radius;
    // Positions, lengths and the peak carry 8 fractional bits, while the slope carries 12. For
    // amount 1, radius 10 and hardness 0.5, the radius is 2560, the core 1280, the peak 256 and
    // the slope 819.
    const SInt32 column = TruncToSInt32(centre.x * 256.0f);
    const SInt32 rampFix = TruncToSInt32(ramp * 256.0f);
    const SInt32 radiusFix = TruncToSInt32(radius * 256.0f);
    const SInt32 core = WrapSub(radiusFix, rampFix);
    const SInt32 peak = TruncToSInt32(amount * 256.0f);
    // The slope times the ramp must stay a 32-bit product.
    SInt32 slope = TruncToSInt32(amount / ramp * 4096.0f);
    // Lowering the slope flattens the ramp for extreme amounts. The floor at 0 guarantees an end,
    // as the product is then 0.
    while (std::llabs(int64_t(rampFix) * slope) >= (int64_t(1) << 31))
        slope = std::max<SInt32>(0, slope - 256);
    // With field rendering a map row counts as two units of height, so the reach in rows is halved
    // here and dy is doubled in AddPointFalloffLine. The two must change together.
    const float reach = fFieldRendering ? radius / 2.0f : radius;
    // Rows exactly at the reach are left out, as the falloff is 0 there: centre 20 and reach 10
    // give rows 11 to 29.
    const SInt32 first = std::max<SInt32>(0, TruncToSInt32(centre.y - reach + 1.0f));
    const SInt32 end = std::min<SInt32>(fHeight, TruncToSInt32(centre.y + reach));
    for (SInt32 y = first; y < end; ++y)
        AddPointFalloffLine(centre, y, slope, radiusFix, core, column, peak);
}

void ProcessMap::AddPointFalloffLine(const Vector2& centre, SInt32 row, SInt32 slope, SInt32 radius,
                                     SInt32 core, SInt32 column, SInt32 peak) {
    SInt32 dy = TruncToSInt32((float(row) - centre.y) * 256.0f);
    if (fFieldRendering)
        dy = WrapMul(dy, 2);
    // Distances drop to 4 fractional bits before squaring, and the root is multiplied by 16 to get
    // back to 8. Offsets of 3 and 4 pixels are 48 and 64, whose squares sum to 6400; the root 80
    // times 16 is 1280, or 5 pixels.
    const int64_t dy16 = dy >> 4;
    const SInt32 x0 = SInt32(std::max<int64_t>(0, (int64_t(column) - radius) / 256));
    const SInt32 x1 = SInt32(std::min<int64_t>(fWidth, (int64_t(column) + radius) / 256));
    // A row used for the first time takes this point's span and is cleared, because the blend
    // below reads the old values. A row already in use keeps its contents and has its span widened
    // to cover both.
    if (!fLineUsed[row]) {
        fLineUsed[row] = true;
        fLineStart[row] = x0;
        fLineEnd[row] = x1;
        ClearLine(row);
    } else {
        fLineStart[row] = std::min(fLineStart[row], x0);
        fLineEnd[row] = std::max(fLineEnd[row], x1);
    }
    SInt32* line = fRowTable[row];
    for (SInt32 x = x0; x < x1; ++x) {
        const int64_t dx16 = (int64_t(x) * 256 - column) >> 4;
        const int64_t d256 =
            int64_t(FloorSquareRoot64(uint64_t(dx16 * dx16) + uint64_t(dy16 * dy16))) * 16;
        SInt32 value = 0;
        // Full strength inside the core, the ramp between core and radius, and 0 from the radius
        // outward.
        if (d256 < core) {
            value = peak;
        } else if (d256 < radius) {
            const int64_t rest = radius - d256;
            // From 1024 pixels inside the edge onward the ramp is computed in floats and capped at
            // 8388607. Below that it is fixed point: with slope 819, a point 640 (2.5 pixels)
            // inside the edge gives (40 * 819) >> 8 = 127, about half of a peak of 256.
            if (rest >= (int64_t(1) << 18))
                value =
                    std::min<SInt32>(8388607, TruncToSInt32(float(rest) / 4096.0f * float(slope)));
            else
                value = SInt32(((rest >> 4) * slope) >> 8);
        }
        SInt32& old = line[x];
        // Zero counts as empty, so the first point is stored as it is. Later ones are blended with
        // 4096 as full scale, so overlaps level off instead of adding up: 2048 over 2048 gives
        // 4096 - (2048 * 2048 >> 12) = 3072. A new value of 0 leaves the old one alone.
        if (old == 0)
            old = value;
        else if (value != 0)
            old = WrapSub(4096, WrapMul(WrapSub(4096, old), WrapSub(4096, value)) >> 12);
    }
}

ZKT_END_NAMESPACE
