/*
 * Construction settles everything that depends on the parameters: colour mode, noise, the one ray
 * map in use, light centre, mix levels and variance, in that order because later steps read
 * earlier results. Callers may then add masks, tables and the gradient, which go to the chosen map
 * or are kept for Colorize. Render makes the noise, computes the map, blurs or varies it, and
 * writes the output picked by mColorMode. mRayMap is an alias of either mPolarMap or
 * mCartesianMap, so shared steps go through it while polar-only and Cartesian-only steps test the
 * specific pointer.
 */
#include "LightRaysRenderer.h"

#include "CartesianLightRayMap.h"
#include "ParametricGradient.h"
#include "PolarLightRayMap.h"
#include "foundation/FloatToInt.h"
#include "foundation/LException.h"
#include "image/Deinterlacing.h"
#include "image/PixWorld.h"
#include "jobs/Host.h"
#include "render/lighting/LightModulation.h"
#include "render/noise/AngularVarianceMap.h"
#include "render/noise/NoiseProcessMap.h"

#include <cmath>
#include <memory>

ZKT_BEGIN_NAMESPACE

using namespace lightrays;

LightRaysRenderer::LightRaysRenderer(Host* host, BaseKeyFrame* keyFrame, const PixWorld& source,
                                     const PixWorld& destination,
                                     ChannelProcessMap* pixelChooserMap,
                                     const PixWorld* colorSource, const ShortRect& area,
                                     const LongPoint& origin, float* varianceTable,
                                     unsigned long varianceCount)
    : BaseRenderer(ThrowIfNil(host), *ThrowIfNil(keyFrame)), mDestination(&destination),
      mSource(&source), mColorSource(colorSource), mOrigin(origin) {
    try {
        const SInt16 width = SInt16(area.right - area.left);
        const SInt16 height = SInt16(area.bottom - area.top);
        // One percent of the frame width in square pixels.
        const float unit = float(width) / 100.0f * host->GetPixelAspect();

        mColorMode = UInt8(GetOption(kColor));
        mViewVariance = GetOption(kViewVariance) != 0;

        // The order of these three decisions matters. Viewing the variance switches it on even at
        // amount 0, and the source view then switches it off again whatever came before.
        mVarianceOn = GetOption(kVarianceSwitch) != 0 && GetParam(kVarianceAmount) != 0.0f;
        if (mViewVariance)
            mVarianceOn = true;
        if (mColorMode == kColorViewSource)
            mVarianceOn = false;

        mNoiseTarget = UInt8(GetOption(kNoiseTarget));
        mNoiseStrength = GetParam(kNoiseStrength) / 100.0f;
        // Zero strength turns the noise off, except when the noise itself is to be shown.
        if (mNoiseStrength == 0.0f && mNoiseTarget != kNoiseView)
            mNoiseTarget = kNoiseOff;
        const float density = GetParam(kNoiseContraction);
        if (mNoiseTarget != kNoiseOff && mColorMode != kColorViewSource && density != 0.0f) {
            NoiseProcessMapDataBlock block;
            // The size scales with the frame, so the look holds at other resolutions: for a width
            // of 720 and a pixel aspect of 1, unit is 7.2 and a size of 10 gives 14.4.
            block.blurAmount = GetParam(kNoiseSize) * unit / 5.0f;
            block.blurType = UInt8(GetOption(kNoiseKind));
            mSignedNoise = GetOption(kSignedNoise) != 0;
            block.signedValues = mSignedNoise;
            const float phase = GetParam(kNoisePhase);
            // The seed is the rounded phase while timeSeed keeps the fraction: a phase of 2.4
            // gives seed 2 and timeSeed 2.4.
            block.seed = UInt32(RoundHalfAwayToSInt32(phase));
            block.variationSeed = UInt32(RoundHalfAwayToSInt32(GetParam(kNoiseVariationSeed)));
            block.variation = GetParam(kNoiseVariation);
            block.density = density / 100.0f;
            block.timeSeed = phase;
            block.interpolateSeeds = true;
            block.invert = false;
            mNoiseMap = new NoiseProcessMap(host, block, destination);
        }

        // Viewing the variance needs the Cartesian branch, because only there does BuildVariance
        // create the mVarianceMap that Render shows. The excluded colour modes also fall back to
        // the Cartesian map, even with the polar option set.
        const bool polar = GetOption(kPolarResolution) != 0 && mColorMode != kColorViewSource &&
                           mColorMode != 6 && mColorMode != 7 && !mViewVariance;
        // The colour source reaches the ray map only in the carried-image mode; in the other modes
        // the map gets null.
        const PixWorld* carried = mColorMode == kColorImage ? mColorSource : nullptr;
        if (polar) {
            mPolarMap = new PolarLightRayMap(host, keyFrame, source, destination, pixelChooserMap,
                                             carried, mNoiseMap, &area, &mOrigin);
            mRayMap = mPolarMap;
        } else {
            mCartesianMap =
                new CartesianLightRayMap(host, keyFrame, source, destination, pixelChooserMap,
                                         carried, mNoiseMap, &area, &mOrigin);
            mRayMap = mCartesianMap;
        }
        // View modes are renumbered from 1, so kFirstViewMode becomes view 1.
        if (mColorMode >= kFirstViewMode && mColorMode <= kLastViewMode)
            mRayMap->SetViewMode(UInt8(mColorMode - kFirstViewMode + 1));

        // The position is a fraction of the area, moved into the working image: width 720,
        // parameter 0.5 and origin 10 give x = 370.
        mLightCenter.x = float(width) * GetParam(kLightSourceX) + float(mOrigin.h);
        mLightCenter.y = float(height) * GetParam(kLightSourceY) + float(mOrigin.v);

        mMixBlock.flag = GetOption(kOpaqueLight) != 0;
        ProcessMapCompositor::SetLightCompositeMode(int(GetOption(kApplyMode)), mMixBlock.applyMode,
                                                    mMixBlock.compositeMode);
        // This override must follow SetLightCompositeMode, since it tests the composite mode
        // chosen there and replaces both fields.
        if (GetOption(kLightOverEdges) != 0 && mMixBlock.compositeMode == kLightCompositeFixed) {
            mMixBlock.compositeMode = kLightCompositeApplyMode;
            mMixBlock.applyMode = PixelApplyMode(0);
        }
        mMixBlock.levels[0] = GetParam(kApplyMix) / 100.0f;
        mMixBlock.levels[1] = GetParam(kLightOpacity) / 100.0f;
        mMixBlock.levels[2] = GetParam(kSourceOpacity) / 100.0f;

        // Variance comes last: it needs to know whether a polar map exists, and the Cartesian form
        // also takes the light centre.
        if (mVarianceOn)
            BuildVariance(varianceTable, varianceCount);
    } catch (...) {
        // A constructor that throws never gets its destructor run, so the maps built so far are
        // freed here. Pointers not yet set are null and are skipped by delete.
        CleanUp();
        throw;
    }
}

