// Paints Ilvane's panel pictures into the folder given as the argument,
// at the scale given after --scale (1 without it).
#include <cstdio>

#include "gui/paint/paint.h"
#include "plugins/ilvane/layout.h"

using namespace paint;
using namespace ilvane;

namespace {

const Rgb kPanel{0.26, 0.13, 0.08};    // dark copper
const Rgb kGroove{0.16, 0.07, 0.04};
const Rgb kEngraving{0.95, 0.78, 0.55};
const Rgb kAmber{0.8, 0.4, 0.0};

// The engraved scale above a slider, at the handle centre's positions for
// -12, -6, 0, +6 and +12 dB.
void scale(cairo_t* cr, const ControlSpec& slider, double baseline) {
    // A handle stands at its position plus half its width, so the marks are placed from minPos to
    // maxPos shifted by half a handle.
    const double half = bitmaps::kLowHandleWidth / 2.0;
    const double from = slider.minPos + half, to = slider.maxPos + half;
    const char* marks[] = {"-12", "-6", "0", "+6", "+12 dB"};
    // The five marks split the handle's travel into quarters, and only the middle one, 0 dB, is
    // bold.
    for (int i = 0; i < 5; ++i)
        text(cr, marks[i], from + (to - from) * i / 4.0, baseline, 8, kEngraving, Align::centre,
             i == 2);
}

void band(cairo_t* cr, const ControlSpec& slider, const ControlSpec& field, const char* name,
          const char* frequency) {
    const CRect& s = slider.size;
    const CRect& f = field.size;
    // The scale's baseline sits 6 pixels above the track, and the band's name and frequency are
    // printed at the left edge, level with the track.
    scale(cr, slider, s.top - 6);
    text(cr, name, 8, s.top + 9, 11, kEngraving, Align::left, true);
    text(cr, frequency, 8, s.top + 20, 8, kEngraving);
    // The recesses are drawn at the same rectangles as the layout, so each track and dB field lies
    // over its own recess.
    inset(cr, s.left, s.top, s.width(), s.height(), kGroove);    // behind the track
    inset(cr, f.left, f.top, f.width(), f.height(), {0.2, 0, 0});  // behind the dB field
}

}  // namespace

int main(int argc, char** argv) {
    std::string out;
    int scale = 1;
    if (!parseArguments(argc, argv, out, scale)) return 2;
    bool ok = true;
    {
        Picture p(bitmaps::kBackgroundWidth, bitmaps::kBackgroundHeight, scale);
        panel(p.cr, 0, 0, bitmaps::kBackgroundWidth, bitmaps::kBackgroundHeight, kPanel);
        screw(p.cr, 6, 6, 3);
        // These screw positions are fixed numbers, while everything else on this panel is placed
        // from the layout.
        screw(p.cr, 333, 6, 3);
        screw(p.cr, 6, 125, 3);
        screw(p.cr, 333, 125, 3);
        const auto& c = layout::kControls;
        // This relies on the order of kControls: low slider, low field, high slider, high field,
        // then reset.
        band(p.cr, c[0], c[1], "LOW", "shelf 100 Hz");
        band(p.cr, c[2], c[3], "HIGH", "shelf 5000 Hz");
        // The single "GAIN" heading is centred over the low band's dB field, 8 pixels above it, so
        // it serves as a heading for both fields.
        const CRect& field = c[1].size;
        const CRect& reset = c[4].size;
        text(p.cr, "GAIN", (field.left + field.right) / 2.0, field.top - 8, 8, kEngraving,
             Align::centre, true);
        // "RESET" is printed 10 pixels below the button's rectangle.
        text(p.cr, "RESET", (reset.left + reset.right) / 2.0, reset.bottom + 10, 8, kEngraving,
             Align::centre, true);
        text(p.cr, "Ilvane", 14, 114, 22, kEngraving, Align::left, true);
        text(p.cr, "two-band shelving equaliser", 92, 108, 9, kEngraving);
        text(p.cr, "Joralt", 92, 120, 9, kAmber, Align::left, true);
        ok &= p.save(out, "background.png");
    }
    // Both tracks use the same 202 by 11 picture and are saved under two file names.
    for (const char* file : {"low_track.png", "high_track.png"}) {
        Picture p(202, 11, scale);
        sliderTrack(p.cr, 0, 0, 202, 11, kGroove, 9);
        ok &= p.save(out, file);
    }
    {
        Picture p(17, 14, scale);
        sliderHandle(p.cr, 0, 0, 17, 14, {0.85, 0.6, 0.3}, true);
        ok &= p.save(out, "low_handle.png");
    }
    {
        Picture p(17, 14, scale);
        sliderHandle(p.cr, 0, 0, 17, 14, {0.9, 0.75, 0.45}, true);
        ok &= p.save(out, "high_handle.png");
    }
    {
        // Two 30-pixel frames are stacked in one 60-pixel picture, which matches the layout's
        // imageHeight of half the button picture's height.
        Picture p(60, 60, scale);
        button(p.cr, 0, 0, 60, 30, "0 dB", false, {0.75, 0.5, 0.3});
        button(p.cr, 0, 30, 60, 30, "0 dB", true, kAmber);
        ok &= p.save(out, "reset_button.png");
    }
    // Any failed save gives exit code 1, while bad arguments give exit code 2 earlier on.
    if (!ok) std::fprintf(stderr, "ilvane_painter: cannot write into %s\n", out.c_str());
    return ok ? 0 : 1;
}
