// How an OpenGL effect hands its work to the render system: under Premiere
// Pro to the render thread of the module it calls (the engine's, or the
// plug-in's own copy), elsewhere on the host's calling thread, always
// under the process-wide OpenGL lock.
#pragma once

#include "image/PixWorld.h"
#include "params/KeyFrame.h"
#include "params/ParamDescription.h"
#include "params/ParamDescriptor.h"
#include "platform/HostKinds.h"
#include "render/chooser/PixelChooserSetup.h"
#include "rs3d/RS3dRendererAux.h"
#include "rs3d/RS3dScopedState.h"
#include "shell/AEHost.h"
#include "shell/AEPixelChooserFilter.h"
#include "shell/FilterShell.h"
#include "shell/ShellLayer.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

// The effect's Render: its RenderInternal's status either way.
inline SInt32 RenderOpenGLEffect(FilterShell* filter, PixWorld& source, PixWorld& destination) {
    RS3dPreserveContextState keep;
    if (xIsRunningPRM)
        return RenderInRenderThread(filter, source, destination);
    RS3dGLLock lock;
    return filter->RenderInternal(source, destination);
}

// The first step of the effect's global set-down.
inline void SetdownOpenGLEffect(FilterShell* filter) {
    if (xIsRunningPRM)
        ExecuteInRenderThread(filter, eRTComQuit);
}

// The dictionary entries the OpenGL lights describe their controls with.
namespace opengllight {

// A slider over its whole range (type 0), or of a count or seed (14).
inline ParamDescriptor Slider(float min, float max, float def, UInt8 type = 0) {
    return ParamDescriptor(min, max, min, max, def, type, 0);
}
// Degrees from -35999 to 35999 on a slider of -360 to 360.
inline ParamDescriptor AngleEntry(float def) {
    return ParamDescriptor(-35999.0f, 35999.0f, -360.0f, 360.0f, def, 1, 0, 0, 0);
}

// The star controls' IDs, shared by the OpenGL lights of one group.
namespace star {
enum : UInt32 {
    kBrightness = 0x730001,
    kRayColor = 0x730002,
    kScale = 0x730003,
    kAngle = 0x730004,
    kRayShape = 0x730005,
    kScaleAspect = 0x730006,
    kPreserveAlpha = 0x730009,
    kMixWithOriginal = 0x73000A,
    kRayWidth = 0x73000B,
    kRayHeight = 0x73000C,
    kRayCounts = 0x73000D,
    kRayScaleVariance = 0x73000E,
    kRayScaleSeed = 0x73000F,
    kRayColorVariance = 0x730010,
    kRayColorSeed = 0x730011,
    kBackGroundMapLayer = 0x730013
};
} // namespace star

// The star controls' entries, alike in every such light but for the
// default ray count.
inline void DescribeStarEntries(ParamDescription& d, float rayCounts) {
    d[star::kBrightness] = Slider(0, 300, 100);
    d[star::kScale] = Slider(0, 5, 1);
    d[star::kScaleAspect] = Slider(0, 5, 1);
    d[star::kAngle] = AngleEntry(45.0f);
    d[star::kRayColor] = ParamDescriptor(Pix32::White, 12, 0);
    d[star::kRayShape] = ParamDescriptor(0u, 18, true);
    d[star::kMixWithOriginal] = Slider(0, 100, 0);
    d[star::kPreserveAlpha] = Slider(0, 100, 100);
    d[star::kBackGroundMapLayer] = ParamDescriptor(0u, 19, true);
    d[star::kRayCounts] = Slider(0, 100, rayCounts, 14);
    d[star::kRayWidth] = Slider(0, 20, 1);
    d[star::kRayHeight] = Slider(0, 10, 1);
    d[star::kRayScaleVariance] = Slider(0, 100, 0);
    d[star::kRayScaleSeed] = Slider(0, 2000, 300, 14);
    d[star::kRayColorVariance] = Slider(0, 100, 0);
    d[star::kRayColorSeed] = Slider(0, 2000, 300, 14);
}

} // namespace opengllight

// A failed background map: the layer could not be made.
constexpr SInt32 kBackgroundMapFailed = 512;

// The background map of layer control layerID checked out at the source's
// size; draw(useMap, background) then draws with the map's image, or with
// the source when no layer is chosen or none could be checked out. 512,
// and nothing drawn, when making the layer throws.
template <class Draw>
SInt32 DrawWithBackgroundMap(FilterShell& effect, const PixWorld& source, SInt32 layerID,
                             Draw draw) {
    std::unique_ptr<ShellLayer> layerFace;
    try {
        layerFace.reset(new ShellLayer(&effect, effect.GetControlNumber(layerID),
                                       SInt16(source.Height()), SInt16(source.Width()), -1.0f,
                                       true));
    } catch (...) {
        return kBackgroundMapFailed;
    }
    const bool useLayerFace = layerFace && layerFace->IsCheckedOut();
    draw(useLayerFace, useLayerFace ? layerFace->GetPixWorldParam() : source);
    return 0;
}

// The render of an OpenGL effect under the pixel chooser: the chooser's
// set-up, its view when asked for (nothing drawn), else renderer (made on
// the shell's key frame) drawn through draw(renderer, useMap, background)
// and the chooser applied to the result.
template <class Renderer, class Draw>
SInt32 ChooserOpenGLRender(AEPixelChooserFilter& effect, const PixWorld& src, const PixWorld& dest,
                           SInt32 layerID, Draw draw) {
    Host* host = effect.GetHost();
    KeyFrame theKeyFrame(host);
    effect.StuffPixelChooserParmsInKeyframe(theKeyFrame);
    PixelChooserSetup pixelChooserSetup(host, theKeyFrame, dest, effect.GetMaskPaths());
    FilterPixelChoosers filterPixelChoosers(host, effect.GetPixelChooserWorld(src),
                                            pixelChooserSetup);
    if (const SInt32 status = effect.GetErrorStatus())
        return status;
    if (pixelChooserSetup.GetViewPixelChoosers()) {
        filterPixelChoosers.MaskPixelChooser(dest);
        return effect.GetErrorStatus();
    }
    Renderer theRenderer(host, effect.GetKeyFrame(), const_cast<PixWorld&>(dest));
    const SInt32 status =
        DrawWithBackgroundMap(effect, src, layerID, [&](bool useMap, const PixWorld& background) {
            draw(theRenderer, useMap, background);
        });
    if (status != 0)
        return status;
    filterPixelChoosers.ApplyPixelChoosers(src, dest, 0.0f);
    return 0;
}

ZKT_END_NAMESPACE
