/*
 * Computes how dark a sphere layer's shadow is at a pixel of a flat layer, as a byte where 255 is
 * full shadow. Setup must run first, then Build, which reduces the geometry to column spans per
 * corner row; only then do PixelShadow and LineShadow give results. The spans reject most lit
 * cells cheaply. The remaining cells follow rays between the receiver and the light, turn the two
 * crossings of the sphere into texture points and combine the alpha found there, softened near the
 * outline. Cell row y lies between corner rows y and y + 1, so the table holds one row more than
 * the height.
 */
#include "SphereShadowCaster.h"

#include "MultiPlaneLayer.h"
#include "ZSpaceLayer.h"
#include "ZSpaceResampleBuffers.h"
#include "ZSpaceSphereLayer.h"
#include "foundation/ChannelMath.h"
#include "foundation/LException.h"
#include "jobs/Host.h"
#include "render/resampling/AlphaMapResample.h"
#include "render/resampling/CurvyZSpaceResample.h"
#include "render/sphere/SphereProjector.h"
#include "render/sphere/ZSpaceSphereSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

ZKT_BEGIN_NAMESPACE

namespace {

Vector3 Minus(const Vector3& a, const Vector3& b) {
    return Vector3(a.x - b.x, a.y - b.y, a.z - b.z);
}
double Dot(const Vector3& a, const Vector3& b) {
    return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
}
double Distance2(const Vector3& a, const Vector3& b) {
    const Vector3 d = Minus(a, b);
    return Dot(d, d);
}

// Lower bounds round down, upper bounds up, both toward whole columns.
SInt32 Floor(double c) {
    return SInt32(std::clamp(std::trunc(c), -1e9, 1e9));
}
SInt32 Ceiling(double c) {
    const double t = std::clamp(std::trunc(c), -1e9, 1e9);
    return SInt32(c > 0 && t != c ? t + 1 : t);
}

} // namespace

SphereOnPlaneShadowCaster::SphereOnPlaneShadowCaster() : PointShadowCaster(nullptr) {}

SphereOnPlaneShadowCaster::~SphereOnPlaneShadowCaster() = default;

// Two walls let through the product of what each lets through. Multiplying by 32897 and shifting
// by 23 divides by 255 without a division, and 255 * 255 * 32897 still fits 32 bits. For 128 and
// 128 the product 127 * 127 = 16129 gives 63, so the result is 192. Both inputs are held to 255,
// or the unsigned subtractions would wrap.
UInt32 SphereOnPlaneShadowCaster::Screen(UInt32 a, UInt32 b) {
    if (a >= 255)
        return 255;
    return 255 - (((255 - a) * ((255 - std::min<UInt32>(b, 255)) * 32897u)) >> 23);
}

// Takes the geometry from the two layers and sorts the scene into one of the span modes that Build
// and the pixel methods switch on. Build has to follow each call, because RowAt checks lines
// against fBounds while the row table was sized by the last Build. The layers, the support and the
// resampler are held by pointer and must stay alive as long as shadows are asked for.
void SphereOnPlaneShadowCaster::Setup(Host* host, ZSpaceLayer* caster, ZSpaceLayer* receiver,
                                      const ShortRect& bounds, const General3Point& light,
                                      AlphaMap* alpha, SInt32 slot) {
    auto* sphere = dynamic_cast<ZSpaceSphereLayer*>(caster);
    auto* flat = dynamic_cast<MultiPlaneLayer*>(receiver);
    // The later static_cast in ColumnOf and the unchecked uses of the support and resampler rely
    // on this test, so it comes before any member is changed.
    if (sphere == nullptr || flat == nullptr || sphere->GetSupport() == nullptr ||
        sphere->GetCurvyResampler() == nullptr || flat->GetPlane() == nullptr)
        ThrowOSErr(paramErr);
    SetHost(host);
    fSlot = slot == -1 ? caster->fLightCount : slot;
    fCasterIndex = caster->fLayerIndex;
    fBounds = bounds;
    fCaster = caster;
    fReceiver = receiver;
    fResampler = sphere->GetCurvyResampler();
    fSupport = sphere->GetSupport();
    if (alpha != nullptr)
        fAlphaResampler.reset(
            new CurvyAlphaMapResample(*fResampler, alpha, fResampler->GetWrapMode()));
    fHighQuality = host == nullptr || host->GetQuality() == 2;

    fCentre = fSupport->GetSphereCentre();
    fRadius = fSupport->GetRadius();
    fLight = light.point;
    // Three spheres about one centre: the true one decides what is shadowed, the second adds the
    // penumbra band and catches rays that just miss, and the third only supplies texture points
    // for corners that miss both.
    fProjectors[0].reset(new SphereProjector(fLight, fCentre, fRadius));
    fProjectors[1].reset(new SphereProjector(fLight, fCentre, fRadius + kShadowBand));
    fProjectors[2].reset(new SphereProjector(fLight, fCentre, fRadius + 10 * kShadowBand));
    fLightToCentre = Minus(fCentre, fLight);
    fLightDistance = float(std::sqrt(Dot(fLightToCentre, fLightToCentre)));

    Plane* plane = flat->GetPlane();
    const float planeDistance = std::fabs(plane->DistanceToPoint(fCentre));
    flat->GetMatrix().GetCamera(fCamera);
    fSpanMode = kClear;
    // A plane no farther from the centre than the radius touches or cuts the sphere. Otherwise the
    // line from centre to light is tested: if it meets the plane on the sphere's side of the light
    // and nearer than the centre, the receiver lies between the two and gets no shadow. With the
    // light at 0, the plane at 4 and the centre at 10, the mode is kPlaneBeforeSphere; with the
    // plane at 15 it stays kClear.
    if (fRadius >= planeDistance) {
        fSpanMode = kSphereCutsPlane;
    } else {
        Vector3 a = fCentre, b = fLight, hit;
        // IntersectWithLine answers true for a line of no length.
        if (!plane->IntersectWithLine(a, b, hit) && Dot(Minus(hit, fLight), fLightToCentre) > 0 &&
            double(fLightDistance) * fLightDistance > Distance2(hit, fLight))
            fSpanMode = kPlaneBeforeSphere;
    }
    fLightInside = fProjectors[0]->IsInside();
    fCameraInside = Distance2(fCamera, fCentre) < double(fRadius) * fRadius;
}

