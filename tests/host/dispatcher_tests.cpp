// Every opcode's answer through the built libraries, for both generations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include <limits>

#include "tests/host/fixture/fixture_notes.h"
#include "tests/support/loaded_plugin.h"

namespace {

// One opcode call and what it must return: index, value and opt go to dispatch as they stand,
// expect24 is the answer of the 2.4 build and expect23 that of the 2.3 build.
struct Row {
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    // The float argument of dispatch; in kDefaults only the effSetBlockSizeAndSampleRate row gives
    // it a value.
    float opt;
    VstIntPtr expect24;
    VstIntPtr expect23;
};

// Base defaults, on plug-ins that override next to nothing and have no editor.
const Row kDefaults[] = {
    {effOpen, 0, 0, 0, 0, 0},
    {effGetProgram, 0, 0, 0, 0, 0},
    {effGetVu, 0, 0, 0, 0, 0},
    {effEditGetRect, 0, 0, 0, 0, 0},
    {effEditOpen, 0, 0, 0, 0, 0},
    {effEditClose, 0, 0, 0, 0, 0},
    {effEditDraw, 0, 0, 0, 0, 0},
    {effEditMouse, 0, 0, 0, 0, 0},
    {effEditKey, 0, 0, 0, 0, 0},
    {effEditIdle, 0, 0, 0, 0, 0},
    {effEditTop, 0, 0, 0, 0, 0},
    {effEditSleep, 0, 0, 0, 0, 0},
    {effIdentify, 0, 0, 0, fourCharCode('N', 'v', 'E', 'f'), fourCharCode('N', 'v', 'E', 'f')},
    {effGetChunk, 0, 0, 0, 0, 0},
    {effSetChunk, 0, 16, 0, 0, 0},
    {effProcessEvents, 0, 0, 0, 0, 0},
    {effCanBeAutomated, 1, 0, 0, 1, 1},
    {effString2Parameter, 0, 0, 0, 0, 0},
    {effGetNumProgramCategories, 0, 0, 0, 0, 1},
    {effGetProgramNameIndexed, 0, 0, 0, 0, 0},
    {effCopyProgram, 1, 0, 0, 0, 0},
    {effConnectInput, 0, 1, 0, 0, 1},
    {effConnectOutput, 0, 1, 0, 0, 1},
    {effGetInputProperties, 0, 0, 0, 0, 0},
    {effGetOutputProperties, 0, 0, 0, 0, 0},
    {effGetPlugCategory, 0, 0, 0, kPlugCategUnknown, kPlugCategUnknown},
    {effGetCurrentPosition, 0, 0, 0, 0, 0},
    {effGetDestinationBuffer, 0, 0, 0, 0, 0},
    {effOfflineNotify, 0, 0, 0, 0, 0},
    {effOfflinePrepare, 0, 0, 0, 0, 0},
    {effOfflineRun, 0, 0, 0, 0, 0},
    {effProcessVarIo, 0, 0, 0, 0, 0},
    {effSetSpeakerArrangement, 0, 0, 0, 0, 0},
    {effSetBlockSizeAndSampleRate, 0, 512, 96000.0f, 0, 1},
    {effSetBypass, 0, 1, 0, 0, 0},
    {effGetEffectName, 0, 0, 0, 0, 0},
    {effGetErrorText, 0, 0, 0, 0, 0},
    {effGetVendorString, 0, 0, 0, 0, 0},
    {effGetVendorVersion, 0, 0, 0, 0, 0},
    {effCanDo, 0, 0, 0, 0, 0},
    {effGetTailSize, 0, 0, 0, 0, 0},
    {effIdle, 0, 0, 0, 0, 0},
    {effGetIcon, 0, 0, 0, 0, 0},
    {effSetViewPosition, 0, 0, 0, 0, 0},
    {effGetParameterProperties, 0, 0, 0, 0, 0},
    {effKeysRequired, 0, 0, 0, 0, 1},
    {effGetVstVersion, 0, 0, 0, 2400, 2300},
    {effEditKeyDown, 'a', 1, 0, 0, 0},
    {effEditKeyUp, 'a', 1, 0, 0, 0},
    {effSetEditKnobMode, 0, 2, 0, 0, 0},
    {effGetMidiProgramName, 0, 0, 0, 0, 0},
    {effGetCurrentMidiProgram, 0, 0, 0, -1, -1},
    {effGetMidiProgramCategory, 0, 0, 0, 0, 0},
    {effHasMidiProgramsChanged, 0, 0, 0, 0, 0},
    {effGetMidiKeyName, 0, 0, 0, 0, 0},
    {effBeginSetProgram, 0, 0, 0, 0, 0},
    {effEndSetProgram, 0, 0, 0, 0, 0},
    {effShellGetNextPlugin, 0, 0, 0, 0, 0},
    {effStartProcess, 0, 0, 0, 0, 0},
    {effStopProcess, 0, 0, 0, 0, 0},
    {effSetTotalSampleToProcess, 0, 1234, 0, 1234, 1234},
    {effSetPanLaw, 0, 0, 0, 0, 0},
    {effBeginLoadBank, 0, 0, 0, 0, 0},
    {effBeginLoadProgram, 0, 0, 0, 0, 0},
    {effSetProcessPrecision, 0, 1, 0, 0, 0},
    {effGetNumMidiInputChannels, 0, 0, 0, 0, 0},
    {effGetNumMidiOutputChannels, 0, 0, 0, 0, 0},
    {80, 0, 0, 0, 0, 0},
    {12345, 0, 0, 0, 0, 0},
    {-1, 0, 0, 0, 0, 0},
};

// Runs every kDefaults row on the bare 2.4 and 2.3 builds side by side, then checks the state the
// rows left: the 2.3 build answered 1 to effSetBlockSizeAndSampleRate and keeps 512 and 96000,
// while the 2.4 build answered 0 and still reports a block size of 1024.
TEST(Dispatcher, BaseDefaultsOfBothGenerations) {
    LoadedPlugin p24(PLUGIN_PATH_Bare24);
    LoadedPlugin p23(PLUGIN_PATH_Bare23);
    ASSERT_TRUE(p24.create());
    ASSERT_TRUE(p23.create());
    for (const Row& row : kDefaults) {
        // Each call gets a zeroed 512-byte buffer as its pointer, so a text opcode has room to
        // write and a pointer opcode finds zeros rather than leftover stack bytes.
        char buffer[512] = {};
        EXPECT_EQ(p24.plugin->dispatch(row.opcode, row.index, row.value, buffer, row.opt),
                  row.expect24)
            << "2.4 opcode " << row.opcode;
        // Zeroed again so the 2.3 call cannot pass only because of bytes the 2.4 call wrote.
        std::memset(buffer, 0, sizeof(buffer));
        EXPECT_EQ(p23.plugin->dispatch(row.opcode, row.index, row.value, buffer, row.opt),
                  row.expect23)
            << "2.3 opcode " << row.opcode;
    }
    // Texts default to empty; the 2.3 form stored effSetBlockSizeAndSampleRate.
    EXPECT_EQ(p24.plugin->parameterName(0), "");
    EXPECT_EQ(p24.plugin->parameterDisplay(0), "");
    EXPECT_EQ(p24.plugin->parameterLabel(0), "");
    EXPECT_EQ(p24.plugin->programName(), "");
    EXPECT_EQ(p23.plugin->dispatch(effVendorSpecific, kQueryBlockSize), 512);
    EXPECT_EQ(p23.plugin->dispatch(effVendorSpecific, kQuerySampleRate), 96000);
    EXPECT_EQ(p24.plugin->dispatch(effVendorSpecific, kQueryBlockSize), 1024);
}

// Both pointer-to-pointer arguments start non-null, pointing at dummy, so the test can tell that
// the call wrote null through the value argument and through the ptr argument alike.
TEST(Dispatcher, GetSpeakerArrangementClearsBothPointers) {
    LoadedPlugin p(PLUGIN_PATH_Bare24);
    ASSERT_TRUE(p.create());
    int dummy = 0;
    void* input = &dummy;
    void* output = &dummy;
    EXPECT_EQ(p.plugin->dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&input),
                                 &output),
              0);
    EXPECT_EQ(input, nullptr);
    EXPECT_EQ(output, nullptr);
}

