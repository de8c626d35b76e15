#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

namespace talvero::bench {

// A generated document size a benchmark runs at, and how often.
struct BenchSize {
    int objects;
    const char* label;  // "10k", "100k"
    int iterations;
};

// Registers "<name>/<label>", timed by hand in milliseconds.
inline void RegisterSized(const char* name, const BenchSize& size, std::function<void(benchmark::State&)> run) {
    benchmark::RegisterBenchmark((std::string(name) + "/" + size.label).c_str(), std::move(run))
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(size.iterations);
}

}  // namespace talvero::bench
