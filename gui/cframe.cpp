/*
 * Implements CFrame, the top-level panel. It owns its views, an optional background bitmap and an
 * RGB back buffer sized in device pixels, with panel units mapped to them by the frame's scale.
 * redrawDirty gathers the dirty area, drawRegion repaints it into the back buffer under a clip,
 * and the platform window shows it. A mouse press goes to the topmost enabled view under the
 * pointer, which then gets moves and the release until mouse-up. Keys go to the focus view, and
 * edits and throttled idle passes go to the editor.
 */
#include "cframe.h"

#include <time.h>

#include <cmath>

#include "display_scale.h"
#include "platformwindow.h"
#include "residency.h"

// Milliseconds on the monotonic clock, so intervals measured with it are unaffected by wall-clock
// changes.
int64_t guiMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

namespace {

// Device pixels for a panel length at scale: round(length x scale), at least 1.
int deviceLength(int panel, double scale) {
    // A non-positive length counts as 1, and the result is clamped to 1 .. 131068: panel length
    // 100 at 1.25 gives 125.
    const long n = std::lround(static_cast<double>(panel > 0 ? panel : 1) * scale);
    return n < 1 ? 1 : n > 32767 * 4 ? 32767 * 4 : static_cast<int>(n);
}

}  // namespace

// Scale is clamped before the back buffer is sized from it. A window is created only when there is
// a parent window.
CFrame::CFrame(const CRect& size, void* parentWindow, CEditorInterface* editor, double scale)
    : CView(size), editor(editor), scale(gui::clampScale(scale)) {
    keepGraphicsLibrariesLoaded();
    makeBackBuffer();
    if (parentWindow) window = PlatformWindow::create(this, parentWindow, deviceWidth, deviceHeight);
}

// The new surface and context are built before the old ones are destroyed. context is remade
// because it holds the raw cairo_t. It returns false when cairo could not create the surface, but
// that buffer is installed all the same.
bool CFrame::makeBackBuffer() {
    deviceWidth = deviceLength(size.width(), scale);
    deviceHeight = deviceLength(size.height(), scale);
    cairo_surface_t* buffer = cairo_image_surface_create(CAIRO_FORMAT_RGB24, deviceWidth, deviceHeight);
    cairo_t* cr = cairo_create(buffer);
    // Prescaled so that every drawing call works in panel units.
    if (scale != 1.0) cairo_scale(cr, scale, scale);
    if (backCairo) cairo_destroy(backCairo);
    if (backBuffer) cairo_surface_destroy(backBuffer);
    backBuffer = buffer;
    backCairo = cr;
    context = std::make_unique<CDrawContext>(backCairo, scale);
    return cairo_surface_status(buffer) == CAIRO_STATUS_SUCCESS;
}

// The clamped value is compared, so a request that clamps to the current scale does nothing.
// Otherwise the buffer and window are resized and the whole panel is repainted.
void CFrame::setScale(double next) {
    next = gui::clampScale(next);
    if (next == scale) return;
    scale = next;
    makeBackBuffer();
    if (window) window->resize(deviceWidth, deviceHeight);
    dirty = true;
    redrawDirty();
}

CRect CFrame::toDevice(const CRect& r) const {
    if (scale == 1.0) return r;
    return {static_cast<int>(std::floor(r.left * scale)), static_cast<int>(std::floor(r.top * scale)),
            static_cast<int>(std::ceil(r.right * scale)), static_cast<int>(std::ceil(r.bottom * scale))};
}

// Maps a device pixel's centre to panel units: device x 4 at 1.5 gives 4.5 / 1.5 = 3.
CPoint CFrame::toPanel(CPoint device) const {
    if (scale == 1.0) return device;
    return {static_cast<int>(std::floor((device.x + 0.5) / scale)),
            static_cast<int>(std::floor((device.y + 0.5) / scale))};
}

// The window is released before the views are deleted, and context before the cairo_t it draws
// through.
CFrame::~CFrame() {
    window.reset();
    for (CView* view : views) delete view;
    if (background) background->forget();
    context.reset();
    cairo_destroy(backCairo);
    cairo_surface_destroy(backBuffer);
}

// The new bitmap is remembered before the old one is forgotten, so setting the same bitmap again
// never drops its last reference.
void CFrame::setBackground(CBitmap* bitmap) {
    if (bitmap) bitmap->remember();
    if (background) background->forget();
    background = bitmap;
    dirty = true;
}

// The frame owns the view from here and deletes it in its destructor. Later views draw over
// earlier ones and are hit first.
bool CFrame::addView(CView* view) {
    if (!view) return false;
    view->setParentFrame(this);
    view->setDirty();
    views.push_back(view);
    return true;
}

CView* CFrame::getView(int index) const {
    return index >= 0 && index < getNbViews() ? views[index] : nullptr;
}

