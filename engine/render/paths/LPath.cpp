/*
 * Keeps a path's outline together with its style, and measures the outline. The outline sits in a
 * reference-counted block that several paths can share, while the texture, dash, bitmap and
 * drawing data belong to one path and are freed through ReleaseOwned. Setters that alter the drawn
 * outline clear fDisplayListValid, so the drawing data is rebuilt later and not at once. The
 * measuring methods walk the outline through fMatrix: PathWalker hands out contours, ContourWalker
 * hands out segments after Begin, and the line and quad helpers turn distances along a segment
 * into points and normals.
 */
#include "LPath.h"

#include "FillSources.h"
#include "PathGeometry.h"
#include "PathUtilities.h"
#include "PathWalker.h"
#include "TextureUtilities.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

ZKT_BEGIN_NAMESPACE

void LPath::SetDefaults() {
    // The owned pointers are not set here: they start null through their member initialisers. The
    // pen of 0x10000 is 1.0 in 16.16.
    fFillType = kPathFillWinding;
    fOutset = 0;
    fPen = 0x10000;
    fPenStyle = UPenStyle::Type{kStrokeCentred, kButtCap, kBevelJoin, kDefaultMiterLimit};
    fTransferMode = UBlit::kNormal;
    fColor = 0;
    fOpColor = 0;
    MatrixSetIdentity(&fMatrix);
    MatrixSetIdentity(&fDisplayListMatrix);
}

LPath::LPath() : fBlock(NewPathBlock(4)) {
    SetDefaults();
}

LPath::LPath(const FixedPath* path) : fBlock(nullptr) {
    SetDefaults();
    // Four bytes is the size used throughout for the block of a path without contours.
    const SInt32 size = path ? FixedPathSize(path) : 4;
    fBlock = NewPathBlock(size);
    if (path)
        std::memcpy(fBlock->Path(), path, size_t(size));
}

LPath::LPath(TPathBlock* block) : fBlock(block ? SharePathBlock(block) : NewPathBlock(4)) {
    SetDefaults();
}

LPath::LPath(const LPath& other) : fBlock(nullptr) {
    SetDefaults();
    // A constructor that throws never reaches the destructor, so copies already made by CopyStyle
    // must be freed here. The block is shared last, when nothing more can fail, and so needs no
    // release in the handler.
    try {
        CopyStyle(other);
    } catch (...) {
        ReleaseOwned();
        throw;
    }
    fBlock = SharePathBlock(other.fBlock);
}

// Overwrites the owned pointers without freeing them, so they must be null on entry: fresh from
// construction or just cleared by ReleaseOwned. The block, fDisplayListMatrix and the drawing data
// are left to the caller. Each clone is stored as soon as it is made, so ReleaseOwned can find it
// if a later one throws.
void LPath::CopyStyle(const LPath& other) {
    fFillType = other.fFillType;
    fOutset = other.fOutset;
    fPen = other.fPen;
    fPenStyle = other.fPenStyle;
    fTransferMode = other.fTransferMode;
    fColor = other.fColor;
    fOpColor = other.fOpColor;
    fMatrix = other.fMatrix;
    fTexture = CloneTexture(other.fTexture);
    fDash = CopyDashRecord(other.fDash);
    fBitmap = other.fBitmap ? other.fBitmap->Clone() : nullptr;
}

// Frees what this path alone owns and nulls each pointer, so a second call or a following
// CopyStyle finds nothing to free twice. The shared block is not touched; the destructor and
// operator= release that themselves.
void LPath::ReleaseOwned() {
    Purge();
    delete fBitmap;
    fBitmap = nullptr;
    DisposeTexture(fTexture);
    fTexture = nullptr;
    ::operator delete(fDash);
    fDash = nullptr;
}

LPath& LPath::operator=(const LPath& other) {
    // Without this test, ReleaseOwned would free the very texture, dash and bitmap that CopyStyle
    // is about to clone.
    if (this == &other)
        return *this;
    ReleaseOwned();
    CopyStyle(other);
    // The other path holds its own reference to its block, so releasing ours first cannot free the
    // one being shared. When both already use one block, the count stays as it is.
    if (fBlock != other.fBlock) {
        ReleasePathBlock(fBlock);
        fBlock = SharePathBlock(other.fBlock);
    }
    return *this;
}

