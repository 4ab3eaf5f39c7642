// The ray-light family's dictionary: every control the ray effects show,
// the hidden values the base hands to the renderer and the ray maps, the
// gradient and chooser blocks and the lens test parameters. An effect
// declares its own entries first; those win.
#include "BaseLightRaysFilter.h"
#include "LightRayEntries.h"

#include "controls/AEControl.h"
#include "params/ParamDescription.h"
#include "render/lighting/LightMapParameters.h"

ZKT_BEGIN_NAMESPACE

namespace {

using namespace lightmaps;

using namespace lightrayentries;

// Each row gives an id, a kind, a starting value, a wide range, a narrower range lying inside it,
// one more number and a flag. kIntensity, for example, starts at 125, with 0 to 3000 as its wide
// range and 0 to 500 as its narrow one. Popups and checkboxes leave both ranges at zero, and a
// popup's starting value is a choice counted from 0, so the 1 of kAttenuationBias is its second
// choice. The two point rows are fractions from 0 to 1, not pixels.
const Entry kBeforeBlocks[] = {
    {kLightSourceX, kPointX, 0.6, 0, 1, 0, 1, 0, true},
    {kLightSourceY, kPointY, 0.4, 0, 1, 0, 1, 0, true},
    {kIntensity, kSlider, 125, 0, 3000, 0, 500, 1000, true},
    {kDeclaredOnly04, kSlider, 100, 0, 1000, 0, 200, 0, true},
    {kRayMapValue05, kSlider, 100, 0, 1000, 0, 200, 0, true},
    {kOutsideRadius, kSlider, 50, -1000, 1000, 0, 200, 0, true},
    {kDeclaredOnly07, kSlider, 2, 0, 100, 0, 10, 0, true},
    {kOutsideBlend, kSlider, 20, 0, 1000, 0, 200, 0, true},
    {kAspect, kSlider, 0, -30000, 30000, -200, 200, 0, true},
    {kLightFrom, kPopup, 0, 0, 0, 0, 0, 0, true},
    {kRayLength, kSlider, 40, 0, 1000, 0, 200, 500, true},
    {kAttenuation, kPopup, 0, 0, 0, 0, 0, 0, true},
    {kMinimumInfluence, kSlider, 2, 0, 1000, 0, 50, 0, true},
    {kExtendRays, kSlider, 0, -2000, 2000, 0, 200, 0, true},
    {kAttenuationBias, kPopup, 1, 0, 0, 0, 0, 0, true},
    {kHVBias, kSlider, 0, -2000, 2000, -200, 200, 0, true},
    {kHoldoutRadius, kSlider, 1, -10000, 1000, -20, 20, 100, true},
    {kInsideRadius, kSlider, 0, 0, 1000, 0, 200, 0, true},
    {kInsideBlend, kSlider, 20, 0, 1000, 0, 200, 0, true},
    {kRadialMatteOn, kCheckbox, 0, 0, 0, 0, 0, 0, false},
    {kColor, kPopup, 0, 0, 0, 0, 0, 0, true},
    {kOpaqueLight, kCheckbox, 0, 0, 0, 0, 0, 0, false},
};
// Same row layout as kBeforeBlocks. The last flag cannot be worked out from the kind:
// kLightOverEdges is a checkbox with true, while the other checkboxes in both tables have false,
// so copy a row with care. Layer rows start at -1 rather than 0. Where zero would make no sense
// the wide range starts at 1, as for kVarianceExponent and kRayLengthKnee. Starting values also
// decide what the supervisor greys at first: kTexture at 0 means no texture, so the intensity,
// string and shimmer controls start disabled.
const Entry kAfterBlocks[] = {
    {0x4F0075, kPopup, 0, 0, 0, 0, 0, 0, true},
    {0x4F0076, kPopup, 0, 0, 0, 0, 0, 0, true},
    {0x4F0077, kPopup, 0, 0, 0, 0, 0, 0, true},
    {0x4F0078, kPointX, 0.5, 0, 1, 0, 1, 0, true},
    {0x4F0079, kPointY, 0.5, 0, 1, 0, 1, 0, true},
    {0x4F007E, kCheckbox, 0, 0, 0, 0, 0, 0, false},
    {0x4F0082, kSlider, 100, -2000, 2000, 0, 300, 0, true},
    {0x4F0083, kSlider, 0, -2000, 2000, -100, 300, 0, true},
    {0x4F0094, kSlider, 0, -2000, 2000, -100, 300, 0, true},
    {0x4F011C, kPopup, 0, 0, 0, 0, 0, 0, true},
    {0x4F011D, kPopup, 0, 0, 0, 0, 0, 0, true},
    {0x4F011E, kPopup, 0, 0, 0, 0, 0, 0, true},
    {kEdgeStrokeLevel, kSlider, 50, 0, 1000, 0, 200, 0, true},
    {kApplyMode, kPopup, 3, 0, 0, 0, 0, 0, true},
    {kApplyMix, kSlider, 100, 0, 100, 0, 100, 0, true},
    {kLightOpacity, kSlider, 100, 0, 10000, 0, 200, 500, true},
    {kDirectionalTuning, kSliderSame, 50, 0, 100, 0, 100, 0, true},
    {kNoiseTarget, kPopup, 2, 0, 0, 0, 0, 0, true},
    {kNoiseContraction, kSliderSame, 40, 0, 100, 0, 100, 0, true},
    {kNoiseStrength, kSlider, 60, -30000, 30000, -200, 200, 0, true},
    {kNoiseSize, kSlider, 3, 0, 1000, 0, 10, 0, true},
    {kSignedNoise, kCheckbox, 1, 0, 0, 0, 0, 0, false},
    {kNoisePhase, kSlider, 0, 0, 30000, 0, 100, 0, true},
    {kNoiseVariation, kSlider, 0, 0, 500, 0, 100, 0, true},
    {kNoiseVariationSeed, kSlider, 100, 0, 30000, 100, 200, 0, true},
    {kColorSourceLayer, kLayer, -1, 0, 0, 0, 0, 0, false},
    {kCartoonThreshold, kSliderSame, 127, 0, 255, 0, 255, 0, true},
    {kThicknessIntensity, kSlider, 40, 0, 10000, 0, 200, 500, true},
    {kReduceGrit, kSliderSame, 15, 0, 100, 0, 100, 0, true},
    {kSmoothDetails, kSlider, 1.5, 0, 1000, 0, 10, 0, true},
    {kEdgeBloom, kSlider, 1.5, 0, 1000, 0, 10, 0, true},
    {kNoiseKind, kPopup, 5, 0, 0, 0, 0, 0, true},
    {kExpandSource, kExpandSlider, 0, 0, 1000, 0, 300, 0, true},
    {kLightThreshold, kSlider, 0, 0, 2000, 0, 200, 0, true},
    {kSourceThreshold, kSlider, 0, 0, 255, 0, 255, 0, true},
    {kHiddenSwitch, kCheckbox, 0, 0, 0, 0, 0, 0, false},
    {kAngularVarianceSwitch, kCheckbox, 0, 0, 0, 0, 0, 0, false},
    {kVarianceKind, kPopup, 1, 0, 0, 0, 0, 0, true},
    {kVarianceSeed, kSlider, 50, 0, 10000, 0, 100, 0, true},
    {kVariancePhase, kSlider, 60, -10000, 10000, 0, 100, 0, true},
    {kVarianceAmount, kSlider, 10, 0, 1000, 0, 100, 0, true},
    {kVarianceDetail, kSlider, 10, 0, 1000, 0, 100, 0, true},
    {kVarianceStartAngle, kAngle, 90, -35999, 35999, -360, 360, 0, true},
    {kViewVariance, kCheckbox, 0, 0, 0, 0, 0, 0, false},
    {kVarianceInteger, kSlider, 0, -20000, 20000, -1000, 1000, 0, true},
    {kDirectionalLimit, kSlider, 100, -2000, 2000, -1000, 1000, 0, true},
    {kDirectionalMode, kPopup, 0, 0, 0, 0, 0, 0, true},
    {kPolarResolution, kPopup, 0, 0, 0, 0, 0, 0, true},
    {kAttenuationImageLayer, kLayer, -1, 0, 0, 0, 0, 0, false},
    {kVarianceSwitch, kPopup, 3, 0, 0, 0, 0, 0, true},
    {kSecondMinInfluence, kSlider, 1000, 0, 1000, 0, 1000, 0, true},
    {kPolarMapValue50, kSlider, 100, 0, 1000, 0, 1000, 0, true},
    {kPolarMapValue51, kSlider, 100, 0, 1000, 0, 1000, 0, true},
    {kVarianceExponent, kSlider, 100, 1, 1000, 1, 1000, 0, true},
    {kPolarMapValue53, kSlider, 100, 1, 1000, 1, 1000, 0, true},
    {kVarianceBias, kSlider, 0, -1000, 1000, -300, 300, 0, true},
    {kPolarBlurAmount, kSlider, 0, 0, 100, 0, 100, 0, true},
    {kPolarBlurPasses, kPopup, 0, 0, 0, 0, 0, 0, true},
    {kTableModulation, kPopup, 0, 0, 0, 0, 0, 0, true},
    {kTableScale, kSlider, 100, 0, 10000, 0, 500, 0, true},
    {kOtherFamiliesLayer, kLayer, -1, 0, 0, 0, 0, 0, false},
    {kTableGain, kSlider, 100, 0, 10000, 0, 500, 0, true},
    {kPolarChoice, kPopup, 0, 0, 0, 0, 0, 0, true},
    {kStringiness, kSlider, 50, 0, 10000, 0, 200, 0, true},
    {kStringSoftness, kSlider, 20, 0, 1000, 0, 100, 0, true},
    {kStringSeed, kSlider, 50, 0, 10000, 0, 100, 0, true},
    {kShimmerIntensity, kSlider, 60, 0, 1000, 0, 300, 0, true},
    {kShimmerDetail, kSlider, 40, 0, 1000, 0, 100, 0, true},
    {kShimmerRotate, kAngle, 90, -35999, 35999, -360, 360, 0, true},
    {kShimmerSeed, kSlider, 50, 0, 10000, 0, 100, 0, true},
    {kRayLengthKnee, kSlider, 30, 1, 100, 1, 100, 0, true},
    {kInfluenceLimits, kPopup, 1, 0, 0, 0, 0, 0, true},
    {kHoldoutByDistance, kCheckbox, 1, 0, 0, 0, 0, 0, false},
    {kSourceOpacity, kSlider, 100, 0, 100, 0, 100, 0, true},
    {kRayStyle, kPopup, 0, 0, 0, 0, 0, 0, true},
    {kRipple, kPopup, 3, 0, 0, 0, 0, 0, true},
    {kContractRays, kSlider, 0, 0, 1000, 0, 100, 0, true},
    {kShimmerSource, kPopup, 2, 0, 0, 0, 0, 0, true},
    {kShimmerMorphRate, kSlider, 0, -10000, 10000, -100, 100, 0, true},
    {kLook, kPopup, 0, 0, 0, 0, 0, 0, true},
    {kMixWithOriginal, kSlider, 0, -10000, 10000, -500, 500, 0, true},
    {kStringMorphRate, kSlider, 0, -10000, 10000, -10, 10, 0, true},
    {kTexture, kPopup, 0, 0, 0, 0, 0, 0, true},
    {kTextureIntensity, kSlider, 100, 0, 10000, 0, 500, 0, true},
    {kLightOverEdges, kCheckbox, 0, 0, 0, 0, 0, 0, true},
    {kReduceFlicker, kPopup, 0, 0, 0, 0, 0, 0, true},
};

// Group start and end pairs.
const UInt32 kGroups[][2] = {{0x5E0015, 0x5E0016}, {0x5E0017, 0x5E0018}, {0x5E001D, 0x5E001E},
                             {0x5E0022, 0x5E0023}, {0x5E0025, 0x5E0026}, {0x5E0031, 0x5E0032},
                             {0x5E003F, 0x5E0040}, {0x5E005C, 0x5E005D}, {0x5E005E, 0x5E005F},
                             {0x5E0061, 0x5E0062}, {0x5E009D, 0x5E009E}, {0x5E00A1, 0x5E00A2},
                             {0x5E00B1, 0x5E00B2}};

// Dark grey through dark red, orange-red, orange and pale yellow to near white.
const Pix32 kDefaultGradient[6] = {Pix32(255, 16, 16, 16),    Pix32(255, 128, 16, 16),
                                   Pix32(255, 235, 60, 0),    Pix32(255, 235, 128, 60),
                                   Pix32(255, 235, 235, 128), Pix32(255, 235, 235, 235)};
const bool kDefaultGradientOn[4] = {true, true, true, true};

} // namespace

