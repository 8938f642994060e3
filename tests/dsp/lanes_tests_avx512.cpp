// The 512-bit lanes' checks, built for AVX-512 (see lanes_tests.cpp).
#include "tests/dsp/lanes_check.h"

std::vector<std::string> checkLanesAvx512() {
    std::vector<std::string> failed;
    lanestest::checkFloat<dsp::F32x16>("F32x16", failed);
    lanestest::checkDouble<dsp::F64x8>("F64x8", failed);
    return failed;
}
