/*
 * Paints the star matte in a work image and combines its alpha with the source. Render runs the
 * burst over opaque white, then gamma, intensity, radial matte, alpha offset and choke, each on
 * the result of the one before, and last writes the destination by the apply mode. Between passes
 * it asks the host whether to stop and returns true if so, which can happen before the destination
 * is written. SuperimposeRadialWipe does the radial step and compares squared distances, which
 * spares a square root per pixel.
 */
#include "SpikedRadialWipeRenderer.h"

#include "foundation/FixedMath.h"
#include "foundation/FloatToInt.h"
#include "foundation/LException.h"
#include "image/PixMapMix.h"
#include "image/PixWorld.h"
#include "jobs/Host.h"
#include "jobs/StretchScales.h"
#include "platform/Handles.h"
#include "render/chooser/PcParms.h"
#include "render/compositing/AlphaProcess.h"
#include "render/filters/PixelFilter.h"
#include "render/rays/RayBurst.h"
#include "render/rays/RaysParams.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

// These numbers must agree with the IDs in the filter's panel table and parameter map.
enum : UInt32 {
    kApplyModeID = 0x5F0001,
    kGammaID = 0x5F0002,
    kAlphaOffsetID = 0x5F0003,
    kChokeID = 0x5F0004,
    kMatteIntensityID = 0x5F0005,
    kRadialMatteOnID = 0x5F0006,
    kOffsetRadiusID = 0x5F0008,
    kInsideRadiusID = 0x5F0009,
    kInsideBlendID = 0x5F000A,
    kOutsideRadiusID = 0x5F000B,
    kOutsideBlendID = 0x5F000C
};

// The values are the positions in the Apply Mode menu, counted from 0, because Render compares the
// stored choice with them directly.
enum : UInt8 {
    kReplaceAlpha = 0,
    kScreenAlpha = 1,
    kMultiplyAlpha = 2,
    kDiffAlpha = 3,
    kViewMatte = 4,
    kInverseMatte = 5,
    kSource = 6,
    kMaskSource = 7
};

[[noreturn]] void ThrowMemory() {
    const SInt32 code = MemError();
    throw LException(code != 0 ? code : -108);
}

bool Aborted(Host* host) {
    return host->ProgressReport(0, 0);
}

// Keeps the sign that squaring would lose: -40 gives -1600, below any squared distance, so no
// pixel counts as inside that radius.
float SignedSquare(float v) {
    return v >= 0 ? v * v : -(v * v);
}

} // namespace

// Turns a menu position into the selector given to ReadVariances: Focus Intensity, item 3, becomes
// 13.
UInt8 DestinationToSelector(long choice) {
    switch (choice) {
    case 0:
        return 0;
    case 1:
        return 2;
    case 2:
        return 3;
    case 3:
        return 13;
    case 4:
        return 15;
    default:
        return UInt8(choice + 10);
    }
}

// Multiplying by 0x8081 and shifting by 23 divides by 255 without a division. Inputs of 128 and
// 128 give 127 * 127 / 255 = 63, so 192. Both must lie in 0 to 255.
UInt8 ScreenByte(unsigned long a, unsigned long b) {
    const UInt32 ia = UInt32(255 - a), ib = UInt32(255 - b);
    return UInt8(255 - ((ia * (ib * 0x8081u)) >> 23));
}

SpikedRadialWipeRenderer::SpikedRadialWipeRenderer(Host* host, BaseKeyFrame* keyFrame,
                                                   const PixWorld& source,
                                                   const PixWorld& destination)
    : RayBurstRenderer(host, keyFrame, source, destination) {
    SetupVariances();
}

void SpikedRadialWipeRenderer::SetupVariances() {
    ReadVariances([](UInt32 choice) { return DestinationToSelector(long(choice)); });
}

