// The X11 child window a frame shows in. It has its own connection to the
// X server, copies the frame's back buffer on expose and after redraws, and
// turns X events (device pixels) into the frame's input calls. Never blocks.
// UI thread only.
#pragma once

#include <memory>

#include "cgeometry.h"

class CFrame;

class PlatformWindow {
public:
    // A child of parent (an X11 window id) of w x h device pixels, mapped; null when
    // the X server cannot be reached.
    static std::unique_ptr<PlatformWindow> create(CFrame* frame, void* parent, int w, int h);
    virtual ~PlatformWindow() = default;
    // Handles every event waiting, then returns.
    virtual void pumpEvents() = 0;
    // Copies region (device pixels) of the frame's back buffer to the screen.
    virtual void show(const CRect& region) = 0;
    // Takes the size of w x h device pixels (the frame's new back buffer).
    virtual void resize(int w, int h) = 0;
    virtual unsigned long id() const = 0;
    // The file descriptor of the window's X connection: readable when events
    // wait, for hosts that watch it in their own run loop.
    virtual int connection() const = 0;
};
