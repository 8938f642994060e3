// The adapter reads a plug-in's parameter facts through the seam when the
// bundle has them: units, defaults, text for any value, typed values, and
// triggers left alone when a state is restored.
#include <gtest/gtest.h>

#include <cstring>

#include "hosting/vst3_host.h"

namespace {

using namespace hosting::vst3;

TEST(Vst3Seam, TheControllerAnswersFromTheParameterFacts) {
    std::string error;
    auto module = Module::load(VST3_PATH_IlvaneSeam, error);
    ASSERT_TRUE(module) << error;
    auto in = Instance::create(module, module->classes()[0].cid, error);
    ASSERT_TRUE(in) << error;
    auto gain = in->parameter(0);
    ASSERT_TRUE(gain);
    EXPECT_EQ(gain->title, "Low Gain");  // still the effect's own name
    EXPECT_EQ(gain->units, "dB");
    EXPECT_EQ(gain->defaultValue, 0.5);
    EXPECT_EQ(in->valueText(0, 0.75).value_or("?"), "+6.0");  // any value, not only the current one
    EXPECT_EQ(in->valueText(0, 0.0).value_or("?"), "-12.0");
    EXPECT_EQ(in->textValue(0, "-6").value_or(-1), 0.25);
    EXPECT_FALSE(in->textValue(0, "loud"));
    EXPECT_FALSE(in->textValue(0, "30"));
}

TEST(Vst3Seam, ARestoredStateLeavesTheTriggerAlone) {
    std::string error;
    auto module = Module::load(VST3_PATH_IlvaneSeam, error);
    ASSERT_TRUE(module) << error;
    auto in = Instance::create(module, module->classes()[0].cid, error);
    ASSERT_TRUE(in) << error;
    ASSERT_TRUE(in->start(48000, 64, 32));
    in->setParameter(0, 0.8);
    in->setParameter(1, 0.2);
    float* none[2] = {nullptr, nullptr};
    ASSERT_EQ(in->process(none, none, 0), kResultOk);
    auto saved = in->componentState();
    ASSERT_TRUE(saved);
    // A state whose Reset holds 1: restoring it must not reset the gains.
    std::vector<char> pressed = *saved;
    const float one = 1.0f;
    std::memcpy(pressed.data() + 20 + 8, &one, 4);  // tag, version, program, counts, then the values
    auto fresh = Instance::create(module, module->classes()[0].cid, error);
    ASSERT_TRUE(fresh) << error;
    ASSERT_TRUE(fresh->setComponentState(pressed));
    auto restored = fresh->componentState();
    ASSERT_TRUE(restored);
    EXPECT_EQ(std::vector<char>(restored->begin(), restored->begin() + 28),
              std::vector<char>(saved->begin(), saved->begin() + 28));
    // The trigger was never written: it still holds its value from before.
    float reset = -1;
    std::memcpy(&reset, restored->data() + 20 + 8, 4);
    EXPECT_EQ(reset, 0.0f);
}

}  // namespace
