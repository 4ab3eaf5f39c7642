/*
 * Spreads light outward from one light point: a grid point mixes light taken from the image around
 * it with light carried over from neighbours nearer the light. The constructor turns the settings
 * into radii, thresholds and distance tables, and MakeChannelMap then fills the map the light is
 * taken from. ComputeLinePoint handles one point and has to be called outward from the light,
 * because carried light is read from fMaskedMap and fColorMap entries written earlier.
 * fIntensityMap keeps the value before the radial matte and light threshold, fMaskedMap the value
 * after them. These result maps have one row and column more than the image, since grid points sit
 * on pixel corners.
 */
#include "LightAttenuationMap.h"

#include "foundation/FloatToInt.h"
#include "foundation/LException.h"
#include "image/ChannelProcessMap.h"
#include "image/PixWorld.h"
#include "image/ProcessMap.h"
#include "image/ProcessMapRows.h"
#include "jobs/Host.h"
#include "jobs/StretchScales.h"
#include "render/edges/EdgeProcessor.h"
#include "render/lightrays/CarriedColors.h"
#include "render/noise/NoiseProcessMap.h"
#include "zktport/Statuses.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

ZKT_BEGIN_NAMESPACE

using namespace lightatten;

namespace {

// 16.16 from a fraction, held where a float-to-integer conversion is defined.
SInt32 Fixed16(double v) {
    // The clamp to 2^30 in size comes before the conversion, so even a huge ratio gives a defined
    // integer. 0.5 becomes 32768 and 1.0 becomes 65536.
    return TruncToSInt32(std::clamp(v * 65536.0 + 0.5, -1073741824.0, 1073741824.0));
}

} // namespace

