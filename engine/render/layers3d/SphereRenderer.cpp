#include "SphereRenderer.h"

#include "params/KeyFrame.h"

ZKT_BEGIN_NAMESPACE

SphereRenderer::SphereRenderer(Host* host, KeyFrame& keyFrame, Matrix4& matrix,
                               const PixWorld& destination, long faces)
    : BaseShapeRenderer(host, keyFrame, matrix, destination), mFaces(faces) {}

SphereRenderer::~SphereRenderer() = default;

void SphereRenderer::AddSphereToMultiPlane(MultiPlane&, const PixWorld& front, const PixWorld&,
                                           const PixWorld&) {
    mFrontLayer = &front;
    mVisible = false;
}

void SphereRenderer::AddSphereSnapShot(const PixWorld& front, const PixWorld&, ZSpaceLayer*,
                                       long) {
    mFrontLayer = &front;
}

long SphereRenderer::GetFaces() const { return mMapping.GetFaceMode(); }

void SphereRenderer::ComputeSphereGeometry(const ShortRect&) {}

ZKT_END_NAMESPACE
