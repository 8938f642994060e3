// Every kind of bad input: its own message and exit status, and no output file
// (an older file at the output's name stays as it was).
#include <fstream>

#include "tool_run.h"

namespace {

using namespace tooltest;

// One bad command line, the exit status it must end with, and a fragment its error message must
// contain.
struct BadInput {
    const char* what;
    std::vector<std::string> args;  // "@in" is a good input file, "@out" the output, "@dir/x" a file in the directory
    int status;
    const char* message;
};

class ErrorTest : public ::testing::TestWithParam<BadInput> {};

// Each case gets a fresh folder holding exactly three files. Afterwards out.wav must still read
// "older output" and the folder must still hold three entries, so no partial output, new file or
// temporary file may survive a failure.
TEST_P(ErrorTest, FailsClearlyAndLeavesNoOutput) {
    const BadInput& c = GetParam();
    TempDir dir;
    // A short, valid sine file, so that only the case's own bad argument can cause the failure.
    generate(dir / "in.wav", {"--signal", "sine", "--seconds", "0.1"});
    // notes.txt stands both for an input that is not audio and for a plug-in that is not a
    // library.
    std::ofstream(dir / "notes.txt") << "not audio, not a library\n";
    std::ofstream(dir / "out.wav") << "older output";
    std::vector<std::string> args;
    // `a` is a copy, so the substitution leaves the shared case table untouched. "@dir/no/out.wav"
    // becomes a path inside a subfolder "no" that was never made.
    for (std::string a : c.args) {
        if (a == "@in") a = dir / "in.wav";
        else if (a == "@out") a = dir / "out.wav";
        else if (a.rfind("@dir/", 0) == 0) a = dir / a.substr(5);
        args.push_back(a);
    }
    ToolResult r = vsthost(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Every message, whatever its kind, must begin with the program's name.
    EXPECT_EQ(r.err.rfind("vsthost: ", 0), 0u) << r.err;
    EXPECT_EQ(slurp(dir / "out.wav"), "older output");
    // The three entries are in.wav, notes.txt and out.wav.
    EXPECT_EQ(dir.entries().size(), 3u) << "a temporary or new file was left behind";
}

const std::string F24 = PLUGIN_PATH_Fixture24;
const std::string F23 = PLUGIN_PATH_Fixture23;

// The table groups statuses by kind. 2 is bad usage, 3 a missing file, 4 a file that is not a
// loadable VST 2 library, and 5 a plug-in refusing to start when given host version 0. 6 is a
// request the plug-in cannot meet (parameter, program or precision), 7 a bad option value, 8
// unreadable audio, and 9 a file that cannot be written.
INSTANTIATE_TEST_SUITE_P(
    BadInputs, ErrorTest,
    ::testing::Values(
        BadInput{"missing plug-in", {"render", "@dir/none.so", "@in", "@out"}, 3, "no such file: "},
        BadInput{"missing input", {"render", F24, "@dir/none.wav", "@out"}, 3, "no such file: "},
        BadInput{"text file as plug-in", {"render", "@dir/notes.txt", "@in", "@out"}, 4, "is not a loadable library"},
        BadInput{"library without entry", {"render", NOT_A_PLUGIN_PATH, "@in", "@out"}, 4,
                 "is not a VST 2 plug-in: it exports neither VSTPluginMain nor main"},
        BadInput{"host version check fails", {"render", F24, "@in", "@out", "--host-version", "0"}, 5,
                 "the plug-in refused to start"},
        BadInput{"2.3 host version check fails", {"response", F23, "--csv", "@out", "--host-version", "0"}, 5,
                 "its main returned no instance"},
        BadInput{"unknown parameter name", {"render", F24, "@in", "@out", "--set", "Gamma=0.5"}, 6,
                 "no parameter named \"Gamma\"; the plug-in has \"Alpha\", \"Beta\""},
        BadInput{"parameter index too large", {"render", F24, "@in", "@out", "--set", "2=0.5"}, 6,
                 "no parameter 2: the plug-in has 2 (0 to 1)"},
        BadInput{"program too large", {"render", F24, "@in", "@out", "--program", "3"}, 6, "no program 3"},
        BadInput{"64-bit on a 32-bit plug-in", {"render", F24, "@in", "@out", "--precision", "64"}, 6,
                 "does not process 64-bit samples"},
        BadInput{"value not a number", {"render", F24, "@in", "@out", "--set", "Alpha=loud"}, 7,
                 "value of parameter 0 (Alpha): \"loud\" is not a number"},
        BadInput{"value not finite", {"render", F24, "@in", "@out", "--set", "Alpha=nan"}, 7, "is not a number"},
        BadInput{"value out of range", {"render", F24, "@in", "@out", "--set", "Beta=1.5"}, 7, "must be from 0 to 1"},
        BadInput{"block not a number", {"render", F24, "@in", "@out", "--block", "big"}, 7, "--block: \"big\""},
        BadInput{"block of zero frames", {"render", F24, "@in", "@out", "--block", "0"}, 7, "--block: 0 must be"},
        BadInput{"unreadable audio", {"render", F24, "@dir/notes.txt", "@out"}, 8, "cannot read audio file"},
        BadInput{"output in a missing folder", {"render", F24, "@in", "@dir/no/out.wav"}, 9, "cannot write"},
        BadInput{"png in a missing folder", {"response", F24, "--png", "@dir/no/r.png"}, 9, "cannot write"},
        BadInput{"unknown option", {"render", F24, "@in", "@out", "--loud"}, 2, "unknown option --loud"},
        BadInput{"set without value", {"render", F24, "@in", "@out", "--set", "Alpha"}, 2, "NAME_OR_INDEX=VALUE"},
        BadInput{"response without output", {"response", F24}, 2, "usage: vsthost response"},
        BadInput{"unknown command", {"play", F24}, 2, "unknown command \"play\""},
        BadInput{"bench without plug-in", {"bench"}, 2, "usage: vsthost bench PLUGIN"},
        BadInput{"bench of a missing plug-in", {"bench", "@dir/none.so"}, 3, "no such file: "},
        BadInput{"bench of a text file", {"bench", "@dir/notes.txt"}, 4, "is not a loadable library"},
        BadInput{"bench of a library without entry", {"bench", NOT_A_PLUGIN_PATH}, 4, "is not a VST 2 plug-in"},
        BadInput{"bench refused", {"bench", F24, "--host-version", "0"}, 5, "the plug-in refused to start"},
        BadInput{"bench unknown parameter", {"bench", F24, "--set", "Gamma=0.5"}, 6, "no parameter named \"Gamma\""},
        BadInput{"bench 64-bit on a 32-bit plug-in", {"bench", F24, "--precision", "64"}, 6,
                 "does not process 64-bit samples"},
        BadInput{"bench precision 24", {"bench", F24, "--precision", "24"}, 7, "--precision: 24 must be"},
        BadInput{"bench no runs", {"bench", F24, "--runs", "0"}, 7, "--runs: 0 must be from 1"},
        BadInput{"bench seconds not a number", {"bench", F24, "--seconds", "long"}, 7, "--seconds: \"long\" is not"},
        BadInput{"bench rate too low", {"bench", F24, "--rate", "100"}, 7, "--rate: 100 must be from"},
        BadInput{"bench block of zero frames", {"bench", F24, "--block", "0"}, 7, "--block: 0 must be"},
        BadInput{"bench kv with a value", {"bench", F24, "--kv=yes"}, 2, "option --kv takes no value"}),
    [](const ::testing::TestParamInfo<BadInput>& info) {
        // Names are built the same way as in the bench tests: non-alphanumerics become '_', and
        // each description must stay distinct after that change.
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

}  // namespace
