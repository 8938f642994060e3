/*
 * Keeps the equaliser's host-facing state. Each parameter change is stored as sent in the current
 * program, snapped, turned into a linear factor held in atomics, and folded into the Published
 * design under its writers' lock, changing only the field it affects. The audio thread's two
 * process calls pass that design to the chain. Construction loads defaults, then program 0, then
 * designs everything at the base's rate, and a rate change redesigns every band from the stored
 * factors.
 */
#include "plugins/vesk/vesk_core.h"

namespace vesk {

namespace {

constexpr EffectIdentity kIdentity{kVeskId, "Vesk", "Vesk", "Kesp VST", 1000};

constexpr char kDefaultProgramName[] = "Vesk Preset";

constexpr auto kRelaxed = std::memory_order_relaxed;

}  // namespace

VeskCore::VeskCore(audioMasterCallback audioMaster)
    : SuiteEffect(audioMaster, kNumPrograms, kNumParams, kIdentity, vesk::kParameters,
                  VstGeneration::v23),
      programs(vesk::kParameters, kDefaultProgramName) {
    setNumInputs(2);
    setNumOutputs(2);
    hasVu(true);
    canProcessReplacing(true);
    // Defaults go in first, so every value holds something even if setProgram below returns early.
    for (int i = 0; i < kNumParams; ++i) value[i].store(vesk::kParameters[i].defaultValue, kRelaxed);
    // Called during construction, so its setParameter calls reach VeskCore's own and not an
    // override's.
    setProgram(0);
    designAll();
}

void VeskCore::designAll() {
    for (int i = 0; i < kNumParams; ++i) {
        const float live = value[i].load(kRelaxed);
        // Factors are rebuilt from the snapped values, which is what setParameter would have
        // stored for them.
        factor[i].store(gainFactor(live), kRelaxed);
    }
    design.update([&](VeskDesign& all) {
        all.inputGain = limitedGain(factor[0].load(kRelaxed));
        all.outputGain = limitedGain(factor[kNumParams - 1].load(kRelaxed));
    });
    sampleRateChanged();
}

// The gains are read under the writers' lock, as a band change writes them
// before it takes the lock: of two changes at once the later design holds both.
void VeskCore::sampleRateChanged() {
    design.update([&](VeskDesign& d) {
        const float fs = limitedRate(getSampleRate());
        // Parameter band + 1 drives band band, because index 0 is the input gain; band 0 therefore
        // reads factor[1].
        for (int band = 0; band < kBandCount; ++band)
            d.band[band] = designBand(band, limitedGain(factor[band + 1].load(kRelaxed)), fs);
    });
}

void VeskCore::setParameter(VstInt32 index, float sent) {
    if (validParameter(index)) {
        programs.store(curProgram, index, sent);  // as sent: the snap is for playing only
        const float live = snapToCentre(sent);
        const float g = gainFactor(live);
        value[index].store(live, kRelaxed);
        factor[index].store(g, kRelaxed);

        // A non-finite factor reaches the design as 1, and any other factor is clamped to
        // 0.001..1000.
        const float played = limitedGain(g);
        if (index == 0) {
            design.update([&](VeskDesign& d) { d.inputGain = played; });
        } else if (index == kNumParams - 1) {
            design.update([&](VeskDesign& d) { d.outputGain = played; });
        } else {
            // Designed under the writers' lock, so a rate stored before it is used.
            const int band = index - 1;
            design.update([&](VeskDesign& d) {
                d.band[band] = designBand(band, played, limitedRate(getSampleRate()));
            });
        }
    }
}

float VeskCore::getParameter(VstInt32 index) {
    return validParameter(index) ? value[index].load(kRelaxed) : 0.0f;
}

float VeskCore::programValue(VstInt32 program, VstInt32 index) const {
    if (!programs.valid(program) || !validParameter(index)) return 0.0f;
    return programs.value(program, index);
}

void VeskCore::setProgram(VstInt32 program) {
    if (!programs.valid(program)) return;
    curProgram = program;
    // curProgram is set first, so each setParameter writes the program's own value back into it
    // unchanged.
    for (VstInt32 i = 0; i < kNumParams; ++i) setParameter(i, programs.value(program, i));
}

void VeskCore::setProgramName(char* name) { programs.setName(curProgram, name); }

void VeskCore::getProgramName(char* name) {
    programs.copyNumberedName(curProgram, name, kDefaultProgramName);
}

bool VeskCore::getProgramNameIndexed(VstInt32 /*category*/, VstInt32 index, char* text) {
    if (!programs.valid(index)) return false;
    programs.copyName(index, text);
    return true;
}

void VeskCore::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
    // Replaces the outputs.
    chain.process(inputs[0], inputs[1], outputs[0], outputs[1], sampleFrames, design, false);
}

void VeskCore::process(float** inputs, float** outputs, VstInt32 sampleFrames) {
    // Adds to what the host's output buffers already hold.
    chain.process(inputs[0], inputs[1], outputs[0], outputs[1], sampleFrames, design, true);
}

float VeskCore::gainFactor(float p) { return vesk::gainFactor(p); }
float VeskCore::gainDb(float p) { return vesk::gainDb(p); }
float VeskCore::snapToCentre(float p) { return vesk::snapToCentre(p); }

}  // namespace vesk
