/*
 * Gives a particle its position, motion and colour keys at birth, then answers for a later age
 * what size, colour and velocity it has. The random draws happen in the birth steps and their
 * results are stored, so the const methods that take an age draw nothing themselves. The colour
 * keys have two layouts, real colours or packed gradient data, and the emitter's start colour use
 * tells both SetColourKeys and ColorAt which one holds. Birth steps run under a guard that cancels
 * the render on an exception. The floor methods come last: they clip in unturned space and then
 * turn the points by the camera.
 */
#include "PixelParticle.h"

#include "ParticleGenerator.h"
#include "ParticleRotation.h"
#include "foundation/FloatToInt.h"
#include "image/PixWorld.h"
#include "platform/AlertBox.h"
#include "zktport/CRandom.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

ZKT_BEGIN_NAMESPACE

namespace {

bool Hidden(ParticleFloorRender render, float y, float floorY) {
    return PixelParticle::HiddenByFloor(render, y, floorY);
}

// Moves the hidden end a along the segment to b until it meets the floor.
void CutAtFloor(Vector3& a, const Vector3& b, float floorY) {
    float d = std::fabs(a.y - b.y);
    if (d < 1e-17)
        d = 1e-17f;
    // s is the hidden share of the segment: with a.y 30, b.y 10 and the floor at 20 it is 0.5, so
    // x and z move halfway to b. It must be taken before a.y is overwritten.
    const float s = std::fabs(a.y - floorY) / d;
    a.y = floorY;
    a.x -= s * (a.x - b.x);
    a.z -= s * (a.z - b.z);
}

// One draw of the runtime generator as a float, 0 to 32767.
float RandomDraw() {
    return float(zkt_rand());
}

// (1 - f) x value + f x the following emitter's value, when there is one.
float Interpolated(const GenerationEvent& e, float GenerationEventFields::*field, float f) {
    if (!e.followingEvent)
        return e.*field;
    // With f 0.25, a value of 8 here and 16 in the following emitter give 10.
    return (1 - f) * e.*field + f * (*e.followingEvent).*field;
}

// The grid cell offset of cell k along the axes whose spacing is above
// 1e-17, with c cells per axis.
Vector3 GridOffset(SInt32 k, SInt32 c, float sx, float sy, float sz) {
    const bool onX = sx > 1e-17, onY = sy > 1e-17, onZ = sz > 1e-17;
    const int d = int(onX) + int(onY) + int(onZ);
    // Cells are counted along an axis by division: none would divide by zero.
    if (c < 1)
        c = 1;
    // A single active axis takes k itself, whichever axis it is. With three axes the first is the
    // slowest: k 27 and c 4 give x 1, y 3 and z 2.
    SInt32 cell[3] = {k, 0, 0};
    if (d == 2) {
        cell[0] = k / c;
        cell[1] = k % c;
    } else if (d == 3) {
        cell[0] = k / c / c;
        cell[1] = k % c;
        cell[2] = (k / c) % c;
    }
    const SInt32 gx = onX ? cell[0] : cell[1];
    const SInt32 gy = onY ? (onX ? cell[1] : cell[0]) : cell[2];
    const SInt32 gz = onZ ? cell[d > 0 ? d - 1 : 0] : cell[2];
    return Vector3(float(gx) * sx, float(gy) * sy, float(gz) * sz);
}

// Runs a birth step; a failure shows its alert and cancels the render.
template <class Step> void Guarded(ParticleGenerator* generator, const char* alert, Step step) {
    // Whatever the step wrote before it threw stays in the particle.
    try {
        step();
    } catch (...) {
        PostStringAlert(alert);
        if (generator)
            generator->renderCancelled = true;
    }
}

constexpr double kTwoPi = 6.28318530718;

// Turns (a, b) by w: a' = a cos w - b sin w, b' = b cos w + a sin w.
void Turn(float& a, float& b, double w) {
    const double c = std::cos(w), s = std::sin(w);
    // a keeps its old value until b has been worked out from it.
    const float a1 = float(a * c - b * s);
    b = float(b * c + a * s);
    a = a1;
}

// A divisor below 1e-17 is replaced by 1e-17.
float Divisor(float d) {
    // The comparison is signed, so a negative length is replaced as well as zero.
    return double(d) < 1e-17 ? 1e-17f : d;
}

#if ZKT_IS_16BIT
constexpr SInt32 kFull = 0x8000;
#else
constexpr SInt32 kFull = 255;
#endif

// The limits apply in 64 bits before narrowing, so a step past either end stops at 0 or full scale
// instead of wrapping.
EngineChannel Channel(SInt64 v) {
    return EngineChannel(v < 0 ? 0 : (v > kFull ? kFull : v));
}

// The brightness step: toward full for g >= 0, toward 0 below.
EngineChannel Brighten(EngineChannel c, float g) {
    // The change is a share of the room left: in the 8-bit build a channel of 55 with g 0.5 gains
    // half of 200 and becomes 155, and with g -1 it becomes 0.
    const double change = g >= 0 ? double(kFull - c) * g : double(c) * g;
    return Channel(SInt64(c) + TruncToSInt32OrMin(change));
}

// The interpolation parameter of t within a half of length l: 16.16 fixed
// point in the 8-bit build, a fraction in the 16-bit build.
#if ZKT_IS_16BIT
using Parameter = float;
Parameter ParameterOf(float t, float l) {
    return t / l;
}
Parameter Limited(Parameter u) {
    return u < 0 ? 0 : (u > 1 ? 1 : u);
}
EngineChannel Mix(EngineChannel from, EngineChannel to, Parameter u) {
    return Channel(SInt64(from) + TruncToSInt32OrMin(double(SInt32(to) - SInt32(from)) * u));
}
#else
using Parameter = SInt32;
Parameter ParameterOf(float t, float l) {
    // A t of 10 in a length of 40 gives 16384, a quarter of 65536.
    return TruncToSInt32OrMin(double(t * 65536.0f / l));
}
Parameter Limited(Parameter u) {
    return u < 0 ? 0 : (u > 65536 ? 65536 : u);
}
EngineChannel Mix(EngineChannel from, EngineChannel to, Parameter u) {
    // From 40 to 240 with u 16384 the result is 40 + 50 = 90. For a falling channel the shift
    // rounds down, so the smallest positive u already lowers it by 1.
    return Channel(SInt64(from) + ((SInt64(SInt32(to) - SInt32(from)) * u) >> 16));
}
#endif

// The layer's opacity weighting of a gradient key's opacity.
EngineChannel Weighted(EngineChannel opacity, EngineChannel pixelAlpha) {
#if ZKT_IS_16BIT
    return Channel((SInt64(opacity) * pixelAlpha) >> 15);
#else
    // The added 1 makes full alpha neutral: 200 x 256 >> 8 stays 200, whereas 200 x 255 >> 8 would
    // be 199.
    return Channel((SInt64(opacity) * (pixelAlpha + 1)) >> 8);
#endif
}

// A sample point in the colour layers.
struct LayerPoint {
    SInt32 x = 0;
    SInt32 y = 0;
};

SInt32 ClampTo(SInt64 v, SInt32 limit) {
    // The upper limit goes first: an empty layer passes limit -1, and the second test lifts that
    // back to 0. ReadKey then turns the point down by the layer's size.
    if (v > limit)
        v = limit;
    return v <= 0 ? 0 : SInt32(v);
}

// Copies the layer's pixel at p into key; false, with key kept, when the
// layer has no pixel there.
bool ReadKey(const PixWorld* layer, LayerPoint p, EnginePixel& key) {
    if (!layer || !layer->Valid() || p.x < 0 || p.y < 0 || p.x >= layer->Width() ||
        p.y >= layer->Height())
        return false;
    key = layer->Pixel(p.y, p.x);
    return true;
}

// A sampled key's alpha weighted by the custom opacity it held on entry.
EngineChannel EntryWeighted(EngineChannel entry, EngineChannel sampled) {
#if ZKT_IS_16BIT
    return Channel((SInt64(sampled) * entry) >> 15);
#else
    // An entry opacity of 127 halves a sampled 200: 128 x 200 >> 8 is 100.
    return Channel((SInt64(entry) + 1) * sampled >> 8);
#endif
}

// Same rule as Brighten, applied to the three colours of a stored key; alpha is left out because
// opacity is weighted separately.
void Vary(EnginePixel& key, float f) {
    const bool darken = f < 0;
    for (EngineChannel* c : {&key.red, &key.green, &key.blue}) {
        const double change = darken ? double(*c) * f : double(kFull - *c) * f;
        *c = Channel(SInt64(*c) + TruncToSInt32OrMin(change));
    }
}

} // namespace

