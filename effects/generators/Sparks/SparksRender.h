// One render of "ZKT Sparks": the frame-wide values, the step window and
// the layers; one emitter record per step read at the step's frame; the
// particle generator's camera, floor, particles and drawing; the overall
// opacity and the composite over the source. Everything the render makes
// is released on every way out.
#pragma once

#include "generators/common/ParticleControls.h"
#include "SparksWindow.h"
#include "controls/AEStandardControls.h"
#include "image/PixWorld.h"
#include "render/particles/GenerationEvent.h"
#include "render/particles/InteractionLayer.h"
#include "render/particles/ParticleMemoryBudget.h"
#include "render/particles/ParticleSystemProperties.h"
#include "shell/ShellLayer.h"

#include <memory>
#include <vector>

ZKT_BEGIN_NAMESPACE

class FilterShell;

namespace AESparksFilterNS {

// The controls that read the spark parameters at other frames, built for
// the parameters' slots outside the effect's list.
struct SparksLocalControls {
    SparksLocalControls();

    AEPointControl producerXY;
    AEFixSliderControl producerZ;
    AEFixSliderControl amount;
    AEFixSliderControl sparkVelocity;
    AEFixSliderControl width;
    AEFixSliderControl height;
    AEFixSliderControl depth;
    AEFixSliderControl velocityVariance;
    AEFixSliderControl gravity;
    AEAngleControl gravityAngle;
    AEFixSliderControl airResistance;
    AEAngleControl tumble;
    AEAngleControl spin;
    AEAngleControl rotate;
    AEFixSliderControl spread;
    AEFixSliderControl spreadCharacter;
    AEPopupControl spreadMode;
    AEPopupControl sparkShape;
    AEPopupControl startColorMode;
    AEColorControl startColor;
    AEFixSliderControl startOpacity;
    AEPopupControl endColorMode;
    AEColorControl endColor;
    AEFixSliderControl endOpacity;
    AEFixSliderControl midpointLocation;
    AEFixSliderControl midpointVariance;
};

// The opacity of a percentage on the build's channel scale: the 16-bit
// build scales by 32768, the 8-bit build by 256; both end at full scale.
EngineChannel OpacityChannel(float percent);

// The overall opacity pass.
using effectframe::ScaleAlpha;

class SparksRender {
public:
    SparksRender(FilterShell& effect, PixWorld& source, PixWorld& output);
    virtual ~SparksRender();
    SparksRender(const SparksRender&) = delete;
    SparksRender& operator=(const SparksRender&) = delete;

    SInt32 Run();

protected:
    // The generator's run and the output, once every record is linked.
    virtual SInt32 Generate();

    const std::vector<GenerationEvent*>& Events() const { return fEvents; }
    const SparksWindow& Window() const { return fWindow; }
    bool OptimizeAlgorithm() const { return fOptimizeAlgorithm; }
    const ParticleSystemProperties* Properties() const { return fProperties.get(); }
    const PixWorld* ReflectWorld() const { return fReflectWorld.get(); }
    const ShortRect& ReflectBox() const { return fReflectBox; }
    const Vector3& ProducerPosition() const { return fProducerPosition; }

private:
    SInt32 Status() const;
    SInt32 SetUp();
    SInt32 FillEvents();
    void FillStep(GenerationEvent& e, SInt32 frame);
    void Release() noexcept;

    FilterShell& fEffect;
    PixWorld& fSource;
    PixWorld& fOutput;
    SparksLocalControls fLocal;

    float fWidthTenth;
    float fHeightTenth;
    float fWidthThird;
    bool fOptimizeAlgorithm = false;
    float fPrecision = 1;
    float fOpacityFactor = 1;
    EnginePixel fWhite;
    PixWorld fEmptyWorld;
    ShellLayer fColorRefLayer;
    PixWorld* fColorRefWorld = nullptr;
    float fCameraDistance = 0, fCameraZoom = 0;
    float fCameraDistanceAlt = 0, fCameraZoomAlt = 0;
    float fFloorLevel = 0, fFloorSize = 0;
    EnginePixel fFloorColor;
    float fBounceFriction = 0;
    SInt32 fTimeStep = 1;
    float fSizeAdjust = 0;
    float fDelayFactor = 1;
    SparksWindow fWindow;
    Vector3 fProducerPosition;
    std::vector<GenerationEvent*> fEvents;
    std::unique_ptr<PixWorld> fAlphaSourceWorld;
    ShortRect fAlphaSourceBox;
    ShellLayer fReflectLayer;
    std::unique_ptr<PixWorld> fReflectWorld;
    ShortRect fReflectBox;
    bool fSolidEdges = false;
    float fGravityNow = 0;
    float fGravityAngleNow = 0;
    float fGravityUnit = 0;
    std::unique_ptr<ParticleSystemProperties> fProperties;
    ParticleByteAccount fBytes;
};

} // namespace AESparksFilterNS

ZKT_END_NAMESPACE
