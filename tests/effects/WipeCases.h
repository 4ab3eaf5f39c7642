// What the wipes' case tables share: a solid source wiped onto a solid
// background layer with a hard edge, each pixel the one or the other by a
// shape around the frame's centre; a varied source for the cases no model
// gives; and the shaping factors of the radial shapes, per direction.
#pragma once

#include "EffectBench.h"

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace wipecases {

using namespace effectbench;

constexpr int32_t kW = 16, kH = 12;
const Colour kSource{255, 200, 40, 40};
const Colour kBack{255, 30, 60, 220};
// Pixel centres relative to the default "Center", the frame's centre.
constexpr double kCx = kW / 2.0 - 0.5, kCy = kH / 2.0 - 0.5;

// Source where inside(dx, dy) holds, background elsewhere; dy runs down.
inline Model Split(std::function<bool(double dx, double dy)> inside) {
    return
        [inside](int32_t x, int32_t y, int) { return inside(x - kCx, y - kCy) ? kSource : kBack; };
}

inline EffectCase HardEdge(const std::string& effect, const std::string& name,
                           std::vector<std::string> settings, Model model, int32_t frame = 0,
                           int32_t duration = -1) {
    EffectCase c;
    c.name = name;
    c.effect = effect;
    c.settings = {"Softness=0"};
    c.settings.insert(c.settings.end(), settings.begin(), settings.end());
    c.input = Solid(kW, kH, kSource);
    c.layers.emplace_back("Background", Solid(kW, kH, kBack));
    c.model = std::move(model);
    c.frame = frame;
    c.duration = duration;
    return c;
}

// The hard-edged cases of one effect, each starting from the table's lead
// settings.
struct CaseMaker {
    std::string effect;
    std::vector<std::string> lead;

    EffectCase operator()(const std::string& name, std::vector<std::string> settings, Model model,
                          int32_t frame = 0, int32_t duration = -1) const {
        settings.insert(settings.begin(), lead.begin(), lead.end());
        return HardEdge(effect, name, std::move(settings), std::move(model), frame, duration);
    }
};

// Where no model gives the values: an opaque varied source, its renders
// compared with the references'.
inline EffectCase Varied(const std::string& effect, const std::string& name,
                         std::vector<std::string> settings,
                         std::vector<EffectCase::Reference> references, int32_t frame = 0) {
    EffectCase c = HardEdge(effect, name, {}, nullptr, frame);
    c.settings = std::move(settings);
    c.input = InputFrame{kW, kH, [](int32_t x, int32_t y) {
                             return Colour{255, uint8_t(15 * x), uint8_t(20 * y), 90};
                         }};
    c.references = std::move(references);
    c.tolerance = 1;
    // The soft edge's weights are finer in the deep build.
    c.deepTolerance = 3;
    return c;
}

inline std::vector<std::string> Plus(std::vector<std::string> a,
                                     const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The direction of (dx, dy) in degrees, as the radial tables index it.
inline double Direction(double dx, double dy) {
    return std::atan2(dy, dx) * 180.0 / M_PI;
}

// The ellipse's factor on the radius at a direction: s along the key
// frame's angle, 1 across it.
inline double Ellipse(double s, double angle, double direction) {
    const double t = (direction + angle) * M_PI / 180.0;
    return s / std::sqrt(std::cos(t) * std::cos(t) + s * s * std::sin(t) * std::sin(t));
}

// A taffy stretch's factor: 1 + a x (d - 1) along its angle, 1 across it,
// with d = 1 + taffiness.
inline double Taffy(double a, double angle, double taffiness, double direction) {
    const double d = 1 + taffiness;
    const double t = (direction + angle) * M_PI / 180.0;
    return 1 +
           a * (d / std::sqrt(std::cos(t) * std::cos(t) + d * d * std::sin(t) * std::sin(t)) - 1);
}

} // namespace wipecases
