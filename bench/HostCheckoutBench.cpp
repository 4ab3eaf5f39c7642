// The host's check-outs as time effects make them: 10^4 value check-outs
// and check-ins of a keyframed slider at other times, each recorded in the
// call log.
#include "EffectInstance.h"

#include <benchmark/benchmark.h>

namespace {

using namespace zkthost;

PF_Err NoEntry(int32_t, PF_InData*, PF_OutData*, PF_ParamDef**, PF_LayerDef*, void*) {
    return 0;
}

void BM_HostValueCheckouts(benchmark::State& state) {
    EffectInstance instance(NoEntry);
    PF_ParamDef slider = {};
    slider.param_type = PF_Param_FIX_SLIDER;
    const int32_t index = instance.Params().Add(slider);
    for (int32_t key = 0; key < 10; ++key) {
        slider.u.fd.value = key << 16;
        instance.Params().SetKeyframe(index, key * 1000, slider);
    }
    constexpr int32_t kCheckouts = 10000;
    for (auto _ : state) {
        instance.ClearCalls();
        for (int32_t t = 0; t < kCheckouts; ++t) {
            PF_ParamDef value;
            instance.CheckoutParam(index, t, &value);
            instance.CheckinParam(&value);
            benchmark::DoNotOptimize(value.u.fd.value);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCheckouts);
}
BENCHMARK(BM_HostValueCheckouts)->Unit(benchmark::kMicrosecond);

} // namespace