bool SpikedRadialWipeRenderer::Render() {
    Host* host = GetHost();
    const UInt8 mode = UInt8(GetOption(kApplyModeID));
    // Source needs no matte, so it returns before the work image is allocated.
    if (mode == kSource) {
        fSource.CopyTo(fDestination, nullptr);
        return false;
    }
    const float intensity = GetParam(kMatteIntensityID);
    const float gamma = GetParam(kGammaID);
    const float choke = GetParam(kChokeID);
    const float alphaOffset = GetParam(kAlphaOffsetID);

    if (!fWorkImage.Size(fDestination.Box()))
        ThrowMemory();
    fWorkImage.Fill(EnginePixel(Pix32(255, 255, 255, 255)));
    if (Aborted(host))
        return true;
    fBursts[0]->Render(fWorkImage, 1.0f, 0);
    if (Aborted(host))
        return true;
    if (gamma != 1.0f) {
        LevelsGamma(host, fWorkImage, fWorkImage, fWorkImage, PcParms(), 0.0f, 0.0f, 255.0f, gamma,
                    0.0f, 255.0f, eOutputAlpha, host->GetFieldRendering() ? 1 : 0);
        if (Aborted(host))
            return true;
    }
    fWorkImage.ScaleAlpha(intensity);
    if (Aborted(host))
        return true;
    if (GetOption(kRadialMatteOnID) != 0) {
        // Radii are percentages of the width in both directions. With a width of 200 the unit is
        // 2, so an outside radius of 50 and a blend of 20 fade from 100 to 140 pixels.
        const float unit = float(fWorkImage.Width()) / 100.0f;
        const float offset = GetParam(kOffsetRadiusID) * unit;
        const float outside = offset + GetParam(kOutsideRadiusID) * unit;
        // Clamped before squaring, since a negative radius would come back as a positive one.
        const float outerRadius = std::max(0.0f, outside);
        const float outerEnd = std::max(0.0f, outside + GetParam(kOutsideBlendID) * unit);
        const float innerRadius = std::max(0.0f, offset + GetParam(kInsideRadiusID) * unit);
        const float innerStart = innerRadius - GetParam(kInsideBlendID) * unit;
        // The vertical coordinate goes first; SuperimposeRadialWipe::Render reads y as the column
        // centre to match.
        const Vector2 centre(float(fWorkImage.Height()) * GetParam(rays::kRayCenterYID),
                             float(fWorkImage.Width()) * GetParam(rays::kRayCenterXID));
        // The outer end comes before the outer start in this argument list.
        SuperimposeRadialWipe wipe(host, fWorkImage, SignedSquare(innerStart),
                                   innerRadius * innerRadius, outerEnd * outerEnd,
                                   outerRadius * outerRadius, GetParam(rays::kAspectID), centre);
        wipe.Render();
    }
    if (alphaOffset != 0) {
        AddAlphaOffset(fWorkImage, RoundHalfAwayToSInt32(alphaOffset));
        if (Aborted(host))
            return true;
    }
    if (choke != 0) {
        ShortRect area{0, 0, SInt16(fWorkImage.Height()), SInt16(fWorkImage.Width())};
        AlphaProcess process(host, fWorkImage, fWorkImage, area, choke, ePyramid, 0.0f);
        process.RenderSingleChoke();
        if (Aborted(host))
            return true;
    }
    switch (mode) {
    case kViewMatte:
    case kInverseMatte:
        fWorkImage.CopyTo(fDestination, nullptr);
        ConvertAlphaToLuma(fDestination, mode == kInverseMatte, host);
        break;
    default:
        // The source goes in first, because the colour comes from it and the helpers combine the
        // matte with the alpha already there. Replace, Mask Source and unknown modes copy the
        // matte's alpha.
        fSource.CopyTo(fDestination, nullptr);
        if (mode == kScreenAlpha)
            ScreenAlpha(fWorkImage, fDestination, host);
        else if (mode == kMultiplyAlpha)
            MultiplyAlpha(fWorkImage, fDestination, host);
        else if (mode == kDiffAlpha)
            DifferenceAlpha(fWorkImage, fDestination, host);
        else
            CopyAlpha(fWorkImage, fDestination, host);
        if (mode == kMaskSource)
            MakeRubyMask(fDestination);
        break;
    }
    return host->ProgressReport(0, 0);
}

