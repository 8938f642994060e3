// The block kernels (128-, 256- and 512-bit, each run here where the processor
// has it) against the units run sample by sample.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "chain_reference.h"
#include "dsp/cpu_features.h"
#include "dsp/recovery.h"

using namespace gelmiratest;

namespace {

struct Stereo {
    std::vector<float> l, r;
};

// Runs the reference over the signal, switching to `next` before sample `at`.
Stereo reference(const ChainSettings& first, const Stereo& in, const ChainSettings* next = nullptr,
                 size_t at = 0) {
    ReferenceChain chain;
    chain.load(first);
    Stereo out{in.l, in.r};
    for (size_t i = 0; i < in.l.size(); ++i) {
        if (next && i == at) chain.load(*next);
        chain.process(in.l[i], in.r[i], out.l[i], out.r[i]);
    }
    return out;
}

Stereo signal(int frames) { return {noise(frames, 7), noise(frames, 99, 0.3f)}; }

// Every chain test runs once with each kernel, alone at every block length
// (makeChain), and with the short blocks' kernel below the switch as the
// library runs it (makeSwitchingChain).
class GelmiraChain : public ::testing::TestWithParam<dsp::Kernel> {
protected:
    void SetUp() override {
        if (GetParam() == dsp::Kernel::kAvx512 && !dsp::cpuHasAvx512())
            GTEST_SKIP() << "this processor runs no AVX-512";
    }
    std::unique_ptr<FilterChain> makeChain() const {
        return std::make_unique<FilterChain>(ChainSettings(), GetParam(), 0);
    }
    std::unique_ptr<FilterChain> makeSwitchingChain() const {
        return std::make_unique<FilterChain>(ChainSettings(), GetParam());
    }
};

INSTANTIATE_TEST_SUITE_P(Kernels, GelmiraChain,
                         ::testing::Values(dsp::Kernel::kSse2, dsp::Kernel::kAvx2,
                                           dsp::Kernel::kAvx512),
                         [](const ::testing::TestParamInfo<dsp::Kernel>& info) {
                             switch (info.param) {
                                 case dsp::Kernel::kSse2: return "Sse2";
                                 case dsp::Kernel::kAvx2: return "Avx2";
                                 default: return "Avx512";
                             }
                         });

// The set keeps a bank's a1 once, as its b1: every stage reads back as set,
// the cut filters' and the banks' alike, each at its own place.
TEST(GelmiraChainSettings, EveryStageReadsBackAsSet) {
    ChainSettings s;
    auto made = [](int k) {
        const float v = static_cast<float>(k);
        const bool bank = k >= ChainSettings::kBank1 && k < ChainSettings::kLowPassOut;
        return StageCoefficients{v + 0.125f, v + 0.25f, v + 0.375f, v + 0.5f,
                                 bank ? v + 0.25f : v + 0.625f, v + 0.75f};
    };
    for (int k = 0; k < ChainSettings::kStages; ++k) s.assign(k, made(k));
    const ChainSettings copy = s;
    for (int k = 0; k < ChainSettings::kStages; ++k) {
        SCOPED_TRACE(k);
        const StageCoefficients want = made(k), got = copy.stages[k];
        EXPECT_EQ(got.b0, want.b0);
        EXPECT_EQ(got.b1, want.b1);
        EXPECT_EQ(got.b2, want.b2);
        EXPECT_EQ(got.a0, want.a0);
        EXPECT_EQ(got.a1, want.a1);
        EXPECT_EQ(got.a2, want.a2);
    }
}

void update(FilterChain& chain, const ChainSettings& s) {
    chain.change([&](ChainSettings& v) {
        v.stages = s.stages;
        v.mix = s.mix;
    });
}

TEST_P(GelmiraChain, BlocksOfAnySizeGiveTheReferenceBits) {
    const ChainSettings s = makeSettings(123.471f, 2.5f, 0.7f, 5000.0f, 80.0f);
    const Stereo in = signal(6000);
    const Stereo want = reference(s, in);
    for (int block : {1, 2, 7, 38, 39, 40, 41, 64, 512, 6000}) {
        SCOPED_TRACE(block);
        auto chain = makeChain();
        update(*chain, s);
        Stereo out = in;  // in place
        for (size_t at = 0; at < in.l.size(); at += block) {
            int n = static_cast<int>(std::min<size_t>(block, in.l.size() - at));
            chain->process(out.l.data() + at, out.r.data() + at, out.l.data() + at,
                           out.r.data() + at, n);
        }
        ASSERT_EQ(0, std::memcmp(out.l.data(), want.l.data(), want.l.size() * sizeof(float)));
        ASSERT_EQ(0, std::memcmp(out.r.data(), want.r.data(), want.r.size() * sizeof(float)));
    }
}

TEST_P(GelmiraChain, DoubleBuffersRunTheSame32BitChain) {
    const ChainSettings s = makeSettings(200.0f, 0.0f, 1.0f);
    const Stereo in = signal(3000);
    const Stereo want = reference(s, in);
    auto chain = makeChain();
    update(*chain, s);
    std::vector<double> l(in.l.begin(), in.l.end()), r(in.r.begin(), in.r.end());
    std::vector<double> outL(l.size()), outR(r.size());
    chain->process(l.data(), r.data(), outL.data(), outR.data(), 3000);
    for (size_t i = 0; i < l.size(); ++i) {
        ASSERT_EQ(outL[i], double(want.l[i])) << i;
        ASSERT_EQ(outR[i], double(want.r[i])) << i;
    }
    // 64-bit input is narrowed to 32-bit first.
    auto narrow = makeChain();
    update(*narrow, s);
    std::vector<double> fine(l);
    for (double& v : fine) v += 1e-12;
    narrow->process(fine.data(), fine.data(), outL.data(), outR.data(), 3000);
    const Stereo mono = reference(s, {in.l, in.l});
    for (size_t i = 0; i < l.size(); ++i) ASSERT_EQ(outL[i], double(mono.l[i])) << i;
}

TEST_P(GelmiraChain, NewSettingsBetweenBlocksApplyFromTheNextSample) {
    const ChainSettings a = makeSettings(100.0f, 0.0f, 1.0f);
    const ChainSettings b = makeSettings(310.0f, 5.0f, 0.4f, 3000.0f, 200.0f);
    const Stereo in = signal(4000);
    const size_t at = 1234;
    const Stereo want = reference(a, in, &b, at);
    auto chain = makeChain();
    update(*chain, a);
    Stereo out{std::vector<float>(4000), std::vector<float>(4000)};
    chain->process(in.l.data(), in.r.data(), out.l.data(), out.r.data(), at);
    update(*chain, b);
    chain->process(in.l.data() + at, in.r.data() + at, out.l.data() + at, out.r.data() + at,
                   4000 - at);
    ASSERT_EQ(0, std::memcmp(out.l.data(), want.l.data(), want.l.size() * sizeof(float)));
    ASSERT_EQ(0, std::memcmp(out.r.data(), want.r.data(), want.r.size() * sizeof(float)));
}

// The suite's recovery rule: the block that met the bad sample reaches the
// host finite, and the next block is what a fresh chain with the same
// settings makes of it.
TEST_P(GelmiraChain, NonFiniteInputIsForgottenAfterItsBlock) {
    const ChainSettings s = makeSettings(150.0f, 3.0f, 1.0f);
    // Mid-block, and as the block's last samples (then in the first stage's
    // input memories as well).
    const std::pair<int, int> places[] = {{100, 10}, {255, 254}};
    for (const auto& [atL, atR] : places) {
        // A runaway input (finite, far past any audio) meets the same rule.
        for (float bad : {NAN, INFINITY, -INFINITY, 1e30f}) {
            SCOPED_TRACE(atL);
            auto chain = makeChain();
            update(*chain, s);
            Stereo block = signal(256);
            block.l[atL] = bad;
            block.r[atR] = bad;
            // The units' output with the rule's zeroing: the same bits.
            Stereo want = reference(s, block);
            dsp::zeroInsane(want.l.data(), 256);
            dsp::zeroInsane(want.r.data(), 256);
            chain->process(block.l.data(), block.r.data(), block.l.data(), block.r.data(), 256);
            ASSERT_EQ(0, std::memcmp(block.l.data(), want.l.data(), want.l.size() * sizeof(float)));
            ASSERT_EQ(0, std::memcmp(block.r.data(), want.r.data(), want.r.size() * sizeof(float)));
            EXPECT_TRUE(chain->memoriesSane());
            Stereo next = signal(1024);
            chain->process(next.l.data(), next.r.data(), next.l.data(), next.r.data(), 1024);
            for (size_t i = 0; i < next.l.size(); ++i) {
                ASSERT_TRUE(std::isfinite(next.l[i]) && std::isfinite(next.r[i])) << bad << " " << i;
                ASSERT_LT(std::fabs(next.l[i]), 100.0f);
            }
            const Stereo fresh = reference(s, signal(1024));
            ASSERT_EQ(0, std::memcmp(next.l.data(), fresh.l.data(), fresh.l.size() * sizeof(float)));
            ASSERT_EQ(0, std::memcmp(next.r.data(), fresh.r.data(), fresh.r.size() * sizeof(float)));
        }
    }
}

// The block kernel (forty stages in flight) against the units run sample by
// sample, for short blocks, vector-length neighbours and lengths around the
// pipeline's depth and past it, in both precisions: a fresh chain,
// one call, the same bits.
TEST_P(GelmiraChain, KernelMatchesTheScalarReferenceAtEveryBlockLength) {
    const ChainSettings s = makeSettings(110.0f, 4.0f, 0.8f, 7000.0f, 60.0f);
    for (int n : {0, 1, 2, 3, 15, 16, 17, 31, 39, 40, 41, 64, 79, 80, 81, 511, 4096}) {
        SCOPED_TRACE(n);
        const Stereo in = signal(n + 1);  // one guard sample past the block
        const Stereo want = reference(s, in);

        auto single = makeChain();
        update(*single, s);
        Stereo out{std::vector<float>(n + 1, 7.0f), std::vector<float>(n + 1, 7.0f)};
        single->process(in.l.data(), in.r.data(), out.l.data(), out.r.data(), n);
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(out.l[i], want.l[i]) << "float sample " << i;
            ASSERT_EQ(out.r[i], want.r[i]) << "float sample " << i;
        }
        EXPECT_EQ(out.l[n], 7.0f);  // nothing written past the block
        EXPECT_EQ(out.r[n], 7.0f);

        auto twice = makeChain();
        update(*twice, s);
        std::vector<double> l(in.l.begin(), in.l.end()), r(in.r.begin(), in.r.end());
        std::vector<double> dl(n + 1, 7.0), dr(n + 1, 7.0);
        twice->process(l.data(), r.data(), dl.data(), dr.data(), n);
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(dl[i], double(want.l[i])) << "double sample " << i;
            ASSERT_EQ(dr[i], double(want.r[i])) << "double sample " << i;
        }
        EXPECT_EQ(dl[n], 7.0);
        EXPECT_EQ(dr[n], 7.0);
    }
}

