// The chain as the audio thread runs it: order of sections, block handling
// against the scalar reference, hand-over of new designs and recovery from
// non-finite input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "dsp/cpu_features.h"
#include "plugins/faroll/band_chain.h"
#include "plugins/faroll/peak_design.h"
#include "tests/support/signal.h"

namespace {

using namespace faroll;
using namespace dsp;

BandDesign someDesign() {
    BandDesign d;
    designLowShelf(d.low, 200.0f, -30.0f, 48000.0f);
    d.mid = peakCoefficients(1500.0f, 1.0f, 48000.0f);
    designHighShelf(d.high, 14000.0f, 5.0f, 48000.0f);
    return d;
}

template <class Sample>
std::vector<Sample> signal(int n, std::uint32_t seed) {
    std::vector<float> s = testsignal::noise(n, 0.5, seed);
    return std::vector<Sample>(s.begin(), s.end());
}

template <class Sample>
void chainIsTheSectionsInOrder() {
    ChainSections<Sample> chain, sections;
    applyBandDesign(chain, someDesign());
    applyBandDesign(sections, someDesign());
    std::vector<Sample> l = signal<Sample>(2000, 1), r = signal<Sample>(2000, 2);
    for (size_t i = 0; i < l.size(); ++i) {
        StereoPair<Sample> a = processBandChain(chain, l[i], r[i]);
        StereoPair<Sample> b{l[i], r[i]};
        for (auto& s : sections.low.sections) b = processShelfSection(s, b.left, b.right);
        for (auto& s : sections.mid) b = processPeakSection(s, b.left, b.right);
        for (auto& s : sections.high.sections) b = processShelfSection(s, b.left, b.right);
        ASSERT_EQ(a.left, b.left) << i;
        ASSERT_EQ(a.right, b.right) << i;
    }
}

TEST(BandChain, RunsLowThenSixPeaksThenHigh) {
    chainIsTheSectionsInOrder<float>();
    chainIsTheSectionsInOrder<double>();
}

TEST(BandChain, ShelfSectionSumsInDoubleAndStoresInTheSampleType) {
    ShelfSection<float> s;
    s.b0 = 0.1f;
    s.b1 = 0.3f;
    s.a1 = -0.7f;
    s.x1L = 0.25f;
    s.y1L = 0.5f;
    const double want = double(0.1f) * double(0.3f) +
                        (double(0.3f) * double(0.25f) - double(-0.7f) * double(0.5f) +
                         double(1e-24f));
    StereoPair<float> out = processShelfSection(s, 0.3f, 0.0f);
    EXPECT_EQ(out.left, static_cast<float>(want));
    EXPECT_EQ(s.y1L, out.left);
    EXPECT_EQ(s.y2L, 0.5f);
    EXPECT_EQ(s.x1L, 0.3f);
    EXPECT_EQ(s.x2L, 0.25f);
    EXPECT_EQ(out.right, 1e-24f);
}

TEST(BandChain, BlockTakesANewDesignAtTheNextSample) {
    Published<BandDesign> designs(someDesign());
    BandChain<double> chain;
    ChainSections<double> reference;
    std::vector<double> l = signal<double>(64, 3), r = signal<double>(64, 4);
    std::vector<double> outL(64), outR(64);
    processBandChainBlock(designs, chain, l.data(), r.data(), outL.data(), outR.data(), 32);
    EXPECT_EQ(chain.seen, designs.generation());
    BandDesign second = someDesign();
    designLowShelf(second.low, 400.0f, 6.0f, 48000.0f);
    designs.publish(second);
    processBandChainBlock(designs, chain, l.data() + 32, r.data() + 32, outL.data() + 32,
                          outR.data() + 32, 32);
    EXPECT_EQ(chain.seen, designs.generation());
    applyBandDesign(reference, someDesign());
    for (int i = 0; i < 64; ++i) {
        if (i == 32) applyBandDesign(reference, second);
        StereoPair<double> p = processBandChain(reference, l[i], r[i]);
        ASSERT_EQ(outL[i], p.left) << i;
        ASSERT_EQ(outR[i], p.right) << i;
    }
}

TEST(BandChain, InPlaceBlocksEqualSeparateBuffers) {
    Published<BandDesign> designs(someDesign());
    BandChain<float> a, b;
    std::vector<float> l = signal<float>(333, 5), r = signal<float>(333, 6);
    std::vector<float> outL(333), outR(333), inPlaceL = l, inPlaceR = r;
    processBandChainBlock(designs, a, l.data(), r.data(), outL.data(), outR.data(), 333);
    processBandChainBlock(designs, b, inPlaceL.data(), inPlaceR.data(),
                          inPlaceL.data(), inPlaceR.data(), 333);
    EXPECT_EQ(outL, inPlaceL);
    EXPECT_EQ(outR, inPlaceR);
}

// The recovery rule: the block that meets a non-finite input hands the host
// finite samples only, and the next block sounds as a fresh chain would.
template <class Sample>
void nonFiniteInputRecovers(Sample bad) {
    Published<BandDesign> designs(someDesign());
    BandChain<Sample> chain, fresh;
    std::vector<Sample> l = signal<Sample>(16, 7), r = signal<Sample>(16, 8);
    l[3] = bad;
    processBandChainBlock(designs, chain, l.data(), r.data(), l.data(), r.data(), 16);
    for (int i = 0; i < 16; ++i) {
        ASSERT_TRUE(std::isfinite(l[i])) << i;
        ASSERT_TRUE(std::isfinite(r[i])) << i;
    }
    EXPECT_TRUE(chain.memoriesSane());
    std::vector<Sample> a = signal<Sample>(16, 9), b = signal<Sample>(16, 10);
    std::vector<Sample> a0 = a, b0 = b;
    processBandChainBlock(designs, chain, a.data(), b.data(), a.data(), b.data(), 16);
    processBandChainBlock(designs, fresh, a0.data(), b0.data(), a0.data(), b0.data(), 16);
    EXPECT_EQ(a, a0);
    EXPECT_EQ(b, b0);
}

TEST(BandChain, NonFiniteInputIsNeverHeardAndTheNextBlockStartsFresh) {
    for (double bad : {double(NAN), double(INFINITY), -double(INFINITY)}) {
        SCOPED_TRACE(bad);
        nonFiniteInputRecovers<float>(static_cast<float>(bad));
        nonFiniteInputRecovers<double>(bad);
    }
}

// A runaway past the bound, with every sample still finite, is cleared too:
// every memory, the design kept.
TEST(BandChain, RunawayMemoriesAreClearedAtTheEndOfTheBlock) {
    Published<BandDesign> designs(someDesign());
    BandChain<double> chain, designed;
    applyBandDesign(designed, someDesign());
    std::vector<double> l(8, 1e9), r(8, 0.0);
    processBandChainBlock(designs, chain, l.data(), r.data(), l.data(), r.data(), 8);
    EXPECT_TRUE(chain.memoriesSane());
    for (int k = 0; k < ChainLanes::kSections; ++k) {
        for (int c = 0; c < 2; ++c) {
            SCOPED_TRACE(testing::Message() << "section " << k << ", channel " << c);
            EXPECT_EQ(chain.lanes.x1[k][c], 0.0);
            EXPECT_EQ(chain.lanes.x2[k][c], 0.0);
            EXPECT_EQ(chain.lanes.y1[k][c], 0.0);
            EXPECT_EQ(chain.lanes.y2[k][c], 0.0);
            EXPECT_EQ(chain.lanes.b0[k][c], designed.lanes.b0[k][c]);
            EXPECT_EQ(chain.lanes.a2[k][c], designed.lanes.a2[k][c]);
        }
    }
}

// A fresh chain holds what fresh sections hold: identities, memories 0.
template <class Sample>
void freshChainHoldsFreshSections() {
    const BandChain<Sample> chain;
    ChainLanes want;
    loadChainLanes(want, ChainSections<Sample>{});
    EXPECT_EQ(std::memcmp(&chain.lanes, &want, sizeof want), 0);
}

TEST(BandChain, FreshChainHoldsFreshSections) {
    freshChainHoldsFreshSections<float>();
    freshChainHoldsFreshSections<double>();
}

// Wherever plain new puts the chain (16-byte steps), its lanes sit on a
// 32-byte boundary inside it.
TEST(BandChain, LanesAreAlignedForTheWidestVectorInsideTheChain) {
    for (std::size_t offset : {0, 16, 32, 48}) {
        alignas(64) unsigned char buffer[sizeof(BandChain<double>) + 64];
        auto* chain = new (buffer + offset) BandChain<double>;
        const auto lanes = reinterpret_cast<std::uintptr_t>(&chain->lanes);
        const auto begin = reinterpret_cast<std::uintptr_t>(chain);
        EXPECT_EQ(lanes % 32, 0u) << offset;
        EXPECT_GE(lanes, begin) << offset;
        EXPECT_LE(lanes + sizeof(ChainLanes), begin + sizeof(BandChain<double>)) << offset;
        chain->~BandChain();
    }
}

// The kernels this processor runs, each asked for by name rather than
// chosen, so that both are tested wherever AVX2 is there.
std::vector<dsp::Kernel> runnableKernels() {
    std::vector<dsp::Kernel> kernels{dsp::Kernel::kSse2};
    if (dsp::cpuHasAvx2()) kernels.push_back(dsp::Kernel::kAvx2);
    return kernels;
}

const char* kernelName(dsp::Kernel k) { return k == dsp::Kernel::kAvx2 ? "avx2" : "sse2"; }

// What a block must leave: processBandChain frame by frame, then the rule.
template <class Sample>
void referenceBlock(ChainSections<Sample>& chain, const Sample* inL, const Sample* inR, Sample* outL,
                    Sample* outR, int frames) {
    for (int i = 0; i < frames; ++i) {
        const StereoPair<Sample> p = processBandChain(chain, inL[i], inR[i]);
        outL[i] = p.left;
        outR[i] = p.right;
    }
    dsp::recoverAfterBlock(chain, outL, outR, frames);
}

template <class Sample>
void expectSameMemories(const ChainSections<Sample>& got, const ChainSections<Sample>& want) {
    auto same = [](const auto& a, const auto& b) {
        return a.x1L == b.x1L && a.x2L == b.x2L && a.x1R == b.x1R && a.x2R == b.x2R &&
               a.y1L == b.y1L && a.y2L == b.y2L && a.y1R == b.y1R && a.y2R == b.y2R;
    };
    for (int k = 0; k < 6; ++k) {
        EXPECT_TRUE(same(got.low.sections[k], want.low.sections[k])) << "low " << k;
        EXPECT_TRUE(same(got.mid[k], want.mid[k])) << "mid " << k;
        EXPECT_TRUE(same(got.high.sections[k], want.high.sections[k])) << "high " << k;
    }
}

// got's memories as its blocks left them, in the sections' form.
template <class Sample>
void expectSameMemories(const BandChain<Sample>& got, const ChainSections<Sample>& want) {
    ChainSections<Sample> sections = want;
    storeChainMemories(sections, got.lanes);
    expectSameMemories(sections, want);
}

BandDesign secondDesign() {
    BandDesign d = someDesign();
    designLowShelf(d.low, 90.0f, 5.0f, 48000.0f);
    d.mid = peakCoefficients(3000.0f, -12.0f, 48000.0f);
    designHighShelf(d.high, 6000.0f, -40.0f, 48000.0f);
    return d;
}

// A sample the host may send that the filters must survive: at `at` (clamped
// into the block) of the left channel; none when value is 0.
struct Disturbance {
    const char* name;
    double value;
    int at;
};

// Each kernel against processBandChain plus the recovery rule, sample for
// sample and memory for memory: at every block length from empty to past
// twice the wave's depth of 17 steps (where filling and draining skip
// different vectors), and long ones, in both precisions, in place, with a new design published between
// two blocks, and with non-finite or runaway input (the same blocks cleared,
// the same samples zeroed).
template <class Sample>
void blockMatchesScalarReference(dsp::Kernel kernel, int frames, const Disturbance& bad) {
    Published<BandDesign> designs(someDesign());
    BandChain<Sample> chain;
    ChainSections<Sample> reference;
    chain.useKernel(kernel);
    applyBandDesign(reference, someDesign());
    std::vector<Sample> l = signal<Sample>(2 * frames + 1, 11), r = signal<Sample>(2 * frames + 1, 12);
    if (bad.value != 0 && frames > 0) l[std::min(bad.at, frames - 1)] = static_cast<Sample>(bad.value);
    std::vector<Sample> outL = l, outR = r, wantL = l, wantR = r;
    outL.back() = outR.back() = Sample(7);
    for (int block = 0; block < 2; ++block) {
        const int at = block * frames;
        if (block == 1) {
            designs.publish(secondDesign());
            applyBandDesign(reference, secondDesign());
        }
        processBandChainBlock(designs, chain, outL.data() + at, outR.data() + at, outL.data() + at,
                              outR.data() + at, frames);
        referenceBlock(reference, wantL.data() + at, wantR.data() + at, wantL.data() + at,
                       wantR.data() + at, frames);
        for (int i = at; i < at + frames; ++i) {
            ASSERT_EQ(outL[i], wantL[i]) << "frame " << i;
            ASSERT_EQ(outR[i], wantR[i]) << "frame " << i;
        }
        expectSameMemories(chain, reference);
    }
    EXPECT_EQ(outL.back(), Sample(7));  // nothing written past the block
    EXPECT_EQ(outR.back(), Sample(7));
}

TEST(BandChain, BlocksOfEveryLengthMatchTheScalarReference) {
    const Disturbance disturbances[] = {{"none", 0, 0},
                                        {"NaN first", NAN, 0},
                                        {"+inf in the wave", INFINITY, 9},
                                        {"-inf last", -INFINITY, 1 << 20},
                                        {"runaway", 1e9, 1}};
    for (dsp::Kernel kernel : runnableKernels()) {
        std::vector<int> lengths;
        for (int n = 0; n <= 2 * 17 + 3; ++n) lengths.push_back(n);
        lengths.insert(lengths.end(), {64, 511, 4096});
        for (int frames : lengths) {
            for (const Disturbance& bad : disturbances) {
                SCOPED_TRACE(testing::Message() << kernelName(kernel) << ", " << frames
                                                << " frames, " << bad.name);
                blockMatchesScalarReference<float>(kernel, frames, bad);
                blockMatchesScalarReference<double>(kernel, frames, bad);
            }
        }
    }
}

// One stream in blocks of lengths mixed from 0 to past twice the wave's
// depth, a new design published now and then: the memories each block
// leaves are the ones the next starts from, sample for sample and memory for
// memory as processBandChain.
template <class Sample>
void mixedLengthsMatchTheScalarReference(dsp::Kernel kernel) {
    Published<BandDesign> designs(someDesign());
    BandChain<Sample> chain;
    ChainSections<Sample> reference;
    chain.useKernel(kernel);
    applyBandDesign(reference, someDesign());
    const int frames = 6000, longest = 2 * 17 + 3;
    std::vector<Sample> l = signal<Sample>(frames, 15), r = signal<Sample>(frames, 16);
    std::vector<Sample> wantL = l, wantR = r;
    unsigned x = 3;
    int at = 0;
    for (int block = 0; at + longest < frames; ++block) {
        x = x * 1664525u + 1013904223u;
        const int n = static_cast<int>((x >> 8) % (longest + 1));
        if (block % 40 == 39) {
            const BandDesign d = block % 80 == 79 ? someDesign() : secondDesign();
            designs.publish(d);
            applyBandDesign(reference, d);
        }
        processBandChainBlock(designs, chain, l.data() + at, r.data() + at, l.data() + at,
                              r.data() + at, n);
        referenceBlock(reference, wantL.data() + at, wantR.data() + at, wantL.data() + at,
                       wantR.data() + at, n);
        at += n;
    }
    for (int i = 0; i < at; ++i) {
        ASSERT_EQ(l[i], wantL[i]) << "frame " << i;
        ASSERT_EQ(r[i], wantR[i]) << "frame " << i;
    }
    expectSameMemories(chain, reference);
}

TEST(BandChain, MixedBlockLengthsMatchTheScalarReference) {
    for (dsp::Kernel kernel : runnableKernels()) {
        SCOPED_TRACE(kernelName(kernel));
        mixedLengthsMatchTheScalarReference<float>(kernel);
        mixedLengthsMatchTheScalarReference<double>(kernel);
    }
}

// A kernel called directly ends its run before the frame at which a newer
// design waits, with the memories of the frames before it: the rest runs with
// the new design from that frame on, as processBandChain would.
template <class Sample>
void runEndsWhereANewerDesignWaits(dsp::Kernel kind, int at) {
    const int frames = 64;
    ChainSections<Sample> chain, reference;
    applyBandDesign(chain, someDesign());
    applyBandDesign(reference, someDesign());
    const std::vector<Sample> l = signal<Sample>(frames, 13), r = signal<Sample>(frames, 14);
    std::vector<Sample> outL(frames), outR(frames);
    const BandDesign second = secondDesign();
    int asked = 0, askedNever = 0;
    const ScriptedPoll countdown{at, &second, &asked}, never{-1, &second, &askedNever};
    auto run = [&](ChainLanes& lanes, int from, int n, const ScriptedPoll& poll,
                   const BandDesign*& newer) {
        auto* kernel = dsp::KernelTable<ChainRun<Sample, ScriptedPoll>>{
            runChainSse2<Sample, ScriptedPoll>, runChainAvx2<Sample, ScriptedPoll>}
                           .pick(kind);
        return kernel(lanes, l.data() + from, r.data() + from, outL.data() + from,
                      outR.data() + from, n, poll, newer);
    };
    ChainLanes lanes;
    loadChainLanes(lanes, chain);
    const BandDesign* newer = nullptr;
    ASSERT_EQ(run(lanes, 0, frames, countdown, newer), at);
    EXPECT_EQ(asked, at);  // asked before each frame after the first
    EXPECT_EQ(newer, &second);
    storeChainMemories(chain, lanes);
    applyBandDesign(chain, secondDesign());
    loadChainLanes(lanes, chain);
    ASSERT_EQ(run(lanes, at, frames - at, never, newer), frames - at);
    EXPECT_EQ(newer, nullptr);
    storeChainMemories(chain, lanes);
    for (int i = 0; i < frames; ++i) {
        if (i == at) applyBandDesign(reference, secondDesign());
        const StereoPair<Sample> p = processBandChain(reference, l[i], r[i]);
        ASSERT_EQ(outL[i], p.left) << i;
        ASSERT_EQ(outR[i], p.right) << i;
    }
    expectSameMemories(chain, reference);
}

TEST(BandChain, KernelRunsEndBeforeTheFrameANewerDesignAppliesTo) {
    for (dsp::Kernel kernel : runnableKernels()) {
        for (int at : {1, 2, 16, 17, 18, 40, 63}) {
            SCOPED_TRACE(testing::Message() << kernelName(kernel) << ", new design at " << at);
            runEndsWhereANewerDesignWaits<float>(kernel, at);
            runEndsWhereANewerDesignWaits<double>(kernel, at);
        }
    }
}

}  // namespace
