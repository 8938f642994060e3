// What every effect of the suite shares beyond the base classes: its identity
// strings, its parameter table (names, labels, display texts, the index
// check), a fixed bank of programs, and one rule for a failed construction.
// What differs stays in each plug-in and is visible there: its parameter
// table (plugins/<name>/parameters.h), its program names.
#pragma once

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "host/audioeffectx.h"
#include "host/parameter_table.h"

// The strings and version a host reads. A null string is not answered (the
// base's false and no text); a version of 0 is the base's answer.
struct EffectIdentity {
    VstInt32 uniqueId;
    const char* effectName;     // at most kVstMaxEffectNameLen characters written
    const char* productString;  // at most kVstMaxProductStrLen
    const char* vendorString;   // at most kVstMaxVendorStrLen
    VstInt32 vendorVersion;
};

// An effect of the suite: answers identity and parameter names, labels and
// display texts from its tables. Threads: as AudioEffectX; the tables are constant.
class SuiteEffect : public AudioEffectX {
public:
    // parameters: numParams rows, alive as long as the effect (a constant table).
    SuiteEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams,
                const EffectIdentity& identity, const params::Row* parameters,
                VstGeneration generation = VstGeneration::v24);

    // True for 0 <= index < numParams; what every parameter operation checks first.
    bool validParameter(VstInt32 index) const { return index >= 0 && index < cEffect.numParams; }

    void getParameterName(VstInt32 index, char* text) override;
    void getParameterLabel(VstInt32 index, char* label) override;
    // The row's display of the value getParameter reports.
    void getParameterDisplay(VstInt32 index, char* text) override;
    bool getEffectName(char* name) override;
    bool getProductString(char* text) override;
    bool getVendorString(char* text) override;
    VstInt32 getVendorVersion() override { return identity.vendorVersion; }

private:
    const EffectIdentity& identity;
    const params::Row* parameters;
};

// Copies text bounded by limit (params::kWholeText: by its own length); a
// null text writes nothing.
void copyParameterText(char* dest, const char* text, int limit);

// A fixed bank of Programs programs, each Values normalised values and a name
// of at most NameLimit characters. Values are relaxed atomics: one thread may
// write a program while another reads it. Index checks are the caller's
// (valid()). Any thread; names are written by the host's thread only.
template <int Programs, int Values, int NameLimit>
class ProgramBank {
public:
    static constexpr int kPrograms = Programs;
    static constexpr int kNameLimit = NameLimit;

    // Every program starts with the defaults of rows 0 to Values - 1 of a
    // parameter table and this name.
    ProgramBank(const params::Row* rows, const char* name) {
        for (Program& p : programs) {
            for (int i = 0; i < Values; ++i) p.values[i].store(rows[i].defaultValue, std::memory_order_relaxed);
            setText(p, name);
        }
    }
    // A bank whose programs hold only names (Values 0): every one starts with this name.
    explicit ProgramBank(const char* name)
        requires(Values == 0)
    {
        for (Program& p : programs) setText(p, name);
    }

    static bool valid(VstInt32 program) { return program >= 0 && program < Programs; }

    float value(VstInt32 program, VstInt32 index) const {
        return programs[program].values[index].load(std::memory_order_relaxed);
    }
    void store(VstInt32 program, VstInt32 index, float v) {
        programs[program].values[index].store(v, std::memory_order_relaxed);
    }

    // The stored name, and a new one (bounded to NameLimit characters).
    const char* name(VstInt32 program) const { return programs[program].name; }
    void setName(VstInt32 program, const char* name) { setText(programs[program], name); }

    // Writes the stored name into text (at most NameLimit characters and a terminator).
    void copyName(VstInt32 program, char* text) const {
        vstCopyText(text, programs[program].name, NameLimit);
    }
    // As copyName, but a program still named base is shown as "base <number>"
    // (counting from 1), so a bank of defaults reads "Init 1", "Init 2", ...
    void copyNumberedName(VstInt32 program, char* text, const char* base) const {
        if (std::strcmp(programs[program].name, base) != 0) return copyName(program, text);
        char numbered[NameLimit + 16];
        std::snprintf(numbered, sizeof numbered, "%s %d", base, program + 1);
        vstCopyText(text, numbered, NameLimit);
    }

private:
    struct Program {
        std::atomic<float> values[Values > 0 ? Values : 1];
        char name[NameLimit + 1];
    };
    static void setText(Program& p, const char* text) { vstCopyText(p.name, text, NameLimit); }

    Program programs[Programs];
};

// The suite's one rule for building an effect: no exception crosses into the
// host, a half-built effect is deleted (its members free what they hold), and
// the entry point gets null. The effect itself is allocated without throwing;
// its constructor reports a failure by throwing (std::bad_alloc from new,
// make_unique, containers), which also frees the effect's memory.
template <class Effect>
AudioEffect* createSuiteEffect(audioMasterCallback audioMaster) noexcept {
    try {
        return new (std::nothrow) Effect(audioMaster);
    } catch (...) {
        return nullptr;
    }
}
