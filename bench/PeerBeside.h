// Times one of our operations and its open peer alternately in the same
// benchmark and reports both and their ratio (ours / peer; below 1 is ahead).
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

namespace peerbench {

// Each iteration runs ours, then the peer; counters in milliseconds.
template <class Ours, class Peer> void Beside(benchmark::State& state, Ours&& ours, Peer&& peer) {
    using Clock = std::chrono::steady_clock;
    ours();
    peer();
    double oursTime = 0.0, peerTime = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ours();
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        peer();
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        oursTime += std::chrono::duration<double, std::milli>(t1 - t0).count();
        peerTime += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    const double n = double(state.iterations());
    state.counters["zkt_ms"] = oursTime / n;
    state.counters["peer_ms"] = peerTime / n;
    state.counters["ratio"] = peerTime > 0.0 ? oursTime / peerTime : 0.0;
}

} // namespace peerbench
