// The base of every wipe transition renderer. It reads what the wipes share
// from the keyframe (completion, inversion, output mode, influence, textures,
// post processing, borders), builds the per-frame tables and maps, runs the
// subclass's RenderLine over every line in bands, then post-processes the
// matte, applies the output mode and lays the result over the background
// with the borders. A subclass supplies only the geometry: its distance
// tables and the per-line transition values.
//
// Every pixel gets a transition value 0..1024; the output table turns it
// into an alpha (direct path) or a matte level 0..1024 (matte path). High
// keeps the foreground, low reveals the background.
#pragma once

#include "DistanceTable.h"
#include "SquareRootByLookup.h"
#include "WipeBorder.h"
#include "ZktConfig.h"
#include "foundation/PixTypes.h"
#include "image/PixWorld.h"
#include "render/BaseRenderer.h"
#include "render/edges/ProcessMapCompositor.h"

#include <cstdint>
#include <memory>
#include <vector>

ZKT_BEGIN_NAMESPACE

class ChannelProcessMap;
class NoiseProcessMap;
class ParametricGradient;
class RGBMix;
struct CompositeDataBlock;

namespace wipeparams {
enum : uint32_t {
    kStartX = 0x710001,
    kStartY = 0x710002,
    kOutput = 0x710009,
    kSquared = 0x71000A,
    kVarianceStrength = 0x710012,
    kInfluenceIntensity = 0x710016,
    kChannel = 0x71001A,
    kBlur = 0x71001B,
    kTexture = 0x710021,
    kBidirectionalInfluence = 0x710024,
    kInfluence = 0x710025,
    kTextureIntensity = 0x710026,
    kNoiseFlag = 0x710029,
    kGamma = 0x71002B,
    kPostBlur = 0x71002C,
    kPostChoke = 0x71002D,
    kAlphaOffset = 0x71002E,
    kAnimation = 0x710038,
    kCompletion = 0x710039,
    kInvert = 0x71003A,
    kBidirectionalTextures = 0x710054,
    kInfluenceChoke = 0x71006F,
    kInfluenceThreshold = 0x710070,
    kInfluenceSoftness = 0x710071,
    kBackgroundSwap = 0x71008A,
    kNoiseSize = 0x5E002A,
    kNoisePhase = 0x5E002D,
    kNoiseIntensity = 0x5E0063,
    kFractalIntensity = 0x5E008F
};
} // namespace wipeparams

// Internal output codes: 0 to 7 are the map compositor's wipe modes
// (WipeApplyMode); these are the wipe renderer's own.
enum WipeOutputCode : UInt8 {
    kWipeNoOutput = 7, // the line is left alone
    kWipeBordersOnly = 9,
    kWipeBordersWithSource = 10,
    kWipeZoom = 11,
    kWipeZoomIndependent = 12
};

// The rows one line of the line pass reads and writes.
struct WipeLine {
    UInt32 row = 0;
    EnginePixel* dest = nullptr;
    const EnginePixel* source = nullptr;
    const EnginePixel* background = nullptr; // null without a background
    SInt32* matte = nullptr;                 // the matte path's row
    EnginePixel* border = nullptr;           // the matte path's border row
    const SInt32* influence = nullptr;       // null outside the influence map
    SInt32 influenceWidth = 0;
    const SInt32* noise = nullptr;
};

class WipeRenderer : public BaseRenderer {
public:
    enum { kTransitionFull = 1024, kMaxBorders = 4 };

    // The foreground's size is the frame's. texture (0..1024) belongs to the
    // effect; background and composite may be null.
    WipeRenderer(Host* host, BaseKeyFrame* keyFrame, const PixWorld& foreground,
                 const PixWorld& destination, const PixWorld& influence, ChannelProcessMap* texture,
                 ChannelProcessMap* second, float* table, UInt32 tableCount,
                 const PixWorld* background, CompositeDataBlock* composite);
    ~WipeRenderer() override;
    WipeRenderer(const WipeRenderer&) = delete;
    WipeRenderer& operator=(const WipeRenderer&) = delete;

    // Renders the wipe into the destination; true when the user aborted.
    bool Render();
    // One line; called concurrently for different lines.
    virtual void RenderLine(SInt32 line) = 0;

    void MakeOutputLookupTable();
    float ScaleValueTo1(float x) const { return 1.0f + (x - 1.0f) * fRampStart; }
    void AdjustInfluenceExcursionLimits(SInt32 a, SInt32 b);
    void SetBorderWorld(UInt32 index, const PixWorld* world);
    void SetGradient(ParametricGradient* gradient) { fGradient = gradient; }
    void CleanUp();

    // The background composite of one pixel, fg in place.
    void CompositeBackgroundPixel(EnginePixel& fg, const EnginePixel& bg) const;
    // The destination over the background, in place.
    void CompositeBackgroundPixMap(const PixWorld& background);

