// The owner of a ray burst: the host and keyframe, the lens-filter state
// (ray centre, obscuration, blur quality) the burst reads its geometry
// from, the six variance generators it samples while it lays its rays out,
// and the images of one render call.
#pragma once

#include "ZktConfig.h"
#include "RayVariance.h"
#include "image/PixWorld.h"
#include "render/BaseRenderer.h"
#include "render/lightrays/LensFilterSupport.h"
#include "render/lightrays/RayCompositing.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

class RayBurst;

class RayBurstRenderer : public BaseRenderer, public LensFilterSupport {
public:
    RayBurstRenderer(Host* host, BaseKeyFrame* keyFrame, const PixWorld& source,
                     const PixWorld& destination);
    ~RayBurstRenderer() override;
    RayBurstRenderer(const RayBurstRenderer&) = delete;
    RayBurstRenderer& operator=(const RayBurstRenderer&) = delete;

    // Reads the "Variance 1" and "Variance 2" groups from the keyframe.
    virtual void SetupVariances();

    // 0 (or 1) plus the next value of every generator that feeds the
    // selector for the burst, variance 1 slots first.
    float SumVariances(UInt8 selector, unsigned long burstIndex);
    float SumVariancesFromOne(UInt8 selector, unsigned long burstIndex);

    // Draws the burst and meets it with the source as "Composite on
    // Original" says; true when the user asked to stop. Throws LException
    // when a work image cannot be had.
    bool Render();
    bool DrawBurst(long index);

    // Dims or tints the burst by the layer's average over width x height
    // pixels about the ray centre, as the obscuration type says.
    void ObscureFromLayer(const PixWorld& layer, float width, float height);
    void ObscureWithPixel(const EnginePixel& pixel);
    void ObscureBurstColors(const EnginePixel& pixel);

    using LensFilterSupport::AdjustLightLocation;
    FixedPoint GetRayCenter() const { return mLightLocation; }

    RayBurst* GetBurst(long index) const { return index == 0 ? fBursts[0].get() : nullptr; }
    const RayVariance& GetVariance(int group, int slot) const { return fVariances[group][slot]; }
    CompositeOrder GetCompositeOrder() const { return fCompositeOrder; }
    bool GetRenderMatteOnly() const { return fRenderMatteOnly; }
    float GetBlurAmount() const { return fBlurAmount; }
    SInt32 GetFinalApplyMode() const { return fFinalApplyMode; }

protected:
    enum { kBurstCount = 1, kVarianceGroups = 2, kVarianceSlots = 3 };

    // The variance controls, each destination choice taken to the burst's
    // selector by selector.
    void ReadVariances(UInt8 (*selector)(UInt32 choice));

    const PixWorld& fDestination;
    const PixWorld& fSource;
    std::unique_ptr<RayBurst> fBursts[kBurstCount];
    RayVariance fVariances[kVarianceGroups][kVarianceSlots];
    PixWorld fWorkImage;
    CompositeOrder fCompositeOrder = eCompositeOff;
    bool fRenderMatteOnly = false;
    float fBlurAmount = 0.0f;
    SInt32 fFinalApplyMode = 0;
    bool fDrawDirect = true;
};

ZKT_END_NAMESPACE
