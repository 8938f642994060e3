// Ardour's VST 3 scanner reads every bundle of the suite: name, vendor,
// category, buses and the class id it will find the plug-in under.
// Skipped when Debian's Ardour is not installed.
#include <gtest/gtest.h>

#include <string>

#include "tests/vsthost/tool_run.h"

namespace {

using namespace tooltest;

const std::string kScanner = "/usr/lib/ardour7/ardour-vst3-scanner";

TEST(Vst3ArdourScan, ReadsEveryBundle) {
    // Skip rather than fail when the scanner is absent, so machines without Ardour 7 still pass
    // the rest of the suite.
    if (!exists(kScanner)) GTEST_SKIP() << "Ardour 7 is not installed (no " << kScanner << ")";
    // Each row gives the name and category the scanner's output must quote; the bus counts and the
    // uid prefix checked below are the same for every bundle.
    struct Bundle {
        const char* path;
        const char* name;
        const char* category;
    } bundles[] = {
        {VST3_PATH_Tarn, "Tarn", "Fx|EQ"},         {VST3_PATH_Vesk, "Vesk", "Fx|EQ"},
        {VST3_PATH_Faroll, "Faroll", "Fx|EQ"},     {VST3_PATH_Gelmira, "Gelmira", "Fx|Filter"},
        {VST3_PATH_Hoverin, "Hoverin", "Fx|Modulation"}, {VST3_PATH_Ilvane, "Ilvane", "Fx|EQ"},
    };
    // One scratch home is shared by all six scans: HOME and both XDG variables point into it, so
    // the scanner's cache and config are kept out of the user's own.
    TempDir home;
    for (const Bundle& b : bundles) {
        SCOPED_TRACE(b.name);
        // LD_LIBRARY_PATH points at Ardour's library directory so the scanner can load the shared
        // libraries it is linked against.
        ToolResult r = runProgram(kScanner, {"-f", "-v", b.path},
                                  {"LD_LIBRARY_PATH=/usr/lib/ardour7", "HOME=" + home.path,
                                   "XDG_CACHE_HOME=" + home.path + "/cache", "XDG_CONFIG_HOME=" + home.path + "/config"});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        // Output and error streams are joined so each fragment may appear in either.
        std::string all = r.out + r.err;
        // The uid is matched only by its prefix.
        for (std::string expected : {std::string("name=\"") + b.name + "\"", std::string("category=\"") + b.category + "\"",
                                     std::string("n_inputs=\"2\" n_outputs=\"2\" n_aux_inputs=\"0\""),
                                     std::string("uid=\"565354")})
            EXPECT_NE(all.find(expected), std::string::npos) << expected << "\n" << all;
    }
}

}  // namespace
