// The vector kernels that run a BandChain's blocks, and the plain layout they
// take the chain in. Each kernel runs the chain as a wave: at step j section k
// filters frame j - k, so the eighteen sections of one step are independent of
// each other and their recurrences overlap. Per lane, every kernel performs
// the scalar reference's operations (processShelfSection, processPeakSection)
// in the same order, so its output is the reference's bit for bit.
//
// The SSE2 kernels (dsp::Kernel::kSse2, one section to a vector) run on
// every x86-64 processor; the AVX2 ones (two sections to a vector) only where
// dsp::cpuHasAvx2() is true. Audio thread; they never lock, allocate or wait.
#pragma once

#include "dsp/newer_design.h"

namespace faroll {

// A chain's eighteen sections in the order they run (low shelf sections 0 to
// 5, the six peaks, high shelf sections 0 to 5), indexed [section][channel],
// channel 0 left: the order of the kernels' vectors, so that a kernel loads
// one or two sections at once. Coefficients are widened to double and held
// for both channels (a0 is 1 in the shelves, which do not divide); each
// memory holds a value of the sample type. Aligned to the widest vector, so
// that no load crosses a cache line (loads across lines cost the 64-bit
// chain a quarter to a third of its time); the kernels load unaligned all the
// same. BandChain places them so inside itself.
struct alignas(32) ChainLanes {
    static constexpr int kSections = 18;
    static constexpr int kFirstPeak = 6;
    static constexpr int kFirstHighShelf = 12;
    alignas(16) double b0[kSections][2], b1[kSections][2], b2[kSections][2];
    alignas(16) double a0[kSections][2], a1[kSections][2], a2[kSections][2];
    alignas(16) double x1[kSections][2], x2[kSections][2];
    alignas(16) double y1[kSections][2], y2[kSections][2];
};

struct BandDesign;

// Asked before every frame of a run but the first: a newer design, which ends
// the run after the frames before that one. The chain polls its hand-over;
// tests script the answer.
using DesignPoll = dsp::NewerDesign<BandDesign>;
using ScriptedPoll = dsp::ScriptedDesign<BandDesign>;

// Run frames (>= 1) stereo frames from inL/inR to outL/outR (outputs may be
// the inputs) through the chain held in lanes, whose memories they advance.
// Return the number of frames taken: all of them, or fewer when poll
// answered a newer design first (left in newer, else null). Defined for
// Sample float and double, Poll DesignPoll and ScriptedPoll.
template <class Sample, class Poll>
using ChainRun = int(ChainLanes& lanes, const Sample* inL, const Sample* inR, Sample* outL,
                     Sample* outR, int frames, Poll poll, const BandDesign*& newer);
template <class Sample, class Poll>
int runChainSse2(ChainLanes&, const Sample*, const Sample*, Sample*, Sample*, int, Poll,
                 const BandDesign*&);
template <class Sample, class Poll>
int runChainAvx2(ChainLanes&, const Sample*, const Sample*, Sample*, Sample*, int, Poll,
                 const BandDesign*&);

}  // namespace faroll
