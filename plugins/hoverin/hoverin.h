// The phaser plug-in as the host sees it: six parameters, one program, and the
// two channels that run the sweep.
//
// Threads: setParameter and the getters run on any host or editor thread; the
// block entries run on the audio thread. A parameter change publishes the
// values the audio uses as one whole set; the audio thread takes it at its
// next sample and applies it to the channels, whose state it alone owns.
#pragma once

#include <atomic>

#include "host/suite_effect.h"
#include "plugins/hoverin/parameters.h"
#include "plugins/hoverin/phaser_channel.h"
#include "realtime/published.h"

namespace hoverin {

// What the audio thread uses, handed over whole.
struct PhaserControls {
    float mix = 0.5f;   // wet share, 0 ... 1
    float gain = 1.0f;  // linear output gain, 0 ... 1
    float feedback = 0.0f;
    float rate = 0.5f;        // cycles per second
    float octaves = 1.0f;     // 1 ... 6
    float frequency = 40.0f;  // Hz
    float sampleRate = 44100.0f;  // the base's rate when the set was made
};

// A request to restart the sweeps from the controls published with (or
// before) it. Carries nothing: that a new one was published is the message.
struct SweepRestart {};

class Hoverin : public SuiteEffect {
public:
    using enum hoverin::Parameter;
    static constexpr int kProgramNameLength = 24;

    // Throws std::bad_alloc when it cannot be built (see createSuiteEffect).
    explicit Hoverin(audioMasterCallback audioMaster);

    // Audio thread. Both inputs of a sample are read before its outputs are
    // written, so inputs and outputs may be the same buffers.
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    void processDoubleReplacing(double** inputs, double** outputs,
                                VstInt32 sampleFrames) override;

    // Any thread. value: normalised 0 ... 1, stored as sent.
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;

    void setProgramName(char* name) override;
    void getProgramName(char* name) override;

protected:
    // Hands the channels the new rate: the audio thread recomputes the sweep
    // constants and keeps the sweep where it is (PhaserChannel::followSampleRate).
    void sampleRateChanged() override;

private:
    template <class Sample>
    void processBlock(Sample** inputs, Sample** outputs, VstInt32 sampleFrames);
    // Audio thread (or the constructor): configures both channels from a
    // published set.
    void configureChannels(const PhaserControls& controls);
    // Writer side (under the hand-over's writer lock): the channel settings
    // from the current parameter values.
    void fillChannelSettings(PhaserControls& controls);
    // Tells the editor of a change (it shows the effect's current value).
    void updateEditor(VstInt32 index, float value);

    // The one program holds only its name.
    ProgramBank<1, 0, kProgramNameLength> programs;
    std::atomic<float> dryWet{kParameters[kDryWet].defaultValue};
    std::atomic<float> feedback{kParameters[kFeedback].defaultValue};
    std::atomic<float> rate{kParameters[kRate].defaultValue};
    std::atomic<float> range{kParameters[kRange].defaultValue};
    std::atomic<float> frequency{kParameters[kFrequency].defaultValue};
    std::atomic<float> outGain{kParameters[kOutGain].defaultValue};
    std::atomic<float> rateIndex{4.0f};
    std::atomic<float> rateValue{0.5f};
    std::atomic<float> octaves{1.0f};
    std::atomic<float> frequencyHz{0.0f};

    // Audio thread only.
    double dryLeft = 0.0, dryRight = 0.0;
    double wetLeft = 0.0, wetRight = 0.0;
    PhaserChannel left, right;
    unsigned long seenControls = Published<PhaserControls>::kNothingSeen;
    unsigned long seenRestarts = Published<SweepRestart>::kNothingSeen;

    // Every change publishes the controls; Rate, Range and Frequency then
    // publish a restart, after the controls, so the audio side that takes the
    // restart finds those controls (or newer) already published.
    Published<PhaserControls> controls;
    Published<SweepRestart> restarts;
};

// Builds Hoverin's effect for the host behind audioMaster, or returns null when
// it cannot be allocated. Runs on the host thread that asks for an instance;
// the plug-in's entry file hands it to the entry point.
AudioEffect* createEffect(audioMasterCallback audioMaster);

}  // namespace hoverin
