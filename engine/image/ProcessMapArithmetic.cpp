// Value-by-value arithmetic and statistics of process maps.
#include "ProcessMap.h"

#include "ProcessMapMath.h"
#include "ProcessMapRows.h"
#include "foundation/FixedMath.h"
#include "foundation/ArrayUtilities.h"
#include "platform/SystemErrorBox.h"

#include <algorithm>
#include <cmath>

// Changes map values in place, combines two maps, and computes range, mean and spread. Most
// operations first cut their work to an Area both maps can hold, then pass a small function to
// ForEach or ForEachPair, which run it over that Area row by row. The conversions between
// fixed-point formats and the whole-map statistics instead walk the contiguous block by index.
// None of them looks at the per-row used ranges, so unused rows are changed and counted too.
// Values outside the shared Area stay as they were.
ZKT_BEGIN_NAMESPACE

using namespace processmap;

namespace {

// A rectangle of rows and columns, cut to what every map involved holds.
struct Area {
    // Bottom and right are exclusive. A rectangle lying outside the map gives crossed edges, which
    // Empty() catches.
    SInt32 top, left, bottom, right;

    bool Empty() const { return top >= bottom || left >= right; }
    // Widened before the multiplication so that a large area cannot overflow 32 bits.
    int64_t Count() const { return Empty() ? 0 : int64_t(bottom - top) * (right - left); }
};

// Intersects the rectangle with the map and, if given, the other map. Rows -5 to 50 and columns 10
// to 200 on a map 40 high and 100 wide become rows 0 to 40 and columns 10 to 100.
Area ClipArea(const ShortRect& rect, const ProcessMap& map, const ProcessMap* other = nullptr) {
    SInt32 height = map.Height(), width = map.Width();
    if (other != nullptr) {
        height = std::min(height, other->Height());
        width = std::min(width, other->Width());
    }
    return Area{std::max<SInt32>(rect.top, 0), std::max<SInt32>(rect.left, 0),
                std::min<SInt32>(rect.bottom, height), std::min<SInt32>(rect.right, width)};
}

// With two maps this is their common top left part, so maps of different sizes can be combined.
Area WholeArea(const ProcessMap& map, const ProcessMap* other = nullptr) {
    if (other == nullptr)
        return Area{0, 0, map.Height(), map.Width()};
    return Area{0, 0, std::min(map.Height(), other->Height()),
                std::min(map.Width(), other->Width())};
}

// f(value&) over the area of one map; the rows are independent.
template <class F> void ForEach(ProcessMap& map, const Area& a, F f) {
    if (a.Empty())
        return;
    MapRows(map, a.top, a.bottom, [&](SInt32 r) {
        SInt32* p = map.MapLineStart(r);
        for (SInt32 c = a.left; c < a.right; ++c)
            f(p[c]);
    });
}

// f(value&, other value) over the area of two maps.
template <class F> void ForEachPair(ProcessMap& map, const ProcessMap& other, const Area& a, F f) {
    if (a.Empty())
        return;
    MapRows(map, a.top, a.bottom, [&](SInt32 r) {
        SInt32* p = map.MapLineStart(r);
        const SInt32* q = other.MapLineStart(r);
        for (SInt32 c = a.left; c < a.right; ++c)
            f(p[c], q[c]);
    });
}

} // namespace

void ProcessMap::Add(SInt32 add, SInt32 min, SInt32 max, ShortRect& rect) {
    ForEach(*this, ClipArea(rect, *this), [=](SInt32& v) {
        // The sum wraps before it is limited: a sum just past the largest SInt32 turns negative
        // and is then held by min, not max.
        const SInt32 s = WrapAdd(v, add);
        v = s <= min ? min : s > max ? max : s;
    });
}

void ProcessMap::Add(SInt32 add) {
    ForEach(*this, WholeArea(*this), [=](SInt32& v) { v = WrapAdd(v, add); });
}

void ProcessMap::Add(ProcessMap* m, SInt32 min, SInt32 max, ShortRect& rect) {
    if (m == nullptr)
        return;
    ForEachPair(*this, *m, ClipArea(rect, *this, m), [=](SInt32& v, SInt32 o) {
        const SInt32 s = WrapAdd(v, o);
        v = s > max ? max : s <= min ? min : s;
    });
}

void ProcessMap::Subtract(ProcessMap* m, SInt32 min, SInt32 max, ShortRect& rect) {
    if (m == nullptr)
        return;
    ForEachPair(*this, *m, ClipArea(rect, *this, m), [=](SInt32& v, SInt32 o) {
        const SInt32 s = WrapSub(v, o);
        v = s > max ? max : s <= min ? min : s;
    });
}

