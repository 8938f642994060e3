// `bench PLUGIN`: times a plug-in's processing entry as a host playing live
// drives it: one instance, resumed, fed deterministic stereo noise at ±0.5
// in blocks of a fixed size, after a warm-up. The time per frame is the
// process's processor time over a run; each block's call is also timed on
// the wall clock, for the worst block.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "arguments.h"
#include "commands.h"
#include "errors.h"
#include "isolation.h"
#include "processor.h"
#include "session.h"
#include "vst3_session.h"

namespace vsthost {
namespace {

struct BenchOptions {
    int precision = 32;
    int block = 512;
    double rate = 48000.0;
    double seconds = 2.0;  // time spent processing in each run
    int runs = 3;
    bool keyValues = false;
};

// What the runs measured, in nanoseconds.
struct Figures {
    // Processor time per frame over the runs: the process's own time (every
    // thread of the plug-in's), which other processes on a busy machine do
    // not inflate.
    double median = 0, min = 0, max = 0;
    double wallMedian = 0;                // the timed calls on the wall clock, per frame
    double worstBlock = 0;                // see worstBlock()
    double worstAnyBlock = 0;             // the slowest block of any run
    long long blocks = 0;                 // timed, over all runs
};

// The frames the noise repeats after: about 8192 (in cache, as a host's
// buffers are), a whole number of blocks.
int cycleFrames(int block) { return ((8191 + block) / block) * block; }

// Deterministic noise in [-amplitude, amplitude): a linear congruential
// sequence per channel (seed 1 left, 2 right), as the benchmarks use.
std::vector<double> noise(unsigned seed, int frames, double amplitude = 0.5) {
    std::vector<double> s(frames);
    unsigned x = seed;
    for (double& v : s) {
        x = x * 1664525u + 1013904223u;
        v = amplitude * ((x >> 8) / 8388608.0 - 1.0);
    }
    return s;
}

// The middle of sorted values (the mean of the middle two for an even count).
double median(const std::vector<double>& sorted) {
    size_t n = sorted.size();
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

// Processor time this process has used, in every thread: unlike the clock on
// the wall, it does not run while other processes have the processor.
double processCpuNanoseconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e9 + t.tv_nsec;
}

double nanosecondsBetween(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double, std::nano>(b - a).count();
}

// Channel buffers in the plug-in's sample type: the noise cycle for every
// input (a stereo stream: input c takes channel c, inputs past the second
// silence, a mono plug-in the left, as `render` feeds a stereo file), one
// block for every output.
template <class Sample, class Target>
class Bench {
public:
    Bench(Target& target, const BenchOptions& options) : target(target), options(options) {
        const int frames = cycleFrames(options.block);
        std::vector<double> stereo[2] = {noise(1, frames), noise(2, frames)};
        in.assign(std::max(target.inputs(), 1), std::vector<Sample>(frames, Sample(0)));
        for (int c = 0; c < target.inputs() && c < 2; ++c)
            std::transform(stereo[c].begin(), stereo[c].end(), in[c].begin(),
                           [](double v) { return static_cast<Sample>(v); });
        out.assign(target.outputs(), std::vector<Sample>(options.block, Sample(0)));
        inPointers.resize(in.size());
        for (auto& c : out) outPointers.push_back(c.data());
        positions = frames / options.block;
    }

