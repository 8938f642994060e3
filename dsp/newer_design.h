// How a block kernel asks, before each sample, whether a newer design has
// been published: the one poll the pipelined kernels share. Always inlined
// into the kernel's loop, so asking costs an atomic load and a compare; the
// kernel ends its segment before the sample that must see the new design and
// hands that design to its caller, which adopts it.
//
// The poll stores nothing, and kernels take it by value: its two pointers
// then stay in registers through the loop whatever the kernel stores (a
// store through any pointer could otherwise change a poll held in memory),
// and the kernel keeps what it answers where it likes.
#pragma once

#include "realtime/published.h"

namespace dsp {

template <class Design>
struct NewerDesign {
    Published<Design>* published;
    unsigned long* seen;  // the reader's counter (Published::takeNewest)

    // Audio thread: the design published since the last one taken, or null.
    __attribute__((always_inline)) const Design* operator()() const {
        return published->takeNewest(*seen);
    }
};

// A poll for tests: answers design at the at-th ask (asks come before
// samples 1, 2, ... of a segment, and go on counting across segments), so
// that a kernel called directly can be made to end a segment at a chosen
// sample.
template <class Design>
struct ScriptedDesign {
    int at;
    const Design* design;
    int* asked;  // the asks so far, kept by the test

    const Design* operator()() const { return ++*asked == at ? design : nullptr; }
};

}  // namespace dsp
