// Base effect class: base state, the host record it embeds, the record's
// entries and the defaults of every base operation. Parameter values are
// normalised floats 0..1; any operation may be called from any host thread.
#pragma once

#include "aeffeditor.h"
#include "host/number_text.h"
#include "realtime/relaxed.h"
#include "vst/abi.h"

// Which generation of the interface an effect follows. The 2.3 form has no
// 64-bit processing entry, starts with no flags set and routes the deprecated
// opcodes; the 2.4 form sets can-replacing and offers processDoubleReplacing.
enum class VstGeneration { v23, v24 };

class AudioEffect {
public:
    AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams,
                VstGeneration generation = VstGeneration::v24);
    virtual ~AudioEffect();  // deletes the editor
    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                 float opt);

    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}
    // The thread the host sets the rate on. A finite, positive rate (Hz) that
    // differs from the one held is stored and then sampleRateChanged() runs on
    // this thread; any other rate changes nothing.
    virtual void setSampleRate(float rate) { applySampleRate(rate); }
    virtual void setBlockSize(VstInt32 size) { blockSize = size; }

    // Audio thread. Buffers hold sampleFrames samples per channel; inputs and
    // outputs may be the same buffers.
    virtual void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) = 0;
    virtual void processDoubleReplacing(double** /*inputs*/, double** /*outputs*/,
                                        VstInt32 /*sampleFrames*/) {}

    virtual void setParameter(VstInt32 /*index*/, float /*value*/) {}
    virtual float getParameter(VstInt32 /*index*/) { return 0.0f; }
    // Applies the value, then tells the host (audioMasterAutomate).
    virtual void setParameterAutomated(VstInt32 index, float value);

    virtual VstInt32 getProgram() { return curProgram; }
    virtual void setProgram(VstInt32 program) { curProgram = program; }
    virtual void setProgramName(char* /*name*/) {}
    virtual void getProgramName(char* name) { *name = 0; }
    virtual void getParameterLabel(VstInt32 /*index*/, char* label) { *label = 0; }
    virtual void getParameterDisplay(VstInt32 /*index*/, char* text) { *text = 0; }
    virtual void getParameterName(VstInt32 /*index*/, char* text) { *text = 0; }
    virtual VstInt32 getChunk(void** /*data*/, bool /*isPreset*/ = false) { return 0; }
    virtual VstInt32 setChunk(void* /*data*/, VstInt32 /*byteSize*/, bool /*isPreset*/ = false) {
        return 0;
    }

    virtual void setUniqueID(VstInt32 id) { cEffect.uniqueID = id; }
    virtual void setNumInputs(VstInt32 inputs) { cEffect.numInputs = inputs; }
    virtual void setNumOutputs(VstInt32 outputs) { cEffect.numOutputs = outputs; }
    virtual void canProcessReplacing(bool state = true) { setFlag(effFlagsCanReplacing, state); }
    virtual void canDoubleReplacing(bool state = true) {
        setFlag(effFlagsCanDoubleReplacing, state);
    }
    virtual void programsAreChunks(bool state = true) { setFlag(effFlagsProgramChunks, state); }
    virtual void setInitialDelay(VstInt32 delay) { cEffect.initialDelay = delay; }

    // Stores the editor (owned from now on) and sets or clears the has-editor flag.
    void setEditor(AEffEditor* newEditor);
    virtual AEffEditor* getEditor() { return editor; }
    virtual AEffect* getAeffect() { return &cEffect; }
    // The rate and block size the host last set; never asks the host.
    virtual float getSampleRate() { return sampleRate; }
    virtual VstInt32 getBlockSize() { return blockSize; }

    virtual VstInt32 getMasterVersion();
    virtual VstInt32 getCurrentUniqueId();
    virtual void masterIdle();
    virtual bool isInputConnected(VstInt32 input);
    virtual bool isOutputConnected(VstInt32 output);

    // Number-to-text helpers: write at most maxLen characters, then a
    // terminator after them; the buffer needs at most maxLen + 1 bytes.
    virtual void dB2string(float value, char* text, VstInt32 maxLen);
    virtual void Hz2string(float samples, char* text, VstInt32 maxLen);
    virtual void ms2string(float samples, char* text, VstInt32 maxLen);
    virtual void float2string(float value, char* text, VstInt32 maxLen);
    virtual void int2string(VstInt32 value, char* text, VstInt32 maxLen);

    // Deprecated accumulating form: adds the processed signal to the outputs.
    virtual void process(float** /*inputs*/, float** /*outputs*/, VstInt32 /*sampleFrames*/) {}
    virtual float getVu() { return 0.0f; }
    virtual void hasVu(bool state = true) { setFlag(effFlagsHasVu, state); }
    virtual void hasClip(bool state = true) { setFlag(effFlagsHasClip, state); }
    virtual void canMono(bool state = true) { setFlag(effFlagsCanMono, state); }
    virtual void setRealtimeQualities(VstInt32 qualities) { cEffect.realQualities = qualities; }
    virtual void setOfflineQualities(VstInt32 qualities) { cEffect.offQualities = qualities; }

    VstGeneration getGeneration() const { return generation; }
    // Calls the host, or returns 0 when there is none.
    VstIntPtr callHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f);

protected:
    void setFlag(VstInt32 flag, bool state);
    // The one rule for a rate from the host (setSampleRate, the 2.3 form's
    // block size and rate, a host's answer to updateSampleRate): stores a
    // finite, positive rate that differs from the one held and tells the
    // effect. Returns true when the rate changed.
    bool applySampleRate(float rate);
    // Runs on whichever thread set the rate, right after the base stored a new
    // one (getSampleRate() returns it): the effect remakes every design and
    // rate-derived constant from its current values and hands them over whole.
    // The base designs nothing.
    virtual void sampleRateChanged() {}

    audioMasterCallback audioMaster;
    AEffEditor* editor = nullptr;
    // The host may set these on one thread while parameter changes read them on
    // another. sampleRate is the rate every design uses: always finite and
    // positive, changed only through applySampleRate.
    Relaxed<float> sampleRate = 44100.0f;
    Relaxed<VstInt32> blockSize = 1024;
    VstInt32 numPrograms;
    VstInt32 numParams;
    Relaxed<VstInt32> curProgram = 0;
    AEffect cEffect;
    VstGeneration generation;
};
