// Light that streams outward from a light centre: every corner of the frame's
// pixel grid mixes the light carried in from its neighbours nearer the
// centre with its own source light, by an attenuation law of the distance
// bent by bias, noise and a pixel chooser and limited by a radial matte.
// The map is read out as an alpha matte or as the carried image colours.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "foundation/PixTypes.h"
#include "jobs/Job.h"
#include "render/BaseRenderer.h"
#include "render/edges/BinaryEdges.h"
#include "render/edges/ProcessMapCompositor.h"
#include "render/edges/RawPixMap.h"
#include "LightMapParameters.h"
#include "zktport/MacTypes.h"

#include <atomic>

ZKT_BEGIN_NAMESPACE

class BankQueue;
class ChannelProcessMap;
class EdgeLighting;
class NoiseProcessMap;
class PixWorld;
class ProcessMap;

// Views 1..4 paint the attenuation while the map is computed.
enum LightAttenuationView : UInt8 { kLightAttenuationNormal = 0 };

enum LightMapInsideRadiusMode : UInt8 {
    kInsideRadiusFadeOut = 0, // a hole in the middle
    kInsideRadiusFullLight = 1
};

namespace lightatten = lightmaps;

class LightAttenuationMap : public BaseRenderer {
public:
    // The images, maps, rectangle and offset are borrowed; colorImage must
    // be at least as large as dst (paramErr otherwise). Without refRect the
    // source's size is the reference.
    LightAttenuationMap(Host* host, BaseKeyFrame* keyFrame, const PixWorld& src,
                        const PixWorld& dst, ChannelProcessMap* pixelChooserMap,
                        const PixWorld* colorImage, NoiseProcessMap* noiseMap,
                        const ShortRect* refRect, const LongPoint* offset);
    ~LightAttenuationMap() override;
    // The maps and helpers are owned once: a member-wise copy would free
    // them twice.
    LightAttenuationMap(const LightAttenuationMap&) = delete;
    LightAttenuationMap& operator=(const LightAttenuationMap&) = delete;

    void SetLightAttenuationView(UInt8 view) { fViewAttenuation = view >= 1 && view <= 4; }
    void SetLightMapInsideRadiusMode(UInt8 mode);

    // True when the user aborted.
    bool ComputeMap();
    // The quadrants around the seed rows and columns, one job each.
    void ComputeTopLeftLines();
    void ComputeTopRightLines();
    void ComputeBotLeftLines();
    void ComputeBotRightLines();

    void ApplyAlpha(WipeApplyMode mode, float gamma, long alphaOffset);
    void MixColorMap(const LightMixDataBlock& block);

    // The pixel whose corners are rows row, row2 and columns col, col2.
    unsigned long LightIntensity(long row, long col, long row2, long col2) const;
    unsigned long LightIntensity10Bit(long row, long col, long row2, long col2) const;
    unsigned long LightIntensity12Bit(long row, long col, long row2, long col2) const;
    void ApplyNoiseToLightIntensity(long row, long col, unsigned long& intensity) const;

    ProcessMap* GetMaskedIntensityMap() const { return fMaskedMap; }
    ProcessMap* GetIntensityMap() const { return fIntensityMap; }
    ProcessMap* GetChannelMap() const { return fChannelMap; }
    const Raw64BitPixMap& GetColorMap() const { return fColorMap; }
    SInt32 GetTopSeedRow() const { return fTopSeedRow; }
    SInt32 GetBottomSeedRow() const { return fBottomSeedRow; }

    // Read by the gradient colouring of the map.
    ProcessMap* fMaskedMap = nullptr;
    SInt32 fGain = 256; // 8.8
    ChannelProcessMap* fPixelChooserMap = nullptr;
    bool fPCOnLight = false;

protected:
    // The weight of a point's own light, 16.16 (0x10000 = only its own).
    SInt32 Attenuation(SInt32 prev, SInt32 raw, float dist2, SInt32 row, SInt32 col) const;
    SInt32 ComputeRawIntensity(SInt32 row, SInt32 col) const;
    void ComputeRawSourcePixel(Pix64Base& out, SInt32 row, SInt32 col) const;
    void ComputeRawSourcePixel(SInt32 row, SInt32 col);
    SInt32 PreviousIntensity(SInt32 row, SInt32 col, SInt32 prevRow, SInt32 prevCol);
    void PreviousIntensityMixXGTY(SInt32 row, SInt32 col, SInt32 prevRow, SInt32 prevCol,
                                  UInt32& wHorizontal, UInt32& wVertical, UInt32& wDiagonal) const;
    void PreviousIntensityMixYGTX(SInt32 row, SInt32 col, SInt32 prevRow, SInt32 prevCol,
                                  UInt32& wHorizontal, UInt32& wVertical, UInt32& wDiagonal) const;
    SInt32 ComputeXMix(SInt32 row, SInt32 col, SInt32 prevCol) const;
    SInt32 ComputeYMix(SInt32 row, SInt32 prevRow, SInt32 col) const;
    void StoreMattedIntensity(SInt32 row, SInt32 col, float dist2, SInt32 intensity);
    float Dist2(SInt32 row, SInt32 col) const { return fDY2[row] + fDX2[col]; }