// One plugin object takes the cases in order, so each refused index is checked against a current
// program of 2: 3, -1 and 1000 leave it at 2, while 0 and 1 are taken, which puts the bank at
// indices 0 to 2 on both builds.
TEST(Dispatcher, SetProgramKeepsToTheBank) {
    for (const char* path : {PLUGIN_PATH_Bare24, PLUGIN_PATH_Bare23}) {
        LoadedPlugin p(path);
        ASSERT_TRUE(p.create());
        struct {
            VstIntPtr value;
            VstInt32 expect;
        } cases[] = {{2, 2}, {3, 2}, {-1, 2}, {1000, 2}, {0, 0}, {1, 1}};
        for (auto c : cases) {
            p.plugin->setProgram(static_cast<VstInt32>(c.value));
            EXPECT_EQ(p.plugin->program(), c.expect) << "program " << c.value;
        }
    }
}

// An editor row adds note, the single notification the fixture must send for that call.
struct EditorRow {
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    float opt;
    VstIntPtr expect24;
    VstIntPtr expect23;
    VstInt32 note;  // what the fixture reports, 0 for nothing
};

// Rows run in order on one plugin, so effEditIdle and effEditClose arrive while the editor opened
// by the row before is still open. The builds differ only in their answers to effEditGetRect (1
// against 2) and effEditOpen (1 against 5), and effMainsChanged with 7 reports a resume just as 1
// does.
const EditorRow kEditorRows[] = {
    {effEditGetRect, 0, 0, 0, 1, 2, 0},
    {effEditOpen, 0, 0, 0, 1, 5, kNoteEditorOpen},
    {effEditIdle, 0, 0, 0, 0, 0, kNoteEditorIdle},
    {effEditClose, 0, 0, 0, 0, 0, kNoteEditorClose},
    {effEditKeyDown, 'x', 0x1ff, 258.7f, 1, 1, kNoteKeyDown},
    {effEditKeyUp, 'y', 3, 1.0f, 0, 0, kNoteKeyUp},
    {effSetEditKnobMode, 0, 2, 0, 1, 1, kNoteKnobMode},
    {effEditDraw, 0, 0, 0, 0, 0, 0},
    {effMainsChanged, 0, 0, 0, 0, 0, kNoteSuspend},
    {effMainsChanged, 0, 1, 0, 0, 0, kNoteResume},
    {effMainsChanged, 0, 7, 0, 0, 0, kNoteResume},
    {effOpen, 0, 0, 0, 0, 0, kNoteOpen},
    {effSetProgram, 0, 1, 0, 0, 0, kNoteSetProgram},
};

