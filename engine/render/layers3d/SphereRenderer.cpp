#include "SphereRenderer.h"

#include "MultiPlane.h"
#include "ZSpaceLayer.h"
#include "foundation/FixedMath.h"
#include "foundation/FloatToInt.h"
#include "foundation/LookupTables.h"
#include "foundation/WaveTable.h"
#include "params/KeyFrame.h"
#include "render/lighting/SceneLights.h"
#include "render/resampling/ResizePixMap.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

typedef SphereDistortionData D;

constexpr uint32_t kLayerOpacity = 3;  // percent
constexpr uint32_t kFillOpacity = 45;  // percent of the opacity
constexpr uint32_t kCropLeft = 24;     // left, top, right, bottom: fractions
constexpr uint32_t kWrapPercent = 103; // share of the sphere the layer covers
constexpr uint32_t kWrapping = 2048;   // ShapeWrapping

// From inside the sphere its outline covers the whole frame.
constexpr float kUnboundedRadius = 1e20f;

float Length(const Vector3& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

Vector3 Minus(const Vector3& a, const Vector3& b) {
    return Vector3(a.x - b.x, a.y - b.y, a.z - b.z);
}

// Rounding can take a component a hair past the length it divides.
float AsinDegrees(float ratio) {
    return std::asin(std::clamp(ratio, -1.0f, 1.0f)) * k180Pi;
}

} // namespace

SphereRenderer::SphereRenderer(Host* host, KeyFrame& keyFrame, Matrix4& matrix,
                               const PixWorld& destination, long faces)
    : BaseShapeRenderer(host, keyFrame, matrix, destination), mFaces(faces) {}

SphereRenderer::~SphereRenderer() = default;

void SphereRenderer::AddSphereToMultiPlane(MultiPlane& plane, const PixWorld& front,
                                           const PixWorld& back, const PixWorld& destination) {
    mFrontLayer = &front;
    ComputeSphereGeometry(destination.Box());
    if (mFaces < kFront || mFaces > kFrontAndBack)
        mVisible = false;
    if (!mVisible)
        return;

    switch (mMapping.sphereFlag) {
    case 1: // the camera is inside: only the inner face can be seen
        if (mFaces == kFront) {
            mVisible = false;
            return;
        }
        mMapping.SetFaceMode(kRenderBack);
        break;
    case 2: // the centre is behind the camera
        mVisible = false;
        return;
    default:
        break;
    }

    SetOpacityLevels();
    MakeWavetable(gSineWaveTable, kSineWave, false);
    if (!(mMapping.GetFloat(D::kInnerOpacity) > 0)) {
        mVisible = false;
        return;
    }
    if (mFaces == kFront && !(mMapping.GetFloat(D::kOuterOpacity) > 0)) {
        mVisible = false;
        return;
    }

    ZSpaceLayerData layer;
    FillLayerRecord(plane, -1, layer);

    const PixWorld* backFace = &back;
    if (mMapping.GetFaceMode() != kRenderFront) {
        backFace = BackAtFrontSize(back);
        if (backFace == nullptr) {
            mVisible = false;
            return;
        }
    }
    // Set again only once the scene holds the layer.
    mVisible = false;
    plane.AddSphereLayer(front, *backFace, &mMapping, &layer, false);
    mVisible = true;
}

void SphereRenderer::AddSphereSnapShot(const PixWorld& front, const PixWorld& destination,
                                       ZSpaceLayer* layer, long snapshot) {
    mFrontLayer = &front;
    ComputeSphereGeometry(destination.Box());
    SetOpacityLevels();
    MakeWavetable(gSineWaveTable, kSineWave, false);
    mMapping.SetFaceMode(RenderFace(mFaces));
    if (layer == nullptr || layer->GetMultiPlane() == nullptr)
        return;

    ZSpaceLayerData data;
    FillLayerRecord(*layer->GetMultiPlane(), snapshot, data);
    // A sphere that cannot be seen at this time goes without figures, of
    // which the scene draws nothing: one of no size would still cover a
    // pixel of its outline, one behind the camera would show in front of
    // it through its outline's cone, one without numbers has none.
    if (!mVisible || mMapping.sphereFlag == 2) {
        SphereDistortionData empty;
        empty.SetFaceMode(RenderFace(mFaces));
        empty.SetFloat(D::kOuterOpacity, mMapping.GetFloat(D::kOuterOpacity));
        empty.SetFloat(D::kInnerOpacity, mMapping.GetFloat(D::kInnerOpacity));
        empty.sphereFlag = mMapping.sphereFlag;
        mMapping = empty;
    }
    layer->SetSphereSnapShot(&mMapping, &data, SInt32(snapshot), false, false);
}

