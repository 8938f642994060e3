/*
 * Moves a band chain's coefficients and memories into the kernels' lane layout and back, and runs
 * audio blocks through the chain's chosen kernel. loadCoefficients accepts either a BandDesign or
 * ChainSections, using the peak overloads to select the peaking coefficients. Low shelves take
 * lanes 0–5, peaks kFirstPeak + k and high shelves kFirstHighShelf + k, and forEachSection walks
 * the same mapping for the memories. processBlock takes any newer published design before the
 * first frame and again whenever the kernel stops early.
 */
#include "plugins/faroll/band_chain.h"

#include <cstdint>
#include <new>
#include <type_traits>

#include "dsp/recovery.h"

namespace faroll {

namespace {

// A coefficient for both channels.
void both(double (&lane)[2], double c) { lane[0] = lane[1] = c; }

// The peak coefficients of section k: a design holds one set for all six.
const PeakCoefficients& peak(const BandDesign& design, int) { return design.mid; }
// Sections carry their own coefficients per index, unlike a design, whose single mid set is
// repeated for all six.
template <class Sample>
const PeakCoefficients& peak(const ChainSections<Sample>& chain, int k) {
    return chain.mid[k];
}

// The coefficients of a design or of sections, widened into the lanes.
template <class Source>
void loadCoefficients(ChainLanes& lanes, const Source& source) {
    for (int k = 0; k < 6; ++k) {
        const ShelfCoefficients* shelves[2] = {&source.low.sections[k],
                                               &source.high.sections[k]};
        const int at[2] = {k, ChainLanes::kFirstHighShelf + k};
        for (int c = 0; c < 2; ++c) {
            const ShelfCoefficients& s = *shelves[c];
            both(lanes.b0[at[c]], s.b0), both(lanes.b1[at[c]], s.b1), both(lanes.b2[at[c]], s.b2);
            // The shelf a0 lanes are written as 1.0 rather than read from the source; the peak a0
            // on the next lines is copied from p.a0.
            both(lanes.a0[at[c]], 1.0), both(lanes.a1[at[c]], s.a1), both(lanes.a2[at[c]], s.a2);
        }
        const PeakCoefficients& p = peak(source, k);
        const int m = ChainLanes::kFirstPeak + k;
        both(lanes.b0[m], p.b0), both(lanes.b1[m], p.b1), both(lanes.b2[m], p.b2);
        both(lanes.a0[m], p.a0), both(lanes.a1[m], p.a1), both(lanes.a2[m], p.a2);
    }
}

// Calls f(section memories, lane index) for the chain's eighteen sections.
template <class Chain, class F>
void forEachSection(Chain& chain, F f) {
    for (int k = 0; k < 6; ++k) {
        f(chain.low.sections[k], k);
        f(chain.mid[k], ChainLanes::kFirstPeak + k);
        f(chain.high.sections[k], ChainLanes::kFirstHighShelf + k);
    }
}

}  // namespace

template <class Sample>
BandChain<Sample>::BandChain() : lanes(*new (laneStorage.address()) ChainLanes{}) {
    // No destructor ever runs on the placement-constructed lanes, which is sound only while they
    // are trivially destructible.
    static_assert(std::is_trivially_destructible_v<ChainLanes>, "the lanes are never destroyed");
    loadCoefficients(lanes, BandDesign{});
}

template <class Sample>
void applyBandDesign(BandChain<Sample>& chain, const BandDesign& design) {
    loadCoefficients(chain.lanes, design);
}

template <class Sample>
void loadChainLanes(ChainLanes& lanes, const ChainSections<Sample>& chain) {
    loadCoefficients(lanes, chain);
    // Memories are stored per lane as [section][channel], with channel 0 left and 1 right.
    forEachSection(chain, [&](const auto& s, int k) {
        lanes.x1[k][0] = s.x1L, lanes.x1[k][1] = s.x1R;
        lanes.x2[k][0] = s.x2L, lanes.x2[k][1] = s.x2R;
        lanes.y1[k][0] = s.y1L, lanes.y1[k][1] = s.y1R;
        lanes.y2[k][0] = s.y2L, lanes.y2[k][1] = s.y2R;
    });
}

template <class Sample>
void storeChainMemories(ChainSections<Sample>& chain, const ChainLanes& lanes) {
    forEachSection(chain, [&](auto& s, int k) {
        // The lanes hold doubles, so for float chains each memory is narrowed here.
        s.x1L = static_cast<Sample>(lanes.x1[k][0]), s.x1R = static_cast<Sample>(lanes.x1[k][1]);
        s.x2L = static_cast<Sample>(lanes.x2[k][0]), s.x2R = static_cast<Sample>(lanes.x2[k][1]);
        s.y1L = static_cast<Sample>(lanes.y1[k][0]), s.y1R = static_cast<Sample>(lanes.y1[k][1]);
        s.y2L = static_cast<Sample>(lanes.y2[k][0]), s.y2R = static_cast<Sample>(lanes.y2[k][1]);
    });
}

// The templates are defined in this file, so every type the header's users need is instantiated
// here.
template struct BandChain<float>;
template struct BandChain<double>;
template void applyBandDesign(BandChain<float>&, const BandDesign&);
template void applyBandDesign(BandChain<double>&, const BandDesign&);
template void loadChainLanes(ChainLanes&, const ChainSections<float>&);
template void loadChainLanes(ChainLanes&, const ChainSections<double>&);
template void storeChainMemories(ChainSections<float>&, const ChainLanes&);
template void storeChainMemories(ChainSections<double>&, const ChainLanes&);

namespace {

template <class Sample>
void processBlock(Published<BandDesign>& designs, BandChain<Sample>& chain, const Sample* inL,
                  const Sample* inR, Sample* outL, Sample* outR, int frames) {
    // With frames at 0 or below, nothing is processed, but the recovery step below still runs.
    if (frames > 0) {
        if (const BandDesign* design = designs.takeNewest(chain.seen))
            loadCoefficients(chain.lanes, *design);
        const DesignPoll poll{&designs, &chain.seen};
        // A run ends early when a newer design waits: it is taken and the
        // next run starts at the frame it applies to.
        for (int done = 0; done < frames;) {
            const BandDesign* newer = nullptr;
            // Example: with 256 frames, if run stops after 100 and sets newer, those coefficients
            // are loaded and the next run starts at offset 100 for 156 frames.
            done += chain.run(chain.lanes, inL + done, inR + done, outL + done, outR + done,
                              frames - done, poll, newer);
            if (newer) loadCoefficients(chain.lanes, *newer);
        }
    }
    // The chain's memories are judged and cleared as a whole once per block, after all frames.
    dsp::recoverAfterBlock(chain, outL, outR, frames);
}

}  // namespace

// The non-template overloads forward to processBlock, one for each sample type.
void processBandChainBlock(Published<BandDesign>& designs, BandChain<float>& chain,
                           const float* inL, const float* inR, float* outL, float* outR,
                           int frames) {
    processBlock(designs, chain, inL, inR, outL, outR, frames);
}

void processBandChainBlock(Published<BandDesign>& designs, BandChain<double>& chain,
                           const double* inL, const double* inR, double* outL, double* outR,
                           int frames) {
    processBlock(designs, chain, inL, inR, outL, outR, frames);
}

}  // namespace faroll