LPath::~LPath() {
    ReleaseOwned();
    ReleasePathBlock(fBlock);
}

void LPath::SetTexture(TFixedTexture* texture) {
    // Setting the record already held must not free it. No invalidation follows, since the texture
    // does not shape the outline.
    if (texture != fTexture)
        DisposeTexture(fTexture);
    fTexture = texture;
}

void LPath::SetSolidColor(TPackedColor color) {
    fColor = color;
    SetTexture(nullptr);
}

void LPath::SetBitmap(const BaseBitmap* bitmap) {
    // Cloned before the old bitmap is deleted, so passing this path's own bitmap works and a clone
    // that throws leaves the old one in place.
    BaseBitmap* clone = bitmap ? bitmap->Clone() : nullptr;
    delete fBitmap;
    fBitmap = clone;
}

void LPath::SetFillType(EPathFillType type) {
    if (type == fFillType)
        return;
    fFillType = type;
    Invalidate();
}

void LPath::SetOutset(Fixed outset) {
    if (outset == fOutset)
        return;
    fOutset = outset;
    Invalidate();
}

void LPath::SetPen(Fixed pen) {
    if (pen == fPen)
        return;
    // Only a frame goes stale. A pen changed while the path is filled is still picked up later,
    // because turning it into a frame goes through SetFillType, which invalidates.
    fPen = pen;
    if (IsFrame())
        Invalidate();
}

void LPath::SetCapType(UInt8 cap) {
    if (cap == fPenStyle.cap)
        return;
    fPenStyle.cap = cap;
    if (IsFrame())
        Invalidate();
}

void LPath::SetJoinType(UInt8 join) {
    if (join == fPenStyle.join)
        return;
    fPenStyle.join = join;
    if (IsFrame())
        Invalidate();
}

void LPath::SetStrokeType(UInt8 type) {
    if (type == fPenStyle.strokeType)
        return;
    fPenStyle.strokeType = type;
    if (IsFrame())
        Invalidate();
}

void LPath::SetMiterLimit(Fixed limit) {
    if (limit == fPenStyle.limit)
        return;
    fPenStyle.limit = limit;
    // The limit matters here only for a frame with mitred joins. If the join becomes a miter
    // later, SetJoinType invalidates the frame and the stored limit takes effect.
    if (fPenStyle.join == kMiterJoin && IsFrame())
        Invalidate();
}

void LPath::SetPenAngle(Fixed angle) {
    if (angle == fPenStyle.limit)
        return;
    // Overwrites the miter limit, as both share this field, and invalidates whatever the fill type
    // or join.
    fPenStyle.limit = angle;
    Invalidate();
}

void LPath::SetDash(DashRecord* dash) {
    // Returning early keeps the held record from being freed and then stored again. Records are
    // released as raw memory with no destructor run, so a record passed in must come from
    // ::operator new.
    if (dash == fDash)
        return;
    ::operator delete(fDash);
    fDash = dash;
    Invalidate();
}

SInt32 LPath::GetPath(FixedPath* out) const {
    const SInt32 size = fBlock->byteSize;
    if (out)
        std::memcpy(out, fBlock->Path(), size_t(size));
    return size;
}

SInt32 LPath::GetContour(SInt32 index, FixedContour* out) const {
    if (index < 1 || index > GetContourCount())
        return 0;
    return CopyContour(GetPathData(), index, out);
}

void LPath::SetPath(const FixedPath* path) {
    if (path) {
        const SInt32 size = FixedPathSize(path);
        // A shared block is replaced, not written to, so other paths keep their outline. With one
        // reference and an equal size, the block is reused in place.
        if (fBlock->refCount >= 2 || fBlock->byteSize != size) {
            // Copied before the old block goes: the path may lie in it.
            TPathBlock* block = NewPathBlock(size);
            std::memcpy(block->Path(), path, size_t(size));
            ReleasePathBlock(fBlock);
            fBlock = block;
        } else {
            // memmove, because the given path may be this block's own data and so overlap the
            // destination.
            std::memmove(fBlock->Path(), path, size_t(size));
        }
    } else if (GetContourCount() > 0) {
        TPathBlock* block = NewPathBlock(4);
        ReleasePathBlock(fBlock);
        fBlock = block;
    }
    Invalidate();
}

