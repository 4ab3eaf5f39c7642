// Frames for the optical-flow tests: a smooth procedural texture on the
// 0..255 scale, sampled exactly at any sub-pixel offset, and an estimator
// whose level state a test can set up and read.
#pragma once

#include "render/flow/OpticalFlowEstimator.h"
#include "image/Float32Map.h"
#include "image/PixWorld.h"
#include "image/ProcessMap.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace flowtest {

inline float Texture(double x, double y) {
    return float(128.0 + 40.0 * std::sin(0.31 * x + 0.17 * y) +
                 30.0 * std::sin(0.13 * x - 0.29 * y + 1.0) +
                 20.0 * std::sin(0.47 * x + 0.41 * y + 2.0));
}

// Pixel (r, c) of the frame shows the texture at (c - dx, r - dy): the
// frame is the texture moved by (dx, dy).
inline std::unique_ptr<zkt::Float32Map> TexturedMap(SInt32 height, SInt32 width, double dx = 0,
                                                    double dy = 0) {
    auto m = std::make_unique<zkt::Float32Map>(height, width, 0, 0, false, false);
    for (SInt32 r = 0; r < height; ++r)
        for (SInt32 c = 0; c < width; ++c)
            m->SetMapValue(r, c, Texture(c - dx, r - dy));
    return m;
}

// The texture as grey levels 0..255, moved by (dx, dy).
inline SInt32 Grey(SInt32 r, SInt32 c, double dx, double dy) {
    return std::clamp<SInt32>(SInt32(std::lround(Texture(c - dx, r - dy))), 0, 255);
}

// An opaque grey frame of the moved texture in the build's depth.
inline std::unique_ptr<zkt::PixWorld> GreyFrame(SInt32 height, SInt32 width, double dx, double dy) {
    auto w = std::make_unique<zkt::PixWorld>(width, height);
    for (SInt32 r = 0; r < height; ++r)
        for (SInt32 c = 0; c < width; ++c) {
            zkt::EnginePixel* p = w->PixelPtr(r, c);
            const SInt32 g = Grey(r, c, dx, dy);
#if ZKT_IS_16BIT
            const auto level = UInt16((g * 32768 + 127) / 255);
            p->alpha = 0x8000;
#else
            const auto level = UInt8(g);
            p->alpha = 255;
#endif
            p->red = p->green = p->blue = level;
        }
    return w;
}

// The median endpoint error of a 16.16 field against (dx, dy), over the
// pixels at least `margin` from every edge.
inline double FieldError(const zkt::ProcessMap& x, const zkt::ProcessMap& y, double dx, double dy,
                         SInt32 margin) {
    std::vector<double> errors;
    for (SInt32 r = margin; r < x.Height() - margin; ++r)
        for (SInt32 c = margin; c < x.Width() - margin; ++c)
            errors.push_back(
                std::hypot(x.MapValue(r, c) / 65536.0 - dx, y.MapValue(r, c) / 65536.0 - dy));
    std::nth_element(errors.begin(), errors.begin() + errors.size() / 2, errors.end());
    return errors[errors.size() / 2];
}

inline std::unique_ptr<zkt::Float32Map> FlatMap(SInt32 height, SInt32 width, float value) {
    auto m = std::make_unique<zkt::Float32Map>(height, width, 0, 0, false, false);
    m->Set(value);
    return m;
}

// The median endpoint error of a field against (dx, dy), over the pixels
// at least `margin` from every edge.
inline double MedianEndpointError(const zkt::Float32Map& u, const zkt::Float32Map& v, double dx,
                                  double dy, SInt32 margin) {
    std::vector<double> errors;
    for (SInt32 r = margin; r < u.Height() - margin; ++r)
        for (SInt32 c = margin; c < u.Width() - margin; ++c)
            errors.push_back(std::hypot(u.MapValue(r, c) - dx, v.MapValue(r, c) - dy));
    if (errors.empty())
        return 0;
    std::nth_element(errors.begin(), errors.begin() + errors.size() / 2, errors.end());
    return errors[errors.size() / 2];
}

// Opens the estimator's level state to the tests.
class ProbeEstimator : public zkt::OpticalFlowEstimator {
public:
    using OpticalFlowEstimator::OpticalFlowEstimator;
    ~ProbeEstimator() override { ReleaseLevelBuffers(); }

    // The driver's set-up of one level, without its passes.
    void SetUpLevel(SInt16 l) {
        level = l;
        levelA = pyramidA->GetLevel(l);
        levelB = pyramidB->GetLevel(l);
        ReleaseLevelBuffers();
        AllocateLevelBuffers();
        PrepareLevel();
        TakeFlowSnapshot();
    }
    void SetPassCount(SInt16 n) { passCount = n; }
    void SetLimits(float stepLimitValue, float velocityLimitValue) {
        stepLimit = stepLimitValue;
        stepLimitSquared = stepLimitValue * stepLimitValue;
        velocityLimit = velocityLimitValue;
        velocityLimitSquared = velocityLimitValue * velocityLimitValue;
    }
    void SetPixelState(const float tensor[4], float mx, float my, float u, float v) {
        std::copy(tensor, tensor + 4, pixelInvTensor);
        mismatch.x = mx;
        mismatch.y = my;
        velocity.u = u;
        velocity.v = v;
        step = Pair();
    }
    float StepX() const { return step.x; }
    float StepY() const { return step.y; }
    float VelocityU() const { return velocity.u; }
    float VelocityV() const { return velocity.v; }
    void SetMinDeterminant(float m) { minDeterminant = m; }
    zkt::Float32Map* TensorA() const { return invTensorA; }
    zkt::Float32Map* TensorB() const { return invTensorB; }
    zkt::Float32Map* TensorC() const { return invTensorC; }
    zkt::Float32Map* PrevFlowX() const { return prevFlowX; }
    zkt::Float32Map* PrevFlowY() const { return prevFlowY; }
    SInt32 PixelPasses(SInt32 row, SInt32 col) const { return pixelPasses[row * widthA + col]; }
    SInt16 Level() const { return level; }
    float MinDet() const { return minDeterminant; }
    SInt16 FlowPadMember() const { return flowPad; }
    zkt::ShortPoint Before() const { return windowBefore; }
    zkt::ShortPoint After() const { return windowAfter; }
    SInt16 Area() const { return windowArea; }
};

} // namespace flowtest