// Keeps plain pointers to the source, destination, chooser, noise map and colour image and never
// deletes them, so they must outlive this object.
LightAttenuationMap::LightAttenuationMap(Host* host, BaseKeyFrame* keyFrame, const PixWorld& src,
                                         const PixWorld& dst, ChannelProcessMap* pixelChooserMap,
                                         const PixWorld* colorImage, NoiseProcessMap* noiseMap,
                                         const ShortRect* refRect, const LongPoint* offset)
    : BaseRenderer(host, *keyFrame), fPixelChooserMap(pixelChooserMap), fDest(&dst), fSource(&src),
      fColorImage(colorImage), fNoiseMap(noiseMap) {
    try {
        if (offset != nullptr) {
            fOffsetX = offset->h;
            fOffsetY = offset->v;
        }
        if (fPixelChooserMap != nullptr) {
            switch (GetOption(kPixelChooserTarget)) {
            case 0:
                fPCOnLight = true;
                break;
            case 2:
                fPCOnSource = true;
                break;
            // Target 4 is target 3 with fPCBoost added, which makes Attenuation apply the chooser
            // the other way round.
            case 4:
                fPCBoost = true;
                fPCOnAttenuation = true;
                break;
            case 3:
                fPCOnAttenuation = true;
                break;
            default:
                break;
            }
        }
        if (fNoiseMap != nullptr) {
            const uint32_t affects = GetOption(kNoiseTarget);
            fNoiseOnSource = affects == 1;
            fNoiseOnAttenuation = affects == 2;
            fNoiseOnLight = affects == 3;
        }

        const bool hasSource = src.GetImage() != nullptr;
        // With neither a source image nor a reference rectangle the reference size stays 0, and
        // Attenuation then treats the scaled distance as 0 instead of dividing by it.
        float refW = hasSource ? float(src.Width()) : 0.0f;
        float refH = hasSource ? float(src.Height()) : 0.0f;
        if (refRect != nullptr) {
            refW = float(refRect->right - refRect->left);
            refH = float(refRect->bottom - refRect->top);
        }
        const bool hasDest = dst.GetImage() != nullptr;
        fWidth = hasDest ? dst.Width() : 0;
        fHeight = hasDest ? dst.Height() : 0;
        // ComputeRawSourcePixel clamps its reads to the destination size, not to the colour image,
        // so a smaller colour image has to be refused here.
        if (colorImage != nullptr && colorImage->GetImage() != nullptr &&
            (colorImage->Width() < fWidth || colorImage->Height() < fHeight))
            throw LException(paramErr);

        // The downsampling step: full-resolution width over the rendered one.
        const ShortRect destRect = host->GetDestRect();
        SInt32 destW = destRect.right - destRect.left;
        if (destW <= 0)
            destW = fWidth;
        // A full width of 1920 rendered at 960 gives 2, which means one step here stands for two
        // full-resolution steps. Attenuation raises the carried share to this power.
        fStepPower =
            destW > 0 ? std::max(1, RoundHalfAwayToSInt32(host->GetAspectX() / float(destW))) : 1;

        // Radii are percentages of the reference width: with a width of 1000 and square pixels the
        // scale is 10, so a radius of 5 becomes 50 pixels.
        const float scale = refW / 100.0f * host->GetPixelAspect();
        fLightX = refW * GetParam(kLightSourceX) + float(fOffsetX);
        fLightY = refH * GetParam(kLightSourceY) + float(fOffsetY);
        fLightThreshold = RoundHalfAwayToSInt32(double(GetParam(kLightThreshold)) * 20.48);
        fSourceThreshold = RoundHalfAwayToSInt32(double(GetParam(kSourceThreshold)) * 327.68);
        fRayLength = GetParam(kRayLength);
        fGain = TruncToSInt32(GetParam(kIntensity) / 100.0f * 256.0f);
        // A setting of 5 gives 0.995, so however far away a point is, at least 0.005 of its own
        // light is mixed in.
        fMaxAttenuation = 1.0f - GetParam(kMinimumInfluence) / 1000.0f;

        const float offsetRadius = scale * GetParam(kOffsetRadius);
        fOuterRadius = scale * GetParam(kOutsideRadius) + offsetRadius;
        fHoldoutRadius = scale * GetParam(kHoldoutRadius);
        // Uses fOuterRadius before it is clamped. With outside 10, offset -30 and blend 25 the
        // blend ends at 5; clamping the radius first would push it out to 25.
        fOuterBlendRadius = std::max(0.0f, scale * GetParam(kOutsideBlend) + fOuterRadius);
        fOuterRadius = std::max(0.0f, fOuterRadius);

        fAspect = GetParam(kAspect);
        fBiasAmount = GetParam(kExtendRays) / 100.0f;
        fHVBias = GetParam(kHVBias) / 100.0f;
        fDirectionalTuning = TruncToSInt32(GetParam(kDirectionalTuning) / 100.0f * 256.0f);

        fHoldout2 = fHoldoutRadius * fHoldoutRadius;
        fOuterRadius2 = fOuterRadius * fOuterRadius;
        fOuterBlend2 = fOuterBlendRadius * fOuterBlendRadius;
        fRayLength2 = fRayLength * fRayLength;

        const float inner = std::max(0.0f, scale * GetParam(kInsideRadius) + offsetRadius);
        fInnerRadius2 = inner * inner;
        const float j = inner - scale * GetParam(kInsideBlend);
        // The square keeps its sign when the blend reaches past the centre. With inner 10 and
        // blend 14, j is -4 and the value is -16, so the fade is already partly under way at
        // distance 0.
        fInnerBlend2 = j >= 0 ? j * j : -(j * j);
        // Without the radial matte these limits make the tests in StoreMattedIntensity fail at
        // normal distances: nothing is below 0 and nothing exceeds 1e20.
        if (GetOption(kRadialMatteOn) == 0) {
            fInnerBlend2 = 0;
            fInnerRadius2 = 0;
            fOuterRadius2 = fOuterBlend2 = 1e20f;
        }

        fLightFrom = UInt8(GetOption(kLightFrom));
        fAttenuationType = UInt8(GetOption(kAttenuation));
        fBiasMode = UInt8(GetOption(kAttenuationBias));

        fSmoothDetails = scale * GetParam(kSmoothDetails);
        fEdgeIntensity = GetParam(kThicknessIntensity);
        fCartoonEdges = fLightFrom == 3 || fLightFrom == 4;
        fEdgeBloom = scale * GetParam(kEdgeBloom);
        fPlainEdges = fLightFrom == 5 || fLightFrom == 6;

        fEdgeSettings = CartoonEdgesBlock(
            fSmoothDetails, fLightFrom == 3 ? ConvolutionChannel(1) : ConvolutionChannel(0), scale,
            GetParam(kThicknessIntensity), GetParam(kEdgeStrokeLevel), GetParam(kCartoonThreshold),
            3.0f);

        // MakeChannelMap uses fEdgeLighting without a null check when fPlainEdges is set, so the
        // two must stay in step.
        if (fPlainEdges)
            fEdgeLighting =
                new EdgeLighting(host, GetKeyFrame(), src, src.Box(), kEdgeFilterCompositorMaps);

        if (colorImage != nullptr && colorImage->GetImage() != nullptr) {
            fColorMap.Size(UInt32(fHeight + 1), UInt32(fWidth + 1));
            const SInt32 rows = colorImage->Height();
            // Holds row pointers into the colour image, not pixels. The array is ours to free, the
            // rows are not.
            fColorRows = new const EnginePixel*[size_t(std::max(rows, 1))];
            for (SInt32 r = 0; r < rows; ++r)
                fColorRows[r] = colorImage->LineStart(r); // top row first
            fHasColor = true;
        }

        const bool fields = host->GetFieldRendering();
        fIntensityMap = new ProcessMap(fHeight + 1, fWidth + 1, fields, true, kProcessMapLevels);
        fMaskedMap = new ProcessMap(fHeight + 1, fWidth + 1, fields, true, kProcessMapLevels);
        ZeroMapRows(*fIntensityMap, host);
        ZeroMapRows(*fMaskedMap, host);

        // One entry more than the pixel count, because the loops below run up to and including
        // fWidth and fHeight.
        fDX2 = new float[size_t(fWidth + 1)];
        fDX = new float[size_t(fWidth + 1)];
        fDY2 = new float[size_t(fHeight + 1)];
        fDY = new float[size_t(fHeight + 1)];

        fNoiseIntensity = GetParam(kNoiseStrength) / 100.0f;
        // At strength 100 a sample of 1024 becomes 0.5 with signed noise and 0.25 otherwise.
        fNoiseScale = fNoiseIntensity / (GetOption(kSignedNoise) != 0 ? 2048.0f : 4096.0f);

        fRefWidth2 = refW * refW;
        float sx = 1, sy = 1;
        ConvertStretch(fAspect, sx, sy, host);
        for (SInt32 c = 0; c <= fWidth; ++c) {
            fDX[c] = std::fabs(float(c) - fLightX);
            // fDX stays unstretched because the mix methods use it for the ray's direction; the
            // aspect stretch goes into the squared table alone.
            fDX2[c] = fDX[c] * fDX[c] / (sx * sx);
        }
        for (SInt32 r = 0; r <= fHeight; ++r) {
            fDY[r] = std::fabs(float(r) - fLightY);
            // With field rendering a row counts as two lines of vertical distance, so 10 rows from
            // the light measure 20.
            if (fields)
                fDY[r] *= 2.0f;
            fDY2[r] = fDY[r] * fDY[r] / (sy * sy);
        }
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so whatever was
        // allocated so far is released here.
        CleanUp();
        throw;
    }
}

