// Benchmarks of a plug-in through its built library, as a host drives it:
// 48000 Hz, stereo blocks of 512 frames. Reports the time per stereo frame
// ("ns_per_frame", printed with its SI prefix) and the real-time factor.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "hosting/plugin_host.h"

namespace pluginbench {

constexpr int kFrames = 512;
constexpr double kRate = 48000.0;

// Time per stereo frame and seconds of audio per second of work, for
// `frames` frames an iteration.
inline void addFrameCounters(benchmark::State& state, int frames = kFrames) {
    using benchmark::Counter;
    state.SetItemsProcessed(state.iterations() * frames);
    state.counters["ns_per_frame"] =
        Counter(frames, Counter::kIsIterationInvariantRate | Counter::kInvert);
    state.counters["realtime_x"] = Counter(frames / kRate, Counter::kIsIterationInvariantRate);
}

// As addFrameCounters, and the time per processing call ("ns_per_call").
inline void addCallCounters(benchmark::State& state, int frames) {
    addFrameCounters(state, frames);
    state.counters["ns_per_call"] =
        benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate |
                                  benchmark::Counter::kInvert);
}

// The block lengths the small-block benchmarks time: a live performer's
// 16 to 64 frames, and 512 for the cost per frame once a block is long.
inline constexpr int kSmallBlocks[] = {16, 32, 64, 512};

// An instance at 48000 Hz and 512-frame blocks, resumed, with the given
// (index, value) settings applied in order.
struct Instance {
    Instance(const char* path, std::initializer_list<std::pair<int, float>> settings) {
        library = hosting::Library::load(path, error);
        if (library) plugin = hosting::Plugin::create(*library, host);
        if (!plugin) {
            if (error.empty()) error = std::string(path) + " built no instance";
            return;
        }
        plugin->setSampleRate(static_cast<float>(kRate));
        plugin->setBlockSize(kFrames);
        plugin->resume();
        for (auto [index, value] : settings) plugin->setParameter(index, value);
    }
    hosting::Host host;
    std::string error;
    std::unique_ptr<hosting::Library> library;
    std::unique_ptr<hosting::Plugin> plugin;
};

// Deterministic noise in [-amplitude, amplitude), one block.
template <class Sample>
std::vector<Sample> noiseBlock(unsigned seed, double amplitude = 0.5) {
    std::vector<Sample> s(kFrames);
    unsigned x = seed;
    for (Sample& v : s) {
        x = x * 1664525u + 1013904223u;
        v = static_cast<Sample>(amplitude * ((x >> 8) / 8388608.0 - 1.0));
    }
    return s;
}

// Processes the same noise block through the 32-bit (float) or 64-bit
// (double) replacing entry for every iteration, then adds the counters.
template <class Sample>
void processBlocks(benchmark::State& state, Instance& instance, double amplitude = 0.5) {
    if (!instance.plugin) {
        state.SkipWithError(instance.error.c_str());
        return;
    }
    const std::vector<Sample> inL = noiseBlock<Sample>(1, amplitude),
                              inR = noiseBlock<Sample>(2, amplitude);
    std::vector<Sample> outL(kFrames), outR(kFrames);
    Sample* in[2] = {const_cast<Sample*>(inL.data()), const_cast<Sample*>(inR.data())};
    Sample* out[2] = {outL.data(), outR.data()};
    for (auto _ : state) {
        if constexpr (sizeof(Sample) == sizeof(float))
            instance.plugin->processReplacing(in, out, kFrames);
        else
            instance.plugin->processDoubleReplacing(in, out, kFrames);
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
    }
    addFrameCounters(state);
}

// Processes blocks of `frames` (1 .. kFrames) frames of the noise through the
// replacing entry, stepping through the noise block by block as a host
// would, and adds the counters per frame and per call: the small-block cost
// of a plug-in as a live performer's host drives it.
template <class Sample>
void processSmallBlocks(benchmark::State& state, Instance& instance, int frames) {
    if (!instance.plugin) {
        state.SkipWithError(instance.error.c_str());
        return;
    }
    const std::vector<Sample> inL = noiseBlock<Sample>(1), inR = noiseBlock<Sample>(2);
    std::vector<Sample> outL(kFrames), outR(kFrames);
    const int positions = kFrames / frames;
    int position = 0;
    for (auto _ : state) {
        const int at = position * frames;
        Sample* in[2] = {const_cast<Sample*>(inL.data() + at), const_cast<Sample*>(inR.data() + at)};
        Sample* out[2] = {outL.data() + at, outR.data() + at};
        if constexpr (sizeof(Sample) == sizeof(float))
            instance.plugin->processReplacing(in, out, frames);
        else
            instance.plugin->processDoubleReplacing(in, out, frames);
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
        if (++position == positions) position = 0;
    }
    addCallCounters(state, frames);
}

// Registers "<plugin>/block:<frames>" for every length of kSmallBlocks: the
// library at `path` with the given settings, 32-bit samples. Call before the
// runner.
inline void registerSmallBlocks(const char* plugin, const char* path,
                                std::vector<std::pair<int, float>> settings) {
    for (int frames : kSmallBlocks) {
        const std::string name = std::string(plugin) + "/block:" + std::to_string(frames);
        benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
            Instance instance(path, {});
            if (instance.plugin)
                for (auto [index, value] : settings) instance.plugin->setParameter(index, value);
            processSmallBlocks<float>(state, instance, frames);
        });
    }
}

// The cost of one parameter change through the record's setParameter entry
// (store, redesign, hand-over to the audio thread), alternating between two
// values so every call changes something; "ns_per_change" is the figure.
// A block is processed between changes now and then, so a plug-in that hands
// values over through a queue has them taken as a running host would.
inline void parameterChanges(benchmark::State& state, const char* path, int index, float a,
                             float b) {
    Instance instance(path, {});
    if (!instance.plugin) {
        state.SkipWithError(instance.error.c_str());
        return;
    }
    std::vector<float> left(kFrames), right(kFrames);
    float* io[2] = {left.data(), right.data()};
    long changes = 0;
    for (auto _ : state) {
        instance.plugin->setParameter(index, (changes & 1) ? b : a);
        if ((++changes & 63) == 0) {
            state.PauseTiming();
            instance.plugin->processReplacing(io, io, kFrames);
            state.ResumeTiming();
        }
    }
    state.counters["ns_per_change"] =
        benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate |
                                  benchmark::Counter::kInvert);
}

// Registers parameterChanges for every parameter of the library at `path`,
// named "<plugin>/change/<index> <parameter name>". Call before the runner.
inline void registerParameterChanges(const char* plugin, const char* path, float a = 0.3f,
                                     float b = 0.7f) {
    Instance probe(path, {});
    if (!probe.plugin) return;
    const int count = probe.plugin->effect()->numParams;
    for (int index = 0; index < count; ++index) {
        char name[128];
        std::snprintf(name, sizeof name, "%s/change/%d %s", plugin, index,
                      probe.plugin->parameterName(index).c_str());
        benchmark::RegisterBenchmark(name, [=](benchmark::State& state) {
            parameterChanges(state, path, index, a, b);
        });
    }
}

}  // namespace pluginbench
