/*
 * Maps destination pixels back to a source rectangle through the projective transform given by a
 * polygon's four corners. ComputeMapping comes first, as it derives the coefficients that the
 * mapping and horizon code read. With a camera, the corners are tested for lying behind it and a
 * horizon mode is chosen: it tells which side of the line where the denominator is zero stays
 * undrawn. The span methods then narrow each line's columns, the bounds methods carry such spans
 * to a distortion map, and the line methods fetch nearest source pixels or fill the map with 24.8
 * source points.
 */
#include "PolygonMatrix.h"

#include "DistortionMap.h"
#include "PolygonBlur.h"
#include "ResampleProcess.h"
#include "image/FilterUtil.h"
#include "image/Matrix4.h"
#include "render/layers3d/MultiPlane.h"
#include "render/layers3d/MultiPlaneLayer.h"
#include "render/layers3d/ZSpaceResampleBuffers.h"

#include <algorithm>
#include <cmath>
#include <memory>

ZKT_BEGIN_NAMESPACE

namespace {

// Columns and lines far beyond any image, so casts cannot overflow.
constexpr double kColumnLimit = 1.0e9;

// Rounds towards zero, so 0.7 and -0.7 both give 0. Only NaN differs from itself; it is caught
// first because clamp does not remove it.
SInt32 Truncate(double x) {
    if (!(x == x))
        return 0;
    return SInt32(std::clamp(x, -kColumnLimit, kColumnLimit));
}

// Rounds up, so 2.1 gives 3, with NaN and the range handled as in Truncate.
SInt32 Ceiling(double x) {
    if (!(x == x))
        return 0;
    return SInt32(std::ceil(std::clamp(x, -kColumnLimit, kColumnLimit)));
}

// The end column is left as it was, so readers must test used before they use a line's span.
void Reject(bool* used, SInt32* start, SInt32 line, SInt32 startColumn) {
    used[line] = false;
    start[line] = startColumn;
}

} // namespace

PolygonMatrix::PolygonMatrix() = default;

// The unnamed flag has no effect. fSkipCameraTest is set before SetupWithCamera because that
// method reads it.
PolygonMatrix::PolygonMatrix(const Vector2* corners, const Vector2* sourceRect, Matrix4* camera,
                             PolygonBlur* owner, Host* host, ShortRect bounds, bool,
                             bool skipCameraTest) {
    fSkipCameraTest = skipCameraTest;
    SetupWithCamera(corners, sourceRect, camera, owner, host, bounds);
}

PolygonMatrix::~PolygonMatrix() = default;

// Keeps the corner, rectangle, camera and owner pointers without copying what they point to. The
// mapping comes first because the horizon test reads its coefficients, and the behind flags are
// cleared before CameraTest because it only adds to them. A null host keeps the present one.
void PolygonMatrix::SetupWithCamera(const Vector2* corners, const Vector2* sourceRect,
                                    Matrix4* camera, PolygonBlur* owner, Host* host,
                                    ShortRect bounds) {
    if (host != nullptr)
        SetHost(host);
    fCorners = corners;
    fSourceRect = sourceRect;
    fCamera = camera;
    fOwner = owner;
    ComputeMapping(sourceRect);
    fBehindCount = 0;
    fAnyCornerBehind = false;
    std::fill(fCornerBehind, fCornerBehind + 4, false);
    if (fSkipCameraTest || camera == nullptr) {
        fHorizonMode = kNoHorizon;
        return;
    }
    CameraTest();
    ComputeCameraHorizonMode(camera, bounds);
}

// Sets up the mapping alone: camera, owner and horizon mode stay as they were. ComputeHorizonMode
// can pick a mode afterwards, since it reads the coefficients made here.
void PolygonMatrix::Setup(const Vector2* corners, Host* host, ShortRect,
                          const Vector2* sourceRect) {
    if (host != nullptr)
        SetHost(host);
    fCorners = corners;
    fSourceRect = sourceRect;
    ComputeMapping(sourceRect);
}