// Floors at zero and has no upper limit.
void ProcessMap::Subtract(ProcessMap* m, ShortRect& rect) {
    if (m == nullptr)
        return;
    ForEachPair(*this, *m, ClipArea(rect, *this, m),
                [](SInt32& v, SInt32 o) { v = std::max<SInt32>(0, WrapSub(v, o)); });
}

// w is the other map's weight out of 256. With w = 64, values 100 and 200 give (100 * 192 + 200 *
// 64) >> 8 = 125. The weighted sum must fit 32 bits or it wraps.
void ProcessMap::Mix(ProcessMap* m, SInt32 w) {
    if (m == nullptr)
        return;
    ForEachPair(*this, *m, WholeArea(*this, m),
                [=](SInt32& v, SInt32 o) { v = WrapAdd(WrapMul(v, 256 - w), WrapMul(o, w)) >> 8; });
}

void ProcessMap::MixAndShift(ProcessMap* m, SInt32 w, SInt32 s) {
    // Without weight the other map is not needed and may be null; the whole map is shifted, not
    // just the common part.
    if (w == 0) {
        ShiftRight(s);
        return;
    }
    if (m == nullptr)
        return;
    // The weights' 8 bits and the caller's shift are removed in one step, so no fraction is lost
    // in between.
    const SInt32 shift = s + 8;
    ForEachPair(*this, *m, WholeArea(*this, m), [=](SInt32& v, SInt32 o) {
        // Qualified because the member ShiftRight would otherwise hide the function for single
        // values.
        v = processmap::ShiftRight(WrapAdd(WrapMul(w, o), WrapMul(256 - w, v)), shift);
    });
}

void ProcessMap::MixWithThreshold(ProcessMap& reference, SInt32 d) {
    const Area a = WholeArea(*this, &reference);
    if (a.Empty())
        return;
    // The area starts at row and column 0, so its bottom and right serve directly as the row count
    // and the length of each line.
    for (SInt32 r = 0; r < a.bottom; ++r)
        ClampArrayToReference(MapLineStart(r), reference.MapLineStart(r), d, a.right);
}

void ProcessMap::ShiftRight(SInt32 s) {
    ForEach(*this, WholeArea(*this), [=](SInt32& v) { v = processmap::ShiftRight(v, s); });
}

void ProcessMap::ShiftLeft(SInt32 s) {
    ForEach(*this, WholeArea(*this), [=](SInt32& v) { v = processmap::ShiftLeft(v, s); });
}

void ProcessMap::CopyAndShiftLeft(ProcessMap* src, SInt32 s) {
    if (src == nullptr)
        return;
    ForEachPair(*this, *src, WholeArea(*this, src),
                [=](SInt32& v, SInt32 o) { v = processmap::ShiftLeft(o, s); });
}

// Only the upper end is limited; negative results pass through.
void ProcessMap::CopyShiftLeftAndClip(ProcessMap* src, SInt32 s, SInt32 max) {
    if (src == nullptr)
        return;
    ForEachPair(*this, *src, WholeArea(*this, src),
                [=](SInt32& v, SInt32 o) { v = std::min(processmap::ShiftLeft(o, s), max); });
}

void ProcessMap::ShiftAndClip(UInt32 s, SInt32 max) {
    ForEach(*this, WholeArea(*this),
            [=](SInt32& v) { v = std::min(processmap::ShiftLeft(v, SInt32(s)), max); });
}

void ProcessMap::ScaleAndClip(UInt32 f, SInt32 max) {
    ForEach(*this, WholeArea(*this), [=](SInt32& v) { v = std::min(WrapMul(SInt32(f), v), max); });
}

// f is a factor in 1/256 steps: 384 turns 10 into 3840 >> 8 = 15. The product is taken in 32 bits,
// so large values wrap before the shift.
void ProcessMap::Scale(SInt32 f) {
    ForEach(*this, WholeArea(*this), [=](SInt32& v) { v = WrapMul(f, v) >> 8; });
}

void ProcessMap::MultiplyFixedValue(SInt32 f) {
    ForEach(*this, WholeArea(*this), [=](SInt32& v) { v = FixMul(v, f); });
}

