// The build-time tools around the painted sets: a painter's command line, and
// embed_bitmaps refusing any set that is incomplete or of the wrong size.
#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "gui/paint/paint.h"

namespace {

namespace fs = std::filesystem;

// One row of the argument table: the arguments after the program's name, whether parsing must
// succeed, and the folder and scale expected only when it does (failing rows leave them empty and
// zero).
struct ArgumentCase {
    std::vector<const char*> args;  // after the program's name
    bool ok;
    const char* folder;
    int scale;
};

TEST(PainterArguments, AFolderAndAnOptionalScaleFromOneToEight) {
    const ArgumentCase cases[] = {
        {{"out"}, true, "out", 1},
        {{"out", "--scale", "2"}, true, "out", 2},
        {{"out", "--scale", "3"}, true, "out", 3},
        {{"out", "--scale", "8"}, true, "out", 8},
        {{}, false, "", 0},
        {{"out", "--scale"}, false, "", 0},
        {{"out", "--scale", "0"}, false, "", 0},
        {{"out", "--scale", "9"}, false, "", 0},
        {{"out", "--scale", "-2"}, false, "", 0},
        {{"out", "--scale", "2x"}, false, "", 0},
        {{"out", "--scale", ""}, false, "", 0},
        {{"out", "--size", "2"}, false, "", 0},
        {{"out", "--scale", "2", "extra"}, false, "", 0},
        {{"out", "other"}, false, "", 0},
    };
    // Each row goes through paint::parseArguments. A success must leave stderr empty; a failure
    // must print text containing "usage". The rows pin the scale to 1..8: 0, 9, -2, "2x", an empty
    // value, a missing value, an unknown option and any extra argument are all refused.
    for (const ArgumentCase& c : cases) {
        // argv[0] is the program's name, so the rows' own arguments start at index 1, as a real
        // command line would give them.
        std::vector<char*> argv = {const_cast<char*>("painter")};
        for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
        // The outputs start at "unchanged" and 0, so a passing row proves the parser wrote both;
        // for {"out"} the scale must come out as 1, the default.
        std::string folder = "unchanged";
        int scale = 0;
        testing::internal::CaptureStderr();
        const bool ok = paint::parseArguments(static_cast<int>(argv.size()), argv.data(), folder, scale);
        const std::string err = testing::internal::GetCapturedStderr();
        // Names the failing row in the trace, e.g. "3 arguments, --scale".
        SCOPED_TRACE(std::to_string(c.args.size()) + " arguments" + (c.args.size() > 1 ? std::string(", ") + c.args[1] : ""));
        EXPECT_EQ(ok, c.ok);
        if (ok) {
            EXPECT_EQ(folder, c.folder);
            EXPECT_EQ(scale, c.scale);
            EXPECT_TRUE(err.empty());
        } else {
            EXPECT_NE(err.find("usage"), std::string::npos);
        }
    }
}

// A folder of its own for each test, with a resource list of two pictures.
struct EmbedBitmaps : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        char templ[] = "/tmp/embed_bitmaps_XXXXXX";
        // mkdtemp fills in the XXXXXX in place and returns null on failure; the assertion then
        // stops SetUp, so no test writes into an empty path.
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir = templ;
        // The list mixes a header comment, a trailing comment and a blank line with two entries:
        // id 7, wide.png, 6x4, and id 9, tall.png, 3x5. These are the sizes paintSet paints at
        // enlarge 1.
        std::ofstream(dir / "list.txt") << "# id, file, width, height\n"
                                           "7 wide.png 6 4   # a comment\n"
                                           "\n"
                                           "9 tall.png 3 5\n";
    }
    void TearDown() override { fs::remove_all(dir); }

    // Paints the list's pictures at that scale into <dir>/<name>, each
    // `enlarge` times too big.
    fs::path paintSet(const std::string& name, int scale, double enlarge = 1) {
        fs::create_directories(dir / name);
        for (const auto& [file, w, h] : {std::tuple{"wide.png", 6, 4}, std::tuple{"tall.png", 3, 5}}) {
            // Only the picture's size is scaled by `enlarge`; at 2.5, wide.png becomes 15x10,
            // which is neither the listed 6x4 nor twice it (12x8).
            paint::Picture p(static_cast<int>(w * enlarge), static_cast<int>(h * enlarge), scale);
            paint::fill(p.cr, 0, 0, w, h, {0.2, 0.4, 0.6});
            EXPECT_TRUE(p.save((dir / name).string(), file));
        }
        return dir / name;
    }

    // Runs the tool; its exit status, stderr in `err`.
    int run(const std::string& arguments, std::string& err) {
        const fs::path errFile = dir / "stderr.txt";
        // The tool gets the list and the output path first, then the test's arguments; stderr is
        // sent to a file so the test can read it afterwards.
        const std::string command = std::string(EMBED_BITMAPS) + " " + (dir / "list.txt").string() + " " +
                                    (dir / "table.cpp").string() + " " + arguments + " 2>" + errFile.string();
        const int status = std::system(command.c_str());
        std::ifstream in(errFile);
        std::stringstream text;
        text << in.rdbuf();
        err = text.str();
        // A run that does not exit normally reports -1, which matches none of the statuses the
        // tests expect (0, 1 or 2).
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string table() {
        std::ifstream in(dir / "table.cpp");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(EmbedBitmaps, EmbedsEverySetWithItsScaleAndTheLookupOfTheNamespace) {
    const fs::path one = paintSet("one", 1), two = paintSet("two", 2), three = paintSet("three", 3);
    std::string err;
    ASSERT_EQ(run("--namespace demo 3=" + three.string() + " 1=" + one.string() + " 2=" + two.string(), err), 0)
        << err;
    const std::string t = table();
    // Each id must appear at each of the three scales, as "{id, scale, bitmap<id>_<scale>, ".
    for (const char* entry : {"{7, 1, bitmap7_1, ", "{7, 2, bitmap7_2, ", "{7, 3, bitmap7_3, ",
                              "{9, 1, bitmap9_1, ", "{9, 2, bitmap9_2, ", "{9, 3, bitmap9_3, "})
        EXPECT_NE(t.find(entry), std::string::npos) << entry;
    EXPECT_NE(t.find("demo::bitmaps::findResource(long id, int scale)"), std::string::npos);
    EXPECT_LT(t.find("{7, 1,"), t.find("{7, 2,"));  // sets in order of scale, whatever the order given
}

TEST_F(EmbedBitmaps, RefusesSetsOfTheWrongSizeMissingPicturesAndBadArguments) {
    const fs::path one = paintSet("one", 1), two = paintSet("two", 2);
    const fs::path oneAgain = paintSet("one_again", 1);     // scale-1 pictures offered as set 2
    const fs::path tooBig = paintSet("too_big", 1, 2.5);  // neither 1 nor 2 times the list
    // "partial" holds only wide.png; "text" has a tall.png that is not a PNG.
    fs::create_directories(dir / "partial");
    fs::copy_file(two / "wide.png", dir / "partial" / "wide.png");
    fs::create_directories(dir / "text");
    fs::copy_file(two / "wide.png", dir / "text" / "wide.png");
    std::ofstream(dir / "text" / "tall.png") << "not a picture";

    struct Case {
        std::string arguments;
        int status;
        const char* says;
    };
    // Status 1 is for a set whose pictures are wrong or missing; status 2 is for bad arguments.
    const Case cases[] = {
        {"1=" + one.string() + " 2=" + oneAgain.string(), 1, "at scale 2"},
        {"1=" + tooBig.string(), 1, "at scale 1"},
        {"1=" + one.string() + " 2=" + (dir / "partial").string(), 1, "missing or not a PNG"},
        {"1=" + one.string() + " 2=" + (dir / "text").string(), 1, "missing or not a PNG"},
        {"1=" + one.string() + " 1=" + one.string(), 2, "given twice"},
        {"0=" + one.string(), 2, "usage"},
        {"9=" + one.string(), 2, "usage"},
        {"x=" + one.string(), 2, "usage"},
        {"2=", 2, "usage"},
        {"--namespace demo", 2, "usage"},
        {"", 2, "usage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        fs::remove(dir / "table.cpp");
        std::string err;
        EXPECT_EQ(run(c.arguments, err), c.status);
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(dir / "table.cpp"));
    }
}

}  // namespace
