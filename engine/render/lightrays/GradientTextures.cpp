/*
 * Builds radial, pen and centre gradient textures, each a single block holding a header and its
 * colour stops. The creators fix the stop count first, because the block is sized from it, then
 * fill in the stops with positions and middles in 2.30 and packed colours, and hand the raw block
 * to the caller. DistributeSpectrumStops respaces the stops of a finished radial texture in place.
 * ScaleColor and GetColorIndex work on colours and colour choices alone, and the trace functions
 * unpack a texture into readable text.
 */
#include "GradientTextures.h"

#include "foundation/LException.h"
#include "jobs/LensFlareTestParms.h"
#include "platform/SystemErrorBox.h"
#include "foundation/MatrixRecord.h"
#include "zktport/Statuses.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr SInt32 kOne = 0x40000000; // 1.0 in 2.30
constexpr float kFull = float(kEngineChannelMax);

// x * scale + 0.5 truncated, held to the 32-bit range.
SInt32 Scaled(double x, double scale) {
    const double v = x * scale + 0.5;
    // Written as a negated comparison so that NaN lands here too and becomes 0. Casting NaN or an
    // out-of-range double to an integer is undefined, so both limits are tested before the cast.
    if (!(v > -2147483648.0))
        return v != v ? 0 : SInt32(-2147483647 - 1);
    if (v >= 2147483647.0)
        return 2147483647;
    return SInt32(v);
}
// 1.0 becomes 0x40000000. The format reaches from -2 to just under 2, and values beyond that stick
// at the limits.
SInt32 ToFract(double x) {
    return Scaled(x, 1073741824.0);
}

// A truncated channel value held to the channel.
EngineChannel ToChannel(double v) {
    // NaN fails the comparison and gives 0, as negative values do.
    if (!(v > 0))
        return 0;
    return EngineChannel(v >= kFull ? kFull : v);
}

// Keeps the colour channels, so a ramp towards this stop loses opacity without drifting towards
// black.
EnginePixel Clear(EnginePixel c) {
    c.alpha = 0;
    return c;
}
// Scales alpha by 180/256, about 70 percent: 255 becomes 45900 >> 8 = 179.
EnginePixel Seventy(EnginePixel c) {
    c.alpha = EngineChannel((UInt32(c.alpha) * 180) >> 8);
    return c;
}

// Mixes in 256ths, alpha included: x = 0.5 gives t = 128, and a channel going from 100 to 200
// lands on 150. When x * 256 is outside 0 up to 256, or is NaN, t is 256 and the result is b
// exactly.
EnginePixel Blend(const EnginePixel& a, const EnginePixel& b, float x) {
    const float p = x * 256.0f;
    const SInt32 t = p >= 0 && p < 256 ? SInt32(p) : 256;
    auto mix = [t](SInt32 from, SInt32 to) {
        return EngineChannel(from + (((to - from) * t) >> 8));
    };
    EnginePixel out;
    out.alpha = mix(a.alpha, b.alpha);
    out.red = mix(a.red, b.red);
    out.green = mix(a.green, b.green);
    out.blue = mix(a.blue, b.blue);
    return out;
}

// One block of the header and count stops, count written, no stop set.
TFixedTexture* NewTexture(ETextureKind kind, SInt32 count) {
    // TextureSize works from a header, so a probe on the stack carries the kind and count before
    // any memory exists. The kind must be set before the count is written, since the place of the
    // count is found through the header.
    TFixedTexture probe = {};
    probe.kind = kind;
    *TextureStopCount(&probe) = count;
    const size_t size = TextureSize(&probe);
    auto* texture = static_cast<TFixedTexture*>(::operator new(size, std::nothrow));
    if (!texture)
        throw LException(memFullErr);
    // The fill wipes the whole block, so the kind and count have to be written after it. Fields
    // that a creator doesn't set stay zero.
    std::fill_n(reinterpret_cast<char*>(texture), size, char(0));
    texture->kind = kind;
    *TextureStopCount(texture) = count;
    return texture;
}

