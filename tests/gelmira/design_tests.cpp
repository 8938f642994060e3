// The filter designs and the recursion, number by number.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "plugins/gelmira/cut_filter.h"
#include "plugins/gelmira/difference_equation.h"
#include "plugins/gelmira/harmonic_bank.h"
#include "plugins/gelmira/parameters.h"
#include "plugins/gelmira/resonant_section.h"

using namespace gelmira;

namespace {

// Every intermediate forced through a 32-bit store, whatever the optimiser
// does with the code under test: a rounding lost there shows up here.
float f32(double v) {
    // The volatile store makes the conversion to float happen through memory, so the value
    // returned has been rounded to 32 bits even where the compiler could keep a wider
    // intermediate.
    volatile float r = static_cast<float>(v);
    return r;
}

// Computes the expected prewarp, rounding after each step: 2π as a float times frequency over
// rate, halved, then tan. For 1000 Hz at 44100 that gives q ≈ 0.14248, h ≈ 0.07124 and t ≈
// 0.07136.
float expectedPrewarp(float frequency, float rate) {
    float q = f32(double(6.2831855f) * frequency / rate);
    float h = f32(0.5 * q);
    return f32(std::tan(double(h)));
}

// Holds the six coefficients in the order the units expose them, so a unit and a hand computation
// can be compared field by field.
struct Six {
    float b0, b1, b2, a0, a1, a2;
};

template <class Unit>
Six six(const Unit& u) {
    return {u.b0, u.b1, u.b2, u.a0, u.a1, u.a2};
}

// Uses exact float equality, so a single rounding done differently from the hand computation fails
// here.
void expectSame(const Six& got, const Six& want) {
    EXPECT_EQ(got.b0, want.b0);
    EXPECT_EQ(got.b1, want.b1);
    EXPECT_EQ(got.b2, want.b2);
    EXPECT_EQ(got.a0, want.a0);
    EXPECT_EQ(got.a1, want.a1);
    EXPECT_EQ(got.a2, want.a2);
}

// Sets d = (1−t)/(1+t) and g = (1−d)/2. The numerator g, 2g, g over h = 4g comes out exactly 0.25,
// 0.5, 0.25, and the denominator 1, −2d, d² over l = (1−d)² also sums to 1, so the gain at 0 Hz is
// one.
Six lowPass(float frequency, float rate) {
    float t = expectedPrewarp(frequency, rate);
    float d = f32((1.0 - t) / (1.0 + t));
    float g = f32((1.0 - d) * 0.5);
    float h = f32(double(g) + g + g + g);
    float dd = f32(powf(d, 2.0f));
    float l = f32(1.0 - 2.0 * d + dd);
    return {f32(double(g) / h), f32(2.0 * g / h), f32(double(g) / h),
            f32(1.0 / l),       f32(-2.0 * d / l), f32(double(dd) / l)};
}

// The numerator e, −2e, e sums to zero, so nothing passes at 0 Hz. At half the rate the gain is
// 4e/(1+f)², and with 1+f = 2/(1+t) that is 1 + t.
Six highPass(float frequency, float rate) {
    float t = expectedPrewarp(frequency, rate);
    float e = f32(1.0 / (1.0 + t));
    float f = f32((1.0 - t) / (1.0 + t));
    return {e, f32(-2.0 * e), e, 1.0f, f32(-2.0 * f), f32(powf(f, 2.0f))};
}

// Sets g = rate/width, e = k/g and h = k·gain/g. b1 and a1 are both 2(f−1); gain 1 makes h equal
// e, so the numerator equals the denominator, and gain 0 leaves the numerator 1+f, 2(f−1), 1+f.
Six resonant(float frequency, float width, float gain, float rate) {
    float k = expectedPrewarp(frequency, rate);
    float f = f32(powf(k, 2.0f));
    float g = f32(double(rate) / width);
    float h = f32(double(k) * gain / g);
    float e = f32(double(k) / g);
    return {f32(double(h) + 1.0 + f), f32(2.0 * (double(f) - 1.0)), f32(double(f) + (1.0 - h)),
            f32(double(e) + 1.0 + f), f32(2.0 * (double(f) - 1.0)), f32(double(f) + (1.0 - e))};
}

// Largest pole magnitude of 1 + (a1/a0)·z⁻¹ + (a2/a0)·z⁻².
double poleRadius(const Six& c) {
    // Takes the roots of z² + p·z + q. The complex square root covers conjugate pole pairs, and a
    // NaN coefficient yields NaN, which fails any less-than check.
    std::complex<double> p = double(c.a1) / c.a0, q = double(c.a2) / c.a0;
    std::complex<double> root = std::sqrt(p * p - 4.0 * q);
    return std::max(std::abs((-p + root) / 2.0), std::abs((-p - root) / 2.0));
}

const float kRates[] = {44100.0f, 48000.0f, 96000.0f};

TEST(GelmiraDesign, CoefficientsRoundedAtEveryStep) {
    for (float rate : kRates)
        for (float hz = 20.0f; hz < 20000.0f; hz *= 1.0473f) {
            SCOPED_TRACE(testing::Message() << hz << " Hz at " << rate);
            CutFilter lp, hp;
            lp.designLowPass(hz, rate);
            hp.designHighPass(hz, rate);
            expectSame(six(lp), lowPass(hz, rate));
            expectSame(six(hp), highPass(hz, rate));
            for (float gain : {0.0f, 1.0f, 3.3f, 6.0f}) {
                ResonantSection r;
                r.design(hz, 173.0f, gain, rate);
                expectSame(six(r), resonant(hz, 173.0f, gain, rate));
            }
        }
}

TEST(GelmiraDesign, CutFilterShape) {
    CutFilter lp;
    lp.designLowPass(1000.0f, 44100.0f);
    // These are exact because each coefficient is g divided by 4g, and scaling by a power of two
    // loses nothing.
    EXPECT_EQ(lp.b0, 0.25f);
    EXPECT_EQ(lp.b1, 0.5f);
    EXPECT_EQ(lp.b2, 0.25f);
    // Unity at 0 Hz: numerator and denominator sums agree.
    EXPECT_NEAR((lp.b0 + lp.b1 + lp.b2) / (double(lp.a0) + lp.a1 + lp.a2), 1.0, 1e-5);

    // High-pass: nothing at 0 Hz, 1 + t at half the rate.
    CutFilter hp;
    hp.designHighPass(1000.0f, 44100.0f);
    double t = prewarp(1000.0f, 44100.0f);
    EXPECT_EQ(hp.b0 + hp.b1 + hp.b2, 0.0f);
    EXPECT_NEAR((hp.b0 - hp.b1 + hp.b2) / (double(hp.a0) - hp.a1 + hp.a2), 1.0 + t, 1e-5);
}

// Steady gain of a sine through a unit, measured after it settles.
template <class Unit>
double sineGain(Unit& unit, double hz, double rate, int frames = 200000) {
    // Sums energy only over the second half, so the filter's transient has died before measuring,
    // and reads the left channel alone.
    double in = 0, out = 0;
    for (int i = 0; i < frames; ++i) {
        float x = static_cast<float>(std::sin(2 * M_PI * hz * i / rate));
        float l, r;
        unit.process(x, x, l, r);
        if (i >= frames / 2) {
            in += double(x) * x;
            out += double(l) * l;
        }
    }
    return std::sqrt(out / in);
}

TEST(GelmiraDesign, LowPassIsSixDecibelsDownAtItsCutoff) {
    CutFilter lp;
    // 632.46 Hz is what cutoffFrequency gives at 0.5 (see below). −6.02 dB is 20·log10(0.5), half
    // the amplitude.
    lp.designLowPass(632.46f, 44100.0f);
    EXPECT_NEAR(20 * std::log10(sineGain(lp, 632.46, 44100.0)), -6.02, 0.05);
}

TEST(GelmiraDesign, ResonantSectionGainAtItsCentre) {
    struct Case {
        float gain;
        double expect;
    } cases[] = {{1.0f, 1.0}, {4.0f, 4.0}, {0.25f, 0.25}};
    for (const Case& c : cases) {
        ResonantSection s;
        s.design(1000.0f, 200.0f, c.gain, 44100.0f);
        EXPECT_NEAR(sineGain(s, 1000.0, 44100.0), c.expect, c.expect * 0.01) << c.gain;
    }
    // Gain 1 is flat exactly: numerator and denominator are the same.
    ResonantSection flat;
    flat.design(500.0f, 150.0f, 1.0f, 48000.0f);
    EXPECT_EQ(flat.b0, flat.a0);
    EXPECT_EQ(flat.b2, flat.a2);
    // Gain 0 removes the centre and leaves a frequency an octave away.
    ResonantSection notch;
    notch.design(1000.0f, 200.0f, 0.0f, 44100.0f);
    EXPECT_LT(sineGain(notch, 1000.0, 44100.0), 1e-2);
    // Uses a second section so that no memory left by the 1000 Hz run reaches the 2000 Hz
    // measurement.
    ResonantSection notch2;
    notch2.design(1000.0f, 200.0f, 0.0f, 44100.0f);
    EXPECT_NEAR(sineGain(notch2, 2000.0, 44100.0), 1.0, 0.01);
}

TEST(GelmiraDesign, BankTunesTwelveHarmonics) {
    HarmonicBank bank;
    bank.tune(123.471f, 200.0f, 0.5f, 44100.0f);
    for (int k = 1; k <= 12; ++k) {
        ResonantSection one;
        one.design(static_cast<float>(k) * 123.471f, 200.0f, 0.5f, 44100.0f);
        // Section k−1 must match a lone section designed at k times the root.
        expectSame(six(bank.section(k - 1)), six(one));
        // b1 equals a1 for each section, as in resonant above where both are 2(f−1).
        EXPECT_EQ(bank.section(k - 1).b1, bank.section(k - 1).a1);
    }
    // Harmonics the rate cannot carry are left flat, not piled up below it.
    HarmonicBank low;
    // With a 1000 Hz root at 8000 Hz, sections 1 to 3 (up to 3000 Hz) remain notches. Sections 4
    // to 12 (4000 Hz and up) must read back flat.
    low.tune(1000.0f, 200.0f, 0.0f, 8000.0f);
    for (int k = 1; k <= 12; ++k) {
        const ResonantSection& s = low.section(k - 1);
        EXPECT_EQ(s.b0 == s.a0 && s.b2 == s.a2, k * 1000.0f >= 3920.0f) << k;
    }
    // In series: a bank of gain-0 sections keeps nothing of a harmonic.
    HarmonicBank notches;
    notches.tune(100.0f, 300.0f, 0.0f, 44100.0f);
    // 700 Hz is the seventh harmonic of 100 Hz, so it must fall in one of the bank's notches.
    EXPECT_LT(sineGain(notches, 700.0, 44100.0, 400000), 1e-2);
}

TEST(GelmiraDesign, DifferenceEquationKeepsThe32BitStore) {
    CutFilter f;
    f.designLowPass(3000.0f, 44100.0f);
    struct Channel {
        // Models one channel's recursion: the sum is taken in double, divided by a0, offset by
        // 1e-24f and stored as float. Then x1 moves to x2 and y1 to y2.
        float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        float step(const CutFilter& f, float x) {
            double sum = double(f.b0) * x + double(f.b1) * x1 + double(f.b2) * x2 -
                         double(f.a1) * y1 - double(f.a2) * y2;
            // The unit adds the same tiny offset before its store, so the model's bits match the
            // unit's output only if it is included here too.
            float y = f32(sum / f.a0 + double(1e-24f));
            x2 = x1, x1 = x, y2 = y1, y1 = y;
            return y;
        }
    } left, right;
    for (int i = 0; i < 256; ++i) {
        float x = static_cast<float>(std::sin(i * 0.7) * 0.9);
        float l, r;
        // Feeds the two channels different inputs, so channels sharing or swapping memories would
        // show as a mismatch. The checks on y1L and y2R compare the unit's stored memories with
        // the model's.
        f.process(x, 0.5f - x, l, r);
        ASSERT_EQ(l, left.step(f, x)) << i;
        ASSERT_EQ(r, right.step(f, 0.5f - x)) << i;
        ASSERT_EQ(f.y1L, l);
        ASSERT_EQ(f.y2R, right.y2);
    }
}

// Host values far outside the ranges, at unusual rates: every design stays
// finite and strictly stable.
TEST(GelmiraDesign, LimitedInputsKeepEveryDesignStable) {
    const float odd[] = {-1e30f, -1.0f, 0.0f, 1e-3f, 5.0f, 20.0f, 8382.0f, 20000.0f,
                         1e6f,   1e30f, INFINITY, -INFINITY, NAN};
    const float rates[] = {8000.0f, 44100.0f, 192000.0f, 384000.0f, 0.0f,
                           -5.0f,   1e9f,     NAN,       INFINITY};
    for (float rate : rates)
        for (float hz : odd) {
            SCOPED_TRACE(testing::Message() << hz << " Hz at " << rate);
            CutFilter lp, hp;
            lp.designLowPass(hz, rate);
            hp.designHighPass(hz, rate);
            EXPECT_LT(poleRadius(six(lp)), 1.0);
            EXPECT_LT(poleRadius(six(hp)), 1.0);
            for (float width : {-1e9f, 0.0f, 100.0f, 300.0f, 1e9f, NAN})
                for (float gain : {-1e30f, 0.0f, 6.0f, 1e30f, NAN}) {
                    ResonantSection r;
                    r.design(hz, width, gain, rate);
                    Six c = six(r);
                    for (float v : {c.b0, c.b1, c.b2, c.a0, c.a1, c.a2})
                        ASSERT_TRUE(std::isfinite(v));
                    // The chain's hand-over keeps a resonant section's a1 as its b1.
                    ASSERT_EQ(c.b1, c.a1);
                    // The bound is strict, since a pole radius of exactly 1 would never decay.
                    ASSERT_LT(poleRadius(c), 1.0) << width << " " << gain;
                }
        }
}

TEST(GelmiraNotes, TableAndMappings) {
    struct Case {
        float x;
        const char* name;
        float hz;
    } roots[] = {{0.0f, "C -1", 32.703f}, {0.5f, "B 0", 123.471f}, {0.99f, "A# 2", 466.164f},
                 {1.0f, "B 2", 493.883f}};
    for (const Case& c : roots) {
        // Index is floor(x·47): 0.5 gives 23 ("B 0"), 0.99 gives 46 ("A# 2") and 1.0 gives 47, the
        // last of 48 notes.
        int n = noteIndex(c.x);
        EXPECT_STREQ(noteName(n), c.name);
        EXPECT_EQ(noteFrequency(n), c.hz);
    }
    EXPECT_EQ(noteIndex(1.0f), 47);
    EXPECT_EQ(noteIndex(46.9999f / 47.0f), 46);
    for (float bad : {-0.5f, 1.1f, NAN, INFINITY, -INFINITY}) {
        // Out-of-range input maps to an index with a null name and a frequency of 0, as index 48
        // also gives in offsetNote below.
        EXPECT_EQ(noteName(noteIndex(bad)), nullptr) << bad;
        EXPECT_EQ(noteFrequency(noteIndex(bad)), 0.0f) << bad;
    }
    EXPECT_STREQ(noteName(12), "C 0");
    EXPECT_STREQ(noteName(1), "C# -1");

    // Half-semitone steps: ±12 is half an octave.
    EXPECT_EQ(tuneOffset(1.0f), 12);
    EXPECT_EQ(tuneOffset(0.0f), -12);
    EXPECT_EQ(tuneOffset(0.5f), 0);
    EXPECT_EQ(tuneOffset(0.49f), -1);
    // Moving B 2 (493.883 Hz) up twelve half-semitones multiplies it by √2, giving 698.46; moving
    // it down divides by √2, giving 349.23.
    EXPECT_NEAR(offsetNote(47, tuneOffset(1.0f)), 698.46, 0.01);
    EXPECT_NEAR(offsetNote(47, tuneOffset(0.0f)), 349.23, 0.01);
    EXPECT_EQ(offsetNote(48, 0), 0.0f);

    // The mapping is geometric: the midpoint 632.46 Hz is √(20·20000).
    EXPECT_EQ(cutoffFrequency(0.0f), 20.0f);
    EXPECT_NEAR(cutoffFrequency(0.5f), 632.46, 0.01);
    EXPECT_EQ(cutoffFrequency(1.0f), 20000.0f);

    // 0.001 reads as 1 rather than 0, NaN reads as 0, and 1e30 stops at 1000000.
    EXPECT_EQ(percent(0.001f), 1);
    EXPECT_EQ(percent(0.5f), 50);
    EXPECT_EQ(percent(NAN), 0);
    EXPECT_EQ(percent(1e30f), 1000000);
}

}  // namespace
