// The ripple distortion: pixels move along concentric (or elliptical) waves
// about a centre, radially and along the rings, optionally with the crests
// lit. The support computes one quadrant (or half plane) of polar source
// points and displacements, the process unfolds them by symmetry into the
// distortion map and the light map, and the distortion process resamples.
#pragma once

#include "ZktConfig.h"
#include "WaveLight.h"
#include "foundation/PixTypes.h"
#include "image/FilterUtil.h"
#include "image/PixelApplyMode.h"
#include "jobs/Host.h"
#include "jobs/HostDependent.h"
#include "jobs/LineGroup.h"
#include "render/resampling/DistortionMap.h"

#include <memory>
#include <vector>

ZKT_BEGIN_NAMESPACE

class EllipseSupport;
class FixedPolarDisplacementMap;
class LightMap;
class PixelChooser;
class PixWorld;
class PolarLightMap;
class PolarSourceMap;
class ProcessMap;

struct RippleBackEndDataBlock {
    SInt32 reserved0[2] = {};
    float centreX = 0.5f; // fractions of the source's width and height
    float centreY = 0.5f;
    float wavelength = 10; // pixels per half wave
    float radialAmplitude = 0;
    float tangentialAmplitude = 0;
    float radius = 0; // where the rings start to fade; 0 switches off
    WaveForm waveform = kSineWave;
    PinMode pinMode = kPinNone;
    SInt32 reserved1 = 0;
    float aspect = 1;
    float phase = 0;        // degrees
    float ellipseAngle = 0; // degrees
    SInt32 tangentialMode = 0;
    SInt32 unitsMode = 1;
    float chaos = 0;
    float blend = 0;
    float innerRadius = 0;
    float fade = 0;
    float distortion = 0;
    float lightPhaseOffset = 0;
    float lightAmount = 0;
    Pix32 colour = Pix32::White;
    float highlightWidth = 0; // percent of a period
    float fallWidth = 0;
    float riseWidth = 0;
    float lightDirection = 0; // degrees
    float directionality = 0; // percent
    PixelApplyMode applyMode = PixelApplyMode(0);
    float edgeCurvature = 0;
    float exponentModifier = 0;
    float backBrightness = 0;
    float opacity = 0;
    SInt32 reserved2[21] = {};
    SInt32 lightLevel = 256; // 256 is neutral
    UInt8 noLight = 0;
};

// The four radial tables (radial and angular displacement, front and back
// light) with their N + 2 entries.
struct RippleRadialTable {
    std::vector<SInt32> values;
    bool filled = false;
    SInt32 At(SInt32 radius24) const;
};

class FixedRippleSupport : public HostDependent {
public:
    FixedRippleSupport(Host* host, FilterUtil* sampler, const float centre[2], bool bilinear,
                       const PixWorld& source, RippleBackEndDataBlock& record, WaveTable* wave,
                       float degreesPerPixel);
    ~FixedRippleSupport() override;
    FixedRippleSupport(const FixedRippleSupport&) = delete;
    FixedRippleSupport& operator=(const FixedRippleSupport&) = delete;

    void MakeRadialProfile();
    void MakePolarMaps();

    bool Aborted() const { return fAborted; }
    bool Ready() const { return fReady; }
    bool QuadrantMode() const { return fQuadrantMode; }
    bool Elliptical() const { return fElliptical; }
    bool HasDisplacement() const { return fHasDisplacement; }
    bool HasLight() const { return fHasLight; }
    bool FieldRendering() const { return fFieldRendering; }
    SInt32 Rows() const { return fRows; }
    SInt32 Columns() const { return fColumns; }
    SInt32 CentreRow() const { return fCy; }
    SInt32 CentreColumn() const { return fCx; }
    SInt32 CentreV24() const { return fCentreV24; }
    SInt32 CentreH24() const { return fCentreH24; }
    SInt32 Width() const { return fWidth; }
    SInt32 Height() const { return fHeight; }
    SInt32 EllipseAngle() const { return fEllipseAngle; }
    float OuterRadius() const { return fOuter; }
    SInt32 RadialEntries() const { return fRadialEntries; }

