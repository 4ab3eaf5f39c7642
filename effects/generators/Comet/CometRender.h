// One render of "ZKT Comet": the frame-wide values, the colour sources, the
// step window and the head's path; one emitter record per step read at the
// step's frame; the particle generator's camera, path, floor, particles and
// drawing; the blur, the opacity boost and the composite over the source.
// Everything the render makes is released on every way out.
#pragma once

#include "CometWindow.h"
#include "generators/common/ParticleControls.h"
#include "controls/AEStandardControls.h"
#include "image/PixWorld.h"
#include "render/particles/GenerationEvent.h"
#include "render/particles/ParticleMemoryBudget.h"
#include "render/particles/ParticleSystemProperties.h"
#include "shell/ShellLayer.h"

#include <memory>
#include <vector>

ZKT_BEGIN_NAMESPACE

class FilterShell;

namespace AECometFilterNS {

// The controls that read the comet's parameters at other frames, built for
// the parameters' slots outside the effect's list.
struct CometLocalControls {
    CometLocalControls();

    AEFixSliderControl particleDensity;
    AEFixSliderControl particleVelocity;
    AEFixSliderControl velocityVariance;
    AEFixSliderControl gravity;
    AEAngleControl gravityAngle;
    AEFixSliderControl airResistance;
    AEAngleControl tumble;
    AEAngleControl spin;
    AEAngleControl rotate;
    AEFixSliderControl spread;
    AEPopupControl compositing;
    AEPopupControl particleShape;
    AEColorControl startColor;
    AEFixSliderControl startOpacity;
    AEFixSliderControl startSize;
    AECheckboxControl useMidpoint;
    AEFixSliderControl midpointLocation;
    AEColorControl midpointColor;
    AEFixSliderControl midpointOpacity;
    AEFixSliderControl midpointSize;
    AEColorControl endColor;
    AEFixSliderControl endOpacity;
    AEFixSliderControl endSize;
    AEFixSliderControl sizeVariance;
    AEFixSliderControl midpointVariance;
};

// A percentage on the build's channel scale: x 327.68 (x 2.55 in 8 bits),
// truncated and held to full scale, so that 100 gives a level below full.
EngineChannel CometOpacity(float percent);

// The blur's radius in 24.8 fixed point for "Blur" on an output width.
SInt32 CometBlurRadius(float blur, SInt32 width);

class CometRender {
public:
    CometRender(FilterShell& effect, PixWorld& source, PixWorld& output);
    virtual ~CometRender();
    CometRender(const CometRender&) = delete;
    CometRender& operator=(const CometRender&) = delete;

    SInt32 Run();

protected:
    // The generator's run and the output, once every record is linked.
    virtual SInt32 Generate();

    const std::vector<GenerationEvent*>& Events() const { return fEvents; }
    const CometWindow& Window() const { return fWindow; }
    const Vector3& SourcePoint() const { return fSourcePoint; }
    const Vector3& DestinationPoint() const { return fDestinationPoint; }
    const PixWorld& MidColorImage() const { return fMidColorImage; }
    const PixWorld& EndColorImage() const { return fEndColorImage; }
    bool OptimizeAlgorithm() const { return fOptimizeAlgorithm; }

private:
    SInt32 Status() const;
    SInt32 SetUp();
    SInt32 FillEvents();
    void FillStep(GenerationEvent& e, SInt32 frame);
    void Release() noexcept;

    FilterShell& fEffect;
    PixWorld& fSource;
    PixWorld& fOutput;
    CometLocalControls fLocal;

    float fWidthTenth;
    float fHeightTenth;
    float fWidthThird;
    bool fOptimizeAlgorithm = false;
    float fPrecision = 1;
    float fOpacityFactor = 1;
    EnginePixel fWhite;
    PixWorld fEmptyWorld;
    PixWorld fStartColorImage;
    PixWorld fMidColorImage;
    PixWorld fEndColorImage;
    ShellLayer fStartColorLayer;
    float fCameraDistance = 0, fCameraZoom = 0;
    float fCameraDistanceAlt = 0, fCameraZoomAlt = 0;
    float fCharacter = 0;
    float fDelayFactor = 1;
    SInt32 fTimeStep = 1;
    CometWindow fWindow;
    Vector3 fSourcePoint;
    Vector3 fDestinationPoint;
    std::vector<GenerationEvent*> fEvents;
    std::unique_ptr<PixWorld> fProductionWorld;
    std::unique_ptr<PixWorld> fInteractionWorld;
    float fGravityNow = 0;
    float fGravityAngleNow = 0;
    float fGravityUnit = 0;
    ParticleSystemProperties fProperties;
    ParticleByteAccount fBytes;
};

} // namespace AECometFilterNS

ZKT_END_NAMESPACE
