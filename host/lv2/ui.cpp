// The LV2 UI of a plug-in: its editor, the very panel of its VST 2 build, as
// an X11 UI embedded in the host's window. The editor talks to a stand-in
// effect (ui_effect.h) that writes the control ports in their units and shows
// what the host sends. The host's idle call pumps the window's events and
// redraws; the UI starts no thread. Every function runs on the host's UI
// thread.
#include <X11/Xlib.h>
#include <lv2/ui/ui.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "host/guieditor/aeffguieditor.h"
#include "host/lv2/description.h"
#include "host/lv2/ui.h"
#include "host/lv2/ui_effect.h"

namespace {

const std::string& pluginUri() {
    static const std::string uri = std::string(lv2desc::kUriBase) + lv2PluginDescription().uriName;
    return uri;
}

struct Ui final : lv2ui::PortSink {
    LV2UI_Write_Function writeFunction = nullptr;
    LV2UI_Controller controller = nullptr;
    const LV2UI_Resize* resize = nullptr;
    const LV2UI_Touch* touchFeature = nullptr;
    lv2ui::UiEffect* effect = nullptr;  // owns the editor
    AEffGUIEditor* editor = nullptr;

    void write(uint32_t port, float value) override {
        if (writeFunction) writeFunction(controller, port, sizeof value, 0, &value);
    }
    void touch(uint32_t port, bool grabbed) override {
        if (touchFeature && touchFeature->touch) touchFeature->touch(touchFeature->handle, port, grabbed);
    }

    ~Ui() {
        if (editor) editor->close();
        delete effect;
    }
};

// The root window of the default display, for a host that gives no parent
// (it reparents our window into its own); 0 when there is no X server.
uintptr_t rootWindow() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 0;
    const uintptr_t root = DefaultRootWindow(display);
    XCloseDisplay(display);
    return root;
}

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* plugin, const char*, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget,
                         const LV2_Feature* const* features) noexcept {
    if (!plugin || pluginUri() != plugin || !widget) return nullptr;
    Ui* ui = new (std::nothrow) Ui;
    if (!ui) return nullptr;
    ui->writeFunction = write;
    ui->controller = controller;
    uintptr_t parent = 0;
    for (const LV2_Feature* const* f = features; f && *f; ++f) {
        const char* uri = (*f)->URI;
        if (!uri) continue;
        if (std::strcmp(uri, LV2_UI__parent) == 0)
            parent = reinterpret_cast<uintptr_t>((*f)->data);
        else if (std::strcmp(uri, LV2_UI__resize) == 0)
            ui->resize = static_cast<const LV2UI_Resize*>((*f)->data);
        else if (std::strcmp(uri, LV2_UI__touch) == 0)
            ui->touchFeature = static_cast<const LV2UI_Touch*>((*f)->data);
    }
    if (!parent) parent = rootWindow();
    try {
        ui->effect = new lv2ui::UiEffect(lv2PluginDescription(), *ui);
    } catch (...) {
        ui->effect = nullptr;
    }
    if (ui->effect) ui->editor = lv2UiEditor(ui->effect);
    ERect* rect = nullptr;
    if (!parent || !ui->editor || !ui->editor->getRect(&rect) || !rect ||
        !ui->editor->open(reinterpret_cast<void*>(parent)) || !ui->editor->getFrame() ||
        !ui->editor->getFrame()->hasWindow()) {
        delete ui;
        return nullptr;
    }
    *widget = reinterpret_cast<LV2UI_Widget>(static_cast<uintptr_t>(ui->editor->getFrame()->getWindowId()));
    if (ui->resize && ui->resize->ui_resize)
        ui->resize->ui_resize(ui->resize->handle, rect->right - rect->left, rect->bottom - rect->top);
    return ui;
}

void cleanup(LV2UI_Handle handle) noexcept { delete static_cast<Ui*>(handle); }

// Control ports only, in the float protocol; anything else is not ours to show.
void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer) noexcept {
    if (format != 0 || size != sizeof(float) || !buffer) return;
    float value;
    std::memcpy(&value, buffer, sizeof value);
    static_cast<Ui*>(handle)->effect->portEvent(port, value);
}

int idle(LV2UI_Handle handle) noexcept {
    static_cast<Ui*>(handle)->editor->idle();
    return 0;
}

const void* extensionData(const char* uri) noexcept {
    static const LV2UI_Idle_Interface idleInterface = {idle};
    if (uri && std::strcmp(uri, LV2_UI__idleInterface) == 0) return &idleInterface;
    return nullptr;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
    static const std::string uri = pluginUri() + "#ui";
    static const LV2UI_Descriptor descriptor = {uri.c_str(), instantiate, cleanup, portEvent, extensionData};
    return index == 0 ? &descriptor : nullptr;
}