    Figures run() {
        // Warm-up: caches, branch predictors and the processor's clock settle.
        const double warmUp = std::min(1.0, std::max(0.1, options.seconds / 4));
        const double warmUpBlocks = static_cast<double>(processFor(warmUp, [](long long, double) {}));
        // The worst block is the slowest block position (the n-th block of a
        // run), each position taken at its fastest over the runs: a block
        // that is slow in one run only was the machine's doing (another
        // process ran), not the plug-in's. With one run, the slowest block.
        std::vector<float> fastest;
        fastest.reserve(static_cast<size_t>(std::min(3e7, 1.5 * warmUpBlocks * options.seconds / warmUp)));
        std::vector<double> wallPerFrame, cpuPerFrame;
        Figures f;
        for (int run = 0; run < options.runs; ++run) {
            double total = 0;
            const double cpuBefore = processCpuNanoseconds();
            long long count = processFor(options.seconds, [&](long long b, double ns) {
                total += ns;
                f.worstAnyBlock = std::max(f.worstAnyBlock, ns);
                if (run == 0) fastest.push_back(static_cast<float>(ns));
                else if (b < static_cast<long long>(fastest.size()))
                    fastest[b] = std::min(fastest[b], static_cast<float>(ns));
            });
            if (count < static_cast<long long>(fastest.size())) fastest.resize(count);
            const double frames = static_cast<double>(count) * options.block;
            wallPerFrame.push_back(total / frames);
            cpuPerFrame.push_back((processCpuNanoseconds() - cpuBefore) / frames);
            f.blocks += count;
        }
        std::sort(cpuPerFrame.begin(), cpuPerFrame.end());
        f.median = median(cpuPerFrame);
        f.min = cpuPerFrame.front();
        f.max = cpuPerFrame.back();
        std::sort(wallPerFrame.begin(), wallPerFrame.end());
        f.wallMedian = median(wallPerFrame);
        // Kept as floats, whose rounding above 2^24 ns (a block slowed by the
        // machine) may pass the slowest block's own figure.
        f.worstBlock = std::min<double>(*std::max_element(fastest.begin(), fastest.end()), f.worstAnyBlock);
        return f;
    }

private:
    // Processes blocks from the start of the noise cycle for `seconds` (and at
    // least one whole cycle), handing each block's number and time (ns) to
    // `timed` between blocks. Returns the number of blocks.
    template <class Sink>
    long long processFor(double seconds, Sink&& timed) {
        const auto start = std::chrono::steady_clock::now();
        const double limit = seconds * 1e9;
        for (long long b = 0;; ++b) {
            const int position = static_cast<int>(b % positions);
            for (size_t c = 0; c < in.size(); ++c)
                inPointers[c] = in[c].data() + static_cast<size_t>(position) * options.block;
            if (target.accumulating)
                for (auto& c : out) std::fill(c.begin(), c.end(), Sample(0));
            const auto before = std::chrono::steady_clock::now();
            target.call(inPointers.data(), outPointers.data(), options.block);
            const auto after = std::chrono::steady_clock::now();
            timed(b, nanosecondsBetween(before, after));
            // The host's call log would otherwise grow through the run.
            if (b % 64 == 63) target.clearLog();
            if (b + 1 >= positions && nanosecondsBetween(start, after) >= limit) return b + 1;
        }
    }

