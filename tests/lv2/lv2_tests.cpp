// The LV2 builds of the six effects: what hosts read from the bundles, the
// sound compared with the VST 2 builds, and the adapter driven as an LV2 host
// drives it.
#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lv2/core/lv2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "host/lv2/description.h"
#include "tests/realtime_safety/interpose.h"
#include "tests/support/loaded_plugin.h"
#include "tests/support/lv2_descriptions.h"
#include "tool_run.h"

namespace {

using lv2desc::ControlKind;
using lv2desc::ControlPort;
using lv2desc::PluginDescription;
using tooltest::runProgram;
using tooltest::TempDir;

// A setting as a user types it: port symbol and control value.
using Setting = std::vector<std::pair<std::string, std::string>>;

struct Row {
    const char* name;
    const PluginDescription& (*description)();
    const char* vstPath;
    const char* lv2Library;
    // Several ports off their defaults, an enumeration, toggle or trigger among them.
    Setting setting;
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        {"Tarn", tarn::lv2Description, VST_PATH_Tarn, LV2_LIBRARY_Tarn,
         {{"low_freq", "150"}, {"mid_q", "2.5"}, {"mid_gain", "6"}, {"high_gain", "-4.5"}, {"limiter", "1"}}},
        {"Vesk", vesk::lv2Description, VST_PATH_Vesk, LV2_LIBRARY_Vesk,
         {{"input", "-3"}, {"band_63", "7.5"}, {"band_1000", "-6"}, {"band_8000", "4.25"}, {"output", "2"}}},
        {"Faroll", faroll::lv2Description, VST_PATH_Faroll, LV2_LIBRARY_Faroll,
         {{"low_gain", "-9"}, {"high_gain", "3"}, {"mid_cut", "1"}, {"mid_freq", "1500"}, {"high_freq", "8000"}}},
        {"Gelmira", gelmira::lv2Description, VST_PATH_Gelmira, LV2_LIBRARY_Gelmira,
         {{"hp_in", "60"}, {"root_pitch", "33"}, {"filter_width", "30"}, {"root_gain", "1.5"}, {"bank2_tune", "5"},
          {"bank2_gain", "0.75"}, {"lp_out", "8000"}, {"dry_wet", "80"}}},
        {"Hoverin", hoverin::lv2Description, VST_PATH_Hoverin, LV2_LIBRARY_Hoverin,
         {{"dry_wet", "70"}, {"feedback", "40"}, {"rate", "6"}, {"range", "3"}, {"frequency", "300"},
          {"out_gain", "0.8"}}},
        {"Ilvane", ilvane::lv2Description, VST_PATH_Ilvane, LV2_LIBRARY_Ilvane,
         {{"low_gain", "7.5"}, {"high_gain", "-3.25"}}},
    };
    return table;
}

std::string uriOf(const PluginDescription& d) { return std::string(lv2desc::kUriBase) + d.uriName; }

int portIndex(const PluginDescription& d, const std::string& symbol) {
    for (int i = 0; i < d.numPorts; ++i)
        if (symbol == d.ports[i].symbol) return i;
    ADD_FAILURE() << d.name << " has no port " << symbol;
    return 0;
}

// A control value as lv2apply reads it from the command line.
float controlValue(const std::string& text) { return static_cast<float>(std::strtod(text.c_str(), nullptr)); }

// vsthost's --set options giving the VST 2 build the normalised values the
// table maps the setting to (as many digits as bring back the same float).
std::vector<std::string> vstOptions(const PluginDescription& d, const Setting& setting) {
    std::vector<std::string> options;
    for (const auto& [symbol, text] : setting) {
        const ControlPort& port = d.ports[portIndex(d, symbol)];
        char value[64];
        std::snprintf(value, sizeof value, "%d=%.9g", port.parameter,
                      static_cast<double>(lv2desc::normalisedValue(port, controlValue(text))));
        options.push_back("--set");
        options.push_back(value);
    }
    return options;
}

std::vector<std::string> lv2Environment() { return {std::string("LV2_PATH=") + LV2_BUNDLES}; }

class Lv2Bundle : public ::testing::TestWithParam<Row> {};

