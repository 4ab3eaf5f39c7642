// Lights a line of distorted pixels from per-pixel diffuse and specular
// levels with an ambient level and a light colour (256 = full level).
#pragma once

#include "DistortionMap.h"
#include "foundation/PixTypes.h"
#include "image/PixelApplyMode.h"

#include <cstdint>
#include <memory>

ZKT_BEGIN_NAMESPACE

// 1 subtracts the specular light (absolute difference); others add it.
using SpecularApplyMode = SInt32;

class LineLighter {
public:
    // Only the signs of diffuse and specular matter: the levels come per pixel.
    LineLighter(long ambient, long diffuse, long specular, Pix32 lightColour,
                SpecularApplyMode mode);
    // The colour and apply mode only; LightLine must not be used on it.
    LineLighter(Pix32 lightColour, PixelApplyMode applyMode);

    // Pixels start .. end - 1 by levels[start .. end - 1].
    void LightLine(EnginePixel* line, const PointLightLevels* levels, long start, long end) const;
    // The general formula on one pixel.
    void CompositeLightWithPixel(EnginePixel* pixel, const PointLightLevels* levels) const;

    UInt8 Mode() const { return fMode; }
    PixelApplyMode ApplyMode() const { return fApplyMode; }

private:
    std::int64_t AmbientDiffuseChannel24(std::int64_t pixel, std::int64_t diffuse,
                                         std::int64_t colour) const {
        return pixel * (diffuse * colour + fAmbient8);
    }
    // On the pixel scale: 255 × 256 × 256 is full light in the 8-bit build.
    static std::int64_t SpecularChannel24(std::int64_t specular, std::int64_t colour);
    void LightPixel(EnginePixel& p, const PointLightLevels& level) const;

    bool fSubtractSpecular = false;
    SInt32 fAmbientLevel = 0;
    SInt32 fAmbient8 = 0;
    bool fHasDiffuse = false;
    bool fHasSpecular = false;
    Pix32 fLightColour;
    bool fColoured = false;
    UInt8 fMode = 0;
    PixelApplyMode fApplyMode = PixelApplyMode(0);
};

// Lines of polar points of the ripple renderer; copies share the arrays.
class PolarSourceMap {
public:
    PolarSourceMap(long lines, long columns);
    virtual ~PolarSourceMap() = default;
    Fixed24PPoint* SourceStart(long line) const { return fPoints.get() + line * fColumns; }
    SInt32* LineValues() const { return fLineValues.get(); }
    bool IsValid() const { return fValid; }

private:
    std::shared_ptr<SInt32[]> fLineValues;
    std::shared_ptr<Fixed24PPoint[]> fPoints;
    bool fValid = true;
    long fLines, fColumns;
};

class FixedPolarDisplacementMap {
public:
    FixedPolarDisplacementMap(long lines, long columns);
    virtual ~FixedPolarDisplacementMap() = default;
    Fixed24PPoint* DispStart(long line) const { return fDisplacements.get() + line * fColumns; }
    bool IsValid() const { return fValid; }

private:
    std::shared_ptr<Fixed24PPoint[]> fDisplacements;
    bool fValid = true;
    long fLines, fColumns;
};

class PolarLightMap {
public:
    PolarLightMap(long lines, long columns);
    virtual ~PolarLightMap() = default;
    SInt32* FacingLightStart(long line) const { return fFacing.get() + line * fColumns; }
    SInt32* OppositeLightStart(long line) const { return fOpposite.get() + line * fColumns; }
    bool IsValid() const { return fValid; }

private:
    std::shared_ptr<SInt32[]> fFacing, fOpposite;
    bool fValid = true;
    long fLines, fColumns;
};

ZKT_END_NAMESPACE
