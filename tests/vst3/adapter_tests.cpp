// The VST 3 builds of the six plug-ins through the host side, against their
// VST 2 builds: identity and class ids, the same samples for the same
// settings (changes at sample offsets against blocks split there), the
// program list, and state refused whole when it is not ours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/exported_symbols.h"
#include "hosting/plugin_host.h"
#include "hosting/vst3_host.h"
#include "tests/vst3/state_view.h"
#include "plugins/faroll/parameters.h"
#include "plugins/gelmira/parameters.h"
#include "plugins/hoverin/parameters.h"
#include "plugins/ilvane/parameters.h"
#include "plugins/tarn/parameters.h"
#include "plugins/vesk/parameters.h"

namespace {

using namespace hosting::vst3;
using vst3test::StateView;

struct Build {
    const char* name;
    const char* vst2;
    const char* vst3;
    const char* subCategories;
    const params::Row* rows;  // the plug-in's parameter table
};

const Build kBuilds[] = {
    {"Tarn", PLUGIN_PATH_Tarn, VST3_PATH_Tarn, "Fx|EQ", tarn::kParameters},
    {"Vesk", PLUGIN_PATH_Vesk, VST3_PATH_Vesk, "Fx|EQ", vesk::kParameters},
    {"Faroll", PLUGIN_PATH_Faroll, VST3_PATH_Faroll, "Fx|EQ", faroll::kParameters},
    {"Gelmira", PLUGIN_PATH_Gelmira, VST3_PATH_Gelmira, "Fx|Filter", gelmira::kParameters},
    {"Hoverin", PLUGIN_PATH_Hoverin, VST3_PATH_Hoverin, "Fx|Modulation", hoverin::kParameters},
    {"Ilvane", PLUGIN_PATH_Ilvane, VST3_PATH_Ilvane, "Fx|EQ", ilvane::kParameters},
};

// The effect's value for a host's normalised value: a stepped parameter's
// value names step k = round(value · steps); where the effect would read
// another step from the value itself, it is given what the row's mapping
// takes back from the k-th value in units.
float effectValue(const params::Row& row, double value) {
    if (row.kind != params::Kind::stepped) return static_cast<float>(value);
    const long k = std::lround(value * row.steps);
    const double span = double(row.maximum) - row.minimum;
    if (std::lround((double(row.toUnits(static_cast<float>(value))) - row.minimum) * row.steps / span) == k)
        return static_cast<float>(value);
    return row.fromUnits(static_cast<float>(row.minimum + span * double(k) / row.steps));
}

std::string trimmed(const std::string& text) {
    const size_t from = text.find_first_not_of(' ');
    return from == std::string::npos ? "" : text.substr(from, text.find_last_not_of(' ') + 1 - from);
}

std::string buildName(const testing::TestParamInfo<Build>& info) { return info.param.name; }

// The VST 2 build, driven as a host does.
struct Vst2 {
    explicit Vst2(const char* path) {
        std::string error;
        library = hosting::Library::load(path, error);
        EXPECT_TRUE(library) << error;
        plugin = hosting::Plugin::create(*library, host);
        EXPECT_TRUE(plugin);
    }
    ~Vst2() {
        plugin.reset();
        library.reset();
    }
    hosting::Host host;
    std::unique_ptr<hosting::Library> library;
    std::unique_ptr<hosting::Plugin> plugin;
};

class Vst3Build : public testing::TestWithParam<Build> {
protected:
    void SetUp() override {
        std::string error;
        module = Module::load(GetParam().vst3, error);
        ASSERT_TRUE(module) << error;
        ASSERT_EQ(module->classes().size(), 1u);
        instance = Instance::create(module, module->classes()[0].cid, error);
        ASSERT_TRUE(instance) << error;
    }
    std::shared_ptr<Module> module;
    std::unique_ptr<Instance> instance;
};

std::vector<float> noise(unsigned seed, size_t n) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> d(-0.5f, 0.5f);
    std::vector<float> s(n);
    for (float& v : s) v = d(random);
    return s;
}

