// Which vector instructions this processor runs, and the kernel a filter
// picks from them. Ask at construction or design time and keep the answer (a
// kernel function pointer): the first call initialises the processor model,
// which does not belong on the audio thread.
//
// How wide code is built and kept apart from the baseline: see dsp/lanes.h.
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

// The vector width a kernel is built for. Every kernel of a filter gives the
// same bits; they differ in speed only.
enum class Kernel {
    kSse2,    // 128-bit vectors: any x86-64 processor
    kAvx2,    // 256-bit vectors: only where cpuHasAvx2()
    kAvx512,  // 512-bit vectors: only where cpuHasAvx512()
};

// True when this processor runs k. Any thread; not the audio path.
inline bool runs(Kernel k) {
    switch (k) {
        case Kernel::kSse2: return true;
        case Kernel::kAvx2: return cpuHasAvx2();
        case Kernel::kAvx512: return cpuHasAvx512();
    }
    return false;
}

// The widest kernel this processor runs, no wider than widest (the widest a
// filter has). Any thread; not the audio path.
inline Kernel fastestKernel(Kernel widest = Kernel::kAvx512) {
    if (widest == Kernel::kAvx512 && cpuHasAvx512()) return Kernel::kAvx512;
    if (widest != Kernel::kSse2 && cpuHasAvx2()) return Kernel::kAvx2;
    return Kernel::kSse2;
}

// A filter's kernel entry points, one per width it has (null where it has
// none: that width falls back to the next narrower one). pick() answers the
// entry point for a kernel, chosen once at construction and kept as a plain
// function pointer; the audio thread calls through it and asks nothing.
// A filter that later adds kernels for short blocks keeps a second table and
// picks between the two pointers per call by block length.
template <class Fn>
struct KernelTable {
    Fn* sse2;
    Fn* avx2 = nullptr;
    Fn* avx512 = nullptr;

    // k must be one the processor runs (runs(k)). Any thread.
    Fn* pick(Kernel k) const {
        if (k == Kernel::kAvx512 && avx512) return avx512;
        if (k != Kernel::kSse2 && avx2) return avx2;
        return sse2;
    }
};

}  // namespace dsp
