// The host side of an LV2 UI, for tools and tests: loads a UI library,
// instantiates its UI for a plug-in in a parent X11 window, offers the
// features a host embedding an X11 UI offers (ui:parent, ui:resize, ui:touch,
// ui:idleInterface, and on request the options with ui:scaleFactor and the
// URID map they need), records every port write, touch and resize the UI
// makes, and sends it port values and new options. One thread: the caller's,
// as a host's UI thread.
#pragma once

#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lv2uihost {

// A loaded UI library. Unloaded when the object dies (after its UIs).
class UiLibrary {
public:
    // Null descriptor() (with error) when the library or its lv2ui_descriptor
    // cannot be loaded.
    explicit UiLibrary(const std::string& path);
    ~UiLibrary();
    UiLibrary(const UiLibrary&) = delete;
    UiLibrary& operator=(const UiLibrary&) = delete;

    // The library's UI of that URI (an index past the last gives null), or
    // the first one when uri is empty.
    const LV2UI_Descriptor* descriptor(const std::string& uri = {}) const;
    const std::string& error() const { return loadError; }

private:
    void* handle = nullptr;
    LV2UI_DescriptorFunction entry = nullptr;
    std::string loadError;
};

struct PortWrite {
    uint32_t port;
    uint32_t size;
    uint32_t protocol;
    float value;  // the float written (protocol 0), else 0
};

struct Touch {
    uint32_t port;
    bool grabbed;
};

// Which features the host offers the UI.
struct Features {
    bool parent = true;
    bool resize = true;
    bool touch = true;
    bool idleInterface = true;
    // When set, the options feature (opts:options) holding ui:scaleFactor
    // with this value (any float, for tests of bad values too), and urid:map.
    std::optional<float> scaleFactor;
};

// One instantiated UI.
class UiInstance {
public:
    // Instantiates the descriptor's UI for pluginUri in parentWindow (an X11
    // window id). ok() is false when the UI returns no handle.
    UiInstance(const LV2UI_Descriptor* descriptor, const std::string& pluginUri, const std::string& bundlePath,
               unsigned long parentWindow, Features features = {});
    // Cleans the UI up.
    ~UiInstance();
    UiInstance(const UiInstance&) = delete;
    UiInstance& operator=(const UiInstance&) = delete;

    bool ok() const { return handle != nullptr; }
    // The widget the UI returned: its X11 window id.
    unsigned long widget() const { return reinterpret_cast<uintptr_t>(widgetHandle); }

    // A control value (protocol 0) for port, as a host sends it.
    void portEvent(uint32_t port, float value);
    // Anything else a host may send: other sizes and protocols.
    void portEventRaw(uint32_t port, uint32_t size, uint32_t protocol, const void* buffer);
    // One idle call through the UI's idle interface; its return (non-zero:
    // the UI asks to be closed), or -1 when it offers none.
    int idle();
    // Idle calls for about ms milliseconds, 5 ms apart.
    void idleFor(int ms);
    // A new ui:scaleFactor through the UI's options interface (opts:interface),
    // as a host sends it when the window moves to another screen: the
    // interface's status, or -1 when the UI offers no such interface.
    int setScaleFactor(float factor);
    // The ui:scaleFactor the UI reports through its options interface, or
    // nothing when it offers no interface or reports none.
    std::optional<float> scaleFactor();
    // The URID the host's map gives uri (mapping it when new).
    LV2_URID urid(const std::string& uri);

    const std::vector<PortWrite>& writes() const { return writeLog; }
    const std::vector<Touch>& touches() const { return touchLog; }
    // The sizes the UI asked for, in order.
    const std::vector<std::pair<int, int>>& resizes() const { return resizeLog; }
    void clearLogs();

private:
    static void write(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol,
                      const void* buffer);
    static int resize(LV2UI_Feature_Handle handle, int width, int height);
    static void touch(LV2UI_Feature_Handle handle, uint32_t port, bool grabbed);
    static LV2_URID map(LV2_URID_Map_Handle handle, const char* uri);

    const LV2UI_Descriptor* descriptor;
    LV2UI_Handle handle = nullptr;
    LV2UI_Widget widgetHandle = nullptr;
    const LV2UI_Idle_Interface* idleInterface = nullptr;
    const LV2_Options_Interface* optionsInterface = nullptr;
    LV2_URID_Map mapFeature{};
    std::vector<std::string> mapped;  // URID n is mapped[n - 1]
    LV2UI_Resize resizeFeature{};
    LV2UI_Touch touchFeature{};
    std::vector<PortWrite> writeLog;
    std::vector<Touch> touchLog;
    std::vector<std::pair<int, int>> resizeLog;
};

}  // namespace lv2uihost
