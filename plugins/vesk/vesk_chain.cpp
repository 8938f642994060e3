#include "plugins/vesk/vesk_chain.h"

#include <algorithm>

#include "dsp/cpu_features.h"
#include "dsp/recovery.h"
#include "dsp/lanes.h"
#include "plugins/vesk/vesk_short_wave.h"
#include "plugins/vesk/vesk_wave.h"

namespace vesk {

float runSse2(ChainState& state, const float* inL, const float* inR, float* outL, float* outR,
              int frames, Published<VeskDesign>& design, bool accumulate) {
    using dsp::F32x4;
    return accumulate ? wave::run<F32x4, true>(state, inL, inR, outL, outR, frames, design)
                      : wave::run<F32x4, false>(state, inL, inR, outL, outR, frames, design);
}

namespace {

// Two sections to a vector for the short blocks' kernel.
struct ShortLanes : dsp::F32x4 {
    static V carry(V below, V own) { return _mm_shuffle_ps(below, own, _MM_SHUFFLE(1, 0, 3, 2)); }
};

}  // namespace

float runShortSse2(ChainState& state, const float* inL, const float* inR, float* outL,
                   float* outR, int frames, Published<VeskDesign>& design, bool accumulate) {
    return accumulate
               ? shortwave::run<ShortLanes, true>(state, inL, inR, outL, outR, frames, design)
               : shortwave::run<ShortLanes, false>(state, inL, inR, outL, outR, frames, design);
}

VeskChain::VeskChain(dsp::Kernel k, int shortBlock)
    : kernel(dsp::KernelTable<ChainKernel>{runSse2, runAvx2}.pick(k)),
      shortKernel(dsp::KernelTable<ChainKernel>{runShortSse2, runShortAvx2}.pick(k)),
      shortBlock(shortBlock) {}

void VeskChain::process(const float* inL, const float* inR, float* outL, float* outR,
                        int frames, Published<VeskDesign>& design, bool accumulate) {
    const float largestOutputGain = (frames < shortBlock ? shortKernel : kernel)(
        state, inL, inR, outL, outR, frames, design, accumulate);
    // The suite's rule: histories not sane clear the chain and rewrite the block.
    const int n = std::max(frames, 0);
    if (dsp::recoverAfterBlock(*this, outL, outR, n)) return;
    // Sane histories cannot tell of two kinds of sample past the level: one an
    // output gain above 1 made from a sane one, and, adding, one the host's
    // buffer held. A block that may hold one is read, and rewritten if it does.
    if ((accumulate || largestOutputGain > 1.0f) &&
        !(dsp::blockSane(outL, n) && dsp::blockSane(outR, n))) {
        clearMemories();
        dsp::zeroInsane(outL, n);
        dsp::zeroInsane(outR, n);
    }
}

bool VeskChain::memoriesSane() const {
    static_assert(sizeof(BandHistory) == 8 * sizeof(float));
    return dsp::allSane(&state.band[0].x1L, kBandCount * 8);
}

void VeskChain::clearMemories() {
    for (BandHistory& h : state.band) h = {};
}

BandHistory VeskChain::history(int band) const {
    if (band < 0 || band >= kBandCount) return {};
    return state.band[band];
}

}  // namespace vesk
