/*
 * Loads an LV2 UI library with dlopen and finds its descriptor function, then instantiates a UI
 * through it with a features array built from the Features the caller offers. The UI's callbacks
 * (write, resize, touch, map) are static functions that get the UiInstance back through the
 * controller or feature handle, then append to its logs or its URID table. After instantiation the
 * instance asks the UI for its idle and options interfaces, which idle(), setScaleFactor() and
 * scaleFactor() use. Those methods return -1 or nothing when the handle or interface is missing.
 */
#include "hosting/lv2_ui_host.h"

#include <dlfcn.h>
#include <lv2/atom/atom.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace lv2uihost {

// RTLD_NOW resolves every symbol at load, so a missing symbol fails here with dlerror's text
// rather than at a later call. RTLD_LOCAL keeps the UI's symbols out of the global namespace.
UiLibrary::UiLibrary(const std::string& path) {
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* e = dlerror();
        loadError = e ? e : "dlopen failed";
        return;
    }
    entry = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(handle, "lv2ui_descriptor"));
    if (!entry) loadError = "no lv2ui_descriptor in " + path;
}

UiLibrary::~UiLibrary() {
    if (handle) dlclose(handle);
}

const LV2UI_Descriptor* UiLibrary::descriptor(const std::string& uri) const {
    if (!entry) return nullptr;
    // Indexes are tried from 0 until the function returns null, with at most 64 tried. With uri
    // "x" and descriptors at 0 and 1 that don't match, a null at index 2 gives null.
    for (uint32_t i = 0; i < 64; ++i) {
        const LV2UI_Descriptor* d = entry(i);
        if (!d) return nullptr;
        if (uri.empty() || (d->URI && uri == d->URI)) return d;
    }
    return nullptr;
}

UiInstance::UiInstance(const LV2UI_Descriptor* descriptor, const std::string& pluginUri,
                       const std::string& bundlePath, unsigned long parentWindow, Features offered)
    : descriptor(descriptor) {
    if (!descriptor || !descriptor->instantiate) return;
    // The feature structs are members, so their addresses stay valid beyond instantiate. Each one
    // carries this as its handle, and the static callbacks use it to find the instance.
    resizeFeature = {this, resize};
    touchFeature = {this, touch};
    mapFeature = {this, map};
    // The X11 window id travels in the data pointer itself, not behind it.
    const LV2_Feature parentF{LV2_UI__parent, reinterpret_cast<void*>(static_cast<uintptr_t>(parentWindow))};
    const LV2_Feature resizeF{LV2_UI__resize, &resizeFeature};
    const LV2_Feature touchF{LV2_UI__touch, &touchFeature};
    const LV2_Feature idleF{LV2_UI__idleInterface, nullptr};
    const LV2_Feature mapF{LV2_URID__map, &mapFeature};
    // The options array lives through instantiate only, as the UI may not
    // keep it.
    const float scale = offered.scaleFactor.value_or(0.0f);
    // On a fresh instance these urid() calls run left to right, so ui:scaleFactor becomes URID 1
    // and atom:Float URID 2. The zeroed second entry ends the list.
    const LV2_Options_Option options[2] = {
        {LV2_OPTIONS_INSTANCE, 0, urid(LV2_UI__scaleFactor), sizeof scale, urid(LV2_ATOM__Float), &scale},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
    };
    const LV2_Feature optionsF{LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(options)};
    // There are seven slots because at most six features are offered, which leaves a null
    // terminator.
    const LV2_Feature* features[7] = {};
    int n = 0;
    if (offered.parent) features[n++] = &parentF;
    if (offered.resize) features[n++] = &resizeF;
    if (offered.touch) features[n++] = &touchF;
    if (offered.idleInterface) features[n++] = &idleF;
    // The map is offered only together with the options, because the option's key and type are
    // URIDs.
    if (offered.scaleFactor) {
        features[n++] = &mapF;
        features[n++] = &optionsF;
    }
    handle = descriptor->instantiate(descriptor, pluginUri.c_str(), bundlePath.c_str(), write, this, &widgetHandle,
                                     features);
    // Interfaces are looked up only after a successful instantiate. Either may come back null, and
    // the methods below check for that.
    if (handle && descriptor->extension_data) {
        idleInterface = static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
        optionsInterface = static_cast<const LV2_Options_Interface*>(descriptor->extension_data(LV2_OPTIONS__interface));
    }
}

