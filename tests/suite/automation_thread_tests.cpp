// Parameter changes from the host's and the editor's threads, and a host
// reading what it shows from a third, while the audio thread processes in
// every form the plug-in offers: no data race (run under ThreadSanitizer as
// well) and the output stays finite throughout. One row a plug-in; the rows
// carry what differs: what each thread changes and reads, and what the
// effect must do once the threads are done (the last change arrived whole).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "tests/suite/suite_plugins.h"
#include "tests/suite/suite_rows.h"
#include "tests/support/loaded_plugin.h"
#include "tests/support/signal.h"

namespace {

using suite::PluginRow;

struct AutomationRow {
    const char* name;
    // The host's thread (0) and the editor's (1): steps[t] calls of change(t, step).
    int steps[2];
    void (*change)(hosting::Plugin& plugin, int thread, int step);
    // What each ends with (null: nothing).
    void (*last)(hosting::Plugin& plugin, int thread);
    // A third thread reading what the host shows, until the others are done (null: none).
    void (*read)(hosting::Plugin& plugin, int step);
    // Once the threads are done: what the effect must do (null: nothing more).
    void (*expectAfter)(hosting::Plugin& plugin);
    // Before the threads start (null: nothing).
    void (*before)(hosting::Plugin& plugin) = nullptr;
};

void PrintTo(const AutomationRow& row, std::ostream* os) { *os << row.name; }

const PluginRow& pluginRow(const char* name) {
    for (const auto& row : suite::plugins())
        if (std::string(row.name) == name) return row;
    ADD_FAILURE() << "no suite row for " << name;
    return suite::plugins().front();
}

enum { kLowGain, kMidGain, kHighGain, kLowCut, kMidCut, kHighCut, kLowFreq, kMidFreq, kHighFreq,
       kFarollReset };

const AutomationRow kRows[] = {
    {"Tarn", {300, 3000},
     [](hosting::Plugin& p, int thread, int i) {
         if (thread == 0) {  // programs, the limiter and the program's name
             p.setProgram(i % 10);
             p.setParameter(9, float(i % 2));
             p.programName();
         } else {
             p.setParameter(i % 10, float(i % 17) / 16.0f);
         }
     },
     nullptr,
     [](hosting::Plugin& p, int i) {
         p.parameterDisplay(i % 10);
         p.getParameter(i % 10);
         p.programNameIndexed(i % 10);
     },
     nullptr},
    {"Vesk", {3000, 3000},
     [](hosting::Plugin& p, int thread, int n) {  // the host the first ten, the editor the others
         const int seed = thread + 1, index = thread * 10 + (n * 7 + seed) % 10;
         p.setParameter(index, static_cast<float>((n * 13 + seed) % 101) / 100.0f);
         p.getParameter(index);
         p.parameterDisplay(index);
     },
     nullptr, nullptr,
     [](hosting::Plugin& p) {  // flat again, the output is the input
         for (int i = 0; i < 20; ++i) p.setParameter(i, 0.5f);
         const std::vector<float> in = testsignal::noise(2048, 0.5, 33);
         std::vector<float> l = in, r = in;
         testsignal::processBlocks(p, l, r);
         for (size_t i = 0; i < in.size(); ++i) ASSERT_EQ(l[i], in[i]) << i;
     }},
    {"Faroll", {300, 300},
     [](hosting::Plugin& p, int thread, int i) {
         if (thread == 0) {  // the host automates gains and frequencies
             for (int index : {kLowGain, kMidGain, kHighGain, kLowFreq, kMidFreq, kHighFreq})
                 p.setParameter(index, (i % 11) / 10.0f);
         } else {  // the editor toggles cuts and resets
             for (int index : {kLowCut, kMidCut, kHighCut}) p.setParameter(index, float(i % 2));
             if (i % 50 == 0) p.setParameter(kFarollReset, 1.0f);
             (void)p.getParameter(kLowGain);
             (void)p.parameterDisplay(kHighFreq);
         }
     },
     [](hosting::Plugin& p, int thread) { p.setParameter(thread == 0 ? kLowGain : kLowCut, thread == 0 ? 0.0f : 1.0f); },
     nullptr,
     [](hosting::Plugin& p) {
         // Whatever the interleaving, the low band ends designed from the last
         // values: Low Gain 0 (-96 dB) with the band playing. (An editor Reset
         // may have come last instead.)
         if (p.getParameter(kLowGain) == 0.0f && p.getParameter(kLowCut) == 1.0f)
             EXPECT_LT(testsignal::sineGainDb(p, 30.0, 44100.0, 2.0, 1.0), -90.0);
         else
             EXPECT_NEAR(testsignal::sineGainDb(p, 30.0, 44100.0, 2.0, 1.0), 0.0, 0.5);
     }},
    {"Gelmira", {2000, 2000},
     [](hosting::Plugin& p, int thread, int n) {  // from parameter 0 and from parameter 6
         const int index = (thread * 6 + n) % 12;
         p.setParameter(index, static_cast<float>((n * 37) % 101) / 100.0f);
         (void)p.parameterDisplay((index + 5) % 12);
         (void)p.getParameter(index);
     },
     nullptr, nullptr, nullptr,
     [](hosting::Plugin& p) { p.setParameter(11, 1.0f); }},  // all wet
    {"Hoverin", {3000, 3000},
     [](hosting::Plugin& p, int thread, int i) {  // -0.25 ... 1.25, on every index and one past them
         static const std::vector<float> values[2] = {testsignal::noise(3000, 0.75, 22),
                                                      testsignal::noise(3000, 0.75, 21)};
         p.setParameter(static_cast<VstInt32>(i % 7), values[thread][i] + 0.5f);
     },
     nullptr,
     [](hosting::Plugin& p, int i) {
         p.getParameter(i % 6);
         p.parameterDisplay(i % 6);
     },
     nullptr},
    {"Ilvane", {3000, 0},
     [](hosting::Plugin& p, int, int i) {  // both gains, and Reset now and then
         const float v = float(i % 101) / 100.0f;
         p.setParameter(0, v);
         p.setParameter(1, 1.0f - v);
         if (i % 7 == 0) p.setParameter(2, float(i % 2));
         (void)p.getParameter(i % 3);
     },
     nullptr, nullptr, nullptr},
};

class SuiteAutomationThreads : public ::testing::TestWithParam<AutomationRow> {};

TEST_P(SuiteAutomationThreads, ChangesFromOtherThreadsWhileAudioRuns) {
    const AutomationRow& row = GetParam();
    const PluginRow& plugin = pluginRow(row.name);
    LoadedPlugin p(plugin.path);
    ASSERT_TRUE(p.create());
    hosting::Plugin& effect = *p.plugin;
    const bool accumulating = plugin.generation == 23;  // the 2.3 plug-ins' own accumulating process
    if (row.before) row.before(effect);
    std::atomic<bool> writersDone{false}, readerDone{false};
    std::atomic<int> blocks{0}, nonFinite{0};

    std::thread audio([&] {  // every form the plug-in offers, at least 50 blocks
        const std::vector<float> in = testsignal::noise(256, 0.5, 11);
        while (!writersDone.load() || blocks.load() < 50) {
            std::vector<float> l = in, r = in;
            float* channels[2] = {l.data(), r.data()};
            effect.processReplacing(channels, channels, 256);
            if (accumulating) effect.processAccumulating(channels, channels, 64);
            for (size_t i = 0; i < in.size(); ++i) nonFinite += !std::isfinite(l[i]) + !std::isfinite(r[i]);
            if (plugin.doublePrecision) {
                std::vector<double> dl(in.begin(), in.end()), dr = dl;
                effect.processStereo(dl, dr);
                for (size_t i = 0; i < in.size(); ++i) nonFinite += !std::isfinite(dl[i]) + !std::isfinite(dr[i]);
            }
            blocks.fetch_add(1);
        }
    });
    std::thread reader([&] {
        for (int i = 0; row.read && !readerDone.load(); ++i) row.read(effect, i);
    });
    auto writer = [&](int thread) {
        for (int i = 0; i < row.steps[thread]; ++i) row.change(effect, thread, i);
        if (row.last) row.last(effect, thread);
    };
    std::thread editor(writer, 1);
    writer(0);
    editor.join();
    writersDone = true;
    audio.join();
    readerDone = true;
    reader.join();
    EXPECT_EQ(nonFinite.load(), 0);
    EXPECT_GE(blocks.load(), 50);
    if (row.expectAfter) row.expectAfter(effect);
}

INSTANTIATE_TEST_SUITE_P(Plugins, SuiteAutomationThreads, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

SUITE_ROWS_MATCH_THE_BUILD(kRows);

}  // namespace
