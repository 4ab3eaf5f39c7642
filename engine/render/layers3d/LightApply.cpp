/*
 * Computes how a light colours a pixel. MakeLightApply turns a mode number into an object;
 * ApplyLight then works out the mode's result from light colour and surface, moves it towards the
 * plain light colour by fMix, and lays it over the ambient-dimmed base by the light level. Normal
 * skips the first two stages, and Transparency merely lowers alpha. ApplyLight is const and keeps
 * its intermediate values local, so one object can serve many pixels.
 */
#include "LightApply.h"

#include "image/PixelApply.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <type_traits>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr int64_t kFull = kEngineChannelMax;
// Turns full weight into a plain shift: 32768 at 16 bits, 256 at 8.
constexpr int kShift = ZKT_IS_16BIT ? 15 : 8;
// Full light and full mix: one more than the 8-bit channel's top.
constexpr int64_t kUnit = int64_t(1) << kShift;

int64_t LumaSum(int64_t r, int64_t g, int64_t b) {
    // The weights add up to 256, so after the shift by 8 a grey keeps its own value.
    return 77 * r + 150 * g + 29 * b;
}

int64_t Luma(int64_t r, int64_t g, int64_t b) {
    return LumaSum(r, g, b) >> 8;
}

EngineChannel Clamp(int64_t v) {
    return EngineChannel(std::clamp<int64_t>(v, 0, kFull));
}

// One channel of the modes that work channel by channel.
enum Channelwise {
    // The values match the mode numbers in MakeLightApply. 6 and 7 are absent because those modes
    // choose between whole pixels.
    kLighten = 1,
    kDarken = 2,
    kMultiply = 3,
    kScreen = 4,
    kDifference = 5,
    kScaleMultiply = 8,
    kScaleScreen = 9,
    kExpandDifference = 10,
    kExpandDifference2 = 11,
    kAdd = 12,
    kSubtract = 13,
    kOverlay = 14,
    kSoftLight = 15,
    kHardLight = 16
};

// l is the light's channel and s the surface's; several modes give different results if the two
// are swapped.
template <int Mode> int64_t Channel(int64_t l, int64_t s) {
    if constexpr (Mode == kLighten) {
        return std::max(l, s);
    } else if constexpr (Mode == kDarken) {
        return std::min(l, s);
    } else if constexpr (Mode == kMultiply) {
        // The shift divides by 256, so a full light of 255 would turn 200 into 199; returning s
        // keeps the surface exact.
        if (!ZKT_IS_16BIT && l == kFull)
            return s;
        return (l * s) >> kShift;
    } else if constexpr (Mode == kScreen) {
#if ZKT_IS_16BIT
        return kFull - (((kFull - s) * (kFull - l)) >> 15);
#else
        // Products reach 2^31: unsigned, as the exact division by 255 needs.
        return kFull - int64_t((uint64_t(kFull - l) * (uint64_t(kFull - s) * 32897u)) >> 23);
#endif
    } else if constexpr (Mode == kDifference) {
        return std::llabs(s - l);
    } else if constexpr (Mode == kScaleMultiply) {
#if ZKT_IS_16BIT
        // Four times the plain product. From 2^28 on the shifted value would reach 32768, so the
        // test doubles as the clamp; two half values already give full.
        return l * s < 0x10000000 ? (l * s) >> 13 : kFull;
#else
        // 128 times 128 shifted by 6 is 256, which is cut to 255.
        return std::min<int64_t>((l * s) >> 6, kFull);
#endif
    } else if constexpr (Mode == kScaleScreen) {
#if ZKT_IS_16BIT
        // Subtracts twice what Screen does; from 2^29 on that would be more than full, so the
        // result stays at 0.
        const int64_t p = (kFull - s) * (kFull - l);
        return p < 0x20000000 ? kFull - (p >> 14) : 0;
#else
        // Twice Screen's division by 255: for 200 and 200, 55 x 55 x 2 / 255 gives 23, and the
        // result is 232 where Screen gives 244.
        const uint64_t p = uint64_t(kFull - l) * uint64_t(kFull - s) * 32897u;
        return kFull - std::min<int64_t>(int64_t(p >> 22), kFull);
#endif
    } else if constexpr (Mode == kExpandDifference) {
        // The doubled gap makes small differences visible: 100 against 140 gives 80, and the next
        // mode gives 160.
        return std::min<int64_t>(std::llabs(2 * (s - l)), kFull);
    } else if constexpr (Mode == kExpandDifference2) {
        return std::min<int64_t>(std::llabs(4 * (s - l)), kFull);
    } else if constexpr (Mode == kAdd) {
        return std::min<int64_t>(s + l, kFull);
    } else if constexpr (Mode == kSubtract) {
        // The wrap is the mode's look.
#if ZKT_IS_16BIT
        return l - s < 0 ? l - s + 0x8000 : l - s;
#else
        // 100 minus 130 is -30, which wraps to 226.
        return (l - s) & 0xFF;
#endif
    } else if constexpr (Mode == kOverlay) {
#if ZKT_IS_16BIT
        if (s <= 0x3FFF)
            return (s * l) >> 14;
        return kFull - ((kFull - l) * (kFull - s)) / 0x4000;
#else
        // The surface picks the half: 64 under a light of 200 multiplies to 100, while 200 under
        // 200 screens to 232.
        if (s < 128)
            return (l * s) >> 7;
        return kFull - (((kFull - l) * (kFull - s)) >> 7);
#endif
    } else if constexpr (Mode == kSoftLight) {
#if ZKT_IS_16BIT
        return s + (((((kFull - s) * (l - 0x4000)) >> 15) * s) >> 14);
#else
        // A light of 128 leaves the surface alone, a brighter one lifts it and a darker one lowers
        // it: light 255 on surface 128 gives 191. The factors s and full minus s keep black and
        // white fixed.
        return s + (((kFull - s) * (l - 128) * s) >> 15);
#endif
    } else {
        // The surface goes first here, the reverse of this function's own order.
        return HardLightChannel(int(s), int(l));
    }
}

