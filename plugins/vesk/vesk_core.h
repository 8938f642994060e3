// The graphic equaliser's parameters, programs and audio path, as the host
// sees them. Parameters are normalised floats (0..1 maps to -12..+12 dB);
// setParameter may run on any thread while the audio thread processes.
#pragma once

#include <atomic>

#include "host/suite_effect.h"
#include "plugins/vesk/vesk_chain.h"
#include "plugins/vesk/vesk_design.h"
#include "realtime/published.h"

namespace vesk {

constexpr VstInt32 kVeskId = fourCharCode('V', 'e', 's', 'k');

class VeskCore : public SuiteEffect {
public:
    static constexpr int kNumPrograms = 10;
    using enum vesk::Parameter;  // 0 input, 1..18 bands, 19 output
    static constexpr int kProgramNameLength = 23;  // characters; the field adds a terminator

    // Throws std::bad_alloc when it cannot be built (see createSuiteEffect).
    explicit VeskCore(audioMasterCallback audioMaster);

    // Any thread. Stores value in the current program as sent; plays it snapped
    // to the centre. A band index redesigns that band only, at the base's rate.
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;  // the snapped value

    void setProgram(VstInt32 program) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;

    VstPlugCategory getPlugCategory() override { return kPlugCategEffect; }

    // Audio thread.
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    void process(float** inputs, float** outputs, VstInt32 sampleFrames) override;

    // The gain mapping of a normalised value p (any thread).
    virtual float gainFactor(float p);   // linear factor
    virtual float gainDb(float p);       // dB
    virtual float snapToCentre(float p);  // 0.5 within 0.495..0.505

    // The value program (0..9) holds for parameter index (0..19), as it was
    // set, before the centre snap; 0 for indexes outside (any thread).
    float programValue(VstInt32 program, VstInt32 index) const;

protected:
    // Redesigns every band at the new rate with the gains in force.
    void sampleRateChanged() override;

private:
    // Every gain from the values in force and every band at the base's rate.
    void designAll();

    // Programs keep the values as they were sent, not as they are played.
    ProgramBank<kNumPrograms, kNumParams, kProgramNameLength> programs;
    std::atomic<float> value[kNumParams];   // snapped
    std::atomic<float> factor[kNumParams];  // linear
    Published<VeskDesign> design;
    VeskChain chain;  // audio thread only
};

}  // namespace vesk
