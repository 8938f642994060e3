// The equaliser's signal path per channel pair: the low shelf cascade, six
// identical peaking sections and the high shelf cascade, in that order.
#pragma once

#include <cstddef>

#include "dsp/aligned_room.h"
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

// A complete design of all three bands, as handed to the audio thread: the
// coefficients alone.
struct BandDesign {
    ShelfCascadeDesign low;
    PeakCoefficients mid;
    ShelfCascadeDesign high;
};

// A chain in the form of its sections, each with its coefficients and
// memories: the scalar reference that the kernels match bit for bit
// (processBandChain), and the form in which a chain's memories are looked at.
template <class Sample>
struct ChainSections {
    ShelfCascade<Sample> low;
    PeakSection<Sample> mid[6];
    ShelfCascade<Sample> high;

    bool memoriesSane() const {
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
    }
};

// A chain as the audio thread keeps it from block to block. Its coefficients
// and memories live in the kernels' layout only, so nothing is copied between
// blocks; a fresh chain is the identity with every memory 0.
template <class Sample>
struct BandChain {
    BandChain();
    BandChain(const BandChain&) = delete;
    BandChain& operator=(const BandChain&) = delete;

    // The lanes' room: the chain (and the effect holding it) asks no more
    // alignment than plain new gives. The lanes are trivially destructible.
    dsp::AlignedRoom<ChainLanes> laneStorage;
    // Coefficients, widened, and memories, values of the sample type.
    ChainLanes& lanes;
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

    // One section's runaway memory reaches every later one, so the chain is
    // judged and cleared as a whole (dsp/recovery.h), a whole vector a
    // compare; the coefficients stay.
    static constexpr int kMemories = 4 * 2 * ChainLanes::kSections;
    static_assert(sizeof(ChainLanes::x1) * 4 == sizeof(ChainLanes) - offsetof(ChainLanes, x1),
                  "the memories x1, x2, y1, y2 end the layout, one after the other");
    bool memoriesSane() const { return dsp::allSane(&lanes.x1[0][0], kMemories); }
    void clearMemories() {
        for (double* m : {&lanes.x1[0][0], &lanes.x2[0][0], &lanes.y1[0][0], &lanes.y2[0][0]})
            for (int i = 0; i < 2 * ChainLanes::kSections; ++i) m[i] = 0.0;
    }
};

// Runs one stereo sample pair through the sections in order (any thread that
// owns them): the scalar reference of a chain's blocks.
template <class Sample>
inline StereoPair<Sample> processBandChain(ChainSections<Sample>& chain, Sample inL, Sample inR) {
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

// Copies the design's coefficients into the chain, widened into its lanes;
// the memories stay. The thread that owns the chain (the audio thread, once
// blocks run).
template <class Sample>
void applyBandDesign(BandChain<Sample>& chain, const BandDesign& design);
// The same for the sections' form.
template <class Sample>
void applyBandDesign(ChainSections<Sample>& chain, const BandDesign& design) {
    for (int k = 0; k < 6; ++k) {
        static_cast<ShelfCoefficients&>(chain.low.sections[k]) = design.low.sections[k];
        static_cast<ShelfCoefficients&>(chain.high.sections[k]) = design.high.sections[k];
        static_cast<PeakCoefficients&>(chain.mid[k]) = design.mid;
    }
}

// The sections' coefficients and memories in the kernels' layout, and the
// memories back from that layout (the coefficients stay). Any thread that
// owns both.
template <class Sample>
void loadChainLanes(ChainLanes& lanes, const ChainSections<Sample>& chain);
template <class Sample>
void storeChainMemories(ChainSections<Sample>& chain, const ChainLanes& lanes);

}  // namespace faroll
