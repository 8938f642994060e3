// Ardour 7 as the host: its VST scanner records each plug-in as the plug-in
// describes itself, a headless session that runs the probe signal through
// the plug-in exports what vsthost renders from the same input (at 48 and
// 96 kHz), and a saved session reopened in a new process comes back with
// every parameter and the same sound.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <stdexcept>

#include "host/lv2/description.h"
#include "hosting/plugin_host.h"
#include "hosting/vst3_host.h"
#include "tests/vst3/state_view.h"
#include "tool_run.h"
#ifdef ARDOUR_VST3_Tarn
#include "plugins/faroll/parameters.h"
#include "plugins/gelmira/parameters.h"
#include "plugins/hoverin/parameters.h"
#include "plugins/ilvane/parameters.h"
#include "plugins/tarn/parameters.h"
#include "plugins/vesk/parameters.h"
#endif

#define ARDOUR_LV2_TABLE(ns) \
    namespace ns {           \
    const lv2desc::PluginDescription& lv2Description(); \
    }
ARDOUR_LV2_TABLE(tarn)
ARDOUR_LV2_TABLE(vesk)
ARDOUR_LV2_TABLE(faroll)
ARDOUR_LV2_TABLE(gelmira)
ARDOUR_LV2_TABLE(hoverin)
ARDOUR_LV2_TABLE(ilvane)

namespace {

using namespace tooltest;

const std::string kFiles = ARDOUR_TEST_FILES;
const std::string kArdourLib = "/usr/lib/ardour7";
const std::string kScanner = kArdourLib + "/ardour-vst-scanner";
const std::string kLuaSession = "/usr/bin/ardour7-lua";
const std::string kPresetId = "8c1e5b0e-3f7a-4d52-9b61-4a2f0e9d7c31";  // float_wav.preset
constexpr int kRate = 48000;
constexpr long kFrames = 2 * kRate;
// One Ardour run may take this long before it is stopped (seconds).
constexpr const char* kArdourTimeout = "240";

// The probe signal of probe_signal.lua: sample t of channel c.
float probeSample(std::int64_t t, int channel) {
    std::uint64_t x = static_cast<std::uint64_t>(t * 2 + channel) * 0x9E3779B97F4A7C15ull;
    x ^= x >> 29;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 32;
    return static_cast<float>((static_cast<double>(x >> 40) - 8388608.0) / 33554432.0);
}

// A host's folders for one Ardour run: plug-in folder, cache, configuration
// (holding the probe script and the export preset), session and export.
struct ArdourHome {
    TempDir root;
    std::string vst = root / "vst", vst3 = root / "vst3", cache = root / "cache", config = root / "config",
                out = root / "out";
    ArdourHome() {
        for (const auto& d : {vst, vst3, cache, config, config + "/ardour7", config + "/ardour7/scripts",
                              config + "/ardour7/export", out})
            mkdir(d.c_str(), 0755);
        copy(kFiles + "/probe_signal.lua", config + "/ardour7/scripts/probe_signal.lua");
        copy(kFiles + "/float_wav.preset", config + "/ardour7/export/float_wav.preset");
    }
    static void copy(const std::string& from, const std::string& to) {
        std::ofstream(to, std::ios::binary) << slurp(from);
    }
    static void dateBack(const std::string& path) {
        timeval back[2];
        gettimeofday(&back[0], nullptr);
        back[0].tv_sec -= 10;
        back[1] = back[0];
        utimes(path.c_str(), back);
    }
    // The library under its own name, dated ten seconds back: Ardour takes a
    // cache written in the same second as the library for stale.
    std::string install(const std::string& library) {
        std::string name = library.substr(library.rfind('/') + 1);
        std::string to = vst + "/" + name;
        copy(library, to);
        dateBack(to);
        return to;
    }
    // A VST 3 bundle (a folder) likewise, into the VST 3 folder.
    std::string installBundle(const std::string& bundle) {
        namespace fs = std::filesystem;
        const std::string to = vst3 + "/" + fs::path(bundle).filename().string();
        fs::copy(bundle, to, fs::copy_options::recursive);
        for (const auto& e : fs::recursive_directory_iterator(to))
            if (e.path().extension() == ".so") dateBack(e.path().string());
        return to;
    }
    std::vector<std::string> environment() const {
        return {"XDG_CACHE_HOME=" + cache, "XDG_CONFIG_HOME=" + config, "LXVST_PATH=" + vst,
                "VST_PATH=" + vst, "VST3_PATH=" + vst3, "LD_LIBRARY_PATH=" + kArdourLib};
    }
};

bool ardourInstalled() { return exists(kScanner) && exists(kLuaSession); }

// A session script run by ardour7-lua, stopped after kArdourTimeout seconds
// (exit status 124) and killed 10 seconds later if it will not stop.
ToolResult runArdourScript(const std::string& script, const std::vector<std::string>& environment) {
    return runProgram("/usr/bin/timeout", {"--kill-after=10", kArdourTimeout, kLuaSession, kFiles + "/" + script},
                      environment);
}

// What Ardour's scanner recorded: the attributes of the cache's VST2Info.
std::map<std::string, std::string> scannerRecord(const ArdourHome& home) {
    std::map<std::string, std::string> fields;
    std::string folder = home.cache + "/ardour7/vst";
    DIR* d = opendir(folder.c_str());
    if (!d) return fields;
    std::string xml;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name.size() > 8 && name.substr(name.size() - 8) == "-x64.v2i") xml = slurp(folder + "/" + name);
    }
    closedir(d);
    std::smatch info;
    if (!std::regex_search(xml, info, std::regex("<VST2Info ([^>]*)/>"))) return fields;
    std::string attributes = info[1];
    std::regex attribute("([a-z_]+)=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(attributes.begin(), attributes.end(), attribute); it != std::sregex_iterator(); ++it)
        fields[(*it)[1]] = (*it)[2];
    return fields;
}

// One run of export_through_plugin.lua: the session's folder, each parameter
// the plug-in reported, and the samples of silence it ran before the export
// began (-1 when the run failed; log says why).
struct SessionRun {
    std::string session;
    std::vector<float> parameters;
    int enabled = -1;  // whether Ardour had the plug-in enabled (1) or bypassed (0); -1: not told
    long silence = -1;
    std::string log;
};