// Finds the transform from the unit square to the polygon, with corners 0 to 3 at (0,0), (1,0),
// (1,1) and (0,1), and inverts it into S, T and Q. S / Q and T / Q are fractions of the source
// rectangle. For corners (0,0), (2,0), (2,2), (0,2), fDSH is 2 and fDQK is 4, so h = 1 gives 2 /
// 4, halfway across.
void PolygonMatrix::ComputeMapping(const Vector2* sourceRect) {
    fDegenerate = false;
    fSourceRect = sourceRect;
    const Vector2* p = fCorners;
    const double h0 = p[0].x, h1 = p[1].x, h2 = p[2].x, h3 = p[3].x;
    const double v0 = p[0].y, v1 = p[1].y, v2 = p[2].y, v3 = p[3].y;
    const double sumH = h0 - h1 + h2 - h3, sumV = v0 - v1 + v2 - v3;
    const double dh1 = h1 - h2, dh2 = h3 - h2, dv1 = v1 - v2, dv2 = v3 - v2;
    double g, k, ah, bh, av, bv;
    fDeterminant = 0;
    // Both sums vanish only for a parallelogram, which needs no perspective, so Q is the same at
    // every point. fDeterminant stays 0 here too; only fDegenerate tells a bad polygon.
    if (sumH == 0 && sumV == 0) {
        fAffine = true;
        g = k = 0;
        ah = h1 - h0;
        bh = h2 - h1;
        av = v1 - v0;
        bv = v2 - v1;
    } else {
        fDeterminant = dh1 * dv2 - dh2 * dv1;
        // Corner 2 lies in line with corners 1 and 3, so there is no inverse. The coefficients
        // keep their former values, and fDegenerate must be tested before they are used.
        if (fDeterminant == 0) {
            fDegenerate = true;
            return;
        }
        fAffine = false;
        g = (sumH * dv2 - dh2 * sumV) / fDeterminant;
        k = (dh1 * sumV - sumH * dv1) / fDeterminant;
        ah = h1 - h0 + g * h1;
        bh = h3 - h0 + k * h3;
        av = v1 - v0 + g * v1;
        bv = v3 - v0 + k * v3;
    }
    // These are the cofactors of the forward matrix, not divided by its determinant: the common
    // factor drops out when S and T are divided by Q.
    fDSH = bv - k * v0;
    fDTH = g * v0 - av;
    fDQH = av * k - g * bv;
    fDSV = k * h0 - bh;
    fDTV = ah - g * h0;
    fDQV = g * bh - ah * k;
    fDSK = bh * v0 - bv * h0;
    fDTK = av * h0 - ah * v0;
    fDQK = ah * bv - bh * av;
    // The float copies serve the mapping of points; the horizon line is worked out from the
    // doubles.
    fSH = float(fDSH);
    fTH = float(fDTH);
    fQH = float(fDQH);
    fSV = float(fDSV);
    fTV = float(fDTV);
    fQV = float(fDQV);
    fSK = float(fDSK);
    fTK = float(fDTK);
    fQK = float(fDQK);
    fQHplusQV = fQH + fQV;

    // Without a rectangle the former origin and extent stay. Points 0 and 2 are opposite corners,
    // and a flipped rectangle gives a negative extent, which is why the limits below use min and
    // max.
    if (sourceRect != nullptr) {
        fOriginH = sourceRect[0].x;
        fOriginV = sourceRect[0].y;
        fExtentH = sourceRect[2].x - sourceRect[0].x;
        fExtentV = sourceRect[2].y - sourceRect[0].y;
    }
    fMinH = SInt32(std::min(fOriginH, fOriginH + fExtentH));
    fMaxH = SInt32(std::max(fOriginH, fOriginH + fExtentH));
    fMinV = SInt32(std::min(fOriginV, fOriginV + fExtentV));
    fMaxV = SInt32(std::max(fOriginV, fOriginV + fExtentV));

    const float fh0 = p[0].x, fv0 = p[0].y;
    const float q0 = fQH * fh0 + fQK + fQV * fv0;
    // Corner 0 lies on the horizon, so it has no source position to anchor the offsets to.
    if (q0 == 0) {
        fInvQ0 = 0;
        fDegenerate = true;
        return;
    }
    fInvQ0 = 1.0f / q0;
    fH0OverQ0 = fh0 * fInvQ0;
    fV0OverQ0 = fv0 * fInvQ0;
    // In exact arithmetic S and T are zero at corner 0 and the offset is the plain origin.
    // Subtracting what the float coefficients give there cancels their rounding at that corner.
    fOffsetH = fOriginH - (fSK * fInvQ0 + fSH * fH0OverQ0 + fSV * fV0OverQ0) * fExtentH;
    fOffsetV = fOriginV - (fTK * fInvQ0 + fTH * fH0OverQ0 + fTV * fV0OverQ0) * fExtentV;
    fAnyCornerBehind = false;
}

void PolygonMatrix::MapPoint(const Vector2& destination, Vector2& source) const {
    const float h = destination.x, v = destination.y;
    const float q = fQH * h + fQK + fQV * v;
    // On the horizon the source position is infinite, and kFarAway stands for it on both axes.
    if (q == 0) {
        source.x = kFarAway;
        source.y = kFarAway;
        return;
    }
    const float r = 1.0f / q;
    source.x = (fSK * r + fSH * h * r + fSV * v * r) * fExtentH + fOffsetH;
    source.y = (fTK * r + fTH * h * r + fTV * v * r) * fExtentV + fOffsetV;
}

