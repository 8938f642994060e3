// What the wide chain kernels share: the memories in two slots that take
// turns, the single-stage step for stages outside a full group, and the
// segment around a kernel's step. Included by each wide kernel's translation
// unit; everything here has internal linkage, so the copy built for one
// instruction set never stands in for another's.
#pragma once

#include <immintrin.h>

#include "plugins/gelmira/chain_kernels.h"
#include "plugins/gelmira/chain_segment.h"
#include "plugins/gelmira/difference_equation.h"

namespace gelmira {
namespace {

using Memory = double (*)[2];  // [stage][left, right]

// The memories as a wide kernel keeps them inside a segment: each stage's two
// past inputs (and two past outputs) sit in two slots that take turns, so a
// step writes the new input and output over the older ones instead of moving
// both memories on. At step t every running stage reads its newest memories
// from slot t mod 2 and writes slot t + 1 mod 2, which keeps a group's
// stages in the same slot although they are a sample apart. Between segments
// the memories are in ChainState's own order (x1, y1 newest).
struct Slots {
    Memory x[2], y[2];
    int now = 0;  // the slot holding the newest memories (t mod 2)

    explicit Slots(ChainState& s) : x{s.x1, s.x2}, y{s.y1, s.y2} {}
};

inline void swapMemories(ChainState& s, int k) {
    const __m128d x1 = _mm_load_pd(s.x1[k]), y1 = _mm_load_pd(s.y1[k]);
    _mm_store_pd(s.x1[k], _mm_load_pd(s.x2[k]));
    _mm_store_pd(s.y1[k], _mm_load_pd(s.y2[k]));
    _mm_store_pd(s.x2[k], x1);
    _mm_store_pd(s.y2[k], y1);
}

// Between ChainState's order and the slots when every stage has run n steps
// of the segment: stage k's newest memories are in slot (k + n) mod 2. The
// same swap goes either way.
inline void toggleSlots(ChainState& s, int n) {
    for (int k = (n & 1) ^ 1; k < ChainState::kDepth; k += 2) swapMemories(s, k);
}

// One stage (k) for both channels, in differenceEquation's order; returns
// its output.
inline __m128d stageStep(const ChainState& s, const Slots& m, int k, __m128d x) {
    const Memory xNew = m.x[m.now], xOld = m.x[m.now ^ 1];
    const Memory yNew = m.y[m.now], yOld = m.y[m.now ^ 1];
    const __m128d px1 = _mm_load_pd(xNew[k]), px2 = _mm_load_pd(xOld[k]);
    const __m128d py1 = _mm_load_pd(yNew[k]), py2 = _mm_load_pd(yOld[k]);
    __m128d sum = _mm_mul_pd(_mm_load_pd(s.b0[k]), x);
    sum = _mm_add_pd(sum, _mm_mul_pd(_mm_load_pd(s.b1[k]), px1));
    sum = _mm_add_pd(sum, _mm_mul_pd(_mm_load_pd(s.b2[k]), px2));
    sum = _mm_sub_pd(sum, _mm_mul_pd(_mm_load_pd(s.a1[k]), py1));
    sum = _mm_sub_pd(sum, _mm_mul_pd(_mm_load_pd(s.a2[k]), py2));
    __m128d y = _mm_add_pd(_mm_div_pd(sum, _mm_load_pd(s.a0[k])), _mm_set1_pd(kAntiDenormal64));
    y = _mm_cvtps_pd(_mm_cvtpd_ps(y));  // stored as 32-bit
    _mm_store_pd(xOld[k], x);
    _mm_store_pd(yOld[k], y);
    return y;
}

// A segment run by a wide kernel's Step (constructed from the slots): the
// memories go into the slots before and back into ChainState's order after.
template <class Step, class Sample>
int slottedSegment(ChainState& s, const Sample* inL, const Sample* inR, Sample* outL,
                   Sample* outR, int frames, NewerCheck check) {
    toggleSlots(s, 0);
    Step step{Slots(s)};
    const int fed = runSegment(s, inL, inR, outL, outR, frames, check, step);
    toggleSlots(s, fed);  // every stage has run each sample fed
    return fed;
}

}  // namespace
}  // namespace gelmira
