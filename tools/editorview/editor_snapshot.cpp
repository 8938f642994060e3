// editor_snapshot [--expect <reference.png>] <plugin.so> <out.png> [<index>=<value> ...]
//
// Sets the parameters given (normalised values), opens the plug-in's editor in
// a window on an X server (the one DISPLAY names, or an Xvfb of its own) and
// writes what the window shows as a PNG. With --expect it then compares the
// picture with the reference, pixel by pixel, and fails on any difference.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#include "hosting/plugin_host.h"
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

}  // namespace

int main(int argc, char** argv) {
    const char* expected = nullptr;
    int arg = 1;
    if (arg + 1 < argc && std::strcmp(argv[arg], "--expect") == 0) {
        expected = argv[arg + 1];
        arg += 2;
    }
    if (argc - arg < 2) {
        std::cerr << "usage: editor_snapshot [--expect <reference.png>] <plugin.so> <out.png> "
                     "[<index>=<value> ...]\n";
        return 2;
    }
    const char* pluginPath = argv[arg];
    const char* outPath = argv[arg + 1];
    std::string error;
    auto library = hosting::Library::load(pluginPath, error);
    if (!library) {
        std::cerr << "editor_snapshot: " << error << "\n";
        return 1;
    }
    hosting::Host host;
    auto plugin = hosting::Plugin::create(*library, host);
    if (!plugin) {
        std::cerr << "editor_snapshot: the plug-in refused to start\n";
        return 1;
    }
    for (int i = arg + 2; i < argc; ++i) {
        int index = 0;
        float value = 0;
        if (std::sscanf(argv[i], "%d=%f", &index, &value) != 2) {
            std::cerr << "editor_snapshot: expected <index>=<value>, got " << argv[i] << "\n";
            return 2;
        }
        plugin->setParameter(index, value);
    }
    auto rect = plugin->editorRect();
    if (!(plugin->effect()->flags & effFlagsHasEditor) || !rect) {
        std::cerr << "editor_snapshot: the plug-in has no editor\n";
        return 1;
    }
    auto server = editorview::XServer::ensure(error);
    if (!server) {
        std::cerr << "editor_snapshot: " << error << "\n";
        return 1;
    }
    const int w = rect->right - rect->left, h = rect->bottom - rect->top;
    editorview::HostWindow window(w, h, "editor snapshot");
    if (!window.ok()) {
        std::cerr << "editor_snapshot: cannot open a window on " << server->name() << "\n";
        return 1;
    }
    plugin->dispatch(effEditOpen, 0, 0, window.parentHandle());
    for (int i = 0; i < 10; ++i) {
        plugin->dispatch(effEditIdle);
        window.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    cairo_surface_t* image = window.capture();
    plugin->dispatch(effEditClose);
    if (!image || cairo_surface_write_to_png(image, outPath) != CAIRO_STATUS_SUCCESS) {
        std::cerr << "editor_snapshot: cannot write " << outPath << "\n";
        if (image) cairo_surface_destroy(image);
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
