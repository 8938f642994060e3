// `vsthost` on a third-party VST 3 bundle (Debian's zam-plugins), as a user
// runs it: info, render and bench take a bundle (or the library inside it)
// with the options they take for VST 2. Skipped when the package is absent.
#include <cmath>

#include "tests/vsthost/tool_run.h"

namespace {

using namespace tooltest;

// The third-party bundle every test here runs against; its absence skips each test rather than
// failing it.
const std::string kBundle = "/usr/lib/vst3/ZamEQ2.vst3";

// Expands to a bare if whose GTEST_SKIP returns from the test body, so it has to be the first
// statement of each test.
#define REQUIRE_ZAM()                                                                              \
    if (!exists(kBundle)) GTEST_SKIP() << "zam-plugins is not installed (no " << kBundle << ")"

// Takes channel 0 only, over frames [from, to); an empty range divides zero by zero.
double rms(const Audio& a, long from, long to) {
    double sum = 0;
    for (long i = from; i < to; ++i) sum += a.at(i, 0) * a.at(i, 0);
    return std::sqrt(sum / double(to - from));
}

TEST(Vst3Tool, InfoListsIdentityParametersWithTextsAndPrograms) {
    REQUIRE_ZAM();
    ToolResult r = vsthost({"info", kBundle});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* expected :
         {"Format       VST 3", "Name         ZamEQ2", "Vendor       Damien Zammit", "Category     Fx|EQ|Mono",
          "Controller   a class of its own, connected", "Precision    32-bit only", "Parameters (15)", "Programs (4)",
          "CarvedBass"})
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
    // A parameter row: id, title, value, display, units, steps, flags.
    EXPECT_NE(r.out.find("13  Master Gain               0.5        0.000000          dB            0  automatable"),
              std::string::npos)
        << r.out;
}

TEST(Vst3Tool, RenderAppliesSettingsByTitleOrIdInEitherPathForm) {
    REQUIRE_ZAM();
    TempDir dir;
    generate(dir / "in.wav", {"--signal", "sine", "--freq", "1000", "--rate", "48000", "--level", "-20",
                              "--encoding", "float", "--seconds", "0.5"});
    // The expected gainDb values are in decibels: Master Gain 0.5 is the 0 dB default shown by
    // info, 0.75 should give +6 and 0.25 should give −6.
    struct Case {
        std::string plugin;
        std::vector<std::string> options;
        double gainDb;
    } cases[] = {
        {kBundle, {}, 0.0},
        {kBundle, {"--set", "Master Gain=0.75"}, 6.0},
        {kBundle + "/", {"--set", "master gain=0.25", "--block", "100"}, -6.0},
        {kBundle + "/Contents/x86_64-linux/ZamEQ2.so", {"--set", "13=0.75", "--block", "1"}, 6.0},
    };
    for (const Case& c : cases) {
        // The trace names the plug-in path and the last option, such as "1" for the one-frame
        // block case, so a failure shows which case it came from.
        SCOPED_TRACE(c.plugin + (c.options.empty() ? "" : " " + c.options.back()));
        std::vector<std::string> args{"render", c.plugin, dir / "in.wav", dir / "out.wav"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ToolResult r = vsthost(args);
        ASSERT_EQ(r.status, 0) << r.err;
        Audio in = readAudio(dir / "in.wav"), out = readAudio(dir / "out.wav");
        ASSERT_EQ(out.frames(), in.frames());
        // The plug-in is mono, and rms reads channel 0 alone.
        ASSERT_EQ(out.info.channels, 1);
        // From the very first block on.
        EXPECT_NEAR(20 * std::log10(rms(out, 0, 480) / rms(in, 0, 480)), c.gainDb, 0.01);
        // 20·log10 of the RMS ratio: equal levels give 0 dB, and a ratio of about 2 gives 6 dB,
        // within 0.01.
        EXPECT_NEAR(20 * std::log10(rms(out, 0, out.frames()) / rms(in, 0, in.frames())), c.gainDb, 0.01);
        // Only a case that sets Master Gain, by title or by id 13, expects the "set" line.
        if (!c.options.empty()) {
            EXPECT_NE(r.out.find("set Master Gain = "), std::string::npos) << r.out;
        }
    }
}

TEST(Vst3Tool, RefusesWhatThePlugInLacksWithTheVst2ExitStatuses) {
    REQUIRE_ZAM();
    TempDir dir;
    generate(dir / "in.wav", {"--signal", "sine", "--seconds", "0.1"});
    // Status 6 is given for what the plug-in lacks and status 7 for a value outside 0 to 1.
    struct Case {
        std::vector<std::string> options;
        int status;
        const char* says;
    } cases[] = {
        {{"--precision", "64"}, 6, "does not process 64-bit samples"},
        {{"--set", "Nonesuch=0.5"}, 6, "no parameter named \"Nonesuch\""},
        {{"--set", "9999=0.5"}, 6, "no parameter with id 9999"},
        {{"--set", "Master Gain=1.5"}, 7, "must be from 0 to 1"},
        {{"--program", "4"}, 6, "no program 4"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"render", kBundle, dir / "in.wav", dir / "out.wav"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ToolResult r = vsthost(args);
        EXPECT_EQ(r.status, c.status) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // Every case is refused before rendering, so the shared out.wav must never appear.
        EXPECT_FALSE(exists(dir / "out.wav"));
    }
    // A path that does not exist fails earlier, with status 3.
    ToolResult missing = vsthost({"info", "/nonexistent/Nothing.vst3"});
    EXPECT_EQ(missing.status, 3) << missing.err;
}

TEST(Vst3Tool, BenchGivesItsFigures) {
    REQUIRE_ZAM();
    // --kv prints key=value figures; one short run keeps the test fast.
    ToolResult r = vsthost({"bench", kBundle, "--seconds", "0.05", "--runs", "1", "--kv", "--block", "256"});
    ASSERT_EQ(r.status, 0) << r.err;
    // inputs=1 and outputs=1 follow from the Mono category shown by info.
    for (const char* key : {"ns_per_frame=", "realtime=", "block=256", "precision=32", "inputs=1", "outputs=1"})
        EXPECT_NE(r.out.find(key), std::string::npos) << key << "\n" << r.out;
}

}  // namespace
