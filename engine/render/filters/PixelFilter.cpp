/*
 * Recolours an image row by row through lookup tables that are worked out before the first pixel
 * is touched. A free function at the end sets up a chooser and a filter through RunFilter, has one
 * Make...Lookup method fill the filter's tables (or sets plain offsets), and then starts a pass.
 * The pass hands source and destination rows to a line function by way of EachRow. The tables must
 * therefore be complete before the pass starts, since rows may be taken in bands that all read
 * them. Some builders fill only the red table, others fill all three.
 */
#include "PixelFilter.h"

#include "image/PixWorld.h"
#include "jobs/BandedRows.h"
#include "jobs/Host.h"
#include "render/chooser/PixelChooser.h"

#include <algorithm>
#include <cmath>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr SInt32 kFull = kEngineChannelMax;
using Entry = PixelFilter::TableEntry;

// The channel value entry i stands for, on the 0..255 scale.
inline float EntryInput(int i) {
#if ZKT_IS_16BIT
    // Neighbouring entries lie eight channel units apart, so entry 2048 stands for 2048 * 8 * 255
    // / 32768 = 127.5.
    return float(i) * (8.0f * 255.0f / 32768.0f);
#else
    return float(i);
#endif
}

// The identity entry i.
inline Entry IdentityEntry(int i) {
#if ZKT_IS_16BIT
    return Entry(std::min(8 * i, kFull));
#else
    return Entry(i);
#endif
}

// A value on the 0..255 scale on the build's scale.
inline float ToScale(float v) {
#if ZKT_IS_16BIT
    return v * (float(kFull) / 255.0f);
#else
    return v;
#endif
}

// Truncation toward zero that stays defined for any float.
inline SInt32 TruncClamped(double v) {
    // Only a NaN differs from itself. It has to go first, because the clamp below would pass it on
    // to a cast that is undefined for it.
    if (!(v == v))
        return 0;
    // The bound is 2^31 - 128, the largest float below 2^31, so the result still fits after a trip
    // through float.
    return SInt32(std::clamp(v, -2147483520.0, 2147483520.0));
}

// trunc(v + 0.5) by the clamp rule (v on the 0..255 scale).
inline Entry Rounded(float v) {
    const float w = ToScale(v) + 0.5f;
    // Written as a negated test so that a NaN lands here too and gives 0 instead of reaching the
    // cast.
    if (!(w > 0.0f))
        return 0;
    // Tested before the cast because a larger value might not fit an Entry. In the 8-bit build
    // 254.5 becomes 255.0 and stops here, while 254.4 goes on and truncates to 254.
    if (w >= float(kFull))
        return Entry(kFull);
    return Entry(w);
}

// trunc(v), limited to the channel.
inline Entry Truncated(float v) {
    return Entry(std::clamp<SInt32>(TruncClamped(ToScale(v)), 0, kFull));
}

// A tint or tritone channel: the low eight bits in the 8-bit build, the
// channel's range in the 16-bit one.
inline Entry Stored(SInt64 v) {
#if ZKT_IS_16BIT
    return Entry(std::clamp<SInt64>(v, 0, kFull));
#else
    // Values outside the channel wrap round here instead of sticking at the ends: 256 gives 0, 300
    // gives 44 and -1 gives 255.
    return Entry(UInt8(v & 255));
#endif
}

inline SInt32 Clamped(SInt32 v) {
    return v < 0 ? 0 : v > kFull ? kFull : v;
}

} // namespace