// The identity hosts read, and a class id that a host recognises as the
// VST 2 build's successor: "VST", the unique id, nine characters of the name.
TEST_P(Vst3Build, HasTheIdentityOfItsVst2Build) {
    const Build& b = GetParam();
    Vst2 vst2(b.vst2);
    ASSERT_TRUE(vst2.plugin);
    const ClassInfo& c = module->classes()[0];
    // The effect's name; the plug-in's own where the effect tells none (Tarn).
    const std::string name = vst2.plugin->effectName().empty() ? b.name : vst2.plugin->effectName();
    EXPECT_EQ(c.name, name);
    EXPECT_EQ(c.vendor, vst2.plugin->vendorString());
    EXPECT_EQ(c.category, kVstAudioEffectClass);
    EXPECT_EQ(c.subCategories, b.subCategories);
    EXPECT_EQ(c.cardinality, kManyInstances);
    std::string expected = "565354";  // "VST"
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(vst2.plugin->effect()->uniqueID));
    expected += hex;
    for (size_t i = 0; i < 9; ++i) {
        std::snprintf(hex, sizeof hex, "%02X", i < name.size() ? std::tolower(static_cast<unsigned char>(name[i])) : 0);
        expected += hex;
    }
    EXPECT_EQ(toHex(c.cid), expected);
    EXPECT_TRUE(instance->controllerIsComponent());
    EXPECT_EQ(instance->inputChannels(), 2);
    EXPECT_EQ(instance->outputChannels(), 2);
    EXPECT_EQ(instance->canProcess(64), (vst2.plugin->effect()->flags & effFlagsCanDoubleReplacing) != 0);
    EXPECT_EQ(exportedSymbols(module->path()), (std::set<std::string>{"GetPluginFactory", "ModuleEntry", "ModuleExit"}));
    // Parameters keep their VST 2 indexes and names.
    const int numParams = vst2.plugin->effect()->numParams;
    const int numPrograms = vst2.plugin->effect()->numPrograms;
    // Then the program list's parameter (where programs hold values), then the bypass.
    ASSERT_EQ(instance->parameterCount(), numParams + (numPrograms > 1 ? 1 : 0) + 1);
    auto bypass = instance->parameter(instance->parameterCount() - 1);
    ASSERT_TRUE(bypass);
    EXPECT_EQ(bypass->stepCount, 1);
    EXPECT_TRUE(bypass->flags & ParameterInfo::kIsBypass);
    EXPECT_EQ(instance->valueText(bypass->id, 1.0).value_or("?"), "On");
    EXPECT_EQ(instance->textValue(bypass->id, "Off").value_or(-1), 0.0);
    for (int i = 0; i < numParams; ++i) {
        auto p = instance->parameter(i);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->id, static_cast<ParamID>(i));
        // The title a host with room shows; the short one as the VST 2 build names it.
        EXPECT_EQ(p->title, trimmed(params::titleOf(GetParam().rows[i])));
        EXPECT_EQ(p->shortTitle, trimmed(vst2.plugin->parameterName(i)));
        EXPECT_TRUE(p->flags & ParameterInfo::kCanAutomate);
        if (GetParam().rows[i].kind != params::Kind::stepped) {
            EXPECT_EQ(instance->parameterValue(p->id), vst2.plugin->getParameter(i));
        }
        // The current value's text is the VST 2 display.
        EXPECT_EQ(instance->valueText(p->id, instance->parameterValue(p->id)).value_or("?"), vst2.plugin->parameterDisplay(i));
    }
    if (numPrograms > 1) {
        auto program = instance->parameter(numParams);
        ASSERT_TRUE(program);
        EXPECT_EQ(program->stepCount, numPrograms - 1);
        EXPECT_TRUE(program->flags & ParameterInfo::kIsProgramChange);
        for (int k = 0; k < numPrograms; ++k)
            EXPECT_EQ(instance->valueText(program->id, double(k) / (numPrograms - 1)).value_or("?"),
                      vst2.plugin->programNameIndexed(k).value_or("!"));
    }
}

