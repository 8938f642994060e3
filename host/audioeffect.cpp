/*
 * Builds the AEffect record that the host calls and routes its plain function entries into
 * AudioEffect's virtual methods. Each entry finds the effect through the record's object pointer.
 * Each one checks its arguments and returns 0 or does nothing when they cannot be used. The
 * dispatcher and parameter entries also catch exceptions so that none reaches the host's C call.
 * dispatcher turns opcodes into the virtual calls, the remaining members ask the host through
 * callHost, and the number-to-text members format values into host buffers.
 */
#include "audioeffect.h"

#include <cmath>
#include <cstring>

namespace {

AudioEffect* effectOf(AEffect* e) { return e ? static_cast<AudioEffect*>(e->object) : nullptr; }

VstIntPtr dispatchEntry(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                        float opt) noexcept {
    AudioEffect* effect = effectOf(e);
    if (!effect) return 0;
    try {
        if (opcode == effClose) {
            effect->dispatcher(opcode, index, value, ptr, opt);
            // The record is a member of the effect, so e is gone once this returns. close() has
            // already run through dispatcher.
            delete effect;
            return 1;
        }
        return effect->dispatcher(opcode, index, value, ptr, opt);
    } catch (...) {
        return 0;
    }
}

// The process entries skip blocks a host could not mean: no frames, or a
// missing buffer for one of the channels the record announces.
template <class Sample>
bool buffersUsable(AEffect* e, Sample** inputs, Sample** outputs, VstInt32 sampleFrames) {
    // Missing inputs are allowed only when the record announces no inputs. For example, numInputs
    // 1 with inputs null skips the block.
    if (sampleFrames <= 0 || !outputs || (!inputs && e->numInputs > 0)) return false;
    for (VstInt32 i = 0; i < e->numInputs; ++i)
        if (!inputs[i]) return false;
    for (VstInt32 i = 0; i < e->numOutputs; ++i)
        if (!outputs[i]) return false;
    return true;
}

void processEntry(AEffect* e, float** inputs, float** outputs, VstInt32 sampleFrames) {
    AudioEffect* effect = effectOf(e);
    if (effect && buffersUsable(e, inputs, outputs, sampleFrames))
        effect->process(inputs, outputs, sampleFrames);
}

void processReplacingEntry(AEffect* e, float** inputs, float** outputs, VstInt32 sampleFrames) {
    AudioEffect* effect = effectOf(e);
    if (effect && buffersUsable(e, inputs, outputs, sampleFrames))
        effect->processReplacing(inputs, outputs, sampleFrames);
}

void processDoubleReplacingEntry(AEffect* e, double** inputs, double** outputs,
                                 VstInt32 sampleFrames) {
    AudioEffect* effect = effectOf(e);
    if (effect && buffersUsable(e, inputs, outputs, sampleFrames))
        effect->processDoubleReplacing(inputs, outputs, sampleFrames);
}

// A value that is not a number or infinite means nothing as a setting: it
// changes nothing (value, program, design, display, editor). Finite values
// outside 0 to 1 go on to the effect, which maps them as it maps any value.
void setParameterEntry(AEffect* e, VstInt32 index, float value) noexcept {
    AudioEffect* effect = effectOf(e);
    if (!effect || !std::isfinite(value)) return;
    try {
        effect->setParameter(index, value);
    } catch (...) {
    }
}

float getParameterEntry(AEffect* e, VstInt32 index) noexcept {
    AudioEffect* effect = effectOf(e);
    if (!effect) return 0.0f;
    try {
        return effect->getParameter(index);
    } catch (...) {
        return 0.0f;
    }
}

// Ops that write a text into ptr get nothing to do when the host passes none.
bool writesText(VstInt32 opcode) {
    switch (opcode) {
    case effSetProgramName:
    case effGetProgramName:
    case effGetParamLabel:
    case effGetParamDisplay:
    case effGetParamName:
        return true;
    default:
        return false;
    }
}

// A float from the host as an integer, 0 where it has none.
VstInt32 truncatedOrZero(double v) {
    // The bounds keep the cast within VstInt32. NaN and infinity give 0. For example, a meter of
    // 0.5 times 32767 gives 16383.
    if (!std::isfinite(v) || v >= 2147483648.0 || v <= -2147483649.0) return 0;
    return static_cast<VstInt32>(v);
}

}  // namespace

AudioEffect::AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams,
                         VstGeneration generation)
    : audioMaster(audioMaster),
      numPrograms(numPrograms),
      numParams(numParams),
      generation(generation) {
    // Zeroing first leaves every field not set below at 0, including flags and the double entry in
    // the 2.3 form.
    std::memset(&cEffect, 0, sizeof(cEffect));
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = dispatchEntry;
    cEffect.process = processEntry;
    cEffect.setParameter = setParameterEntry;
    cEffect.getParameter = getParameterEntry;
    cEffect.numPrograms = numPrograms;
    cEffect.numParams = numParams;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.ioRatio = 1.0f;
    cEffect.object = this;
    cEffect.uniqueID = fourCharCode('N', 'o', 'E', 'f');
    cEffect.version = 1;
    cEffect.processReplacing = processReplacingEntry;
    if (generation == VstGeneration::v24) {
        cEffect.processDoubleReplacing = processDoubleReplacingEntry;
        cEffect.flags = effFlagsCanReplacing;
    }
}