// Frees the buffer also when an exception leaves Render, for instance if the second allocation
// fails after the first.
SuperimposeRadialWipe::Table::~Table() {
    if (values)
        DisposePtr(values);
}

SuperimposeRadialWipe::SuperimposeRadialWipe(Host* host, const PixWorld& image, float innerStart,
                                             float innerEnd, float outerEnd, float outerStart,
                                             float stretch, Vector2 centre)
    : HostDependent(host), fImage(image), fInnerEnd(innerEnd), fInnerStart(innerStart),
      fOuterStart(outerStart), fOuterEnd(outerEnd), fStretch(stretch), fCentre(centre) {}

void SuperimposeRadialWipe::Render() {
    Host* host = GetHost();
    float sx = 1, sy = 1;
    ConvertStretch(fStretch, sx, sy, host);
    const SInt32 w = fImage.Width(), h = fImage.Height();
    // One entry more than there are pixels, because the values belong to pixel edges and each
    // pixel uses the edges on both sides.
    fColumns.values = static_cast<float*>(NewPtr(SInt32(sizeof(float)) * (w + 1)));
    fRows.values = static_cast<float*>(NewPtr(SInt32(sizeof(float)) * (h + 1)));
    if (!fColumns.values || !fRows.values)
        ThrowMemory();
    const float centreX = fCentre.y, centreY = fCentre.x;
    for (SInt32 i = 0; i <= w; ++i) {
        const float dx = float(i) - centreX;
        fColumns.values[i] = dx * dx / (sx * sx);
    }
    const bool fields = host && host->GetFieldRendering();
    for (SInt32 j = 0; j <= h; ++j) {
        float dy = std::fabs(float(j) - centreY);
        // A field holds every second line, so vertical distances count double.
        if (fields)
            dy *= 2;
        fRows.values[j] = dy * dy / (sy * sy);
    }
    for (SInt32 r = 0; r < h; ++r) {
        EnginePixel* line = fImage.LineStart(r);
        for (SInt32 c = 0; c < w; ++c) {
            SInt32 a = line[c].alpha;
            // The mean squared distance of the pixel's four corners. Without stretch, a pixel with
            // a corner at the centre gets (0 + 1 + 0 + 1) / 2 = 1.
            const float d = (fColumns.values[c] + fColumns.values[c + 1] + fRows.values[r] +
                             fRows.values[r + 1]) /
                            2;
            // The fade is linear in the squared distance. Between 10000 and 19600, d = 14800 is
            // halfway and cuts alpha 200 to 100. Equal limits never reach the division, because d
            // then lies beyond fOuterEnd as well.
            if (d > fOuterStart) {
                if (d > fOuterEnd)
                    a = 0;
                else
                    a = SInt32(
                        (SInt64(a) * FloatToFixed((fOuterEnd - d) / (fOuterEnd - fOuterStart))) >>
                        16);
            }
            // Comes second, so the inner disc is filled even where the outer fade has lowered the
            // alpha.
            if (d < fInnerEnd) {
                if (d < fInnerStart) {
                    a = 255;
                } else {
                    // The shift turns the fraction into 0 to 256, and 256 is capped to fit a byte.
                    // Halfway gives 128, which lifts an alpha of 128 to 192.
                    const SInt32 weight = std::min<SInt32>(
                        FloatToFixed((fInnerEnd - d) / (fInnerEnd - fInnerStart)) >> 8, 255);
                    a = ScreenByte(UInt32(a), UInt32(weight));
                }
            }
            line[c].alpha = EngineChannel(a);
        }
    }
}

ZKT_END_NAMESPACE
