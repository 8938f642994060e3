// The host side on a third-party VST 3 plug-in: Debian's zam-plugins,
// built by another framework than ours. Skipped when the package is absent.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <dirent.h>
#include <string>
#include <vector>

#include "hosting/vst3_host.h"

namespace {

using namespace hosting::vst3;

const std::string kFolder = "/usr/lib/vst3";
const std::string kEq = kFolder + "/ZamEQ2.vst3";

bool present(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

#define REQUIRE_ZAM()                                                                              \
    if (!present(kEq)) GTEST_SKIP() << "zam-plugins is not installed (no " << kEq << ")"

std::shared_ptr<Module> loadModule(const std::string& path) {
    std::string error;
    auto m = Module::load(path, error);
    EXPECT_TRUE(m) << error;
    return m;
}

std::unique_ptr<Instance> instantiate(const std::shared_ptr<Module>& m) {
    std::string error;
    const ClassInfo* effect = m ? m->findEffect() : nullptr;
    EXPECT_NE(effect, nullptr);
    if (!effect) return nullptr;
    auto in = Instance::create(m, effect->cid, error);
    EXPECT_TRUE(in) << error;
    return in;
}

// The parameter whose title is `title`; fails the test when there is none.
Parameter find(const Instance& in, const std::string& title) {
    for (int32 i = 0; i < in.parameterCount(); ++i)
        if (auto p = in.parameter(i); p && p->title == title) return *p;
    ADD_FAILURE() << "no parameter \"" << title << "\"";
    return Parameter{};
}

// A 1 kHz sine at 48 kHz, amplitude 0.25, from frame `start`.
void sine(std::vector<float>& out, long start) {
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<float>(0.25 * std::sin(2 * M_PI * 1000.0 * double(start + long(i)) / 48000.0));
}

double rms(const std::vector<float>& s) {
    double sum = 0;
    for (float v : s) sum += double(v) * v;
    return std::sqrt(sum / double(s.size()));
}

// Runs `blocks` blocks of the sine through a mono-or-stereo instance; the
// gain in dB of the last block.
double gainDb(Instance& in, int blocks, long& frame) {
    std::vector<float> left(480), right(480), input(480);
    double ratio = 0;
    for (int b = 0; b < blocks; ++b) {
        sine(input, frame);
        left = input;
        right = input;
        EXPECT_EQ(in.processStereo(left, right), kResultOk);
        frame += 480;
        ratio = rms(left) / rms(input);
    }
    return 20 * std::log10(ratio);
}

TEST(Vst3ZamHost, ListsTheBundlesClassesAndConnectsComponentAndController) {
    REQUIRE_ZAM();
    auto m = loadModule(kEq);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->path(), kEq + "/Contents/x86_64-linux/ZamEQ2.so");
    EXPECT_STREQ(m->factoryInfo().vendor, "Damien Zammit");
    EXPECT_TRUE(m->factoryInfo().flags & PFactoryInfo::kUnicode);
    ASSERT_TRUE(Ref<IPluginFactory3>::query(m->factory()));
    const ClassInfo* effect = m->findEffect();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->name, "ZamEQ2");
    EXPECT_NE(effect->subCategories.find("EQ"), std::string::npos) << effect->subCategories;
    EXPECT_EQ(effect->vendor, "Damien Zammit");
    int controllers = 0;
    for (const ClassInfo& c : m->classes()) controllers += c.category == kVstComponentControllerClass;
    EXPECT_EQ(controllers, 1);

    auto in = instantiate(m);
    ASSERT_TRUE(in);
    EXPECT_FALSE(in->controllerIsComponent());
    EXPECT_TRUE(in->connected());
    EXPECT_TRUE(Ref<IConnectionPoint>::query(in->component()));
    EXPECT_EQ(in->inputChannels(), 1);
    EXPECT_EQ(in->outputChannels(), 1);
    auto outputs = in->buses(kAudio, kOutput);
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_EQ(outputs[0].busType, kMain);
    // Every interface the plug-in asked of the host was one it knows.
    for (const Uid& u : in->host().unknownQueries()) ADD_FAILURE() << "unknown interface asked: " << toHex(u);
}

