// A brick wall in running bond: four brick cells across and four courses
// down the map, every other course shifted by half a brick, mortar joints
// with smooth edges, optionally worn and roughened by noise, and each brick
// coloured from a small table of variations around the base colour.
#pragma once

#include "BumpMap.h"

ZKT_BEGIN_NAMESPACE

class BrickSurface : public BumpMap {
public:
    static constexpr uint32_t kBrickColor = 0x07D1006A;
    static constexpr uint32_t kBrickColorPattern = 0x07D1006B;
    static constexpr uint32_t kHueVariation = 0x07D1006C;
    static constexpr uint32_t kSaturationVariation = 0x07D1006D;
    static constexpr uint32_t kLightnessVariation = 0x07D1006E;
    static constexpr uint32_t kMortarColor = 0x07D1006F;
    static constexpr uint32_t kBrickWidth = 0x07D10070;
    static constexpr uint32_t kBrickHeight = 0x07D10071;
    static constexpr uint32_t kMortarThickness = 0x07D10072;
    static constexpr uint32_t kCoarsenessScale = 0x07D10074;
    static constexpr uint32_t kBrickWear = 0x07D10075;

    BrickSurface(int width, int height, bool color) : BumpMap(width, height, color) {}
    BrickSurface(int size, bool color) : BumpMap(size, color) {}
    ~BrickSurface() override = default;

    // The Brick effect's surface, generated; null when it cannot be made.
    static BrickSurface* CreateSurf(BaseKeyFrame* keyFrame, Host* host);
    static void InitParameterMap(ParamDescription& description, bool valuesLimitedToSliderRange);
    static void BuildRenderKey(BaseKeyFrame& keyFrame, RenderKey& key, int instance);

    void fGenerateMap() override;

    // Fractions of a brick cell. The generic factory does not set them, so
    // they start at the declared defaults.
    float fBrickWidth = 0.5f;
    float fBrickHeight = 0.16f;
    float fMortarThickness = 0.02f;

    // The colour table, [brick column][course], channels 0..1.
    using ColorTable = float[4][4];
    void VaryBrickColor(ColorTable& red, ColorTable& green, ColorTable& blue) const;
};

ZKT_END_NAMESPACE
