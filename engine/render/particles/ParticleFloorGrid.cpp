/*
 * Projects the floor's four corners once and works out the rest of the grid in the image. The
 * outline is drawn first, then the optional reference line, then two sets of inner lines whose
 * ends step along opposite edges. All of them share one XiaolinLine and pass through Line.
 */
#include "ParticleFloorGrid.h"

#include "ParticleCamera.h"
#include "foundation/FloatToInt.h"
#include "image/AntiAliasedLines.h"
#include "image/PixWorld.h"

#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

struct ScreenPoint {
    float v = 0;
    float h = 0;
};

ScreenPoint Projected(const ParticleCamera& camera, const Vector3& p, bool fromReference) {
    const Vector3 seen = camera.ViewThruCamera(p, fromReference);
    // ScreenPoint holds the row before the column, so y comes first.
    return {seen.y, seen.x};
}

void Line(XiaolinLine& line, ScreenPoint a, ScreenPoint b) {
    if (!std::isfinite(a.v) || !std::isfinite(a.h) || !std::isfinite(b.v) || !std::isfinite(b.h))
        return;
    // DoLine gets 16.16 fixed-point coordinates: 2.5 becomes 163840. The finite test comes first
    // because NaN and infinity have no integer value.
    auto fixed = [](float c) { return TruncToSInt32(double(c) * 65536.0); };
    line.DoLine(LPoint{fixed(a.v), fixed(a.h)}, LPoint{fixed(b.v), fixed(b.h)});
}

} // namespace

void DrawParticleFloorGrid(const PixWorld& destination, const Vector3* corners,
                           ParticleCamera* camera, const Vector3* reference, SInt32 resolution,
                           const EnginePixel* colour, bool, bool drawReferenceLine,
                           bool fromReference) {
    if (!corners || !camera || !colour)
        return;
    const SInt32 n = resolution < 1 ? 1 : resolution;
    XiaolinLine line(destination, *colour, eXiaolinPlain, nullptr);
    ScreenPoint p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = Projected(*camera, corners[i], fromReference);
    Line(line, p[0], p[1]);
    Line(line, p[0], p[2]);
    Line(line, p[1], p[3]);
    Line(line, p[2], p[3]);
    if (drawReferenceLine && reference) {
        const ScreenPoint middle{float((p[0].v + p[1].v + p[2].v + p[3].v) / 4.0),
                                 float((p[0].h + p[1].h + p[2].h + p[3].h) / 4.0)};
        Line(line, middle, Projected(*camera, camera->Rotate(*reference), fromReference));
    }
    if (n < 2)
        return;
    const float count = float(n);
    auto step = [count](ScreenPoint a, ScreenPoint b) {
        return ScreenPoint{(b.v - a.v) / count, (b.h - a.h) / count};
    };
    auto add = [](ScreenPoint& a, ScreenPoint d) {
        a.v += d.v;
        a.h += d.h;
    };
    // With n = 4, an edge from 0 to 100 gives ends at 25, 50 and 75; k stops short of n because
    // the outline already holds the last edge. Both sets take their steps from all four corners,
    // so a single corner that isn't finite drops every inner line.
    const ScreenPoint d01 = step(p[0], p[1]), d23 = step(p[2], p[3]);
    ScreenPoint from = p[0], to = p[2];
    for (SInt32 k = 1; k < n; ++k) {
        add(from, d01);
        add(to, d23);
        Line(line, from, to);
    }
    const ScreenPoint d02 = step(p[0], p[2]), d13 = step(p[1], p[3]);
    from = p[0];
    to = p[1];
    for (SInt32 k = 1; k < n; ++k) {
        add(from, d02);
        add(to, d13);
        Line(line, from, to);
    }
}

ZKT_END_NAMESPACE