void PixelParticle::SampleLayerColors(float x0, float y0, float z0) {
    // Drawing and setting are separate steps: SetColourKeys takes no random number itself, so its
    // keys depend only on the draws handed to it and on the emitter and layers.
    Guarded(generator, "670", [&] { SetColourKeys(DrawColourKeys(x0, y0, z0)); });
}

PixelParticle::ColourDraws PixelParticle::DrawColourKeys(float x0, float y0, float z0) const {
    const ParticleGenerator* g = generator;
    const ParticleSystemProperties* props = g->properties;
    const PixWorld* startLayer = g->startColorSource;
    const ShortRect box = startLayer ? startLayer->Box() : ShortRect();
    const SInt32 w = box.Width(), h = box.Height();

    // Every draw comes first, whatever route follows.
    ColourDraws d;
    d.x = x0;
    d.y = y0;
    d.z = z0;
    // With w 101, draws of 0 to 32767 give columns 0 to 99. With w 0 the product is at most 32767
    // below zero, and the division cuts it to 0.
    d.random1X = SInt32(zkt_rand()) * (w - 1) / 32768;
    d.random1Y = SInt32(zkt_rand()) * (h - 1) / 32768;
    d.random2X = SInt32(zkt_rand()) * (w - 1) / 32768;
    d.random2Y = SInt32(zkt_rand()) * (h - 1) / 32768;
    d.gradient = float(zkt_rand() / 32767.0);
    const float startVariance = props ? props->startBrightnessVariance : 0;
    d.startVary = float(double(float(zkt_rand()) * startVariance) / 32767.0);
    d.midVary = d.startVary;
    d.endVary = d.startVary;
    // With one shared brightness the mid draw is left out, so this setting also shifts the numbers
    // that later draws receive.
    if (!props || !props->sameBrightnessVariation) {
        const float midVariance = props ? props->midBrightnessVariance : 0;
        d.midVary = float(double(float(zkt_rand()) * midVariance) / 32767.0);
        // The end key takes no draw of its own; it reuses the gradient value.
        d.endVary = (props ? props->endBrightnessVariance : 0) * d.gradient;
    }
    return d;
}

