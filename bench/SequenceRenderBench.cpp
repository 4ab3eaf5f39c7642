// zkt-host over a 300-frame HD sequence at the bench's depth: the wall time
// of one render command (reading, rendering and writing every frame) beside
// the sum of the effect's 300 renders alone. With the reads and writes on
// threads of their own beside the renders, the first comes near the second.
#include "EffectRender.h"
#include "HostCommandLine.h"
#include "PlateFrame.h"
#include "PngImage.h"
#include "ZktConfig.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 300, kWidth = 1920, kHeight = 1080;
constexpr bool kDeep = ZKT_IS_16BIT != 0;
const char* const kEffect = "ZKT Bright-Contr";

std::string Folder() {
    return std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
           "/zkt-bench-sequence-" + (kDeep ? "16" : "8");
}

// The sequence, made once: a rendered plate's frame (PlateFrame.h) in every
// file, each read for itself.
bool MakeSequence() {
    const std::string folder = Folder();
    fs::create_directories(folder);
    const benchframes::Frame frame(kWidth, kHeight, kDeep);
    std::string error;
    const std::string first = folder + "/s0000.png";
    if (!zkthost::PngFrame::Write(first, frame.world, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    for (int f = 1; f < kFrames; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "/s%04d.png", f);
        fs::copy_file(first, folder + name, fs::copy_options::overwrite_existing);
    }
    return true;
}

bool Sequence() {
    static const bool made = MakeSequence();
    return made;
}

void BM_SequenceWallTime(benchmark::State& state) {
    if (!Sequence()) {
        state.SkipWithError("cannot write the sequence");
        return;
    }
    const std::string folder = Folder();
    for (auto _ : state) {
        std::ostringstream out, err;
        const int code = zkthost::RunHostCommandLine(
            {"--plugins", ZKT_BENCH_EFFECT_DIR, "render", kEffect, "-i", folder + "/s####.png",
             "-o", folder + "/o####.png", "--frames", "0-" + std::to_string(kFrames - 1), "--bpc",
             kDeep ? "16" : "8"},
            out, err);
        if (code != 0) {
            state.SkipWithError(err.str().c_str());
            break;
        }
    }
    state.counters["frames"] = kFrames;
}
BENCHMARK(BM_SequenceWallTime)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_SequenceRendersAlone(benchmark::State& state) {
    benchframes::EffectRender effect(kEffect, kWidth, kHeight, {});
    if (!effect.Ready(state))
        return;
    for (auto _ : state)
        for (int f = 0; f < kFrames; ++f)
            effect.Render();
    state.counters["frames"] = kFrames;
}
BENCHMARK(BM_SequenceRendersAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
