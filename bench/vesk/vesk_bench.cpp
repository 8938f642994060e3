// Vesk's processReplacing at 48000 Hz in 512-frame blocks with every band off
// centre, through the built library; and, for comparison, eighteen
// BandSections one after the other.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "dsp/band_section.h"
#include "bench/support/plugin_bench.h"
#include "dsp/cpu_features.h"
#include "plugins/vesk/vesk_chain.h"
#include "plugins/vesk/vesk_design.h"

using namespace vesk;
using namespace dsp;

namespace {

using pluginbench::kFrames;
using pluginbench::kRate;

float offCentre(int index) { return index % 2 ? 0.8f : 0.2f; }

// Skips the benchmark where the processor lacks the kernel's instructions.
bool runnable(benchmark::State& state, dsp::Kernel kernel) {
    if (kernel == dsp::Kernel::kAvx2 && !cpuHasAvx2()) {
        state.SkipWithError("no AVX2 on this processor");
        return false;
    }
    return true;
}

// Every band off centre, as the library's settings above.
VeskDesign offCentreDesign() {
    VeskDesign d;
    for (int i = 0; i < vesk::kBandCount; ++i)
        d.band[i] = vesk::designBand(i, vesk::gainFactor(offCentre(i + 1)), static_cast<float>(kRate));
    return d;
}

void BM_VeskProcessReplacing(benchmark::State& state) {
    pluginbench::Instance instance(PLUGIN_PATH_Vesk, {{0, 0.45f}, {19, 0.55f}});
    if (instance.plugin)
        for (int i = 1; i <= 18; ++i) instance.plugin->setParameter(i, offCentre(i));
    pluginbench::processBlocks<float>(state, instance);
}
BENCHMARK(BM_VeskProcessReplacing);

// The chain alone with each kernel chosen directly (the library runs the
// widest), in the plug-in's blocks and in long ones, where filling and
// draining the wave weigh little: the cost of its steady step.
void BM_VeskChain(benchmark::State& state, dsp::Kernel kernel, int frames) {
    if (!runnable(state, kernel)) return;
    Published<VeskDesign> design(offCentreDesign());
    VeskChain chain(kernel);
    std::vector<float> inL, inR;
    for (int at = 0; at < frames; at += kFrames) {
        const std::vector<float> l = pluginbench::noiseBlock<float>(1 + at);
        const std::vector<float> r = pluginbench::noiseBlock<float>(2 + at);
        inL.insert(inL.end(), l.begin(), l.end());
        inR.insert(inR.end(), r.begin(), r.end());
    }
    std::vector<float> outL(frames), outR(frames);
    for (auto _ : state) {
        chain.process(inL.data(), inR.data(), outL.data(), outR.data(), frames, design, false);
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
    }
    pluginbench::addFrameCounters(state, frames);
}
BENCHMARK_CAPTURE(BM_VeskChain, sse2, dsp::Kernel::kSse2, kFrames);
BENCHMARK_CAPTURE(BM_VeskChain, avx2, dsp::Kernel::kAvx2, kFrames);
BENCHMARK_CAPTURE(BM_VeskChain, sse2_8192, dsp::Kernel::kSse2, 16 * kFrames);
BENCHMARK_CAPTURE(BM_VeskChain, avx2_8192, dsp::Kernel::kAvx2, 16 * kFrames);

// Each kernel alone at the lengths around the switch to the short kernel
// (VeskChain::kShortBlock), per call: where their lines cross is the
// break-even the switch is set at.
void BM_VeskKernelAt(benchmark::State& state, dsp::Kernel kernel, bool shortKernel) {
    const int frames = static_cast<int>(state.range(0));
    if (!runnable(state, kernel)) return;
    Published<VeskDesign> design(offCentreDesign());
    VeskChain chain(kernel, shortKernel ? 1 << 30 : 0);
    const std::vector<float> inL = pluginbench::noiseBlock<float>(1), inR = pluginbench::noiseBlock<float>(2);
    std::vector<float> outL(kFrames), outR(kFrames);
    for (auto _ : state) {
        chain.process(inL.data(), inR.data(), outL.data(), outR.data(), frames, design, false);
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
    }
    pluginbench::addCallCounters(state, frames);
}
void kernelLengths(benchmark::internal::Benchmark* b) {
    for (int n : {8, 16, 24, 32, 48, 64, 96, 128, 192, 256, 512}) b->Arg(n);
}
BENCHMARK_CAPTURE(BM_VeskKernelAt, short_sse2, dsp::Kernel::kSse2, true)->Apply(kernelLengths);
BENCHMARK_CAPTURE(BM_VeskKernelAt, short_avx2, dsp::Kernel::kAvx2, true)->Apply(kernelLengths);
BENCHMARK_CAPTURE(BM_VeskKernelAt, sse2, dsp::Kernel::kSse2, false)->Apply(kernelLengths);
BENCHMARK_CAPTURE(BM_VeskKernelAt, avx2, dsp::Kernel::kAvx2, false)->Apply(kernelLengths);

void BM_EighteenBandSectionsInTurn(benchmark::State& state) {
    BandSection band[vesk::kBandCount];
    for (int i = 0; i < vesk::kBandCount; ++i)
        band[i].setCoefficients(
            vesk::designBand(i, vesk::gainFactor(offCentre(i + 1)), static_cast<float>(kRate)));
    std::vector<float> inL = pluginbench::noiseBlock<float>(1), inR = pluginbench::noiseBlock<float>(2);
    std::vector<float> outL(kFrames), outR(kFrames);
    for (auto _ : state) {
        for (int n = 0; n < kFrames; ++n) {
            float l = inL[n], r = inR[n];
            for (BandSection& s : band) s.processStereo(l, r, l, r);
            outL[n] = l;
            outR[n] = r;
        }
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
    }
    pluginbench::addFrameCounters(state);
}
BENCHMARK(BM_EighteenBandSectionsInTurn);

}  // namespace

// The library in a live performer's blocks.
static const bool smallBlocksRegistered =
    (pluginbench::registerSmallBlocks("Vesk", PLUGIN_PATH_Vesk,
                                      {{0, 0.45f}, {19, 0.55f}, {1, 0.8f},  {2, 0.2f},  {3, 0.8f},
                                       {4, 0.2f},  {5, 0.8f},   {6, 0.2f},  {7, 0.8f},  {8, 0.2f},
                                       {9, 0.8f},  {10, 0.2f},  {11, 0.8f}, {12, 0.2f}, {13, 0.8f},
                                       {14, 0.2f}, {15, 0.8f},  {16, 0.2f}, {17, 0.8f}, {18, 0.2f}}),
     true);

// One change of each parameter.
static const bool changesRegistered =
    (pluginbench::registerParameterChanges("Vesk", PLUGIN_PATH_Vesk), true);