    Target& target;
    const BenchOptions& options;
    std::vector<std::vector<Sample>> in, out;
    std::vector<Sample*> inPointers, outPointers;
    int positions = 1;
};

// A VST 2 plug-in: the record's processing entries, called directly.
struct Vst2Target {
    Session& session;
    bool accumulating;
    int inputs() const { return session.record().numInputs; }
    int outputs() const { return session.record().numOutputs; }
    void call(float** in, float** out, int frames) {
        AEffect* r = &session.record();
        if (accumulating) r->process(r, in, out, frames);
        else r->processReplacing(r, in, out, frames);
    }
    void call(double** in, double** out, int frames) {
        AEffect* r = &session.record();
        r->processDoubleReplacing(r, in, out, frames);
    }
    void clearLog() { session.clearCallLog(); }
};

// A VST 3 plug-in: one process call a block, no parameter changes.
struct Vst3Target {
    Vst3Session& session;
    static constexpr bool accumulating = false;
    int inputs() const { return session.instance().inputChannels(); }
    int outputs() const { return session.instance().outputChannels(); }
    template <class Sample>
    void call(Sample** in, Sample** out, int frames) {
        session.instance().process(in, out, frames);
    }
    void clearLog() {}
};

template <class Target>
Figures measure(Target& target, const BenchOptions& options) {
    return options.precision == 64 ? Bench<double, Target>(target, options).run()
                                   : Bench<float, Target>(target, options).run();
}

BenchOptions benchOptions(const Arguments& arguments) {
    BenchOptions o;
    o.precision = static_cast<int>(parseInteger(arguments.value("precision").value_or("32"), "--precision", 32, 64));
    if (o.precision != 32 && o.precision != 64)
        throw ToolError(Exit::badValue, "--precision: " + std::to_string(o.precision) + " must be 32 or 64");
    o.block = static_cast<int>(parseInteger(arguments.value("block").value_or("512"), "--block", 1, 1 << 20));
    o.rate = parseNumber(arguments.value("rate").value_or("48000"), "--rate", 8000, 768000);
    o.seconds = parseNumber(arguments.value("seconds").value_or("2"), "--seconds", 0.01, 3600);
    o.runs = static_cast<int>(parseInteger(arguments.value("runs").value_or("3"), "--runs", 1, 1000));
    o.keyValues = arguments.has("kv");
    return o;
}

std::string microseconds(double ns) {
    char text[32];
    std::snprintf(text, sizeof text, ns < 1e4 ? "%.2f" : "%.0f", ns / 1e3);
    return text;
}

}  // namespace

void runBench(const Words& words) {
    Arguments arguments(words, {{"set", true}, {"program", true}, {"precision", true}, {"block", true},
                                {"rate", true}, {"seconds", true}, {"runs", true}, {"kv", false},
                                {"host-version", true}});
    if (arguments.positional().size() != 1)
        throw ToolError(Exit::usage, "usage: vsthost bench PLUGIN [options]");
    const std::string& pluginPath = arguments.positional()[0];
    const BenchOptions options = benchOptions(arguments);
    Settings settings = Settings::from(arguments);
    // A script reads the --kv line from stdout: whatever the plug-in prints
    // there goes to stderr instead, and the line to the original stdout.
    FILE* results = stdout;
    if (options.keyValues) {
        std::fflush(stdout);
        int original = dup(STDOUT_FILENO);
        if (original >= 0 && dup2(STDERR_FILENO, STDOUT_FILENO) >= 0) results = fdopen(original, "w");
        if (!results) results = stdout;
    }

    Figures f;
    std::vector<std::string> applied;
    int inputs = 0, outputs = 0;
    std::string name;
    if (isVst3Path(pluginPath)) {
        Vst3Session session(pluginPath);
        session.prepare(options.rate, options.block, options.precision, settings, hosting::vst3::kRealtime);
        applied = session.apply(settings);
        Vst3Target target{session};
        inputs = target.inputs();
        outputs = target.outputs();
        setActivity("processing audio");
        f = measure(target, options);
        name = printable(session.effectClass().name);
    } else {
        Session session(pluginPath, hostVersionFrom(arguments));
        session.setProcessLevel(2);  // realtime: a host playing live
        session.prepare(options.rate, options.block, settings);
        applied = session.apply(settings);
        Vst2Target target{session, checkProcessing(session.record(), options.precision)};
        inputs = target.inputs();
        outputs = target.outputs();

        setActivity("resuming (effMainsChanged)");
        session.plugin().resume();
        setActivity("processing audio");
        f = measure(target, options);
        setActivity("suspending (effMainsChanged)");
        session.plugin().suspend();
        session.clearCallLog();
        name = printable(session.plugin().effectName());
    }

    const double budget = options.block / options.rate * 1e9;
    const double realtime = 1e9 / (f.median * options.rate);
    const double share = 100.0 * f.worstBlock / budget;
    if (options.keyValues) {
        std::fprintf(results,
                     "ns_per_frame=%.4f ns_per_frame_min=%.4f ns_per_frame_max=%.4f realtime=%.1f "
                     "wall_ns_per_frame=%.4f worst_block_ns=%.0f worst_block_budget_percent=%.4f "
                     "worst_any_block_ns=%.0f budget_ns=%.0f blocks=%lld runs=%d seconds=%g block=%d rate=%g "
                     "precision=%d inputs=%d outputs=%d\n",
                     f.median, f.min, f.max, realtime, f.wallMedian, f.worstBlock, share, f.worstAnyBlock, budget,
                     f.blocks, options.runs, options.seconds, options.block, options.rate, options.precision,
                     inputs, outputs);
        if (results != stdout && std::fclose(results) != 0)
            throw ToolError(Exit::cannotWrite, "cannot write the figures to stdout");
        return;
    }
    std::printf("%s: %d in, %d out, %d-bit samples, %d-frame blocks at %g Hz\n",
                name.empty() ? pluginPath.c_str() : name.c_str(), inputs, outputs, options.precision,
                options.block, options.rate);
    for (const auto& line : applied) std::printf("set %s\n", line.c_str());
    std::printf("%d run%s of %g s after a warm-up, %lld blocks timed\n", options.runs, options.runs == 1 ? "" : "s",
                options.seconds, f.blocks);
    std::printf("time per frame   %.2f ns of processor time (median; min %.2f, max %.2f)\n", f.median, f.min,
                f.max);
    std::printf("                 %.2f ns on the wall clock (median; other processes' time included)\n",
                f.wallMedian);
    std::printf("real time        %.0f x (processor time)\n", realtime);
    std::printf("worst block      %s µs, %.3f %% of the block's real-time budget (%s µs)\n",
                microseconds(f.worstBlock).c_str(), share, microseconds(budget).c_str());
    if (options.runs > 1)
        std::printf("                 (slowest block of any run: %s µs)\n", microseconds(f.worstAnyBlock).c_str());
}

}  // namespace vsthost
