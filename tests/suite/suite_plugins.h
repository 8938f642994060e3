// What a host sees of each plug-in of the suite, one row each: the table the
// suite-wide tests run over.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "host/vst/abi.h"

namespace suite {

struct PluginRow {
    const char* name;
    const char* path;  // the built library
    VstInt32 uniqueId;
    int parameters;
    int programs;
    VstInt32 flags;  // the record's flags
    const char* effectName;  // "" when the plug-in does not answer
    const char* vendor;
    const char* product;
    VstInt32 vendorVersion;
    bool doublePrecision;  // offers processDoubleReplacing
    // The most bytes a text of each kind may write into the host's buffer
    // (characters and terminator): names, labels, displays.
    int nameBytes;
    int labelBytes;
    int displayBytes;
    int programNameChars;  // the most characters a program name keeps
    const char* firstProgramName;  // what a fresh instance calls program 0
    int editorWidth;  // 0: no editor
    int editorHeight;
    int generation;  // 23 or 24: the interface it speaks and the entry points it exports
    VstInt32 plugCategory;  // what effGetPlugCategory answers
    // A program's name until it is renamed: programBase, numbered from 1 when
    // numberedNames ("Tarn Preset 4"); effGetProgramNameIndexed answers
    // programBase for such a program where indexedNames, and nothing elsewhere.
    const char* programBase;
    bool numberedNames;
    bool indexedNames;
};

inline const std::vector<PluginRow>& plugins() {
    static const std::vector<PluginRow> rows = {
        {"Tarn", PLUGIN_PATH_Tarn, fourCharCode('T', 'a', 'r', 'n'), 10, 10,
         effFlagsHasEditor | effFlagsCanMono | effFlagsCanReplacing, "", "", "", 0, false, 15, 9,
         9, 23, "Tarn Preset 1", 216, 238, 23, 0, "Tarn Preset", true, true},
        {"Vesk", PLUGIN_PATH_Vesk, fourCharCode('V', 'e', 's', 'k'), 20, 10,
         effFlagsHasEditor | effFlagsHasVu | effFlagsCanReplacing, "Vesk", "Kesp VST", "Vesk",
         1000, false, 9, 9, 9, 23, "Vesk Preset 1", 633, 141, 23, 1, "Vesk Preset", true, true},
        {"Faroll", PLUGIN_PATH_Faroll, fourCharCode('m', 'h', 'u', 'v'), 10, 11,
         effFlagsHasEditor | effFlagsCanReplacing | effFlagsCanDoubleReplacing, "Faroll", "Joralt",
         "Faroll", 1000, true, 10, 9, 9, 23, "Init 1", 252, 308, 24, 0, "Init", true, true},
        {"Gelmira", PLUGIN_PATH_Gelmira, fourCharCode('v', 'n', 'r', 'x'), 12, 1,
         effFlagsHasEditor | effFlagsCanReplacing | effFlagsCanDoubleReplacing, "Gelmira",
         "Joralt", "Gelmira", 1000, true, 15, 9, 9, 24, "Default", 210, 342, 24, 0, "Default", false, false},
        {"Hoverin", PLUGIN_PATH_Hoverin, fourCharCode('k', 'w', 'z', 't'), 6, 1,
         effFlagsHasEditor | effFlagsCanReplacing | effFlagsCanDoubleReplacing, "Hoverin", "Joralt",
         "Hoverin", 1000, true, 10, 9, 9, 24, "Default", 360, 98, 24, 0, "Default", false, false},
        {"Ilvane", PLUGIN_PATH_Ilvane, fourCharCode('X', 'E', 'F', 'O'), 3, 4,
         effFlagsHasEditor | effFlagsCanReplacing | effFlagsCanDoubleReplacing, "Ilvane", "Joralt",
         "Ilvane", 1000, true, 10, 9, 9, 23, "Init 1", 339, 131, 24, 0, "Init", true, true},
    };
    return rows;
}

inline std::string rowName(const PluginRow& row) { return row.name; }

// GoogleTest prints a row by its name.
inline void PrintTo(const PluginRow& row, std::ostream* os) { *os << row.name; }

}  // namespace suite
