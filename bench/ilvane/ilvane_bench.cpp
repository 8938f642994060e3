// Ilvane's processing entries at 48000 Hz in 512-frame stereo blocks, both
// shelves away from 0 dB. Run: make bench, or build/release/bench/ilvane/bench_ilvane.
//
// BM_PeakSectionAlone is the floor under them: one section of the scalar
// reference on the same noise. Its recurrence (y depends on the rounded y of
// the frame before through a product, two subtractions, the division by a0
// and the offset) is a chain no reordering may shorten, so a frame of the
// whole pair cannot take less time than it.
#include "bench/support/plugin_bench.h"
#include "dsp/peak_section.h"
#include "plugins/ilvane/cookbook_shelf.h"

namespace {

void BM_Ilvane(benchmark::State& state, bool doublePrecision) {
    pluginbench::Instance instance(PLUGIN_PATH_Ilvane, {{0, 0.8f}, {1, 0.3f}});
    if (doublePrecision)
        pluginbench::processBlocks<double>(state, instance);
    else
        pluginbench::processBlocks<float>(state, instance);
}

template <class Sample>
void peakSectionAlone(benchmark::State& state) {
    dsp::PeakSection<Sample> section;
    ilvane::designCookbookLowShelf(section, 100.0f, 7.2f, pluginbench::kRate);
    const std::vector<Sample> inL = pluginbench::noiseBlock<Sample>(1),
                              inR = pluginbench::noiseBlock<Sample>(2);
    std::vector<Sample> outL(pluginbench::kFrames), outR(pluginbench::kFrames);
    for (auto _ : state) {
        for (int i = 0; i < pluginbench::kFrames; ++i) {
            const dsp::StereoPair<Sample> y = dsp::processPeakSection(section, inL[i], inR[i]);
            outL[i] = y.left;
            outR[i] = y.right;
        }
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
    }
    pluginbench::addFrameCounters(state);
}

void BM_PeakSectionAlone(benchmark::State& state, bool doublePrecision) {
    if (doublePrecision)
        peakSectionAlone<double>(state);
    else
        peakSectionAlone<float>(state);
}

}  // namespace

BENCHMARK_CAPTURE(BM_Ilvane, processReplacing, false);
BENCHMARK_CAPTURE(BM_Ilvane, processDoubleReplacing, true);
BENCHMARK_CAPTURE(BM_PeakSectionAlone, 32, false);
BENCHMARK_CAPTURE(BM_PeakSectionAlone, 64, true);

// The library in a live performer's blocks (16 to 64 frames) and in 512:
// the time per call and per frame.
static const bool smallBlocksRegistered =
    (pluginbench::registerSmallBlocks("Ilvane", PLUGIN_PATH_Ilvane,
                                      {{0, 0.8f}, {1, 0.3f}}),
     true);

// One change of each parameter.
static const bool changesRegistered =
    (pluginbench::registerParameterChanges("Ilvane", PLUGIN_PATH_Ilvane), true);
