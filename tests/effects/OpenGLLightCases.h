// What the OpenGL lights' case tables share: a case of an 8-bit-only file
// with OpenGL switched on, a scene of every alpha with nothing bright, two
// white blocks on a dark ramp, a background map, and the source opaque.
#pragma once

#include "LightCases.h"
#include "OverModel8.h"

#include <string>
#include <utility>
#include <vector>

namespace openglcases {

using namespace effectbench;

constexpr char kOpenGLOn[] = "3 1\n4 268435456\n5 3\n";

inline EffectCase OpenGLCase(const char* effect, const char* name, const InputFrame& input,
                             std::vector<std::string> settings,
                             std::vector<EffectCase::Reference> references = {}) {
    EffectCase c =
        lightcases::LightCase(effect, input, name, std::move(settings), std::move(references));
    c.extension = ".ab8";
    c.deepTolerance = 0;
    c.userOptions = kOpenGLOn;
    return c;
}

// Opaque colours that change across the frame, and no pixel bright enough
// at the default threshold.
inline InputFrame Scene(int32_t w, int32_t h) {
    return InputFrame{
        w, h, [](int32_t x, int32_t y) {
            return Colour{255, uint8_t(3 * x + 3), uint8_t(100 - 3 * y), uint8_t((x * y) % 97)};
        }};
}
// Two white blocks on a dark ramp: a star on each.
inline InputFrame Bright(int32_t w, int32_t h) {
    return InputFrame{w, h, [](int32_t x, int32_t y) {
                          const bool block = (x >= 6 && x < 10 && y >= 5 && y < 9) ||
                                             (x >= 26 && x < 31 && y >= 14 && y < 19);
                          return block ? Colour{255, 255, 255, 255}
                                       : Colour{255, uint8_t(2 * x), uint8_t(3 * y), 30};
                      }};
}
inline InputFrame Map(int32_t w, int32_t h) {
    return InputFrame{w, h, [](int32_t x, int32_t y) {
                          return Colour{255, uint8_t(x < 8 ? 255 : 60 + 5 * y),
                                        uint8_t(250 - 3 * x), uint8_t(9 * y)};
                      }};
}

// The source as drawn, opaque.
inline Model OpaqueSource(const InputFrame& input) {
    return [input](int32_t x, int32_t y, int) {
        Colour s = input.pixel(x, y);
        s.alpha = 255;
        return s;
    };
}
// The source laid over the map, opaque.
inline Model OverTheMap(const InputFrame& map, const InputFrame& input) {
    return [map, input](int32_t x, int32_t y, int) {
        Colour c = OverModel8(map.pixel(x, y), input.pixel(x, y));
        c.alpha = 255;
        return c;
    };
}

inline EffectCase WithModel(EffectCase c, Model model) {
    c.model = std::move(model);
    return c;
}

inline EffectCase WithLayer(EffectCase c, const char* layer, const InputFrame& frame) {
    c.layers = {{layer, frame}};
    return c;
}

} // namespace openglcases
