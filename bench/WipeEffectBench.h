// A wipe effect rendered through its real file on one and on four
// processors. With the OpenCV peers it runs beside the floor of any soft
// edge: blendLinear of two layers by weights made beforehand, a ramp across
// the frame for the linear wipes or a map growing from the centre for the
// radial ones.
#pragma once

#include "EffectRender.h"
#include "ScopedProcessorCount.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include "PeerBeside.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#endif

namespace wipebench {

enum class Weights { kRamp, kRadial };

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
// wa for the one layer, wb = 1 - wa for the other.
inline void MakeWeights(int w, int h, Weights kind, cv::Mat& wa, cv::Mat& wb) {
    wa.create(h, w, CV_32FC1);
    wb.create(h, w, CV_32FC1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float t;
            if (kind == Weights::kRamp) {
                t = float(x) / float(w - 1);
            } else {
                const float dx = float(x - w / 2), dy = float(y - h / 2);
                t = std::min(1.0f, std::sqrt(dx * dx + dy * dy) / float(w / 2));
            }
            wa.at<float>(y, x) = t;
            wb.at<float>(y, x) = 1.0f - t;
        }
}
#endif

// Ranges: width, height, processors.
inline void RenderEffect(benchmark::State& state, const std::string& file,
                         const std::vector<std::string>& settings, Weights kind) {
    const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
    const int cpus = int(state.range(2));
    ScopedProcessorCount pin(cpus);
    benchframes::EffectRender effect(file, w, h, settings);
    if (!effect.Ready(state))
        return;
#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
    cv::setNumThreads(cpus);
    cv::Mat a(h, w, CV_8UC4), b(h, w, CV_8UC4), out, wa, wb;
    cv::randu(a, 0, 256);
    cv::randu(b, 0, 256);
    MakeWeights(w, h, kind, wa, wb);
    peerbench::Beside(
        state, [&effect] { effect.Render(); }, [&] { cv::blendLinear(a, b, wa, wb, out); });
#else
    (void)kind;
    for (auto _ : state) {
        effect.Render();
        benchmark::ClobberMemory();
    }
#endif
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}

} // namespace wipebench
