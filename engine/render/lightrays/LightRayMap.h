// The light that the ray-light effects stream outward from a light centre.
// The base holds the ray model read from the keyframe (converted to pixels,
// squares and fixed point), the source map the rays start from, and the
// light map over the pixel corners that a concrete map fills.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "foundation/PixTypes.h"
#include "render/BaseRenderer.h"
#include "render/edges/BinaryEdges.h"
#include "render/lighting/LightMapParameters.h"
#include "render/edges/ProcessMapCompositor.h"
#include "render/edges/RawPixMap.h"
#include "zktport/MacTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

ZKT_BEGIN_NAMESPACE

class ChannelProcessMap;
class EdgeLighting;
class Float32Map;
class NoiseProcessMap;
class PixWorld;
class ProcessMap;

// The ray maps' own names sit beside the keyframe parameters they share.
namespace lightrays {
using namespace lightmaps;
}

class LightRayMap : public BaseRenderer {
public:
    // The images and maps are borrowed; pixelChooserMap, colorSource,
    // noiseMap, area and offset may be null.
    LightRayMap(Host* host, BaseKeyFrame* keyFrame, const PixWorld& source,
                const PixWorld& destination, ChannelProcessMap* pixelChooserMap,
                const PixWorld* colorSource, NoiseProcessMap* noiseMap, const ShortRect* area,
                const LongPoint* offset);
    ~LightRayMap() override;
    LightRayMap(const LightRayMap&) = delete;
    LightRayMap& operator=(const LightRayMap&) = delete;

    // True when the user aborted.
    virtual bool ComputeMap() = 0;
    virtual void ApplyAlpha(WipeApplyMode mode, float gamma, long offset) = 0;
    virtual void RenderImage(LightMixDataBlock& block) = 0;

    // The light of the pixel whose corners are rows row, row2 and columns
    // col, col2, on the outputs' scale (1024 = full, larger is brighter):
    // gain, output noise, output mask and threshold.
    unsigned long SampleLightIntensity(long row, long col, long row2, long col2) const;
    // A working image of the source's size, filled with the "Edge Color"
    // through the source map at opacity (1 = full) when there is one: what
    // the light is laid over with "Light over Edges".
    std::unique_ptr<PixWorld> EdgeColorImage(float opacity) const;

    void MakeSourceMap();
    unsigned long SourceIntensity(long row, long col) const;
    long StoreWindowed(long row, long col, float d2, long light);
    void SampleColorSource(Pix64& out, long row, long col) const;
    void ApplyBias(long prev, long source, float& persistence, float amount) const;
    void SetAttenuationTable(float* table, long n);
    void SetViewMode(UInt8 mode);
    void GetRowOffset(long row, float& dy, float& dy2) const;
    void GetRowOffsetFixed(long row, long& dy, long& dy2) const;

    // The pixel light of the outputs and the colouring. The light of pixel
    // (row, col) is the sum of its four corners (plus 256 when any is lit)
    // times the output gain, held to 32 bits.
    UInt32 GainedCornerLight(long row, long col) const {
        UInt32 v = 0;
        GainedCornerLights(*mLightMap, row, col, 1, mOutputGain, &v);
        return v;
    }
    // The same for count pixels from col, over any corner lattice (the
    // attenuation map's too).
    static void GainedCornerLights(const ProcessMap& corners, long row, long col, SInt32 count,
                                   long gain, UInt32* out);
    // The output noise on a light.
    void ApplyNoiseToLightIntensity(long row, long col, UInt32& value) const;
    // Noise, then the output matte on light >> matteShift, then the
    // threshold: the value on the colour table's scale.
    UInt32 FinishLightValue(UInt32 light, long row, long col, int matteShift) const {
        FinishLightValues(row, col, 1, &light, matteShift);
        return light;
    }
    // The same in place for count pixels from col.
    void FinishLightValues(long row, long col, SInt32 count, UInt32* values, int matteShift) const;

    void SetLightSourceMask(ChannelProcessMap* m) { mLightSourceMask = m; }
    void SetLightOutputMask(ChannelProcessMap* m) { mOutputMask = m; }
    void SetProcNoiseMap(Float32Map* m) { mProcNoiseMap = m; }

