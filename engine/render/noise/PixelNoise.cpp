/*
 * Draws repeatable random values along image rows and uses them to shift colours, shift alpha or
 * lay ink over a picture. A constructor sets the sizes, then the choosers where it takes them, and
 * last draws two tables of row seeds per channel in use, one from each seed. A render method looks
 * up a row's seeds, walks the generator along the row for flags and values, and writes the pixels;
 * the second table feeds the variation that nudges the first table's values. Rows and pixels are
 * placed in a reference frame, so a reduced picture samples the larger frame's noise. Several line
 * methods share the member fScratch, so those must not run at once on one object.
 */
#include "PixelNoise.h"

#include "foundation/FloatToInt.h"
#include "image/PixWorld.h"
#include "image/PixelApply.h"
#include "render/chooser/PixelChooser.h"
#include "zktport/CRandom.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

ZKT_BEGIN_NAMESPACE

namespace {

#if ZKT_IS_16BIT
constexpr SInt32 kChannelTop = 0x8000;
// Amounts are in 8-bit units in both builds: 255 times a draw of 16383 is 4177665, which moves a
// 16-bit channel by 4177665 >> 7 = 32638 and an 8-bit one by 4177665 >> 14 = 254.
constexpr int kAmountShift = 7;
constexpr int kOpacityShift = 8;
constexpr SInt32 kOpacityUnit = 128; // 1/256 steps to the 0x8000 weight scale
#else
constexpr SInt32 kChannelTop = 255;
constexpr int kAmountShift = 14;
constexpr int kOpacityShift = 15;
constexpr SInt32 kOpacityUnit = 1;
#endif

SInt32 Clamp(long v) {
    return SInt32(std::clamp<long>(v, 0, kChannelTop));
}

// Unclamped results wrap over the channel's range (0..255, 0..0x8000).
SInt32 Wrap(long v) {
    // The remainder takes the sign of v, so the period is added and the remainder taken again: in
    // 8 bits -3 becomes 253 and 260 becomes 4.
    const long m = long(kChannelTop) + 1;
    return SInt32(((v % m) + m) % m);
}

// Flagged (or, without flags, all) pixels moved by their channel values.
template <class Fit>
void WriteRGB(const EnginePixel* in, EnginePixel* out, SInt32 width, const long* r, const long* g,
              const long* b, const bool* flags, const long* amounts, Fit fit) {
    const long ar = amounts[0], ag = amounts[1], ab = amounts[2];
    for (SInt32 i = 0; i < width; ++i) {
        // The pixel is copied before it is written, so in and out may be the same row; its alpha
        // passes through unchanged.
        EnginePixel p = in[i];
        if (!flags || flags[i]) {
            // The shift rounds downwards, so a product of -10 lowers the channel by 1 while +10
            // leaves it alone.
            p.red = EngineChannel(fit(long(p.red) + ((ar * r[i]) >> kAmountShift)));
            p.green = EngineChannel(fit(long(p.green) + ((ag * g[i]) >> kAmountShift)));
            p.blue = EngineChannel(fit(long(p.blue) + ((ab * b[i]) >> kAmountShift)));
        }
        out[i] = p;
    }
}

// Saturating: wild settings give wild noise, not undefined conversions.
SInt32 Truncated(float v) {
    return TruncToSInt32(v);
}

// Opacities beyond full mean full.
SInt32 Opacity(unsigned long v) {
    return SInt32(std::min<unsigned long>(v, 256));
}

} // namespace

PixelNoise::PixelNoise(const PixWorld& source, const PixWorld& destination, float density,
                       float red, float green, float blue, bool lockChannels, bool clamp,
                       UInt32 seed, long referenceHeight, long referenceWidth,
                       PixelChooser** choosers, long count, NoisePixelChooserOption option,
                       float variation, UInt32 variationSeed)
    : fSource(source), fDestination(destination), fDensity(density), fSeed(seed),
      fRedAmount(Truncated(red)), fGreenAmount(Truncated(green)), fBlueAmount(Truncated(blue)),
      fLockChannels(lockChannels), fClamp(clamp), fVariation(Truncated(variation * 100.0f)) {
    // The sizes come first: DrawSeeds makes its tables fLineCount long.
    SetSizes(destination.Width(), destination.Height(), referenceWidth, referenceHeight);
    SetChoosers(choosers, count, option);
    // Green and blue seeds are drawn even with locked channels, so red gets the same seeds either
    // way.
    const int tables[] = {kFlag, kRed, kGreen, kBlue};
    DrawSeeds(tables, 4, seed, variationSeed);
    fValid = true;
}

