/*
 * Turns a path's geometry and style into a transformed display list, then blits it through a
 * coverage source and, for textures, a fill source. Drawing, masking and the bounds query all
 * begin with CheckDisplayList, which rebuilds the cached list only when its flag is down or the
 * matrix has changed by more than a translation. The coverage step reads that cached list
 * directly, so it relies on the check having run first. The methods are const yet replace the
 * list, its flag and its matrix, so even a bounds query can change shared state.
 */
#include "LPath.h"

#include "Blitters.h"
#include "CCoverageCombiner.h"
#include "CDisplayList.h"
#include "CPathCoverage.h"
#include "FillSources.h"
#include "Stroker.h"

#include <memory>
#include <new>
#include <utility>

ZKT_BEGIN_NAMESPACE

namespace {

// Frees the path as raw storage; no FixedPath destructor runs.
struct PathDeleter {
    void operator()(FixedPath* p) const { ::operator delete(p); }
};
using OwnedPath = std::unique_ptr<FixedPath, PathDeleter>;

// The weight at [2][2] is compared too, since a change there rescales the outline instead of
// moving it.
bool SameExceptTranslation(const MatrixRecord& a, const MatrixRecord& b) {
    return a.matrix[0][0] == b.matrix[0][0] && a.matrix[0][1] == b.matrix[0][1] &&
           a.matrix[0][2] == b.matrix[0][2] && a.matrix[1][0] == b.matrix[1][0] &&
           a.matrix[1][1] == b.matrix[1][1] && a.matrix[1][2] == b.matrix[1][2] &&
           a.matrix[2][2] == b.matrix[2][2];
}

// Subtracts unsigned, so translations far apart wrap instead of overflowing a signed value, which
// would be undefined.
Fixed Difference(Fixed a, Fixed b) {
    return static_cast<Fixed>(static_cast<UInt32>(a) - static_cast<UInt32>(b));
}

// A bitmap's drawing bracket, closed on every way out.
struct DrawingBitmap {
    BaseBitmap* bitmap;
    ~DrawingBitmap() { bitmap->EndDrawing(); }
};

} // namespace

CDisplayList* LPath::BuildDisplayList(const FixedPath* path, const MatrixRecord* matrix,
                                      EPathFillType fillType) const {
    // Callers meet a single failure type: whatever the list's constructor throws leaves here as
    // bad_alloc.
    try {
        return new CDisplayList(path, matrix, fillType);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        throw std::bad_alloc();
    }
}

void LPath::CheckDisplayList() const {
    // A pure move shifts the cached list in place. Going from x 1.0 to 1.5 (65536 to 98304) gives
    // dx 32768; the remembered matrix is then updated, so the next difference counts from the new
    // place.
    if (fDisplayListValid && SameExceptTranslation(fMatrix, fDisplayListMatrix)) {
        const Fixed dx = Difference(fMatrix.matrix[2][0], fDisplayListMatrix.matrix[2][0]);
        const Fixed dy = Difference(fMatrix.matrix[2][1], fDisplayListMatrix.matrix[2][1]);
        if (dx == 0 && dy == 0)
            return;
        // Valid and null can go together: a fill type that matches no branch below caches the
        // absence of a list.
        if (fDisplayList)
            fDisplayList->Offset(dx, dy);
        fDisplayListMatrix = fMatrix;
        return;
    }
    // From here the path holds no list, so a failure leaves it invalid.
    Purge();
    const FixedPath* path = GetPathData();
    EPathFillType type = fFillType;
    OwnedPath derived;
    // An outset takes precedence: when it is nonzero the dash is not applied to the outline.
    if (fOutset != 0) {
        const UPenStyle::Type style{UInt8(fOutset > 0 ? kStrokeOutside : kStrokeInside), kRoundCap,
                                    kRoundJoin, kDefaultMiterLimit};
        // The stroke type carries the direction, so the amount goes in positive. INT32_MIN has no
        // positive counterpart and becomes INT32_MAX.
        const Fixed amount = fOutset > 0 ? fOutset : (fOutset == INT32_MIN ? INT32_MAX : -fOutset);
        derived.reset(OutsetPath(path, amount, style));
    } else if (fDash) {
        // Every type but the open frame is dashed as a closed outline. A closed frame then turns
        // open, so that the dashes are not joined back to their own starts.
        derived.reset(DashPath(path, type != kPathFrameOpen, fDash));
        if (type == kPathFrameClosed)
            type = kPathFrameOpen;
    }
    const FixedPath* outline = derived ? derived.get() : path;
    CDisplayList* list = nullptr;
    if (type == kPathFillWinding || type == kPathFillEvenOdd) {
        list = BuildDisplayList(outline, &fMatrix, type);
    } else if (type == kPathFrameOpen || type == kPathFrameClosed) {
        if (fPen > 0) {
            // The stroke is an outline in its own right, filled by winding, and lives only until
            // the list has been built from it.
            const OwnedPath stroke(
                StrokePath(outline, path, fPen, fPenStyle, type == kPathFrameClosed));
            list = BuildDisplayList(stroke.get(), &fMatrix, kPathFillWinding);
        } else {
            list = BuildDisplayList(outline, &fMatrix, type);
        }
    }
    fDisplayList = list;
    fDisplayListValid = true;
    fDisplayListMatrix = fMatrix;
}

