// Faroll: the three-band mixer-style equaliser as the host sees it. Ten
// parameters (three gains, three cut switches, three frequencies, Reset),
// eleven programs, stereo, 32-bit and 64-bit processing, and an editor that
// is told of every change.
#pragma once

#include <atomic>

#include "host/suite_effect.h"
#include "plugins/faroll/parameters.h"
#include "plugins/faroll/band_chain.h"
#include "realtime/published.h"

namespace faroll {

class Faroll : public SuiteEffect {
public:
    using enum faroll::Parameter;
    static constexpr VstInt32 kNumPrograms = 11;
    // A program holds the values of parameters 0 to 8 (cut switches as the
    // float of their integer) and a name of at most 23 characters.
    static constexpr int kProgramValues = 9;
    static constexpr int kProgramNameChars = 23;

    // Throws std::bad_alloc when it cannot be built (see createSuiteEffect).
    explicit Faroll(audioMasterCallback audioMaster);

    // Audio thread. Below 44100 Hz the outputs are copies of the inputs.
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    void processDoubleReplacing(double** inputs, double** outputs,
                                VstInt32 sampleFrames) override;

    // Any thread. value is normalised (0 to 1); index 0 to 9, others ignored.
    // Redesigns the band the parameter affects at the current sample rate.
    // Reset (9) is a momentary trigger: 0.5 or more returns parameters 0 to
    // 8 to their defaults (the program record keeps its values), a smaller
    // value does nothing, and it always reads back 0.
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;

    // Programs 0 to 10; other numbers change nothing.
    void setProgram(VstInt32 program) override;
    // Stores at most 23 characters of name.
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;

protected:
    // Redesigns every band at the new rate with the values in force, and
    // decides anew whether audio passes through (below 44100 Hz it does).
    void sampleRateChanged() override;

private:
    void reset();
    void designLowBand();
    void designMidBand();
    void designHighBand();
    // Tells the editor of a value change (it shows the effect's current value).
    void updateEditor(VstInt32 index, float value);

    ProgramBank<kNumPrograms, kProgramValues, kProgramNameChars> programs;

    // At the parameters' defaults until setProgram(0) applies program 0's.
    std::atomic<float> lowGain{kParameters[kLowGain].defaultValue};
    std::atomic<float> midGain{kParameters[kMidGain].defaultValue};
    std::atomic<float> highGain{kParameters[kHighGain].defaultValue};
    std::atomic<float> lowFreq{kParameters[kLowFreq].defaultValue};
    std::atomic<float> midFreq{kParameters[kMidFreq].defaultValue};
    std::atomic<float> highFreq{kParameters[kHighFreq].defaultValue};
    std::atomic<int> lowCut{1}, midCut{1}, highCut{1};
    std::atomic<float> lowGainDb{0.0f}, highGainDb{0.0f}, midSectionDb{0.0f}, midGainDb{0.0f};
    std::atomic<float> lowFreqHz{0.0f}, midFreqHz{0.0f}, highFreqHz{0.0f}, highDesignHz{0.0f};
    std::atomic<bool> rateSupported{true};  // the base's rate is 44100 Hz or more

    // Designs reach the audio thread whole; each chain's memories belong to it.
    Published<BandDesign> designs;
    BandChain<float> chain32;
    BandChain<double> chain64;
};

// Builds Faroll's effect for the host behind audioMaster, or returns null when
// it cannot be allocated. Runs on the host thread that asks for an instance;
// the plug-in's entry file hands it to the entry point.
AudioEffect* createEffect(audioMasterCallback audioMaster);

}  // namespace faroll