PixelNoise::PixelNoise(const PixWorld& source, const PixWorld& destination, float density,
                       float alphaAmount, float alphaOffset, NoiseMode mode, UInt32 seed,
                       long referenceHeight, long referenceWidth, PixelChooser** choosers,
                       long count, NoisePixelChooserOption option, float variation,
                       UInt32 variationSeed)
    : fSource(source), fDestination(destination), fDensity(density), fSeed(seed),
      fAlphaAmount(Truncated(alphaAmount)), fAlphaOffset(Truncated(alphaOffset)), fNoiseMode(mode),
      fVariation(Truncated(variation * 100.0f)) {
    SetSizes(destination.Width(), destination.Height(), referenceWidth, referenceHeight);
    SetChoosers(choosers, count, option);
    const int tables[] = {kFlag, kOpacity};
    DrawSeeds(tables, 2, seed, variationSeed);
    fValid = true;
}

// The ink layer is kept by address and must outlive this object. The opacity span is negative when
// the minimum exceeds the maximum; RenderInk then uses the plain maximum unless a chooser scales
// the amount.
PixelNoise::PixelNoise(const PixWorld& source, const PixWorld& destination, float density,
                       Pix32 inkColour, bool useInkLayer, const PixWorld& inkLayer,
                       unsigned long inkMinOpacity, unsigned long inkMaxOpacity,
                       PixelApplyMode applyMode, UInt32 seed, long referenceHeight,
                       long referenceWidth, PixelChooser** choosers, long count,
                       NoisePixelChooserOption option, float variation, UInt32 variationSeed)
    : fSource(source), fDestination(destination), fDensity(density), fSeed(seed),
      fInkMinOpacity(Opacity(inkMinOpacity)), fInkMaxOpacity(Opacity(inkMaxOpacity)),
      fInkOpacitySpan(Opacity(inkMaxOpacity) - Opacity(inkMinOpacity)), fApplyMode(applyMode),
      fInkColour(inkColour), fInkLayer(&inkLayer), fUseInkLayer(useInkLayer),
      fVariation(Truncated(variation * 100.0f)) {
    SetSizes(destination.Width(), destination.Height(), referenceWidth, referenceHeight);
    SetChoosers(choosers, count, option);
    const int tables[] = {kFlag, kOpacity};
    DrawSeeds(tables, 2, seed, variationSeed);
    fValid = true;
}

// Serves callers that draw rows themselves, at a size that may differ from the world's. The
// variation is taken as it stands, without the factor of 100 the other constructors apply, and no
// choosers are set.
PixelNoise::PixelNoise(const PixWorld& world, SInt32 width, SInt32 height, SInt32 referenceWidth,
                       SInt32 referenceHeight, UInt32 seed1, UInt32 seed2, SInt32 variation,
                       float density)
    : fSource(world), fDestination(world), fDensity(density), fSeed(seed1), fVariation(variation) {
    SetSizes(width, height, referenceWidth, referenceHeight);
    const int tables[] = {kFlag, kRed};
    DrawSeeds(tables, 2, seed1, seed2);
    fValid = true;
}

PixelNoise::~PixelNoise() {
    CleanUp();
}

void PixelNoise::CleanUp() {
    // Swapping with an empty vector gives the memory back, which clear() need not do. The loop
    // relies on kFlag to kOpacity being consecutive.
    for (int second = 0; second < 2; ++second)
        for (int t = kFlag; t <= kOpacity; ++t)
            std::vector<UInt32>().swap(Table(t, second != 0));
}