// The filter keeps the addresses of the images, the mask and the chooser, not copies, so all of
// them must outlive it. The field rendering flag is read from the chooser once, here.
PixelFilter::PixelFilter(const PixWorld& src, const PixWorld& dst, const PixWorld& mask, float mix,
                         short kind, PixelChooser& chooser, unsigned char alphaOnly)
    : fWidth(src.Width()), fHeight(src.Height()), fSource(&src), fDestination(&dst),
      fChooser(&chooser), fAlphaOnly(alphaOnly), fMask(&mask), fMix(mix), fKind(kind),
      fFieldRendering(chooser.GetFieldRendering()) {
    // Without an exception a failed allocation leaves a null buffer, which the validity test below
    // turns into an invalid filter. The minimum of one pixel gives an empty image a real buffer
    // too.
    fLineBuffer.reset(new (std::nothrow) EnginePixel[size_t(std::max<SInt32>(fWidth, 1))]);
    // The passes walk both images in step: they must hold the same pixels.
    fValid = fLineBuffer && src.Valid() && dst.Valid() && dst.Width() == fWidth &&
             dst.Height() == fHeight;
}

PixelFilter::PixelFilter(const PixWorld& src, const PixWorld& dst, const PixWorld& mask, float mix,
                         short kind, PixelChooser& chooser, unsigned char alphaOnly,
                         InputChannelChoice input)
    : PixelFilter(src, dst, mask, mix, kind, chooser, alphaOnly) {
    fInput = input;
}

PixelFilter::PixelFilter(const PixWorld& src, const PixWorld& dst, const PixWorld& mask, float mix,
                         short kind, PixelChooser& chooser, unsigned char alphaOnly,
                         PixWorld* layer, long layerX, long layerY)
    : PixelFilter(src, dst, mask, mix, kind, chooser, alphaOnly) {
    fLayer = layer;
    fLayerX = layerX;
    // With field rendering the vertical offset is halved, and the division drops the fraction
    // toward zero: 7 gives 3 and -7 gives -3.
    fLayerY = fFieldRendering ? layerY / 2 : layerY;
    // A missing layer makes the filter invalid, so that EachRow returns before it reads any row.
    fValid = fValid && layer != nullptr;
}

PixelFilter::~PixelFilter() = default;

// Does nothing, so kinds 1000 and 1003, which MakeFilteredLine sends to this row-numbered form,
// leave the destination row as it was when this body is the one that runs.
void PixelFilter::LookupLine(const EnginePixel*, EnginePixel*, long) {}

void PixelFilter::MakeAlphaLine(const EnginePixel*, EnginePixel*, long) {}

// Reduces each source pixel to one number, chosen by fInput, and looks up the new pixel with that
// single index. This is how tint and tritone map brightness or one channel to a colour.
void PixelFilter::LookupLine(const EnginePixel* src, EnginePixel* dst) {
    // The switch picks a small index function once per row, and the loop is built separately for
    // each, so no choice is made per pixel.
    auto each = [&](auto index) {
        for (SInt32 x = 0; x < fWidth; ++x)
            LookupPixel3(src[x], Index(index(src[x])), dst[x]);
    };
    switch (fInput) {
    case eInputLuma:
        each([](const EnginePixel& p) { return LumaOf(p); });
        break;
    case eInputRed:
        each([](const EnginePixel& p) { return SInt32(p.red); });
        break;
    case eInputGreen:
        each([](const EnginePixel& p) { return SInt32(p.green); });
        break;
    case eInputBlue:
        each([](const EnginePixel& p) { return SInt32(p.blue); });
        break;
    case eInputInvertedLuma:
        // The inversion is kept within 0..kFull so that the value handed to Index is a valid
        // channel value even if the luma or channel exceeds full scale.
        each([](const EnginePixel& p) { return Clamped(kFull - LumaOf(p)); });
        break;
    case eInputInvertedRed:
        each([](const EnginePixel& p) { return Clamped(kFull - p.red); });
        break;
    case eInputInvertedGreen:
        each([](const EnginePixel& p) { return Clamped(kFull - p.green); });
        break;
    case eInputInvertedBlue:
        each([](const EnginePixel& p) { return Clamped(kFull - p.blue); });
        break;
    // An input choice with no case here writes nothing, and the destination row stays as it is.
    default:
        break;
    }
}

