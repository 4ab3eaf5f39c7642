// The one object through which a ray-light effect turns its source into
// streaming light: it reads the ray-light parameters from the keyframe,
// chooses the scan-line or the polar light ray map, builds the noise and the
// angular variance for it, and in Render computes the map and writes one
// output (gradient colours, carried image colours, mattes and alpha, or the
// source map), then reduces flicker. A renderer lives for one render call.
#pragma once

#include "LightRayMap.h"
#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "render/BaseRenderer.h"
#include "render/edges/ProcessMapCompositor.h"
#include "render/noise/GeometricVariance.h"
#include "zktport/MacTypes.h"

#include <cstdint>

ZKT_BEGIN_NAMESPACE

class AngularVarianceMap;
class AngularVarianceTable;
class CartesianLightRayMap;
class ChannelProcessMap;
class Float32Map;
class NoiseProcessMap;
class ParametricGradient;
class PixWorld;
class PolarLightRayMap;

class LightRaysRenderer : public BaseRenderer {
public:
    // The images, maps and tables are borrowed; pixelChooserMap and
    // colorSource may be null, varianceTable null with count 0. area is the
    // frame the light source position is relative to, origin its offset
    // inside the working images (h across, v down).
    LightRaysRenderer(Host* host, BaseKeyFrame* keyFrame, const PixWorld& source,
                      const PixWorld& destination, ChannelProcessMap* pixelChooserMap,
                      const PixWorld* colorSource, const ShortRect& area, const LongPoint& origin,
                      float* varianceTable, unsigned long varianceCount);
    ~LightRaysRenderer() override;
    // The renderer owns its maps.
    LightRaysRenderer(const LightRaysRenderer&) = delete;
    LightRaysRenderer& operator=(const LightRaysRenderer&) = delete;

    // Into the chosen map; not owned.
    void SetLightSourceMask(ChannelProcessMap* mask);
    void SetLightOutputMask(ChannelProcessMap* mask);
    void SetProcNoiseMap(Float32Map* map, unsigned long value);
    // The table is not copied: it must outlive Render.
    void SetAttenuationTable(float* table, unsigned long count);
    // Not owned; needed by the Colorize output.
    void SetGradient(ParametricGradient* gradient) { mGradient = gradient; }

    // True only when the user aborted while the map was computed; the
    // destination is then partly written.
    bool Render();

    // The polar blur's pass count at a downsample ratio: the full frame
    // width over the destination width, rounded, and never below 1.
    static unsigned long PolarBlurPasses(unsigned long passes, float fullWidth, SInt32 destWidth);

    // What the construction chose, for the effect base and the tests.
    LightRayMap* GetRayMap() const { return mRayMap; }
    PolarLightRayMap* GetPolarMap() const { return mPolarMap; }
    CartesianLightRayMap* GetCartesianMap() const { return mCartesianMap; }
    NoiseProcessMap* GetNoiseMap() const { return mNoiseMap; }
    AngularVarianceMap* GetVarianceMap() const { return mVarianceMap; }
    AngularVarianceTable* GetVarianceTable() const { return mVarianceTable; }
    UInt8 GetColorMode() const { return mColorMode; }
    UInt8 GetNoiseTarget() const { return mNoiseTarget; }
    bool GetVarianceOn() const { return mVarianceOn; }
    const LightMixDataBlock& GetMixBlock() const { return mMixBlock; }
    const AngularVarianceDataBlock& GetVarianceBlock() const { return mVarianceBlock; }
    const Vector2& GetLightCenter() const { return mLightCenter; }

protected:
    void Colorize();

private:
    void BuildVariance(float* varianceTable, unsigned long varianceCount);
    void CleanUp();

    const PixWorld* mDestination;
    const PixWorld* mSource;
    const PixWorld* mColorSource;
    PolarLightRayMap* mPolarMap = nullptr;
    CartesianLightRayMap* mCartesianMap = nullptr;
    LightRayMap* mRayMap = nullptr;
    UInt8 mColorMode = 0;
    ParametricGradient* mGradient = nullptr;
    LightMixDataBlock mMixBlock;
    UInt8 mNoiseTarget = 0;
    float mNoiseStrength = 0;
    bool mSignedNoise = false;
    NoiseProcessMap* mNoiseMap = nullptr;
    LongPoint mOrigin;
    AngularVarianceDataBlock mVarianceBlock;
    bool mVarianceOn = false;
    bool mViewVariance = false;
    Vector2 mLightCenter;
    AngularVarianceMap* mVarianceMap = nullptr;
    AngularVarianceTable* mVarianceTable = nullptr;
};

ZKT_END_NAMESPACE
