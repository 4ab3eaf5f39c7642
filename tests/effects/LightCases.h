// What the light effects' case tables share: references that must and must
// not equal a case, and a case of one effect over one input, whose 16-bit
// frame may stray by the light's finer levels.
#pragma once

#include "EffectBench.h"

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

// The case with the gel-matte layer showing frame.
inline EffectCase WithGel(EffectCase c, const InputFrame& frame) {
    c.layers = {{"Gel-Matte Layer", frame}};
    return c;
}

inline EffectCase AtLowQuality(EffectCase c) {
    c.quality = PF_Quality_LO;
    return c;
}

// The engine's edge light is stronger at 16 bits than at 8: the depths are
// compared without it.
inline EffectCase EdgeLight(EffectCase c) {
    c.depthsAgree = false;
    return c;
}

} // namespace lightcases
