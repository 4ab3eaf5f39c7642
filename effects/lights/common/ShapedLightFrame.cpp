/*
 * Turns a ring or wedge about the light source point into a mask for the rays. The helpers convert
 * control values into a region chooser's block, and ShapeLightSource has the chooser draw that
 * block into a map. The map then either limits where the rays start or is combined with the pixel
 * chooser's map. A false return tells the caller that no rays are to follow, because of an error
 * or because the mask itself was the output.
 */
#include "ShapedLightFrame.h"

#include "foundation/LException.h"
#include "image/ChannelProcessMap.h"
#include "params/KeyFrame.h"
#include "render/chooser/PixelChooser.h"
#include "render/lighting/LightMapParameters.h"
#include "shell/AEHost.h"

#include <memory>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace shapedlight {

namespace {

// The item of "Pixel Chooser Target" that aims the chooser at the source light.
constexpr UInt8 kSourceLightTarget = 2;

} // namespace

// With origin (10, 20), fractions (0.5, 0.5) and a source of 200 by 100, the centre is (110, 70).
Vector2 ShapeCentre(LongPoint origin, float fx, float fy, float width, float height) {
    Vector2 centre;
    centre.x = float(origin.h) + fx * width;
    centre.y = float(origin.v) + fy * height;
    return centre;
}

PcParms RingShape(const RingControls& ring, UInt8 mode, Vector2 centre, float destinationWidth,
                  float pixelAspect) {
    PcParms p;
    p.center = centre;
    p.mode = PcParms::kOval;
    // On a width of 1000 with scale 100, radius 20 and thickness 10, size is 1000 and the edges
    // fall at 150 and 250.
    const float size = destinationWidth * ring.scale / 100.0f;
    p.low = (ring.radius / 100.0f - ring.thickness / 200.0f) * size;
    p.high = (ring.radius / 100.0f + ring.thickness / 200.0f) * size;
    p.softness = ring.softness / 500.0f * size;
    p.stretch = ring.aspect;
    p.pixelAspect = pixelAspect;
    switch (mode) {
    case kRingInverse:
        p.invert = true;
        break;
    case kRingInsideOnly:
        // Dropping one edge after both are computed leaves the other where the ring had it, so the
        // area is filled inward or outward.
        p.low = kNoInnerEdge;
        break;
    case kRingOutsideOnly:
        p.high = kNoOuterEdge;
        break;
    default:
        break;
    }
    return p;
}

PcParms WedgeShape(const WedgeControls& wedge, Vector2 centre) {
    PcParms p;
    p.center = centre;
    p.mode = PcParms::kClockWipe;
    if (wedge.type == 0) {
        // Taking 90 off puts angle 0 at the top. A first angle of 0 with thickness 40 gives -110
        // to -70.
        p.low = wedge.first - 90.0f - wedge.thickness / 2.0f;
        p.high = wedge.first - 90.0f + wedge.thickness / 2.0f;
    } else {
        p.low = wedge.first - 90.0f;
        p.high = wedge.second - 90.0f;
    }
    p.softness = wedge.softness;
    return p;
}

} // namespace shapedlight

bool ShapedLightFrame::ShapeLightSource(const PixWorld& source, const PixWorld& destination,
                                        const Work& work, ChannelProcessMap*& sourceMask) {
    using namespace lightmaps;
    AEHost* host = GetHost();
    const unsigned char fields = host && host->GetFieldRendering() ? 1 : 0;
    const UInt8 mode = UInt8(GetOption(fModes.option) & 0xFF);
    if (mode != fModes.off) {
        // The map has the destination's size, while the centre below is reckoned from the source's
        // size and the origin.
        mShapeMap.Reset(
            new ChannelProcessMap(destination.Height(), destination.Width(), fields, true));
        if (!mShapeMap->IsValid())
            ThrowOSErr(-108);
        KeyFrame& keyFrame = GetKeyFrame();
        const Vector2 centre = shapedlight::ShapeCentre(
            work.origin, keyFrame.GetParam(kLightSourceX), keyFrame.GetParam(kLightSourceY),
            float(source.Width()), float(source.Height()));
        const std::unique_ptr<PixelChooser> chooser(new PixelChooser(
            fields, ShapeBlock(mode, centre, destination), destination, host, 100.0f, nullptr));
        if (GetErrorStatus() != 0)
            return false;
        if (!chooser->IsValid())
            ThrowOSErr(-108);
        // Showing the mask writes it to the destination and ends the render, so no process map is
        // made.
        if (mode == fModes.view || (fModes.viewOption != 0 && GetOption(fModes.viewOption) != 0)) {
            chooser->MakeOutputMask(destination);
            return false;
        }
        chooser->MakeProcessMap(false, mShapeMap.Get());
    }
    if (GetErrorStatus() != 0)
        return false;
    // Aimed at the source light, an active chooser takes the shape into its
    // own map; otherwise the shape is the rays' source mask.
    ChannelProcessMap* chooserMap = GetLightRaysChooserMap();
    const UInt8 target = UInt8(GetOption(kPixelChooserTarget) & 0xFF);
    // Without a chooser map the target choice has no effect and the shape goes out as sourceMask.
    if (target == shapedlight::kSourceLightTarget && chooserMap) {
        if (mShapeMap)
            mShapeMap->ScaleProcessMap(chooserMap);
    } else {
        sourceMask = mShapeMap.Get();
    }
    return true;
}

ZKT_END_NAMESPACE