long SphereRenderer::GetFaces() const {
    return mMapping.GetFaceMode();
}

void SphereRenderer::SetOpacityLevels() {
    const float opacity = GetParam(kLayerOpacity);
    const float fill = opacity * GetParam(kFillOpacity) / 100.0f;
    mMapping.SetFloat(D::kInnerOpacity, float(TruncPercentTo256(opacity)));
    mMapping.SetFloat(D::kOuterOpacity, float(TruncPercentTo256(fill)));
}

void SphereRenderer::FillLayerRecord(MultiPlane& plane, long snapshot, ZSpaceLayerData& layer) {
    mMapping.matrix = GetMatrix();
    plane.ExtractLightData(layer, SInt32(snapshot));
    ExtractCommonZSpaceLayerData(&layer);
    long index[kZSpaceLightCount] = {0, 1, 2};
    layer.lightCount =
        SInt32(RemoveUnusedLights(layer.spotLights, layer.lightApply, layer.findEdges, index));
    for (int i = 0; i < kZSpaceLightCount; ++i)
        layer.lightIndex[i] = SInt32(index[i]);
}

bool SphereRenderer::MappingIsFinite() const {
    for (int word = 0; word < D::kWordCount; ++word)
        if (word != D::kWrapping && word != D::kFaceMode && !std::isfinite(mMapping.GetFloat(word)))
            return false;
    return true;
}

const PixWorld* SphereRenderer::BackAtFrontSize(const PixWorld& back) {
    const SInt32 width = mFrontLayer->Width(), height = mFrontLayer->Height();
    if (back.Width() == width && back.Height() == height)
        return &back;
    // Images are allocated narrower than asked beyond their widest: a
    // picture of another size is as good as none.
    if (!mResampledBack.Size(ShortRect(SInt16(width), SInt16(height))) || !mResampledBack.Valid() ||
        mResampledBack.Width() != width || mResampledBack.Height() != height)
        return nullptr;
    if (back.Valid())
        ResizePixMap(GetHost(), back, mResampledBack, false, true);
    else
        mResampledBack.Fill(EnginePixel::Transparent);
    return &mResampledBack;
}

