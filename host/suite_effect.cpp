/*
 * Answers a host's name, label, display and identity queries from the constant parameter table and
 * identity record given at construction. Every text goes through the bounded copies; an index out
 * of range or a null string leaves the host's buffer untouched.
 */
#include "host/suite_effect.h"

#include <cstring>

void copyParameterText(char* dest, const char* text, int limit) {
    if (!text) return;
    // kWholeText becomes the text's own length, so the whole text is copied with no fixed cap.
    vstCopyText(dest, text,
                limit == params::kWholeText ? static_cast<int>(std::strlen(text)) : limit);
}

SuiteEffect::SuiteEffect(audioMasterCallback audioMaster, VstInt32 numPrograms,
                         VstInt32 numParams, const EffectIdentity& identity,
                         const params::Row* parameters, VstGeneration generation)
    : AudioEffectX(audioMaster, numPrograms, numParams, generation),
      identity(identity),
      parameters(parameters) {
    setUniqueID(identity.uniqueId);
}

void SuiteEffect::getParameterName(VstInt32 index, char* text) {
    if (validParameter(index)) copyParameterText(text, parameters[index].name, parameters[index].nameLimit);
}

void SuiteEffect::getParameterLabel(VstInt32 index, char* label) {
    if (validParameter(index)) copyParameterText(label, parameters[index].label, parameters[index].labelLimit);
}

void SuiteEffect::getParameterDisplay(VstInt32 index, char* text) {
    // The row formats whatever getParameter returns, which the deriving effect supplies.
    if (validParameter(index)) parameters[index].display(getParameter(index), text);
}

namespace {
bool answer(char* text, const char* value, int limit) {
    // A null string answers false and writes nothing.
    if (!value) return false;
    vstCopyText(text, value, limit);
    return true;
}
}  // namespace

bool SuiteEffect::getEffectName(char* name) {
    return answer(name, identity.effectName, kVstMaxEffectNameLen);
}

bool SuiteEffect::getProductString(char* text) {
    return answer(text, identity.productString, kVstMaxProductStrLen);
}

bool SuiteEffect::getVendorString(char* text) {
    return answer(text, identity.vendorString, kVstMaxVendorStrLen);
}
