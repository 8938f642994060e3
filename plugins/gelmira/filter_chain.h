// The whole Gelmira chain as the audio thread runs it: low-pass in,
// high-pass in, three harmonic banks, low-pass out, high-pass out (forty
// second-order stages), then the dry/wet mix.
//
// Writers (any thread) change the coefficients and the mix through change();
// each change reaches the audio thread whole, and the first sample fed after
// it arrives uses the new set. The memories belong to
// the audio thread. The kernel keeps every stage in flight at once, each
// a sample behind the one before, so their divisions overlap; the results
// are those of running every sample through the stages in turn. Three
// kernels give the same bits: 128-bit vectors (a stage each, any x86-64),
// 256-bit vectors (two stages each, where the processor runs AVX2) and
// 512-bit vectors (four stages each, where it runs AVX-512).
#pragma once

#include <array>

#include "dsp/aligned_room.h"
#include "dsp/cpu_features.h"
#include "plugins/gelmira/chain_kernels.h"
#include "realtime/published.h"

namespace gelmira {

struct StageCoefficients {
    float b0 = 1, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;
};

// The forty stages' coefficients as they travel to the audio thread (in
// each slot of the hand-over). Every resonant section of the banks has b1
// and a1 the same number (both 2(f − 1) in its design), so the banks' stages
// keep it once; the four cut filters keep all six.
class StageSet {
public:
    static constexpr int kStages = 40;
    static constexpr int kFirstResonant = 2, kResonant = 36;

    // Stage k's six coefficients (0 <= k < kStages).
    StageCoefficients operator[](int k) const {
        if (k >= kFirstResonant && k < kFirstResonant + kResonant) {
            const Resonant& r = resonant[k - kFirstResonant];
            return {r.b0, r.b1, r.b2, r.a0, r.b1, r.a2};
        }
        return cuts[k < kFirstResonant ? k : k - kResonant];
    }
    // Sets stage k; a bank's stage takes c.a1 to be c.b1, as its designs make it.
    void set(int k, const StageCoefficients& c) {
        if (k >= kFirstResonant && k < kFirstResonant + kResonant)
            resonant[k - kFirstResonant] = {c.b0, c.b1, c.b2, c.a0, c.a2};
        else
            cuts[k < kFirstResonant ? k : k - kResonant] = c;
    }

private:
    struct Resonant {
        float b0 = 1, b1 = 0, b2 = 0, a0 = 1, a2 = 0;  // a1 is b1
    };
    std::array<StageCoefficients, kStages - kResonant> cuts{};
    std::array<Resonant, kResonant> resonant{};
};

struct ChainSettings {
    static constexpr int kStages = StageSet::kStages;
    // Where each unit sits in the chain.
    static constexpr int kLowPassIn = 0, kHighPassIn = 1, kBank1 = 2, kBank2 = 14, kBank3 = 26,
                         kLowPassOut = 38, kHighPassOut = 39;
    static_assert(kBank1 == StageSet::kFirstResonant && kBank3 + 12 == kLowPassOut &&
                      kLowPassOut - kBank1 == StageSet::kResonant,
                  "the banks' stages are the set's resonant ones");

    StageSet stages;
    float mix = 0;  // wet share, 0 ... 1

    // Copies a unit's coefficients (b0 ... a2) into one stage.
    template <class Unit>
    void assign(int stage, const Unit& unit) {
        stages.set(stage, {unit.b0, unit.b1, unit.b2, unit.a0, unit.a1, unit.a2});
    }
    // Copies a bank's twelve sections into the stages from first on.
    template <class Bank>
    void assignBank(int first, const Bank& bank) {
        for (int k = 0; k < Bank::kSections; ++k) assign(first + k, bank.section(k));
    }
};

// Writes a set's coefficients (both lanes of each stage) and mix into a
// kernel state; the memories stay.
void loadSettings(ChainState& state, const ChainSettings& settings);

class FilterChain {
public:
    // The widest kernel this processor runs. Any thread; not the audio path.
    static dsp::Kernel fastestKernel();

    // Blocks shorter than this run a kernel no wider than 256 bits: the
    // 512-bit kernel's ragged first and last steps (four stages a vector,
    // the rest one by one) cost more than its width saves until a block is
    // about this long.
    static constexpr int kShortBlock = 32;

    // kernel must be one the processor runs (dsp::runs(); tests pick each in
    // turn). The chain keeps the kernel's entry points, and those of the
    // 256-bit kernel for blocks shorter than shortBlock frames when kernel
    // is the 512-bit one (0: kernel at every length).
    explicit FilterChain(const ChainSettings& initial = ChainSettings(),
                         dsp::Kernel kernel = fastestKernel(), int shortBlock = kShortBlock);

    dsp::Kernel kernel() const { return kernelUsed; }

    // Any thread: edits the newest settings under the writer lock (writers
    // never lose each other's edits) and publishes them whole.
    template <class Edit>
    void change(Edit&& edit) {
        published.update([&](ChainSettings& s) { edit(s); });
    }

    // Audio thread. frames samples per channel (a short block runs the short
    // blocks' kernel, the same bits); inputs and outputs may be
    // the same buffers. 64-bit samples are narrowed to 32-bit on the way in
    // and widened on the way out. Each block ends with the suite's recovery
    // rule (dsp/recovery.h): a chain run away (non-finite input, or wild
    // parameter jumps) restarts from silence, and no non-finite sample leaves.
    void process(const float* inL, const float* inR, float* outL, float* outR, int frames);
    void process(const double* inL, const double* inR, double* outL, double* outR, int frames);

    // For the recovery rule: every memory finite and within dsp::kRunawayLevel;
    // and all memories back to zero (the coefficients stay). Audio thread.
    bool memoriesSane() const;
    void clearMemories();

private:
    static constexpr int kDepth = ChainSettings::kStages;
    static_assert(ChainState::kDepth == kDepth, "the kernels' state holds every stage");

    template <class Sample>
    void run(Segment<Sample, ChainPoll>* segment, const Sample* inL, const Sample* inR,
             Sample* outL, Sample* outR, int frames);
    void adopt(const ChainSettings& s);

    Published<ChainSettings> published;
    // Audio thread only.
    unsigned long seen = Published<ChainSettings>::kNothingSeen;
    dsp::Kernel kernelUsed;
    Segment<float, ChainPoll>* segmentFloat;
    Segment<double, ChainPoll>* segmentDouble;
    Segment<float, ChainPoll>* shortFloat;  // below shortBlock frames
    Segment<double, ChainPoll>* shortDouble;
    int shortBlock;
    // The kernels' state's room: the chain (and the effect holding it) asks
    // no more alignment than plain new gives. The state is trivially
    // destructible.
    dsp::AlignedRoom<ChainState> stateStorage;
    ChainState& state;
};

}  // namespace gelmira