// The three keys must hold the emitter's colours and opacities on entry. They are replaced here,
// so a second run would weight opacities that are already weighted.
void PixelParticle::SetColourKeys(const ColourDraws& d) {
    const ParticleGenerator* g = generator;
    const GenerationEvent& e = *event;
    // The opacities are saved now because sampling or packing overwrites the keys that hold them.
    const EngineChannel entryStart = startColor.alpha;
    const EngineChannel entryMid = midColor.alpha;
    const EngineChannel entryEnd = endColor.alpha;
    SInt32 midFactor = ZKT_IS_16BIT ? SInt32(entryMid) : SInt32(entryMid) + 1;
    const PixWorld* startLayer = g->startColorSource;
    const ShortRect box = startLayer ? startLayer->Box() : ShortRect();
    const SInt32 w = box.Width(), h = box.Height();
    const float x0 = d.x, y0 = d.y, z0 = d.z;
    LayerPoint random1, random2;
    random1.x = d.random1X;
    random1.y = d.random1Y;
    random2.x = d.random2X;
    random2.y = d.random2Y;
    const ParticleColorUse startUse = e.startColorUse;
    const ParticleColorUse midUse = e.midColorUse;
    const ParticleColorUse endUse = e.endColorUse;
    const float gradient = d.gradient;
    const float startVary = d.startVary, midVary = d.midVary, endVary = d.endVary;

    if (startUse == ColorUseGradientLeftToRight || startUse == ColorUseGradientTopToBottom) {
        // A gradient value of 1 gives an index one past the last row or column; ColorAt limits it
        // when it reads the layer.
        const SInt32 index = TruncToSInt32OrMin(
            double(float(startUse == ColorUseGradientLeftToRight ? h : w) * gradient));
        // A gradient reads its colour from the layer at each age, so the key slots are free for
        // other data: startColor carries the bits of the brightness, endColor those of the index,
        // and midColor the start, mid and end opacities. ColorAt unpacks exactly this layout, so
        // the two must change together.
        std::memcpy(static_cast<EnginePixelBase*>(&startColor), &startVary, sizeof startVary);
        std::memcpy(static_cast<EnginePixelBase*>(&endColor), &index, sizeof index);
        midColor.alpha = entryStart;
        midColor.red = e.useMidpoint ? entryMid : EngineChannel((entryStart + entryEnd) >> 1);
        midColor.green = entryEnd;
        return;
    }

    const bool shapesOwnColour = g->customShapeFrameCount != 0 && !g->customShapeUsesColor;
    const bool allCustom = startUse == ColorUseCustomColor && endUse == ColorUseCustomColor &&
                           (midUse == ColorUseCustomColor || midUse == ColorUseUnused);
    // When the custom shapes bring their own colour, or no key asks for a layer, the keys keep
    // their entry values; the brightness changes below still apply.
    if (!shapesOwnColour && !allCustom) {
        const SInt32 cw = w >> 1, ch = h >> 1;
        // A production area narrower than 1 counts as 1, which keeps the two scale factors finite.
        const float sx = e.productionWidth < 1 ? 1.0f : e.productionWidth;
        const float sy = e.productionHeight < 1 ? 1.0f : e.productionHeight;
        const long double kx = (long double)w / sx, ky = (long double)h / sy;
        // The colour use itself is the index, which works because the five layer uses have the
        // values 0 to 4. The comparisons with ColorUseRandomSource2 below keep larger values out.
        LayerPoint points[5];
        // Stretches the production area over the layer about the layer's centre: with w 400 and a
        // production width of 100, x0 210 lies 10 from the centre and lands on column 240.
        const SInt64 systemX = SInt64(TruncToSInt32OrMin((x0 - cw) * kx)) + cw;
        const SInt64 systemY = SInt64(TruncToSInt32OrMin((y0 - ch) * ky)) + ch;
        // Takes the particle's own position, not the point passed in, and shrinks its distance
        // from the centre to a tenth: in a layer 400 wide, x 300 reads column 210.
        const SInt64 updateX = SInt64(TruncToSInt32OrMin((double(position.x) - cw) / 10)) + cw;
        const SInt64 updateY = SInt64(TruncToSInt32OrMin((double(position.y) - ch) / 10)) + ch;
        const Vector3 seen = g->camera.ViewThruCamera(Vector3(x0, y0, z0), true);
        points[ColorUseSourceWithinSystem].x = ClampTo(systemX, w - 1);
        points[ColorUseSourceWithinSystem].y = ClampTo(systemY, h - 1);
        points[ColorUseSourceUpdate].x = ClampTo(updateX, w - 1);
        points[ColorUseSourceUpdate].y = ClampTo(updateY, h - 1);
        points[ColorUseSourcePoint].x = ClampTo(TruncToSInt32OrMin(seen.x), w - 1);
        points[ColorUseSourcePoint].y = ClampTo(TruncToSInt32OrMin(seen.y), h - 1);
        points[ColorUseRandomSource] = random1;
        points[ColorUseRandomSource2] = random2;

        // A layer without pixels leaves its keys as the emitter gave them.
        if (startUse <= ColorUseRandomSource2 && ReadKey(startLayer, points[startUse], startColor))
            startColor.alpha = EntryWeighted(entryStart, startColor.alpha);
        if (endUse <= ColorUseRandomSource2 && ReadKey(g->endColorSource, points[endUse], endColor))
            endColor.alpha = EntryWeighted(entryEnd, endColor.alpha);
        // Unlike the other two keys, the mid key's alpha is not weighted on reading; midFactor
        // does that at the end.
        if (midUse <= ColorUseRandomSource2)
            ReadKey(g->midColorSource, points[midUse], midColor);
        else if (midUse != ColorUseUnused)
            --midFactor;
    }

    // The mean is taken after both ends are sampled but before Vary, so the mid key gets only its
    // own brightness change and not those of the ends.
    if (midUse == ColorUseUnused) {
        const EnginePixel s = startColor, t = endColor;
        midColor = EnginePixel(
            EngineChannel((s.alpha + t.alpha) >> 1), EngineChannel((s.red + t.red) >> 1),
            EngineChannel((s.green + t.green) >> 1), EngineChannel((s.blue + t.blue) >> 1));
    }
    Vary(startColor, startVary);
    Vary(midColor, midVary);
    Vary(endColor, endVary);
    if (e.useMidpoint)
        midColor.alpha = Channel((SInt64(midColor.alpha) * midFactor) >> (ZKT_IS_16BIT ? 15 : 8));
    else
        midColor.alpha = EngineChannel((startColor.alpha + endColor.alpha) >> 1);
}

