// The VST 3 builds' processing, with parameter and program changes at
// sample offsets and blocks of no frames, while the host's main thread uses
// the controller: the audio thread allocates nothing, takes no lock and makes
// no system call (counted by the replacements in tests/realtime_safety).
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "hosting/vst3_host.h"
#include "tests/realtime_safety/interpose.h"

namespace {

using namespace hosting::vst3;

// Joins the interposed counters as "f x3, g x1"; an empty string means nothing forbidden was
// counted, which is what the test expects.
std::string forbidden() {
    realtime::ForbiddenCall calls[64];
    const int n = realtime::forbiddenCalls(calls, 64);
    std::string text;
    // i < 64 keeps reads inside the array whatever count is returned.
    for (int i = 0; i < n && i < 64; ++i)
        text += (text.empty() ? "" : ", ") + std::string(calls[i].function) + " x" + std::to_string(calls[i].count);
    return text;
}

TEST(Vst3Realtime, ProcessNeverAllocatesLocksOrCallsTheSystem) {
    for (const char* path : {VST3_PATH_Tarn, VST3_PATH_Vesk, VST3_PATH_Faroll, VST3_PATH_Gelmira, VST3_PATH_Hoverin,
                             VST3_PATH_Ilvane}) {
        SCOPED_TRACE(path);
        std::string error;
        auto module = Module::load(path, error);
        ASSERT_TRUE(module) << error;
        auto in = Instance::create(module, module->classes()[0].cid, error);
        ASSERT_TRUE(in) << error;
        // Each precision is started and checked on its own; a precision the instance cannot
        // process is skipped.
        for (int precision : {32, 64}) {
            if (!in->canProcess(precision)) continue;
            ASSERT_TRUE(in->start(48000, 256, precision));
            std::atomic<bool> done{false};
            // Plays the host's main thread, reading every parameter's text without pause until
            // done is set, so the controller is busy the whole time audio runs.
            std::thread main([&] {
                while (!done) {
                    for (int32 i = 0; i < in->parameterCount(); ++i)
                        if (auto p = in->parameter(i)) in->valueText(p->id, in->parameterValue(p->id));
                }
            });
            std::vector<float> lf(256, 0.1f), rf(256, 0.1f);
            std::vector<double> ld(256, 0.1), rd(256, 0.1);
            // Used as a program change only if its flag says so (checked below).
            auto program = in->parameter(in->parameterCount() - 2);
            // Cleared after setup, so loading, starting and the thread's launch are not counted.
            realtime::resetForbiddenCalls();
            for (int b = 0; b < 200; ++b) {
                for (int32 i = 0; i < in->parameterCount(); ++i) {
                    auto p = in->parameter(i);
                    // Values cycle through tenths at offsets spread over the block; b=1, i=2 gives
                    // 9%11/10 = 0.9 at offset 39.
                    if (p->title.find("Reset") == std::string::npos) in->setParameter(p->id, (b * 7 + i) % 11 / 10.0, (b * 37 + i) % 256);
                }
                if (program && (program->flags & ParameterInfo::kIsProgramChange) && b % 20 == 0)
                    in->setParameter(program->id, 0.0, 128);
                // Blocks 9, 19, 29... have no frames, so queued changes arrive with nothing to
                // render.
                const int frames = b % 10 == 9 ? 0 : 256;
                // Only process lies inside the audio window; the setParameter calls above are
                // outside it.
                realtime::enterAudio();
                if (precision == 64) {
                    double* ch[2] = {ld.data(), rd.data()};
                    // Input and output are the same buffers, so processing is in place.
                    in->process(ch, ch, frames);
                } else {
                    float* ch[2] = {lf.data(), rf.data()};
                    in->process(ch, ch, frames);
                }
                realtime::leaveAudio();
            }
            // Stops the reader loop; without it join would never return.
            done = true;
            main.join();
            EXPECT_EQ(forbidden(), "") << precision << "-bit";
            in->stop();
        }
    }
}

}  // namespace
