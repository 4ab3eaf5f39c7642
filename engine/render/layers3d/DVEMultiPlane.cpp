// The layer renderer's hand-off to a MultiPlane scene, the effect's own
// motion-blur snapshots, and the test for a plain whole-layer copy.
#include "DVE.h"
#include "DVEParams.h"
#include "MultiPlane.h"
#include "MultiPlaneLayer.h"
#include "image/OffsetPixMaps.h"
#include "image/PixMapMix.h"
#include "image/WorkImage.h"
#include "render/lighting/SceneLights.h"

#include <algorithm>
#include <cmath>

// Feeds the layer to a MultiPlane scene. AddLayerToMultiPlane flips and borders the source, fills
// a record with lights, corners and matrix, adds it, and then steps the key frame through the open
// shutter to record the snapshots. AddMBSnapshotMultiPlane does one such step at a time chosen by
// its caller. The records are read from the key frame and matrix as they stand, so MoveToTime must
// come before extraction, and the starting time has to be restored afterwards.
ZKT_BEGIN_NAMESPACE

using namespace dveparams;

void DVE::SetMotionBlur(SInt32 count, Matrix4* matrices, QuadriLateral* polygons,
                        SInt32 binarySplit, bool adaptive) {
    fMotionBlurSet = true;
    fDistortion.motionBlurResampleType = adaptive ? 3 : 0;
    // The resampler's tables hold 16 snapshots.
    fDistortion.numSnapShots = std::clamp<SInt32>(count, 1, 16);
    fDistortion.binarySplit = binarySplit;
    fDistortion.snapshotCameras = matrices;
    fDistortion.snapshotPolygons = polygons;
    fDistortion.motionBlur = true;
}

void DVE::PolygonAtOffsetTime(const PixWorld& src, ShortRect frame, float offset, Vector2* poly,
                              Matrix4* matrixOut) {
    const float t0 = GetHost()->GetTime();
    // Time ends at 1, so an offset of 0.1 from 0.95 samples 1 and not 1.05.
    MoveToTime(std::min(1.0f, t0 + offset));
    LayerPolygon(poly, frame, src.Box());
    *matrixOut = GetMatrix();
    // Later draws use the same key frame, so it goes back to the host's time, but only after
    // corners and matrix have been taken.
    MoveToTime(t0);
}

void DVE::OffsetMatrix(const PixWorld& src, const PixWorld& dst) {
    // Half the size difference centres the source: 640 in a 720 wide destination gives 40.
    GetMatrix().SetCenterOffset(Vector2(float(dst.Width() - src.Width()) / 2.0f,
                                        float(dst.Height() - src.Height()) / 2.0f));
}

bool DVE::CanComposite(const PixWorld& src) {
    if (GetParam(kShutterAngle) != 0.0f && GetOption(kMotionBlurOn) != 0)
        return false;
    // The lights are refilled for the current key frame first, because HasSpotLight judges them.
    RefillLights(GetDestPixMap().Box());
    if (HasSpotLight() || HasShadow())
        return false;
    Vector2 poly[4];
    LayerPolygon(poly, GetDestPixMap().Box(), src.Box());
    const ShortRect box = src.Box();
    // The first corner sets the shift, and the other three must show the same one within 0.001
    // pixel. Scaling, rotation or skew breaks that; a shift by a fraction of a pixel passes.
    const float dv = poly[0].y - float(box.top), dh = poly[0].x - float(box.left);
    const auto near = [](const Vector2& p, float v, float h) {
        return std::fabs(p.y - v) <= 0.001f && std::fabs(p.x - h) <= 0.001f;
    };
    return near(poly[1], box.top + dv, box.right + dh) &&
           near(poly[2], box.bottom + dv, box.right + dh) &&
           near(poly[3], box.bottom + dv, box.left + dh);
}

void DVE::ExtractMultiPlaneLayerData(MultiPlaneLayerData* data, const PixWorld& src,
                                     const PixWorld& dst, bool knownOpaque) {
    // The offset must be in the matrix before the corners are transformed and before the matrix is
    // copied into the record.
    OffsetMatrix(src, dst);
    Vector2 poly[4];
    SetPolyToFrame(poly, dst.Box(), src.Box(), false, true);
    GetMatrix().TransformPoly(poly);
    data->shutterOpenPoly.SetCornersFromPoly(poly);
    SetPolyToRect(data->sourceRect, src.Box());
    data->camera = GetMatrix();
    ExtractCommonZSpaceLayerData(data);
    // A layer known to be opaque gets 1 without a scan of its pixels; otherwise a transparent
    // share under 20 percent gives 0 and the rest 2.
    if (knownOpaque)
        data->fTransparency = 1;
    else
        data->fTransparency = PercentTransparent(src, 200) < 20.0f ? 0 : 2;
}