float PixelParticle::SizeFactorAt(float age) const {
    const GenerationEvent& e = *event;
    const float life = generator->lifeSpan;
    if (!e.useMidpoint)
        return e.startSize + (e.endSize - e.startSize) * age / Divisor(life);
    // With a life of 10 and a midpoint at 0.4, m is 4, and age 7 lies halfway from midpointSize to
    // endSize.
    const float m = life * e.midpointLocation;
    if (age < m)
        return e.startSize + (e.midpointSize - e.startSize) * age / Divisor(m);
    // A midpoint at 1 makes this length 0; at the end of life the numerator is 0 too, and Divisor
    // lets the result be midpointSize instead of 0 / 0.
    return e.midpointSize + (e.endSize - e.midpointSize) * (age - m) / Divisor(life - m);
}

EnginePixel PixelParticle::ColorAt(float age) const {
    const GenerationEvent& e = *event;
    const ParticleGenerator& g = *generator;
    const float life = g.lifeSpan;
    // This is the particle's own varied midpoint, whereas SizeFactorAt bends at the emitter's.
    const float m = life * midpointLocation;
    float t = age;
    float length = m;
    const bool firstHalf = t <= m;
    if (!firstHalf) {
        // From here on t counts from the midpoint: with a life of 10 and m 4, age 7 becomes 3 in a
        // length of 6.
        t -= m;
        length = life - m;
    }
    EnginePixel from = firstHalf ? startColor : midColor;
    EnginePixel to = firstHalf ? midColor : endColor;
    const bool gradient = e.startColorUse == ColorUseGradientLeftToRight ||
                          e.startColorUse == ColorUseGradientTopToBottom;
    if (gradient) {
        const PixWorld* layer = g.startColorSource;
        const ShortRect box = layer ? layer->Box() : ShortRect();
        const SInt32 w = box.Width(), h = box.Height();
        // The slots hold a brightness, an index and opacities here, no colour
        // to fall back on: a layer without pixels gives transparent black.
        if (!layer || !layer->Valid() || w <= 0 || h <= 0)
            return EnginePixel(0, 0, 0, 0);
        // The slots are copied out as raw bytes, mirroring the memcpy calls in SetColourKeys.
        SInt32 index;
        std::memcpy(&index, &endColor, sizeof index);
        float brightness;
        std::memcpy(&brightness, &startColor, sizeof brightness);
        const float along = age / Divisor(life);
        SInt32 x, y;
        if (e.startColorUse == ColorUseGradientLeftToRight) {
            x = TruncToSInt32OrMin(double(float(w) * along));
            y = index;
        } else {
            x = index;
            y = TruncToSInt32OrMin(double(float(h) * along));
        }
        // At the end of life along is 1 and the coordinate equals the layer's size, so it has to
        // be brought back to the last pixel.
        x = x < 0 ? 0 : (x > w - 1 ? w - 1 : x);
        y = y < 0 ? 0 : (y > h - 1 ? h - 1 : y);
        EnginePixel pixel = layer->Pixel(y, x);
        pixel.red = Brighten(pixel.red, brightness);
        pixel.green = Brighten(pixel.green, brightness);
        pixel.blue = Brighten(pixel.blue, brightness);
        const EngineChannel opacity[3] = {midColor.alpha, midColor.red, midColor.green};
        // Both ends share one pixel: the colour changes by moving along the layer with age, and
        // only the alpha is mixed between them.
        from = to = pixel;
        from.alpha = Weighted(opacity[firstHalf ? 0 : 1], pixel.alpha);
        to.alpha = Weighted(opacity[firstHalf ? 1 : 2], pixel.alpha);
    }
    const Parameter u = ParameterOf(t, length);
    Parameter weighted = u;
    // Unequal alphas cannot both be 0, so the sum that r divides by is positive. Going from 200 to
    // 50 gives r 0.4, which slows t and keeps the colour nearer the opaque start.
    if (e.startColorUse != ColorUseCustomColor && from.alpha != to.alpha) {
        // Toward the more opaque end.
        const float r = 2.0f * to.alpha / float(from.alpha + to.alpha);
        const float t2 = r < 1 ? t * r : t + (r - 1) * (1 - t);
        weighted = ParameterOf(t2, length);
    }
    weighted = Limited(weighted);
    EnginePixel c;
    c.red = Mix(from.red, to.red, weighted);
    c.green = Mix(from.green, to.green, weighted);
    c.blue = Mix(from.blue, to.blue, weighted);
    // Alpha follows the plain parameter; the weighting above bends only the colours.
    c.alpha = Mix(from.alpha, to.alpha, u);
    if (g.sparkleFade) {
        // The sine is kept as a float: a crest of 1 leaves the alpha whole.
        const float s =
            float(std::sin(double(t * g.sparkleFadeSpeed) + double(sparklePhase) * 6.28318530718));
        if (s <= 0) {
            c.alpha = 0;
        } else {
            // The sixth power presses weaker values down: 0.5 becomes about 0.016, so an alpha of
            // 200 drops to 3 and the particle shows mainly around the crests.
            const float f = s < 0.85f ? s * s * s * s * s * s : s;
            c.alpha = Channel(TruncToSInt32OrMin(double(float(c.alpha) * f)));
        }
    }
    return c;
}

