// editor_snapshot [--scale <s>] [--expect <reference.png>] <plugin.so | Name.vst3> <out.png>
//                 [<index>=<value> ...]
//
// Sets the parameters given (normalised values; a VST 3 bundle's by id), opens
// the plug-in's editor (a VST 3 bundle's view) in a window on an X server (the
// one DISPLAY names, or an Xvfb of its own) and writes what the window shows
// as a PNG. --scale gives the content scale the host asks the editor to draw
// at (1 unless given, whatever the display asks for; 1 to 4): a VST 2 editor
// gets it as the content-scale hint of its vendor-specific call. With
// --expect it then compares the picture with the reference, pixel by pixel,
// and fails on any difference.
//
// Exits 0 with the picture written, 2 on a usage error, 3 when the plug-in has
// no editor or its editor does not draw at the scale asked, 1 on any other
// failure.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "hosting/plugin_host.h"
#include "hosting/vst3_host.h"
#include "hosting/x11_host.h"

namespace {

// The colour of pixel (x, y) of a 24- or 32-bit image surface, without alpha.
uint32_t rgbAt(cairo_surface_t* image, int x, int y) {
    const unsigned char* row =
        cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
    return reinterpret_cast<const uint32_t*>(row)[x] & 0xffffffu;
}

// True when picture shows exactly what the PNG at path shows. Otherwise says
// where they differ. Compares decoded pixels, so the PNG encoder's settings
// and version do not matter, only what is on the panel.
bool samePixels(cairo_surface_t* picture, const char* path) {
    cairo_surface_t* reference = cairo_image_surface_create_from_png(path);
    if (cairo_surface_status(reference) != CAIRO_STATUS_SUCCESS) {
        std::cerr << "editor_snapshot: cannot read the reference " << path << "\n";
        cairo_surface_destroy(reference);
        return false;
    }
    const int w = cairo_image_surface_get_width(picture);
    const int h = cairo_image_surface_get_height(picture);
    const int rw = cairo_image_surface_get_width(reference);
    const int rh = cairo_image_surface_get_height(reference);
    bool same = w == rw && h == rh;
    if (!same) {
        std::cerr << "editor_snapshot: the panel is " << w << " x " << h << ", the reference " << rw
                  << " x " << rh << "\n";
    } else {
        cairo_surface_flush(picture);
        cairo_surface_flush(reference);
        long differing = 0;
        int left = w, top = h, right = -1, bottom = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (rgbAt(picture, x, y) != rgbAt(reference, x, y)) {
                    ++differing;
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        same = differing == 0;
        if (!same)
            std::cerr << "editor_snapshot: " << differing << " pixels differ from " << path
                      << ", within (" << left << ", " << top << ") - (" << right << ", " << bottom
                      << ")\n";
    }
    cairo_surface_destroy(reference);
    return same;
}

// Errors that say the plug-in has nothing to show at this scale, not that something failed.
const char* const kNoEditor = "the plug-in has no editor";
const char* const kNoScale = "the editor does not take a content scale";

struct Setting {
    int index;
    float value;
};

// A window of w x h on an X server (DISPLAY's, or an Xvfb started for it),
// or null with error set. The server lives as long as server does.
std::unique_ptr<editorview::HostWindow> openWindow(int w, int h, std::unique_ptr<editorview::XServer>& server,
                                                   std::string& error) {
    server = editorview::XServer::ensure(error);
    if (!server) return nullptr;
    auto window = std::make_unique<editorview::HostWindow>(w, h, "editor snapshot");
    if (!window->ok()) {
        error = "cannot open a window on " + server->name();
        return nullptr;
    }
    return window;
}

// The VST 2 library's editor with the settings: its picture (the caller
// destroys it), or null with error set.
cairo_surface_t* snapshotVst2(const char* path, const std::vector<Setting>& settings, double scale,
                              std::string& error) {
    auto library = hosting::Library::load(path, error);
    if (!library) return nullptr;
    hosting::Host host;
    auto plugin = hosting::Plugin::create(*library, host);
    if (!plugin) {
        error = "the plug-in refused to start";
        return nullptr;
    }
    for (const Setting& s : settings) plugin->setParameter(s.index, s.value);
    // The content scale as hosts that scale VST 2 editors send it, before asking the size.
    if (!plugin->dispatch(effVendorSpecific, fourCharCode('P', 'r', 'e', 'S'), fourCharCode('A', 'e', 'C', 's'),
                          nullptr, static_cast<float>(scale)) &&
        scale != 1.0) {
        error = kNoScale;
        return nullptr;
    }
    auto rect = plugin->editorRect();
    if (!(plugin->effect()->flags & effFlagsHasEditor) || !rect) {
        error = kNoEditor;
        return nullptr;
    }
    std::unique_ptr<editorview::XServer> server;
    auto window = openWindow(rect->right - rect->left, rect->bottom - rect->top, server, error);
    if (!window) return nullptr;
    plugin->dispatch(effEditOpen, 0, 0, window->parentHandle());
    for (int i = 0; i < 10; ++i) {
        plugin->dispatch(effEditIdle);
        window->pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    cairo_surface_t* image = window->capture();
    plugin->dispatch(effEditClose);
    return image;
}

// The VST 3 bundle's view with the settings (parameter ids, sent as a host
// sends them: to the controller and in a block of no frames), served by the
// frame's run loop.
cairo_surface_t* snapshotVst3(const char* path, const std::vector<Setting>& settings, double scale,
                              std::string& error) {
    namespace v3 = hosting::vst3;
    auto module = v3::Module::load(path, error);
    if (!module) return nullptr;
    const v3::ClassInfo* effect = module->findEffect();
    if (!effect) {
        error = "the bundle holds no effect";
        return nullptr;
    }
    auto instance = v3::Instance::create(module, effect->cid, error);
    if (!instance) return nullptr;
    if (!instance->start(44100, 512, 32)) {
        error = "the plug-in refused to start processing";
        return nullptr;
    }
    for (const Setting& s : settings) instance->setParameter(static_cast<v3::ParamID>(s.index), s.value);
    instance->process(static_cast<float**>(nullptr), nullptr, 0);
    // The view's size at the content scale (given before the size is asked,
    // as hosts give it), for the window.
    auto view = v3::Ref<v3::IPlugView>::adopt(instance->controller()->createView(v3::kEditorViewType));
    if (!view) {
        error = kNoEditor;
        return nullptr;
    }
    // A view without the interface draws at 1 only.
    auto scaling = v3::Ref<v3::IPlugViewContentScaleSupport>::query(view.get());
    const bool scales = scaling.get() != nullptr;
    if (scales ? scaling->setContentScaleFactor(static_cast<float>(scale)) != v3::kResultTrue : scale != 1.0) {
        error = kNoScale;
        return nullptr;
    }
    scaling.reset();
    v3::ViewRect size{};
    if (view->getSize(&size) != v3::kResultOk) {
        error = "the view tells no size";
        return nullptr;
    }
    view.reset();
    std::unique_ptr<editorview::XServer> server;
    auto window = openWindow(size.getWidth(), size.getHeight(), server, error);
    if (!window) return nullptr;
    auto attached = v3::AttachedView::open(instance->controller(), window->parentHandle(), error,
                                           scales ? std::optional<float>(static_cast<float>(scale)) : std::nullopt);
    if (!attached) return nullptr;
    for (int i = 0; i < 10; ++i) {
        attached->runFor(20);
        window->pump();
    }
    cairo_surface_t* image = window->capture();
    attached.reset();
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    const char* expected = nullptr;
    double scale = 1.0;
    int arg = 1;
    for (;;) {
        if (arg + 1 < argc && std::strcmp(argv[arg], "--expect") == 0) {
            expected = argv[arg + 1];
            arg += 2;
        } else if (arg + 1 < argc && std::strcmp(argv[arg], "--scale") == 0) {
            char* end = nullptr;
            scale = std::strtod(argv[arg + 1], &end);
            if (end == argv[arg + 1] || *end || !(scale >= 1.0 && scale <= 4.0)) {
                std::cerr << "editor_snapshot: --scale takes a number from 1 to 4, got " << argv[arg + 1] << "\n";
                return 2;
            }
            arg += 2;
        } else {
            break;
        }
    }
    if (argc - arg < 2) {
        std::cerr << "usage: editor_snapshot [--scale <s>] [--expect <reference.png>] <plugin.so | Name.vst3> "
                     "<out.png> [<index>=<value> ...]\n";
        return 2;
    }
    const char* pluginPath = argv[arg];
    const char* outPath = argv[arg + 1];
    std::vector<Setting> settings;
    for (int i = arg + 2; i < argc; ++i) {
        Setting s{};
        if (std::sscanf(argv[i], "%d=%f", &s.index, &s.value) != 2) {
            std::cerr << "editor_snapshot: expected <index>=<value>, got " << argv[i] << "\n";
            return 2;
        }
        settings.push_back(s);
    }
    std::string error;
    cairo_surface_t* image = hosting::vst3::Module::looksLikeBundle(pluginPath)
                                 ? snapshotVst3(pluginPath, settings, scale, error)
                                 : snapshotVst2(pluginPath, settings, scale, error);
    if (!image) {
        std::cerr << "editor_snapshot: " << (error.empty() ? "no picture" : error) << "\n";
        return error == kNoEditor || error == kNoScale ? 3 : 1;
    }
    const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
    if (cairo_surface_write_to_png(image, outPath) != CAIRO_STATUS_SUCCESS) {
        std::cerr << "editor_snapshot: cannot write " << outPath << "\n";
        cairo_surface_destroy(image);
        return 1;
    }
    const bool matches = !expected || samePixels(image, expected);
    cairo_surface_destroy(image);
    std::cout << outPath << ": " << w << " x " << h << "\n";
    if (!matches) {
        std::cerr << "editor_snapshot: if the new picture is meant, copy " << outPath << " over "
                  << expected << "\n";
        return 1;
    }
    return 0;
}
