// The steep shelves: a tenth-order Butterworth shelving filter factored into
// five second-order sections, run after an identity section.
#pragma once

#include "plugins/faroll/shelf_section.h"

namespace faroll {

// Six shelf sections run in order: section 0 is always the identity, 1 to 5
// hold the five factors.
template <class Sample>
struct ShelfCascade {
    ShelfSection<Sample> sections[6];
};

// The same cascade's coefficients alone, as a design hands them over.
struct ShelfCascadeDesign {
    ShelfCoefficients sections[6];
};

// Coefficients of one factor, each rounded to float.
struct ShelfFactor {
    float b0, b1, b2, a1, a2;
};

// The five factors of a low shelf with its edge at frequencyHz (Hz): gainDb
// (dB) well below the edge, 0 dB well above it, three quarters of gainDb at
// the edge. sampleRate in Hz. A gain of exactly 0 dB is designed against a
// reference of -0.002 dB. Finite for every gain whose design is finite in
// double precision, including gains a millionth of a dB from 0. Any thread.
void designShelfFactors(ShelfFactor factors[5], float frequencyHz, float gainDb,
                        float sampleRate);

// Sets a ShelfCascade's or a ShelfCascadeDesign's coefficients: the identity,
// then the factors (b1 and a1 negated when mirrored).
template <class Cascade>
inline void setShelfFactors(Cascade& cascade, const ShelfFactor factors[5], bool mirrored) {
    ShelfCoefficients& identity = cascade.sections[0];
    identity.b0 = 1.0f;
    identity.b1 = identity.b2 = identity.a1 = identity.a2 = 0.0f;
    identity.a0 = 1.0f;
    const float sign = mirrored ? -1.0f : 1.0f;
    for (int k = 0; k < 5; ++k) {
        ShelfCoefficients& s = cascade.sections[k + 1];
        s.b0 = factors[k].b0;
        s.b1 = sign * factors[k].b1;
        s.b2 = factors[k].b2;
        s.a0 = 1.0f;
        s.a1 = sign * factors[k].a1;
        s.a2 = factors[k].a2;
    }
}

// Designs the cascade as a low shelf (see designShelfFactors). The memories
// are left alone. Any thread, on a cascade the audio thread is not running.
template <class Cascade>
void designLowShelf(Cascade& cascade, float frequencyHz, float gainDb, float sampleRate) {
    ShelfFactor factors[5];
    designShelfFactors(factors, frequencyHz, gainDb, sampleRate);
    setShelfFactors(cascade, factors, false);
}

// Designs the cascade as a high shelf: the low shelf at mirroredHz with z
// replaced by -z, so its edge lies at sampleRate / 2 - mirroredHz, gainDb well
// above the edge and 0 dB well below it. The memories are left alone.
template <class Cascade>
void designHighShelf(Cascade& cascade, float mirroredHz, float gainDb, float sampleRate) {
    ShelfFactor factors[5];
    designShelfFactors(factors, mirroredHz, gainDb, sampleRate);
    setShelfFactors(cascade, factors, true);
}

}  // namespace faroll