// Fills the red table only. Input levels are on the 0..255 scale. With input and output both
// 0..255 and gamma 2 in the 8-bit build, entry 64 gives 255 * sqrt(64 / 255) = 127.75, stored as
// 128.
void PixelFilter::MakeLGLookup(float inBlack, float inWhite, float gamma, float outBlack,
                               float outWhite) {
    const float range = outWhite - outBlack;
    // Equal output levels make every entry the same, so the input levels and gamma do not matter.
    if (range == 0.0f) {
        std::fill(fRed, fRed + kTableSize, Truncated(outBlack));
        return;
    }
    const Entry black = Truncated(outBlack), white = Truncated(outWhite);
    const double exponent = 1.0 / double(gamma);
    // The input levels lose their fractions for the comparisons only; the ramp below still uses
    // the full values. With inBlack 10.6, entry 10 is black and entry 11 is the first on the ramp.
    const float b = float(TruncClamped(inBlack)), w = float(TruncClamped(inWhite));
    for (int i = 0; i < kTableSize; ++i) {
        const float x = EntryInput(i);
#if ZKT_IS_16BIT
        // Between the entries of the 8-bit table the levels themselves bound
        // the ramp, so that its ratio stays within 0..1.
        const bool low = x <= b || x <= inBlack, high = x >= w || x >= inWhite;
#else
        const bool low = x <= b, high = x >= w;
#endif
        // The black test comes first and decides where the levels meet or cross. With both at 100,
        // entries to 100 are black and the rest white, so the division below never sees a zero
        // range.
        if (low)
            fRed[i] = black;
        else if (high)
            fRed[i] = white;
        else {
            const float p = float(std::pow(double((x - inBlack) / (inWhite - inBlack)), exponent));
            fRed[i] = Rounded(outBlack + range * p);
        }
    }
}

// Fills the red table only. Contrast stretches about 128, then brightness scales the result from
// zero. At brightness 0 and contrast 50, f is 1 and g is 2, so in the 8-bit build entry 100 gives
// 128 + 2 * (100 - 128) = 72.
void PixelFilter::MakeBCLookup(float brightness, float contrast) {
    // Brightness 0 gives 1 and 100 gives 201. The 101 keeps the divisor above zero for values up
    // to 100.
    const float f = (brightness + 101.0f) / (101.0f - brightness);
    const float g = contrast <= 0.0f ? (contrast + 100.0f) / 100.0f : 100.0f / (100.0f - contrast);
    for (int i = 0; i < kTableSize; ++i) {
        const float x = EntryInput(i);
        // At contrast 100 the divisor of g is zero, so this case uses a plain threshold and leaves
        // f and g alone. Brightness has no effect here.
        if (contrast == 100.0f)
            fRed[i] = x < 128.0f ? Entry(0) : Entry(kFull);
        else
            fRed[i] = Rounded(f * (128.0f + g * (x - 128.0f)));
    }
}

namespace {
// Rounded and held to the channel range; what is not a number gives 0.
Entry PinTableValue(float v) {
    // Unlike Rounded, this takes a value already in channel units and does not rescale it.
    const float w = v + 0.5f;
    if (!(w > 0.0f))
        return 0;
    if (w >= float(kFull))
        return Entry(kFull);
    return Entry(w);
}
} // namespace

