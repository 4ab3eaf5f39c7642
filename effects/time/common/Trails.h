// The trail renderer of the trail effects: copies of the layer taken from
// other frames, each placed by its accumulated geometry, faded and run
// through its inserts, composited one after another, then the source in
// front of them, behind them, or left out.
#pragma once

#include "TrailGeometry.h"
#include "render/time/TrailInsert.h"
#include "ZktConfig.h"
#include "image/PixelApplyMode.h"
#include "jobs/HostDependent.h"
#include "render/compositing/LayeredCompositeDataBlock.h"

#include <functional>
#include <memory>

ZKT_BEGIN_NAMESPACE

class JitterMaker;
class ShellLayer;
class Matrix4;
class PixWorld;
struct DistortionData;

// One frame's snapshot of the trail controls.
struct TrailsSettings {
    TrailGeometry sourceGeometry;
    TrailGeometry trailStep;
    TrailGeometry feedback;
    float frameSeparation = 0;
    long trailCount = 0;
    float trailIntensity = 100;
    bool autoFade = false;
    float manualFade = 100;
    float scaleAcceleration = 0;
    float displacementAcceleration = 0;
    float displacementAngleAcceleration = 0;
    float rotationAcceleration = 0;
    float tumbleAcceleration = 0;
    float spinAcceleration = 0;
    PixelApplyMode applyMode = ePixelApplyNormal;
    PixelApplyMode applyMixFrom = ePixelApplyNormal;
    unsigned long applyMix = 100;
    float sourceOpacity = 100;
    UInt8 useApplySettings = 0;
    UInt8 renderOrder = 0;
    UInt8 compositeTrails = 0;
    bool animateAtSourceTime = false;
    bool trailsBeforeStart = false;
    TrailInsert inserts[3];
    bool insertAlphaQuality = false;
};

// What re-reads the frame-dependent settings at a trail's own frame: the
// effect class of each trail effect.
class TrailsSettingsReader {
public:
    virtual ~TrailsSettingsReader() = default;
    virtual void GetSettingsAtFrame(long frame, TrailsSettings& settings) = 0;
    virtual void GetInsertValuesAtFrame(long frame, long insert, TrailInsert& out) = 0;
};

struct TrailCopy {
    TrailGeometry geometry;
    float opacity = 0; // percent
    TrailInsert inserts[3];
};

class Trails;

class TrailCopyRenderer {
public:
    void Init(const TrailsSettings* settings, const TrailCopy& copy, Trails* owner);
    void SetIntensity(float intensityPercent);
    float GetOpacity() const { return fOpacityLevel; }
    void ApplyJitter(const JitterMaker& maker, long trail);
    // The copy from the image of its frame into destination.
    void Render(Host* host, const PixWorld& source, const PixWorld& destination);

    const TrailCopy& GetCopy() const { return fCopy; }
    bool GeometryNeeded() const { return fGeometryNeeded; }
    long ActiveInserts() const { return fActiveInserts; }

private:
    const TrailsSettings* fSettings = nullptr;
    TrailCopy fCopy;
    Trails* fOwner = nullptr;
    float fOpacityLevel = 0; // 0..256
    bool fGeometryNeeded = false;
    long fActiveInserts = 0;
};

// The copy before its first trail step.
void InitCopyGeometry(TrailCopy& copy, const TrailsSettings& settings);
// The layer transform of g (scaled about the destination's centre, moved,
// turned about the pivot, through the engine's camera) into matrix.
void PostTrailGeometry(Host* host, const TrailGeometry& g, const ShortRect& destination,
                       Matrix4& matrix);
// percent x 2.565, truncated toward zero: 100 gives 256.
long PercentTo256(float percent);

// Checks the layer out at a trail's frame into layer; a non-zero answer (the
// shell's error status) ends the trails.
using TrailFrameCheckout = std::function<SInt32(long frame, std::unique_ptr<ShellLayer>& layer)>;

class Trails : public HostDependent {
public:
    Trails(Host* host, const TrailsSettings& settings, const PixWorld* output, bool outputEmpty,
           long frame, TrailsSettingsReader* filter);
    ~Trails() override;
    Trails(const Trails&) = delete;
    Trails& operator=(const Trails&) = delete;

    void FreeBuffers();
    // How many frames before the current one trail index lies.
    long CopyFrameOffset(long index) const;
    // Trail index drawn from frameImage into the output; true when the host
    // asks to stop.
    bool CompositeCopy(long index, const PixWorld& frameImage);
    void CompositeSource(const PixWorld& source);
    // The driver's part around the copies: the source laid into the output
    // first, or the output cleared; then every trail in render order, each
    // from its frame's layer (checked in before the next), ending with the
    // checkout's error or 517 on the user's abort; then the source when it
    // was not laid first.
    void LayDownSource(const PixWorld& source, bool first) const;
    SInt32 DrawTrails(const PixWorld& currentImage, const TrailFrameCheckout& checkout);

    void StepCopyGeometry(TrailCopy& copy, const TrailsSettings& settings, long n) const;
    void ApplyJitter(const JitterMaker& maker);
    bool HasSourceInserts();
    void ApplySourceInserts(const PixWorld& source, const PixWorld& destination, long frame);
    // The polygon resampling of g from source onto destination. False when
    // the placed layer reaches the eye or past it (or a corner is not
    // finite): nothing is to be drawn then.
    bool SetupGeometryDistortion(const PixWorld& source, const PixWorld& destination,
                                 const TrailGeometry& g, DistortionData& dd, Matrix4& matrix,
                                 Vector2 sourceQuad[4], Vector2 polygon[4]);

    const TrailsSettings& GetSettings() const { return fSettings; }
    const TrailCopyRenderer& GetCopy(long index) const { return fCopies[index]; }
    TrailCopyRenderer& GetCopy(long index) { return fCopies[index]; }
    const LayeredCompositeDataBlock& GetBlend() const { return fBlend; }
    bool OutputEmpty() const { return fOutputEmpty; }
    bool AppliesToTrails() const { return fApplyToTrails; }
    bool AppliesToSource() const { return fApplyToSource; }

private:
    // Resamples source by g into a transparent image of the output's size.
    void PlaceSource(const PixWorld& source, const PixWorld& into, const TrailGeometry& g);

    TrailsSettingsReader* fFilter;
    TrailsSettings fSettings;
    std::unique_ptr<TrailCopyRenderer[]> fCopies;
    std::unique_ptr<PixWorld> fScratch;
    bool fOutputEmpty;
    const PixWorld* fOutput;
    LayeredCompositeDataBlock fBlend;
    bool fApplyToTrails = false;
    bool fApplyToSource = false;
    long fFrame;
    TrailInsert fSourceInserts[3];
};

ZKT_END_NAMESPACE