// settings: the script's settings (NAME=VALUE) besides the folders. A new
// session is made in a folder of its own; reopen names a saved one to open
// instead. Ardour 7.3's exporter now and then corrupts its heap and dies by a
// signal: such a run is retried (a bounded number of times, a new session in
// a new folder).
SessionRun runSession(const ArdourHome& home, const std::string& name, const std::vector<std::string>& settings,
                      const std::string& reopen = "") {
    SessionRun run;
    for (int attempt = 1; attempt <= 4; ++attempt) {
        run.session = reopen.empty() ? home.root / (name + "-session-" + std::to_string(attempt)) : reopen;
        auto environment = home.environment();
        environment.insert(environment.end(),
                           {"PROBE_SESSION=" + run.session, "PROBE_OUT=" + home.out, "PROBE_NAME=" + name,
                            "PROBE_FRAMES=" + std::to_string(kFrames), "PROBE_PRESET=" + kPresetId});
        if (!reopen.empty()) environment.push_back("PROBE_MODE=reopen");
        environment.insert(environment.end(), settings.begin(), settings.end());
        ToolResult r = runArdourScript("export_through_plugin.lua", environment);
        run.log += "attempt " + std::to_string(attempt) + ": status " + std::to_string(r.status) + "\n" + r.out + r.err;
        std::smatch m;
        if (r.status == 0 && std::regex_search(r.err, m, std::regex("exported after (-?[0-9]+) samples"))) {
            std::regex param("param ([0-9]+) = (\\S+)");
            for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), param); it != std::sregex_iterator(); ++it) {
                if (std::stoul((*it)[1]) != run.parameters.size()) return run;  // out of order
                run.parameters.push_back(std::strtof((*it)[2].str().c_str(), nullptr));
            }
            std::smatch enabled;
            if (std::regex_search(r.out, enabled, std::regex("enabled = (true|false)")))
                run.enabled = enabled[1] == "true" ? 1 : 0;
            run.silence = std::stol(m[1]);
            return run;
        }
        if (r.status != -1) return run;  // a failure of its own, not a crash: retrying will not help
    }
    return run;
}

// A new session with one parameter set (for a VST plug-in after selecting
// program 0), exported as name.wav. value is the text the script reads.
// extra: more of the script's settings. Returns the silence before the
// export, or -1.
long exportThroughArdour(const ArdourHome& home, const std::string& name, const std::string& pluginId, int parameter,
                         const std::string& value, std::string& log, const std::vector<std::string>& extra = {},
                         int rate = kRate) {
    std::vector<std::string> settings = {"PROBE_RATE=" + std::to_string(rate), "PROBE_PLUGIN=" + pluginId,
                                         "PROBE_PROGRAM=0", "PROBE_SETS=" + std::to_string(parameter) + "=" + value};
    if (pluginId.empty()) settings = {"PROBE_RATE=" + std::to_string(rate)};
    settings.insert(settings.end(), extra.begin(), extra.end());
    SessionRun run = runSession(home, name, settings);
    log += run.log;
    return run.silence;
}

// What a host reads from a fresh instance of a library.
struct FreshInstance {
    VstInt32 uniqueId = 0;
    int numPrograms = 0;
    std::vector<float> values;  // every parameter
};

FreshInstance freshInstance(const std::string& library) {
    FreshInstance fresh;
    std::string error;
    auto lib = hosting::Library::load(library, error);
    EXPECT_TRUE(lib) << error;
    if (!lib) return fresh;
    hosting::Host host;
    auto plugin = hosting::Plugin::create(*lib, host);
    EXPECT_TRUE(plugin);
    if (!plugin) return fresh;
    fresh.uniqueId = plugin->effect()->uniqueID;
    fresh.numPrograms = plugin->effect()->numPrograms;
    for (int i = 0; i < plugin->effect()->numParams; ++i) fresh.values.push_back(plugin->getParameter(i));
    return fresh;
}

void writeFloatWav(const std::string& path, const std::vector<float>& interleaved, int rate = kRate) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << path;
    sf_writef_float(f, interleaved.data(), static_cast<sf_count_t>(interleaved.size() / 2));
    sf_close(f);
}

// The probe signal after `silence` frames of silence, as Ardour's session ran it.
std::vector<float> probeInput(long silence) {
    std::vector<float> samples(2 * static_cast<size_t>(silence + kFrames), 0.0f);
    for (long t = 0; t < kFrames; ++t)
        for (int c = 0; c < 2; ++c) samples[2 * (silence + t) + c] = probeSample(t, c);
    return samples;
}

double largestDifference(const Audio& a, long fromA, const Audio& b, long frames) {
    double worst = 0;
    for (long i = 0; i < frames; ++i)
        for (int c = 0; c < 2; ++c) worst = std::max(worst, std::fabs(a.at(fromA + i, c) - b.at(i, c)));
    return worst;
}

