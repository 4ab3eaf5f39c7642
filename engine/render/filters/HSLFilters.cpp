/*
 * Shifts hue, saturation and lightness, or inverts chosen parts of the colour, pixel by pixel from
 * source rows to destination rows. HSL and Invert each build a PixelChooser and return without
 * writing if it is not valid or the two images differ in size. Otherwise they give a line worker
 * to EachRow, which may run the rows in bands, so the workers share only read-only state. The
 * colour arithmetic is done in Real, whose type follows the channel depth.
 */
#include "HSLFilters.h"

#include "foundation/HslMath.h"
#include "image/PixWorld.h"
#include "jobs/BandedRows.h"
#include "render/chooser/PixelChooser.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr SInt32 kFull = kEngineChannelMax;
#if ZKT_IS_16BIT
using Real = long double;
#else
using Real = float;
#endif
constexpr Real kFullR = Real(kFull);
constexpr Real kHalfR = kFullR / 2;

using Hsl = HslValue<Real>;

// A truncated value within the channel; NaN gives 0.
ZKT_ALWAYS_INLINE EngineChannel ToChannel(Real v) {
    if (!(v > 0))
        return 0;
    // Testing the top before the cast keeps huge and infinite values out of the integer
    // conversion.
    if (v >= kFullR)
        return EngineChannel(kFull);
    return EngineChannel(SInt32(v));
}

ZKT_ALWAYS_INLINE Hsl ToHsl(const EnginePixel& p) {
    return RgbToHsl<Real>(p.red, p.green, p.blue, kFullR, kHalfR);
}

ZKT_ALWAYS_INLINE void FromHsl(const Hsl& c, EnginePixel& p) {
    // Without saturation the hue has no meaning, so the lightness goes straight into the three
    // channels. Alpha is left alone on both paths.
    if (c.s == 0) {
        p.red = p.green = p.blue = ToChannel(c.l);
        return;
    }
    Real m1, m2;
    HslBounds(c, kFullR, kHalfR, m1, m2);
    // The three channels read the same hue curve a third of a turn apart, with green at the hue
    // itself.
    p.red = ToChannel(HueToChannelValue(m1, m2, c.h + 120));
    p.green = ToChannel(HueToChannelValue(m1, m2, c.h));
    p.blue = ToChannel(HueToChannelValue(m1, m2, c.h - 120));
}

inline EngineChannel Inv(EngineChannel v) {
    // A value above full gives 0 instead of a negative difference that would wrap in the unsigned
    // channel.
    return EngineChannel(v >= kFull ? 0 : kFull - v);
}

// Rows in bands on the host's queue; without one, rows from the top, the
// host polled before every 64th, an abort leaving the rows after it as they
// were.
template <class Line>
void EachRow(Host* host, const PixWorld& src, const PixWorld& dst, Line line) {
    BandedRows(host, dst.Height(), 64,
               [&](SInt32 row) { line(src.LineStart(row), dst.LineStart(row)); });
}

// The line workers use one width and one row number for both images, so a smaller source would be
// read past its end.
bool SameSize(const PixWorld& a, const PixWorld& b) {
    return a.Valid() && b.Valid() && a.Width() == b.Width() && a.Height() == b.Height();
}

} // namespace

EngineChannel HueToRGBChannel(float m1, float m2, float hue) {
    return ToChannel(HueToChannelValue<Real>(m1, m2, hue));
}

void Inverter::Line(const EnginePixel* src, EnginePixel* dst) const {
    // The choice is settled once per line rather than per pixel. Copying the whole pixel first
    // carries over the channels that f does not touch.
    auto each = [&](auto f) {
        for (SInt32 x = 0; x < fWidth; ++x) {
            EnginePixel p = src[x];
            f(p);
            dst[x] = p;
        }
    };
    switch (fChoice) {
    case eInvertRGB:
        each([](EnginePixel& p) {
            p.red = Inv(p.red), p.green = Inv(p.green), p.blue = Inv(p.blue);
        });
        break;
    case eInvertRGBA:
        each([](EnginePixel& p) {
            p.alpha = Inv(p.alpha), p.red = Inv(p.red), p.green = Inv(p.green),
            p.blue = Inv(p.blue);
        });
        break;
    case eInvertAlpha:
        each([](EnginePixel& p) { p.alpha = Inv(p.alpha); });
        break;
    case eInvertRed:
        each([](EnginePixel& p) { p.red = Inv(p.red); });
        break;
    case eInvertGreen:
        each([](EnginePixel& p) { p.green = Inv(p.green); });
        break;
    case eInvertBlue:
        each([](EnginePixel& p) { p.blue = Inv(p.blue); });
        break;
    case eInvertRedGreen:
        each([](EnginePixel& p) { p.red = Inv(p.red), p.green = Inv(p.green); });
        break;
    case eInvertRedBlue:
        each([](EnginePixel& p) { p.red = Inv(p.red), p.blue = Inv(p.blue); });
        break;
    case eInvertGreenBlue:
        each([](EnginePixel& p) { p.green = Inv(p.green), p.blue = Inv(p.blue); });
        break;
    case eInvertLuma:
        each([](EnginePixel& p) {
            // Only the luma is inverted; the colour differences i and q are kept and added back.
            // The channels are read into locals before any is overwritten. An 8-bit grey of 100
            // has luma 100 and comes out at about 155.
            const Real r = p.red, g = p.green, b = p.blue;
            const Real y = Real(0.299) * r + Real(0.587) * g + Real(0.114) * b;
            const Real i = Real(0.596) * r - Real(0.275) * g - Real(0.321) * b;
            const Real q = Real(0.212) * r - Real(0.528) * g + Real(0.311) * b;
            const Real y2 = kFullR - y;
            p.red = ToChannel(y2 + Real(0.955) * i + Real(0.618) * q);
            p.green = ToChannel(y2 - Real(0.271) * i - Real(0.644) * q);
            p.blue = ToChannel(y2 - Real(1.11) * i + Real(1.7) * q);
        });
        break;
    case eInvertHue:
        each([](EnginePixel& p) {
            Hsl c = ToHsl(p);
            // The hue is mirrored, not turned by half a circle: 30 becomes 330, while 180 stays
            // where it is.
            c.h = 360 - c.h;
            FromHsl(c, p);
        });
        break;
    case eInvertSaturation:
        each([](EnginePixel& p) {
            Hsl c = ToHsl(p);
            // A grey pixel goes from 0 to full saturation here and takes on whatever hue the
            // conversion gave it.
            c.s = 1 - c.s;
            FromHsl(c, p);
        });
        break;
    case eInvertLightness:
        each([](EnginePixel& p) {
            Hsl c = ToHsl(p);
            // Lightness is on the channel scale, unlike saturation on 0..1, so it is taken from
            // full.
            c.l = kFullR - c.l;
            FromHsl(c, p);
        });
        break;
    default:
        break;
    }
}

