/*
 * Hands out shared sources of glyph outlines, advances and bounds, with GDI supplying the raw
 * data. GetGlyphSource finds or makes a source under the cache's lock: it creates the font,
 * GetFontKind probes it, and MakeGlyphSource picks a source that reads the font's tables, one that
 * asks GDI for outlines, or one whose glyphs are all empty. Table reads go through one callback
 * table; GDI outlines pass through ConvertGdiOutline into path blocks. Sources live until the
 * cache is destroyed, and their own lock guards the state that lookups change.
 */
#include "GlyphSource.h"

#include "CFixedPathBuilder.h"
#include "LPath.h"
#include "TrueTypeGlyphSource.h"
#include "platform/StringUtilities.h"

#include "zktport/Fonts.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>

ZKT_BEGIN_NAMESPACE

namespace {

// The platform's font calls, reached through one table.
struct FontCallbacks {
    OSErr (*readTable)(HFONT, UInt32, SInt32, SInt32, void*, UInt32*) = nullptr;
    OSErr (*probeKind)(HFONT, UInt32*) = nullptr;
    UInt8 installed = 0;
};

// A memory context with the font selected, for one call.
class FontContext {
public:
    // With a null font nothing is selected, so dc() answers null just as it does when the context
    // or the selection fails.
    explicit FontContext(HFONT font) : fDC(CreateCompatibleDC(nullptr)) {
        if (fDC && font)
            fPrevious = SelectObject(fDC, font);
    }
    ~FontContext() {
        // The old object goes back first, so that the font is no longer selected when its owner
        // deletes it.
        if (fPrevious)
            SelectObject(fDC, fPrevious);
        if (fDC)
            DeleteDC(fDC);
    }
    FontContext(const FontContext&) = delete;
    FontContext& operator=(const FontContext&) = delete;
    // Null when the font could not be selected.
    HDC dc() const { return fPrevious ? fDC : nullptr; }

private:
    HDC fDC;
    HGDIOBJ fPrevious = nullptr;
};

// FIXED puts the fraction before the whole part, so {0, 1} is 1.0.
const MAT2 kIdentityMatrix = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};

OSErr GdiReadFontTable(HFONT font, UInt32 tag, SInt32 offset, SInt32 length, void* buffer,
                       UInt32* bytesRead) {
    *bytesRead = 0;
    // A length without a buffer is refused because GetFontData answers a size instead of copying
    // when it gets no buffer. With length 0 that is the very size query FontTableSize relies on.
    if (offset < 0 || length < 0 || (length > 0 && !buffer))
        return kFontTableErr;
    FontContext context(font);
    if (!context.dc())
        return kFontTableErr;
    const DWORD n = GetFontData(context.dc(), tag, DWORD(offset), buffer, DWORD(length));
    if (n == DWORD(GDI_ERROR))
        return kFontTableErr;
    *bytesRead = n;
    return 0;
}

// Answers 0 even when both probes fail; the caller tells such a font by kFontKindNone.
OSErr GdiProbeFontKind(HFONT font, UInt32* kind) {
    FontContext context(font);
    UInt8 probe[4];
    if (context.dc() &&
        GetFontData(context.dc(), FontTableTag("glyf"), 0, probe, 4) != DWORD(GDI_ERROR)) {
        *kind = kFontKindTrueType;
        return 0;
    }
    const MAT2 zero{};
    GLYPHMETRICS metrics{};
    // Asks only for the size of character 32's outline. A size of 0 counts as success too, since
    // GDI_ERROR alone marks a failure.
    if (context.dc() && GetGlyphOutlineW(context.dc(), 32, GGO_NATIVE, &metrics, 0, nullptr,
                                         &zero) != DWORD(GDI_ERROR)) {
        *kind = kFontKindType1;
        return 0;
    }
    *kind = kFontKindNone;
    return 0;
}

void InstallFontCallbacks(FontCallbacks& callbacks) {
    callbacks.readTable = &GdiReadFontTable;
    callbacks.probeKind = &GdiProbeFontKind;
    callbacks.installed = 1;
}

