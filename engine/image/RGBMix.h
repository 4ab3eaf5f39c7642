// The layer mixer: a foreground (the top layer) is blended onto a background
// (the bottom layer) in one blend mode (or a cross-fade of two), laid in
// front of it through optional brightness, contrast or levels tables, mixed
// back per pixel or faded toward the background or the plain composite.
// The settings alone make the per-pixel mixer; with images the mixer
// renders whole images. The whole-image render reads pixel choosers and
// image apply, so Render, Apply, RenderBehind and DoPixelByPixelMixBack are
// defined with the compositing renderers (render/compositing/RGBMixRender.cpp).
//
// Weights and opacities of the settings are on 0..256 in both builds; the
// 16-bit build works on 16-bit channels with full scale 0x8000, its
// coverage shifts by 15 where the 8-bit build's shifts by 8, and reads the
// 10-bit tables through channel >> 5.
#pragma once

#include "Boost.h"
#include "ImageCompositing.h"
#include "PixelApplyMode.h"

#include <functional>
#include <memory>
#include <vector>

ZKT_BEGIN_NAMESPACE

class ChannelProcessMap;
class Host;
class PixelChooser;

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
    // eMixBackFromTrueAlpha has no weight source of its own: it is taken
    // as eMixBackFromAlpha.
    MixBackType fMixBackType = eMixBackConstant;
    float fMixBackMin = 0;
    float fMixBackMax = 256.0f;
};

class RGBMix {
public:
    static constexpr SInt32 kLookupEntries = 1025;
    static constexpr long kMaxPixelChoosers = 2;

    // The whole-image mixer: the top layer over the bottom layer into the
    // destination. The input image is kept and not read; the images and the
    // choosers (at most two kept, null ones skipped) are borrowed. In front,
    // a working image of the destination's size is allocated (LException of
    // MemError, or -108, without pixels).
    RGBMix(const PixWorld& input, const PixWorld& bottom, const PixWorld& top, const PixWorld& dest,
           CompositeDataBlock data, long numChoosers, PixelChooser** choosers);
    // The boost curves of the block over whole images, laid in front by the
    // VKF rule; the block (borrowed) carries its own mix back.
    RGBMix(const PixWorld& bottom, const PixWorld& top, const PixWorld& dest,
           const BoostDataBlock* boost);
    // The mixer of the settings alone, for per-pixel use; only read after
    // construction, so one mixer serves any number of threads.
    explicit RGBMix(CompositeDataBlock data);
    ~RGBMix();
    // Each mixer owns its tables, images and boost objects.
    RGBMix(const RGBMix&) = delete;
    RGBMix& operator=(const RGBMix&) = delete;

    // The whole-image render into the destination; the mask's alpha (when
    // given) is multiplied into the top layer's, which keeps it. A behind
    // mixer renders with RenderBehind. Images without pixels of the build,
    // or smaller than the destination, throw paramErr.
    void Render(const PixWorld* mask);
    // The row passes of the whole-image render then run in bands on the
    // host's queue (not asked for aborts); the host is borrowed, and null,
    // as made, keeps them on the calling thread.
    void SetHost(Host* host) { fHost = host; }
    // row(y), which may touch only row y of the top layer, finishes that row
    // before the next Render reads it: in the apply's bands where the render
    // is one in-front apply reading the layers row by row, over every row
    // first otherwise.
    void SetTopLayerRows(std::function<void(SInt32)> row) { fTopRows = std::move(row); }
    // The working image filled with the blend of the top layer onto the
    // bottom layer in the mode at the opacity (0..256), then laid in front
    // row by row into the output (written through the constant reference).
    void Apply(const PixWorld& output, PixelApplyMode mode, UInt32 opacity);
    // The render of eMixLayerBehind: every row of the destination by the
    // behind rule.
    void RenderBehind();
    // The per-pixel mix back toward the plain composite, weighted by the
    // chooser map or the bottom layer's alpha.
    void DoPixelByPixelMixBack();

    // Line renderers: the destination's width of row `row`, the bottom and
    // top layers read at the same row. out may be the bottom layer's row.
    void RenderLineInFront(long row, const EnginePixel* work, EnginePixel* out) const;
    void RenderLineInFrontLookup(long row, const EnginePixel* work, EnginePixel* out) const;
    void RenderLineInFrontVKF(long row, const EnginePixel* work, EnginePixel* out) const;
    void RenderLineInFrontVKFLookup(long row, const EnginePixel* work, EnginePixel* out) const;
    void RenderLineBehind(long row) const;