// The highlight coincides with the centre, and a null center falls back to a default FixedPoint.
TFixedTexture* NewRadial(const FixedPoint* center, Fixed length, SInt32 count) {
    TFixedTexture* t = NewTexture(kRadialTexture, count);
    const FixedPoint c = center ? *center : FixedPoint();
    t->radial.centerX = t->radial.highlightX = c.x;
    t->radial.centerY = t->radial.highlightY = c.y;
    t->radial.radius = length;
    MatrixRecord identity;
    MatrixSetIdentity(&identity);
    t->radial.matrix = identity;
    return t;
}

void SetStop(TFixedTexture* t, SInt32 i, Fract ramp, Fract middle, const EnginePixel& color) {
    TGradientStop stop;
    stop.position = ramp;
    stop.middle = middle;
    stop.color = PackStopColor(color);
    TextureStops(t)[i] = stop;
}

// Spreads the stops evenly from 0 to 1.0, with each middle half a step past its stop: three
// colours sit at 0, 0.5 and 1.0 with middles 0.25, 0.75 and 1.25. A single colour takes step 0,
// which avoids dividing by zero. The division truncates, so the last stop can fall a hair short of
// 1.0, as with four colours.
TFixedTexture* EvenlySpaced(TFixedTexture* t, int count, const EnginePixel* colors) {
    const SInt32 step = count > 1 ? kOne / (count - 1) : 0;
    for (int i = 0; i < count; ++i)
        SetStop(t, i, i * step, i * step + (step >> 1), colors[i]);
    return t;
}

// The three stops shared by the centre and the two-colour pen gradient.
void ThreeStops(TFixedTexture* t, float w, float f, const EnginePixel colors[3]) {
    // The core takes w and the rest is cut into thirds of size q. With w = 0.4 and f = 0.5, q is
    // 0.2: the stops fall at 0.08, 0.6 and 0.8, their middles at 0.4, 0.7 and 0.9. The running x
    // makes the order of these steps matter.
    const float q = (1 - w) / 3;
    float x = 0.2f * w;
    const Fract ramp0 = ToFract(x);
    x += (1 - 0.2f) * w;
    SetStop(t, 0, ramp0, ToFract(x), colors[0]);
    x += q;
    const Fract ramp1 = ToFract(x);
    x += f * q;
    SetStop(t, 1, ramp1, ToFract(x), colors[1]);
    x += f * q;
    const Fract ramp2 = ToFract(x);
    x += (1 - f) * q;
    SetStop(t, 2, ramp2, ToFract(x), colors[2]);
}

// A row is an order, a column a role, and the entry a colour index. Rows 0 to 5 are the
// permutations of three colours, rows 6 to 15 use two colours, and every row from 16 on holds at
// least one -1, which GetColorIndex returns unchanged.
constexpr SInt8 kColorOrders[30][3] = {
    {0, 1, 2},   {0, 2, 1},   {1, 0, 2},  {1, 2, 0},  {2, 0, 1},   {2, 1, 0},
    {0, 1, 0},   {0, 2, 0},   {1, 0, 1},  {1, 2, 1},  {0, 0, 1},   {0, 1, 1},
    {0, 0, 2},   {0, 2, 2},   {1, 1, 2},  {1, 2, 2},  {0, 1, -1},  {-1, 0, 1},
    {0, -1, 1},  {1, -1, 0},  {0, -1, 2}, {2, -1, 0}, {0, -1, -1}, {1, -1, -1},
    {-1, -1, 0}, {-1, -1, 1}, {0, 0, -1}, {-1, 0, 0}, {1, 1, -1},  {-1, 1, 1}};

// The attribute lets the compiler check the arguments against the format string.
void AppendLine(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void AppendLine(std::string& text, const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    // Longer output is cut to 255 characters and still terminated, so the append below stays
    // within the buffer.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    text += line;
}

double FromFixed(Fixed v) {
    return v / 65536.0;
}
double FromFract(Fract v) {
    return v / 1073741824.0;
}

} // namespace

