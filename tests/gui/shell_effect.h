// A small effect for editor-shell tests: kParams parameters whose values it
// keeps and hands on to its editor, and no sound.
#pragma once

#include "host/audioeffectx.h"

namespace shelltest {

constexpr int kParams = 3;

class ShellEffect : public AudioEffectX {
public:
    ShellEffect() : AudioEffectX(nullptr, 1, kParams) {}
    void processReplacing(float**, float**, VstInt32) override {}
    void setParameter(VstInt32 index, float value) override {
        if (index < 0 || index >= kParams) return;
        values[index] = value;
        if (editor) editor->setParameter(index, value);
    }
    float getParameter(VstInt32 index) override {
        return index >= 0 && index < kParams ? values[index] : 0.0f;
    }
    float values[kParams] = {0.25f, 1.0f, 0.0f};
};

}  // namespace shelltest