// Takes the row before the column. The point lies in the plane z = 0, so row 2 of the matrix is
// not needed, and row 3 is the translation. Only the vertical coordinate is scaled by the field
// aspect, after the centre offset is added.
Vector3 PolygonMatrix::CameraPoint(Matrix4& camera, float v, float h) {
    const Vector2& centre = camera.GetCenterOffset();
    const float hh = h + centre.x;
    const float vv = (v + centre.y) * camera.GetFieldAspect();
    auto m = [&camera](SInt32 r, SInt32 c) { return camera.GetToWorld(r, c); };
    return Vector3(m(0, 0) * hh + m(1, 0) * vv + m(3, 0), m(0, 1) * hh + m(1, 1) * vv + m(3, 1),
                   m(0, 2) * hh + m(1, 2) * vv + m(3, 2));
}

// Treats z = -distance as the camera's plane: with a distance of 500, a corner at z = -500 or less
// counts as behind. Needs a camera and four points in fSourceRect.
void PolygonMatrix::CameraTest() {
    const float limit = -fCamera->GetDistance();
    for (SInt32 i = 0; i < 4; ++i) {
        fCameraCorners[i] = CameraPoint(*fCamera, fSourceRect[i].y, fSourceRect[i].x);
        if (fCameraCorners[i].z <= limit) {
            fCornerBehind[i] = true;
            fAnyCornerBehind = true;
            ++fBehindCount;
        }
    }
}

// Goes back to the source through the mapping and from there into the scene, so the depth is that
// of the layer as seen at a destination point.
float PolygonMatrix::MappedDepth(double v, double h) const {
    Vector2 source;
    MapPoint(Vector2(float(h), float(v)), source);
    return CameraPoint(*fCamera, source.y, source.x).z;
}

// Finds the line where Q is zero and compares the scene depths on its two sides to choose the one
// to hide. A parallelogram has no such line, so it is shown whole or, with a corner behind the
// camera, hidden whole.
void PolygonMatrix::ComputeCameraHorizonMode(Matrix4* camera, ShortRect bounds) {
    fCamera = camera;
    if (fAffine || camera == nullptr) {
        fHorizonMode = fAnyCornerBehind ? kAllHidden : kNoHorizon;
        return;
    }
    const double w = double(bounds.right) - bounds.left;
    const double ht = double(bounds.bottom) - bounds.top;
    bool far;
    float zA, zB;
    if (fDQH == 0) {
        const double y0 = -fDQK / fDQV, y1 = (-fDQK - w * fDQH) / fDQV;
        far = std::fabs(y0) > 10 * ht && std::fabs(y1) > 10 * ht;
        zA = MappedDepth(y0 - 10, 0);
        zB = MappedDepth(y0 + 10, 0);
    } else {
        const double x0 = -fDQK / fDQH, x1 = (-fDQK - ht * fDQV) / fDQH;
        far = std::fabs(x0) > 10 * w && std::fabs(x1) > 10 * w;
        zA = MappedDepth(0, x0 - 1000);
        zB = MappedDepth(0, x0 + 1000);
    }
    // There is no horizon worth cutting at, so one corner in front of the camera is enough to show
    // the layer, and with none it is all hidden.
    if (std::fabs(zA - zB) <= 1.0f || far) {
        fHorizonMode = kAllHidden;
        const float limit = -camera->GetDistance();
        for (SInt32 i = 0; i < 4; ++i)
            if (!fCornerBehind[i] && fCameraCorners[i].z > limit)
                fHorizonMode = kNoHorizon;
        return;
    }
    // Across the horizon the mapping jumps from far ahead to behind the camera, so the side with
    // the smaller depth is hidden. zB was measured below or to the right of the line, zA above or
    // to the left.
    if (fDQH == 0)
        fHorizonMode = zB <= zA ? kHideBelowHorizon : kHideAboveHorizon;
    else
        fHorizonMode = zB < zA ? kHideRightOfHorizon : kHideLeftOfHorizon;
}

