// The scale an X display asks of the programs on it: its Xft.dpi resource
// (the one desktop settings and xrdb write to the server) over 96.
#pragma once

namespace gui {

// Device pixels per panel unit the display asks for: its Xft.dpi, read from
// the server's RESOURCE_MANAGER string, divided by 96 and clamped to [1, 4];
// 1 when it sets none or one that is not a positive number. xDisplay is an
// Xlib Display*; with null the display DISPLAY names is opened and closed
// for the call, and the answer is 1 when there is none. Any thread that may
// use Xlib (the UI threads); never the audio thread.
double displayScale(void* xDisplay);

// The VST 2 rule on a display's scale: its whole part when the display asks
// for 2 or more, else exactly 1. A VST 2 host sizes its window from the
// editor's rectangle and many expect the panel's own size, so the editor
// leaves it only where the panel would otherwise be unusably small.
double wholeDisplayScale(double displayScale);

// A scale clamped to the range frames draw at, [1, 4]; non-finite gives 1.
double clampScale(double scale);

}  // namespace gui
