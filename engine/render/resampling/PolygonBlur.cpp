#include "PolygonBlur.h"

#include "ResampleProcess.h"
#include "foundation/LException.h"
#include "foundation/PolygonHelpers.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

PolygonBlur::PolygonBlur(Host* host, const PixWorld& destination, const PixWorld** lightWorlds,
                         DistortionData& data, bool initialise, bool skipCameraTest)
    : HostDependent(host), fNumSnapShots(std::clamp<SInt32>(data.numSnapShots, 1, kMaxSnapShots)),
      fBinarySplit(data.binarySplit), fMotionBlurResampleType(data.motionBlurResampleType),
      fShutterOpenPoly(data.shutterOpenPoly), fDestinationWorld(&destination),
      fDoMotionBlur(data.motionBlur), fMatrix(host),
      fLightCount(std::clamp<SInt32>(data.lightCount, 0, kMaxLights)), fLightWorlds(lightWorlds),
      fDistortionData(data) {
    // Without a camera the host's identity camera stands in.
    if (data.camera != nullptr)
        fMatrix = *data.camera;
    fSnapshotCameras = data.snapshotCameras;
    fValid = true;
    if (initialise)
        Init(data.sourceRect, destination, skipCameraTest);
}

PolygonBlur::~PolygonBlur() = default;

void PolygonBlur::Init(const Vector2* sourceRect, const PixWorld& destination,
                       bool skipCameraTest) {
    Init1(sourceRect, destination);
    // Footprint average is for rectangles only: it needs no matrix.
    fPolygonMatrix.reset();
    if (fShutterOpenPoly != nullptr && (skipCameraTest || !fDistortionData.footprintAverage))
        fPolygonMatrix.reset(new PolygonMatrix(fShutterOpenPoly, fSourceRect, &fMatrix, this,
                                               GetHost(), destination.Box(), false,
                                               skipCameraTest));
    Init2(destination);
}

void PolygonBlur::Init1(const Vector2* sourceRect, const PixWorld& destination) {
    if (!fDoMotionBlur) {
        if (fShutterOpenPoly != nullptr)
            fPolygons[0].SetCornersFromPoly(fShutterOpenPoly);
        fPerSnapshotPolygons = false;
        fSnapshotCameras = nullptr;
    } else {
        fPerSnapshotPolygons = true;
        if (fDistortionData.snapshotPolygons != nullptr) {
            for (SInt32 i = 0; i < fNumSnapShots; ++i)
                fPolygons[i] = fDistortionData.snapshotPolygons[i];
        } else if (fShutterOpenPoly != nullptr) {
            // Without snapshots every one is the shutter-open polygon.
            for (SInt32 i = 0; i < fNumSnapShots; ++i)
                fPolygons[i].SetCornersFromPoly(fShutterOpenPoly);
        }
        fShutterOpenPoly = fPolygons[0].corners;
    }
    if (sourceRect != nullptr) {
        std::copy(sourceRect, sourceRect + 4, fSourceRect);
    } else {
        const float w = float(destination.Width()), h = float(destination.Height());
        fSourceRect[0] = Vector2(0, 0);
        fSourceRect[1] = Vector2(w, 0);
        fSourceRect[2] = Vector2(w, h);
        fSourceRect[3] = Vector2(0, h);
    }
    // Halves round away from zero.
    fCropRect = FloatRect(std::round(fSourceRect[0].x), std::round(fSourceRect[0].y),
                          std::round(fSourceRect[2].x), std::round(fSourceRect[2].y));
}

void PolygonBlur::Init2(const PixWorld& destination) {
    fResamplePixMap = &destination;
    fIs2D = false;
    if (!fAllow2D || fShutterOpenPoly == nullptr)
        return;
    if (!fPerSnapshotPolygons) {
        fIs2D = ClassifyQuad(fShutterOpenPoly, 0.0001f, 0.001f) <= kQuadRotatedRect;
        return;
    }
    fIs2D = true;
    for (SInt32 i = 0; i < fNumSnapShots; ++i)
        if (ClassifyQuad(fPolygons[i].corners, 0.0001f, 0.001f) > kQuadRotatedRect)
            fIs2D = false;
}

bool PolygonBlur::Render(const PixWorld& source) {
    if (!fValid)
        ThrowIfOSErr(memFullErr);
    // Motion blur needs samples; type 4 draws as type 0.
    if ((fMotionBlurResampleType == 0 || fMotionBlurResampleType == 4) && fBinarySplit == 0)
        fDoMotionBlur = false;
    if (!fDoMotionBlur) {
        if (fMotionBlurResampleType != 4)
            fMotionBlurResampleType = 0;
        fBinarySplit = 0;
    }
    if (fMotionBlurResampleType == 4)
        fMotionBlurResampleType = 0;

    if (fResamplePixMap == nullptr || !fResamplePixMap->Valid())
        return false;
    // Snapshots, lights and perspective are not drawn by this build.
    if (!fIs2D || fDoMotionBlur || fLightCount != 0)
        return false;
    return RenderRectangles(source);
}

bool PolygonBlur::RenderRectangles(const PixWorld& source) {
    FloatRect box;
    PolygonBoundingRect(box, fShutterOpenPoly, 4);
    if (box.Width() * box.Height() < 0.005f)
        return false;
    ResampleProcess process(*this, source, nullptr);
    process.Process();
    return process.Canceled();
}

ZKT_END_NAMESPACE
