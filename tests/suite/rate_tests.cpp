// The host's sample rate, one row a plug-in, in each precision it offers:
// settings made at 44100 Hz and then a new rate sound bit for bit as an
// instance that had the rate first; a rate that is not finite and positive
// changes nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/suite/suite_plugins.h"
#include "tests/support/loaded_plugin.h"
#include "tests/support/signal.h"

namespace {

using suite::PluginRow;

// Normalised values off the defaults that reach every design the rate
// decides: every band, shelf and cut filter (Faroll's low band cut, its high
// shelf mirrored at the rate), Gelmira's cut filters and three banks,
// Hoverin's sweep, Tarn's bands with its limiter (and release) driven hard.
const std::vector<std::pair<VstInt32, float>>& settingsOf(const std::string& name) {
    static const std::vector<std::pair<VstInt32, float>> tarn = {
        {0, 0.3f}, {1, 0.55f}, {2, 0.8f}, {3, 0.2f}, {4, 0.4f},
        {5, 0.6f}, {6, 0.9f},  {7, 0.2f}, {8, 0.85f}, {9, 1.0f}};
    static const std::vector<std::pair<VstInt32, float>> vesk = [] {
        std::vector<std::pair<VstInt32, float>> v = {{0, 0.6f}, {19, 0.45f}};
        for (VstInt32 band = 1; band <= 18; ++band) v.emplace_back(band, 0.1f + 0.045f * float(band));
        return v;
    }();
    static const std::vector<std::pair<VstInt32, float>> faroll = {
        {0, 0.3f}, {1, 0.7f}, {2, 0.2f}, {3, 0.0f}, {6, 0.3f}, {7, 0.6f}, {8, 0.8f}};
    static const std::vector<std::pair<VstInt32, float>> gelmira = {
        {0, 0.7f}, {1, 0.2f}, {2, 0.3f}, {3, 0.4f},  {4, 0.5f}, {5, 0.6f},
        {6, 0.3f}, {7, 0.8f}, {8, 0.4f}, {9, 0.6f}, {10, 0.1f}, {11, 0.7f}};
    static const std::vector<std::pair<VstInt32, float>> hoverin = {
        {0, 0.7f}, {1, 0.4f}, {2, 0.6f}, {3, 0.5f}, {4, 0.4f}, {5, 0.8f}};
    static const std::vector<std::pair<VstInt32, float>> ilvane = {{0, 0.8f}, {1, 0.25f}};
    if (name == "Tarn") return tarn;
    if (name == "Vesk") return vesk;
    if (name == "Faroll") return faroll;
    if (name == "Gelmira") return gelmira;
    if (name == "Hoverin") return hoverin;
    return ilvane;
}

constexpr int kBlock = 500;
constexpr int kBlocks = 12;

enum class Precision { f32, f64 };

// Both channels of noise through blocks of kBlock samples (in place).
std::vector<double> render(hosting::Plugin& plugin, Precision precision, std::uint32_t seed,
                           int blocks = kBlocks) {
    const int frames = kBlock * blocks;
    const std::vector<float> l = testsignal::noise(frames, 0.8, seed);
    const std::vector<float> r = testsignal::noise(frames, 0.8, seed + 11);
    std::vector<double> out;
    if (precision == Precision::f32) {
        std::vector<float> left = l, right = r;
        testsignal::processBlocks(plugin, left, right, kBlock);
        out.assign(left.begin(), left.end());
        out.insert(out.end(), right.begin(), right.end());
    } else {
        std::vector<double> left(l.begin(), l.end()), right(r.begin(), r.end());
        for (int at = 0; at < frames; at += kBlock) {
            double* channels[2] = {left.data() + at, right.data() + at};
            plugin.processDoubleReplacing(channels, channels, kBlock);
        }
        out = left;
        out.insert(out.end(), right.begin(), right.end());
    }
    return out;
}

// The largest difference between two renders; NaN when they differ in
// length or in finiteness.
double largestDifference(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return std::numeric_limits<double>::quiet_NaN();
    double largest = 0.0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::isfinite(a[i]) != std::isfinite(b[i])) return std::numeric_limits<double>::quiet_NaN();
        if (std::isfinite(a[i])) largest = std::max(largest, std::fabs(a[i] - b[i]));
    }
    return largest;
}

// How the host gives the rate.
enum class Way { setSampleRate, blockSizeAndSampleRate };

std::string nameOf(Way way) {
    return way == Way::setSampleRate ? "effSetSampleRate" : "effSetBlockSizeAndSampleRate";
}

class SuiteRate : public ::testing::TestWithParam<PluginRow> {
protected:
    const PluginRow& row() const { return GetParam(); }
    std::vector<Precision> precisions() const {
        if (row().doublePrecision) return {Precision::f32, Precision::f64};
        return {Precision::f32};
    }
    // A fresh instance at 44100 Hz, block size 512, resumed, as a host starts one.
    std::unique_ptr<LoadedPlugin> start() {
        auto p = std::make_unique<LoadedPlugin>(row().path);
        EXPECT_TRUE(p->create());
        p->plugin->setSampleRate(44100.0f);
        p->plugin->setBlockSize(512);
        p->plugin->resume();
        return p;
    }
    void applySettings(hosting::Plugin& plugin) {
        for (const auto& [index, value] : settingsOf(row().name)) plugin.setParameter(index, value);
    }
    // Gives the rate the way named; false when the plug-in does not take
    // that opcode (the 2.4 interface retired effSetBlockSizeAndSampleRate).
    static bool giveRate(hosting::Plugin& plugin, Way way, float rate) {
        if (way == Way::setSampleRate) {
            plugin.setSampleRate(rate);
            return true;
        }
        return plugin.dispatch(effSetBlockSizeAndSampleRate, 0, 512, nullptr, rate) == 1;
    }
};

