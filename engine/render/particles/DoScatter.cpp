/*
 * Runs one frame of the particle scatter effect from a block of parameters. DoScatter converts
 * percentages, fractions and degrees into working units, builds a ScatterMap, sets it up in stages
 * and has it either distort the source or draw it as particles. When the settings describe
 * particles at rest, it finishes by copying the source's alpha over the result. Bad arguments end
 * the call without drawing, and failing to prepare the inverted brightness image also raises a
 * memory alert.
 */
#include "DoScatter.h"

#include "ParticleMemoryBudget.h"
#include "foundation/ChannelMath.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr double kTurn = 6.28318530718;
constexpr double kQuarter = 1.570796326795;
constexpr double kThreeQuarters = 4.7123889803850005;

// The offset rotates the zero direction: with three quarters of a turn added, 0 degrees becomes 3
// pi / 2 and 90 degrees a full turn.
double Radians(float degrees, double offset) {
    return double(degrees) * kTurn / 360 + offset;
}

// Accepts null, so optional images can be tested directly.
bool HasPixels(const PixWorld* w) {
    return w && w->Valid() && w->Width() > 0 && w->Height() > 0;
}

// The brightness image inverted into a copy of our own: the passes read
// the same values as from an image inverted in place, and the caller's
// image stays as it was given.
bool InvertedCopy(const PixWorld& from, PixWorld& to) {
    const SInt32 w = from.Width(), h = from.Height();
    // The budget is checked in 64 bits before anything is allocated.
    if (!ParticleBytesFit(SInt64(w) * h, sizeof(EnginePixel)))
        return false;
    to.Size(ShortRect(SInt16(w), SInt16(h)));
    // Also catches sizes that do not fit the 16-bit rectangle, as those come back different from w
    // and h.
    if (!to.Valid() || to.Width() != w || to.Height() != h)
        return false;
    auto invert = [](EngineChannel v) {
        // The floor at 0 covers channel values above the nominal maximum.
        return EngineChannel(std::max<SInt32>(0, kEngineChannelMax - SInt32(v)));
    };
    for (SInt32 y = 0; y < h; ++y) {
        const EnginePixel* in = from.LineStart(y);
        EnginePixel* out = to.LineStart(y);
        for (SInt32 x = 0; x < w; ++x) {
            out[x].alpha = invert(in[x].alpha);
            out[x].red = invert(in[x].red);
            out[x].green = invert(in[x].green);
            out[x].blue = invert(in[x].blue);
        }
    }
    return true;
}

// The source's alpha into the destination, centred; rows and columns that
// fall outside a smaller destination are left out.
void CopyAlphaAtRest(const PixWorld& source, const PixWorld& destination) {
    if (!HasPixels(&destination))
        return;
    const SInt32 sw = source.Width(), sh = source.Height();
    const SInt32 dw = destination.Width(), dh = destination.Height();
    // Negative when the destination is smaller. A source 10 wide in a destination 4 wide gives ox
    // -3, so source columns 3 to 6 are copied.
    const SInt32 ox = (dw - sw) / 2, oy = (dh - sh) / 2;
    const SInt32 x0 = std::max(0, -ox), x1 = std::min(sw, dw - ox);
    const SInt32 y0 = std::max(0, -oy), y1 = std::min(sh, dh - oy);
    for (SInt32 y = y0; y < y1; ++y) {
        const EnginePixel* in = source.LineStart(y);
        // Shifting the row pointer by ox lets both rows share the index x; the x0 and x1 bounds
        // keep the access inside the destination.
        EnginePixel* out = destination.LineStart(y + oy) + ox;
        for (SInt32 x = x0; x < x1; ++x)
            out[x].alpha = in[x].alpha;
    }
}

} // namespace

SInt32 ScatterChannelMask(SInt32 channels) {
    // Choices 1 .. 4 each select a single bit and the later ones combine them, for example 5 gives
    // 12, which is 8 and 4. Anything outside 1 .. 13 selects all four bits.
    static const SInt32 kMasks[14] = {15, 8, 4, 2, 1, 12, 14, 9, 14, 11, 13, 6, 3, 5};
    return channels >= 1 && channels <= 13 ? kMasks[channels] : 15;
}

