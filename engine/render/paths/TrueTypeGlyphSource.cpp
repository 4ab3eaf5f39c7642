/*
 * Reads glyph outlines, advances, kerning and character maps from a TrueType font's tables,
 * fetched through the table reader. The constructor loads 'head' before the metrics, which need
 * its units per em, while kerning and character maps wait for their first use. An outline request
 * goes through the cache to AppendGlyphOutline, which decodes a simple glyph into the path builder
 * and calls itself for the components of a composite. One Walk record travels through that
 * recursion and GetGlyphPoint's, so depth, reads and damage are counted for the whole request.
 */
#include "TrueTypeGlyphSource.h"

#include "CFixedPathBuilder.h"
#include "LPath.h"

#include "foundation/LException.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr UInt32 kHead = FontTableTag("head");
constexpr UInt32 kHhea = FontTableTag("hhea");
constexpr UInt32 kHmtx = FontTableTag("hmtx");
constexpr UInt32 kLoca = FontTableTag("loca");
constexpr UInt32 kGlyf = FontTableTag("glyf");
constexpr UInt32 kKern = FontTableTag("kern");
constexpr UInt32 kCmap = FontTableTag("cmap");

// Glyph flags.
constexpr UInt8 kOnCurve = 0x01;
constexpr UInt8 kXShort = 0x02;
constexpr UInt8 kYShort = 0x04;
constexpr UInt8 kRepeat = 0x08;
constexpr UInt8 kXSame = 0x10;
constexpr UInt8 kYSame = 0x20;

// Component flags.
constexpr UInt16 kArgWords = 0x0001;
constexpr UInt16 kArgsXY = 0x0002;
constexpr UInt16 kHaveScale = 0x0008;
constexpr UInt16 kMoreComponents = 0x0020;
constexpr UInt16 kXYScale = 0x0040;
constexpr UInt16 kTwoByTwo = 0x0080;

[[noreturn]] void ThrowNoTable() {
    throw LException(ZKT_FOURCC('n', 'i', 'l', 'P'));
}

// There is no bounds test here: the caller must know that at + 1 lies inside the vector. Cursor
// asks Has first, and the table loaders compare the table's size beforehand.
UInt16 UShortAt(const std::vector<UInt8>& d, size_t at) {
    return UInt16(d[at] << 8 | d[at + 1]);
}
SInt16 ShortAt(const std::vector<UInt8>& d, size_t at) {
    return SInt16(UShortAt(d, at));
}
UInt32 ULongAt(const UInt8* p) {
    return UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | UInt32(p[3]);
}

SInt32 SignedByte(UInt8 b) {
    return b < 0x80 ? SInt32(b) : SInt32(b) - 0x100;
}

// Reads big-endian values in order; a read past the end marks the whole
// read bad and answers 0.
class Cursor {
public:
    // The vector is held by reference and must outlive the cursor. A start past the end is
    // accepted; the first read from it then fails.
    Cursor(const std::vector<UInt8>& data, size_t at) : fData(data), fAt(at) {}
    UInt8 Byte() { return Has(1) ? fData[fAt++] : Fail(); }
    UInt16 UShort() {
        if (!Has(2))
            return Fail();
        fAt += 2;
        return UShortAt(fData, fAt - 2);
    }
    SInt16 Short() { return SInt16(UShort()); }
    void Skip(size_t n) {
        if (Has(n))
            fAt += n;
        else
            Fail();
    }
    size_t Position() const { return fAt; }
    bool Bad() const { return fBad; }

private:
    // The position is compared with the size before the subtraction, which would otherwise wrap to
    // a huge count. Once fBad is set, later reads fail too, so a caller can read a run of values
    // and test Bad once at the end.
    bool Has(size_t n) const { return !fBad && fAt <= fData.size() && fData.size() - fAt >= n; }
    UInt8 Fail() {
        fBad = true;
        return 0;
    }

    const std::vector<UInt8>& fData;
    size_t fAt;
    bool fBad = false;
};