LightRaysRenderer::~LightRaysRenderer() {
    CleanUp();
}

void LightRaysRenderer::BuildVariance(float* varianceTable, unsigned long varianceCount) {
    // Kinds 0 and 1 share type 0 and differ only in the irregular flag. From kind 2 on, the type
    // is the kind less one, so kind 4 gives type 3.
    const UInt8 kind = UInt8(GetOption(kVarianceKind));
    switch (kind) {
    case 0:
        mVarianceBlock.type = VarianceType(0);
        mVarianceBlock.irregular = false;
        break;
    case 1:
        mVarianceBlock.type = VarianceType(0);
        mVarianceBlock.irregular = true;
        break;
    case 2:
        mVarianceBlock.type = VarianceType(1);
        break;
    case 3:
        mVarianceBlock.type = VarianceType(2);
        break;
    default:
        mVarianceBlock.type = VarianceType(kind - 1);
        break;
    }
    ReadVarianceSettings(*this, mVarianceBlock);

    // Without a table the count is forced to 0, whatever the caller passed.
    const UInt32 count = UInt32(varianceTable != nullptr ? varianceCount : 0);
    // The polar map needs just one variance value per ray, taken at that ray's angle. The map only
    // borrows the table; the renderer still deletes it.
    if (mPolarMap != nullptr) {
        const unsigned long rays = mPolarMap->GetNumRays();
        mVarianceTable = new AngularVarianceTable(UInt32(rays), mVarianceBlock, varianceTable,
                                                  count, nullptr, nullptr);
        for (unsigned long ray = 0; ray < rays; ++ray)
            mVarianceTable->ComputeValue(UInt32(ray), mPolarMap->PolarRayAngle(ray));
        mPolarMap->mRayVariance = mVarianceTable;
    } else {
        // The Cartesian variance is a two-dimensional map around the light centre, with one row
        // and one column more than the destination.
        mVarianceMap = new AngularVarianceMap(mDestination->Height() + 1, mDestination->Width() + 1,
                                              mVarianceBlock, mLightCenter, varianceTable, count);
        mVarianceMap->ComputeMap();
    }
}

// Call this and the other setters before Render, which computes the map and writes the output in a
// single run.
void LightRaysRenderer::SetLightSourceMask(ChannelProcessMap* mask) {
    mRayMap->SetLightSourceMask(mask);
}

void LightRaysRenderer::SetLightOutputMask(ChannelProcessMap* mask) {
    mRayMap->SetLightOutputMask(mask);
}

void LightRaysRenderer::SetProcNoiseMap(Float32Map* map, unsigned long) {
    mRayMap->SetProcNoiseMap(map);
}

void LightRaysRenderer::SetAttenuationTable(float* table, unsigned long count) {
    mRayMap->SetAttenuationTable(table, long(count));
}