TEST(Vst3ZamHost, ParametersHaveTitlesUnitsAndTextsBothWays) {
    REQUIRE_ZAM();
    auto m = loadModule(kEq);
    auto in = instantiate(m);
    ASSERT_TRUE(in);
    Parameter gain = find(*in, "Master Gain");
    EXPECT_EQ(gain.units, "dB");
    EXPECT_EQ(gain.stepCount, 0);
    EXPECT_TRUE(gain.flags & ParameterInfo::kCanAutomate);
    EXPECT_DOUBLE_EQ(gain.defaultValue, 0.5);
    EXPECT_DOUBLE_EQ(in->parameterValue(gain.id), 0.5);
    EXPECT_EQ(in->valueText(gain.id, 0.5).value_or("?"), "0.000000");
    auto six = in->textValue(gain.id, "6");
    ASSERT_TRUE(six);
    EXPECT_DOUBLE_EQ(*six, 0.75);
    EXPECT_EQ(in->valueText(gain.id, *six).value_or("?"), "6.000000");
    Parameter peaks = find(*in, "Peaks ON");
    EXPECT_EQ(peaks.stepCount, 1);  // a toggle
    // The program list's parameter.
    int programChanges = 0;
    for (int32 i = 0; i < in->parameterCount(); ++i)
        programChanges += (in->parameter(i)->flags & ParameterInfo::kIsProgramChange) != 0;
    EXPECT_EQ(programChanges, 1);
    EXPECT_FALSE(in->parameter(in->parameterCount()));
    EXPECT_FALSE(in->parameter(-1));
}

TEST(Vst3ZamHost, AGainSetByTextIsMeasuredInTheOutput) {
    REQUIRE_ZAM();
    auto m = loadModule(kEq);
    auto in = instantiate(m);
    ASSERT_TRUE(in);
    ASSERT_TRUE(in->start(48000, 480, 32));
    long frame = 0;
    EXPECT_NEAR(gainDb(*in, 20, frame), 0.0, 0.01);
    Parameter gain = find(*in, "Master Gain");
    for (const char* text : {"6", "-9.5", "0"}) {
        auto value = in->textValue(gain.id, text);
        ASSERT_TRUE(value) << text;
        in->setParameter(gain.id, *value);
        EXPECT_NEAR(gainDb(*in, 40, frame), std::stod(text), 0.01) << text;
    }
}

// A block of no frames (how hosts flush parameter changes) is accepted, with
// no buffers; whether the plug-in applies the change then is its own choice
// (this one applies changes from the next block with frames on).
TEST(Vst3ZamHost, AnEmptyBlockIsAccepted) {
    REQUIRE_ZAM();
    auto m = loadModule(kEq);
    auto in = instantiate(m);
    ASSERT_TRUE(in);
    ASSERT_TRUE(in->start(48000, 480, 32));
    Parameter gain = find(*in, "Master Gain");
    in->setParameter(gain.id, *in->textValue(gain.id, "6"));
    float* none[2] = {nullptr, nullptr};
    EXPECT_EQ(in->process(none, none, 0), kResultOk);
    in->setParameter(gain.id, *in->textValue(gain.id, "6"));
    long frame = 0;
    EXPECT_NEAR(gainDb(*in, 40, frame), 6.0, 0.01);
}

// The plug-in reports no 64-bit processing: starting in it is refused and
// leaves nothing running; 32-bit starts after that.
TEST(Vst3ZamHost, APrecisionThePlugInLacksIsRefused) {
    REQUIRE_ZAM();
    auto m = loadModule(kEq);
    auto in = instantiate(m);
    ASSERT_TRUE(in);
    ASSERT_FALSE(in->canProcess(64));
    EXPECT_FALSE(in->start(48000, 480, 64));
    EXPECT_FALSE(in->running());
    std::vector<double> l(480), r(480);
    EXPECT_NE(in->processStereo(l, r), kResultOk);
    EXPECT_TRUE(in->start(48000, 480, 32));
    std::vector<float> big(481), other(481);
    EXPECT_NE(in->processStereo(big, other), kResultOk);  // longer than the block set up
}

