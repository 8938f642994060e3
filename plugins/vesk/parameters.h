// Vesk's parameters: the input gain, the eighteen bands and the output gain,
// each -12 to +12 dB, played at 0 dB within a small window around the centre.
#pragma once

#include <iterator>

#include "host/parameter_table.h"

namespace vesk {

// 0 input, 1 to 18 the bands from 20 Hz up, 19 output.
enum Parameter { kInput, kOutput = 19, kNumParams };

// Gain of a normalised value p: (2p - 1) * 12 dB, -12..+12 dB for 0..1.
float gainDb(float p);
// The same gain as a linear factor, 10^((2p - 1) * 12 / 20): 0.2512..3.981 for 0..1.
float gainFactor(float p);
// 0.5 for 0.495 <= p <= 0.505 (bounds inclusive), otherwise p.
float snapToCentre(float p);

// The gain in dB the value plays at, gainDb(snapToCentre(p)).
float playedDb(float p);
// dB to the normalised value whose gain, (2v - 1) * 12, is that dB.
float fromDb(float db);
// The played gain with eight characters ("0.000000" from 0.495 to 0.505).
void gainDisplay(float p, char* text);

using params::Kind;
using params::Unit;

// Names are cut at eight characters; every label is "dB". A host with room
// shows a band's name with a space before its unit.
constexpr params::Row gainRow(const char* name, const char* title = nullptr) {
    return {name, 8, title, "dB", 8, 0.5f, Kind::continuous, 0, Unit::decibel, false, -12, 12,
            playedDb, fromDb, gainDisplay, nullptr, nullptr};
}
inline constexpr params::Row kParameters[] = {
    gainRow("Input"),
    gainRow("20Hz", "20 Hz"),     gainRow("31Hz", "31 Hz"),     gainRow("63Hz", "63 Hz"),
    gainRow("90Hz", "90 Hz"),     gainRow("125Hz", "125 Hz"),   gainRow("160Hz", "160 Hz"),
    gainRow("200Hz", "200 Hz"),   gainRow("250Hz", "250 Hz"),   gainRow("375Hz", "375 Hz"),
    gainRow("500Hz", "500 Hz"),   gainRow("750Hz", "750 Hz"),   gainRow("1000Hz", "1000 Hz"),
    gainRow("1500Hz", "1500 Hz"), gainRow("2000Hz", "2000 Hz"), gainRow("3000Hz", "3000 Hz"),
    gainRow("4000Hz", "4000 Hz"), gainRow("8000Hz", "8000 Hz"), gainRow("16000Hz", "16000 Hz"),
    gainRow("Output"),
};
static_assert(std::size(kParameters) == kNumParams);

}  // namespace vesk
