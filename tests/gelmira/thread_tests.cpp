// Parameter changes from other threads while audio runs: every sample uses
// one whole set of designs, never a mix of old and new.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

#include "chain_reference.h"
#include "dsp/cpu_features.h"
#include "tests/support/loaded_plugin.h"

using namespace gelmiratest;

namespace {

// Two sets that differ in the four cut filters' numerators and in the mix,
// and nowhere in any pole. Flipping between designs with different poles at
// the writer's pace can itself make the chain grow without bound (a
// resonance switched at some rates pumps energy in), and a chain run away
// restarts from silence, which no replay of the two sets reproduces. With
// the poles shared, any pattern of flips stays bounded. The cut filters sit
// at the start of a set and the mix at its end, so a set torn anywhere
// between them gives a sample that matches neither.
std::array<ChainSettings, 2> twoSetsSharingPoles() {
    std::array<ChainSettings, 2> sets{makeSettings(100.0f, 0.0f, 1.0f, 4000.0f, 30.0f),
                                      ChainSettings()};
    sets[1] = sets[0];
    for (int k : {ChainSettings::kLowPassIn, ChainSettings::kHighPassIn,
                  ChainSettings::kLowPassOut, ChainSettings::kHighPassOut}) {
        StageCoefficients c = sets[1].stages[k];
        const float scale = 0.99f - 0.002f * static_cast<float>(k % 7);
        c.b0 *= scale;
        c.b1 *= scale;
        c.b2 *= scale;
        sets[1].stages.set(k, c);
    }
    sets[1].mix = 0.6f;
    return sets;
}

// A writer flips the chain between two whole sets while the audio thread
// runs blocks. Replaying the input through the units, each output sample
// must be the one its set before, or the other set from that sample on,
// gives: a torn or late set matches neither. Each kernel in turn.
void everySampleUsesOneWholeSet(dsp::Kernel kernel) {
    const std::array<ChainSettings, 2> sets = twoSetsSharingPoles();
    auto chain = std::make_unique<FilterChain>(ChainSettings(), kernel);
    auto publish = [&](int which) {
        chain->change([&](ChainSettings& v) {
            v.stages = sets[which].stages;
            v.mix = sets[which].mix;
        });
    };
    publish(0);

    const int frames = 60000, block = 300;
    std::vector<float> inL = noise(frames, 5), inR = noise(frames, 6, 0.4f);
    std::vector<float> outL(frames), outR(frames);
    std::atomic<bool> done{false};
    std::atomic<int> published{0};
    std::thread writer([&] {
        for (int i = 1; !done.load(); ++i) {
            publish(i & 1);
            published.fetch_add(1);
            std::this_thread::yield();
        }
    });
    // The writer has published before the second block and again by the
    // middle one, however the threads are scheduled, so the sets do change.
    int afterFirst = 0;
    for (int at = 0; at < frames; at += block) {
        chain->process(inL.data() + at, inR.data() + at, outL.data() + at, outR.data() + at, block);
        while (at == 0 && published.load() < 3) std::this_thread::yield();
        if (at == 0) afterFirst = published.load();
        while (at == frames / 2 && published.load() < afterFirst + 2) std::this_thread::yield();
    }
    done = true;
    writer.join();

    ReferenceChain reference;
    int current = 0, switches = 0;
    reference.load(sets[current]);
    for (int i = 0; i < frames; ++i) {
        ReferenceChain same = reference;
        float l, r;
        same.process(inL[i], inR[i], l, r);
        if (l == outL[i] && r == outR[i]) {
            reference = same;
            continue;
        }
        current ^= 1;
        ++switches;
        reference.load(sets[current]);
        reference.process(inL[i], inR[i], l, r);
        ASSERT_EQ(l, outL[i]) << "sample " << i;
        ASSERT_EQ(r, outR[i]) << "sample " << i;
    }
    EXPECT_GT(switches, 0);
}

TEST(GelmiraThreads, EverySampleUsesOneWholeSet) {
    for (dsp::Kernel kernel : {dsp::Kernel::kSse2, dsp::Kernel::kAvx2, dsp::Kernel::kAvx512}) {
        if (kernel == dsp::Kernel::kAvx512 && !dsp::cpuHasAvx512()) continue;
        SCOPED_TRACE(kernel == dsp::Kernel::kSse2   ? "128-bit kernel"
                     : kernel == dsp::Kernel::kAvx2 ? "256-bit kernel"
                                                    : "512-bit kernel");
        everySampleUsesOneWholeSet(kernel);
    }
}

}  // namespace
