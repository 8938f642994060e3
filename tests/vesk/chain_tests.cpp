// The audio path against eighteen BandSections run one after the other: the
// same numbers bit for bit, whatever the block sizes, plus recovery from
// non-finite input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/signal.h"
#include "dsp/cpu_features.h"
#include "plugins/vesk/vesk_chain.h"

using namespace vesk;
using namespace dsp;

namespace {

using vesk::kBandCount;
using vesk::VeskChain;
using vesk::VeskDesign;

// Eighteen sections one after the other, as each band is defined.
struct ReferenceChain {
    BandSection band[kBandCount];
    void set(const VeskDesign& d) {
        for (int i = 0; i < kBandCount; ++i) band[i].setCoefficients(d.band[i]);
        design = d;
    }
    void run(const float* inL, const float* inR, float* outL, float* outR, int n, bool add) {
        for (int i = 0; i < n; ++i) {
            float l = design.inputGain * inL[i], r = design.inputGain * inR[i];
            for (BandSection& s : band) s.processStereo(l, r, l, r);
            l = design.outputGain * l;
            r = design.outputGain * r;
            if (add) {
                outL[i] += l;
                outR[i] += r;
            } else {
                outL[i] = l;
                outR[i] = r;
            }
        }
    }
    VeskDesign design;
};

// Every band off centre, gains alternating boost and cut, at 44100 Hz.
VeskDesign offCentre(float spread = 1.0f) {
    VeskDesign d;
    for (int i = 0; i < kBandCount; ++i) {
        const float p = 0.5f + spread * ((i % 2) ? 0.4f : -0.35f) * (1.0f - i / 40.0f);
        d.band[i] = vesk::designBand(i, vesk::gainFactor(p), 44100);
    }
    d.inputGain = vesk::gainFactor(0.6f);
    d.outputGain = vesk::gainFactor(0.45f);
    return d;
}

// Every test runs each kernel the processor has, each chosen directly: the
// library's choice (the short kernel below kShortBlock frames, the column
// wave from there on), the short kernel at every length, and the column wave
// at every length.
struct Kernels {
    const char* name;
    dsp::Kernel kernel;
    int shortBlock;
    VeskChain chain() const { return VeskChain(kernel, shortBlock); }
};

class Chain : public ::testing::TestWithParam<Kernels> {
protected:
    static VeskChain makeChain() { return GetParam().chain(); }
};

std::vector<Kernels> kernels() {
    std::vector<Kernels> k{{"Sse2", dsp::Kernel::kSse2, vesk::kShortBlock},
                           {"Sse2ShortOnly", dsp::Kernel::kSse2, 1 << 30},
                           {"Sse2ColumnsOnly", dsp::Kernel::kSse2, 0}};
    if (dsp::cpuHasAvx2()) {
        k.push_back({"Avx2", dsp::Kernel::kAvx2, vesk::kShortBlock});
        k.push_back({"Avx2ShortOnly", dsp::Kernel::kAvx2, 1 << 30});
        k.push_back({"Avx2ColumnsOnly", dsp::Kernel::kAvx2, 0});
    }
    return k;
}

INSTANTIATE_TEST_SUITE_P(Kernels, Chain, ::testing::ValuesIn(kernels()),
                         [](const auto& info) { return std::string(info.param.name); });

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void expectSameHistories(const VeskChain& chain, const ReferenceChain& ref) {
    for (int i = 0; i < kBandCount; ++i) {
        const vesk::BandHistory h = chain.history(i);
        const BandSection& s = ref.band[i];
        const float got[] = {h.x1L, h.x2L, h.x1R, h.x2R, h.y1L, h.y2L, h.y1R, h.y2R};
        const float want[] = {s.x1L, s.x2L, s.x1R, s.x2R, s.y1L, s.y2L, s.y1R, s.y2R};
        for (int k = 0; k < 8; ++k) EXPECT_TRUE(sameBits(got[k], want[k])) << "band " << i;
    }
}

int firstMismatch(const std::vector<float>& a, const std::vector<float>& b) {
    for (size_t i = 0; i < a.size(); ++i)
        if (!sameBits(a[i], b[i])) return static_cast<int>(i);
    return -1;
}

TEST_P(Chain, MatchesSectionsOneAfterAnotherForEveryBlockSize) {
    const int blocks[] = {1, 2, 7, 16, 17, 18, 19, 35, 512, 1000, 3};
    Published<VeskDesign> design(offCentre());
    VeskChain chain = makeChain();
    ReferenceChain ref;
    ref.set(offCentre());
    const std::vector<float> inL = testsignal::noise(4000, 0.5, 3);
    const std::vector<float> inR = testsignal::noise(4000, 0.5, 4);
    std::vector<float> outL(inL.size()), outR(inR.size()), refL(inL.size()), refR(inR.size());
    size_t at = 0;
    for (int round = 0; at + 1000 < inL.size(); ++round) {
        const int n = blocks[round % std::size(blocks)];
        chain.process(&inL[at], &inR[at], &outL[at], &outR[at], n, design, false);
        ref.run(&inL[at], &inR[at], &refL[at], &refR[at], n, false);
        at += n;
    }
    EXPECT_EQ(firstMismatch(outL, refL), -1);
    EXPECT_EQ(firstMismatch(outR, refR), -1);
    expectSameHistories(chain, ref);
}

TEST_P(Chain, RunsInPlaceAndAccumulates) {
    Published<VeskDesign> design(offCentre());
    VeskChain chain = makeChain();
    ReferenceChain ref;
    ref.set(offCentre());
    std::vector<float> l = testsignal::noise(700, 0.5, 5), r = testsignal::noise(700, 0.5, 6);
    std::vector<float> refL(l.size()), refR(r.size());
    ref.run(l.data(), r.data(), refL.data(), refR.data(), 700, false);
    chain.process(l.data(), r.data(), l.data(), r.data(), 700, design, false);
    EXPECT_EQ(firstMismatch(l, refL), -1);
    EXPECT_EQ(firstMismatch(r, refR), -1);

    const std::vector<float> in = testsignal::noise(300, 0.5, 7);
    std::vector<float> accL(300, 0.25f), accR(300, -0.25f), wantL = accL, wantR = accR;
    ref.run(in.data(), in.data(), wantL.data(), wantR.data(), 300, true);
    chain.process(in.data(), in.data(), accL.data(), accR.data(), 300, design, true);
    EXPECT_EQ(firstMismatch(accL, wantL), -1);
    EXPECT_EQ(firstMismatch(accR, wantR), -1);
}

TEST_P(Chain, NewDesignAppliesFromTheNextBlockWithTheHistoryKept) {
    Published<VeskDesign> design(offCentre());
    VeskChain chain = makeChain();
    ReferenceChain ref;
    ref.set(offCentre());
    const std::vector<float> in = testsignal::noise(600, 0.5, 8);
    std::vector<float> out(600), want(600), scratch(600);
    chain.process(in.data(), in.data(), out.data(), scratch.data(), 300, design, false);
    ref.run(in.data(), in.data(), want.data(), scratch.data(), 300, false);
    design.publish(offCentre(-0.7f));
    ref.set(offCentre(-0.7f));
    chain.process(&in[300], &in[300], &out[300], scratch.data(), 300, design, false);
    ref.run(&in[300], &in[300], &want[300], scratch.data(), 300, false);
    EXPECT_EQ(firstMismatch(out, want), -1);
}

TEST_P(Chain, FlatDesignReturnsTheInputSampleForSample) {
    Published<VeskDesign> design{VeskDesign()};
    for (int i = 0; i < kBandCount; ++i) {
        VeskDesign d = design.latest();
        d.band[i] = vesk::designBand(i, vesk::gainFactor(0.5f), 44100);
        design.publish(d);
    }
    VeskChain chain = makeChain();
    const std::vector<float> in = testsignal::noise(8192, 0.5, 9);
    std::vector<float> l(in.size()), r(in.size());
    chain.process(in.data(), in.data(), l.data(), r.data(), static_cast<int>(in.size()), design, false);
    for (size_t i = 0; i < in.size(); ++i) {
        ASSERT_NEAR(l[i], in[i], 1e-22) << i;  // only the 1e-24 offsets, lost in rounding
        ASSERT_EQ(l[i], r[i]);
    }
}

// The optimised chain against the reference at every block length that
// matters to the wave (empty, shorter than, equal to and longer than its
// depth, vector multiples and odd lengths): several blocks of each, replacing
// in place and accumulating, the same bits and the same histories.
TEST_P(Chain, MatchesTheReferenceAtEveryBlockLength) {
    const int lengths[] = {0, 1, 2, 3, 15, 16, 17, 18, 19, 31, 34, 35, 64, 511, 4096};
    for (const bool accumulate : {false, true}) {
        for (const int n : lengths) {
            SCOPED_TRACE(::testing::Message() << "length " << n << (accumulate ? " adding" : ""));
            Published<VeskDesign> design(offCentre());
            VeskChain chain = makeChain();
            ReferenceChain ref;
            ref.set(offCentre());
            const int blocks = n > 0 ? std::max(3, 1024 / n) : 3;
            const std::vector<float> inL = testsignal::noise(blocks * n + 1, 0.5, 12);
            const std::vector<float> inR = testsignal::noise(blocks * n + 1, 0.5, 13);
            std::vector<float> l = inL, r = inR;  // run in place when replacing
            std::vector<float> accL(inL.size(), 0.125f), accR(inR.size(), -0.125f);
            std::vector<float> refL = accumulate ? accL : std::vector<float>(inL.size());
            std::vector<float> refR = accumulate ? accR : std::vector<float>(inR.size());
            for (int b = 0; b < blocks; ++b) {
                const size_t at = static_cast<size_t>(b) * n;
                if (accumulate)
                    chain.process(&inL[at], &inR[at], &accL[at], &accR[at], n, design, true);
                else
                    chain.process(&l[at], &r[at], &l[at], &r[at], n, design, false);
                ref.run(&inL[at], &inR[at], &refL[at], &refR[at], n, accumulate);
            }
            const size_t used = static_cast<size_t>(blocks) * n;
            std::vector<float>& outL = accumulate ? accL : l;
            std::vector<float>& outR = accumulate ? accR : r;
            outL.resize(used), outR.resize(used), refL.resize(used), refR.resize(used);
            EXPECT_EQ(firstMismatch(outL, refL), -1);
            EXPECT_EQ(firstMismatch(outR, refR), -1);
            expectSameHistories(chain, ref);
        }
    }
}

// Non-finite or huge input: the host never hears a non-finite sample, and the
// block after it sounds as a fresh chain with the same design would.
TEST_P(Chain, RecoversFromNonFiniteAndHugeInput) {
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(), 3e38f};
    for (float poison : bad) {
        SCOPED_TRACE(poison);
        Published<VeskDesign> design(offCentre());
        VeskChain chain = makeChain();
        std::vector<float> l = testsignal::noise(256, 0.5, 10), r = l;
        l[100] = poison;
        r[120] = -poison;
        chain.process(l.data(), r.data(), l.data(), r.data(), 256, design, false);
        for (size_t i = 0; i < l.size(); ++i) {
            ASSERT_TRUE(std::isfinite(l[i])) << i;
            ASSERT_TRUE(std::isfinite(r[i])) << i;
        }
        EXPECT_TRUE(chain.memoriesSane());
        std::vector<float> l2 = testsignal::noise(256, 0.5, 11), r2 = l2;
        chain.process(l2.data(), r2.data(), l2.data(), r2.data(), 256, design, false);
        for (size_t i = 0; i < l2.size(); ++i) {
            ASSERT_TRUE(std::isfinite(l2[i])) << i;
            ASSERT_TRUE(std::isfinite(r2[i])) << i;
        }
        EXPECT_LT(testsignal::rms(l2), 2.0);

        VeskChain fresh = makeChain();
        std::vector<float> f = testsignal::noise(256, 0.5, 11), fr = f;
        fresh.process(f.data(), fr.data(), f.data(), fr.data(), 256, design, false);
        EXPECT_EQ(firstMismatch(l2, f), -1);
        EXPECT_EQ(firstMismatch(r2, fr), -1);
    }
}