    void MakeChannelMap();
    void ComputeFirstLines();
    void ComputeScratchLines();
    void ComputeScratchPoint(SInt32 row, SInt32 col);
    void ComputeScratchLineIntensity(SInt32 row, SInt32 otherRow, SInt32 col, SInt32 prevCol);
    void ComputeScratchColumns(SInt32 row, SInt32 prevRow);
    void ComputeScratchColumnIntensity(SInt32 row, SInt32 prevRow, SInt32 col, SInt32 otherCol);
    void ComputeLineLeft(SInt32 row, SInt32 prevRow);
    void ComputeLineRight(SInt32 row, SInt32 prevRow);
    void ComputeLine(SInt32 row, SInt32 prevRow);
    void ComputeLinesAboveLightSource();
    void ComputeLinesBelowLightSource();

    void CleanUp();

    const PixWorld* fDest = nullptr;
    const PixWorld* fSource = nullptr;
    const PixWorld* fColorImage = nullptr;
    Raw64BitPixMap fColorMap;
    const EnginePixel** fColorRows = nullptr;
    bool fHasColor = false;
    ProcessMap* fIntensityMap = nullptr;
    ProcessMap* fChannelMap = nullptr;
    ProcessMap* fOwnedChannelMap = nullptr;
    NoiseProcessMap* fNoiseMap = nullptr;
    bool fPCOnSource = false, fPCOnAttenuation = false, fPCBoost = false;
    bool fNoiseOnSource = false, fNoiseOnLight = false, fNoiseOnAttenuation = false;
    float fLightY = 0, fLightX = 0;
    float fOuterRadius = 0;
    float fHoldoutRadius = 0;
    float fOuterBlendRadius = 0;
    float fAspect = 0;
    float fRayLength = 0;
    UInt8 fBiasMode = 0;
    float fBiasAmount = 0;
    float fHVBias = 0;
    SInt32 fDirectionalTuning = 0;
    UInt8 fInsideRadiusMode = 0;
    float fInnerRadius2 = 0, fInnerBlend2 = 0, fOuterRadius2 = 0, fOuterBlend2 = 0;
    float fHoldout2 = 0, fRayLength2 = 0;
    UInt8 fLightFrom = 0;
    UInt8 fAttenuationType = 0;
    float fMaxAttenuation = 1;
    SInt32 fTopSeedRow = 0, fBottomSeedRow = 0;
    float* fDX2 = nullptr;
    float* fDX = nullptr;
    float* fDY2 = nullptr;
    float* fDY = nullptr;
    SInt32 fWidth = 0, fHeight = 0;
    float fRefWidth2 = 0;
    SInt32 fStepPower = 1;
    SInt32 fLightOpacity = 256;
    bool fOpaqueLight = false, fPlainOpacity = false;
    float fNoiseIntensity = 0;
    float fNoiseScale = 0;
    BinaryEdgesDataBlock fEdgeSettings;
    BinaryEdges* fBinaryEdges = nullptr;
    bool fCartoonEdges = false;
    float fEdgeBloom = 0;
    float fSmoothDetails = 0;
    EdgeLighting* fEdgeLighting = nullptr;
    bool fPlainEdges = false;
    float fEdgeIntensity = 0;
    SInt32 fOffsetX = 0, fOffsetY = 0;
    bool fViewAttenuation = false;
    SInt32 fLightThreshold = 0;
    SInt32 fSourceThreshold = 0;
    // Set by a quadrant that was told to stop; the others stop at their next check.
    std::atomic<bool> fAborted{false};

private:
    void ComputeSeedColumns(SInt32& c0, SInt32& c1) const;
    SInt32 NoiseAt(SInt32 row, SInt32 col) const;
    SInt32 ChooserAt(SInt32 row, SInt32 col) const;
    SInt32 PixelLight(SInt32 row, SInt32 col, SInt32 row2, SInt32 col2, bool noise,
                      int shift) const;
    unsigned long AlphaFromIntensity(unsigned long intensity) const;
    unsigned long ChannelIntensity(long row, long col, long row2, long col2) const;
    void ComputeLinePoint(SInt32 row, SInt32 col, SInt32 prevRow, SInt32 prevCol);
    void ComputeSeedStep(SInt32 row, SInt32 col, SInt32 pRow, SInt32 pCol, SInt32 qRow, SInt32 qCol,
                         UInt32 w);
    void FinishPoint(SInt32 row, SInt32 col, float dist2, SInt32 prev, SInt32 raw, SInt32 t);
    bool QuadrantStops(SInt32 row);
    // A quadrant's rows and columns outward from the seeds: index i is row
    // first + i * step, index j column colFirst + j * colStep.
    struct QuadrantSpan {
        SInt32 first = 0, step = 1, rows = 0;
        SInt32 colFirst = 0, colStep = 1, columns = 0;
    };
    QuadrantSpan SpanOf(UInt8 quadrant) const;
    // Rows i0 .. i1 and columns j0 .. j1 (by index) of a quadrant, whose
    // points before them in their rows and toward the seed rows are done.
    void ComputeTile(UInt8 quadrant, long i0, long i1, long j0, long j1);
    // Every quadrant in tiles on the queue, a wavefront of tiles at a time.
    void ComputeQuadrantTiles(BankQueue* queue);
};

// One quadrant of a map's computation: 0 top left, 1 top right, 2 bottom
// left, 3 bottom right.
class LightZoomTask : public Job {
public:
    LightZoomTask(LightAttenuationMap* map, UInt8 quadrant) : fMap(map), fQuadrant(quadrant) {}
    void Process() override;

private:
    LightAttenuationMap* fMap;
    UInt8 fQuadrant;
};

ZKT_END_NAMESPACE
