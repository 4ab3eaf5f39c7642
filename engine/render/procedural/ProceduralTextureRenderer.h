// The texture effects' dispatcher: the texture kind in the key frame picks
// the wood grain or one of the engine's texture renderers, which draws into
// the borrowed target world.
#pragma once

#include "TextureRenderer.h"

ZKT_BEGIN_NAMESPACE

class ProceduralTextureRenderer : public BaseRenderer {
public:
    // The hidden option each effect sets to its kind before drawing.
    static constexpr uint32_t kTextureKind = 0x07D10800;
    static constexpr uint32_t kSourceAlpha = 0x07D10044;
    static constexpr uint32_t kUseBumpMap = 0x07D1004E;

    enum Kind : uint32_t {
        kWood = 0,
        kPlanks = 1,
        kMarble = 2,
        kVeinedMarble = 3,
        kCloth = 4,
        kWeave = 5,
        kGranite = 6,
        kAnimalSkin = 7,
        kRandomColor = 8
    };

    ProceduralTextureRenderer(Host* host, BaseKeyFrame& keyFrame, PixWorld& target)
        : BaseRenderer(host, keyFrame), fTarget(&target) {}
    ~ProceduralTextureRenderer() override = default;

    // A kind past the table fills the target with opaque yellow.
    void DrawSelectedTexture();

    // The family's parameters: the shared ones on a dictionary's first
    // use, then every texture kind's own.
    static void InitParameterMap(ParamDescription& description, bool limitedToSliderRange);

private:
    PixWorld* fTarget;
};

ZKT_END_NAMESPACE