namespace {

struct HslShift {
    Real dh, ds, dl;
};

// Inlined into each of the line functions below, so that each compiles the loop for its own
// instruction set.
ZKT_ALWAYS_INLINE void HslLineBody(const EnginePixel* s, EnginePixel* d, SInt32 width,
                                   HslShift shift) {
    for (SInt32 x = 0; x < width; ++x) {
        EnginePixel p = s[x];
        Hsl c = ToHsl(p);
        c.h += shift.dh;
        // Grey pixels stay grey.
        if (c.s > 0)
            c.s = std::clamp(c.s + shift.ds, Real(0), Real(1));
        c.l = std::clamp(c.l + shift.dl, Real(0), kFullR);
        FromHsl(c, p);
        d[x] = p;
    }
}

void HslLine(const EnginePixel* s, EnginePixel* d, SInt32 width, HslShift shift) {
    HslLineBody(s, d, width, shift);
}

#if ZKT_IS_16BIT && defined(__GNUC__) && defined(__x86_64__)
// The same code where SSE3 exists: its fisttp truncates a long double in one
// step, where the baseline switches the x87 rounding mode twice per channel.
__attribute__((target("sse3"))) void HslLineSse3(const EnginePixel* s, EnginePixel* d, SInt32 width,
                                                 HslShift shift) {
    HslLineBody(s, d, width, shift);
}

using HslLineFn = decltype(&HslLine);
// The processor is asked once and the answer kept in gHslLine, so a row costs only a call through
// a pointer.
HslLineFn PickHslLine() {
    __builtin_cpu_init(); // this runs among the static initialisers
    return __builtin_cpu_supports("sse3") ? HslLineSse3 : HslLine;
}
const HslLineFn gHslLine = PickHslLine();
#else
const auto gHslLine = HslLine;
#endif

} // namespace

// The mask and the mix have no names and no effect: each pixel gets the full shift.
void HSL(Host* host, const PixWorld& src, const PixWorld& dst, const PixWorld&, PcParms parms,
         float, float hue, float saturation, float lightness, unsigned char fieldRendering) {
    PixelChooser chooser(fieldRendering, parms, src, nullptr, 100.0f, nullptr);
    if (!chooser.IsValid() || !SameSize(src, dst))
        return;
    HslShift shift;
    shift.dh = hue;
    // Percent to the 0..1 scale of saturation, so 25 adds 0.25.
    shift.ds = Real(saturation * 0.01f);
#if ZKT_IS_16BIT
    // Percent of the full channel: 50 adds 16384 when full is 0x8000.
    shift.dl = Real(lightness) * kFullR / 100;
#else
    // Percent of 255: 20 adds 51.
    shift.dl = lightness * 2.55f;
#endif
    const SInt32 width = dst.Width();
    EachRow(host, src, dst,
            [&](const EnginePixel* s, EnginePixel* d) { gHslLine(s, d, width, shift); });
}

// The mask reaches only the chooser and the mix is not used, so the inversion is neither masked
// nor weighted per pixel.
void Invert(Host* host, const PixWorld& src, const PixWorld& dst, const PixWorld& mask,
            PcParms parms, float, InvertChannelChoice choice, unsigned char fieldRendering) {
    PixelChooser chooser(fieldRendering, parms, mask, nullptr, 100.0f, nullptr);
    if (!chooser.IsValid() || !SameSize(src, dst))
        return;
    // Line is const and keeps nothing between calls, so one inverter can serve all the bands.
    const Inverter inverter(dst.Width(), choice);
    EachRow(host, src, dst, [&](const EnginePixel* s, EnginePixel* d) { inverter.Line(s, d); });
}

ZKT_END_NAMESPACE
