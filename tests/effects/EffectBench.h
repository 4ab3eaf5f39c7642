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

#include "EffectInstance.h"
#include "HostWrapper.h"
#include "zkthost/EffectInterface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace effectbench {

// Colours of the cases are 8-bit; a 16-bit frame holds them converted as
// the host converts (zkthost::Channel8To16).
using Colour = PF_Pixel;

// The input layer, or a layer parameter's: one frame shown at every time,
// or (atFrame) pixels that change with the frame; outside the clip's
// frames the layer has no pixels.
struct InputFrame {
    int32_t width = 8;
    int32_t height = 8;
    std::function<Colour(int32_t x, int32_t y)> pixel;
    std::function<Colour(int32_t x, int32_t y, int32_t frame)> atFrame; // read before pixel
    int32_t firstFrame = std::numeric_limits<int32_t>::min();
    int32_t lastFrame = std::numeric_limits<int32_t>::max();
    // Frames inside the clip that have no pixels either.
    std::vector<int32_t> missing;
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
    // For frames resampled between pixels, where the 8-bit build takes the
    // nearest pixel below a half: an 8-bit channel agrees when it lies within
    // the allowance of the 16-bit frame's values around it (the pixel and
    // its eight neighbours), widened by half their spread.
    bool sampledAgree = false;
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
    // Further renders of the case's input with their own settings and frame
    // (from the frame's start, whatever the case's host time),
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
    // The host's downsampling, its pixel aspect and the maker's-host marker.
    PF_RationalScale downsampleX = {1, 1};
    PF_RationalScale downsampleY = {1, 1};
    PF_RationalScale pixelAspect = {1, 1};
    bool makerHost = false;
    // Frames the same instance renders first, in this order, before the
    // case's frame (sequence data kept between them); the values asserted
    // are the case's frame's.
    std::vector<int32_t> leadIn;
    // Between the lead-in frames and the case's: parameter changes (as
    // settings), the host's quality, and a flatten (SEQUENCE_FLATTEN, then
    // SEQUENCE_RESETUP) of the instance.
    std::vector<std::string> changesBeforeFrame;
    std::optional<int32_t> qualityBeforeFrame;
    bool flattenBeforeFrame = false;
    // The user's abort in the first lead-in frame after that many progress
    // reports (-1: never).
    int32_t leadInAbortAfterProgress = -1;
    // The host refuses new handles of more than this many bytes during the
    // case's render (-1: none).
    int64_t refuseHandlesAbove = -1;
    // Sees the progress reports of each render in order: the lead-in
    // frames', then the case's.
    std::function<void(const std::vector<size_t>& progress)> checkProgress;
    // Sees what the host recorded from the settings on (Param Utils calls,
    // check-outs with their times, progress), after every run of the case.
    std::function<void(const std::vector<zkthost::CallRecord>& calls)> checkCalls;
    // Sees each depth's one-processor frame, taken to 8 bits, for what no
    // model or pixel list states (where drawn pixels lie, how many).
    std::function<void(int depth, int32_t width, int32_t height,
                       const std::function<Colour(int32_t x, int32_t y)>& at)>
        checkFrame;

    // The timeline: the host time of the render (in time units; unset: the
    // frame's start), its time scale and step, the layers' local step (-1:
    // the time step), the host's application ID and interface version (0:
    // the host's own).
    std::optional<int32_t> hostTime;
    uint32_t timeScale = 3000;
    int32_t timeStep = 100;
    int32_t localTimeStep = -1;
    uint32_t applID = 0;
    // The wrapper the plug-in runs under (zkt-host's --wrapper).
    zkthost::HostWrapper wrapper = zkthost::HostWrapper::kNone;
    int16_t specMajor = 0;
    int16_t specMinor = 0;
    // The render's check-outs of the layers the case shows (the input and
    // the named layers) expected in order, as (parameter, frame); empty:
    // none. Unset: not checked.
    struct Checkout {
        int32_t param;
        int32_t frame;
    };
    std::optional<std::vector<Checkout>> checkouts;
    // The check-outs also count those of layer parameters that show the
    // input by default.
    bool ownLayerCheckouts = false;
    // Injected failures: check-outs refused, or answered without pixels,
    // of (parameter, frame); the user's abort after that many progress
    // reports (-1: never).
    std::vector<Checkout> refused;
    std::vector<Checkout> withoutPixels;
    int32_t abortAfterProgress = -1;
    // The render's expected status; with poison, the output is filled with
    // a fixed pattern before RENDER, and untouched expects it still there.
    PF_Err status = PF_Err_NONE;
    bool poison = false;
    bool untouched = false;
    // The user options file of the render's settings store ("N VALUE" lines;
    // empty: none), as an OpenGL effect needs them to draw.
    std::string userOptions;
    // Processor counts rendered beside one and four, each equal to the
    // one-processor frame byte for byte.
    std::vector<int> moreProcessors;
};

// References of a case whose 8-bit frame must equal (SameAs) or must
// differ from (OtherThan) the render of settings at frame.
inline EffectCase::Reference SameAs(std::vector<std::string> settings, int32_t frame = 0) {
    return EffectCase::Reference{std::move(settings), frame, false};
}
inline EffectCase::Reference OtherThan(std::vector<std::string> settings, int32_t frame = 0) {
    return EffectCase::Reference{std::move(settings), frame, true};
}

// The case with one more reference render: its settings at frame, whose
// 8-bit frame the case's must equal (or, with differs, must not).
inline EffectCase WithReference(EffectCase c, std::vector<std::string> settings, bool differs,
                                int32_t frame = 0) {
    c.references.push_back(differs ? OtherThan(std::move(settings), frame)
                                   : SameAs(std::move(settings), frame));
    return c;
}

// The case with pixels it must hold whatever its model.
inline EffectCase WithPixels(EffectCase c, std::vector<ChosenPixel> pixels) {
    c.pixels = std::move(pixels);
    return c;
}

// The frame's own pixels from column x on: what a chooser of the columns
// left of x leaves alone.
inline std::vector<ChosenPixel> SourceFromColumn(const InputFrame& frame, int32_t x) {
    std::vector<ChosenPixel> pixels;
    for (int32_t y = 0; y < frame.height; ++y)
        for (int32_t column = x; column < frame.width; ++column)
            pixels.push_back({column, y, frame.pixel(column, y)});
    return pixels;
}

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
