#include "plugins/gelmira/filter_chain.h"

#include <emmintrin.h>

#include <cmath>
#include <cstdint>
#include <new>
#include <type_traits>

#include "dsp/cpu_features.h"
#include "dsp/recovery.h"
#include "plugins/gelmira/chain_segment.h"
#include "plugins/gelmira/difference_equation.h"

namespace gelmira {

namespace {
constexpr int kDepth = ChainState::kDepth;
}  // namespace

ChainKernel FilterChain::fastestKernel() {
    if (dsp::cpuHasAvx512()) return ChainKernel::kAvx512;
    return dsp::cpuHasAvx2() ? ChainKernel::kAvx2 : ChainKernel::kSse2;
}

namespace {

// The first address in storage at ChainState's alignment.
void* stateAddress(unsigned char* storage) {
    constexpr std::uintptr_t mask = alignof(ChainState) - 1;
    return reinterpret_cast<void*>((reinterpret_cast<std::uintptr_t>(storage) + mask) & ~mask);
}

}  // namespace

FilterChain::FilterChain(const ChainSettings& initial, ChainKernel kernel)
    : published(initial),
      kernelUsed(kernel),
      state(*new (stateAddress(stateStorage)) ChainState()) {
    static_assert(std::is_trivially_destructible_v<ChainState>, "the state is never destroyed");
    adopt(initial);
}

void FilterChain::process(const float* inL, const float* inR, float* outL, float* outR,
                          int frames) {
    run(inL, inR, outL, outR, frames);
}

void FilterChain::process(const double* inL, const double* inR, double* outL, double* outR,
                          int frames) {
    run(inL, inR, outL, outR, frames);
}

bool FilterChain::arrived(void* chain) { return static_cast<FilterChain*>(chain)->newer(); }

void FilterChain::adopt(const ChainSettings& s) { loadSettings(state, s); }

void loadSettings(ChainState& state, const ChainSettings& s) {
    for (int k = 0; k < kDepth; ++k) {
        const StageCoefficients& c = s.stages[k];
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
void FilterChain::run(const Sample* inL, const Sample* inR, Sample* outL, Sample* outR,
                      int frames) {
    if (newer()) adopt(*next);
    const NewerCheck check{&FilterChain::arrived, this};
    int done = 0;
    while (done < frames) {
        if (kernelUsed == ChainKernel::kAvx512)
            done += segmentAvx512(state, inL + done, inR + done, outL + done, outR + done,
                                  frames - done, check);
        else if (kernelUsed == ChainKernel::kAvx2)
            done += segmentAvx2(state, inL + done, inR + done, outL + done, outR + done,
                                frames - done, check);
        else
            done += segmentSse2(state, inL + done, inR + done, outL + done, outR + done,
                                frames - done, check);
        // A segment ends early only when a new set arrived.
        if (done < frames) adopt(*next);
    }
    dsp::recoverAfterBlock(*this, outL, outR, frames);
}

namespace {

// One stage's step for both channels: the same operations, in the same
// order, as differenceEquation.
inline __m128d stageStep(const double* b0, const double* b1, const double* b2, const double* a0,
                         const double* a1, const double* a2, double* x1, double* x2, double* y1,
                         double* y2, __m128d x) {
    __m128d px1 = _mm_load_pd(x1), px2 = _mm_load_pd(x2);
    __m128d py1 = _mm_load_pd(y1), py2 = _mm_load_pd(y2);
    __m128d sum = _mm_mul_pd(_mm_load_pd(b0), x);
    sum = _mm_add_pd(sum, _mm_mul_pd(_mm_load_pd(b1), px1));
    sum = _mm_add_pd(sum, _mm_mul_pd(_mm_load_pd(b2), px2));
    sum = _mm_sub_pd(sum, _mm_mul_pd(_mm_load_pd(a1), py1));
    sum = _mm_sub_pd(sum, _mm_mul_pd(_mm_load_pd(a2), py2));
    __m128d y = _mm_add_pd(_mm_div_pd(sum, _mm_load_pd(a0)), _mm_set1_pd(kAntiDenormal64));
    y = _mm_cvtps_pd(_mm_cvtpd_ps(y));  // stored as 32-bit
    _mm_store_pd(x2, px1);
    _mm_store_pd(x1, x);
    _mm_store_pd(y2, py1);
    _mm_store_pd(y1, y);
    return y;
}

// Stages lo ... hi, from the last to the first; returns stage hi's output.
inline __m128d step(ChainState& s, int lo, int hi, __m128d in) {
    __m128d top = _mm_setzero_pd();
    for (int k = hi; k >= lo; --k) {
        const __m128d y = stageStep(s.b0[k], s.b1[k], s.b2[k], s.a0[k], s.a1[k], s.a2[k], s.x1[k],
                                    s.x2[k], s.y1[k], s.y2[k],
                                    k == 0 ? in : _mm_load_pd(s.y1[k - 1]));
        if (k == hi) top = y;
    }
    return top;
}

}  // namespace

int segmentSse2(ChainState& state, const float* inL, const float* inR, float* outL, float* outR,
                int frames, NewerCheck check) {
    return runSegment(state, inL, inR, outL, outR, frames, check, step);
}

int segmentSse2(ChainState& state, const double* inL, const double* inR, double* outL,
                double* outR, int frames, NewerCheck check) {
    return runSegment(state, inL, inR, outL, outR, frames, check, step);
}

bool FilterChain::memoriesSane() const {
    constexpr int n = 2 * kDepth;
    return dsp::allSane(&state.x1[0][0], n) & dsp::allSane(&state.x2[0][0], n) &
           dsp::allSane(&state.y1[0][0], n) & dsp::allSane(&state.y2[0][0], n);
}

void FilterChain::clearMemories() {
    for (int k = 0; k < kDepth; ++k)
        for (int c = 0; c < 2; ++c) state.x1[k][c] = state.x2[k][c] = state.y1[k][c] = state.y2[k][c] = 0;
}

}  // namespace gelmira
