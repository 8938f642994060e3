/*
 * Turns the host's numbered dispatcher calls into calls on the effect's virtual methods, and
 * returns each answer as the integer the host reads. dispatcher does this in order. It refuses
 * text opcodes that arrive without a buffer. It sends editor opcodes to dispatchEditor and answers
 * the 2.x opcodes itself. For a v23 effect it then lets dispatchDeprecated answer the retired
 * opcodes, and it passes anything left to AudioEffect::dispatcher. The generation field decides
 * which opcodes are answered and whether editor replies are passed through or reduced to 1 or 0.
 */
#include "audioeffectx.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The dispatcher returns VstIntPtr, so every boolean answer reaches the host as exactly 1 or 0.
VstIntPtr asBool(bool b) { return b ? 1 : 0; }

// These are the opcodes whose ptr is a char buffer the effect reads or fills. dispatcher answers 0
// to them when ptr is null, so no method here receives a null text.
bool needsText(VstInt32 opcode) {
    switch (opcode) {
    case effString2Parameter:
    case effGetProgramNameIndexed:
    case effGetEffectName:
    case effGetVendorString:
    case effGetProductString:
    case effCanDo:
    case effGetErrorText:
        return true;
    default:
        return false;
    }
}

// The modifier byte of a key code: the host's float truncated to an integer.
unsigned char modifierByte(float opt) {
    // Converting a NaN, infinite or out-of-range float to VstInt32 is undefined behaviour, so
    // those all give 0. For example, 9.7f becomes 9, while 3e9f becomes 0.
    if (!std::isfinite(opt) || std::fabs(opt) >= 2147483648.0f) return 0;
    // The narrowing keeps only the low 8 bits, so 257.0f gives a modifier byte of 1.
    return static_cast<unsigned char>(static_cast<VstInt32>(opt));
}

}  // namespace

VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                   float opt) {
    if (needsText(opcode) && !ptr) return 0;
    // Editor opcodes are answered with 0 whenever the effect has no editor, before any other
    // opcode handling.
    if ((opcode >= effEditGetRect && opcode <= effEditSleep) || opcode == effEditKeyDown ||
        opcode == effEditKeyUp || opcode == effSetEditKnobMode)
        return dispatchEditor(opcode, index, value, ptr, opt);
    const bool v23 = generation == VstGeneration::v23;
    auto* text = static_cast<char*>(ptr);
    switch (opcode) {
    case effGetChunk:
        // A nonzero index asks for a single program's chunk rather than the whole bank, as the VST
        // 2 chunk calls define.
        return getChunk(static_cast<void**>(ptr), index != 0);
    case effSetChunk:
        return setChunk(ptr, static_cast<VstInt32>(value), index != 0);
    case effProcessEvents:
        return processEvents(static_cast<VstEvents*>(ptr));
    case effCanBeAutomated:
        return asBool(canParameterBeAutomated(index));
    case effString2Parameter:
        return asBool(string2parameter(index, text));
    case effGetProgramNameIndexed:
        return asBool(getProgramNameIndexed(static_cast<VstInt32>(value), index, text));
    case effGetInputProperties:
        return asBool(getInputProperties(index, static_cast<VstPinProperties*>(ptr)));
    case effGetOutputProperties:
        return asBool(getOutputProperties(index, static_cast<VstPinProperties*>(ptr)));
    case effGetPlugCategory:
        return getPlugCategory();
    case effOfflineNotify:
        return offlineNotify(static_cast<VstAudioFile*>(ptr), static_cast<VstInt32>(value),
                             index != 0);
    case effOfflinePrepare:
        return offlinePrepare(static_cast<VstOfflineTask*>(ptr), static_cast<VstInt32>(value));
    case effOfflineRun:
        return offlineRun(static_cast<VstOfflineTask*>(ptr), static_cast<VstInt32>(value));
    case effProcessVarIo:
        return asBool(processVariableIo(static_cast<VstVariableIo*>(ptr)));
    case effSetSpeakerArrangement:
        // The host passes the input arrangement as an integer in value, which is cast back to a
        // pointer; the output arrangement comes in ptr.
        return asBool(setSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement*>(value),
                                            static_cast<VstSpeakerArrangement*>(ptr)));
    case effSetBypass:
        return asBool(setBypass(value != 0));
    case effGetEffectName:
        return asBool(getEffectName(text));
    case effGetVendorString:
        return asBool(getVendorString(text));
    case effGetProductString:
        return asBool(getProductString(text));
    case effGetVendorVersion:
        return getVendorVersion();
    case effVendorSpecific:
        // PreSonus's published extension: index 'PreS', value 'AeCs', opt the
        // content scale the host shows the editor at. The editor's hint.
        if (index == fourCharCode('P', 'r', 'e', 'S') && value == fourCharCode('A', 'e', 'C', 's'))
            return asBool(editor && editor->setContentScaleHint(opt));
        return vendorSpecific(index, value, ptr, opt);
    case effCanDo:
        return canDo(text);
    case effGetTailSize:
        return getGetTailSize();
    case effGetParameterProperties:
        return asBool(getParameterProperties(index, static_cast<VstParameterProperties*>(ptr)));
    case effGetVstVersion:
        return getVstVersion();
    case effGetMidiProgramName:
        return getMidiProgramName(index, static_cast<MidiProgramName*>(ptr));
    case effGetCurrentMidiProgram:
        return getCurrentMidiProgram(index, static_cast<MidiProgramName*>(ptr));
    case effGetMidiProgramCategory:
        return getMidiProgramCategory(index, static_cast<MidiProgramCategory*>(ptr));
    case effHasMidiProgramsChanged:
        return asBool(hasMidiProgramsChanged(index));
    case effGetMidiKeyName:
        return asBool(getMidiKeyName(index, static_cast<MidiKeyName*>(ptr)));
    case effBeginSetProgram:
        return asBool(beginSetProgram());
    case effEndSetProgram:
        return asBool(endSetProgram());
    case effGetSpeakerArrangement:
        return asBool(getSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement**>(value),
                                            static_cast<VstSpeakerArrangement**>(ptr)));
    case effShellGetNextPlugin:
        // The effect's own return value goes to the host as it is, not reduced to 1 or 0.
        return getNextShellPlugin(text);
    case effStartProcess:
        return startProcess();
    case effStopProcess:
        return stopProcess();
    case effSetTotalSampleToProcess:
        return setTotalSampleToProcess(static_cast<VstInt32>(value));
    case effSetPanLaw:
        return asBool(setPanLaw(static_cast<VstInt32>(value), opt));
    case effBeginLoadBank:
        return beginLoadBank(static_cast<VstPatchChunkInfo*>(ptr));
    case effBeginLoadProgram:
        return beginLoadProgram(static_cast<VstPatchChunkInfo*>(ptr));
    case effSetProcessPrecision:
        // A v23 effect answers these three 2.4 opcodes with 0 and never calls the effect's method.
        return v23 ? 0 : asBool(setProcessPrecision(static_cast<VstInt32>(value)));
    case effGetNumMidiInputChannels:
        return v23 ? 0 : getNumMidiInputChannels();
    case effGetNumMidiOutputChannels:
        return v23 ? 0 : getNumMidiOutputChannels();
    default:
        break;
    }
    // Only opcodes matched by no case above get here. A v23 effect tries the retired ones first,
    // and the rest fall to the base class.
    if (v23) {
        VstIntPtr routed = 0;
        if (dispatchDeprecated(opcode, index, value, ptr, opt, routed)) return routed;
    }
    return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
}