// As the library runs it, the kernel switching with the block's length:
// every length from empty to past twice the switch, several blocks each in
// place in both precisions, then one stream of mixed lengths with new
// settings now and then; the memories one kernel leaves are the ones the
// other starts from.
TEST_P(GelmiraChain, EveryLengthAcrossTheSwitchAndMixedLengthsGiveTheReferenceBits) {
    const ChainSettings s = makeSettings(140.0f, 3.0f, 0.9f, 6000.0f, 70.0f);
    const int longest = 2 * FilterChain::kShortBlock + 3;
    for (int n = 0; n <= longest; ++n) {
        SCOPED_TRACE(n);
        const Stereo in = signal(3 * n + 1);
        const Stereo want = reference(s, in);
        auto chain = makeSwitchingChain(), wide = makeSwitchingChain();
        update(*chain, s);
        update(*wide, s);
        Stereo out = in;
        std::vector<double> dl(in.l.begin(), in.l.end()), dr(in.r.begin(), in.r.end());
        for (int b = 0; b < 3; ++b) {
            const int at = b * n;
            chain->process(out.l.data() + at, out.r.data() + at, out.l.data() + at,
                           out.r.data() + at, n);
            wide->process(dl.data() + at, dr.data() + at, dl.data() + at, dr.data() + at, n);
        }
        for (int i = 0; i < 3 * n; ++i) {
            ASSERT_EQ(out.l[i], want.l[i]) << "float sample " << i;
            ASSERT_EQ(out.r[i], want.r[i]) << "float sample " << i;
            ASSERT_EQ(dl[i], double(want.l[i])) << "double sample " << i;
            ASSERT_EQ(dr[i], double(want.r[i])) << "double sample " << i;
        }
        EXPECT_EQ(out.l[3 * n], in.l[3 * n]);  // nothing written past the blocks
    }

    const ChainSettings other = makeSettings(97.0f, 1.0f, 0.5f, 2500.0f, 150.0f);
    const Stereo in = signal(12000);
    Stereo out = in;
    auto chain = makeSwitchingChain();
    update(*chain, s);
    ReferenceChain ref;
    ref.load(s);
    unsigned x = 5;
    int at = 0;
    for (int block = 0; at + longest < 12000; ++block) {
        x = x * 1664525u + 1013904223u;
        const int n = static_cast<int>((x >> 8) % (longest + 1));
        if (block % 50 == 49) {
            const ChainSettings& next = block % 100 == 99 ? s : other;
            update(*chain, next);
            ref.load(next);
        }
        chain->process(out.l.data() + at, out.r.data() + at, out.l.data() + at,
                       out.r.data() + at, n);
        for (int i = at; i < at + n; ++i) {
            float l, r;
            ref.process(in.l[i], in.r[i], l, r);
            ASSERT_EQ(out.l[i], l) << "sample " << i << ", block " << block;
            ASSERT_EQ(out.r[i], r) << "sample " << i << ", block " << block;
        }
        at += n;
    }
}