// A simple glyph's points in font units, y downward.
struct SimpleGlyph {
    std::vector<UInt16> endPoints;
    std::vector<UInt8> flags;
    std::vector<SInt32> xs, ys;
    // End points rise strictly, so the last one is the highest point number: ends 3 and 7 mean 8
    // points.
    SInt32 PointCount() const { return endPoints.empty() ? 0 : SInt32(endPoints.back()) + 1; }
};

// Each flag once, and as many more times as the byte after a repeat flag
// says. A repeat past the glyph's points is damage.
bool ExpandGlyphFlags(std::vector<UInt8>& flags, SInt32 numPoints, Cursor& source) {
    flags.clear();
    flags.reserve(size_t(numPoints));
    while (SInt32(flags.size()) < numPoints) {
        // A failed read gives flag 0, which is still pushed, but the Bad test below ends the loop
        // in the same pass.
        const UInt8 flag = source.Byte();
        flags.push_back(flag);
        if (flag & kRepeat) {
            // With 10 points and this flag stored as the 8th, a repeat byte of 2 fills the glyph
            // and 3 is refused.
            const UInt8 more = source.Byte();
            if (more > numPoints - SInt32(flags.size()))
                return false;
            flags.insert(flags.end(), more, flag);
        }
        if (source.Bad())
            return false;
    }
    return true;
}

// One coordinate of every point: a running 16-bit sum (wrapping) of byte
// deltas (sign by the same bit) or word deltas (none when the same bit is
// set without the short bit).
bool DecodeGlyphCoordinates(std::vector<SInt32>& values, const std::vector<UInt8>& flags,
                            SInt32 numPoints, Cursor& source, UInt8 shortBit, UInt8 sameBit,
                            bool negate) {
    values.resize(size_t(numPoints));
    // From 0, a byte delta of 20 with the same bit gives 20; a word of 0xFFF6 then gives 10, since
    // adding it modulo 65536 takes 10 away. The sum is read back as signed and negated in 32 bits,
    // so -32768 becomes 32768 without overflow.
    UInt16 sum = 0;
    for (SInt32 i = 0; i < numPoints; ++i) {
        const UInt8 flag = flags[size_t(i)];
        if (flag & shortBit) {
            const UInt16 delta = source.Byte();
            sum = UInt16(flag & sameBit ? sum + delta : sum - delta);
        } else if (!(flag & sameBit)) {
            sum = UInt16(sum + source.UShort());
        }
        const SInt32 v = SInt16(sum);
        values[size_t(i)] = negate ? -v : v;
    }
    return !source.Bad();
}

bool DecodeGlyphXs(std::vector<SInt32>& xs, const std::vector<UInt8>& flags, SInt32 numPoints,
                   Cursor& source) {
    return DecodeGlyphCoordinates(xs, flags, numPoints, source, kXShort, kXSame, false);
}

// y grows downward in the outline.
bool DecodeGlyphYs(std::vector<SInt32>& ys, const std::vector<UInt8>& flags, SInt32 numPoints,
                   Cursor& source) {
    return DecodeGlyphCoordinates(ys, flags, numPoints, source, kYShort, kYSame, true);
}

// End points must rise: each contour owns the points after the previous one.
bool DecodeSimpleGlyph(const std::vector<UInt8>& data, SInt16 contours, SimpleGlyph& glyph) {
    // The first 10 bytes hold the contour count and the bounding box, which is not used here. One
    // cursor then passes through end points, instructions, flags, xs and ys in stored order; the
    // start of each array is known only once the one before it has been decoded.
    Cursor source(data, 10);
    glyph.endPoints.resize(size_t(contours));
    for (SInt16 c = 0; c < contours; ++c) {
        const UInt16 end = source.UShort();
        if (c > 0 && end <= glyph.endPoints[size_t(c) - 1])
            return false;
        glyph.endPoints[size_t(c)] = end;
    }
    source.Skip(source.UShort()); // instructions
    if (source.Bad())
        return false;
    const SInt32 numPoints = glyph.PointCount();
    return ExpandGlyphFlags(glyph.flags, numPoints, source) &&
           DecodeGlyphXs(glyph.xs, glyph.flags, numPoints, source) &&
           DecodeGlyphYs(glyph.ys, glyph.flags, numPoints, source);
}

