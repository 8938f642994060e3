// A row's drag made through the X server with XTest, on a panel whose origin
// on the screen is (ox, oy); pump(ms) serves the editor meanwhile (a VST 2
// host's idle calls, a VST 3 host's run loop). Include it last: the X
// headers' macros (None, Bool) clash with GoogleTest's names.
#pragma once

#include <cstdlib>

#include "tests/suite/editor_drags.h"
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace suite {

template <class Pump>
void fakeDrag(Display* d, int ox, int oy, const DragRow& drag, Pump&& pump) {
    const int x = ox + drag.x, y = oy + drag.y;
    XTestFakeMotionEvent(d, -1, x, y, 0);
    XTestFakeButtonEvent(d, 1, True, 0);
    XFlush(d);
    pump(50);
    const int distance = std::abs(drag.dx) + std::abs(drag.dy);
    for (int step = 5; step < distance; step += 5) {
        XTestFakeMotionEvent(d, -1, x + drag.dx * step / distance, y + drag.dy * step / distance, 0);
        XFlush(d);
        pump(20);
    }
    XTestFakeMotionEvent(d, -1, x + drag.dx, y + drag.dy, 0);
    XTestFakeButtonEvent(d, 1, False, 0);
    XFlush(d);
    pump(100);
}

}  // namespace suite
