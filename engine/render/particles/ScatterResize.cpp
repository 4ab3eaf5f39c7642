/*
 * Draws a particle that is resized, lit or turned in depth by mapping a quad of a work buffer onto
 * a quad of the destination. DrawResize sets up the source, buffer and destination quads, and
 * ParticleSetup places and turns them and reports the angles. The buffer is then filled, either by
 * cutting the particle's shape or by copying the grid cell's surroundings, and ScaleColor shades
 * it from those same angles. Only then does DistortFrame read the buffer, so filling and shading
 * must come before it.
 */
#include "ScatterMap.h"
#include "foundation/ChannelMath.h"
#include "foundation/FloatToInt.h"
#include "image/Matrix4.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

void Rectangle(Vector2* q, float left, float top, float width, float height) {
    // Corners run clockwise from the top left. GrowQuad, the collapsed corners in ParticleSetup
    // and the mapping all count on this order.
    q[0] = Vector2(left, top);
    q[1] = Vector2(left + width, top);
    q[2] = Vector2(left + width, top + height);
    q[3] = Vector2(left, top + height);
}

// An edge's two end coordinates set about its mid-point at a half length
// of base + g times its length.
void Grow(float& a, float& b, float base, float g) {
    // With g at 0.5 and base 0 the edge keeps its length; base then adds that much at either end.
    // From 10 to 20 with base 1 the middle is 15 and the half length 6, giving 9 to 21.
    const float mid = (a + b) / 2, half = base + g * (b - a);
    a = mid - half;
    b = mid + half;
}

void GrowQuad(Vector2* q, float base, float g) {
    Grow(q[0].x, q[1].x, base, g);
    Grow(q[3].x, q[2].x, base, g);
    Grow(q[0].y, q[3].y, base, g);
    Grow(q[1].y, q[2].y, base, g);
}

void ClampQuad(Vector2* q, float width, float height) {
    for (int i = 0; i < 4; ++i) {
        q[i].x = std::clamp(q[i].x, 0.0f, width);
        q[i].y = std::clamp(q[i].y, 0.0f, height);
    }
}

} // namespace