namespace {

// At a scale that makes the panel a fraction of a pixel short of the device
// size, the last row and column are only partly covered: they start black,
// so that every redraw of them gives the same pixel.
void groundEdges(CDrawContext* target, double scale) {
    // At a whole scale every pixel is fully covered, so there is nothing to ground. Otherwise the
    // whole clipped area is painted black.
    if (scale == std::floor(scale)) return;
    cairo_t* cr = target->cairo();
    cairo_save(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}

}  // namespace

// A full redraw: grounding, then the background (or black), then every view in order. All dirty
// flags are cleared.
void CFrame::draw(CDrawContext* target) {
    const CRect whole(0, 0, size.width(), size.height());
    groundEdges(target, scale);
    if (background) background->draw(target, whole);
    else target->fillRect(whole, kBlackCColor);
    for (CView* view : views) {
        view->draw(target);
        view->setDirty(false);
    }
    dirty = false;
}

void CFrame::drawTo(cairo_surface_t* target) {
    cairo_t* cr = cairo_create(target);
    if (scale != 1.0) cairo_scale(cr, scale, scale);
    CDrawContext targetContext(cr, scale);
    draw(&targetContext);
    cairo_destroy(cr);
}

void CFrame::drawRegion(const CRect& dirtyRegion) {
    // At a fractional scale the dirty views' edges fall inside device pixels:
    // the redraw takes the whole pixels they touch, and everything drawn on
    // any of them, so a pixel comes out as a full redraw would draw it.
    const CRect device = toDevice(dirtyRegion);
    // Dirty 3..7 at 1.5 gives device 4..11, which maps back to panel 2..8, so views touching those
    // pixels are redrawn too.
    const CRect region = scale == 1.0 ? dirtyRegion
                                      : CRect(static_cast<int>(std::floor(device.left / scale)),
                                              static_cast<int>(std::floor(device.top / scale)),
                                              static_cast<int>(std::ceil(device.right / scale)),
                                              static_cast<int>(std::ceil(device.bottom / scale)));
    cairo_save(backCairo);
    // Identity matrix first, so that the clip is set in device pixels. The scale is put back after
    // the clip.
    cairo_identity_matrix(backCairo);
    cairo_rectangle(backCairo, device.left, device.top, device.width(), device.height());
    cairo_clip(backCairo);
    if (scale != 1.0) cairo_scale(backCairo, scale, scale);
    groundEdges(context.get(), scale);
    // The whole picture under the clip: at a scale between painted sets it is
    // filtered as one, so a partial redraw matches a full one.
    if (background) background->draw(context.get(), CRect(0, 0, size.width(), size.height()));
    else context->fillRect(region, kBlackCColor);
    for (CView* view : views) {
        // Views outside the widened region are skipped, because the clip would hide anything they
        // drew.
        if (!view->getViewSize().intersects(region)) continue;
        view->draw(context.get());
        view->setDirty(false);
    }
    cairo_restore(backCairo);
    cairo_surface_flush(backBuffer);
}

// Unites the whole panel (if the frame itself is dirty) with each dirty view's rectangle. An empty
// union means nothing is redrawn or shown.
void CFrame::redrawDirty() {
    CRect region;
    if (dirty) {
        region = CRect(0, 0, size.width(), size.height());
        dirty = false;
    }
    for (CView* view : views)
        if (view->isDirty()) region = region.unite(view->getViewSize());
    if (region.isEmpty()) return;
    drawRegion(region);
    if (window) window->show(toDevice(region));
}

void CFrame::idle() {
    if (inIdle) {  // the idle pass of a gesture reaches here from inside the event pump
        redrawDirty();
        return;
    }
    // Set around the pump so that an idle call reached from inside it only redraws and does not
    // pump again.
    inIdle = true;
    if (window) window->pumpEvents();
    redrawDirty();
    inIdle = false;
}

unsigned long CFrame::getWindowId() const { return window ? window->id() : 0; }

int CFrame::getWindowConnection() const { return window ? window->connection() : -1; }

// Walks backwards from the last added view, so the topmost view wins. Views with the mouse
// disabled are passed over.
CView* CFrame::viewAt(CPoint where) const {
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        if ((*it)->getMouseEnabled() && (*it)->getViewSize().pointInside(where)) return *it;
    return nullptr;
}

// focus is updated before the old view's looseFocus runs, so that call already sees the new focus.
void CFrame::setFocusView(CView* view) {
    if (focus == view) return;
    CView* old = focus;
    focus = view;
    if (old) old->looseFocus();
}

// While a view is tracking, a further press only updates lastMouse. A hit returns true even when
// the view declines. Tracking, and the idle timer, start only when the view accepts the press.
bool CFrame::onMouseDown(CPoint where, int buttons) {
    lastMouse = where;
    if (tracking) return true;
    CView* view = viewAt(where);
    setFocusView(view);  // an open text field elsewhere commits first
    if (!view) return false;
    if (view->onMouseDown(where, buttons)) {
        tracking = view;
        lastIdlePass = guiMilliseconds();
    }
    return true;
}

void CFrame::onMouseMoved(CPoint where, int buttons) {
    lastMouse = where;
    if (tracking) tracking->onMouseMoved(where, buttons);
}

// tracking is cleared before the view's handler runs.
void CFrame::onMouseUp(CPoint where, int buttons) {
    CView* view = tracking;
    tracking = nullptr;
    if (view) view->onMouseUp(where, buttons);
}

bool CFrame::onWheel(CPoint where, float distance, int buttons) {
    CView* view = viewAt(where);
    return view && view->onWheel(where, distance, buttons);
}

bool CFrame::onKeyDown(const CKey& key) { return focus && focus->onKeyDown(key); }

void CFrame::looseFocus() { setFocusView(nullptr); }

void CFrame::beginEdit(long tag) {
    if (editor) editor->beginEdit(tag);
}

void CFrame::endEdit(long tag) {
    if (editor) editor->endEdit(tag);
}

// During a gesture, the editor's idle work runs at most once per 50 ms, counted from the press or
// the last pass.
void CFrame::trackingIdle() {
    const int64_t now = guiMilliseconds();
    if (now - lastIdlePass < 50) return;
    lastIdlePass = now;
    if (editor) editor->doIdleStuff();
}