// For both fixture builds, checks that the editor flag is set, each row's return, and that each
// row yields exactly its note and no other.
TEST(Dispatcher, EditorOpcodesAndNotifications) {
    struct {
        const char* path;
        bool v24;
    } generations[] = {{PLUGIN_PATH_Fixture24, true}, {PLUGIN_PATH_Fixture23, false}};
    for (auto g : generations) {
        LoadedPlugin p(g.path);
        ASSERT_TRUE(p.create());
        EXPECT_TRUE(p.plugin->effect()->flags & effFlagsHasEditor);
        for (const EditorRow& row : kEditorRows) {
            // Clearing the recorded host calls first makes notes() hold only what this one call
            // reported.
            p.host.clearCalls();
            ERect* rect = nullptr;
            // Only effEditGetRect gets an argument, the address of rect, through which it hands
            // back its rectangle; every other row passes null.
            void* ptr = row.opcode == effEditGetRect ? static_cast<void*>(&rect) : nullptr;
            EXPECT_EQ(p.plugin->dispatch(row.opcode, row.index, row.value, ptr, row.opt),
                      g.v24 ? row.expect24 : row.expect23)
                << g.path << " opcode " << row.opcode;
            auto notes = p.notes();
            if (row.note)
                EXPECT_EQ(notes, std::vector<VstInt32>{row.note}) << "opcode " << row.opcode;
            else
                EXPECT_TRUE(notes.empty()) << "opcode " << row.opcode;
            // The rectangle must describe a 200 by 100 editor, whichever generation answered.
            if (row.opcode == effEditGetRect) {
                ASSERT_NE(rect, nullptr);
                EXPECT_EQ(rect->right - rect->left, 200);
                EXPECT_EQ(rect->bottom - rect->top, 100);
            }
        }
    }
}