float SphereOnPlaneShadowCaster::ColumnOf(const Vector3& p) const {
    auto* flat = static_cast<MultiPlaneLayer*>(fReceiver);
    return flat->GetMatrix().ProjectPoint(p).x;
}

// Keeps the part of a row that lies in front of the light as seen towards the sphere. The cone
// through the light also extends backwards, and without this cut its mirror half would give false
// shadow. The signs of a1 and a2 tell which end is behind; an end of -1 marks the row as empty.
// The end points move together with the columns.
void SphereOnPlaneShadowCaster::ClipToLightSide(SInt32 line, SInt32& s, SInt32& e, Vector3& p1,
                                                Vector3& p2) const {
    const double a1 = Dot(Minus(p1, fLight), fLightToCentre);
    const double a2 = Dot(Minus(p2, fLight), fLightToCentre);
    if (a1 >= 0 && a2 >= 0)
        return;
    if (a1 < 0 && a2 < 0) {
        e = -1;
        return;
    }
    // Where the row meets the plane through the light across the
    // light-to-centre line.
    const Vector3 d = Minus(p2, p1);
    // This equals a2 - a1, so t is the share of the way from p1 to p2: with a1 = -2 and a2 = 6 it
    // is 2 / 8 = 0.25. A value near zero would make the division useless, hence the search by
    // columns instead.
    const double denominator = Dot(d, fLightToCentre);
    Vector3 x;
    SInt32 column;
    if (std::fabs(denominator) > 1e-12) {
        const double t = -a1 / denominator;
        x = Vector3(float(p1.x + t * d.x), float(p1.y + t * d.y), float(p1.z + t * d.z));
        const double c = ColumnOf(x);
        column = a1 >= 0 ? Ceiling(c) : Floor(c);
    } else {
        // Bisect the columns on the side of the plane.
        SInt32 lo = s, hi = e;
        // lo stays on the side of p1 and hi on the other until they are neighbours. The outer one
        // of the pair is then taken, so that no column on the lit-up side of the light is lost.
        while (hi - lo > 1) {
            const SInt32 mid = lo + (hi - lo) / 2;
            Vector3 q;
            fReceiver->MapToWorld(q, float(line), float(mid));
            if ((Dot(Minus(q, fLight), fLightToCentre) >= 0) == (a1 >= 0))
                lo = mid;
            else
                hi = mid;
        }
        column = a1 >= 0 ? hi : lo;
        fReceiver->MapToWorld(x, float(line), float(column));
    }
    if (a1 >= 0) {
        e = std::min(e, column);
        p2 = x;
    } else {
        s = std::max(s, column);
        p1 = x;
    }
}

