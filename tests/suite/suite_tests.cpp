// What every plug-in of the suite shares as a host sees it, one row a plug-in:
// identity and flags, texts within their limits and written without padding,
// programs, indexes outside the range, non-finite parameter values that
// change nothing, processing in place and from separate buffers, automation
// while processing, and silence that settles without denormals.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/suite/suite_plugins.h"
#include "tests/suite/suite_rows.h"
#include "tests/support/exported_symbols.h"
#include "tests/support/loaded_plugin.h"
#include "tests/support/signal.h"

namespace {

using suite::PluginRow;

class Suite : public ::testing::TestWithParam<PluginRow> {
protected:
    const PluginRow& row() const { return GetParam(); }
    // A fresh instance at 44100 Hz, resumed, as a host starts one.
    std::unique_ptr<LoadedPlugin> start() {
        auto p = std::make_unique<LoadedPlugin>(row().path);
        EXPECT_TRUE(p->create());
        p->plugin->setSampleRate(44100.0f);
        p->plugin->setBlockSize(512);
        p->plugin->resume();
        return p;
    }
};

TEST_P(Suite, IdentityFlagsAndEditorSize) {
    auto p = start();
    AEffect* e = p->plugin->effect();
    EXPECT_EQ(e->uniqueID, row().uniqueId);
    EXPECT_EQ(e->numInputs, 2);
    EXPECT_EQ(e->numOutputs, 2);
    EXPECT_EQ(e->numParams, row().parameters);
    EXPECT_EQ(e->numPrograms, row().programs);
    EXPECT_EQ(e->flags, row().flags);
    EXPECT_EQ(p->plugin->effectName(), row().effectName);
    EXPECT_EQ(p->plugin->vendorString(), row().vendor);
    EXPECT_EQ(p->plugin->productString(), row().product);
    EXPECT_EQ(p->plugin->vendorVersion(), row().vendorVersion);
    auto rect = p->plugin->editorRect();
    if (row().editorWidth == 0) {
        EXPECT_FALSE(rect.has_value());
        return;
    }
    ASSERT_TRUE(rect.has_value());
    EXPECT_EQ(rect->right - rect->left, row().editorWidth);
    EXPECT_EQ(rect->bottom - rect->top, row().editorHeight);
}

// What the plug-ins leave to the base, and what the library shows a loader:
// the record's entries, the interface version and category, no chunks, no
// tail, no "can do", identity texts answered only where there is a text (and
// never written through a null pointer), no question to the host about time,
// and the entry points of its generation as its only exports.
TEST_P(Suite, AnswersLeftToTheBaseAndItsExports) {
    auto p = start();
    hosting::Plugin& plugin = *p->plugin;
    AEffect* e = plugin.effect();
    EXPECT_EQ(e->version, 1);
    EXPECT_NE(e->process, nullptr);
    EXPECT_NE(e->processReplacing, nullptr);
    EXPECT_EQ(e->processDoubleReplacing != nullptr, row().doublePrecision);
    EXPECT_EQ(plugin.dispatch(effGetVstVersion), row().generation * 100);
    EXPECT_EQ(plugin.dispatch(effGetPlugCategory), row().plugCategory);
    EXPECT_EQ(plugin.dispatch(effGetTailSize), 0);
    EXPECT_EQ(plugin.dispatch(effGetChunk), 0);
    for (const char* question : {"plugAsChannelInsert", "receiveVstEvents", "receiveVstMidiEvent",
                                 "receiveVstTimeInfo"}) {
        std::string text = question;
        EXPECT_EQ(plugin.dispatch(effCanDo, 0, 0, text.data()), 0) << question;
    }
    const std::pair<VstInt32, const char*> identity[] = {
        {effGetEffectName, row().effectName}, {effGetVendorString, row().vendor},
        {effGetProductString, row().product}};
    for (const auto& [opcode, text] : identity) {
        char buffer[80] = {};
        EXPECT_EQ(plugin.dispatch(opcode, 0, 0, buffer), *text ? 1 : 0) << "opcode " << opcode;
        EXPECT_EQ(plugin.dispatch(opcode, 0, 0, nullptr), 0) << "opcode " << opcode << ", no buffer";
    }
    std::vector<float> l = testsignal::noise(512), r = l;
    plugin.processStereo(l, r);
    EXPECT_TRUE(p->host.callsWithOpcode(audioMasterGetTime).empty());

    using Names = std::set<std::string>;
    const Names exports = row().generation == 23 ? Names{"main"} : Names{"VSTPluginMain", "main"};
    EXPECT_EQ(exportedSymbols(row().path), exports);
    EXPECT_STREQ(p->library->entryName(), row().generation == 23 ? "main" : "VSTPluginMain");
}

// The editor's rectangle is known before it first opens; it opens and closes
// again and again with changes while open and while closed, and an effect
// closed with its editor open frees it.
TEST_P(Suite, EditorOpensAndClosesAgainAndAgain) {
    auto p = start();
    auto rect = p->plugin->editorRect();
    ASSERT_TRUE(rect.has_value());
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    const int last = row().parameters - 1;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p->plugin->dispatch(effEditOpen), 1);
        p->plugin->dispatch(effEditIdle);
        p->plugin->setParameter(0, 0.1f * i);
        p->plugin->dispatch(effEditClose);
        p->plugin->setParameter(last, 0.2f * i);  // closed: nothing to show
    }
    p->plugin->dispatch(effEditOpen);
}