VstIntPtr AudioEffectX::dispatchEditor(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                       float opt) {
    // With no editor attached, every editor opcode answers 0, including close and idle.
    if (!editor) return 0;
    const bool v23 = generation == VstGeneration::v23;
    switch (opcode) {
    case effEditGetRect: {
        VstIntPtr result = editor->getRect(static_cast<ERect**>(ptr));
        // The v23 form passes getRect's value on unchanged; the newer form reduces it to 1 or 0.
        // The same rule applies to open below.
        return v23 ? result : asBool(result != 0);
    }
    case effEditOpen: {
        VstIntPtr result = editor->open(ptr);
        return v23 ? result : asBool(result != 0);
    }
    case effEditClose:
        editor->close();
        return 0;
    case effEditIdle:
        editor->idle();
        return 0;
    case effEditKeyDown:
    case effEditKeyUp: {
        // index becomes the key's character, the low byte of value becomes the virtual key, and
        // opt gives the modifier bits.
        VstKeyCode keyCode{index, static_cast<unsigned char>(value), modifierByte(opt)};
        bool taken = opcode == effEditKeyDown ? editor->onKeyDown(keyCode)
                                              : editor->onKeyUp(keyCode);
        return asBool(taken);
    }
    case effSetEditKnobMode:
        return asBool(editor->setKnobMode(static_cast<VstInt32>(value)));
    default:
        return 0;
    }
}

// The 2.3 form still answers the opcodes the 2.4 interface retired.
// Returns true when the opcode is one of them, with its answer in result.
bool AudioEffectX::dispatchDeprecated(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                      float opt, VstIntPtr& result) {
    switch (opcode) {
    case effGetNumProgramCategories:
        result = getNumCategories();
        return true;
    case effCopyProgram:
        result = asBool(copyProgram(index));
        return true;
    case effConnectInput:
        // Both connect opcodes notify the effect and then always report 1.
        inputConnected(index, value != 0);
        result = 1;
        return true;
    case effConnectOutput:
        outputConnected(index, value != 0);
        result = 1;
        return true;
    case effGetCurrentPosition:
        result = reportCurrentPosition();
        return true;
    case effGetDestinationBuffer:
        // The pointer the effect returns travels back to the host cast to an integer; getIcon
        // below is handled the same way.
        result = reinterpret_cast<VstIntPtr>(reportDestinationBuffer());
        return true;
    case effSetBlockSizeAndSampleRate:
        setBlockSizeAndSampleRate(static_cast<VstInt32>(value), opt);
        result = 1;
        return true;
    case effGetErrorText:
        result = asBool(getErrorText(static_cast<char*>(ptr)));
        return true;
    case effIdle:
        result = fxIdle();
        return true;
    case effGetIcon:
        result = reinterpret_cast<VstIntPtr>(getIcon());
        return true;
    case effSetViewPosition:
        result = asBool(setViewPosition(index, static_cast<VstInt32>(value)));
        return true;
    case effKeysRequired:
        // The answer is inverted: 0 means the effect wants keys, 1 means it does not.
        result = keysRequired() ? 0 : 1;
        return true;
    default:
        return false;
    }
}

void AudioEffectX::resume() {
    // A v23 effect does nothing here. Any other effect asks the host for events when it is flagged
    // as a synth or when its canDo answers exactly 1.
    if (generation == VstGeneration::v23) return;
    // canDo takes a writable char*, so the string is copied into a local array rather than passed
    // as a literal.
    char midi[] = "receiveVstMidiEvent";
    if ((cEffect.flags & effFlagsIsSynth) || canDo(midi) == 1) wantEvents(1);
}

VstPlugCategory AudioEffectX::getPlugCategory() {
    // Only the synth flag is consulted; every other effect reports the unknown category.
    return (cEffect.flags & effFlagsIsSynth) ? kPlugCategSynth : kPlugCategUnknown;
}

bool AudioEffectX::getSpeakerArrangement(VstSpeakerArrangement** input,
                                         VstSpeakerArrangement** output) {
    // Each out-pointer the host supplied is set to null so it never reads a stale arrangement, and
    // false says there is none.
    if (input) *input = nullptr;
    if (output) *output = nullptr;
    return false;
}