// r1 and r2 choose the direction within the spread, so a particle holds its course only if both
// stay the same from call to call.
Vector3 PixelParticle::VelocityAt(float t, float r1, float r2) const {
    // The motion starts along -y, which is up, since HiddenByFloor takes larger y as below the
    // floor. The spread modes bend this vector, and the orientation turns it last.
    float x = 0, y = -speed, z = 0;
    if (std::fabs(frequency) > 1e-17 && std::fabs(amplitude) > 1e-17)
        x = float(amplitude * std::sin(double(t * frequency)));
    const float a = event->spreadAngle;
    const float p = event->spreadCharacter;
    if (a / 2 >= 1e-17) {
        switch (event->spreadMode) {
        case 0: { // Fountain
            // q flattens the fountain: p 0.5 gives q 0.5, halving one turn and doubling the other,
            // and p -0.5 gives q 2 for the reverse. Stopping at 0.9999 keeps q and 1 / q finite.
            const float q = p < 0 ? 1 / (std::max(p, -0.9999f) + 1) : 1 - std::min(p, 0.9999f);
            const float theta = r1 * a - a / 2;
            const double phi = double(r2) * kTwoPi;
            Turn(y, z, double(theta) * std::sin(phi) * q);
            Turn(x, y, double(theta) * std::cos(phi) / q);
            break;
        }
        case 1: { // Flat Fan
            const float ap = std::fabs(p);
            // At p 0 the angle is r1's alone; at p 1 or -1 it follows the moment of birth, so a of
            // 0.8 and a birthFraction of 0.25 give -0.2.
            Turn(x, y, ((1 - ap) * r1 + ap * birthFraction) * a - a / 2);
            break;
        }
        case 2: { // 3D
            const float theta = r1 * a - a / 2;
            // Stretches the speed before the turns: with p 1 it is 1.5 times as high at the edges
            // of the spread, r1 0 or 1, and unchanged in the middle.
            y = y * (1 + p * std::fabs(r1 - 0.5f));
            Turn(y, z, theta);
            Turn(x, z, double(r2) * kTwoPi);
            break;
        }
        case 3: { // Sine Cannon
            float n = (p + 1) * 10;
            // Keeping n at 1 or more means the remainder below is not taken by zero; the negated
            // test catches a NaN as well.
            if (!(n >= 1))
                n = 1;
            const SInt32 whole = TruncToSInt32OrMin(n);
            const SInt32 m = event->frameSerial % whole;
            // One sweep lasts n frames: p 0 gives n 10, and frame 13 with a birthFraction of 0.5
            // stands at 0.3 + 0.05 = 0.35 of a turn.
            const double psi = (double(float(m) / n) + double(birthFraction / n)) * kTwoPi;
            Turn(y, z, double(a) * std::sin(psi));
            Turn(x, z, psi);
            break;
        }
        case 4: { // Circular
            // With p 0 the tilt is a / 4 whatever r2 is, so the directions form a ring; any other
            // p lets r2 vary the tilt.
            Turn(y, z, double(a / 4) * (1 - std::fabs(r2 * p)));
            Turn(x, z, double(r1) * kTwoPi);
            break;
        }
        case 5: { // Spiral
            // k is the time for one full turn: p 0.5 gives 5. The lower limit of 0.75 keeps t / k
            // finite as p nears 1.
            float k = (1 - p) * 10;
            if (!(k >= 0.75f))
                k = 0.75f;
            Turn(y, z, r1 * a - a / 2);
            Turn(x, z, (double(t / k) + r2) * kTwoPi);
            break;
        }
        default:
            break;
        }
    }
    Vector3 v(x, y, z);
    RotateVector3(v, float(std::sin(double(orientation.x))), float(std::cos(double(orientation.x))),
                  float(std::sin(double(orientation.y))), float(std::cos(double(orientation.y))),
                  float(std::sin(double(orientation.z))), float(std::cos(double(orientation.z))),
                  0);
    return v;
}

