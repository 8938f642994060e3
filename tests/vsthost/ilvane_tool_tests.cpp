// The command-line host on Ilvane: renders at defaults and with the low shelf
// raised, both precisions, a stereo FLAC, the measured shelf response, and
// its processing timed.
#include <cmath>

#include "tool_run.h"

namespace {

using namespace tooltest;

// The plug-in under test, at the path the build passes in as PLUGIN_PATH_Ilvane.
const std::string kIlvane = PLUGIN_PATH_Ilvane;

// Power of one channel in dB from frame `from` to the end: 10·log10 of the mean square, so a
// full-scale sine (mean square 0.5) reads about -3.01 dB. Starting late keeps a filter's start-up
// transient out of the measure, and the caller must leave at least one frame after `from`.
double rmsDb(const Audio& a, int channel, long from) {
    double sum = 0;
    for (long i = from; i < a.frames(); ++i) sum += a.at(i, channel) * a.at(i, channel);
    return 10.0 * std::log10(sum / double(a.frames() - from));
}

// Peak absolute difference over the frames both files share, on two channels of b. A mono a
// (channelsOfA 1) has its one channel compared with both channels of b.
double largestDifference(const Audio& a, const Audio& b, int channelsOfA) {
    double worst = 0;
    for (long i = 0; i < std::min(a.frames(), b.frames()); ++i)
        for (int c = 0; c < 2; ++c)
            worst = std::max(worst, std::fabs(a.at(i, channelsOfA == 1 ? 0 : c) - b.at(i, c)));
    return worst;
}

TEST(IlvaneTool, AtDefaultsReproducesTheInput) {
    TempDir dir;
    generate(dir / "in.wav", {"--signal", "noise", "--rate", "48000", "--encoding", "float"});
    // The render sets no parameters, so the plug-in runs at its defaults.
    ToolResult r = vsthost({"render", kIlvane, dir / "in.wav", dir / "out.wav"});
    ASSERT_EQ(r.status, 0) << r.err;
    Audio in = readAudio(dir / "in.wav"), out = readAudio(dir / "out.wav");
    ASSERT_EQ(out.frames(), in.frames());
    // The input is compared as one channel against each output channel.
    EXPECT_LT(largestDifference(in, out, 1), 1e-6);
}

TEST(IlvaneTool, LowGainAtFullRaisesA30HzToneByAbout12Db) {
    TempDir dir;
    generate(dir / "tone.wav", {"--signal", "sine", "--freq", "30", "--rate", "44100", "--encoding", "float"});
    ToolResult r = vsthost({"render", kIlvane, dir / "tone.wav", dir / "out.wav", "--set", "Low Gain=1.0"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The tool reports the normalised value and what the plug-in shows for it: 1.0 reads as 12 dB.
    EXPECT_NE(r.out.find("set Low Gain = 1 (12.00000 dB)"), std::string::npos) << r.out;
    Audio in = readAudio(dir / "tone.wav"), out = readAudio(dir / "out.wav");
    // Half a second at 44100 Hz, skipped so that only the settled tone is measured.
    const long settle = 22050;
    EXPECT_NEAR(rmsDb(out, 0, settle) - rmsDb(in, 0, settle), 12.0, 0.6);
    // Both output channels are measured against the input's single channel, within 0.6 dB of the
    // expected 12.
    EXPECT_NEAR(rmsDb(out, 1, settle) - rmsDb(in, 0, settle), 12.0, 0.6);
}

TEST(IlvaneTool, SixtyFourAndThirtyTwoBitRendersAgree) {
    TempDir dir;
    generate(dir / "in.wav", {"--signal", "sweep", "--channels", "2", "--encoding", "float"});
    for (const char* precision : {"32", "64"}) {
        ToolResult r = vsthost({"render", kIlvane, dir / "in.wav", dir / ("out" + std::string(precision) + ".wav"),
                                "--precision", precision, "--set", "Low Gain=0.9", "--set", "High Gain=0.2"});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    Audio a = readAudio(dir / "out32.wav"), b = readAudio(dir / "out64.wav");
    ASSERT_EQ(a.frames(), b.frames());
    // The 32-bit path rounds every sample it passes between sections: the two
    // agree to far below audibility, not to the last bit.
    EXPECT_LT(largestDifference(a, b, 2), 1e-4);
    // The RMS of the difference over every interleaved sample must be ten times tighter than the
    // peak bound.
    double sum = 0;
    for (size_t i = 0; i < a.samples.size(); ++i) sum += (a.samples[i] - b.samples[i]) * (a.samples[i] - b.samples[i]);
    EXPECT_LT(std::sqrt(sum / a.samples.size()), 1e-5);
    // Without this check, two renders that left the sound untouched would pass trivially.
    EXPECT_GT(largestDifference(readAudio(dir / "in.wav"), a, 2), 0.01) << "the settings did change the sound";
}

TEST(IlvaneTool, StereoFlacRoundTrips) {
    TempDir dir;
    generate(dir / "in.flac", {"--signal", "noise", "--channels", "2"});
    ToolResult r = vsthost({"render", kIlvane, dir / "in.flac", dir / "out.flac"});
    ASSERT_EQ(r.status, 0) << r.err;
    Audio in = readAudio(dir / "in.flac"), out = readAudio(dir / "out.flac");
    // A FLAC output is written as 24-bit PCM at the input's rate.
    EXPECT_EQ(out.info.format, SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
    EXPECT_EQ(out.info.samplerate, in.info.samplerate);
    ASSERT_EQ(out.frames(), in.frames());
    // 1/8388608 is 2^-23, one step of 24-bit PCM, so only one rounding step separates input and
    // output.
    EXPECT_LE(largestDifference(in, out, 2), 1.0 / 8388608);
}

TEST(IlvaneTool, ResponseOfTheFullLowShelfReadsSixDbAt100Hz) {
    TempDir dir;
    ToolResult r = vsthost({"response", kIlvane, "--csv", dir / "r.csv", "--png", dir / "r.png", "--set", "Low Gain=1"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream table(slurp(dir / "r.csv"));
    std::string line;
    bool found = false;
    while (std::getline(table, line)) {
        double hz, left, right;
        // Rows that are not three numbers, such as a header, are skipped.
        if (std::sscanf(line.c_str(), "%lf,%lf,%lf", &hz, &left, &right) != 3) continue;
        // Exact equality holds only if the table lists 100 Hz exactly.
        if (hz == 100.0) {
            found = true;
            EXPECT_NEAR(left, 6.0, 0.1);
            EXPECT_NEAR(right, 6.0, 0.1);
        }
        if (hz == 20.0) {
            EXPECT_NEAR(left, 12.0, 1.0);
        }
        if (hz == 20000.0) {
            EXPECT_NEAR(left, 0.0, 0.1);
        }
    }
    EXPECT_TRUE(found) << "no row for 100 Hz";
}

// Our own plug-in in both precisions, timed as a host drives it.
TEST(IlvaneTool, BenchTimesBothPrecisions) {
    for (const char* precision : {"32", "64"}) {
        ToolResult r = vsthost({"bench", kIlvane, "--precision", precision, "--seconds", "0.05", "--runs", "2",
                                "--set", "Low Gain=0.8", "--set", "High Gain=0.3"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("Ilvane: 2 in, 2 out, " + std::string(precision) + "-bit samples"), std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find("set High Gain = 0.3 ("), std::string::npos) << r.out;
        double ns = 0;
        // The timing line is parsed from its label onward, and a value of zero or less fails the
        // test.
        auto at = r.out.find("time per frame");
        ASSERT_NE(at, std::string::npos) << r.out;
        EXPECT_EQ(std::sscanf(r.out.c_str() + at, "time per frame %lf ns of processor time", &ns), 1) << r.out;
        EXPECT_GT(ns, 0);
    }
}

}  // namespace