// Divides the passes by the rounded ratio, rounding up, so a nonzero request keeps at least one
// pass. With 5 passes, a full width of 1920 and a destination of 640, the ratio is 3 and the
// result is 4 / 3 + 1 = 2.
unsigned long LightRaysRenderer::PolarBlurPasses(unsigned long passes, float fullWidth,
                                                 SInt32 destWidth) {
    // A destination more than twice the full width (a grown output) would
    // round the ratio to 0; the blur then keeps its full pass count.
    unsigned long d = 1;
    if (destWidth > 0) {
        const float ratio = std::round(fullWidth / float(destWidth));
        if (ratio >= 1.0)
            d = ratio < 4294967295.0f ? static_cast<unsigned long>(ratio) : 4294967295ul;
    }
    if (passes == 0)
        return 0;
    return (passes - 1) / d + 1;
}

bool LightRaysRenderer::Render() {
    Host* host = GetHost();
    // Showing the variance needs neither noise nor rays, so both are skipped.
    if (mViewVariance && mVarianceOn && mVarianceMap != nullptr) {
        mVarianceMap->ViewMap(*mDestination);
        return false;
    }
    if (mNoiseMap != nullptr) {
        // The ray map was given this noise map at construction, so its values must be made before
        // ComputeMap runs.
        mNoiseMap->MakeNoiseMap();
        if (mNoiseTarget == kNoiseView) {
            ShowNoiseMap(*mNoiseMap, mSignedNoise, mNoiseStrength, *mDestination);
            return false;
        }
    }

    // An abort leaves at once: no blur, colouring or flicker reduction follows.
    if (mRayMap->ComputeMap())
        return true;

    if (mPolarMap != nullptr) {
        const float amount = GetParam(kPolarBlurAmount) * 0.01f;
        const unsigned long passes = PolarBlurPasses(
            GetOption(kPolarBlurPasses), host->GetAspectX(), host->GetDestRect().Width());
        if (passes != 0)
            mPolarMap->AngularBlur(amount, passes);
    } else if (mVarianceOn && mVarianceMap != nullptr) {
        // Polar variance was handed over through mRayVariance before the map was computed. The
        // Cartesian light map gets its variance here, after computing and before any output reads
        // it.
        mVarianceMap->ApplyVariance(mCartesianMap->mLightMap);
    }

    switch (mColorMode) {
    case kColorize:
        Colorize();
        break;
    case kColorImage:
        mRayMap->RenderImage(mMixBlock);
        break;
    case kLightMatte:
        mRayMap->ApplyAlpha(kWipeShowMap, 1.0f, 0);
        break;
    case kInverseLightMatte:
        mRayMap->ApplyAlpha(kWipeShowInvertedMap, 1.0f, 0);
        break;
    case kColorAlpha:
        mRayMap->ApplyAlpha(kWipeReplaceAlpha, 1.0f, 0);
        break;
    case kColorViewSource:
        if (mRayMap->mSourceMap != nullptr)
            mRayMap->mSourceMap->TranslateTo(*mDestination, 1, true);
        break;
    default:
        break; // the map's views were painted while it was computed
    }

    // Flicker reduction is applied only when the host isn't rendering fields.
    if (!host->GetFieldRendering())
        Deflicker(*mDestination, ReduceFlickerType(UInt8(GetOption(kReduceFlicker))));
    return false;
}

// Throws if SetGradient hasn't supplied a gradient. The table is rebuilt with 1024 entries on each
// call, replacing one of another size.
void LightRaysRenderer::Colorize() {
    ThrowIfNil(mGradient);
    mGradient->MakeColorTable(1024);
    if (GetOption(kLightOverEdges) != 0) {
        // With light over edges, the edge image at the source opacity level takes the place of the
        // source. It has to live until the gradient has finished rendering from it.
        std::unique_ptr<PixWorld> edges = mRayMap->EdgeColorImage(mMixBlock.levels[2]);
        mGradient->RenderFromLightRayMap(*edges, *mDestination, mRayMap, mMixBlock, GetHost());
    } else {
        mGradient->RenderFromLightRayMap(*mSource, *mDestination, mRayMap, mMixBlock, GetHost());
    }
}

// The ray maps go first because they hold pointers to the noise map and the variance table.
// mRayMap is only an alias, so it is cleared and not deleted. Clearing the pointers makes a second
// call harmless.
void LightRaysRenderer::CleanUp() {
    delete mCartesianMap;
    mCartesianMap = nullptr;
    delete mPolarMap;
    mPolarMap = nullptr;
    mRayMap = nullptr;
    delete mNoiseMap;
    mNoiseMap = nullptr;
    delete mVarianceMap;
    mVarianceMap = nullptr;
    delete mVarianceTable;
    mVarianceTable = nullptr;
}

ZKT_END_NAMESPACE
