// Inside the effect: what a program holds.
#include <gtest/gtest.h>

#include "plugins/vesk/vesk_core.h"

using namespace vesk;
using namespace dsp;

namespace {

// This minimal host callback answers the version query with 2300 and every other opcode with 0.
VstIntPtr silentHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2300 : 0;
}

// A program stores the raw value sent, while getParameter reports the snapped one. Switching
// programs replays the stored value. Reads with a program or parameter index outside the range
// give 0.
TEST(VeskCore, ProgramsKeepTheValuesAsSent) {
    VeskCore core(silentHost);
    core.setParameter(5, 0.5049f);
    EXPECT_EQ(core.getParameter(5), 0.5f);
    EXPECT_EQ(core.programValue(0, 5), 0.5049f);
    core.setProgram(2);
    core.setParameter(0, 0.503f);
    EXPECT_EQ(core.programValue(2, 0), 0.503f);
    EXPECT_EQ(core.programValue(0, 0), 0.5f);
    core.setProgram(0);
    EXPECT_EQ(core.programValue(0, 5), 0.5049f);  // replayed through setParameter, kept
    EXPECT_EQ(core.getParameter(5), 0.5f);
    EXPECT_EQ(core.programValue(10, 0), 0.0f);
    EXPECT_EQ(core.programValue(0, 20), 0.0f);
}

}  // namespace