    FixedDistortionMap* DistortionMapOf() const { return fDistortionMap.get(); }
    LightMap* LightMapOf() const { return fLightMap.get(); }
    void SetLightMap(std::unique_ptr<LightMap> map);
    PolarSourceMap* SourceMap() const { return fSourceMap.get(); }
    FixedPolarDisplacementMap* DisplacementMapOf() const { return fDisplacementMap.get(); }
    PolarLightMap* PolarLight() const { return fPolarLight.get(); }
    void DeleteDisplacementMap();
    void DeleteSourceAndLightMaps();
    const EllipseSupport* Ellipse() const { return fEllipse.get(); }
    const WaveLight* Light() const { return fWaveLight.get(); }
    const RippleRadialTable& RadialTable(int i) const { return fRadial[i]; }

private:
    // The elliptical polar point at (x, y) from the centre; T at least 0
    // when clamp is set.
    void EllipticalPoint(double x, double y, Fixed24PPoint* source, Fixed24PPoint* displacement,
                         SInt32* front, SInt32* back, bool clamp) const;
    // Step 5 of the profile: the angular displacement in degrees.
    double TangentialScale(double f, double r) const;

    RippleRadialTable fRadial[4];
    SInt32 fRadialEntries = 0;
    FilterUtil* fSampler;
    SInt32 fCy = 0, fCx = 0;
    float fCentreY = 0, fCentreX = 0;
    SInt32 fCentreV24 = 0, fCentreH24 = 0;
    bool fBilinear;
    const PixWorld* fSource;
    float fInnerRadius, fFade, fRadialAmplitude, fTangentialAmplitude, fRadius, fAspect, fPhase;
    PinMode fPinMode;
    SInt32 fTangentialMode;
    float fDegreesPerPixel;
    SInt32 fEllipseAngle = 0;
    std::unique_ptr<FixedPolarDisplacementMap> fDisplacementMap;
    std::unique_ptr<PolarSourceMap> fSourceMap;
    std::unique_ptr<PolarLightMap> fPolarLight;
    std::unique_ptr<FixedDistortionMap> fDistortionMap;
    std::unique_ptr<EllipseSupport> fEllipse;
    WaveTable* fWave;
    bool fAborted = false;
    bool fReady = true;
    bool fQuadrantMode = true;
    bool fElliptical = false;
    bool fHasDisplacement = false;
    bool fHasLight = false;
    bool fFieldRendering = false;
    SInt32 fWidth = 0, fHeight = 0;
    float fHalfWidth = 0; // kept in floating point: a 1-px source halves to 0.5
    SInt32 fRows = 0, fColumns = 0;
    float fOuter = 0;
    std::unique_ptr<LightMap> fLightMap;
    std::unique_ptr<WaveLight> fWaveLight;
};

// (r sin t, r cos t) in 24.8 for a 24.8 radius and a 24.8 degree angle.
void RipplePolarToOffset(SInt32 radius, SInt32 angle, SInt32* sine, SInt32* cosine);

class RippleProcess : public LineGroup {
public:
    RippleProcess(Host* host, FixedRippleSupport* support);
    virtual void Process();

private:
    void MapRows(SInt32 first, SInt32 last) const;
    void LightRows(SInt32 first, SInt32 last) const;

    FixedRippleSupport* fSupport;
};

// Renders the ripple of source into destination (of the source's size).
// The record is read, never changed. noErr; paramErr for images it cannot
// use; memFullErr when memory failed; userCanceledErr after an abort while
// the polar maps were made (the destination is then left as it was).
OSErr FixedRipple(Host* host, const PixWorld& source, const PixWorld& destination,
                  const RippleBackEndDataBlock& record, RenderQuality quality, bool fieldRendering,
                  PixelChooser** choosers, long chooserCount, ProcessMap* pinMap);

ZKT_END_NAMESPACE