// Samples that are not finite although the histories end the block sane: a
// finite peak that overflows in the output gain, and, accumulating, a host's
// own non-finite sample. Both reach the host as 0; the rest stays.
TEST_P(Chain, NonFiniteSamplesWithSaneHistoriesAreZeroed) {
    VeskDesign loud;  // flat sections: the histories forget the peak at once
    loud.outputGain = 1000.0f;
    Published<VeskDesign> design(loud);
    VeskChain chain = makeChain();
    std::vector<float> l(64, 0.001f), r(64, 0.001f);
    l[10] = 1e36f;
    chain.process(l.data(), r.data(), l.data(), r.data(), 64, design, false);
    EXPECT_TRUE(chain.memoriesSane());
    EXPECT_EQ(l[10], 0.0f);
    EXPECT_EQ(l[11], 1000.0f * (0.001f + kAntiDenormal));
    EXPECT_EQ(r[10], l[11]);

    std::vector<float> in(64, 0.001f), accL(64, 0.0f), accR(64, 0.0f);
    accR[5] = std::numeric_limits<float>::infinity();
    chain.process(in.data(), in.data(), accL.data(), accR.data(), 64, design, true);
    EXPECT_EQ(accR[5], 0.0f);
    EXPECT_EQ(accR[6], accL[6]);
}