const FontCallbacks& Callbacks() {
    static const FontCallbacks callbacks = [] {
        FontCallbacks c;
        InstallFontCallbacks(c);
        return c;
    }();
    return callbacks;
}

// The process's sources by style, made on first use (by whichever thread
// comes first), filled under a lock and freed, with their fonts, when the
// engine unloads.
class GlyphSourceCache {
public:
    ~GlyphSourceCache() {
        for (auto& entry : fSources) {
            // The handle is taken while the source still exists, and the font is deleted after the
            // source, which may read through the handle as long as it lives.
            HFONT font = entry.second->GetFont();
            delete entry.second;
            if (font)
                DeleteObject(font);
        }
    }
    std::mutex fLock;
    std::map<UInt32, GlyphSource*> fSources;
};

GlyphSourceCache& Cache() {
    static GlyphSourceCache cache;
    Callbacks();
    return cache;
}

Fixed FromGdiFixed(const FIXED& f) {
    // The whole part carries the sign in the upper half: value -1 with fract 0x8000 gives
    // 0xFFFF8000, which is -0.5.
    return Fixed(UInt32(UInt16(f.value)) << 16 | f.fract);
}

Fixed Negated(Fixed v) {
    // Unsigned arithmetic wraps, so the lowest value negates to itself without signed overflow.
    return Fixed(0u - UInt32(v));
}

} // namespace

// Sources.

GlyphSource::~GlyphSource() = default;

SInt32 GlyphSource::PurgeGlyphCache() {
    return 0;
}

void GlyphSource::ResetCharState() {}

// Outline records.

TPathBlock* ConvertGdiOutline(SInt32 byteCount, const void* buffer) {
    // The buffer is a run of polygons, each a header followed by curve records, with cb counting
    // both. Null or empty input skips the loop, and the block comes from a builder that was given
    // no contour.
    CFixedPathBuilder builder;
    const auto* bytes = static_cast<const UInt8*>(buffer);
    const size_t size = buffer && byteCount > 0 ? size_t(byteCount) : 0;
    // Copies the point out, as a byte buffer promises no alignment, and turns y over because GDI's
    // y grows upward and the path's downward.
    auto point = [&](size_t at, Fixed* x, Fixed* y) {
        POINTFX p;
        std::memcpy(&p, bytes + at, sizeof p);
        *x = FromGdiFixed(p.x);
        *y = Negated(FromGdiFixed(p.y));
    };
    size_t pos = 0;
    while (size - pos >= sizeof(TTPOLYGONHEADER)) {
        TTPOLYGONHEADER header;
        std::memcpy(&header, bytes + pos, sizeof header);
        // A cb below the header's own size could keep pos from advancing, and one past the
        // remaining bytes would run off the buffer. Either ends the conversion and keeps the
        // contours read so far. The test also holds pos at or below size, so size - pos cannot
        // wrap.
        if (header.cb < sizeof header || header.cb > size - pos)
            break;
        Fixed x, y;
        point(pos + offsetof(TTPOLYGONHEADER, pfxStart), &x, &y);
        builder.MoveTo(x, y, false);
        const size_t end = pos + header.cb;
        size_t at = pos + sizeof header;
        while (end - at >= 4) {
            WORD head[2];
            std::memcpy(head, bytes + at, sizeof head);
            const size_t count = head[1];
            // A type and a count of two bytes each, then 8 bytes a point: 3 points make 4 + 24 =
            // 28 bytes.
            const size_t recordBytes = 4 + sizeof(POINTFX) * count;
            // A record reaching past its polygon drops the rest of that polygon only; pos still
            // moves on to the next one.
            if (recordBytes > end - at)
                break;
            const size_t first = at + 4;
            switch (head[0]) {
            case TT_PRIM_LINE:
                for (size_t i = 0; i < count; ++i) {
                    point(first + sizeof(POINTFX) * i, &x, &y);
                    builder.LineTo(x, y);
                }
                break;
            case TT_PRIM_QSPLINE:
                // All points but the last are control points off the curve, and the last is the
                // end point on it: 3 points make two Curve2To calls and one LineTo.
                for (size_t i = 0; i < count; ++i) {
                    point(first + sizeof(POINTFX) * i, &x, &y);
                    if (i + 1 < count)
                        builder.Curve2To(x, y);
                    else
                        builder.LineTo(x, y);
                }
                break;
            case TT_PRIM_CSPLINE:
                // Each curve takes two control points and an end point. A count of 7 gives curves
                // from points 0 and 3, and the seventh point is left out.
                for (size_t i = 0; i + 3 <= count; i += 3) {
                    Fixed x1, y1, x2, y2;
                    point(first + sizeof(POINTFX) * i, &x1, &y1);
                    point(first + sizeof(POINTFX) * (i + 1), &x2, &y2);
                    point(first + sizeof(POINTFX) * (i + 2), &x, &y);
                    builder.Curve3To(x1, y1, x2, y2, x, y);
                }
                break;
            // Other record types are passed over whole, since at still moves by recordBytes.
            default:
                break;
            }
            at += recordBytes;
        }
        pos = end;
    }
    return builder.GetPathBlock();
}