LightAttenuationMap::~LightAttenuationMap() {
    CleanUp();
}

// Shared by the destructor and the constructor's failure path. Pointers are set to null after
// deletion, so a repeated call finds nothing left to free.
void LightAttenuationMap::CleanUp() {
    delete fIntensityMap;
    fIntensityMap = nullptr;
    delete fMaskedMap;
    fMaskedMap = nullptr;
    delete fOwnedChannelMap;
    fOwnedChannelMap = nullptr;
    // fChannelMap only refers to a map obtained through one of the other members, so it is cleared
    // and not deleted.
    fChannelMap = nullptr;
    delete[] fDX2;
    delete[] fDX;
    delete[] fDY2;
    delete[] fDY;
    fDX2 = fDX = fDY2 = fDY = nullptr;
    delete[] fColorRows;
    fColorRows = nullptr;
    delete fBinaryEdges;
    fBinaryEdges = nullptr;
    delete fEdgeLighting;
    fEdgeLighting = nullptr;
}

void LightAttenuationMap::SetLightMapInsideRadiusMode(UInt8 mode) {
    fInsideRadiusMode = mode;
    // A negative blend limit would leave the centre short of full light. At 0 the ratio in
    // StoreMattedIntensity reaches exactly 1 at distance 0.
    if (mode == kInsideRadiusFullLight && fInnerBlend2 < 0)
        fInnerBlend2 = 0;
}