// lv2info reads every port as the table declares it, scale points included,
// and lv2ls lists the plug-in.
TEST_P(Lv2Bundle, LilvReadsEveryPortAsDeclared) {
    const PluginDescription& d = GetParam().description();
    auto info = runProgram("/usr/bin/lv2info", {uriOf(d)}, lv2Environment());
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("Name:              " + std::string(d.name)), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("hardRTCapable"), std::string::npos);
    EXPECT_EQ(info.out.find("inPlaceBroken"), std::string::npos);
    auto fixed = [](float v) {
        char text[32];
        std::snprintf(text, sizeof text, "%f", static_cast<double>(v));
        return std::string(text);
    };
    for (int i = 0; i < d.numPorts; ++i) {
        const ControlPort& p = d.ports[i];
        const std::string block = "Port " + std::to_string(lv2desc::kAudioPorts + i) + ":";
        const size_t at = info.out.find(block);
        ASSERT_NE(at, std::string::npos) << block;
        const size_t end = info.out.find("\tPort ", at + block.size());
        const std::string port = info.out.substr(at, end == std::string::npos ? std::string::npos : end - at);
        EXPECT_NE(port.find("Symbol:      " + std::string(p.symbol) + "\n"), std::string::npos) << port;
        EXPECT_NE(port.find("Name:        " + std::string(p.name) + "\n"), std::string::npos) << port;
        EXPECT_NE(port.find("Minimum:     " + fixed(p.minimum)), std::string::npos) << port;
        EXPECT_NE(port.find("Maximum:     " + fixed(p.maximum)), std::string::npos) << port;
        EXPECT_NE(port.find("Default:     " + fixed(p.defaultValue)), std::string::npos) << port;
        for (int k = 0; k < p.numPoints; ++k)
            EXPECT_NE(port.find(" = \"" + std::string(p.pointLabels[k]) + "\""), std::string::npos)
                << p.pointLabels[k] << "\n" << port;
        if (p.kind == ControlKind::toggle || p.kind == ControlKind::trigger) {
            EXPECT_NE(port.find("lv2core#toggled"), std::string::npos) << port;
        }
        if (p.kind == ControlKind::trigger) {
            EXPECT_NE(port.find("port-props#trigger"), std::string::npos) << port;
        }
        if (p.kind == ControlKind::enumeration) {
            EXPECT_NE(port.find("lv2core#enumeration"), std::string::npos) << port;
        }
        if (p.kind == ControlKind::logarithmic) {
            EXPECT_NE(port.find("port-props#logarithmic"), std::string::npos) << port;
        }
    }
    // The audio ports in their stereo groups, then the bypass.
    for (int i = 0; i < lv2desc::kAudioPorts; ++i) {
        const lv2desc::AudioPort& p = lv2desc::kAudio[i];
        const size_t at = info.out.find("Port " + std::to_string(i) + ":");
        ASSERT_NE(at, std::string::npos);
        const std::string port = info.out.substr(at, info.out.find("\tPort ", at + 6) - at);
        EXPECT_NE(port.find("Symbol:      " + std::string(p.symbol) + "\n"), std::string::npos) << port;
        EXPECT_NE(port.find("Group:       " + uriOf(d) + "#" + (p.input ? "in" : "out") + "\n"), std::string::npos)
            << port;
        EXPECT_NE(port.find(std::string("Designation: http://lv2plug.in/ns/ext/port-groups#") +
                            (p.left ? "left" : "right") + "\n"),
                  std::string::npos) << port;
    }
    {
        const std::string block = "Port " + std::to_string(lv2desc::enabledPortIndex(d)) + ":";
        const size_t at = info.out.find(block);
        ASSERT_NE(at, std::string::npos) << block;
        const std::string port = info.out.substr(at);
        EXPECT_EQ(port.find("\tPort ", block.size()), std::string::npos) << "the bypass is not the last port";
        EXPECT_NE(port.find("Symbol:      enabled\n"), std::string::npos) << port;
        EXPECT_NE(port.find("Designation: http://lv2plug.in/ns/lv2core#enabled\n"), std::string::npos) << port;
        EXPECT_NE(port.find("Default:     1.000000"), std::string::npos) << port;
        EXPECT_NE(port.find("lv2core#toggled"), std::string::npos) << port;
    }
    // Every plug-in's programs as presets: a single one under its name, more
    // numbered after theirs.
    const auto presets = info.out.find("Presets:");
    ASSERT_GT(d.presetCount, 0);
    ASSERT_NE(presets, std::string::npos);
    for (int n = 1; n <= d.presetCount; ++n) {
        const std::string name =
            d.presetCount == 1 ? std::string(d.presetName) : std::string(d.presetName) + " " + std::to_string(n);
        EXPECT_NE(info.out.find(" " + name + "\n", presets), std::string::npos) << name;
    }
    auto list = runProgram("/usr/bin/lv2ls", {}, lv2Environment());
    EXPECT_NE(list.out.find(uriOf(d) + "\n"), std::string::npos) << list.out;
    // The library exports its entry point and nothing else.
    auto symbols = runProgram("/usr/bin/nm", {"-D", "--defined-only", GetParam().lv2Library});
    ASSERT_EQ(symbols.status, 0) << symbols.err;
    EXPECT_EQ(symbols.out.substr(symbols.out.find(' ') + 1), "T lv2_descriptor\n") << symbols.out;
}

// Every Turtle file of a bundle, by name, sorted.
std::vector<std::string> turtleFiles(const std::string& bundle) {
    std::vector<std::string> files;
    if (DIR* d = opendir(bundle.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".ttl") == 0) files.push_back(name);
        }
        closedir(d);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Every Turtle file parses, each port's unit is the one declared, and the
