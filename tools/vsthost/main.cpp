// vsthost: a command-line host for Linux VST 2 plug-ins and VST 3 bundles.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "commands.h"
#include "errors.h"
#include "isolation.h"
#include "plot.h"

namespace {

// Printed to stdout for help, -h and --help, and to stderr when no command is given; the exit
// codes it lists are the Exit values the commands return.
const char* kUsage =
    "usage: vsthost COMMAND ...\n"
    "\n"
    "  info PLUGIN                    identity, flags, editor size, parameters, programs\n"
    "  render PLUGIN IN OUT           an audio file (WAV, FLAC, AIFF ...) through the plug-in,\n"
    "                                 written at the input's rate and format; mono feeds every input\n"
    "  response PLUGIN --png OUT.png  magnitude response (--csv OUT.csv: table), from the impulse\n"
    "                                 response when the effect is linear and steady, else with sines\n"
    "  scan [FOLDER...]               every VST 2 library in the folders, one line each, each probed\n"
    "                                 in its own process (default: $VST_PATH, ~/.vst, /usr/local/lib/vst,\n"
    "                                 /usr/lib/vst; --timeout SECONDS, default 10)\n"
    "  generate OUT                   a demo or test signal (--signal demo|sine|sweep|noise|silence)\n"
    "  bench PLUGIN                   time per frame, real-time factor and worst block of its processing,\n"
    "                                 on stereo noise at +-0.5 as a host playing live drives it\n"
    "\n"
    "PLUGIN is a VST 2 library, or a VST 3 bundle (NAME.vst3, or the library inside it) for info,\n"
    "render and bench; VST 3 parameters are named by title or id.\n"
    "\n"
    "Settings (render, response, bench):\n"
    "  --set NAME_OR_INDEX=VALUE      a parameter, normalised 0 to 1 (repeatable, applied in order)\n"
    "  --program N                    select program N first\n"
    "  --precision 32|64              sample precision (64 needs a plug-in that offers it)\n"
    "  --block N                      frames per processing call (default 512)\n"
    "  --host-version N               answer to the plug-in's host version question (default 2400)\n"
    "render: --tail SECONDS (silence after the input), --quiet\n"
    "response: --rate HZ (44100), --from HZ (20), --to HZ (20000), --points N per decade (30),\n"
    "          --level DBFS (-20), --method auto|impulse|sines (auto), --keep-instance (sines: one\n"
    "          instance for every frequency), --quiet\n"
    "bench: --rate HZ (48000), --seconds S of processing a run (2), --runs N (3; the median is shown),\n"
    "       --kv (one line of key=value figures for scripts)\n"
    "generate: --seconds S, --rate HZ (48000), --channels 1|2, --freq HZ, --level DBFS,\n"
    "          --encoding pcm16|pcm24|float (the file type comes from the name)\n"
    "\n"
    "Exit status: 0 done, 2 usage, 3 missing file, 4 not a plug-in, 5 plug-in refused to start,\n"
    "6 unknown parameter/program or capability, 7 bad value, 8 unreadable audio, 9 cannot write output,\n"
    "10 the plug-in crashed, 11 the plug-in did not answer in time. Output gathered before a crash is kept.\n"
    "An output is written under a temporary name and renamed when complete.\n";

}  // namespace

namespace vsthost {
namespace {

// Runs one command in this process; its exit status.
int runCommand(const std::string& command, const Words& words) {
    // A ToolError exits with its own code and any other std::exception with Exit::failure; stdout
    // is flushed first, so the results printed so far come before the message.
    try {
        if (command == "info") runInfo(words);
        else if (command == "render") runRender(words);
        else if (command == "response") {
            // The destructor calls releaseDrawingCaches whether runResponse returns or throws.
            struct Release {
                ~Release() { releaseDrawingCaches(); }
            } release;
            runResponse(words);
        }
        else if (command == "scan") return runScan(words);
        else if (command == "generate") runGenerate(words);
        else if (command == "bench") runBench(words);
        else if (command == "help" || command == "--help" || command == "-h") std::fputs(kUsage, stdout);
        else throw ToolError(Exit::usage, "unknown command \"" + command + "\" (try vsthost help)");
    } catch (const ToolError& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "vsthost: %s\n", e.what());
        return static_cast<int>(e.code());
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "vsthost: %s\n", e.what());
        return static_cast<int>(Exit::failure);
    }
    // A failed final flush means the results did not all reach stdout, so even a finished command
    // exits with cannotWrite.
    return std::fflush(stdout) == 0 ? 0 : static_cast<int>(Exit::cannotWrite);
}

}  // namespace
}  // namespace vsthost

int main(int argc, char** argv) {
    using namespace vsthost;
    // With no command at all, the usage goes to stderr and the exit status is the usage code.
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return static_cast<int>(Exit::usage);
    }
    std::string command = argv[1];
    // The command's own arguments, with the program name and the command word dropped.
    Words words(argv + 2, argv + argc);
    // The commands that load a plug-in run in a child process: whatever the
    // plug-in does, this process survives to name it.
    if (command != "info" && command != "render" && command != "response" && command != "bench")
        return runCommand(command, words);
    // Only the four commands that load a plug-in reach this point; the child runs the same
    // runCommand, and a normal exit passes its status through unchanged.
    ChildOutcome outcome = runIsolated([&] { return runCommand(command, words); });
    if (outcome.kind == ChildOutcome::exited) return outcome.status;
    // Any other outcome is described on stderr by this process, which a crashing plug-in cannot
    // take down with it.
    std::fprintf(stderr, "vsthost: the plug-in %s\n", describeOutcome(outcome).c_str());
    // A crash exits with Exit::crashed, and every other abnormal outcome with Exit::timedOut.
    return static_cast<int>(outcome.kind == ChildOutcome::crashed ? Exit::crashed : Exit::timedOut);
}
