// The editor's allocations failing while the effect is built: the host
// finds no editor, whether the editor or its panel picture could not be
// made, and changes still reach the effect safely. (That the effect itself
// then works is the suite table's check.) This program replaces the nothrow forms of new, which the plug-in
// uses for the effect, the editor and its background, so that a chosen one
// fails; the other forms are replaced too, so every allocation pairs malloc
// with free.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "tests/support/loaded_plugin.h"

namespace {
int allocationsUntilFailure = -1;  // -1: never fail

void* allocate(std::size_t size) {
    if (allocationsUntilFailure == 0) return nullptr;
    if (allocationsUntilFailure > 0) --allocationsUntilFailure;
    return std::malloc(size ? size : 1);
}
}  // namespace

void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new(std::size_t size) {
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(HoverinEditorAllocation, AFailedEditorOrPanelLeavesNoEditor) {
    // Allocation 0 is the effect; 1 the editor; 2 its background.
    for (int failing = 1; failing <= 2; ++failing) {
        LoadedPlugin p(PLUGIN_PATH_Hoverin);
        allocationsUntilFailure = failing;
        ASSERT_TRUE(p.create()) << "allocation " << failing << " failed";
        allocationsUntilFailure = -1;
        EXPECT_FALSE(p.plugin->effect()->flags & effFlagsHasEditor) << failing;
        EXPECT_FALSE(p.plugin->editorRect()) << failing;
        EXPECT_EQ(p.plugin->dispatch(effEditOpen), 0) << failing;
        p.plugin->setParameter(2, 1.0f);
        p.plugin->dispatch(effEditIdle);
        p.plugin->dispatch(effEditClose);
    }
}

}  // namespace