// Picks one of three sources for fChannelMap: stroked edges, plain edges or a channel of the
// source image. ComputeRawIntensity reads the result and gives 0 while there is none, so this runs
// before any points are computed.
void LightAttenuationMap::MakeChannelMap() {
    Host* host = GetHost();
    ProcessMap* mask = fPCOnSource ? fPixelChooserMap : nullptr;
    const bool fields = host->GetFieldRendering();
    if (fCartoonEdges) {
        fBinaryEdges = new BinaryEdges(host, fEdgeSettings, nullptr);
        fBinaryEdges->MakeEdgesAndStroke(*fSource);
        fChannelMap = fBinaryEdges->GetOutput();
        // A nonzero progress result ends the work early. The map then lacks the steps below,
        // including the source threshold, and no status is returned.
        if (host->ProgressReport(0, 0))
            return;
        if (fChannelMap == nullptr)
            return;
        if (fEdgeBloom != 0)
            fChannelMap->BlurMap(fEdgeBloom, host, false, 2048);
        fChannelMap->ShiftAndClip(7, 0xFFFF);
        if (mask != nullptr)
            fPixelChooserMap->ScaleProcessMap(fChannelMap);
    } else if (fPlainEdges) {
        const ConvolutionChannel channel =
            fLightFrom == 5 ? ConvolutionChannel(1) : ConvolutionChannel(0);
        fChannelMap = fEdgeLighting->RenderProcessMap(*fSource, fSmoothDetails * 0.25f, channel,
                                                      fEdgeIntensity, nullptr);
        if (host->ProgressReport(0, 0))
            return;
        if (fChannelMap == nullptr)
            return;
        fChannelMap->ScaleAndClip(UInt32(std::max(0.0f, std::trunc(fEdgeIntensity))), 0xFFFF);
        if (fEdgeBloom != 0)
            fChannelMap->BlurMap(fEdgeBloom * 0.25f * 1.35f, host, false, 0xFFFF);
    } else {
        fOwnedChannelMap = new ProcessMap(fHeight, fWidth, fields, true, kProcessMapLevels);
        fOwnedChannelMap->SetContext(host);
        ZeroMapRows(*fOwnedChannelMap, host);
        // Indexed by fLightFrom. Entries 3 to 6 only hold the positions, since the edge branches
        // above take those values; 11 is handled apart and larger values leave the map at 0.
        static constexpr ProcessMapChannel kKinds[11] = {kMapChannelLuminanceTimesAlpha,
                                                         kMapChannelLuminance,
                                                         kMapChannelAlpha,
                                                         kMapChannelLuminanceTimesAlpha,
                                                         kMapChannelLuminanceTimesAlpha,
                                                         kMapChannelLuminanceTimesAlpha,
                                                         kMapChannelLuminanceTimesAlpha,
                                                         kMapChannelRedTimesAlpha,
                                                         kMapChannelGreenTimesAlpha,
                                                         kMapChannelBlueTimesAlpha,
                                                         kMapChannelInvertedLuminanceTimesAlpha};
        if (fLightFrom == 11) {
            // Without a chooser there is no light to take: the map stays 0.
            if (fPixelChooserMap != nullptr)
                fOwnedChannelMap->CopyShiftLeftAndClip(fPixelChooserMap, 6, 0xFFFF);
        } else if (fLightFrom < 11 && fSource->GetImage() != nullptr) {
            fOwnedChannelMap->MakeChannelMap(*fSource, kKinds[fLightFrom], mask, nullptr, 10);
        }
        fChannelMap = fOwnedChannelMap;
    }
    if (fSourceThreshold != 0 && fChannelMap != nullptr)
        fChannelMap->SubtractNonNegative(fSourceThreshold);
}

// Returns 0, which callers take as no noise, when the map is missing or empty. Only the upper ends
// are clamped, so row and col must not be negative.
SInt32 LightAttenuationMap::NoiseAt(SInt32 row, SInt32 col) const {
    if (fNoiseMap == nullptr || fNoiseMap->Height() <= 0 || fNoiseMap->Width() <= 0)
        return 0;
    return fNoiseMap->MapValue(std::min(row, fNoiseMap->Height() - 1),
                               std::min(col, fNoiseMap->Width() - 1));
}

