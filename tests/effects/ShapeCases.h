// What the shape effects' case tables (Cylinder, Sphere Transition) share:
// the picture wrapped and the back layer's, and the case forms. Edges of a
// shape are resampled at each build's precision: there the depths agree by
// alpha and colour times alpha, within 4 levels.
#pragma once

#include "EffectBench.h"

#include <string>
#include <utility>
#include <vector>

namespace shapecases {

using namespace effectbench;

// Opaque, every pixel unlike its neighbours.
inline const InputFrame kPicture{
    24, 16, [](int32_t x, int32_t y) {
        return Colour{255, uint8_t(20 + 9 * x), uint8_t(30 + 13 * y), uint8_t(200 - 4 * (x + y))};
    }};
// The back layer: another picture of the same size.
inline const InputFrame kBackPicture{
    24, 16, [](int32_t x, int32_t y) {
        return Colour{255, uint8_t(240 - 7 * y), uint8_t(60 + 5 * x), uint8_t(90 + 3 * (x + y))};
    }};

inline const Colour kTransparent{0, 0, 0, 0};

inline EffectCase Case(const char* effect, const char* name, std::vector<std::string> settings) {
    EffectCase c;
    c.name = name;
    c.effect = effect;
    c.settings = std::move(settings);
    c.input = kPicture;
    c.tolerance = 1;
    c.deepTolerance = 4;
    c.premultipliedAgree = true;
    return c;
}

// The case's frame against others': equal, or (differs) not.
inline EffectCase Compared(const char* effect, const char* name, std::vector<std::string> settings,
                           std::vector<EffectCase::Reference> references) {
    EffectCase c = Case(effect, name, std::move(settings));
    c.references = std::move(references);
    return c;
}

inline EffectCase Transparent(const char* effect, const char* name,
                              std::vector<std::string> settings) {
    EffectCase c = Case(effect, name, std::move(settings));
    c.model = [](int32_t, int32_t, int) { return kTransparent; };
    return c;
}

// With the back layer shown in "Alternate Back", and the check-outs the
// render must make of it.
inline EffectCase WithBack(EffectCase c, std::vector<EffectCase::Checkout> checkouts) {
    c.layers = {{"Alternate Back", kBackPicture}};
    c.checkouts = std::move(checkouts);
    return c;
}

} // namespace shapecases