void LPath::SetPathBlock(TPathBlock* block) {
    // Null or the current block leaves the outline and its reference count alone and only marks
    // the drawing data stale, which is useful after another path has mapped the shared points.
    if (block && block != fBlock) {
        ReleasePathBlock(fBlock);
        fBlock = SharePathBlock(block);
    }
    Invalidate();
}

void LPath::MapPoints(const MatrixRecord* matrix) {
    if (GetContourCount() == 0)
        return;
    MapPathPoints(fBlock->Path(), matrix);
    Invalidate();
}

namespace {

constexpr FractPoint kDefaultNormal{0, kFract1};

SInt32 Sub(SInt32 a, SInt32 b) {
    // Subtracts modulo 2^32, so coordinates far apart wrap where a signed subtraction would
    // overflow: 0x7FFFFFFF - (-1) gives 0x80000000.
    return static_cast<SInt32>(static_cast<UInt32>(a) - static_cast<UInt32>(b));
}

double ContourLength(ContourWalker& walker) {
    if (walker.GetPointCount() < 2)
        return 0;
    double length = 0;
    // Begin puts the walker back at the first segment, so a contour can be measured and then
    // walked again.
    walker.Begin(false);
    PathSegment segment;
    while (!walker.AtEnd())
        length += walker.Next(&segment) == kQuadSegment ? QuadLength(segment) : LineLength(segment);
    return length;
}

void Fill(SInt32 count, const FixedPoint& position, FixedPoint* positions, FractPoint* normals) {
    // Gives every output the same point and the default normal, for outlines that have no
    // direction to follow.
    for (SInt32 i = 0; i < count; ++i) {
        if (positions)
            positions[i] = position;
        if (normals)
            normals[i] = kDefaultNormal;
    }
}

// Positions along one line at distances relative to its start.
void LinePositionsAt(const PathSegment& line, SInt32 count, const double* distances,
                     FixedPoint* positions, FractPoint* normals) {
    const double length = LineLength(line);
    const SInt32 dx = Sub(line.control.x, line.start.x), dy = Sub(line.control.y, line.start.y);
    // The normal is the direction turned a quarter: (-dy, dx) over the length, in 2.30. A line
    // from (0, 0) to (3, 4) has length 5 and normal (-0.8, 0.6). A line's far end is read from
    // control.
    const SInt32 l = DoubleToFixed(length);
    // A line too short to have a direction keeps the default normal, and a
    // point without length stands at its start.
    const FractPoint normal =
        l > 0 ? FractPoint{Sub(0, FractDiv(dy, l)), FractDiv(dx, l)} : kDefaultNormal;
    for (SInt32 i = 0; i < count; ++i) {
        if (normals)
            normals[i] = normal;
        if (!positions)
            continue;
        if (length == 0) {
            positions[i] = line.start;
            continue;
        }
        // The fraction of the line covered: from x = 2 to x = 10, a distance of 2 gives u = 0.25
        // and x = 4.
        const double u = distances[i] / length;
        positions[i] = FixedPoint{DoubleToFixed(line.start.x * invFixed1 + dx * invFixed1 * u),
                                  DoubleToFixed(line.start.y * invFixed1 + dy * invFixed1 * u)};
    }
}

void QuadPositionsAt(const PathSegment& quad, SInt32 count, const double* distances,
                     FixedPoint* positions, FractPoint* normals) {
    // A quad's parameter does not advance evenly with its length, so the distances are first
    // turned into parameters, which then serve both normals and positions.
    std::vector<SInt32> params(static_cast<size_t>(count));
    QuadParamsAtDistances(quad, count, distances, params.data());
    if (normals)
        QuadNormalsAt(quad, count, params.data(), normals);
    if (positions)
        for (SInt32 i = 0; i < count; ++i)
            QuadEval(quad, params[size_t(i)], &positions[i]);
}

// Positions and normals along one contour at ascending distances from its
// start; distances past its end are left unwritten.
void ContourPositionsAt(ContourWalker& walker, SInt32 count, const double* distances,
                        FixedPoint* positions, FractPoint* normals) {
    if (walker.GetPointCount() < 2) {
        FixedPoint point;
        if (walker.GetPointCount() == 1)
            walker.GetPoints(1, 1, &point);
        // A contour of one point has no length to compare with, so all count outputs are written,
        // whatever their distances.
        Fill(count, point, positions, normals);
        return;
    }
    std::vector<double> relative;
    double segmentStart = 0;
    SInt32 i = 0;
    walker.Begin(false);
    PathSegment segment;
    while (i < count && !walker.AtEnd()) {
        const int kind = walker.Next(&segment);
        const double length = kind == kQuadSegment ? QuadLength(segment) : LineLength(segment);
        const double segmentEnd = segmentStart + length;
        SInt32 n = 0;
        // Takes the run of distances ending within this segment, which relies on their ascending
        // order. With segments of length 3 and 5 and distances 2, 3 and 6, the first segment takes
        // 2 and 3, and the second gets 6 - 3 = 3. A distance exactly on a joint belongs to the
        // earlier segment and has its normal.
        while (i + n < count && distances[i + n] <= segmentEnd)
            ++n;
        if (n > 0) {
            relative.assign(distances + i, distances + i + n);
            for (double& d : relative)
                d -= segmentStart;
            FixedPoint* p = positions ? positions + i : nullptr;
            FractPoint* q = normals ? normals + i : nullptr;
            if (kind == kQuadSegment)
                QuadPositionsAt(segment, n, relative.data(), p, q);
            else
                LinePositionsAt(segment, n, relative.data(), p, q);
            i += n;
        }
        segmentStart = segmentEnd;
    }
}

} // namespace

