/*
 * Works out how much shadow one flat layer throws on another from a single light. Setup projects
 * the caster's source corners from the light onto the receiver's plane and into the destination,
 * and Build turns that quad into spans per row: candidate columns that may hold shadow and full
 * columns that need no plane test. A query maps its pixel back into the caster's source, averages
 * the alpha there and scales it by the caster's opacity. Setup must run first, as it allocates the
 * row arrays and chooses the sampler; SetBounds may then replace the candidate spans and rebuild.
 * Stored spans are relative to the bounds, and mapped source positions are 24.8 fixed point.
 */
#include "PlaneShadowCaster.h"

#include "MultiPlaneLayer.h"
#include "ZSpaceLayer.h"
#include "foundation/ChannelMath.h"
#include "foundation/LException.h"
#include "foundation/PolygonHelpers.h"
#include "render/resampling/AlphaMapResample.h"
#include "render/resampling/BaseResample.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

// The first whole source position that a signed 24.8 value cannot hold; MapPosition also passes it
// in to mean "nowhere near the source".
constexpr double kFarSource = 8388608.0;

Vector3 Minus(const Vector3& a, const Vector3& b) {
    return Vector3(a.x - b.x, a.y - b.y, a.z - b.z);
}
double Dot(const Vector3& a, const Vector3& b) {
    return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
}

} // namespace

// Converts a source position to 24.8 fixed point, cutting the fraction toward zero: 1.5 gives 384
// and -1.5 gives -384. Positions near a horizon can be huge, and converting a double outside the
// range of SInt32 is undefined, so the value is limited before the cast.
SInt32 SaturatedFixed24(double value) {
    // 8388608 x 256 is 2^31: one past the largest 32-bit value.
    const double v = std::clamp(value, -kFarSource, kFarSource) * 256.0;
    if (v >= 2147483647.0)
        return 2147483647;
    if (v <= -2147483648.0)
        return SInt32(-2147483647 - 1);
    return SInt32(v);
}

PlaneOnPlaneShadowCaster::PlaneOnPlaneShadowCaster() : PointShadowCaster(nullptr) {}

PlaneOnPlaneShadowCaster::~PlaneOnPlaneShadowCaster() = default;

// Stores the inputs, picks the alpha sampler, derives the map from scene to source, allocates the
// row arrays and fills them through FindShadowCorners and Build. Throws paramErr when the caster
// is not a flat layer, either layer has no plane, no usable sampler exists or the source axes span
// no area. The layers, and the alpha map when given, are held by pointer and not owned here.
void PlaneOnPlaneShadowCaster::Setup(Host* host, ZSpaceLayer* caster, ZSpaceLayer* receiver,
                                     const ShortRect& bounds, const General3Point& light,
                                     AlphaMap* alpha, bool mappingRange) {
    SetHost(host);
    fCaster = caster;
    fReceiver = receiver;
    fLight = light;
    fBounds = bounds;
    fMappingRange = mappingRange;
    auto* flat = dynamic_cast<MultiPlaneLayer*>(caster);
    Plane* plane = caster != nullptr ? caster->GetPlane() : nullptr;
    if (flat == nullptr || plane == nullptr || receiver == nullptr ||
        receiver->GetPlane() == nullptr)
        ThrowOSErr(paramErr);
    fCasterPlane = *plane;
    // The caster's current resampler wins over the flat layer's own. Reassigning fSampler before
    // fOwnSampler is reset also keeps it from pointing at a sampler left by an earlier Setup.
    fSampler = caster->fResampler != nullptr ? caster->fResampler : flat->GetResampler();
    if (fSampler == nullptr)
        ThrowOSErr(paramErr);
    fOwnSampler.reset();
    if (alpha != nullptr) {
        auto* geometry = dynamic_cast<const MotionBlurResample*>(fSampler);
        if (geometry == nullptr)
            ThrowOSErr(paramErr);
        // The alpha map sampler takes its geometry from the resampler chosen above, so that one
        // must be known first. fSampler then points into fOwnSampler and is valid only as long as
        // it.
        fOwnSampler.reset(new AlphaMapResample(*geometry, alpha));
        fSampler = fOwnSampler.get();
    }
    // Set when the receiver lists the caster as coincident. No depth separates such layers, so
    // their order by index decides the shadow, and the corner and plane tests are bypassed.
    fLayerOrder = receiver->fCoincident && caster->fLayerIndex >= 0 &&
                  receiver->fCoincident[size_t(caster->fLayerIndex)] != 0;
    // A flat layer's source maps affinely into the scene.
    Vector3 row;
    // Three points fix the affine map: the origin, one column along and one row down. The
    // differences are the scene vectors of one source pixel step in each direction.
    flat->SourceToWorld(fOrigin, 0.0f, 0.0f);
    flat->SourceToWorld(fColumnAxis, 0.0f, 1.0f);
    flat->SourceToWorld(row, 1.0f, 0.0f);
    fColumnAxis = Minus(fColumnAxis, fOrigin);
    fRowAxis = Minus(row, fOrigin);
    // These are the entries of the axes' matrix of dot products, whose inverse turns dot products
    // back into source steps even when the axes are not perpendicular. With axes (2,0,0) and
    // (0,1,0), a is 4, b is 0 and d is 1, so the inverse holds 1/4 and 1.
    const double a = Dot(fColumnAxis, fColumnAxis), b = Dot(fColumnAxis, fRowAxis),
                 d = Dot(fRowAxis, fRowAxis);
    const double det = a * d - b * b;
    // The determinant is zero when the axes are parallel or one has no length. Written as a
    // negated comparison, the test also rejects a NaN.
    if (!(std::fabs(det) > 1e-12))
        ThrowOSErr(paramErr);
    fInverse[0][0] = d / det;
    fInverse[0][1] = -b / det;
    fInverse[1][0] = -b / det;
    fInverse[1][1] = a / det;
    Vector3 camera;
    flat->GetMatrix().GetCamera(camera);
    // Records whether the caster's plane lies between the light and the camera; for coincident
    // layers this chooses which index order casts a shadow.
    fLightSide = fCasterPlane.BetweenPoints(fLight, camera) ? 1 : 0;
    fEdgeOn = flat->GetMatrix().IsEdgeView();

    const SInt32 height = std::max<SInt32>(fBounds.Height(), 0);
    const SInt32 width = std::max<SInt32>(fBounds.Width(), 0);
    // One more than the row count, because the edge arrays are indexed by the boundaries between
    // rows: 3 rows have 4 boundaries. The span arrays share the size.
    const size_t rows = size_t(height) + 1;
    fCandidateUsed.reset(new UInt8[rows]());
    fCandidateStart.reset(new SInt32[rows]);
    fCandidateEnd.reset(new SInt32[rows]());
    fFullStart.reset(new SInt32[rows]);
    fFullEnd.reset(new SInt32[rows]());
    fMapUsed.reset(new UInt8[rows]());
    fMapStart.reset(new SInt32[rows]);
    fMapEnd.reset(new SInt32[rows]());
    fEdgeLeft.reset(new float[rows]());
    fEdgeRight.reset(new float[rows]());
    fCrossTop.reset(new float[rows]());
    fCrossBottom.reset(new float[rows]());
    // A start at width with an end of 0 is the empty span, so an untouched row holds no shadow.
    std::fill(fCandidateStart.get(), fCandidateStart.get() + rows, width);
    std::fill(fFullStart.get(), fFullStart.get() + rows, width);
    std::fill(fMapStart.get(), fMapStart.get() + rows, width);
    FindShadowCorners();
    Build();
}

