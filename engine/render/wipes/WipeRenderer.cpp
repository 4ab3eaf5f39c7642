/*
 * Sets up and renders one wipe frame, leaving the shape to subclasses through MakeDistanceTables
 * and RenderLine. The constructor turns parameters into distances, amounts and ramps. Render first
 * tries a plain copy, then builds the distance tables, the output table and the maps before it
 * runs the lines. RenderLine implementations call BeginLine once, then Modulate and OutputPixel
 * per pixel; these only read the shared state, so lines can run in parallel. Coverage goes
 * straight into the destination or, for blur, choke and zoom, into a matte that is applied once
 * all lines are done.
 */
#include "WipeRenderer.h"

#include "WipeRenderProcess.h"
#include "foundation/FloatToInt.h"
#include "foundation/LException.h"
#include "foundation/LookupTables.h"
#include "image/ChannelProcessMap.h"
#include "image/ImageCompositing.h"
#include "image/OffsetPixMaps.h"
#include "image/PixelOver.h"
#include "image/RGBMix.h"
#include "jobs/BandedRows.h"
#include "jobs/Host.h"
#include "jobs/LensFlareTestParms.h"
#include "platform/Handles.h"
#include "render/compositing/AlphaProcess.h"
#include "render/noise/NoiseProcessMap.h"
#include "render/resampling/DistortionData.h"
#include "render/resampling/PolygonBlur.h"

#include <algorithm>
#include <cmath>
#include <mutex>

ZKT_BEGIN_NAMESPACE

using namespace wipeparams;