// Alpha takes the lowest bits, then red, green and blue. Each channel is widened before its shift
// so that no high bits are lost; UnpackStopColor depends on the same order.
TPackedColor PackStopColor(const EnginePixel& c) {
    constexpr int bits = kPackedChannelBits;
    return TPackedColor(c.alpha) | (TPackedColor(c.red) << bits) |
           (TPackedColor(c.green) << 2 * bits) | (TPackedColor(c.blue) << 3 * bits);
}

EnginePixel UnpackStopColor(TPackedColor c) {
    constexpr int bits = kPackedChannelBits;
    auto channel = [c](int i) { return EngineChannel((c >> (i * bits)) & kPackedChannelMask); };
    return EnginePixel(channel(0), channel(1), channel(2), channel(3));
}

TFixedTexture* CreateFadedGradient(const FixedPoint* center, Fixed length, float fade,
                                   const EnginePixel& color) {
    fade = std::clamp(fade, 0.0f, 1.0f);
    // The faded stop moves inward as fade grows, from 0.75 at fade 0 to 0.25 at fade 1, while its
    // alpha drops by the same fade. At fade 0.5 it sits at 0.5 with half the alpha.
    const Fract l = ToFract((1.5f - fade) / 2);
    TFixedTexture* t = NewRadial(center, length, 3);
    SetStop(t, 0, 0, Fract(l * 0.667), color);
    EnginePixel faded = color;
    faded.alpha = ToChannel((1 - fade) * float(color.alpha));
    SetStop(t, 1, l, l + (kOne - l) / 2, faded);
    SetStop(t, 2, kOne, kOne, Clear(color));
    return t;
}

TFixedTexture* CreateSuperimposed2ColorGradient(const FixedPoint* center, Fixed length,
                                                const EnginePixel& inner, const EnginePixel& outer,
                                                float extent, float core) {
    // core is a share of extent, so extent 0.5 and core 0.5 put the second stop at 0.25. The
    // colour there is blended by its distance from the centre, as if the ramp ran from inner to
    // outer over the full radius.
    const float p = core * extent;
    TFixedTexture* t = NewRadial(center, length, 4);
    // Used for both the stop at extent and the one at 1.0, so everything from extent outward is
    // fully transparent.
    const EnginePixel edge = Clear(Blend(inner, outer, extent));
    SetStop(t, 0, 0, ToFract(0.2f * p), inner);
    SetStop(t, 1, ToFract(p), ToFract((extent + p) / 2), Blend(inner, outer, p));
    SetStop(t, 2, ToFract(extent), ToFract((extent + 1) / 2), edge);
    SetStop(t, 3, kOne, kOne, edge);
    return t;
}

TFixedTexture* CreateRadialGradient(const FixedPoint* center, Fixed length, int count,
                                    const EnginePixel* colors) {
    // A negative count would spoil the block size; held to 0, it gives a texture without stops and
    // colors is never read.
    count = std::max(count, 0);
    return EvenlySpaced(NewRadial(center, length, count), count, colors);
}

TFixedTexture* CreatePenGradient(int count, const EnginePixel* colors) {
    count = std::max(count, 0);
    return EvenlySpaced(NewTexture(kPenTexture, count), count, colors);
}

TFixedTexture* CreatePenGradient(const SingleRay& ray, bool hollow, float fade) {
    return CreatePenGradient(ray.insideColor, ray.outsideColor, ray.centerWidth, hollow, fade);
}

TFixedTexture* CreatePenGradient(const EnginePixel& inside, const EnginePixel& outside,
                                 float centerWidth, bool hollow, float fade) {
    TFixedTexture* t = NewTexture(kPenTexture, 3);
    // The order is the reverse of the one in CreateCenterGradient: here the transparent end comes
    // first and inside last, unless hollow swaps them. The two must stay mirrored if either is
    // changed.
    const EnginePixel plain[3] = {Clear(outside), outside, inside};
    const EnginePixel hollowed[3] = {inside, outside, Clear(outside)};
    ThreeStops(t, centerWidth, fade, hollow ? hollowed : plain);
    return t;
}

