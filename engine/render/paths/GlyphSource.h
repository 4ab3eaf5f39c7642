// Fonts as glyph outlines. A font, named by face name and style, is opened
// once through the platform's fonts and kept in a process-wide cache as a
// glyph source: the TrueType reader for fonts with a 'glyf' table, the
// platform's own outlines (GdiGlyphSource) for other outline fonts, and
// EmptyGlyphSource, whose glyphs are all empty, for anything else.
//
// Units: outlines are 16.16 at 128 units per em, x to the right and y
// downward (the baseline is y = 0); advances, kerning, ascent and descent
// are ems in 16.16. Glyph 0 always has an empty outline.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "zktport/DeviceContext.h"
#include "zktport/MacTypes.h"

#include "FontTables.h"
#include "GlyphOutlineCache.h"
#include "TPathBlock.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

ZKT_BEGIN_NAMESPACE

class LPath;
class TrueTypeGlyphSource;

// Font kinds (first character in the high byte).
enum : UInt32 {
    kFontKindTrueType = ZKT_FOURCC('t', 'r', 'u', 'e'), // TrueType outlines present
    kFontKindType1 = ZKT_FOURCC('t', 'y', 'p', '1'),    // outlines only through the platform
    kFontKindNone = ZKT_FOURCC('?', '?', '?', '?'),     // no outlines
    kFontKindLWFN = ZKT_FOURCC('L', 'W', 'F', 'N')
};

// The abstract font outline source. Sources live in the cache and are
// shared by every caller asking for their style, on any thread: a caller
// that maps characters, reads outlines or changes the encoding holds
// Lock() for as long as it relies on the state.
class GlyphSource {
public:
    virtual ~GlyphSource();

    // Frees cached outlines no path still uses; the bytes freed.
    virtual SInt32 PurgeGlyphCache();
    virtual void SetEncoding(SInt16 encoding, SInt16 language) = 0;
    virtual UInt16 CharToGlyph(UInt16 code) = 0;
    virtual UInt16 UnicodeToGlyph(UInt16 code) = 0;
    virtual void ResetCharState();
    // A new path on the glyph's outline; the caller owns it.
    virtual LPath* NewGlyphPath(UInt16 glyph) = 0;
    virtual void GetGlyphAdvance(UInt16 glyph, FixedPoint* advance) = 0;
    virtual Fixed GetKerning(UInt16 left, UInt16 right) = 0;
    virtual SInt32 GetGlyphCount() = 0;
    virtual void GetGlyphBounds(UInt16 glyph, FixedRect* bounds) = 0;
    virtual void GetVerticalMetrics(Fixed* ascent, Fixed* descent) = 0;

    HFONT GetFont() const { return fFont; }
    bool IsValid() const { return fValid != 0; }
    // 1: text is read byte by byte; 2: as 16-bit units.
    SInt32 GetBytesPerCode() const { return fBytesPerCode; }
    std::recursive_mutex& Lock() { return fLock; }

    GlyphSource(const GlyphSource&) = delete;
    GlyphSource& operator=(const GlyphSource&) = delete;

protected:
    GlyphSource(HFONT font, UInt8 valid, SInt32 bytesPerCode)
        : fFont(font), fValid(valid), fBytesPerCode(bytesPerCode) {}

    HFONT fFont; // owned, never deleted while the source lives
    UInt8 fValid;
    SInt32 fBytesPerCode;

private:
    std::recursive_mutex fLock;
};

// The cached source for the style (bits 0x04, 0x20 and 0x40 do not tell
// sources apart, nor does the face name: the first font opened for a style
// serves it from then on), with its encoding set to (1, 0). faceName is
// length-prefixed. Safe to call from several threads. Throws what the
// TrueType reader throws for a font it cannot read.
GlyphSource* GetGlyphSource(const unsigned char* faceName, SInt16 style);

// The font request: -height as the character height, weight 700 with style
// bit 0x01, italic with 0x02, underline with 0x04, and the face name cut to
// the 31 bytes the record holds (never inside a UTF-8 sequence).
void MakeLogFont(LOGFONTA* font, const unsigned char* faceName, SInt16 style, SInt32 height);

// A new source for the font (the caller owns it): by GetFontKind.
GlyphSource* MakeGlyphSource(HFONT font);

// 0 and the kind, or the kind probe's error.
SInt32 GetFontKind(HFONT font, UInt32* kind);