// Every parameter as its table row has it: units, steps, named values as a
// list, the default; the text of any value is the VST 2 build's display at
// that value, and a text typed as displayed comes back as a value showing
// the same text. A trigger shows the display of 0 and takes no typed value.
TEST_P(Vst3Build, ParametersAreTheirTableRows) {
    const Build& b = GetParam();
    Vst2 vst2(b.vst2);
    ASSERT_TRUE(vst2.plugin);
    vst2.plugin->dispatch(effOpen);
    const int numParams = vst2.plugin->effect()->numParams;
    std::mt19937 random(11);
    for (int i = 0; i < numParams; ++i) {
        const params::Row& row = b.rows[i];
        SCOPED_TRACE(row.name);
        auto p = instance->parameter(i);
        ASSERT_TRUE(p);
        const int steps = row.kind == params::Kind::stepped ? row.steps : row.kind == params::Kind::continuous ? 0 : 1;
        EXPECT_EQ(p->stepCount, steps);
        // The default as the host sees it: the effect's, or its step.
        vst2.plugin->setParameter(i, row.defaultValue);
        EXPECT_EQ(instance->valueText(p->id, p->defaultValue).value_or("?"), vst2.plugin->parameterDisplay(i));
        if (steps) {
            EXPECT_EQ(p->defaultValue * steps, std::round(p->defaultValue * steps));
        } else {
            EXPECT_EQ(p->defaultValue, row.defaultValue);
        }
        EXPECT_EQ(bool(p->flags & ParameterInfo::kIsList), row.valueNames != nullptr);
        const bool named = row.kind == params::Kind::continuous || row.kind == params::Kind::stepped;
        EXPECT_EQ(p->units, named && !row.valueNames && row.label ? trimmed(row.label) : "");

        std::vector<double> values = {0.0, 1e-7, 0.1, 0.25, 1.0 / 3, 0.5, 0.7, 0.999, 1.0};
        for (int k = 0; k <= steps; ++k) values.push_back(steps ? double(k) / steps : 0.0);
        for (int k = 0; k < 24; ++k) values.push_back(std::uniform_real_distribution<double>(0, 1)(random));
        for (double v : values) {
            vst2.plugin->setParameter(i, effectValue(row, v));
            const std::string shown = vst2.plugin->parameterDisplay(i);
            const auto text = instance->valueText(p->id, v);
            ASSERT_TRUE(text);
            EXPECT_EQ(*text, shown) << "at " << v;
            if (row.valueNames && steps) {
                const int k = static_cast<int>(std::lround(v * steps));
                if (v == double(k) / steps) {  // the list's entry k
                    EXPECT_EQ(*text, row.valueNames[k]);
                    EXPECT_EQ(instance->textValue(p->id, row.valueNames[k]).value_or(-1), v);
                }
            }
            // A stepped value's text is typed back where it is a step's.
            if (trimmed(shown).empty() || (steps && v * steps != std::round(v * steps))) continue;
            const auto typed = instance->textValue(p->id, shown);
            if (row.kind == params::Kind::trigger) {
                EXPECT_FALSE(typed);
                continue;
            }
            ASSERT_TRUE(typed) << "'" << shown << "' typed for " << v;
            EXPECT_EQ(instance->valueText(p->id, *typed).value_or("?"), shown) << "'" << shown << "' typed for " << v;
        }
        EXPECT_FALSE(instance->textValue(p->id, "loud"));
        // Beyond the displays' range, unless the row's own parse takes it.
        if (row.kind == params::Kind::continuous && !row.parse) {
            EXPECT_FALSE(instance->textValue(p->id, "1e30"));
        }
    }
}