// Fonts.

void MakeLogFont(LOGFONTA* font, const unsigned char* faceName, SInt16 style, SInt32 height) {
    std::memset(font, 0, sizeof *font);
    // A negative height asks GDI for an em of that many pixels; a positive one would be a cell
    // height, with the internal leading counted in.
    font->lfHeight = -height;
    font->lfWidth = 0;
    font->lfWeight = style & 0x01 ? FW_BOLD : FW_NORMAL;
    font->lfItalic = style & 0x02 ? 1 : 0;
    font->lfUnderline = style & 0x04 ? 1 : 0;
    font->lfCharSet = 1;      // DEFAULT_CHARSET
    font->lfOutPrecision = 4; // OUT_TT_PRECIS
    font->lfPitchAndFamily = 0;
    if (!faceName)
        return;
    // The record holds 31 bytes and the terminating zero.
    const size_t n = Utf8CutLength(faceName + 1, faceName[0], LF_FACESIZE - 1);
    // faceName is a length byte and then the characters; the memset above has already put the zero
    // behind them.
    std::memcpy(font->lfFaceName, faceName + 1, n);
}

OSErr ReadFontTable(HFONT font, UInt32 tag, SInt32 offset, SInt32 length, void* buffer,
                    UInt32* bytesRead) {
    // The read sets the count even when it fails, so a null bytesRead needs a place to write to.
    UInt32 ignored = 0;
    return Callbacks().readTable(font, tag, offset, length, buffer,
                                 bytesRead ? bytesRead : &ignored);
}

FontTableReader FontReader(HFONT font) {
    // Only the handle is captured, so the font must live as long as any copy of the reader is
    // used.
    return [font](UInt32 tag, SInt32 offset, SInt32 length, void* buffer, UInt32* bytesRead) {
        return ReadFontTable(font, tag, offset, length, buffer, bytesRead);
    };
}

std::vector<UInt8> LoadFontTable(HFONT font, UInt32 tag, SInt32 offset, SInt32 length) {
    return LoadFontTable(FontReader(font), tag, offset, length);
}

SInt32 GetFontKind(HFONT font, UInt32* kind) {
    UInt8 probe[4];
    UInt32 read = 0;
    // A readable glyf table settles the kind; otherwise the platform's probe decides. If that
    // probe says TrueType although the read here failed, the kind becomes kFontKindLWFN, for which
    // MakeGlyphSource gives an empty source.
    if (ReadFontTable(font, FontTableTag("glyf"), 0, 4, probe, &read) == 0) {
        *kind = kFontKindTrueType;
        return 0;
    }
    UInt32 probed = kFontKindNone;
    const SInt32 err = Callbacks().probeKind(font, &probed);
    *kind = err == 0 && probed == kFontKindTrueType ? kFontKindLWFN : probed;
    return err;
}