// Key value and opt come back in one note: value 'k', and opt equal to the low byte of value plus
// the modifier shifted left by 8. For 0x1ff and 258.7f the key is 0xff and the modifier 2 (258
// truncated, low byte 0x02), so opt reads 0x2ff; -1.0f gives a modifier of 0xff, while NaN and
// 1e30f give 0.
TEST(Dispatcher, KeyCodesCarryCharacterVirtualKeyAndModifier) {
    LoadedPlugin p(PLUGIN_PATH_Fixture24);
    ASSERT_TRUE(p.create());
    struct {
        VstIntPtr value;
        float opt;
        int virt;
        int modifier;
    } cases[] = {{0x1ff, 258.7f, 0xff, 2}, {5, 3.9f, 5, 3}, {0, -1.0f, 0, 0xff},
                 {7, std::numeric_limits<float>::quiet_NaN(), 7, 0}, {8, 1e30f, 8, 0}};
    for (auto c : cases) {
        p.host.clearCalls();
        p.plugin->dispatch(effEditKeyDown, 'k', c.value, nullptr, c.opt);
        // The fixture reports keys through audioMasterVendorSpecific, so exactly one such call is
        // expected per key press.
        auto notes = p.host.callsWithOpcode(audioMasterVendorSpecific);
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0].value, 'k');
        EXPECT_EQ(static_cast<int>(notes[0].opt), c.virt | (c.modifier << 8));
    }
}

// With a null pointer each of these text opcodes must return 0 without writing anywhere.
TEST(Dispatcher, TextOpcodesWithoutABufferDoNothing) {
    LoadedPlugin p(PLUGIN_PATH_Fixture24);
    ASSERT_TRUE(p.create());
    for (VstInt32 opcode : {effSetProgramName, effGetProgramName, effGetParamLabel,
                            effGetParamDisplay, effGetParamName, effGetEffectName, effCanDo,
                            effGetProgramNameIndexed, effString2Parameter})
        EXPECT_EQ(p.plugin->dispatch(opcode, 0, 0, nullptr), 0) << opcode;
}

// The host's reply function is swapped in so the fixture's host-query wrappers can be seen passing
// the answers through.
TEST(HostCalls, WrappersAnswerForTheHost) {
    LoadedPlugin p(PLUGIN_PATH_Fixture24);
    ASSERT_TRUE(p.create());
    VstIntPtr pinAnswer = 0;
    p.host.answer = [&](const hosting::HostCall& c) -> VstIntPtr {
        if (c.opcode == audioMasterPinConnected) return pinAnswer;
        if (c.opcode == audioMasterGetSampleRate) return 88200;
        return 0;
    };
    // 2400 is what the host object answers for its version before versionAnswer is changed.
    EXPECT_EQ(p.plugin->dispatch(effVendorSpecific, kQueryMasterVersion), 2400);
    // The query reads the inverse of the host's pin reply: 0 from the host reads as connected (1),
    // and 1 reads as 0.
    EXPECT_EQ(p.plugin->dispatch(effVendorSpecific, kQueryInputConnected), 1);
    pinAnswer = 1;
    EXPECT_EQ(p.plugin->dispatch(effVendorSpecific, kQueryInputConnected), 0);
    auto pins = p.host.callsWithOpcode(audioMasterPinConnected);
    ASSERT_EQ(pins.size(), 2u);
    EXPECT_EQ(pins[0].value, 0);  // an input
    // The update query asks the host for its rate and keeps the 88200 it gets, so the plain rate
    // query then reads it too.
    EXPECT_EQ(p.plugin->dispatch(effVendorSpecific, kQueryUpdateSampleRate), 88200);
    EXPECT_EQ(p.plugin->dispatch(effVendorSpecific, kQuerySampleRate), 88200);
    // A version answer of 0 after construction reads as 1.
    p.host.versionAnswer = 0;
    EXPECT_EQ(p.plugin->dispatch(effVendorSpecific, kQueryMasterVersion), 1);
}

