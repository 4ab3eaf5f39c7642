// The linear wipe (one straight soft edge sweeping along a direction) and
// the multi-stripe wipe (parallel stripes that widen until they cover the
// frame). The distance is the signed distance along the direction, or the
// distance to the nearest stripe; the table position runs along the edge,
// where the pattern variances bend the limits.
#pragma once

#include "GeometricWipeRenderer.h"
#include "ZktConfig.h"
#include "foundation/Geometry2D.h"

#include <cstdint>
#include <memory>
#include <vector>

ZKT_BEGIN_NAMESPACE

struct LinearVarianceDataBlock;

enum LinearWipeStyle : UInt8 { kLinearWipeLinear = 0, kLinearWipeStripes = 1 };

namespace linearparams {
// Stripe parameters add the renderer's ID offset.
enum : uint32_t {
    kWipeAmount = 0x710003,
    kSoftness = 0x710004,
    kAngle = 0x710006,
    kStripeCount = 0x710062,
    kSeparation = 0x710063,
    kRandomize = 0x710064,
    kRandomAmount = 0x710065,
    kRandomPosition = 0x710066,
    kSeed = 0x710067,
    kRandomWidth = 0x710069,
    kSecondSeed = 0x71006A,
    kStripeOffset = 0x71006C,
    kPatternOffset = 0x710072,
    kPatternVariation = 0x710078,
    kFitStripes = 0x710087,
    kSetOffset = 0x1000,
    // The effects' declared range of "Stripe Count".
    kMaxStripes = 1000
};
} // namespace linearparams

// One stripe: the distance from its centre line, which runs through the
// centre in the direction of the angle.
class LinearStripe {
public:
    LinearStripe() = default;
    virtual ~LinearStripe();
    LinearStripe(const LinearStripe&) = delete;
    LinearStripe& operator=(const LinearStripe&) = delete;

    // centre is (y, x) in the renderer's square-pixel units.
    void Initialize(const Vector2& centre, float angle, float widthOffset, const PixWorld& world,
                    float rowStep, float columnStep);
    // Saturates where a stripe far off the frame leaves the 24.8 range.
    SInt32 Distance(SInt32 row, SInt32 column) const {
        const int64_t d = int64_t(fRowTerms[size_t(row)]) + fColumnTerms[size_t(column)];
        const int64_t r = (d < 0 ? -d : d) + fWidthOffset24;
        return SInt32(r > INT32_MAX ? INT32_MAX : r < INT32_MIN ? INT32_MIN : r);
    }
    float Distance(const Vector2& p) const;
    float ComputeDistanceAt0Percent() const { return -fWidthOffset - 1.0f / 128.0f; }
    float ComputeDistanceAt100Percent() const;

    float GetWidthOffset() const { return fWidthOffset; }
    const Vector2& GetCentre() const { return fCentre; }

private:
    std::vector<SInt32> fRowTerms, fColumnTerms;
    SInt32 fWidthOffset24 = 0;
    float fWidthOffset = 0;
    float fAngle = 0;
    float fRowStep = 1, fColumnStep = 1;
    Vector2 fCentre;
    float fCos = 1, fSin = 0;
    UInt32 fColumns = 0, fRows = 0;
};

class LinearWipeRenderer : public GeometricWipeRenderer {
public:
    LinearWipeRenderer(Host* host, BaseKeyFrame* keyFrame, const PixWorld& foreground,
                       const PixWorld& destination, const PixWorld& influence,
                       ChannelProcessMap* texture, ChannelProcessMap* second,
                       const PixWorld* background, CompositeDataBlock* composite,
                       LinearWipeStyle style, UInt32 idOffset);
    ~LinearWipeRenderer() override;

    void RenderLine(SInt32 row) override;
    void MakeDistanceTables() override;

    UInt32 GetNumStripes() const { return fStripeCount; }
    // The index 0..1024 of a pixel, its distance and table position.
    UInt32 ComputeRawOutput(SInt32 column, const WipeLine& line, SInt32 row, SInt32& value,
                            SInt32& position) const;
    SInt32 NearestStripeDistance(SInt32 row, SInt32 column) const;
    float NearestStripeDistance(const Vector2& p) const;

    // Views for the criss-cross renderer and tests.
    SInt32 GetWidth24() const { return fWidth24; }
    float GetScalePercent() const { return fScalePercent; }
    const LinearStripe& GetStripe(UInt32 i) const { return fStripes[i]; }
    bool HasEdgePosition() const { return fEdgePosition; }
    UInt32 GetTableLength() const { return fAngleSteps; }
    float GetEdgeOffset() const { return fEdgeOffset; }
    float GetDistanceAt0() const { return fDistanceAt0; }
    float GetDistanceAt100() const { return fDistanceAt100; }
    const DistanceTable* GetInnerTable() const { return fInnerTable.get(); }
    const DistanceTable* GetOuterTable() const { return fOuterTable.get(); }

    void InitializeStripes();
    void ComputeOffsetsAndDistanceTableLength();
    void ComputeWipeSettingsFromPercentDone();
    void ComputeDistancesAtPercent0100();
    void SetVarianceData(UInt8 type, UInt32 index, LinearVarianceDataBlock& block) const;
    void ApplyLinearVariance(UInt32 index, SInt32 modulator);

private:
    UInt32 Id(UInt32 id) const { return id + fIdOffset; }

    LinearWipeStyle fStyle;
    UInt32 fStripeCount = 1;
    std::unique_ptr<LinearStripe[]> fStripes;
    float fEdgeOffset = 0;
    SInt32 fEdgeOffset24 = 0;
    bool fEdgePosition = false;
    float fDistanceAt0 = 0, fDistanceAt100 = 0;
    float fSoftnessWidth = 0;
    UInt32 fIdOffset = 0;
    SInt32 fWidth24 = 0;
};

ZKT_END_NAMESPACE
