#include "DVE.h"

ZKT_BEGIN_NAMESPACE

namespace {

constexpr uint32_t kBorderWidth = 11;
constexpr uint32_t kBorderOpacity = 12;
constexpr uint32_t kBorderSoftness = 22;
constexpr uint32_t kEdgeBlendFirst = 28; // left, top, right, bottom
constexpr uint32_t kNoPreBorder = 726;

} // namespace

DVE::DVE(Host* host, BaseKeyFrame& keyFrame, const Matrix4& matrix, const PixWorld& destination,
         bool flag)
    : BaseShapeRenderer(host, keyFrame, matrix, destination), fFlag(flag) {
    // The blocks and the request start as their own defaults give them: no
    // polygons, one snapshot, no lights, opaque black colours.
}

DVE& DVE::operator=(const DVE& other) {
    fSourceHasAlpha = other.fSourceHasAlpha;
    fFaceFlip = other.fFaceFlip;
    for (int i = 0; i < kLightCount; ++i) {
        fFindEdges[i] = other.fFindEdges[i];
        fLightApply[i] = other.fLightApply[i];
        fSpotLights[i] = other.fSpotLights[i];
    }
    fDistortion = other.fDistortion;
    fMotionBlurSet = other.fMotionBlurSet;
    fFlag = other.fFlag;
    return *this;
}

bool DVE::IsDistorted(Vector2* destination, Vector2* source) {
    return BaseShapeRenderer::IsDistorted(destination, source) != 0 || fFaceFlip != eFaceFlipNone;
}

bool DVE::IsNotFullFrame(ShortRect frame, Vector2* destination) {
    const float w = float(frame.right - frame.left), h = float(frame.bottom - frame.top);
    const Vector2 corners[4] = {Vector2(0.0f, 0.0f), Vector2(w, 0.0f), Vector2(w, h),
                                Vector2(0.0f, h)};
    for (int i = 0; i < 4; ++i)
        if (destination[i].x != corners[i].x || destination[i].y != corners[i].y)
            return true;
    return false;
}

bool DVE::IsBlended() {
    for (uint32_t i = 0; i < 4; ++i)
        if (GetParam(kEdgeBlendFirst + i) != 0.0f)
            return true;
    return false;
}

bool DVE::HasSoftBorder() {
    return GetParam(kBorderWidth) != 0.0f && GetParam(kBorderOpacity) != 0.0f &&
           GetParam(kBorderSoftness) != 0.0f;
}

bool DVE::HasPreBorder() {
    if (GetOption(kNoPreBorder) != 0)
        return false;
    return GetParam(kBorderWidth) != 0.0f && GetParam(kBorderOpacity) != 0.0f;
}

ZKT_END_NAMESPACE
