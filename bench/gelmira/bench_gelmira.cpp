// Gelmira at 48000 Hz in 512-frame stereo blocks in both precisions (audible
// banks, the whole chain wet), each chain kernel on its own, and the cost of
// one change of each parameter.
#include <memory>

#include "bench/support/plugin_bench.h"
#include "dsp/cpu_features.h"
#include "plugins/gelmira/filter_chain.h"
#include "plugins/gelmira/harmonic_bank.h"

namespace {

constexpr std::initializer_list<std::pair<int, float>> kSettings = {{4, 0.5f}, {11, 1.0f}};

void BM_Gelmira(benchmark::State& state, bool doublePrecision) {
    pluginbench::Instance instance(PLUGIN_PATH_Gelmira, kSettings);
    if (doublePrecision)
        pluginbench::processBlocks<double>(state, instance, 0.3);
    else
        pluginbench::processBlocks<float>(state, instance, 0.3);
}

// The chain alone with a chosen kernel: 32-bit blocks of state.range(0)
// frames (512 when none), audible banks, wet.
void BM_GelmiraChain(benchmark::State& state, dsp::Kernel kernel) {
    const int frames = state.range(0) > 0 ? static_cast<int>(state.range(0)) : pluginbench::kFrames;
    using namespace gelmira;
    if (kernel == dsp::Kernel::kAvx2 && !dsp::cpuHasAvx2()) {
        state.SkipWithError("this processor runs no AVX2");
        return;
    }
    if (kernel == dsp::Kernel::kAvx512 && !dsp::cpuHasAvx512()) {
        state.SkipWithError("this processor runs no AVX-512");
        return;
    }
    ChainSettings settings;
    HarmonicBank bank;
    for (int b = 0; b < 3; ++b) {
        bank.tune(110.0f * (1.0f + 0.25f * b), 200.0f, 4.0f, 48000.0f);
        settings.assignBank(ChainSettings::kBank1 + 12 * b, bank);
    }
    settings.mix = 1.0f;
    auto chain = std::make_unique<FilterChain>(settings, kernel);
    const std::vector<float> inL = pluginbench::noiseBlock<float>(1, 0.3),
                             inR = pluginbench::noiseBlock<float>(2, 0.3);
    std::vector<float> outL(pluginbench::kFrames), outR(pluginbench::kFrames);
    for (auto _ : state) {
        chain->process(inL.data(), inR.data(), outL.data(), outR.data(), frames);
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
    }
    pluginbench::addCallCounters(state, frames);
}

}  // namespace

BENCHMARK_CAPTURE(BM_Gelmira, processReplacing, false);
BENCHMARK_CAPTURE(BM_Gelmira, processDoubleReplacing, true);
// Each kernel at 512 frames, and at the lengths where a narrower kernel's
// smaller edges may win over a wider one's (the per-call switch).
void chainLengths(benchmark::internal::Benchmark* b) {
    for (int n : {8, 12, 16, 20, 24, 32, 48, 64, 96, 128, 512}) b->Arg(n);
}
BENCHMARK_CAPTURE(BM_GelmiraChain, sse2, dsp::Kernel::kSse2)->Apply(chainLengths);
BENCHMARK_CAPTURE(BM_GelmiraChain, avx2, dsp::Kernel::kAvx2)->Apply(chainLengths);
BENCHMARK_CAPTURE(BM_GelmiraChain, avx512, dsp::Kernel::kAvx512)->Apply(chainLengths);

// The library in a live performer's blocks (16 to 64 frames) and in 512:
// the time per call and per frame.
static const bool smallBlocksRegistered =
    (pluginbench::registerSmallBlocks("Gelmira", PLUGIN_PATH_Gelmira,
                                      {{4, 0.5f}, {11, 1.0f}}),
     true);

// One change of each parameter.
static const bool changesRegistered =
    (pluginbench::registerParameterChanges("Gelmira", PLUGIN_PATH_Gelmira), true);