std::vector<UInt32>& PixelNoise::Table(int which, bool second) {
    switch (which) {
    case kFlag:
        return second ? fFlag2Seeds : fFlagSeeds;
    case kRed:
        return second ? fRed2Seeds : fRedSeeds;
    case kGreen:
        return second ? fGreen2Seeds : fGreenSeeds;
    case kBlue:
        return second ? fBlue2Seeds : fBlueSeeds;
    default:
        return second ? fOpacity2Seeds : fOpacitySeeds;
    }
}

void PixelNoise::SetSizes(SInt32 width, SInt32 height, long referenceWidth, long referenceHeight) {
    fWidth = std::max<SInt32>(width, 0);
    fHeight = std::max<SInt32>(height, 0);
    // Frames are at most 32767 pixels a side.
    fReferenceWidth = SInt32(std::clamp<long>(referenceWidth, 0, 32767));
    fReferenceHeight = SInt32(std::clamp<long>(referenceHeight, 0, 32767));
    // There is a seed for each reference line, and at least one for each row of the picture.
    fLineCount = std::max<SInt32>(fReferenceHeight, fHeight);
    fRowScale = fHeight > 0 ? float(fLineCount) / float(fHeight) : 1.0f;
    // Held to at least 1 because Walk takes a fresh draw for each pixel and cannot go back; a
    // picture wider than its reference just takes successive draws.
    fStretch = fWidth > 0 ? std::max(float(fReferenceWidth) / float(fWidth), 1.0f) : 1.0f;
    // Draws lie in 0..32767 and pass at or above the threshold. Density 0.25 gives 24576, which
    // 8192 of the 32768 possible values reach; density 1 gives 0, which passes every draw, and
    // density 0 gives 32768, which passes none.
    fThreshold = Truncated((1.0f - fDensity) * 32768.0f);
    fScratch.assign(size_t(fWidth), 0);
}

void PixelNoise::SetChoosers(PixelChooser** choosers, long count, NoisePixelChooserOption option) {
    fChooserOption = option;
    // Held to the size of fChoosers, which also bounds the array of active choosers built in
    // LineFlagRandomSequence.
    fChooserCount = SInt32(std::clamp<long>(count, 0, kMaxChoosers));
    for (SInt32 i = 0; i < fChooserCount; ++i) {
        fChoosers[i] = choosers ? choosers[i] : nullptr;
        // A chooser that selects everything is not counted as active, so it costs no map and no
        // work per pixel.
        if (fChoosers[i] && !fChoosers[i]->GetChooseAll()) {
            ++fActiveChoosers;
            fLastActiveChooser = i;
            fChoosers[i]->MakePixelChooserMap(false, nullptr);
        }
    }
    const bool active = fActiveChoosers > 0;
    // Without an active chooser both switches stay off whatever the option says, and the renderers
    // take their plain paths.
    fChooserDrivesDensity =
        active && (option == kNoiseChooserBoth || option == kNoiseChooserDensity);
    fChooserScalesAmount = active && (option == kNoiseChooserBoth || option == kNoiseChooserAmount);
}

void PixelNoise::DrawSeeds(const int* which, int count, UInt32 seed1, UInt32 seed2) {
    try {
        // Memory for the tables is taken before the generator is seeded, so a failed allocation
        // leaves the thread's random state untouched by this method.
        for (int second = 0; second < 2; ++second)
            for (int t = 0; t < count; ++t)
                Table(which[t], second != 0).assign(size_t(fLineCount), 0);
    } catch (...) {
        CleanUp();
        throw;
    }
    for (int second = 0; second < 2; ++second) {
        zkt_srand(second ? seed2 : seed1);
        for (SInt32 i = 0; i < fLineCount; ++i)
            for (int t = 0; t < count; ++t)
                Table(which[t], second != 0)[size_t(i)] = UInt32(zkt_rand());
    }
}

SInt32 PixelNoise::SeedRow(SInt32 j) const {
    // The clamp keeps rounding in the float product from giving an index past the last line.
    return std::clamp<SInt32>(Truncated(float(j) * fRowScale), 0, std::max(fLineCount - 1, 0));
}

