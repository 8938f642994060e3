// The equaliser's signal path per channel pair: the low shelf cascade, six
// identical peaking sections and the high shelf cascade, in that order.
#pragma once

#include <cstddef>

#include "dsp/cpu_features.h"
#include "dsp/recovery.h"
#include "dsp/peak_section.h"
#include "realtime/published.h"
#include "plugins/faroll/chain_kernels.h"
#include "plugins/faroll/shelf_design.h"

namespace faroll {

using dsp::PeakCoefficients;
using dsp::PeakSection;
using dsp::StereoPair;
using dsp::processPeakSection;

// A complete design of all three bands, as handed to the audio thread. Only
// the coefficients of low and high are used.
struct BandDesign {
    ShelfCascade<float> low;
    PeakCoefficients mid;
    ShelfCascade<float> high;
};

template <class Sample>
struct BandChain {
    ShelfCascade<Sample> low;
    PeakSection<Sample> mid[6];
    ShelfCascade<Sample> high;
    // The hand-over's generation of the design the chain holds (audio thread).
    unsigned long seen = Published<BandDesign>::kNothingSeen;
    // The vector kernel that runs its blocks: the widest this processor runs,
    // picked once, when the chain is made (useKernel: another one the
    // processor runs, dsp::runs()).
    ChainRun<Sample, DesignPoll>* run = pickKernel(dsp::fastestKernel(dsp::Kernel::kAvx2));

    static ChainRun<Sample, DesignPoll>* pickKernel(dsp::Kernel k) {
        return dsp::KernelTable<ChainRun<Sample, DesignPoll>>{runChainSse2<Sample, DesignPoll>,
                                                              runChainAvx2<Sample, DesignPoll>}
            .pick(k);
    }
    void useKernel(dsp::Kernel k) { run = pickKernel(k); }

    // The kernels' layout, kept from block to block (audio thread): its
    // coefficients are the sections' while lanesHoldCoefficients is true,
    // which applyBandDesign clears. Its memories are the chain's while
    // lanesHoldMemories is true, from the first block on (the sections' then
    // lag until syncSectionMemories), which clearMemories clears.
    ChainLanes lanes{};
    bool lanesHoldCoefficients = false;
    bool lanesHoldMemories = false;

    // One section's runaway memory reaches every later one, so the chain is
    // judged and cleared as a whole (dsp/recovery.h): on the lanes when they
    // hold the memories (widened exactly, a whole vector a compare).
    bool memoriesSane() const {
        if (lanesHoldMemories) {
            static_assert(sizeof(ChainLanes::x1) * 4 ==
                          sizeof(ChainLanes) - offsetof(ChainLanes, x1));
            return dsp::allSane(&lanes.x1[0][0], 4 * 2 * ChainLanes::kSections);
        }
        bool sane = true;
        for (const auto& s : low.sections) sane &= s.memoriesSane();
        for (const auto& s : mid) sane &= s.memoriesSane();
        for (const auto& s : high.sections) sane &= s.memoriesSane();
        return sane;
    }
    void clearMemories() {
        for (auto& s : low.sections) s.clearMemories();
        for (auto& s : mid) s.clearMemories();
        for (auto& s : high.sections) s.clearMemories();
        lanesHoldMemories = false;
    }
};

// Runs one stereo sample pair through the whole chain (audio thread).
template <class Sample>
inline StereoPair<Sample> processBandChain(BandChain<Sample>& chain, Sample inL, Sample inR) {
    StereoPair<Sample> p{inL, inR};
    for (auto& s : chain.low.sections) p = processShelfSection(s, p.left, p.right);
    for (auto& s : chain.mid) p = processPeakSection(s, p.left, p.right);
    for (auto& s : chain.high.sections) p = processShelfSection(s, p.left, p.right);
    return p;
}

// Audio thread. Runs frames samples of each channel through the chain with
// its kernel, bit for bit as processBandChain would, frame after frame; a
// design published meanwhile takes effect at the next sample. Each frame's
// inputs are read before its outputs are written, so the outputs may be the
// input buffers. Ends the block with the suite's recovery rule
// (dsp/recovery.h). Never locks or allocates.
void processBandChainBlock(Published<BandDesign>& designs, BandChain<float>& chain,
                           const float* inL, const float* inR, float* outL, float* outR,
                           int frames);
void processBandChainBlock(Published<BandDesign>& designs, BandChain<double>& chain,
                           const double* inL, const double* inR, double* outL, double* outR,
                           int frames);

// The chain's coefficients and memories in the kernels' layout (any thread
// that owns the chain), and its memories back from that layout.
template <class Sample>
void loadChainLanes(ChainLanes& lanes, const BandChain<Sample>& chain);
template <class Sample>
void storeChainMemories(BandChain<Sample>& chain, const ChainLanes& lanes);
// The memories the blocks left in the chain's lanes copied into its sections,
// for a look at them or a run of processBandChain (the thread that owns the
// chain).
template <class Sample>
void syncSectionMemories(BandChain<Sample>& chain);

// Copies the design's coefficients into the chain; the memories stay.
template <class Sample>
void applyBandDesign(BandChain<Sample>& chain, const BandDesign& design) {
    chain.lanesHoldCoefficients = false;
    for (int k = 0; k < 6; ++k) {
        const ShelfSection<float>& l = design.low.sections[k];
        const ShelfSection<float>& h = design.high.sections[k];
        ShelfSection<Sample>& cl = chain.low.sections[k];
        ShelfSection<Sample>& ch = chain.high.sections[k];
        cl.b0 = l.b0, cl.b1 = l.b1, cl.b2 = l.b2, cl.a0 = l.a0, cl.a1 = l.a1, cl.a2 = l.a2;
        ch.b0 = h.b0, ch.b1 = h.b1, ch.b2 = h.b2, ch.a0 = h.a0, ch.a1 = h.a1, ch.a2 = h.a2;
        static_cast<PeakCoefficients&>(chain.mid[k]) = design.mid;
    }
}

}  // namespace faroll
