// Faroll's editor built in-process, with its views found through the control
// table: the frame holds them in the table's order. FarollView reads a panel
// built elsewhere (the suite's table builds Faroll by its factory);
// FarollPanel builds its own.
#pragma once

#include <utility>
#include <vector>

#include "plugins/faroll/editor.h"
#include "plugins/faroll/layout.h"
#include "tests/support/editor_in_process.h"

struct FarollView {
    InProcess& p;

    // The view of the table entry for tag and kind; null while closed.
    template <class T>
    T* view(long tag, ControlKind kind) {
        if (!p.frame()) return nullptr;
        for (size_t i = 0; i < std::size(faroll::layout::kControls); ++i) {
            const ControlSpec& s = faroll::layout::kControls[i];
            if (s.tag == tag && s.kind == kind) return static_cast<T*>(p.frame()->getView(int(i)));
        }
        return nullptr;
    }
    CAnimKnob* knob(long tag) { return view<CAnimKnob>(tag, ControlKind::animKnob); }
    CTextEdit* text(long tag) { return view<CTextEdit>(tag, ControlKind::textEdit); }
    CControl* button(long tag) {
        return tag == faroll::layout::kReset ? static_cast<CControl*>(view<CKickButton>(tag, ControlKind::kickButton))
                                             : view<COnOffButton>(tag, ControlKind::onOffButton);
    }
    // A click at the centre of a view's rectangle.
    void click(CView* v) {
        const CRect r = v->getViewSize();
        const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        p.press(x, y);
        p.release(x, y);
    }

    std::vector<std::pair<VstInt32, float>> automation() const { return p.automation(); }
};

struct FarollOwnInstance {
    InProcess owned;
};

struct FarollPanel : FarollOwnInstance, FarollView {
    FarollPanel() : FarollView{owned} {}
};
