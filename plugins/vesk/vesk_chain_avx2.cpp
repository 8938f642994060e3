// The AVX2 kernels, four sections to a vector, of the column wave and of the
// short blocks' wave: a wide kernel's own unit (dsp/lanes.h); chosen only
// where the processor runs AVX2.
#include "dsp/lanes.h"
#include "plugins/vesk/vesk_short_wave.h"
#include "plugins/vesk/vesk_wave.h"

namespace vesk {

namespace {

// Four sections to a vector for the short blocks' kernel.
struct ShortLanes : dsp::F32x8 {
    static V carry(V below, V own) {
        // (below's top half, own's bottom half), then per half: its upper
        // pair, then own's lower pair of that half.
        const V halves = _mm256_permute2f128_ps(below, own, 0x21);
        return _mm256_shuffle_ps(halves, own, _MM_SHUFFLE(1, 0, 3, 2));
    }
};

}  // namespace

float runShortAvx2(ChainState& state, const float* inL, const float* inR, float* outL,
                   float* outR, int frames, Published<VeskDesign>& design, bool accumulate) {
    return accumulate
               ? shortwave::run<ShortLanes, true>(state, inL, inR, outL, outR, frames, design)
               : shortwave::run<ShortLanes, false>(state, inL, inR, outL, outR, frames, design);
}

float runAvx2(ChainState& state, const float* inL, const float* inR, float* outL, float* outR,
              int frames, Published<VeskDesign>& design, bool accumulate) {
    using dsp::F32x8;
    return accumulate ? wave::run<F32x8, true>(state, inL, inR, outL, outR, frames, design)
                      : wave::run<F32x8, false>(state, inL, inR, outL, outR, frames, design);
}

}  // namespace vesk