    void InitializeWipeBorders(float edge);
    float GetBorderThickness(int i) const;
    bool HasNoOffsetBorders() const;
    void ComputeMaxBorderThickness(float& inner, float& outer) const;
    void ApplyBorders(EnginePixel& pixel, SInt32 distance, SInt32 position, UInt32 row,
                      UInt32 column) const;

    // Read-only views for the effects and tests.
    UInt8 GetOutputMode() const { return fOutputMode; }
    bool IsMatteMode() const { return fMatteMode; }
    float GetRemaining() const { return fRemaining; }
    UInt32 GetBorderCount() const { return fBorderCount; }
    const WipeBorder& GetBorder(int i) const { return fBorders[i]; }
    const SInt32* GetOutputTable() const { return fOutputTable.data(); }
    SInt32 GetExcursionHigh() const { return fExcursionHigh; }
    SInt32 GetExcursionLow() const { return fExcursionLow; }

protected:
    virtual void MakeDistanceTables() = 0;
    // The influence, fractal and noise amounts kept only where the
    // "Influence" and "Texture" choices use them.
    void GateModulationAmounts();
    // fDistanceTables: the inner and outer tables, then each active
    // border's four.
    void ListDistanceTables();

    // The rows of line row for the output step.
    WipeLine BeginLine(SInt32 row) const;
    // The 24.8 influence, white-noise and texture terms added to a distance,
    // saturated to 32 bits.
    SInt32 Modulate(SInt32 d, const WipeLine& line, UInt32 column) const;
    // The output step of one pixel: index 0..1024, distance d and table
    // position p for the borders; early pixels get no border.
    void OutputPixel(const WipeLine& line, UInt32 column, SInt32 index, SInt32 d, SInt32 p,
                     bool early) const;

    // Reads border i's settings; false when it is not active.
    bool ReadBorder(int i, float& thickness, float& offset, SInt32& opacity) const;

    PixWorld fDestWorld, fSourceWorld, fInfluenceWorld;
    const PixWorld* fBackgroundWorld = nullptr;
    float fWidthSq = 0;
    float fFrameHeight = 0;
    ParametricGradient* fGradient = nullptr;
    float fSoftness = 0;
    float fCentreRow = 0, fCentreColumn = 0;
    float fCentreY = 0, fCentreX = 0;
    bool fInvert = false;
    std::vector<SInt32> fOutputTable;
    std::unique_ptr<DistanceTable> fInnerTable, fOuterTable;
    // 24.8 squared and plain horizontal distance to the centre per column;
    // the squares pass 2^31 on UHD frames.
    std::vector<int64_t> fColumnDx2;
    std::vector<SInt32> fColumnDx;
    float* fTable = nullptr;
    UInt32 fTableCount = 0;
    UInt8 fOutputMode = 0;
    bool fSquaredMode = false;
    bool fFieldRendering = false;
    float fRowStep = 1.0f;
    float fPixelAspect = 1.0f;
    UInt32 fHeight = 0, fWidth = 0;
    int64_t fSmallestRSQ = 0x800000, fLargestRSQ = 0x800000;
    BaseKeyFrame* fKeyFrame = nullptr;
    float fVarianceBlend = 0;
    std::unique_ptr<NoiseProcessMap> fNoiseMap;
    ChannelProcessMap* fTextureMap = nullptr;
    std::unique_ptr<ChannelProcessMap> fInfluenceMap;
    std::unique_ptr<ChannelProcessMap> fMatteMap;
    float fInfluenceDistance = 0;
    UInt8 fInfluenceChannel = 0;
    SInt32 fInfluenceAmount = 0, fFractalAmount = 0, fNoiseAmount = 0;
    SInt32 fInfluenceBias = 0, fFractalBias = 0, fNoiseBias = 0;
    bool fHasMaps = false;
    bool fMatteMode = false;
    float fPostBlur = 0, fPostChoke = 0;
    bool fAnimated = false;
    float fRemaining = 1.0f;
    float fRampBoth = 1.0f, fRampStart = 1.0f;
    CompositeDataBlock* fCompositeData = nullptr;
    std::unique_ptr<RGBMix> fMixer;
    UInt32 fBorderCount = 0;
    WipeBorder fBorders[kMaxBorders];
    const PixWorld* fBorderWorlds[kMaxBorders] = {};
    // Every table to vary and scale: inner, outer, then four per border.
    std::vector<DistanceTable*> fDistanceTables;
    std::unique_ptr<PixWorld> fBorderOutput;
    float fBorderScale = 1.0f;
    std::unique_ptr<SquareRootByLookup> fSquareRoot;
    UInt32 fAngleSteps = 1;
    SInt32 fExcursionHigh = 0, fExcursionLow = 0;

private:
    // The frame at one end of the transition, written without building
    // anything; false when the shortcut does not apply.
    bool RenderShortcut();
    void MakeInfluenceMap();
    void ApplyMatte(const PixWorld& resampleSource, bool swap);
    void Zoom(const PixWorld& resampleSource, bool inverse);
};

ZKT_END_NAMESPACE