// Follows the line from the light through each source corner to the receiver's plane, and projects
// the hit to a position relative to the bounds. Counts the corners that throw a real shadow and
// those whose hit lies behind the light; the counts decide how far Build may rely on the quad.
void PlaneOnPlaneShadowCaster::FindShadowCorners() {
    auto* flat = static_cast<MultiPlaneLayer*>(fCaster);
    auto* receiver = static_cast<MultiPlaneLayer*>(fReceiver);
    Plane* receiverPlane = fReceiver->GetPlane();
    const float w = float(fCaster->fSourceWidth), h = float(fCaster->fSourceHeight);
    // The corners run around the rectangle, so that the projected points form a polygon. The cell
    // corners further down are in row-major order instead, and the two must not be mixed.
    const float rows[4] = {0, 0, h, h}, columns[4] = {0, w, w, 0};
    Vector3 camera;
    receiver->GetMatrix().GetCamera(camera);
    fBehindCamera = false;
    fValidCount = fBehindCount = 0;
    fLastValid = -1;
    for (int k = 0; k < 4; ++k) {
        fSourceCorners[k] = Vector2(columns[k], rows[k]);
        Vector3 corner, onReceiver;
        flat->SourceToWorld(corner, rows[k], columns[k]);
        General3Point light = fLight;
        Vector3 through = corner;
        // True answers a line of no length: no corner.
        if (receiverPlane->IntersectWithLine(light, through, onReceiver)) {
            fQuad[k] = Vector2();
            continue;
        }
        const Vector2 q = receiver->GetMatrix().ProjectPoint(onReceiver);
        fQuad[k] = Vector2(q.x - float(fBounds.left), q.y - float(fBounds.top));
        // Behind the camera a corner projects nowhere useful.
        if (onReceiver.z < camera.z)
            fBehindCamera = true;
        bool valid;
        // For coincident layers a corner and its hit are the same point, so the test that the hit
        // lies farther from the light would reject each corner.
        if (fLayerOrder) {
            valid = true;
        } else if (fLight.kind != General3Point::kCartesian) {
            General3Point g = fLight;
            valid = fCasterPlane.BetweenPoints(g, onReceiver);
        } else {
            // The hit must lie on the corner's side of the light and beyond the corner. With the
            // light at z 0 and the corner at z 10, a hit at z 30 is valid, one at z 5 falls short
            // of the caster, and one at z -20 is counted as behind the light.
            const Vector3 a = Minus(corner, fLight.point), b = Minus(onReceiver, fLight.point);
            const bool onRay =
                double(a.x) * b.x >= 0 && double(a.y) * b.y >= 0 && double(a.z) * b.z >= 0;
            valid = onRay && Dot(b, b) > Dot(a, a);
            if (!onRay)
                ++fBehindCount;
        }
        if (valid) {
            ++fValidCount;
            fLastValid = k;
        }
    }
    fPartial = fBehindCount > 0 ? true : fValidCount != 4;
    // With one to three corners behind the light the quad cannot be used as it stands, yet a
    // shadow may exist. A count of 4 keeps Build from taking its early exit for no shadow, while
    // fPartial still marks the quad as incomplete. With all four behind, the count stays 0 and the
    // shadow is empty.
    if (fBehindCount > 0 && fBehindCount < 4)
        fValidCount = 4;
    const SInt32 height = std::max<SInt32>(fBounds.Height(), 0);
    std::unique_ptr<bool[]> used(new bool[size_t(height) + 1]());
    // The projected quad limits the rows only when all four corners are valid and none lies behind
    // the light or the camera; otherwise its outline does not bound the shadow and null is passed
    // in its place.
    const bool whole = fValidCount != 4 || fBehindCount != 0 || fBehindCamera;
    ComputePolygonLineExtents(whole ? nullptr : fQuad, fBounds, fLongBounds, fFloatBounds,
                              used.get(), fCandidateStart.get(), fCandidateEnd.get());
    for (SInt32 y = 0; y < height; ++y)
        fCandidateUsed[size_t(y)] = used[size_t(y)] ? 1 : 0;
    // A rectangle (possibly rotated) of more than a pixel maps affinely.
    fAffine = !fPartial && ClassifyQuad(fQuad, 0.0001f, 0.001f) <= kQuadRotatedRect &&
              fFloatBounds.Width() > 1.0f && fFloatBounds.Height() > 1.0f;
}

