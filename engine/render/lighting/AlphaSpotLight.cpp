/*
 * Lights the alpha channel of an image with a spot light and copies the colours unchanged. Render
 * walks the rows that source and destination share, on the calling thread. RenderLine splits each
 * row at the limits kept by the base class: inside them the light levels are combined with the
 * source alpha, outside them the pixels are copied as the mode demands.
 */
#include "AlphaSpotLight.h"

#include "image/PixWorld.h"
#include "image/PixelRuns.h"
#include "jobs/Host.h"

#include <algorithm>
#include <cstdint>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr SInt32 kPollLines = 64;

#if ZKT_IS_16BIT
constexpr UInt64 kAlphaFull = 0x8000;
constexpr UInt64 kLevelFull = 0x8000;
constexpr int kLevelShift = 15;
#else
constexpr UInt64 kAlphaFull = 255;
// A full level is 256 although alpha ends at 255, so that multiplying by it and shifting by 8
// gives back the same alpha.
constexpr UInt64 kLevelFull = 256;
constexpr int kLevelShift = 8;
#endif

UInt64 LitAlpha(AlphaLightMode mode, UInt64 a, UInt64 level) {
    a = std::min(a, kAlphaFull);
    switch (mode) {
    case kAlphaLightNormal:
        return std::min(level, kAlphaFull);
    case kAlphaLightInvert:
        return kAlphaFull - std::min(level, kAlphaFull);
    case kAlphaLightAdd:
        return std::min(a + level, kAlphaFull);
    case kAlphaLightSubtract:
        // This is the distance between the two, not a difference that stops at 0: alpha 100 and
        // level 160 give 60.
        return std::min(a > level ? a - level : level - a, kAlphaFull);
    case kAlphaLightMultiply:
        return std::min((a * level) >> kLevelShift, kAlphaFull);
    case kAlphaLightScreen:
        // The level is capped first because the unsigned subtraction would wrap round. In 8 bits,
        // alpha 100 and level 128 give 255 - (155 * 128 >> 8) = 178.
        return kAlphaFull -
               (((kAlphaFull - a) * (kLevelFull - std::min(level, kLevelFull))) >> kLevelShift);
    }
    return a;
}

// The treatment of the pixels the light does not reach.
void CopyOutside(AlphaLightMode mode, const EnginePixel* src, EnginePixel* dst, SInt32 n) {
    // These match what LitAlpha gives for level 0, so the edge of the lit span shows no step:
    // Normal and Multiply end at 0, Invert at full alpha, and the others keep the source alpha.
    switch (mode) {
    case kAlphaLightNormal:
    case kAlphaLightMultiply:
        CopyPixelsClearAlpha(src, dst, n);
        break;
    case kAlphaLightInvert:
        CopyPixelsOpaque(src, dst, n);
        break;
    default:
        CopyPixels(src, dst, n);
        break;
    }
}

} // namespace

AlphaSpotLight::AlphaSpotLight(Host* host, const PixWorld& src, const PixWorld& dst,
                               SpotLightDataBlock& spot, LightApplyDataBlock& apply,
                               AlphaLightMode mode, const PixWorld& gel)
    : SpotLight(host, src, dst, gel, nullptr, spot, apply, nullptr), fMode(mode) {}

AlphaSpotLight::AlphaSpotLight(Host* host, const PixWorld& src, const PixWorld& dst,
                               bool fieldRendering, Vector2 lightPoint, Vector2 target,
                               float sourceHeight, float coneAngle, float lightIntensity,
                               float centerFalloff, float edgeFalloff, AlphaLightMode mode,
                               LightGelMode gelMode, const PixWorld& gel, FilterQuality gelQuality)
    : SpotLight(host, src, dst, fieldRendering, lightPoint, target, sourceHeight, coneAngle,
                lightIntensity, 100.0f, EnginePixel::Black, centerFalloff, edgeFalloff,
                ePixelApplyNormal, 100.0f, false, gelMode, gel, gelQuality, 1.0f, 0.0f, nullptr,
                nullptr, nullptr),
      fMode(mode) {}

bool AlphaSpotLight::Render() {
    Host* host = GetHost();
    // Without a host the render cannot be stopped.
    auto aborted = [host] { return host != nullptr && host->ProgressReport(0, 0); };
    const SInt32 lines = std::max<SInt32>(0, std::min(fDest->Height(), fSource->Height()));
    for (SInt32 line = 0; line < lines; ++line) {
        if (line % kPollLines == 0 && aborted())
            return true;
        RenderLine(line);
        if (aborted())
            return true;
    }
    return false;
}

void AlphaSpotLight::RenderLine(SInt32 line) {
    if (fMode > kAlphaLightScreen || line < 0 || line >= fDest->Height() ||
        line >= fSource->Height() || line > lineCount)
        return;
    const SInt32 width = std::max<SInt32>(0, std::min({fWidth, fDest->Width(), fSource->Width()}));
    UInt32* levels = fLevelBuffer.get();
    const size_t r = size_t(line);
    SInt32 left = std::max<SInt32>(lineLeft[r], 0);
    SInt32 right = std::min(lineRight[r], width);
    // An empty span or a missing level buffer makes the whole row count as outside, so its pixels
    // are still written.
    const bool lit = lineLit[r] && levels != nullptr && left < right;
    if (lit) {
        // Levels are indexed by destination column, not from the left end of the span. The matte
        // step reworks them in place and so has to come second.
        MakeLightValues(line, levels, nullptr);
        if (fGelMode == kLightGelLumaMatte)
            MatteLightValues(line, levels, nullptr);
    }
    const EnginePixel* src = fSource->LineStart(line);
    EnginePixel* dst = fDest->LineStart(line);
    if (!lit) {
        CopyOutside(fMode, src, dst, width);
        return;
    }
    CopyOutside(fMode, src, dst, left);
    // Both side runs have a length of at least 0, because a lit row has 0 <= left < right <=
    // width.
    CopyOutside(fMode, src + right, dst + right, width - right);
    for (SInt32 x = left; x < right; ++x) {
        EnginePixel p = src[x];
        p.alpha = EngineChannel(LitAlpha(fMode, p.alpha, levels[x]));
        dst[x] = p;
    }
}

ZKT_END_NAMESPACE
