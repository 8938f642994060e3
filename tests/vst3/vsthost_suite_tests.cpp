// `vsthost render` of each plug-in's VST 3 build equals the render of its
// VST 2 build sample for sample, with settings, in both precisions where the
// plug-in has them and at an odd block length.
#include "tests/vsthost/tool_run.h"

namespace {

using namespace tooltest;

struct Build {
    const char* name;
    const char* vst2;
    const char* vst3;
    bool doubles;
};

const Build kBuilds[] = {
    {"Tarn", PLUGIN_PATH_Tarn, VST3_PATH_Tarn, false},
    {"Vesk", PLUGIN_PATH_Vesk, VST3_PATH_Vesk, false},
    {"Faroll", PLUGIN_PATH_Faroll, VST3_PATH_Faroll, true},
    {"Gelmira", PLUGIN_PATH_Gelmira, VST3_PATH_Gelmira, true},
    {"Hoverin", PLUGIN_PATH_Hoverin, VST3_PATH_Hoverin, true},
    {"Ilvane", PLUGIN_PATH_Ilvane, VST3_PATH_Ilvane, true},
};

TEST(Vst3SuiteTool, RendersEqualTheVst2BuildsSampleForSample) {
    TempDir dir;
    generate(dir / "in.wav", {"--signal", "noise", "--channels", "2", "--rate", "44100", "--seconds", "0.5",
                              "--encoding", "float"});
    for (const Build& b : kBuilds) {
        for (const char* precision : {"32", "64"}) {
            if (std::string(precision) == "64" && !b.doubles) continue;
            SCOPED_TRACE(std::string(b.name) + " " + precision);
            std::vector<std::string> settings{"--set", "0=0.8", "--set", "1=0.3", "--program", "0",
                                              "--precision", precision, "--block", "333", "--quiet"};
            std::vector<std::string> two{"render", b.vst2, dir / "in.wav", dir / "vst2.wav"};
            std::vector<std::string> three{"render", b.vst3, dir / "in.wav", dir / "vst3.wav"};
            two.insert(two.end(), settings.begin(), settings.end());
            three.insert(three.end(), settings.begin(), settings.end());
            ToolResult r2 = vsthost(two), r3 = vsthost(three);
            ASSERT_EQ(r2.status, 0) << r2.err;
            ASSERT_EQ(r3.status, 0) << r3.err;
            // The samples (a float file's header holds the time it was written).
            Audio a = readAudio(dir / "vst2.wav"), b = readAudio(dir / "vst3.wav");
            ASSERT_EQ(a.frames(), b.frames());
            EXPECT_EQ(a.info.format, b.info.format);
            EXPECT_TRUE(a.samples == b.samples);
        }
    }
}

// info reads the VST 3 build's identity and parameters as a host does.
TEST(Vst3SuiteTool, InfoShowsTheBuildsIdentityAndParameters) {
    ToolResult r = vsthost({"info", VST3_PATH_Ilvane});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* expected : {"Name         Ilvane", "Category     Fx|EQ", "Controller   the component itself",
                                 "Precision    32-bit and 64-bit", "Low Gain", "High Gain", "Programs (4)"})
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
}

// `make demo`'s installer puts every bundle where hosts look, each one loadable there.
TEST(Vst3SuiteTool, TheInstallerPutsEveryBundleWhereHostsLook) {
    TempDir home;
    ToolResult r = runProgram("/bin/bash", {INSTALL_SCRIPT, BUILD_DIR}, {"HOME=" + home.path, "VST3_PATH="});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    for (const char* name : {"Tarn", "Vesk", "Faroll", "Gelmira", "Hoverin", "Ilvane"}) {
        const std::string bundle = home.path + "/.vst3/" + name + ".vst3";
        EXPECT_TRUE(exists(bundle + "/Contents/x86_64-linux/" + name + ".so")) << bundle;
        EXPECT_NE(r.out.find("installed " + bundle + ": " + name + " (Fx|"), std::string::npos) << r.out;
    }
    EXPECT_NE(r.out.find("Installed 6 VST 3 bundle(s)"), std::string::npos) << r.out;
}

}  // namespace