// Replaces the projected extents with the given ones, relative to fBounds, and rebuilds.
// BoundsSpans has to run before Build, because Build narrows the candidate spans in place and
// would otherwise start from spans already cut.
void PlaneOnPlaneShadowCaster::SetBounds(const LongRect& bounds, const FloatRect& floatBounds) {
    fLongBounds = bounds;
    fFloatBounds = floatBounds;
    BoundsSpans();
    Build();
}

void PlaneOnPlaneShadowCaster::BoundsSpans() {
    const SInt32 height = std::max<SInt32>(fBounds.Height(), 0);
    const SInt32 width = std::max<SInt32>(fBounds.Width(), 0);
    const LongRect& b = fLongBounds;
    // Gives each row inside the rectangle the same columns, clipped to the width. At width 100,
    // left -5 and right 40 give the span 0 to 40, while left 100 gives 100 to 100, which is empty.
    for (SInt32 y = 0; y < height; ++y) {
        const bool used = y >= b.top && y <= b.bottom && b.right >= 0 && b.left <= width;
        fCandidateUsed[size_t(y)] = used ? 1 : 0;
        fCandidateStart[size_t(y)] = used ? std::max<SInt32>(b.left, 0) : width;
        fCandidateEnd[size_t(y)] = used ? std::min<SInt32>(b.right, width) : 0;
    }
}

