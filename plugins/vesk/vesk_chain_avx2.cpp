// The AVX2 kernel of the wave, four sections to a vector: a wide kernel's own
// unit (dsp/lanes.h); chosen only where the processor runs AVX2.
#include "dsp/lanes.h"
#include "plugins/vesk/vesk_wave.h"

namespace vesk {

float runAvx2(ChainState& state, const float* inL, const float* inR, float* outL, float* outR,
              int frames, Published<VeskDesign>& design, bool accumulate) {
    using dsp::F32x8;
    return accumulate ? wave::run<F32x8, true>(state, inL, inR, outL, outR, frames, design)
                      : wave::run<F32x8, false>(state, inL, inR, outL, outR, frames, design);
}

}  // namespace vesk
