/*
 * Prepares the light-ray effect's frame and key frame, then mixes the rendered rays with the
 * source. RenderSetup comes first: it settles where the light comes from, builds the chooser map
 * and stores the shimmer source, which SetTextureKeyFrameValues then reads. The two value methods
 * turn user-level controls and presets into the numbers stored in the shared key frame.
 * ApplyPixelChoosersAndMix comes last and relies on the chooser count and map left by RenderSetup.
 */
#include "BaseLightRaysFilter.h"

#include "AEHost.h"
#include "foundation/LException.h"
#include "image/ChannelProcessMap.h"
#include "jobs/LensFlareTestParms.h"
#include "params/FilterTestParams.h"
#include "params/KeyFrame.h"
#include "render/chooser/PixelChooser.h"
#include "render/chooser/PixelChooserSetup.h"
#include "render/lightrays/ParametricGradient.h"
#include "render/noise/ProcNoiseRenderer.h"

#include "shell/FrameGrowth.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

BaseLightRaysFilter::BaseLightRaysFilter() : ParametricGradientFilter(this) {}

BaseLightRaysFilter::~BaseLightRaysFilter() = default;

// Where values cannot go past the slider, its end is the longest ray a user can reach, hence 500
// rather than 200.
float BaseLightRaysFilter::GetMaxRayLengthSliderDefault() {
    return ValuesLimitedToSliderRange() ? 500.0f : 200.0f;
}

// The base writes its items first, so "Light Source" becomes the entry after them.
SInt32 BaseLightRaysFilter::BuildDynamicPopupString(std::string& items) {
    AEPixelChooserFilter::BuildDynamicPopupString(items);
    items += "|";
    items += "Light Source";
    return 3;
}

void BaseLightRaysFilter::RenderControlPixMap(const PixWorld& world) {
    RenderGradientPreview(world, kGradientIndex, kGradientColors, kGradientStride);
}

// Apply choice 1 drives the chooser's first point, 2 the light source and 3 the spotlight target;
// other choices give 0.
UInt32 BaseLightRaysFilter::GetMTApplyParam(UInt32 tracker) {
    return TrackedPoint(tracker, lightmaps::kLightSourceX, lightmaps::kSpotlightTarget);
}

// ---- Frame growth ----

bool BaseLightRaysFilter::HasFrameSetup() {
    return HostSupportsExpandSource() && ParameterHasAControl(lightmaps::kExpandSource) &&
           GetParamFloat(SInt32(lightmaps::kExpandSource)) != 0.0f;
}

// Expand Source is a percentage of each dimension, and the same growth is passed for both sides.
// At 12.5 %, a 1001-pixel width gives 125.125, truncated to 125 whole pixels per side.
SInt32 ExpandSourceFrameSetup(FilterShell& shell, FrameSetupData& data) {
    const double e = double(shell.GetParamFloat(SInt32(lightmaps::kExpandSource))) / 100.0;
    const double dx = std::trunc(double(shell.PixelWidth()) * e);
    const double dy = std::trunc(double(shell.PixelHeight()) * e);
    return GrowFrame(shell, data, dx, dy, dx, dy,
                     "The expanded source would be more than 32767 pixels across or down: "
                     "lower Expand Source %.");
}

SInt32 BaseLightRaysFilter::FrameSetup(FrameSetupData& data) {
    return ExpandSourceFrameSetup(*this, data);
}

// ---- Render set-up ----