// Takes the candidate spans as input, narrows them and derives the full and mapping spans. The
// steps go from coarse to fine: receiver rows, the projective map, the receiver's and caster's own
// spans, and last the cut at the caster's plane. The early returns leave the full spans empty, so
// the queries fall back to tests per pixel.
void PlaneOnPlaneShadowCaster::Build() {
    const SInt32 height = std::max<SInt32>(fBounds.Height(), 0);
    const SInt32 width = std::max<SInt32>(fBounds.Width(), 0);
    const size_t rows = size_t(height) + 1;
    std::fill(fFullStart.get(), fFullStart.get() + rows, width);
    std::fill(fFullEnd.get(), fFullEnd.get() + rows, 0);
    std::fill(fMapUsed.get(), fMapUsed.get() + rows, UInt8(0));
    std::fill(fMapStart.get(), fMapStart.get() + rows, width);
    // No corner throws a shadow, so the rows are cleared and no map is built; the mapping queries
    // check the same count before they use one.
    if (fValidCount == 0) {
        std::fill(fCandidateUsed.get(), fCandidateUsed.get() + rows, UInt8(0));
        std::fill(fCandidateStart.get(), fCandidateStart.get() + rows, width);
        return;
    }
    if (fAffine) {
        Vector2 corners[4];
        for (int k = 0; k < 4; ++k)
            corners[k] = fQuad[k];
        fMapper.Build(corners, 0.0f, 0.0f, float(fCaster->fSourceWidth),
                      float(fCaster->fSourceHeight), height, width, false, true, true);
    }
    // Needed for an affine quad as well: the mapper serves only pixel centres, and MapPosition
    // takes corners and fractions of a pixel from this matrix.
    fMatrix.Setup(fQuad, GetHost(), fBounds, fSourceCorners);
    std::unique_ptr<bool[]> used(new bool[rows]());
    // A shadow quad without area (a camera that projects the corners to one
    // point) has no projective map: every row is a candidate, mapped by the
    // ray through each point, and no pixel is shadowed without the plane
    // test.
    if (fMatrix.IsDegenerate()) {
        fAffine = false;
        for (SInt32 y = 0; y < height; ++y) {
            fCandidateUsed[size_t(y)] = 1;
            fCandidateStart[size_t(y)] = 0;
            fCandidateEnd[size_t(y)] = width;
            fMapUsed[size_t(y)] = 1;
            fMapStart[size_t(y)] = 0;
            fMapEnd[size_t(y)] = width;
        }
        fReceiver->ClipShadowSpans(fCandidateUsed.get(), fCandidateStart.get(), fCandidateEnd.get(),
                                   fBounds);
        if (fLayerOrder)
            fCaster->ClipShadowSpans(fCandidateUsed.get(), fCandidateStart.get(),
                                     fCandidateEnd.get(), fBounds);
        return;
    }
    // With a corner behind the light the shadow may open toward any side, so the rows are widened
    // to the full width and PixelShadow tests each pixel against the plane. Only an edge-on caster
    // goes on, as it needs the crossings from CutAtCasterPlane.
    if (fBehindCount != 0) {
        for (SInt32 y = 0; y < height; ++y) {
            fCandidateUsed[size_t(y)] = 1;
            fCandidateStart[size_t(y)] = 0;
            fCandidateEnd[size_t(y)] = width;
        }
        if (!fEdgeOn)
            return;
    }
    // Apart from a degenerate quad, this flag is the only thing that marks mapping rows. Without
    // it MapPixelToCaster fails for each pixel of a quad that is not affine.
    if (fMappingRange) {
        LongRect lb;
        FloatRect fb;
        ComputePolygonLineExtents(nullptr, fBounds, lb, fb, used.get(), fMapStart.get(),
                                  fMapEnd.get());
        for (SInt32 y = 0; y < height; ++y)
            fMapUsed[size_t(y)] = used[size_t(y)] ? 1 : 0;
    }
    // Rows the receiver does not reach hold no shadow.
    {
        // Clips full-width rows against the receiver to learn which it reaches at all. Only whole
        // rows are dropped here; the columns are clipped further down, when the quad is not
        // affine.
        std::unique_ptr<UInt8[]> touch(new UInt8[rows]);
        std::unique_ptr<SInt32[]> ts(new SInt32[rows]), te(new SInt32[rows]);
        for (SInt32 y = 0; y < height; ++y) {
            touch[size_t(y)] = 1;
            ts[size_t(y)] = 0;
            te[size_t(y)] = width;
        }
        fReceiver->ClipShadowSpans(touch.get(), ts.get(), te.get(), fBounds);
        for (SInt32 y = 0; y < height; ++y)
            if (touch[size_t(y)] == 0 || ts[size_t(y)] >= te[size_t(y)]) {
                fCandidateUsed[size_t(y)] = 0;
                fCandidateStart[size_t(y)] = width;
            }
    }
    // PolygonMatrix works on bool arrays while the members are UInt8. Both lambdas share the
    // scratch array, so results must be copied back with fromBool before the next toBool
    // overwrites them.
    const auto toBool = [&](const UInt8* from) {
        for (SInt32 y = 0; y < height; ++y)
            used[size_t(y)] = from[size_t(y)] != 0;
    };
    const auto fromBool = [&](UInt8* to) {
        for (SInt32 y = 0; y < height; ++y)
            to[size_t(y)] = used[size_t(y)] ? 1 : 0;
    };
    if (fAffine) {
        for (SInt32 i = 0; i <= height; ++i) {
            fEdgeLeft[size_t(i)] = fFloatBounds.left;
            fEdgeRight[size_t(i)] = fFloatBounds.right;
        }
    } else {
        // The horizon mode is computed from one corner known to throw a valid shadow, paired with
        // its source position. With no such corner there is nothing to choose a side by, so no
        // horizon is set.
        if (fLastValid >= 0 && !fMatrix.IsDegenerate())
            fMatrix.ComputeHorizonMode(fQuad[fLastValid], fSourceCorners[fLastValid], fBounds);
        else
            fMatrix.SetHorizonMode(PolygonMatrix::kNoHorizon);
        const UInt8 mode = fMatrix.GetHorizonMode();
        if (fMappingRange) {
            toBool(fMapUsed.get());
            fMatrix.ComputeLineSpans(used.get(), fMapStart.get(), fMapEnd.get(), height, width);
            fromBool(fMapUsed.get());
        }
        if (!(fBehindCount != 0 && fValidCount == 0)) {
            toBool(fCandidateUsed.get());
            fMatrix.ComputeLineSpans(used.get(), fCandidateStart.get(), fCandidateEnd.get(), height,
                                     width);
            if (fBehindCount == 0 && fValidCount == 4 && !fPartial &&
                (mode < PolygonMatrix::kHideLeftOfHorizon ||
                 mode > PolygonMatrix::kHideBelowHorizon))
                fMatrix.ComputeEdgeSpans(used.get(), fCandidateStart.get(), fCandidateEnd.get(),
                                         height, fEdgeLeft.get(), fEdgeRight.get());
            fromBool(fCandidateUsed.get());
        }
        // A row whose span came out empty is also marked unused, so the later loops can rely on
        // the flag alone.
        for (SInt32 y = 0; y < height; ++y)
            if (fCandidateUsed[size_t(y)] == 0 ||
                fCandidateStart[size_t(y)] >= fCandidateEnd[size_t(y)]) {
                fCandidateUsed[size_t(y)] = 0;
                fCandidateStart[size_t(y)] = width;
            }
        fReceiver->ClipShadowSpans(fCandidateUsed.get(), fCandidateStart.get(), fCandidateEnd.get(),
                                   fBounds);
        // Each boundary spans the used rows on either side of it.
        for (SInt32 i = 0; i <= height; ++i) {
            // Boundary i lies between rows i - 1 and i and takes the union of their spans. If row
            // 4 spans 10 to 20 and row 5 spans 12 to 26, boundary 5 runs from 10 to 26. Without a
            // used neighbour it stays empty, from width to 0.
            float left = float(width), right = 0;
            for (SInt32 y = std::max<SInt32>(i - 1, 0); y <= std::min(i, height - 1); ++y)
                if (fCandidateUsed[size_t(y)] != 0) {
                    left = std::min(left, float(fCandidateStart[size_t(y)]));
                    right = std::max(right, float(fCandidateEnd[size_t(y)]));
                }
            fEdgeLeft[size_t(i)] = left;
            fEdgeRight[size_t(i)] = right;
        }
    }
    if (fLayerOrder)
        fCaster->ClipShadowSpans(fCandidateUsed.get(), fCandidateStart.get(), fCandidateEnd.get(),
                                 fBounds);
    // The full spans start out equal to the candidates; the steps below only shrink them, so they
    // stay inside.
    for (SInt32 y = 0; y < height; ++y) {
        if (fCandidateUsed[size_t(y)] != 0) {
            fFullStart[size_t(y)] = fCandidateStart[size_t(y)];
            fFullEnd[size_t(y)] = fCandidateEnd[size_t(y)];
        } else {
            fFullStart[size_t(y)] = width;
            fFullEnd[size_t(y)] = 0;
        }
    }
    // With a corner behind the light no pixel is sure to be in shadow.
    if (fBehindCount != 0)
        for (SInt32 y = 0; y < height; ++y)
            fFullStart[size_t(y)] = width;
    // With all four corners valid, or with coincident layers, the candidate columns need no plane
    // test and the full spans stay as they are. An edge-on caster still needs the crossings for
    // its partly covered pixels.
    if ((fValidCount == 4 && !fPartial) || fLayerOrder) {
        if (!fEdgeOn)
            return;
    }
    CutAtCasterPlane();
}

