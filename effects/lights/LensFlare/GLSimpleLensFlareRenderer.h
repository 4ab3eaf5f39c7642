// The lens flare drawn with the 3D render system: textured shape elements
// strung along the axis from the pivot through the light source, then at
// the light a ring, one or two ray stars and a spot-lit glow, read back
// and combined with the source (or a background map).
#pragma once

#include "ZktConfig.h"
#include "params/RenderKey.h"
#include "render/BaseRenderer.h"
#include "rs3d/LensFlareRS3dPixWorld.h"
#include "support/RS3dMath.h"

ZKT_BEGIN_NAMESPACE

class PixWorld;

namespace simplelensflare {

// Parameter IDs of the effect.
enum : UInt32 {
    kColor = 0x4F0002,
    kPivotX = 0x4F000A,
    kPivotY = 0x4F000B,
    kPivot = 0x4F000C,
    kGlobalIntensity = 0x4F000D,
    kGlobalScale = 0x4F000E,
    kLightSourceX = 0x4F000F,
    kLightSourceY = 0x4F0010,
    kLightSource = 0x4F0011,
    kMixWithOriginal = 0x4F010D,
    kPreserveAlpha = 0x4F011A,
    kLensType = 0x4F011B,
    kBackgroundLayer = 0x730013
};

// "Lens Type" items.
enum : UInt32 { kZoom50_300 = 0, kPrime35 = 1, kPrime105 = 2 };

constexpr int kMaxElements = 24;
constexpr int kShapeGroups = 5;
constexpr UInt32 kElementTimeID = 4;
// Texture of each shape group.
extern const UInt32 kShapeTextures[kShapeGroups];
constexpr UInt32 kRingTexture = 3;

// I: "Global Intensity" x (100 - "Mix With Original") x 0.00004, in floats.
float FlareIntensity(float globalIntensity, float mixWithOriginal);

// The glow's spot exponent, shininess and specular level at I.
struct GlowTerms {
    float exponent;
    SInt32 shininess;
    float specular;
};
GlowTerms GlowTermsAt(float intensity);

// A square at the light: its texture, colour factor c and half-extent d
// (times "Global Scale").
struct LightElement {
    UInt32 texture;
    float colour;
    float extent;
};
LightElement RingOf(UInt32 lensType);
// The main star, then the second of the primes; answers how many.
int RayStarsOf(UInt32 lensType, LightElement stars[2]);

} // namespace simplelensflare

class GLSimpleLensFlareRenderer : public BaseRenderer {
public:
    GLSimpleLensFlareRenderer(Host* inContext, BaseKeyFrame& inKeyFrame, PixWorld& inDest);
    ~GLSimpleLensFlareRenderer() override;
    GLSimpleLensFlareRenderer(const GLSimpleLensFlareRenderer&) = delete;
    GLSimpleLensFlareRenderer& operator=(const GLSimpleLensFlareRenderer&) = delete;

    void SetUseBackGroundMap(bool use) { mUseBackGroundLayer = use; }
    // dest is the image given at construction; without a map the effect
    // passes src as backgroundlayer.
    void Render(const PixWorld& src, const PixWorld& dest, const PixWorld& backgroundlayer);

private:
    friend class GLSimpleLensFlareRendererTestAccess;

    // The flare colour and the element table of the lens (element sets).
    void SetUpFlareInfo();
    void SetUp50_300mmZoom();
    void SetUp35mmPrime();
    void SetUp105mmPrime();

    void DrawShapes();
    void DrawFlareGlow();
    void DrawRing();
    void DrawRay();
    void DrawFlare();
    // A new element texture of the ID, the shared material's diffuse one.
    void AttachTexture(UInt32 textureID);
    // A unit square centred there, e flare units across each way.
    void PlaceSquare(const p3f& centre, float e);
    p3f LightPosition() const { return mCenter + mAxis; }
    UInt32 LensType() const;

    float mGlobalIntensity = 0.0f;
    float mGlobalScale = 0.0f;
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
    PixWorld* mDest;
    col4f mGlobalColor;
    bool mSetColor = false;
    FlareInfo mFlareInfo;
    p3f mCenter;
    p3f mAxis;
    float mSize[simplelensflare::kMaxElements] = {};
    float mPosition[simplelensflare::kMaxElements] = {};
    float mIntensity[simplelensflare::kMaxElements] = {};
    // An unknown lens draws no shape element.
    int mShapeCount[simplelensflare::kShapeGroups] = {};
    col4f mColor[simplelensflare::kMaxElements];
    bool mUseBackGroundLayer = false;
    RenderKey renderKey[17];
};

ZKT_END_NAMESPACE
