// Writes a plug-in's LV2 bundle description from its port table: manifest.ttl
// (with the UI, when the build has one), <Name>.ttl and, when its programs
// hold values, presets.ttl.
//
//   lv2_turtle OUT_DIR
//
// Run by the build for every LV2 bundle; exits non-zero when a file cannot be
// written or the table is inconsistent.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/lv2/description.h"

namespace {

using lv2desc::ControlKind;
using lv2desc::ControlPort;
using lv2desc::PluginDescription;

// A float as a Turtle decimal or double that reads back as the same float.
std::string number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    std::string s = text;
    if (s.find_first_of(".eE") == std::string::npos) s += ".0";
    return s;
}

// A Turtle string literal.
std::string quoted(const char* text) {
    std::string s = "\"";
    for (const char* c = text; *c; ++c) {
        if (*c == '"' || *c == '\\') s += '\\';
        s += *c;
    }
    return s + "\"";
}

std::string pluginUri(const PluginDescription& d) {
    return std::string("<") + lv2desc::kUriBase + d.uriName + ">";
}

std::string presetUri(const PluginDescription& d, int n) {
    return std::string("<") + lv2desc::kUriBase + d.uriName + "#preset" + std::to_string(n) + ">";
}

// A single program's preset is named as the program; several are numbered.
std::string presetName(const PluginDescription& d, int n) {
    return d.presetCount == 1 ? std::string(d.presetName) : std::string(d.presetName) + " " + std::to_string(n);
}

std::string groupUri(const PluginDescription& d, const char* symbol) {
    return std::string("<") + lv2desc::kUriBase + d.uriName + "#" + symbol + ">";
}