void PixelParticle::InitializePosition() {
    Guarded(generator, "667", [this] {
        const GenerationEvent& e = *event;
        const ParticleGenerator& g = *generator;
        const float f = birthFraction;
        const float r = g.positionRandomness;
        const SInt32 tableWidth = g.productionLayerRect.Width();
        const SInt32 tableHeight = g.productionLayerRect.Height();
        // A table over an empty frame has no cell to read: placed as without one.
        const ProductionLayerPoint* table =
            tableWidth > 0 && tableHeight > 0 ? e.productionLayerTable : nullptr;
        float w = e.productionWidth, h = e.productionHeight;
        const float d = e.productionDepth;
        if (table) {
            w = float(tableWidth);
            h = float(tableHeight);
        }
        Vector3 offset;
        bool gridUsed = false;
        // positionRandomness blends two placements: 0 uses the grid alone, 1 the random point
        // alone, and values between mix them.
        if (r < 1.0f) {
            const SInt32 n = TruncToSInt32OrMin(e.birthRate);
            if (n != 0) {
                // The moment of birth selects the cell: a birth rate of 200 and f 0.25 give cell
                // 50.
                const SInt32 k = TruncToSInt32OrMin(double(n) * f);
                offset =
                    GridOffset(k, e.gridResolution, e.gridSpacingX, e.gridSpacingY, e.gridSpacingZ);
                gridUsed = true;
            }
        }
        if (r > 1e-17) {
            const float rx = RandomDraw() * w / 32767.0f;
            const float ry = RandomDraw() * h / 32767.0f;
            const float rz = RandomDraw() * d / 32767.0f;
            // With r 0.25, a grid offset of 40 and a random one of 80 give 50.
            if (gridUsed)
                offset = Vector3((1 - r) * offset.x + r * rx, (1 - r) * offset.y + r * ry,
                                 (1 - r) * offset.z + r * rz);
            else
                offset = Vector3(rx, ry, rz);
        }
        Vector3 c = e.center;
        if (e.followingEvent) {
            const Vector3& n = e.followingEvent->center;
            c = Vector3((1 - f) * c.x + f * n.x, (1 - f) * c.y + f * n.y, (1 - f) * c.z + f * n.z);
        }
        if (!table) {
            position =
                Vector3(c.x - w / 2 + offset.x, c.y - h / 2 + offset.y, c.z - d / 2 + offset.z);
        } else {
            SInt32 column = TruncToSInt32OrMin(offset.x);
            SInt32 row = TruncToSInt32OrMin(offset.y);
            // A draw of 32767 makes the offset equal to the full width, one column past the table,
            // so the limits are needed before the lookup.
            column = column < 0 ? 0 : (column > tableWidth - 1 ? tableWidth - 1 : column);
            row = row < 0 ? 0 : (row > tableHeight - 1 ? tableHeight - 1 : row);
            const ProductionLayerPoint& cell = table[SInt64(row) * tableWidth + column];
            const float z = c.z - d / 2 + offset.z;
            // The cell supplies a frame point that UnView carries to depth z; only x and y are
            // taken from the result, and z stays as worked out above.
            const Vector3 p =
                g.camera.UnView(Vector2(float(SInt64(cell.x) + g.productionLayerOriginX),
                                        float(SInt64(cell.y) + g.productionLayerOriginY)),
                                z);
            position = Vector3(p.x, p.y, z);
        }
        // A sizeVariance of 0.5 gives sizes from 20 to 30.
        size = (RandomDraw() * e.sizeVariance / 32767.0f + 1.0f) * 20.0f;
        const float m = e.midpointLocation;
        const float v = RandomDraw() / 32767.0f * e.midpointVariance;
        // The shift is a share of the room on its side, so a midpoint within 0 to 1 stays there
        // for v from -1 to 1: from 0.4, v 0.5 leads to 0.7 and v -0.5 to 0.2.
        midpointLocation = v >= 0 ? m + v * (1 - m) : m + v * m;
    });
}

