// One mouse drag on a control of each plug-in's editor, in panel pixels: the
// gesture the real-window editor tests make through the X server, whichever
// format opens the editor.
#pragma once

#include <ostream>

#include "host/vst/abi.h"

namespace suite {

struct DragRow {
    const char* name;  // the plug-in
    int x, y;        // where the drag starts, on the panel
    int dx, dy;      // how far it goes (moved 5 pixels at a time)
    VstInt32 index;  // the parameter it sets
    float last;      // the value it ends on
    const char* display;  // the host display then, or null
};

inline const DragRow kDrags[] = {
    {"Tarn", 107, 157, 0, -40, 7, 0.7f, nullptr},           // Mid Gain knob, up
    {"Vesk", 386, 72, 0, -39, 12, 1.0f, "12.00000"},        // 1000Hz slider to the top
    {"Faroll", 125, 55, 0, -40, 1, 0.7f, nullptr},          // Mid Gain knob, up
    {"Gelmira", 105, 296, 0, -40, 11, 0.2f, "20"},          // Dry Wet knob, up
    {"Hoverin", 97, 52, 0, -40, 1, 0.2f, "20.00"},          // Feedback knob, up
    {"Ilvane", 165, 30, 37, 0, 0, 0.5f + 37.0f / 185.0f, nullptr},  // low slider, right
};

inline void PrintTo(const DragRow& row, std::ostream* os) { *os << row.name; }

}  // namespace suite
