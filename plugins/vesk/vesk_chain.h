// The equaliser's audio path: input gain, the eighteen sections in ascending
// order, output gain. Each section computes, per channel,
//   y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2 + 1e-24
// in 32-bit floats in exactly that order, so the result is bit for bit that of
// eighteen BandSections run one after the other.
//
// To keep eighteen dependent sections busy, the sections run as a wave: at each
// step section k filters the sample that entered k steps earlier, left and right
// together, several sections to a vector. The wave fills at the start of a
// run and drains at its end, so no latency is added. Two layouts: columns of
// sections far apart (vesk_wave.h), cheapest per sample, for blocks of
// kShortBlock frames or more; neighbouring sections (vesk_short_wave.h),
// cheapest to fill and drain, for shorter ones. Each has two kernels: AVX2
// (four sections to a vector) where the processor has it, SSE2 (two)
// elsewhere; all give the same bits.
#pragma once

#include "dsp/cpu_features.h"
#include "plugins/vesk/vesk_design.h"
#include "realtime/published.h"

namespace vesk {

// One band's history, as a BandSection holds it.
struct BandHistory {
    float x1L, x2L, x1R, x2R, y1L, y2L, y1R, y2R;
};

// What the audio path keeps between blocks: every band's history and the
// design it runs (taken from the Published set).
struct ChainState {
    BandHistory band[kBandCount] = {};
    VeskDesign design;
    unsigned long seen = Published<VeskDesign>::kNothingSeen;  // the design last taken
};

// A kernel: runs a block through the wave (taking every new design at the
// sample it arrives before) and returns the largest output gain it used.
// Arguments as VeskChain::process.
using ChainKernel = float(ChainState&, const float*, const float*, float*, float*, int,
                            Published<VeskDesign>&, bool);
ChainKernel runSse2;
ChainKernel runAvx2;  // only where dsp::cpuHasAvx2()
// The kernels for blocks shorter than kShortBlock: neighbouring sections in
// a vector, so that filling and draining cost little (vesk_short_wave.h).
ChainKernel runShortSse2;
ChainKernel runShortAvx2;  // only where dsp::cpuHasAvx2()

// Blocks shorter than this run the short kernel, longer ones the column wave,
// which costs less per sample but about half a microsecond more to fill and
// drain: where the two cost the same per call (bench_vesk, BM_VeskKernelAt).
inline constexpr int kShortBlock = 40;

class VeskChain {
public:
    // Every history zero; the given kernel (one the processor runs,
    // dsp::runs()), by default the widest it runs, for blocks of shortBlock
    // frames or more, the short kernel below (0: never; tests and benchmarks
    // move the switch).
    explicit VeskChain(dsp::Kernel kernel = dsp::fastestKernel(dsp::Kernel::kAvx2),
                       int shortBlock = kShortBlock);

    // Audio thread. Runs frames (>= 0) sample pairs (with the short kernel
    // below shortBlock frames, else the given one) from inL/inR to outL/outR
    // (outputs may be the inputs); replaces the outputs, or adds to them when
    // accumulate is set. Takes the newest design before every sample, so a set
    // published meanwhile applies from the next sample on. Ends with the
    // suite's recovery rule (dsp/recovery.h): a history left out of bounds by
    // the block is cleared whole, and no non-finite sample reaches the outputs.
    void process(const float* inL, const float* inR, float* outL, float* outR, int frames,
                 Published<VeskDesign>& design, bool accumulate);

    // The history of band 0..17 (audio thread, or while no audio runs).
    BandHistory history(int band) const;

    // For the recovery rule: true when every history value is finite and
    // within dsp::kRunawayLevel; clearing zeroes every history, the design stays.
    bool memoriesSane() const;
    void clearMemories();

private:
    ChainState state;
    ChainKernel* kernel;
    ChainKernel* shortKernel;
    int shortBlock;
};

}  // namespace vesk