// Picks the mode without a camera, by how far the mapped point lies from reference on either side
// of probe. Distances grow towards the horizon, so the side with the larger one is hidden beyond
// it: 40 on the left and 55 on the right give kHideRightOfHorizon.
void PolygonMatrix::ComputeHorizonMode(const Vector2& probe, const Vector2& reference,
                                       ShortRect bounds) {
    const double w = double(bounds.right) - bounds.left;
    const double ht = double(bounds.bottom) - bounds.top;
    const double x0 = -fDQK / fDQH, x1 = (-fDQK - ht * fDQV) / fDQH;
    // Both ends must be far off on the same side; a line running from far left to far right still
    // crosses the image.
    if ((x0 < -10 * w && x1 < -10 * w) || (x0 > 10 * w && x1 > 10 * w)) {
        fHorizonMode = kNoHorizon;
        return;
    }
    auto distance = [&](float v, float h) {
        Vector2 s;
        MapPoint(Vector2(h, v), s);
        return Hypotenuse(double(s.y) - reference.y, double(s.x) - reference.x);
    };
    const double dA = distance(probe.y, probe.x - 5), dB = distance(probe.y, probe.x + 5);
    // The horizontal pair decides unless its distances agree to within 0.0001; only then is the
    // vertical pair tried. A difference below 1 is taken as no horizon.
    if (std::fabs(dB - dA) > 0.0001) {
        if (std::fabs(dB - dA) < 1.0)
            fHorizonMode = kNoHorizon;
        else
            fHorizonMode = dA <= dB ? kHideRightOfHorizon : kHideLeftOfHorizon;
        return;
    }
    const double dC = distance(probe.y - 5, probe.x), dD = distance(probe.y + 5, probe.x);
    if (std::fabs(dD - dC) <= 1.0)
        fHorizonMode = kNoHorizon;
    else
        fHorizonMode = dC <= dD ? kHideBelowHorizon : kHideAboveHorizon;
}

// Cuts the lines at the horizon, with the arrays as both input and output. Without a horizon they
// stay as given; a degenerate or fully hidden polygon rejects every line.
void PolygonMatrix::ComputeLineSpans(bool* used, SInt32* start, SInt32* end, SInt32 lineCount,
                                     SInt32 width) const {
    if (lineCount <= 0)
        return;
    if (fDegenerate || fHorizonMode == kAllHidden) {
        for (SInt32 i = 0; i < lineCount; ++i)
            Reject(used, start, i, width);
        return;
    }
    if (fHorizonMode == kNoHorizon)
        return;
    // ComputeEdgeSpans does nothing when a corner is behind the camera, as the outline then does
    // not bound what is seen. The spans start again from the full width, and the horizon alone
    // cuts them.
    if (fAnyCornerBehind)
        for (SInt32 i = 0; i < lineCount; ++i) {
            used[i] = true;
            start[i] = 0;
            end[i] = width;
        }
    if (fHorizonMode == kHideLeftOfHorizon || fHorizonMode == kHideRightOfHorizon) {
        // Holds the horizon's column at the top of each line, plus one entry for the bottom of the
        // last.
        std::unique_ptr<double[]> hz(new double[size_t(lineCount) + 1]);
        for (SInt32 i = 0; i <= lineCount; ++i)
            hz[size_t(i)] = (-fDQK - double(i) * fDQV) / fDQH;
        for (SInt32 i = 0; i < lineCount; ++i) {
            const double a = hz[size_t(i)], b = hz[size_t(i) + 1];
            // The span must clear the horizon at both the top and bottom of the line, with 0.1 of
            // a column to spare so that Q stays off zero. Crossings at 10.0 and 12.5 move the
            // start to 13 when the left is hidden, or the end to 9 when the right is.
            if (fHorizonMode == kHideLeftOfHorizon)
                start[i] = std::max({start[i], Ceiling(a + 0.1), Ceiling(b + 0.1)});
            else
                end[i] = std::min({end[i], Truncate(a - 0.1), Truncate(b - 0.1)});
            if (end[i] <= start[i])
                Reject(used, start, i, width);
        }
        return;
    }
    if (fDQV == 0)
        return;
    const double y = -fDQK / fDQV;
    if (fHorizonMode == kHideAboveHorizon) {
        const SInt32 n = std::min(Ceiling(y), lineCount - 1);
        for (SInt32 i = 0; i <= n; ++i)
            Reject(used, start, i, width);
    } else {
        SInt32 n = Truncate(y);
        if (n < 1)
            n = 0;
        for (SInt32 i = n; i < lineCount; ++i)
            Reject(used, start, i, width);
    }
}

