// The 256-bit lanes' checks, built for AVX2 (see lanes_tests.cpp).
#include "tests/dsp/lanes_check.h"

std::vector<std::string> checkLanesAvx2() {
    std::vector<std::string> failed;
    lanestest::checkFloat<dsp::F32x8>("F32x8", failed);
    lanestest::checkDouble<dsp::F64x4>("F64x4", failed);
    return failed;
}