// The caller owns the source and keeps the font: destroying a source leaves the handle open, so
// the font must be deleted separately, after it.
GlyphSource* MakeGlyphSource(HFONT font) {
    UInt32 kind = kFontKindNone;
    if (GetFontKind(font, &kind) != 0)
        kind = kFontKindNone;
    if (kind == kFontKindTrueType)
        return new TrueTypeFontGlyphSource(font);
    if (kind == kFontKindType1)
        return new GdiGlyphSource(font);
    return new EmptyGlyphSource(font);
}

GlyphSource* GetGlyphSource(const unsigned char* faceName, SInt16 style) {
    GlyphSourceCache& cache = Cache();
    const UInt32 key = UInt32(UInt16(style) & 0xFF9B) << 16 | 1;
    GlyphSource* source = nullptr;
    {
        // Held while the source is made, so two threads asking for the same key cannot both build
        // one.
        std::lock_guard<std::mutex> hold(cache.fLock);
        auto found = cache.fSources.find(key);
        if (found != cache.fSources.end()) {
            source = found->second;
        } else {
            LOGFONTA log;
            MakeLogFont(&log, faceName, style, 128);
            HFONT font = CreateFontIndirectA(&log);
            try {
                // The pointer owns the source until the map holds its entry. If the insertion
                // throws, the source is destroyed first and the handler then deletes its font. The
                // returned source stays the cache's, so callers must not delete it.
                std::unique_ptr<GlyphSource> made(MakeGlyphSource(font));
                cache.fSources[key] = made.get();
                source = made.release();
            } catch (...) {
                // Nothing keeps the font of a source that could not be made.
                if (font)
                    DeleteObject(font);
                throw;
            }
        }
    }
    // The cache's lock is free again here, so waiting for a busy source does not hold up other
    // lookups. Since the source is shared, each request sets the encoding anew, whatever an
    // earlier user chose. The mutex must be recursive because SetEncoding can take it again on
    // this thread.
    std::lock_guard<std::recursive_mutex> hold(source->Lock());
    source->SetEncoding(1, 0);
    return source;
}

// The TrueType source.

TrueTypeFontGlyphSource::TrueTypeFontGlyphSource(HFONT font)
    : GlyphSource(font, 1, 2), fReader(std::make_unique<TrueTypeGlyphSource>(FontReader(font))) {
    // Taken at once, so that the field agrees with the reader before any call to SetEncoding.
    fBytesPerCode = fReader->GetBytesPerCode();
}

TrueTypeFontGlyphSource::~TrueTypeFontGlyphSource() = default;

// Like the calls below, this takes the lock because all users of the source share one reader,
// whose encoding and cache can change.
SInt32 TrueTypeFontGlyphSource::PurgeGlyphCache() {
    std::lock_guard<std::recursive_mutex> hold(Lock());
    return fReader->PurgeGlyphCache();
}

// The encoding decides how the text is read; a character lookup may choose
// the encoding's map first.
void TrueTypeFontGlyphSource::SetEncoding(SInt16 encoding, SInt16 language) {
    std::lock_guard<std::recursive_mutex> hold(Lock());
    fReader->SetEncoding(encoding, language);
    fBytesPerCode = fReader->GetBytesPerCode();
}

UInt16 TrueTypeFontGlyphSource::CharToGlyph(UInt16 code) {
    std::lock_guard<std::recursive_mutex> hold(Lock());
    const UInt16 glyph = fReader->CharToGlyph(code);
    fBytesPerCode = fReader->GetBytesPerCode();
    return glyph;
}

UInt16 TrueTypeFontGlyphSource::UnicodeToGlyph(UInt16 code) {
    std::lock_guard<std::recursive_mutex> hold(Lock());
    return fReader->UnicodeToGlyph(code);
}

void TrueTypeFontGlyphSource::ResetCharState() {
    std::lock_guard<std::recursive_mutex> hold(Lock());
    fReader->ResetCharState();
}

