// The soft shadow a flat caster throws on a flat receiver under the scene's
// distant area light. One hard plane caster per light sample maps a
// receiver pixel into the caster's source; the caster's alpha over the
// region that hides the light from the pixel, measured by the resampler's
// area coverage, is the amount: the box of the vertices' footprint for
// small footprints, the integration over the sample grid for large ones,
// blended in between.
#pragma once

#include "PlaneShadowCaster.h"
#include "ShadowLightSamples.h"

ZKT_BEGIN_NAMESPACE

class SoftShadowCaster : public HostDependent {
public:
    // Footprint thresholds in 1/256 source pixel.
    static constexpr UInt32 kBlendStart = 1280;
    static constexpr UInt32 kBlendEnd = 23040;
    static constexpr UInt32 kBlendRange = kBlendEnd - kBlendStart;
    static constexpr UInt32 kThinLimit = 1024;

    SoftShadowCaster();
    ~SoftShadowCaster() override;
    SoftShadowCaster(const SoftShadowCaster&) = delete;
    SoftShadowCaster& operator=(const SoftShadowCaster&) = delete;

    // main: the hard caster of the light's centre; weight 0..256 scales
    // every amount; split: the samples are one side of a light cut by the
    // caster's plane.
    void Setup(Host* host, ZSpaceLayer* caster, ZSpaceLayer* receiver, const ShortRect& bounds,
               const ShadowLightSamples& samples, PlaneOnPlaneShadowCaster* main, SInt32 weight,
               const Plane* casterPlane, bool split);

    // 0..255 at a receiver pixel, weighted.
    UInt32 ShadowAmount(SInt32 line, SInt32 column) const;
    // The amount where the pixel can be in shadow at all.
    UInt32 PixelShadow(SInt32 line, SInt32 column) const;
    // Both 0 outside the row's candidate span; else the gated and the
    // ungated amount.
    void LineShadow(SInt32 line, SInt32 column, SInt32 value, UInt8* gated, UInt8* ungated) const;
    // Draft quality: the mean of the vertices' hard shadows.
    UInt32 DraftShadow(SInt32 line, SInt32 column) const;

    // The integration over the light: in the caster's own grid, or, while
    // the scene renders on the job queue, in a grid on the stack. mapped:
    // the pixel through each vertex caster, or null.
    UInt32 IntegrateShadow(SInt32 line, SInt32 column, const Fixed24Point* mapped) const;
    UInt32 IntegrateShadowMP(SInt32 line, SInt32 column, const Fixed24Point* mapped) const;

    bool CandidateSpan(SInt32 line, SInt32& start, SInt32& end) const;
    // Shadowed without the light-side test; false when empty.
    bool FullSpan(SInt32 line, SInt32& start, SInt32& end) const;
    bool UsesJobQueue() const { return fJobQueue; }
    SInt32 GetWeight() const { return fWeight; }
    SInt32 GetVertexCount() const { return fVertexCount; }
    const PlaneOnPlaneShadowCaster& VertexCaster(SInt32 k) const { return fVertexCasters[k]; }

private:
    // Up to 16 ring points a row (vertices and edge samples), up to 5
    // interior rows, the ring closed and the centre row added.
    struct Grid {
        Fixed24Point
            points[(ShadowLightSamples::kMaxRing + 1) * (ShadowLightSamples::kMaxInterior / 4 + 2)];
        UInt8
            flags[(ShadowLightSamples::kMaxRing + 1) * (ShadowLightSamples::kMaxInterior / 4 + 2)];
    };
    UInt32 Integrate(SInt32 line, SInt32 column, const Fixed24Point* mapped, Grid& grid) const;
    UInt32 Weighted(UInt32 amount) const;
    bool CoplanarHides() const;
    // The ring caster j: a vertex or an edge sample, in ring order.
    const PlaneOnPlaneShadowCaster& RingCaster(SInt32 j) const;
    UInt32 BoxAlpha(const Fixed24Bounds& box, UInt8 partlyInside) const;
    // The union of every caster's spans per line.
    void BuildLineSpans();

    ZSpaceLayer* fCaster = nullptr;
    ZSpaceLayer* fReceiver = nullptr;
    ShortRect fBounds;
    bool fLightBehind = false;
    SInt32 fWeight = 256;
    bool fFullWeight = true;
    Vector3 fCamera;
    General3Point fLightCentre;
    PlaneOnPlaneShadowCaster* fMainCaster = nullptr; // not owned
    PlaneOnPlaneShadowCaster fVertexCasters[ShadowLightSamples::kMaxVertices];
    std::unique_ptr<PlaneOnPlaneShadowCaster[]> fInteriorCasters;
    PlaneOnPlaneShadowCaster fEdgeCasters[ShadowLightSamples::kMaxEdgeSamples];
    SInt32 fInteriorCount = 0;
    SInt32 fRows = 0;
    SInt32 fEdgeCount = 0;
    SInt32 fVertexCount = 0;
    SInt32 fRingCount = 0;
    SInt32 fPerEdge = 0;
    const Plane* fCasterPlane = nullptr; // not owned
    bool fCoplanar = false;
    const BaseResample* fResampler = nullptr;
    bool fSplit = false;
    bool fEdgeView = false;
    bool fJobQueue = false;
    bool fDraft = false;
    // Per receiver line, from the rectangle's left.
    std::unique_ptr<UInt8[]> fLineUsed;
    std::unique_ptr<SInt32[]> fCandidateStart;
    std::unique_ptr<SInt32[]> fCandidateEnd;
    std::unique_ptr<SInt32[]> fFullStart;
    std::unique_ptr<SInt32[]> fFullEnd;
    // Written by IntegrateShadow; only one thread renders then.
    mutable Grid fGrid;
};

ZKT_END_NAMESPACE
