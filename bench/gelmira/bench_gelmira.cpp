// Gelmira at 48000 Hz in 512-frame stereo blocks in both precisions (audible
// banks, the whole chain wet), and the cost of one change of each parameter.
#include "bench/support/plugin_bench.h"

namespace {

constexpr std::initializer_list<std::pair<int, float>> kSettings = {{4, 0.5f}, {11, 1.0f}};

void BM_Gelmira(benchmark::State& state, bool doublePrecision) {
    pluginbench::Instance instance(PLUGIN_PATH_Gelmira, kSettings);
    if (doublePrecision)
        pluginbench::processBlocks<double>(state, instance, 0.3);
    else
        pluginbench::processBlocks<float>(state, instance, 0.3);
}

}  // namespace

BENCHMARK_CAPTURE(BM_Gelmira, processReplacing, false);
BENCHMARK_CAPTURE(BM_Gelmira, processDoubleReplacing, true);

// One change of each parameter.
static const bool changesRegistered =
    (pluginbench::registerParameterChanges("Gelmira", PLUGIN_PATH_Gelmira), true);
