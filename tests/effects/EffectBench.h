// The effect bench: an effect's cases rendered in-process through the host
// library and the real plug-in file. Every case runs at both depths and
// with one and with four processors; the bench checks
// - the frame (or the pixels the case chose) against the case's values,
// - the banded renders against the one-processor render, byte for byte,
// - the 8-bit build loaded by itself against the 8-bit frame of the gasket,
// - the 16-bit frame against the 8-bit one, within the depth conversion.
//
// An effect's folder below tests/effects/ holds one case table file, which
// CMake picks up by itself:
//
//   const EffectCase kCases[] = {...};
//   ZKT_EFFECT_CASES(MyEffect, kCases);
#pragma once

#include "zkthost/EffectInterface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace effectbench {

// Colours of the cases are 8-bit; a 16-bit frame holds them converted as
// the host converts (zkthost::Channel8To16).
using Colour = PF_Pixel;

// The input layer: one frame shown at every time.
struct InputFrame {
    int32_t width = 8;
    int32_t height = 8;
    std::function<Colour(int32_t x, int32_t y)> pixel;
};

// Frames to start from.
InputFrame Solid(int32_t width, int32_t height, Colour colour);
// Every channel of every pixel differs from its neighbours': red runs
// along x, green along y, blue along both, alpha through 255 and 0.
InputFrame Ramp(int32_t width, int32_t height);

// The value of a pixel the case expects, at the depth rendered (8 or 16).
using Model = std::function<Colour(int32_t x, int32_t y, int depth)>;

struct ChosenPixel {
    int32_t x;
    int32_t y;
    Colour colour;
};

struct EffectCase {
    std::string name;   // the test's name
    std::string effect; // the host-facing file in the plug-in folder, without its extension
    // zkt-host's --set assignments in order: "Amount=2.5", "Angle=0@0,90@10".
    std::vector<std::string> settings;
    int32_t frame = 0; // the frame rendered; keyframes name frames too
    InputFrame input;
    std::vector<int> depths = {8, 16};
    // The whole frame's expected values, the chosen pixels', or both.
    Model model;
    std::vector<ChosenPixel> pixels;
    // In 8-bit steps; a 16-bit frame, taken to 8 bits, may stray one more.
    int tolerance = 0;
    // Off for an effect whose result tells the depths apart on purpose.
    bool depthsAgree = true;
    // For drawings whose faint edges carry colour the 8-bit build cannot
    // hold: the depths then agree by alpha and by colour times alpha.
    bool premultipliedAgree = false;
    // Layer parameters by name, each showing its own frame (as --layer).
    std::vector<std::pair<std::string, InputFrame>> layers;
    // The 16-bit frame's allowance and the depths' agreement, where the
    // effect's scales differ between its builds; -1: tolerance.
    int deepTolerance = -1;
    // The host's render quality and field rendering.
    int32_t quality = PF_Quality_HI;
    int32_t field = PF_Field_FRAME;
    // The file's extension: ".ab8" for an effect built only for 8 bits.
    std::string extension = ".aex";
    // Further renders of the case's input with their own settings and frame,
    // whose 8-bit frames the case's must equal (or, with differs, must not):
    // for effects whose values no model gives, what their controls must and
    // must not change.
    struct Reference {
        std::vector<std::string> settings;
        int32_t frame = 0;
        bool differs = false;
    };
    std::vector<Reference> references;
    // The clip's length in frames (the host's total time); -1: up to the
    // end of the frame rendered.
    int32_t duration = -1;
};

// The case's name in test names.
std::string CaseName(const ::testing::TestParamInfo<EffectCase>& info);
void PrintTo(const EffectCase& c, std::ostream* os);

} // namespace effectbench

class EffectBench : public ::testing::TestWithParam<effectbench::EffectCase> {};

// Registers a case table for the bench; effect names the test suite.
#define ZKT_EFFECT_CASES(effect, table)                                                            \
    INSTANTIATE_TEST_SUITE_P(effect, EffectBench,                                                  \
                             ::testing::ValuesIn(std::begin(table), std::end(table)),              \
                             ::effectbench::CaseName)