// The same samples as the VST 2 build for the same changes: changes at
// sample offsets of a VST 3 block (several in a block, one parameter more
// than once, two at one sample) equal the VST 2 block split at those samples
// with the changes made there; a block of no frames makes its changes at
// once. Both precisions, in place and into other buffers.
TEST_P(Vst3Build, ChangesAtSampleOffsetsSoundAsTheVst2BuildSplitThere) {
    const Build& b = GetParam();
    for (int precision : {32, 64}) {
        if (!instance->canProcess(precision)) continue;
        SCOPED_TRACE(precision);
        SetUp();  // a fresh instance per precision
        Vst2 vst2(b.vst2);
        ASSERT_TRUE(vst2.plugin);
        const int numParams = vst2.plugin->effect()->numParams;
        const double rate = 48000;
        const int block = 256, blocks = 24;
        vst2.plugin->dispatch(effOpen);
        vst2.plugin->setSampleRate(static_cast<float>(rate));
        vst2.plugin->setBlockSize(block);
        // Designs at this rate, as the VST 3 build makes them on setup.
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < numParams; ++i) vst2.plugin->setParameter(i, vst2.plugin->getParameter(i));
        vst2.plugin->resume();
        ASSERT_TRUE(instance->start(rate, block, precision));

        struct Change {
            int offset, index;
            double value;
        };
        const std::vector<float> left = noise(1, block * blocks), right = noise(2, block * blocks);
        std::mt19937 random(7);
        for (int n = 0; n < blocks; ++n) {
            SCOPED_TRACE(n);
            // Up to four changes, in the order of their samples; every fifth
            // block has no frames. Triggers (a Reset) are left alone: they act once.
            const int frames = n % 5 == 4 ? 0 : block;
            std::vector<Change> changes;
            const int count = static_cast<int>(random() % 5);
            for (int k = 0; k < count; ++k) {
                Change c{static_cast<int>(random() % block), static_cast<int>(random() % numParams),
                         (random() % 1000) / 999.0};
                if (b.rows[c.index].kind == params::Kind::trigger) continue;
                if (frames == 0) c.offset = 0;
                if (k == 1 && !changes.empty()) c.offset = changes[0].offset;  // two at one sample
                if (k == 3 && !changes.empty()) c.index = changes[0].index;   // one parameter again
                changes.push_back(c);
            }
            std::stable_sort(changes.begin(), changes.end(), [](const Change& x, const Change& y) { return x.offset < y.offset; });
            for (const Change& c : changes) ASSERT_TRUE(instance->setParameter(static_cast<ParamID>(c.index), c.value, c.offset));

            const bool inPlace = n % 2 == 0;
            std::vector<double> l2(left.begin() + n * block, left.begin() + n * block + frames);
            std::vector<double> r2(right.begin() + n * block, right.begin() + n * block + frames);
            std::vector<double> l3 = l2, r3 = r2, lo(frames, 9.0), ro(frames, 9.0);
            std::vector<float> f2l(l2.begin(), l2.end()), f2r(r2.begin(), r2.end());
            std::vector<float> f3l = f2l, f3r = f2r, flo(frames, 9.0f), fro(frames, 9.0f);
            if (precision == 64) {
                double* in[2] = {l3.data(), r3.data()};
                double* out[2] = {lo.data(), ro.data()};
                ASSERT_EQ(instance->process(in, inPlace ? in : out, frames), kResultOk);
                if (inPlace) lo = l3, ro = r3;
            } else {
                float* in[2] = {f3l.data(), f3r.data()};
                float* out[2] = {flo.data(), fro.data()};
                ASSERT_EQ(instance->process(in, inPlace ? in : out, frames), kResultOk);
                if (inPlace) flo = f3l, fro = f3r;
            }
            // The VST 2 build: each run of frames, then the changes at its end.
            int from = 0;
            for (size_t k = 0; k <= changes.size(); ++k) {
                const int to = k < changes.size() ? changes[k].offset : frames;
                if (to > from) {
                    if (precision == 64) {
                        double* ch[2] = {l2.data() + from, r2.data() + from};
                        vst2.plugin->processDoubleReplacing(ch, ch, to - from);
                    } else {
                        float* ch[2] = {f2l.data() + from, f2r.data() + from};
                        vst2.plugin->processReplacing(ch, ch, to - from);
                    }
                    from = to;
                }
                if (k < changes.size())
                    vst2.plugin->setParameter(changes[k].index, effectValue(b.rows[changes[k].index], changes[k].value));
            }
            for (int i = 0; i < frames; ++i) {
                if (precision == 64) {
                    ASSERT_EQ(lo[i], l2[i]) << "sample " << i;
                    ASSERT_EQ(ro[i], r2[i]) << "sample " << i;
                } else {
                    ASSERT_EQ(flo[i], f2l[i]) << "sample " << i;
                    ASSERT_EQ(fro[i], f2r[i]) << "sample " << i;
                }
            }
            // Input buffers of another output stay as they were.
            if (!inPlace && precision == 32) {
                ASSERT_EQ(f3l, std::vector<float>(left.begin() + n * block, left.begin() + n * block + frames));
            }
        }
    }
}