// The caller must have checked that fPixelChooserMap is not null.
SInt32 LightAttenuationMap::ChooserAt(SInt32 row, SInt32 col) const {
    // The last grid row and column read the pixel before them.
    const SInt32 h = fPixelChooserMap->Height(), w = fPixelChooserMap->Width();
    if (h <= 0 || w <= 0)
        return 0;
    return fPixelChooserMap->MapValue(std::clamp(row, 0, h - 1), std::clamp(col, 0, w - 1));
}

// Works out a, the share of carried light that survives the step to this point, and returns 1 - a
// in 16.16 as the weight of the point's own light. Distance sets the base value; bias, chooser and
// noise then adjust it in that order, before the cap and the step power.
SInt32 LightAttenuationMap::Attenuation(SInt32 prev, SInt32 raw, float dist2, SInt32 row,
                                        SInt32 col) const {
    float d = dist2;
    // A positive holdout makes everything inside its circle count as distance 0. A negative one
    // makes points count as farther away, except those almost on the light.
    if (fHoldoutRadius > 0)
        d -= fHoldout2;
    else if (fHoldoutRadius < 0 && d > 2.0f)
        d += fHoldout2;
    d = std::max(d, 0.0f);
    // This is (distance * ray length / reference width) squared. Distance 100, ray length 50 and
    // width 1000 give 25, for which type 1 yields 1 - exp(-1), about 0.63.
    const float x = fRefWidth2 > 0 ? d * fRayLength2 / fRefWidth2 : 0.0f;
    float a;
    switch (fAttenuationType) {
    case 1:
        a = 1.0f - std::exp(-0.2f * std::sqrt(x));
        break;
    case 2:
        a = 1.0f - std::exp(-0.05f * std::sqrt(x) * std::sqrt(x));
        break;
    case 3:
        // Types 3 to 5 grow past 1 with distance; the cap at fMaxAttenuation further down brings
        // them back.
        a = 0.3f * x;
        break;
    case 4:
        a = 0.6f * std::sqrt(x);
        break;
    case 5:
        a = 0.6f * std::sqrt(std::sqrt(x));
        break;
    case 6:
        a = std::min(fRayLength / 100.0f, 1.0f);
        break;
    default:
        a = 1.0f - std::exp(-x);
        break;
    }

    if (fViewAttenuation) {
        // The extra grid row and column have no pixel to draw into. Returning 0 afterwards makes
        // FinishPoint pass the carried light on unchanged.
        if (col < fWidth && row < fHeight) {
            const float v = std::min(a, fMaxAttenuation);
            const float grey = float(kEngineChannelMax) * v * v * v;
            const EngineChannel g = EngineChannel(std::clamp(grey, 0.0f, float(kEngineChannelMax)));
            fDest->LineStart(row)[col] = EnginePixel(EngineChannel(kEngineChannelMax), g, g, g);
        }
        return 0;
    }

    const float b = fBiasAmount;
    if (fBiasMode == 1) {
        const float f = float(raw) / 32768.0f - float(prev) / 32768.0f;
        // Mode 1 acts only when the change in light has the sign of the bias, and then lowers the
        // carried share. Raw 24576 against prev 8192 gives f = 0.5, so a bias of 0.5 multiplies a
        // by 0.75.
        if ((b > 0 && f > 0) || (b < 0 && f < 0))
            a = (1.0f - f * b) * a;
    } else if (fBiasMode == 2) {
        const float f = float(raw) / 32768.0f - float(prev) / 32768.0f;
        // Mode 2 acts in both directions, so a can also grow; the clamp keeps it a valid share.
        a = std::clamp((1.0f - f * b) * a, 0.0f, 1.0f);
    } else if (fBiasMode == 3) {
        // Mode 3 compares distance from the middle value 0x4000 instead of brightness, so dark and
        // bright points count alike.
        const float f =
            float(std::abs(raw - 0x4000)) / 32768.0f - float(std::abs(prev - 0x4000)) / 32768.0f;
        a = std::clamp((1.0f - f * b) * a, 0.0f, 1.0f);
    }

    if (fPCOnAttenuation && fPixelChooserMap != nullptr) {
        const SInt32 v = ChooserAt(row < fHeight ? row : row - 1, col < fWidth ? col : col - 1);
        // With a = 0.8 and a chooser value of 512, the plain form gives 0.4 and the boost form
        // 0.9. A value of 1024 leaves a as it is.
        if (v == 0)
            a = fPCBoost ? 1.0f : 0.0f;
        else if (v != 1024)
            a = fPCBoost ? 1.0f - (1.0f - a) * float(v) / 1024.0f : a * float(v) / 1024.0f;
    }

    if (fNoiseOnAttenuation) {
        const SInt32 q = NoiseAt(row, col);
        if (q != 0) {
            float n = float(q) * fNoiseScale;
            // Negative noise lengthens rays and positive noise shortens them: a = 0.8 becomes 0.85
            // at n = -0.25 and 0.6 at n = 0.25.
            if (n <= 0) {
                n = std::min(-n, 1.0f);
                a = 1.0f - (1.0f - n) * (1.0f - a);
            } else {
                n = std::min(n, 1.0f);
                a = (1.0f - n) * a;
            }
        }
    }

    // The cap comes before the power because it applies to one full-resolution step. With a = 0.9
    // and a step of 2 the share is 0.81, and the returned weight is 12452.
    a = std::min(a, fMaxAttenuation);
    if (fStepPower > 1 && a != 0) {
        switch (fStepPower) {
        case 2:
            a = a * a;
            break;
        case 3:
            a = a * a * a;
            break;
        case 4:
            a = a * a * a * a;
            break;
        default:
            a = std::pow(a, float(fStepPower));
            break;
        }
    }
    return Fixed16(double(1.0f - a));
}