namespace {

constexpr SInt32 kFull = kEngineChannelMax;

// The "Output" popup's items as internal codes.
UInt8 OutputCode(uint32_t popup) {
    static constexpr UInt8 kCodes[12] = {2, 4, 0, 1, 3, 11, 12, 9, 10, 5, 6, 7};
    // A popup value past the list becomes code 0 instead of reading outside the table.
    return popup < 12 ? kCodes[popup] : 0;
}

SInt32 Saturate(int64_t v) {
    // Pinned instead of wrapped, since a wrapped distance would jump from far outside the edge to
    // far inside.
    return SInt32(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The 10-bit product of a map value's excursion and an amount.
int64_t Excursion(int64_t value, SInt32 amount) {
    // The product is formed in 64 bits, and the shift rounds negative results down. A value of 512
    // with an amount of -2048 gives -1024.
    return (value * amount) >> 10;
}

// The shared arc-tangent table, filled once whichever renderer comes first.
void InitArcTan() {
    // Renderers built on different threads cannot fill the table twice, and a later one waits
    // until it is complete.
    static std::once_flag once;
    std::call_once(once, [] { gFixedArcTanDegrees.Initialize(); });
}

} // namespace

// A null host is allowed and gives square pixels without fields, but keyFrame is dereferenced and
// must exist. The foreground sets the frame size, and the second map is ignored.
WipeRenderer::WipeRenderer(Host* host, BaseKeyFrame* keyFrame, const PixWorld& foreground,
                           const PixWorld& destination, const PixWorld& influence,
                           ChannelProcessMap* texture, ChannelProcessMap*, float* table,
                           UInt32 tableCount, const PixWorld* background,
                           CompositeDataBlock* composite)
    : BaseRenderer(host, *keyFrame), fDestWorld(destination), fSourceWorld(foreground),
      fInfluenceWorld(influence), fBackgroundWorld(background), fTable(table),
      fTableCount(tableCount), fKeyFrame(keyFrame), fTextureMap(texture),
      fCompositeData(composite) {
    // A negative size would turn into a huge unsigned count, so it is held at 0.
    fWidth = UInt32(std::max<SInt32>(foreground.Width(), 0));
    fHeight = UInt32(std::max<SInt32>(foreground.Height(), 0));
    InitArcTan();

    fInvert = GetOption(kInvert) != 0;
    fRemaining = GetParam(kCompletion) / 100.0f;
    // The same flag also flips the output table. At completion 30 the shape stands at 0.7 and its
    // coverage is complemented.
    if (fInvert)
        fRemaining = 1.0f - fRemaining;
    fAnimated = GetOption(kAnimation) != 0;
    if (fAnimated) {
        // fRampBoth climbs over the first fifth and falls over the last, while fRampStart changes
        // only in the last: at 0.1 fRampBoth is 0.5, and at 0.9 both are.
        if (fRemaining < 0.2f)
            fRampBoth = fRemaining / 0.2f;
        else if (fRemaining > 0.8f)
            fRampBoth = fRampStart = (1.0f - fRemaining) / std::nextafter(0.2f, 0.0f);
    }
    // With a bias of 512 the middle of a 0..1024 map leaves the distance alone, and darker and
    // lighter values push it in opposite directions.
    fInfluenceBias = GetOption(kBidirectionalInfluence) != 0 ? 512 : 0;
    fFractalBias = fNoiseBias = GetOption(kBidirectionalTextures) != 0 ? 512 : 0;

    fPixelAspect = host != nullptr ? host->GetPixelAspect() : 1.0f;
    fWidthSq = fPixelAspect * float(fWidth);
    fFieldRendering = host != nullptr && host->GetFieldRendering();
    // In field rendering a row stands for two frame lines, so vertical distances count double.
    fRowStep = fFieldRendering ? 2.0f : 1.0f;
    fFrameHeight = float(fHeight) * fRowStep;
    // Half a pixel is taken off because rows are counted at their centres: the middle of 1080 rows
    // is 539.5, between rows 539 and 540.
    fCentreRow = float(fHeight) * GetParam(kStartY) - 0.5f;
    fCentreColumn = float(fWidth) * GetParam(kStartX) - 0.5f;
    fCentreY = fRowStep * fCentreRow;
    fCentreX = fPixelAspect * fCentreColumn;

    fInfluenceChannel = UInt8(GetOption(kChannel));
    fInfluenceDistance = fWidthSq * GetParam(kInfluenceIntensity) / 4.0f;
    fSquaredMode = GetOption(kSquared) != 0;
    fOutputMode = OutputCode(GetOption(kOutput));

    // The amounts are negative, so a higher map value lowers the distance and draws the pixel into
    // the shape. For a corrected width of 1000 and an influence intensity of 10 the amount is
    // -25600, which at map value 1024 is 100 pixels.
    const float textureIntensity = GetParam(kTextureIntensity);
    // Negated before the conversion, so that a saturated amount stays in range.
    fInfluenceAmount = TruncToSInt32(-(fInfluenceDistance / 25.0f * 256.0f));
    fFractalAmount =
        TruncToSInt32(-(textureIntensity / 200.0f *
                        (fWidthSq * GetParam(kFractalIntensity) / 2.0f) / 50.0f * 256.0f));
    fNoiseAmount =
        TruncToSInt32(-(textureIntensity / 400.0f * (fWidthSq * GetParam(kNoiseIntensity) / 2.0f) /
                        100.0f * 256.0f));
    if (fSquaredMode) {
        fInfluenceAmount = TruncToSInt32(fWidthSq / 256.0f * float(fInfluenceAmount));
        fFractalAmount = TruncToSInt32(fWidthSq / 256.0f * float(fFractalAmount));
        fNoiseAmount = TruncToSInt32(fWidthSq / 256.0f * float(fNoiseAmount));
    }
    // Comes before the limits are taken, so that a source that is switched off adds nothing to the
    // excursion.
    GateModulationAmounts();

    // Takes the shift at both ends of a map's range. With bias 512, full 1024 and amount -25600
    // the ends are 12800 and -12800, which is 50 pixels each way; without the bias they are 0 and
    // -25600, so only the low side grows.
    auto limits = [this](SInt32 bias, SInt32 full, SInt32 amount) {
        AdjustInfluenceExcursionLimits(Saturate(Excursion(-int64_t(bias), amount)),
                                       Saturate(Excursion(int64_t(full) - bias, amount)));
    };
    limits(fInfluenceBias, 1024, fInfluenceAmount);
    limits(fNoiseBias, 4096, fNoiseAmount);
    limits(fFractalBias, 1024, fFractalAmount);

    // Fades the variance out towards both ends of an animated wipe.
    fVarianceBlend = GetParam(kVarianceStrength) / 100.0f * fRampBoth;

    fColumnDx.resize(fWidth);
    fColumnDx2.resize(fWidth);
    // Horizontal offsets are the same on every row, so they are worked out once. An offset of 100
    // pixels is stored as 25600 and its square as 2560000; the squares are 64-bit because they
    // pass 2^31 beyond about 2896 pixels.
    for (UInt32 x = 0; x < fWidth; ++x) {
        const float d = (float(x) - fCentreColumn) * fPixelAspect;
        fColumnDx[x] = TruncToSInt32(256.0f * d);
        fColumnDx2[x] = TruncToSInt64(256.0f * d * d);
    }
}

WipeRenderer::~WipeRenderer() {
    CleanUp();
}

void WipeRenderer::CleanUp() {
    fInfluenceMap.reset();
    fMixer.reset();
    fNoiseMap.reset();
    fMatteMap.reset();
    // The list holds plain pointers, so it is emptied before the tables go.
    fDistanceTables.clear();
    fInnerTable.reset();
    fOuterTable.reset();
    fBorderOutput.reset();
    fColumnDx.clear();
    fColumnDx2.clear();
    fOutputTable.clear();
}

// Influence option 1 keeps the influence amount, texture option 1 the fractal, 2 the noise and 3
// both. Code that assigns the amounts anew has to call this again, or sources that are switched
// off come back.
void WipeRenderer::GateModulationAmounts() {
    if (GetOption(kInfluence) != 1)
        fInfluenceAmount = 0;
    const uint32_t textureKind = GetOption(kTexture);
    if (textureKind != 1 && textureKind != 3)
        fFractalAmount = 0;
    if (textureKind != 2 && textureKind != 3)
        fNoiseAmount = 0;
}

// Adds to the totals rather than replacing them, as the extremes of several maps can meet in one
// pixel. Both totals are distances outward from 0, hence the subtraction for the low side, and the
// ends may come in either order.
void WipeRenderer::AdjustInfluenceExcursionLimits(SInt32 a, SInt32 b) {
    fExcursionHigh = Saturate(int64_t(fExcursionHigh) + std::max(a, b));
    fExcursionLow = Saturate(int64_t(fExcursionLow) - std::min(a, b));
}

void WipeRenderer::SetBorderWorld(UInt32 index, const PixWorld* world) {
    // An index past the last border is ignored. Only the pointer is kept, so the world has to
    // outlive its use in Render.
    if (index < kMaxBorders)
        fBorderWorlds[index] = world;
}

void WipeRenderer::MakeOutputLookupTable() {
    // A matte holds map values and direct output holds channel values, so fMatteMode must be
    // settled before this runs.
    const SInt32 top = fMatteMode ? kTransitionFull : kFull;
    // One entry more than kTransitionFull, because that index is itself used.
    fOutputTable.assign(kTransitionFull + 1, 0);
    MakeLevelsGammaLookup(std::max(GetParam(kGamma), 0.01f), 0.0f, 1.0f, fOutputTable.data(),
                          kTransitionFull + 1, top);
    const SInt32 offset = TruncToSInt32(double(top) / 255.0 * double(GetParam(kAlphaOffset)));
    for (SInt32& entry : fOutputTable) {
        SInt32 v = entry;
        // Inversion comes before the offset, so a positive offset raises the output either way:
        // with a top of 255, 200 inverts to 55 and an offset of 20 makes it 75.
        if (fInvert)
            v = top - v;
        entry = std::clamp(v + offset, 0, top);
    }
}

// Returns true when the destination already holds the finished frame. That is possible only at the
// very ends of an animated wipe, where the edge has left the frame, and only if no offset border
// could still be showing; the zoom outputs always take the full path.
bool WipeRenderer::RenderShortcut() {
    const UInt8 code = fOutputMode;
    if (!fAnimated || !(fRemaining < 0.0001f || fRemaining > 0.9999f) || !HasNoOffsetBorders() ||
        gLensFlareTestParms[5] != 0 || code == kWipeZoom || code == kWipeZoomIndependent)
        return false;
    // Because the constructor complemented fRemaining for an inverted wipe, flipping here makes
    // this true near completion 0 in both cases: inverted, completion 0 gives fRemaining 1, and
    // false turns into true.
    bool done = fRemaining < 0.0001f;
    if (fInvert)
        done = !done;
    const PixWorld& dest = fDestWorld;
    const bool background = fBackgroundWorld != nullptr && fBackgroundWorld->Valid();
    Host* host = GetHost();
    auto copySource = [&] { fSourceWorld.CopyTo(dest, nullptr, host); };
    auto copyBackgroundOrSource = [&] {
        if (background)
            fBackgroundWorld->CopyTo(dest, nullptr, host);
        else
            copySource();
    };
    switch (code) {
    case kWipeReplaceAlpha:
    case kWipeMultiplyAlpha:
        if (done) {
            if (background) {
                fBackgroundWorld->CopyTo(dest, nullptr, host);
            } else {
                copySource();
                // Alpha is changed after the copy, which would otherwise overwrite it.
                dest.SetAlpha(EngineChannel(0));
            }
        } else {
            copySource();
            // Multiplying by full coverage leaves the source alpha as it is, so only the replacing
            // output needs it set.
            if (code == kWipeReplaceAlpha)
                dest.SetAlpha(EngineChannel(kFull));
        }
        break;
    case kWipeScreenAlpha:
        if (done) {
            copyBackgroundOrSource();
        } else {
            copySource();
            // Screening any alpha with full coverage gives full alpha.
            dest.SetAlpha(EngineChannel(kFull));
        }
        break;
    case kWipeDifferenceAlpha:
        if (done) {
            copyBackgroundOrSource();
        } else {
            copySource();
            // The difference between full coverage and an alpha is that alpha inverted.
            dest.InvertAlpha();
        }
        break;
    case kWipeShowMap:
        dest.Fill(done ? EnginePixel::Black : EnginePixel::White);
        break;
    case kWipeBordersOnly:
        dest.Fill(EnginePixel::Transparent);
        break;
    case kWipeBordersWithSource:
        if (done)
            copyBackgroundOrSource();
        else
            copySource();
        break;
    default:
        break;
    }
    return true;
}

void WipeRenderer::MakeInfluenceMap() {
    Host* host = GetHost();
    const PixWorld& influence = fInfluenceWorld;
    // The map takes the size of the influence layer, which may differ from the frame; BeginLine
    // and Modulate keep reads inside it.
    fInfluenceMap = std::make_unique<ChannelProcessMap>(influence.Height(), influence.Width(),
                                                        fFieldRendering, true);
    ChannelProcessMap& map = *fInfluenceMap;
    switch (fInfluenceChannel) {
    case 0:
        map.MakeChannelMap(influence, kMapChannelLuminanceTimesAlpha, host);
        break;
    case 1:
        map.MakeChannelMap(influence, kMapChannelInvertedLuminanceTimesAlpha, host);
        break;
    case 2:
        map.MakeChannelMap(influence, kMapChannelAlpha, host);
        break;
    case 3:
        map.MakeChannelMap(influence, kMapChannelInvertedAlpha, host);
        break;
    case 4:
        // Channels 4 to 6 compare the layer with the source instead of reading the layer alone.
        map.MakeChannelDifferenceMap(influence, fSourceWorld, kMapChannelLuminanceTimesAlpha);
        break;
    case 5:
        map.MakeChannelLighterMap(influence, fSourceWorld, kMapChannelLuminanceTimesAlpha);
        break;
    case 6:
        map.MakeChannelDarkerMap(influence, fSourceWorld, kMapChannelLuminanceTimesAlpha);
        break;
    case 7:
        map.MakeChannelMap(influence, kMapChannelRedTimesAlpha, host);
        break;
    case 8:
        map.MakeChannelMap(influence, kMapChannelGreenTimesAlpha, host);
        break;
    case 9:
        map.MakeChannelMap(influence, kMapChannelBlueTimesAlpha, host);
        break;
    default:
        break;
    }
    // Blur is in thousandths of the layer's width: 5 on a width of 2000 gives 10.
    const float blur = float(influence.Width()) * GetParam(kBlur) / 1000.0f;
    if (blur != 0)
        map.BlurMap(blur, host, false, kTransitionFull);
    const float threshold = GetParam(kInfluenceThreshold), softness = GetParam(kInfluenceSoftness);
    // The ramp is centred on the threshold: 0.5 with a softness of 0.1 runs from 0.4 to 0.6. It
    // follows the blur, so it sharpens the blurred values again.
    map.LevelsGamma(threshold - softness, threshold + softness, 1.0f, map.Box(), host);
    const float choke = GetParam(kInfluenceChoke);
    if (choke != 0) {
        AlphaProcess process(host, fSourceWorld, &map, choke, BlurQuality(5));
        process.RenderMapToMap(&map);
    }
}

// Returns true only when the host asked to stop, leaving the destination unfinished. Every
// completed path returns false, the shortcut included.
bool WipeRenderer::Render() {
    if (RenderShortcut())
        return false;
    Host* host = GetHost();
    // Without a host nothing can stop the render.
    auto aborted = [host] { return host != nullptr && host->ProgressReport(0, 0); };
    const UInt8 code = fOutputMode;

    if (fSquaredMode) {
        fInfluenceAmount = TruncToSInt32(fWidthSq / 256.0f * float(fInfluenceAmount));
        fFractalAmount = TruncToSInt32(fWidthSq / 256.0f * float(fFractalAmount));
        fNoiseAmount = TruncToSInt32(fWidthSq / 256.0f * float(fNoiseAmount));
    }
    MakeDistanceTables();

    // Both sizes are relative to a width of 640, so a blur of 10 becomes 20 at 1280. fRampStart
    // takes them to nothing as an animated wipe nears fRemaining 1.
    fPostBlur = fWidthSq * GetParam(kPostBlur) * fRampStart / 640.0f;
    fPostChoke = fWidthSq * GetParam(kPostChoke) * fRampStart / 640.0f;
    // Blur and choke need the coverage of neighbouring pixels and zoom needs the bounds of the
    // whole shape, so none of them can work while lines are still being written. The two border
    // outputs show no coverage and skip the blur and choke.
    fMatteMode = ((fPostBlur != 0 || fPostChoke != 0) && code != kWipeBordersOnly &&
                  code != kWipeBordersWithSource) ||
                 code == kWipeZoom || code == kWipeZoomIndependent;
    if (fMatteMode) {
        fMatteMap = std::make_unique<ChannelProcessMap>(fDestWorld.Height(), fDestWorld.Width(),
                                                        true, true);
        if (aborted())
            return true;
    }
    MakeOutputLookupTable();

    const uint32_t textureKind = GetOption(kTexture);
    // GateModulationAmounts or a zero intensity leaves the amount at 0, and then building the
    // noise would change nothing.
    if ((textureKind == 2 || textureKind == 3) && fNoiseAmount != 0) {
        NoiseProcessMapDataBlock block;
        block.blurAmount = fWidthSq * GetParam(kNoiseSize) / 500.0f;
        block.blurType = gLensFlareTestParms[2] != 0 ? 4 : 5;
        block.signedValues = false;
        block.density = 0.4f;
        block.timeSeed = GetParam(kNoisePhase);
        block.interpolateSeeds = true;
        block.invert = GetOption(kNoiseFlag) != 0;
        fNoiseMap = std::make_unique<NoiseProcessMap>(host, block, fDestWorld);
        fNoiseMap->MakeNoiseMap();
        if (aborted())
            return true;
    }

    const uint32_t influence = GetOption(kInfluence);
    // Option 2 shows the map itself, so it is built even when the influence distance is 0.
    if (influence == 2 || (influence == 1 && fInfluenceDistance != 0)) {
        MakeInfluenceMap();
        if (aborted())
            return true;
    }
    if (influence == 2 && fInfluenceMap) {
        fInfluenceMap->TranslateTo(fDestWorld);
        return false;
    }

    // Set once the maps are built, so that line code can skip Modulate when there are none.
    fHasMaps = fNoiseMap || fInfluenceMap || fTextureMap != nullptr;
    if (fCompositeData != nullptr)
        fMixer = std::make_unique<RGBMix>(*fCompositeData);
    // In matte mode the borders go to a world of their own, because the blur, choke and zoom still
    // to come must not touch them; they are laid on at the very end.
    if (fMatteMode && fBorderCount != 0) {
        fBorderOutput = std::make_unique<PixWorld>(fDestWorld.Box());
        if (!fBorderOutput->Valid()) {
            // If the allocation left no error code, a fixed one is thrown, so the exception never
            // carries 0.
            const SInt32 error = MemError();
            throw LException(error != 0 ? error : -108);
        }
        fBorderOutput->Fill(EnginePixel::Transparent);
    }
    // In these two outputs OutputPixel adds only borders, so what lies beneath them must be in
    // place before the lines run.
    if (code == kWipeBordersOnly)
        fDestWorld.Fill(EnginePixel::Transparent);
    else if (code == kWipeBordersWithSource)
        fSourceWorld.CopyTo(fDestWorld, nullptr, GetHost());

    const bool background = fBackgroundWorld != nullptr && fBackgroundWorld->Valid();
    // Swapping exchanges the two layers: the background is zoomed and the source goes behind it.
    // It takes an inverted wipe, a valid background and the option.
    const bool swap = fInvert && background && GetOption(kBackgroundSwap) != 0;
    // Only the zoom outputs resample from the copy.
    std::unique_ptr<PixWorld> copy;
    if (code == kWipeZoom || code == kWipeZoomIndependent) {
        const PixWorld& from = swap ? *fBackgroundWorld : fSourceWorld;
        copy = std::make_unique<PixWorld>(from.Width(), from.Height());
        from.CopyTo(*copy, nullptr, host);
    }

    WipeRenderProcess process(host, this, SInt32(fDestWorld.Height()));
    // Returns only after every line is done, so the matte is complete before the steps below read
    // it.
    process.Process();
    if (!fMatteMode)
        return false;

    if (fPostBlur != 0)
        fMatteMap->BlurMap(fPostBlur, host, false, kTransitionFull);
    if (aborted())
        return true;
    if (fPostChoke != 0) {
        AlphaProcess choke(host, fDestWorld, fMatteMap.get(), fPostChoke, BlurQuality(5));
        choke.RenderMapToMap(fMatteMap.get());
    }
    if (aborted())
        return true;

    // The order sets the layers: the matte cuts the image, the background fills what it left
    // transparent, and the borders go on top.
    ApplyMatte(copy ? *copy : fSourceWorld, swap);
    if (background)
        CompositeBackgroundPixMap(swap ? fSourceWorld : *fBackgroundWorld);
    if (fBorderCount != 0)
        CompositePixMaps(*fBorderOutput, fDestWorld, nullptr, 256.0f, false, host, false);
    return false;
}

void WipeRenderer::ApplyMatte(const PixWorld& resampleSource, bool swap) {
    const ShortRect rect = fDestWorld.Box();
    const ChannelProcessMap& matte = *fMatteMap;
    switch (fOutputMode) {
    case kWipeReplaceAlpha:
        // Each alpha output first takes a fresh copy of the source, since the matte changes the
        // alpha already in the destination.
        fSourceWorld.CopyTo(fDestWorld, nullptr, GetHost());
        matte.SetAlpha(fDestWorld);
        break;
    case kWipeScreenAlpha:
        fSourceWorld.CopyTo(fDestWorld, nullptr, GetHost());
        matte.ApplyToAlpha(fDestWorld, kAlphaApplyScreen, rect);
        break;
    case kWipeMultiplyAlpha:
        fSourceWorld.CopyTo(fDestWorld, nullptr, GetHost());
        matte.ApplyToAlpha(fDestWorld, kAlphaApplyMultiply, rect);
        break;
    case kWipeDifferenceAlpha:
        fSourceWorld.CopyTo(fDestWorld, nullptr, GetHost());
        matte.ApplyToAlpha(fDestWorld, kAlphaApplyDifference, rect);
        break;
    case kWipeShowMap:
        matte.TranslateTo(fDestWorld);
        break;
    case kWipeZoom:
    case kWipeZoomIndependent:
        Zoom(resampleSource, swap);
        break;
    default:
        break;
    }
}

void WipeRenderer::Zoom(const PixWorld& resampleSource, bool inverse) {
    const ChannelProcessMap& matte = *fMatteMap;
    const SInt32 rows = matte.Height(), columns = matte.Width();
    // The bounds start inside out, so a matte without a covered pixel leaves them that way and is
    // caught below. Bottom and right are exclusive.
    SInt32 top = rows, left = columns, bottom = 0, right = 0;
    for (SInt32 r = 0; r < rows; ++r) {
        const SInt32* line = matte[r];
        for (SInt32 c = 0; c < columns; ++c) {
            // For the inverse, any pixel short of full coverage belongs to the visible part.
            const bool covered = inverse ? line[c] < kTransitionFull : line[c] != 0;
            if (covered) {
                top = std::min(top, r);
                bottom = std::max(bottom, r + 1);
                left = std::min(left, c);
                right = std::max(right, c + 1);
            }
        }
    }
    if (bottom <= top || right <= left) {
        fDestWorld.Fill(EnginePixel::Transparent);
        return;
    }
    const float destWidth = float(fDestWorld.Width()), destHeight = float(fDestWorld.Height());
    const float fx = float(right - left) / destWidth, fy = float(bottom - top) / destHeight;
    float m;
    if (fOutputMode == kWipeZoom) {
        m = std::max(fx, fy);
        // Grown to the destination's proportions, so the zoom keeps them.
        if (fx > fy) {
            // Half the missing share goes on each side. With shares of 0.5 across and 0.25 down on
            // a height of 1000, d is 125, and the box grows from 250 to 500 rows.
            const float d = (fx - fy) * destHeight / 2.0f;
            top = TruncToSInt32(float(top) - d);
            bottom = TruncToSInt32(float(bottom) + d);
        } else {
            const float d = (fy - fx) * destWidth / 2.0f;
            left = TruncToSInt32(float(left) - d);
            right = TruncToSInt32(float(right) + d);
        }
    } else {
        m = std::min(fx, fy);
    }
    // Within a thousandth of full size a plain copy replaces the resampling. The independent zoom
    // uses the smaller share, so it resamples as long as either side is short.
    if (std::fabs(m - 1.0f) < 0.001f) {
        resampleSource.CopyTo(fDestWorld, nullptr, GetHost());
    } else {
        // The distortion data refers to these arrays, so they must stay in scope until the blur
        // has rendered.
        Vector2 from[4], to[4];
        SetPolyToRect(from, ShortRect(SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)));
        SetPolyToRect(to, fDestWorld.Box());
        DistortionData data;
        data.shutterOpenPoly = to;
        data.numSnapShots = 1;
        data.sourceRect = from;
        PolygonBlur blur(GetHost(), fDestWorld, nullptr, data, true, true);
        blur.Render(resampleSource);
    }
    // The matte comes last because both branches above rewrite the destination.
    matte.ApplyToAlpha(fDestWorld, inverse ? AlphaApplyMode(17) : kAlphaApplyMultiply,
                       fDestWorld.Box());
}

WipeLine WipeRenderer::BeginLine(SInt32 row) const {
    WipeLine line;
    line.row = UInt32(row);
    line.dest = fDestWorld.LineStart(row);
    line.source = fSourceWorld.LineStart(row);
    // OutputPixel reads the background without checking the column, so a background narrower than
    // the frame is left out entirely, as are rows below its end.
    if (fBackgroundWorld != nullptr && fBackgroundWorld->Valid() &&
        row < fBackgroundWorld->Height() && fBackgroundWorld->Width() >= SInt32(fWidth))
        line.background = fBackgroundWorld->LineStart(row);
    if (fMatteMap) {
        line.matte = (*fMatteMap)[row];
        if (fBorderOutput)
            line.border = fBorderOutput->LineStart(row);
    }
    // The influence layer may be smaller than the frame: outside it no
    // influence.
    if (fInfluenceMap && row < fInfluenceMap->Height()) {
        line.influence = (*fInfluenceMap)[row];
        line.influenceWidth = fInfluenceMap->Width();
    }
    if (fNoiseMap && row < fNoiseMap->Height())
        line.noise = static_cast<const ProcessMap&>(*fNoiseMap)[row];
    return line;
}

// Sums the shifts in 64 bits and narrows once at the end, so large terms of opposite sign can
// still cancel. An influence value of 768 with bias 512 and amount -25600 moves the distance by
// -6400, 25 pixels towards the inside.
SInt32 WipeRenderer::Modulate(SInt32 d, const WipeLine& line, UInt32 column) const {
    int64_t v = d;
    if (line.influence != nullptr && SInt32(column) < line.influenceWidth)
        v += Excursion(int64_t(line.influence[column]) - fInfluenceBias, fInfluenceAmount);
    if (line.noise != nullptr)
        v += Excursion(int64_t(line.noise[column]) - fNoiseBias, fNoiseAmount);
    if (fTextureMap != nullptr)
        v += Excursion(int64_t(fTextureMap->DownsampledMapValue(SInt32(line.row), SInt32(column))) -
                           fFractalBias,
                       fFractalAmount);
    return Saturate(v);
}

void WipeRenderer::OutputPixel(const WipeLine& line, UInt32 column, SInt32 index, SInt32 d,
                               SInt32 p, bool early) const {
    // The table is read unchecked, so index must lie in 0..kTransitionFull.
    const SInt32 o = fOutputTable[size_t(index)];
    if (line.matte != nullptr) {
        // In matte mode only coverage and borders are stored; Render applies the source and
        // background afterwards.
        line.matte[column] = o;
        if (line.border != nullptr && !early)
            ApplyBorders(line.border[column], d, p, line.row, column);
        return;
    }
    EnginePixel& out = line.dest[column];
    const UInt8 code = fOutputMode;
    if (code <= kWipeSource) {
        out = WipePixel(line.source[column], o, WipeApplyMode(code));
        if (code >= kWipeShowMap)
            return;
    } else if (code != kWipeBordersOnly && code != kWipeBordersWithSource) {
        // The remaining codes, zoom among them, write no pixel here.
        return;
    }
    // The background is composited before the borders, so it cannot cover them, and an opaque
    // pixel skips it.
    if (fOutputMode <= kWipeDifferenceAlpha && line.background != nullptr && out.alpha != kFull)
        CompositeBackgroundPixel(out, line.background[column]);
    if (!early && fBorderCount != 0)
        ApplyBorders(out, d, p, line.row, column);
}

void WipeRenderer::CompositeBackgroundPixel(EnginePixel& fg, const EnginePixel& bg) const {
    if (fg.alpha == kFull)
        return;
    // The mixer is used only for partly transparent pixels; at alpha 0 there is no foreground
    // colour to mix and the plain composite is enough. Either way the result replaces fg.
    if (fMixer && fg.alpha != 0)
        fMixer->CompositePixelMixbackFromAlpha(fg, bg);
    else
        CompositePixelInFront(&bg, &fg, &fg);
}

void WipeRenderer::CompositeBackgroundPixMap(const PixWorld& background) {
    // Limited to the area shared by frame, destination and background; pixels outside it keep what
    // the matte left.
    const SInt32 rows =
        std::min<SInt32>(SInt32(fHeight), std::min(fDestWorld.Height(), background.Height()));
    const SInt32 columns =
        std::min<SInt32>(SInt32(fWidth), std::min(fDestWorld.Width(), background.Width()));
    // Each pixel reads only its own two: the rows go in bands.
    BandedRows(GetHost(), rows, 0, [&](SInt32 r) {
        EnginePixel* d = fDestWorld.LineStart(r);
        const EnginePixel* g = background.LineStart(r);
        for (SInt32 c = 0; c < columns; ++c)
            CompositeBackgroundPixel(d[c], g[c]);
    });
}

ZKT_END_NAMESPACE