void SphereRenderer::ComputeSphereGeometry(const ShortRect& frame) {
    Matrix4& matrix = GetMatrix();
    const bool fields = GetFieldRendering();
    const float fieldFactor = fields ? 2.0f : 1.0f;
    const float W = float(frame.right - frame.left);
    const float H = float(frame.bottom - frame.top);
    const float Wl = mFrontLayer != nullptr ? float(mFrontLayer->Width()) : 0.0f;
    const float Hl = mFrontLayer != nullptr ? float(mFrontLayer->Height()) : 0.0f;

    // Outside its valid range the wrap share could reach 0 and divide by
    // it; a NaN stays and fails the finiteness test below.
    float percent = GetParam(kWrapPercent);
    if (percent < 0)
        percent = 0;
    else if (percent > 100)
        percent = 100;
    const float k = (percent / 100.0f + 0.01f) / 1.01f;
    mMapping.SetFloat(D::kWrapFraction, k);
    const UInt32 wrapping = GetOption(kWrapping);
    mMapping.settings[D::kWrapping] = wrapping;

    Vector3 camera;
    matrix.GetCamera(camera);
    Vector3 centre = matrix.TransformPoint3(Vector3(W / 2, fields ? H : H / 2, 0));
    // Keeps the sight line to the centre off the camera's own plane.
    if (std::fabs(centre.z - camera.z) < 0.1f)
        centre.z = camera.z + 0.1f;

    float tiltX = -matrix.GetRotateX();
    const float tiltZ = matrix.GetRotateZ();
    float tiltY = -matrix.GetRotateY();

    const float distance = Length(Minus(centre, camera));
    const float cameraDistance = std::max(1.0f, distance);
    const Vector3 q = Minus(camera, centre);
    const float projectedRow = camera.y - q.y * camera.z / q.z;
    const float projectedColumn = camera.x - q.x * camera.z / q.z;
    const Vector3 frameCentre(W / 2, H / 2 * matrix.GetFieldAspect(), 0);
    const float frameDistance = std::max(1.0f, Length(Minus(frameCentre, camera)));

    float scale = matrix.GetScaleX() / 100.0f;
    if (scale != 0)
        scale = std::max(scale, 0.01f);
    const float radius = (Hl * fieldFactor * scale) / (floatPi * k) * (k + 0.975f * (1 - k));

    if (distance != 0) {
        tiltY += AsinDegrees((centre.x - camera.x) / distance);
        tiltX -= AsinDegrees((centre.y - camera.y) / distance);
    }
    mMapping.SetFaceMode(RenderFace(mFaces));
    mMapping.sphereFlag = radius > cameraDistance ? 1 : camera.z > centre.z ? 2 : 0;

    const float cropLeft = std::round(std::max(0.0f, GetParam(kCropLeft) * Wl));
    const float cropTop = std::round(std::max(0.0f, GetParam(kCropLeft + 1) * Hl));
    const float cropRight = std::ceil(std::min(Wl, (1 - GetParam(kCropLeft + 2)) * Wl));
    const float cropBottom = std::ceil(std::min(Hl, (1 - GetParam(kCropLeft + 3)) * Hl));

    mMapping.SetFloat(D::kRowsPerRadian, Hl / floatPi / k);
    const bool around = wrapping == UInt32(kWrapAround);
    const float e = around ? 1.0025f : 0.996f;
    const float t = e * Hl / (floatPi * k) * fieldFactor;
    // At the full share the width goes round the whole sphere (Around) or
    // half of it; other modes keep the record's figures.
    if (wrapping <= UInt32(kWrapTile)) {
        const float wrapRadius = Wl / (around ? kTwoPi : floatPi) + (1 - k) * t;
        mMapping.SetFloat(D::kColumnsPerRadian, wrapRadius);
        mMapping.SetFloat(D::kLongitudeOffset,
                          (around ? floatPi : floatPi / 2) - Wl / (2 * wrapRadius));
    }
    mMapping.SetFloat(D::kPolarOffset, (1 - k) * floatPi / 2);
    mMapping.SetFloat(D::kDiscRadius,
                      radius < cameraDistance
                          ? std::tan(std::asin(radius / cameraDistance)) * frameDistance
                          : kUnboundedRadius);

    mMapping.SetFloat(D::kCropLeft, cropLeft);
    mMapping.SetFloat(D::kCropTop, cropTop);
    mMapping.SetFloat(D::kCropRight, cropRight);
    mMapping.SetFloat(D::kCropBottom, cropBottom);
    mMapping.SetFloat(D::kCameraDistance, cameraDistance);
    mMapping.SetFloat(D::kFrameDistance, frameDistance);
    mMapping.SetVector(D::kCameraPosition, camera);
    mMapping.SetVector(D::kCentre, centre);
    // The words hold the tilts in the order X, Z, Y.
    mMapping.SetFloat(D::kXAngle, tiltX);
    mMapping.SetFloat(D::kYAngle, tiltZ);
    mMapping.SetFloat(D::kZAngle, tiltY);
    mMapping.SetFloat(D::kProjectedCentre, projectedRow);
    mMapping.SetFloat(D::kProjectedCentre + 1, projectedColumn);
    mMapping.SetFloat(D::kRadius, radius);

    if (radius == 0 || cropLeft >= cropRight || cropTop >= cropBottom)
        mVisible = false;
    // Numbers past the float range (or none at all) in the key frame or
    // the transform leave nothing to draw.
    bool finite = MappingIsFinite();
    for (uint32_t id : {kLayerOpacity, kFillOpacity, kWrapPercent, kCropLeft, kCropLeft + 1,
                        kCropLeft + 2, kCropLeft + 3})
        finite = finite && std::isfinite(GetParam(id));
    if (!finite)
        mVisible = false;
}

ZKT_END_NAMESPACE
