// Takes every output pixel from another frame of the clip: the map's level,
// pulled toward the current frame by the map's transparency and the pixel
// choosers, names a fetched frame or the blend of two neighbouring ones.
// The renderer works out the window of frames to fetch; the caller fetches
// them, hands them over and keeps them until the pass is done.
#pragma once

#include "foundation/PixTypes.h"
#include "render/BaseRenderer.h"

#include <cstdint>
#include <memory>
#include <vector>

ZKT_BEGIN_NAMESPACE

class KeyFrame;
class PixWorld;
class PixelChooser;

namespace TimeDisplacementFilterNS {

// Keyframe IDs the effect writes and the renderer reads.
enum : uint32_t {
    kKeyAmount = 0x5a0001,
    kKeyReferenceLevel = 0x5a0002,
    kKeyFrameBlending = 0x5a0003,
    kKeyDeinterlace = 0x5a0004,
    kKeyChannel = 0x5a0005,
    kKeyEndBehavior = 0x5a0006,
    kKeyViewMap = 0x5a0007,
    kKeyGamma = 0x5a0008,
    kKeyMapBehavior = 0x80a,
    kKeyPreBlur = 0x15d,
    kKeyBlurThreshold = 0x15e,
    kKeyBlackLevel = 0x15f,
    kKeyWhiteLevel = 0x160
};

#if ZKT_IS_16BIT
constexpr SInt32 kTopLevel = 4096;     // map levels 0..4096
constexpr SInt32 kLevelDivisor = 4096; // time of a level: v * (b - a) / divisor + a
constexpr SInt32 kInvertFrom = 4096;   // level inverted for an amount not above 0
constexpr SInt32 kFullWeight = 32768;
constexpr SInt32 kFullAlpha = 0x8000;
constexpr SInt32 kAlphaShift = 15;
constexpr SInt32 kGrayLevel = 2048;
#else
constexpr SInt32 kTopLevel = 255;
constexpr SInt32 kLevelDivisor = 256;
// 256 - v would index past the table at v = 0.
constexpr SInt32 kInvertFrom = 255;
constexpr SInt32 kFullWeight = 255;
constexpr SInt32 kFullAlpha = 255;
constexpr SInt32 kAlphaShift = 8;
constexpr SInt32 kGrayLevel = 128;
#endif
constexpr SInt32 kTableSize = kTopLevel + 1;

// A frame weight scaled by the pixel's alpha.
UInt32 GetAlphaWeight(const EnginePixel& pixel, UInt32 weight);
// (valueA * weightA + valueB * weightB) / weightSum, unsigned 32-bit.
UInt32 WeightedMean(UInt32 valueA, UInt32 weightA, UInt32 valueB, UInt32 weightB, UInt32 weightSum);
// The alpha-weighted mean of two frames' colours, their weighted alphas'
// sum as alpha.
void MixFramePixels(const EnginePixel& a, const EnginePixel& b, EnginePixel& out, UInt32 weightA,
                    UInt32 weightB);

class TimeDisplacementRenderer : public BaseRenderer {
public:
    // doubleRate: the host steps through fields (or is Avid's).
    TimeDisplacementRenderer(Host* host, KeyFrame& keyFrame, bool doubleRate);
    ~TimeDisplacementRenderer() override;
    TimeDisplacementRenderer(const TimeDisplacementRenderer&) = delete;
    TimeDisplacementRenderer& operator=(const TimeDisplacementRenderer&) = delete;

    long GetMapBehavior() const { return fMapBehavior; }
    bool GetViewMap() const { return fViewMap; }
    void SetPixelChoosers(PixelChooser* const* list, unsigned long count);
    void SetMapWorld(const PixWorld* map) { fMapWorld = map; }
    // The number of frames to fetch; 0 with "View Map" and for a current
    // frame outside the clip.
    long ComputeFrameRange(long currentFrame, long totalFrames);
    long GetFirstFrame() const { return fFirstFrame; }
    long GetLastFrame() const { return fLastFrame; }
    bool IsFieldStepped() const { return fDoubleRate && !fDeinterlace; }
    void SetFrameWorlds(const PixWorld* const* worlds) { fFrameWorlds = worlds; }
    // True when the user aborted; lines written so far stay.
    bool Render(PixWorld& dest);

    // Run by Render; the tables are open to checks.
    void BuildFrameTables();
    SInt32 GetZeroIndex() const { return fZeroIndex; }
    long GetFrameCount() const { return fFrameCount; }
    long GetCurrentIndex() const { return fCurrentIndex; }
    float GetAmount() const { return fAmount; }
    float GetStartTime() const { return fStartTime; }
    float GetEndTime() const { return fEndTime; }
    bool GetFrameBlending() const { return fFrameBlending; }
    const SInt32* GetFrameTable() const { return fFrameTable.get(); }
    const SInt32* GetThisWeights() const { return fThisWeight.get(); }
    const SInt32* GetNextWeights() const { return fNextWeight.get(); }
    const SInt32* GetLevelsTable() const { return fLevelsTable.get(); }

    // One pixel's steps of the pass.
    UInt16 GetMapValue(const EnginePixel& pixel) const;
    long GetTableIndex(const EnginePixel& pixel) const;
    long ApplyChooserWeights(long index, SInt32* const* chooserLines) const;
    void ApplyLevelsToLine(EnginePixel* dest, const EnginePixel* source, long count) const;

private:
    long FrameForTime(float time, long currentFrame, long clipEnd) const;
    void DrawMapView();
    // Row y of the displaced frame; lines and chooserLines are the row's
    // scratch.
    void RenderRow(const PixWorld& dest, const std::vector<const PixWorld*>& frames,
                   std::vector<const EnginePixel*>& lines, SInt32* chooserLines[2], SInt32 y,
                   SInt32 width) const;

    long fFirstFrame = 0;
    long fLastFrame = 0;
    SInt32 fChannel = 0;
    float fAmount = 0;
    long fMapBehavior = 0;
    float fBlackLevel = 0;
    float fWhiteLevel = 255;
    float fPreBlur = 0;
    float fBlurThreshold = 0;
    bool fViewMap = false;
    float fReferenceLevel = 127.5f;
    SInt32 fZeroIndex = 0;
    bool fFrameBlending = false;
    bool fDeinterlace = false;
    UInt8 fEndBehavior = 0;
    bool fDoubleRate = false;
    PixelChooser* fChoosers[2] = {nullptr, nullptr};
    unsigned long fChooserCount = 0;
    const PixWorld* fMapWorld = nullptr;
    float fStartTime = 0;
    float fEndTime = 0;
    long fFrameCount = 0;
    const PixWorld* const* fFrameWorlds = nullptr;
    long fCurrentIndex = 0;
    std::unique_ptr<SInt32[]> fFrameTable;
    std::unique_ptr<SInt32[]> fThisWeight;
    std::unique_ptr<SInt32[]> fNextWeight;
    PixWorld* fDestWorld = nullptr;
    std::unique_ptr<SInt32[]> fLevelsTable;
    std::unique_ptr<PixWorld> fFittedMap;
    // Frames of another size than the output, resampled to it.
    std::vector<std::unique_ptr<PixWorld>> fResizedFrames;
};

} // namespace TimeDisplacementFilterNS

ZKT_END_NAMESPACE