// Builds the dictionary in a fixed order: first table, gradient, chooser, second table, groups.
// DeclareAbsent adds an entry only when its id is not there yet, so the first declaration of an id
// decides its kind, default and ranges. An effect that wants another default must therefore
// declare its entry before it calls this method; declaring it afterwards comes too late for these
// tables to give way. The flags argument is ignored, and the chooser gets a fixed value instead.
void BaseLightRaysFilter::InitParameterMap(ParamDescription& d, UInt32) {
    AEControl::CollapseControls(1);
    // These rows go in ahead of the gradient and chooser blocks. If the effect has already
    // declared kRayLength with a maximum of its own, for instance, the row here is skipped and the
    // effect's range stays.
    DeclareAbsent(d, kBeforeBlocks);
    // The index, colour count and stride are the class constants, and the supervisor passes the
    // same kGradientColors when it greys the gradient. The default colour array has to hold as
    // many entries as that count, so changing the count means changing the array and keeping both
    // callers on the constant.
    InitGradientParams(d, kGradientIndex, kGradientColors, kGradientStride, kDefaultGradient,
                       kDefaultGradientOn);
    // The call is qualified because this method overrides the one it needs; an unqualified call
    // would come back here and recurse without end.
    AEPixelChooserFilter::InitParameterMap(d, 960);
    // Coming after the gradient and chooser blocks, these rows only fill gaps: an id that one of
    // those blocks has declared keeps that block's entry, and the row here has no effect.
    DeclareAbsent(d, kAfterBlocks);
    // Groups come last and follow the same rule, so an effect that has declared a group marker
    // itself keeps its own.
    for (const auto& group : kGroups) {
        // DeclareAbsent takes a whole table, so each pair of ids becomes a small table of two
        // rows, start before end. Only the id and kind carry information here; the numeric columns
        // stay zero because a group marker has no value or range.
        const Entry pair[] = {{group[0], lightrayentries::kGroupStart, 0, 0, 0, 0, 0, 0, false},
                              {group[1], lightrayentries::kGroupEnd, 0, 0, 0, 0, 0, 0, false}};
        // Start and end are looked up separately. If an effect has declared only the start of a
        // group, the end is still added here.
        DeclareAbsent(d, pair);
    }
}

ZKT_END_NAMESPACE