// The Tarn and Vesk libraries follow the 2.3 interface and take
// effSetBlockSizeAndSampleRate; the other four do not.
TEST_P(SuiteRate, TheTwoOlderPluginsTakeTheBlockSizeAndRateOpcode) {
    auto p = start();
    const bool older = std::string(row().name) == "Tarn" || std::string(row().name) == "Vesk";
    EXPECT_EQ(giveRate(*p->plugin, Way::blockSizeAndSampleRate, 44100.0f), older);
}

TEST_P(SuiteRate, RateAfterTheSettingsSoundsAsRateFirst) {
    for (Way way : {Way::setSampleRate, Way::blockSizeAndSampleRate})
        for (Precision precision : precisions())
            for (float rate : {48000.0f, 88200.0f, 96000.0f}) {
                SCOPED_TRACE(nameOf(way) + (precision == Precision::f32 ? " 32-bit " : " 64-bit ") +
                             std::to_string(static_cast<int>(rate)));
                auto first = start();
                if (!giveRate(*first->plugin, way, rate)) continue;
                applySettings(*first->plugin);
                const std::vector<double> want = render(*first->plugin, precision, 5);

                auto after = start();
                applySettings(*after->plugin);
                ASSERT_TRUE(giveRate(*after->plugin, way, rate));
                const std::vector<double> got = render(*after->plugin, precision, 5);
                EXPECT_EQ(largestDifference(want, got), 0.0) << row().name;
                EXPECT_EQ(0, std::memcmp(want.data(), got.data(), want.size() * sizeof(double)));
            }
}

// Audio runs at 44100 Hz; a rate that is not finite and positive changes
// nothing: the output goes on bit for bit as without it.
TEST_P(SuiteRate, UnusableRateChangesNothing) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (Way way : {Way::setSampleRate, Way::blockSizeAndSampleRate})
        for (Precision precision : precisions()) {
            auto reference = start();
            applySettings(*reference->plugin);
            std::vector<double> want = render(*reference->plugin, precision, 7, 2);
            for (int step = 0; step < 6; ++step) {
                const std::vector<double> more = render(*reference->plugin, precision, 8 + step, 2);
                want.insert(want.end(), more.begin(), more.end());
            }

            auto p = start();
            applySettings(*p->plugin);
            std::vector<double> got = render(*p->plugin, precision, 7, 2);
            bool taken = true;
            const float unusable[] = {0.0f, -0.0f, -48000.0f, nan, inf, -inf};
            for (int step = 0; step < 6; ++step) {
                taken &= giveRate(*p->plugin, way, unusable[step]);
                const std::vector<double> more = render(*p->plugin, precision, 8 + step, 2);
                got.insert(got.end(), more.begin(), more.end());
            }
            if (!taken) continue;
            SCOPED_TRACE(nameOf(way) + (precision == Precision::f32 ? " 32-bit" : " 64-bit"));
            EXPECT_EQ(largestDifference(want, got), 0.0) << row().name;
        }
}

// The host changes the rate on one thread while another automates and the
// audio thread runs short blocks: never a non-finite sample, and (under
// ThreadSanitizer) no race.
TEST_P(SuiteRate, RateChangesWhileAutomatingAndProcessing) {
    auto p = start();
    hosting::Plugin& plugin = *p->plugin;
    const VstInt32 parameters = plugin.effect()->numParams;
    std::atomic<bool> done{false};
    std::thread rates([&] {
        const float each[] = {48000.0f, 96000.0f, 44100.0f, 88200.0f};
        for (unsigned i = 0; !done.load(std::memory_order_relaxed); ++i) plugin.setSampleRate(each[i % 4]);
    });
    std::thread automation([&] {
        for (unsigned i = 0; !done.load(std::memory_order_relaxed); ++i)
            plugin.setParameter(static_cast<VstInt32>(i % static_cast<unsigned>(parameters)),
                                static_cast<float>((i * 37u) % 101u) / 100.0f);
    });
    long nonFinite = 0;
    for (int block = 0; block < 2000; ++block) {
        std::vector<float> l = testsignal::noise(16, 0.5, static_cast<std::uint32_t>(block) + 1), r = l;
        plugin.processStereo(l, r);
        for (size_t i = 0; i < l.size(); ++i) nonFinite += !std::isfinite(l[i]) + !std::isfinite(r[i]);
    }
    done = true;
    rates.join();
    automation.join();
    EXPECT_EQ(nonFinite, 0);
}

INSTANTIATE_TEST_SUITE_P(Plugins, SuiteRate, ::testing::ValuesIn(suite::plugins()),
                         [](const auto& info) { return suite::rowName(info.param); });

}  // namespace