bool BaseLightRaysFilter::RenderSetup(const PixWorld& source, const PixWorld& destination) {
    AEHost* host = GetHost();
    KeyFrame chooserFrame(host);
    StuffPixelChooserParmsInKeyframe(chooserFrame);
    KeyFrame& keyFrame = GetKeyFrame();
    InitializeFilterTestParams(keyFrame, destination.Height(), destination.Width());

    if (keyFrame.GetOption(lightmaps::kLightFrom) == kLightFromPixelChooser)
        mLightFromPixelChooser = true;
    // Light taken from the chooser needs a working chooser, so a switch left at 0 is raised to 1.
    // This has to happen before PixelChooserSetup reads the frame.
    if (mLightFromPixelChooser && chooserFrame.GetOption(kChooserSwitchID) == 0)
        chooserFrame.SetOption(kChooserSwitchID, 1);

    PixelChooserSetup setup(host, chooserFrame, destination, GetMaskPaths());
    FilterPixelChoosers choosers(host, GetPixelChooserWorld(source), setup);
    const bool fields = host && host->GetFieldRendering();
    mShimmerSource = UInt8(keyFrame.GetOption(lightmaps::kShimmerSource));
    if (GetErrorStatus() != 0)
        return true;

    // Without the geometry popup the resolution comes from the 0-based choice plus one, so choice
    // 2 gives 3. Any nonzero ray style then overrides that with 0.
    if (!UseGeometryPopup()) {
        keyFrame.SetOption(lightmaps::kPolarResolution,
                           keyFrame.GetOption(lightmaps::kPolarChoice) + 1);
        if (keyFrame.GetOption(lightmaps::kRayStyle) != 0)
            keyFrame.SetOption(lightmaps::kPolarResolution, 0);
    }

    if (setup.GetViewPixelChoosers()) {
        choosers.MaskPixelChooser(destination);
        // The view is the whole render: the user's cancel is heard here too.
        ProgressReport(1, 1, true);
        return true;
    }

    // The count is cleared first, so that with the target off the final mix does not pick up a map
    // kept from an earlier render.
    mChooserCount = 0;
    if (keyFrame.GetOption(lightmaps::kPixelChooserTarget) != kTargetOff ||
        mLightFromPixelChooser) {
        // The chooser is already used up as the light, so turning its target off keeps the final
        // mix from applying it a second time.
        if (mLightFromPixelChooser)
            keyFrame.SetOption(lightmaps::kPixelChooserTarget, kTargetOff);
        // Reset takes over the released pointer. It can be null when no chooser qualifies, which
        // is why the mix tests the map as well as the count.
        mPixelChooserMap.Reset(
            CombinedChooserMap(choosers, mLightFromPixelChooser, destination, fields, mChooserCount)
                .release());
    }
    return false;
}

// ---- Derived values ----