// Pixel i takes the draw at reference position ceil(i * stretch). The C
// generator's step is taken here, in line, and its state handed back, so
// that the thread's generator ends where a draw-by-draw walk leaves it.
void PixelNoise::Walk(long* out, UInt32 seed) {
    // Starting from the row's own seed makes a row independent of what was drawn before it, so
    // rows can be drawn in a different order or skipped. The 32-bit unsigned wrap is part of the
    // generator.
    uint32_t state = seed;
    auto draw = [&state] {
        state = state * 1103515245u + 12345u;
        return long((state >> 16) & 0x7FFF);
    };
    // Without a stretch no draw is skipped, and the loop below would give the same values.
    if (fStretch == 1.0f) {
        for (SInt32 i = 0; i < fWidth; ++i)
            out[i] = draw();
    } else {
        float wanted = 0.0f;
        long position = 0;
        for (SInt32 i = 0; i < fWidth; ++i) {
            // Unwanted draws are still stepped through, as each state follows from the one before.
            // A stretch of 2.5 wants positions 0, 2.5, 5 and 7.5 and so takes draws 0, 3, 5 and 8.
            for (; float(position) < wanted; ++position)
                draw();
            out[i] = draw();
            ++position;
            wanted += fStretch;
        }
    }
    zkt_srand(state);
}

// Adds a centred second sequence, scaled by the variation, to the values already in out, so a
// small variation shifts the pattern a little instead of replacing it. The two buffers must be
// distinct.
void PixelNoise::Vary(long* out, UInt32 variationSeed, long low, long high, long* second) {
    Walk(second, variationSeed);
    // A variation setting of 10 is stored as 1000 and moves a value by at most 1000 * 16383 >> 12
    // = 3999 upwards; the sum is then held to the caller's range.
    for (SInt32 i = 0; i < fWidth; ++i)
        out[i] = std::clamp(out[i] + ((long(fVariation) * (second[i] - 16383)) >> 12), low, high);
}

void PixelNoise::PlainSequence(long* out, UInt32 seed) {
    Walk(out, seed);
}

void PixelNoise::PlainFlags(bool* out, UInt32 seed) {
    PlainFlags(out, seed, fScratch.data());
}

// Uses the caller's buffer instead of fScratch, so threads with buffers of their own can call it
// together. The variation is not applied.
void PixelNoise::PlainFlags(bool* out, UInt32 seed, long* scratch) {
    Walk(scratch, seed);
    for (SInt32 i = 0; i < fWidth; ++i)
        out[i] = scratch[i] >= fThreshold;
}

void PixelNoise::LineRandomSequence(long* out, UInt32 seed, UInt32 variationSeed) {
    LineRandomSequence(out, seed, variationSeed, fScratch.data());
}

void PixelNoise::LineRandomSequence(long* out, UInt32 seed, UInt32 variationSeed, long* scratch) {
    Walk(out, seed);
    // With no variation the second seed is not used at all, and the thread's generator ends where
    // the first walk left it.
    if (fVariation != 0)
        Vary(out, variationSeed, 0, 32767, scratch);
}

void PixelNoise::LineSignedRandomSequence(long* out, UInt32 seed, UInt32 variationSeed) {
    LineSignedRandomSequence(out, seed, variationSeed, fScratch.data());
}

void PixelNoise::LineSignedRandomSequence(long* out, UInt32 seed, UInt32 variationSeed,
                                          long* scratch) {
    Walk(out, seed);
    // Centring comes before the variation, whose limits are those of the centred range. Unvaried
    // values run from -16383 to 16384, varied ones to 16383.
    for (SInt32 i = 0; i < fWidth; ++i)
        out[i] -= 16383;
    if (fVariation != 0)
        Vary(out, variationSeed, -16383, 16383, scratch);
}

void PixelNoise::LineFlagRandomSequence(bool* out, UInt32 seed, UInt32 variationSeed,
                                        long* scratch) {
    // The caller's row receives the values and fScratch the variation, so this overload is tied to
    // one thread at a time.
    LineFlagRandomSequence(out, seed, variationSeed, scratch, fScratch.data());
}