void PixelParticle::InitializeMotion() {
    Guarded(generator, "668", [this] {
        const GenerationEvent& e = *event;
        const float f = birthFraction;
        const float tumble = Interpolated(e, &GenerationEventFields::tumble, f);
        const float spin = Interpolated(e, &GenerationEventFields::spin, f);
        const float rotate = Interpolated(e, &GenerationEventFields::rotate, f);
        const float s = Interpolated(e, &GenerationEventFields::velocity, f);
        const float sv = Interpolated(e, &GenerationEventFields::velocityVariance, f);
        // The variance is a full width centred on s: 100 with a variance of 20 gives 90 to 110.
        // The draws from here down depend on their order, so moving one changes the other fields'
        // values.
        speed = s + RandomDraw() * sv / 32767.0f - sv / 2;
        const float a = e.amplitude, q = e.frequency;
        // This variation only adds: a variance of 0.5 spreads the amplitude from a to 2a.
        amplitude = a + RandomDraw() * a * 2.0f * e.amplitudeVariance / 32767.0f;
        frequency = q + RandomDraw() * q * 2.0f * e.frequencyVariance / 32767.0f;
        variation = RandomDraw() / 32767.0f;
        sparklePhase = RandomDraw() / 32767.0f;
        orientation = Vector3(-tumble, -spin, rotate);
    });
}