// The component's state, given to a fresh instance, brings back its sound;
// its controller follows the component.
TEST(Vst3ZamHost, StateRoundTrip) {
    REQUIRE_ZAM();
    auto m = loadModule(kEq);
    auto a = instantiate(m);
    ASSERT_TRUE(a);
    ASSERT_TRUE(a->start(48000, 480, 32));
    Parameter gain = find(*a, "Master Gain");
    a->setParameter(gain.id, *a->textValue(gain.id, "-7"));
    long frame = 0;
    EXPECT_NEAR(gainDb(*a, 40, frame), -7.0, 0.01);
    auto state = a->componentState();
    ASSERT_TRUE(state);

    auto b = instantiate(m);
    ASSERT_TRUE(b);
    ASSERT_TRUE(b->setComponentState(*state));
    ASSERT_TRUE(b->start(48000, 480, 32));
    long frameB = 0;
    EXPECT_NEAR(gainDb(*b, 40, frameB), -7.0, 0.01);
    EXPECT_NEAR(b->parameterValue(gain.id), a->parameterValue(gain.id), 1e-9);
    EXPECT_EQ(b->componentState(), state);
}

// Every zam bundle loads, runs a block and closes; each one's output is finite.
TEST(Vst3ZamHost, EveryBundleLoadsRunsAndCloses) {
    REQUIRE_ZAM();
    std::vector<std::string> bundles;
    if (DIR* d = opendir(kFolder.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name.rfind("Za", 0) != 0 || !Module::looksLikeBundle(name)) continue;
#ifdef __SANITIZE_ADDRESS__
            // Their convolution engines keep about 1350 blocks after unloading,
            // whatever the host does: the leak checker would blame this test.
            if (name == "ZamHeadX2.vst3" || name == "ZamVerb.vst3") continue;
#endif
            bundles.push_back(kFolder + "/" + name);
        }
        closedir(d);
    }
    EXPECT_GE(bundles.size(), 10u);
    for (const std::string& path : bundles) {
        SCOPED_TRACE(path);
        auto m = loadModule(path);
        if (!m) continue;
        auto in = instantiate(m);
        if (!in) continue;
        ASSERT_TRUE(in->start(44100, 256, 32));
        std::vector<float> left(256, 0.1f), right(256, 0.1f);
        EXPECT_EQ(in->processStereo(left, right), kResultOk);
        for (float v : left) ASSERT_TRUE(std::isfinite(v));
        for (int32 i = 0; i < in->parameterCount(); ++i) {
            auto p = in->parameter(i);
            ASSERT_TRUE(p);
            EXPECT_TRUE(in->valueText(p->id, in->parameterValue(p->id)).has_value()) << p->title;
        }
    }
}

TEST(Vst3ZamHost, WhatIsNotAModuleIsRefusedWithAReason) {
    std::string error;
    EXPECT_FALSE(Module::load("/nonexistent/Nothing.vst3", error));
    EXPECT_NE(error.find("Nothing"), std::string::npos) << error;
    error.clear();
    EXPECT_FALSE(Module::load("/lib/x86_64-linux-gnu/libm.so.6", error));
    EXPECT_NE(error.find("GetPluginFactory"), std::string::npos) << error;
    EXPECT_TRUE(Module::looksLikeBundle("/a/Tarn.vst3/"));
    EXPECT_TRUE(Module::looksLikeBundle("/a/Tarn.vst3/Contents/x86_64-linux/Tarn.so"));
    EXPECT_FALSE(Module::looksLikeBundle("/a/Tarn.so"));
}

}  // namespace
