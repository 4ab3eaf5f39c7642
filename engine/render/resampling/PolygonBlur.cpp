/*
 * Draws a source image as a quadrilateral, with or without motion blur, by choosing one of three
 * routes. Init prepares the choice: Init1 settles polygons and source rectangle, a matrix is built
 * for the shutter-open polygon where one is needed, and Init2 decides whether everything is flat
 * enough for 2D. Render then goes through RenderRectangles, through the single matrix, or through
 * ResampleUsingWeightedPixMap with one matrix per snapshot. The routes share fPolygons and
 * fShutterOpenPoly, and each one that draws ends in a ResampleProcess whose canceled state becomes
 * the result.
 */
#include "PolygonBlur.h"

#include "ResampleProcess.h"
#include "render/layers3d/MultiPlaneLayer.h"
#include "foundation/LException.h"
#include "foundation/LookupTables.h"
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
    // Without a camera the identity stands in for the accessors, but the
    // layer is drawn flat: an identity has no viewing distance, so every
    // corner would count as behind it.
    fHasCamera = data.camera != nullptr;
    if (fHasCamera)
        fMatrix = *data.camera;
    // Only the pointer is kept, so the cameras must outlive this object's use of them. Init1 drops
    // it when there is no motion blur.
    fSnapshotCameras = data.snapshotCameras;
    fValid = true;
    // Without this call fResamplePixMap stays null, and Render returns false until Init has run.
    if (initialise)
        Init(data.sourceRect, destination, skipCameraTest);
}

PolygonBlur::PolygonBlur(Host* host, const PixWorld& destination, const PixWorld** lightWorlds,
                         MultiPlaneLayerData* layer, bool initialise)
    : HostDependent(host), fDestinationWorld(&destination), fMatrix(host),
      fLightWorlds(lightWorlds), fFromMultiPlane(true) {
    if (layer == nullptr)
        return; // not valid: Render refuses
    TakeLayer(*layer);
    fValid = true;
    if (initialise)
        Init(layer->sourceRect, destination, false);
}

PolygonBlur::~PolygonBlur() = default;

void PolygonBlur::TakeLayer(const MultiPlaneLayerData& layer) {
    fLightCount = std::clamp<SInt32>(layer.lightCount, 0, kMaxLights);
    fPolygons[0] = layer.shutterOpenPoly;
    // The corners are read from this object's fPolygons[0] and not from the layer's record.
    fShutterOpenPoly = fPolygons[0].corners;
    fMatrix = layer.camera;
    fHasCamera = true;
}

// Reuses the object for another layer. The source rectangle already held is passed back to Init,
// so it carries over from the layer before.
void PolygonBlur::ResetSnapShot(MultiPlaneLayerData& layer) {
    TakeLayer(layer);
    fPolygonMatrix.reset();
    fIs2D = false;
    if (fDestinationWorld != nullptr)
        Init(fSourceRect, *fDestinationWorld, false);
}

void PolygonBlur::Init(const Vector2* sourceRect, const PixWorld& destination,
                       bool skipCameraTest) {
    // Has to come first: it may repoint fShutterOpenPoly at fPolygons[0], and it fills the
    // fSourceRect that the matrix is built from.
    Init1(sourceRect, destination);
    // Footprint average is for rectangles only, which need no matrix; any
    // other quadrilateral is drawn as without it.
    if (fDistortionData.footprintAverage && fShutterOpenPoly != nullptr &&
        ClassifyQuad(fShutterOpenPoly, 0.0001f, 0.001f) > kQuadRotatedRect)
        fDistortionData.footprintAverage = false;
    fPolygonMatrix.reset();
    // With footprint average still on, the polygon is a rectangle and the matrix stays null,
    // unless the camera test is skipped.
    if (fShutterOpenPoly != nullptr && (skipCameraTest || !fDistortionData.footprintAverage))
        fPolygonMatrix.reset(new PolygonMatrix(fShutterOpenPoly, fSourceRect, GetCamera(), this,
                                               GetHost(), destination.Box(), false,
                                               skipCameraTest));
    Init2(destination);
}

