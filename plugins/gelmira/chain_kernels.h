// The state the chain's block kernels run on, and the kernels.
//
// The forty stages keep their coefficients and memories stage by stage, left
// and right side by side, so that one 128-bit vector holds a stage, one
// 256-bit vector two neighbouring stages and one 512-bit vector four. Every kernel performs, lane
// by lane, the operations of differenceEquation in its order, so all of them
// give the units' bits.
//
// Plain data and functions: no host, no threads. Audio thread.
#pragma once

#include "dsp/newer_design.h"

namespace gelmira {

struct ChainState {
    static constexpr int kDepth = 40;  // stages
    static_assert(kDepth % 4 == 0, "the wide kernels run the stages in pairs and fours");

    // [stage][left, right]; the memories hold 32-bit values exactly.
    // At 64 bytes, so that every four stages from a multiple of 4 fill one
    // aligned 512-bit vector.
    alignas(64) double b0[kDepth][2], b1[kDepth][2], b2[kDepth][2];
    alignas(64) double a0[kDepth][2], a1[kDepth][2], a2[kDepth][2];
    alignas(64) double x1[kDepth][2] = {}, x2[kDepth][2] = {};
    alignas(64) double y1[kDepth][2] = {}, y2[kDepth][2] = {};
    alignas(16) double mix[2] = {0, 0};  // wet share, both lanes
};

struct ChainSettings;

// What a kernel asks before every sample of a segment but its first: whether
// a new coefficient set has arrived (the segment then ends there). The chain
// polls its hand-over; tests script the arrival.
using ChainPoll = dsp::NewerDesign<ChainSettings>;
using ScriptedPoll = dsp::ScriptedDesign<ChainSettings>;

// The kernels, one per width (dsp::Kernel): 128-bit vectors, one stage each,
// on any x86-64 processor; 256-bit, two neighbouring stages each, only where
// the processor runs AVX2; 512-bit, four each, only where it runs AVX-512 F,
// VL and DQ. Each feeds samples until the block ends or the poll answers a
// new set (left in arrived, else null), then lets the samples in flight leave
// the last stage, so every sample fed has its output written; returns the
// samples fed (at least 1 when frames > 0). Inputs and outputs may be the
// same buffers. 64-bit samples are narrowed to 32-bit on the way in and
// widened on the way out. Defined for Sample float and double, Poll
// ChainPoll and ScriptedPoll.
template <class Sample, class Poll>
using Segment = int(ChainState& state, const Sample* inL, const Sample* inR, Sample* outL,
                    Sample* outR, int frames, Poll poll, const ChainSettings*& arrived);
template <class Sample, class Poll>
int segmentSse2(ChainState&, const Sample*, const Sample*, Sample*, Sample*, int, Poll,
                const ChainSettings*&);
template <class Sample, class Poll>
int segmentAvx2(ChainState&, const Sample*, const Sample*, Sample*, Sample*, int, Poll,
                const ChainSettings*&);
template <class Sample, class Poll>
int segmentAvx512(ChainState&, const Sample*, const Sample*, Sample*, Sample*, int, Poll,
                  const ChainSettings*&);

}  // namespace gelmira
