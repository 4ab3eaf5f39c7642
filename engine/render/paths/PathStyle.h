// How a path looks, as something applied to a path: matrices around the
// path's own, pen, outset, transfer mode, bitmap and dash, and (for paint
// styles) the fill rule and a colour or texture. A style list applies each
// of its styles to its own copy of a path, the text's glyphs for example.
#pragma once

#include "DashRecord.h"
#include "foundation/MatrixRecord.h"
#include "TFixedTexture.h"
#include "UBlit.h"

#include <vector>

ZKT_BEGIN_NAMESPACE

class BaseBitmap;
class CPathGroup;
class LPath;

class PathStyle {
public:
    PathStyle();
    PathStyle(const PathStyle& other);
    PathStyle& operator=(const PathStyle&) = delete;
    virtual ~PathStyle();

    // Restyles the path: matrices, pen, outset, transfer mode, bitmap and
    // the dash, whose negative phase or lengths are fractions of the
    // path's own length.
    virtual void Apply(LPath* path, Fract opacity) const;
    virtual PathStyle* Clone() const = 0;

    // Acts before the path's own matrix.
    void SetFirstMatrix(const MatrixRecord& matrix) { fFirstMatrix = matrix; }
    // Acts after the path's own matrix.
    void SetSecondMatrix(const MatrixRecord& matrix) { fSecondMatrix = matrix; }
    void SetPen(Fixed pen) { fPen = pen; }
    void SetOutset(Fixed outset) { fOutset = outset; }
    void SetTransferMode(UBlit::ETransferMode mode) { fTransferMode = mode; }
    // Keeps a clone; null for none.
    void SetBitmap(const BaseBitmap* bitmap);
    // Keeps a copy; null for none.
    void SetDash(const DashRecord* dash);

protected:
    MatrixRecord fFirstMatrix;
    MatrixRecord fSecondMatrix;
    Fixed fPen = 0;
    Fixed fOutset = 0;
    UBlit::ETransferMode fTransferMode = UBlit::ETransferMode(0);
    BaseBitmap* fBitmap = nullptr;
    DashRecord* fDash = nullptr;
};

class PaintPathStyle : public PathStyle {
public:
    enum : UInt8 { kEvenOdd = 0, kWinding = 1 }; // fill kinds; others keep the path's
    enum : UInt8 { kSolidPaint = 0, kTexturePaint = 1 };

    // A solid colour (a pixel read as one value, alpha lowest).
    PaintPathStyle(UInt8 fillKind, TPackedColor colour);
    PaintPathStyle(const PaintPathStyle& other);
    ~PaintPathStyle() override;

    // The path style, then the fill rule and the paint at the opacity
    // (2.30): the colour's alpha or the texture's opacity is scaled.
    void Apply(LPath* path, Fract opacity) const override;
    PathStyle* Clone() const override { return new PaintPathStyle(*this); }

    // Paints with the texture from now on; the style owns it.
    void SetTexture(TFixedTexture* texture);

private:
    UInt8 fFillKind;
    UInt8 fPaintKind = kSolidPaint;
    TPackedColor fColour;
    TFixedTexture* fTexture = nullptr;
};

// Styles applied in order, one styled copy of a path each. Owns them.
class PathStyleList {
public:
    PathStyleList() { fStyles.reserve(5); }
    PathStyleList(const PathStyleList& other);
    PathStyleList& operator=(const PathStyleList& other);
    ~PathStyleList();

    // From start (negative: the end) deletes removeCount styles (negative
    // or too many: all after start), then inserts the count styles given,
    // which the list then owns.
    void Replace(SInt32 start, SInt32 removeCount, SInt32 count, PathStyle* const* styles);
    SInt32 GetCount() const { return SInt32(fStyles.size()); }
    // From 0; null outside the list.
    const PathStyle* GetStyle(SInt32 index) const;

    // A copy of the path per style, styled at the opacity, added at depth 0.
    void AddStyledCopies(CPathGroup& group, const LPath& path, Fract opacity) const;

private:
    void Clear();

    std::vector<PathStyle*> fStyles;
};

ZKT_END_NAMESPACE