// A set arriving while a block runs: the kernel ends its segment before the
// sample the set arrived at, drains, and the rest of the block takes the new
// set, as the units switched before that sample give. The kernels are called
// directly with a check that reports the arrival at a chosen sample.
template <class Sample>
void runWithArrivalAt(dsp::Kernel kernel, const Stereo& in, int n, int at, const ChainSettings& a,
                      const ChainSettings& b, Stereo& out) {
    int asked = 0;
    const ScriptedPoll arrival{at, &b, &asked};  // asked before samples 1, 2, ...
    auto state = std::make_unique<ChainState>();
    loadSettings(*state, a);
    std::vector<Sample> l(in.l.begin(), in.l.begin() + n), r(in.r.begin(), in.r.begin() + n);
    int done = 0;
    while (done < n) {
        Segment<Sample, ScriptedPoll>* segment =
            dsp::KernelTable<Segment<Sample, ScriptedPoll>>{
                segmentSse2<Sample, ScriptedPoll>, segmentAvx2<Sample, ScriptedPoll>,
                segmentAvx512<Sample, ScriptedPoll>}
                .pick(kernel);
        const ChainSettings* arrived = nullptr;
        done += segment(*state, l.data() + done, r.data() + done, l.data() + done,
                        r.data() + done, n - done, arrival, arrived);
        EXPECT_EQ(done < n, arrived != nullptr);
        if (arrived) loadSettings(*state, *arrived);
    }
    out.l.assign(l.begin(), l.end());
    out.r.assign(r.begin(), r.end());
}

