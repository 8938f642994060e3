/*
 * Runs the chain's audio side: it picks the segment entry points for the kernel chosen at
 * construction, places the kernel state, and feeds blocks through segments. A block first adopts
 * any set published since the last one. It then calls a segment repeatedly, because a segment
 * stops early only when a newer set arrives, and that set is adopted before the rest of the block.
 * Blocks shorter than shortBlock use the short entry points, which for the 512-bit kernel are the
 * 256-bit ones. Each block ends with dsp::recoverAfterBlock on the whole output.
 */
#include "plugins/gelmira/filter_chain.h"

#include <emmintrin.h>

#include <cmath>
#include <cstdint>
#include <new>
#include <type_traits>

#include "dsp/cpu_features.h"
#include "dsp/recovery.h"
#include "plugins/gelmira/chain_step.h"
#include "plugins/gelmira/difference_equation.h"

// The 128-bit kernel: one stage a vector, any x86-64 processor.
GELMIRA_CHAIN_ENTRY_POINTS(segmentSse2, dsp::F64x2)

namespace gelmira {

namespace {
constexpr int kDepth = ChainState::kDepth;
}  // namespace

dsp::Kernel FilterChain::fastestKernel() { return dsp::fastestKernel(dsp::Kernel::kAvx512); }

namespace {

// The entries are in the order SSE2, AVX2, AVX-512, and pick(kernel) takes the one for the kernel.
constexpr dsp::KernelTable<Segment<float, ChainPoll>> kFloatKernels{
    segmentSse2<float, ChainPoll>, segmentAvx2<float, ChainPoll>, segmentAvx512<float, ChainPoll>};
constexpr dsp::KernelTable<Segment<double, ChainPoll>> kDoubleKernels{
    segmentSse2<double, ChainPoll>, segmentAvx2<double, ChainPoll>,
    segmentAvx512<double, ChainPoll>};

// Only AVX-512 is lowered (to AVX2); kSse2 or kAvx2 comes back unchanged.
dsp::Kernel noWiderThan256(dsp::Kernel k) {
    return k == dsp::Kernel::kAvx512 ? dsp::Kernel::kAvx2 : k;
}

}  // namespace

FilterChain::FilterChain(const ChainSettings& initial, dsp::Kernel kernel, int shortBlock)
    : published(initial),
      kernelUsed(kernel),
      segmentFloat(kFloatKernels.pick(kernel)),
      segmentDouble(kDoubleKernels.pick(kernel)),
      shortFloat(kFloatKernels.pick(noWiderThan256(kernel))),
      shortDouble(kDoubleKernels.pick(noWiderThan256(kernel))),
      shortBlock(shortBlock),
      state(*new (stateStorage.address()) ChainState()) {
    static_assert(std::is_trivially_destructible_v<ChainState>, "the state is never destroyed");
    // Loads the initial coefficients and mix, so the first block runs with them even when nothing
    // is published.
    adopt(initial);
}

void FilterChain::process(const float* inL, const float* inR, float* outL, float* outR,
                          int frames) {
    // With the default 32, a 31-frame block takes the short kernel and a 32-frame one the full
    // kernel; with shortBlock 0 the short kernel never runs.
    run(frames < shortBlock ? shortFloat : segmentFloat, inL, inR, outL, outR, frames);
}

void FilterChain::process(const double* inL, const double* inR, double* outL, double* outR,
                          int frames) {
    run(frames < shortBlock ? shortDouble : segmentDouble, inL, inR, outL, outR, frames);
}

void FilterChain::adopt(const ChainSettings& s) { loadSettings(state, s); }

void loadSettings(ChainState& state, const ChainSettings& s) {
    for (int k = 0; k < kDepth; ++k) {
        const StageCoefficients c = s.stages[k];
        // Left and right lanes get the same coefficient, so one vector step filters both channels.
        state.b0[k][0] = state.b0[k][1] = c.b0;
        state.b1[k][0] = state.b1[k][1] = c.b1;
        state.b2[k][0] = state.b2[k][1] = c.b2;
        state.a0[k][0] = state.a0[k][1] = c.a0;
        state.a1[k][0] = state.a1[k][1] = c.a1;
        state.a2[k][0] = state.a2[k][1] = c.a2;
    }
    float m = s.mix;
    state.mix[0] = state.mix[1] = m;
}

template <class Sample>
void FilterChain::run(Segment<Sample, ChainPoll>* segment, const Sample* inL, const Sample* inR,
                      Sample* outL, Sample* outR, int frames) {
    // A set published since the last one seen takes effect before the block's first sample.
    if (const ChainSettings* s = published.takeNewest(seen)) adopt(*s);
    const ChainPoll poll{&published, &seen};
    int done = 0;
    while (done < frames) {
        const ChainSettings* arrived = nullptr;
        // A segment feeds at least one sample when frames remain, so done always advances; the
        // frames after an early stop restart with the new set.
        done += segment(state, inL + done, inR + done, outL + done, outR + done, frames - done,
                        poll, arrived);
        // A segment ends early only when a new set arrived.
        if (arrived) adopt(*arrived);
    }
    dsp::recoverAfterBlock(*this, outL, outR, frames);
}

// Every segment lets each sample it feeds leave the last stage, so between
// blocks stage k's two past inputs are stage k − 1's two past outputs: the
// outputs' memories and stage 0's inputs are every value there is to judge.
bool FilterChain::memoriesSane() const {
    // n counts left and right of every stage (80 values); the inputs need only stage 0's two.
    constexpr int n = 2 * kDepth;
    return dsp::allSane(&state.x1[0][0], 2) & dsp::allSane(&state.x2[0][0], 2) &
           dsp::allSane(&state.y1[0][0], n) & dsp::allSane(&state.y2[0][0], n);
}

// Only the memories are zeroed; the coefficients and mix stay.
void FilterChain::clearMemories() {
    for (int k = 0; k < kDepth; ++k)
        for (int c = 0; c < 2; ++c) state.x1[k][c] = state.x2[k][c] = state.y1[k][c] = state.y2[k][c] = 0;
}

}  // namespace gelmira
