// A failed allocation while an effect is built: either the host gets no
// record, or (when only the editor could not be made) an effect that works
// and an editor that opens whole or not at all; never a crash, and nothing
// leaks (the sanitizer build checks). The plug-ins allocate the effect and
// its editor with the nothrow forms of new, which this program makes fail one
// at a time (tests/support/failing_allocator.h). A row carries what differs:
// which allocations make the editor, and whether a 2.3 plug-in refuses an
// instance on any failed allocation, of any form.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/suite/suite_plugins.h"
#include "tests/suite/suite_rows.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/loaded_plugin.h"
#include "tests/support/signal.h"

namespace {

namespace fa = failing_allocator;
using suite::PluginRow;

struct AllocationRow {
    const char* name;
    // The nothrow allocation, counted from the effect's (0), that makes the
    // editor object (its pictures wait for its first open); -1 where no row
    // names it.
    int editorAllocation;
    // A 2.3 plug-in whose entry point refuses the instance when any
    // allocation, of any form, failed while it was built.
    bool refusesOnAnyFailure;
};

const AllocationRow kAllocationRows[] = {
    {"Tarn", -1, false},   {"Vesk", -1, true},    {"Faroll", -1, false},
    {"Gelmira", -1, false}, {"Hoverin", 1, false}, {"Ilvane", -1, false},
};

void PrintTo(const AllocationRow& row, std::ostream* os) { *os << row.name; }

const PluginRow& pluginRow(const char* name) {
    for (const auto& row : suite::plugins())
        if (std::string(row.name) == name) return row;
    ADD_FAILURE() << "no suite row for " << name;
    return suite::plugins().front();
}

class SuiteAllocation : public ::testing::TestWithParam<AllocationRow> {
protected:
    const AllocationRow& row() const { return GetParam(); }
    const PluginRow& plugin() const { return pluginRow(GetParam().name); }
    void TearDown() override {
        fa::untilFailure = -1;
        fa::everyForm = fa::once = false;
    }
};

TEST_P(SuiteAllocation, EachFailedAllocationGivesNoEffectOrAWorkingOne) {
    const PluginRow& p = plugin();
    int total = 0;
    {
        LoadedPlugin built(p.path);
        fa::counted = 0;
        ASSERT_TRUE(built.create());
        total = fa::counted;
    }
    ASSERT_GE(total, 1);
    for (int failing = 0; failing < total; ++failing) {
        SCOPED_TRACE("allocation " + std::to_string(failing) + " failed");
        LoadedPlugin instance(p.path);
        fa::untilFailure = failing;
        const bool created = instance.create();
        fa::untilFailure = -1;
        if (failing == 0) {
            EXPECT_FALSE(created) << "the effect itself could not be allocated";
        }
        if (!created) continue;
        hosting::Plugin& plugin = *instance.plugin;
        std::vector<float> l = testsignal::noise(512), r = l;
        plugin.processStereo(l, r);
        for (size_t i = 0; i < l.size(); ++i) ASSERT_TRUE(std::isfinite(l[i]) && std::isfinite(r[i]));
        EXPECT_EQ(plugin.programName(), p.firstProgramName);

        // The editor: whole, or absent (an editor without its panel picture
        // is no editor).
        const bool hasEditor = plugin.effect()->flags & effFlagsHasEditor;
        const auto rect = plugin.editorRect();
        const bool whole = hasEditor && rect && rect->right > rect->left;
        EXPECT_EQ(hasEditor, whole);
        if (failing == row().editorAllocation) {
            EXPECT_FALSE(hasEditor);
            EXPECT_FALSE(rect);
        }
        EXPECT_EQ(plugin.dispatch(effEditOpen), whole ? 1 : 0);
        plugin.setParameter(plugin.effect()->numParams - 1, 1.0f);  // tells the editor, if any
        plugin.dispatch(effEditIdle);
        plugin.dispatch(effEditClose);
    }
}

// A 2.3 plug-in whose constructor finds a failure (its editor not made, or
// any allocation of any form failing) hands the host no record at all.
TEST_P(SuiteAllocation, AnyFailedAllocationWhileBuildingGivesNoEffect) {
    if (!row().refusesOnAnyFailure) GTEST_SKIP() << row().name << " refuses an instance only when the effect itself is not made";
    LoadedPlugin p(plugin().path);
    ASSERT_TRUE(p.library && p.library->entry());
    // The host callback arms the failure when the entry point first asks for
    // the host's version, so only the plug-in's own allocations are counted.
    static int armWith;
    auto arming = [](AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) -> VstIntPtr {
        if (opcode != audioMasterVersion) return 0;
        fa::untilFailure = armWith;
        return 2300;
    };
    fa::everyForm = fa::once = true;
    int refused = 0;
    for (int failing = 0;; ++failing) {
        ASSERT_LT(failing, 200) << "the instance never got built";
        armWith = failing;
        fa::failures = 0;
        AEffect* e = p.library->entry()(arming);
        fa::untilFailure = -1;
        if (fa::failures == 0) {  // no allocation left to fail: built whole
            ASSERT_TRUE(e);
            EXPECT_TRUE(e->flags & effFlagsHasEditor);
            e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
            break;
        }
        EXPECT_EQ(e, nullptr) << "allocation " << failing << " failed";
        if (e) e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
        ++refused;
    }
    // At least the effect itself and the editor object.
    EXPECT_GE(refused, 2);
}

INSTANTIATE_TEST_SUITE_P(Plugins, SuiteAllocation, ::testing::ValuesIn(kAllocationRows),
                         [](const auto& info) { return std::string(info.param.name); });

SUITE_ROWS_MATCH_THE_BUILD(kAllocationRows);

}  // namespace
