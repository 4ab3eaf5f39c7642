// The layer mixer, in its per-pixel form: a foreground pixel is blended onto
// a background pixel in one blend mode (or a cross-fade of two), laid in
// front of it through optional brightness, contrast or levels tables, and
// faded back toward the background or the plain composite.
//
// Weights and opacities of the settings are on 0..256 in both builds; the
// 16-bit build works on 16-bit channels with full scale 0x8000, its
// coverage shifts by 15 where the 8-bit build's shifts by 8, and reads the
// 10-bit tables through channel >> 5.
#pragma once

#include "Boost.h"
#include "ImageCompositing.h"
#include "PixelApplyMode.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

enum CompositeAlphaMode : UInt8 { eUseBottomAlpha = 0, eCompositeAlpha = 1, eUseTopAlpha = 2 };
enum LayerMixMode : UInt8 { eMixLayerInFront = 0, eMixLayerBehind = 1 };
enum MixBackType : UInt8 {
    eMixBackConstant = 0,
    eMixBackFromPixelChooser = 1,
    eMixBackFromAlpha = 2,
    eMixBackFromTrueAlpha = 3
};

// The composite settings effects and layers carry, passed by value.
struct CompositeDataBlock {
    SInt32 fSize = 0;
    SInt32 fVersion = 0;
    UInt32 fRedMix = 0;
    UInt32 fGreenMix = 0;
    UInt32 fBlueMix = 0;
    UInt32 fAlphaMix = 0;
    PixelApplyMode fMixApplyMode = ePixelApplyNormal;
    PixelApplyMode fMixToApplyMode = ePixelApplyNormal;
    UInt32 fApplyMix = 256;
    SInt32 fMixWithOriginal = 0; // -256..256
    UInt32 fMixBackFrontOpacity = 256;
    bool fUsesLevelsGamma = false;
    float fRedBrightness = 0, fRedContrast = 0;
    float fGreenBrightness = 0, fGreenContrast = 0;
    float fBlueBrightness = 0, fBlueContrast = 0;
    float fRedGamma = 1.0f, fRedInputBlack = 0, fRedInputWhite = 255.0f;
    float fGreenGamma = 1.0f, fGreenInputBlack = 0, fGreenInputWhite = 255.0f;
    float fBlueGamma = 1.0f, fBlueInputBlack = 0, fBlueInputWhite = 255.0f;
    float fInputBlack = 0, fInputWhite = 0;
    float fOutputBlack = 0, fOutputWhite = 0;
    float fGamma = 1.0f;
    CompositeAlphaMode fAlphaMode = eCompositeAlpha;
    LayerMixMode fLayerMixMode = eMixLayerInFront;
    bool fIsVKFComposite = false;
    MixBackType fMixBackType = eMixBackConstant;
    float fMixBackMin = 0;
    float fMixBackMax = 256.0f;
};

class RGBMix {
public:
    static constexpr SInt32 kLookupEntries = 1025;

    // The mixer of the settings alone, for per-pixel use; only read after
    // construction, so one mixer serves any number of threads.
    explicit RGBMix(CompositeDataBlock data);
    ~RGBMix();
    // Each mixer owns its tables.
    RGBMix(const RGBMix&) = delete;
    RGBMix& operator=(const RGBMix&) = delete;

    PixelApplyMode GetApplyMode() const { return fData.fMixApplyMode; }
    PixelApplyMode GetMixToApplyMode() const { return fData.fMixToApplyMode; }
    UInt32 GetApplyMix() const { return fData.fApplyMix; }
    bool IsSingleApply() const { return fSingleApply; }
    bool NeedsNoApplyMix() const { return fNeedsNoApplyMix; }
    bool UsesLookupArrays() const { return fUsesLookupArrays; }
    UInt32 GetMixBack() const { return fMixBack; }
    bool MixBackBottom() const { return fMixBackBottom; }

    // Composites the foreground over the background into out, which must be
    // another pixel: callers pass a copy of the destination as background.
    void CompositePixel(EnginePixelBase& out, const EnginePixelBase& foreground,
                        const EnginePixelBase& background) const;
    // out = the blend of the foreground onto the background; unless full,
    // then pulled from the foreground toward the blend by opacity / 256.
    // A boost mode (29 to 33) without its boost object passes the
    // foreground unchanged.
    void SingleApplyPixel(EnginePixelBase& out, const EnginePixelBase& foreground,
                          const EnginePixelBase& background, PixelApplyMode mode, bool full,
                          UInt32 opacity) const;
    // Lays the applied pixel in front of the saved destination by the
    // source's alpha, into the destination.
    void MixPixelInFrontVKF(EnginePixelBase& destination, const EnginePixelBase& applied,
                            const EnginePixelBase& source,
                            const EnginePixelBase& savedDestination) const;
    // The same through the lookup tables (which must exist).
    void MixPixelInFrontVKFLookup(EnginePixelBase& destination, const EnginePixelBase& applied,
                                  const EnginePixelBase& source,
                                  const EnginePixelBase& savedDestination) const;

    // One 1025-entry brightness and contrast table; the low byte of each
    // entry is the output. The caller frees it with delete[].
    static void MakeBCLookup(float brightness, float contrast, UInt32*& table);
    // The entry of a table for a channel value of the build (10-bit index).
    const UInt32* RedLookup() const { return fRedLookup; }
    const UInt32* GreenLookup() const { return fGreenLookup; }
    const UInt32* BlueLookup() const { return fBlueLookup; }

    // The per-pixel boost object of a boost mode; null for other modes and
    // for modes the settings do not name.
    const Boost* GetBoost(PixelApplyMode mode) const;

private:
    void CommonInits();
    void MakeBoostObjects();
    void MakeBoostObject(PixelApplyMode mode);
    void MakeConcatenatedLookupTable();

    CompositeDataBlock fData;
    UInt32* fRedLookup = nullptr;
    UInt32* fGreenLookup = nullptr;
    UInt32* fBlueLookup = nullptr;
    UInt32 fRed8BitLookup[256] = {};
    UInt32 fGreen8BitLookup[256] = {};
    UInt32 fBlue8BitLookup[256] = {};
    bool fUsesLookupArrays = false;
    bool fDoingApply = false;
    UInt32 fMixBack = 0;
    bool fSingleApply = false;
    bool fMixBackBottom = false;
    bool fNeedsNoApplyMix = false;
    std::unique_ptr<BoostExponential> fBoostExponential1;
    std::unique_ptr<BoostExponential> fBoostExponential2;
    std::unique_ptr<BoostEqualPowerPositive> fBoostEqualPowerPositive;
    std::unique_ptr<BoostEqualPowerNegative> fBoostEqualPowerNegative;
    std::unique_ptr<BoostBias> fBoostBias1;
};

ZKT_END_NAMESPACE