double LPath::GetLength(SInt32 contour) const {
    const PathWalker path(GetPathData(), &fMatrix, fFillType != kPathFrameOpen);
    double length = 0;
    // Contour 0 widens the range to all contours. An index for which the walker returns no contour
    // adds nothing to the sum.
    const SInt32 first = contour == 0 ? 1 : contour;
    const SInt32 last = contour == 0 ? path.Count() : contour;
    for (SInt32 c = first; c <= last; ++c) {
        const std::unique_ptr<ContourWalker> walker(path.Contour(c));
        if (walker)
            length += ContourLength(*walker);
    }
    return length;
}

void LPath::GetPositionAt(SInt32 contour, SInt32 count, const double* distances,
                          FixedPoint* positions, FractPoint* normals) const {
    if (count < 1)
        return;
    const PathWalker path(GetPathData(), &fMatrix, fFillType != kPathFrameOpen);
    if (path.Count() == 0) {
        Fill(count, FixedPoint{}, positions, normals);
        return;
    }
    // A working copy, since the distances are later made relative to their contour in place and
    // the caller's array is const.
    std::vector<double> at(static_cast<size_t>(count));
    if (distances) {
        at.assign(distances, distances + count);
    } else {
        // Dividing by count + 1 keeps the points off both ends: 3 points on a length of 8 have a
        // step of 2 and stand at 2, 4 and 6.
        const double step = GetLength(contour) / (count + 1);
        double d = 0;
        for (double& v : at)
            v = d += step;
    }
    if (at.back() <= 0) {
        const std::unique_ptr<ContourWalker> first(path.Contour(1));
        FixedPoint point;
        if (first->GetPointCount() > 0)
            first->GetPoints(1, 1, &point);
        Fill(count, point, positions, normals);
        return;
    }
    if (contour != 0) {
        const std::unique_ptr<ContourWalker> walker(path.Contour(contour));
        if (walker)
            ContourPositionsAt(*walker, count, at.data(), positions, normals);
        else // no such contour: what a path without contours answers
            Fill(count, FixedPoint{}, positions, normals);
        return;
    }
    double start = 0;
    SInt32 i = 0;
    for (SInt32 c = 1; c <= path.Count() && i < count; ++c) {
        const std::unique_ptr<ContourWalker> walker(path.Contour(c));
        const double length = ContourLength(*walker);
        const double end = start + length;
        SInt32 n = 0;
        // The same split as between segments, one level up: with contours of length 10 and 4 and
        // distances 5, 10 and 12, the first contour takes 5 and 10, and the second gets 2.
        // Distances beyond the last contour are in no run, so their outputs stay unwritten.
        while (i + n < count && at[size_t(i + n)] <= end)
            ++n;
        if (n > 0) {
            // Relative to the contour's start, and no further than its end
            // where the subtraction rounds past it.
            for (SInt32 k = i; k < i + n; ++k)
                at[size_t(k)] = std::min(at[size_t(k)] - start, length);
            // Without the cap at the contour's length, a distance rounded just past it would match
            // no segment and its output would be left unwritten.
            ContourPositionsAt(*walker, n, at.data() + i, positions ? positions + i : nullptr,
                               normals ? normals + i : nullptr);
            i += n;
        }
        start = end;
    }
}