// A component's flags and glyph number; a record cut short damages the glyph.
bool ReadComponentHeader(Cursor& record, UInt16& flags, UInt16& component, bool& damaged) {
    flags = record.UShort();
    component = record.UShort();
    if (record.Bad())
        damaged = true;
    return !damaged;
}

// At most one scale form counts, tested in the same order as in ReadComponentTransform. The two
// must agree, or GetGlyphPoint would lose its place between component records.
size_t ScaleBytes(UInt16 flags) {
    return flags & kHaveScale ? 2 : flags & kXYScale ? 4 : flags & kTwoByTwo ? 8 : 0;
}

// Subtracts through unsigned arithmetic, where wrapping is defined; a signed overflow would be
// undefined.
SInt32 SubWrap(SInt32 a, SInt32 b) {
    return SInt32(UInt32(a) - UInt32(b));
}

} // namespace

// The state and budget of one top-level request. depth counts the composites now open and goes
// back down, while reads and points only grow, so a glyph that names many components many times
// over still comes to an end. Once damaged is set, the recursion unwinds and the caller discards
// what was gathered.
struct TrueTypeGlyphSource::Walk {
    int depth = 0;
    int reads = 0;
    SInt32 points = 0;
    bool damaged = false;
};

TrueTypeGlyphSource::TrueTypeGlyphSource(FontTableReader readTable)
    : fReadTable(std::move(readTable)) {
    LoadHeadAndLoca();
    LoadHorizontalMetrics(fUnitsPerEm);
}

TrueTypeGlyphSource::~TrueTypeGlyphSource() {
    ReleaseOutlineCache(fOutlineCache);
    fBoundsCache.clear();
}

void TrueTypeGlyphSource::LoadHeadAndLoca() {
    fLoca = LoadFontTable(fReadTable, kLoca, 0, 0);
    if (fLoca.empty())
        ThrowNoTable();
    const std::vector<UInt8> head = LoadFontTable(fReadTable, kHead, 0, 0);
    // The last field needed, the format of 'loca', takes bytes 50 and 51.
    if (head.size() < 52)
        ThrowNoTable();
    fUnitsPerEm = UShortAt(head, 18);
    if (fUnitsPerEm == 0)
        ThrowNoTable();
    fLongOffsets = ShortAt(head, 50) != 0;
    // Glyph ranges in 'loca' are held against the size of 'glyf'.
    fGlyfSize = std::min(FontTableSize(fReadTable, kGlyf), UInt32(INT32_MAX));
}

void TrueTypeGlyphSource::LoadHorizontalMetrics(UInt16 unitsPerEm) {
    fHmtx = LoadFontTable(fReadTable, kHmtx, 0, 0);
    const std::vector<UInt8> hhea = LoadFontTable(fReadTable, kHhea, 0, 0);
    // The metric count takes bytes 34 and 35. If it says 300 but 'hmtx' has 800 bytes, 200 entries
    // are used, so later lookups stay inside the table.
    if (hhea.size() < 36)
        ThrowNoTable();
    // Only the entries 'hmtx' holds are used; without one there is no
    // advance to give.
    fNumberOfHMetrics = UInt16(std::min<size_t>(UShortAt(hhea, 34), fHmtx.size() / 4));
    if (fNumberOfHMetrics == 0)
        ThrowNoTable();
    fUnitsPerEm = unitsPerEm;
    fAscender = Ems(ShortAt(hhea, 4));
    fDescender = Ems(ShortAt(hhea, 6));
}

// Font units to 16.16 outline units, 128 to the em. At 2048 units per em the factor is 128 * 65536
// / 2048 = 4096, a plain multiplication; at 1000, v = 500 gives FixedDiv(64000, 1000) = 64.0, half
// an em.
Fixed TrueTypeGlyphSource::Scale(SInt32 v) const {
    return fUnitsPerEm == 2048 ? v * 4096 : FixedDiv(v * 128, fUnitsPerEm);
}