void PixelNoise::LineFlagRandomSequence(bool* out, UInt32 seed, UInt32 variationSeed, long* values,
                                        long* scratch) {
    // The flags come from varied values, so a small variation flips just the pixels whose draws
    // lie near the threshold.
    LineRandomSequence(values, seed, variationSeed, scratch);
    for (SInt32 i = 0; i < fWidth; ++i)
        out[i] = values[i] >= fThreshold;
}

void PixelNoise::LineFlagRandomSequence(bool* out, UInt32 seed, long row, UInt32 variationSeed,
                                        long* scratch) {
    LineRandomSequence(scratch, seed, variationSeed);
    // A map value of 1024 leaves the plain threshold in force and smaller ones raise it: at
    // threshold 16384 a map value of 768 passes draws from 21846 up.
    const long limit = long(fThreshold) * 1024;
    PixelChooser* active[kMaxChoosers] = {nullptr, nullptr};
    int n = 0;
    for (SInt32 c = 0; c < fChooserCount; ++c)
        if (fChoosers[c] && !fChoosers[c]->GetChooseAll())
            active[n++] = fChoosers[c];
    for (SInt32 i = 0; i < fWidth; ++i) {
        const long v = scratch[i];
        if (n == 1) {
            const long m = active[0]->GetMapValue(row, i);
            // The test for 0 matters at full density, where the limit is 0 and an unselected pixel
            // would otherwise pass.
            out[i] = m != 0 && m * v >= limit;
        } else if (n == 2) {
            const long m = long(active[0]->GetMapValue(row, i)) * active[1]->GetMapValue(row, i);
            // The product of two map values is brought back to the scale of one, 512 and 768
            // giving 393216 >> 10 = 384, before it multiplies the draw. Products below 1024 would
            // shift to 0 and are refused for the same reason as a zero above.
            out[i] = m >= 1024 && (m >> 10) * v >= limit;
        } else {
            out[i] = v >= fThreshold;
        }
    }
}

// Turns draws of 0..32767 into opacities between the minimum and the maximum. With 64 and 192 a
// draw of 16384 gives 64 + 64 = 128 of 256 in the 8-bit build and 8192 + 8192 = 16384 of 0x8000 in
// the 16-bit one.
void PixelNoise::LineOpacity(long* values) {
    for (SInt32 i = 0; i < fWidth; ++i)
        values[i] =
            ((values[i] * fInkOpacitySpan) >> kOpacityShift) + long(fInkMinOpacity) * kOpacityUnit;
}

void PixelNoise::ScaleByChoosers(long* values, SInt32 row) {
    if (!fChooserScalesAmount)
        return;
    // The choosers scale SInt32 values, while long may be wider, so the row goes through a copy.
    // With two choosers the second scales what the first left.
    std::vector<SInt32> line(values, values + fWidth);
    for (SInt32 c = 0; c < fChooserCount; ++c)
        if (fChoosers[c] && !fChoosers[c]->GetChooseAll())
            fChoosers[c]->ScaleArrayFromMap(line.data(), row);
    std::copy(line.begin(), line.end(), values);
}

// Tells a renderer that it can stop, and first copies the source across, so a separate destination
// still receives the picture. One chooser that selects nothing is enough.
bool PixelNoise::NothingToDo(bool amountsZero) {
    bool none = fDensity == 0.0f || amountsZero;
    for (SInt32 c = 0; c < fChooserCount; ++c)
        if (fChoosers[c] && fChoosers[c]->GetChooseNone())
            none = true;
    if (none && &fSource != &fDestination)
        fSource.CopyTo(fDestination, nullptr);
    return none;
}

