/*
 * Keeps each parameter's normalised value in an atomic and in the current program's row of the
 * bank, turns the values into a chain design on every change, and hands the audio to the chain.
 * setParameter is the one path for changes: setProgram loads a program through it, and each call
 * redesigns the chain and then updates an attached editor.
 */
#include "plugins/tarn/tarn.h"

#include <cmath>
#include <new>

#include "host/entry.h"
#include "plugins/tarn/editor.h"

namespace tarn {

namespace {

// The effect's name, product and vendor are left unanswered.
constexpr EffectIdentity kIdentity{fourCharCode('T', 'a', 'r', 'n'), nullptr, nullptr, nullptr, 0};

constexpr char kDefaultProgramName[] = "Tarn Preset";

}  // namespace

Tarn::Tarn(audioMasterCallback audioMaster)
    : SuiteEffect(audioMaster, kNumPrograms, kNumParams, kIdentity, kParameters,
                  VstGeneration::v23),
      programs(kParameters, kDefaultProgramName) {
    setNumInputs(2);
    setNumOutputs(2);
    canMono();
    canProcessReplacing();
    // The defaults go into the atomics first, so that every redesign that setProgram(0) triggers
    // reads values that have been set.
    for (VstInt32 i = 0; i < kNumParams; ++i) values[i].store(kParameters[i].defaultValue, std::memory_order_relaxed);
    setProgram(0);
    redesign();
    chain.resetGains();

    // The editor attaches itself and sets has-editor. One that could not be
    // built, or could not load its panel, leaves the effect without editor.
    PanelEditor::attach<Editor>(this);
}

void Tarn::setParameter(VstInt32 index, float value) {
    if (validParameter(index)) {
        // The value is written into the current program's row first, so the bank keeps it when
        // another program is chosen and this one is loaded again.
        programs.store(program.load(std::memory_order_relaxed), index, value);
        values[index].store(value, std::memory_order_relaxed);
    }
    redesign();
    if (editor && validParameter(index)) editor->setParameter(index, value);
}

void Tarn::redesign() {
    // Read the values under the writers' lock, so that of two threads setting
    // parameters at once the later design holds both changes.
    chain.changeDesign([this](TarnDesign& d) {
        auto p = [this](int i) { return values[i].load(std::memory_order_relaxed); };
        // Each band's Q goes through its frequency mapping, not qValue: a low Q at p = 0.5 gives
        // the filter 0.5·780 + 20 = 410, while the panel shows 5.05.
        TarnBand low{lowFrequencyHz(p(kLowFrequency)), lowFrequencyHz(p(kLowQ)),
                     gainFactor(p(kLowGain))};
        TarnBand mid{midFrequencyHz(p(kMidFrequency)), midFrequencyHz(p(kMidQ)),
                     gainFactor(p(kMidGain))};
        TarnBand high{highFrequencyHz(p(kHighFrequency)), highFrequencyHz(p(kHighQ)),
                      gainFactor(p(kHighGain))};
        // The limiter runs for any value but 0, as limiterOn decides.
        d = designTarn(low, mid, high, p(kLimiter) != 0.0f, getSampleRate());
    });
}

void Tarn::sampleRateChanged() { redesign(); }

float Tarn::getParameter(VstInt32 index) {
    return validParameter(index) ? values[index].load(std::memory_order_relaxed) : 0.0f;
}

void Tarn::setProgram(VstInt32 index) {
    if (!programs.valid(index)) return;
    curProgram = index;
    // The program index is stored before the loop, so each setParameter writes its value back into
    // this same program's row; each of the ten calls also redesigns the chain.
    program.store(index, std::memory_order_relaxed);
    for (VstInt32 i = 0; i < kNumParams; ++i) setParameter(i, programs.value(index, i));
}

void Tarn::setProgramName(char* name) {
    if (name) programs.setName(program.load(std::memory_order_relaxed), name);
}

void Tarn::getProgramName(char* name) {
    // A name left unchanged reads as the default name with the program's number.
    if (name)
        programs.copyNumberedName(program.load(std::memory_order_relaxed), name,
                                  kDefaultProgramName);
}

bool Tarn::getProgramNameIndexed(VstInt32 /*category*/, VstInt32 index, char* text) {
    if (!text || !programs.valid(index)) return false;
    programs.copyName(index, text);
    return true;
}

void Tarn::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
    chain.processReplacing(inputs[0], inputs[1], outputs[0], outputs[1], sampleFrames);
}

void Tarn::process(float** inputs, float** outputs, VstInt32 sampleFrames) {
    chain.processAccumulating(inputs[0], inputs[1], outputs[0], outputs[1], sampleFrames);
}

AudioEffect* createEffect(audioMasterCallback audioMaster) {
    return createSuiteEffect<Tarn>(audioMaster);
}

}  // namespace tarn