void BaseLightRaysFilter::SetTextureKeyFrameValues() {
    // Shimmer and string strengths are scaled by the texture intensity, but contraction is not.
    // With Shimmer and Strings, stringiness 50 and intensity 80 %, the noise strength is 40 while
    // contraction stays 40.
    KeyFrame& keyFrame = GetKeyFrame();
    const float intensity = GetParamFloat(SInt32(lightmaps::kTextureIntensity)) * 0.01f;
    float contraction = 0, strings = 0, shimmer = 0;
    const float stringiness = GetParamFloat(SInt32(lightmaps::kStringiness));
    const float shimmerIntensity = GetParamFloat(SInt32(lightmaps::kShimmerIntensity));
    switch (keyFrame.GetOption(lightmaps::kTexture)) {
    case 1: // Strings
        contraction = 40;
        strings = stringiness;
        break;
    case 2: // Contracted Strings
        contraction = 100;
        strings = stringiness;
        break;
    case 3: // Shimmer
        shimmer = shimmerIntensity;
        break;
    case 4: // Shimmer and Strings
        contraction = 40;
        strings = stringiness;
        shimmer = shimmerIntensity;
        break;
    case 5: // Shimmer and Contracted Strings
        contraction = 100;
        strings = stringiness;
        shimmer = shimmerIntensity;
        break;
    default:
        break;
    }
    keyFrame.SetParam(lightmaps::kVarianceAmount, shimmer * intensity);
    keyFrame.SetParam(lightmaps::kNoiseContraction, contraction);
    keyFrame.SetParam(lightmaps::kNoiseStrength, strings * intensity);
    keyFrame.SetParam(lightmaps::kNoiseSize,
                      GetParamFloat(SInt32(lightmaps::kStringSoftness)) * 0.1f);

    float morph;
    // With the test parameter set, the phase is the current rate times elapsed seconds: rate 10 at
    // tick 60 with scale 30 gives 20. Otherwise the rate is integrated over time, so an animated
    // rate accumulates instead of rescaling the time already passed.
    if (gLensFlareTestParms[0].load(std::memory_order_relaxed) != 0) {
        const UInt32 scale = GetTimeScale();
        const float seconds = scale != 0 ? float(GetTickCount()) / float(scale) : 0.0f;
        morph = GetParamFloat(SInt32(lightmaps::kStringMorphRate)) * seconds;
    } else {
        morph = ParameterIntegralToCurrentTimeInSeconds(SInt32(lightmaps::kStringMorphRate));
    }
    keyFrame.SetParam(lightmaps::kNoisePhase, morph + keyFrame.GetParam(lightmaps::kStringSeed));

    keyFrame.SetParam(lightmaps::kVarianceDetail, GetParamFloat(SInt32(lightmaps::kShimmerDetail)));
    keyFrame.SetParam(lightmaps::kVarianceSeed, GetParamFloat(SInt32(lightmaps::kShimmerSeed)));
    keyFrame.SetParam(lightmaps::kVarianceStartAngle,
                      GetParamFloat(SInt32(lightmaps::kShimmerRotate)));

    // This must follow the general variance values, because source 4 overwrites the amount with 0.
    // Source 3 leaves the variance kind as it was, yet still gets a noise table below.
    switch (mShimmerSource) {
    case 0:
        keyFrame.SetOption(lightmaps::kVarianceKind, 0);
        break;
    case 1:
        keyFrame.SetOption(lightmaps::kVarianceKind, 1);
        break;
    case 2:
        keyFrame.SetOption(lightmaps::kVarianceKind, 3);
        break;
    case 4:
        keyFrame.SetOption(lightmaps::kVarianceKind, 3);
        keyFrame.SetParam(lightmaps::kVarianceAmount, 0.0f);
        break;
    default:
        break;
    }
    if (mShimmerSource == 2 || mShimmerSource == 3)
        MakeVarianceTableFromProcNoise();
}

void BaseLightRaysFilter::MakeVarianceTableFromProcNoise() {
    ProcNoiseDataBlock block;
    block.depth =
        GetParamFloat(SInt32(lightmaps::kShimmerSeed)) +
        ParameterIntegralToCurrentTimeInSeconds(SInt32(lightmaps::kShimmerMorphRate)) / 10.0f;
    const float d = GetParamFloat(SInt32(lightmaps::kShimmerDetail));
    // More detail gives a smaller scale: 1 yields about 467 and 100 about 1.96. The 0.1 keeps the
    // divisor above zero at detail 0, where the scale is 10000.
    block.horizontalScale = 1000.0f / (std::sqrt(d) + 0.1f + d + 0.04f * d * d);
    block.octaves = 1;
    // The old table is freed before the new one is allocated, so the two are never held together.
    mNoiseVarianceTable.reset();
    mNoiseVarianceCount = SInt32(kNoiseVarianceEntries);
    mNoiseVarianceTable.reset(new float[kNoiseVarianceEntries]);
    ProcNoiseRenderer noise(GetHost(), &GetKeyFrame(), block);
    noise.RenderNormalizedMirroredLine(mNoiseVarianceTable.get(), kNoiseVarianceEntries);
}