namespace {

void CountLights(MultiPlaneLayerData& data) {
    // Starts as the identity, so that after the unused lights are removed it still tells which
    // light each remaining slot held.
    long index[kZSpaceLightCount] = {0, 1, 2};
    data.lightCount =
        SInt32(RemoveUnusedLights(data.spotLights, data.lightApply, data.findEdges, index));
    for (int i = 0; i < kZSpaceLightCount; ++i)
        data.lightIndex[i] = SInt32(index[i]);
}

} // namespace

void DVE::AddLayerToMultiPlane(MultiPlane& plane, const PixWorld& source, const PixWorld& dst,
                               bool opaque, FaceFlip flip, bool motionBlur) {
    const float t0 = GetHost()->GetTime();
    try {
        fFaceFlip = flip;
        fSourceHasAlpha = !opaque;
        MultiPlaneLayerData data;
        bool copied = false;
        const PixWorld* src = &source;
        std::unique_ptr<PixWorld> flipped, bordered;
        // The flip comes before the border, so the border is put around the already flipped
        // picture.
        if (flip != eFaceFlipNone) {
            flipped = MakeWorkImageLike(*src);
            FlipSource(*src, *flipped, flip);
            src = flipped.get();
            copied = true;
        }
        if (HasPreBorder() || HasCrop()) {
            bordered = std::make_unique<PixWorld>();
            PrepareBorder(*src, *bordered, true);
            src = bordered.get();
            // Tells the scene that src is a local work image, which is destroyed when this method
            // returns.
            copied = true;
        }
        plane.ExtractLightData(data, -1);
        // Evaluated anew for each snapshot, because border and crop values can change with time.
        const auto knownOpaque = [&] { return opaque && !HasSoftBorder() && !HasCrop(); };
        ExtractMultiPlaneLayerData(&data, *src, dst, knownOpaque());
        CountLights(data);

        const bool sceneBlurs = plane.HasMotionBlur();
        const auto visible = [&] {
            return data.fOpacity != 0 && GetParam(kScaleX) != 0.0f && GetParam(kScaleY) != 0.0f;
        };
        if (!visible()) {
            if (!sceneBlurs)
                return;
            if (motionBlur) {
                // A layer of zero size now may grow while the shutter is open, so its scale is
                // tested again at the shutter's end.
                MoveToTime(std::min(1.0f, t0 + plane.GetShutterTime()));
                if (GetParam(kScaleX) == 0.0f || GetParam(kScaleY) == 0.0f || data.fOpacity == 0) {
                    MoveToTime(t0);
                    return;
                }
            }
        }
        const SInt32 before = plane.GetLayerCount();
        plane.AddFlatLayer(*src, data, nullptr, copied);
        // If the scene took no layer, the last index belongs to another one, whose snapshots must
        // not be overwritten.
        if (sceneBlurs && motionBlur && plane.GetLayerCount() > before) {
            const SInt32 index = plane.GetLayerCount() - 1;
            const SInt32 n = plane.GetNumSnapShots();
            const float s = plane.GetShutterTime();
            for (SInt32 i = 0; i < n; ++i) {
                // Loaded afresh each round, since CountLights has packed the previous snapshot's
                // lights in place.
                plane.ExtractLightData(data, i);
                data.lightApply[0].ambient = GetParam(kLayerAmbient);
                // With 4 snapshots and a shutter of 0.2 the offsets are 0, 0.05, 0.1 and 0.15; the
                // shutter's end is not sampled.
                MoveToTime(std::min(1.0f, t0 + float(i) * s / float(n)));
                ExtractMultiPlaneLayerData(&data, *src, dst, knownOpaque());
                CountLights(data);
                plane.SetFlatLayerSnapshot(data, index, i);
            }
        }
        MoveToTime(t0);
    } catch (...) {
        // The key frame must not stay at a snapshot's time when the exception leaves.
        MoveToTime(t0);
        PostMemoryAlert();
        throw;
    }
}

void DVE::AddMBSnapshotMultiPlane(MultiPlane& plane, const PixWorld& src, const PixWorld& dst,
                                  bool opaque, SInt32 layerIndex, SInt32 snapshot) {
    if (plane.GetLayer(layerIndex) == nullptr)
        return;
    MultiPlaneLayerData data;
    plane.ExtractLightData(data, snapshot);
    data.lightApply[0].ambient = GetParam(kLayerAmbient);
    // The flag decides the transparency class directly, so the caller has to allow for soft
    // borders and crop itself.
    ExtractMultiPlaneLayerData(&data, src, dst, opaque);
    CountLights(data);
    plane.SetFlatLayerSnapshot(data, layerIndex, snapshot);
}

ZKT_END_NAMESPACE