// Font units to 16.16 ems: at 2048 units per em, 1024 * 32 = 0x8000, or 0.5.
Fixed TrueTypeGlyphSource::Ems(SInt32 v) const {
    return fUnitsPerEm == 2048 ? v * 32 : FixedDiv(v, fUnitsPerEm);
}

// An empty result has two meanings, told apart by walk.damaged: a glyph with no range of its own
// leaves the flag as it was, while too many reads or a range past the end of 'glyf' sets it.
std::vector<UInt8> TrueTypeGlyphSource::ReadGlyphData(UInt16 glyph, Walk& walk) {
    if (++walk.reads > kMaxGlyphReads) {
        walk.damaged = true;
        return {};
    }
    const size_t unit = fLongOffsets ? 4 : 2;
    // 'loca' holds one entry more than there are glyphs, as each glyph ends where the next one
    // starts. With 3 entries, glyphs 0 and 1 have a range and glyph 2 has none.
    if (size_t(glyph) + 1 >= fLoca.size() / unit)
        return {};
    UInt32 start, end;
    if (fLongOffsets) {
        start = ULongAt(&fLoca[4 * size_t(glyph)]);
        end = ULongAt(&fLoca[4 * size_t(glyph) + 4]);
    } else {
        // The short form stores half the byte offset: an entry of 0x0100 means byte 512.
        start = 2 * UInt32(UShortAt(fLoca, 2 * size_t(glyph)));
        end = 2 * UInt32(UShortAt(fLoca, 2 * size_t(glyph) + 2));
    }
    if (start >= end)
        return {};
    if (end > fGlyfSize) {
        walk.damaged = true;
        return {};
    }
    // end is at most fGlyfSize, itself capped at INT32_MAX, so both casts keep their values.
    return LoadFontTable(fReadTable, kGlyf, SInt32(start), SInt32(end - start));
}

TPathBlock* TrueTypeGlyphSource::GetGlyphBlock(UInt16 glyph) {
    const auto found = fOutlineCache.find(glyph);
    if (found != fOutlineCache.end())
        return found->second;
    // Empty and damaged glyphs come back as empty blocks and are cached like the others, so they
    // are not decoded again on each request.
    TPathBlock* block = BuildGlyphBlock(glyph);
    fOutlineCache[glyph] = block;
    return block;
}

TPathBlock* TrueTypeGlyphSource::BuildGlyphBlock(UInt16 glyph) {
    // Glyph 0 is the font's shape for a missing character; it gives an empty path whatever the
    // font draws for it.
    if (glyph == 0)
        return NewEmptyPathBlock();
    CFixedPathBuilder builder;
    Walk walk;
    AppendGlyphOutline(builder, glyph, walk);
    // A glyph read only in part draws nothing rather than a fragment.
    return walk.damaged ? NewEmptyPathBlock() : builder.GetPathBlock();
}

LPath* TrueTypeGlyphSource::NewGlyphPath(UInt16 glyph) {
    return new LPath(GetGlyphBlock(glyph));
}

