/*
 * Turns random draws into damage particles, and the particles into vector paths drawn on a
 * picture. A constructor fixes a particle's place, colour and size; Draw takes further draws for
 * its outline, builds a path and hands it to DrawPath, which scales it to the target and keeps it
 * to the particle's rows. The draws form one running sequence, so the number and order of the
 * zkt_rand calls are part of the result: one added, dropped or moved changes what follows it until
 * the next zkt_srand.
 */
#include "FilmParticles.h"

#include "foundation/FixedMath.h"
#include "foundation/FloatToInt.h"
#include "foundation/MatrixRecord.h"
#include "render/lightrays/GradientTextures.h"
#include "render/paths/CFixedPathBuilder.h"
#include "render/paths/LPath.h"
#include "render/paths/TextureUtilities.h"
#include "zktport/CRandom.h"

#include <algorithm>
#include <cmath>
#include <memory>

ZKT_BEGIN_NAMESPACE

namespace filmdamage {

namespace {

constexpr float kTwoPi = 6.2831855f;
// 411776 / 65536 is about 6.28320, one 16.16 step above 2 pi in radians, so the arc does not fall
// short of its start.
constexpr SInt32 kFullTurn = 0x64880;
constexpr UInt8 kFilled = 1, kStroked = 2;

// Saturating 16.16: a pen or point beyond the range draws at its edge.
SInt32 Fx(double v) {
    return DoubleToFixed(v);
}

// Draws the builder's path scaled from the reference size to the target's.
void DrawPath(const CFixedPathBuilder& builder, PixWorld& target, double refWidth, double refHeight,
              double pen, UInt8 fill, const Pix32* solid, TFixedTexture* texture, BlitRows rows) {
    // Owns the texture from entry, so the return for an empty band frees it too. Further down
    // release() gives it up to the path, and it must not be touched here after that.
    std::unique_ptr<TFixedTexture, void (*)(TFixedTexture*)> owned(texture, [](TFixedTexture* t) {
        if (t)
            DisposeTexture(t);
    });
    if (rows.first >= rows.end)
        return;
    std::unique_ptr<LPath> path(builder.GetLPath());
    MatrixRecord matrix;
    MatrixSetIdentity(&matrix);
    MatrixScale(&matrix, Fx(target.Width() / refWidth), Fx(target.Height() / refHeight), 0, 0);
    path->SetMatrix(&matrix);
    path->SetPen(Fx(pen));
    path->SetFillType(EPathFillType(fill));
    if (solid)
        path->SetSolidColor(PackStopColor(*solid));
    if (owned)
        path->SetTexture(owned.release());
    BlitDevice device;
    target.GetBlitDevice(&device);
    path->Draw(device, kRenderAllLines, rows);
}

} // namespace

double RandRangeD(double lo, double hi) {
    const int r = zkt_rand();
    // The single-precision factor is slightly small: a draw of 32767 gives 1 - 2^-30 of the span,
    // so in double hi is not quite reached and truncating 2..6 gives 2 to 5. Narrowed to float it
    // can round up to hi. With lo above hi the result still lies between the two.
    return lo + double(r) * double(1.0f / 32767.0f) * (hi - lo);
}

float Rand01() {
    return float(zkt_rand() / 32767.0);
}

BaseFilmParticle::BaseFilmParticle(PixWorld* target, long seed, float minOpacity, float maxOpacity,
                                   long refWidth, long refHeight)
    : seed(seed), target(target), refWidth(refWidth), refHeight(refHeight) {
    // Truncated, and 2.55f lies a little under 2.55, so 100 % gives 254 and 40 % gives 101.
    opacity = TruncToSInt32(PercentTo255(RandRange(minOpacity, maxOpacity)));
    x = RandRange(1.0f, float(refWidth - 1));
    // The value is dropped but the draw counts: without it y and all later draws would shift by
    // one.
    zkt_rand();
    y = RandRange(1.0f, float(refHeight - 1));
}

CVerticalScratch::CVerticalScratch(PixWorld* target, long frame, long birth, long index, long seed,
                                   long minLife, long maxLife, float minOpacity, float maxOpacity,
                                   float minWidth, float maxWidth, float speed, long refWidth,
                                   long refHeight, Pix32 white, Pix32 black)
    : BaseFilmParticle(target, seed, minOpacity, maxOpacity, refWidth, refHeight), birth(birth) {
    color = (zkt_rand() & 1) ? white : black;
    velocity = RandRange(-speed, speed);
    minAlpha = RoundHalfAwayToSInt32(PercentTo255(minOpacity));
    maxAlpha = PercentTo255(maxOpacity);
    // Lifetimes are whole frames, short of the upper bound: 10 to 25 gives 10 to 24. A scratch
    // born at frame 100 with a life of 12 has 7 frames left at frame 105.
    const long life = long(TruncToSInt64(RandRangeD(double(minLife), double(maxLife))));
    lifeLeft = life - (frame - birth);
    alive = lifeLeft > 0 && frame >= birth;
    // The seed leaves the current frame out, so a scratch keeps one width for its whole life. The
    // generator stays on this sequence when the constructor returns.
    zkt_srand(unsigned(birth * 101 + index * 333 + seed));
    width = RandRange(minWidth, maxWidth);
}

void CVerticalScratch::Draw(long frame, const ShortRect* bounds, long index) {
    if (!alive || !target || !bounds)
        return;
    const double xNow = double(x) + double(frame - birth) * double(velocity);
    // Reseeded with the frame, so segment length, pens and opacities change from frame to frame,
    // while bands of the same frame repeat the same draws.
    zkt_srand(unsigned(frame + index));
    const long step = long(TruncToSInt32(RandRangeD(2, 6)));
    const double w = bounds->right - bounds->left, h = bounds->bottom - bounds->top;
    // Each segment is a path of its own because pen and alpha vary along the line. The last may
    // pass the bottom: rows 0 to 10 with step 4 start segments at 0, 4 and 8, the last ending at
    // 12.
    for (long row = bounds->top; row <= bounds->bottom; row += step) {
        CFixedPathBuilder builder;
        builder.MoveTo(Fx(xNow), Fx(double(row)), false);
        builder.LineTo(Fx(xNow), Fx(double(row + step)));
        const float pen = RandRange(0.5f * width, 1.5f * width);
        const long alpha = TruncToSInt32(RandRangeD(minAlpha, maxAlpha));
        color = SetPixAlpha(alpha, color);
        DrawPath(builder, *target, w, h, pen, kStroked, &color, nullptr, rows);
    }
}

CFilmDirt::CFilmDirt(PixWorld* target, long, float minOpacity, float maxOpacity, float minRadius,
                     float maxRadius, float complexityArg, float gradientArg, long refWidth,
                     long refHeight, Pix32 white, Pix32 black)
    : BaseFilmParticle(target, 0, minOpacity, maxOpacity, refWidth, refHeight) {
    color = (zkt_rand() & 1) ? white : black;
    radius = RandRange(minRadius, maxRadius);
    complexity = RandRange(2.0f, complexityArg);
    gradient = gradientArg * 0.002f;
    shape = std::floor(RandRange(0.0f, 2.0f)) == 0.0f ? kBlob : kSpot;
    blackColor = black;
}

void CFilmDirt::Draw(long, const ShortRect*, long) {
    if (!alive || !target)
        return;
    const Pix32 c = SetPixAlpha(opacity, color);
    const FixedPoint centre{Fx(x), Fx(y)};
    if (shape == kBlob) {
        CFixedPathBuilder builder;
        builder.MoveTo(Fx(x + radius), Fx(y), true);
        const float step = kTwoPi / complexity;
        const float end = kTwoPi - step;
        // The walk round the outline starts at a random angle, so the number of points varies.
        // With complexity 4 the step is 1.57 and the end 4.71; a start at 2.0 gives two points, at
        // 2.0 and 3.57.
        float a = RandRange(0.0f, end);
        // Bounded by the points a full turn can hold, should a stays put.
        for (long n = 0; a < end && n <= long(complexity) + 1; ++n) {
            const float px = x + Rand01() * radius * std::cos(a);
            const float py = y + Rand01() * radius * std::sin(a);
            builder.Curve2To(Fx(px), Fx(py));
            a = a + step;
        }
        builder.Curve2To(Fx(x + radius * std::cos(end)), Fx(y + radius * std::sin(end)));
        const double pen = (double(gradient) + 1.0) * double(radius) / 6.0;
        // A radius of 0 leaves nothing to draw. Returning here, after the outline's draws and
        // before the gradient is created, keeps the sequence and leaves no texture to free.
        if (pen == 0.0)
            return;
        DrawPath(builder, *target, double(refWidth), double(refHeight), pen, kFilled, nullptr,
                 CreatePenGradient(2, c, SetPixAlpha(0, c)), rows);
    } else if (shape == kSpot) {
        const float r = RandRange(1.0f, radius * 0.5f);
        const float ox = RandRange(-0.5f * r, 0.5f * r);
        const float oy = RandRange(-0.5f * r, 0.5f * r);
        CFixedPathBuilder builder;
        builder.MoveTo(Fx(x + r), Fx(y), false);
        builder.ArcTo(0, kFullTurn, Fx(r), centre, false);
        // The cap matters because SetPixAlpha keeps only the low 8 bits: an opacity of 200 gives
        // 300, which would wrap to 44 instead of stopping at 255.
        const Pix32 inner =
            SetPixAlpha(TruncToSInt32(std::min(double(opacity) * 1.5, 255.0)), color);
        const Pix32 outer = SetPixAlpha(0, c);
        const FixedPoint shifted{Fx(x + ox), Fx(y + oy)};
        DrawPath(builder, *target, double(refWidth), double(refHeight), r / 8.0, kFilled, &inner,
                 CreateRadialGradient(&shifted, Fx(r), 2, inner, outer), rows);
    }
}

CFilmHair::CFilmHair(PixWorld* target, long, float minOpacity, float maxOpacity, float thickness,
                     float lengthArg, float widthArg, long refWidth, long refHeight)
    : BaseFilmParticle(target, 0, minOpacity, maxOpacity, refWidth, refHeight),
      thickness(thickness) {
    length = RandRange(1.0f, lengthArg);
    width = RandRange(1.0f, widthArg);
    hairOpacity = TruncToSInt32(PercentTo255(RandRange(minOpacity, maxOpacity)));
}

void CFilmHair::Draw(long, const ShortRect*, long) {
    if (!alive || !target)
        return;
    // Written as a negation so that NaN lands here too. The six draws equal those of one pass of
    // the loop below.
    if (!(thickness > 0)) {
        for (int i = 0; i < 6; ++i)
            zkt_rand();
        return;
    }
    CFixedPathBuilder builder;
    builder.MoveTo(Fx(x + 10), Fx(y), false);
    float w = width, l = length;
    // Each pass uses up part of the width and length left, and the strand ends when either runs
    // out. While w is 1 or more dx is at least 1; once w is below 1, dx lies between w and 1 and
    // finishes it, so a width of 50 takes at most about 50 passes.
    do {
        const float dx = RandRange(1.0f, w);
        const float dy = RandRange(1.0f, l);
        const float c1x = x + RandRange(-w / 2, w / 2);
        const float c1y = y + RandRange(-l / 2, l / 2);
        const float c2x = x + RandRange(-w, w);
        const float c2y = y + RandRange(-l, l);
        builder.CurveTo(Fx(c1x), Fx(c1y), Fx(c2x), Fx(c2y), Fx(x + dx), Fx(y + dy));
        w = w - dx;
        l = l - dy;
        // The particle's own position moves to the end of the curve, so the next piece joins on; a
        // second Draw would start from the strand's end.
        x = x + dx;
        y = y + dy;
    } while (w > 0 && l > 0);
    const Pix32 black = SetPixAlpha(hairOpacity, Pix32::Black);
    DrawPath(builder, *target, double(refWidth), double(refHeight), thickness, kStroked, &black,
             nullptr, rows);
}

} // namespace filmdamage

ZKT_END_NAMESPACE