// The light's hue (Hue) or saturation (Saturation) taken onto the surface:
// offsets from the luma of one colour scaled to the range of the other,
// kept inside the channel range.
EnginePixel RangeOnto(const EnginePixel& offsets, const EnginePixel& range,
                      const EnginePixel& ifGrey, int64_t luma) {
    const int64_t ro = std::max({offsets.red, offsets.green, offsets.blue}) -
                       std::min({offsets.red, offsets.green, offsets.blue});
    const int64_t rr = std::max({range.red, range.green, range.blue}) -
                       std::min({range.red, range.green, range.blue});
    EnginePixel m = ifGrey;
    // A grey colour has no offsets to scale, and the division below needs a range other than zero.
    if (ro == 0)
        return m;
    const int64_t go = Luma(offsets.red, offsets.green, offsets.blue);
    const int64_t d[3] = {offsets.red - go, offsets.green - go, offsets.blue - go};
    double k = double(rr) / double(ro);
    const double bound = ZKT_IS_16BIT ? 32768.0 : 256.0;
    // Stretching may push a channel out of range, so the factor is cut to what the tightest
    // channel allows: luma 200 with an offset of 80 permits 56 / 80 = 0.7. One factor for the
    // three channels keeps their proportions.
    if (k > 1.0)
        for (int64_t dx : d) {
            if (dx == 0)
                continue;
            const double t =
                dx > 0 ? (bound - double(luma)) / double(dx) : double(-luma) / double(dx);
            k = std::min(k, t);
        }
    int64_t c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = int64_t(double(d[i]) * k);
    // The truncated offsets seldom weigh out to exactly zero, so their remaining luma is taken off
    // to keep the result at the wanted brightness.
    const int64_t a = luma - (LumaSum(c[0], c[1], c[2]) >> 8);
    m.red = Clamp(c[0] + a);
    m.green = Clamp(c[1] + a);
    m.blue = Clamp(c[2] + a);
    return m;
}