void PolygonBlur::Init1(const Vector2* sourceRect, const PixWorld& destination) {
    // Without motion blur only fPolygons[0] is filled, and dropping the snapshot cameras makes
    // SnapshotCamera fall back to the layer's own camera.
    if (!fDoMotionBlur) {
        if (fShutterOpenPoly != nullptr)
            fPolygons[0].SetCornersFromPoly(fShutterOpenPoly);
        fPerSnapshotPolygons = false;
        fSnapshotCameras = nullptr;
    } else {
        fPerSnapshotPolygons = true;
        // The record must supply at least fNumSnapShots polygons, a count the constructor has
        // clamped to 1..16. With 4 snapshots, entries 4 to 15 then repeat entry 3.
        if (fDistortionData.snapshotPolygons != nullptr) {
            for (SInt32 i = 0; i < fNumSnapShots; ++i)
                fPolygons[i] = fDistortionData.snapshotPolygons[i];
        } else if (fShutterOpenPoly != nullptr) {
            // Without snapshots every one is the shutter-open polygon.
            for (SInt32 i = 0; i < fNumSnapShots; ++i)
                fPolygons[i].SetCornersFromPoly(fShutterOpenPoly);
        }
        // The 2D resamplers may take more snapshot positions than the
        // record holds; those stay at the last one rather than unset.
        for (SInt32 i = fNumSnapShots; i < kMaxSnapShots; ++i)
            fPolygons[i] = fPolygons[fNumSnapShots - 1];
        // From here on the shutter-open polygon is the first snapshot, whatever polygon the record
        // named.
        fShutterOpenPoly = fPolygons[0].corners;
    }
    if (sourceRect != nullptr) {
        // ResetSnapShot passes fSourceRect itself, and std::copy must not be given a destination
        // that begins inside its source range.
        if (sourceRect != fSourceRect)
            std::copy(sourceRect, sourceRect + 4, fSourceRect);
    } else {
        // With no rectangle given, the source area takes the destination's size, its corners
        // running from the origin along the top, down the right side and back. Corners 0 and 2 are
        // opposite, which the crop rectangle relies on.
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
    // A single polygon only has to be a rectangle here; whether it lies behind the camera is
    // tested in Render.
    if (!fPerSnapshotPolygons) {
        fIs2D = ClassifyQuad(fShutterOpenPoly, 0.0001f, 0.001f) <= kQuadRotatedRect;
        return;
    }
    // One snapshot that is no rectangle, or is seen edge-on, takes all of them off the 2D route,
    // since a draw uses one route for every snapshot.
    fIs2D = true;
    for (SInt32 i = 0; i < fNumSnapShots; ++i)
        if (ClassifyQuad(fPolygons[i].corners, 0.0001f, 0.001f) > kQuadRotatedRect ||
            IsEdgeView(fSnapshotCameras != nullptr ? fSnapshotCameras[i] : fMatrix))
            fIs2D = false;
}

// Compares the directions of the two edges that follow the shortest one. The corners (0,0),
// (100,0), (200,0.5), (100,0.5) have edge 0 as shortest; edge 2 points at 180 degrees and edge 1
// at about 0.3, so the difference of 179.7 counts as edge-on. A thin upright rectangle does not,
// as its neighbouring edges stay at right angles.
bool PolygonBlur::IsEdgeView(Matrix4& camera) const {
    if (camera.GetScaleX() < 0.001f || camera.GetScaleY() < 0.001f || fShutterOpenPoly == nullptr)
        return false;
    const Vector2* p = fShutterOpenPoly;
    // Squared lengths are enough, because they are only compared with each other.
    auto length = [p](SInt32 k) {
        const double dh = double(p[(k + 1) & 3].x) - p[k].x, dv = double(p[(k + 1) & 3].y) - p[k].y;
        return dh * dh + dv * dv;
    };
    SInt32 shortest = 0;
    for (SInt32 k = 1; k < 4; ++k)
        if (length(k) < length(shortest))
            shortest = k;
    // Callers pass up to shortest + 2, which can be 5, so both corner indices are wrapped.
    auto angle = [p](SInt32 k) {
        const double dh = double(p[(k + 1) & 3].x) - p[k & 3].x;
        const double dv = double(p[(k + 1) & 3].y) - p[k & 3].y;
        // Two coinciding corners also end up here and count as a vertical edge.
        if (dh == 0)
            return dv >= 0 ? double(kPi2) : -double(kPi2);
        return std::atan2(dv, dh);
    };
    const double d = (angle(shortest + 2) - angle(shortest + 1)) * double(k180Pi);
    return std::fabs(d) < 1 || std::fabs(d - 180) < 1 || std::fabs(d + 180) < 1;
}

bool PolygonBlur::Render(const PixWorld& source) {
    if (!fValid)
        ThrowIfOSErr(memFullErr);
    // Motion blur needs samples; type 4 draws as type 0.
    if ((fMotionBlurResampleType == 0 || fMotionBlurResampleType == 4) && fBinarySplit == 0)
        fDoMotionBlur = false;
    // Settles the modes the resamplers will see: no motion blur means type 0 and no split, while
    // type 4 with a split becomes type 0 and keeps the split. The changes stay in the object after
    // the call.
    if (!fDoMotionBlur) {
        if (fMotionBlurResampleType != 4)
            fMotionBlurResampleType = 0;
        fBinarySplit = 0;
    }
    if (fMotionBlurResampleType == 4)
        fMotionBlurResampleType = 0;

    if (fResamplePixMap == nullptr || !fResamplePixMap->Valid() || fShutterOpenPoly == nullptr)
        return false;
    if (fIs2D) {
        // A rectangle whose first corner lies at or behind the viewing distance draws nothing.
        // CameraPoint takes the vertical coordinate first.
        if (fHasCamera && !fDistortionData.footprintAverage) {
            const Vector3 corner =
                PolygonMatrix::CameraPoint(fMatrix, fShutterOpenPoly[0].y, fShutterOpenPoly[0].x);
            if (corner.z <= -fMatrix.GetDistance())
                return false;
        }
        return RenderRectangles(source);
    }
    if (fDoMotionBlur)
        return ResampleUsingWeightedPixMap(source);

    // A degenerate polygon draws nothing.
    PolygonMatrix* matrix = fPolygonMatrix.get();
    if (matrix == nullptr || matrix->IsDegenerate())
        return false;
    FloatRect box;
    PolygonBoundingRect(box, fShutterOpenPoly, 4);
    ResampleProcess process(*this, source, nullptr);
    process.SetBounds(box.EnclosingRect());
    const SInt32 w = fResamplePixMap->Width(), h = fResamplePixMap->Height();
    // These arrays belong to the process, so the spans the matrix writes are the ones Process
    // draws.
    bool* used = process.LineUsedArray();
    SInt32* start = process.LineStartArray();
    SInt32* end = process.LineEndArray();
    matrix->ComputeLineSpans(used, start, end, h, w);
    matrix->ComputeEdgeSpans(used, start, end, h, nullptr, nullptr);
    // Must follow the span calls, because it replaces their result with the full width on each
    // line.
    if (matrix->UseFullLines())
        for (SInt32 i = 0; i < h; ++i) {
            used[i] = true;
            start[i] = 0;
            end[i] = w;
        }
    process.SetLineMatrix(matrix);
    InitLightLimits(used, start, end);
    process.Process();
    return process.Canceled();
}

bool PolygonBlur::RenderRectangles(const PixWorld& source) {
    FloatRect box;
    PolygonBoundingRect(box, fShutterOpenPoly, 4);
    // Skips a polygon whose bounding box has next to no area, such as 0.07 by 0.07 pixels, which
    // makes 0.0049.
    if (box.Width() * box.Height() < 0.005f)
        return false;
    ResampleProcess process(*this, source, nullptr);
    process.Process();
    return process.Canceled();
}

void PolygonBlur::ResampleUWPMInit(const PixWorld& destination) {
    const SInt32 h = std::max<SInt32>(destination.Height(), 0);
    const size_t lines = size_t(h), block = size_t(fNumSnapShots) * lines;
    fSnapshotUsedBlock.reset(new bool[block]());
    fSnapshotStartBlock.reset(new SInt32[block]());
    fSnapshotEndBlock.reset(new SInt32[block]());
    if (fLightCount != 0) {
        fPointsUsed.reset(new bool[lines]());
        fPointsStart.reset(new SInt32[lines]());
        fPointsEnd.reset(new SInt32[lines]());
    }
    for (SInt32 i = 0; i < fNumSnapShots; ++i) {
        // The bounds are clipped on a copy, which leaves fPolygons as Init1 set it.
        fSnapshotPolygons[i] = fPolygons[i];
        fSnapshotPolygons[i].ComputeBounds(destination.Box());
        fSnapshotUsed[i] = fSnapshotUsedBlock.get() + size_t(i) * lines;
        fSnapshotStart[i] = fSnapshotStartBlock.get() + size_t(i) * lines;
        fSnapshotEnd[i] = fSnapshotEndBlock.get() + size_t(i) * lines;
        // The light arrays are the same memory as the snapshot arrays, so spans written later
        // through one are seen through the other.
        fLightUsed[i] = fSnapshotUsed[i];
        fLightStart[i] = fSnapshotStart[i];
        fLightEnd[i] = fSnapshotEnd[i];
    }
}

bool PolygonBlur::ResampleUsingWeightedPixMap(const PixWorld& source) {
    // The matrices live until the draw has returned, as the process works through pointers to
    // them.
    std::unique_ptr<PolygonMatrix[]> matrices(new PolygonMatrix[size_t(fNumSnapShots)]);
    PolygonMatrix* list[kMaxSnapShots] = {};
    for (SInt32 i = 0; i < fNumSnapShots; ++i)
        list[i] = &matrices[i];
    return ResampleSnapshots(source, list, false);
}

bool PolygonBlur::ResampleSnapshots(const PixWorld& source, PolygonMatrix* const* matrices,
                                    bool lit) {
    const PixWorld& destination = *fResamplePixMap;
    // The order matters: this allocates the line arrays and clips the polygons, the matrices are
    // set up from those polygons, ComputeBounds fills the arrays, and only then do the lights get
    // the merged spans. Without lights the three span pointers are null.
    ResampleUWPMInit(destination);
    for (SInt32 i = 0; i < fNumSnapShots; ++i)
        matrices[i]->SetupWithCamera(fSnapshotPolygons[i].corners, fSourceRect, SnapshotCamera(i),
                                     this, GetHost(), destination.Box());
    ResampleProcess process(*this, source, matrices[0]);
    if (lit)
        process.SetLightMatrices(matrices);
    ComputeBounds(process, matrices, fSnapshotPolygons);
    InitLightLimits(fPointsUsed.get(), fPointsStart.get(), fPointsEnd.get());
    process.Process();
    return process.Canceled();
}

void PolygonBlur::ComputeBounds(ResampleProcess& process, PolygonMatrix* const* matrices,
                                QuadriLateral* polygons) {
    ShortRect bounds = polygons[0].bounds;
    for (SInt32 i = 1; i < fNumSnapShots; ++i) {
        const ShortRect& b = polygons[i].bounds;
        bounds.top = std::min(bounds.top, b.top);
        bounds.left = std::min(bounds.left, b.left);
        bounds.bottom = std::max(bounds.bottom, b.bottom);
        bounds.right = std::max(bounds.right, b.right);
    }
    process.SetBounds(bounds);
    const SInt32 w = fResamplePixMap->Width(), h = fResamplePixMap->Height();
    for (SInt32 i = 0; i < fNumSnapShots; ++i) {
        // The polygon fills the line arrays first, then the matrix works on the same arrays, and
        // the full-line case comes last so that nothing narrows it again.
        polygons[i].ComputeLineArrays(fSnapshotStart[i], fSnapshotEnd[i], fSnapshotUsed[i], h);
        matrices[i]->ComputeLineSpans(fSnapshotUsed[i], fSnapshotStart[i], fSnapshotEnd[i], h, w);
        matrices[i]->ComputeEdgeSpans(fSnapshotUsed[i], fSnapshotStart[i], fSnapshotEnd[i], h,
                                      nullptr, nullptr);
        // One snapshot that needs full lines opens the process's own arrays as well, while the
        // other snapshots keep their spans.
        if (matrices[i]->UseFullLines())
            for (SInt32 line = 0; line < h; ++line) {
                fSnapshotUsed[i][line] = process.LineUsedArray()[line] = true;
                fSnapshotStart[i][line] = process.LineStartArray()[line] = 0;
                fSnapshotEnd[i][line] = process.LineEndArray()[line] = w;
            }
    }
    if (fLightCount == 0 || !fPointsUsed)
        return;
    // Merges the snapshots' spans per line for the lights. Gaps are covered too: 10 to 40 and 60
    // to 90 become 10 to 90. A line no snapshot uses gets false and an empty span.
    for (SInt32 line = 0; line < h; ++line) {
        bool used = false;
        SInt32 start = 0, end = 0;
        for (SInt32 i = 0; i < fNumSnapShots; ++i) {
            if (!fLightUsed[i][line])
                continue;
            // The first snapshot that uses the line sets the span outright; comparing with the
            // initial 0 would pull each start to the left edge.
            start = used ? std::min(start, fLightStart[i][line]) : fLightStart[i][line];
            end = used ? std::max(end, fLightEnd[i][line]) : fLightEnd[i][line];
            used = true;
        }
        fPointsUsed[size_t(line)] = used;
        fPointsStart[size_t(line)] = start;
        fPointsEnd[size_t(line)] = end;
    }
}

// Called on both matrix routes just before Process, with the spans already final. The clamp of
// fLightCount to 0..3 keeps the index inside fLights.
void PolygonBlur::InitLightLimits(bool*, SInt32*, SInt32*) {
    // The lit form installs its lights' limits; this one has none.
    for (SInt32 i = 0; i < fLightCount; ++i)
        fLights[i].reset();
}

ZKT_END_NAMESPACE
