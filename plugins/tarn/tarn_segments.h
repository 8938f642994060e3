// The segment kernels of Tarn's chain (tarn_wavefront.h): what TarnChain
// hands them and how it chooses one. Audio thread.
#pragma once

#include "plugins/tarn/tarn_chain.h"

namespace tarn {

namespace wave {

struct Block {
    const float* inL;
    const float* inR;
    float* outL;
    float* outR;
};

// Asked before every new sample: true when the poll answers a newer design
// (left in *newest); the segment then ends before that sample.
struct Watch {
    dsp::NewerDesign<TarnDesign> poll;
    const TarnDesign** newest;
    __attribute__((always_inline)) bool operator()() const {
        return (*newest = poll()) != nullptr;
    }
};

// Runs samples from start (< n) of io with the pairs' state and design, the
// limiters on or off, replacing or adding, until n or a newer design (see
// Watch); returns where it stopped. Both kernels give the same bits; the AVX2 one runs only where
// dsp::cpuHasAvx2().
SegmentKernel segmentSse2;
SegmentKernel segmentAvx2;

}  // namespace wave

}  // namespace tarn
