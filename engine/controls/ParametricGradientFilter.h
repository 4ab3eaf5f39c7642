// The gradient parameter block an effect mixes in: it declares the
// gradient's parameters, builds a ParametricGradient from their values,
// colours images or the preview strip with it, and greys out or restores
// the block's controls. Parameters are read through the effect itself.
#pragma once

#include "ZktConfig.h"
#include "foundation/PixTypes.h"
#include "zkthost/EffectInterface.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

class ChannelProcessMap;
class FilterShell;
class ParamDescription;
class ParametricGradient;
class PixWorld;

class ParametricGradientFilter {
public:
    // A block is addressed by gradient index g, colour count n and colour
    // stride s; colour k lives in slot g * s + k.
    static constexpr SInt32 kGradientGroup = 0x630000;
    static constexpr SInt32 kGradientStep = 0x1000;
    static constexpr SInt32 kHeaderRow = 1, kColorSpace = 2, kColor = 3, kColorOn = 4,
                            kBlackPoint = 5, kWhitePoint = 6, kSqueeze = 7, kInput = 8,
                            kColorEase = 9, kHue = 0xB, kSaturation = 0xC, kLightness = 0xD,
                            kLoopCount = 0xF, kGradientOffset = 0x10, kCrossfade = 0x14,
                            kLoopMode = 0x16;
    // Rows that belong to gradient 0 whatever the block.
    static constexpr SInt32 kHSLGroupStart = 0x63000A, kHSLGroupEnd = 0x63000E,
                            kAdvancedGroupStart = 0x630011, kAdvancedGroupEnd = 0x630012,
                            kPresetRow = 0x6303E8;

    static constexpr SInt32 BlockID(SInt32 g, SInt32 offset) {
        return kGradientGroup + g * kGradientStep + offset;
    }
    static constexpr SInt32 ColorID(SInt32 slot) {
        return kGradientGroup + kColor + slot * kGradientStep;
    }
    static constexpr SInt32 ColorOnID(SInt32 slot) {
        return kGradientGroup + kColorOn + slot * kGradientStep;
    }

    explicit ParametricGradientFilter(FilterShell* shell) : mShell(shell) {}
    ParametricGradientFilter(const ParametricGradientFilter&) = default;
    ParametricGradientFilter& operator=(const ParametricGradientFilter&) = default;

protected:
    // An ID the dictionary holds already keeps its descriptor. Without
    // default colours the six built-in ones are declared; defaultOn holds
    // the n - 2 middle switches.
    void InitGradientParams(ParamDescription& description, int g, int n, int s,
                            const Pix32* defaultColors, const bool* defaultOn);
    // Owned by the caller; it has its colours and no table yet.
    ParametricGradient* CreateParametricGradient(int g, int n, int s);
    void RenderGradientColorMap(const PixWorld& source, const PixWorld& destination, int g, int n,
                                int s, const ChannelProcessMap* chooser);
    void RenderGradientPreview(const PixWorld& world, int g, int n, int s);
    void DisableAllGradientControls(const PF_ParamUtilsSuite1* suite, PF_ParamDef* params,
                                    int colorCount);
    // Every control comes back, the middle colours whatever their switches.
    void EnabledUsedGradientControls(const PF_ParamUtilsSuite1* suite, PF_ParamDef* params, int);

private:
    FilterShell* mShell;
};

ZKT_END_NAMESPACE
