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
// Holds the host's buffers in 64-bit samples, their 32-bit copies and the
// channel pointers of both.
class BlockProcessor {
public:
    // inputs >= 1 (a plug-in without inputs still gets one pointer), outputs
    // >= 1, maxBlock > 0 frames.
    BlockProcessor(int inputs, int outputs, int maxBlock);
    virtual ~BlockProcessor() = default;
    int inputs() const { return static_cast<int>(in.size()); }
    int outputs() const { return static_cast<int>(out.size()); }
    double* input(int channel) { return in[channel].data(); }
    const double* output(int channel) const { return out[channel].data(); }
    virtual void process(int frames) = 0;

protected:
    // For 32-bit processing: the inputs copied into the 32-bit buffers, and
    // the 32-bit outputs copied back.
    void inputsToFloat(int frames);
    void outputsFromFloat(int frames);
    std::vector<std::vector<double>> in, out;
    std::vector<std::vector<float>> inF, outF;
    std::vector<float*> inPtrF, outPtrF;
    std::vector<double*> inPtrD, outPtrD;
};

class Processor : public BlockProcessor {
public:
    // precision 32 or 64; maxBlock frames per call (> 0). Throws
    // ToolError(unknownName) when the plug-in cannot process that precision.
    Processor(hosting::Plugin& plugin, int precision, int maxBlock);
    void process(int frames) override;

private:
    hosting::Plugin& plugin;
    int precision;
    bool accumulating;
};

}  // namespace vsthost
