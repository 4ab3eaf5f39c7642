// The light ray map cast as a fan of straight rays from the light centre,
// sampled at whole radii. Its light map is a PolarProcessMap; destination
// pixels find their light through their polar position.
#pragma once

#include "LightRayMap.h"
#include "PolarProcessMap.h"
#include "image/PixWorld.h"
#include "image/PixWorldAccessor.h"

#include <algorithm>
#include <cstdint>

ZKT_BEGIN_NAMESPACE

class AngularVarianceTable;

class PolarLightRayMap : public LightRayMap {
public:
    PolarLightRayMap(Host* host, BaseKeyFrame* keyFrame, const PixWorld& source,
                     const PixWorld& destination, ChannelProcessMap* pixelChooserMap,
                     const PixWorld* colorSource, NoiseProcessMap* noiseMap, const ShortRect* area,
                     const LongPoint* offset);
    ~PolarLightRayMap() override;

    bool ComputeMap() override;
    void ApplyAlpha(WipeApplyMode mode, float gamma, long offset) override;
    void RenderImage(LightMixDataBlock& block) override;

    unsigned long GetNumRays() const { return mNumRays; }
    float PolarRayAngle(unsigned long ray) const { return mPolarMap->RayAngle(long(ray)); }
    // 16.16 degrees to a 24.8 column coordinate.
    long AngleToColumn(long angle) const;
    void AngularBlur(float amount, unsigned long passes) { mPolarMap->AngularBlur(amount, passes); }
    void NudgeCentre();
    float ExitRadius(float angle) const;
    void RayBoxRadii(float angle, float& entry, float& exit) const;
    // atan2(y, x) in 16.16 degrees, (-180, 180], from the table.
    static long FixedArcTan2Degrees(long y, long x);
    // Radius row and column of a destination pixel, both 24.8, from its row
    // offsets (GetRowOffsetFixed / GetRowOffset) and its column offset.
    void PolarPosition(long dy24, long dy2, long dx24, long& radius, long& column) const;
    void PolarPositionFloat(float dy, float dy2, float dx, long& radius, long& column) const;
    // The lookups of one destination row: its row offsets taken once, then
    // each pixel's polar position and its light times the output gain. The
    // finishing steps (FinishIntensity) come after.
    struct Row {
        Row() = default;
        Row(const PolarLightRayMap& map, long row);
        void Position(long col, long& radius, long& column) const;
        UInt32 GainedValue(long radius, long column) const;

        const PolarLightRayMap* map = nullptr;
        long row = 0;
        long dy = 0, dy2 = 0;
        float fdy = 0, fdy2 = 0;
        uint64_t gain = 0;
    };
    // The output matte's shift on a gained polar sample.
    static constexpr int kMatteShift = 13;
    // Noise, output matte and threshold on one gained polar sample.
    UInt32 FinishIntensity(UInt32 value, long row, long col) const {
        return FinishLightValue(value, row, col, kMatteShift);
    }

    // The propagation along the rays.
    void MakeRadialTables();
    void ApplyRipple();
    void ComputeRay(unsigned long ray);
    long FirstRaySample(const Fixed24Point& position, long row, long ray);
    long SampleSource(const Fixed24Point& position) const;
    unsigned long RayTransfer(long prev, long source, long row, long ray, const float limits[3],
                              const Fixed24Point& position) const;

    PolarProcessMap* mPolarMap = nullptr;
    unsigned long mNumRays = 0;
    long mMaxColumn = 0;
    unsigned long mNumRadii = 0;
    long mMinRadius = 0, mMinRadiusFixed = 0;
    float mMaxRadiusF = 0;
    float mStartAngle = 0, mEndAngle = 0, mAngleStep = 0;
    long mStartAngleFixed = 0, mAngleStepFixed = 0;
    bool mFullCircle = false;
    bool mHighQuality = false;
    float mCornerAngles[4] = {};
    float* mRadius = nullptr;
    float* mRadius2 = nullptr;
    float* mFalloff = nullptr;
    float* mExitRadius = nullptr;
    float* mEntryRadius = nullptr;
    float* mRadialInfluenceMax = nullptr;
    float* mRadialInfluenceMin = nullptr;
    bool mHasRadialInfluence = false, mHasRadialSourceScale = false;
    long* mRadialSourceScale = nullptr;
    long mNumRows = 0;
    bool mAborted = false;
    long* mFirstRow = nullptr;
    long* mLastRow = nullptr;
    AngularVarianceTable* mRayVariance = nullptr;
    UInt8 mVarianceMode = 0;
    bool mVarianceOnInfluence = false, mVarianceOnBias = false;
    float mVarianceBias = 0, mVarianceExponent = 0;
    float mCenterYMap = 0, mCenterXMap = 0;
    float mWidthMap = 0, mHeightMap = 0;
    PixWorld mPolarImage;
    PixWorldAccessor* mColorSourceView = nullptr;
    PixWorldAccessor* mPolarImageView = nullptr;
    bool mLargeGeometry = false;

private:
    void CleanUp();
};

inline PolarLightRayMap::Row::Row(const PolarLightRayMap& m, long r)
    : map(&m), row(r), gain(uint64_t(std::max<long>(m.mOutputGain, 0))) {
    m.GetRowOffsetFixed(r, dy, dy2);
    if (m.mLargeGeometry)
        m.GetRowOffset(r, fdy, fdy2);
}

inline void PolarLightRayMap::Row::Position(long col, long& radius, long& column) const {
    if (map->mLargeGeometry)
        map->PolarPositionFloat(fdy, fdy2, float(col) - map->mCenterX, radius, column);
    else
        map->PolarPosition(dy, dy2, col * 256 - map->mCenterXFixed, radius, column);
}

inline UInt32 PolarLightRayMap::Row::GainedValue(long radius, long column) const {
    const uint64_t v =
        uint64_t(map->mPolarMap->PolarValue((unsigned long)radius, (unsigned long)column)) * gain;
    return UInt32(std::min<uint64_t>(v, 0xFFFFFFFFu));
}

ZKT_END_NAMESPACE
