// What the light effects' case tables share: references that must and must
// not equal a case, and a case of one effect over one input, whose 16-bit
// frame may stray by the light's finer levels.
#pragma once

#include "EffectBench.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace lightcases {

using effectbench::EffectCase;
using effectbench::InputFrame;

inline EffectCase::Reference Same(std::vector<std::string> settings) {
    return EffectCase::Reference{std::move(settings), 0, false};
}
inline EffectCase::Reference Other(std::vector<std::string> settings) {
    return EffectCase::Reference{std::move(settings), 0, true};
}

inline EffectCase LightCase(const char* effect, const InputFrame& input, const char* name,
                            std::vector<std::string> settings,
                            std::vector<EffectCase::Reference> references) {
    EffectCase c;
    c.name = name;
    c.effect = effect;
    c.settings = std::move(settings);
    c.input = input;
    c.references = std::move(references);
    // The light's levels are finer at 16 bits than 8-bit steps.
    c.deepTolerance = 3;
    return c;
}

// A dim ramp with a bright disc left of the frame's centre, where the ray
// effects' light starts.
inline InputFrame RayScene(int32_t width, int32_t height) {
    return InputFrame{width, height, [](int32_t x, int32_t y) {
                          const bool disc = (x - 18) * (x - 18) + (y - 7) * (y - 7) < 16;
                          return effectbench::Colour{255, uint8_t(disc ? 250 : 20 + 3 * x),
                                                     uint8_t(disc ? 240 : 10 + 4 * y),
                                                     uint8_t(disc ? 200 : 60)};
                      }};
}

// Fine shading as a photograph holds it: soft light and shade with a grain
// of a few levels, whose edges an edge light finds at both depths alike.
inline InputFrame FineShading(int32_t width, int32_t height) {
    return InputFrame{
        width, height, [](int32_t x, int32_t y) {
            const double soft = 100.0 + 60.0 * std::sin(x / 5.0) * std::cos(y / 4.0);
            const int grain = int((uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u) >> 5 & 7) - 3;
            const int v = int(soft) + grain;
            return effectbench::Colour{255, uint8_t(v + 30), uint8_t(v), uint8_t(v / 2 + 20)};
        }};
}

// A light case whose settings and references all start with dim, light
// that stays below full on a small frame.
inline EffectCase DimLightCase(const char* effect, const InputFrame& input, const char* name,
                               const std::vector<std::string>& dim,
                               std::vector<std::string> settings,
                               std::vector<EffectCase::Reference> references) {
    settings.insert(settings.begin(), dim.begin(), dim.end());
    for (EffectCase::Reference& r : references)
        r.settings.insert(r.settings.begin(), dim.begin(), dim.end());
    return LightCase(effect, input, name, std::move(settings), std::move(references));
}

// The case with the gel-matte layer showing frame.
inline EffectCase WithGel(EffectCase c, const InputFrame& frame) {
    c.layers = {{"Gel-Matte Layer", frame}};
    return c;
}

inline EffectCase AtLowQuality(EffectCase c) {
    c.quality = PF_Quality_LO;
    return c;
}

} // namespace lightcases