TEST_P(Suite, EveryParameterHasANameAndTextsWithinTheirLimits) {
    auto p = start();
    for (int i = 0; i < row().parameters; ++i) {
        const auto name = p->plugin->probeText(effGetParamName, i);
        EXPECT_FALSE(name.text.empty()) << i;
        EXPECT_LE(name.touched, row().nameBytes) << i;
        EXPECT_LE(p->plugin->probeText(effGetParamLabel, i).touched, row().labelBytes) << i;
        for (float v : {0.0f, 0.37f, 1.0f}) {
            p->plugin->setParameter(i, v);
            EXPECT_LE(p->plugin->probeText(effGetParamDisplay, i).touched, row().displayBytes)
                << i << " at " << v;
        }
    }
}

// What a text opcode wrote: nothing, or its text and one terminator. A host
// that hands a buffer just big enough for the text is never written past it.
void expectTextAndTerminatorOnly(const hosting::TextProbe& probe, const std::string& what) {
    if (probe.touched > 0) {
        EXPECT_EQ(probe.touched, int(probe.text.size()) + 1) << what << " \"" << probe.text << "\"";
    }
}

// Every text opcode, with the values and programs that change its text:
// exactly the text's length plus one byte, never padding to the limit.
TEST_P(Suite, EveryTextOpcodeWritesItsTextAndOneTerminator) {
    auto p = start();
    hosting::Plugin& plugin = *p->plugin;
    struct Identity {
        VstInt32 opcode;
        const char* text;
    } const identity[] = {{effGetEffectName, row().effectName},
                          {effGetVendorString, row().vendor},
                          {effGetProductString, row().product}};
    for (const Identity& id : identity) {
        const auto probe = plugin.probeText(id.opcode);
        EXPECT_EQ(probe.text, id.text) << "opcode " << id.opcode;
        EXPECT_EQ(probe.touched, *id.text ? int(std::strlen(id.text)) + 1 : 0) << "opcode " << id.opcode;
    }
    for (VstInt32 op : {effShellGetNextPlugin, effGetErrorText})
        expectTextAndTerminatorOnly(plugin.probeText(op), "opcode " + std::to_string(op));
    for (int i = 0; i < row().parameters; ++i) {
        const std::string at = "parameter " + std::to_string(i);
        const auto name = plugin.probeText(effGetParamName, i);
        EXPECT_EQ(name.touched, int(name.text.size()) + 1) << at;
        expectTextAndTerminatorOnly(plugin.probeText(effGetParamLabel, i), at + " label");
        for (float v : {0.0f, 0.01f, 0.37f, 0.5f, 0.99f, 1.0f, -1.0f, 2.0f, 1e30f}) {
            plugin.setParameter(i, v);
            expectTextAndTerminatorOnly(plugin.probeText(effGetParamDisplay, i),
                                        at + " display at " + std::to_string(v));
        }
    }
    for (int k = 0; k < row().programs; ++k) {
        plugin.setProgram(k);
        const auto current = plugin.probeText(effGetProgramName);
        EXPECT_EQ(current.touched, int(current.text.size()) + 1) << "program " << k;
        expectTextAndTerminatorOnly(plugin.probeText(effGetProgramNameIndexed, k),
                                    "program " + std::to_string(k) + " indexed");
    }
}

