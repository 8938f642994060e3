// The block entries: each sample takes the newest published controls, runs
// both channels and mixes dry and wet; each block ends with the suite's
// recovery rule.

#include "dsp/recovery.h"
#include "plugins/hoverin/hoverin.h"

namespace hoverin {

namespace {

// Both channels' stages as the one chain the recovery rule clears. The sweeps
// are no filter memories: a runaway leaves them where they are.
struct StageChain {
    PhaserChannel& left;
    PhaserChannel& right;
    bool memoriesSane() const { return left.memoriesSane() && right.memoriesSane(); }
    void clearMemories() {
        left.clearMemories();
        right.clearMemories();
    }
};

// The two lanes of v, narrowed as static_cast narrows.
inline void store(__m128d v, float* left, float* right) {
    const __m128 f = _mm_cvtpd_ps(v);
    *left = _mm_cvtss_f32(f);
    *right = _mm_cvtss_f32(_mm_shuffle_ps(f, f, 1));
}
inline void store(__m128d v, double* left, double* right) {
    _mm_storel_pd(left, v);
    _mm_storeh_pd(right, v);
}

}  // namespace

void Hoverin::configureChannels(const PhaserControls& c) {
    // Left first, then right; both always hold the same values and sweep. A
    // new rate moves the sweep to the new constants where it stands.
    for (PhaserChannel* channel : {&left, &right}) {
        const float previousRate = channel->designSampleRate();
        channel->configure(c.feedback, c.rate, c.octaves, c.frequency, c.sampleRate);
        if (channel->designSampleRate() != previousRate) channel->followSampleRate(previousRate);
    }
}

template <class Sample>
void Hoverin::processBlock(Sample** inputs, Sample** outputs, VstInt32 sampleFrames) {
    // An empty block takes nothing, so a change waits for a block with samples.
    if (sampleFrames <= 0) return;
    const Sample* inLeft = inputs[0];
    const Sample* inRight = inputs[1];
    Sample* outLeft = outputs[0];
    Sample* outRight = outputs[1];
    // A restart is taken before the controls, so the controls published
    // before it are taken too; it is looked for at the start of the block and
    // with each new set of controls, so one published while the block runs
    // waits for the next block at most.
    bool restart = restarts.takeNewest(seenRestarts) != nullptr;
    // The mix in locals: a float output may alias the controls' floats, which
    // would otherwise be read again after every store.
    const PhaserControls* c = &controls.current();
    double mix = c->mix, gain = c->gain;
    // Both channels run in the lanes of one vector; they are handed back
    // whenever new controls or a restart reach them.
    StereoPhaser phaser;
    phaser.take(left, right);
    __m128d dry = _mm_set_pd(dryRight, dryLeft), wet = _mm_set_pd(wetRight, wetLeft);
    // Lanes of any output past the runaway level (or NaN), off the feedback
    // loop's path: a burst of huge input can pass through the dry path and
    // the stages and decay from their memories before the block ends.
    const __m128d level = _mm_set1_pd(dsp::kRunawayLevel), sign = _mm_set1_pd(-0.0);
    __m128d loud = _mm_setzero_pd();
    for (VstInt32 i = 0; i < sampleFrames; ++i) {
        const bool fresh = controls.takeNewest(seenControls) != nullptr;
        if (fresh || restart) {
            phaser.give(left, right);
            if (fresh) {
                restart |= restarts.takeNewest(seenRestarts) != nullptr;
                c = &controls.current();  // at least as new as the restart's controls
                configureChannels(*c);
                mix = c->mix;
                gain = c->gain;
            }
            if (restart) {
                left.restartSweep();
                right.restartSweep();
                restart = false;
            }
            phaser.take(left, right);
        }
        dry = _mm_set_pd(static_cast<double>(inRight[i]), static_cast<double>(inLeft[i]));
        wet = phaser.processSample(dry);
        // ((1 − mix)·dry + mix·wet)·gain in each lane.
        const __m128d out =
            _mm_mul_pd(_mm_add_pd(_mm_mul_pd(_mm_set1_pd(1.0 - mix), dry),
                                  _mm_mul_pd(_mm_set1_pd(mix), wet)),
                       _mm_set1_pd(gain));
        loud = _mm_or_pd(loud, _mm_cmpnle_pd(_mm_andnot_pd(sign, out), level));
        store(out, outLeft + i, outRight + i);
    }
    phaser.give(left, right);
    dryLeft = _mm_cvtsd_f64(dry);
    dryRight = _mm_cvtsd_f64(_mm_unpackhi_pd(dry, dry));
    wetLeft = _mm_cvtsd_f64(wet);
    wetRight = _mm_cvtsd_f64(_mm_unpackhi_pd(wet, wet));
    // A non-finite input sample reaches the first stage's memories and stays
    // there, so the rule finds it, as it needs to, even where it came through
    // the dry path.
    StageChain stages{left, right};
    if (!dsp::recoverAfterBlock(stages, outLeft, outRight, sampleFrames) &&
        _mm_movemask_pd(loud) != 0) {
        // The memories came back within the level: they stay, and the host
        // still gets no sample past it (nor the infinity a float output
        // narrows such a double to).
        dsp::zeroInsane(outLeft, sampleFrames);
        dsp::zeroInsane(outRight, sampleFrames);
    }
}

void Hoverin::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
    processBlock(inputs, outputs, sampleFrames);
}

void Hoverin::processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames) {
    processBlock(inputs, outputs, sampleFrames);
}

}  // namespace hoverin
