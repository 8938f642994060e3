// Gelmira as the host sees it: twelve parameters, one program, the filter
// chain of three harmonic banks framed by cut filters, its identity and its
// editor (told of every parameter change).
//
// setParameter may run on any thread while audio runs: the values the host
// reads back are atomics; the designs run under the chain's writer lock and
// reach the audio thread as one whole set.
#pragma once

#include <atomic>
#include <limits>

#include "host/suite_effect.h"
#include "plugins/gelmira/parameters.h"
#include "plugins/gelmira/filter_chain.h"

namespace gelmira {

class Gelmira : public SuiteEffect {
public:
    using enum gelmira::Parameter;

    // Throws std::bad_alloc when it cannot be built (see createSuiteEffect).
    explicit Gelmira(audioMasterCallback audioMaster);

    // Audio thread.
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    void processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames) override;

    // Any thread. value is normalised (0 ... 1); values outside are stored as
    // sent, and what reaches the designs is limited to stable ranges.
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;

    // The one program holds only its name (24 characters).
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    // The table's display; Root Pitch's of the last value that named a note.
    void getParameterDisplay(VstInt32 index, char* text) override;

protected:
    // Redesigns the four cut filters and re-tunes the banks at the new rate.
    void sampleRateChanged() override;

private:
    // Under the chain's writer lock, at the base's rate: applies one
    // parameter (a cut filter is designed anew), then re-tunes all three banks.
    void apply(VstInt32 index, float value, ChainSettings& settings);
    void designCut(int stage, float cutoffHz, ChainSettings& settings);
    void retune(ChainSettings& settings);

    ProgramBank<1, 0, 24> programs;

    // Normalised values, and the Root Pitch the host's display shows: read
    // from any thread. No value has named a note until the first is set.
    std::atomic<float> values[kNumParams];
    std::atomic<float> namedRootPitch{std::numeric_limits<float>::quiet_NaN()};
    std::atomic<int> bank2Offset{0}, bank3Offset{0};
    // The cutoffs in force (Hz), for a redesign at a new rate.
    std::atomic<float> lpInHz{0}, hpInHz{0}, lpOutHz{0}, hpOutHz{0};

    // Design inputs: written and read under the writer lock only.
    int rootIndex = 0;
    float rootHz = 0, rootLevel = 0, widthValue = 0;
    float bank2Hz = 0, bank2Level = 0, bank3Hz = 0, bank3Level = 0;

    // Owns the running filters; the latest designs live in its settings.
    FilterChain chain;
};

// Builds Gelmira's effect for the host behind audioMaster, or returns null when
// it cannot be allocated. Runs on the host thread that asks for an instance;
// the plug-in's entry file hands it to the entry point.
AudioEffect* createEffect(audioMasterCallback audioMaster);

}  // namespace gelmira
