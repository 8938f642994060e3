/*
 * Connects the host's calls to the filter chain. The constructor, setParameter and
 * sampleRateChanged each change a ChainSettings inside chain.change. apply first stores the
 * normalised value. A cut-off value then becomes a CutFilter designed for its stage, and the other
 * parameters update the design inputs that retune turns into three HarmonicBanks. The audio
 * callbacks pass both channels straight to chain.process, and the editor hears of each change
 * after the chain has it.
 */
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

    // Every parameter's default is applied before the banks are tuned, so all four cut stages and
    // all design inputs hold values first. For example, Root Pitch at 0.5 gives note index ⌊23.5⌋
    // = 23 ("B 0", 123.471 Hz), and width 0.5 gives 200.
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
    // Index 0 is the left channel and index 1 the right, matching the two inputs and two outputs
    // declared in the constructor.
    chain.process(inputs[0], inputs[1], outputs[0], outputs[1], sampleFrames);
}

void Gelmira::processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames) {
    chain.process(inputs[0], inputs[1], outputs[0], outputs[1], sampleFrames);
}

void Gelmira::setParameter(VstInt32 index, float value) {
    // An index outside the table is dropped here, before it can index values.
    if (!validParameter(index)) return;
    chain.change([&](ChainSettings& s) {
        apply(index, value, s);
        // apply only stores the bank inputs, so without this retune a new pitch, width or gain
        // would never reach the banks.
        retune(s);
    });
    // The editor receives the value exactly as sent, after the change has finished.
    if (editor) editor->setParameter(index, value);
}

void Gelmira::apply(VstInt32 index, float value, ChainSettings& s) {
    // The value is stored as sent, even out of range, so getParameter returns to the host what it
    // set.
    values[index].store(value, std::memory_order_relaxed);
    auto cut = [&](std::atomic<float>& hz, int stage) {
        // For example, 0.5 gives 20 · 1000^0.5 ≈ 632.5 Hz.
        float cutoff = cutoffFrequency(value);
        hz.store(cutoff, std::memory_order_relaxed);
        designCut(stage, cutoff, s);
    };
    switch (index) {
        case kLpIn: cut(lpInHz, ChainSettings::kLowPassIn); break;
        case kHpIn: cut(hpInHz, ChainSettings::kHighPassIn); break;
        case kLpOut: cut(lpOutHz, ChainSettings::kLowPassOut); break;
        case kHpOut: cut(hpOutHz, ChainSettings::kHighPassOut); break;
        case kRootPitch:
            rootIndex = noteIndex(value);
            rootHz = noteFrequency(rootIndex);
            // A value that names no note, such as 1.1 (index ⌊51.7⌋ = 51), sets rootHz to 0 but
            // leaves the shown note unchanged.
            if (noteName(rootIndex)) namedRootPitch.store(value, std::memory_order_relaxed);
            // Banks 2 and 3 are moved by their stored offsets from the new root, so they follow
            // it.
            bank2Hz = offsetNote(rootIndex, bank2Offset.load(std::memory_order_relaxed));
            bank3Hz = offsetNote(rootIndex, bank3Offset.load(std::memory_order_relaxed));
            break;
        case kFilterWidth:
            // Width runs from 100 at 0 to 300 at 1.
            widthValue = 200.0f * value + 100.0f;
            break;
        case kRootGain: rootLevel = 6.0f * value; break;
        case kBank2Tune:
            // For example, 0.75 gives ⌊0.5 · 12⌋ = 6 half-semitones, so the bank sits at its root
            // × 2^(6/24) ≈ 1.19.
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
            // Only the mix is limited; the stored value above stays as sent.
            s.mix = limit(value, 0.0f, 1.0f);
            break;
        default: break;
    }
}

void Gelmira::designCut(int stage, float cutoffHz, ChainSettings& s) {
    CutFilter filter;
    // Both low-pass stages take the low-pass design, and every other stage the high-pass one, at
    // the rate now in force.
    if (stage == ChainSettings::kLowPassIn || stage == ChainSettings::kLowPassOut)
        filter.designLowPass(cutoffHz, getSampleRate());
    else
        filter.designHighPass(cutoffHz, getSampleRate());
    s.assign(stage, filter);
}

void Gelmira::retune(ChainSettings& s) {
    // One HarmonicBank is tuned and assigned three times in turn: bank 1 at the root, then banks 2
    // and 3 at their offset notes, all with the same width.
    const float rate = getSampleRate();
    HarmonicBank bank;
    bank.tune(rootHz, widthValue, rootLevel, rate);
    s.assignBank(ChainSettings::kBank1, bank);
    bank.tune(bank2Hz, widthValue, bank2Level, rate);
    s.assignBank(ChainSettings::kBank2, bank);
    bank.tune(bank3Hz, widthValue, bank3Level, rate);
    s.assignBank(ChainSettings::kBank3, bank);
}

// The cutoffs in force are stored inside the writer lock, so they read back
// whole here.
void Gelmira::sampleRateChanged() {
    // The redesign starts from the cut-offs in Hz, so each filter keeps its frequency at the new
    // rate.
    chain.change([&](ChainSettings& s) {
        designCut(ChainSettings::kLowPassIn, lpInHz.load(std::memory_order_relaxed), s);
        designCut(ChainSettings::kHighPassIn, hpInHz.load(std::memory_order_relaxed), s);
        designCut(ChainSettings::kLowPassOut, lpOutHz.load(std::memory_order_relaxed), s);
        designCut(ChainSettings::kHighPassOut, hpOutHz.load(std::memory_order_relaxed), s);
        retune(s);
    });
}

float Gelmira::getParameter(VstInt32 index) {
    // An invalid index reads as 0.
    return validParameter(index) ? values[index].load(std::memory_order_relaxed) : 0.0f;
}

// Only program 0 exists.
void Gelmira::setProgramName(char* name) { programs.setName(0, name); }

void Gelmira::getProgramName(char* name) { programs.copyName(0, name); }

void Gelmira::getParameterDisplay(VstInt32 index, char* text) {
    // Root Pitch shows the last value that named a note; every other index uses the base table's
    // display.
    if (index == kRootPitch)
        kParameters[kRootPitch].display(namedRootPitch.load(std::memory_order_relaxed), text);
    else
        SuiteEffect::getParameterDisplay(index, text);
}

AudioEffect* createEffect(audioMasterCallback audioMaster) {
    return createSuiteEffect<Gelmira>(audioMaster);
}

}  // namespace gelmira
