/*
 * Checks that a VST 2 effect record can process the requested sample precision, and runs blocks of
 * audio through it. BlockProcessor owns 64-bit buffers for each channel, 32-bit copies of them and
 * the pointer arrays handed to the plug-in. Callers fill the input channels, call process, then
 * read the outputs. Processor uses the double entry at 64 bits. Otherwise it converts the inputs
 * to float, runs the replacing or accumulating entry, and copies the floats back into the 64-bit
 * outputs.
 */
#include "processor.h"

#include <algorithm>

#include "errors.h"
#include "isolation.h"

namespace vsthost {

// Records with no outputs, or with more than 256 channels on either side, are rejected before any
// buffer is sized from them. The returned flag matters only at 32 bits: it is true when
// effFlagsCanReplacing is clear or processReplacing is null, and then a process entry is required.
bool checkProcessing(const AEffect& r, int precision) {
    if (r.numOutputs <= 0) throw ToolError(Exit::unknownName, "the plug-in has no audio outputs");
    if (r.numInputs < 0 || r.numInputs > 256 || r.numOutputs > 256)
        throw ToolError(Exit::unknownName, "the plug-in reports an implausible number of channels");
    if (precision == 64 && (!(r.flags & effFlagsCanDoubleReplacing) || !r.processDoubleReplacing))
        throw ToolError(Exit::unknownName, "the plug-in does not process 64-bit samples; use --precision 32");
    bool accumulating = !(r.flags & effFlagsCanReplacing) || !r.processReplacing;
    if (precision == 32 && accumulating && !r.process)
        throw ToolError(Exit::unknownName, "the plug-in has no process entry");
    return accumulating;
}

// The pointer vectors are filled only after every channel vector has its final size, so each
// stored data() pointer stays valid; resizing a channel afterwards would invalidate it.
BlockProcessor::BlockProcessor(int inputs, int outputs, int maxBlock) {
    in.assign(inputs, std::vector<double>(maxBlock, 0.0));
    out.assign(outputs, std::vector<double>(maxBlock, 0.0));
    inF.assign(in.size(), std::vector<float>(maxBlock, 0.0f));
    outF.assign(out.size(), std::vector<float>(maxBlock, 0.0f));
    for (auto& c : inF) inPtrF.push_back(c.data());
    for (auto& c : outF) outPtrF.push_back(c.data());
    for (auto& c : in) inPtrD.push_back(c.data());
    for (auto& c : out) outPtrD.push_back(c.data());
}

// Only the first frames samples of each channel are converted, so frames must not exceed the
// maxBlock the buffers were built with.
void BlockProcessor::inputsToFloat(int frames) {
    for (size_t c = 0; c < in.size(); ++c)
        std::transform(in[c].begin(), in[c].begin() + frames, inF[c].begin(),
                       [](double v) { return static_cast<float>(v); });
}

void BlockProcessor::outputsFromFloat(int frames) {
    for (size_t c = 0; c < out.size(); ++c)
        std::copy(outF[c].begin(), outF[c].begin() + frames, out[c].begin());
}

// The record is checked before its channel counts size any buffer.
Processor::Processor(hosting::Plugin& p, int bits, int maxBlock)
    : BlockProcessor((checkProcessing(*p.effect(), bits), std::max(p.effect()->numInputs, 1)), p.effect()->numOutputs,
                     maxBlock),
      plugin(p),
      precision(bits),
      accumulating(checkProcessing(*p.effect(), bits)) {}

// Comparing first means setActivity runs only on the first block after some other activity.
void Processor::process(int frames) {
    if (currentActivity() != "processing audio") setActivity("processing audio");
    if (precision == 64) {
        plugin.processDoubleReplacing(inPtrD.data(), outPtrD.data(), frames);
        return;
    }
    inputsToFloat(frames);
    // The accumulating entry adds into its outputs, so they are zeroed first; otherwise the
    // previous block's samples would be summed into this one.
    if (accumulating)
        for (auto& c : outF) std::fill(c.begin(), c.begin() + frames, 0.0f);
    if (accumulating)
        plugin.processAccumulating(inPtrF.data(), outPtrF.data(), frames);
    else
        plugin.processReplacing(inPtrF.data(), outPtrF.data(), frames);
    outputsFromFloat(frames);
}

}  // namespace vsthost