// Adds the glyph's points to the one builder shared by the whole recursion. A positive contour
// count means a simple glyph and -1 a composite; 0 and other negative counts add nothing and are
// not damage. When damage is found, earlier points may already be in the builder, which is why
// BuildGlyphBlock looks at the flag before it takes the path.
void TrueTypeGlyphSource::AppendGlyphOutline(CFixedPathBuilder& builder, UInt16 glyph, Walk& walk) {
    if (walk.damaged)
        return;
    const std::vector<UInt8> data = ReadGlyphData(glyph, walk);
    if (data.empty())
        return;
    if (data.size() < 10) {
        walk.damaged = true;
        return;
    }
    const SInt16 contours = ShortAt(data, 0);
    if (contours > 0) {
        SimpleGlyph g;
        if (!DecodeSimpleGlyph(data, contours, g) ||
            (walk.points += g.PointCount()) > kMaxOutlinePoints) {
            walk.damaged = true;
            return;
        }
        for (auto& x : g.xs)
            x = Scale(x);
        for (auto& y : g.ys)
            y = Scale(y);
        // i runs on across the contours. With end points 0 and 4, the first contour is point 0
        // alone and is stepped over, then points 1 to 4 form the next.
        size_t i = 0;
        for (const UInt16 end : g.endPoints) {
            if (i >= end) {
                ++i; // a single point: nothing to draw
                continue;
            }
            // A contour may start off the curve, so the flag is handed over with its first point.
            builder.MoveTo(g.xs[i], g.ys[i], !(g.flags[i] & kOnCurve));
            for (++i; i <= end; ++i) {
                if (g.flags[i] & kOnCurve)
                    builder.LineTo(g.xs[i], g.ys[i]);
                else
                    builder.Curve2To(g.xs[i], g.ys[i]);
            }
        }
    } else if (contours == -1) {
        // This limit ends a glyph that names itself as a component, directly or through another
        // one.
        if (walk.depth >= kMaxComponentDepth) {
            walk.damaged = true;
            return;
        }
        ++walk.depth;
        Cursor record(data, 10);
        UInt16 flags;
        do {
            UInt16 component;
            if (!ReadComponentHeader(record, flags, component, walk.damaged))
                break;
            MatrixRecord matrix;
            // The transform is read through a cursor of its own, so next is only a position;
            // record moves on to it after the component has been added.
            const size_t next = ReadComponentTransform(data, record.Position(), flags, glyph,
                                                       component, &matrix, walk);
            if (walk.damaged)
                break;
            if (MatrixGetType(&matrix) == kIdentityMatrixType) {
                AppendGlyphOutline(builder, component, walk);
            } else {
                // The builder numbers points from 1: with 12 there before and 8 added, mapping
                // starts at point 13 and covers 8. A nested composite has mapped its own points by
                // then, so transforms apply from the innermost outward.
                const SInt32 before = builder.GetPointCount();
                AppendGlyphOutline(builder, component, walk);
                const SInt32 added = builder.GetPointCount() - before;
                if (added > 0)
                    builder.MapPoints(before + 1, added, &matrix);
            }
            record.Skip(next - record.Position());
        } while (!walk.damaged && (flags & kMoreComponents));
        // Damage leaves the loop by break or by its condition, never by return, so the depth is
        // restored either way.
        --walk.depth;
    }
}

// Builds the component's matrix from the arguments at the given position and answers the position
// just after them, or the given one on damage. The scale part is filled first and the translation
// last, because matching two points needs the scaled component point before the shift is known.
size_t TrueTypeGlyphSource::ReadComponentTransform(const std::vector<UInt8>& data, size_t at,
                                                   UInt16 flags, UInt16 parent, UInt16 component,
                                                   MatrixRecord* matrix, Walk& walk) {
    Cursor source(data, at);
    SInt32 arg1, arg2;
    if (flags & kArgWords) {
        // Point numbers are unsigned; offsets signed.
        const UInt16 a = source.UShort(), b = source.UShort();
        arg1 = flags & kArgsXY ? SInt16(a) : a;
        arg2 = flags & kArgsXY ? SInt16(b) : b;
    } else {
        const UInt8 a = source.Byte(), b = source.Byte();
        arg1 = flags & kArgsXY ? SignedByte(a) : a;
        arg2 = flags & kArgsXY ? SignedByte(b) : b;
    }
    MatrixSetIdentity(matrix);
    auto& m = matrix->matrix;
    // F2Dot14 into 16.16. The outline's y runs downward, so the terms that
    // mix x and y change sign.
    if (flags & kHaveScale) {
        // 0x4000 is 1.0 in F2Dot14, and 4 times that is 0x10000, 1.0 in 16.16.
        m[0][0] = m[1][1] = source.Short() * 4;
    } else if (flags & kXYScale) {
        m[0][0] = source.Short() * 4;
        m[1][1] = source.Short() * 4;
    } else if (flags & kTwoByTwo) {
        m[0][0] = source.Short() * 4;
        m[0][1] = -(source.Short() * 4);
        m[1][0] = -(source.Short() * 4);
        m[1][1] = source.Short() * 4;
    }
    if (source.Bad()) {
        walk.damaged = true;
        return at;
    }
    if (flags & kArgsXY) {
        // The offset is not multiplied by the component's own scale. At 2048 units per em, an
        // upward arg2 of 100 becomes Scale(-100) = -409600, or -6.25 outline units.
        m[2][0] = Scale(arg1);
        m[2][1] = Scale(-arg2);
    } else {
        // The component's point, as transformed, lands on the parent's point.
        FixedPoint onParent{0, 0}, onComponent{0, 0};
        // arg1 counts through the parent's points, arg2 through the component's own. A count that
        // is not above the number asked for means there is no such point to match, which is
        // damage.
        const SInt32 parentPoints = GetGlyphPoint(parent, arg1, &onParent, walk);
        const SInt32 componentPoints = GetGlyphPoint(component, arg2, &onComponent, walk);
        if (walk.damaged || arg1 >= parentPoints || arg2 >= componentPoints) {
            walk.damaged = true;
            return at;
        }
        // The translation is still zero here, so this applies the scale alone; the difference that
        // remains is the shift that brings the two points together.
        MatrixMapPoints(matrix, &onComponent, 1);
        m[2][0] = SubWrap(onParent.x, onComponent.x);
        m[2][1] = SubWrap(onParent.y, onComponent.y);
    }
    return source.Position();
}