TFixedTexture* CreateCenterGradient(const FixedPoint* center, const SingleRay& ray, bool hollow,
                                    float fade) {
    return CreateCenterGradient(center, ray.insideColor, ray.outsideColor, ray.centerWidth, hollow,
                                fade);
}

TFixedTexture* CreateCenterGradient(const FixedPoint* center, const EnginePixel& inside,
                                    const EnginePixel& outside, float centerWidth, bool hollow,
                                    float fade) {
    TFixedTexture* t = NewTexture(kCenterTexture, 3);
    const FixedPoint c = center ? *center : FixedPoint();
    t->center.centerX = c.x;
    t->center.centerY = c.y;
    const EnginePixel plain[3] = {inside, outside, Clear(outside)};
    const EnginePixel hollowed[3] = {Clear(outside), outside, inside};
    ThreeStops(t, centerWidth, fade, hollow ? hollowed : plain);
    return t;
}

// Gives the colour of stop i in a split gradient, where six stops make one band and its gap.
// Except for eSplitFaded and eSplitLoop, every second group swaps the two colours, so stops 0 to 5
// go from inside to outside and stops 6 to 11 go back. x is the position reached so far: it sets
// the blend for eSplitFaded and the cut at the radius for eSplitLoopBFOpaque.
EnginePixel SplitStopColor(EnginePixel inside, EnginePixel outside, unsigned i, float x,
                           SplitGradientType type) {
    const unsigned m = i % 6;
    const bool second = i % 12 >= 6;
    const EnginePixel a = second ? outside : inside;
    const EnginePixel b = second ? inside : outside;
    switch (type) {
    case eSplitFaded: {
        const EnginePixel l = Blend(inside, outside, x);
        const EnginePixel cycle[6] = {l, l, Seventy(l), Clear(l), Clear(l), Seventy(l)};
        return cycle[m];
    }
    case eSplitLoop: {
        const EnginePixel cycle[6] = {inside,         outside,       Seventy(outside),
                                      Clear(outside), Clear(inside), Seventy(inside)};
        return cycle[m];
    }
    case eSplitLoopBackAndForth: {
        const EnginePixel cycle[6] = {a, b, Seventy(b), Clear(b), Clear(b), Seventy(b)};
        return cycle[m];
    }
    case eSplitLoopBFOpaque:
        if (m == 0)
            return a;
        return m == 1 || x < 1 ? b : Clear(b);
    default:
        return EnginePixel(0, 0, 0, 0);
    }
}

