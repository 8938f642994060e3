// An effect built in the test's own process, through the test's host
// callback, so a test can reach its editor's frame and drive it with
// synthetic input while the host records what the plug-in tells it. Built by
// a plug-in's factory (<ns>::createEffect, for programs that link several),
// or by default through the one plug-in's entry (<ns>_entry).
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "host/guieditor/aeffguieditor.h"
#include "host/entry.h"
#include "hosting/plugin_host.h"

class InProcess {
public:
    using Factory = AudioEffect* (*)(audioMasterCallback);
    explicit InProcess(Factory factory = &createEffectInstance) {
        building = factory;
        record = host.instantiate(&entry);
        building = nullptr;
        // Drawn at 1 whatever the display running the tests asks for; tests
        // of other scales set theirs.
        if (record)
            if (auto* gui = dynamic_cast<AEffGUIEditor*>(effect()->getEditor())) gui->setContentScale(1.0);
    }
    ~InProcess() {
        if (!record) return;
        dispatch(effClose);
        host.forget(record);
    }
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f) {
        return record->dispatcher(record, opcode, index, value, ptr, opt);
    }
    AudioEffect* effect() const { return static_cast<AudioEffect*>(record->object); }
    AEffGUIEditor* editor() const { return static_cast<AEffGUIEditor*>(effect()->getEditor()); }
    CFrame* frame() const { return editor()->getFrame(); }
    // Opens the editor without a parent window (offscreen).
    void open() { ASSERT_EQ(dispatch(effEditOpen), 1); }

    void press(int x, int y, int buttons = kLButton) { frame()->onMouseDown(CPoint(x, y), buttons); }
    void move(int x, int y, int buttons = kLButton) { frame()->onMouseMoved(CPoint(x, y), buttons); }
    void release(int x, int y) { frame()->onMouseUp(CPoint(x, y), 0); }
    void drag(CPoint from, const std::vector<CPoint>& path) {
        press(from.x, from.y);
        for (CPoint p : path) move(p.x, p.y);
        release(path.empty() ? from.x : path.back().x, path.empty() ? from.y : path.back().y);
    }

    // The parameter changes the plug-in told the host of (audioMasterAutomate), in order.
    std::vector<std::pair<VstInt32, float>> automation() const {
        std::vector<std::pair<VstInt32, float>> out;
        for (const auto& c : host.callsWithOpcode(audioMasterAutomate)) out.emplace_back(c.index, c.opt);
        return out;
    }
    // Types s into a text field as a user does: a click into it, backspaces
    // over what it holds, the characters, and Return.
    void type(CTextEdit* field, const char* s) {
        const CRect r = field->getViewSize();
        press(r.left + 5, r.top + 5);
        release(r.left + 5, r.top + 5);
        VstKeyCode back{0, VKEY_BACK, 0};
        for (int i = 0; i < 20; ++i) editor()->onKeyDown(back);
        for (; *s; ++s) {
            VstKeyCode k{*s, 0, 0};
            editor()->onKeyDown(k);
        }
        VstKeyCode ret{0, VKEY_RETURN, 0};
        editor()->onKeyDown(ret);
    }

    // The begin, automate and end calls the plug-in made, in order.
    std::vector<hosting::HostCall> gestureCalls() const {
        std::vector<hosting::HostCall> out;
        for (const auto& c : host.calls())
            if (c.opcode == audioMasterBeginEdit || c.opcode == audioMasterEndEdit ||
                c.opcode == audioMasterAutomate)
                out.push_back(c);
        return out;
    }

    hosting::Host host;
    AEffect* record = nullptr;

private:
    // The factory of the instance under construction on this thread.
    static inline thread_local Factory building = nullptr;
    static AEffect* entry(audioMasterCallback audioMaster) {
        AudioEffect* e = building(audioMaster);
        return e ? e->getAeffect() : nullptr;
    }
};
