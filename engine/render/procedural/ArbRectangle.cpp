/*
 * Builds an oriented rectangle from a segment and a half width, then answers geometric queries
 * about it. The constructor reduces the input to one corner, a unit direction along the segment, a
 * length and a width. The other methods rebuild the remaining corners and edges from those, using
 * the normal n = (-dirH, dirV) that points from the near long edge to the far one. Nothing changes
 * after construction, so the queries may come in any order.
 */
#include "ArbRectangle.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

ArbRectangle::ArbRectangle(Vector2 p1, Vector2 p2, float halfWidth) {
    width = 2.0f * halfWidth;
    // Start is the end with the smaller y, or the smaller x on a tie, so swapping p1 and p2 gives
    // the same rectangle and the same near edge.
    const bool swap = p1.y > p2.y || (p1.y == p2.y && p1.x > p2.x);
    const Vector2 start = swap ? p2 : p1, end = swap ? p1 : p2;
    originV = start.y;
    originH = start.x;
    dirV = end.y - start.y;
    dirH = end.x - start.x;
    const float a = dirH, b = dirV;
    // This equals a * a + b * b; the max keeps a rounding error below zero from reaching the
    // square root.
    length = std::sqrt(std::max((a + b) * (a + b) - 2.0f * a * b, 0.0f));
    // Coincident ends skip the division and leave the direction at zero, so n is zero too and the
    // corners all fall on the start point.
    if (length > 0) {
        dirV /= length;
        dirH /= length;
    }
    // Steps back half a width against n, from the segment's start to a corner. From (x 0, y 0) to
    // (x 10, y 0) with halfWidth 2 the origin is v 2, h 0, n is (-1, 0), and the far edge lies at
    // v -2.
    originV += halfWidth * dirH;
    originH -= halfWidth * dirV;
}

ShortRect ArbRectangle::boundingBox() const {
    // n = (-dirH, dirV), vertical first.
    const float nV = -dirH, nH = dirV;
    const float vs[4] = {originV, originV + length * dirV, originV + width * nV,
                         originV + width * nV + length * dirV};
    const float hs[4] = {originH, originH + length * dirH, originH + width * nH,
                         originH + width * nH + length * dirH};
    // Truncation is toward zero: 3.7 gives 3 and -3.7 gives -3.
    return ShortRect(SInt16(std::trunc(*std::min_element(vs, vs + 4))),
                     SInt16(std::trunc(*std::min_element(hs, hs + 4))),
                     SInt16(std::trunc(*std::max_element(vs, vs + 4))),
                     SInt16(std::trunc(*std::max_element(hs, hs + 4))));
}

float ArbRectangle::distanceInside(float x, float y) const {
    const float nV = -dirH, nH = dirV;
    const float pv = y - originV, ph = x - originH;
    // a and b are measured from the origin corner, along the segment and along n; c and e are
    // measured back from the far end and the far long edge. In the 10 by 4 example above, the
    // point x 5, y 1 gives a = 5, b = 1, c = 5, e = 3, so the result is 1.
    const float a = dirV * pv + dirH * ph;
    const float b = nV * pv + nH * ph;
    const float dV = originV + length * dirV + width * nV,
                dH = originH + length * dirH + width * nH;
    const float c = -(dirV * (y - dV) + dirH * (x - dH));
    const float fV = originV + width * nV, fH = originH + width * nH;
    const float e = -(nV * (y - fV) + nH * (x - fH));
    // A point exactly on an edge has a zero here and counts as inside, with distance 0.
    if (a < 0 || b < 0 || c < 0 || e < 0)
        return -1.0f;
    return std::min({a, b, c, e});
}

float ArbRectangle::distanceAcross(float x, float y, Fixed24Point* nearFoot,
                                   Fixed24Point* farFoot) const {
    const float nV = -dirH, nH = dirV;
    // The signed distance from the near long edge. It is not clamped, so a point outside gives a
    // ratio below 0 or above 1.
    const float o = nV * (y - originV) + nH * (x - originH);
    auto fixed = [](float v) { return SInt32(std::trunc(v * 256.0f)); };
    if (nearFoot) {
        // Moving back by o along n reaches the near edge, and moving on by width - o reaches the
        // far one. With y 1, o 1 and width 4 in the example above, the feet lie at v 2 and v -2,
        // stored as 512 and -512.
        nearFoot->v = fixed(y - o * nV);
        nearFoot->h = fixed(x - o * nH);
    }
    if (farFoot) {
        farFoot->v = fixed(y + (width - o) * nV);
        farFoot->h = fixed(x + (width - o) * nH);
    }
    return width != 0.0f ? o / width : 0.0f;
}

ZKT_END_NAMESPACE
