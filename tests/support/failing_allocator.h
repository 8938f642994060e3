// A program's operator new made to fail on demand, for tests of what a
// plug-in does when an allocation fails. Linking failing_allocator.cpp
// replaces every form of new and delete in the program (and so in the
// plug-in libraries it loads): all take malloc's memory and give it back with
// free. Single-threaded use: arm, build, disarm.
#pragma once

namespace failing_allocator {

// The allocation after this many more of the failing forms fails; -1: none.
extern int untilFailure;
// The forms that fail: the nothrow forms alone (false), which then return
// null, or every form (true), the others then throwing std::bad_alloc.
extern bool everyForm;
// Whether allocations succeed again after one has failed (one failure a try).
extern bool once;
// Allocations of the failing forms made, and failures given, since the test
// last set them to 0.
extern int counted;
extern int failures;

}  // namespace failing_allocator
