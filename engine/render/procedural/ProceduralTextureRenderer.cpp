/*
 * Turns the texture kind stored in the key frame into one concrete renderer and lets it draw into
 * the borrowed target. DrawSelectedTexture reads the option, and the Draw template builds the
 * chosen renderer on the stack from the same host, key frame and target, so nothing outlives the
 * call. InitParameterMap is the declaring side: it adds the parameters the kinds share and then
 * lets every renderer add its own.
 */
#include "ProceduralTextureRenderer.h"

#include "AnimalSkinTextureRenderer.h"
#include "ClothTextureRenderer.h"
#include "GraniteTextureRenderer.h"
#include "MarbleTextureRenderer.h"
#include "PlankTextureRenderer.h"
#include "RandomColorTextureRenderer.h"
#include "VeinedMarbleTextureRenderer.h"
#include "WeaveTextureRenderer.h"
#include "WoodTextureRenderer.h"
#include "params/ParamDescription.h"

ZKT_BEGIN_NAMESPACE

namespace {

// The renderer type is fixed at compile time, so any class with this constructor and a DrawTexture
// method fits without a common virtual call.
template <class Renderer> void Draw(Host* host, BaseKeyFrame& keyFrame, PixWorld& target) {
    Renderer renderer(host, keyFrame, target);
    renderer.DrawTexture();
}

} // namespace

void ProceduralTextureRenderer::DrawSelectedTexture() {
    Host* host = GetHost();
    BaseKeyFrame& k = GetKeyFrame();
    PixWorld& t = *fTarget;
    switch (GetOption(kTextureKind)) {
    case kWood:
        Draw<WoodTextureRenderer>(host, k, t);
        break;
    case kPlanks:
        Draw<PlankTextureRenderer>(host, k, t);
        break;
    case kMarble:
        Draw<MarbleTextureRenderer>(host, k, t);
        break;
    case kVeinedMarble:
        Draw<VeinedMarbleTextureRenderer>(host, k, t);
        break;
    case kCloth:
        Draw<ClothTextureRenderer>(host, k, t);
        break;
    case kWeave:
        Draw<WeaveTextureRenderer>(host, k, t);
        break;
    case kGranite:
        Draw<GraniteTextureRenderer>(host, k, t);
        break;
    case kAnimalSkin:
        Draw<AnimalSkinTextureRenderer>(host, k, t);
        break;
    case kRandomColor:
        Draw<RandomColorTextureRenderer>(host, k, t);
        break;
    default:
        // An unknown kind still leaves a defined picture, but a target without pixels has nothing
        // to fill.
        if (t.BaseAddress() != nullptr)
            t.Fill(EnginePixel(Pix32(255, 255, 255, 0)));
        break;
    }
}

void ProceduralTextureRenderer::InitParameterMap(ParamDescription& d, bool limited) {
    // The horizontal offset stands for the whole shared block: when it is already declared, none
    // of these descriptors is written again.
    if (!d.exists(TextureRenderer::kOffsetX)) {
        d[kTextureKind] = ParamDescriptor(0u, false);
        d[TextureRenderer::kOffsetX] = ParamDescriptor(-100.0f, 100.0f, -1.5f, 2.0f, 0.5f, 2, 0);
        d[TextureRenderer::kOffsetY] = ParamDescriptor(-100.0f, 100.0f, -1.5f, 2.0f, 0.5f, 3, 0);
        // Only the third and fourth values follow the limited flag, 100 or 10 either side of zero;
        // the outer range of -1000 to 1000 stays the same.
        const float mutationSlider = limited ? 100.0f : 10.0f;
        d[TextureRenderer::kMutation] =
            ParamDescriptor(-1000.0f, 1000.0f, -mutationSlider, mutationSlider, 1.0f, 0, 0);
        // Each scale's descriptor carries the id of the other, so the two entries must be changed
        // as a pair.
        d[TextureRenderer::kScaleX] = ParamDescriptor(1.0f, 1000.0f, 50.0f, 400.0f, 100.0f, 0,
                                                      TextureRenderer::kScaleY, 0, 0);
        d[TextureRenderer::kScaleY] = ParamDescriptor(1.0f, 1000.0f, 50.0f, 400.0f, 100.0f, 0,
                                                      TextureRenderer::kScaleX, 0, 0);
        d[TextureRenderer::kRotation] =
            ParamDescriptor(-35999.0f, 35999.0f, -360.0f, 360.0f, 0.0f, 1, 0);
        d[kSourceAlpha] = ParamDescriptor(1u, 17, false);
        d[kUseBumpMap] = ParamDescriptor(0u, 17, false);
    }
    // These run on every call, since the test above covers only the shared block. A renderer
    // guards its own entries, as the random colour one does by looking for its detail parameter.
    WoodTextureRenderer::InitParameterMap(d);
    PlankTextureRenderer::InitParameterMap(d, limited);
    AnimalSkinTextureRenderer::InitParameterMap(d);
    WeaveTextureRenderer::InitParameterMap(d, limited);
    MarbleTextureRenderer::InitParameterMap(d);
    VeinedMarbleTextureRenderer::InitParameterMap(d, limited);
    ClothTextureRenderer::InitParameterMap(d, limited);
    GraniteTextureRenderer::InitParameterMap(d, limited);
    RandomColorTextureRenderer::InitParameterMap(d);
}

ZKT_END_NAMESPACE