// Walks down two chains of edges from the top corner, a line at a time, and narrows the spans to
// the columns between them. Spans only shrink, since start takes a max and end a min. left and
// right are optional but go together, and need lineCount + 1 entries.
void PolygonMatrix::ComputeEdgeSpans(bool* used, SInt32* start, SInt32* end, SInt32 lineCount,
                                     float* left, float* right) const {
    if (fAnyCornerBehind || lineCount <= 0)
        return;
    const Vector2* p = fCorners;
    SInt32 top = 0;
    double maxV = p[0].y;
    for (SInt32 i = 1; i < 4; ++i) {
        if (p[i].y < p[top].y)
            top = i;
        maxV = std::max(maxV, double(p[i].y));
    }
    const double minV = p[top].y;
    auto prev = [](SInt32 i) { return (i + 3) & 3; };
    auto next = [](SInt32 i) { return (i + 1) & 3; };

    // The first line that begins at or below the lowest corner, so the polygon has no part in it.
    const SInt32 below = Ceiling(maxV);
    if (below >= 0 && below < lineCount)
        Reject(used, start, below, kEdgeRejectedStart);
    if (minV >= lineCount || below < 0) {
        for (SInt32 i = 0; i < lineCount; ++i)
            Reject(used, start, i, kEdgeRejectedStart);
        return;
    }

    // Each chain is the edge from corner a to corner b.
    SInt32 la = p[prev(top)].y == p[top].y ? prev(top) : top, lb = prev(la);
    // With a level top edge each chain starts at its own end of it, so that edge is not walked.
    // Which chain is really the left one depends on the winding; the span code takes min and max
    // over both, so it need not know.
    SInt32 ra = p[next(top)].y == p[top].y ? next(top) : top, rb = next(ra);
    // The chain's column at height y, held at corner b once y has passed it. A level edge has no
    // height to divide by and gives b's column.
    auto at = [p](SInt32 a, SInt32 b, double y) {
        const double va = p[a].y, vb = p[b].y, ha = p[a].x, hb = p[b].x;
        if (vb == va)
            return hb;
        return (hb - ha) * std::min(y - va, vb - va) / (vb - va) + ha;
    };
    auto store = [&](SInt32 index, double l, double r) {
        if (left != nullptr && index >= 0 && index <= lineCount) {
            left[index] = float(l);
            right[index] = float(r);
        }
    };

    double y = minV;
    double xl = at(la, lb, y), xr = at(ra, rb, y);
    if (minV >= 0)
        store(Truncate(minV), xl, xr);
    // The first step reaches only to the next whole line, so the later ones start at line tops. A
    // polygon from 2.3 to 5.5 is walked at 2.3, 3, 4, 5 and 5.5.
    double step = std::ceil(minV) - minV;
    if (step == 0)
        step = 1.0;
    for (;;) {
        double y2 = y + step;
        // Lines above the image change nothing: go straight to line 0.
        if (y2 < 0)
            y2 = std::min(0.0, maxV);
        // A chain stops at a bottom corner, also when the first step
        // passes the bottom of a polygon within one line.
        for (SInt32 n = 0; n < 3 && p[lb].y < y2 && p[lb].y < maxV; ++n) {
            la = lb;
            lb = prev(lb);
        }
        // Moves on to the edge that reaches y2. The limit of three keeps the walk from circling
        // the four corners.
        for (SInt32 n = 0; n < 3 && p[rb].y < y2 && p[rb].y < maxV; ++n) {
            ra = rb;
            rb = next(rb);
        }
        const double xl2 = at(la, lb, y2), xr2 = at(ra, rb, y2);
        store(Ceiling(y2), xl2, xr2);
        if (y >= 0 && y < lineCount) {
            const SInt32 i = Truncate(y);
            if (used[i]) {
                // Takes the outermost crossings at the two heights and rounds outwards, so partly
                // covered columns are kept: 3.7 and 9.2 give 3 .. 10.
                const double lo = std::min({xl, xr, xl2, xr2});
                const double hi = std::max({xl, xr, xl2, xr2});
                start[i] = std::max(start[i], Truncate(lo));
                end[i] = std::min(end[i], Ceiling(hi));
                if (end[i] <= start[i])
                    Reject(used, start, i, kEdgeRejectedStart);
            }
        }
        y = y2;
        xl = xl2;
        xr = xr2;
        // Nothing below the last line is stored or narrowed.
        if (y >= maxV || y >= lineCount || !(y == y))
            break;
        // max restores a full line after a short first step, and min makes the last step end at
        // the polygon's bottom.
        step = std::min(std::max(step, 1.0), maxV - y);
    }
}

// Gives the whole source pixel for a destination pixel. Where Q is zero a fixed factor replaces
// the division, so the result may lie anywhere and still has to pass SourcePixel's limits.
void PolygonMatrix::NearestPosition(SInt32 line, SInt32 column, SInt32& v, SInt32& h) const {
    // The denominator at the pixel's corner, the numerators at its centre.
    const float c = float(column), r = float(line);
    const float q = c * fQH + fQK + r * fQV;
    const float rho = q == 0 ? 100.0f : 1.0f / q;
    const float ch = c + 0.5f, cv = r + 0.5f;
    const float sh = (fSK * rho + fSH * ch * rho + fSV * rho * cv) * fExtentH + fOffsetH;
    const float sv = (fTK * rho + fTH * ch * rho + fTV * rho * cv) * fExtentV + fOffsetV;
    h = Truncate(sh);
    v = Truncate(sv);
}