// Narrows a row to where the light's cone around one sphere crosses it. Crossings behind the light
// or nearer than the camera's depth are dropped because their projected columns mean nothing. What
// is left decides the case: none, one end or both ends to cut. An empty result shows as e <= s,
// and the points are mapped again only while the span still has width.
void SphereOnPlaneShadowCaster::ClipToShadow(SInt32 line, SInt32& s, SInt32& e, Vector3& p1,
                                             Vector3& p2, const SphereProjector& projector,
                                             bool inner) const {
    Vector3 hits[2];
    double columns[2];
    int count = 0;
    if (projector.IntersectCone(p1, p2, &hits[0], &hits[1]))
        for (const Vector3& x : hits)
            if (Dot(Minus(x, fLight), fLightToCentre) >= 0 && x.z >= fCamera.z)
                columns[count++] = ColumnOf(x);
    // The inner span may claim only columns wholly in shadow and so rounds inward, while the outer
    // span must miss none and rounds outward. Crossings at 10.4 and 20.6 give 11 to 20 inside and
    // 10 to 21 outside.
    const auto lower = [inner](double c) { return inner ? Ceiling(c) : Floor(c); };
    const auto upper = [inner](double c) { return inner ? Floor(c) : Ceiling(c); };
    const float r = projector.GetRadius();
    const float d1 = projector.CentreDistanceToLine(p1), d2 = projector.CentreDistanceToLine(p2);
    // With no usable crossing the row is either wholly inside the cone or wholly outside, so one
    // end beyond the radius is enough to empty it.
    if (count == 0) {
        if (d1 > r || d2 > r)
            e = -1;
        return;
    }
    // One crossing cuts the end whose distance exceeds the radius. If both ends are within it the
    // span stays whole; if both are beyond it there is nothing to keep.
    if (count == 1) {
        if (d1 > r && d2 <= r) {
            s = std::max(s, lower(columns[0]));
            if (s < e)
                fReceiver->MapToWorld(p1, float(line), float(s));
        } else if (d1 <= r && d2 > r) {
            e = std::min(e, upper(columns[0]));
            if (s < e)
                fReceiver->MapToWorld(p2, float(line), float(e));
        } else if (d1 > r && d2 > r) {
            e = -1;
        }
        return;
    }
    if (columns[0] > columns[1])
        std::swap(columns[0], columns[1]);
    s = std::max(s, lower(columns[0]));
    e = std::min(e, upper(columns[1]));
    if (s < e) {
        fReceiver->MapToWorld(p1, float(line), float(s));
        fReceiver->MapToWorld(p2, float(line), float(e));
    }
}

// Handles a plane that passes through the sphere. It records the columns where the row runs
// through the ball, which later become the soft zone, and shortens the spans where the shadow ends
// at the ball itself. A row that misses the ball is emptied only if the rays from both of its ends
// cross nothing.
void SphereOnPlaneShadowCaster::ClipIntersectingRow(SInt32, SInt32& s, SInt32& e,
                                                    SInt32& outerFirst, SInt32& outerEnd,
                                                    Vector3& p1, Vector3& p2, Row& row) const {
    const SphereProjector& base = *fProjectors[0];
    Vector3 a, b;
    row.cut = base.IntersectSphere(p1, p2, &a, &b, 1.0f) ? 1 : 0;
    if (!row.cut) {
        if (base.CountCrossings(p1) == 0 && base.CountCrossings(p2) == 0)
            e = outerEnd = -1;
        return;
    }
    const bool frontA = a.z >= fCamera.z, frontB = b.z >= fCamera.z;
    const double ca = frontA ? ColumnOf(a) : 0, cb = frontB ? ColumnOf(b) : 0;
    const double rowDirection = ColumnOf(p2) - ColumnOf(p1);
    // The cut points must project in the same order as the row runs. A negative product means that
    // one of them was projected wrongly.
    const bool reversed = (cb - ca) * rowDirection < 0;
    if (!frontA || !frontB || reversed) {
        // No trustworthy cut columns: the whole row counts as cut.
        row.cutFirst = std::min(s, outerFirst);
        row.cutLast = std::max(e, outerEnd);
        return;
    }
    row.cutFirst = Floor(std::min(ca, cb));
    row.cutLast = Ceiling(std::max(ca, cb));
    if (fLightInside)
        return;
    // Just beyond each end of the chord: a lit point there ends the
    // shadow at the cut on that side.
    const Vector3 ab = Minus(b, a);
    const double length = std::sqrt(Dot(ab, ab));
    if (!(length > 0))
        return;
    // The probe distance is a tenth of the chord for chords up to 1, a fixed 0.1 up to 5, and a
    // fiftieth beyond that. A chord of 2 is probed 0.1 past each end, so m is 0.05; a chord of 10
    // is probed 0.2 past, so m is 0.02.
    const double m = std::max(0.02 * length, std::min(0.1 * length, 0.1)) / length;
    const Vector3 beforeA(float(a.x - m * ab.x), float(a.y - m * ab.y), float(a.z - m * ab.z));
    const Vector3 afterB(float(b.x + m * ab.x), float(b.y + m * ab.y), float(b.z + m * ab.z));
    const bool aIsLeft = ca <= cb;
    const auto endLeft = [&](SInt32 c) {
        s = std::max(s, c);
        outerFirst = std::max(outerFirst, c);
    };
    const auto endRight = [&](SInt32 c) {
        e = std::min(e, c);
        outerEnd = std::min(outerEnd, c);
    };
    if (base.CountCrossings(beforeA) == 0)
        aIsLeft ? endLeft(row.cutFirst) : endRight(row.cutLast);
    if (base.CountCrossings(afterB) == 0)
        aIsLeft ? endRight(row.cutLast) : endLeft(row.cutFirst);
}

