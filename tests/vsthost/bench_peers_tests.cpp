// The side-by-side table of `make bench-peers`, on a small table of fixtures:
// ours found by name in the build's list, the figures and ratios printed, a
// peer that cannot be timed named in its cell, a bad table refused; then the
// small-block and the instantiation tables beside the peers.
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "tool_run.h"

namespace {

using namespace tooltest;

struct PeersRun {
    TempDir dir;
    // environment: more variables for the script (PEERS_SMALL_BLOCKS, BENCH_INSTANCES).
    ToolResult run(const std::string& table, std::vector<std::string> environment = {}) {
        std::ofstream(dir / "peers.txt") << table;
        std::ofstream(dir / "list.txt") << "Fixture24\t" << PLUGIN_PATH_Fixture24 << "\t" << dir.path << "\n";
        environment.insert(environment.end(),
                           {"VSTHOST=" VSTHOST_PATH, "PLUGIN_LIST=" + (dir / "list.txt"),
                            "PEERS_TABLE=" + (dir / "peers.txt"), "FAULT=none"});
        return runProgram("/bin/bash", {PEERS_SCRIPT, dir / "build", "2", "0.02"}, environment);
    }
};

// The cells of the table line that begins with "| label |".
std::vector<std::string> rowCells(const std::string& out, const std::string& label) {
    auto at = out.find("| " + label + " |");
    if (at == std::string::npos) return {};
    std::string line = out.substr(at + 1, out.find('\n', at) - at - 1);
    std::vector<std::string> cells;
    std::istringstream in(line);
    std::string cell;
    while (std::getline(in, cell, '|')) cells.push_back(cell.substr(1, cell.size() - 2));
    return cells;
}

TEST(BenchPeers, PrintsOursBesideThePeerWithRatios) {
    PeersRun peers;
    ToolResult r = peers.run(
        "# a comment\n"
        "measure ours-a 32 @Fixture24 Alpha=0.3\n"
        "measure ours-b 32 @Fixture24 \\\n  Alpha=0.6 Beta=0.1\n"
        "measure theirs 32 " FAULTY_PLUGIN_PATH "\n"
        "measure broken 32 " NOT_A_PLUGIN_PATH "\n"
        "row Fixture, a / b | ours-a/ours-b | Faulty, healthy | theirs\n"
        "row Fixture alone | ours-a | nobody | -\n"
        "row Fixture again | ours-b | a library without entry | broken\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("| ours | ns per frame | worst block | peer | ns per frame | ours / peer |"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("median of 2 rounds of 3 × 0.02 s"), std::string::npos) << r.out;

    std::vector<std::string> both = rowCells(r.out, "Fixture, a / b");
    ASSERT_EQ(both.size(), 6u) << r.out;
    double a = 0, b = 0, peer = 0, ratioA = 0, ratioB = 0, worstA = 0, worstB = 0;
    EXPECT_EQ(std::sscanf(both[1].c_str(), "%lf / %lf", &a, &b), 2) << both[1];
    EXPECT_EQ(std::sscanf(both[2].c_str(), "%lf %% / %lf %%", &worstA, &worstB), 2) << both[2];
    EXPECT_EQ(both[3], "Faulty, healthy");
    EXPECT_EQ(std::sscanf(both[4].c_str(), "%lf", &peer), 1) << both[4];
    EXPECT_EQ(std::sscanf(both[5].c_str(), "%lf / %lf", &ratioA, &ratioB), 2) << both[5];
    for (double v : {a, b, peer, ratioA, ratioB, worstA, worstB}) EXPECT_GT(v, 0) << r.out;
    // Figures are printed to three places or so, ratios from the unrounded figures.
    EXPECT_NEAR(ratioA, a / peer, 0.01 + 0.1 * a / peer) << r.out;
    EXPECT_NEAR(ratioB, b / peer, 0.01 + 0.1 * b / peer) << r.out;

    std::vector<std::string> alone = rowCells(r.out, "Fixture alone");
    ASSERT_EQ(alone.size(), 6u) << r.out;
    EXPECT_EQ(alone[4], "—");
    EXPECT_EQ(alone[5], "—");

    std::vector<std::string> broken = rowCells(r.out, "Fixture again");
    ASSERT_EQ(broken.size(), 6u) << r.out;
    EXPECT_EQ(broken[4].rfind("failed: ", 0), 0u) << broken[4];
    EXPECT_NE(broken[4].find("is not a VST 2 plug-in"), std::string::npos) << broken[4];
    EXPECT_EQ(broken[5], "—");
}

// The instantiation table, from a stand-in for bench_instances that answers
// for some libraries and not others and notes how it was asked.
TEST(BenchPeers, PrintsInstantiationBesideThePeer) {
    PeersRun peers;
    const std::string tool = peers.dir / "bench_instances", calls = peers.dir / "calls";
    std::ofstream(tool) << "#!/bin/bash\n"
                           "echo \"$*\" >> '" << calls << "'\n"
                           "for a in \"$@\"; do case \"$a\" in\n"
                           "  ours-a=*) echo name=ours-a create_us=10.0 kept_kib=20.0 ;;\n"
                           "  theirs=*) echo name=theirs create_us=2.5 kept_kib=4.0 first_open_ms=1 ;;\n"
                           "esac; done\n";
    std::system(("chmod +x '" + tool + "'").c_str());
    ToolResult r = peers.run(
        "measure ours-a 32 @Fixture24 Alpha=0.3\n"
        "measure ours-b 32 @Fixture24 Alpha=0.6\n"
        "measure theirs 32 " FAULTY_PLUGIN_PATH "\n"
        "measure broken 32 " NOT_A_PLUGIN_PATH "\n"
        "row Fixture, a / b | ours-a/ours-b | Faulty | theirs\n"
        "row Fixture b | ours-b | Faulty again | theirs\n"
        "row Fixture alone | ours-a | nobody | -\n"
        "row Fixture again | ours-b | a library without entry | broken\n",
        {"BENCH_INSTANCES=" + tool, "INSTANCES=7"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("| ours | µs to make | KiB kept | peer | µs to make | KiB kept | ours / peer (time / memory) |"),
              std::string::npos) << r.out;
    // Each library once, ours and the peers in row order.
    std::ifstream in(calls);
    std::string asked((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(asked, std::string("--kv --no-editor --instances 7 ours-a=") + PLUGIN_PATH_Fixture24 +
                         " theirs=" FAULTY_PLUGIN_PATH " broken=" NOT_A_PLUGIN_PATH "\n");

    // The rows after the processing table's: the second table's.
    const std::string second = r.out.substr(r.out.find("µs to make"));
    using Cells = std::vector<std::string>;
    EXPECT_EQ(rowCells(second, "Fixture, a / b"), (Cells{"Fixture, a / b", "10.0", "20.0", "Faulty", "2.50", "4.00", "4.00 / 5.00"}));
    EXPECT_EQ(rowCells(second, "Fixture b"), (Cells{"Fixture b", "10.0", "20.0", "Faulty again", "2.50", "4.00", "4.00 / 5.00"}));
    EXPECT_EQ(rowCells(second, "Fixture alone"), (Cells{"Fixture alone", "10.0", "20.0", "nobody", "—", "—", "—"}));
    EXPECT_EQ(rowCells(second, "Fixture again"),
              (Cells{"Fixture again", "10.0", "20.0", "a library without entry", "failed", "failed", "—"}));

    // Without the tool the processing table stands alone.
    PeersRun bare;
    r = bare.run("measure ours-a 32 @Fixture24\nrow Fixture | ours-a | - | -\n",
                 {"BENCH_INSTANCES=" + (bare.dir / "none")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("µs to make"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("no instantiation table"), std::string::npos) << r.err;
}

// The small-block table: each configuration of a row on a line of its own, its
// ns per frame at each small block and at 512, the fixed cost of a call, and
// ours / peer at each length; a peer that cannot be timed leaves its cells
// empty ("—"). PEERS_SMALL_BLOCKS chooses the lengths, empty for no table.
TEST(BenchPeers, SmallBlocksTablePrintsEachLengthBesideThePeer) {
    const std::string table =
        "measure ours-a 32 @Fixture24 Alpha=0.3\n"
        "measure ours-b 32 @Fixture24 Alpha=0.6\n"
        "measure theirs 32 " FAULTY_PLUGIN_PATH "\n"
        "measure broken 32 " NOT_A_PLUGIN_PATH "\n"
        "row Fixture, a / b | ours-a/ours-b | Faulty, healthy | theirs\n"
        "row Fixture again | ours-b | a library without entry | broken\n";
    PeersRun peers;
    ToolResult r = peers.run(table, {"PEERS_SMALL_BLOCKS=8 24"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("blocks of 8/24/512 frames"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("| ours | ns per frame | fixed ns | peer | ns per frame | fixed ns | ours / peer |"),
              std::string::npos)
        << r.out;
    for (const char* id : {"ours-a", "ours-b"}) {
        std::vector<std::string> cells = rowCells(r.out, id);
        ASSERT_EQ(cells.size(), 7u) << r.out;
        double ours[3], theirs[3], ratio[3], fixed = 0;
        EXPECT_EQ(std::sscanf(cells[1].c_str(), "%lf / %lf / %lf", &ours[0], &ours[1], &ours[2]), 3) << cells[1];
        EXPECT_EQ(std::sscanf(cells[2].c_str(), "%lf", &fixed), 1) << cells[2];
        EXPECT_EQ(cells[3], "theirs");
        EXPECT_EQ(std::sscanf(cells[4].c_str(), "%lf / %lf / %lf", &theirs[0], &theirs[1], &theirs[2]), 3)
            << cells[4];
        EXPECT_EQ(std::sscanf(cells[6].c_str(), "%lf / %lf / %lf", &ratio[0], &ratio[1], &ratio[2]), 3)
            << cells[6];
        for (int i = 0; i < 3; ++i) {
            EXPECT_GT(ours[i], 0) << r.out;
            EXPECT_NEAR(ratio[i], ours[i] / theirs[i], 0.01 + 0.1 * ours[i] / theirs[i]) << r.out;
        }
    }
    // ours-b's second line, beside the peer that failed.
    const std::string again = r.out.substr(r.out.rfind("| ours-b |"));
    std::vector<std::string> cells = rowCells(again, "ours-b");
    ASSERT_EQ(cells.size(), 7u) << r.out;
    EXPECT_EQ(cells[3], "broken");
    EXPECT_EQ(cells[4], "— / — / —");
    EXPECT_EQ(cells[6], "— / — / —");

    PeersRun none;
    r = none.run(table, {"PEERS_SMALL_BLOCKS="});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("Small blocks"), std::string::npos) << r.out;

    PeersRun junk;
    r = junk.run(table, {"PEERS_SMALL_BLOCKS=16 x"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("PEERS_SMALL_BLOCKS holds \"x\", not a block length"), std::string::npos) << r.err;
}

TEST(BenchPeers, RefusesATableItCannotRun) {
    struct {
        const char* table;
        const char* message;
    } cases[] = {
        {"measure a 32 @Nobody\nrow A | a | - | -\n", "the build defines no plug-in Nobody"},
        {"measure a 32 @Fixture24\nrow A | a/b | - | -\n", "a row names \"b\", which no measure line defines"},
        {"mesure a 32 @Fixture24\n", "unknown line \"mesure a 32 @Fixture24\""},
    };
    for (const auto& c : cases) {
        PeersRun peers;
        ToolResult r = peers.run(c.table);
        EXPECT_EQ(r.status, 2) << c.table;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