// Null means the position is outside, and callers then leave their pixel alone. The upper limits
// are exclusive.
const EnginePixel* PolygonMatrix::SourcePixel(SInt32 v, SInt32 h,
                                              const SourceRowTable& rows) const {
    // Also kept to the source image, which the rectangle may pass.
    if (h < fMinH || h >= fMaxH || v < fMinV || v >= fMaxV || h < 0 || v < 0 || h >= rows.Width() ||
        v >= rows.Height())
        return nullptr;
    return rows.Row(v) + h;
}

// The lit matrix takes these two steps separately, because its lights need the position even where
// there is no pixel.
const EnginePixel* PolygonMatrix::NearestSource(SInt32 line, SInt32 column,
                                                const SourceRowTable& rows) const {
    SInt32 v, h;
    NearestPosition(line, column, v, h);
    return SourcePixel(v, h, rows);
}

// Maps the pixel's corner, without the half pixel that NearestPosition adds to its numerators.
// kFarAway is set first and stays when the corner lies on the horizon.
void PolygonMatrix::MapCornerFloat(SInt32 line, SInt32 column, float& v, float& h) const {
    const float c = float(column), r = float(line);
    const float q = c * fQH + fQK + r * fQV;
    v = h = kFarAway;
    if (q != 0) {
        const float rq = 1.0f / q;
        v = fExtentV * rq * (c * fTH + r * fTV + fTK) + fOffsetV;
        h = fExtentH * rq * (c * fSH + r * fSV + fSK) + fOffsetH;
    }
}

// Mind the argument order: the row comes first going in, but the column comes first coming out.
void PolygonMatrix::MapPoint(float v, float h, float& sourceH, float& sourceV) const {
    const float d = fQV * v + fQH * h + fQK;
    if (d == 0) {
        sourceH = sourceV = kFarAway;
        return;
    }
    sourceH = (fSV * v + fSH * h + fSK) * fExtentH / d + fOffsetH;
    sourceV = (fTV * v + fTH * h + fTK) * fExtentV / d + fOffsetV;
}

namespace {

// 2^23 pixels is 2^31 in 24.8: both ends are kept one inside.
SInt32 ToFixed24(float x) {
    if (!(x == x))
        return 0;
    // Worked in double because a float cannot hold 2147483647 and would round it up to 2^31, past
    // the range of SInt32. A position of 1.5 becomes 384.
    const double f =
        double(std::clamp(x, -PolygonMatrix::kFarAway, PolygonMatrix::kFarAway)) * 256.0;
    return SInt32(std::clamp(f, -2147483647.0, 2147483647.0));
}

} // namespace

Fixed24Point PolygonMatrix::MapCorner(SInt32 line, SInt32 column) const {
    float v, h;
    MapCornerFloat(line, column, v, h);
    Fixed24Point p;
    p.v = ToFixed24(v);
    p.h = ToFixed24(h);
    return p;
}

// Adds to the task's sums instead of replacing pixels, so several snapshots can build up in one
// line. The row table argument is not used; the rows come from the process.
void PolygonMatrix::AccumulateLineNearest(SInt32 line, ResampleTask* task, FixedDistortionMap* map,
                                          const SourceRowTable*, bool) {
    if (!map->LineUsed(line) || map->GetComputeEnd(line) >= map->MapWidth())
        return;
    const SourceRowTable& rows = *task->GetProcess()->GetSourceRows();
    MotionBlurPixelLine* accumulator = task->GetAccumulator();
    MotionBlurPixel* sums = accumulator->Accumulators();
    const SInt32 from = std::max<SInt32>(map->GetComputeStart(line), 0);
    const SInt32 to = std::min(map->GetComputeEnd(line), accumulator->Width());
    for (SInt32 c = from; c < to; ++c)
        if (const EnginePixel* p = NearestSource(line, c, rows))
            sums[c].AddPixel(*p);
}

// Copies pixels where the accumulating version adds them, and leaves a destination pixel as it is
// when its position falls outside the source.
void PolygonMatrix::ResampleLineNearest(SInt32 line, EnginePixel* destinationLine,
                                        ResampleTask* task, FixedDistortionMap* map,
                                        const SourceRowTable*, bool) {
    if (!map->LineUsed(line))
        return;
    const SourceRowTable& rows = *task->GetProcess()->GetSourceRows();
    // The map is one column wider than the destination line.
    const SInt32 from = std::max<SInt32>(map->GetComputeStart(line), 0);
    const SInt32 to = std::min(map->GetComputeEnd(line), map->MapWidth() - 1);
    for (SInt32 c = from; c < to; ++c)
        if (const EnginePixel* p = NearestSource(line, c, rows))
            destinationLine[c] = *p;
}