// presets hold the defaults.
TEST_P(Lv2Bundle, TurtleParsesWithUnits) {
    const PluginDescription& d = GetParam().description();
    const std::string bundle = std::string(LV2_BUNDLES) + "/" + d.name + ".lv2/";
    const std::vector<std::string> files = turtleFiles(bundle);
    ASSERT_GE(files.size(), 3u) << "manifest.ttl, " << d.name << ".ttl and presets.ttl at least";
    std::string triples;
    for (const auto& file : files) {
        auto r = runProgram("/usr/bin/serdi", {"-i", "turtle", "-o", "ntriples", bundle + file});
        EXPECT_EQ(r.status, 0) << file << ": " << r.err;
        EXPECT_EQ(r.err, "") << file;
        triples += r.out;
    }
    for (int i = 0; i < d.numPorts; ++i) {
        const ControlPort& p = d.ports[i];
        if (p.unit) {
            EXPECT_NE(triples.find("<http://lv2plug.in/ns/extensions/units#unit> "
                                   "<http://lv2plug.in/ns/extensions/units#" + std::string(p.unit) + ">"),
                      std::string::npos) << p.symbol;
        }
        if (p.customUnit) {
            EXPECT_NE(triples.find("<http://lv2plug.in/ns/extensions/units#symbol> \"" + std::string(p.customUnit)),
                      std::string::npos) << p.symbol;
        }
    }
    // Each preset sets every port a program holds (the triggers and the
    // bypass are no part of one) to its default.
    const std::string presets = tooltest::slurp(bundle + "presets.ttl");
    auto count = [&](const std::string& text) {
        int n = 0;
        for (size_t at = presets.find(text); at != std::string::npos; at = presets.find(text, at + 1)) ++n;
        return n;
    };
    for (int i = 0; i < d.numPorts; ++i) {
        const ControlPort& p = d.ports[i];
        char value[64];
        std::snprintf(value, sizeof value, "%.9g", static_cast<double>(p.defaultValue));
        std::string decimal = value;
        if (decimal.find_first_of(".eE") == std::string::npos) decimal += ".0";
        const std::string entry = "[ lv2:symbol \"" + std::string(p.symbol) + "\" ; pset:value " + decimal + " ]";
        EXPECT_EQ(count(entry), p.kind == ControlKind::trigger ? 0 : d.presetCount) << entry;
    }
    EXPECT_EQ(count("\"enabled\""), 0);
}

// lv2_validate (Debian's lv2-dev: sord_validate against the installed LV2
// schemas) finds no error in any file of the bundle; its warnings are
// listed in the test's output.
TEST_P(Lv2Bundle, LV2ValidateFindsNoError) {
    const PluginDescription& d = GetParam().description();
    const std::string bundle = std::string(LV2_BUNDLES) + "/" + d.name + ".lv2/";
    std::vector<std::string> files;
    for (const auto& name : turtleFiles(bundle)) files.push_back(bundle + name);
    ASSERT_GE(files.size(), 2u) << bundle;
    auto r = runProgram("/usr/bin/lv2_validate", files);
    const std::string report = r.out + r.err;
    std::smatch found;
    ASSERT_TRUE(std::regex_search(report, found, std::regex("Found ([0-9]+) errors among ([0-9]+) files")))
        << report;
    EXPECT_EQ(found[1].str(), "0") << report;
    EXPECT_EQ(r.status, 0) << report;
    // A finding is a line "error: ..." or "warning: ..." and the indented
    // lines under it.
    int warnings = 0;
    std::string listed;
    std::istringstream lines(report);
    for (std::string line, kind; std::getline(lines, line);) {
        if (line.rfind("error:", 0) == 0 || line.rfind("warning:", 0) == 0) kind = line.substr(0, line.find(':'));
        else if (line.empty() || line[0] != ' ') kind.clear();
        if (kind == "warning") {
            warnings += line[0] != ' ';
            listed += line + "\n";
        }
    }
    std::printf("%s: lv2_validate: %s errors, %d warnings in %zu files\n%s", d.name, found[1].str().c_str(),
                warnings, files.size(), listed.c_str());
    RecordProperty("lv2_validate_warnings", warnings);
}

// lv2apply (one frame a run) through the LV2 build equals vsthost's render
// (blocks of 512) through the VST 2 build at the same setting, bit for bit in
// 32-bit processing; at 44100 and 96000 Hz (and Faroll below 44100 Hz). With
// the bypass port at 0 it gives back the input.
TEST_P(Lv2Bundle, Lv2ApplyEqualsTheVst2BuildsRender) {
    const Row& row = GetParam();
    const PluginDescription& d = row.description();
    std::vector<int> rates = {44100, 96000};
    if (std::string(row.name) == "Faroll") rates.push_back(22050);
    for (int rate : rates) {
        SCOPED_TRACE(rate);
        TempDir dir;
        tooltest::generate(dir / "in.wav", {"--signal", "demo", "--seconds", "4", "--rate", std::to_string(rate),
                                            "--encoding", "float"});
        std::vector<std::string> lv2Args = {"-i", dir / "in.wav", "-o", dir / "lv2.wav"};
        for (const auto& [symbol, text] : row.setting) {
            lv2Args.insert(lv2Args.end(), {"-c", symbol, text});
        }
        lv2Args.push_back(uriOf(d));
        auto lv2 = runProgram("/usr/bin/lv2apply", lv2Args, lv2Environment());
        ASSERT_EQ(lv2.status, 0) << lv2.err;
        std::vector<std::string> vstArgs = {"render", row.vstPath, dir / "in.wav", dir / "vst.wav", "--quiet"};
        for (const auto& option : vstOptions(d, row.setting)) vstArgs.push_back(option);
        auto vst = tooltest::vsthost(vstArgs);
        ASSERT_EQ(vst.status, 0) << vst.err;

        auto a = tooltest::readAudio(dir / "lv2.wav"), b = tooltest::readAudio(dir / "vst.wav");
        auto in = tooltest::readAudio(dir / "in.wav");
        ASSERT_EQ(a.info.channels, 2);
        ASSERT_EQ(b.info.channels, 2);
        ASSERT_EQ(a.frames(), b.frames());
        ASSERT_EQ(a.info.format & SF_FORMAT_SUBMASK, SF_FORMAT_FLOAT);
        long differing = 0, first = -1;
        for (size_t i = 0; i < a.samples.size(); ++i)
            if (!(a.samples[i] == b.samples[i])) {
                ++differing;
                if (first < 0) first = static_cast<long>(i);
            }
        EXPECT_EQ(differing, 0) << "first at sample " << first;
        // The setting is not a pass-through, but where the effect plays its
        // input unchanged: Faroll below 44100 Hz.
        if (std::string(row.name) == "Faroll" && rate < 44100) {
            EXPECT_EQ(a.samples, in.samples);
        } else {
            EXPECT_NE(a.samples, in.samples);
        }
        // Bypassed through the enabled port from the start: the input itself.
        if (rate == 44100) {
            std::vector<std::string> bypassArgs = lv2Args;
            bypassArgs[3] = dir / "bypassed.wav";
            bypassArgs.insert(bypassArgs.end() - 1, {"-c", "enabled", "0"});
            auto bypassed = runProgram("/usr/bin/lv2apply", bypassArgs, lv2Environment());
            ASSERT_EQ(bypassed.status, 0) << bypassed.err;
            EXPECT_EQ(tooltest::readAudio(dir / "bypassed.wav").samples, in.samples);
        }
    }
}