// An empty block carries its changes into the effect; the program list's
// parameter selects a program as the VST 2 build's setProgram does.
TEST_P(Vst3Build, EmptyBlocksAndProgramChangesReachTheEffect) {
    ASSERT_TRUE(instance->start(44100, 64, 32));
    const ParamID first = 0;
    instance->setParameter(first, 0.25);
    float* none[2] = {nullptr, nullptr};
    ASSERT_EQ(instance->process(none, none, 0), kResultOk);
    auto state = instance->componentState();
    ASSERT_TRUE(state);
    EXPECT_EQ(StateView(*state).values[0], 0.25f);

    auto program = instance->parameter(instance->parameterCount() - 2);
    if (!program || !(program->flags & ParameterInfo::kIsProgramChange)) return;
    instance->setParameter(program->id, 1.0);
    ASSERT_EQ(instance->process(none, none, 0), kResultOk);
    state = instance->componentState();
    EXPECT_EQ(StateView(*state).program, program->stepCount);
}

// The state comes back whole in a fresh instance: every value, the
// program, the bypass, and every program's values and name. A stream that
// is not ours, of an unknown version, corrupt or cut short anywhere is
// refused and changes nothing.
TEST_P(Vst3Build, StateRoundTripsAndIsRefusedWholeWhenNotOurs) {
    ASSERT_TRUE(instance->start(44100, 64, 32));
    int numParams = 0;
    for (int32 i = 0; i < instance->parameterCount(); ++i)
        numParams += !(instance->parameter(i)->flags & (ParameterInfo::kIsProgramChange | ParameterInfo::kIsBypass));
    auto program = instance->parameter(numParams);
    const bool programs = program && (program->flags & ParameterInfo::kIsProgramChange);
    float* none[2] = {nullptr, nullptr};
    // With programs: program 1 gets values of its own, then program 0 is
    // current with others. Every value off its default.
    auto setAll = [&](double base) {
        for (int i = 0; i < numParams; ++i)
            if (GetParam().rows[i].kind != params::Kind::trigger) instance->setParameter(i, base + 0.6 * i / numParams);
        ASSERT_EQ(instance->process(none, none, 0), kResultOk);
    };
    if (programs) {
        instance->setParameter(program->id, 1.0 / program->stepCount);
        ASSERT_EQ(instance->process(none, none, 0), kResultOk);
        setAll(0.3);
        instance->setParameter(program->id, 0.0);
        ASSERT_EQ(instance->process(none, none, 0), kResultOk);
    }
    setAll(0.1);
    auto bypass = instance->parameter(instance->parameterCount() - 1);
    instance->setParameter(bypass->id, 1.0);
    ASSERT_EQ(instance->process(none, none, 0), kResultOk);
    auto saved = instance->componentState();
    ASSERT_TRUE(saved);
    const StateView view(*saved);
    ASSERT_EQ(view.end, saved->size());
    EXPECT_EQ(view.version, 2);
    EXPECT_EQ(view.count, numParams);
    EXPECT_EQ(view.bypass, 1.0f);
    ASSERT_EQ(view.programs, programs ? program->stepCount + 1 : 1);
    EXPECT_EQ(view.programValues[0], view.values);
    if (programs) {
        EXPECT_EQ(view.program, 0);
        EXPECT_NE(view.programValues[1], view.values);  // program 1 kept its own
        for (int p = 0; p < view.programs; ++p)
            EXPECT_EQ(view.names[p], instance->valueText(program->id, double(p) / program->stepCount).value_or("?"));
    }

    std::string error;
    auto fresh = Instance::create(module, module->classes()[0].cid, error);
    ASSERT_TRUE(fresh) << error;
    auto before = fresh->componentState();
    for (size_t cut = 0; cut < saved->size(); ++cut) {
        std::vector<char> part(saved->begin(), saved->begin() + static_cast<long>(cut));
        ASSERT_FALSE(fresh->setComponentState(part)) << "cut at " << cut;
    }
    EXPECT_EQ(fresh->componentState(), before);
    // Spoilt: each changes one part of the state.
    auto spoilt = [&](size_t at, auto value) {
        std::vector<char> bytes = *saved;
        std::memcpy(bytes.data() + at, &value, sizeof value);
        return bytes;
    };
    std::vector<std::pair<const char*, std::vector<char>>> bad = {
        {"tag", spoilt(0, 'X')},
        {"version 0", spoilt(4, uint32(0))},
        {"version 3", spoilt(4, uint32(3))},
        {"program", spoilt(8, int32(view.programs))},
        {"parameter count", spoilt(12, int32(numParams + 1))},
        {"program count", spoilt(16, int32(view.programs + 1))},
        {"value above 1", spoilt(view.valuesAt, 2.0f)},
        {"value not a number", spoilt(view.valuesAt + 4 * (numParams - 1), std::nanf(""))},
        {"bypass between", spoilt(view.bypassAt, 0.5f)},
        {"name too long", spoilt(view.nameAt.back(), uint32(256))},
        {"name past the end", spoilt(view.nameAt.back(), uint32(200))},
        {"program value below 0", spoilt(view.end - 4, -0.5f)},
    };
    if (!view.names.back().empty()) bad.push_back({"zero byte in a name", spoilt(view.nameAt.back() + 4, '\0')});
    for (const auto& [what, bytes] : bad) {
        EXPECT_FALSE(fresh->setComponentState(bytes)) << what;
        EXPECT_EQ(fresh->componentState(), before) << what;
    }

    ASSERT_TRUE(fresh->setComponentState(*saved));
    EXPECT_EQ(fresh->componentState(), saved);
    // Setting up processing afterwards (designs made again at the host's
    // rate) keeps every value, a Reset among them.
    ASSERT_TRUE(fresh->start(96000, 128, 32));
    EXPECT_EQ(fresh->componentState(), saved);
    // Its controller shows the values the state holds (a stepped one, its step).
    auto shows = [&](const std::vector<float>& values) {
        for (int i = 0; i < numParams; ++i) {
            const params::Row& row = GetParam().rows[i];
            char text[params::kDisplayLength + 1] = {};
            row.display(row.kind == params::Kind::trigger ? 0.0f : values[i], text);
            EXPECT_EQ(fresh->valueText(i, fresh->parameterValue(i)).value_or("?"), text) << i;
            if (row.kind != params::Kind::stepped) {
                EXPECT_EQ(fresh->parameterValue(i), values[i]) << i;
            }
        }
    };
    shows(view.values);
    EXPECT_EQ(fresh->parameterValue(bypass->id), 1.0);
    if (!programs) return;
    // Program 1 selected in the fresh instance has the values it was given,
    // and the controller shows them.
    fresh->setParameter(program->id, 1.0 / program->stepCount);
    ASSERT_EQ(fresh->process(none, none, 0), kResultOk);
    const StateView switched(*fresh->componentState());
    EXPECT_EQ(switched.program, 1);
    EXPECT_EQ(switched.values, view.programValues[1]);
    shows(view.programValues[1]);
}