// Fills the row table from top to bottom, then joins neighbouring rows. Each row starts with an
// empty outer span, first at the width and end at -1, so that skipped rows add nothing when
// FinishSpans takes minimum and maximum. Rows are skipped when the receiver does not use the line
// or the plane lies before the sphere.
void SphereOnPlaneShadowCaster::Build() {
    const SInt32 height = std::max<SInt32>(fBounds.Height(), 0);
    const SInt32 width = std::max<SInt32>(fBounds.Width(), 0);
    fRows.reset(new Row[size_t(height) + 1]);
    fFirstRow = height;
    fLastRow = -1;
    fLightSide = 1;
    for (SInt32 y = 0; y <= height; ++y) {
        Row& row = fRows[size_t(y)];
        row.outerFirst = width;
        row.outerEnd = -1;
        if (fSpanMode == kPlaneBeforeSphere)
            continue;
        const SInt32 line = fBounds.top + y;
        // The lowest corner row can lie one line past the receiver's line tables. It borrows the
        // columns of the last line but is still mapped at its own height.
        const SInt32 used = std::min(line, fReceiver->fDestHeight - 1);
        if (used < 0 || !fReceiver->fLineUsed || fReceiver->fLineUsed[size_t(used)] == 0)
            continue;
        SInt32 s = fReceiver->fLineStart[size_t(used)], e = fReceiver->fLineEnd[size_t(used)];
        Vector3 p1, p2;
        fReceiver->MapToWorld(p1, float(line), float(s));
        fReceiver->MapToWorld(p2, float(line), float(e));
        SInt32 outerFirst = s, outerEnd = e;
        // From inside the sphere the light has no outline cone to clip against, so the row keeps
        // its full width.
        if (!fLightInside) {
            ClipToLightSide(line, s, e, p1, p2);
            if (e <= s)
                continue;
            outerFirst = s;
            outerEnd = e;
            // The wider cone goes first because both calls move p1 and p2: the points it leaves
            // still enclose the narrower cone. In the other order the outer span would be measured
            // from points already cut too short. A row that misses the base sphere's cone is then
            // dropped even if the band reaches it.
            ClipToShadow(line, outerFirst, outerEnd, p1, p2, *fProjectors[1], false);
            ClipToShadow(line, s, e, p1, p2, *fProjectors[0], true);
            if (e <= s) {
                row = Row();
                row.outerFirst = width;
                row.outerEnd = -1;
                continue;
            }
        }
        if (fSpanMode == kSphereCutsPlane)
            ClipIntersectingRow(line, s, e, outerFirst, outerEnd, p1, p2, row);
        if (outerFirst < outerEnd) {
            row.outerFirst = outerFirst;
            row.outerEnd = outerEnd;
            fFirstRow = std::min(fFirstRow, y);
            fLastRow = std::max(fLastRow, y);
            row.marked = 1;
            row.markFirst = std::clamp(s, -1000000, 1000000);
            row.markEnd = std::clamp(e, -1000000, 1000000);
        } else {
            row.outerFirst = width;
            row.outerEnd = -1;
        }
    }
    FinishSpans();
    if (fSpanMode != kSphereCutsPlane || fLastRow < fFirstRow)
        return;
    // FinishSpans also gives the cell row above the first marked row a span, and its lower edge is
    // this cut row. The loop below starts one row later, so its soft range is set here.
    if (fFirstRow > 0 && fRows[size_t(fFirstRow)].cut) {
        Row& above = fRows[size_t(fFirstRow) - 1];
        above.twoRowSoft = 1;
        above.softFirst = fRows[size_t(fFirstRow)].cutFirst;
        above.softLast = fRows[size_t(fFirstRow)].cutLast;
    }
    // A cell row is soft if either of its corner rows is cut, and its range covers both cuts: 40
    // to 60 above and 38 to 64 below give 38 to 64. Stopping at height - 1 keeps the read of the
    // next row inside the table.
    for (SInt32 y = fFirstRow; y <= std::min(fLastRow, height - 1); ++y) {
        Row& row = fRows[size_t(y)];
        const Row& below = fRows[size_t(y) + 1];
        row.twoRowSoft = row.cut || below.cut;
        if (below.cut && !row.cut) {
            row.softFirst = below.cutFirst;
            row.softLast = below.cutLast;
        } else if (row.cut && !below.cut) {
            row.softFirst = row.cutFirst;
            row.softLast = row.cutLast;
        } else if (row.cut) {
            row.softFirst = std::min(row.cutFirst, below.cutFirst);
            row.softLast = std::max(row.cutLast, below.cutLast);
        }
    }
}

