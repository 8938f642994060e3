// How a block kernel asks, before each sample, whether a newer design has
// been published: the one poll the pipelined kernels share. Always inlined
// into the kernel's loop, so asking costs an atomic load and a compare; the
// kernel ends its segment before the sample that must see the new design, and
// its caller adopts `newest`.
#pragma once

#include "realtime/published.h"

namespace dsp {

template <class Design>
struct NewerDesign {
    Published<Design>* published;
    unsigned long* seen;              // the reader's counter (Published::takeNewest)
    const Design* newest = nullptr;   // the design that ended the segment, if any

    // Audio thread: true when a design newer than the last one taken has
    // arrived; it is then in newest (valid until the next ask).
    __attribute__((always_inline)) bool operator()() {
        newest = published->takeNewest(*seen);
        return newest != nullptr;
    }
};

}  // namespace dsp

namespace dsp {

// A poll for tests: reports a newer design (design) at the at-th ask of a
// segment (asks come before samples 1, 2, ...), so that a kernel called
// directly can be made to end its segment at a chosen sample.
template <class Design>
struct ScriptedDesign {
    int at;
    const Design* design;
    int asked = 0;
    const Design* newest = nullptr;

    bool operator()() {
        newest = ++asked == at ? design : nullptr;
        return newest != nullptr;
    }
};

}  // namespace dsp
