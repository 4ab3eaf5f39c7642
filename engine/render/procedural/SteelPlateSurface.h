// A riveted steel plate: bevelled edges, a frame of rivets inside the bevel
// and, within the frame, a grid of raised shapes; or, in shape-only mode,
// the shapes tiled over the whole map. The heights are written one row at
// a time from a rivet tile and a shape tile built once per generation.
#pragma once

#include "BumpMap.h"

ZKT_BEGIN_NAMESPACE

enum PatternShape : UInt8 {
    RoundBolt = 0,
    Hexnut = 1,
    Lugnut = 2,
    CappedLugnut = 3,
    Star = 4,
    Diamond = 5,
    Crosshatch = 6
};

class SteelPlateSurface : public BumpMap {
public:
    static constexpr uint32_t kPatternType = 0x07D10076;
    static constexpr uint32_t kPlateGap = 0x07D10078;
    static constexpr uint32_t kPlateWidthRatio = 0x07D10079;
    static constexpr uint32_t kRivetSize = 0x07D1007B;
    static constexpr uint32_t kShapeSize = 0x07D1007C;
    static constexpr uint32_t kRivetCountX = 0x07D1007D;
    static constexpr uint32_t kRivetCountY = 0x07D1007E;
    static constexpr uint32_t kShapeCountX = 0x07D1007F;
    static constexpr uint32_t kShapeCountY = 0x07D10080;
    static constexpr uint32_t kRivetOffset = 0x07D10081;
    static constexpr uint32_t kShapeAreaScaleX = 0x07D10082;
    static constexpr uint32_t kShapeAreaScaleY = 0x07D10083;
    static constexpr uint32_t kRivetShape = 0x07D10084;
    static constexpr uint32_t kShape = 0x07D10085;

    SteelPlateSurface(int width, int height, bool color) : BumpMap(width, height, color) {}
    ~SteelPlateSurface() override;

    // The Steel Plate effect's surface, generated; null when it cannot be
    // made. The caller deletes it.
    static SteelPlateSurface* CreateSurf(BaseKeyFrame* keyFrame, Host* host);
    static void InitParameterMap(ParamDescription& description, bool valuesLimitedToSliderRange);
    static void BuildRenderKey(BaseKeyFrame& keyFrame, RenderKey& key, int instance);

    void fGenerateMap() override;

    // The layout, in map cells; computed by each generation and kept.
    int32_t fPlateGap = 0;
    float fReliefScale = 0;
    float fPlateLevel = 0;
    float fAxisA2 = 0;
    float fAxisB2 = 0;
    int32_t fRivetCountX = 0;
    int32_t fRivetCountY = 0;
    UInt8 fPattern = 0;
    float fAmplitude = 0;
    float** fRivetBuffer = nullptr;
    float** fShapeBuffer = nullptr;
    int32_t fShapeSize = 0;
    int32_t fRivetSize = 0;
    int32_t fInnerWidth = 0;
    int32_t fInnerHeight = 0;
    float fShapeAreaScaleX = 0;
    float fShapeAreaScaleY = 0;
    int32_t fShapeCountX = 0;
    int32_t fShapeCountY = 0;
    int32_t fShapeGapX = 0;
    int32_t fShapeGapY = 0;
    int32_t fShapeAreaWidth = 0;
    int32_t fShapeAreaHeight = 0;
    int32_t fShapeMarginX = 0;
    int32_t fShapeMarginY = 0;
    int32_t fRivetGapX = 0;
    int32_t fRivetGapY = 0;
    int32_t fRivetMargin = 0;
    int32_t fSliceStartX = 0;
    int32_t fSliceEndX = 0;
    int32_t fSliceStartY = 0;
    int32_t fSliceEndY = 0;
    int32_t fRivetOffset = 0;
    int32_t fRightBevelStart = 0;
    int32_t fMiddleEnd = 0;
    UInt8 fRivetShape = 0;
    UInt8 fAreaShape = 0;
    int32_t fRivetStart = 0;
    int32_t fRivetClip = 0;
    int32_t fFirstRivetEnd = 0;
    int32_t fTopRivetEnd = 0;
    float fSlope = 0;
    float fRivetSpanX = 0;
    float fRivetSpanY = 0;
    float fRivetSpacingX = 0;
    float fRivetSpacingY = 0;
    int32_t fBottomRivetEnd = 0;
    int32_t fBottomRivetStart = 0;

    // Layout (the modes with rivets, and shape-only mode).
    void GetShapeInfo();
    void GetShapeInfoNoBound();

    // Tiles: n rows of n heights.
    void ConstructShape(PatternShape shape, int n, float** tile);
    void ConstructCircle(int n, float** tile);
    void ConstructCircleWithCross(int n, float** tile);
    void ConstructHexagon(int n, float** tile);
    void ConstructHexagonWithBolt(int n, float** tile);
    void ConstructStar(int n, float** tile);
    void ConstructDiamond(int n, float** tile);
    void ConstructDiLines(int n, float** tile);
    bool ClockEclip(float x, float y, float& out) const;
    bool CClockEclip(float x, float y, float& out) const;
    // False, with the host's memory alert, when a tile cannot be had.
    bool AlloctRivetBuffer();
    bool AlloctInShapeBuffer();
    void CleanRivetBuffer();
    void CleanInShapeBuffer();

private:
    class Rows;
    friend class Rows;
};

ZKT_END_NAMESPACE
