// The AVX2 kernel of the wave, four sections to a vector. This file alone is
// compiled with -mavx2 (never -mfma); only dsp::cpuHasAvx2() chooses it. It
// calls nothing with floating-point code that the baseline files share, so no
// AVX instruction can reach them through a merged inline function.
#include "dsp/stereo_lanes_avx2.h"
#include "plugins/vesk/vesk_wave.h"

namespace vesk {

float runAvx2(ChainState& state, const float* inL, const float* inR, float* outL, float* outR,
              int frames, Published<VeskDesign>& design, bool accumulate) {
    using dsp::Avx2Lanes;
    return accumulate ? wave::run<Avx2Lanes, true>(state, inL, inR, outL, outR, frames, design)
                      : wave::run<Avx2Lanes, false>(state, inL, inR, outL, outR, frames, design);
}

}  // namespace vesk
