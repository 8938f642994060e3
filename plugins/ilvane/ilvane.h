// The two-band equaliser: a low shelf at 100 Hz and a high shelf at 5000 Hz,
// each -12 to +12 dB, with a Reset that returns both to 0 dB, and a bank of
// four programs. Parameters may change on any thread while audio runs: every
// redesign publishes a whole set of coefficients that the next sample uses.
#pragma once

#include <atomic>

#include "host/suite_effect.h"
#include "plugins/ilvane/parameters.h"
#include "plugins/ilvane/shelf_pair.h"

namespace ilvane {

class Ilvane : public SuiteEffect {
public:
    using enum ilvane::Parameter;
    static constexpr VstInt32 kNumPrograms = 4;

    // Throws std::bad_alloc when it cannot be built (see createSuiteEffect).
    explicit Ilvane(audioMasterCallback audioMaster);

    // Audio thread.
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    void processDoubleReplacing(double** inputs, double** outputs,
                                VstInt32 sampleFrames) override;

    // Any thread. 0 Low Gain, 1 High Gain (normalised 0..1 maps to -12..+12 dB),
    // 2 Reset, a momentary trigger: 0.5 or more returns both live gains to
    // 0 dB (the program keeps its gains), a smaller value does nothing, and
    // it always reads back 0.
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;

    void setProgram(VstInt32 program) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;

    // Normalised gain to dB: (v * 2 - 1) * 12 in 64-bit arithmetic, rounded to float.
    virtual float gainDbFromNormalized(float v);

protected:
    // Redesigns both bands at the new rate with the gains in force.
    void sampleRateChanged() override;

private:
    // Designs one band of a set with its gain in dB at the base's rate; runs
    // under the designs' writer lock, so a rate stored before it is used.
    void designLow(ShelfDesign& d, float gainDb);
    void designHigh(ShelfDesign& d, float gainDb);
    // Tells the editor of a value change (it shows the effect's current value).
    void updateEditor(VstInt32 index, float value);

    ProgramBank<kNumPrograms, 2, 23> programs;
    std::atomic<float> lowGain{kParameters[kLowGain].defaultValue};
    std::atomic<float> lowGainDb{0.0f};
    std::atomic<float> highGain{kParameters[kHighGain].defaultValue};
    std::atomic<float> highGainDb{0.0f};

    Published<ShelfDesign> designs;
    ShelfPair<float> shelves32;   // audio thread
    ShelfPair<double> shelves64;  // audio thread
};

// Builds Ilvane's effect for the host behind audioMaster, or returns null when
// it cannot be allocated. Runs on the host thread that asks for an instance;
// the plug-in's entry file hands it to the entry point.
AudioEffect* createEffect(audioMasterCallback audioMaster);

}  // namespace ilvane