TEST_P(Suite, IndexesOutsideTheRangeAreIgnored) {
    auto p = start();
    const int n = row().parameters;
    std::vector<float> before;
    for (int i = 0; i < n; ++i) before.push_back(p->plugin->getParameter(i));
    for (VstInt32 bad : {-1, n, 1000, n + 1000, INT_MIN, INT_MAX}) {
        p->plugin->setParameter(bad, 0.3f);
        EXPECT_EQ(p->plugin->getParameter(bad), 0.0f) << bad;
        for (VstInt32 op : {effGetParamName, effGetParamLabel, effGetParamDisplay})
            EXPECT_EQ(p->plugin->probeText(op, bad).touched, 0) << "opcode " << op << " index " << bad;
    }
    for (int i = 0; i < n; ++i) EXPECT_EQ(p->plugin->getParameter(i), before[i]) << i;

    // Program numbers: the current program, its name and the values stay.
    const int current = row().programs - 1;
    p->plugin->setProgram(current);
    p->plugin->setParameter(0, 0.2f);
    const float value = p->plugin->getParameter(0);
    const std::string name = p->plugin->programName();
    for (VstInt32 bad : {-1, row().programs, -100000, INT_MAX}) {
        p->plugin->setProgram(bad);
        EXPECT_EQ(p->plugin->program(), current) << bad;
        EXPECT_EQ(p->plugin->probeText(effGetProgramNameIndexed, bad).touched, 0) << bad;
        EXPECT_FALSE(p->plugin->programNameIndexed(bad).has_value()) << bad;
    }
    EXPECT_EQ(p->plugin->programName(), name);
    EXPECT_EQ(p->plugin->getParameter(0), value);
}

// A program's name until it is renamed, and a renamed program keeping its
// name while others keep theirs.
TEST_P(Suite, ProgramNamesAreTheDefaultUntilRenamed) {
    auto p = start();
    hosting::Plugin& plugin = *p->plugin;
    const std::string base = row().programBase;
    auto defaultName = [&](int k) { return row().numberedNames ? base + " " + std::to_string(k + 1) : base; };
    for (int k = 0; k < row().programs; ++k) {
        plugin.setProgram(k);
        EXPECT_EQ(plugin.programName(), defaultName(k)) << k;
        if (row().indexedNames) {
            EXPECT_EQ(plugin.programNameIndexed(k), base) << k;
            EXPECT_EQ(plugin.programNameIndexed(k, 7), base) << k << ", category ignored";
        } else {
            EXPECT_EQ(plugin.probeText(effGetProgramNameIndexed, k).touched, 0) << k;
        }
    }
    const int renamed = std::min(3, row().programs - 1), other = (renamed + 1) % row().programs;
    plugin.setProgram(renamed);
    plugin.setProgramName("Mine");
    EXPECT_EQ(plugin.programName(), "Mine");
    if (row().indexedNames) {
        EXPECT_EQ(plugin.programNameIndexed(renamed), "Mine");
        if (other != renamed) {
            EXPECT_EQ(plugin.programNameIndexed(other), base);
        }
    }
    plugin.setProgram(other);
    EXPECT_EQ(plugin.programName(), other == renamed ? "Mine" : defaultName(other));
    plugin.setProgram(renamed);
    EXPECT_EQ(plugin.programName(), "Mine");
    if (row().numberedNames) {  // named the base again, it is numbered again
        plugin.setProgramName(base);
        EXPECT_EQ(plugin.programName(), defaultName(renamed));
    }
}

TEST_P(Suite, ProgramsAreSelectedAndNamedWithinTheirLimit) {
    auto p = start();
    EXPECT_EQ(p->plugin->programName(), row().firstProgramName);
    for (int k = 0; k < row().programs; ++k) {
        p->plugin->setProgram(k);
        EXPECT_EQ(p->plugin->program(), k);
        EXPECT_FALSE(p->plugin->programName().empty()) << k;
    }
    // An oversized name is cut at the limit, with the terminator right after it.
    const int last = row().programs - 1;
    p->plugin->setProgram(last);
    p->plugin->setProgramName(std::string(300, 'x'));
    const std::string kept(row().programNameChars, 'x');
    const auto stored = p->plugin->probeText(effGetProgramName);
    EXPECT_EQ(stored.text, kept);
    EXPECT_EQ(stored.touched, row().programNameChars + 1);
    if (p->plugin->programNameIndexed(last)) {  // where programs answer by index
        const auto indexed = p->plugin->probeText(effGetProgramNameIndexed, last);
        EXPECT_EQ(indexed.text, kept);
        EXPECT_EQ(indexed.touched, row().programNameChars + 1);
    }
    p->plugin->setProgramName("Mine");
    EXPECT_EQ(p->plugin->programName(), "Mine");
}