TEST_P(GelmiraChain, ASetArrivingMidBlockTakesEffectAtItsSample) {
    const ChainSettings a = makeSettings(100.0f, 0.0f, 1.0f);
    const ChainSettings b = makeSettings(310.0f, 5.0f, 0.4f, 3000.0f, 200.0f);
    const Stereo in = signal(4096);
    const struct {
        int frames, at;
    } cases[] = {{2, 1}, {17, 16}, {41, 1}, {41, 39}, {41, 40}, {64, 20}, {81, 40},
                 {511, 300}, {4096, 39}, {4096, 4000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.frames << " frames, new set at " << c.at);
        const Stereo part{{in.l.begin(), in.l.begin() + c.frames},
                          {in.r.begin(), in.r.begin() + c.frames}};
        const Stereo want = reference(a, part, &b, c.at);
        Stereo single, twice;
        runWithArrivalAt<float>(GetParam(), in, c.frames, c.at, a, b, single);
        runWithArrivalAt<double>(GetParam(), in, c.frames, c.at, a, b, twice);
        ASSERT_EQ(0, std::memcmp(single.l.data(), want.l.data(), c.frames * sizeof(float)));
        ASSERT_EQ(0, std::memcmp(single.r.data(), want.r.data(), c.frames * sizeof(float)));
        ASSERT_EQ(0, std::memcmp(twice.l.data(), want.l.data(), c.frames * sizeof(float)));
        ASSERT_EQ(0, std::memcmp(twice.r.data(), want.r.data(), c.frames * sizeof(float)));
    }
}

}  // namespace
