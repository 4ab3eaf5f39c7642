// The job queue: the cost of one batch, and a row loop cut into bands on
// one, two and four processors.
#include "TestHost.h"
#include "image/PixWorld.h"
#include "jobs/BankQueue.h"
#include "jobs/LineGroup.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace zkt;

namespace {

void PinProcessors(int64_t count) {
    setenv("ZKT_CPUS", std::to_string(count).c_str(), 1);
}

class EmptyJob : public Job {
public:
    void Process() override {}
};

// Submitting and waiting for a batch of jobs that do nothing.
void BM_QueueBatch(benchmark::State& state) {
    PinProcessors(4);
    BankQueue queue;
    std::vector<EmptyJob> jobs(size_t(state.range(0)));
    for (auto _ : state) {
        for (EmptyJob& job : jobs)
            queue.SubmitJob(&job);
        queue.WaitForAllJobsDone(SInt32(jobs.size()));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_QueueBatch)->Arg(4)->Arg(32)->Unit(benchmark::kMicrosecond);

// A queue made, given one job per worker and ended, as each render's host
// does: the part of a frame's time that starting and ending the workers
// takes.
void BM_QueueLifetime(benchmark::State& state) {
    PinProcessors(4);
    for (auto _ : state) {
        BankQueue queue;
        EmptyJob jobs[4];
        for (EmptyJob& job : jobs)
            queue.SubmitJob(&job);
        queue.WaitForAllJobsDone(4);
    }
}
BENCHMARK(BM_QueueLifetime)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Every byte of a frame through a table, in bands of rows.
class TableProcess : public LineGroup {
public:
    TableProcess(Host* host, PixWorld& world) : LineGroup(host), fWorld(world) {
        for (int i = 0; i < 256; ++i)
            fTable[i] = UInt8(255 - i);
        LineGroupSetup(world.Height(), 2 * CountProcessors(), 0);
    }

    class Band : public LineSequence {
    public:
        void Process() override {
            const SInt32 bytes = fOwner->fWorld.Width() * XGWorld::BytesPerPixel();
            for (SInt32 y = fFirstLine; y <= fLastLine; ++y) {
                auto* p = reinterpret_cast<UInt8*>(fOwner->fWorld.LineStart(y));
                for (SInt32 i = 0; i < bytes; ++i)
                    p[i] = fOwner->fTable[p[i]];
            }
        }
        TableProcess* fOwner = nullptr;
    };

    void Run() {
        std::vector<Band> bands(GetNumSequences());
        for (Band& band : bands)
            band.fOwner = this;
        RunSequences(GetBankQueue(), bands.data());
    }

    PixWorld& fWorld;
    UInt8 fTable[256];
};

void BM_BandedFrame(benchmark::State& state) {
    PinProcessors(state.range(0));
    TestHost host; // counts processors when it makes its queue
    PixWorld world(1920, 1080);
    TableProcess process(&host, world);
    for (auto _ : state) {
        process.Run();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 1920 * 1080 * XGWorld::BytesPerPixel());
}
BENCHMARK(BM_BandedFrame)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
