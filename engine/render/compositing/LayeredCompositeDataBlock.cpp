/*
 * Fills a layer's composite settings from a keyframe and tells whether they ask for more than a
 * plain composite. The fill writes the same opacity, brightness and contrast to red, green and
 * blue, which lets NeedsComposite test the red fields alone.
 */
#include "LayeredCompositeDataBlock.h"

#include "foundation/FloatToInt.h"
#include "image/PixelApplyMode.h"

#include <cmath>
#include <cstdlib>

ZKT_BEGIN_NAMESPACE

namespace {

// Keyframe parameters of a layer's composite.
constexpr uint32_t kLayerOpacity = 3;
constexpr uint32_t kApplyMix = 703;
constexpr uint32_t kBrightness = 704;
constexpr uint32_t kContrast = 705;
constexpr uint32_t kMixWithOriginal = 706;
constexpr uint32_t kApplyMode = 2122;
constexpr uint32_t kMixToApplyMode = 2123;

// Magnitudes below a hundredth count as none.
float Significant(float v) {
    return std::fabs(v) < 0.01f ? 0.0f : v;
}

// A composite-menu position (its low byte); positions past the menu are
// Normal.
PixelApplyMode MenuApplyMode(uint32_t value) {
    // Only the low byte counts, so 259 selects position 3.
    const UInt8 position = UInt8(value);
    if (position >= kCompositeApplyModeCount)
        return ePixelApplyNormal;
    return ConvertCompositeApplyMode(CompositeApplyMode(position));
}

} // namespace

// Judges brightness, contrast, the mix with the original and the modes; the layer opacity plays no
// part in the answer.
bool LayeredCompositeDataBlock::NeedsComposite() const {
    const CompositeDataBlock& c = fCompositeData;
    if (std::fabs(c.fRedBrightness) > 0.01f || std::fabs(c.fRedContrast) > 0.01f ||
        std::abs(c.fMixWithOriginal) > 0)
        return true;
    // Modes are trivial when all the weight falls on mode 0: both are 0, or the first is 0 at
    // weight 256, or the second is 0 at weight 0. Mode 0 mixed with another at 128 is not.
    const bool trivialModes = (c.fMixApplyMode == 0 && c.fMixToApplyMode == 0) ||
                              (c.fMixApplyMode == 0 && c.fApplyMix == 256) ||
                              (c.fMixToApplyMode == 0 && c.fApplyMix == 0);
    return !trivialModes;
}

void FillLayeredCompositeDataBlock(LayeredCompositeDataBlock* block, BaseKeyFrame* keyframe,
                                   bool fullOpacity) {
    // Without a block or a keyframe nothing is written.
    if (!block || !keyframe)
        return;
    block->fLayerOpacity =
        fullOpacity ? 256.0f : float(TruncPercentTo256(keyframe->GetParam(kLayerOpacity)));
    // Zero makes LayeredComposite skip its behind step.
    block->fBehindAmount = 0;
    block->fAlphaSource = eCompositeAlpha;

    CompositeDataBlock& c = block->fCompositeData;
    // Negative opacities wrap as the unsigned fields always did.
    const UInt32 opacity = UInt32(TruncToSInt32(block->fLayerOpacity));
    c.fRedMix = c.fGreenMix = c.fBlueMix = opacity;
    // Tiny values become exactly 0 because LayeredComposite compares brightness and contrast with
    // 0 exactly when deciding whether it needs the mixer.
    const float brightness = Significant(keyframe->GetParam(kBrightness));
    const float contrast = Significant(keyframe->GetParam(kContrast));
    c.fRedBrightness = c.fGreenBrightness = c.fBlueBrightness = brightness;
    c.fRedContrast = c.fGreenContrast = c.fBlueContrast = contrast;
    c.fUsesLevelsGamma = false;
    c.fMixApplyMode = MenuApplyMode(keyframe->GetOption(kApplyMode));
    c.fMixToApplyMode = MenuApplyMode(keyframe->GetOption(kMixToApplyMode));
    c.fApplyMix = UInt32(TruncPercentTo256(keyframe->GetParam(kApplyMix)));
    c.fMixWithOriginal = TruncPercentTo256(keyframe->GetParam(kMixWithOriginal));
    block->fLastWord = 0;
    c.fIsVKFComposite = true;
}

ZKT_END_NAMESPACE