// Answers whether a list was held, not whether the cache was valid.
bool LPath::Purge() const {
    const bool had = fDisplayList != nullptr;
    delete fDisplayList;
    fDisplayList = nullptr;
    fDisplayListValid = false;
    return had;
}

// Without a list the rectangle is inverted, largest values at left and top and smallest at right
// and bottom, so a union by minimum and maximum leaves the other rectangle unchanged.
FixedRect* LPath::GetBounds(FixedRect* bounds) const {
    CheckDisplayList();
    if (fDisplayList)
        *bounds = FixedRect{fDisplayList->Left(), fDisplayList->Top(), fDisplayList->Right(),
                            fDisplayList->Bottom()};
    else
        *bounds = FixedRect{0x7FFFFFFF, 0x7FFFFFFF, INT32_MIN, INT32_MIN};
    return bounds;
}

CCoverageSource* LPath::MakeCoverage(std::unique_ptr<CDisplayList>& area) const {
    if (!IsFrame())
        return new CPathCoverage(fDisplayList, fFillType);
    // A stroked frame is filled; a hairline (pen 0) keeps its outline's
    // frame type and is drawn aliased.
    std::unique_ptr<CPathCoverage> stroke(
        new CPathCoverage(fDisplayList, fDisplayList->FillType()));
    const UInt8 strokeType = fPenStyle.strokeType;
    if (strokeType != kStrokeOutside && strokeType != kStrokeInside)
        return stroke.release();
    // Inside and outside strokes also need the path's interior. It is built from the stored path
    // data, without outset or dash, and handed out through area because the coverage goes on
    // reading it.
    std::unique_ptr<CDisplayList> own(BuildDisplayList(GetPathData(), &fMatrix, kPathFillWinding));
    std::unique_ptr<CPathCoverage> fill(new CPathCoverage(own.get(), kPathFillWinding));
    CCoverageSource* combined =
        new CCoverageCombiner(stroke.get(), fill.get(), strokeType == kStrokeOutside);
    // Released only once the combiner exists, so a throw while making it still frees both parts.
    stroke.release();
    fill.release();
    area = std::move(own);
    return combined;
}

// Needs a texture; Draw takes the solid route before this when there is none.
CFillSource* LPath::MakeFillSource() const {
    const TFixedTexture& t = *fTexture;
    switch (t.kind) {
    case kLinearTexture:
        return new CLinearGradientSource(t.linear, fMatrix);
    case kRadialTexture:
        return new CRadialGradientSource(t.radial, fMatrix);
    case kPenTexture:
        if (fOutset != 0 && !IsFrame())
            return new COutsetGradientSource(t.pen, fMatrix, *this, fOutset);
        // A centred stroke lies half on each side of the outline, so a pen of 4.0 (262144) is
        // passed as 2.0 (131072).
        return new CPenGradientSource(t.pen, fMatrix, *this,
                                      IsFrame() && fPenStyle.strokeType == kStrokeCentred ? fPen / 2
                                                                                          : fPen);
    case kEdgeAngleTexture:
        if (IsFrame() && fPenStyle.strokeType == kStrokeCentred)
            return new CStrokeAngleSource(t.edge, fMatrix, *this);
        return new CEdgeAngleSource(t.edge, fMatrix, *this);
    case kBevelTexture:
        return new CBevelSource(t.bevel, fMatrix, *this);
    case kCenterTexture:
        return new CCenterGradientSource(t.center, fMatrix, *this);
    case kConicalTexture:
        return new CConicalGradientSource(t.conical, fMatrix);
    case kBitmapTexture:
        return new CBitmapSource(t.bitmap, fBitmap, fMatrix);
    default:
        return nullptr;
    }
}

void LPath::Draw(const TBlitDevice& device, ERenderField field) const {
    Draw(device, field, BlitRows());
}

void LPath::Draw(const TBlitDevice& device, ERenderField field, BlitRows rows) const {
    CheckDisplayList();
    if (!fDisplayList)
        return;
    std::unique_ptr<CDisplayList> area; // outlives the coverage reading it
    const std::unique_ptr<CCoverageSource> coverage(MakeCoverage(area));
    if (!fTexture) {
        BlitSolid(coverage.get(), device, field, fColor, fTransferMode, fOpColor, rows);
        return;
    }
    const std::unique_ptr<CFillSource> source(MakeFillSource());
    if (!source) // a texture of no known kind has no colours to draw
        return;
    if (!fBitmap) {
        BlitSource(coverage.get(), device, field, source.get(), fTransferMode, fOpColor, rows);
    } else if (fBitmap->BeginDrawing()) {
        // Made only after BeginDrawing has succeeded, so EndDrawing is paired with a successful
        // begin even when the blit throws.
        const DrawingBitmap bracket{fBitmap};
        BlitSource(coverage.get(), device, field, source.get(), fTransferMode, fOpColor, rows);
    } else {
        // The bitmap would not open for drawing, so the shape is painted in the path's plain
        // colour.
        BlitSolid(coverage.get(), device, field, fColor, fTransferMode, fOpColor, rows);
    }
}

// Only coverage reaches the device here: colour, texture, transfer mode and bitmap play no part.
void LPath::Mask(const TBlitDevice& device, ERenderField field) const {
    CheckDisplayList();
    if (!fDisplayList)
        return;
    std::unique_ptr<CDisplayList> area; // outlives the coverage reading it
    const std::unique_ptr<CCoverageSource> coverage(MakeCoverage(area));
    BlitMask(coverage.get(), device, field);
}

ZKT_END_NAMESPACE
