/*
 * Turns a table of ControlSpec entries into toolkit controls on a frame and keeps, for each one,
 * the spec it came from beside the view built from it. build calls create once per entry, in table
 * order, and adds each view to the frame; create loads the entry's bitmaps by id, builds the view
 * of the entry's kind and then calls forget on the bitmaps it loaded. The lookups and show scan
 * the entries in table order and match on the spec's tag, so the first match wins for lookups
 * while show touches every entry with the tag.
 */
#include "gui/control_set.h"

#include "gui/bitmap_cache.h"

namespace {

// The library's shared bitmap of id, or null for id 0.
CBitmap* load(long id) { return id ? gui::sharedBitmap(id) : nullptr; }

void release(CBitmap* bitmap) {
    if (bitmap) bitmap->forget();
}

}  // namespace

CControl* ControlSet::create(const ControlSpec& s, CControlListener* listener) {
    // A spec with reports false gets a view with no listener, so the control only shows its value.
    if (!s.reports) listener = nullptr;
    CBitmap* picture = load(s.bitmap);
    CControl* view = nullptr;
    switch (s.kind) {
    case ControlKind::animKnob:
        view = new CAnimKnob(s.size, listener, s.tag, s.subPixmaps, s.imageHeight, picture, s.offset);
        break;
    case ControlKind::horizontalSlider:
    case ControlKind::verticalSlider: {
        CBitmap* handle = load(s.handleBitmap);
        CSlider* slider;
        // A style of 0 picks the constructor without a style argument, which leaves the toolkit's
        // default style in place.
        if (s.kind == ControlKind::horizontalSlider)
            slider = s.style ? new CHorizontalSlider(s.size, listener, s.tag, s.minPos, s.maxPos,
                                                     handle, picture, s.offset, s.style)
                             : new CHorizontalSlider(s.size, listener, s.tag, s.minPos, s.maxPos,
                                                     handle, picture, s.offset);
        else
            slider = s.style ? new CVerticalSlider(s.size, listener, s.tag, s.minPos, s.maxPos,
                                                   handle, picture, s.offset, s.style)
                             : new CVerticalSlider(s.size, listener, s.tag, s.minPos, s.maxPos,
                                                   handle, picture, s.offset);
        slider->setOffsetHandle(s.handleOffset);
        slider->setFreeClick(s.freeClick);
        release(handle);
        view = slider;
        break;
    }
    case ControlKind::onOffButton:
        view = new COnOffButton(s.size, listener, s.tag, picture);
        break;
    case ControlKind::kickButton:
        view = new CKickButton(s.size, listener, s.tag, s.imageHeight, picture, s.offset);
        break;
    case ControlKind::paramDisplay:
    case ControlKind::textEdit: {
        // Only CTextEdit takes the listener and tag in its constructor; CParamDisplay takes
        // neither, which is why the tag is set below for both kinds.
        CParamDisplay* display = s.kind == ControlKind::textEdit
                                     ? new CTextEdit(s.size, listener, s.tag, nullptr, picture, s.style)
                                     : new CParamDisplay(s.size, picture, s.style);
        display->setTag(s.tag);
        display->setFont(s.font);
        display->setFontColor(s.fontColor);
        display->setBackColor(s.backColor);
        display->setFrameColor(s.frameColor);
        view = display;
        break;
    }
    }
    release(picture);
    view->setMouseEnabled(s.mouseEnabled);
    return view;
}

void ControlSet::build(CFrame* frame, CControlListener* listener,
                       std::span<const ControlSpec> table) {
    // The old entries are dropped but their views stay in the frame, which owns them.
    views.clear();
    views.reserve(table.size());
    for (const ControlSpec& spec : table) {
        CControl* view = create(spec, listener);
        frame->addView(view);
        // Each entry points into the table itself, so the table's storage must outlive the set
        // until forget or the next build.
        views.push_back({&spec, view});
    }
}

CControl* ControlSet::control(long tag) const {
    for (const Entry& e : views)
        if (e.spec->tag == tag && !e.spec->isText()) return e.view;
    return nullptr;
}

CParamDisplay* ControlSet::text(long tag) const {
    for (const Entry& e : views)
        if (e.spec->tag == tag && e.spec->isText()) return static_cast<CParamDisplay*>(e.view);
    return nullptr;
}

void ControlSet::show(long tag, float value, const char* text) {
    for (const Entry& e : views) {
        if (e.spec->tag != tag) continue;
        // Only a changed value is set and marked dirty, so a refresh with the same value causes no
        // redraw.
        if (e.view->getValue() != value) {
            e.view->setValue(value);
            e.view->setDirty();
        }
        // Text goes only to text edits; a param display shows its value instead.
        if (text && e.spec->kind == ControlKind::textEdit) static_cast<CTextEdit*>(e.view)->setText(text);
    }
}
