/*
 * Turns one ray's centre, direction and proportions into a contour on a path builder. AddRay
 * derives a base point, a reach and a half width, then displaces corner points from them and emits
 * moves, lines and arcs for the shape set beforehand. Nothing is kept between calls, and a shape
 * without a case, such as the fill, adds nothing.
 */
#include "RayShaper.h"

#include "RayGeometry.h"
#include "foundation/FixedMath.h"
#include "render/paths/CFixedPathBuilder.h"

ZKT_BEGIN_NAMESPACE

namespace {

FixedPoint Displaced(const FixedPoint& from, float distance, float angle) {
    FixedPoint to;
    DisplacePolar(from, distance, angle, to);
    return to;
}

} // namespace

void RayShaper::AddRay(CFixedPathBuilder& builder, FixedPoint centre, float angle, float thickness,
                       float length, float pinch, float overlap, bool continueContour) const {
    const float width = length * thickness;
    // The reach grows by as much as the base moves back, so the tip stays length away from centre:
    // length 100 with overlap 0.2 puts the base 20 behind and makes the reach 120. The diamond
    // takes no overlap; its second tip lies a full length behind.
    const float behind = mShapeType == eRayBidirectionalTaper ? 0.0f : length * overlap;
    const FixedPoint base = Displaced(centre, -behind, angle);
    const float reach = length + behind;
    const float half = width / 2;
    const float quarter = floatPi / 2;
    const float left = angle - quarter, right = angle + quarter;
    auto move = [&](const FixedPoint& p) { builder.MoveTo(p.x, p.y, false); };
    auto line = [&](const FixedPoint& p) { builder.LineTo(p.x, p.y); };

    switch (mShapeType) {
    case eRayTaper:
    case eRayBidirectionalTaper: {
        const FixedPoint p1 = Displaced(base, half, left);
        if (continueContour)
            line(p1);
        else
            move(p1);
        line(Displaced(base, reach, angle));
        line(Displaced(base, half, right));
        if (mShapeType == eRayBidirectionalTaper)
            line(Displaced(base, reach, float(angle + floatPi)));
        break;
    }
    case eRayPinchedTaper: {
        // Also catches not-a-number.
        const float r = pinch >= 0.01f ? pinch : 0.01f;
        // Dividing by the pinch share keeps the arc between the side points at thickness times
        // reach: thickness 0.1 and pinch 0.5 give 0.1 radians to each side at half the reach.
        const double a = double(thickness) / r / 2;
        const float d = reach * r;
        move(base);
        line(Displaced(base, d, float(angle - a)));
        line(Displaced(base, reach, angle));
        line(Displaced(base, d, float(angle + a)));
        break;
    }
    case eRayLine:
    case eRayRoundedLine:
    case eRayCrossedLine: {
        const FixedPoint p1 = Displaced(base, half, left);
        const FixedPoint p2 = Displaced(p1, reach, angle);
        const FixedPoint p3 = Displaced(base, half, right);
        const FixedPoint p4 = Displaced(p3, reach, angle);
        // Going from the left tip to the right base crosses the ray, so the filled contour is two
        // triangles meeting halfway.
        if (mShapeType == eRayCrossedLine) {
            move(p1);
            line(p2);
            line(p3);
            line(p4);
        } else if (mShapeType == eRayLine || width >= reach) {
            move(p1);
            line(p2);
            line(p4);
            line(p3);
        } else {
            // Semicircular caps inside the reach.
            const FixedPoint q1 = Displaced(p1, half, angle);
            // Each cap uses half the width: width 20 and reach 100 leave straight sides from 10 to
            // 90.
            const FixedPoint q2 = Displaced(p2, -half, angle);
            const FixedPoint q3 = Displaced(p4, -half, angle);
            const FixedPoint q4 = Displaced(p3, half, angle);
            FixedPoint tipCentre, baseCentre;
            MidPoint(q2, q3, tipCentre);
            MidPoint(q4, q1, baseCentre);
            move(q1);
            line(q2);
            builder.ArcTo(q3.x, q3.y, tipCentre, false);
            line(q4);
            builder.ArcTo(q1.x, q1.y, baseCentre, false);
        }
        break;
    }
    case eRayWedge:
        move(base);
        // thickness is the whole sweep here, so the arc starts half of it before angle.
        builder.ArcTo(DoubleToFixed(float(angle - thickness / 2)), DoubleToFixed(thickness),
                      DoubleToFixed(reach), base, false);
        break;
    default:
        break;
    }
}

ZKT_END_NAMESPACE
