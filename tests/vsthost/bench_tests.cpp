// `vsthost bench` as a script reads it: every figure there and consistent with
// the others. Nothing here depends on how fast the machine is.
#include <map>

#include "tool_run.h"

namespace {

using namespace tooltest;

// The figures of a --kv line, by key.
std::map<std::string, double> keyValues(const std::string& out) {
    // Splits the output on whitespace and files each word under the text before its first '='. For
    // example, "blocks=94 rate=48000" gives blocks 94 and rate 48000. A word with no '=' is
    // reported as a failure and skipped. A repeated key keeps its last value.
    std::map<std::string, double> figures;
    std::istringstream words(out);
    std::string word;
    while (words >> word) {
        auto eq = word.find('=');
        if (eq == std::string::npos) {
            ADD_FAILURE() << "not key=value: " << word;
            continue;
        }
        // std::stod throws on a value that is not a number, and the test then fails as an uncaught
        // exception rather than through an assertion.
        figures[word.substr(0, eq)] = std::stod(word.substr(eq + 1));
    }
    return figures;
}

// One bench setting: the options passed, which plug-in runs, and the block, channel counts and
// rate the --kv line must report back.
struct Case {
    const char* what;
    std::vector<std::string> options;
    const char* fault;  // FAULT for the faulty plug-in ("" for the fixture)
    int block, inputs, outputs;
    double rate;
};

class BenchFigures : public testing::TestWithParam<Case> {};

TEST_P(BenchFigures, AreAllThereAndConsistent) {
    const Case& c = GetParam();
    // An empty fault string (a first character of '\0') selects the fixture. Any other value
    // selects the faulty plug-in, which reads FAULT from the environment.
    std::vector<std::string> args{"bench", *c.fault ? FAULTY_PLUGIN_PATH : PLUGIN_PATH_Fixture24, "--kv",
                                  "--seconds", "0.05"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ToolResult r = runProgram(VSTHOST_PATH, args, {std::string("FAULT=") + c.fault});
    ASSERT_EQ(r.status, 0) << r.err;
    // The figures must come as exactly one line. Anything the plug-in prints, as in the chatty
    // case, has to go to stderr.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << "one line: " << r.out;
    if (std::string(c.fault) == "chatty") {
        EXPECT_NE(r.err.find("Faulty: processing"), std::string::npos) << r.err;
    }
    // f[key] inserts 0 for a key the output lacks, so a missing figure fails the EXPECT_GT below
    // instead of going unnoticed.
    auto f = keyValues(r.out);
    for (const char* key : {"ns_per_frame", "ns_per_frame_min", "ns_per_frame_max", "realtime", "wall_ns_per_frame", "worst_block_ns",
                            "worst_block_budget_percent", "worst_any_block_ns", "budget_ns", "blocks"})
        EXPECT_GT(f[key], 0) << key << " in " << r.out;
    EXPECT_EQ(f["block"], c.block);
    EXPECT_EQ(f["rate"], c.rate);
    EXPECT_EQ(f["inputs"], c.inputs);
    EXPECT_EQ(f["outputs"], c.outputs);
    // The budget is one block's duration in nanoseconds. For example, 512 / 48000 s gives about
    // 10666666.7 ns.
    EXPECT_NEAR(f["budget_ns"], c.block / c.rate * 1e9, 0.5);
    EXPECT_LE(f["ns_per_frame_min"], f["ns_per_frame"]);
    EXPECT_LE(f["ns_per_frame"], f["ns_per_frame_max"]);
    EXPECT_LE(f["worst_block_ns"], f["worst_any_block_ns"]);
    EXPECT_NEAR(f["worst_block_budget_percent"], 100 * f["worst_block_ns"] / f["budget_ns"],
                1e-4 + 1e-3 * f["worst_block_budget_percent"]);
    // Real time is seconds of audio per second of processing. For example, 100 ns per frame at
    // 48000 Hz gives 1e9 / 4.8e6, about 208.3.
    EXPECT_NEAR(f["realtime"], 1e9 / (f["ns_per_frame"] * c.rate), 0.1 + 1e-3 * f["realtime"]);
    // The slowest block of a run takes at least the mean block time.
    if (f["runs"] == 1) {
        EXPECT_GE(f["worst_block_ns"] + 1, f["wall_ns_per_frame"] * c.block);
    }
    // At least one pass over the noise (about 8192 frames) a run.
    EXPECT_GE(f["blocks"], f["runs"] * (8192 / c.block));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, BenchFigures,
    testing::Values(Case{"defaults", {}, "", 512, 2, 2, 48000},
                    Case{"one run of odd blocks at 44100 Hz", {"--runs", "1", "--block", "100", "--rate", "44100"},
                         "", 100, 2, 2, 44100},
                    Case{"settings and a program", {"--program", "1", "--set", "Alpha=0.3", "--runs", "2"}, "", 512, 2,
                         2, 48000},
                    Case{"one-frame blocks", {"--block", "1", "--runs", "1"}, "", 1, 2, 2, 48000},
                    Case{"a mono plug-in", {"--block", "4096"}, "mono", 4096, 1, 1, 48000},
                    Case{"a plug-in of another vendor", {}, "none", 512, 2, 2, 48000},
                    // What the plug-in prints goes to stderr, apart from the figures.
                    Case{"a plug-in that prints", {"--runs", "1"}, "chatty", 512, 2, 2, 48000}),
    [](const testing::TestParamInfo<Case>& info) {
        // gtest accepts only letters, digits and '_' in test names, so "one-frame blocks" becomes
        // "one_frame_blocks". Two descriptions that differ only in punctuation would collide.
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(Bench, TellsWhatItTimedAndWhatItFound) {
    // The same bench without --kv, checked on its human-readable text.
    ToolResult r = vsthost({"bench", PLUGIN_PATH_Fixture24, "--seconds", "0.05", "--set", "Beta=0.25"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The 10667 µs is the budget of 512 frames at 48000 Hz, rounded to a whole microsecond.
    for (const char* line :
         {"Fixture24: 2 in, 2 out, 32-bit samples, 512-frame blocks at 48000 Hz\n", "set Beta = 0.25 (",
          "3 runs of 0.05 s after a warm-up, ", "time per frame   ", " ns of processor time (median; min ", " ns on the wall clock (median; ",
          "real time        ",
          "worst block      ", " % of the block's real-time budget (10667 µs)\n", "(slowest block of any run: "})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << " not in\n" << r.out;
}

}  // namespace