// Works in channel units throughout, black and white included, and fills the red table only. In
// the 8-bit build, brightness 0, contrast -50, black 55 and white 255 take entry 255 to 128 + 127
// * 0.5 = 191.5, then to 55 + 200 * 191.5 / 255 = 205.2, stored as 205.
void PixelFilter::MakeBCLevelsLookup(float brightness, float contrast, float black, float white,
                                     bool pairedHalves) {
    constexpr float kMid = kFull == 255 ? 128.0f : 16384.0f;
    if (contrast == 100.0f) {
        // A hard threshold at mid scale; brightness plays no part.
        auto level = [](float v) { return Entry(std::clamp<SInt32>(TruncClamped(v), 0, kFull)); };
        const Entry low = level(black), high = level(white);
        for (int i = 0; i < kTableSize; ++i)
            fRed[i] = float(IdentityEntry(i)) < kMid ? low : high;
        return;
    }
    // k1 scales from zero and k2 about mid scale. Contrast 100 has already returned, so k2 has no
    // zero divisor.
    const float k1 = (101.0f + brightness) / (101.0f - brightness);
    const float k2 = contrast <= 0.0f ? (contrast + 100.0f) / 100.0f : 100.0f / (100.0f - contrast);
    for (int i = 0; i < kTableSize; ++i) {
        float x = float(IdentityEntry(i));
#if ZKT_IS_16BIT
        // Entry 4096 - i of the pair takes 16383 - 8i: the upper half, mid
        // scale included, sits one unit lower.
        if (pairedHalves && i >= kTableSize / 2)
            x = float(8 * i - 1);
#else
        (void)pairedHalves;
#endif
        fRed[i] =
            PinTableValue(black + (white - black) * k1 * (kMid + (x - kMid) * k2) / float(kFull));
    }
}

// Fills one table per channel, each from its own value. Offset mode only gets identity tables
// here, as its work is done by addition in MakeFilteredLine.
void PixelFilter::MakeCCLookup(float red, float green, float blue, ColorCorrectionMode mode) {
    TableEntry* tables[3] = {fRed, fGreen, fBlue};
    const float values[3] = {red, green, blue};
    for (int c = 0; c < 3; ++c) {
        const float v = values[c];
        // The constant is 1/85, so every 85 units double the factor: 85 gives about 2 and -85
        // about 0.5. Zero skips the power and gives exactly 1.
        const float factor = v == 0.0f ? 1.0f : float(std::pow(2.0, double(v * 0.0117647061f)));
        TableEntry* t = tables[c];
        for (int i = 0; i < kTableSize; ++i) {
            const float x = EntryInput(i);
            if (mode == eCorrectGain)
                t[i] = Rounded(factor * x);
            else if (mode == eCorrectInverseGain)
                t[i] = Entry(kFull - Rounded((255.0f - x) / factor));
            else
                // Modes without a table of their own leave the colours.
                t[i] = IdentityEntry(i);
        }
    }
}

// Blends from dark to light in whole numbers, d / 2^kShift of the way. In the 8-bit build the top
// entry has d = 255, just short of 256, so dark 0 and light 255 end at 255 * 255 >> 8 = 254.
void PixelFilter::MakeTintLookup(const EnginePixel& dark, const EnginePixel& light, float amount,
                                 ColorLoopMode loop) {
#if ZKT_IS_16BIT
    constexpr SInt64 kPeriodMask = 0xFFFF, kHalfMask = 0x7FFF, kHalf = 0x8000;
    constexpr int kShift = 15;
#else
    constexpr SInt64 kPeriodMask = 511, kHalfMask = 255, kHalf = 256;
    constexpr int kShift = 8;
#endif
    const SInt64 darks[3] = {dark.red, dark.green, dark.blue};
    const SInt64 lights[3] = {light.red, light.green, light.blue};
    TableEntry* tables[3] = {fRed, fGreen, fBlue};
    for (int i = 0; i < kTableSize; ++i) {
        const SInt32 v = IdentityEntry(i);
        SInt64 d = v;
        if (amount != 1.0f) {
            // An amount other than 1 can push d past one run of the ramp. With amount 2 in the
            // 8-bit build, entry 200 gives 400, which folds back to 511 - 400 = 111, or restarts
            // at 400 & 255 = 144. Without a loop mode d stays 400 and Stored deals with the
            // excess.
            d = TruncClamped(double(amount * float(v)));
            if (loop == eLoopBackAndForth) {
                d &= kPeriodMask;
                if (d >= kHalf)
                    d = kPeriodMask - d;
            } else if (loop == eLoopForward) {
                d &= kHalfMask;
            }
        }
        // The 64-bit product has room for a large unlooped d. Shifting a negative difference
        // rounds down, not toward zero.
        for (int c = 0; c < 3; ++c)
            tables[c][i] = Stored(darks[c] + (((lights[c] - darks[c]) * d) >> kShift));
    }
}