// Starts a fresh Walk, so the request has its own limits. Damage gives 0, the same answer as for a
// glyph without points.
SInt32 TrueTypeGlyphSource::GetGlyphPoint(UInt16 glyph, SInt32 k, FixedPoint* point) {
    Walk walk;
    const SInt32 count = GetGlyphPoint(glyph, k, point, walk);
    return walk.damaged ? 0 : count;
}

// Finds point k, counted from 0, without building the outline. For k of 0 or more, a result above
// k means the point was found. A composite stops at the component that holds it, so the result is
// then the count up to the point's component and not always the glyph's full total.
SInt32 TrueTypeGlyphSource::GetGlyphPoint(UInt16 glyph, SInt32 k, FixedPoint* point, Walk& walk) {
    if (walk.damaged)
        return 0;
    const std::vector<UInt8> data = ReadGlyphData(glyph, walk);
    if (data.empty())
        return 0;
    if (data.size() < 10) {
        walk.damaged = true;
        return 0;
    }
    const SInt16 contours = ShortAt(data, 0);
    if (contours > 0) {
        SimpleGlyph g;
        if (!DecodeSimpleGlyph(data, contours, g)) {
            walk.damaged = true;
            return 0;
        }
        const SInt32 count = g.PointCount();
        if (k >= 0 && k < count)
            *point = FixedPoint{Scale(g.xs[size_t(k)]), Scale(g.ys[size_t(k)])};
        return count;
    }
    if (contours != -1)
        return 0;
    if (walk.depth >= kMaxComponentDepth) {
        walk.damaged = true;
        return 0;
    }
    ++walk.depth;
    Cursor record(data, 10);
    SInt32 total = 0;
    UInt16 flags;
    do {
        UInt16 component;
        if (!ReadComponentHeader(record, flags, component, walk.damaged))
            break;
        // k is relative to this component. With components of 10 and 8 points and k = 12, the
        // first is passed over and leaves k = 2, which the second holds; the total is then 18.
        const SInt32 count = GetGlyphPoint(component, k, point, walk);
        if (walk.damaged)
            break;
        total += count;
        if (k < count) {
            // The inner call gave the point in the component's own space; this component's
            // transform carries it into the glyph's.
            MatrixRecord matrix;
            ReadComponentTransform(data, record.Position(), flags, glyph, component, &matrix, walk);
            if (!walk.damaged)
                MatrixMapPoints(&matrix, point, 1);
            break;
        }
        k -= count;
        // Steps over the two arguments, as words or bytes, and the scale values, without working
        // out a matrix that no point needs.
        record.Skip((flags & kArgWords ? 4 : 2) + ScaleBytes(flags));
        if (record.Bad())
            walk.damaged = true;
    } while (!walk.damaged && (flags & kMoreComponents));
    --walk.depth;
    return walk.damaged ? 0 : total;
}