// Splits the rows where the caster's plane cuts the receiver, since only points with the plane
// between them and the light are shadowed. The first loop tests both ends of each row boundary and
// finds the crossing column; the second combines the boundaries above and below a row, rounding
// the full span inward and the candidate span outward.
void PlaneOnPlaneShadowCaster::CutAtCasterPlane() {
    const SInt32 height = std::max<SInt32>(fBounds.Height(), 0);
    const SInt32 width = std::max<SInt32>(fBounds.Width(), 0);
    const size_t rows = size_t(height) + 1;
    std::unique_ptr<UInt8[]> sideA(new UInt8[rows]()), sideB(new UInt8[rows]());
    std::unique_ptr<float[]> crossing(new float[rows]());
    auto* casterFlat = static_cast<MultiPlaneLayer*>(fCaster);
    for (SInt32 i = 0; i <= height; ++i) {
        const bool nextToUsed = (i > 0 && fCandidateUsed[size_t(i - 1)] != 0) ||
                                (i < height && fCandidateUsed[size_t(i)] != 0);
        if (!nextToUsed)
            continue;
        const float line = float(i + fBounds.top);
        Vector3 pa, pb, e;
        fReceiver->MapToWorld(pa, line, fEdgeLeft[size_t(i)] + float(fBounds.left));
        fReceiver->MapToWorld(pb, line, fEdgeRight[size_t(i)] + float(fBounds.left));
        General3Point light = fLight;
        Vector3 qa = pa, qb = pb;
        const bool a = fCasterPlane.BetweenPoints(light, qa);
        light = fLight;
        const bool b = fCasterPlane.BetweenPoints(light, qb);
        sideA[size_t(i)] = a ? 1 : 0;
        sideB[size_t(i)] = b ? 1 : 0;
        // The shadow's side of the boundary ends where the plane meets it;
        // a boundary wholly on one side ends at its far edge.
        float x = a ? fEdgeRight[size_t(i)] : fEdgeLeft[size_t(i)];
        if (a != b) {
            Vector3 from = pa, to = pb;
            if (!fCasterPlane.IntersectWithLine(from, to, e)) {
                const float c = casterFlat->GetMatrix().ProjectPoint(e).x - float(fBounds.left);
                // Near a horizon the projected crossing can be infinite or enormous. A non-finite
                // one is dropped in favour of the edge chosen above, and the limit keeps the later
                // conversions to SInt32 in range.
                if (std::isfinite(c))
                    x = std::clamp(c, -1.0e6f, 1.0e6f);
            }
            if (b)
                fEdgeLeft[size_t(i)] = x;
            else
                fEdgeRight[size_t(i)] = x;
        }
        crossing[size_t(i)] = x;
    }
    const auto truncate = [](float v) { return SInt32(std::trunc(v)); };
    const auto roundUp = [](float v) { return SInt32(std::ceil(v)); };
    for (SInt32 r = 0; r < height; ++r) {
        const size_t t = size_t(r), u = size_t(r) + 1;
        const bool aT = sideA[t] != 0, aU = sideA[u] != 0, bT = sideB[t] != 0, bU = sideB[u] != 0;
        // A boundary with both ends shadowed holds shadow all along it: its
        // crossing is the far end on the side the row's shadow lies.
        const bool aRule = aT && aU;
        float ct = crossing[t], cu = crossing[u];
        if (aT && bT)
            ct = aRule ? fEdgeRight[t] : fEdgeLeft[t];
        if (aU && bU)
            cu = aRule ? fEdgeRight[u] : fEdgeLeft[u];
        fCrossTop[t] = ct;
        fCrossBottom[t] = cu;
        if (fCandidateUsed[t] == 0)
            continue;
        if (aT && bT && aU && bU)
            continue;
        // With the left ends shadowed, crossings at 30.4 and 32.7 end the full span at 30, the
        // last column edge certain on both boundaries. With the right ends shadowed, the same
        // crossings start it at 33. In a mixed row no column is certain.
        if (aRule)
            fFullEnd[t] = std::min(fFullEnd[t], truncate(std::min(ct, cu)));
        else if (bT && bU)
            fFullStart[t] = std::max(fFullStart[t], roundUp(std::max(ct, cu)));
        else
            fFullStart[t] = width;
        // If either boundary is shadowed from end to end, the shadow can reach across the whole
        // row and the candidates stay. Otherwise they are cut with a pixel to spare: crossings at
        // 30.4 and 32.7 end them at 34 for shadow on the left, or start them at 29 for shadow on
        // the right.
        if (!(aT && bT) && !(aU && bU)) {
            if (!aT && !aU) {
                if (bT || bU)
                    fCandidateStart[t] = std::max<SInt32>(
                        std::max(fCandidateStart[t], truncate(std::min(ct, cu))) - 1, 0);
                else
                    fCandidateStart[t] = width;
            } else {
                fCandidateEnd[t] = std::clamp<SInt32>(
                    std::min(fCandidateEnd[t], roundUp(std::max(ct, cu))) + 1, 0, width);
            }
        }
    }
}

// Returns the columns of a destination line that may be shadowed, end excluded, shifted from
// bounds-relative to destination columns. False for a line outside the bounds, an unused row, an
// empty span or before Setup has allocated the arrays.
bool PlaneOnPlaneShadowCaster::CandidateSpan(SInt32 line, SInt32& start, SInt32& end) const {
    const SInt32 y = line - fBounds.top;
    start = 0;
    end = 0;
    if (!fCandidateUsed || y < 0 || y >= fBounds.Height() || fCandidateUsed[size_t(y)] == 0)
        return false;
    start = fCandidateStart[size_t(y)] + fBounds.left;
    end = fCandidateEnd[size_t(y)] + fBounds.left;
    return start < end;
}

// Returns the columns that PixelShadow may shade without the plane test. False when there are
// none, which does not mean the line is free of shadow.
bool PlaneOnPlaneShadowCaster::FullSpan(SInt32 line, SInt32& start, SInt32& end) const {
    const SInt32 y = line - fBounds.top;
    start = 0;
    end = 0;
    if (!fFullStart || y < 0 || y >= fBounds.Height() || fCandidateUsed[size_t(y)] == 0)
        return false;
    start = fFullStart[size_t(y)] + fBounds.left;
    end = fFullEnd[size_t(y)] + fBounds.left;
    return start < end;
}