// Sums the four pixels that meet at this grid corner, with edge pixels repeated at the borders.
// Shifting by 3 gives half their average, so four values of 40000 yield 20000 and the 16-bit map
// fits the 15-bit light scale.
SInt32 LightAttenuationMap::ComputeRawIntensity(SInt32 row, SInt32 col) const {
    const ProcessMap* map = fChannelMap;
    if (map == nullptr || map->Height() <= 0 || map->Width() <= 0)
        return 0;
    const SInt32 h = map->Height(), w = map->Width();
    const SInt32 r0 = std::clamp(row - 1, 0, h - 1), r1 = std::clamp(row, 0, h - 1);
    const SInt32 c0 = std::clamp(col - 1, 0, w - 1), c1 = std::clamp(col, 0, w - 1);
    const int64_t s = int64_t(map->MapValue(r0, c0)) + map->MapValue(r0, c1) +
                      map->MapValue(r1, c0) + map->MapValue(r1, c1);
    const SInt32 q = fNoiseOnSource ? NoiseAt(row, col) : 0;
    if (q == 0)
        return SInt32(s >> 3);
    float n = float(q) * fNoiseScale;
    // Negative noise brightens and so needs the cap at kFullLight; positive noise can only dim.
    if (n <= 0) {
        n = std::min(-n, 1.0f);
        const int64_t v = TruncToSInt64(double(s) * (1.0 + double(n)));
        return SInt32(std::min<int64_t>(v >> 3, kFullLight));
    }
    n = std::min(n, 1.0f);
    return SInt32(TruncToSInt64(double(1.0f - n) * double(s)) >> 3);
}

// Colour counterpart of ComputeRawIntensity. It needs fColorRows and at least one destination row
// and column, or the clamp ranges would be empty.
void LightAttenuationMap::ComputeRawSourcePixel(Pix64Base& out, SInt32 row, SInt32 col) const {
    const SInt32 r0 = std::clamp(row - 1, 0, fHeight - 1), r1 = std::clamp(row, 0, fHeight - 1);
    const SInt32 c0 = std::clamp(col - 1, 0, fWidth - 1), c1 = std::clamp(col, 0, fWidth - 1);
    Mix4PixelsEvenly(out, fColorRows[r0][c0], fColorRows[r0][c1], fColorRows[r1][c0],
                     fColorRows[r1][c1]);
}

// Stores the plain average in fColorMap, replacing any carried colour there.
void LightAttenuationMap::ComputeRawSourcePixel(SInt32 row, SInt32 col) {
    ComputeRawSourcePixel(fColorMap.Pixel(row, col), row, col);
}