// Program names travel in the state; a state of the first version (the
// current program's values and the bypass) still loads, leaving the other
// programs as they were.
TEST_P(Vst3Build, StateHoldsProgramNamesAndLoadsTheFirstVersion) {
    ASSERT_TRUE(instance->start(44100, 64, 32));
    auto saved = instance->componentState();
    ASSERT_TRUE(saved);
    const StateView view(*saved);
    // The last program renamed.
    std::vector<char> renamed(saved->begin(), saved->begin() + static_cast<long>(view.nameAt.back()));
    const std::string name = "Warm";
    const uint32 length = static_cast<uint32>(name.size());
    renamed.insert(renamed.end(), reinterpret_cast<const char*>(&length), reinterpret_cast<const char*>(&length) + 4);
    renamed.insert(renamed.end(), name.begin(), name.end());
    const auto* last = reinterpret_cast<const char*>(view.programValues.back().data());
    renamed.insert(renamed.end(), last, last + 4 * view.count);
    ASSERT_TRUE(instance->setComponentState(renamed));
    EXPECT_EQ(StateView(*instance->componentState()).names.back(), name);
    auto program = instance->parameter(view.count);
    if (program && (program->flags & ParameterInfo::kIsProgramChange)) {
        EXPECT_EQ(instance->valueText(program->id, 1.0).value_or("?"), name);
    }

    // Version 1: tag, 1, program, count, values, bypass.
    std::vector<float> values(view.values.size());
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = GetParam().rows[i].kind == params::Kind::trigger  ? 0.0f
                    : GetParam().rows[i].kind == params::Kind::toggle ? 1.0f - GetParam().rows[i].defaultValue
                                                                      : 0.2f + 0.5f * float(i) / float(values.size());
    std::vector<char> first(saved->begin(), saved->begin() + 16);
    const uint32 one = 1;
    std::memcpy(first.data() + 4, &one, 4);
    first.insert(first.end(), reinterpret_cast<const char*>(values.data()),
                 reinterpret_cast<const char*>(values.data()) + 4 * values.size());
    const float on = 1.0f;
    first.insert(first.end(), reinterpret_cast<const char*>(&on), reinterpret_cast<const char*>(&on) + 4);
    ASSERT_TRUE(instance->setComponentState(first));
    const StateView loaded(*instance->componentState());
    EXPECT_EQ(loaded.values, values);
    EXPECT_EQ(loaded.bypass, 1.0f);
    EXPECT_EQ(loaded.names.back(), name);
    for (size_t p = 1; p < loaded.programValues.size(); ++p) EXPECT_EQ(loaded.programValues[p], view.programValues[p]);
    first.pop_back();
    EXPECT_FALSE(instance->setComponentState(first));
}