// The columns where the caster's plane crosses the top and bottom boundary of a line; PixelShadow
// uses them to weigh the pixels of an edge-on caster. Both are 0 outside the bounds.
void PlaneOnPlaneShadowCaster::EdgeCrossings(SInt32 line, float& top, float& bottom) const {
    const SInt32 y = line - fBounds.top;
    top = bottom = 0;
    if (!fCrossTop || y < 0 || y >= fBounds.Height())
        return;
    top = fCrossTop[size_t(y)] + float(fBounds.left);
    bottom = fCrossBottom[size_t(y)] + float(fBounds.left);
}

// Maps a destination position to the caster's source without asking whether it is shadowed.
// MapToWorld takes destination coordinates but the matrix takes them relative to the bounds, hence
// the subtraction in one path only.
void PlaneOnPlaneShadowCaster::MapPosition(float line, float column, SInt32& h, SInt32& v) const {
    // A quad without a projective map (its corners on one line) falls back
    // to the ray through the point.
    if (fMatrix.IsDegenerate()) {
        Vector3 p, hit;
        fReceiver->MapToWorld(p, line, column);
        General3Point light = fLight;
        Vector3 through = p;
        if (fCasterPlane.IntersectWithLine(light, through, hit)) {
            // The ray never meets the caster's plane, so both coordinates get the largest value
            // the format holds.
            h = v = SaturatedFixed24(kFarSource);
            return;
        }
        WorldToSource(hit, h, v);
        return;
    }
    float sh = 0, sv = 0;
    fMatrix.MapPoint(line - float(fBounds.top), column - float(fBounds.left), sh, sv);
    h = SaturatedFixed24(double(sh));
    v = SaturatedFixed24(double(sv));
}

bool PlaneOnPlaneShadowCaster::MapPixelToCaster(SInt32 line, SInt32 column,
                                                Fixed24Point& out) const {
    const SInt32 y = line - fBounds.top, x = column - fBounds.left;
    if (fValidCount == 0 || y < 0 || y >= fBounds.Height() || x < 0 || x >= fBounds.Width())
        return false;
    if (fAffine) {
        // An affine map splits into a part that depends on the row and one that depends on the
        // column, so a pixel centre costs one table sum for each coordinate.
        out.h = fMapper.CentreLineColumns()[y] + fMapper.CentreColumnOffsets()[x];
        out.v = fMapper.CentreLineRows()[y] + fMapper.CentreRowOffsets()[x];
        return true;
    }
    if (fMapUsed[size_t(y)] == 0 || x < fMapStart[size_t(y)] || x >= fMapEnd[size_t(y)])
        return false;
    MapPosition(float(line) + 0.5f, float(column) + 0.5f, out.h, out.v);
    return true;
}

bool PlaneOnPlaneShadowCaster::MapCellCorners(SInt32 line, SInt32 column,
                                              Fixed24Point out[4]) const {
    const SInt32 y = line - fBounds.top, x = column - fBounds.left;
    if (fValidCount == 0 || y < 0 || y >= fBounds.Height() || x < 0 || x >= fBounds.Width())
        return false;
    // The mapper's tables hold pixel centres: corners come from the matrix,
    // the same affine map.
    SInt32 start, end;
    if (!fAffine && (!CandidateSpan(line, start, end) || column < start || column >= end))
        return false;
    // The corners come out in row-major order: top left, top right, bottom left, bottom right.
    const float r = float(line), c = float(column);
    MapPosition(r, c, out[0].h, out[0].v);
    MapPosition(r, c + 1, out[1].h, out[1].v);
    MapPosition(r + 1, c, out[2].h, out[2].v);
    MapPosition(r + 1, c + 1, out[3].h, out[3].v);
    return true;
}

// Maps a position only if it is shadowed. When the caster's plane does not lie between it and the
// light, returns false and leaves h and v untouched, so callers must check the result.
bool PlaneOnPlaneShadowCaster::MapToCaster(float line, float column, SInt32& h, SInt32& v) const {
    Vector3 p;
    fReceiver->MapToWorld(p, line, column);
    General3Point light = fLight;
    if (!fCasterPlane.BetweenPoints(light, p))
        return false;
    MapPosition(line, column, h, v);
    return true;
}

// Dots the offset from the source origin with both axes and applies the inverse from Setup. With
// axes (2,0,0) and (0,1,0), an offset of (6,3,0) gives dot products 12 and 3, hence column 3 and
// row 3, stored as 768 each.
void PlaneOnPlaneShadowCaster::WorldToSource(const Vector3& onCaster, SInt32& h, SInt32& v) const {
    const Vector3 q = Minus(onCaster, fOrigin);
    const double cu = Dot(q, fColumnAxis), cv = Dot(q, fRowAxis);
    h = SaturatedFixed24(fInverse[0][0] * cu + fInverse[0][1] * cv);
    v = SaturatedFixed24(fInverse[1][0] * cu + fInverse[1][1] * cv);
}

// Finds where a cell edge passes through the caster's plane, which is where the shadow ends along
// that edge, and returns that point in source coordinates. The edge's ends should lie on opposite
// sides of the plane.
bool PlaneOnPlaneShadowCaster::ProjectEdgeCrossing(float lineA, float columnA, float lineB,
                                                   float columnB, Fixed24Point& out) const {
    Vector3 a, b, crossing;
    fReceiver->MapToWorld(a, lineA, columnA);
    fReceiver->MapToWorld(b, lineB, columnB);
    // True answers a line of no length.
    if (fCasterPlane.IntersectWithLine(a, b, crossing))
        return false;
    WorldToSource(crossing, out.h, out.v);
    return true;
}

