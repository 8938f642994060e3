#include "plugins/hoverin/hoverin.h"

#include <new>

#include "host/entry.h"
#include "plugins/hoverin/editor.h"

namespace hoverin {

namespace {

constexpr EffectIdentity kIdentity{fourCharCode('k', 'w', 'z', 't'), "Hoverin", "Hoverin", "Joralt",
                                   1000};
constexpr char kProgramName[] = "Default";

}  // namespace


Hoverin::Hoverin(audioMasterCallback audioMaster)
    : SuiteEffect(audioMaster, 1, kNumParams, kIdentity, kParameters),
      programs(kProgramName) {
    canProcessReplacing();
    canDoubleReplacing();
    setNumInputs(2);
    setNumOutputs(2);

    const RateDivision* division = rateDivision(static_cast<int>(rateIndexFor(kParameters[kRate].defaultValue)));
    rateValue.store(division->value, std::memory_order_relaxed);
    octaves.store(octavesFor(kParameters[kRange].defaultValue), std::memory_order_relaxed);
    frequencyHz.store(frequencyHzFor(kParameters[kFrequency].defaultValue), std::memory_order_relaxed);

    // No audio runs yet: the channels take the first set and restart directly.
    controls.update([this](PhaserControls& c) { fillChannelSettings(c); });
    configureChannels(*controls.takeNewest(seenControls));
    restarts.takeNewest(seenRestarts);
    left.restartSweep();
    right.restartSweep();

    // The editor attaches itself and sets the has-editor flag. Without one
    // (no memory for it or its panel) the effect works as before.
    PanelEditor::attach<Editor>(this);
}

void Hoverin::fillChannelSettings(PhaserControls& c) {
    c.mix = mappedValue(dryWet.load(std::memory_order_relaxed));
    c.gain = mappedValue(outGain.load(std::memory_order_relaxed));
    c.feedback = mappedValue(feedback.load(std::memory_order_relaxed));
    c.rate = rateValue.load(std::memory_order_relaxed);
    c.octaves = octaves.load(std::memory_order_relaxed);
    c.frequency = frequencyHz.load(std::memory_order_relaxed);
    c.sampleRate = getSampleRate();
}

void Hoverin::sampleRateChanged() {
    controls.update([this](PhaserControls& c) { fillChannelSettings(c); });
}

void Hoverin::setParameter(VstInt32 index, float value) {
    if (!validParameter(index)) {
        updateEditor(index, value);  // which ignores it
        return;
    }
    const float x = mappedValue(value);
    // Everything below runs under the hand-over's writer lock, so changes from
    // two threads at once never mix their halves.
    controls.update([&](PhaserControls& c) {
        switch (index) {
        case kDryWet:
            dryWet.store(value, std::memory_order_relaxed);
            c.mix = x;
            return;
        case kOutGain:
            outGain.store(value, std::memory_order_relaxed);
            c.gain = x;
            return;
        case kFeedback:
            feedback.store(value, std::memory_order_relaxed);
            break;
        case kRate: {
            rate.store(value, std::memory_order_relaxed);
            const float division = rateIndexFor(x);
            rateIndex.store(division, std::memory_order_relaxed);
            if (const RateDivision* d = rateDivision(static_cast<int>(division)))
                rateValue.store(d->value, std::memory_order_relaxed);
            break;
        }
        case kRange:
            range.store(value, std::memory_order_relaxed);
            octaves.store(octavesFor(x), std::memory_order_relaxed);
            break;
        case kFrequency:
            frequency.store(value, std::memory_order_relaxed);
            frequencyHz.store(frequencyHzFor(x), std::memory_order_relaxed);
            break;
        }
        fillChannelSettings(c);
    });
    // Rate, Range and Frequency restart the sweep; Feedback lets it run on.
    if (index == kRate || index == kRange || index == kFrequency) restarts.publish({});
    updateEditor(index, value);
}

float Hoverin::getParameter(VstInt32 index) {
    switch (index) {
    case kDryWet: return dryWet.load(std::memory_order_relaxed);
    case kFeedback: return feedback.load(std::memory_order_relaxed);
    case kRate: return rate.load(std::memory_order_relaxed);
    case kRange: return range.load(std::memory_order_relaxed);
    case kFrequency: return frequency.load(std::memory_order_relaxed);
    case kOutGain: return outGain.load(std::memory_order_relaxed);
    default: return 0.0f;
    }
}

// One program: whatever number the host selected, the name is that program's.
void Hoverin::setProgramName(char* name) { programs.setName(0, name); }

void Hoverin::getProgramName(char* name) { programs.copyName(0, name); }

void Hoverin::updateEditor(VstInt32 index, float value) {
    if (editor) editor->setParameter(index, value);
}

AudioEffect* createEffect(audioMasterCallback audioMaster) {
    return createSuiteEffect<Hoverin>(audioMaster);
}

}  // namespace hoverin
