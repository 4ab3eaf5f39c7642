/*
 * Turns one line of text into styled glyph paths and adds them to a path group. SetText looks up
 * glyphs and advances through the source, so SetFont must come before it; Layout then sets the
 * matrices and fills fPaths. A setter that changes something clears fLaidOut, and AppendTo lays
 * out again only when it is clear, so repeated appends reuse the same paths.
 */
#include "TextLayout.h"

#include "GlyphSource.h"
#include "LPath.h"
#include "TextureUtilities.h"

#include <algorithm>
#include <cstring>

ZKT_BEGIN_NAMESPACE

TextLayout::TextLayout() = default;

TextLayout::~TextLayout() = default;

void TextLayout::SetFont(GlyphSource* source) {
    if (source != fSource)
        fLaidOut = false;
    fSource = source;
}

void TextLayout::SetSize(Fixed size) {
    if (size != fSize)
        fLaidOut = false;
    fSize = size;
}

void TextLayout::SetStyles(const PathStyleList& styles) {
    fStyles.reset(new PathStyleList(styles));
    fLaidOut = false;
}

void TextLayout::SetText(SInt32 byteLength, const unsigned char* bytes, const FixedPoint& origin) {
    fGlyphs.clear();
    fOrigin = origin;
    fLaidOut = false;
    if (fSource == nullptr || bytes == nullptr || byteLength < 1)
        return;
    const SInt32 perCode = fSource->GetBytesPerCode() == 2 ? 2 : 1;
    // A single byte is one code whatever the source reads.
    const bool byBytes = perCode == 1 || byteLength == 1;
    // In 16-bit units an odd last byte is dropped: 5 bytes give 2 codes.
    const SInt32 n = byBytes ? byteLength : byteLength / 2;
    fGlyphs.reserve(size_t(n));
    for (SInt32 i = 0; i < n; ++i) {
        UInt16 code;
        if (byBytes) {
            code = bytes[i];
        } else {
            std::memcpy(&code, bytes + 2 * size_t(i), 2);
        }
        const UInt16 glyph = fSource->CharToGlyph(code);
        if (glyph == 1)
            continue; // a lead byte: the glyph comes with the next code
        GlyphRecord record;
        record.glyph = glyph;
        fSource->GetGlyphAdvance(glyph, &record.advance);
        MatrixSetIdentity(&record.placement);
        fGlyphs.push_back(record);
    }
    // Drops a lead byte left waiting at the end, so it cannot pair with the first byte of the next
    // text.
    fSource->ResetCharState();
}

void TextLayout::Layout() {
    fPaths.Reset();
    // At the default size of 12.0 the shift by 7 gives 0x1800, which is 12/128 of a pixel for each
    // outline unit.
    MatrixRecord scale;
    MatrixSetIdentity(&scale);
    // Outlines are 128 units per em.
    MatrixScale(&scale, fSize >> 7, fSize >> 7, 0, 0);
    FixedPoint pen = fOrigin;
    for (GlyphRecord& record : fGlyphs) {
        MatrixRecord placement = scale;
        MatrixTranslate(&placement, pen.x, pen.y);
        record.placement = placement;
        // The pen stays within 16.16 however long the line.
        pen.x = PinToLong(SInt64(pen.x) + FixedMultiply(fSize, record.advance.x));
        pen.y = PinToLong(SInt64(pen.y) + FixedMultiply(fSize, record.advance.y));
        if (fSource == nullptr)
            continue;
        std::unique_ptr<LPath> path(fSource->NewGlyphPath(record.glyph));
        if (!path)
            continue;
        path->SetMatrix(&placement);
        if (fStyles)
            fStyles->AddStyledCopies(fPaths, *path, kFract1);
        else
            fPaths.AddPath(path.release(), 0);
    }
    fLaidOut = true;
}

void TextLayout::AppendTo(CPathGroup& group) {
    if (!fLaidOut)
        Layout();
    for (int i = 1; i <= fPaths.GetPathCount(); ++i) {
        const LPath* path = fPaths.GetPath(i);
        if (path->GetContourCount() < 1)
            continue; // a space or a missing glyph
        // Binding changes the texture's matrix, so it is done on a copy made for this append, not
        // on the path kept in fPaths.
        std::unique_ptr<LPath> copy(new LPath(*path));
        BindBitmapTextureToPath(copy.get());
        group.AddPath(copy.release(), fPaths.GetDepth(i));
    }
}

ZKT_END_NAMESPACE
