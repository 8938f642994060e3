// Faroll at 48000 Hz in 512-frame stereo blocks, every band away from 0 dB
// so that no section is trivial, in both precisions: through the library as a
// host drives it, and the chain alone with each vector kernel.
#include "bench/support/plugin_bench.h"
#include "dsp/cpu_features.h"
#include "plugins/faroll/band_chain.h"
#include "plugins/faroll/peak_design.h"

namespace {

void BM_Faroll(benchmark::State& state, bool doublePrecision) {
    pluginbench::Instance instance(PLUGIN_PATH_Faroll,
                                   {{0, 0.3f}, {1, 0.7f}, {2, 0.4f}, {3, 1.0f}, {4, 1.0f},
                                    {5, 1.0f}, {6, 0.6f}, {7, 0.4f}, {8, 0.7f}});
    if (doublePrecision)
        pluginbench::processBlocks<double>(state, instance);
    else
        pluginbench::processBlocks<float>(state, instance);
}

// The chain's block function with the kernel named, on the same noise.
template <class Sample>
void BM_FarollChain(benchmark::State& state, dsp::Kernel kernel) {
    using namespace faroll;
    if (kernel == dsp::Kernel::kAvx2 && !dsp::cpuHasAvx2()) {
        state.SkipWithError("no AVX2 on this processor");
        return;
    }
    BandDesign design;
    designLowShelf(design.low, 250.0f, -12.0f, pluginbench::kRate);
    design.mid = peakCoefficients(1000.0f, 3.0f, pluginbench::kRate);
    designHighShelf(design.high, 24000.0f - 3000.0f, 4.0f, pluginbench::kRate);
    Published<BandDesign> designs(design);
    BandChain<Sample> chain;
    chain.useKernel(kernel);
    const std::vector<Sample> inL = pluginbench::noiseBlock<Sample>(1),
                              inR = pluginbench::noiseBlock<Sample>(2);
    std::vector<Sample> outL(pluginbench::kFrames), outR(pluginbench::kFrames);
    for (auto _ : state) {
        processBandChainBlock(designs, chain, inL.data(), inR.data(), outL.data(), outR.data(),
                              pluginbench::kFrames);
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
    }
    pluginbench::addFrameCounters(state);
}

void BM_FarollChain32(benchmark::State& state, dsp::Kernel kernel) {
    BM_FarollChain<float>(state, kernel);
}
void BM_FarollChain64(benchmark::State& state, dsp::Kernel kernel) {
    BM_FarollChain<double>(state, kernel);
}

}  // namespace

BENCHMARK_CAPTURE(BM_Faroll, 32, false);
BENCHMARK_CAPTURE(BM_Faroll, 64, true);
BENCHMARK_CAPTURE(BM_FarollChain32, sse2, dsp::Kernel::kSse2);
BENCHMARK_CAPTURE(BM_FarollChain64, sse2, dsp::Kernel::kSse2);
BENCHMARK_CAPTURE(BM_FarollChain32, avx2, dsp::Kernel::kAvx2);
BENCHMARK_CAPTURE(BM_FarollChain64, avx2, dsp::Kernel::kAvx2);

// The library in a live performer's blocks (16 to 64 frames) and in 512:
// the time per call and per frame.
static const bool smallBlocksRegistered =
    (pluginbench::registerSmallBlocks("Faroll", PLUGIN_PATH_Faroll,
                                      {{0, 0.3f}, {1, 0.7f}, {2, 0.4f}, {3, 1.0f}, {4, 1.0f}, {5, 1.0f}, {6, 0.6f}, {7, 0.4f}, {8, 0.7f}}),
     true);

// One change of each parameter.
static const bool changesRegistered =
    (pluginbench::registerParameterChanges("Faroll", PLUGIN_PATH_Faroll), true);