// Settings away from the defaults, so the filters do something.
void setSomething(hosting::Plugin& plugin, int parameters) {
    for (int i = 0; i < parameters; ++i) plugin.setParameter(i, 0.2f + 0.6f * float(i % 4) / 3.0f);
}

// All a host can read of an instance: every value (bit for bit), display,
// the current program and its name.
struct HostView {
    std::vector<std::uint32_t> valueBits;
    std::vector<std::string> displays;
    VstInt32 program;
    std::string programName;
    bool operator==(const HostView&) const = default;
};

HostView view(hosting::Plugin& plugin, int parameters) {
    HostView v{{}, {}, plugin.program(), plugin.programName()};
    for (int i = 0; i < parameters; ++i) {
        const float value = plugin.getParameter(i);
        std::uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        v.valueBits.push_back(bits);
        v.displays.push_back(plugin.parameterDisplay(i));
    }
    return v;
}

void PrintTo(const HostView& v, std::ostream* os) {
    *os << "program " << v.program << " \"" << v.programName << "\", displays";
    for (const std::string& d : v.displays) *os << " \"" << d << "\"";
}

// Twin instances fed the same stream, one of which is also handed a value.
class Twins {
public:
    explicit Twins(const PluginRow& row) : row(row), a(row.path), b(row.path) {
        EXPECT_TRUE(a.create() && b.create());
        for (LoadedPlugin* p : {&a, &b}) {
            p->plugin->setSampleRate(44100.0f);
            p->plugin->setBlockSize(512);
            p->plugin->resume();
        }
    }
    // The same call on both instances.
    template <class Call>
    void both(Call call) {
        call(*a.plugin);
        call(*b.plugin);
    }
    // One block of noise through both, in the precisions the plug-in offers;
    // true when the outputs agree bit for bit.
    bool blockAgrees(std::uint32_t seed) {
        std::vector<float> la = testsignal::noise(512, 0.5, seed), ra = testsignal::noise(512, 0.5, seed + 1);
        std::vector<float> lb = la, rb = ra;
        a.plugin->processStereo(la, ra);
        b.plugin->processStereo(lb, rb);
        bool same = sameBits(la, lb) && sameBits(ra, rb);
        if (row.doublePrecision) {
            std::vector<double> dla(la.begin(), la.end()), dra(ra.begin(), ra.end());
            std::vector<double> dlb = dla, drb = dra;
            a.plugin->processStereo(dla, dra);
            b.plugin->processStereo(dlb, drb);
            same = same && sameBits(dla, dlb) && sameBits(dra, drb);
        }
        return same;
    }
    const PluginRow& row;
    LoadedPlugin a, b;

private:
    template <class T>
    static bool sameBits(const std::vector<T>& x, const std::vector<T>& y) {
        return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size() * sizeof(T)) == 0;
    }
};

// NaN and the infinities, from a host, change nothing: the value read back,
// its display, the program (and the value it stores: switching away and back
// reloads it) and the output, which stays bit-identical to a twin that never
// got the value. Handed alone to a fresh instance, and mid-stream among
// legal changes.
TEST_P(Suite, NonFiniteParameterValuesChangeNothing) {
    const float kBad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()};
    const int n = row().parameters;
    for (int i = 0; i < n; ++i) {
        for (float bad : kBad) {
            SCOPED_TRACE("parameter " + std::to_string(i) + " = " + std::to_string(bad));
            {  // alone
                Twins t(row());
                t.a.plugin->setParameter(i, bad);
                EXPECT_EQ(view(*t.a.plugin, n), view(*t.b.plugin, n)) << "alone";
                EXPECT_TRUE(t.blockAgrees(11)) << "alone";
            }
            {  // mid-stream: between blocks and among legal changes
                Twins t(row());
                t.both([&](hosting::Plugin& p) { setSomething(p, n); });
                EXPECT_TRUE(t.blockAgrees(21));
                t.both([&](hosting::Plugin& p) { p.setParameter(i, 0.3f); });
                t.a.plugin->setParameter(i, bad);
                t.both([&](hosting::Plugin& p) { p.setParameter((i + 1) % n, 0.7f); });
                t.a.plugin->setParameter(i, bad);
                EXPECT_EQ(view(*t.a.plugin, n), view(*t.b.plugin, n)) << "mid-stream";
                EXPECT_TRUE(t.blockAgrees(31)) << "mid-stream";
                if (row().programs > 1) {
                    t.both([](hosting::Plugin& p) { p.setProgram(1); });
                    t.both([](hosting::Plugin& p) { p.setProgram(0); });
                    EXPECT_EQ(view(*t.a.plugin, n), view(*t.b.plugin, n)) << "program reloaded";
                    EXPECT_TRUE(t.blockAgrees(41)) << "program reloaded";
                }
            }
        }
    }
}

