// The suite's tables against the build: every plug-in the build makes has a
// row in each table, and no table has a row for one it does not make. The
// build names its plug-ins in SUITE_PLUGINS ("Faroll,Gelmira,...").
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

namespace suite {

inline std::set<std::string> pluginsOfTheBuild() {
    std::set<std::string> names;
    std::istringstream list(SUITE_PLUGINS);
    for (std::string name; std::getline(list, name, ',');)
        if (!name.empty()) names.insert(name);
    return names;
}

template <class Rows>
std::set<std::string> rowNames(const Rows& rows) {
    std::set<std::string> names;
    for (const auto& row : rows) names.insert(row.name);
    return names;
}

}  // namespace suite

// A table's rows are the build's plug-ins. Runs in every per-plug-in test of the table.
#define SUITE_ROWS_MATCH_THE_BUILD(rows)                                   \
    TEST(SuiteRows, OneRowForEachPluginOfTheBuild) {                       \
        EXPECT_EQ(suite::rowNames(rows), suite::pluginsOfTheBuild());      \
    }
