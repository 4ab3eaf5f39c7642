// One burst of rays about a centre, drawn into an image: the fan of rays
// (count, rotation, width, bunching) with the owner's variances, angular
// splits that fade in one after another, ray outlines filled with
// gradients, two angular focus maps for the rays and the glow, the glow
// disc, and glow and rays composed into the destination. Built from the
// keyframe once per render; the owner keeps the variance generators.
#pragma once

#include "ZktConfig.h"
#include "ScaleMaps.h"
#include "RayVariance.h"
#include "foundation/Geometry2D.h"
#include "foundation/PixTypes.h"
#include "render/BaseRenderer.h"
#include "render/lightrays/GradientTextures.h"
#include "render/lightrays/HSVColor.h"
#include "render/lightrays/RayShaper.h"
#include "render/paths/UBlit.h"

ZKT_BEGIN_NAMESPACE

class CFixedPathBuilder;
class CPathGroup;
class PixWorld;
class RayBurstRenderer;

class RayBurst : public BaseRenderer {
public:
    // lengthUnit is the output width times the pixel aspect over 100.
    RayBurst(Host* host, BaseKeyFrame& keyFrame, long burstIndex, float destWidth, float lengthUnit,
             RayBurstRenderer* owner);
    ~RayBurst() override = default;
    RayBurst(const RayBurst&) = delete;
    RayBurst& operator=(const RayBurst&) = delete;

    // Draws the burst; true when the user asked to stop. gamma and bias go
    // to the focus maps' scaling.
    bool Render(const PixWorld& destination, float gamma, long bias);

    void DrawGlowDisc(const PixWorld& glowWorld, const FixedPoint& centre);
    void BuildRays(CFixedPathBuilder& builder, CPathGroup& group, const FixedPoint& centre);
    void BuildSinglePathRays(CFixedPathBuilder& builder, CPathGroup& group,
                             const FixedPoint& centre);
    void AddRayWithSplits(CFixedPathBuilder& builder, CPathGroup& group, const SingleRay& ray);
    void ApplySplitVariance(long splitIndex, SingleRay& split);
    void AddSingleRay(CFixedPathBuilder& builder, CPathGroup& group, SingleRay ray);

    // What the constructor read, for the owner and the tests.
    float GetLength() const { return fLength; }
    float GetGlowRadius() const { return fGlowRadius; }
    float GetGlowFalloff() const { return fGlowFalloff; }
    float GetGlowIntensity() const { return fGlowIntensity; }
    float GetGlowFocus() const { return fGlowFocus; }
    const EnginePixel& GetGlowInsideColor() const { return fGlowInsideColor; }
    const EnginePixel& GetGlowOutsideColor() const { return fGlowOutsideColor; }
    float GetThickness() const { return fThickness; }
    float GetCount() const { return fCount; }
    bool GetSinglePath() const { return fSinglePath; }
    float GetRotation() const { return fRotation; }
    float GetAngularWidth() const { return fAngularWidth; }
    float GetBunching() const { return fBunching; }
    float GetIntensity() const { return fIntensity; }
    void SetIntensity(float intensity) { fIntensity = intensity; }
    EnginePixel& InsideColor() { return fInsideColor; }
    EnginePixel& OutsideColor() { return fOutsideColor; }
    float GetSplits() const { return fSplits; }
    SplitGradientType GetSplitGradient() const { return fSplitGradient; }
    float GetRayFocus() const { return fRayFocus; }
    bool GetFocusMatteOn() const { return fFocusMatteOn; }
    bool GetGlowOn() const { return fGlowOn; }
    bool GetRenderMatteOnly() const { return fRenderMatteOnly; }
    float GetAngularSplits() const { return fAngularSplits; }
    float GetFocusInnerRadius() const { return fFocusInnerRadius; }
    float GetFocusRadius() const { return fFocusRadius; }
    float GetFocusOuterRadius() const { return fFocusOuterRadius; }
    UBlit::ETransferMode GetTransferMode() const { return fTransferMode; }
    const AngularScaleMap& GetRayFocusMap() const { return fRayFocusMap; }
    const AngularScaleMap& GetGlowFocusMap() const { return fGlowFocusMap; }

private:
    float Param(UInt32 id) const;
    UInt32 Option(UInt32 id) const;
    // The fan with every variance (colours on) or with length, angle and
    // thickness only.
    void LayOutRays(CFixedPathBuilder& builder, CPathGroup& group, const FixedPoint& centre,
                    bool colours);
    float S(UInt8 selector);
    float F(UInt8 selector);
    // The texture of the burst's one path or of one ray's path.
    TFixedTexture* MakeGradient(const FixedPoint& centre, Fixed radius, const EnginePixel& inside,
                                const EnginePixel& outside, float centerWidth,
                                const SingleRay* ray) const;

    float fLength = 0;
    float fGlowRadius = 0;
    float fGlowFalloff = 0;
    float fGlowIntensity = 0;
    float fGlowFocus = 0;
    EnginePixel fGlowInsideColor;
    EnginePixel fGlowOutsideColor;
    float fThickness = 0;
    float fCount = 0;
    bool fScaleThicknessToCount = true;
    bool fSinglePath = false;
    float fRotation = 0;
    float fAngularWidth = 6.28318530717958647692f;
    float fBunching = 0;
    float fCenterOffsetX = 0;
    float fCenterOffsetY = 0;
    float fIntensity = 0;
    EnginePixel fInsideColor;
    EnginePixel fOutsideColor;
    float fCenterWidth = 0;
    float fOutsideFade = 0.5f;
    float fGradientRadiusScale = 1.02f;
    float fContourSoftness = 0;
    bool fScaleToRayLength = false;
    float fSplits = 0;
    float fSplitWidth = 0;
    float fSplitSoftness = 0;
    SplitGradientType fSplitGradient = eSplitLoop;
    float fRayFocus = 0.5f;
    UInt8 fGradientType = 0;
    float fAspect = 0;
    bool fAngularSplitsOn = true;
    bool fFocusMatteOn = false;
    bool fGlowOn = false;
    bool fRaySplitsOn = true;
    float fCenterOverlap = 0.02f;
    RayBurstRenderer* fOwner;
    UBlit::ETransferMode fTransferMode;
    long fBurstIndex;
    float fPinchRadius = 0.1f;
    RayShaper fShaper;
    AngularScaleMap fRayFocusMap;
    AngularScaleMap fGlowFocusMap;
    float fFocusInnerRadius = 0;
    float fFocusRadius = 0;
    float fFocusOuterRadius = 0;
    bool fUniformAngularFocus = true;
    bool fRenderMatteOnly = false;
    float fAngularSplits = 0;
    float fAngularSplitWidth = 0;
    RayVariance fSplitVariance;
    float fSplitFadeTime = 0;
    UInt8 fSplitNarrowsRays = 0;
    bool fFirstRayAdded = false;
};

ZKT_END_NAMESPACE