void PixelNoise::RenderRGB() {
    if (!fValid || NothingToDo(fRedAmount == 0 && fGreenAmount == 0 && fBlueAmount == 0))
        return;
    std::unique_ptr<bool[]> flags(new bool[size_t(fWidth) + 1]);
    std::vector<long> r(static_cast<size_t>(fWidth)), g, b;
    if (!fLockChannels) {
        g.resize(static_cast<size_t>(fWidth));
        b.resize(static_cast<size_t>(fWidth));
    }
    std::vector<long> scratch(static_cast<size_t>(fWidth));
    // At full density the threshold passes every draw, so the flag row is skipped unless a chooser
    // can still refuse pixels. Skipping it does not shift the colour draws, which start from their
    // own seeds.
    const bool withFlags = fDensity < 1.0f || fChooserDrivesDensity;
    const long amounts[3] = {fRedAmount, fGreenAmount, fBlueAmount};
    const SInt32 width = fWidth;
    for (SInt32 j = 0; j < fHeight; ++j) {
        const size_t h = size_t(SeedRow(j));
        if (withFlags) {
            if (fChooserDrivesDensity)
                LineFlagRandomSequence(flags.get(), fFlagSeeds[h], j, fFlag2Seeds[h],
                                       scratch.data());
            else
                LineFlagRandomSequence(flags.get(), fFlagSeeds[h], fFlag2Seeds[h], scratch.data());
        }
        LineSignedRandomSequence(r.data(), fRedSeeds[h], fRed2Seeds[h]);
        ScaleByChoosers(r.data(), j);
        if (!fLockChannels) {
            LineSignedRandomSequence(g.data(), fGreenSeeds[h], fGreen2Seeds[h]);
            ScaleByChoosers(g.data(), j);
            LineSignedRandomSequence(b.data(), fBlueSeeds[h], fBlue2Seeds[h]);
            ScaleByChoosers(b.data(), j);
        }
        // Locked channels share red's row, already scaled by the choosers, but keep their own
        // amounts; the green and blue rows then stay empty.
        const long* gv = fLockChannels ? r.data() : g.data();
        const long* bv = fLockChannels ? r.data() : b.data();
        const EnginePixel* in = fSource.LineStart(j);
        EnginePixel* out = fDestination.LineStart(j);
        // Locals: the pixel stores could alias the members.
        const long* rv = r.data();
        const bool* f = flags.get();
        if (fClamp)
            WriteRGB(in, out, width, rv, gv, bv, withFlags ? f : nullptr, amounts, Clamp);
        else
            WriteRGB(in, out, width, rv, gv, bv, withFlags ? f : nullptr, amounts, Wrap);
    }
}

void PixelNoise::RenderAlpha() {
    if (!fValid || NothingToDo(fAlphaAmount == 0 && fAlphaOffset == 0))
        return;
    std::unique_ptr<bool[]> flags(new bool[size_t(fWidth) + 1]);
    std::vector<long> v(static_cast<size_t>(fWidth)), scratch(static_cast<size_t>(fWidth));
    const bool withFlags = fDensity < 1.0f || fChooserDrivesDensity;
    // The offset is in 8-bit units in both builds.
    const long offset = long(std::lround(double(fAlphaOffset) * kChannelTop / 255.0));
    for (SInt32 j = 0; j < fHeight; ++j) {
        if (fNoiseMode > kNoiseAlphaBothWays)
            continue;
        const size_t h = size_t(SeedRow(j));
        if (withFlags) {
            if (fChooserDrivesDensity)
                LineFlagRandomSequence(flags.get(), fFlagSeeds[h], j, fFlag2Seeds[h],
                                       scratch.data());
            else
                LineFlagRandomSequence(flags.get(), fFlagSeeds[h], fFlag2Seeds[h], scratch.data());
        }
        // Both ways needs values around 0; the one-way modes use the whole positive range and so
        // reach about twice as far. In 8 bits an amount of 100 gives at most 99 when centred and
        // 199 one way.
        if (fNoiseMode == kNoiseAlphaBothWays)
            LineSignedRandomSequence(v.data(), fOpacitySeeds[h], fOpacity2Seeds[h]);
        else
            LineRandomSequence(v.data(), fOpacitySeeds[h], fOpacity2Seeds[h]);
        ScaleByChoosers(v.data(), j);
        const EnginePixel* in = fSource.LineStart(j);
        EnginePixel* out = fDestination.LineStart(j);
        for (SInt32 i = 0; i < fWidth; ++i) {
            EnginePixel p = in[i];
            if (!withFlags || flags[size_t(i)]) {
                const long change = fNoiseMode == kNoiseLowerAlpha
                                        ? ((-v[size_t(i)] * fAlphaAmount) >> kAmountShift)
                                        : ((long(fAlphaAmount) * v[size_t(i)]) >> kAmountShift);
                // Alpha saturates here whatever fClamp holds.
                p.alpha = EngineChannel(Clamp(long(p.alpha) + change + offset));
            }
            out[i] = p;
        }
    }
}

