// The LV2 UI of a plug-in: its editor, the very panel of its VST 2 build, as
// an X11 UI embedded in the host's window. The editor talks to a stand-in
// effect (ui_effect.h) that writes the control ports in their units and shows
// what the host sends. The host's idle call pumps the window's events and
// redraws; the UI starts no thread. Every function runs on the host's UI
// thread.
//
// The panel draws at the host's ui:scaleFactor when the host gives one among
// its options (at instantiation, or later through the options interface, when
// the UI asks for its new size through ui:resize); otherwise at the scale the
// X display's Xft.dpi asks for.
#include <X11/Xlib.h>
#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "gui/display_scale.h"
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
    // The URIDs of the host's map the options are read with (0: no map).
    LV2_URID scaleFactorKey = 0;
    LV2_URID floatType = 0;
    LV2_URID doubleType = 0;
    float reportedScale = 1.0f;  // what the options interface's get points at

    // The scale an option holds, when it is the instance's ui:scaleFactor
    // with a finite positive value; 0 when it holds none that can be taken.
    double scaleOf(const LV2_Options_Option& o) const {
        if (!scaleFactorKey || o.key != scaleFactorKey || o.context != LV2_OPTIONS_INSTANCE || !o.value) return 0.0;
        double v = 0.0;
        if (o.type == floatType && o.size == sizeof(float)) {
            float f;
            std::memcpy(&f, o.value, sizeof f);
            v = f;
        } else if (o.type == doubleType && o.size == sizeof(double)) {
            std::memcpy(&v, o.value, sizeof v);
        }
        return std::isfinite(v) && v > 0.0 ? v : 0.0;
    }

    // The panel at a new scale; the host asked to give the window its new size.
    void rescale(double scale) {
        int before[2] = {0, 0}, after[2] = {0, 0};
        sizeOf(before);
        editor->setContentScale(scale);
        if (sizeOf(after) && (after[0] != before[0] || after[1] != before[1]) && resize && resize->ui_resize)
            resize->ui_resize(resize->handle, after[0], after[1]);
    }

    // The panel's width and height in device pixels; false when it has none.
    bool sizeOf(int (&size)[2]) const {
        ERect* rect = nullptr;
        if (!editor->getRect(&rect) || !rect) return false;
        size[0] = rect->right - rect->left;
        size[1] = rect->bottom - rect->top;
        return true;
    }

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
    const LV2_URID_Map* map = nullptr;
    const LV2_Options_Option* options = nullptr;
    for (const LV2_Feature* const* f = features; f && *f; ++f) {
        const char* uri = (*f)->URI;
        if (!uri) continue;
        if (std::strcmp(uri, LV2_UI__parent) == 0)
            parent = reinterpret_cast<uintptr_t>((*f)->data);
        else if (std::strcmp(uri, LV2_UI__resize) == 0)
            ui->resize = static_cast<const LV2UI_Resize*>((*f)->data);
        else if (std::strcmp(uri, LV2_UI__touch) == 0)
            ui->touchFeature = static_cast<const LV2UI_Touch*>((*f)->data);
        else if (std::strcmp(uri, LV2_URID__map) == 0)
            map = static_cast<const LV2_URID_Map*>((*f)->data);
        else if (std::strcmp(uri, LV2_OPTIONS__options) == 0)
            options = static_cast<const LV2_Options_Option*>((*f)->data);
    }
    if (map && map->map) {
        ui->scaleFactorKey = map->map(map->handle, LV2_UI__scaleFactor);
        ui->floatType = map->map(map->handle, LV2_ATOM__Float);
        ui->doubleType = map->map(map->handle, LV2_ATOM__Double);
    }
    // The host's scale when it gives one; the display's otherwise.
    double scale = 0.0;
    for (const LV2_Options_Option* o = options; o && o->key; ++o)
        if (const double s = ui->scaleOf(*o); s > 0.0) scale = s;
    if (!parent) parent = rootWindow();
    try {
        ui->effect = new lv2ui::UiEffect(lv2PluginDescription(), *ui);
    } catch (...) {
        ui->effect = nullptr;
    }
    if (ui->effect) ui->editor = lv2UiEditor(ui->effect);
    if (ui->editor) ui->editor->setContentScale(scale > 0.0 ? scale : gui::displayScale(nullptr));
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

// Options the host asks for: ui:scaleFactor, the scale the panel draws at.
uint32_t getOptions(LV2_Handle handle, LV2_Options_Option* options) noexcept {
    Ui* ui = static_cast<Ui*>(handle);
    uint32_t status = LV2_OPTIONS_SUCCESS;
    for (LV2_Options_Option* o = options; o && o->key; ++o) {
        if (o->key != ui->scaleFactorKey || !ui->floatType) {
            status |= LV2_OPTIONS_ERR_BAD_KEY;
        } else if (o->context != LV2_OPTIONS_INSTANCE) {
            status |= LV2_OPTIONS_ERR_BAD_SUBJECT;
        } else {
            ui->reportedScale = static_cast<float>(ui->editor->getContentScale());
            o->size = sizeof ui->reportedScale;
            o->type = ui->floatType;
            o->value = &ui->reportedScale;
        }
    }
    return status;
}

// Options the host changes: a new ui:scaleFactor redraws the panel at it and
// asks the host for the new size. Values that are not finite or not positive
// are refused and change nothing.
uint32_t setOptions(LV2_Handle handle, const LV2_Options_Option* options) noexcept {
    Ui* ui = static_cast<Ui*>(handle);
    uint32_t status = LV2_OPTIONS_SUCCESS;
    for (const LV2_Options_Option* o = options; o && o->key; ++o) {
        if (o->key != ui->scaleFactorKey) {
            status |= LV2_OPTIONS_ERR_BAD_KEY;
        } else if (o->context != LV2_OPTIONS_INSTANCE) {
            status |= LV2_OPTIONS_ERR_BAD_SUBJECT;
        } else if (const double scale = ui->scaleOf(*o); scale > 0.0) {
            ui->rescale(scale);
        } else {
            status |= LV2_OPTIONS_ERR_BAD_VALUE;
        }
    }
    return status;
}

const void* extensionData(const char* uri) noexcept {
    static const LV2UI_Idle_Interface idleInterface = {idle};
    static const LV2_Options_Interface optionsInterface = {getOptions, setOptions};
    if (uri && std::strcmp(uri, LV2_UI__idleInterface) == 0) return &idleInterface;
    if (uri && std::strcmp(uri, LV2_OPTIONS__interface) == 0) return &optionsInterface;
    return nullptr;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
    static const std::string uri = pluginUri() + "#ui";
    static const LV2UI_Descriptor descriptor = {uri.c_str(), instantiate, cleanup, portEvent, extensionData};
    return index == 0 ? &descriptor : nullptr;
}