TEST(Ardour, ExportsTheProbeSignalUnchanged) {
    if (!ardourInstalled()) FAIL() << "Ardour 7 is not installed (apt-get install ardour)";
    ArdourHome home;
    std::string log;
    ASSERT_GE(exportThroughArdour(home, "dry", "", 0, "0", log), 0) << log;
    Audio dry = readAudio(home.out + "/dry.wav");
    ASSERT_EQ(dry.frames(), kFrames);
    EXPECT_EQ(dry.info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    for (long t = 0; t < kFrames; ++t)
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ(static_cast<float>(dry.at(t, c)), probeSample(t, c)) << "frame " << t << " channel " << c;
}

// Ardour's export (exportName.wav, at rate Hz) equals vsthost's render of the
// VST 2 library at the setting, after the silence Ardour ran first. sets: the
// values of vsthost's --set options, in order; an entry "--program=N" gives
// --program N instead.
// slack: how many 512-frame blocks earlier the setting may have reached the
// plug-in than the silence counted shows (an LV2 plug-in takes a new control
// value at its next run, which may fall before the script starts counting).
void expectVsthostAgrees(const ArdourHome& home, long silence, const std::string& library,
                         const std::vector<std::string>& sets, const char* name, int slack = 0,
                         const std::string& exportName = "wet", int rate = kRate) {
    Audio ardour = readAudio(home.out + "/" + exportName + ".wav");
    ASSERT_EQ(ardour.frames(), kFrames);
    ASSERT_EQ(ardour.info.samplerate, rate);

    // vsthost renders the same samples, after as much silence as Ardour ran
    // the plug-in through before its export (an effect that changes over
    // time, such as a phaser's sweep, has moved on by then).
    double difference = INFINITY;
    long ran = silence;
    for (int blocks = 0; blocks <= slack && difference > 0; ++blocks) {
        const long before = silence + 512L * blocks;
        writeFloatWav(home.root / "in.wav", probeInput(before), rate);
        std::vector<std::string> args = {"render", library, home.root / "in.wav", home.root / "vsthost.wav",
                                         "--block", "512", "--quiet"};
        for (const auto& set : sets) {
            const bool option = set.compare(0, 2, "--") == 0;
            args.insert(args.end(), {option ? set.substr(0, set.find('=')) : "--set",
                                     option ? set.substr(set.find('=') + 1) : set});
        }
        ToolResult render = vsthost(args);
        ASSERT_EQ(render.status, 0) << render.err;
        Audio ours = readAudio(home.root / "vsthost.wav");
        ASSERT_EQ(ours.frames(), before + kFrames);
        const double d = largestDifference(ours, before, ardour, kFrames);
        if (d < difference) {
            difference = d;
            ran = before;
        }
    }

    Audio dry;
    dry.info.channels = 2;
    dry.info.frames = kFrames;
    for (long t = 0; t < kFrames; ++t)
        for (int ch = 0; ch < 2; ++ch) dry.samples.push_back(probeSample(t, ch));

    const double wetness = largestDifference(dry, 0, ardour, kFrames);
    std::printf("%s: Ardour vs vsthost largest difference %.3g; vs the dry signal %.3g; %ld frames of silence first\n",
                name, difference, wetness, ran);
    std::fflush(stdout);  // before vsthost's process starts with a copy of the buffer
    testing::Test::RecordProperty("ardour_vs_vsthost", std::to_string(difference));
    // Both hosts hand the plug-in the same 32-bit samples in 512-frame blocks:
    // they agree to the last rounding of a 32-bit sample of about unit size.
    EXPECT_LE(difference, std::ldexp(1.0, -23)) << "Ardour and vsthost disagree";
    EXPECT_GT(wetness, 1e-3) << "the parameter setting should be audible";
}

struct Case {
    const char* name;
    const char* library;
    int parameter;  // set to value (normalised) in Ardour and in vsthost
    float value;
};

const Case kCases[] = {
#ifdef ARDOUR_PLUGIN_Tarn
    {"Tarn", ARDOUR_PLUGIN_Tarn, 6, 1.0f},  // Low Gain +12 dB
#endif
#ifdef ARDOUR_PLUGIN_Vesk
    {"Vesk", ARDOUR_PLUGIN_Vesk, 12, 0.9f},  // 1000 Hz band raised
#endif
#ifdef ARDOUR_PLUGIN_Faroll
    {"Faroll", ARDOUR_PLUGIN_Faroll, 1, 0.2f},  // Mid Gain lowered
#endif
#ifdef ARDOUR_PLUGIN_Gelmira
    {"Gelmira", ARDOUR_PLUGIN_Gelmira, 11, 0.5f},  // Dry Wet: half the banks
#endif
#ifdef ARDOUR_PLUGIN_Hoverin
    {"Hoverin", ARDOUR_PLUGIN_Hoverin, 4, 0.3f},  // Frequency 159 Hz (restarts the sweep)
#endif
#ifdef ARDOUR_PLUGIN_Ilvane
    {"Ilvane", ARDOUR_PLUGIN_Ilvane, 0, 0.85f},  // Low Gain +8.4 dB
#endif
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name << ", parameter " << c.parameter << " = " << c.value; }

class ArdourHost : public testing::TestWithParam<Case> {};

TEST_P(ArdourHost, ScannerRecordsThePluginAndASessionExportMatchesVsthost) {
    if (!ardourInstalled()) FAIL() << "Ardour 7 is not installed (apt-get install ardour)";
    const Case& c = GetParam();
    ArdourHome home;
    const std::string library = home.install(c.library);

    // The plug-in as a host sees it, through its record.
    std::string error;
    auto lib = hosting::Library::load(library, error);
    ASSERT_TRUE(lib) << error;
    hosting::Host host;
    auto plugin = hosting::Plugin::create(*lib, host);
    ASSERT_TRUE(plugin);
    plugin->dispatch(effOpen);
    const AEffect& record = *plugin->effect();
    // A host names a plug-in by its effect name, else its product string,
    // else its file.
    std::string name = plugin->effectName();
    if (name.empty()) name = plugin->productString();
    if (name.empty()) name = c.name;
    const std::string vendor = plugin->vendorString();
    const VstInt32 uniqueId = record.uniqueID;
    const int inputs = record.numInputs, outputs = record.numOutputs;
    const bool hasEditor = (record.flags & effFlagsHasEditor) != 0;
    plugin.reset();

    ToolResult scan = runProgram(kScanner, {"-f", library}, home.environment());
    EXPECT_EQ(scan.status, 0) << scan.err;
    auto recorded = scannerRecord(home);
    ASSERT_FALSE(recorded.empty()) << "no scanner cache written\n" << scan.out << scan.err;
    EXPECT_EQ(recorded["name"], name);
    EXPECT_EQ(recorded["creator"], vendor.empty() ? "Unknown" : vendor);
    EXPECT_EQ(recorded["id"], std::to_string(uniqueId));
    EXPECT_EQ(recorded["n_inputs"], std::to_string(inputs));
    EXPECT_EQ(recorded["n_outputs"], std::to_string(outputs));
    EXPECT_EQ(recorded["has_editor"], hasEditor ? "1" : "0");
    EXPECT_EQ(recorded["is_instrument"], "0");

    std::string log;
    const long silence = exportThroughArdour(home, "wet", std::to_string(uniqueId), c.parameter, std::to_string(c.value), log);
    ASSERT_GE(silence, 0) << log;
    expectVsthostAgrees(home, silence, library, {std::to_string(c.parameter) + "=" + std::to_string(c.value)}, c.name);
}

INSTANTIATE_TEST_SUITE_P(Plugins, ArdourHost, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The same session at 96 kHz. Ardour makes the plug-in at the default rate
// and gives it the session's rate before any parameter, so every design the
// one setting leaves untouched must follow the rate: the export equals
// vsthost's render with that setting, and its render with every parameter
// given again after the rate.
class ArdourHost96k : public testing::TestWithParam<Case> {};

TEST_P(ArdourHost96k, ASessionExportMatchesVsthostAtTheSessionsRate) {
    if (!ardourInstalled()) FAIL() << "Ardour 7 is not installed (apt-get install ardour)";
    const Case& c = GetParam();
    constexpr int kRate96 = 96000;
    ArdourHome home;
    const std::string library = home.install(c.library);
    const FreshInstance fresh = freshInstance(library);
    ASSERT_FALSE(fresh.values.empty());
    const VstInt32 uniqueId = fresh.uniqueId;
    std::vector<std::string> everyParameter;
    for (int i = 0; i < static_cast<int>(fresh.values.size()); ++i) {
        char set[64];
        std::snprintf(set, sizeof set, "%d=%.9g", i, i == c.parameter ? c.value : fresh.values[i]);
        everyParameter.push_back(set);
    }
    ToolResult scan = runProgram(kScanner, {"-f", library}, home.environment());
    ASSERT_EQ(scan.status, 0) << scan.err;
    std::string log;
    const long silence = exportThroughArdour(home, "wet", std::to_string(uniqueId), c.parameter, std::to_string(c.value),
                                             log, {}, kRate96);
    ASSERT_GE(silence, 0) << log;
    const std::string name = std::string(c.name) + " at 96 kHz";
    // A cycle or two may run between the setting and the start of the count
    // (which matters to an effect that changes over time).
    constexpr int kSlack = 4;
    expectVsthostAgrees(home, silence, library, {std::to_string(c.parameter) + "=" + std::to_string(c.value)},
                        name.c_str(), kSlack, "wet", kRate96);
    expectVsthostAgrees(home, silence, library, everyParameter, (name + ", every parameter given").c_str(), kSlack,
                        "wet", kRate96);
}

INSTANTIATE_TEST_SUITE_P(Plugins, ArdourHost96k, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A saved session reopened in a new process, as a user reopens a project.
struct ReopenCase {
    const char* name;
    const char* library;
    int program;  // chosen as a user picks a preset before the settings; -1: none (one program only)
    std::vector<std::pair<int, float>> sets;  // then these parameters (index, normalised value)
    // The effect changes over time (a sweep), so its export depends on the
    // silence run before it, which differs between runs.
    bool sweeps = false;
};

const std::vector<ReopenCase> kReopenCases = {
#ifdef ARDOUR_PLUGIN_Tarn
    // Frequencies, a Q, gains and the limiter on.
    {"Tarn", ARDOUR_PLUGIN_Tarn, 3, {{0, 0.3f}, {1, 0.4f}, {4, 0.6f}, {6, 0.8f}, {8, 0.25f}, {9, 1.0f}}},
#endif
#ifdef ARDOUR_PLUGIN_Vesk
    // Input, three bands and output.
    {"Vesk", ARDOUR_PLUGIN_Vesk, 5, {{0, 0.6f}, {3, 0.2f}, {12, 0.9f}, {17, 0.7f}, {19, 0.45f}}},
#endif
#ifdef ARDOUR_PLUGIN_Faroll
    // Every gain and two frequencies moved, the low band cut.
    {"Faroll", ARDOUR_PLUGIN_Faroll, 7, {{0, 0.8f}, {1, 0.3f}, {2, 0.65f}, {3, 0.0f}, {7, 0.9f}, {8, 0.4f}}},
#endif
#ifdef ARDOUR_PLUGIN_Gelmira
    // Both input cut filters, the root, bank gains and the mix.
    {"Gelmira", ARDOUR_PLUGIN_Gelmira, -1, {{0, 0.7f}, {1, 0.2f}, {2, 0.3f}, {4, 0.5f}, {6, 0.3f}, {10, 0.1f}, {11, 0.6f}}},
#endif
#ifdef ARDOUR_PLUGIN_Hoverin
    // Mix, feedback, range and lowest frequency.
    {"Hoverin", ARDOUR_PLUGIN_Hoverin, -1, {{0, 0.7f}, {1, 0.4f}, {3, 0.5f}, {4, 0.3f}}, true},
#endif
#ifdef ARDOUR_PLUGIN_Ilvane
    // Both gains off 0 dB.
    {"Ilvane", ARDOUR_PLUGIN_Ilvane, 2, {{0, 0.85f}, {1, 0.3f}}},
#endif
};

void PrintTo(const ReopenCase& c, std::ostream* os) { *os << c.name << ", program " << c.program; }

class ArdourReopen : public testing::TestWithParam<ReopenCase> {};

// Saved at a program and settings, reopened in a new process: every
// parameter reads back exactly and the export is bit for bit the one made
// before saving.
TEST_P(ArdourReopen, ASavedSessionComesBackAsItWasSaved) {
    if (!ardourInstalled()) FAIL() << "Ardour 7 is not installed (apt-get install ardour)";
    const ReopenCase& c = GetParam();
    ArdourHome home;
    const std::string library = home.install(c.library);
    const FreshInstance fresh = freshInstance(library);
    const int numParams = static_cast<int>(fresh.values.size());
    ASSERT_GT(numParams, 0);
    ASSERT_LT(c.program, fresh.numPrograms);
    ToolResult scan = runProgram(kScanner, {"-f", library}, home.environment());
    ASSERT_EQ(scan.status, 0) << scan.err;

    std::string sets;
    std::vector<std::string> before;
    if (c.program >= 0) before.push_back("--program=" + std::to_string(c.program));
    for (const auto& [index, value] : c.sets) {
        char set[64];
        std::snprintf(set, sizeof set, "%d=%.9g", index, static_cast<double>(value));
        sets += std::string(sets.empty() ? "" : " ") + set;
        before.push_back(set);
    }
    SessionRun saved = runSession(home, "before", {"PROBE_MODE=save", "PROBE_RATE=" + std::to_string(kRate),
                                                   "PROBE_PLUGIN=" + std::to_string(fresh.uniqueId),
                                                   "PROBE_PROGRAM=" + (c.program >= 0 ? std::to_string(c.program) : ""),
                                                   "PROBE_SETS=" + sets});
    ASSERT_GE(saved.silence, 0) << saved.log;
    ASSERT_EQ(saved.parameters.size(), static_cast<size_t>(numParams)) << saved.log;
    SessionRun reopened = runSession(home, "after", {}, saved.session);
    ASSERT_GE(reopened.silence, 0) << reopened.log;
    ASSERT_EQ(reopened.parameters.size(), static_cast<size_t>(numParams)) << reopened.log;

    double worstParameter = 0;
    std::vector<std::string> restored;
    for (int i = 0; i < numParams; ++i) {
        EXPECT_EQ(reopened.parameters[i], saved.parameters[i]) << "parameter " << i;
        worstParameter = std::max(worstParameter, std::fabs(double(reopened.parameters[i]) - saved.parameters[i]));
        char set[64];
        std::snprintf(set, sizeof set, "%d=%.9g", i, static_cast<double>(reopened.parameters[i]));
        restored.push_back(set);
    }
    // The settings took: the parameters set read back what was set.
    for (const auto& [index, value] : c.sets) EXPECT_EQ(saved.parameters[index], value) << "parameter " << index;

    Audio first = readAudio(home.out + "/before.wav"), second = readAudio(home.out + "/after.wav");
    ASSERT_EQ(first.frames(), kFrames);
    ASSERT_EQ(second.frames(), kFrames);
    const double worstAudio = largestDifference(first, 0, second, kFrames);
    std::printf("%s: reopened with %d parameters, largest difference %.3g; export largest difference %.3g "
                "(%ld and %ld frames of silence first)\n",
                c.name, numParams, worstParameter, worstAudio, saved.silence, reopened.silence);
    std::fflush(stdout);
    testing::Test::RecordProperty("parameter_difference", std::to_string(worstParameter));
    testing::Test::RecordProperty("export_difference", std::to_string(worstAudio));
    if (!c.sweeps || saved.silence == reopened.silence) {
        EXPECT_EQ(worstAudio, 0.0) << "the reopened session sounds different";
        if (worstAudio != 0.0) {  // which of the two is not what vsthost renders?
            expectVsthostAgrees(home, saved.silence, library, before, c.name, 0, "before");
            expectVsthostAgrees(home, reopened.silence, library, restored, (std::string(c.name) + " reopened").c_str(),
                                0, "after");
        }
    } else {
        // Each export is what vsthost renders after the silence its run had:
        // the saved settings, and the restored values given in index order.
        // (The saving run counts from just after its settings, which a cycle
        // or two may run between; the reopened one from its first cycle.)
        expectVsthostAgrees(home, saved.silence, library, before, c.name, 4, "before");
        expectVsthostAgrees(home, reopened.silence, library, restored, (std::string(c.name) + " reopened").c_str(), 0,
                            "after");
    }
}

INSTANTIATE_TEST_SUITE_P(Plugins, ArdourReopen, testing::ValuesIn(kReopenCases),
                         [](const testing::TestParamInfo<ReopenCase>& info) { return std::string(info.param.name); });

// The LV2 builds in Ardour: one control port set in its units.
struct Lv2Case {
    const char* name;
    const lv2desc::PluginDescription& (*description)();
    const char* vstLibrary;  // the VST 2 build vsthost renders for comparison
    const char* symbol;
    const char* value;
    // More --set options for the VST 2 build, after the setting's own.
    std::vector<std::string> vstAfter = {};
    // An effect that changes over time: the blocks by which the setting may
    // have come before the silence counted (see expectVsthostAgrees).
    int slack = 0;
};

const std::vector<Lv2Case> kLv2Cases = {
#ifdef ARDOUR_LV2_BUNDLES
    {"Tarn", tarn::lv2Description, ARDOUR_PLUGIN_Tarn, "low_gain", "12"},
    {"Vesk", vesk::lv2Description, ARDOUR_PLUGIN_Vesk, "band_1000", "9.6"},
    {"Faroll", faroll::lv2Description, ARDOUR_PLUGIN_Faroll, "mid_cut", "1"},  // a toggle
    // The LV2 build designs every filter at the session's rate; the VST 2
    // build designs a cut filter with the rate fetched by the change before,
    // so its four cut-offs are given again once the rate has been fetched.
    {"Gelmira", gelmira::lv2Description, ARDOUR_PLUGIN_Gelmira, "dry_wet", "50", {"0=1", "1=0", "9=1", "10=0"}},
    // An enumeration ("2/1"); the change restarts the sweep at the run that takes it.
    {"Hoverin", hoverin::lv2Description, ARDOUR_PLUGIN_Hoverin, "rate", "6", {}, 4},
    {"Ilvane", ilvane::lv2Description, ARDOUR_PLUGIN_Ilvane, "low_gain", "8.4"},
#endif
};

void PrintTo(const Lv2Case& c, std::ostream* os) { *os << c.name << ", " << c.symbol << " = " << c.value; }

class ArdourLv2Host : public testing::TestWithParam<Lv2Case> {};

// Ardour finds the bundle on LV2_PATH, runs the plug-in in a session at one
// setting, and its export equals vsthost's render of the VST 2 build at the
// normalised value the port's table maps that setting to.
TEST_P(ArdourLv2Host, ASessionExportMatchesTheVst2Build) {
    if (!ardourInstalled()) FAIL() << "Ardour 7 is not installed (apt-get install ardour)";
    const Lv2Case& c = GetParam();
    const lv2desc::PluginDescription& d = c.description();
    int control = -1;
    for (int i = 0; i < d.numPorts; ++i)
        if (std::string(d.ports[i].symbol) == c.symbol) control = i;
    ASSERT_GE(control, 0) << c.symbol;
    const lv2desc::ControlPort& port = d.ports[control];
    ArdourHome home;
    std::string log;
    const std::string uri = std::string(lv2desc::kUriBase) + d.uriName;
    const long silence = exportThroughArdour(home, "wet", uri, control, c.value, log,
                                             {"PROBE_LV2=1", "PROBE_PROGRAM=", std::string("LV2_PATH=") + ARDOUR_LV2_BUNDLES});
    ASSERT_GE(silence, 0) << log;
    char set[64];
    std::snprintf(set, sizeof set, "%d=%.9g", port.parameter,
                  static_cast<double>(lv2desc::normalisedValue(port, static_cast<float>(std::strtod(c.value, nullptr)))));
    std::vector<std::string> sets = {set};
    sets.insert(sets.end(), c.vstAfter.begin(), c.vstAfter.end());
    expectVsthostAgrees(home, silence, c.vstLibrary, sets, c.name, c.slack);
}

INSTANTIATE_TEST_SUITE_P(Plugins, ArdourLv2Host, testing::ValuesIn(kLv2Cases),
                         [](const testing::TestParamInfo<Lv2Case>& info) { return std::string(info.param.name); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ArdourLv2Host);

// An LV2 session saved with the plug-in bypassed and ports off their defaults.
struct Lv2ReopenCase {
    const char* name;
    const lv2desc::PluginDescription& (*description)();
    const char* vstLibrary;  // the VST 2 build vsthost renders for comparison
    std::vector<std::pair<const char*, float>> sets;  // port symbol, value in its units
    int slack = 0;  // as in Lv2Case
};

const std::vector<Lv2ReopenCase> kLv2ReopenCases = {
#ifdef ARDOUR_LV2_BUNDLES
    {"Tarn", tarn::lv2Description, ARDOUR_PLUGIN_Tarn,
     {{"low_freq", 150.0f}, {"mid_q", 2.5f}, {"mid_gain", 6.0f}, {"high_gain", -4.5f}, {"limiter", 1.0f}}},
    {"Vesk", vesk::lv2Description, ARDOUR_PLUGIN_Vesk,
     {{"input", -3.0f}, {"band_63", 7.5f}, {"band_1000", -6.0f}, {"output", 2.0f}}},
    {"Faroll", faroll::lv2Description, ARDOUR_PLUGIN_Faroll,
     {{"low_gain", -9.0f}, {"high_gain", 3.0f}, {"mid_cut", 1.0f}, {"mid_freq", 1500.0f}}},
    {"Gelmira", gelmira::lv2Description, ARDOUR_PLUGIN_Gelmira,
     {{"hp_in", 60.0f}, {"root_pitch", 33.0f}, {"root_gain", 1.5f}, {"dry_wet", 80.0f}}},
    {"Hoverin", hoverin::lv2Description, ARDOUR_PLUGIN_Hoverin,
     {{"dry_wet", 70.0f}, {"feedback", 40.0f}, {"rate", 6.0f}, {"frequency", 300.0f}}, 4},
    {"Ilvane", ilvane::lv2Description, ARDOUR_PLUGIN_Ilvane, {{"low_gain", 7.5f}, {"high_gain", -3.25f}}},
#endif
};

void PrintTo(const Lv2ReopenCase& c, std::ostream* os) { *os << c.name; }

class ArdourLv2Reopen : public testing::TestWithParam<Lv2ReopenCase> {};

// Ardour's own bypass switch drives the lv2:enabled port. A session saved
// with the plug-in bypassed and ports off their defaults exports the probe
// signal untouched; reopened in a new process it is still bypassed, with
// every port's value, and exports the signal untouched again; reopened and
// switched on, it plays at the saved values: its export is vsthost's render
// of the VST 2 build at them.
TEST_P(ArdourLv2Reopen, ASessionSavedBypassedComesBackBypassedWithItsValues) {
    if (!ardourInstalled()) FAIL() << "Ardour 7 is not installed (apt-get install ardour)";
    const Lv2ReopenCase& c = GetParam();
    const lv2desc::PluginDescription& d = c.description();
    auto controlOf = [&](const char* symbol) {
        for (int i = 0; i < d.numPorts; ++i)
            if (std::string(d.ports[i].symbol) == symbol) return i;
        ADD_FAILURE() << "no port " << symbol;
        return 0;
    };
    ArdourHome home;
    const std::string uri = std::string(lv2desc::kUriBase) + d.uriName;
    const std::string lv2Path = std::string("LV2_PATH=") + ARDOUR_LV2_BUNDLES;
    std::string sets;
    for (const auto& [symbol, value] : c.sets) {
        char set[64];
        std::snprintf(set, sizeof set, "%d=%.9g", controlOf(symbol), static_cast<double>(value));
        sets += std::string(sets.empty() ? "" : " ") + set;
    }
    // The controls, then the bypass port: what Ardour reports.
    const size_t ports = static_cast<size_t>(d.numPorts) + 1;
    const Audio probe = [] {
        Audio a;
        a.info.channels = 2;
        a.info.frames = kFrames;
        for (long t = 0; t < kFrames; ++t)
            for (int ch = 0; ch < 2; ++ch) a.samples.push_back(probeSample(t, ch));
        return a;
    }();

    SessionRun saved = runSession(home, "saved", {"PROBE_MODE=save", "PROBE_RATE=" + std::to_string(kRate),
                                                  "PROBE_PLUGIN=" + uri, "PROBE_LV2=1", "PROBE_PROGRAM=",
                                                  "PROBE_SETS=" + sets, "PROBE_ENABLED=0", lv2Path});
    ASSERT_GE(saved.silence, 0) << saved.log;
    ASSERT_EQ(saved.parameters.size(), ports) << saved.log;
    EXPECT_EQ(saved.enabled, 0) << saved.log;
    EXPECT_EQ(saved.parameters.back(), 0.0f) << "Ardour's bypass does not reach the enabled port";
    for (const auto& [symbol, value] : c.sets) EXPECT_EQ(saved.parameters[controlOf(symbol)], value) << symbol;

    SessionRun reopened = runSession(home, "reopened", {lv2Path}, saved.session);
    ASSERT_GE(reopened.silence, 0) << reopened.log;
    EXPECT_EQ(reopened.parameters, saved.parameters) << reopened.log;
    EXPECT_EQ(reopened.enabled, 0) << reopened.log;

    SessionRun enabled = runSession(home, "enabled", {lv2Path, "PROBE_ENABLED=1"}, saved.session);
    ASSERT_GE(enabled.silence, 0) << enabled.log;
    ASSERT_EQ(enabled.parameters.size(), ports) << enabled.log;
    EXPECT_EQ(std::vector<float>(enabled.parameters.begin(), enabled.parameters.end() - 1),
              std::vector<float>(saved.parameters.begin(), saved.parameters.end() - 1));
    EXPECT_EQ(enabled.parameters.back(), 1.0f);
    EXPECT_EQ(enabled.enabled, 1) << enabled.log;

    for (const char* name : {"saved", "reopened"}) {
        Audio bypassed = readAudio(home.out + "/" + name + ".wav");
        ASSERT_EQ(bypassed.frames(), kFrames) << name;
        const double difference = largestDifference(probe, 0, bypassed, kFrames);
        std::printf("%s, %s bypassed: largest difference from the probe signal %.3g\n", c.name, name, difference);
        EXPECT_EQ(difference, 0.0) << name << ": bypassed, the export is not the input";
    }
    std::fflush(stdout);
    // Switched on, the effect plays every saved value, given in port order as
    // the adapter applies them at its first run.
    std::vector<std::string> restored;
    for (int i = 0; i < d.numPorts; ++i) {
        const lv2desc::ControlPort& port = d.ports[i];
        if (port.kind == lv2desc::ControlKind::trigger) continue;
        char set[64];
        std::snprintf(set, sizeof set, "%d=%.9g", port.parameter,
                      static_cast<double>(lv2desc::normalisedValue(port, enabled.parameters[i])));
        restored.push_back(set);
    }
    expectVsthostAgrees(home, enabled.silence, c.vstLibrary, restored, (std::string(c.name) + " switched on").c_str(),
                        c.slack, "enabled");
}

INSTANTIATE_TEST_SUITE_P(Plugins, ArdourLv2Reopen, testing::ValuesIn(kLv2ReopenCases),
                         [](const testing::TestParamInfo<Lv2ReopenCase>& info) { return std::string(info.param.name); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ArdourLv2Reopen);

// ---------------------------------------------------------------------------
// The VST 3 builds in Ardour, with Zam's VST 3 build (Debian's zam-plugins)
// as the control that the same scripts and comparisons hold for a plug-in
// that is not ours.

const std::string kVst3Scanner = kArdourLib + "/ardour-vst3-scanner";
const std::string kZamBundle = "/usr/lib/vst3/ZaMultiCompX2.vst3";

// Ardour's scanner run on a bundle installed in the home: the attributes of
// the VST3Info its cache records (empty when it wrote none; log says why).
std::map<std::string, std::string> scanVst3(const ArdourHome& home, const std::string& bundle, std::string& log) {
    std::map<std::string, std::string> fields;
    ToolResult scan = runProgram(kVst3Scanner, {"-f", bundle}, home.environment());
    log += "scanner status " + std::to_string(scan.status) + "\n" + scan.out + scan.err;
    namespace fs = std::filesystem;
    const fs::path folder = home.cache + "/ardour7/vst";
    if (!fs::exists(folder)) return fields;
    for (const auto& e : fs::directory_iterator(folder)) {
        if (e.path().extension() != ".v3i") continue;
        const std::string xml = slurp(e.path().string());
        if (xml.find("bundle=\"" + bundle + "\"") == std::string::npos) continue;
        std::smatch info;
        if (!std::regex_search(xml, info, std::regex("<VST3Info ([^>]*)/>"))) continue;
        const std::string attributes = info[1];
        std::regex attribute("([a-z_-]+)=\"([^\"]*)\"");
        for (auto it = std::sregex_iterator(attributes.begin(), attributes.end(), attribute); it != std::sregex_iterator(); ++it)
            fields[(*it)[1]] = (*it)[2];
    }
    return fields;
}

std::vector<char> base64(const std::string& text) {
    std::vector<char> bytes;
    unsigned bits = 0;
    int count = 0;
    for (char c : text) {
        const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const char* at = c ? std::strchr(digits, c) : nullptr;
        if (!at) continue;
        bits = (bits << 6) | static_cast<unsigned>(at - digits);
        if ((count += 6) >= 8) {
            count -= 8;
            bytes.push_back(static_cast<char>((bits >> count) & 0xff));
        }
    }
    return bytes;
}

// The plug-in state a saved session holds for its VST 3 plug-in (Ardour's
// preset chunk, base64), as text.
std::string sessionChunk(const std::string& session) {
    std::smatch m;
    const std::string xml = slurp(session + "/probe.ardour");
    return std::regex_search(xml, m, std::regex("<vst3 [^>]*>[^]*?<chunk>([^<]*)</chunk>")) ? m[1].str() : "";
}

struct Vst3Case {
    const char* name;
    const char* bundle;      // the VST 3 build
    const char* vst2;        // its VST 2 build, which vsthost renders; null: vsthost renders the bundle (Zam)
    const params::Row* rows;  // the parameter table; null for Zam
    int parameter;           // the export's one setting (normalised); -1: none
    float value;
    int program;             // the reopened session's program (-1: the plug-in has one only)
    std::vector<std::pair<int, float>> sets;  // and its settings
    bool sweeps = false;     // the effect changes over time (see ReopenCase)
    // Zam: the parameter's name and id, and the export's value is in its units.
    const char* zamName = nullptr;
    vst3::ParamID zamId = 0;
};

void PrintTo(const Vst3Case& c, std::ostream* os) { *os << c.name; }

const std::vector<Vst3Case> kVst3Cases = {
#ifdef ARDOUR_VST3_Tarn
    {"Tarn", ARDOUR_VST3_Tarn, ARDOUR_PLUGIN_Tarn, tarn::kParameters, 6, 1.0f, 3,
     {{0, 0.3f}, {1, 0.4f}, {4, 0.6f}, {6, 0.8f}, {8, 0.25f}, {9, 1.0f}}},
    {"Vesk", ARDOUR_VST3_Vesk, ARDOUR_PLUGIN_Vesk, vesk::kParameters, 12, 0.9f, 5,
     {{0, 0.6f}, {3, 0.2f}, {12, 0.9f}, {17, 0.7f}, {19, 0.45f}}},
    {"Faroll", ARDOUR_VST3_Faroll, ARDOUR_PLUGIN_Faroll, faroll::kParameters, 1, 0.2f, 7,
     {{0, 0.8f}, {1, 0.3f}, {2, 0.65f}, {3, 0.0f}, {7, 0.9f}, {8, 0.4f}}},
    {"Gelmira", ARDOUR_VST3_Gelmira, ARDOUR_PLUGIN_Gelmira, gelmira::kParameters, 11, 0.5f, -1,
     {{0, 0.7f}, {1, 0.2f}, {3, 0.3f}, {4, 0.5f}, {6, 0.3f}, {10, 0.1f}, {11, 0.6f}}},
    {"Hoverin", ARDOUR_VST3_Hoverin, ARDOUR_PLUGIN_Hoverin, hoverin::kParameters, 4, 0.3f, -1,
     {{0, 0.7f}, {1, 0.4f}, {4, 0.3f}}, true},
    {"Ilvane", ARDOUR_VST3_Ilvane, ARDOUR_PLUGIN_Ilvane, ilvane::kParameters, 0, 0.85f, 2, {{0, 0.85f}, {1, 0.3f}}},
#endif
    // Ardour's control 29 is the master trim (parameter 30), in its units
    // (dB): Ardour counts and scales Zam's controls its own way.
    {"Zam", kZamBundle.c_str(), nullptr, nullptr, 29, 6.0f, -1, {{29, 3.0f}}, false, "Master Trim", 30},
};

std::string vst3CaseName(const testing::TestParamInfo<Vst3Case>& info) { return info.param.name; }

// Installs and scans the case's bundle; the class id Ardour knows it by, or
// empty (a failure recorded).
std::string installAndScan(ArdourHome& home, const Vst3Case& c, std::map<std::string, std::string>& record) {
    std::string error;
    auto module = hosting::vst3::Module::load(c.bundle, error);
    EXPECT_TRUE(module) << error;
    const auto* effect = module ? module->findEffect() : nullptr;
    EXPECT_TRUE(effect);
    if (!effect) return "";
    std::string log;
    record = scanVst3(home, home.installBundle(c.bundle), log);
    EXPECT_FALSE(record.empty()) << "no scanner cache written\n" << log;
    EXPECT_EQ(record["uid"], hosting::vst3::toHex(effect->cid));
    EXPECT_EQ(record["name"], effect->name);
    EXPECT_EQ(record["category"], effect->subCategories);
    EXPECT_EQ(record["vendor"], effect->vendor.empty() ? "Unknown" : effect->vendor);  // Ardour's word for none
    return record["uid"];
}

// vsthost's settings for the VST 2 build at a VST 3 host's normalised
// values: a stepped parameter's step as the VST 3 build hands it on.
std::string vst2Set(const Vst3Case& c, int index, double value) {
    const params::Row& row = c.rows[index];
    float effect = static_cast<float>(value);
    const double span = double(row.maximum) - row.minimum;
    if (row.kind == params::Kind::stepped) {
        const long k = std::lround(value * row.steps);
        if (std::lround((double(row.toUnits(effect)) - row.minimum) * row.steps / span) != k)
            effect = row.fromUnits(static_cast<float>(row.minimum + span * double(k) / row.steps));
    }
    char set[64];
    std::snprintf(set, sizeof set, "%d=%.9g", index, static_cast<double>(effect));
    return set;
}

// vsthost's setting for Zam's parameter at the value in its units.
std::string zamSet(const Vst3Case& c) {
    std::string error;
    auto module = hosting::vst3::Module::load(c.bundle, error);
    auto in = module ? hosting::vst3::Instance::create(module, module->findEffect()->cid, error) : nullptr;
    EXPECT_TRUE(in) << error;
    if (!in) return "";
    char set[96];
    std::snprintf(set, sizeof set, "%s=%.17g", c.zamName, in->controller()->plainParamToNormalized(c.zamId, c.value));
    return set;
}

// The case's bundle installed in a home of its own and scanned: what the
// scanner recorded, and the class id Ardour knows the plug-in by.
class ArdourVst3 : public testing::TestWithParam<Vst3Case> {
protected:
    void SetUp() override {
        if (!ardourInstalled() || !exists(kVst3Scanner)) FAIL() << "Ardour 7 is not installed (apt-get install ardour)";
        if (!exists(GetParam().bundle)) GTEST_SKIP() << GetParam().bundle << " is not installed (apt-get install zam-plugins)";
        uid = installAndScan(home, GetParam(), record);
        ASSERT_FALSE(uid.empty());
    }
    ArdourHome home;
    std::map<std::string, std::string> record;
    std::string uid;
};

class ArdourVst3Host : public ArdourVst3 {};

// Ardour's VST 3 scanner reads the bundle (name, vendor, category, buses),
// and a session's export through the plug-in at one setting equals vsthost's
// render of the VST 2 build at that setting (Zam: of the bundle itself).
TEST_P(ArdourVst3Host, ScannerReadsTheBundleAndASessionExportMatchesTheVst2Build) {
    const Vst3Case& c = GetParam();
    EXPECT_EQ(record["n_inputs"], "2");
    EXPECT_EQ(record["n_outputs"], "2");
    EXPECT_EQ(record["n_aux_inputs"], "0");

    std::vector<std::string> settings = {"PROBE_VST3=1", "PROBE_PLUGIN=" + uid};
    std::vector<std::string> sets;
    if (c.parameter >= 0) {
        char set[64];
        std::snprintf(set, sizeof set, "%d=%.9g", c.parameter, static_cast<double>(c.value));
        settings.push_back(std::string("PROBE_SETS=") + set);
        sets.push_back(c.vst2 ? vst2Set(c, c.parameter, c.value) : zamSet(c));
    }
    SessionRun run = runSession(home, "wet", settings);
    ASSERT_GE(run.silence, 0) << run.log;
    expectVsthostAgrees(home, run.silence, c.vst2 ? c.vst2 : c.bundle, sets,
                        (std::string(c.name) + " VST 3").c_str(), c.sweeps ? 4 : 0);
}

INSTANTIATE_TEST_SUITE_P(Plugins, ArdourVst3Host, testing::ValuesIn(kVst3Cases), vst3CaseName);

class ArdourVst3Reopen : public ArdourVst3 {};

// A session saved at a program, off-default values and the bypass on, then
// reopened in a new process: every parameter reads back exactly, the
// plug-in's state saved again holds the same program, bypass, names and
// every program's values, the export is the one made before saving (the
// input itself, bypassed), and with the bypass off again it is vsthost's
// render of the VST 2 build at the restored program and values. Zam: its
// parameters, state bytes and export come back alike.
TEST_P(ArdourVst3Reopen, ASavedSessionComesBackAsItWasSaved) {
    const Vst3Case& c = GetParam();

    // Ardour's controls: the parameters in their order, then the bypass.
    int numParams = 0;
    if (c.vst2) numParams = static_cast<int>(freshInstance(c.vst2).values.size());
    std::string sets;
    for (const auto& [index, value] : c.sets) {
        char set[64];
        std::snprintf(set, sizeof set, "%d=%.9g", index, static_cast<double>(value));
        sets += std::string(sets.empty() ? "" : " ") + set;
    }
    const std::string bypass = std::to_string(numParams);
    if (c.vst2) sets += " " + bypass + "=1";
    SessionRun saved = runSession(home, "before", {"PROBE_MODE=save", "PROBE_VST3=1", "PROBE_PLUGIN=" + uid,
                                                   "PROBE_PROGRAM=" + (c.program >= 0 ? std::to_string(c.program) : ""),
                                                   "PROBE_SETS=" + sets});
    ASSERT_GE(saved.silence, 0) << saved.log;
    const std::string savedChunk = sessionChunk(saved.session);
    ASSERT_FALSE(savedChunk.empty()) << "no plug-in state in the saved session";
    SessionRun reopened = runSession(home, "after", {"PROBE_RESAVE=1", c.vst2 ? "PROBE_AFTER=" + bypass + "=0" : ""},
                                     saved.session);
    ASSERT_GE(reopened.silence, 0) << reopened.log;

    ASSERT_EQ(reopened.parameters, saved.parameters);
    const std::string resavedChunk = sessionChunk(saved.session);
    // Zam: the same bytes. Ours: see below.
    if (!c.vst2) {
        EXPECT_EQ(resavedChunk, savedChunk) << "the reopened plug-in's state differs";
    }
    Audio first = readAudio(home.out + "/before.wav"), second = readAudio(home.out + "/after.wav");
    ASSERT_EQ(first.frames(), kFrames);
    ASSERT_EQ(second.frames(), kFrames);
    if (!c.vst2) {
        EXPECT_EQ(largestDifference(first, 0, second, kFrames), 0.0);
        std::printf("%s: reopened with %zu parameters and its state equal, the same export\n", c.name,
                    saved.parameters.size());
        return;
    }
    ASSERT_EQ(saved.parameters.size(), static_cast<size_t>(numParams + 1)) << saved.log;
    for (const auto& [index, value] : c.sets) {
        if (c.rows[index].kind == params::Kind::continuous) {
            EXPECT_EQ(saved.parameters[index], value) << index;
        }
    }
    EXPECT_EQ(saved.parameters[numParams], 1.0f) << "the bypass";

    // The state Ardour keeps: our state after its own header.
    auto ourState = [](const std::string& chunk) {
        const std::vector<char> bytes = base64(chunk);
        const std::string tag = "JV3S";
        const auto at = std::search(bytes.begin(), bytes.end(), tag.begin(), tag.end());
        if (at == bytes.end()) throw std::out_of_range("no state of ours");
        return vst3test::StateView(bytes, static_cast<size_t>(at - bytes.begin()));
    };
    const vst3test::StateView state = ourState(savedChunk), resaved = ourState(resavedChunk);
    EXPECT_EQ(state.program, std::max(0, c.program));
    EXPECT_EQ(state.bypass, 1.0f);
    // Saved again once reopened: the program, the bypass and every
    // program's name as saved, and every value of every program the same,
    // a stepped value the same step. (Ardour gives every parameter its
    // value again after the state; a stepped parameter's then lies on the
    // step's own value, where a default such as Gelmira's root, 0.5, does
    // not. The effect plays the step alone.)
    EXPECT_EQ(resaved.program, state.program);
    EXPECT_EQ(resaved.bypass, state.bypass);
    EXPECT_EQ(resaved.names, state.names);
    ASSERT_EQ(resaved.programValues.size(), state.programValues.size());
    auto sameValues = [&](const std::vector<float>& a, const std::vector<float>& b, int program) {
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            const params::Row& row = c.rows[i];
            if (row.kind != params::Kind::stepped) {
                EXPECT_EQ(a[i], b[i]) << "program " << program << " parameter " << i;
                continue;
            }
            char ta[params::kDisplayLength + 1] = {}, tb[params::kDisplayLength + 1] = {};
            row.display(a[i], ta);
            row.display(b[i], tb);
            EXPECT_EQ(row.toUnits(a[i]), row.toUnits(b[i])) << "program " << program << " parameter " << i;
            EXPECT_STREQ(ta, tb) << "program " << program << " parameter " << i;
        }
    };
    sameValues(resaved.values, state.values, -1);
    for (size_t p = 0; p < state.programValues.size(); ++p)
        sameValues(resaved.programValues[p], state.programValues[p], static_cast<int>(p));
    // Bypassed, the export is the input.
    for (long t = 0; t < kFrames; ++t)
        for (int ch = 0; ch < 2; ++ch)
            ASSERT_EQ(static_cast<float>(first.at(t, ch)), probeSample(t, ch)) << "frame " << t << " channel " << ch;
    // Reopened with the bypass off: the VST 2 build at the program and values restored.
    std::vector<std::string> restored;
    if (c.program >= 0) restored.push_back("--program=" + std::to_string(c.program));
    for (int i = 0; i < numParams; ++i) {
        if (c.rows[i].kind == params::Kind::trigger) continue;
        char set[64];
        std::snprintf(set, sizeof set, "%d=%.9g", i, static_cast<double>(state.values[i]));
        restored.push_back(set);
    }
    expectVsthostAgrees(home, reopened.silence, c.vst2, restored, (std::string(c.name) + " VST 3 reopened").c_str(),
                        c.sweeps ? 4 : 0, "after");
    std::printf("%s: reopened with its %zu parameters, program %d and the bypass as saved; its state saved again "
                "%s\n",
                c.name, saved.parameters.size(), state.program,
                resavedChunk == savedChunk ? "the same bytes" : "the same program, bypass, names and steps");
}

INSTANTIATE_TEST_SUITE_P(Plugins, ArdourVst3Reopen, testing::ValuesIn(kVst3Cases), vst3CaseName);


}  // namespace