// Averages the caster's alpha over the upright box around the points and returns it as a byte
// value. The box of a slanted footprint takes in more than the footprint itself, so the callers
// split large ones into smaller boxes.
UInt32 PlaneOnPlaneShadowCaster::BoxAlpha(const Fixed24Point* p, SInt32 n) const {
    const Fixed24Bounds b(p, n);
    return std::min<UInt32>(EngineChannelToByte(UInt32(fSampler->MixOneBoxAlphaExpanded(
                                b.left, b.right, b.Width(), b.top, b.bottom, b.Height()))),
                            255);
}

// The mean caster alpha over the shadowed part of one cell. Corners on the shadow's side are
// mapped directly, and where the plane cuts the cell the crossings on its edges complete the
// outline. At most five points arise, from three corners and two crossings.
UInt32 PlaneOnPlaneShadowCaster::LineAmount(SInt32 line, SInt32 column) const {
    const float r = float(line), c = float(column);
    // The cell's corners in row-major order.
    const float rows[4] = {r, r, r + 1, r + 1}, columns[4] = {c, c + 1, c, c + 1};
    UInt8 projected[4];
    Fixed24Point points[6];
    SInt32 count = 0;
    for (int k = 0; k < 4; ++k) {
        Fixed24Point p;
        projected[k] = MapToCaster(rows[k], columns[k], p.h, p.v) ? 1 : 0;
        if (projected[k])
            points[count++] = p;
    }
    const auto cross = [&](int a, int b) {
        if (ProjectEdgeCrossing(rows[a], columns[a], rows[b], columns[b], points[count]))
            ++count;
    };
    const SInt32 n = count;
    if (n == 0)
        return 0;
    // A plane cannot cut off two diagonal corners of a flat cell on its own, so that pattern is
    // handled like a cell fully in shadow.
    if (n == 4 || (n == 2 && projected[0] == projected[3]))
        return PixelAmount(line, column);
    SInt32 row = 2, col = 0;
    if (n == 1 || n == 3) {
        // The two edges that meet at the lone corner.
        if (n == 1)
            FindFirstSetCell(projected, row, col);
        else
            FindFirstClearCell(projected, row, col);
        // In row-major numbering, flipping bit 0 gives the neighbour in the same row and flipping
        // bit 1 the one in the same column. For corner 2, bottom left, these are 3 and 0.
        const int k = int(row * 2 + col);
        cross(k, k ^ 1);
        cross(k, k ^ 2);
    } else if (projected[0] == projected[1]) {
        cross(0, 2); // both vertical edges
        cross(1, 3);
    } else {
        cross(0, 1); // along both rows
        cross(2, 3);
    }
    const Fixed24Bounds box(points, count);
    const SInt64 longer = std::max(box.Width(), box.Height());
    // 4096 is 16 source pixels in 24.8. A smaller footprint takes one box; a larger one is split
    // into up to 4 by 4 cells, so a side of 6000 gives 6000 / 4096 + 1 = 2 cells each way.
    if (longer < 4096)
        return BoxAlpha(points, count);
    const SInt32 cells = SInt32(std::min<SInt64>(longer / 4096 + 1, 4));
    Fixed24Point grid[5][5];
    UInt8 counts[5][5];
    // The grid points are shared by neighbouring cells, so each is mapped and tested against the
    // plane once.
    for (SInt32 i = 0; i <= cells; ++i)
        for (SInt32 j = 0; j <= cells; ++j)
            counts[i][j] = MapToCaster(r + float(i) / float(cells), c + float(j) / float(cells),
                                       grid[i][j].h, grid[i][j].v)
                               ? 1
                               : 0;
    UInt32 sum = 0, counted = 0;
    for (SInt32 i = 0; i < cells; ++i)
        for (SInt32 j = 0; j < cells; ++j) {
            Fixed24Point corners[4];
            SInt32 m = 0;
            for (SInt32 k = 0; k < 4; ++k)
                if (counts[i + k / 2][j + k % 2])
                    corners[m++] = grid[i + k / 2][j + k % 2];
            // A cell with fewer than three shadowed corners is left out of both the sum and the
            // count. The result is therefore the mean alpha of the shadowed cells, not scaled by
            // how much of the pixel they cover, and 0 if no cell qualifies.
            if (m >= 3) {
                sum += BoxAlpha(corners, m);
                ++counted;
            }
        }
    return counted != 0 ? sum / counted : 0;
}

namespace {

// Scans a 2 by 2 cell in row-major order for the first flag in the wanted state. Row 2, which no
// cell has, means none was found.
void FindFirstCell(const UInt8 flags[4], bool set, SInt32& row, SInt32& column) {
    for (SInt32 k = 0; k < 4; ++k)
        if ((flags[k] != 0) == set) {
            row = k / 2;
            column = k % 2;
            return;
        }
    row = 2;
    column = 0;
}

} // namespace

void FindFirstSetCell(const UInt8 flags[4], SInt32& row, SInt32& column) {
    FindFirstCell(flags, true, row, column);
}

void FindFirstClearCell(const UInt8 flags[4], SInt32& row, SInt32& column) {
    FindFirstCell(flags, false, row, column);
}