UiInstance::~UiInstance() {
    if (handle && descriptor->cleanup) descriptor->cleanup(handle);
}

void UiInstance::portEvent(uint32_t port, float value) { portEventRaw(port, sizeof value, 0, &value); }

void UiInstance::portEventRaw(uint32_t port, uint32_t size, uint32_t protocol, const void* buffer) {
    if (handle && descriptor->port_event) descriptor->port_event(handle, port, size, protocol, buffer);
}

int UiInstance::idle() {
    if (!handle || !idleInterface || !idleInterface->idle) return -1;
    return idleInterface->idle(handle);
}

// This is a do-while loop, so an ms of 0 or less still makes one idle call and one 5 ms sleep.
void UiInstance::idleFor(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < end);
}

int UiInstance::setScaleFactor(float factor) {
    if (!handle || !optionsInterface || !optionsInterface->set) return -1;
    const LV2_Options_Option options[2] = {
        {LV2_OPTIONS_INSTANCE, 0, urid(LV2_UI__scaleFactor), sizeof factor, urid(LV2_ATOM__Float), &factor},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
    };
    return static_cast<int>(optionsInterface->set(handle, options));
}

std::optional<float> UiInstance::scaleFactor() {
    if (!handle || !optionsInterface || !optionsInterface->get) return std::nullopt;
    LV2_Options_Option options[2] = {
        {LV2_OPTIONS_INSTANCE, 0, urid(LV2_UI__scaleFactor), 0, 0, nullptr},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
    };
    // A reply counts only when it is a float of exactly four bytes with a value. The bytes are
    // copied rather than read through the UI's pointer.
    if (optionsInterface->get(handle, options) != LV2_OPTIONS_SUCCESS || options[0].type != urid(LV2_ATOM__Float) ||
        options[0].size != sizeof(float) || !options[0].value)
        return std::nullopt;
    float value;
    std::memcpy(&value, options[0].value, sizeof value);
    return value;
}

// The search is linear, and a repeated string returns its earlier number. Numbering starts at 1:
// the first new URI gets 1, the second gets 2.
LV2_URID UiInstance::urid(const std::string& uri) {
    for (size_t i = 0; i < mapped.size(); ++i)
        if (mapped[i] == uri) return static_cast<LV2_URID>(i + 1);
    mapped.push_back(uri);
    return static_cast<LV2_URID>(mapped.size());
}

LV2_URID UiInstance::map(LV2_URID_Map_Handle handle, const char* uri) {
    // A null URI maps to 0.
    return uri ? static_cast<UiInstance*>(handle)->urid(uri) : 0;
}

void UiInstance::clearLogs() {
    writeLog.clear();
    touchLog.clear();
    resizeLog.clear();
}

void UiInstance::write(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol,
                       const void* buffer) {
    auto* self = static_cast<UiInstance*>(controller);
    float value = 0.0f;
    // Only a protocol-0 write of exactly a float's size has its value recorded. Other writes still
    // log port, size and protocol, with value 0.
    if (protocol == 0 && size == sizeof value && buffer) std::memcpy(&value, buffer, sizeof value);
    self->writeLog.push_back({port, size, protocol, value});
}

int UiInstance::resize(LV2UI_Feature_Handle handle, int width, int height) {
    static_cast<UiInstance*>(handle)->resizeLog.emplace_back(width, height);
    // Returning 0 reports the resize as accepted; the host only records the size.
    return 0;
}

void UiInstance::touch(LV2UI_Feature_Handle handle, uint32_t port, bool grabbed) {
    static_cast<UiInstance*>(handle)->touchLog.push_back({port, grabbed});
}

}  // namespace lv2uihost
