// A VST 3 build processing on one thread, with its parameter changes, while
// the host's main thread reads and writes through the controller and moves
// state (every program's values among it): no race, no torn value, finite
// output.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "hosting/vst3_host.h"

namespace {

using namespace hosting::vst3;

TEST(Vst3AdapterThreads, ProcessingWhileTheControllerAndStateAreUsed) {
    for (const char* path : {VST3_PATH_Ilvane, VST3_PATH_Hoverin}) {
        SCOPED_TRACE(path);
        std::string error;
        auto module = Module::load(path, error);
        ASSERT_TRUE(module) << error;
        auto in = Instance::create(module, module->classes()[0].cid, error);
        ASSERT_TRUE(in) << error;
        ASSERT_TRUE(in->start(48000, 128, 32));
        auto saved = in->componentState();
        ASSERT_TRUE(saved);
        auto program = in->parameter(in->parameterCount() - 2);
        if (program && !(program->flags & ParameterInfo::kIsProgramChange)) program.reset();
        std::atomic<bool> finite{true};
        std::thread audio([&] {
            std::vector<float> left(128), right(128);
            for (int b = 0; b < 1500; ++b) {
                for (int i = 0; i < 128; ++i) left[i] = right[i] = std::sin(0.05f * float(b * 128 + i)) * 0.5f;
                // Changes go with the block, as a host's automation does;
                // now and then another program.
                in->setParameter(0, (b % 10) / 9.0, b % 128);
                if (program && b % 100 == 50) in->setParameter(program->id, (b / 100 % 4) / 3.0, 64);
                in->processStereo(left, right);
                for (float v : left) finite = finite && std::isfinite(v);
            }
        });
        for (int k = 0; k < 300; ++k) {
            for (int32 i = 0; i < in->parameterCount(); ++i) {
                auto p = in->parameter(i);
                if (!p) continue;
                in->valueText(p->id, in->parameterValue(p->id));
            }
            in->controller()->setParamNormalized(1, (k % 7) / 6.0);
            auto state = in->componentState();
            if (k % 50 == 0) in->setComponentState(*saved);
            EXPECT_TRUE(state && state->size() == saved->size());
        }
        audio.join();
        EXPECT_TRUE(finite);
    }
}

}  // namespace