void PixelFilter::MakeTritoneLookup(const EnginePixel& dark, const EnginePixel& mid,
                                    const EnginePixel& light, float midpoint, float amount,
                                    ColorLoopMode loop) {
    // Held away from both ends so that neither m nor span, the two divisors below, can be zero.
    const float m = std::clamp(midpoint, 0.1f, 255.9f);
    const float span = 256.0f - m;
    const float darks[3] = {float(dark.red), float(dark.green), float(dark.blue)};
    const float mids[3] = {float(mid.red), float(mid.green), float(mid.blue)};
    const float lights[3] = {float(light.red), float(light.green), float(light.blue)};
    TableEntry* tables[3] = {fRed, fGreen, fBlue};
    for (int i = 0; i < kTableSize; ++i) {
        // Position runs on a 0..256 scale while the colours stay in channel units; the blend only
        // weights the colours, so the result needs no rescaling.
        float a = EntryInput(i);
        if (amount != 1.0f) {
            a *= amount;
            if (loop == eLoopBackAndForth) {
                // fmod keeps the sign of its argument, so negative positions are turned round to
                // land in 0..512. The upper half is then mirrored: 400 becomes 112.
                const float r = a >= 0.0f ? std::fmod(a, 512.0f) : 512.0f - std::fmod(-a, 512.0f);
                a = r >= 256.0f ? 512.0f - r : r;
            } else if (loop == eLoopForward) {
                a = std::fmod(a, 256.0f);
            }
        }
        for (int c = 0; c < 3; ++c) {
            // Two straight blends that meet at mid when a equals m. With m 128 and colours 0, 100
            // and 200, position 64 gives 100 * 64 / 128 = 50, and position 192 gives (100 * 64 +
            // 200 * 64) / 128 = 150.
            const float v = a > m ? (mids[c] * (span - (a - m)) + lights[c] * (a - m)) / span
                                  : (darks[c] * (m - a) + mids[c] * a) / m;
            tables[c][i] = Stored(TruncClamped(v));
        }
    }
}

// Chooses the work for one row by fKind. The tables, offsets or shifter that the kind reads must
// be set beforehand. An unlisted kind writes nothing.
void PixelFilter::MakeFilteredLine(const EnginePixel* src, long row, EnginePixel* dst) {
    const SInt32 n = fWidth;
    switch (fKind) {
    case 8:
    case 10:
    case 14:
    case 1001:
        // Kind 1001 goes through LookupRGB even when the filter is set to alpha only.
        if (fAlphaOnly && fKind != 1001)
            for (SInt32 x = 0; x < n; ++x)
                LookupAlpha(src[x], dst[x]);
        else
            for (SInt32 x = 0; x < n; ++x)
                LookupRGB(src[x], dst[x]);
        break;
    case 11:
        // Offset mode adds to the colours and passes alpha through. The other modes of kind 11
        // fall through to the three-table lookup that kind 1002 uses.
        if (fCorrectionMode == eCorrectOffset) {
            for (SInt32 x = 0; x < n; ++x) {
                const EnginePixel& s = src[x];
                dst[x] = EnginePixel(s.alpha, EngineChannel(Clamped(s.red + fOffsets.red)),
                                     EngineChannel(Clamped(s.green + fOffsets.green)),
                                     EngineChannel(Clamped(s.blue + fOffsets.blue)));
            }
            break;
        }
        [[fallthrough]];
    case 1002:
        for (SInt32 x = 0; x < n; ++x)
            LookupRGB3(src[x], dst[x]);
        break;
    case 12:
    case 13:
        LookupLine(src, dst);
        break;
    case 16:
        if (fShifter)
            fShifter->ShiftChannels(src, dst);
        break;
    case 18:
        // Must run before the loop, which reads the alpha back from the destination and sends it
        // through the red table.
        MakeAlphaLine(src, dst, row);
        for (SInt32 x = 0; x < n; ++x)
            dst[x].alpha = EngineChannel(fRed[Index(dst[x].alpha)]);
        break;
    case 1000:
    case 1003:
        LookupLine(src, dst, row);
        break;
    default:
        break;
    }
}