// Tests LineComputed and not LineUsed: the map line under the last drawn line is not drawn itself,
// but it holds the lower corners of that line's pixels. The loop includes the end column for the
// same reason, as the right corners.
void PolygonMatrix::ComputeMapLine(SInt32 line, ResampleTask*, FixedDistortionMap* map,
                                   Fixed24Point* points, bool) {
    if (!map->LineComputed(line))
        return;
    const SInt32 from = std::max<SInt32>(map->GetComputeStart(line), 0);
    const SInt32 to = std::min(map->GetComputeEnd(line), map->MapWidth() - 1);
    for (SInt32 c = from; c <= to; ++c)
        points[c] = MapCorner(line, c);
}

void PolygonMatrix::SetMapLineBounds(ResampleProcess* process, FixedDistortionMap* map) const {
    const SInt32 lines = std::min(process->Height(), map->MapHeight() - 1);
    if (lines <= 0)
        return;
    const bool* used = process->LineUsedArray();
    const SInt32* start = process->LineStartArray();
    const SInt32* end = process->LineEndArray();
    const bool lit = fOwner != nullptr && fOwner->GetDoMotionBlur() &&
                     process->GetLightCount() > 0 && fOwner->HasPointsSpans();
    for (SInt32 i = 0; i <= lines; ++i) {
        // The process has no entry for this extra line, so last is tested before used, start or
        // end is read at i.
        const bool last = i == lines;
        if (last || !used[i])
            map->SetLineUnused(i);
        else
            map->SetLineBounds(i, start[i], end[i]);

        bool computed;
        SInt32 lo, hi;
        if (i == 0 || (!last && !used[i - 1])) {
            computed = used[i];
            lo = start[i];
            hi = end[i];
        } else if (last || !used[i]) {
            computed = used[i - 1];
            lo = start[i - 1];
            hi = end[i - 1];
        } else {
            computed = true;
            lo = std::min(start[i - 1], start[i]);
            hi = std::max(end[i - 1], end[i]);
        }
        // With lights under motion blur the owner's points span joins the computed range, or
        // becomes it when the line had none.
        if (lit && !last && fOwner->GetPointsUsed(i)) {
            const SInt32 ps = fOwner->GetPointsStart(i), pe = fOwner->GetPointsEnd(i);
            lo = computed ? std::min(lo, ps) : ps;
            hi = computed ? std::max(hi, pe) : pe;
            computed = true;
        }
        if (computed)
            map->SetComputed(i, lo, hi);
        else
            map->SetNotComputed(i);
    }
}

void PolygonMatrix::SetDistortionMapLineBounds(MultiPlaneLayer* layer) const {
    FixedDistortionMap* map = layer->fDistortionMap.get();
    const SInt32 lines = map->MapHeight() - 1;
    const SInt32 lastColumn = map->MapWidth() - 1;
    const UInt8* used = layer->fLineUsed.get();
    const SInt32* start = layer->fLineStart.get();
    const SInt32* end = layer->fLineEnd.get();
    const SInt32 usedLines = std::min(lines, layer->fDestHeight);
    for (SInt32 i = 0; i <= lines; ++i) {
        if (i >= usedLines || !used[i])
            map->SetLineUnused(i);
        else
            map->SetLineBounds(i, start[i], end[i]);
        bool computed = false;
        SInt32 lo = 0, hi = 0;
        for (SInt32 k = i - 2; k <= i + 1; ++k) {
            if (k < 0 || k >= usedLines || !used[k])
                continue;
            const SInt32 s = start[k] - 1, e = end[k] + 1;
            lo = computed ? std::min(lo, s) : s;
            hi = computed ? std::max(hi, e) : e;
            computed = true;
        }
        lo = std::max<SInt32>(lo, 0);
        hi = std::min(hi, lastColumn);
        if (computed && lo <= hi)
            map->SetComputed(i, lo, hi);
        else
            map->SetNotComputed(i);
    }
}