bool consistent(const PluginDescription& d) {
    bool ok = true;
    auto fail = [&](const ControlPort& p, const char* what) {
        std::fprintf(stderr, "lv2_turtle: %s, port %s: %s\n", d.name, p.symbol, what);
        ok = false;
    };
    for (int i = 0; i < d.numPorts; ++i) {
        const ControlPort& p = d.ports[i];
        if (!(p.minimum < p.maximum)) fail(p, "minimum is not below maximum");
        if (!(p.defaultValue >= p.minimum && p.defaultValue <= p.maximum)) fail(p, "default outside the range");
        if (p.unit && p.customUnit) fail(p, "two units");
        if ((p.kind == ControlKind::enumeration) != (p.numPoints > 0)) fail(p, "scale points only for an enumeration");
        for (int k = 0; k < p.numPoints; ++k)
            if (float(k) < p.minimum || float(k) > p.maximum) fail(p, "scale point outside the range");
        for (const char* c = p.symbol; *c; ++c)
            if (!((*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') || *c == '_')) fail(p, "symbol not [a-z0-9_]");
        for (int j = 0; j < i; ++j)
            if (std::strcmp(d.ports[j].symbol, p.symbol) == 0) fail(p, "symbol used twice");
        // Audio ports, groups and the enabled port share the namespace.
        for (const lv2desc::AudioPort& a : lv2desc::kAudio)
            if (std::strcmp(a.symbol, p.symbol) == 0) fail(p, "symbol taken by an audio port");
        for (const char* other : {lv2desc::kInputGroupSymbol, lv2desc::kOutputGroupSymbol, lv2desc::kEnabledSymbol})
            if (std::strcmp(other, p.symbol) == 0) fail(p, "symbol taken by a port group or the bypass");
        const float lo = p.toNormalised(p.minimum), hi = p.toNormalised(p.maximum);
        if (!std::isfinite(lo) || !std::isfinite(hi)) fail(p, "mapping not finite at the range's ends");
    }
    return ok;
}

const char* kPrefixes =
    "@prefix doap:   <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf:   <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2:    <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix pg:     <http://lv2plug.in/ns/ext/port-groups#> .\n"
    "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
    "@prefix pset:   <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdf:    <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs:   <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix units:  <http://lv2plug.in/ns/extensions/units#> .\n\n";

std::string manifest(const PluginDescription& d) {
    std::string t = kPrefixes;
    t += pluginUri(d) + "\n    a lv2:Plugin ;\n    lv2:binary <" + d.name + ".so> ;\n    rdfs:seeAlso <" + d.name +
         ".ttl> .\n";
    for (int n = 1; n <= d.presetCount; ++n)
        t += "\n" + presetUri(d, n) + "\n    a pset:Preset ;\n    lv2:appliesTo " + pluginUri(d) +
             " ;\n    rdfs:label " + quoted(presetName(d, n).c_str()) + " ;\n    rdfs:seeAlso <presets.ttl> .\n";
    return t;
}

// An audio port, the left or right channel of the main input or output group.
std::string audioPort(const PluginDescription& d, int index) {
    const lv2desc::AudioPort& p = lv2desc::kAudio[index];
    return std::string("[\n        a lv2:AudioPort , lv2:") + (p.input ? "InputPort" : "OutputPort") +
           " ;\n        lv2:index " + std::to_string(index) + " ;\n        lv2:symbol " + quoted(p.symbol) +
           " ;\n        lv2:name " + quoted(p.name) + " ;\n        pg:group " +
           groupUri(d, p.input ? lv2desc::kInputGroupSymbol : lv2desc::kOutputGroupSymbol) +
           " ;\n        lv2:designation " + (p.left ? "pg:left" : "pg:right") + " ;\n    ]";
}

// The stereo groups of the audio ports; the output is the input's result.
std::string portGroups(const PluginDescription& d) {
    const std::string in = groupUri(d, lv2desc::kInputGroupSymbol), out = groupUri(d, lv2desc::kOutputGroupSymbol);
    return in + "\n    a pg:StereoGroup , pg:InputGroup ;\n    lv2:name \"Input\" ;\n    lv2:symbol " +
           quoted(lv2desc::kInputGroupSymbol) + " .\n\n" + out +
           "\n    a pg:StereoGroup , pg:OutputGroup ;\n    lv2:name \"Output\" ;\n    lv2:symbol " +
           quoted(lv2desc::kOutputGroupSymbol) + " ;\n    pg:source " + in + " .\n\n";
}

// The host's bypass: on (1) by default, a toggle the host shows as its own.
std::string enabledPort(int index) {
    return "[\n        a lv2:ControlPort , lv2:InputPort ;\n        lv2:index " + std::to_string(index) +
           " ;\n        lv2:symbol " + quoted(lv2desc::kEnabledSymbol) + " ;\n        lv2:name " +
           quoted(lv2desc::kEnabledName) +
           " ;\n        lv2:default 1.0 ;\n        lv2:minimum 0.0 ;\n        lv2:maximum 1.0 ;\n"
           "        lv2:designation lv2:enabled ;\n        lv2:portProperty lv2:toggled ;\n    ]";
}

std::string controlPort(int index, const ControlPort& p) {
    std::string t = "[\n        a lv2:ControlPort , lv2:InputPort ;\n        lv2:index " + std::to_string(index) +
                    " ;\n        lv2:symbol " + quoted(p.symbol) + " ;\n        lv2:name " + quoted(p.name) +
                    " ;\n        lv2:default " + number(p.defaultValue) + " ;\n        lv2:minimum " +
                    number(p.minimum) + " ;\n        lv2:maximum " + number(p.maximum) + " ;\n";
    switch (p.kind) {
        case ControlKind::continuous: break;
        case ControlKind::logarithmic: t += "        lv2:portProperty pprops:logarithmic ;\n"; break;
        case ControlKind::integer: t += "        lv2:portProperty lv2:integer ;\n"; break;
        case ControlKind::enumeration:
            t += "        lv2:portProperty lv2:integer , lv2:enumeration ;\n";
            for (int k = 0; k < p.numPoints; ++k)
                t += std::string(k == 0 ? "        lv2:scalePoint " : " ,\n            ") + "[ rdfs:label " +
                     quoted(p.pointLabels[k]) + " ; rdf:value " + number(float(k)) + " ]";
            t += " ;\n";
            break;
        case ControlKind::toggle: t += "        lv2:portProperty lv2:toggled ;\n"; break;
        case ControlKind::trigger: t += "        lv2:portProperty lv2:toggled , pprops:trigger ;\n"; break;
    }
    if (p.unit) t += std::string("        units:unit units:") + p.unit + " ;\n";
    if (p.customUnit)
        t += std::string("        units:unit [\n            a units:Unit ;\n            rdfs:label ") +
             quoted(p.customUnit) + " ;\n            units:symbol " + quoted(p.customUnit) +
             " ;\n            units:render " + quoted((std::string("%f ") + p.customUnit).c_str()) +
             " ;\n        ] ;\n";
    return t + "    ]";
}

// The vendor version 1000 (1.0.0) is LV2 version 2.0 (the major number is
// the URI's; an even minor number marks a release).
std::string plugin(const PluginDescription& d) {
    std::string t = kPrefixes;
    // A plug-in is a doap:Project too, which its doap:name and maintainer describe.
    t += pluginUri(d) + "\n    a lv2:Plugin , lv2:" + d.lv2Class + " , doap:Project ;\n    doap:name " + quoted(d.name) +
         " ;\n    doap:maintainer [ foaf:name " + quoted(d.vendor) + " ] ;\n" +
         "    lv2:minorVersion " + std::to_string(d.version / 1000 * 2) + " ;\n    lv2:microVersion " +
         std::to_string(d.version % 1000) + " ;\n    lv2:optionalFeature lv2:hardRTCapable ;\n    pg:mainInput " +
         groupUri(d, lv2desc::kInputGroupSymbol) + " ;\n    pg:mainOutput " +
         groupUri(d, lv2desc::kOutputGroupSymbol) + " ;\n    lv2:port ";
    for (int i = 0; i < lv2desc::kAudioPorts; ++i) t += std::string(i ? " , " : "") + audioPort(d, i);
    for (int i = 0; i < d.numPorts; ++i) t += " , " + controlPort(lv2desc::kAudioPorts + i, d.ports[i]);
    t += " , " + enabledPort(lv2desc::enabledPortIndex(d)) + " .\n\n";
    return t + portGroups(d);
}

std::string presets(const PluginDescription& d) {
    std::string t = kPrefixes;
    for (int n = 1; n <= d.presetCount; ++n) {
        t += presetUri(d, n) + "\n    a pset:Preset ;\n    lv2:appliesTo " + pluginUri(d) +
             " ;\n    rdfs:label " + quoted(presetName(d, n).c_str()) + " ;\n    lv2:port ";
        bool first = true;
        for (int i = 0; i < d.numPorts; ++i) {
            if (d.ports[i].kind == ControlKind::trigger) continue;
            t += std::string(first ? "" : " , ") + "[ lv2:symbol " + quoted(d.ports[i].symbol) +
                 " ; pset:value " + number(d.ports[i].defaultValue) + " ]";
            first = false;
        }
        t += " .\n\n";
    }
    return t;
}

// The plug-in's user interface, for the manifest: its editor as an X11 UI
// embedded in the host's window and redrawn from the host's idle call, of a
// fixed size (the panel's at the host's ui:scaleFactor, an option it may
// change later through the options interface). The UI's URI never changes once released. Empty
// when the build has no UI (LV2_UI_BINARY names the UI's library).
std::string uiManifest(const PluginDescription& d) {
#ifdef LV2_UI_BINARY
    const std::string ui = std::string("<") + lv2desc::kUriBase + d.uriName + "#ui>";
    return std::string("\n@prefix ui:     <http://lv2plug.in/ns/extensions/ui#> .\n"
                       "@prefix opts:   <http://lv2plug.in/ns/ext/options#> .\n"
                       "@prefix urid:   <http://lv2plug.in/ns/ext/urid#> .\n\n") +
           pluginUri(d) + "\n    ui:ui " + ui + " .\n\n" + ui + "\n    a ui:X11UI ;\n    ui:binary <" LV2_UI_BINARY
           "> ;\n    lv2:requiredFeature ui:idleInterface ;\n"
           "    lv2:optionalFeature ui:parent , ui:resize , ui:touch , ui:noUserResize , opts:options , urid:map ;\n"
           "    opts:supportedOption ui:scaleFactor ;\n"
           "    lv2:extensionData ui:idleInterface , opts:interface .\n";
#else
    (void)d;
    return {};
#endif
}

bool write(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        std::perror(path.c_str());
        return false;
    }
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: lv2_turtle OUT_DIR\n");
        return 2;
    }
    const PluginDescription& d = lv2PluginDescription();
    if (!consistent(d)) return 1;
    const std::string dir = argv[1];
    bool ok = write(dir + "/manifest.ttl", manifest(d) + uiManifest(d)) && write(dir + "/" + d.name + ".ttl", plugin(d));
    if (ok && d.presetCount > 0) ok = write(dir + "/presets.ttl", presets(d));
    return ok ? 0 : 1;
}
