// Which vector instructions this processor runs. Ask at construction or design
// time and keep the answer (a kernel pointer or a flag): the first call
// initialises the processor model, which does not belong on the audio thread.
//
// Kernels for wider vectors live in translation units of their own compiled
// with `-mavx2` or `-mavx512f -mavx512vl -mavx512dq` (never `-mfma`: a fused multiply-add rounds once where the
// scalar reference rounds twice); everything else is built for the baseline
// x86-64 (SSE2). A wide kernel performs the same per-lane operations in the
// same order as its scalar reference, so its output is bit for bit the same.
#pragma once

namespace dsp {

// True when the processor and the operating system run AVX2 instructions.
// Any thread; call it outside the audio path.
inline bool cpuHasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

// True when the processor and the operating system run the AVX-512
// instructions the 512-bit kernels use (F, VL and DQ). Any thread; call it
// outside the audio path.
inline bool cpuHasAvx512() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
           __builtin_cpu_supports("avx512dq");
}

}  // namespace dsp