LPath* TrueTypeFontGlyphSource::NewGlyphPath(UInt16 glyph) {
    std::lock_guard<std::recursive_mutex> hold(Lock());
    return fReader->NewGlyphPath(glyph);
}

void TrueTypeFontGlyphSource::GetGlyphAdvance(UInt16 glyph, FixedPoint* advance) {
    std::lock_guard<std::recursive_mutex> hold(Lock());
    fReader->GetGlyphAdvance(glyph, advance);
}

Fixed TrueTypeFontGlyphSource::GetKerning(UInt16 left, UInt16 right) {
    std::lock_guard<std::recursive_mutex> hold(Lock());
    return fReader->GetKerning(left, right);
}

SInt32 TrueTypeFontGlyphSource::GetGlyphCount() {
    std::lock_guard<std::recursive_mutex> hold(Lock());
    return fReader->GetGlyphCount();
}

void TrueTypeFontGlyphSource::GetGlyphBounds(UInt16 glyph, FixedRect* bounds) {
    std::lock_guard<std::recursive_mutex> hold(Lock());
    fReader->GetGlyphBounds(glyph, bounds);
}

void TrueTypeFontGlyphSource::GetVerticalMetrics(Fixed* ascent, Fixed* descent) {
    std::lock_guard<std::recursive_mutex> hold(Lock());
    fReader->GetVerticalMetrics(ascent, descent);
}

// The empty source.

EmptyGlyphSource::EmptyGlyphSource(HFONT font)
    : GlyphSource(font, 0, 1), fAdvance{0x10000, 0}, fEmptyBlock(NewEmptyPathBlock()) {}

EmptyGlyphSource::~EmptyGlyphSource() {
    // Gives up the source's own reference; paths made from the block hold theirs.
    ReleasePathBlock(fEmptyBlock);
}

// One block serves all glyph numbers, and it is made in the constructor, so there is nothing to
// look up or lock.
LPath* EmptyGlyphSource::NewGlyphPath(UInt16) {
    return new LPath(fEmptyBlock);
}

void EmptyGlyphSource::GetGlyphAdvance(UInt16, FixedPoint* advance) {
    *advance = fAdvance;
}

void EmptyGlyphSource::GetGlyphBounds(UInt16, FixedRect* bounds) {
    *bounds = FixedRect{0, -0x10000, 0x10000, 0};
}

void EmptyGlyphSource::GetVerticalMetrics(Fixed* ascent, Fixed* descent) {
    *ascent = 0x10000;
    *descent = 0x10000;
}

// The platform's outlines.

GdiGlyphSource::GdiGlyphSource(HFONT font) : GlyphSource(font, 1, 2) {
    FontContext context(font);
    const UINT size = context.dc() ? GetOutlineTextMetricsW(context.dc(), 0, nullptr) : 0;
    if (size != 0) {
        // The size asked for first can exceed the structure, because the record's strings follow
        // it; hence a byte buffer, never smaller than the structure itself.
        std::vector<UInt8> record(std::max<size_t>(size, sizeof(OUTLINETEXTMETRICW)));
        auto* metrics = reinterpret_cast<OUTLINETEXTMETRICW*>(record.data());
        if (GetOutlineTextMetricsW(context.dc(), size, metrics) != 0) {
            // Pixels at 128 per em into ems: times 0x10000, then down by 7.
            fAscent = Fixed(UInt32(metrics->otmAscent) * 0x10000u) >> 7;
            // A descent of -28 pixels gives -28 * 512 = -14336, or -0.21875 em. The product is
            // unsigned to avoid signed overflow, while the shift works on the signed Fixed and so
            // keeps the sign.
            fDescent = Fixed(UInt32(metrics->otmDescent) * 0x10000u) >> 7;
        }
    }
}

GdiGlyphSource::~GdiGlyphSource() {
    ReleaseOutlineCache(fOutlines);
}

