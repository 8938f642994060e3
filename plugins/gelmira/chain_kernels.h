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

namespace gelmira {

struct ChainState {
    static constexpr int kDepth = 40;  // stages
    static constexpr int kRing = 64;   // holds the dry samples in flight
    static_assert(kRing > kDepth, "a dry sample must outlive its trip through the stages");
    static_assert(kDepth % 4 == 0, "the wide kernels run the stages in pairs and fours");

    // [stage][left, right]; the memories hold 32-bit values exactly.
    // At 64 bytes, so that every four stages from a multiple of 4 fill one
    // aligned 512-bit vector.
    alignas(64) double b0[kDepth][2], b1[kDepth][2], b2[kDepth][2];
    alignas(64) double a0[kDepth][2], a1[kDepth][2], a2[kDepth][2];
    alignas(64) double x1[kDepth][2] = {}, x2[kDepth][2] = {};
    alignas(64) double y1[kDepth][2] = {}, y2[kDepth][2] = {};
    alignas(32) double dry[kRing][2] = {};
    alignas(16) double mix[2] = {0, 0};  // wet share, both lanes
};

// Asked before every sample of a segment but its first: true when a new
// coefficient set has arrived (the segment then ends there).
struct NewerCheck {
    bool (*arrived)(void* owner);
    void* owner;
};

// The kernels. Each feeds samples until the block ends or check says a new
// set arrived, then lets the samples in flight leave the last stage, so every
// sample fed has its output written; returns the samples fed (at least 1
// when frames > 0). Inputs and outputs may be the same buffers. 64-bit
// samples are narrowed to 32-bit on the way in and widened on the way out.
//
// 128-bit vectors, one stage each: any x86-64 processor.
int segmentSse2(ChainState& state, const float* inL, const float* inR, float* outL, float* outR,
                int frames, NewerCheck check);
int segmentSse2(ChainState& state, const double* inL, const double* inR, double* outL,
                double* outR, int frames, NewerCheck check);
// 256-bit vectors, two neighbouring stages each: only where the processor
// runs AVX2 (dsp::cpuHasAvx2()).
int segmentAvx2(ChainState& state, const float* inL, const float* inR, float* outL, float* outR,
                int frames, NewerCheck check);
int segmentAvx2(ChainState& state, const double* inL, const double* inR, double* outL,
                double* outR, int frames, NewerCheck check);
// 512-bit vectors, four neighbouring stages each: only where the processor
// runs AVX-512 F, VL and DQ (dsp::cpuHasAvx512()).
int segmentAvx512(ChainState& state, const float* inL, const float* inR, float* outL,
                  float* outR, int frames, NewerCheck check);
int segmentAvx512(ChainState& state, const double* inL, const double* inR, double* outL,
                  double* outR, int frames, NewerCheck check);

}  // namespace gelmira