TFixedTexture* CreateSplitRadialGradient(const FixedPoint* center, Fixed length, EnginePixel inside,
                                         EnginePixel outside, float centerWidth, float bands,
                                         float splitWidth, float splitHardness,
                                         SplitGradientType type, float fadeSwitch, float fade) {
    // Both shares stay clear of 0 and 1, so no part of a band shrinks to nothing. With fadeSwitch
    // 0 the fade argument is ignored and the centre width serves instead.
    const float a = std::clamp(centerWidth, 0.001f, 0.999f);
    const float b = std::clamp(fadeSwitch == 0 ? a : fade, 0.001f, 0.999f);
    const float g = splitWidth, h = splitHardness;
    // The width of one band, chosen so that the bands and the gaps between them, each g bands
    // wide, fill the radius. Three bands with g = 1 give 1 / (1 + 2 * 2) = 0.2: three bands and
    // two gaps of a fifth each.
    const float s = 1 / (1 + (g + 1) * (bands - 1));

    // Groups of six stops; a part of a band takes a group of its own. The
    // groups past the radius are never reached, so a huge count is cut.
    constexpr SInt32 kMaxGroups = 1 << 16;
    // The small deduction keeps whole numbers from gaining a group: 3 bands become 2.9999, which
    // truncates to 2 and rounds up to 3, and 2.5 bands also need 3. Zero, negative or NaN bands
    // leave no groups.
    const float n = bands - 0.0001f;
    SInt32 groups = 0;
    if (n > 0) {
        groups = n >= float(kMaxGroups) ? kMaxGroups : SInt32(n);
        if (groups < kMaxGroups && std::fmod(n, 1.0f) != 0)
            ++groups;
    }
    TFixedTexture* t = NewRadial(center, length, 6 * groups);
    TGradientStop* stops = TextureStops(t);

    // The steps of one group add up to s for the band, with a * s for its core and three parts of
    // q, and then g * s for the gap, which h divides between e1 and e2. A change to one step must
    // be balanced in another, or later bands drift off their places.
    const float d0 = 0.2f * a * s;
    const double d1 = 0.8 * double(a) * double(s);
    const float q = s * (1 - a) / 3;
    const float d2 = q, d3 = b * q;
    const double d4 = (1 - double(b)) * double(q);
    const float e1 = h * g * s / 2, e2 = (1 - h) * g * s / 2;
    // Each sum is formed in double and rounded back to float, so the order and grouping of the
    // additions affect the low bits of the positions.
    auto add = [](float& x, double d) { x = float(double(x) + d); };

    float x = 0;
    SInt32 count = 0;
    // Steps before the ramp and before the middle of each stop of a group;
    // the sixth stop is tested before its step.
    const double before[6] = {d0, d2, d3, d4, e1 / 2, e2 / 2};
    const double after[6] = {d1, d3, d4, e1, e2 / 2, e1 / 2};
    bool ended = false;
    for (SInt32 group = 0; group < groups && !ended; ++group) {
        for (int k = 0; k < 6 && !ended; ++k) {
            TGradientStop stop;
            // Taken before the step to the stop, so x is still the middle of the previous stop, or
            // the start of the group. count equals group * 6 + k here, which keeps the colour
            // cycle in step with k.
            stop.color = PackStopColor(SplitStopColor(inside, outside, unsigned(count), x, type));
            if (k < 5)
                add(x, before[k]);
            if (x > 1) {
                // The stop is not counted; its slot keeps the colour.
                stops[count].color = stop.color;
                ended = true;
                break;
            }
            if (k == 5)
                add(x, before[k]);
            stop.position = ToFract(x);
            add(x, after[k]);
            stop.middle = ToFract(x);
            stops[count++] = stop;
        }
        add(x, e2);
    }
    *TextureStopCount(t) = count;
    // The count was just lowered to the stops really written; the block itself keeps room for all
    // groups. This type stays opaque across its gaps, so its last stop is made transparent to let
    // the gradient fade out at the end.
    if (type == eSplitLoopBFOpaque && count > 0) {
        EnginePixel last = UnpackStopColor(stops[count - 1].color);
        last.alpha = 0;
        stops[count - 1].color = PackStopColor(last);
    }
    TRACEGradient(t, false);
    return t;
}

// Places the stops from 1 - spread outward with middles halfway between them. Three stops with
// spread 1 use a step of 1/5: positions 0, 0.4 and 0.8, middles 0.2 and 0.6. The middle of the
// last stop is left as it was. Null, other kinds and empty textures are ignored.
void DistributeSpectrumStops(TFixedTexture* texture, float spread) {
    if (!texture || texture->kind != kRadialTexture || texture->radial.stopCount < 1)
        return;
    const SInt32 n = texture->radial.stopCount;
    TGradientStop* stops = TextureStops(texture);
    // Held in 64 bits because first can be as low as -2.0, and kOne - first would then overflow 32
    // bits.
    const SInt64 first = ToFract(1 - spread);
    const SInt64 step = (kOne - first) / (2 * SInt64(n) - 1);
    auto fract = [](SInt64 v) { return Fract(std::clamp<SInt64>(v, -2147483647 - 1, 2147483647)); };
    SInt64 at = first;
    stops[0].position = fract(at);
    for (SInt32 i = 1; i < n; ++i) {
        at += step;
        stops[i - 1].middle = fract(at);
        at += step;
        stops[i].position = fract(at);
    }
    TRACEGradient(texture, false);
}

