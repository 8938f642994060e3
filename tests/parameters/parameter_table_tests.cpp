// Each plug-in's parameter table: every row's mapping against its inverse,
// its display against the text the built library gives a host for the same
// value, its parse against its own texts, and the table against the library's
// count. One table of plug-ins; every row of every table runs.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "loaded_plugin.h"
#include "plugins/faroll/parameters.h"
#include "plugins/gelmira/parameters.h"
#include "plugins/hoverin/parameters.h"
#include "plugins/ilvane/parameters.h"
#include "plugins/tarn/parameters.h"
#include "plugins/vesk/parameters.h"

namespace {

struct Table {
    const char* name;
    const char* path;
    const params::Row* rows;
    int count;
};

template <size_t N>
Table table(const char* name, const char* path, const params::Row (&rows)[N]) {
    return {name, path, rows, static_cast<int>(N)};
}

const std::vector<Table>& tables() {
    static const std::vector<Table> all = {
        table("Tarn", PLUGIN_PATH_Tarn, tarn::kParameters),
        table("Vesk", PLUGIN_PATH_Vesk, vesk::kParameters),
        table("Faroll", PLUGIN_PATH_Faroll, faroll::kParameters),
        table("Gelmira", PLUGIN_PATH_Gelmira, gelmira::kParameters),
        table("Hoverin", PLUGIN_PATH_Hoverin, hoverin::kParameters),
        table("Ilvane", PLUGIN_PATH_Ilvane, ilvane::kParameters),
    };
    return all;
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Values a host may send: a grid over 0..1, the points where steps and
// windows change, and values no host should send.
std::vector<float> hostValues() {
    std::vector<float> v;
    for (int k = 0; k <= 40; ++k) v.push_back(k / 40.0f);
    for (float x : {0.001f, 0.3f, 0.7f, 0.4949f, 0.495f, 0.505f, 0.5051f, 0.999f, 0.9999999f, 1.0f / 47,
                    46.0f / 47, 1.0f / 9, 8.0f / 9, 0.2f, 0.8f})
        v.push_back(x);
    for (float x : {-0.5f, -1e-40f, 1.0000001f, 1.5f, 2.0f, -7.0f, 1e6f, 3e38f, -3e38f, kNaN, kInf, -kInf})
        v.push_back(x);
    return v;
}

std::string display(const params::Row& row, float x) {
    char text[params::kDisplayLength + 1 + 8];
    std::fill(std::begin(text), std::end(text), '\x7e');
    row.display(x, text);
    EXPECT_NE(std::find(text, text + params::kDisplayLength + 1, '\0'), text + params::kDisplayLength + 1)
        << "no terminator within " << params::kDisplayLength + 1 << " bytes";
    return text;
}

// Gelmira's Root Pitch shows the name of the last value that named a note:
// the library keeps it, the row names none for such a value.
bool namesNoNote(const Table& t, int index, float x) {
    return t.rows == gelmira::kParameters && index == gelmira::kRootPitch && !gelmira::noteName(gelmira::noteIndex(x));
}

class ParameterTable : public ::testing::TestWithParam<Table> {};

TEST_P(ParameterTable, LibraryCountsTheRows) {
    const Table& t = GetParam();
    LoadedPlugin loaded(t.path);
    ASSERT_TRUE(loaded.create());
    EXPECT_EQ(loaded.plugin->effect()->numParams, t.count);
}

// The text a host reads after setting a value is the row's display of that
// value, for every row and every value. (The record's entry ignores a value
// that is not finite: the text stays. A trigger acts and reads back 0, so it
// shows the display of 0.)
TEST_P(ParameterTable, DisplayIsWhatTheLibraryShowsForAnyValue) {
    const Table& t = GetParam();
    LoadedPlugin loaded(t.path);
    ASSERT_TRUE(loaded.create());
    hosting::Plugin& plugin = *loaded.plugin;
    for (int i = 0; i < t.count; ++i) {
        const params::Row& row = t.rows[i];
        std::string kept;
        for (float x : hostValues()) {
            plugin.setParameter(i, x);
            const std::string shown = plugin.parameterDisplay(i);
            if (row.kind == params::Kind::trigger)
                EXPECT_EQ(shown, display(row, 0.0f)) << row.name << " at " << x;
            else if (!std::isfinite(x) || namesNoNote(t, i, x))
                EXPECT_EQ(shown, kept) << row.name << " at " << x;
            else
                EXPECT_EQ(shown, display(row, x)) << row.name << " at " << x;
            kept = shown;
        }
        plugin.setParameter(i, row.defaultValue);
        EXPECT_EQ(plugin.parameterDisplay(i), display(row, row.defaultValue)) << row.name;
    }
}

// In units and back: a value in units maps to a normalised value that gives
// the same value in units (exactly for steps and switches, to within the
// mapping's rounding otherwise), the range's ends come from 0 and 1, and the
// default in units shows as the default does.
TEST_P(ParameterTable, MappingThenInverseComesBack) {
    const Table& t = GetParam();
    for (int i = 0; i < t.count; ++i) {
        const params::Row& row = t.rows[i];
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(row.toUnits && row.fromUnits && row.display);
        EXPECT_LT(row.minimum, row.maximum);
        if (row.kind == params::Kind::trigger) {
            EXPECT_EQ(row.fromUnits(row.maximum), 1.0f);  // any value fires
            continue;
        }
        EXPECT_EQ(display(row, row.fromUnits(params::defaultUnits(row))), display(row, row.defaultValue));
        const bool exact = row.kind != params::Kind::continuous;
        for (int k = 0; k <= 200; ++k) {
            const float x = k / 200.0f;
            const float units = row.toUnits(x);
            ASSERT_GE(units, row.minimum - 1e-3f * std::fabs(row.minimum)) << x;
            ASSERT_LE(units, row.maximum + 1e-3f * std::fabs(row.maximum)) << x;
            const float back = row.toUnits(row.fromUnits(units));
            if (exact)
                EXPECT_EQ(back, units) << x;
            else
                EXPECT_NEAR(back, units, 2e-6 * std::fmax(1.0, std::fabs(units))) << x;
        }
        if (row.kind == params::Kind::continuous) {
            EXPECT_NEAR(row.fromUnits(row.minimum), 0.0f, 1e-5f);
            EXPECT_NEAR(row.fromUnits(row.maximum), 1.0f, 1e-5f);
        }
        if (row.kind == params::Kind::stepped) {
            // Every step is reached, and its inverse selects it.
            for (int s = 0; s <= row.steps; ++s) {
                const float units = row.minimum + static_cast<float>(s);
                EXPECT_EQ(row.toUnits(row.fromUnits(units)), units) << s;
            }
            EXPECT_EQ(row.maximum - row.minimum, static_cast<float>(row.steps));
        }
    }
}

// A value's text reads back as (nearly) the same value wherever the plug-in
// takes typed values; named values read back by name.
TEST_P(ParameterTable, ParseReadsItsOwnTexts) {
    const Table& t = GetParam();
    for (int i = 0; i < t.count; ++i) {
        const params::Row& row = t.rows[i];
        if (!row.parse) continue;
        SCOPED_TRACE(row.name);
        for (int k = 0; k <= 100; ++k) {
            const float x = k / 100.0f;
            const std::string text = display(row, x);
            float parsed = kNaN;
            ASSERT_TRUE(row.parse(text.c_str(), parsed)) << text;
            EXPECT_NEAR(row.toUnits(parsed), row.toUnits(x), 1e-4 * (row.maximum - row.minimum)) << text;
            if (row.valueNames) {
                EXPECT_EQ(display(row, parsed), text);
            }
        }
        float untouched = 0.25f;
        for (const char* bad : {"", "  ", "abc", "nan", "inf", "1e999", "3 dBx", "C 9", "H 1"})
            EXPECT_FALSE(row.parse(bad, untouched)) << bad;
        EXPECT_EQ(untouched, 0.25f);
    }
}

std::string tableName(const ::testing::TestParamInfo<Table>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Suite, ParameterTable, ::testing::ValuesIn(tables()), tableName);

// Texts a host reads, fixed: truncated digits, the integer displays' empty
// text for 0, the short limits, the named values.
TEST(ParameterDisplay, KnownTexts) {
    struct Case {
        const params::Row& row;
        float value;
        const char* text;
    };
    const Case cases[] = {
        {tarn::kParameters[tarn::kLowFrequency], 0.0f, "20.00000"},
        {tarn::kParameters[tarn::kHighFrequency], 0.0f, "5000.000"},
        {tarn::kParameters[tarn::kMidQ], 0.0f, "0.100000"},
        {tarn::kParameters[tarn::kLowGain], 0.0f, "-12.0000"},
        {tarn::kParameters[tarn::kLimiter], 0.3f, "0.300000"},
        {vesk::kParameters[5], 0.5049f, "0.000000"},
        {vesk::kParameters[5], 1.0f, "12.00000"},
        {faroll::kParameters[faroll::kLowFreq], 0.5f, "249.9999"},
        {faroll::kParameters[faroll::kHighFreq], 1.0f, "15000.00"},
        {faroll::kParameters[faroll::kLowGain], 0.0f, "-96.0000"},
        {faroll::kParameters[faroll::kMidCut], 0.999f, ""},
        {faroll::kParameters[faroll::kMidCut], 1.0f, "1"},
        {faroll::kParameters[faroll::kReset], 1.0f, "1"},
        {gelmira::kParameters[gelmira::kRootPitch], 0.99f, "A# 2"},
        {gelmira::kParameters[gelmira::kRootPitch], 1.0f, "B 2"},
        {gelmira::kParameters[gelmira::kBank2Tune], 0.0f, "-12"},
        {gelmira::kParameters[gelmira::kBank2Tune], 0.5f, ""},
        {gelmira::kParameters[gelmira::kDryWet], 0.001f, "1"},
        {gelmira::kParameters[gelmira::kRootGain], 1.0f, "6.000000"},
        {gelmira::kParameters[gelmira::kLpIn], 1.0f, "20000.00"},
        {hoverin::kParameters[hoverin::kRate], 0.999f, "8/1"},
        {hoverin::kParameters[hoverin::kRate], 1.0f, "16/1"},
        {hoverin::kParameters[hoverin::kRange], 0.999f, "5"},
        {hoverin::kParameters[hoverin::kOutGain], 0.005f, "-96.0"},
        {hoverin::kParameters[hoverin::kDryWet], 0.5f, "50.00"},
        {hoverin::kParameters[hoverin::kFrequency], 0.8f, "1592.4"},
        {ilvane::kParameters[ilvane::kHighGain], 0.75f, "6.000000"},
        {ilvane::kParameters[ilvane::kReset], 0.0f, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(display(c.row, c.value), c.text) << c.row.name << " at " << c.value;
}

// The typed values the editors take, as the rows read them.
TEST(ParameterParse, TypedGainsAndNotes) {
    struct Case {
        const params::Row& row;
        const char* text;
        float expected;  // normalised
    };
    const Case cases[] = {
        {ilvane::kParameters[ilvane::kLowGain], "6", 0.75f},
        {ilvane::kParameters[ilvane::kLowGain], " 6.00 dB ", 0.75f},
        {ilvane::kParameters[ilvane::kLowGain], "-12dB", 0.0f},
        {ilvane::kParameters[ilvane::kHighGain], "40 db", 1.0f},   // held to +12 dB
        {ilvane::kParameters[ilvane::kHighGain], "-1e9", 0.0f},    // held to -12 dB
        {ilvane::kParameters[ilvane::kHighGain], "0", 0.5f},
        {gelmira::kParameters[gelmira::kRootPitch], "C -1", 0.5f / 47},
        {gelmira::kParameters[gelmira::kRootPitch], "  b 0 ", 23.5f / 47},
        {gelmira::kParameters[gelmira::kRootPitch], "A# 2", 46.5f / 47},
        {gelmira::kParameters[gelmira::kRootPitch], "B 2", 1.0f},  // the last note is 1 alone
    };
    for (const Case& c : cases) {
        float v = kNaN;
        ASSERT_TRUE(c.row.parse(c.text, v)) << c.text;
        EXPECT_FLOAT_EQ(v, c.expected) << c.text;
    }
}

}  // namespace
