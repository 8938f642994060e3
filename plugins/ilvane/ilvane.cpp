#include "plugins/ilvane/ilvane.h"

#include "plugins/ilvane/editor.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "host/entry.h"
#include "plugins/ilvane/cookbook_shelf.h"

namespace ilvane {

namespace {

constexpr float kLowShelfHz = 100.0f;
constexpr float kHighShelfHz = 5000.0f;

constexpr EffectIdentity kIdentity{fourCharCode('X', 'E', 'F', 'O'), "Ilvane", "Ilvane", "Joralt",
                                   1000};
constexpr char kProgramName[] = "Init";

// Limits on what reaches a design, so that no value a host sends can make a
// shelf unstable or non-finite: gains beyond +-120 dB are held there (NaN
// designs flat), and the shelf frequency stays below half the rate.
constexpr float kDesignGainLimitDb = 120.0f;
constexpr float kMaxFrequencyPerRate = 0.49f;

float designGain(float gainDb) {
    if (std::isnan(gainDb)) return 0.0f;
    return std::fmax(-kDesignGainLimitDb, std::fmin(kDesignGainLimitDb, gainDb));
}

float designFrequency(float frequencyHz, float rate) {
    return std::fmin(frequencyHz, rate * kMaxFrequencyPerRate);
}

// The least Reset value that counts as a press (NaN never does).
constexpr float kResetPressed = 0.5f;

}  // namespace

Ilvane::Ilvane(audioMasterCallback audioMaster)
    : SuiteEffect(audioMaster, kNumPrograms, kNumParams, kIdentity, kParameters),
      programs(kParameters, kProgramName) {
    canProcessReplacing();
    canDoubleReplacing();
    setNumInputs(2);
    setNumOutputs(2);

    sampleRateChanged();
    curProgram = 0;
    setParameter(kLowGain, programs.value(0, kLowGain));
    setParameter(kHighGain, programs.value(0, kHighGain));

    // The editor attaches itself and sets the has-editor flag. Without one
    // (no memory for it or its panel) the effect works as before.
    PanelEditor::attach<Editor>(this);
}

void Ilvane::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
    processShelfPair(designs, shelves32, inputs[0], inputs[1],
                     outputs[0], outputs[1], sampleFrames);
}

void Ilvane::processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames) {
    processShelfPair(designs, shelves64, inputs[0], inputs[1],
                     outputs[0], outputs[1], sampleFrames);
}

float Ilvane::gainDbFromNormalized(float v) { return gainDb(v); }

void Ilvane::designLow(ShelfDesign& d, float gainDb) {
    const float rate = getSampleRate();
    designCookbookLowShelf(d.low, designFrequency(kLowShelfHz, rate), designGain(gainDb), rate);
}

void Ilvane::designHigh(ShelfDesign& d, float gainDb) {
    const float rate = getSampleRate();
    designCookbookHighShelf(d.high, designFrequency(kHighShelfHz, rate), designGain(gainDb),
                            rate);
}

void Ilvane::sampleRateChanged() {
    designs.update([&](ShelfDesign& d) {
        designLow(d, lowGainDb.load(std::memory_order_relaxed));
        designHigh(d, highGainDb.load(std::memory_order_relaxed));
    });
}

// Each change runs whole inside one publication: concurrent writers (host
// automation and the editor) are serialised there, so the stored values and
// the design in effect always agree.
void Ilvane::setParameter(VstInt32 index, float value) {
    switch (index) {
    case 0:
        designs.update([&](ShelfDesign& d) {
            programs.store(curProgram, kLowGain, value);
            lowGain.store(value, std::memory_order_relaxed);
            const float db = gainDbFromNormalized(value);
            lowGainDb.store(db, std::memory_order_relaxed);
            designLow(d, db);
        });
        updateEditor(0, value);
        break;
    case 1:
        designs.update([&](ShelfDesign& d) {
            programs.store(curProgram, kHighGain, value);
            highGain.store(value, std::memory_order_relaxed);
            const float db = gainDbFromNormalized(value);
            highGainDb.store(db, std::memory_order_relaxed);
            designHigh(d, db);
        });
        updateEditor(1, value);
        break;
    case 2:
        // A momentary trigger: a press (0.5 or more) resets, anything else,
        // a host restoring the saved 0 included, changes nothing. Only the
        // live values return to 0 dB; the program keeps its gains.
        if (!(value >= kResetPressed)) break;
        designs.update([&](ShelfDesign& d) {
            lowGain.store(0.5f, std::memory_order_relaxed);
            highGain.store(0.5f, std::memory_order_relaxed);
            const float db = gainDbFromNormalized(0.5f);
            lowGainDb.store(db, std::memory_order_relaxed);
            highGainDb.store(db, std::memory_order_relaxed);
            designLow(d, db);
            designHigh(d, db);
        });
        updateEditor(0, 0.5f);
        updateEditor(1, 0.5f);
        break;
    default:
        break;
    }
}

float Ilvane::getParameter(VstInt32 index) {
    switch (index) {
    case 0: return lowGain.load(std::memory_order_relaxed);
    case 1: return highGain.load(std::memory_order_relaxed);
    // Reset, a trigger, always reads released.
    default: return 0.0f;
    }
}

void Ilvane::setProgram(VstInt32 program) {
    if (!programs.valid(program)) return;
    curProgram = program;
    setParameter(kLowGain, programs.value(program, kLowGain));
    setParameter(kHighGain, programs.value(program, kHighGain));
}

void Ilvane::setProgramName(char* name) { programs.setName(curProgram, name); }

void Ilvane::getProgramName(char* name) {
    programs.copyNumberedName(curProgram, name, kProgramName);
}

bool Ilvane::getProgramNameIndexed(VstInt32 /*category*/, VstInt32 index, char* text) {
    if (!programs.valid(index)) return false;
    programs.copyName(index, text);
    return true;
}

void Ilvane::updateEditor(VstInt32 index, float value) {
    if (editor) editor->setParameter(index, value);
}

AudioEffect* createEffect(audioMasterCallback audioMaster) {
    return createSuiteEffect<Ilvane>(audioMaster);
}

}  // namespace ilvane