// Reads length bytes of the table from offset into buffer; with no buffer
// and length 0 answers the table's size (from offset) in bytesRead. 0, or
// kFontTableErr (and 0 bytes) when the table cannot be read.
OSErr ReadFontTable(HFONT font, UInt32 tag, SInt32 offset, SInt32 length, void* buffer,
                    UInt32* bytesRead);

// ReadFontTable on the font, as the TrueType reader takes it.
FontTableReader FontReader(HFONT font);

// The bytes of the table from offset (the whole table when length is 0);
// empty when the table cannot be read or holds nothing there.
std::vector<UInt8> LoadFontTable(HFONT font, UInt32 tag, SInt32 offset, SInt32 length);

// The platform's outline records (polygons of lines, quadratic and cubic
// splines) as a new block; y is negated. Damaged records end the outline.
TPathBlock* ConvertGdiOutline(SInt32 byteCount, const void* buffer);

// The TrueType reader over a font's tables, as a shared source: every call
// holds the source's lock.
class TrueTypeFontGlyphSource : public GlyphSource {
public:
    // Throws what the reader throws for a font it cannot read.
    explicit TrueTypeFontGlyphSource(HFONT font);
    ~TrueTypeFontGlyphSource() override;

    SInt32 PurgeGlyphCache() override;
    void SetEncoding(SInt16 encoding, SInt16 language) override;
    UInt16 CharToGlyph(UInt16 code) override;
    UInt16 UnicodeToGlyph(UInt16 code) override;
    void ResetCharState() override;
    LPath* NewGlyphPath(UInt16 glyph) override;
    void GetGlyphAdvance(UInt16 glyph, FixedPoint* advance) override;
    Fixed GetKerning(UInt16 left, UInt16 right) override;
    SInt32 GetGlyphCount() override;
    void GetGlyphBounds(UInt16 glyph, FixedRect* bounds) override;
    void GetVerticalMetrics(Fixed* ascent, Fixed* descent) override;

private:
    std::unique_ptr<TrueTypeGlyphSource> fReader;
};

// No outlines: every glyph is empty and one em wide.
class EmptyGlyphSource : public GlyphSource {
public:
    explicit EmptyGlyphSource(HFONT font);
    ~EmptyGlyphSource() override;

    SInt32 PurgeGlyphCache() override { return 0; }
    void SetEncoding(SInt16, SInt16) override {}
    UInt16 CharToGlyph(UInt16 code) override { return code; }
    UInt16 UnicodeToGlyph(UInt16 code) override { return code; }
    void ResetCharState() override {}
    LPath* NewGlyphPath(UInt16 glyph) override;
    void GetGlyphAdvance(UInt16 glyph, FixedPoint* advance) override;
    Fixed GetKerning(UInt16, UInt16) override { return 0; }
    SInt32 GetGlyphCount() override { return 0; }
    void GetGlyphBounds(UInt16 glyph, FixedRect* bounds) override;
    void GetVerticalMetrics(Fixed* ascent, Fixed* descent) override;

private:
    FixedPoint fAdvance;
    TPathBlock* fEmptyBlock;
};

// Outlines and advances from the platform, the character code being the
// glyph number.
class GdiGlyphSource : public GlyphSource {
public:
    explicit GdiGlyphSource(HFONT font);
    ~GdiGlyphSource() override;

    SInt32 PurgeGlyphCache() override;
    void SetEncoding(SInt16, SInt16) override {}
    UInt16 CharToGlyph(UInt16 code) override { return UnicodeToGlyph(code); }
    UInt16 UnicodeToGlyph(UInt16 code) override { return code; }
    void ResetCharState() override {}
    LPath* NewGlyphPath(UInt16 glyph) override;
    void GetGlyphAdvance(UInt16 glyph, FixedPoint* advance) override;
    Fixed GetKerning(UInt16, UInt16) override { return 0; }
    SInt32 GetGlyphCount() override { return 255; }
    void GetGlyphBounds(UInt16 glyph, FixedRect* bounds) override;
    void GetVerticalMetrics(Fixed* ascent, Fixed* descent) override;

private:
    TPathBlock* GetGlyphBlock(UInt16 code);
    TPathBlock* BuildGlyphBlock(UInt16 code);

    GlyphOutlineCache fOutlines;
    std::map<UInt16, FixedRect> fBounds;
    Fixed fAscent = 0x10000;
    Fixed fDescent = -21845;
};

ZKT_END_NAMESPACE