// Every way a host gives a rate follows one rule: a finite, positive rate
// that differs from the one held is stored and the effect told once, on the
// thread that set it; any other rate changes nothing and tells nothing.
TEST(HostCalls, ANewUsableRateIsStoredAndTellsTheEffectOnce) {
    // Four ways run the same steps, each on a fresh plugin: the first 48000 is stored and told,
    // the repeat and every zero, negative or non-finite rate keep 48000 silently, and 96000 then
    // 44100 are each stored and told.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    enum How { kSetSampleRate, kBlockSizeAndRate, kUpdateSampleRate };
    struct Case {
        How how;
        const char* path;
    } const ways[] = {{kSetSampleRate, PLUGIN_PATH_Fixture24},
                      {kSetSampleRate, PLUGIN_PATH_Fixture23},
                      {kBlockSizeAndRate, PLUGIN_PATH_Fixture23},
                      {kUpdateSampleRate, PLUGIN_PATH_Fixture24}};
    struct Step {
        float rate;
        VstIntPtr held;  // the rate held afterwards
        bool told;
    } const steps[] = {{48000.0f, 48000, true}, {48000.0f, 48000, false}, {0.0f, 48000, false},
                       {-96000.0f, 48000, false}, {nan, 48000, false},   {inf, 48000, false},
                       {-inf, 48000, false},      {96000.0f, 96000, true}, {44100.0f, 44100, true}};
    for (const Case& way : ways) {
        LoadedPlugin p(way.path);
        ASSERT_TRUE(p.create());
        float answer = 0.0f;
        // Only the update way sets answer; for the other ways it stays 0.
        p.host.answer = [&](const hosting::HostCall& c) -> VstIntPtr {
            // A host answers its rate as an integer; a non-finite one as 0.
            if (c.opcode == audioMasterGetSampleRate)
                return std::isfinite(answer) ? static_cast<VstIntPtr>(answer) : 0;
            return 0;
        };
        // Host calls are never cleared in this loop, so told is the running count of rate notes,
        // and each step may add at most one.
        size_t told = 0;
        for (const Step& step : steps) {
            SCOPED_TRACE(std::string(way.path) + " way " + std::to_string(way.how) + " rate " +
                         std::to_string(step.rate));
            switch (way.how) {
                case kSetSampleRate: p.plugin->setSampleRate(step.rate); break;
                case kBlockSizeAndRate:
                    // The 2.3 fixture answers 1 to this opcode whatever the rate, usable or not.
                    EXPECT_EQ(p.plugin->dispatch(effSetBlockSizeAndSampleRate, 0, 256, nullptr,
                                                 step.rate), 1);
                    break;
                case kUpdateSampleRate:
                    // The host's integer answer drives the update: NaN and the infinities arrive
                    // as 0 and -96000 as a negative integer, all of which must be refused.
                    answer = step.rate;
                    EXPECT_EQ(p.plugin->dispatch(effVendorSpecific, kQueryUpdateSampleRate),
                              step.held);
                    break;
            }
            // Whichever way set it, the held rate is read back through the same query after every
            // step.
            EXPECT_EQ(p.plugin->dispatch(effVendorSpecific, kQuerySampleRate), step.held);
            std::vector<hosting::HostCall> notes;
            for (const auto& c : p.host.callsWithOpcode(audioMasterVendorSpecific))
                if (c.index == kNoteSampleRateChanged) notes.push_back(c);
            ASSERT_EQ(notes.size(), told + (step.told ? 1 : 0));
            if (step.told) {
                // The note's value carries the rate just stored.
                EXPECT_EQ(notes.back().value, step.held);
            }
            told = notes.size();
        }
    }
}

}  // namespace