// Fills the layer's coverage and corner data for one map line. A line with no computed corners
// still has its coverage cleared, so that nothing from an earlier line stays in the buffer.
void PolygonMatrix::ResampleLayerLine(MultiPlaneLayer* layer, SInt32 line,
                                      ZSpaceResampleLayerBuffer* buffer,
                                      ZSpaceResampleBuffer* corners) const {
    FixedDistortionMap* map = layer->fDistortionMap.get();
    const SInt32 mapWidth = map->MapWidth();
    UInt8* coverage = buffer->nextCoverage;
    if (!map->LineComputed(line)) {
        std::fill(coverage, coverage + mapWidth, UInt8(0));
        return;
    }
    if (!map->LineUsed(line))
        std::fill(coverage, coverage + mapWidth, UInt8(0));
    const SInt32 s = map->GetComputeStart(line), e = map->GetComputeEnd(line);
    if (line != map->MapHeight() - 1 && line < layer->fDestHeight && layer->fLineUsed[line]) {
        const SInt32 st = layer->fLineStart[line], en = layer->fLineEnd[line];
        if (st < 0 || en >= mapWidth)
            return;
        // Coverage follows the line's own span, not the computed range, which is wider because it
        // also serves neighbouring lines.
        for (SInt32 c = 0; c < mapWidth; ++c)
            coverage[c] = c >= st && c < en ? 1 : 0;
    }
    // Camera points where the lights reach, or everywhere for the shadows.
    const SInt32 a = buffer->nextLightFirst, b = buffer->nextLightEnd;
    if (layer->fScene->HasShadows()) {
        ResampleLayerSpanWithCamera(layer, line, buffer, corners, s, e);
    } else if (s <= a && a < e) {
        // LayerSpan includes its end corner, so corner a is written here first and again by the
        // next span, which adds its camera point.
        ResampleLayerSpan(layer, line, buffer, corners, s, a);
        ResampleLayerSpanWithCamera(layer, line, buffer, corners, a, b);
        ResampleLayerSpan(layer, line, buffer, corners, b, e);
    } else {
        ResampleLayerSpan(layer, line, buffer, corners, s, e);
    }
}

void PolygonMatrix::ResampleLayerSpan(MultiPlaneLayer* layer, SInt32 line,
                                      ZSpaceResampleLayerBuffer* buffer,
                                      ZSpaceResampleBuffer* corners, SInt32 from, SInt32 to) const {
    LayerSpan(layer, line, buffer, corners, from, to, false);
}

void PolygonMatrix::ResampleLayerSpanWithCamera(MultiPlaneLayer* layer, SInt32 line,
                                                ZSpaceResampleLayerBuffer* buffer,
                                                ZSpaceResampleBuffer* corners, SInt32 from,
                                                SInt32 to) const {
    LayerSpan(layer, line, buffer, corners, from, to, true);
}

// Stores each corner's source point and depth, then lets the layer compete for the front place at
// that corner. Camera points are written only on request, three floats to a column; the depth is
// stored either way.
void PolygonMatrix::LayerSpan(MultiPlaneLayer* layer, SInt32 line,
                              ZSpaceResampleLayerBuffer* buffer, ZSpaceResampleBuffer* corners,
                              SInt32 from, SInt32 to, bool withCamera) const {
    if (from >= to)
        return;
    // The rows hold a map line: one column more than the image.
    from = std::max<SInt32>(from, 0);
    // The column at to is visited as well, being the right corner of the span's last pixel, so it
    // is held to the map's last column.
    to = std::min(to, layer->fDistortionMap->MapWidth() - 1);
    Fixed24Point* points = buffer->resample->pointLineB;
    for (SInt32 c = from; c <= to; ++c) {
        float v, h;
        MapCornerFloat(line, c, v, h);
        const Fixed24Point p{ToFixed24(v), ToFixed24(h)};
        points[c] = p;
        const Vector3 camera = fCamera != nullptr ? CameraPoint(*fCamera, v, h) : Vector3();
        if (withCamera) {
            float* q = buffer->nextCornerPoints + 3 * size_t(c);
            q[0] = camera.x;
            q[1] = camera.y;
            q[2] = camera.z;
        }
        buffer->nextDepth[c] = camera.z;
        // 1 marks a corner whose source is not guessed to be transparent. The call takes the
        // column before the row.
        if (layer->fMasked)
            buffer->nextMask[c] = layer->fSourceUtil->GuessPixelTransparent(p.h, p.v) ? 0 : 1;
        // A reference into the buffer, so assigning front below changes the stored layer. Its
        // depth must change with it, since later layers are compared against that depth.
        ZSpaceLayer*& front = corners->nextFrontLayer[c];
        if (layer->TakesCorner(front, corners->nextFrontDepth[c], camera.z)) {
            front = layer;
            corners->nextFrontDepth[c] = camera.z;
        }
    }
}

// t = 0 gives a and t = 1 gives b; at t = 0.25, 10 and 20 give 12.5. out may be the same array as
// a or b, because each coordinate is read before it is overwritten.
void InterpolatePolygon(const Vector2* a, const Vector2* b, Vector2* out, float t, SInt32 count) {
    for (SInt32 i = 0; i < count; ++i) {
        out[i].x = a[i].x * (1 - t) + t * b[i].x;
        out[i].y = a[i].y * (1 - t) + t * b[i].y;
    }
}

// (a + b)^2 - 2ab equals a^2 + b^2: for 3 and 4 that is 49 - 24 = 25, and the root is 5.
double PolygonMatrix::Hypotenuse(double a, double b) {
    return std::sqrt((a + b) * (a + b) - 2 * a * b);
}

ZKT_END_NAMESPACE
