#include "plugins/gelmira/gelmira.h"

#include <new>

#include "host/entry.h"
#include "plugins/gelmira/cut_filter.h"
#include "plugins/gelmira/difference_equation.h"
#include "plugins/gelmira/editor.h"
#include "plugins/gelmira/harmonic_bank.h"

namespace gelmira {

namespace {

constexpr EffectIdentity kIdentity{fourCharCode('v', 'n', 'r', 'x'), "Gelmira", "Gelmira",
                                   "Joralt", 1000};

}  // namespace

Gelmira::Gelmira(audioMasterCallback audioMaster)
    : SuiteEffect(audioMaster, 1, kNumParams, kIdentity, kParameters), programs("Default") {
    setNumInputs(2);
    setNumOutputs(2);
    canProcessReplacing();
    canDoubleReplacing();

    designSampleRate = getSampleRate();
    chain.change([&](ChainSettings& s) {
        for (int i = 0; i < kNumParams; ++i) apply(i, kParameters[i].defaultValue, s);
        retune(s);
    });

    // The editor attaches itself and sets the has-editor flag. One that could
    // not be built, or could not load its panel, leaves the effect without
    // editor, working as before.
    PanelEditor::attach<Editor>(this);
}

void Gelmira::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
    chain.process(inputs[0], inputs[1], outputs[0], outputs[1], sampleFrames);
}

void Gelmira::processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames) {
    chain.process(inputs[0], inputs[1], outputs[0], outputs[1], sampleFrames);
}

void Gelmira::setParameter(VstInt32 index, float value) {
    if (!validParameter(index)) return;
    chain.change([&](ChainSettings& s) {
        apply(index, value, s);
        designSampleRate = getSampleRate();
        retune(s);
    });
    if (editor) editor->setParameter(index, value);
}

void Gelmira::apply(VstInt32 index, float value, ChainSettings& s) {
    values[index].store(value, std::memory_order_relaxed);
    auto cut = [&](int stage, bool lowPass) {
        float cutoff = cutoffFrequency(value);
        CutFilter filter;
        if (lowPass)
            filter.designLowPass(cutoff, designSampleRate);
        else
            filter.designHighPass(cutoff, designSampleRate);
        s.assign(stage, filter);
    };
    switch (index) {
        case kLpIn: cut(ChainSettings::kLowPassIn, true); break;
        case kHpIn: cut(ChainSettings::kHighPassIn, false); break;
        case kLpOut: cut(ChainSettings::kLowPassOut, true); break;
        case kHpOut: cut(ChainSettings::kHighPassOut, false); break;
        case kRootPitch:
            rootIndex = noteIndex(value);
            rootHz = noteFrequency(rootIndex);
            if (noteName(rootIndex)) namedRootPitch.store(value, std::memory_order_relaxed);
            bank2Hz = offsetNote(rootIndex, bank2Offset.load(std::memory_order_relaxed));
            bank3Hz = offsetNote(rootIndex, bank3Offset.load(std::memory_order_relaxed));
            break;
        case kFilterWidth:
            widthValue = 200.0f * value + 100.0f;
            break;
        case kRootGain: rootLevel = 6.0f * value; break;
        case kBank2Tune:
            bank2Offset.store(tuneOffset(value), std::memory_order_relaxed);
            bank2Hz = offsetNote(rootIndex, bank2Offset.load(std::memory_order_relaxed));
            break;
        case kBank2Gain: bank2Level = 6.0f * value; break;
        case kBank3Tune:
            bank3Offset.store(tuneOffset(value), std::memory_order_relaxed);
            bank3Hz = offsetNote(rootIndex, bank3Offset.load(std::memory_order_relaxed));
            break;
        case kBank3Gain: bank3Level = 6.0f * value; break;
        case kDryWet:
            s.mix = limit(value, 0.0f, 1.0f);
            break;
        default: break;
    }
}

void Gelmira::retune(ChainSettings& s) {
    HarmonicBank bank;
    bank.tune(rootHz, widthValue, rootLevel, designSampleRate);
    s.assignBank(ChainSettings::kBank1, bank);
    bank.tune(bank2Hz, widthValue, bank2Level, designSampleRate);
    s.assignBank(ChainSettings::kBank2, bank);
    bank.tune(bank3Hz, widthValue, bank3Level, designSampleRate);
    s.assignBank(ChainSettings::kBank3, bank);
}

float Gelmira::getParameter(VstInt32 index) {
    return validParameter(index) ? values[index].load(std::memory_order_relaxed) : 0.0f;
}

void Gelmira::setProgramName(char* name) { programs.setName(0, name); }

void Gelmira::getProgramName(char* name) { programs.copyName(0, name); }

void Gelmira::getParameterDisplay(VstInt32 index, char* text) {
    if (index == kRootPitch)
        kParameters[kRootPitch].display(namedRootPitch.load(std::memory_order_relaxed), text);
    else
        SuiteEffect::getParameterDisplay(index, text);
}

}  // namespace gelmira

AudioEffect* createEffectInstance(audioMasterCallback audioMaster) {
    return createSuiteEffect<gelmira::Gelmira>(audioMaster);
}
