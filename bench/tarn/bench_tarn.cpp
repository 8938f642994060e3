// Tarn's processReplacing at 48000 Hz in 512-frame stereo blocks, every band
// away from 0 dB, with the limiter off and on.
#include <vector>

#include "bench/support/plugin_bench.h"
#include "dsp/cpu_features.h"
#include "plugins/tarn/tarn_chain.h"

namespace {

void BM_Tarn(benchmark::State& state, bool limiter, double amplitude) {
    pluginbench::Instance instance(
        PLUGIN_PATH_Tarn, {{0, 0.3f}, {1, 0.4f}, {2, 0.5f}, {3, 0.2f}, {4, 0.3f}, {5, 0.4f},
                           {6, 0.8f}, {7, 0.3f}, {8, 0.7f}, {9, limiter ? 1.0f : 0.0f}});
    pluginbench::processBlocks<float>(state, instance, amplitude);
}

// The chain alone with each kernel chosen directly (the library runs the
// widest), the settings above at 48000 Hz.
void BM_TarnChain(benchmark::State& state, dsp::Kernel kernel, bool limiter) {
    if (kernel == dsp::Kernel::kAvx2 && !dsp::cpuHasAvx2()) {
        state.SkipWithError("no AVX2 on this processor");
        return;
    }
    const float fs = static_cast<float>(pluginbench::kRate);
    tarn::TarnChain chain(kernel);
    chain.setDesign(tarn::designTarn({200.0f, 100.0f, 2.5f}, {1200.0f, 600.0f, 0.5f},
                                     {6000.0f, 3000.0f, 1.8f}, limiter, fs));
    const std::vector<float> inL = pluginbench::noiseBlock<float>(1, 0.9),
                             inR = pluginbench::noiseBlock<float>(2, 0.9);
    std::vector<float> outL(pluginbench::kFrames), outR(pluginbench::kFrames);
    for (auto _ : state) {
        chain.processReplacing(inL.data(), inR.data(), outL.data(), outR.data(),
                               pluginbench::kFrames);
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
    }
    pluginbench::addFrameCounters(state);
}

}  // namespace

BENCHMARK_CAPTURE(BM_TarnChain, sse2LimiterOff, dsp::Kernel::kSse2, false);
BENCHMARK_CAPTURE(BM_TarnChain, avx2LimiterOff, dsp::Kernel::kAvx2, false);
BENCHMARK_CAPTURE(BM_TarnChain, sse2LimiterOn, dsp::Kernel::kSse2, true);
BENCHMARK_CAPTURE(BM_TarnChain, avx2LimiterOn, dsp::Kernel::kAvx2, true);
BENCHMARK_CAPTURE(BM_Tarn, limiterOff, false, 0.9);
BENCHMARK_CAPTURE(BM_Tarn, limiterOn, true, 0.9);
// Loud: most levels past full scale, where the limiter reads its table.
BENCHMARK_CAPTURE(BM_Tarn, limiterOnLoud, true, 4.0);
// Silence in: the memories hold only the anti-denormal offsets.
BENCHMARK_CAPTURE(BM_Tarn, limiterOnSilence, true, 0.0);

// The library in a live performer's blocks (16 to 64 frames) and in 512:
// the time per call and per frame.
static const bool smallBlocksRegistered =
    (pluginbench::registerSmallBlocks("Tarn", PLUGIN_PATH_Tarn,
                                      {{0, 0.3f}, {1, 0.4f}, {2, 0.5f}, {3, 0.2f}, {4, 0.3f}, {5, 0.4f}, {6, 0.8f}, {7, 0.3f}, {8, 0.7f}, {9, 0.0f}}),
     true);

// One change of each parameter.
static const bool changesRegistered =
    (pluginbench::registerParameterChanges("Tarn", PLUGIN_PATH_Tarn), true);
