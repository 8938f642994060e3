// `render PLUGIN IN OUT`: an audio file through the plug-in, written at the
// input's sample rate and format. Mono input feeds every plug-in input.
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "arguments.h"
#include "audio_file.h"
#include "commands.h"
#include "errors.h"
#include "output_file.h"
#include "processor.h"
#include "progress.h"
#include "session.h"
#include "vst3_session.h"

namespace vsthost {

// Reads the input in blocks of --block frames, deinterleaves them into the processor's channels,
// processes them, reinterleaves and writes, then feeds --tail seconds of silence after the file
// ends. It counts non-finite and over-full-scale samples and tracks the peak for the closing
// report.
void runRender(const Words& words) {
    Arguments arguments(words, {{"set", true}, {"program", true}, {"precision", true}, {"block", true},
                                {"tail", true}, {"quiet", false}, {"host-version", true}});
    if (arguments.positional().size() != 3)
        throw ToolError(Exit::usage, "usage: vsthost render PLUGIN IN OUT [options]");
    const std::string& pluginPath = arguments.positional()[0];
    const std::string& inPath = arguments.positional()[1];
    const std::string& outPath = arguments.positional()[2];
    // parseInteger only bounds the value to 32..64; the next check narrows it to exactly the two
    // accepted values.
    int precision = static_cast<int>(parseInteger(arguments.value("precision").value_or("32"), "--precision", 32, 64));
    if (precision != 32 && precision != 64)
        throw ToolError(Exit::badValue, "--precision: " + std::to_string(precision) + " must be 32 or 64");
    int block = static_cast<int>(parseInteger(arguments.value("block").value_or("512"), "--block", 1, 1 << 20));
    double tailSeconds = parseNumber(arguments.value("tail").value_or("0"), "--tail", 0.0, 3600.0);
    Settings settings = Settings::from(arguments);
    bool quiet = arguments.has("quiet");

    // A VST 3 bundle or a VST 2 library, told apart by the path.
    std::unique_ptr<Session> session;
    // Only one of the two sessions is created, and later steps branch on which pointer is set.
    std::unique_ptr<Vst3Session> session3;
    if (isVst3Path(pluginPath)) session3 = std::make_unique<Vst3Session>(pluginPath);
    else session = std::make_unique<Session>(pluginPath, hostVersionFrom(arguments));
    AudioReader input(inPath);
    std::vector<std::string> applied;
    std::unique_ptr<BlockProcessor> through;
    if (session3) {
        session3->prepare(input.sampleRate(), block, precision, settings);
        applied = session3->apply(settings);
        through = std::make_unique<Vst3Processor>(session3->instance(), precision, block);
    } else {
        session->prepare(input.sampleRate(), block, settings);
        applied = session->apply(settings);
        through = std::make_unique<Processor>(session->plugin(), precision, block);
    }
    BlockProcessor& processor = *through;

    const int fileChannels = input.channels();
    const int outChannels = processor.outputs();
    OutputFile output(outPath);
    AudioWriter writer(output.path(), input.format(), outChannels, input.sampleRate(), outPath);

    // The tail is rounded from seconds to frames; for example, 1.5 s at 44100 Hz gives 66150
    // silent frames after the file's own frames.
    const std::int64_t tail = static_cast<std::int64_t>(std::llround(tailSeconds * input.sampleRate()));
    const std::int64_t total = input.frames() + tail;
    // Progress is shown only when not quiet, when stderr is a terminal, and when the render is
    // longer than ten seconds of audio.
    Progress progress(total, !quiet && stderrIsTerminal() && total > 10 * input.sampleRate());
    std::vector<double> frameIn(static_cast<size_t>(block) * fileChannels);
    std::vector<double> frameOut(static_cast<size_t>(block) * outChannels);
    std::int64_t done = 0, clipped = 0, nonFinite = 0, tailLeft = tail;
    double peak = 0.0;
    // Only the VST 2 session is resumed before the loop and suspended after it.
    if (session) session->plugin().resume();
    for (;;) {
        std::int64_t got = input.read(frameIn.data(), block);
        // Once the file is exhausted, silent blocks are produced until the tail is used up; a tail
        // of 1000 frames with block 512 yields 512, then 488 frames.
        if (got == 0 && tailLeft > 0) {
            got = std::min<std::int64_t>(tailLeft, block);
            tailLeft -= got;
            std::fill(frameIn.begin(), frameIn.end(), 0.0);
        }
        if (got == 0) break;
        const int n = static_cast<int>(got);
        for (int c = 0; c < processor.inputs(); ++c) {
            double* channel = processor.input(c);
            // A mono file feeds its only channel to every plug-in input. Otherwise input c takes
            // file channel c, and plug-in inputs beyond the file's channels get 0; a stereo file
            // into a four-input plug-in leaves inputs 2 and 3 silent.
            int from = fileChannels == 1 ? 0 : c;
            for (int i = 0; i < n; ++i) channel[i] = from < fileChannels ? frameIn[i * fileChannels + from] : 0.0;
        }
        processor.process(n);
        for (int c = 0; c < outChannels; ++c) {
            const double* channel = processor.output(c);
            for (int i = 0; i < n; ++i) {
                double v = channel[i];
                // Non-finite samples are replaced by 0 before the peak and clip checks, so neither
                // they nor the writer ever see NaN or infinity.
                if (!std::isfinite(v)) {
                    v = 0.0;
                    ++nonFinite;
                }
                // Samples over full scale are counted here, but the warning is printed only if
                // writer.clips() reports that the format clipped them.
                if (std::fabs(v) > 1.0) ++clipped;
                peak = std::max(peak, std::fabs(v));
                frameOut[i * outChannels + c] = v;
            }
        }
        writer.write(frameOut.data(), n);
        done += n;
        // Clearing the call log every block keeps a long render from piling up recorded host
        // calls.
        if (session) session->clearCallLog();
        progress.update(done);
    }
    if (session) session->plugin().suspend();
    progress.finish();
    writer.close();
    // The commit is reached only after the whole loop and writer.close have completed without
    // throwing.
    output.commit();

    if (!quiet) {
        for (const auto& line : applied) std::printf("set %s\n", line.c_str());
        // A peak of 0 prints -INFINITY dBFS instead of taking log10 of zero; a peak of 0.5 prints
        // about -6.02.
        std::printf("wrote %s: %lld frames, %d channels, %d Hz, %s, %d-bit processing, peak %.2f dBFS\n",
                    outPath.c_str(), static_cast<long long>(done), outChannels, input.sampleRate(),
                    describeFormat(input.format()).c_str(), precision,
                    peak > 0 ? 20.0 * std::log10(peak) : -INFINITY);
    }
    if (nonFinite)
        std::fprintf(stderr, "warning: %lld samples from the plug-in were not finite and were written as 0\n",
                     static_cast<long long>(nonFinite));
    // Both conditions must hold, so samples over 1.0 written to a format that does not clip raise
    // no warning.
    if (clipped && writer.clips())
        std::fprintf(stderr, "warning: %lld samples exceeded full scale and were clipped\n",
                     static_cast<long long>(clipped));
}

}  // namespace vsthost