// Runs a line function over all rows. True from the loop below means the host asked to stop; false
// means either that all rows were done or that the filter was invalid and nothing was written.
// With banding, the line function must not change state shared between rows.
template <class Line> bool PixelFilter::EachRow(Host* host, Line line, bool mayBand) {
    if (!fValid)
        return false;
    if (fBandedRows && mayBand)
        return BandedRows(host, fHeight, 64, [&](SInt32 row) {
            line(fSource->LineStart(row), fDestination->LineStart(row), row);
        });
    for (SInt32 row = 0; row < fHeight; ++row) {
        // The host is asked on rows 0, 64, 128 and so on, before the row is written, so a stop
        // leaves that row and the later ones untouched.
        if (row % 64 == 0 && host && host->ProgressReport(row, fHeight))
            return true;
        line(fSource->LineStart(row), fDestination->LineStart(row), row);
    }
    return false;
}

// Follows fKind row by row and does not consult the chooser, unlike the passes built on
// ChosenRows.
bool PixelFilter::DoitBlend(Host* host) {
    return EachRow(host, [this](const EnginePixel* s, EnginePixel* d, SInt32 row) {
        MakeFilteredLine(s, row, d);
    });
}

bool PixelFilter::DoLookup3(Host* host) {
    return EachRow(host,
                   [this](const EnginePixel* s, EnginePixel* d, SInt32) { LookupLine(s, d); });
}

bool PixelFilter::DoRGBLookup(Host* host) {
    return EachRow(host, [this](const EnginePixel* s, EnginePixel* d, SInt32) {
        for (SInt32 x = 0; x < fWidth; ++x)
            LookupRGB(s[x], d[x]);
    });
}

// Applies map to the pixels the chooser selects and copies the others from the source. If the
// chooser selects neither everything nor by colour, the rows are left untouched.
template <class Map> bool PixelFilter::ChosenRows(Host* host, bool flagsFromMask, Map map) {
    PixelChooser& chooser = *fChooser;
    const bool all = chooser.GetChooseAll() || fMixWithLayer || chooser.GetChoosebyLoc();
    // The flags are read up to fWidth, so a chooser for a narrower image cannot be used.
    const bool byColor = chooser.GetChoosebyColor() && chooser.GetWidth() >= fWidth;
    // The mask gives the flags only where it covers the image.
    const bool maskCovers =
        fMask->Valid() && fMask->Width() >= fWidth && fMask->Height() >= fHeight;
    // One chooser's line flags serve every row: on this thread.
    return EachRow(
        host,
        [&](const EnginePixel* s, EnginePixel* d, SInt32 row) {
            if (all) {
                for (SInt32 x = 0; x < fWidth; ++x)
                    map(s[x], d[x]);
                return;
            }
            if (!byColor)
                return;
            // Overwrites the chooser's single set of flags for this row, which is why the flags
            // are read straight afterwards and the pass is never banded.
            chooser.MakeLineFlags(flagsFromMask && maskCovers ? fMask->LineStart(row) : s);
            const unsigned char* flags = chooser.GetLineFlags();
            for (SInt32 x = 0; x < fWidth; ++x) {
                if (flags[x])
                    map(s[x], d[x]);
                else
                    d[x] = s[x];
            }
        },
        false);
}