// Bypass crossfades to the input and back, starting at the change's sample,
// with no step larger than the signals' own: bypassed, the output is the
// input; back, it is the effect's own (which kept running) to the sample.
TEST_P(Vst3Build, BypassCrossfadesWithoutAClick) {
    const Build& b = GetParam();
    constexpr int kFade = 256;  // the adapter's crossfade, in frames
    const int block = 256, blocks = 16;
    const double rate = 48000;
    Vst2 vst2(b.vst2);
    ASSERT_TRUE(vst2.plugin);
    const int numParams = vst2.plugin->effect()->numParams;
    vst2.plugin->dispatch(effOpen);
    vst2.plugin->setSampleRate(static_cast<float>(rate));
    vst2.plugin->setBlockSize(block);
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < numParams; ++i) vst2.plugin->setParameter(i, vst2.plugin->getParameter(i));
    vst2.plugin->resume();
    vst2.plugin->setParameter(0, 0.9f);
    ASSERT_TRUE(instance->start(rate, block, 32));
    instance->setParameter(0, 0.9);
    auto bypass = instance->parameter(instance->parameterCount() - 1);
    ASSERT_TRUE(bypass && (bypass->flags & ParameterInfo::kIsBypass));
    const long on = 4 * block + 100, off = 11 * block + 50;

    std::vector<float> dry(block * blocks), wet, out;
    for (size_t n = 0; n < dry.size(); ++n) dry[n] = 0.5f * std::sin(2 * M_PI * 440.0 * double(n) / rate);
    wet = dry;
    out = dry;
    for (int k = 0; k < blocks; ++k) {
        float* w[2] = {wet.data() + k * block, wet.data() + k * block};
        std::vector<float> right(dry.begin() + k * block, dry.begin() + (k + 1) * block);
        float* wr[2] = {w[0], right.data()};
        vst2.plugin->processReplacing(wr, wr, block);
        if (on / block == k) instance->setParameter(bypass->id, 1.0, on % block);
        if (off / block == k) instance->setParameter(bypass->id, 0.0, off % block);
        std::vector<float> r3(dry.begin() + k * block, dry.begin() + (k + 1) * block);
        float* o[2] = {out.data() + k * block, r3.data()};
        ASSERT_EQ(instance->process(o, o, block), kResultOk);
    }
    for (long n = 1; n < static_cast<long>(out.size()); ++n) {
        if (n < on || n >= off + kFade) {
            ASSERT_EQ(out[n], wet[n]) << "sample " << n;
        } else if (n >= on + kFade - 1 && n < off) {
            ASSERT_EQ(out[n], dry[n]) << "sample " << n;
        }
        const double step = std::fabs(double(out[n]) - out[n - 1]);
        const double own = std::max(std::fabs(double(wet[n]) - wet[n - 1]), std::fabs(double(dry[n]) - dry[n - 1]));
        ASSERT_LE(step, own + std::fabs(double(wet[n]) - dry[n]) / kFade + 1e-6) << "sample " << n;
    }
    // The bypass is part of the state.
    auto state = instance->componentState();
    ASSERT_TRUE(state);
    EXPECT_EQ(StateView(*state).bypass, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Suite, Vst3Build, testing::ValuesIn(kBuilds), buildName);

}  // namespace