TEST_P(Chain, RunawayHistoryIsClearedWholeAtTheEndOfTheBlock) {
    Published<VeskDesign> design(offCentre());
    VeskChain chain = makeChain();
    std::vector<float> l = testsignal::noise(64, 0.5, 14), r = l;
    chain.process(l.data(), r.data(), l.data(), r.data(), 64, design, false);
    EXPECT_TRUE(chain.memoriesSane());
    EXPECT_NE(chain.history(3).y1L, 0.0f);
    l[63] = 1e9f;  // finite, but drives the histories past the runaway level
    chain.process(l.data(), r.data(), l.data(), r.data(), 64, design, false);
    EXPECT_TRUE(chain.memoriesSane());
    for (int band = 0; band < kBandCount; ++band) {
        const vesk::BandHistory h = chain.history(band);
        for (float v : {h.x1L, h.x2L, h.x1R, h.x2R, h.y1L, h.y2L, h.y1R, h.y2R})
            EXPECT_EQ(v, 0.0f) << "band " << band;
    }
}

// Every length from empty to past twice the switch to the column wave, each
// run as several blocks in place, and then one stream cut into blocks of
// lengths mixed across the switch, so that the histories one kernel leaves
// are the ones the other starts from: the reference's bits and histories.
TEST_P(Chain, EveryLengthAcrossTheSwitchAndMixedLengthsMatchTheReference) {
    const int longest = 2 * vesk::kShortBlock + 3;
    for (int n = 0; n <= longest; ++n) {
        SCOPED_TRACE(::testing::Message() << "length " << n);
        Published<VeskDesign> design(offCentre());
        VeskChain chain = makeChain();
        ReferenceChain ref;
        ref.set(offCentre());
        const int frames = 3 * n;
        std::vector<float> l = testsignal::noise(frames, 0.5, 40 + n), r = testsignal::noise(frames, 0.5, 90 + n);
        std::vector<float> refL(frames), refR(frames);
        for (int at = 0; at < frames || (n == 0 && at == 0); at += std::max(n, 1)) {
            ref.run(l.data() + at, r.data() + at, refL.data() + at, refR.data() + at, n, false);
            chain.process(l.data() + at, r.data() + at, l.data() + at, r.data() + at, n, design,
                          false);
            if (n == 0) break;
        }
        ASSERT_EQ(firstMismatch(l, refL), -1);
        ASSERT_EQ(firstMismatch(r, refR), -1);
        expectSameHistories(chain, ref);
    }

    Published<VeskDesign> design(offCentre());
    VeskChain chain = makeChain();
    ReferenceChain ref;
    ref.set(offCentre());
    const std::vector<float> inL = testsignal::noise(20000, 0.5, 21), inR = testsignal::noise(20000, 0.5, 22);
    std::vector<float> outL(inL.size()), outR(inR.size()), refL(inL.size()), refR(inR.size());
    unsigned x = 7;
    size_t at = 0;
    for (int block = 0; at + longest < inL.size(); ++block) {
        x = x * 1664525u + 1013904223u;
        const int n = static_cast<int>((x >> 8) % (longest + 1));
        if (block == 150) {  // a new design between two blocks
            design.publish(offCentre(-0.6f));
            ref.set(offCentre(-0.6f));
        }
        chain.process(&inL[at], &inR[at], &outL[at], &outR[at], n, design, false);
        ref.run(&inL[at], &inR[at], &refL[at], &refR[at], n, false);
        at += n;
    }
    EXPECT_EQ(firstMismatch(outL, refL), -1);
    EXPECT_EQ(firstMismatch(outR, refR), -1);
    expectSameHistories(chain, ref);
}

}  // namespace