bool PixelFilter::DoAlphaLookup(Host* host) {
    return ChosenRows(host, true,
                      [this](const EnginePixel& s, EnginePixel& d) { LookupAlpha(s, d); });
}

// Takes its flags from the source row even when the mask covers the image, whereas the alpha and
// three-table passes prefer the mask.
bool PixelFilter::DoLG(Host* host) {
    return ChosenRows(host, false,
                      [this](const EnginePixel& s, EnginePixel& d) { LookupRGB(s, d); });
}

bool PixelFilter::DoRGBLookup3(Host* host) {
    return ChosenRows(host, true,
                      [this](const EnginePixel& s, EnginePixel& d) { LookupRGB3(s, d); });
}

namespace {

// The common frame of the free functions: chooser, filter, tables and pass,
// then the unchosen channels back from the source. `build` returns false
// when its filter is not valid (nothing is written then).
template <class Build>
void RunFilter(const PixWorld& src, const PixWorld& dst, const PixWorld& mask, PcParms parms,
               unsigned char fieldRendering, bool copyBack, OutputChannelChoice output,
               Build build) {
    // Built before the filter because the filter's constructor reads from it, and it stays alive
    // for CopySource afterwards.
    PixelChooser chooser(fieldRendering, parms, src, nullptr, 100.0f, nullptr);
    if (!chooser.IsValid())
        return;
    if (!build(chooser) || !copyBack)
        return;
    ChannelMixer(src, dst, mask, output).CopySource(chooser);
}

} // namespace

void ColorCorrect(Host* host, const PixWorld& src, const PixWorld& dst, const PixWorld& mask,
                  PcParms parms, float mix, float red, float green, float blue,
                  ColorCorrectionMode mode, unsigned char fieldRendering) {
    RunFilter(src, dst, mask, parms, fieldRendering, false, eOutputRGB, [&](PixelChooser& chooser) {
        PixelFilter filter(src, dst, mask, mix, 11, chooser, 0);
        if (!filter)
            return true;
        filter.SetBandedRows();
        filter.SetCorrmode(mode);
        if (mode == eCorrectOffset) {
            // Offsets are given on the 0..255 scale and added in channel units, with fractions
            // dropped toward zero. In the 16-bit build 10 becomes 1285.
            auto offset = [](float v) { return TruncClamped(ToScale(v)); };
            filter.SetCC(Pix128{0, offset(red), offset(green), offset(blue)});
        } else {
            filter.MakeCCLookup(red, green, blue, mode);
        }
        filter.DoitBlend(host);
        return true;
    });
}

void LevelsGamma(Host* host, const PixWorld& src, const PixWorld& dst, const PixWorld& mask,
                 PcParms parms, float mix, float inBlack, float inWhite, float gamma,
                 float outBlack, float outWhite, OutputChannelChoice output,
                 unsigned char fieldRendering) {
    RunFilter(src, dst, mask, parms, fieldRendering, output != eOutputRGB, output,
              [&](PixelChooser& chooser) {
                  PixelFilter filter(src, dst, mask, mix, 14, chooser, output == eOutputAlpha);
                  if (!filter)
                      return false;
                  filter.SetBandedRows();
                  filter.SetMixWithLayerMode(output == eOutputDifference);
                  // The levels come in the build's pixel range; the table
                  // builder takes them on the 0..255 scale.
                  const float k = 255.0f / float(kFull);
                  // In the 16-bit build a level of 16384 becomes 127.5; in the 8-bit build k is 1.
                  filter.MakeLGLookup(inBlack * k, inWhite * k, gamma, outBlack * k, outWhite * k);
                  filter.DoitBlend(host);
                  return true;
              });
}