    // The single-predecessor steps along the centre rows and columns.
    void PropagateFromColumn(long row, long towardRow, long col, long towardCol);
    void PropagateFromRow(long row, long towardRow, long col, long towardCol);
    void ComputeCenterRows();
    float PersistenceCurve(float d2) const;
    float LimitPersistence(float a) const {
        return LimitPersistence(a, mInfluenceMax, mInfluenceMin);
    }
    float LimitPersistence(float a, float upper, float lower) const {
        const float b = std::min(a, 1.0f);
        if (mInfluenceRemap)
            return lower + b * (upper - lower);
        if (mInfluenceScale)
            return std::max(b * upper, lower);
        return std::max(b, lower);
    }

    // The three-point step of the quadrant points.
    void PropagateFromCorner(long row, long towardRow, long col, long towardCol,
                             bool plainCoverage = false);
    long InterpolatePrevious(long row, long col, long towardRow, long towardCol);
    // Where a quadrant point's ray passes between its neighbours: true when
    // the neighbour of the row toward the centre leads, t the distance of
    // the ray from the leading neighbour.
    bool TowardOffset(long row, long col, long towardRow, long towardCol, float& t) const {
        const float dx = mColumnDist[col], dy = mRowDist[row];
        const bool steep = dy > dx;
        t = steep ? std::fabs(mRowDist[towardRow] * dx / dy - dx)
                  : std::fabs(mColumnDist[towardCol] * dy / dx - dy);
        return steep;
    }
    // The plain directional mode's weights of the leading, the other and
    // the diagonal neighbour at the 16.16 distance t16 (0 .. 0x10000).
    static void DirectionalWeights(int64_t t16, long tuning, uint64_t& wM, uint64_t& wN,
                                   uint64_t& wD) {
        const int64_t g = tuning == 128 ? t16 >> 1 : (t16 * tuning) >> 8;
        const int64_t a = (g * t16) >> 16, b = (g * (0x10000 - t16)) >> 16;
        const int64_t iD = t16 - a;
        const int64_t iM = (0x10000 - t16) - b + ((a + b) >> 1);
        const int64_t iN = 0x10000 - iM - iD;
        wM = uint64_t(std::max<int64_t>(iM, 0));
        wN = uint64_t(std::max<int64_t>(iN, 0));
        wD = uint64_t(std::max<int64_t>(iD, 0));
    }
    unsigned long PersistenceStep(long prev, long source, float d2, long row, long col);
    // Where the step depends on the position alone (no colours, views,
    // bias, noise, texture or mask on it): the steps of row's points, halved
    // as StepLight takes them, columns 0 .. mWidth; points at the centre or
    // beyond the outside radius take 0.
    void PositionHalfSteps(long row, UInt16* out) const;