void BaseLightRaysFilter::SetRayKeyFrameValues() {
    KeyFrame& keyFrame = GetKeyFrame();
    const UInt32 look = keyFrame.GetOption(lightmaps::kLook);
    const float length = keyFrame.GetParam(lightmaps::kRayLength);
    const float knee = keyFrame.GetParam(lightmaps::kRayLengthKnee);
    const float base = keyFrame.GetParam(lightmaps::kRayFalloffBase) * 10.0f;
    // A knee of 0 (below the dictionary's range) counts as reached.
    const float t = knee > 0 ? std::max(knee - length, 0.0f) / knee : 0.0f;
    // The influence falls along a cubic from 1000 at length 0 to the base at the knee, and stays
    // there beyond it. With knee 100, length 50 and base 100, t is 0.5 and the result is 100 +
    // 0.125 * 900 = 212.5.
    keyFrame.SetParam(lightmaps::kSecondMinInfluence, base + t * t * t * (1000.0f - base));

    switch (look) {
    case 0: // Default
        SetDefaultLookValues();
        break;
    case 1: // Custom
    case 2: // the menu's separator
        mExtendRays = GetParamFloat(SInt32(lightmaps::kExtendRays));
        mContractRays = GetParamFloat(SInt32(lightmaps::kContractRays));
        mHoldoutRadius = GetParamFloat(SInt32(lightmaps::kHoldoutRadius));
        break;
    case 3: // Extended 1
        mExtendRays = 100, mContractRays = 0, mHoldoutRadius = 1;
        break;
    case 4: // Extended 2
        mExtendRays = length, mContractRays = 7, mHoldoutRadius = 1;
        break;
    case 5: // Extended Bloom
        mExtendRays = 100, mContractRays = 0, mHoldoutRadius = -0.03f * length;
        break;
    case 6: // Extend and Contract
        mExtendRays = 100;
        mContractRays = 0;
        // The two terms add up, so the slope doubles past 150: length 200 gives 36 + 15 = 51.
        if (length > 80)
            mContractRays += 0.3f * (length - 80);
        if (length > 150)
            mContractRays += 0.3f * (length - 150);
        mHoldoutRadius = 1;
        break;
    case 7: // Tight
        mExtendRays = 0, mContractRays = 25, mHoldoutRadius = 1;
        break;
    case 8: // Tight and Extend
        mExtendRays = length > 80 ? 0.7f * (length - 80) : 0.0f;
        // This turns negative for lengths above 175, for example -2 at 180; the clamp after the
        // switch brings it back to 0.
        mContractRays = 70 - 0.4f * length;
        mHoldoutRadius = 1;
        break;
    case 9: // Tight Bloom
        mExtendRays = 0, mContractRays = 40, mHoldoutRadius = -4.5f;
        break;
    default:
        break;
    }
    mContractRays = std::max(0.0f, mContractRays);
    // Contraction is stored only in this scaled form, so 25 becomes 7.5, while the extension and
    // holdout radius are stored unscaled.
    keyFrame.SetParam(lightmaps::kMinimumInfluence, std::min(mContractRays * 0.3f, 1000.0f));
    keyFrame.SetParam(lightmaps::kExtendRays, mExtendRays);
    keyFrame.SetParam(lightmaps::kHoldoutRadius, mHoldoutRadius);
}

// ---- The mix with the source ----

void BaseLightRaysFilter::ApplyPixelChoosersAndMix(const PixWorld& source,
                                                   const PixWorld& destination) {
    // Scales the percentage so that 100 becomes 256. The map's mix takes a whole number, so 33 %
    // gives 84.48 and is passed as 84.
    const float mix = GetParamFloat(SInt32(lightmaps::kMixWithOriginal)) * 2.56f;
    if (mChooserCount != 0 && mPixelChooserMap &&
        GetKeyFrame().GetOption(lightmaps::kPixelChooserTarget) == kTargetMix) {
        mPixelChooserMap->MixPixMaps(source, destination, SInt32(mix));
        return;
    }
    // Without the chooser map: the plain mix when there is one.
    AEPixelChooserFilter::ApplyPixelChoosersAndMix(source, destination, mix, true);
}

ZKT_END_NAMESPACE