// Returns false when there is nothing to draw. The turn outputs are written only for a depth
// particle, so the caller must preset them. With depthParticle set, the particle must really be a
// ScatterParticle3D, as the cast is unchecked.
bool ScatterMap::ParticleSetup(Particle* particle, Vector2* sourceRect, Vector2* bufferQuad,
                               Vector2* destQuad, float& turnX, float& turnY, float& turnZ,
                               float width, float height, float cellWidth, float cellHeight,
                               bool depthParticle) {
    const float x = particle->fX, y = particle->fY;
    if (!depthParticle) {
        if (x < -fParticleWidth || y < -fParticleHeight || x > fBoxWidth || y > fBoxHeight ||
            !particle->ParticleVisible())
            return false;
        Rectangle(destQuad, x, y, width, height);
        return std::isfinite(x + width) && std::isfinite(y + height);
    }
    auto& p = *static_cast<ScatterParticle3D*>(particle);
    const SInt32 W = fBox.Width(), H = fBox.Height();
    const float z = p.fZ;
    // Size follows the square root of the depth: z equal to the box width gives k 2 and half the
    // size, the same distance on the negative side gives double.
    const float k = float(std::sqrt(std::fabs(z / float(W))) + 1.0);
    float ws, hs;
    if (z > 0) {
        ws = width / k;
        hs = height / k;
    } else {
        ws = width * k;
        hs = height * k;
    }
    // Scaling keeps the centre in place: x 100 and width 40 shrunk to 20 give a left edge of 110.
    const float left = float((width - ws) / 2.0 + x), top = float((height - hs) / 2.0 + y);
    Rectangle(destQuad, left, top, ws, hs);
    float cx = float(left + ws / 2.0), cy = float(top + hs / 2.0);
    turnX = p.fAngleX;
    turnY = p.fAngleY;
    turnZ = p.fAngleZ;
    const float s = p.fSizeScale;
    switch (SInt32(p.fDrawMode)) {
    case 1: {
        // Points lie row by row: stride 5, row 2 and column 3 give 13, with corners 13, 14, 19 and
        // 18. The third index is the largest, so testing it alone bounds the others. A cell
        // outside the grid leaves the plain rectangle in destQuad.
        const SInt64 i = SInt64(p.fRow) * fGridStride + p.fColumn;
        const SInt64 corners[4] = {i, i + 1, i + 1 + fGridStride, i + fGridStride};
        if (p.fRow < 0 || p.fColumn < 0 || corners[2] >= SInt64(fGridPoints.size()))
            break;
        const Vector2 origin = destQuad[0];
        const Vector2 P0 = fGridPoints[size_t(corners[0])];
        const float sx = ws / cellWidth, sy = hs / cellHeight;
        for (int c = 0; c < 4; ++c) {
            const Vector2 P = fGridPoints[size_t(corners[c])];
            bufferQuad[c] = P;
            // Offsets are taken from the cell's first corner, so that corner stays on the
            // rectangle's origin while the others keep the cell's bent outline, scaled.
            destQuad[c] = Vector2(origin.x + (P.x - P0.x) * sx, origin.y + (P.y - P0.y) * sy);
        }
        const float g = float(fSizeFactor * s / 2.0);
        GrowQuad(bufferQuad, 1.0f, g);
        // One buffer pixel is ws / cellWidth destination pixels wide, so this base widens the
        // destination in step with the buffer quad's base of 1.
        GrowQuad(destQuad, ws / cellWidth, g);
        ClampQuad(bufferQuad, float(fBufferWidth), float(fBufferHeight));
        // The destination is held inside the buffer's extent only at time zero; later the piece
        // may travel out of it.
        if (std::fabs(p.fTime) < 1e-17f)
            ClampQuad(destQuad, float(fBufferWidth), float(fBufferHeight));
        if (fMode == 4) {
            // The pivot lies a sixth of the box width right of the first corner for pieces from
            // the left half, five sixths for the others: width 600 gives 100 or 500.
            float hx = float(W >> 1);
            if (sourceRect[0].x >= hx)
                hx *= 5.0f;
            cx = float(destQuad[0].x + hx / 3.0);
            cy = float(destQuad[0].y +
                       (sourceRect[3].y >= sourceRect[2].y ? ws * 3.0 / 5.0 : ws * 2.0 / 5.0));
        } else {
            cx = float((destQuad[0].x + destQuad[1].x + destQuad[2].x + destQuad[3].x) / 4.0);
            cy = float((destQuad[0].y + destQuad[1].y + destQuad[2].y + destQuad[3].y) / 4.0);
        }
        break;
    }
    case 2:
    case 3:
    case 4:
    case 5: {
        // Both centres must be read before any corner is overwritten below.
        const Vector2 b((bufferQuad[0].x + bufferQuad[1].x) / 2,
                        (bufferQuad[0].y + bufferQuad[3].y) / 2);
        const Vector2 d((destQuad[0].x + destQuad[1].x) / 2, (destQuad[0].y + destQuad[3].y) / 2);
        int a = 0, c = 0;
        switch (SInt32(p.fDrawMode)) {
        case 2:
            // Folding two neighbouring corners onto the centre leaves a triangle, here the top
            // one. Its centroid lies a third of the height above the rectangle's centre, hence the
            // pivot's move by 0.33.
            a = 2, c = 3;
            cy -= 0.33f * hs;
            break;
        case 3:
            a = 1, c = 2;
            cx -= 0.33f * ws;
            break;
        case 4:
            a = 0, c = 1;
            cy += 0.33f * hs;
            break;
        default:
            a = 0, c = 3;
            cx += 0.33f * ws;
            break;
        }
        bufferQuad[a] = bufferQuad[c] = b;
        destQuad[a] = destQuad[c] = d;
        break;
    }
    default:
        break;
    }
    // Negative z enlarges; beyond one box width on that side the piece is dropped.
    if (z < -float(W))
        return false;
    // Built after the switch, because the cases above move the pivot cx, cy.
    const Matrix4 turn(GetHost(), turnX, turnY, turnZ, fBox, float(W) * fDepthFactor + cx,
                       float(H) * fDepthFactor + cy, z, false);
    turn.TransformPoly(destQuad);
    // A position, size or turn that is no number has no quad to draw.
    for (int c = 0; c < 4; ++c)
        if (!std::isfinite(destQuad[c].x) || !std::isfinite(destQuad[c].y))
            return false;
    return true;
}

void ScatterMap::ScaleColor(const PixWorld& image, float turnX, float turnY) const {
    if (!image.Valid())
        return;
    // The factor is pi / 90, so the sine takes twice an angle in degrees: 45 gives 1, 90 gives 0
    // and 135 gives -1.
    const float a = float(std::sin(turnX * 0.03490658503988889));
    const float b = float(std::sin(turnY * 0.03490658503988889));
    const float L = a * fLightX + b * fLightY;
    SInt32 dR, dG, dB;
    if (L >= 0) {
        dR = TruncToSInt32(L * fLightRed);
        dG = TruncToSInt32(L * fLightGreen);
        dB = TruncToSInt32(L * fLightBlue);
    } else {
        // On the negative side one amount shifts the three colours alike, so the light's own
        // colour shows only when L is positive.
        dR = dG = dB = TruncToSInt32(L * fLightLevel);
    }
    auto shift = [](EngineChannel c, SInt32 d) {
        // Added in 64 bits, so a huge light amount is clamped rather than wrapped. Alpha is not
        // shaded.
        return EngineChannel(std::clamp<SInt64>(SInt64(c) + d, 0, kEngineChannelMax));
    };
    for (SInt32 r = 0; r < image.Height(); ++r) {
        EnginePixel* px = image.LineStart(r);
        for (SInt32 c = 0; c < image.Width(); ++c) {
            px[c].red = shift(px[c].red, dR);
            px[c].green = shift(px[c].green, dG);
            px[c].blue = shift(px[c].blue, dB);
        }
    }
}