// Scales opacity by percent, and turns whatever exceeds full alpha into brightness. The colour
// channels change only on that overflow or when normalize is set.
void ScaleColor(EnginePixel& color, float percent, bool normalize) {
    if (normalize) {
        HSVColor hsv(color);
        const float before = hsv.value;
        hsv.value = kFull;
        hsv.ToPix32(color);
        // Raising the colour to full value is paid for in opacity: a colour at half value with
        // percent 100 goes on with 50.
        percent = percent * (before / kFull);
    }
    const float s = float(color.alpha) * percent / 100;
    if (s <= kFull) {
        color.alpha = ToChannel(s);
        return;
    }
    // k is the excess over full alpha. In 8-bit channels, alpha 255 at 200 percent gives k = 2
    // and, at weight 80, a lift of 80: channel 100 becomes 280 and is held to 255, while channel 0
    // becomes 80. The added lift is what pushes strong colours towards white.
    const float k = s / kFull;
    const float weight = gLensFlareTestParms[0] != 0
                             ? 100 * gLensFlareTuningParms[0].load(std::memory_order_relaxed)
                             : 80.0f;
    // The weight is in 8-bit steps; the 16-bit build lifts by the same share.
    const float e = k > 1 ? (k - 1) * weight * (kFull / 255.0f) : 0;
    auto brighten = [k, e](EngineChannel c) {
        float v = std::trunc(float(c) * k);
        if (e != 0)
            v = std::trunc(v + e);
        return ToChannel(v);
    };
    color.red = brighten(color.red);
    color.green = brighten(color.green);
    color.blue = brighten(color.blue);
    color.alpha = EngineChannel(kEngineChannelMax);
}

int GetColorIndex(int role, ThreeColorOrder order) {
    // An order outside the table falls back to the first row, which maps each role to its own
    // index; an unknown role gives 0.
    if (order >= 30)
        order = 0;
    if (role < 0 || role > 2)
        return 0;
    return kColorOrders[order][role];
}

std::string GradientTraceText(const TFixedTexture* texture) {
    std::string text;
    if (!texture)
        return text;
    switch (texture->kind) {
    case kRadialTexture:
        AppendLine(text, "\nGradient   center %5.2f %5.2f highlight %5.2f %5.2f  length %5.2f  \n",
                   FromFixed(texture->radial.centerX), FromFixed(texture->radial.centerY),
                   FromFixed(texture->radial.highlightX), FromFixed(texture->radial.highlightY),
                   FromFixed(texture->radial.radius));
        break;
    case kPenTexture:
        AppendLine(text, "\nPen gradient   stops %d  \n", int(texture->pen.stopCount));
        break;
    case kCenterTexture:
        AppendLine(text, "\nCenter gradient   center %5.2f %5.2f  \n",
                   FromFixed(texture->center.centerX), FromFixed(texture->center.centerY));
        break;
    default:
        AppendLine(text, "\nTexture   kind %d  \n", int(texture->kind));
        break;
    }
    const SInt32* count = TextureStopCount(texture);
    // A texture without a stop count yields just its heading line.
    if (!count)
        return text;
    const TGradientStop* stops = TextureStops(texture);
    for (SInt32 i = 0; i < *count; ++i) {
        const TGradientStop stop = stops[i];
        const EnginePixel c = UnpackStopColor(stop.color);
        AppendLine(text, "R %3d  G %3d  B  %3d  A %3d ramp  %5.3f   middle  %5.3f\n", int(c.red),
                   int(c.green), int(c.blue), int(c.alpha), FromFract(stop.position),
                   FromFract(stop.middle));
    }
    return text;
}

void TRACEGradient(const TFixedTexture* texture, bool force) {
    // Tested before the text is built, so with tracing off the creators pay for one relaxed load
    // and no formatting.
    if (!force && !gLensFlareTraceOn.load(std::memory_order_relaxed))
        return;
    // The text passes through %s so that nothing in it is read as a format.
    TRACE("%s", GradientTraceText(texture).c_str());
}

ZKT_END_NAMESPACE