// Each port's values, mapped, reach what the VST 2 build shows for them: an
// enumeration's names, an integer port's numbers, and a continuous port's
// value (the mappings are the inverses of the effect's own). The displays are
// texts of 5 to 8 characters; the integer ones (Gelmira's percentages) show
// the ceiling of a product rounded to a 32-bit float.
TEST_P(Lv2Bundle, PortValuesReachWhatTheVst2BuildShows) {
    const Row& row = GetParam();
    const PluginDescription& d = row.description();
    LoadedPlugin vst(row.vstPath);
    ASSERT_TRUE(vst.create());
    auto shown = [&](const ControlPort& p, float c) {
        vst.plugin->setParameter(p.parameter, lv2desc::normalisedValue(p, c));
        return vst.plugin->parameterDisplay(p.parameter);
    };
    for (int i = 0; i < d.numPorts; ++i) {
        const ControlPort& p = d.ports[i];
        if (p.kind == ControlKind::enumeration) {
            for (int k = 0; k < p.numPoints; ++k) EXPECT_EQ(shown(p, float(k)), p.pointLabels[k]) << p.symbol;
        } else if (p.kind == ControlKind::integer) {
            // The effects show an integer 0 as an empty text.
            for (int n = static_cast<int>(p.minimum); n <= static_cast<int>(p.maximum); ++n)
                EXPECT_EQ(shown(p, static_cast<float>(n)), n == 0 ? "" : std::to_string(n)) << p.symbol;
        } else if ((p.kind == ControlKind::continuous || p.kind == ControlKind::logarithmic) &&
                   // Hoverin shows its linear output gain as 48 log10(x) "dB".
                   !(std::string(d.name) == "Hoverin" && std::string(p.symbol) == "out_gain")) {
            const float span = p.maximum - p.minimum;
            for (float c : {p.minimum, p.maximum, p.defaultValue, p.minimum + 0.25f * span, p.minimum + 0.5f * span,
                            p.minimum + 0.8f * span}) {
                const std::string text = shown(p, c);
                const double value = text.empty() ? 0.0 : std::strtod(text.c_str(), nullptr);
                const bool integer = text.find('.') == std::string::npos;
                const double tolerance = integer ? 1.0 : std::max(2e-4 * std::fabs(c), 1e-3);
                EXPECT_NEAR(value, c, tolerance) << p.symbol << " shows \"" << text << "\"";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Plugins, Lv2Bundle, ::testing::ValuesIn(rows()),
                         [](const auto& info) { return std::string(info.param.name); });

// One LV2 instance, loaded and driven as a host does.
class Instance {
public:
    Instance(const Row& row, double rate) : d(row.description()) {
        library = dlopen(row.lv2Library, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            ADD_FAILURE() << dlerror();
            return;
        }
        auto entry = reinterpret_cast<const LV2_Descriptor* (*)(uint32_t)>(dlsym(library, "lv2_descriptor"));
        if (!entry) {
            ADD_FAILURE() << "no lv2_descriptor";
            return;
        }
        descriptor = entry(0);
        EXPECT_EQ(entry(1), nullptr);
        EXPECT_EQ(std::string(descriptor->URI), uriOf(d));
        const LV2_Feature* none[] = {nullptr};
        handle = descriptor->instantiate(descriptor, rate, LV2_BUNDLES, none);
        if (!handle) {
            ADD_FAILURE() << "instantiate refused " << rate;
            return;
        }
        controls.resize(static_cast<size_t>(d.numPorts));
        for (int i = 0; i < d.numPorts; ++i) {
            controls[static_cast<size_t>(i)] = d.ports[i].defaultValue;
            descriptor->connect_port(handle, static_cast<uint32_t>(lv2desc::kAudioPorts + i), &controls[static_cast<size_t>(i)]);
        }
        // Connected as every host connects it, at its default (the effect plays).
        descriptor->connect_port(handle, static_cast<uint32_t>(lv2desc::enabledPortIndex(d)), &enabled);
        descriptor->activate(handle);
    }
    ~Instance() {
        if (handle) {
            descriptor->deactivate(handle);
            descriptor->cleanup(handle);
        }
        if (library) dlclose(library);
    }
    bool ready() const { return handle != nullptr; }
    void set(const std::string& symbol, float value) { controls[static_cast<size_t>(portIndex(d, symbol))] = value; }
    void set(const Setting& setting) {
        for (const auto& [symbol, text] : setting) set(symbol, controlValue(text));
    }
    // Runs frames of in (two channels) into out; in place when out is in.
    void run(float* inL, float* inR, float* outL, float* outR, uint32_t frames) {
        descriptor->connect_port(handle, 0, inL);
        descriptor->connect_port(handle, 1, inR);
        descriptor->connect_port(handle, 2, outL);
        descriptor->connect_port(handle, 3, outR);
        descriptor->run(handle, frames);
    }

    const PluginDescription& d;
    void* library = nullptr;
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle handle = nullptr;
    std::vector<float> controls;
    float enabled = 1.0f;  // the bypass port: 0 bypasses
};

// A stereo test signal: two unrelated tones with a little noise.
std::vector<float> signal(size_t frames, int channel) {
    std::vector<float> s(frames);
    unsigned seed = 12345u + static_cast<unsigned>(channel);
    for (size_t i = 0; i < frames; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double noise = (static_cast<double>(seed >> 8) / 16777216.0 - 0.5) * 0.05;
        s[i] = static_cast<float>(0.4 * std::sin(0.031 * (channel + 1) * static_cast<double>(i)) +
                                  0.2 * std::sin(0.0023 * static_cast<double>(i)) + noise);
    }
    return s;
}

// Renders frames through a fresh instance in the given block lengths (cycled),
// calling change(instance, block number) before each block.
template <class Change>
std::vector<float> render(const Row& row, double rate, const std::vector<uint32_t>& blocks, size_t frames,
                          Change change) {
    Instance instance(row, rate);
    if (!instance.ready()) return {};
    auto left = signal(frames, 0), right = signal(frames, 1);
    std::vector<float> outL(frames), outR(frames);
    size_t done = 0;
    for (int b = 0; done < frames; ++b) {
        change(instance, b);
        const uint32_t n = static_cast<uint32_t>(std::min<size_t>(blocks[static_cast<size_t>(b) % blocks.size()], frames - done));
        instance.run(left.data() + done, right.data() + done, outL.data() + done, outR.data() + done, n);
        done += n;
    }
    outL.insert(outL.end(), outR.begin(), outR.end());
    return outL;
}

std::vector<float> render(const Row& row, double rate, const std::vector<uint32_t>& blocks, size_t frames,
                          const Setting& setting) {
    return render(row, rate, blocks, frames, [&](Instance& i, int b) {
        if (b == 0) i.set(setting);
    });
}

bool allFinite(const std::vector<float>& v) {
    for (float x : v)
        if (!std::isfinite(x)) return false;
    return true;
}

class Lv2Adapter : public ::testing::TestWithParam<Row> {};

// Instantiated at 44100 and 96000 Hz (and far below 44100), each plays; runs
// of 0 frames and of odd lengths give the very samples one long run gives.
TEST_P(Lv2Adapter, AnyRateAndAnyBlockLength) {
    const Row& row = GetParam();
    constexpr size_t kFrames = 6000;
    for (double rate : {44100.0, 96000.0, 22050.0, 8000.0}) {
        SCOPED_TRACE(rate);
        auto whole = render(row, rate, {static_cast<uint32_t>(kFrames)}, kFrames, row.setting);
        ASSERT_EQ(whole.size(), 2 * kFrames);
        EXPECT_TRUE(allFinite(whole));
        auto pieces = render(row, rate, {0, 1, 7, 0, 255, 3, 1023, 0, 129}, kFrames, row.setting);
        EXPECT_EQ(whole, pieces);
    }
    // The designs are made at the rate given: another rate sounds different.
    EXPECT_NE(render(row, 44100.0, {512}, kFrames, row.setting), render(row, 96000.0, {512}, kFrames, row.setting));
}

// A fresh instance at its defaults: the LV2 build instantiated at 48000 Hz
// sounds as the VST 2 build given that rate alone, bit for bit.
TEST_P(Lv2Adapter, DefaultsAtANewRateEqualTheVst2Build) {
    const Row& row = GetParam();
    constexpr size_t kFrames = 6000;
    constexpr size_t kBlock = 512;
    const auto lv2 = render(row, 48000.0, {kBlock}, kFrames, Setting{});
    LoadedPlugin vst(row.vstPath);
    ASSERT_TRUE(vst.create());
    vst.plugin->setSampleRate(48000.0f);
    vst.plugin->setBlockSize(static_cast<VstInt32>(kBlock));
    vst.plugin->resume();
    auto left = signal(kFrames, 0), right = signal(kFrames, 1);
    for (size_t done = 0; done < kFrames; done += kBlock) {
        float* channels[2] = {left.data() + done, right.data() + done};
        vst.plugin->processReplacing(channels, channels, static_cast<VstInt32>(std::min(kBlock, kFrames - done)));
    }
    left.insert(left.end(), right.begin(), right.end());
    EXPECT_EQ(left, lv2);
}

// A value that is not finite changes nothing: the last value stays in force
// and a later finite value applies. A value beyond the range acts as the
// range's end. In-place buffers give what separate buffers give.
TEST_P(Lv2Adapter, BadControlValuesAndInPlaceBuffers) {
    const Row& row = GetParam();
    const PluginDescription& d = row.description();
    constexpr size_t kFrames = 4096;
    const auto reference = render(row, 48000.0, {256}, kFrames, row.setting);
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()}) {
        for (int p = 0; p < d.numPorts; ++p) {
            auto spoilt = render(row, 48000.0, {256}, kFrames, [&](Instance& i, int b) {
                if (b == 0) i.set(row.setting);
                if (b == 3) i.controls[static_cast<size_t>(p)] = bad;
            });
            EXPECT_EQ(spoilt, reference) << d.ports[p].symbol << " set to " << bad;
        }
    }
    for (int p = 0; p < d.numPorts; ++p) {
        const ControlPort& port = d.ports[p];
        Setting atEnd = {{port.symbol, std::to_string(port.maximum)}}, beyond = {{port.symbol, "1e30"}};
        EXPECT_EQ(render(row, 48000.0, {256}, kFrames, beyond), render(row, 48000.0, {256}, kFrames, atEnd))
            << port.symbol;
        Setting atStart = {{port.symbol, std::to_string(port.minimum)}}, below = {{port.symbol, "-1e30"}};
        EXPECT_EQ(render(row, 48000.0, {256}, kFrames, below), render(row, 48000.0, {256}, kFrames, atStart))
            << port.symbol;
    }
    Instance instance(row, 48000.0);
    ASSERT_TRUE(instance.ready());
    instance.set(row.setting);
    auto left = signal(kFrames, 0), right = signal(kFrames, 1);
    for (size_t done = 0; done < kFrames; done += 256)
        instance.run(left.data() + done, right.data() + done, left.data() + done, right.data() + done, 256);
    left.insert(left.end(), right.begin(), right.end());
    EXPECT_EQ(left, reference);
}

// The bypass crossfade's length in frames.
constexpr size_t kFade = 256;

// Both channels of the test signal, as render lays out its output.
std::vector<float> input(size_t frames) {
    auto both = signal(frames, 0), right = signal(frames, 1);
    both.insert(both.end(), right.begin(), right.end());
    return both;
}

// No click: from each sample to the next the output (both channels, as
// render lays them out) moves no further than the larger of the effect's
// and the input's own steps plus the fade's one step of their difference.
void expectNoStepBeyondTheSignals(const std::vector<float>& out, const std::vector<float>& wet,
                                  const std::vector<float>& dry, size_t frames) {
    ASSERT_EQ(out.size(), 2 * frames);
    int reported = 0;
    for (size_t c = 0; c < 2; ++c)
        for (size_t n = c * frames + 1; n < (c + 1) * frames; ++n) {
            const double step = std::fabs(double(out[n]) - out[n - 1]);
            const double own = std::max(std::fabs(double(wet[n]) - wet[n - 1]), std::fabs(double(dry[n]) - dry[n - 1]));
            const double bound = own + std::fabs(double(wet[n - 1]) - dry[n - 1]) / kFade + 1e-6;
            if (step > bound && reported++ < 5)
                ADD_FAILURE() << "channel " << c << " frame " << n - c * frames << ": step " << step << " > " << bound;
        }
}

// The bypass port (lv2:enabled). Enabled throughout, the output is the one
// the adapter gave before it had the port (left unconnected). Bypassed from
// the first run, it is the input. Bypassed later it crossfades to the input
// in 256 frames and stays there (a value that is not a number, or below 0,
// keeps it bypassed); enabled again (any value above 0) it crossfades back
// to the effect, which ran on meanwhile, and is then the never-bypassed
// output to the sample. No step anywhere is larger than the signals' own.
// In place as with separate buffers.
TEST_P(Lv2Adapter, BypassFadesOutAndBackWithoutAClick) {
    const Row& row = GetParam();
    constexpr size_t kFrames = 4000;
    const std::vector<uint32_t> blocks = {100};
    const auto dry = input(kFrames);
    const auto wet = render(row, 48000.0, blocks, kFrames, row.setting);
    ASSERT_EQ(wet.size(), 2 * kFrames);
    ASSERT_NE(wet, dry);
    EXPECT_EQ(render(row, 48000.0, blocks, kFrames, [&](Instance& i, int b) {
                  if (b > 0) return;
                  i.set(row.setting);
                  i.descriptor->connect_port(i.handle, static_cast<uint32_t>(lv2desc::enabledPortIndex(i.d)), nullptr);
              }),
              wet);

    EXPECT_EQ(render(row, 48000.0, blocks, kFrames, [&](Instance& i, int b) {
                  if (b == 0) i.set(row.setting), i.enabled = 0.0f;
              }),
              dry);

    const size_t off = 400, on = 2000;  // blocks 4 and 20
    auto switching = [&](Instance& i, int b) {
        if (b == 0) i.set(row.setting);
        if (b == 4) i.enabled = 0.0f;
        if (b == 10) i.enabled = std::numeric_limits<float>::quiet_NaN();
        if (b == 14) i.enabled = -1.0f;
        if (b == 20) i.enabled = 0.5f;
    };
    const auto out = render(row, 48000.0, blocks, kFrames, switching);
    ASSERT_EQ(out.size(), 2 * kFrames);
    for (size_t c = 0; c < 2; ++c)
        for (size_t n = 0; n < kFrames; ++n) {
            const size_t k = c * kFrames + n;
            if (n < off || n >= on + kFade - 1) ASSERT_EQ(out[k], wet[k]) << "channel " << c << " frame " << n;
            else if (n >= off + kFade - 1 && n < on) ASSERT_EQ(out[k], dry[k]) << "channel " << c << " frame " << n;
            else ASSERT_NE(out[k], wet[k]) << "fading: channel " << c << " frame " << n;
        }
    expectNoStepBeyondTheSignals(out, wet, dry, kFrames);

    Instance inPlace(row, 48000.0);
    ASSERT_TRUE(inPlace.ready());
    auto left = signal(kFrames, 0), right = signal(kFrames, 1);
    for (size_t done = 0, b = 0; done < kFrames; done += 100, ++b) {
        switching(inPlace, static_cast<int>(b));
        inPlace.run(left.data() + done, right.data() + done, left.data() + done, right.data() + done, 100);
    }
    left.insert(left.end(), right.begin(), right.end());
    EXPECT_EQ(left, out);
}

// Bypass automated at every block, of lengths from 1 frame to more than the
// crossfade keeps at once, to values on, off and neither: never a step
// larger than the signals' own, never a value that is not finite, and once
// enabled for longer than a fade the effect's own output again.
TEST_P(Lv2Adapter, BypassAutomatedEveryBlock) {
    const Row& row = GetParam();
    constexpr size_t kFrames = 12000;
    const std::vector<uint32_t> blocks = {64, 1, 300, 7, 2000, 128, 0, 255, 33};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> values = {0.0f, 1.0f, 0.0f, 0.5f, -1.0f, nan, 1e30f, 0.0f, 1.0f, 1.0f, 0.0f};
    const auto dry = input(kFrames);
    const auto wet = render(row, 48000.0, blocks, kFrames, row.setting);
    // The last 2000-frame block and what follows it play enabled.
    size_t lastLong = 0;
    for (size_t done = 0, b = 0; done < kFrames; done += blocks[b % blocks.size()], ++b)
        if (blocks[b % blocks.size()] == 2000) lastLong = done;
    ASSERT_GT(lastLong, 0u);
    const auto out = render(row, 48000.0, blocks, kFrames, [&](Instance& i, int b) {
        if (b == 0) i.set(row.setting);
        i.enabled = values[static_cast<size_t>(b) % values.size()];
        size_t done = 0;
        for (int k = 0; k < b; ++k) done += blocks[static_cast<size_t>(k) % blocks.size()];
        if (done >= lastLong) i.enabled = 1.0f;
    });
    ASSERT_EQ(out.size(), 2 * kFrames);
    EXPECT_TRUE(allFinite(out));
    expectNoStepBeyondTheSignals(out, wet, dry, kFrames);
    for (size_t c = 0; c < 2; ++c)
        for (size_t n = lastLong + kFade; n < kFrames; ++n)
            ASSERT_EQ(out[c * kFrames + n], wet[c * kFrames + n]) << "channel " << c << " frame " << n;
    EXPECT_NE(std::vector<float>(out.begin(), out.begin() + static_cast<long>(lastLong)),
              std::vector<float>(wet.begin(), wet.begin() + static_cast<long>(lastLong)));
}

// In run the adapter allocates nothing, takes no lock and makes no system
// call, while every control port and the bypass change from block to block.
TEST_P(Lv2Adapter, RunMakesNoForbiddenCall) {
    const Row& row = GetParam();
    const PluginDescription& d = row.description();
    Instance instance(row, 48000.0);
    ASSERT_TRUE(instance.ready());
    constexpr uint32_t kBlock = 64;
    auto left = signal(kBlock, 0), right = signal(kBlock, 1);
    std::vector<float> outL(kBlock), outR(kBlock);
    // The count reaches into the LV2 library: building an instance (which
    // allocates) inside a marked section is seen.
    realtime::resetForbiddenCalls();
    realtime::enterAudio();
    Instance* built = new Instance(row, 48000.0);
    realtime::leaveAudio();
    delete built;
    realtime::ForbiddenCall seen[16];
    EXPECT_GT(realtime::forbiddenCalls(seen, 16), 0) << "the interposition saw nothing";
    realtime::resetForbiddenCalls();
    for (int b = 0; b < 200; ++b) {
        for (int p = 0; p < d.numPorts; ++p) {
            const ControlPort& port = d.ports[p];
            const float t = static_cast<float>((b * 7 + p * 3) % 11) / 10.0f;
            instance.controls[static_cast<size_t>(p)] =
                port.kind == ControlKind::continuous || port.kind == ControlKind::logarithmic ? port.minimum + t * (port.maximum - port.minimum)
                                                     : std::round(port.minimum + t * (port.maximum - port.minimum));
            if (b % 5 == 4) instance.controls[static_cast<size_t>(p)] = std::numeric_limits<float>::quiet_NaN();
        }
        // The bypass switched now and then, mid-fade too.
        instance.enabled = (b / 3) % 2 == 0 ? 1.0f : 0.0f;
        realtime::enterAudio();
        instance.run(left.data(), right.data(), outL.data(), outR.data(), b % 3 == 0 ? 0 : kBlock);
        realtime::leaveAudio();
    }
    realtime::ForbiddenCall calls[16];
    const int n = realtime::forbiddenCalls(calls, 16);
    for (int i = 0; i < n && i < 16; ++i) ADD_FAILURE() << calls[i].function << " x" << calls[i].count;
    realtime::resetForbiddenCalls();
}

INSTANTIATE_TEST_SUITE_P(Plugins, Lv2Adapter, ::testing::ValuesIn(rows()),
                         [](const auto& info) { return std::string(info.param.name); });

const Row& rowNamed(const std::string& name) {
    for (const Row& row : rows())
        if (name == row.name) return row;
    throw std::logic_error(name);
}

// Control changes made before given blocks: (block, port symbol, value).
using Events = std::vector<std::tuple<int, std::string, float>>;

Events operator+(Events a, const Events& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A Reset trigger acts when set (to 0.5 or more), whatever the gain ports
// hold, and not again when the host sets it back; the next change of a gain
// port then applies. A value below 0.5 changes nothing.
TEST(Lv2Trigger, ResetActsOnceWhenSet) {
    for (const char* name : {"Ilvane", "Faroll"}) {
        SCOPED_TRACE(name);
        const Row& row = rowNamed(name);
        auto play = [&](const Events& events) {
            return render(row, 48000.0, {256}, 4096, [&](Instance& i, int b) {
                for (const auto& [block, symbol, value] : events)
                    if (block == b) i.set(symbol, value);
            });
        };
        const Events boosted = {{0, "low_gain", 6.0f}};
        const Events turnedBack = boosted + Events{{1, "low_gain", 0.0f}};
        const Events reset = boosted + Events{{1, "reset", 1.0f}, {2, "reset", 0.0f}};
        const Events later = {{3, "low_gain", 5.0f}};
        // Reset in block 1 plays as turning the boost back to 0 dB there.
        EXPECT_EQ(play(reset), play(turnedBack));
        EXPECT_NE(play(reset), play(boosted));
        EXPECT_EQ(play(reset + later), play(turnedBack + later));
        EXPECT_EQ(play(boosted + Events{{1, "reset", 0.4f}, {2, "reset", 0.0f}}), play(boosted));
        EXPECT_EQ(play(boosted + Events{{1, "reset", 0.4f}, {2, "reset", 0.5f}}), play(boosted + Events{{2, "low_gain", 0.0f}}));
    }
}

}  // namespace

namespace {

// Port symbols are what a host saves a session and a preset by, and port
// indexes what it connects: once released neither changes. As lilv reads
// them from each built bundle: the audio ports, the control ports (each the
// parameter of its position) and the bypass last; the groups keep theirs.
TEST(Lv2Symbols, NeverChange) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> released = {
        {"Tarn", {"low_freq", "mid_freq", "high_freq", "low_q", "mid_q", "high_q", "low_gain", "mid_gain",
                  "high_gain", "limiter"}},
        {"Vesk", {"input", "band_20", "band_31", "band_63", "band_90", "band_125", "band_160", "band_200", "band_250",
                  "band_375", "band_500", "band_750", "band_1000", "band_1500", "band_2000", "band_3000",
                  "band_4000", "band_8000", "band_16000", "output"}},
        {"Faroll", {"low_gain", "mid_gain", "high_gain", "low_cut", "mid_cut", "high_cut", "low_freq", "mid_freq",
                    "high_freq", "reset"}},
        {"Gelmira", {"lp_in", "hp_in", "root_pitch", "filter_width", "root_gain", "bank2_tune", "bank2_gain",
                     "bank3_tune", "bank3_gain", "lp_out", "hp_out", "dry_wet"}},
        {"Hoverin", {"dry_wet", "feedback", "rate", "range", "frequency", "out_gain"}},
        {"Ilvane", {"low_gain", "high_gain", "reset"}},
    };
    const std::vector<std::string> audio = {"in_l", "in_r", "out_l", "out_r"};
    EXPECT_STREQ(lv2desc::kInputGroupSymbol, "in");
    EXPECT_STREQ(lv2desc::kOutputGroupSymbol, "out");
    for (const auto& [name, controls] : released) {
        SCOPED_TRACE(name);
        const PluginDescription& d = rowNamed(name).description();
        std::vector<std::string> all = audio;
        all.insert(all.end(), controls.begin(), controls.end());
        all.push_back("enabled");
        auto info = runProgram("/usr/bin/lv2info", {uriOf(d)}, lv2Environment());
        ASSERT_EQ(info.status, 0) << info.err;
        // Each "Port N:" block names its symbol in a line "Symbol: ...".
        std::vector<std::string> read;
        std::istringstream lines(info.out);
        for (std::string line; std::getline(lines, line);) {
            std::smatch m;
            if (std::regex_match(line, m, std::regex("\tPort ([0-9]+):"))) {
                EXPECT_EQ(std::stoul(m[1]), read.size()) << "ports out of order";
                read.emplace_back();
            } else if (!read.empty() && std::regex_match(line, m, std::regex("\t\tSymbol: +(\\S+)"))) {
                read.back() = m[1];
            }
        }
        EXPECT_EQ(read, all);
    }
    for (const auto& [name, symbols] : released) {
        const PluginDescription& d = rowNamed(name).description();
        ASSERT_EQ(d.numPorts, static_cast<int>(symbols.size())) << name;
        for (int i = 0; i < d.numPorts; ++i) {
            EXPECT_EQ(d.ports[i].symbol, symbols[static_cast<size_t>(i)]) << name;
            EXPECT_EQ(d.ports[i].parameter, i) << name << " " << symbols[static_cast<size_t>(i)];
        }
    }
}

}  // namespace