    // Pixel operations: background x, foreground y, output o and the
    // coverages (0..full channel value). The lookup forms need the tables.
    void MixRGBOverOpaque(const EnginePixelBase& x, const EnginePixelBase& y, EnginePixelBase& o,
                          SInt32 a) const;
    void MixRGBOverOpaqueLookup(const EnginePixelBase& x, const EnginePixelBase& y,
                                EnginePixelBase& o, SInt32 a) const;
    void MixRGBOverTranslucentLookup(const EnginePixelBase& x, const EnginePixelBase& y,
                                     EnginePixelBase& o, SInt32 a, SInt32 beta) const;
    void MixIndependentOverOpaque(const EnginePixelBase& x, const EnginePixelBase& y,
                                  EnginePixelBase& o, SInt32 aR, SInt32 aG, SInt32 aB) const;
    void MixIndependentOverOpaqueLookup(const EnginePixelBase& x, const EnginePixelBase& y,
                                        EnginePixelBase& o, SInt32 aR, SInt32 aG, SInt32 aB) const;
    // o.alpha moves from x's toward the screen of both by fAlphaMix.
    void MixAlphas(const EnginePixelBase& x, const EnginePixelBase& y, EnginePixelBase& o) const;

    const CompositeDataBlock& GetData() const { return fData; }
    bool IsDoingApply() const { return fDoingApply; }
    // Whether Apply has a working image: made on its first call.
    bool HasMixPixWorld() const { return fMixPixWorldWanted; }
    // The bottom layer as the mixer reads it (the opaque copy with a mix
    // back from alpha).
    const PixWorld* GetBottomLayer() const { return fBottomLayer; }
    // The mix-back weights of the last DoPixelByPixelMixBack.
    const std::vector<SInt32>& GetMixBackAmount() const { return fMixBackAmount; }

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
    // A partly wiped foreground over the background through the blend: the
    // foreground's alpha weighs the background (0), the in-front mix of the
    // blend (half) and the opaque foreground (full). fg alpha ends opaque
    // unless the background shows through.
    void CompositePixelMixbackFromAlpha(EnginePixelBase& fg, const EnginePixelBase& bg) const;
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
    // Points the layers that share the destination's pixels at copies.
    void UsePrivateLayers();
    // A new image of the size, or of the destination's size; throws code
    // without pixels (0: MemError, or -108).
    static std::unique_ptr<PixWorld> MakeImage(SInt32 width, SInt32 height, SInt32 code);
    std::unique_ptr<PixWorld> MakeImageLikeDest(SInt32 code) const {
        return MakeImage(fDest->Width(), fDest->Height(), code);
    }
    // The colour of a table (S_k) for a colour that passes unmixed.
    SInt32 Unmixed(int k, SInt32 c) const;

    std::vector<SInt32> fMixBackAmount;
    const PixWorld* fInputLayer = nullptr;
    const PixWorld* fBottomLayer = nullptr;
    const PixWorld* fDest = nullptr;
    const PixWorld* fTopLayer = nullptr;
    std::unique_ptr<PixWorld> fMixPixWorld;
    bool fMixPixWorldWanted = false;
    Host* fHost = nullptr;
    std::unique_ptr<PixWorld> fOpaqueBottomLayer;
    const PixWorld* fMixBackBottomLayer = nullptr;
    std::unique_ptr<ChannelProcessMap> fCombinedPixelChooserMap;
    // Copies of layers that share the destination's pixels, for renders
    // that read them again after writing the destination.
    std::unique_ptr<PixWorld> fPrivateBottomLayer;
    std::unique_ptr<PixWorld> fPrivateTopLayer;
    PixelChooser* fPixelChooserList[kMaxPixelChoosers] = {};
    long fNumPixelChoosers = 0;
    const BoostDataBlock* fBoostData = nullptr;
    CompositeDataBlock fData;
    UInt32* fRedLookup = nullptr;
    UInt32* fGreenLookup = nullptr;
    UInt32* fBlueLookup = nullptr;
    UInt32 fRed8BitLookup[256] = {};
    UInt32 fGreen8BitLookup[256] = {};
    UInt32 fBlue8BitLookup[256] = {};
    std::function<void(SInt32)> fTopRows;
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
