// What the two trail effects' case tables share: a layer whose colour runs
// with the frame, the expected frames, and cases whose check-outs are the
// source layer's at the current frame, then at each trail's.
#pragma once

#include "EffectBench.h"

#include <string>
#include <utility>
#include <vector>

namespace trailcases {

using namespace effectbench;

constexpr int32_t kDuration = 30;
// "Source Layer" shows the effect's own layer unless set.
constexpr int32_t kSourceLayer = 2;

inline Colour FrameColour(int32_t x, int32_t y, int32_t frame) {
    return Colour{255, uint8_t(10 + 8 * frame), uint8_t(40 * x + 10 * y), uint8_t(240 - 7 * frame)};
}

inline InputFrame Moving() {
    InputFrame in;
    in.width = 4;
    in.height = 2;
    in.atFrame = FrameColour;
    in.firstFrame = 0;
    in.lastFrame = kDuration - 1;
    return in;
}

inline Model Frame(int32_t frame) {
    return [frame](int32_t x, int32_t y, int) { return FrameColour(x, y, frame); };
}

inline Model Transparent() {
    return [](int32_t, int32_t, int) { return Colour{0, 0, 0, 0}; };
}

// Opaque copies of the layer, unscaled and unfaded, so the copy drawn last
// covers the frame; first the effect's own settings for that.
inline std::vector<std::string> Plain(std::vector<std::string> base,
                                      const std::vector<std::string>& more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

inline std::vector<EffectCase::Checkout> Reads(int32_t frame, const std::vector<int32_t>& frames) {
    std::vector<EffectCase::Checkout> reads = {{kSourceLayer, frame}};
    for (int32_t f : frames)
        reads.push_back({kSourceLayer, f});
    return reads;
}

inline EffectCase TrailCase(const char* effect, const char* name, std::vector<std::string> settings,
                            int32_t frame, Model model, const std::vector<int32_t>& reads) {
    EffectCase c;
    c.name = name;
    c.effect = effect;
    c.settings = std::move(settings);
    c.frame = frame;
    c.input = Moving();
    c.duration = kDuration;
    c.model = std::move(model);
    c.checkouts = Reads(frame, reads);
    c.ownLayerCheckouts = true;
    return c;
}

} // namespace trailcases