void DoScatter(Host* host, const PixWorld& source, const PixWorld& destination,
               const ParticleDataBlock* block, bool, ScatterMode mode) {
    if (!host || !block)
        return;
    const ParticleDataBlock& b = *block;
    const ShortRect box = source.Box();
    const float W = float(box.Width()), H = float(box.Height());
    // Centres arrive as fractions of the source size, so 0.5 is the middle.
    const float centerX = b.centerX * W, centerY = b.centerY * H;
    const float gravityCenterX = b.gravityCenterX * W, gravityCenterY = b.gravityCenterY * H;
    const double directionAngle = Radians(b.directionAngle, kThreeQuarters);
    const float drawAngle = float(Radians(b.drawAngle, kThreeQuarters));
    const float lightAngle = float(Radians(b.lightAngle, kThreeQuarters));
    const float lightStrength = b.lightStrength / 2;
    const float opacity = b.opacity / 100;
    const float scale = b.particleScale;
    const SInt32 channelMask = ScatterChannelMask(b.channels);
    const float ratio =
        float(ScatterMap::GetXYRatioFromParamValue(b.gridAspect, double(b.particleCount)));
    if (!source.Valid() || source.Width() <= 0)
        return;
    // The mode steers the setup below: 1 distorts, 2 and above add the 3D stage, and values
    // outside 0 .. 9 draw nothing.
    if (mode < 0 || mode > 9)
        return;

    float speed, variation, gravity, gravityAngle;
    ScatterMap::GetSpeedAndGravityParams(b.speed, b.speedVariation, b.gravity, b.gravityAngle,
                                         float(source.Width()), speed, variation, gravity,
                                         gravityAngle);
    float orderDegrees = b.orderAngle;
    // Declared at function level because colorWorld may point to it until DrawParticles has run.
    PixWorld inverted;
    PixWorld* colorWorld = b.colorWorld;
    // Reversing has two parts, turning the ordering direction by half a turn and inverting the
    // brightness image, so that both ways of ordering are flipped together.
    if (b.reverseOrder) {
        orderDegrees += 180;
        if (HasPixels(colorWorld)) {
            if (!InvertedCopy(*colorWorld, inverted)) {
                host->PostMemoryAlert();
                return;
            }
            colorWorld = &inverted;
        }
    }
    const float orderAngle = float(Radians(orderDegrees, kQuarter));
    SInt32 cutMode = b.cutMode;
    // Cut mode 1 is kept at quality 2 alone; other qualities fall back to 0.
    if (host->GetQuality() != 2 && cutMode == 1)
        cutMode = 0;

    const bool distortion = mode == 1;
    {
        // Distortion runs with size factor 1, size variation 1 and density 0 whatever the block
        // says, and skips the shape map as well.
        ScatterMap map(host, box, b.particleCount, ratio, distortion ? 1.0f : b.sizeFactor,
                       distortion ? 1.0f : b.sizeVariation, distortion ? 0.0f : b.density, scale,
                       mode, b.gridShape);
        // The map is set up in a fixed sequence: construct, shapes, 3D, motion, then drawing. Keep
        // new steps within that order.
        map.ConstructMap(b.seed, b.jitter);
        if (!distortion)
            map.UseShapeMap(host, b.shapes, b.shapeCount, b.shapeUseAlpha, b.shapeInvert, b.time,
                            b.shapeChoke, b.shapeMode, cutMode, b.shapeChoice);
        if (mode >= 2)
            map.Initialize3D(b.spinX, b.spinY, b.spinZ, b.spinVariation, b.depthFactor,
                             b.speedZFactor, b.speedZSign, b.spinSign, lightStrength, lightAngle,
                             b.lightColor, b.userData);
        map.Initialize(b.seed, variation, speed, b.direction, centerX, centerY, directionAngle,
                       b.gravityDirection, gravityCenterX, gravityCenterY, double(gravity),
                       double(gravityAngle), b.spiralRadius, b.angleSpread, b.opacityVariation);
        // Both branches write to destination, and the map is destroyed at the end of this scope,
        // before the alpha copy below.
        if (distortion)
            map.DistortMe(destination, source, PinMode(0), b.time, nullptr, 0);
        else
            map.DrawParticles(destination, source, b.time, opacity, b.zType, b.hidePastCenter,
                              b.orientation, orderAngle, b.spread, colorWorld, b.reverseOrder,
                              b.edgeCorrection, b.startFromSource, channelMask, b.motionBlur,
                              drawAngle, b.ageCurve, b.solidAtRest);
    }

    // Describes particles that fill their cells, have not moved and are fully opaque. It reads
    // opacity from the block, where full is 100, not the fraction computed above. A shape image
    // rules it out.
    const bool neutral = b.density >= 1 && !HasPixels(b.shapes) && b.sizeFactor >= 1 &&
                         b.sizeVariation >= 0 && b.jitter <= 0 && b.spiralRadius == 1 &&
                         scale == 1 && std::fabs(b.time) <= 1e-17f && b.opacity >= 100;
    // Replaces just the alpha, so a frame at rest matches the source's alpha exactly while keeping
    // the drawn colours. Mode 0 is left as drawn.
    if (mode != 0 && neutral)
        CopyAlphaAtRest(source, destination);
}

ZKT_END_NAMESPACE