class LightApplyNormal : public LightApply {
public:
    using LightApply::LightApply;
    void ApplyLight(EnginePixel& out, const EnginePixel& base, const EnginePixel&,
                    unsigned long level) const override {
        // MixAmbient expects the mode's result in out, so the light's colour is put there first;
        // surface and fMix are not used.
        out = fColour;
        MixAmbient(out, base, long(std::min<unsigned long>(level, kUnit)));
    }
};

class LightApplyTransparency : public LightApply {
public:
    using LightApply::LightApply;
    void ApplyLight(EnginePixel& out, const EnginePixel& base, const EnginePixel&,
                    unsigned long level) const override {
        out = base;
        if (level != 0) {
            // At 8 bits a full level is 256 while alpha ends at 255, so the difference can be -1
            // and needs the floor at 0.
            const int64_t lowered =
                int64_t(base.alpha) - int64_t(std::min<unsigned long>(level, kUnit));
            out.alpha = EngineChannel(std::max<int64_t>(lowered, 0));
        }
    }
};

// The three stages around a mode's result M.
class LightApplyMode : public LightApply {
public:
    using LightApply::LightApply;
    void ApplyLight(EnginePixel& out, const EnginePixel& base, const EnginePixel& surface,
                    unsigned long level) const override {
        out = Result(surface);
        // fMix 0 gives the light's plain colour, and kUnit or more keeps the mode's result. At 8
        // bits, light 200, result 100 and mix 128 give 150.
        if (fMix < kUnit) {
            const auto mix = [this](int64_t l, int64_t m) {
                return EngineChannel(l + ((fMix * (m - l)) >> kShift));
            };
            out.red = mix(fColour.red, out.red);
            out.green = mix(fColour.green, out.green);
            out.blue = mix(fColour.blue, out.blue);
        }
        // The level is capped because a larger one would carry the mix past the mode's colour.
        MixAmbient(out, base, long(std::min<unsigned long>(level, kUnit)));
    }

protected:
    virtual EnginePixel Result(const EnginePixel& surface) const = 0;
};

// The mode is fixed at compile time, so Channel's choice costs nothing per pixel.
template <int Mode> class LightApplyChannel : public LightApplyMode {
public:
    using LightApplyMode::LightApplyMode;

protected:
    EnginePixel Result(const EnginePixel& s) const override {
        EnginePixel m = s;
        m.red = EngineChannel(Channel<Mode>(fColour.red, s.red));
        m.green = EngineChannel(Channel<Mode>(fColour.green, s.green));
        m.blue = EngineChannel(Channel<Mode>(fColour.blue, s.blue));
        return m;
    }
};

class LightApplyLighter : public LightApplyMode {
public:
    using LightApplyMode::LightApplyMode;

protected:
    EnginePixel Result(const EnginePixel& s) const override {
        // The unshifted sums are compared, which keeps differences the shift would hide; on a tie
        // the light's colour wins.
        const bool surface =
            LumaSum(fColour.red, fColour.green, fColour.blue) < LumaSum(s.red, s.green, s.blue);
        return surface ? s : fColour;
    }
};

class LightApplyDarker : public LightApplyMode {
public:
    using LightApplyMode::LightApplyMode;

protected:
    EnginePixel Result(const EnginePixel& s) const override {
        const bool surface =
            LumaSum(s.red, s.green, s.blue) < LumaSum(fColour.red, fColour.green, fColour.blue);
        return surface ? s : fColour;
    }
};

class LightApplyHue : public LightApplyMode {
public:
    using LightApplyMode::LightApplyMode;

protected:
    EnginePixel Result(const EnginePixel& s) const override {
        const int64_t gs = Luma(s.red, s.green, s.blue);
        EnginePixel grey = s;
        grey.red = grey.green = grey.blue = EngineChannel(gs);
        // The light's offsets at the surface's range and luma. A grey light has no hue to give, so
        // the surface turns grey at its own luma.
        return RangeOnto(fColour, s, grey, gs);
    }
};

class LightApplySaturation : public LightApplyMode {
public:
    using LightApplyMode::LightApplyMode;

protected:
    EnginePixel Result(const EnginePixel& s) const override {
        // The roles are swapped: the surface's offsets take the light's range. A grey surface
        // stays as it is, and a grey light drains the colour.
        return RangeOnto(s, fColour, s, Luma(s.red, s.green, s.blue));
    }
};