void TrueTypeGlyphSource::GetGlyphAdvance(UInt16 glyph, FixedPoint* advance) {
    // Glyphs past the last metric share its advance: with 3 entries, glyph 7 uses entry 2. Loading
    // throws when there are no entries, so the subtraction cannot wrap.
    const size_t entry = std::min<size_t>(glyph, size_t(fNumberOfHMetrics) - 1);
    *advance = FixedPoint{Ems(UShortAt(fHmtx, 4 * entry)), 0};
}

Fixed TrueTypeGlyphSource::GetKerning(UInt16 left, UInt16 right) {
    // The table is loaded on the first request. A search without a usable subtable is remembered
    // in fKerningLookedUp, so a font without kerning does not read the table again for each pair.
    if (!fHaveKerning) {
        if (fKerningLookedUp)
            return 0;
        LoadKerning();
        if (!fHaveKerning)
            return 0;
    }
    return FindKerningPair(left, right);
}

// Takes both layouts of the table: version 0x10000 has an 8-byte header and 8-byte subtable
// headers, the other form 4 and 6 bytes. Subtables are visited header by header, and a body is
// loaded only when its header matches.
void TrueTypeGlyphSource::LoadKerning() {
    const UInt32 size = FontTableSize(fReadTable, kKern);
    UInt8 header[8] = {};
    UInt32 got = 0;
    const OSErr err = fReadTable ? fReadTable(kKern, 0, 8, header, &got) : kFontTableErr;
    if (err == 0 && got >= 4) {
        const bool longForm = ULongAt(header) == 0x10000;
        const UInt32 headerSize = longForm ? 8 : 4;
        const UInt32 subHeaderSize = longForm ? 8 : 6;
        const UInt32 nTables =
            longForm ? (got >= 8 ? ULongAt(header + 4) : 0) : UInt32(header[2] << 8 | header[3]);
        UInt32 at = headerSize;
        // Every subtable is at least its header long, so the table's size
        // ends the walk whatever nTables says.
        for (UInt32 t = 0; t < nTables && at < size && size - at >= subHeaderSize; ++t) {
            UInt8 sub[8] = {};
            if (fReadTable(kKern, SInt32(at), SInt32(subHeaderSize), sub, &got) != 0 ||
                got < subHeaderSize)
                break;
            const UInt32 length = longForm ? ULongAt(sub) : UInt32(sub[2] << 8 | sub[3]);
            const UInt16 coverage = UInt16(sub[4] << 8 | sub[5]);
            // A length of 0 would keep the walk in place, and one past the table's end would read
            // outside it.
            if (length < subHeaderSize || length > size - at)
                break;
            const UInt32 bodyLength = length - subHeaderSize;
            // These coverage values pick plain horizontal pair lists, format 0, in either layout;
            // subtables of other kinds are stepped over.
            if (coverage == (longForm ? 0x0000 : 0x0001) && bodyLength >= 8) {
                const std::vector<UInt8> body = LoadFontTable(
                    fReadTable, kKern, SInt32(at + subHeaderSize), SInt32(bodyLength));
                if (body.size() >= 8) {
                    // The pairs follow 8 bytes of count and search fields, at 6 bytes each. A body
                    // of 68 bytes has room for 10 pairs, even if its count says more.
                    const size_t pairs = std::min<size_t>(UShortAt(body, 0), (body.size() - 8) / 6);
                    fKernPairs.resize(pairs);
                    for (size_t i = 0; i < pairs; ++i) {
                        const size_t p = 8 + 6 * i;
                        fKernPairs[i] = {UShortAt(body, p), UShortAt(body, p + 2),
                                         ShortAt(body, p + 4)};
                    }
                    fHaveKerning = true;
                }
            }
            at += length;
        }
    }
    if (!fHaveKerning)
        fKerningLookedUp = true;
}

