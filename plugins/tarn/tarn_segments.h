// The segment kernels of Tarn's chain (tarn_wavefront.h): what TarnChain
// hands them and how it chooses one. Audio thread.
#pragma once

#include "plugins/tarn/tarn_chain.h"

namespace tarn {

namespace stereo {
struct SectionPair;
struct LimiterPair;
}  // namespace stereo

namespace wave {

struct Block {
    const float* inL;
    const float* inR;
    float* outL;
    float* outR;
};

// Asked before every new sample: true when a newer design has arrived (left
// in *newest); the segment then ends before that sample.
struct Watch {
    Published<TarnDesign>* design;
    unsigned long* seen;
    const TarnDesign** newest;
    __attribute__((always_inline)) bool operator()() const {
        return (*newest = design->takeNewest(*seen)) != nullptr;
    }
};

// Runs samples from start (< n) of io with the pairs' state and design, the
// limiters on or off, replacing or adding, until n or a newer design; returns
// where it stopped. Both kernels give the same bits; the AVX2 one runs only
// where dsp::cpuHasAvx2().
using SegmentKernel = int (*)(bool limiter, bool accumulate, stereo::SectionPair (&band)[3],
                              stereo::LimiterPair& limiters, const Block& io, int start, int n,
                              const Watch& changed);
int segmentSse2(bool limiter, bool accumulate, stereo::SectionPair (&band)[3],
                stereo::LimiterPair& limiters, const Block& io, int start, int n,
                const Watch& changed);
int segmentAvx2(bool limiter, bool accumulate, stereo::SectionPair (&band)[3],
                stereo::LimiterPair& limiters, const Block& io, int start, int n,
                const Watch& changed);

}  // namespace wave

}  // namespace tarn