// Finds where the ray from the light crosses column prevCol and returns its distance from this row
// in 16.16, at most 1. With dx = 4, dy = 2 and a previous dx of 3 it crosses at 1.5, giving 32768.
// dx must not be 0.
SInt32 LightAttenuationMap::ComputeXMix(SInt32 row, SInt32 col, SInt32 prevCol) const {
    const float dy = fDY[row], dx = fDX[col];
    const float o = std::fabs(dy * fDX[prevCol] / dx - dy);
    return std::min<SInt32>(Fixed16(double(o)), 0x10000);
}

SInt32 LightAttenuationMap::ComputeYMix(SInt32 row, SInt32 prevRow, SInt32 col) const {
    const float dy = fDY[row], dx = fDX[col];
    const float o = std::fabs(dx * fDY[prevRow] / dy - dx);
    return std::min<SInt32>(Fixed16(double(o)), 0x10000);
}

namespace {

// The tuning takes a share of both interpolated neighbours and gives half of
// it to the main-axis one and half to the cross-axis one.
void SplitWeights(UInt32 o, SInt32 tuning, UInt32& wMain, UInt32& wCross, UInt32& wDiagonal) {
    // o must not exceed 0x10000, or the unsigned subtractions below would wrap. With o = 32768 and
    // tuning 128, s is 16384, and main, cross and diagonal come to 32768, 8192 and 24576.
    const uint64_t s = tuning == 128 ? o >> 1 : (uint64_t(o) * uint64_t(std::max(tuning, 0))) >> 8;
    const uint64_t u1 = (s * (0x10000u - o)) >> 16;
    const uint64_t u2 = (s * o) >> 16;
    wDiagonal = UInt32(o - u2);
    wMain = UInt32((0x10000u - o) - u1 + ((u1 + u2) >> 1));
    // Taken as the remainder so that the three weights add up to exactly 0x10000 whatever was lost
    // in rounding.
    wCross = 0x10000u - wMain - wDiagonal;
}

} // namespace

void LightAttenuationMap::PreviousIntensityMixXGTY(SInt32 row, SInt32 col, SInt32, SInt32 prevCol,
                                                   UInt32& wHorizontal, UInt32& wVertical,
                                                   UInt32& wDiagonal) const {
    SplitWeights(UInt32(std::max(ComputeXMix(row, col, prevCol), 0)), fDirectionalTuning,
                 wHorizontal, wVertical, wDiagonal);
}

void LightAttenuationMap::PreviousIntensityMixYGTX(SInt32 row, SInt32 col, SInt32 prevRow, SInt32,
                                                   UInt32& wHorizontal, UInt32& wVertical,
                                                   UInt32& wDiagonal) const {
    // Here the vertical neighbour lies on the main axis, so the first two outputs are swapped
    // compared with the XGTY case.
    SplitWeights(UInt32(std::max(ComputeYMix(row, prevRow, col), 0)), fDirectionalTuning, wVertical,
                 wHorizontal, wDiagonal);
}

// Mixes the light of the three neighbours towards the light point, which must already be stored.
// It also writes the mixed colour into this point's fColorMap entry, where FinishPoint expects it.
SInt32 LightAttenuationMap::PreviousIntensity(SInt32 row, SInt32 col, SInt32 prevRow,
                                              SInt32 prevCol) {
    const bool flat = fDY[row] <= fDX[col];
    UInt32 wH, wV, wD;
    if (flat)
        PreviousIntensityMixXGTY(row, col, prevRow, prevCol, wH, wV, wD);
    else
        PreviousIntensityMixYGTX(row, col, prevRow, prevCol, wH, wV, wD);
    const int64_t H = fMaskedMap->MapValue(row, prevCol);
    const int64_t V = fMaskedMap->MapValue(prevRow, col);
    const int64_t D = fMaskedMap->MapValue(prevRow, prevCol);
    int64_t prev = (int64_t(wV) * V + int64_t(wH) * H + int64_t(wD) * D) >> 16;
    const float b = fHVBias;
    // Negative bias evens out the three neighbours: at -1 the result is (prev + H + V + D) / 4.
    // Positive bias favours the main-axis one: at 1 it is the average of prev and that neighbour.
    // The divisors keep evenly lit areas unchanged.
    if (b < 0) {
        prev = TruncToSInt64((double(prev) - double(H + V + D) * b) / (1.0 - 3.0 * b));
    } else if (b > 0) {
        const double m = double(flat ? H : V);
        prev = TruncToSInt64((double(prev) + m * b) / (double(b) + 1.0));
    }
    if (fHasColor)
        MixThreePix64(fColorMap.Pixel(row, prevCol), fColorMap.Pixel(prevRow, col),
                      fColorMap.Pixel(prevRow, prevCol), fColorMap.Pixel(row, col), wH, wV, wD);
    return SInt32(prev);
}