// A point exactly on the floor is drawn by the above pass and hidden by the below pass, so the two
// do not both draw it.
bool PixelParticle::HiddenByFloor(ParticleFloorRender render, float y, float floorY) {
    if (render == FloorRenderAbove)
        return y > floorY;
    if (render == FloorRenderBelow)
        return y <= floorY;
    return false;
}

void PixelParticle::SwapWith(PixelParticle& o) noexcept {
    using std::swap;
    SwapFields(o);
    swap(size, o.size);
    swap(midpointLocation, o.midpointLocation);
    swap(amplitude, o.amplitude);
    swap(frequency, o.frequency);
    swap(variation, o.variation);
    swap(sparklePhase, o.sparklePhase);
    swap(generator, o.generator);
    swap(event, o.event);
    // Exchanging the pointers leaves each chain with one owner, so neither destructor frees the
    // other's points.
    swap(trail, o.trail);
}

PixelParticle::~PixelParticle() {
    // Deleting the newest point is enough, because its destructor frees the older ones.
    delete trail;
    trail = nullptr;
}

bool PixelParticle::FloorClipAndRotate() {
    if (!generator || !generator->camera.Initialized())
        return false;
    // The height is tested before the turn, since floorY is compared with unturned positions. The
    // turn happens in place, so a second call would turn the point again.
    if (Hidden(generator->floorRender, position.y, generator->floorY)) {
        visible = false;
        return false;
    }
    position = generator->camera.Rotate(position);
    return true;
}

bool PixelParticle::FloorClipAndRotateLine() {
    // Without a trail there is no segment to cut or turn: the particle stays
    // where it is, and its drawing ends the pass.
    if (!trail)
        return false;
    if (!generator || !generator->camera.Initialized())
        return false;
    const ParticleFloorRender render = generator->floorRender;
    const float floorY = generator->floorY;
    Vector3& head = position;
    Vector3& tail = trail->position;
    // Both ends are judged before either is moved, because a cut places its end on the floor and
    // would change the answer.
    const bool headHidden = Hidden(render, head.y, floorY);
    const bool tailHidden = Hidden(render, tail.y, floorY);
    if (headHidden && tailHidden) {
        visible = false;
        return false;
    }
    if (headHidden)
        CutAtFloor(head, tail, floorY);
    else if (tailHidden)
        CutAtFloor(tail, head, floorY);
    const ParticleCamera& c = generator->camera;
    // Older points are turned without being cut. The loop starts behind the tail, which is turned
    // on its own below and must not be turned twice.
    for (ParticleTrailPoint* p = trail->next; p; p = p->next)
        p->position = c.Rotate(p->position);
    head = c.Rotate(head);
    tail = c.Rotate(tail);
    return true;
}

ZKT_END_NAMESPACE
