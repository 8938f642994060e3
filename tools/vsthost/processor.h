// Runs blocks through a plug-in's record as a host does: separate input and
// output buffers per channel, in 32-bit or 64-bit samples, through the
// replacing entry (or the accumulating one for plug-ins that lack it).
#pragma once

#include <vector>

#include "hosting/plugin_host.h"

namespace vsthost {

// Checks that the plug-in can process `precision` (32 or 64) with its channel
// counts; returns true when 32-bit samples go through the accumulating entry
// (a plug-in without a replacing one). Throws ToolError(unknownName).
bool checkProcessing(const AEffect& record, int precision);

// Blocks of samples channel by channel, whatever the plug-in's format: fill
// input(c)[0..frames), call process(frames), read output(c)[0..frames).
class BlockProcessor {
public:
    virtual ~BlockProcessor() = default;
    virtual int inputs() const = 0;
    virtual int outputs() const = 0;
    virtual double* input(int channel) = 0;
    virtual const double* output(int channel) const = 0;
    virtual void process(int frames) = 0;
};

class Processor : public BlockProcessor {
public:
    // precision 32 or 64; maxBlock frames per call (> 0). Throws
    // ToolError(unknownName) when the plug-in cannot process that precision.
    Processor(hosting::Plugin& plugin, int precision, int maxBlock);

    int inputs() const override { return static_cast<int>(in.size()); }
    int outputs() const override { return static_cast<int>(out.size()); }
    double* input(int channel) override { return in[channel].data(); }
    const double* output(int channel) const override { return out[channel].data(); }
    void process(int frames) override;

private:
    hosting::Plugin& plugin;
    int precision;
    bool accumulating;
    std::vector<std::vector<double>> in, out;
    std::vector<std::vector<float>> inF, outF;
    std::vector<float*> inPtrF, outPtrF;
    std::vector<double*> inPtrD, outPtrD;
};

}  // namespace vsthost