// A cell between corner rows y and y + 1 may be reached wherever the outer
// span of either row, or of the rows next to them, reaches; it lies wholly
// inside where both rows' base spans hold it.
void SphereOnPlaneShadowCaster::FinishSpans() {
    // Clears every row before joining, so that rows outside the marked range answer with an empty
    // span. The joining reads only the outer and marked columns, which Build has already finished,
    // so rows can be completed in any order.
    const SInt32 height = std::max<SInt32>(fBounds.Height(), 0);
    for (SInt32 y = 0; y <= height; ++y) {
        Row& row = fRows[size_t(y)];
        row.first = std::max<SInt32>(fBounds.Width(), 0);
        row.end = -1;
        row.innerFirst = 0;
        row.innerEnd = -1;
    }
    if (fLastRow < fFirstRow)
        return;
    for (SInt32 y = std::max(fFirstRow - 1, 0); y <= std::min(fLastRow + 1, height); ++y) {
        Row& row = fRows[size_t(y)];
        for (SInt32 k = y - 1; k <= y + 1; ++k) {
            if (k < 0 || k > height)
                continue;
            const Row& other = fRows[size_t(k)];
            if (other.outerFirst < other.outerEnd) {
                row.first = std::min(row.first, other.outerFirst);
                row.end = std::max(row.end, other.outerEnd);
            }
        }
        // The last corner row has no row below it and therefore never gets an inner span. Marks of
        // 10 to 50 and 12 to 47 leave 12 to 47; ranges that do not overlap are stored as empty.
        if (y < height && row.marked && fRows[size_t(y) + 1].marked) {
            const Row& below = fRows[size_t(y) + 1];
            row.innerFirst = std::max(row.markFirst, below.markFirst);
            row.innerEnd = std::min(row.markEnd, below.markEnd);
            if (row.innerEnd <= row.innerFirst)
                row.innerEnd = -1;
        }
    }
}

// A line equal to the height is valid because of the extra corner row. Null, before Build or
// outside the bounds, becomes the empty span 0 to -1 in the two getters.
const SphereOnPlaneShadowCaster::Row* SphereOnPlaneShadowCaster::RowAt(SInt32 line) const {
    const SInt32 y = line - fBounds.top;
    if (!fRows || y < 0 || y > fBounds.Height())
        return nullptr;
    return &fRows[size_t(y)];
}

void SphereOnPlaneShadowCaster::GetRowSpan(SInt32 line, SInt32& first, SInt32& end) const {
    const Row* row = RowAt(line);
    first = row != nullptr ? row->first : 0;
    end = row != nullptr ? row->end : -1;
}

void SphereOnPlaneShadowCaster::GetInnerSpan(SInt32 line, SInt32& first, SInt32& end) const {
    const Row* row = RowAt(line);
    first = row != nullptr ? row->innerFirst : 0;
    end = row != nullptr ? row->innerEnd : -1;
}

// Fills both points even on a miss. A cell counts as hit when a single corner hits, and the mix
// over its four corners then needs a texture position from the others too. The centre is the last
// resort.
bool SphereOnPlaneShadowCaster::CornerRay(const Vector3& from, Vector3& nearPoint,
                                          Vector3& farPoint) const {
    if (fProjectors[0]->IntersectOrdered(from, &nearPoint, &farPoint, 1.0f) ||
        fProjectors[1]->IntersectOrdered(from, &nearPoint, &farPoint, 1.0f))
        return true;
    if (!fProjectors[2]->IntersectGrowing(from, &nearPoint, &farPoint))
        nearPoint = farPoint = fCentre;
    return false;
}

// Unlike CornerRay, a miss without the fallback leaves no usable points, so the caller must check
// the result. With the fallback, a crossing of the grown sphere counts as a hit.
bool SphereOnPlaneShadowCaster::CornerRayAt(const Vector3& from, Vector3& nearPoint,
                                            Vector3& farPoint, bool fallback) const {
    if (fProjectors[0]->IntersectOrdered(from, &nearPoint, &farPoint, 1.0f) ||
        fProjectors[1]->IntersectOrdered(from, &nearPoint, &farPoint, 1.0f))
        return true;
    return fallback && fProjectors[2]->IntersectGrowing(from, &nearPoint, &farPoint);
}

