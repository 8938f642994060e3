// One VST 3 plug-in as the command-line host runs it: loads the bundle,
// builds its audio effect class with the controller, applies the user's
// program and parameter settings, and runs blocks in the precision asked.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "hosting/vst3_host.h"
#include "processor.h"
#include "session.h"

namespace vsthost {

// True when path names a VST 3 bundle (a folder ending ".vst3") or the
// library inside one: the tool then speaks VST 3 to it.
bool isVst3Path(const std::string& path);

class Vst3Session {
public:
    // Loads and instantiates the bundle's first audio effect class; throws
    // ToolError (missingFile, notPlugin, refused).
    explicit Vst3Session(const std::string& path);
    ~Vst3Session();

    hosting::vst3::Module& module() { return *mod; }
    hosting::vst3::Instance& instance() { return *in; }
    const hosting::vst3::ClassInfo& effectClass() const { return info; }

    // Starts processing at the rate (Hz) with blocks up to blockSize frames
    // in `precision` bits (32 or 64), selecting the program first. Throws
    // ToolError (unknownName) for a precision or program the plug-in lacks,
    // (refused) when it will not start.
    void prepare(double sampleRate, int blockSize, int precision, const Settings& settings,
                 int processMode = hosting::vst3::kOffline);
    // Applies --set values in order (normalised), as changes at the start of
    // the next block; throws ToolError (unknownName, badValue). One line per
    // value set: "Title = value (text units)".
    std::vector<std::string> apply(const Settings& settings);

    // The parameter titled (exactly, or ignoring case and spaces at the ends)
    // or numbered by its id; throws ToolError(unknownName).
    hosting::vst3::Parameter findParameter(const std::string& titleOrId);
    std::string describeParameter(const hosting::vst3::Parameter& p);
    // The program-change parameter, if the plug-in has one.
    std::optional<hosting::vst3::Parameter> programParameter();

private:
    std::shared_ptr<hosting::vst3::Module> mod;
    std::unique_ptr<hosting::vst3::Instance> in;
    hosting::vst3::ClassInfo info;
    int bits = 32;
    std::vector<std::pair<hosting::vst3::ParamID, double>> pending;  // settings not yet processed
};

// Blocks through a VST 3 instance's main buses in 32- or 64-bit samples.
class Vst3Processor : public BlockProcessor {
public:
    // Throws ToolError(unknownName) for a plug-in without a main output.
    Vst3Processor(hosting::vst3::Instance& instance, int precision, int maxBlock);
    // Throws ToolError when the plug-in reports a failure.
    void process(int frames) override;

private:
    hosting::vst3::Instance& instance;
    int precision;
};

// `info` for a VST 3 bundle.
void runInfoVst3(const std::string& path);

}  // namespace vsthost
