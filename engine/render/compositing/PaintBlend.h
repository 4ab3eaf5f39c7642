// Up to five paint layers laid over a source image as a stack of slabs in
// height. Where the height of a point lies above a slab the layer covers it
// fully, inside the slab in proportion to the depth reached, below it not
// at all. Heights are the viewer height alone, or the viewer height plus a
// height per pixel from height maps. A varying height needs the per-pixel
// path through the pixel mixers; a constant one composites whole layers.
#pragma once

#include "image/PixelMixer.h"
#include "image/RGBMix.h"
#include "jobs/HostDependent.h"

#include <memory>
#include <vector>

ZKT_BEGIN_NAMESPACE

class PixWorld;

struct PaintBlendLayerDataBlock {
    float fOpacity = 100;  // percent
    float fThickness = 0;  // of the slab
    float fSeparation = 0; // the gap below the slab
    PixelApplyMode fApplyMode = ePixelApplyNormal;
    float fApplyMix = 100; // percent of the blended colour
    // Used instead when the mix comes out as 0.
    PixelApplyMode fSecondApplyMode = ePixelApplyNormal;
    UInt8 fLayerOn = 1; // read by the caller only
};

class PaintBlendLayer {
public:
    PaintBlendLayer();
    virtual ~PaintBlendLayer();
    // A layer owns its mixer and row table.
    PaintBlendLayer(const PaintBlendLayer&) = delete;
    PaintBlendLayer& operator=(const PaintBlendLayer&) = delete;

    void Init(const PaintBlendLayerDataBlock& block);
    // The composite settings for the layer at amount percent of its opacity.
    void SetCompositeData(float amount);
    void InitMixer();
    // Null makes the layer contribute nothing.
    void SetPaintLayer(const PixWorld* image);
    void CopyPaintLayer(const PixWorld& destination) const;
    const PixWorld* GetPaintWorld() const { return fPaintWorld; }
    bool IsOpaqueNormal() const { return fOpaqueNormal; }
    bool OpaquePixel(SInt32 row, SInt32 column) const;
    // weight is on the blend-weight scale.
    void CompositePixel(EnginePixelBase* pixel, SInt32 row, SInt32 column, long weight) const;
    // The whole layer over input into output at amount percent, its rows in
    // bands on host's queue when it has one.
    void Composite(const PixWorld* input, const PixWorld* output, float amount,
                   Host* host = nullptr);

    const PaintBlendLayerDataBlock& Settings() const { return fSettings; }
    const CompositeDataBlock& GetCompositeData() const { return fCompositeData; }
    SInt32 GetOpacity() const { return fOpacity; }
    const PixelMixer* GetMixer() const { return fMixer.get(); }

private:
    const EnginePixel* PaintPixel(SInt32 row, SInt32 column) const;

    PaintBlendLayerDataBlock fSettings;
    CompositeDataBlock fCompositeData;
    const PixWorld* fPaintWorld = nullptr;
    std::unique_ptr<PixelMixer> fMixer;
    bool fFullOpacity = false;
    SInt32 fOpacity = 0; // 0..256
    bool fOpaqueNormal = false;
    std::vector<const EnginePixel*> fRows;
    SInt32 fPaintWidth = 0;
};

class PaintBlend : public HostDependent {
public:
    static constexpr SInt32 kMaxLayers = 5;

    // options points to two longs: the first equal to 1 forces the
    // constant-height path when no heights are given; may be null.
    PaintBlend(Host* host, const PixWorld& source, const PixWorld& destination, float viewerHeight,
               bool normalize, const long* options);
    ~PaintBlend() override;
    PaintBlend(const PaintBlend&) = delete;
    PaintBlend& operator=(const PaintBlend&) = delete;

    // The lowest layer first; false, and nothing added, past five layers.
    bool AddPaintLayer(const PaintBlendLayerDataBlock& block);
    void RavararaInits();
    // What height-map amounts are multiplied by.
    float GetHeightFactor() const { return fHeightFactor; }
    // The first layer whose bottom lies above height (the highest height a
    // pixel can reach), or the layer count; stored.
    SInt32 GetTopLayerNeeded(float height);
    SInt32 GetBottomLayerNeeded(float height);
    void SetPaintLayer(SInt32 index, const PixWorld* image);
    // heights is null or holds one height per destination pixel, row after
    // row, added to the viewer height. True when the user aborted.
    bool Render(const float* heights);

    SInt32 TopFullLayer(float height) const;

    SInt32 GetLayerCount() const { return fLayerCount; }
    float GetTotalHeight() const { return fTotalHeight; }
    float GetBottom(SInt32 i) const { return fBottoms[i]; }
    float GetTop(SInt32 i) const { return fTops[i]; }
    float GetThickness(SInt32 i) const { return fThicknesses[i]; }
    bool GetOpaqueAbove() const { return fOpaqueAbove != 0; }
    const PaintBlendLayer& GetLayer(SInt32 i) const { return fLayers[i]; }

protected:
    void SetHost(Host* host) override { HostDependent::SetHost(host); }

private:
    bool RenderConstantHeight();
    bool RenderPerPixel(const float* heights);
    const PixWorld* BaseImage() const;

    const PixWorld* fSource;
    const PixWorld* fDestination;
    std::unique_ptr<PixWorld> fWorkWorlds[2];
    float fViewerHeight;
    bool fNormalize;
    float fHeightFactor = 1.0f;
    SInt32 fLayerCount = 0;
    SInt32 fLastLayer = -1;
    float fTotalHeight = 0;
    PaintBlendLayer fLayers[kMaxLayers];
    float fBottoms[kMaxLayers + 1] = {};
    float fTops[kMaxLayers] = {};
    float fThicknesses[kMaxLayers] = {};
    SInt32 fTopLayerNeeded = 0;
    SInt32 fBottomLayerNeeded = 0;
    SInt32 fSpan = 0;
    long fOptions[2] = {};
    SInt32 fOpaqueAbove = 0;
};

ZKT_END_NAMESPACE
