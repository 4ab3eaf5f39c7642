// A light that sweeps a straight band across the frame instead of a cone:
// full in a core around a centre line, falling to nothing at a half-width
// by a shaped curve, optionally fading out behind the centre point, and
// scaled by pixel choosers. Everything that applies the light is the spot
// light's; only the lit spans and the levels and gel colours of a line are
// the band's own.
#pragma once

#include "Fixed24LookupTable.h"
#include "SpotLight.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

class PixelChooser;

struct LightSweepDataBlock {
    SInt32 reserved0 = 0, reserved1 = 0; // the effect's own, not read here
    float centerRow = 0;                 // px, field rows when rendering fields
    float centerCol = 0;                 // px
    float direction = 0;                 // degrees, of the band's centre line
    float halfWidth = 0;                 // px from the centre line to no light
    float centerFraction = 0;            // 0..1 of the half-width at full light
    float shape = 0;                     // below 0.25 spline-to-ramp, above a power
    float falloffDistance = 0;           // fade beyond the centre; 100 and more: none
    FindEdgesDataBlock edges;
};

// The "Gel-Matte" popup None|Gel|Matte|Luma Matte as a gel mode.
LightGelMode ConvertSweepLightGelMode(int choice);

class SweepLight : public SpotLight {
public:
    static constexpr long kMaxChoosers = 8;
    static constexpr SInt32 kFalloffEntries = 1026;

    // chooserCount is cut to 0..8; the choosers are not owned.
    SweepLight(Host* host, const PixWorld& src, const PixWorld& dst, bool fieldRendering,
               LightSweepDataBlock sweep, LightApplyDataBlock apply, const PixWorld& gel,
               FilterQuality gelQuality, PixelChooser** choosers, long chooserCount,
               PixWorld* lightApplyLayer);
    ~SweepLight() override;

    void MakeLightValues(SInt32 line, UInt32* levels, UInt32* edgeLevels) override;
    void MakeGelLine(EnginePixel* gelLine, SInt32 line) override;

    // Shaped falloff and plain spline falloff of a fraction 0..1, 16.16.
    SInt32 SplineFalloff(float f) const;
    SInt32 LightSweepFalloff(float f) const;
    // Luma of the gel at a 24.8 (row, column) point, 16.16.
    SInt32 GelLuma(Fixed24Point p) const;

protected:
    void CleanUp();
    void ComputeFalloffTables();
    // The gel colour at a 24.8 point.
    EnginePixel GelSample(Fixed24Point p) const;
    // A 16.16 factor times a level on the build's scale.
    static UInt32 ScaleLevel(UInt32 level, SInt32 factor);

    SInt32 fFadeRadius = 0; // 24.8
    long fFadeCount = 0;
    bool fHasFade = false;
    std::unique_ptr<Fixed24LookupTable> fFalloffLookup;
    SInt32 fFalloffTable[kFalloffEntries] = {};
    std::unique_ptr<Fixed24LookupTable> fFadeLookup;
    std::unique_ptr<SInt32[]> fFadeTable;
    float fCenterRow = 0, fCenterCol = 0;
    float fDirectionDegrees = 0, fDirection = 0;
    float fSin = 0, fCos = 0;
    float fHalfWidth = 0;
    float fCore = 0;
    float fZone = 0;
    SInt32 fZone248 = 0, fCore248 = 0, fHalfWidth248 = 0;
    float fCenterFraction = 0, fShape = 0;
    std::unique_ptr<SInt32[]> fColumnSin, fColumnCos;
    SInt32 fGelScale = 0; // 16.16
    PixelChooser* fChoosers[kMaxChoosers] = {};
    long fChooserCount = 0;

private:
    // 24.8 signed distance terms of a line: across and along the band.
    SInt32 LineAcross(SInt32 line) const;
    SInt32 LineAlong(SInt32 line) const;
    void ComputeLineSpans();
    void ApplyChoosers(UInt32* values, SInt32 line);
};

ZKT_END_NAMESPACE