void LightAttenuationMap::StoreMattedIntensity(SInt32 row, SInt32 col, float dist2,
                                               SInt32 intensity) {
    int64_t a = intensity;
    if (dist2 > fOuterRadius2) {
        if (dist2 > fOuterBlend2) {
            a = 0;
        } else {
            // The fade is linear in squared distance: limits 100 and 400 with dist2 = 250 give one
            // half. This branch is reached only when fOuterBlend2 is the larger, so the divisor is
            // positive.
            const SInt32 f =
                Fixed16(double(fOuterBlend2 - dist2) / double(fOuterBlend2 - fOuterRadius2));
            a = (a * f) >> 16;
        }
    }
    if (dist2 < fInnerRadius2) {
        const double span = double(fInnerRadius2) - double(fInnerBlend2);
        if (fInsideRadiusMode == kInsideRadiusFadeOut) {
            if (a != 0) {
                // No blend zone: a hard hole.
                const SInt32 g = span > 0 ? Fixed16((double(dist2) - fInnerBlend2) / span) : -1;
                a = g < 0 ? 0 : (a * g) >> 16;
            }
        } else if (dist2 < fInnerBlend2) {
            a = kFullLight;
        } else if (span > 0) {
            const SInt32 g = Fixed16((double(fInnerRadius2) - dist2) / span);
            // Closes the gap between a and full light by the share g. The shifts treat kFullLight
            // as one on a 15-bit scale.
            a = kFullLight - (((kFullLight - a) * (kFullLight - (int64_t(g) >> 1))) >> 15);
        }
    }
    // Later points read this value as carried light, so the threshold is taken off again at each
    // step along a ray, not just once.
    fMaskedMap->SetMapValue(row, col, a < fLightThreshold ? 0 : SInt32(a - fLightThreshold));
}

void LightAttenuationMap::FinishPoint(SInt32 row, SInt32 col, float dist2, SInt32 prev, SInt32 raw,
                                      SInt32 t) {
    // Moves from the carried towards the raw value by weight t: prev 8000, raw 24000 and t = 16384
    // (a quarter) give 12000.
    const int64_t next = int64_t(prev) + ((int64_t(raw - prev) * (t >> 1)) >> 15);
    if (fHasColor) {
        Pix64 source;
        ComputeRawSourcePixel(source, row, col);
        // Scaling the weight by the source alpha keeps transparent pixels from tinting the carried
        // colour.
        const int64_t c = (int64_t(source.alpha) * t) >> 16;
        MixPixelWithCoverage(fColorMap.Pixel(row, col), source, UInt32(std::max<int64_t>(c, 0)));
    }
    fIntensityMap->SetMapValue(row, col, SInt32(next));
    StoreMattedIntensity(row, col, dist2, SInt32(next));
}

void LightAttenuationMap::ComputeLinePoint(SInt32 row, SInt32 col, SInt32 prevRow, SInt32 prevCol) {
    const float dist2 = Dist2(row, col);
    // Points beyond the matte, or on the light itself, are simply dark. With a colour image the
    // shortcut is not taken, since fColorMap still has to be filled for the points further out.
    if (!fHasColor && (dist2 > fOuterBlend2 || dist2 == 0)) {
        fIntensityMap->SetMapValue(row, col, 0);
        fMaskedMap->SetMapValue(row, col, 0);
        return;
    }
    const SInt32 raw = ComputeRawIntensity(row, col);
    // Has to run before Attenuation, whose bias modes compare prev with raw, and before
    // FinishPoint, which blends onto the colour stored here.
    const SInt32 prev = PreviousIntensity(row, col, prevRow, prevCol);
    const SInt32 t = Attenuation(prev, raw, dist2, row, col);
    FinishPoint(row, col, dist2, prev, raw, t);
}

ZKT_END_NAMESPACE