SphereOnPlaneShadowCaster::Ray SphereOnPlaneShadowCaster::ComputeRay(SInt32 line,
                                                                     SInt32 column) const {
    Vector3 from, nearPoint, farPoint;
    fReceiver->MapToWorld(from, float(line), float(column));
    Ray ray;
    ray.hit = CornerRay(from, nearPoint, farPoint);
    fSupport->PointToTexture(nearPoint, ray.nearPoint);
    fSupport->PointToTexture(farPoint, ray.farPoint);
    return ray;
}

// Neighbouring cells share corners, so a ray is worked out once and kept by column. The key holds
// no line number: the buffer's current and next rows must belong to this line and the one after
// it. Without a cache, or for a column outside the grid, the ray is computed directly.
SphereOnPlaneShadowCaster::Ray SphereOnPlaneShadowCaster::CachedRay(ShadowBuffer* cache,
                                                                    bool nextRow, SInt32 line,
                                                                    SInt32 column) const {
    ShadowLineBuffer* rows =
        cache != nullptr ? (nextRow ? cache->next : cache->current).get() : nullptr;
    const SInt32 corners = fReceiver->fGridWidth;
    if (rows == nullptr || column < 0 || column >= corners || rows->Block() == nullptr)
        return ComputeRay(line + (nextRow ? 1 : 0), column);
    UInt8* computed = rows->Computed();
    if (rows->GetFlag() != 0 && computed[column] != 0) {
        Ray ray;
        ray.nearPoint = rows->nearPoints[size_t(column)];
        ray.farPoint = rows->farPoints[size_t(column)];
        ray.hit = rows->hits[size_t(column)] != 0;
        return ray;
    }
    const Ray ray = ComputeRay(line + (nextRow ? 1 : 0), column);
    // A flag of 0 means the computed marks are left from earlier use. They are cleared at the
    // first store rather than up front, so a row that is never asked for costs nothing.
    if (rows->GetFlag() == 0) {
        std::memset(computed, 0, size_t(corners));
        rows->SetFlag(1);
    }
    rows->nearPoints[size_t(column)] = ray.nearPoint;
    rows->farPoints[size_t(column)] = ray.farPoint;
    rows->hits[size_t(column)] = ray.hit ? 1 : 0;
    computed[column] = 1;
    return ray;
}

// The corners come in the order left and right on this line, then left and right on the next. All
// four are fetched before testing, since the mix needs each of them once any has hit.
bool SphereOnPlaneShadowCaster::CellCorners(SInt32 line, SInt32 column,
                                            ZSpaceResampleLayerBuffer* buffer, Ray rays[4]) const {
    ShadowBuffer* cache =
        buffer != nullptr ? buffer->GetShadowBuffer(fSlot, fCasterIndex) : nullptr;
    rays[0] = CachedRay(cache, false, line, column);
    rays[1] = CachedRay(cache, false, line, column + 1);
    rays[2] = CachedRay(cache, true, line, column);
    rays[3] = CachedRay(cache, true, line, column + 1);
    return rays[0].hit || rays[1].hit || rays[2].hit || rays[3].hit;
}

// The caster's opacity counts 256 as full: an amount of 200 at opacity 128 becomes 100.
UInt32 SphereOnPlaneShadowCaster::OpacityRule(UInt32 amount) const {
    if (amount == 0 || fCaster->fFullyOpaque)
        return amount;
    return (amount * UInt32(std::clamp<SInt32>(fCaster->fOpacity, 0, 256))) >> 8;
}

// Mixes the alpha over the patch of texture spanned by the four corners. A separate alpha map, if
// Setup was given one, takes the place of the layer's own picture.
UInt32 SphereOnPlaneShadowCaster::QuadShadow(const Fixed24Point& a, const Fixed24Point& b,
                                             const Fixed24Point& c, const Fixed24Point& d) const {
    const UInt32 alpha = fAlphaResampler ? UInt32(fAlphaResampler->MixQuadAlpha(a, b, c, d))
                                         : UInt32(fResampler->MixQuadAlpha(a, b, c, d));
    return OpacityRule(std::min<UInt32>(EngineChannelToByte(alpha), 255));
}

UInt32 SphereOnPlaneShadowCaster::NearShadow(const Ray r[4]) const {
    return QuadShadow(r[0].nearPoint, r[1].nearPoint, r[2].nearPoint, r[3].nearPoint);
}

// Light passing right through the sphere meets two walls. The far one is skipped when the near one
// already blocks everything, which saves a second mix with the same result.
UInt32 SphereOnPlaneShadowCaster::CombinedShadow(const Ray r[4]) const {
    const UInt32 a = NearShadow(r);
    if (a >= 255)
        return 255;
    return Screen(a, QuadShadow(r[0].farPoint, r[1].farPoint, r[2].farPoint, r[3].farPoint));
}