bool ScatterMap::DrawResize(ScatterParticle* particle, EnginePixel* buffer, const PixWorld& source,
                            const PixWorld& destination, ParticleAlphaMap& alphaMap,
                            bool depthParticle) {
    const float s = particle->fSizeScale;
    const float ox = particle->GetOldX(), oy = particle->GetOldY();
    Vector2 sourceRect[4], bufferQuad[4], destQuad[4];
    Rectangle(sourceRect, ox, oy, s * fBaseWidth, s * fBaseHeight);
    Rectangle(bufferQuad, 0, 0, std::min(fMaxWidth, float(fBufferWidth)),
              std::min(fMaxHeight, float(fBufferHeight)));
    float turnX = 0, turnY = 0, turnZ = 0;
    const bool ok = ParticleSetup(particle, sourceRect, bufferQuad, destQuad, turnX, turnY, turnZ,
                                  s * fParticleWidth, s * fParticleHeight, s * fBaseWidth,
                                  s * fBaseHeight, depthParticle);
    if (GetFieldRendering())
        for (Vector2& v : destQuad)
            v.y *= 2.0f;
    if (!ok)
        return false;
    // A view onto the buffer, which must hold fBufferWidth times fBufferHeight pixels.
    const PixWorld image(fBufferWidth, fBufferHeight, SInt32(fBufferWidth * sizeof(EnginePixel)),
                         buffer);
    if (!fGridShaped) {
        if (!alphaMap.CookieCutParticle(source, particle, buffer, sourceRect, this)) {
            // A failed cut cancels the whole render, whereas a false from ParticleSetup merely
            // skips this particle; the caller sees false for both.
            CancelRender();
            return false;
        }
        if (fLightOn)
            ScaleColor(image, turnX, turnY);
    } else {
        float minX = bufferQuad[0].x, maxX = minX, minY = bufferQuad[0].y, maxY = minY;
        for (const Vector2& v : bufferQuad) {
            minX = std::min(minX, v.x);
            maxX = std::max(maxX, v.x);
            minY = std::min(minY, v.y);
            maxY = std::max(maxY, v.y);
        }
        // The buffer has the source's size; both limits keep the copy in each.
        const SInt32 sw = source.Valid() ? source.Width() : 0;
        const SInt32 sh = source.Valid() ? source.Height() : 0;
        // One pixel of margin is copied around the quad: 10.5 to 20.5 gives l 9 and r 21, columns
        // 9 to 20, as r is exclusive.
        const SInt32 l = std::max(0, TruncToSInt32(minX) - 1);
        const SInt32 t = std::max(0, TruncToSInt32(minY) - 1);
        const SInt32 r = std::min({fBufferWidth, TruncToSInt32(maxX) + 1, sw});
        const SInt32 b = std::min({fBufferHeight, TruncToSInt32(maxY) + 1, sh});
        for (SInt32 row = t; row < b; ++row)
            std::copy(source.LineStart(row) + l, source.LineStart(row) + r,
                      image.LineStart(row) + l);
        if (fLightOn && r > l && b > t) {
            // The block keeps the full buffer's row length, so shading steps correctly from row to
            // row yet touches only the pixels just copied.
            const PixWorld block(r - l, b - t, SInt32(fBufferWidth * sizeof(EnginePixel)),
                                 image.LineStart(t) + l);
            ScaleColor(block, turnX, turnY);
        }
    }
    // Centres the box in a destination of another size: 800 against 720 moves the quad by 40.
    const SInt32 dx = (destination.Width() - fBox.Width()) / 2;
    const SInt32 dy = (destination.Height() - fBox.Height()) / 2;
    if (dx != 0 || dy != 0)
        for (Vector2& v : destQuad) {
            v.x += float(dx);
            v.y += float(dy);
        }
    const SInt32 opacity = particle->Opacity();
    // The mapping weighs full coverage on the build's channel scale.
    const float weight = float(opacity) * float(kEngineChannelMax) / 255.0f;
    destination.DistortFrame(GetHost(), image, bufferQuad, destQuad, weight, 1, 0, 0,
                             EnginePixel::Black, nullptr, nullptr, SInt16(fQuality));
    return true;
}

ZKT_END_NAMESPACE
