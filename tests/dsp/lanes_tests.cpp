// The lane family (dsp/lanes.h) at every width this processor runs, each
// member against its scalar operation. The wider checks are built in units of
// their own (lanes_tests_avx2.cpp, lanes_tests_avx512.cpp) and called only
// where the processor runs them.
#include <gtest/gtest.h>

#include "dsp/cpu_features.h"
#include "tests/dsp/lanes_check.h"

std::vector<std::string> checkLanesAvx2();
std::vector<std::string> checkLanesAvx512();

namespace {

std::string listed(const std::vector<std::string>& failed) {
    std::string s;
    for (const std::string& f : failed) s += f + "\n";
    return s;
}

TEST(Lanes, Sse2LanesMatchTheScalarOperations) {
    std::vector<std::string> failed;
    lanestest::checkFloat<dsp::F32x4>("F32x4", failed);
    lanestest::checkDouble<dsp::F64x2>("F64x2", failed);
    EXPECT_TRUE(failed.empty()) << listed(failed);
}

TEST(Lanes, Avx2LanesMatchTheScalarOperations) {
    if (!dsp::runs(dsp::Kernel::kAvx2)) GTEST_SKIP() << "this processor runs no AVX2";
    const std::vector<std::string> failed = checkLanesAvx2();
    EXPECT_TRUE(failed.empty()) << listed(failed);
}

TEST(Lanes, Avx512LanesMatchTheScalarOperations) {
    if (!dsp::runs(dsp::Kernel::kAvx512)) GTEST_SKIP() << "this processor runs no AVX-512";
    const std::vector<std::string> failed = checkLanesAvx512();
    EXPECT_TRUE(failed.empty()) << listed(failed);
}

// The kernel a filter picks: never wider than the processor runs or than
// the filter has, and a width the filter lacks falls back to a narrower one.
TEST(Lanes, KernelTablePicksTheWidestTheFilterHasAndTheProcessorRuns) {
    using Fn = int();
    static Fn* const sse2 = [] { return 1; };
    static Fn* const avx2 = [] { return 2; };
    static Fn* const avx512 = [] { return 3; };
    const dsp::KernelTable<Fn> all{sse2, avx2, avx512}, narrow{sse2, avx2}, baseline{sse2};
    EXPECT_EQ(all.pick(dsp::Kernel::kSse2), sse2);
    EXPECT_EQ(all.pick(dsp::Kernel::kAvx2), avx2);
    EXPECT_EQ(all.pick(dsp::Kernel::kAvx512), avx512);
    EXPECT_EQ(narrow.pick(dsp::Kernel::kAvx512), avx2);
    EXPECT_EQ(baseline.pick(dsp::Kernel::kAvx512), sse2);
    EXPECT_EQ(dsp::fastestKernel(dsp::Kernel::kSse2), dsp::Kernel::kSse2);
    const dsp::Kernel fastest = dsp::fastestKernel();
    EXPECT_TRUE(dsp::runs(fastest));
    EXPECT_EQ(fastest == dsp::Kernel::kAvx512, dsp::cpuHasAvx512());
    EXPECT_NE(dsp::fastestKernel(dsp::Kernel::kAvx2), dsp::Kernel::kAvx512);
}

}  // namespace