void BrightnessContrast(Host* host, const PixWorld& src, const PixWorld& dst, const PixWorld& mask,
                        PcParms parms, float mix, float brightness, float contrast,
                        OutputChannelChoice output, unsigned char fieldRendering) {
    RunFilter(src, dst, mask, parms, fieldRendering, output != eOutputRGB, output,
              [&](PixelChooser& chooser) {
                  PixelFilter filter(src, dst, mask, mix, 10, chooser, output == eOutputAlpha);
                  if (!filter)
                      return false;
                  filter.SetBandedRows();
                  filter.SetMixWithLayerMode(output == eOutputDifference);
                  filter.MakeBCLookup(brightness, contrast);
                  // The alpha pass goes through ChosenRows and so respects the chooser, while the
                  // colour pass maps every pixel.
                  if (output == eOutputAlpha)
                      filter.DoAlphaLookup(host);
                  else
                      filter.DoRGBLookup(host);
                  return true;
              });
}

void BrightnessContrastOutput(Host* host, const PixWorld& src, const PixWorld& dst,
                              const PixWorld& mask, PcParms parms, float mix, float brightness,
                              float contrast, float black, float white,
                              unsigned char fieldRendering, bool pairedHalves) {
    RunFilter(src, dst, mask, parms, fieldRendering, false, eOutputRGB, [&](PixelChooser& chooser) {
        PixelFilter filter(src, dst, mask, mix, 8, chooser, 0);
        if (!filter)
            return false;
        filter.SetBandedRows();
        // Black and white go in unscaled because this builder works in channel units, unlike
        // MakeLGLookup.
        filter.MakeBCLevelsLookup(brightness, contrast, black, white, pairedHalves);
        filter.DoRGBLookup(host);
        return true;
    });
}

// With these values both factors are 1 and the levels span the full range, so without paired
// halves the table maps each entry to itself. The comparison is exact, so even a tiny difference
// counts as a change.
bool BrightnessContrastOutputIsNeutral(float brightness, float contrast, float black, float white) {
    return brightness == 0.0f && contrast == 0.0f && black == 0.0f && white == float(kFull);
}

void Tint(Host* host, const PixWorld& src, const PixWorld& dst, const PixWorld& mask, PcParms parms,
          float mix, EnginePixel dark, EnginePixel light, float amount, ColorLoopMode loop,
          InputChannelChoice input, OutputChannelChoice output, unsigned char fieldRendering) {
    // Alpha output also skips the copy back here, unlike in LevelsGamma and BrightnessContrast, so
    // the result of the lookup stands as written.
    RunFilter(src, dst, mask, parms, fieldRendering, output != eOutputRGB && output != eOutputAlpha,
              output, [&](PixelChooser& chooser) {
                  PixelFilter filter(src, dst, mask, mix, 12, chooser, 0, input);
                  if (!filter)
                      return false;
                  filter.SetBandedRows();
                  filter.SetMixWithLayerMode(output == eOutputDifference);
                  filter.MakeTintLookup(dark, light, amount, loop);
                  filter.DoLookup3(host);
                  return true;
              });
}

void Tritone(Host* host, const PixWorld& src, const PixWorld& dst, const PixWorld& mask,
             PcParms parms, float mix, EnginePixel dark, EnginePixel mid, EnginePixel light,
             float midpoint, float amount, ColorLoopMode loop, InputChannelChoice input,
             OutputChannelChoice output, unsigned char fieldRendering) {
    RunFilter(src, dst, mask, parms, fieldRendering, output != eOutputRGB && output != eOutputAlpha,
              output, [&](PixelChooser& chooser) {
                  PixelFilter filter(src, dst, mask, mix, 13, chooser, 0, input);
                  if (!filter)
                      return false;
                  filter.SetBandedRows();
                  filter.SetMixWithLayerMode(output == eOutputDifference);
                  // Must come before DoLookup3, whose LookupLine indexes the finished tables with
                  // the input chosen in the constructor.
                  filter.MakeTritoneLookup(dark, mid, light, midpoint, amount, loop);
                  filter.DoLookup3(host);
                  return true;
              });
}

ZKT_END_NAMESPACE