AudioEffect::~AudioEffect() { delete editor; }

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                  float opt) {
    // Checked before the switch, so none of the five text handlers below sees a null buffer.
    if (writesText(opcode) && !ptr) return 0;
    auto* text = static_cast<char*>(ptr);
    switch (opcode) {
    case effOpen:
        open();
        return 0;
    case effClose:
        close();
        return 0;
    case effSetProgram:
        // Out-of-range programs are ignored. For example, with 3 programs, value 3 or -1 changes
        // nothing.
        if (value >= 0 && value < numPrograms) setProgram(static_cast<VstInt32>(value));
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetProgramName:
        setProgramName(text);
        return 0;
    case effGetProgramName:
        getProgramName(text);
        return 0;
    case effGetParamLabel:
        getParameterLabel(index, text);
        return 0;
    case effGetParamDisplay:
        getParameterDisplay(index, text);
        return 0;
    case effGetParamName:
        getParameterName(index, text);
        return 0;
    case effGetVu:
        // Only the 2.3 form answers the meter opcode, scaled from 0..1 to 0..32767.
        if (generation == VstGeneration::v23) return truncatedOrZero(getVu() * 32767.0);
        return 0;
    case effSetSampleRate:
        // The host passes the rate in opt. applySampleRate, called through the default
        // setSampleRate, rejects unusable values.
        setSampleRate(opt);
        return 0;
    case effSetBlockSize:
        setBlockSize(static_cast<VstInt32>(value));
        return 0;
    case effMainsChanged:
        // A value of 0 means the host stopped processing; any other value means it resumes.
        if (value == 0)
            suspend();
        else
            resume();
        return 0;
    case effIdentify:
        return fourCharCode('N', 'v', 'E', 'f');
    default:
        return 0;
    }
}

void AudioEffect::setParameterAutomated(VstInt32 index, float value) {
    // The value is applied before the host is told, so a host that reads getParameter right away
    // sees it.
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

void AudioEffect::setEditor(AEffEditor* newEditor) {
    editor = newEditor;
    // The has-editor flag follows the pointer, so passing null clears it.
    setFlag(effFlagsHasEditor, newEditor != nullptr);
}

bool AudioEffect::applySampleRate(float rate) {
    // The negated test also rejects NaN. A repeat of the held rate does nothing: a second call
    // with 48000 returns false and sampleRateChanged does not run.
    if (!(std::isfinite(rate) && rate > 0.0f) || rate == sampleRate.load()) return false;
    sampleRate = rate;
    sampleRateChanged();
    return true;
}

void AudioEffect::setFlag(VstInt32 flag, bool state) {
    if (state)
        cEffect.flags |= flag;
    else
        cEffect.flags &= ~flag;
}

VstIntPtr AudioEffect::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                float opt) {
    return audioMaster ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
}

VstInt32 AudioEffect::getMasterVersion() {
    VstInt32 version = static_cast<VstInt32>(callHost(audioMasterVersion));
    // An answer of 0, including when there is no host, is reported as version 1.
    return version ? version : 1;
}

VstInt32 AudioEffect::getCurrentUniqueId() {
    return static_cast<VstInt32>(callHost(audioMasterCurrentId));
}

void AudioEffect::masterIdle() { callHost(audioMasterIdle); }

bool AudioEffect::isInputConnected(VstInt32 input) {
    // The host answers 0 for a connected pin. value 0 asks about an input and 1 about an output.
    return callHost(audioMasterPinConnected, input, 0) == 0;
}

bool AudioEffect::isOutputConnected(VstInt32 output) {
    return callHost(audioMasterPinConnected, output, 1) == 0;
}

// The number-to-text members: the free helpers of number_text.h, or built on
// the (virtual) float2string.
void AudioEffect::float2string(float value, char* text, VstInt32 maxLen) {
    ::float2string(value, text, maxLen);
}

void AudioEffect::int2string(VstInt32 value, char* text, VstInt32 maxLen) {
    ::int2string(value, text, maxLen);
}

void AudioEffect::dB2string(float value, char* text, VstInt32 maxLen) {
    // Zero and negative gains have no logarithm and print as "-oo". Otherwise 0.5 prints about
    // -6.02 dB, and 1.0 prints 0.
    if (value <= 0)
        vstCopyText(text, "-oo", maxLen);
    else
        float2string(static_cast<float>(20.0 * std::log10(value)), text, maxLen);
}

void AudioEffect::Hz2string(float samples, char* text, VstInt32 maxLen) {
    float rate = getSampleRate();
    // A zero period prints 0 rather than dividing by it. For example, 441 samples at 44100 Hz
    // prints 100.
    if (samples == 0)
        float2string(0.0f, text, maxLen);
    else
        float2string(rate / samples, text, maxLen);
}

void AudioEffect::ms2string(float samples, char* text, VstInt32 maxLen) {
    // For example, 441 samples at 44100 Hz prints 10. The divisor is always positive because
    // applySampleRate only stores positive rates.
    float2string(static_cast<float>(samples * 1000.0 / getSampleRate()), text, maxLen);
}
