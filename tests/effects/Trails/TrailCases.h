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

// Cases both effects share, over the effect's plain settings.
inline EffectCase RefusedCase(const char* effect, const std::vector<std::string>& plain) {
    EffectCase c =
        TrailCase(effect, "ARefusedTrailCheckoutEndsTheLoopWithItsStatus",
                  Plain(plain, {"Frame Separation=3", "Trail Count=3"}), 10, Frame(7), {7, 4});
    c.refused = {{kSourceLayer, 4}};
    c.status = zkthost::kHostRefused;
    return c;
}

// The host is asked after each trail: the third is drawn, then the loop
// ends; the source behind is still composited.
inline EffectCase AbortCase(const char* effect, const std::vector<std::string>& plain) {
    EffectCase c = TrailCase(effect, "AnAbortOnTheThirdOfFiveTrailsKeepsIt",
                             Plain(plain, {"Frame Separation=1", "Trail Count=5",
                                           "Composite Trails=Behind", "Source Opacity=0"}),
                             10, Frame(7), {9, 8, 7});
    c.abortAfterProgress = 2;
    c.status = 517;
    return c;
}

// Nothing drawn and the source left out: the host's earlier pixels do not
// show.
inline EffectCase ClearedCase(const char* effect, const std::vector<std::string>& plain) {
    EffectCase c = TrailCase(effect, "TrailsOnlyWithoutTrailsIsTransparent",
                             Plain(plain, {"Trail Count=0", "Composite Trails=Trails Only"}), 10,
                             Transparent(), {});
    c.poison = true;
    return c;
}

} // namespace trailcases