class LightApplyColor : public LightApplyMode {
public:
    using LightApplyMode::LightApplyMode;

protected:
    EnginePixel Result(const EnginePixel& s) const override {
        // Starts from the light and brings in the surface; Luminosity below makes the same call
        // with the two exchanged.
        EnginePixel m = fColour;
        MixPixelLightness(&m, &s);
        return m;
    }
};

class LightApplyLuminosity : public LightApplyMode {
public:
    using LightApplyMode::LightApplyMode;

protected:
    EnginePixel Result(const EnginePixel& s) const override {
        EnginePixel m = s;
        MixPixelLightness(&m, &fColour);
        return m;
    }
};

} // namespace

LightApply::LightApply(const EnginePixel& colour, long mix, long ambientPercent)
    : fColour(colour), fMix(mix), fAmbient(long(std::trunc(double(ambientPercent) * 2.565))) {}

// The base version leaves out untouched.
void LightApply::ApplyLight(EnginePixel&, const EnginePixel&, const EnginePixel&,
                            unsigned long) const {}

void LightApply::MixAmbient(EnginePixel& out, const EnginePixel& base, long level) const {
    // out arrives holding the mode's result, so it is saved before base overwrites it. The copy of
    // base also supplies the final alpha.
    const EnginePixel m = out;
    out = base;
    const auto channel = [this, level](int64_t p, int64_t mode) {
        // Ambient above 100 percent does not brighten. At 8 bits, base 200 at ambient 128 dims to
        // 100, and a mode value of 240 at level 128 then gives 170.
        const int64_t b = fAmbient < 256 ? (p * fAmbient) >> 8 : p;
        return EngineChannel(b + (((mode - b) * level) >> kShift));
    };
    out.red = channel(base.red, m.red);
    out.green = channel(base.green, m.green);
    out.blue = channel(base.blue, m.blue);
}

std::unique_ptr<LightApply> MakeLightApply(SInt32 mode, const EnginePixel& colour, long mix,
                                           long ambientPercent) {
    // The null pointer carries just the type to build and is not dereferenced.
    const auto make = [&](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        return std::unique_ptr<LightApply>(new T(colour, mix, ambientPercent));
    };
    switch (mode) {
    case 1:
        return make((LightApplyChannel<kLighten>*)nullptr);
    case 2:
        return make((LightApplyChannel<kDarken>*)nullptr);
    case 3:
        return make((LightApplyChannel<kMultiply>*)nullptr);
    case 4:
        return make((LightApplyChannel<kScreen>*)nullptr);
    case 5:
        return make((LightApplyChannel<kDifference>*)nullptr);
    case 6:
        return make((LightApplyLighter*)nullptr);
    case 7:
        return make((LightApplyDarker*)nullptr);
    case 8:
        return make((LightApplyChannel<kScaleMultiply>*)nullptr);
    case 9:
        return make((LightApplyChannel<kScaleScreen>*)nullptr);
    case 10:
        return make((LightApplyChannel<kExpandDifference>*)nullptr);
    case 11:
        return make((LightApplyChannel<kExpandDifference2>*)nullptr);
    case 12:
        return make((LightApplyChannel<kAdd>*)nullptr);
    case 13:
        return make((LightApplyChannel<kSubtract>*)nullptr);
    case 14:
        return make((LightApplyChannel<kOverlay>*)nullptr);
    case 15:
        return make((LightApplyChannel<kSoftLight>*)nullptr);
    case 16:
        return make((LightApplyChannel<kHardLight>*)nullptr);
    case 17:
        return make((LightApplyHue*)nullptr);
    case 18:
        return make((LightApplySaturation*)nullptr);
    case 19:
        return make((LightApplyColor*)nullptr);
    case 20:
        return make((LightApplyLuminosity*)nullptr);
    case 21:
        return make((LightApplyTransparency*)nullptr);
    // Unknown numbers, 0 included, become Normal, so the caller does not get a null pointer.
    default:
        return make((LightApplyNormal*)nullptr);
    }
}

ZKT_END_NAMESPACE
