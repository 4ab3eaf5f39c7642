/*
 * Restyles paths from stored settings: a style overlays matrices, pen, outset, transfer mode,
 * bitmap and dash, and a paint style adds the fill rule and a colour or texture. A style list
 * makes one styled copy of a path per style and hands each copy to a group. Styles own their
 * bitmap, dash and texture, and copying a style duplicates them. Apply leaves the style itself
 * unchanged, so one style can serve many paths.
 */
#include "PathStyle.h"

#include "CPathGroup.h"
#include "FillSources.h"
#include "LPath.h"
#include "TextureUtilities.h"

#include <algorithm>
#include <memory>

ZKT_BEGIN_NAMESPACE

PathStyle::PathStyle() {
    MatrixSetIdentity(&fFirstMatrix);
    MatrixSetIdentity(&fSecondMatrix);
}

PathStyle::PathStyle(const PathStyle& other)
    : fFirstMatrix(other.fFirstMatrix), fSecondMatrix(other.fSecondMatrix), fPen(other.fPen),
      fOutset(other.fOutset), fTransferMode(other.fTransferMode) {
    // Held by a smart pointer while the dash is copied: a constructor that throws gets no
    // destructor call, and a raw clone would leak.
    std::unique_ptr<BaseBitmap> bitmap(other.fBitmap ? other.fBitmap->Clone() : nullptr);
    fDash = CopyDashRecord(other.fDash);
    fBitmap = bitmap.release();
}

PathStyle::~PathStyle() {
    delete fBitmap;
    ::operator delete(fDash);
}

void PathStyle::SetBitmap(const BaseBitmap* bitmap) {
    // Cloned before the old bitmap is deleted, so a failed clone leaves the style as it was and
    // passing the style's own bitmap works.
    BaseBitmap* clone = bitmap ? bitmap->Clone() : nullptr;
    delete fBitmap;
    fBitmap = clone;
}

void PathStyle::SetDash(const DashRecord* dash) {
    // Copied first for the same reasons as in SetBitmap.
    DashRecord* copy = CopyDashRecord(dash);
    ::operator delete(fDash);
    fDash = copy;
}

void PathStyle::Apply(LPath* path, Fract) const {
    // The product is first x path x second. With an identity path matrix, a first matrix that
    // doubles and a second that moves by 10, x 3 goes to 6 and then 16.
    MatrixRecord m = fFirstMatrix;
    MatrixPostConcat(&path->GetMatrix(), &m);
    MatrixPostConcat(&fSecondMatrix, &m);
    path->SetMatrix(&m);
    path->SetPen(fPen);
    path->SetOutset(fOutset);
    path->SetTransferMode(fTransferMode);
    path->SetBitmap(fBitmap);
    // Without a dash of its own the style leaves the path's dash in place, whereas a null bitmap
    // is passed on.
    if (fDash == nullptr)
        return;
    DashRecord* dash = CopyDashRecord(fDash);
    bool relative = dash->phase < 0;
    for (SInt32 i = 0; i < dash->count; ++i)
        relative |= dash->lengths[i] < 0;
    if (relative) {
        // Negative entries are fractions of the outline's own length.
        MatrixRecord identity;
        // The length is taken under an identity matrix and the combined one is then put back, so
        // the fractions do not depend on the scale of the styling.
        MatrixSetIdentity(&identity);
        path->SetMatrix(&identity);
        const double length = path->GetLength(0);
        path->SetMatrix(&m);
        if (dash->phase < 0)
            dash->phase = -dash->phase * length;
        // An entry of -0.25 on an outline 200 long becomes 50; entries from zero up stay absolute.
        for (SInt32 i = 0; i < dash->count; ++i)
            if (dash->lengths[i] < 0)
                dash->lengths[i] = -dash->lengths[i] * length;
    }
    // The working copy passes to the path and is not freed here. The style's own record keeps its
    // negative entries for the next path.
    path->SetDash(dash);
}

PaintPathStyle::PaintPathStyle(UInt8 fillKind, TPackedColor colour)
    : fFillKind(fillKind), fColour(colour) {}

PaintPathStyle::PaintPathStyle(const PaintPathStyle& other)
    : PathStyle(other), fFillKind(other.fFillKind), fPaintKind(other.fPaintKind),
      fColour(other.fColour), fTexture(CloneTexture(other.fTexture)) {}

