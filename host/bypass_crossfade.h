// The click-free bypass of a stereo effect, for the format adapters that
// offer one: bypassing crossfades from the effect's output to its input over
// kFrames frames, and back, while the effect keeps running, so neither way
// clicks and the effect sounds on from where it would have been. Whenever it
// is not bypassed and no fade is under way the effect's output is passed on
// untouched, sample for sample.
//
// Threads: prepare while no processing runs (it allocates); jumpTo and run
// on the audio thread (or while none runs), where they allocate nothing,
// take no lock and make no system call.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

class BypassCrossfade {
public:
    // The crossfade's length in frames (5.3 ms at 48 kHz).
    static constexpr int32_t kFrames = 256;

    // Keeps up to room frames (at least 1) of the input during
    // a fade; longer runs are mixed in parts. False when out of memory (the
    // crossfade is then unusable until a later prepare succeeds).
    bool prepare(size_t room) {
        room = std::max<size_t>(room, 1);
        try {
            for (auto& channel : dry) channel.assign(room, 0.0);
        } catch (const std::bad_alloc&) {
            for (auto& channel : dry) channel = {};
            return false;
        }
        return true;
    }

    // To the effect alone, or the input alone, with no fade (before the
    // first samples).
    void jumpTo(bool bypassed) { fade = bypassed ? 0 : kFrames; }

    // Audio thread: whether the output is the effect's own, no fade under way.
    bool settledOnEffect() const { return fade == kFrames; }

    // Audio thread: frames of in[0..1] through process(in, out, n) into
    // out[0..1], crossfaded towards the input while bypassed and back to the
    // effect while not, one step of 1/kFrames a frame. in and out may be the
    // same buffers. process(Sample** in, Sample** out, int32_t n) runs the
    // effect over n frames.
    template <class Sample, class Process>
    void run(Sample* const* in, Sample* const* out, int32_t frames, bool bypassed, Process&& process) {
        const int32_t target = bypassed ? 0 : kFrames;
        if (fade == kFrames && target == kFrames) {  // the effect alone, untouched
            Sample* i[2] = {in[0], in[1]};
            Sample* o[2] = {out[0], out[1]};
            process(i, o, frames);
            return;
        }
        const int32_t room = static_cast<int32_t>(std::min<size_t>(dry[0].size(), INT32_MAX));
        if (room == 0) {  // never prepared: the effect alone rather than a silent gap
            Sample* i[2] = {in[0], in[1]};
            Sample* o[2] = {out[0], out[1]};
            process(i, o, frames);
            return;
        }
        for (int32_t done = 0; done < frames;) {
            const int32_t n = std::min(room, frames - done);
            Sample* i[2] = {in[0] + done, in[1] + done};
            Sample* o[2] = {out[0] + done, out[1] + done};
            for (int c = 0; c < 2; ++c) std::copy(i[c], i[c] + n, dry[c].begin());
            process(i, o, n);
            for (int32_t k = 0; k < n; ++k) {
                fade += fade < target ? 1 : fade > target ? -1 : 0;
                if (fade == kFrames) continue;  // the effect's own sample
                const double g = double(fade) / kFrames;
                for (int c = 0; c < 2; ++c)
                    o[c][k] = fade == 0 ? static_cast<Sample>(dry[c][k])
                                        : static_cast<Sample>(g * double(o[c][k]) + (1.0 - g) * dry[c][k]);
            }
            done += n;
        }
    }

private:
    // The fade's position: kFrames the effect alone, 0 the input alone.
    int32_t fade = kFrames;
    std::vector<double> dry[2];
};