void PixelNoise::RenderInk() {
    if (!fValid || NothingToDo(fInkMaxOpacity == 0))
        return;
    std::unique_ptr<bool[]> flags(new bool[size_t(fWidth) + 1]);
    std::vector<long> v(static_cast<size_t>(fWidth)), scratch(static_cast<size_t>(fWidth));
    std::vector<EnginePixel> inRow(static_cast<size_t>(fWidth));
    const bool withFlags = fDensity < 1.0f || fChooserDrivesDensity;
    // Opacity needs a value per pixel if the range is open or a chooser scales it; otherwise one
    // opacity serves the whole row.
    const bool perPixel = fInkMinOpacity < fInkMaxOpacity || fChooserScalesAmount;
    // A layer smaller than the picture in either direction is not read, and the ink colour is used
    // instead.
    const bool fromLayer =
        fUseInkLayer && fInkLayer && fInkLayer->Width() >= fWidth && fInkLayer->Height() >= fHeight;
    const EnginePixel ink = EnginePixel(fInkColour);
    for (SInt32 j = 0; j < fHeight; ++j) {
        const size_t h = size_t(SeedRow(j));
        if (withFlags) {
            if (fChooserDrivesDensity)
                LineFlagRandomSequence(flags.get(), fFlagSeeds[h], j, fFlag2Seeds[h],
                                       scratch.data());
            else
                LineFlagRandomSequence(flags.get(), fFlagSeeds[h], fFlag2Seeds[h], scratch.data());
        }
        // The source row is kept aside: source and destination may be one image.
        const EnginePixel* src = fSource.LineStart(j);
        std::copy(src, src + fWidth, inRow.begin());
        EnginePixel* out = fDestination.LineStart(j);
        const EnginePixel* layer = fromLayer ? fInkLayer->LineStart(j) : nullptr;
        for (SInt32 i = 0; i < fWidth; ++i) {
            EnginePixel p = layer ? layer[i] : ink;
            // The ink is laid down with the source's alpha before ApplyPixelLine combines this row
            // with the kept source row.
            p.alpha = inRow[size_t(i)].alpha;
            out[i] = p;
        }
        const bool* mask = withFlags ? flags.get() : nullptr;
        if (perPixel) {
            LineRandomSequence(v.data(), fOpacitySeeds[h], fOpacity2Seeds[h]);
            LineOpacity(v.data());
            // Scaling follows LineOpacity so that the choosers reduce the minimum opacity too; the
            // other way round, the minimum would be added back in full where little is selected.
            ScaleByChoosers(v.data(), j);
            if (mask)
                ApplyPixelLine(inRow.data(), out, fWidth, v.data(), fApplyMode, mask);
            else
                ApplyPixelLine(inRow.data(), out, fWidth, v.data(), fApplyMode);
        } else {
            const long opacity = long(fInkMaxOpacity) * kOpacityUnit;
            if (mask)
                ApplyPixelLine(inRow.data(), out, fWidth, opacity, fApplyMode, mask);
            else
                ApplyPixelLine(inRow.data(), out, fWidth, opacity, fApplyMode);
        }
        // The loop above put ink in the whole row, so pixels the mask leaves out get their source
        // values back.
        if (mask)
            for (SInt32 i = 0; i < fWidth; ++i)
                if (!mask[i])
                    out[i] = inRow[size_t(i)];
    }
}

ZKT_END_NAMESPACE