// A purged glyph is built again when next asked for. fBounds is left alone, so known bounds
// outlast their outlines.
SInt32 GdiGlyphSource::PurgeGlyphCache() {
    std::lock_guard<std::recursive_mutex> hold(Lock());
    return PurgeOutlineCache(fOutlines);
}

// Callers must hold the lock, as this reads and fills fOutlines. The block stays the cache's.
// Empty blocks from failed builds are stored as well, so a failure is not retried until a purge
// drops the entry.
TPathBlock* GdiGlyphSource::GetGlyphBlock(UInt16 code) {
    auto found = fOutlines.find(code);
    if (found != fOutlines.end())
        return found->second;
    TPathBlock* block = BuildGlyphBlock(code);
    fOutlines[code] = block;
    return block;
}

TPathBlock* GdiGlyphSource::BuildGlyphBlock(UInt16 code) {
    if (code == 0)
        return NewEmptyPathBlock();
    FontContext context(fFont);
    if (!context.dc())
        return NewEmptyPathBlock();
    const UINT format = GGO_NATIVE | GGO_UNHINTED;
    GLYPHMETRICS metrics{};
    // The first call learns the size and the second fills the buffer. The format has no
    // GGO_GLYPH_INDEX, so GDI takes the number as a character code.
    const DWORD size =
        GetGlyphOutlineW(context.dc(), code, format, &metrics, 0, nullptr, &kIdentityMatrix);
    // Size 0 is a glyph without an outline, such as a space; sizes beyond SInt32 would not fit
    // ConvertGdiOutline's byte count.
    if (size == DWORD(GDI_ERROR) || size == 0 || size > DWORD(std::numeric_limits<SInt32>::max()))
        return NewEmptyPathBlock();
    std::vector<UInt8> records(size);
    const DWORD got = GetGlyphOutlineW(context.dc(), code, format, &metrics, size, records.data(),
                                       &kIdentityMatrix);
    if (got == DWORD(GDI_ERROR))
        return NewEmptyPathBlock();
    // The smaller of the two sizes keeps the conversion inside records even if the second call
    // answers more than the first.
    return ConvertGdiOutline(SInt32(std::min(got, size)), records.data());
}

LPath* GdiGlyphSource::NewGlyphPath(UInt16 glyph) {
    std::lock_guard<std::recursive_mutex> hold(Lock());
    return new LPath(GetGlyphBlock(glyph));
}

void GdiGlyphSource::GetGlyphAdvance(UInt16 glyph, FixedPoint* advance) {
    *advance = FixedPoint{0x10000, 0};
    // If the metrics cannot be read, the advance stays one em to the right. Otherwise pixels at
    // 128 per em become 16.16 ems through 65536 / 128 = 512: a cell of 64 pixels gives 32768, half
    // an em.
    FontContext context(fFont);
    GLYPHMETRICS metrics{};
    if (context.dc() && GetGlyphOutlineW(context.dc(), glyph, GGO_METRICS | GGO_UNHINTED, &metrics,
                                         0, nullptr, &kIdentityMatrix) != DWORD(GDI_ERROR))
        *advance = FixedPoint{Fixed(metrics.gmCellIncX) * 512, Fixed(metrics.gmCellIncY) * 512};
}

void GdiGlyphSource::GetGlyphBounds(UInt16 glyph, FixedRect* bounds) {
    std::lock_guard<std::recursive_mutex> hold(Lock());
    // Bounds are worked out once per glyph; a miss may build the outline too, which is why the
    // lock is taken before the lookup.
    auto found = fBounds.find(glyph);
    if (found != fBounds.end()) {
        *bounds = found->second;
        return;
    }
    GetFixedPathBounds(GetGlyphBlock(glyph)->Path(), bounds);
    fBounds[glyph] = *bounds;
}

void GdiGlyphSource::GetVerticalMetrics(Fixed* ascent, Fixed* descent) {
    *ascent = fAscent;
    *descent = fDescent;
}

ZKT_END_NAMESPACE
