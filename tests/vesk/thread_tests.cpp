// Parameter changes from other threads while audio runs: no data race, no torn
// coefficient set, and a change mid-block takes effect at one sample boundary.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "tests/support/loaded_plugin.h"
#include "tests/support/signal.h"
#include "dsp/cpu_features.h"
#include "plugins/vesk/vesk_chain.h"

using namespace vesk;
using namespace dsp;

namespace {

using vesk::kBandCount;
using vesk::VeskDesign;

VeskDesign designAt(float p) {
    VeskDesign d;
    for (int i = 0; i < kBandCount; ++i) d.band[i] = vesk::designBand(i, vesk::gainFactor(p), 44100);
    d.inputGain = vesk::gainFactor(1.0f - p);
    return d;
}

// Eighteen sections one after the other; the design switches at sample `at`.
std::vector<float> reference(const VeskDesign& before, const VeskDesign& after, size_t at,
                             const std::vector<float>& in) {
    BandSection band[kBandCount];
    std::vector<float> out(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        const VeskDesign& d = i < at ? before : after;
        if (i == 0 || i == at)
            for (int k = 0; k < kBandCount; ++k) band[k].setCoefficients(d.band[k]);
        float l = d.inputGain * in[i], r = l;
        for (BandSection& s : band) s.processStereo(l, r, l, r);
        out[i] = d.outputGain * l;
    }
    return out;
}

size_t firstDifference(const std::vector<float>& a, const std::vector<float>& b) {
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0) return i;
    return a.size();
}

// Each kernel the processor has, chosen directly, and the short blocks'
// kernel (made to run this long block).
TEST(VeskThreads, ChangeMidBlockSwitchesEverySectionAtOneSample) {
    struct Choice {
        const char* name;
        dsp::Kernel kernel;
        int shortBlock;
    };
    std::vector<Choice> kernels{{"SSE2", dsp::Kernel::kSse2, vesk::kShortBlock},
                                {"short", dsp::Kernel::kSse2, 1 << 30}};
    if (dsp::cpuHasAvx2()) {
        kernels.push_back({"AVX2", dsp::Kernel::kAvx2, vesk::kShortBlock});
        kernels.push_back({"AVX2 short", dsp::Kernel::kAvx2, 1 << 30});
    }
    for (const auto& [name, kernel, shortBlock] : kernels) {
        SCOPED_TRACE(name);
        const VeskDesign before = designAt(0.8f), after = designAt(0.2f);
        const std::vector<float> in = testsignal::noise(1 << 19, 0.5, 31);
        const std::vector<float> allBefore = reference(before, after, in.size(), in);
        // How long the block takes in this build (optimised or sanitised, 4 ms
        // or 2 s), so that each attempt publishes a little further into it:
        // published at once, the change can come before the first sample.
        const auto blockTime = [&] {
            Published<VeskDesign> design(before);
            vesk::VeskChain chain(kernel, shortBlock);
            std::vector<float> l(in.size()), r(in.size());
            const auto start = std::chrono::steady_clock::now();
            chain.process(in.data(), in.data(), l.data(), r.data(), static_cast<int>(in.size()),
                          design, false);
            return std::chrono::steady_clock::now() - start;
        }();
        bool landedInside = false;
        for (int attempt = 0; attempt < 10 && !landedInside; ++attempt) {
            Published<VeskDesign> design(before);
            vesk::VeskChain chain(kernel, shortBlock);
            std::vector<float> l(in.size()), r(in.size());
            std::atomic<bool> started{false};
            std::thread audio([&] {
                started.store(true);
                chain.process(in.data(), in.data(), l.data(), r.data(), static_cast<int>(in.size()),
                              design, false);
            });
            while (!started.load()) std::this_thread::yield();
            std::this_thread::sleep_for(blockTime * attempt / 12);
            design.publish(after);
            audio.join();
            const size_t at = firstDifference(l, allBefore);
            EXPECT_EQ(firstDifference(l, reference(before, after, at, in)), in.size()) << "at " << at;
            EXPECT_EQ(firstDifference(l, r), in.size());
            landedInside = at > 0 && at < in.size();
        }
        EXPECT_TRUE(landedInside);
    }
}

}  // namespace