// Binary search over pairs that must be sorted by left, then right glyph, packed into one number:
// left 36 and right 57 make 0x00240039. The last pair is tested first, so hi can start there as
// the excluded end of the range.
Fixed TrueTypeGlyphSource::FindKerningPair(UInt16 left, UInt16 right) const {
    if (fKernPairs.empty())
        return 0;
    auto key = [](const KernPair& p) { return UInt32(p.left) << 16 | p.right; };
    const UInt32 wanted = UInt32(left) << 16 | right;
    const size_t last = fKernPairs.size() - 1;
    if (wanted == key(fKernPairs[last]))
        return Ems(fKernPairs[last].value);
    if (wanted > key(fKernPairs[last]))
        return 0;
    size_t lo = 0, hi = last;
    while (lo < hi) {
        const size_t mid = (lo + hi) >> 1;
        const UInt32 k = key(fKernPairs[mid]);
        if (wanted > k)
            lo = mid + 1;
        else if (wanted < k)
            hi = mid;
        else
            return Ems(fKernPairs[mid].value);
    }
    return 0;
}

SInt32 TrueTypeGlyphSource::GetGlyphCount() {
    const UInt32 size = FontTableSize(fReadTable, kLoca);
    // One entry lies beyond the last glyph: 1026 bytes of short offsets are 513 entries and so 512
    // glyphs.
    const UInt32 entries = size / (fLongOffsets ? 4 : 2);
    return entries == 0 ? 0 : SInt32(std::min<UInt32>(entries - 1, INT32_MAX));
}

void TrueTypeGlyphSource::GetGlyphBounds(UInt16 glyph, FixedRect* bounds) {
    // Bounds have a cache of their own, which PurgeGlyphCache does not pass on for purging, so a
    // glyph measured once needs no outline for its bounds again.
    const auto found = fBoundsCache.find(glyph);
    if (found != fBoundsCache.end()) {
        *bounds = found->second;
        return;
    }
    GetFixedPathBounds(GetGlyphBlock(glyph)->Path(), bounds);
    fBoundsCache[glyph] = *bounds;
}

void TrueTypeGlyphSource::GetVerticalMetrics(Fixed* ascent, Fixed* descent) {
    *ascent = fAscender;
    *descent = fDescender;
}

SInt32 TrueTypeGlyphSource::PurgeGlyphCache() {
    return PurgeOutlineCache(fOutlineCache);
}

void TrueTypeGlyphSource::SetEncoding(SInt16 encoding, SInt16 language) {
    if (!(encoding == fEncoding && language == fLanguage && fEncodingMapper)) {
        // The old mapper goes first. If loading 'cmap' throws, fEncoding and fLanguage keep their
        // old values, and the next CharToGlyph tries again with those.
        fEncodingMapper.reset();
        const std::vector<UInt8> cmap = LoadFontTable(fReadTable, kCmap, 0, 0);
        fEncodingMapper = MakeCharMapper(
            FindEncodingSubtable(cmap.data(), cmap.size(), fPlatform, encoding, language));
        fEncoding = encoding;
        fLanguage = language;
    }
    fBytesPerCode = fEncodingMapper->BytesPerCode();
}

UInt16 TrueTypeGlyphSource::CharToGlyph(UInt16 code) {
    if (!fEncodingMapper)
        SetEncoding(fEncoding, fLanguage);
    return fEncodingMapper->Map(code);
}

UInt16 TrueTypeGlyphSource::UnicodeToGlyph(UInt16 code) {
    if (!fUnicodeMapper) {
        // Stays null when the load throws. A mapper is still made from it, so a failing 'cmap' is
        // not read again for each character.
        std::unique_ptr<CmapSubtable> subtable;
        try {
            const std::vector<UInt8> cmap = LoadFontTable(fReadTable, kCmap, 0, 0);
            subtable = FindUnicodeSubtable(cmap.data(), cmap.size());
        } catch (const LException&) {
            // no directory: no Unicode map
        }
        fUnicodeMapper = MakeCharMapper(std::move(subtable));
    }
    return fUnicodeMapper->Map(code);
}

void TrueTypeGlyphSource::ResetCharState() {
    if (fEncodingMapper)
        fEncodingMapper->Reset();
}

ZKT_END_NAMESPACE