// Needs equal sizes because both blocks are walked with one index. The low 8 fraction bits are
// dropped: 0x18000 becomes 0x180, both 1.5. Converting back cannot restore them.
void ProcessMap::ConvertFromFixedToFixed24(ProcessMap* dst) const {
    if (dst == nullptr || dst->fHeight != fHeight || dst->fWidth != fWidth || fMap == nullptr)
        return;
    const SInt32 n = ValueCount();
    for (SInt32 i = 0; i < n; ++i)
        dst->fMap[i] = fMap[i] >> 8;
}

void ProcessMap::ConvertFromFixed24ToFixed(ProcessMap* dst) const {
    if (dst == nullptr || dst->fHeight != fHeight || dst->fWidth != fWidth || fMap == nullptr)
        return;
    const SInt32 n = ValueCount();
    for (SInt32 i = 0; i < n; ++i)
        dst->fMap[i] = processmap::ShiftLeft(fMap[i], 8);
}

void ProcessMap::LevelsGamma(float black, float white, float gamma, ShortRect& rect) {
    enum { kTop = 256 };
    SInt32 table[kTop + 1];
    MakeLevelsGammaTable(gamma, black, white, table, false);
    // Set after the table is built, so level 256 always maps to itself.
    table[kTop] = kTop;
    // Levels outside 0..256 take the nearest end of the table.
    ForEach(*this, ClipArea(rect, *this), [&](SInt32& v) {
        v = table[v < 0 ? 0 : v > kTop ? kTop : v];
    });
}

void ProcessMap::ScalePixelChooserMap(float) {
    TRACE("Do not call this method, call ChannelProcessMap::Scale instead\n");
}

void ProcessMap::MinMax(SInt32& min, SInt32& max) const {
    // The first value seeds both results, so a map without values must leave before it is read.
    if (fHeight <= 0 || fWidth <= 0) {
        min = max = 0;
        return;
    }
    min = max = MapValue(0, 0);
    for (SInt32 r = 0; r < fHeight; ++r) {
        const SInt32* p = MapLineStart(r);
        for (SInt32 c = 0; c < fWidth; ++c) {
            min = std::min(min, p[c]);
            max = std::max(max, p[c]);
        }
    }
}

// The sums are 64-bit so that large maps do not wrap them.
SInt32 ProcessMap::Mean() const {
    const SInt32 n = ValueCount();
    if (n <= 0 || fMap == nullptr)
        return 0;
    int64_t sum = 0;
    for (SInt32 i = 0; i < n; ++i)
        sum += fMap[i] >> 16;
    return processmap::ShiftLeft(SInt32(sum / n), 16);
}

SInt32 ProcessMap::Mean(ShortRect& rect) const {
    const Area a = ClipArea(rect, *this);
    const int64_t n = a.Count();
    if (n <= 0)
        return 0;
    int64_t sum = 0;
    for (SInt32 r = a.top; r < a.bottom; ++r) {
        const SInt32* p = MapLineStart(r);
        for (SInt32 c = a.left; c < a.right; ++c)
            sum += p[c] >> 16;
    }
    return processmap::ShiftLeft(SInt32(sum / n), 16);
}

// The spread has the scale of the values. 0x10000 and 0x30000 have mean 0x20000, each deviates by
// 0x10000, and that is the result.
SInt32 ProcessMap::StdDev() const {
    const SInt32 n = ValueCount();
    if (n <= 0 || fMap == nullptr)
        return 0;
    int64_t sum = 0;
    for (SInt32 i = 0; i < n; ++i)
        sum += fMap[i] >> 16;
    // The same truncated whole-unit mean as Mean(), but the deviations from it keep their fraction
    // bits.
    const int64_t mean = int64_t(SInt32(sum / n)) * 65536;
    // Exact squares and sum: deviations of a whole unit and more stay right.
    unsigned __int128 squares = 0;
    for (SInt32 i = 0; i < n; ++i) {
        const int64_t d = int64_t(fMap[i]) - mean;
        // A deviation can come close to 2^32 and its square to 2^64, so a 64-bit sum could
        // overflow after a few values.
        squares += (unsigned __int128)(d < 0 ? -d : d) * uint64_t(d < 0 ? -d : d);
    }
    const unsigned __int128 q = squares / unsigned(n);
    const uint64_t root = FloorSquareRoot64(q > UINT64_MAX ? UINT64_MAX : uint64_t(q));
    // The root can exceed the SInt32 range when values lie at both extremes, so it is held to the
    // largest SInt32.
    return root > uint64_t(INT32_MAX) ? INT32_MAX : SInt32(root);
}

ZKT_END_NAMESPACE