template <class Sample>
void expectInPlaceMatchesSeparate(Suite* t, const PluginRow& row) {
    LoadedPlugin a(row.path), b(row.path);
    ASSERT_TRUE(a.create() && b.create());
    for (LoadedPlugin* p : {&a, &b}) {
        p->plugin->setSampleRate(44100.0f);
        p->plugin->resume();
        setSomething(*p->plugin, row.parameters);
    }
    const std::vector<float> noise = testsignal::noise(4096, 0.5, 3);
    std::vector<Sample> l(noise.begin(), noise.end()), r(l.rbegin(), l.rend());
    std::vector<Sample> inL = l, inR = r, outL(l.size(), Sample(9)), outR(l.size(), Sample(9));
    for (size_t at = 0; at < l.size(); at += 500) {  // odd block sizes, last one short
        const int n = int(std::min<size_t>(500, l.size() - at));
        Sample* inPlace[2] = {l.data() + at, r.data() + at};
        Sample* in[2] = {inL.data() + at, inR.data() + at};
        Sample* out[2] = {outL.data() + at, outR.data() + at};
        if constexpr (sizeof(Sample) == 4) {
            a.plugin->processReplacing(inPlace, inPlace, n);
            b.plugin->processReplacing(in, out, n);
        } else {
            a.plugin->processDoubleReplacing(inPlace, inPlace, n);
            b.plugin->processDoubleReplacing(in, out, n);
        }
    }
    EXPECT_EQ(l, outL) << t->GetParam().name;
    EXPECT_EQ(r, outR);
    EXPECT_EQ(std::vector<float>(noise.begin(), noise.end()),
              std::vector<float>(inL.begin(), inL.end()));  // the input is left alone
}

TEST_P(Suite, InPlaceMatchesSeparateBuffers) {
    expectInPlaceMatchesSeparate<float>(this, row());
    if (row().doublePrecision) expectInPlaceMatchesSeparate<double>(this, row());
}

TEST_P(Suite, AutomationWhileProcessingKeepsTheOutputFinite) {
    auto p = start();
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    std::uniform_int_distribution<int> index(0, row().parameters - 1), block(1, 64);
    std::vector<float> l, r;
    int nonFinite = 0;
    for (int step = 0; step < 3000; ++step) {
        for (int k = 0; k < 4; ++k) p->plugin->setParameter(index(random), value(random));
        if (step % 500 == 0) p->plugin->setProgram(step / 500 % row().programs);
        l = testsignal::noise(block(random), 0.5, step);
        r = l;
        p->plugin->processStereo(l, r);
        for (size_t i = 0; i < l.size(); ++i) nonFinite += !std::isfinite(l[i]) + !std::isfinite(r[i]);
    }
    EXPECT_EQ(nonFinite, 0);
}

TEST_P(Suite, SilenceSettlesAndNeverTurnsDenormal) {
    auto p = start();
    setSomething(*p->plugin, row().parameters);
    std::vector<float> l = testsignal::noise(44100, 0.5, 5), r = l;
    p->plugin->processStereo(l, r);
    for (int second = 0; second < 3; ++second) {
        l.assign(44100, 0.0f);
        r.assign(44100, 0.0f);
        p->plugin->processStereo(l, r);
        for (float v : l) ASSERT_NE(std::fpclassify(v), FP_SUBNORMAL) << second;
        for (float v : r) ASSERT_NE(std::fpclassify(v), FP_SUBNORMAL) << second;
    }
    EXPECT_LT(testsignal::rms(l), 1e-6);
    EXPECT_LT(testsignal::rms(r), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Plugins, Suite, ::testing::ValuesIn(suite::plugins()),
                         [](const auto& info) { return suite::rowName(info.param); });

SUITE_ROWS_MATCH_THE_BUILD(suite::plugins());

}  // namespace