void LPath::GetDistanceTo(const FixedPoint* point, FixedPoint* offset,
                          THitTestResult* result) const {
    const double infinity = std::numeric_limits<double>::infinity();
    double best = infinity, second = infinity;
    bool found = false;
    THitTestResult hit{};
    FixedPoint bestOffset{0x7FFFFFFF, 0x7FFFFFFF};
    // Keeps a candidate that is strictly nearer than the best, or else
    // remembers it as the next smaller distance.
    auto consider = [&](double distance, const FixedPoint& o) {
        // The old best moves down to second place. Distances 5, 3, 4 end with best 3 and second 4.
        // An equal distance does not replace the best but is kept as second, so the two can be the
        // same, for instance at a corner shared by two segments.
        if (distance < best) {
            second = best;
            best = distance;
            bestOffset = o;
            found = true;
            return true;
        }
        if (distance < second)
            second = distance;
        return false;
    };
    // Contours pass through fMatrix, so the given point must be in device space, and so are the
    // offset and the segment points reported.
    const PathWalker path(GetPathData(), &fMatrix, fFillType != kPathFrameOpen);
    for (SInt32 c = 1; c <= path.Count(); ++c) {
        const std::unique_ptr<ContourWalker> walker(path.Contour(c));
        if (walker->GetPointCount() == 1) {
            FixedPoint p;
            walker->GetPoints(1, 1, &p);
            const FixedPoint o{Sub(p.x, point->x), Sub(p.y, point->y)};
            const float x = float(o.x * invFixed1), y = float(o.y * invFixed1);
            // consider returns true only for a new best, so the hit details describe the same
            // candidate as bestOffset.
            if (consider(double(std::sqrt(x * x + y * y)), o)) {
                hit.contour = c;
                hit.segment = 0;
                hit.param = 0;
                hit.kind = kHitPoint;
                hit.points[0] = p;
            }
            continue;
        }
        if (walker->GetPointCount() < 2)
            continue;
        walker->Begin(false);
        PathSegment segment;
        for (SInt32 s = 1; !walker->AtEnd(); ++s) {
            const bool quad = walker->Next(&segment) == kQuadSegment;
            FixedPoint o;
            const SInt32 t = quad ? QuadClosestPoint(segment, point, &o)
                                  : SegmentClosestPoint(segment, point, &o);
            const long double x = o.x / 65536.0L, y = o.y / 65536.0L;
            if (consider(double(std::sqrt(x * x + y * y)), o)) {
                hit.contour = c;
                hit.segment = s;
                hit.param = t;
                hit.kind = quad ? kHitQuad : kHitLine;
                hit.points[0] = segment.start;
                hit.points[1] = segment.control;
                hit.points[2] = segment.end;
            }
        }
    }
    if (offset)
        *offset = bestOffset;
    if (!result)
        return;
    // Only the indices, the parameter and the distances are set when nothing was found; kind and
    // points keep what the caller had in them.
    if (!found) {
        result->contour = result->segment = result->param = 0;
        result->distance = result->nextDistance = infinity;
        return;
    }
    // Copied field by field, not as a whole struct, so that reserved keeps the caller's value.
    result->contour = hit.contour;
    result->segment = hit.segment;
    result->param = hit.param;
    result->distance = best;
    result->nextDistance = second;
    result->kind = hit.kind;
    if (hit.kind == kHitPoint) {
        result->points[0] = hit.points[0];
    } else {
        std::copy(hit.points, hit.points + 3, result->points);
    }
}

ZKT_END_NAMESPACE
