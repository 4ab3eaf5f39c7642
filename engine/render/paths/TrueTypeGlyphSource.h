// The glyph source of fonts with TrueType outlines: reads 'head', 'loca',
// 'hhea', 'hmtx', 'glyf', 'kern' and 'cmap' through the font's table-read
// entry and answers outlines at 128 units per em, y downward, as shared
// path blocks; advances, kerning and vertical metrics in ems (16.16).
//
// Every table is outside data: offsets, counts and lengths are checked
// against the table they come from, composite glyphs nest only so deep, and
// a glyph that cannot be read whole has an empty outline.
#pragma once

#include "CharMapper.h"
#include "FontTables.h"
#include "GlyphOutlineCache.h"
#include "foundation/MatrixRecord.h"

#include <map>
#include <memory>
#include <vector>

ZKT_BEGIN_NAMESPACE

class CFixedPathBuilder;
class LPath;

class TrueTypeGlyphSource {
public:
    // Throws LException 'nilP' when 'head', 'loca', 'hhea' or 'hmtx' is
    // missing or too short for the fields read from it (or unitsPerEm is 0).
    explicit TrueTypeGlyphSource(FontTableReader readTable);
    ~TrueTypeGlyphSource();
    TrueTypeGlyphSource(const TrueTypeGlyphSource&) = delete;
    TrueTypeGlyphSource& operator=(const TrueTypeGlyphSource&) = delete;

    // Releases the outlines no path still holds; answers their byte sizes.
    SInt32 PurgeGlyphCache();
    // Chooses the Windows (platform 3) map of the encoding and language.
    // Throws LException 'nilP' when the font has no usable 'cmap'.
    void SetEncoding(SInt16 encoding, SInt16 language);
    UInt16 CharToGlyph(UInt16 code);
    UInt16 UnicodeToGlyph(UInt16 code);
    void ResetCharState();
    // A new path on the glyph's cached outline; the caller owns it.
    LPath* NewGlyphPath(UInt16 glyph);
    void GetGlyphAdvance(UInt16 glyph, FixedPoint* advance);
    Fixed GetKerning(UInt16 left, UInt16 right);
    SInt32 GetGlyphCount();
    void GetGlyphBounds(UInt16 glyph, FixedRect* bounds);
    void GetVerticalMetrics(Fixed* ascent, Fixed* descent);

    // How the text is read: 1 byte or one 16-bit unit per character code.
    SInt32 GetBytesPerCode() const { return fBytesPerCode; }
    SInt16 GetEncoding() const { return fEncoding; }
    SInt16 GetLanguage() const { return fLanguage; }

    // The glyph's outline, from the cache (built on a miss); the cache
    // keeps its reference.
    TPathBlock* GetGlyphBlock(UInt16 glyph);
    // The glyph's point k (scaled, y downward) into point when it has one;
    // answers the glyph's point count (0 when it cannot be read).
    SInt32 GetGlyphPoint(UInt16 glyph, SInt32 k, FixedPoint* point);

    // How deeply composite glyphs may nest, and how many glyph records one
    // request may read, before the glyph counts as damaged.
    static constexpr int kMaxComponentDepth = 16;
    static constexpr int kMaxGlyphReads = 2048;
    // Points one outline may collect over all its components.
    static constexpr SInt32 kMaxOutlinePoints = 0x40000;

private:
    struct Walk; // limits and status of one request
    struct KernPair {
        UInt16 left, right;
        SInt16 value;
    };

    void LoadHeadAndLoca();
    void LoadHorizontalMetrics(UInt16 unitsPerEm);
    std::vector<UInt8> ReadGlyphData(UInt16 glyph, Walk& walk);
    TPathBlock* BuildGlyphBlock(UInt16 glyph);
    void AppendGlyphOutline(CFixedPathBuilder& builder, UInt16 glyph, Walk& walk);
    size_t ReadComponentTransform(const std::vector<UInt8>& data, size_t at, UInt16 flags,
                                  UInt16 parent, UInt16 component, MatrixRecord* matrix,
                                  Walk& walk);
    SInt32 GetGlyphPoint(UInt16 glyph, SInt32 k, FixedPoint* point, Walk& walk);
    void LoadKerning();
    Fixed FindKerningPair(UInt16 left, UInt16 right) const;
    Fixed Scale(SInt32 fontUnits) const;
    Fixed Ems(SInt32 fontUnits) const;

    FontTableReader fReadTable;
    SInt32 fBytesPerCode = 2;
    bool fLongOffsets = false;
    bool fKerningLookedUp = false;
    std::vector<UInt8> fLoca;
    UInt32 fGlyfSize = 0;
    UInt16 fUnitsPerEm = 0;
    Fixed fAscender = 0;
    Fixed fDescender = 0;
    std::vector<UInt8> fHmtx;
    UInt16 fNumberOfHMetrics = 0;
    SInt16 fPlatform = 3;
    SInt16 fEncoding = 1;
    SInt16 fLanguage = 0;
    GlyphOutlineCache fOutlineCache;
    std::map<UInt16, FixedRect> fBoundsCache;
    bool fHaveKerning = false;
    std::vector<KernPair> fKernPairs;
    std::unique_ptr<CharMapper> fEncodingMapper;
    std::unique_ptr<CharMapper> fUnicodeMapper;
};

ZKT_END_NAMESPACE