PaintPathStyle::~PaintPathStyle() {
    DisposeTexture(fTexture);
}

void PaintPathStyle::SetTexture(TFixedTexture* texture) {
    // Setting the texture already held must not free it.
    if (texture != fTexture)
        DisposeTexture(fTexture);
    fTexture = texture;
    fPaintKind = kTexturePaint;
}

void PaintPathStyle::Apply(LPath* path, Fract opacity) const {
    PathStyle::Apply(path, opacity);
    if (fFillKind == kEvenOdd)
        path->SetFillType(kPathFillEvenOdd);
    else if (fFillKind == kWinding)
        path->SetFillType(kPathFillWinding);
    if (fPaintKind == kSolidPaint) {
        TPackedColor colour = fColour;
        if (opacity != kFract1) {
            // Only the lowest channel is scaled, and 0x20000000, half of 1.0, rounds to nearest:
            // an alpha of 255 at opacity one half is 127.5 and becomes 128.
            const SInt64 alpha = SInt64(colour & kPackedChannelMask);
            const TPackedColor scaled =
                TPackedColor(UInt64((alpha * opacity + 0x20000000) >> 30) & kPackedChannelMask);
            colour = (colour & ~TPackedColor(kPackedChannelMask)) | scaled;
        }
        path->SetSolidColor(colour);
    } else if (fPaintKind == kTexturePaint) {
        // The opacity is scaled in a clone; scaling the style's own texture would add up from one
        // path to the next.
        TFixedTexture* texture = CloneTexture(fTexture);
        ScaleTextureOpacity(texture, opacity);
        path->SetTexture(texture);
    }
}

PathStyleList::PathStyleList(const PathStyleList& other) {
    // With the room reserved first, push_back does not reallocate, so no clone is lost between
    // being made and being stored.
    fStyles.reserve(std::max<size_t>(5, other.fStyles.size()));
    try {
        for (const PathStyle* style : other.fStyles)
            fStyles.push_back(style->Clone());
    } catch (...) {
        // The destructor does not run when a constructor throws, so the clones made so far are
        // deleted here.
        Clear();
        throw;
    }
}

PathStyleList& PathStyleList::operator=(const PathStyleList& other) {
    if (this != &other) {
        // A failed clone throws before this list has changed; after the swap the old styles are
        // deleted with copy.
        PathStyleList copy(other);
        std::swap(fStyles, copy.fStyles);
    }
    return *this;
}

PathStyleList::~PathStyleList() {
    Clear();
}

void PathStyleList::Clear() {
    for (PathStyle* style : fStyles)
        delete style;
    fStyles.clear();
}

void PathStyleList::Replace(SInt32 start, SInt32 removeCount, SInt32 count,
                            PathStyle* const* styles) {
    const SInt32 size = GetCount();
    // With 3 styles, start 1 and removeCount 9 remove the last 2, while a start of -1 or 7 becomes
    // 3 and appends.
    if (start < 0 || start > size)
        start = size;
    if (removeCount < 0 || removeCount > size - start)
        removeCount = size - start;
    if (count < 0 || styles == nullptr)
        count = 0;
    // Room first, so that a failure leaves the list as it was.
    fStyles.reserve(size_t(size - removeCount) + size_t(count));
    // The removed styles are deleted before the new ones go in, so the styles given must not
    // include one of them.
    for (SInt32 i = 0; i < removeCount; ++i)
        delete fStyles[size_t(start + i)];
    fStyles.erase(fStyles.begin() + start, fStyles.begin() + start + removeCount);
    fStyles.insert(fStyles.begin() + start, styles, styles + count);
}

const PathStyle* PathStyleList::GetStyle(SInt32 index) const {
    return index >= 0 && index < GetCount() ? fStyles[size_t(index)] : nullptr;
}

void PathStyleList::AddStyledCopies(CPathGroup& group, const LPath& path, Fract opacity) const {
    for (const PathStyle* style : fStyles) {
        // Held by a smart pointer until the group takes it, so a throw in Apply frees the copy.
        std::unique_ptr<LPath> copy(new LPath(path));
        style->Apply(copy.get(), opacity);
        group.AddPath(copy.release(), 0); // owned by the group even when it fails
    }
}

ZKT_END_NAMESPACE
