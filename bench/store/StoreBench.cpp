// zkt-host's commands over a large settings store beside a small one, as
// users run them, each command a process of its own: a preset's save with
// a registry export of a whole hive (6,400 keys, about 3 MB) in the store,
// and the first OpenGL render (ZKT Glare's) with 300 OpenGL drivers' keys.
// Each iteration runs the command over both stores; its time is the large
// store's, and "vs_small" the large store's time over the small one's.
#include "BenchProcess.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char kProduct[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Vornak FX, Inc.\\Vornak Strata Ravarara 3.0";
const char kDrivers[] =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\OpenGLDrivers";

std::string Scratch() {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/zkt-bench-store-" + std::to_string(getpid());
}

// A home whose machine hive is a registry export, as regedit writes one
// (UTF-16 with its mark, CRLF), of body and the product's key.
std::string MakeHome(const std::string& name, const std::string& body) {
    const std::string home = Scratch() + "/" + name;
    fs::create_directories(home + "/registry");
    fs::create_directories(home + "-presets");
    const std::string text = "Windows Registry Editor Version 5.00\r\n\r\n" + body + "[" +
                             kProduct + "]\r\n\"Presets\"=\"" + home + "-presets\"\r\n";
    std::string bytes = "\xFF\xFE";
    for (char c : text)
        bytes += {c, '\0'};
    std::ofstream(home + "/registry/HKEY_LOCAL_MACHINE.reg", std::ios::binary) << bytes;
    return home;
}

// A whole hive's keys of others: 6,400 keys of six values each.
std::string OthersKeys() {
    std::string body;
    const std::string text(40, 'v');
    for (int i = 0; i < 6400; ++i) {
        char key[64];
        std::snprintf(key, sizeof key, "[HKEY_LOCAL_MACHINE\\Other\\K%06d]\r\n", i);
        body += key;
        for (int j = 0; j < 6; ++j)
            body += "\"N" + std::to_string(j) + "\"=\"" + text + "\"\r\n";
        body += "\r\n";
    }
    return body;
}

std::string DriversKeys() {
    std::string body;
    for (int i = 0; i < 300; ++i) {
        char key[256];
        std::snprintf(key, sizeof key, "[%s\\K%05d]\r\n\"Dll\"=\"k%d.dll\"\r\n\r\n", kDrivers, i,
                      i);
        body += key;
    }
    return body;
}

int Run(const std::string& home, const std::vector<std::string>& args) {
    return bench::RunDiscarded(home, args);
}

struct Command {
    std::vector<std::string> args; // after the host and its plug-in folder
    const char* made;              // the file the command makes, removed before each run
};

// The command over the small store and over the large one, each iteration
// timed by the large one.
void RunBeside(benchmark::State& state, const std::string& largeBody, const Command& command) {
    const std::string small = MakeHome("small", "");
    const std::string large = MakeHome("large", largeBody);
    std::vector<std::string> args = {ZKT_BENCH_HOST, "--plugins", ZKT_BENCH_EFFECT_DIR};
    args.insert(args.end(), command.args.begin(), command.args.end());
    for (std::string& a : args)
        if (a.rfind("@scratch/", 0) == 0)
            a = Scratch() + a.substr(8);
    Run(small, {ZKT_BENCH_PICTURES, "frame", Scratch() + "/in.png", "320", "240"});
    double smallSeconds = 0, largeSeconds = 0;
    for (auto _ : state) {
        double seconds[2] = {};
        for (int i = 0; i < 2; ++i) {
            const std::string& home = i ? large : small;
            std::error_code ignored;
            for (const auto& entry : fs::recursive_directory_iterator(Scratch(), ignored))
                if (command.made && entry.path().filename() == command.made)
                    fs::remove(entry.path(), ignored);
            const auto start = std::chrono::steady_clock::now();
            const int code = Run(home, args);
            seconds[i] =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (code != 0) {
                state.SkipWithError("zkt-host failed");
                break;
            }
        }
        state.SetIterationTime(seconds[1]);
        smallSeconds += seconds[0];
        largeSeconds += seconds[1];
    }
    if (smallSeconds > 0)
        state.counters["vs_small"] = largeSeconds / smallSeconds;
    std::error_code ignored;
    fs::remove_all(Scratch(), ignored);
}

void BM_StoreSaveWithAWholeHive(benchmark::State& state) {
    RunBeside(
        state, OthersKeys(),
        {{"event", "ZKT Glow", "--reply", "file-dialog=1:p.zkp", "--click", "1@30,22"}, "p.zkp"});
}
BENCHMARK(BM_StoreSaveWithAWholeHive)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

void BM_StoreFirstGlareRenderWith300Drivers(benchmark::State& state) {
    RunBeside(state, DriversKeys(),
              {{"render", "ZKT Glare", "-i", "@scratch/in.png", "-o", "@scratch/g.png"}, nullptr});
}
BENCHMARK(BM_StoreFirstGlareRenderWith300Drivers)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

} // namespace