// Averages 4 by 4 points of the cell. Each weighs 256 up to one band inside the radius, falls in a
// straight line to 0 one band outside, and is about 128 on the radius itself. Eight full points
// and eight empty ones sum to 2048, and the shift by 4 gives 128, which halves the shadow in
// ApplyPenumbra.
UInt32 SphereOnPlaneShadowCaster::PenumbraFactor(SInt32 line, SInt32 column) const {
    const SphereProjector& base = *fProjectors[0];
    const double inner = double(fRadius) - kShadowBand, outer = double(fRadius) + kShadowBand;
    UInt32 sum = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            Vector3 p;
            fReceiver->MapToWorld(p, float(line) + float(i) * 0.25f,
                                  float(column) + float(j) * 0.25f);
            const double d = base.CentreDistanceToLine(p);
            if (d <= inner)
                sum += 256;
            else if (d <= outer)
                sum += UInt32(std::trunc((outer - d) * 256.0 / (2 * kShadowBand)));
        }
    return sum >> 4;
}

UInt32 SphereOnPlaneShadowCaster::ApplyPenumbra(UInt32 v, SInt32 line, SInt32 column) const {
    return (v * PenumbraFactor(line, column)) >> 8;
}

// Sorts the cell's sample points by how many walls lie on their way to the light: none, one, or
// two and more. Level 1 means steps of 0.5 and four points. The steps are powers of two, which a
// float holds exactly, so the loops cannot take one step too many.
void SphereOnPlaneShadowCaster::ClassifySubsamples(SInt32 line, SInt32 column, SInt32 counts[3],
                                                   SInt32 level) const {
    counts[0] = counts[1] = counts[2] = 0;
    const float step = 1.0f / float(1 << std::clamp<SInt32>(level, 0, 8));
    for (float i = 0; i < 1.0f; i += step)
        for (float j = 0; j < 1.0f; j += step) {
            Vector3 p;
            fReceiver->MapToWorld(p, float(line) + i, float(column) + j);
            ++counts[std::clamp<long>(fProjectors[0]->CountCrossings(p), 0, 2)];
        }
}

UInt32 SphereOnPlaneShadowCaster::SurfaceAlphaByte(const Vector3& p) const {
    return OpacityRule(
        std::min<UInt32>(EngineChannelToByte(fSupport->TextureAlphaAtPoint(p)), 255));
}

// The cheap counterpart of the corner rays: one ray from the cell's first corner and single alpha
// samples. With the light inside, the grown sphere is allowed as a fallback.
bool SphereOnPlaneShadowCaster::LowRay(SInt32 line, SInt32 column, UInt32& nearAlpha,
                                       UInt32& both) const {
    Vector3 from, nearPoint, farPoint;
    fReceiver->MapToWorld(from, float(line), float(column));
    nearAlpha = both = 0;
    if (!CornerRayAt(from, nearPoint, farPoint, fLightInside))
        return false;
    nearAlpha = SurfaceAlphaByte(nearPoint);
    both = Screen(nearAlpha, SurfaceAlphaByte(farPoint));
    return true;
}

bool SphereOnPlaneShadowCaster::InsideTheSphere(SInt32 line, SInt32 column) const {
    if (fSpanMode == kClear)
        return false;
    Vector3 p;
    fReceiver->MapToWorld(p, float(line), float(column));
    return fProjectors[0]->Contains(p);
}

// With the light inside, only the near wall can stand between it and a point outside, and points
// within the ball get no shadow. With the light outside, the row span is tested before the corner
// rays because those cost far more. Cells in the inner span of a clear plane are wholly covered
// and skip the penumbra.
UInt32 SphereOnPlaneShadowCaster::HighQualityShadow(SInt32 line, SInt32 column,
                                                    ZSpaceResampleLayerBuffer* buffer) {
    const Row* row = RowAt(line);
    Ray rays[4];
    if (fLightInside)
        return CellCorners(line, column, buffer, rays) && !InsideTheSphere(line, column)
                   ? NearShadow(rays)
                   : 0;
    if (row == nullptr || column < row->first || column >= row->end)
        return 0;
    if (!CellCorners(line, column, buffer, rays))
        return 0;
    const bool inner = column >= row->innerFirst && column < row->innerEnd;
    switch (fSpanMode) {
    case kClear: {
        const UInt32 both = CombinedShadow(rays);
        return inner ? both : ApplyPenumbra(both, line, column);
    }
    case kPlaneBeforeSphere:
        return 0;
    default:
        break;
    }
    if (!row->twoRowSoft) {
        if (!row->marked)
            return 0;
        return ApplyPenumbra(CombinedShadow(rays), line, column);
    }
    UInt32 v;
    if (inner && (column < row->softFirst || column > row->softLast)) {
        v = CombinedShadow(rays);
    } else {
        // Where the plane runs through the ball, some points have both walls before them and
        // others just one, so the two shadows are weighted by four samples. With counts of 1, 1
        // and 2, a near shadow of 100 and a combined one of 180, the sum 460 shifted by 2 gives
        // 115.
        SInt32 counts[3];
        ClassifySubsamples(line, column, counts, 1);
        if (counts[1] == 0 && counts[2] == 0)
            return 0;
        const UInt32 both = counts[2] != 0 ? CombinedShadow(rays) * UInt32(counts[2]) : 0;
        const UInt32 nearOnly = counts[1] != 0 ? NearShadow(rays) * UInt32(counts[1]) : 0;
        v = (both + nearOnly) >> 2;
    }
    return ApplyPenumbra(v, line, column);
}