    // Read by the outputs and the colouring.
    PixWorld* mDestination = nullptr;
    PixWorld* mSource = nullptr;
    const PixWorld* mColorSource = nullptr;
    Raw64BitPixMap mColorMap;
    const EnginePixel** mColorSourceRows = nullptr;
    bool mHasColorSource = false;
    ProcessMap* mSourceMap = nullptr;
    ProcessMap* mChannelMap = nullptr;
    ProcessMap* mLightMap = nullptr;
    ChannelProcessMap* mPixelChooserMap = nullptr;
    ChannelProcessMap* mLightSourceMask = nullptr;
    ChannelProcessMap* mOutputMask = nullptr;
    bool mMaskPersistence = false, mMaskInverted = false;
    NoiseProcessMap* mNoiseMap = nullptr;
    bool mNoiseOnSource = false, mNoiseOnPersistence = false, mNoiseOnOutput = false;
    float mNoiseIntensity = 0, mNoiseScale = 0;
    Float32Map* mProcNoiseMap = nullptr;
    float mProcNoiseAmount = 0, mProcNoiseCenter = 0;
    float mProcNoiseFadeStart = 0, mProcNoiseEnd = 0, mProcNoiseFadeLength = 0;
    float mCenterX = 0, mCenterY = 0;
    long mCenterXFixed = 0, mCenterYFixed = 0;
    // Asked once: the row offsets are read from band jobs, away from the host.
    bool mFieldRendering = false;
    long mOffsetX = 0, mOffsetY = 0;
    long mCenterRowA = 0, mCenterRowB = 0;
    float mIntensity = 0;
    long mOutputGain = 0;
    long mOutputThreshold = 0, mSourceThreshold = 0;
    UInt8 mLightFrom = 0;
    bool mUsesBinaryEdges = false;
    BinaryEdges* mBinaryEdges = nullptr;
    BinaryEdgesDataBlock mEdgesBlock;
    bool mUsesLightEdges = false;
    EdgeLighting* mLightEdges = nullptr;
    float mEdgeIntensity = 0, mEdgeBloom = 0, mSmoothDetails = 0;
    float mConstantPercent = 0, mCurveScale = 0;
    UInt8 mCurveType = 0;
    float mCurveStrength = 0;
    float mDistNorm = 0;
    unsigned long mPersistencePower = 0;
    float* mAttenuationTable = nullptr;
    long mTableCount = 0, mTableCount2 = 0, mTableLast = 0;
    UInt8 mTableModulation = 0, mTableMode = 0;
    float mTableGain = 0, mTableScale1 = 0, mTableScale2 = 0;
    float mMinInfluence = 0, mMinInfluence2 = 0, mInfluenceMax = 0, mInfluenceMin = 0;
    bool mInfluenceRemap = false, mInfluenceScale = false;
    UInt8 mBiasOn = 0;
    float mBiasAmount = 0;
    UInt8 mDirectionalMode = 0;
    long mDirectionalLimit = 0;
    bool mDirectionalClamp = false;
    float mHVBias = 0;
    long mDirectionalTuning = 0;
    float mHoldoutRadius = 0, mHoldoutRadius2 = 0;
    bool mHoldoutByDistance = false;
    float mInsideRadius = 0, mInsideBlend = 0, mOutsideBlend = 0, mOutsideRadius = 0;
    float mStretchX = 1, mStretchY = 1;
    bool mShowPersistence = false, mShowFinalPersistence = false;
    UInt8 mRipple = 0;
    long mLightOpacity = 0;
    bool mPartialOpacity = false, mOpaqueLight = false, mFullOpacity = false;
    float* mColumnDist = nullptr;
    float* mColumnDist2 = nullptr;
    float* mRowDist = nullptr;
    float* mRowDist2 = nullptr;
    long mWidth = 0, mHeight = 0;

protected:
    // What the persistence of one point is modulated by, sampled where the
    // point lies.
    struct PersistenceSamples {
        float d2 = 0;
        bool hasProcNoise = false;
        float procNoise = 0;
        bool hasMask = false;
        long mask = 0;
        long noise = 0;
    };
    // Bias, procedural noise, mask and noise over a curve value.
    float ModulatePersistence(float a, long prev, long source, float biasAmount,
                              const PersistenceSamples& at) const;
    float PowerPersistence(float a) const {
        const unsigned long p = mPersistencePower;
        if (p <= 1 || a == 0)
            return a;
        switch (p) {
        case 2:
            return a * a;
        case 3:
            return a * a * a;
        case 4:
            return (a * a) * (a * a);
        default:
            return std::pow(a, float(p));
        }
    }
    static unsigned long PersistenceFixedStep(float a);
    // PersistenceCurve, defined inline where the steps are.
    float CurveValue(float d2) const;
    // The light a step leaves at a point: prev moved toward the source by k.
    static long StepLight(long prev, long source, unsigned long k) {
        return long(int64_t(prev) + ((int64_t(source - prev) * int64_t(k >> 1)) >> 15));
    }
    float Dist2(long row, long col) const { return mRowDist2[row] + mColumnDist2[col]; }
    // The rest of a step once the weight of the predecessor light is known.
    long NoiseAt(long row, long col) const;
    float TableValue(float u) const;
    void PaintPersistence(long row, long col, long grey) const;

private:
    void ReleaseAll();
};

ZKT_END_NAMESPACE
