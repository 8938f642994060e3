#include "plugins/faroll/band_chain.h"

#include "dsp/recovery.h"

namespace faroll {

namespace {

// A coefficient for both channels.
void both(double (&lane)[2], double c) { lane[0] = lane[1] = c; }

template <class Sample>
void loadCoefficients(ChainLanes& lanes, const BandChain<Sample>& chain) {
    for (int k = 0; k < 6; ++k) {
        const ShelfSection<Sample>* shelves[2] = {&chain.low.sections[k], &chain.high.sections[k]};
        const int at[2] = {k, ChainLanes::kFirstHighShelf + k};
        for (int c = 0; c < 2; ++c) {
            const ShelfSection<Sample>& s = *shelves[c];
            both(lanes.b0[at[c]], s.b0), both(lanes.b1[at[c]], s.b1), both(lanes.b2[at[c]], s.b2);
            both(lanes.a0[at[c]], 1.0), both(lanes.a1[at[c]], s.a1), both(lanes.a2[at[c]], s.a2);
        }
        const PeakSection<Sample>& p = chain.mid[k];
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

namespace {

template <class Sample>
void loadMemories(ChainLanes& lanes, const BandChain<Sample>& chain) {
    forEachSection(chain, [&](const auto& s, int k) {
        lanes.x1[k][0] = s.x1L, lanes.x1[k][1] = s.x1R;
        lanes.x2[k][0] = s.x2L, lanes.x2[k][1] = s.x2R;
        lanes.y1[k][0] = s.y1L, lanes.y1[k][1] = s.y1R;
        lanes.y2[k][0] = s.y2L, lanes.y2[k][1] = s.y2R;
    });
}

}  // namespace

template <class Sample>
void loadChainLanes(ChainLanes& lanes, const BandChain<Sample>& chain) {
    loadCoefficients(lanes, chain);
    loadMemories(lanes, chain);
}

template <class Sample>
void storeChainMemories(BandChain<Sample>& chain, const ChainLanes& lanes) {
    forEachSection(chain, [&](auto& s, int k) {
        s.x1L = static_cast<Sample>(lanes.x1[k][0]), s.x1R = static_cast<Sample>(lanes.x1[k][1]);
        s.x2L = static_cast<Sample>(lanes.x2[k][0]), s.x2R = static_cast<Sample>(lanes.x2[k][1]);
        s.y1L = static_cast<Sample>(lanes.y1[k][0]), s.y1R = static_cast<Sample>(lanes.y1[k][1]);
        s.y2L = static_cast<Sample>(lanes.y2[k][0]), s.y2R = static_cast<Sample>(lanes.y2[k][1]);
    });
}

template <class Sample>
void syncSectionMemories(BandChain<Sample>& chain) {
    if (chain.lanesHoldMemories) storeChainMemories(chain, chain.lanes);
}

template void loadChainLanes(ChainLanes&, const BandChain<float>&);
template void loadChainLanes(ChainLanes&, const BandChain<double>&);
template void storeChainMemories(BandChain<float>&, const ChainLanes&);
template void storeChainMemories(BandChain<double>&, const ChainLanes&);
template void syncSectionMemories(BandChain<float>&);
template void syncSectionMemories(BandChain<double>&);

namespace {

template <class Sample>
void processBlock(Published<BandDesign>& designs, BandChain<Sample>& chain, const Sample* inL,
                  const Sample* inR, Sample* outL, Sample* outR, int frames) {
    if (frames > 0) {
        if (const BandDesign* design = designs.takeNewest(chain.seen))
            applyBandDesign(chain, *design);
        // The lanes keep the coefficients and the memories from block to
        // block: the sections' coefficients are loaded after a new design,
        // their memories at the first block and after a clearing.
        ChainLanes& lanes = chain.lanes;
        if (!chain.lanesHoldCoefficients) {
            loadCoefficients(lanes, chain);
            chain.lanesHoldCoefficients = true;
        }
        if (!chain.lanesHoldMemories) {
            loadMemories(lanes, chain);
            chain.lanesHoldMemories = true;
        }
        const DesignPoll poll{&designs, &chain.seen};
        // A run ends early when a newer design waits: it is taken and the
        // next run starts at the frame it applies to.
        for (int done = 0; done < frames;) {
            const BandDesign* newer = nullptr;
            done += chain.run(lanes, inL + done, inR + done, outL + done, outR + done,
                              frames - done, poll, newer);
            if (newer) {
                applyBandDesign(chain, *newer);
                loadCoefficients(lanes, chain);
                chain.lanesHoldCoefficients = true;
            }
        }
    }
    dsp::recoverAfterBlock(chain, outL, outR, frames);
}

}  // namespace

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