// Follows the same cases as the high quality path, but from one ray per cell and without the
// corner cache.
UInt32 SphereOnPlaneShadowCaster::LowQualityShadow(SInt32 line, SInt32 column) {
    const Row* row = RowAt(line);
    UInt32 nearAlpha, both;
    if (fLightInside)
        return LowRay(line, column, nearAlpha, both) && !InsideTheSphere(line, column) ? nearAlpha
                                                                                       : 0;
    if (row == nullptr || column < row->first || column >= row->end)
        return 0;
    if (!LowRay(line, column, nearAlpha, both))
        return 0;
    const bool inner = column >= row->innerFirst && column < row->innerEnd;
    switch (fSpanMode) {
    case kClear:
        return inner ? both : ApplyPenumbra(both, line, column);
    case kPlaneBeforeSphere:
        return 0;
    default:
        break;
    }
    if (!row->twoRowSoft)
        return ApplyPenumbra(both, line, column);
    const bool soft = column >= row->softFirst && column <= row->softLast;
    UInt32 v;
    if (inner) {
        v = soft ? nearAlpha : both;
    } else {
        Vector3 p;
        fReceiver->MapToWorld(p, float(line), float(column));
        long crossings = fProjectors[0]->CountCrossings(p);
        // Within the soft columns the point may lie inside the ball, where only one wall separates
        // it from a light outside, so two crossings count as one.
        if (crossings == 2 && column >= row->softFirst && column < row->softLast)
            crossings = 1;
        v = crossings == 0 ? 0 : crossings == 1 ? nearAlpha : both;
    }
    return ApplyPenumbra(v, line, column);
}

UInt32 SphereOnPlaneShadowCaster::PixelShadow(SInt32 line, SInt32 column,
                                              ZSpaceResampleLayerBuffer* buffer) {
    if (!fRows)
        return 0;
    return fHighQuality ? HighQualityShadow(line, column, buffer) : LowQualityShadow(line, column);
}

// Reports the two walls separately instead of combining them, without penumbra or the soft zone.
// Both bytes are 0 outside the row's span or when no corner hits, and either pointer may be null.
SInt32 SphereOnPlaneShadowCaster::LineShadow(SInt32 line, SInt32 column, SInt32, UInt8* nearByte,
                                             UInt8* farByte, ZSpaceResampleLayerBuffer* buffer) {
    UInt8 n = 0, f = 0;
    const Row* row = RowAt(line);
    Ray rays[4];
    if (row != nullptr && column >= row->first && column < row->end &&
        CellCorners(line, column, buffer, rays)) {
        n = UInt8(NearShadow(rays));
        f = UInt8(
            QuadShadow(rays[0].farPoint, rays[1].farPoint, rays[2].farPoint, rays[3].farPoint));
    }
    if (nearByte != nullptr)
        *nearByte = n;
    if (farByte != nullptr)
        *farByte = f;
    return 0;
}

// Before Setup there is no projector, and the point counts as lit.
bool SphereOnPlaneShadowCaster::IsPointShadowed(const Vector3& point) {
    return fProjectors[0] && fProjectors[0]->IsOccluded(point);
}

// Tells which of the two crossings lie between the light and the point: those no farther from the
// light than the point is. Comparing squares gives the same order as distances and needs no root.
void SphereOnPlaneShadowCaster::FrontBackTest(bool& front, bool& back, const Vector3& point) const {
    front = back = false;
    Vector3 first, second;
    if (!fProjectors[0] || !fProjectors[0]->IntersectOrdered(point, &first, &second, 1.0f))
        return;
    const double reach = Distance2(point, fLight);
    front = Distance2(first, fLight) <= reach;
    back = Distance2(second, fLight) <= reach;
    // A light inside has at most one wall between it and the point, so the second is ruled out.
    // The first is kept only if it is not the farther of the two from the point.
    if (fLightInside) {
        back = false;
        if (Distance2(first, point) > Distance2(second, point))
            front = false;
    }
}

ZKT_END_NAMESPACE
