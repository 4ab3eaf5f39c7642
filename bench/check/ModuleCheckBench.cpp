// What the module check costs: the seal of each file of the build's plug-in
// folder checked afresh (its program headers, its note, the digest of the
// bytes it seals), as --version checks every file and a render's start the
// program, its libraries, the engines and the plug-in; and zkt-host's
// --version and a render's start (one small frame of ZKT Twirl, and of ZKT
// Tritone at 8 bits through its twin) as users run them, each a process of
// its own, the check's cache gone with it. Each file a render loads is
// opened once checked and mapped from that open file.
#include "BenchProcess.h"
#include "ElfNote.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kFolder = ZKT_BENCH_EFFECT_DIR;

std::string Scratch() {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/zkt-bench-check-" + std::to_string(getpid());
}

// The sealed bytes of the file, checked as the module check checks them:
// 0 where its seal does not hold.
uint64_t CheckedBytes(const std::string& file) {
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    zktport::ElfImage image;
    zktport::BuildNote note;
    std::array<uint8_t, ZKT_SEAL_DIGEST_BYTES> digest;
    const bool holds = fd >= 0 && zktport::ReadProgramHeaders(fd, image) &&
                       zktport::ReadBuildNote(fd, image, note) && zktport::HoldsSeal(note) &&
                       zktport::DigestOf(fd, image, note.ranges, digest) && digest == note.digest;
    if (fd >= 0)
        close(fd);
    uint64_t bytes = 0;
    for (const zktport::SealRange& range : note.ranges)
        bytes += range.size;
    return holds ? bytes : 0;
}

void CheckSeals(benchmark::State& state, const std::vector<std::string>& files) {
    uint64_t bytes = 0;
    for (auto _ : state) {
        for (const std::string& file : files) {
            const uint64_t checked = CheckedBytes(file);
            if (checked == 0) {
                state.SkipWithError(("the seal of " + file + " does not hold").c_str());
                return;
            }
            bytes += checked;
        }
    }
    state.SetBytesProcessed(int64_t(bytes));
    state.counters["files"] = double(files.size());
}

// Every module of the plug-in folder, as --version checks them.
void BM_SealsOfEveryFile(benchmark::State& state) {
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kFolder)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() &&
            (name.find(".so") != std::string::npos || entry.path().extension() == ".aex" ||
             entry.path().extension() == ".ab8" || name == "zkt-host.bin"))
            files.push_back(entry.path().string());
    }
    CheckSeals(state, files);
}
BENCHMARK(BM_SealsOfEveryFile)->Unit(benchmark::kMillisecond);

// What a render of ZKT Twirl checks: the start the program, libzktport and
// both engines, the program the plug-in and its engine again.
void BM_SealsOfARendersStart(benchmark::State& state) {
    CheckSeals(state, {kFolder + "/zkt-host.bin", kFolder + "/libzktport.so",
                       kFolder + "/libzkt3engine16.so", kFolder + "/libzkt3engine8.so",
                       kFolder + "/ZKT Twirl.ab8", kFolder + "/libzkt3engine8.so"});
}
BENCHMARK(BM_SealsOfARendersStart)->Unit(benchmark::kMillisecond);

void RunTimed(benchmark::State& state, const std::vector<std::string>& args) {
    fs::create_directories(Scratch() + "/home");
    bench::RunDiscarded(Scratch() + "/home",
                        {ZKT_BENCH_PICTURES, "frame", Scratch() + "/in.png", "64", "48"});
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (bench::RunDiscarded(Scratch() + "/home", args) != 0) {
            state.SkipWithError("zkt-host failed");
            break;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::error_code ignored;
    fs::remove_all(Scratch(), ignored);
}

// The health check of the build's whole plug-in folder.
void BM_Version(benchmark::State& state) {
    RunTimed(state, {ZKT_BENCH_HOST, "--version"});
}
BENCHMARK(BM_Version)->UseManualTime()->Unit(benchmark::kMillisecond);

// A render's start and one 64x48 frame.
void BM_RenderStart(benchmark::State& state) {
    RunTimed(state, {ZKT_BENCH_HOST, "render", "ZKT Twirl", "-i", Scratch() + "/in.png", "-o",
                     Scratch() + "/out.png"});
}
BENCHMARK(BM_RenderStart)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same through an 8-bit twin, which the plug-in loads at the first
// frame with its engine.
void BM_RenderStartThroughTheTwin(benchmark::State& state) {
    RunTimed(state, {ZKT_BENCH_HOST, "render", "ZKT Tritone", "--bpc", "8", "-i",
                     Scratch() + "/in.png", "-o", Scratch() + "/out.png"});
}
BENCHMARK(BM_RenderStartThroughTheTwin)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