// The mean caster alpha under a whole pixel, with no regard to the caster's plane; the callers
// decide whether the pixel is shadowed.
UInt32 PlaneOnPlaneShadowCaster::PixelAmount(SInt32 line, SInt32 column) const {
    auto box = [this](float r0, float c0, float r1, float c1) -> UInt32 {
        Fixed24Point p[4];
        const float rows[4] = {r0, r0, r1, r1}, cols[4] = {c0, c1, c0, c1};
        for (int k = 0; k < 4; ++k)
            MapPosition(rows[k], cols[k], p[k].h, p[k].v);
        return BoxAlpha(p, 4);
    };
    SInt32 h[4], v[4];
    const float r = float(line), c = float(column);
    const float rows[4] = {r, r, r + 1, r + 1}, cols[4] = {c, c + 1, c, c + 1};
    for (int k = 0; k < 4; ++k)
        MapPosition(rows[k], cols[k], h[k], v[k]);
    // The difference is taken in 64 bits because saturated positions can lie almost 2^32 apart,
    // more than SInt32 holds.
    const SInt64 w = SInt64(*std::max_element(h, h + 4)) - *std::min_element(h, h + 4);
    const SInt64 ht = SInt64(*std::max_element(v, v + 4)) - *std::min_element(v, v + 4);
    const SInt64 longest = std::max(w, ht);
    if (longest < 8192)
        return box(r, c, r + 1, c + 1);
    // 8192 is 32 source pixels. A footprint 20000 long gives 20000 / 8192 + 1 = 3, so the pixel is
    // averaged over 3 by 3 boxes; the limit of 4 bounds the work to 16.
    const SInt32 n = SInt32(std::min<SInt64>(longest / 8192 + 1, 4));
    UInt32 sum = 0;
    for (SInt32 i = 0; i < n; ++i)
        for (SInt32 j = 0; j < n; ++j)
            sum += box(r + float(i) / float(n), c + float(j) / float(n),
                       r + float(i + 1) / float(n), c + float(j + 1) / float(n));
    return sum / UInt32(n * n);
}

// Opacity runs from 0 to 256, so the shift by 8 leaves the amount whole at 256. At opacity 128 an
// amount of 200 becomes 100.
UInt32 PlaneOnPlaneShadowCaster::OpacityRule(UInt32 amount) const {
    if (amount == 0 || fCaster->fFullyOpaque)
        return amount;
    return (amount * UInt32(std::clamp<SInt32>(fCaster->fOpacity, 0, 256))) >> 8;
}

// The shadow of one pixel from 0 to 255, found by the cheapest test that settles it: layer order,
// full span, candidate span, and only then the plane test at the pixel's centre.
UInt32 PlaneOnPlaneShadowCaster::PixelShadow(SInt32 line, SInt32 column,
                                             ZSpaceResampleLayerBuffer*) {
    if (fLayerOrder) {
        // Of two coincident layers only one can shadow the other, and the side of the light
        // decides which. With fLightSide 0 a caster with a higher index than the receiver casts
        // nothing; with 1 the order is reversed.
        if (fLightSide == 0 ? fReceiver->fLayerIndex < fCaster->fLayerIndex
                            : fCaster->fLayerIndex < fReceiver->fLayerIndex)
            return 0;
    }
    SInt32 fullStart, fullEnd, start, end;
    const bool full = FullSpan(line, fullStart, fullEnd);
    if (!full || column < fullStart || column >= fullEnd) {
        if (!CandidateSpan(line, start, end) || column < start || column >= end)
            return 0;
        if (fEdgeOn) {
            // The plane crosses the pixel: the share on the shadow's side.
            const UInt32 d = std::min<UInt32>(PixelAmount(line, column), 255);
            float top, bottom;
            EdgeCrossings(line, top, bottom);
            const float f = PixelEdgeCoverage(top, bottom, float(column));
            // Left of the full span the shadow lies to the right of the crossing, so the pixel
            // takes the complement of the coverage. For f 0.25 and an amount of 200 that is 150,
            // against 50 on the right. A row without a full span is treated as the left case.
            const bool leftOfFull = full ? column < fullStart : true;
            const float share = leftOfFull ? 1.0f - f : f;
            return OpacityRule(UInt32(std::clamp(share * float(d), 0.0f, 255.0f)));
        }
        Vector3 p;
        fReceiver->MapToWorld(p, float(line) + 0.5f, float(column) + 0.5f);
        if (!IsPointShadowed(p))
            return 0;
    }
    return OpacityRule(std::min<UInt32>(PixelAmount(line, column), 255));
}

// The smoother counterpart of PixelShadow: it skips the spans and lets LineAmount cut the cell at
// the caster's plane instead of testing its centre. The amount goes out through second alone; the
// return value is always 0.
SInt32 PlaneOnPlaneShadowCaster::LineShadow(SInt32 line, SInt32 column, SInt32, UInt8*,
                                            UInt8* second, ZSpaceResampleLayerBuffer*) {
    if (second == nullptr)
        return 0;
    if (fLayerOrder && (fLightSide == 0 ? fReceiver->fLayerIndex < fCaster->fLayerIndex
                                        : fCaster->fLayerIndex < fReceiver->fLayerIndex)) {
        *second = 0;
        return 0;
    }
    *second = UInt8(OpacityRule(std::min<UInt32>(LineAmount(line, column), 255)));
    return 0;
}

// Tests a scene point against the caster's plane only. Whether the picture covers the ray there is
// left to the alpha found by PixelAmount or LineAmount.
bool PlaneOnPlaneShadowCaster::IsPointShadowed(const Vector3& point) {
    Vector3 p = point;
    General3Point light = fLight;
    return fCasterPlane.BetweenPoints(light, p);
}

// The alpha of one source pixel at column x and row y as a byte, before the layer's opacity.
// Anything outside the picture counts as transparent, as does a caster without a source.
UInt8 PlaneOnPlaneShadowCaster::CasterAlphaAt(SInt32 x, SInt32 y) {
    const PixWorld* source = fCaster != nullptr ? fCaster->GetSource() : nullptr;
    if (source == nullptr || x < 0 || y < 0 || x >= source->Width() || y >= source->Height())
        return 0;
    return UInt8(EngineChannelToByte(UInt32(source->LineStart(y)[x].alpha)));
}

// Reports no shadow by clearing both outputs, either of which may be null.
SInt32 PlaneOnSphereShadowCaster::LineShadow(SInt32, SInt32, SInt32, UInt8* first, UInt8* second,
                                             ZSpaceResampleLayerBuffer*) {
    if (first != nullptr)
        *first = 0;
    if (second != nullptr)
        *second = 0;
    return 0;
}

ZKT_END_NAMESPACE
