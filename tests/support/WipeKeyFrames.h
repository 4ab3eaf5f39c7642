// Keyframes for the wipe renderers: every ID the radial renderer reads, at
// the values a wipe effect starts with, and the border settings.
#pragma once

#include "StoredKeyFrame.h"
#include "render/wipes/RadialWipeRenderer.h"

namespace wipekeys {

using zkt::ParameterValue;
using zkt::Pix32;

// "Output" popup values.
enum : uint32_t {
    kMultAlpha = 0,
    kViewMatte = 1,
    kReplaceAlpha = 2,
    kScreenAlpha = 3,
    kDiffAlpha = 4,
    kZoom = 5,
    kBordersOnly = 7,
    kBordersWithSource = 8
};

// Every ID the radial renderer reads, at the values a wipe effect starts
// with: a manual hard-edged circle of a quarter of the width, centred.
inline void Defaults(StoredKeyFrame& k) {
    namespace wp = zkt::wipeparams;
    namespace rp = zkt::radialparams;
    namespace wb = zkt::wipeborder;
    auto f = [&](uint32_t id, float v) { k.fValues[id] = ParameterValue(v); };
    auto o = [&](uint32_t id, uint32_t v) { k.fValues[id] = ParameterValue(v); };
    f(wp::kStartX, 0.5f);
    f(wp::kStartY, 0.5f);
    o(wp::kOutput, kReplaceAlpha);
    o(wp::kSquared, 0);
    f(wp::kVarianceStrength, 100);
    f(wp::kInfluenceIntensity, 0);
    o(wp::kChannel, 0);
    f(wp::kBlur, 0);
    o(wp::kTexture, 0);
    o(wp::kBidirectionalInfluence, 0);
    o(wp::kInfluence, 0);
    f(wp::kTextureIntensity, 0);
    o(wp::kNoiseFlag, 0);
    f(wp::kGamma, 1);
    f(wp::kPostBlur, 0);
    f(wp::kPostChoke, 0);
    f(wp::kAlphaOffset, 0);
    o(wp::kAnimation, 0);
    f(wp::kCompletion, 50);
    o(wp::kInvert, 0);
    o(wp::kBidirectionalTextures, 0);
    f(wp::kInfluenceChoke, 0);
    f(wp::kInfluenceThreshold, 127);
    f(wp::kInfluenceSoftness, 100);
    o(wp::kBackgroundSwap, 0);
    f(wp::kNoiseSize, 10);
    f(wp::kNoisePhase, 0);
    f(wp::kNoiseIntensity, 0);
    f(wp::kFractalIntensity, 0);
    f(rp::kRadius, 25);
    f(rp::kSoftness, 0);
    f(rp::kStretch, 100);
    f(rp::kAngle, 0);
    o(rp::kScaleToRadius, 0);
    o(rp::kTaffyCount, 0);
    f(rp::kTaffiness, 0);
    o(rp::kScaleAspect, 0);
    o(zkt::wipevariance::kBlockCount, 0);
    o(wb::kCount, 3);
}

inline void SetBorder(StoredKeyFrame& k, int i, float thickness, const Pix32& colour,
                      float offset = 0, float softness = 0, float balance = 0,
                      float opacity = 100) {
    namespace wb = zkt::wipeborder;
    const uint32_t s = uint32_t(i) * wb::kStride;
    k.fValues[wb::kThickness + s] = ParameterValue(thickness);
    k.fValues[wb::kOpacity + s] = ParameterValue(opacity);
    k.fValues[wb::kColor + s] = ParameterValue(colour);
    k.fValues[wb::kOffset + s] = ParameterValue(offset);
    k.fValues[wb::kSoftness + s] = ParameterValue(softness);
    k.fValues[wb::kBalance + s] = ParameterValue(balance);
    k.fValues[wb::kOn + s] = ParameterValue(1u);
}

} // namespace wipekeys
