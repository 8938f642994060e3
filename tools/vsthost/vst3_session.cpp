/*
 * Hosts a VST 3 module for the command-line tool. Vst3Session loads the module, picks its audio
 * effect class and creates an instance. prepare then checks precision and outputs, selects a
 * program through the program-change parameter and starts processing. apply sets parameters and,
 * when the instance is running, passes them on with an empty block. Settings made in prepare and
 * apply are queued in pending until apply sends them again. Vst3Processor runs blocks through the
 * instance using the shared BlockProcessor buffers. runInfoVst3 prints the class, buses, latency,
 * editor, parameters and programs.
 */
#include "vst3_session.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "arguments.h"
#include "errors.h"
#include "host/vst3/text.h"
#include "isolation.h"

namespace vsthost {

using namespace hosting::vst3;

namespace {

// Field names are padded to 12 columns so the values line up.
void row(const char* field, const std::string& value) { std::printf("%-12s %s\n", field, value.c_str()); }

// The names of set flags are joined with commas in table order, and no known flag gives "-";
// kCanAutomate together with kIsList gives "automatable,list".
std::string flagNames(int32 flags) {
    static const struct {
        int32 bit;
        const char* name;
    } names[] = {{ParameterInfo::kCanAutomate, "automatable"}, {ParameterInfo::kIsReadOnly, "read-only"},
                 {ParameterInfo::kIsWrapAround, "wraps"},       {ParameterInfo::kIsList, "list"},
                 {ParameterInfo::kIsHidden, "hidden"},          {ParameterInfo::kIsProgramChange, "program"},
                 {ParameterInfo::kIsBypass, "bypass"}};
    std::string text;
    for (const auto& n : names)
        if (flags & n.bit) text += (text.empty() ? "" : ",") + std::string(n.name);
    return text.empty() ? "-" : text;
}

// A stereo main bus named Input shows as "Input (2, main)". Any bus type other than kMain shows as
// aux, and an empty list as "none".
std::string busList(const std::vector<BusInfo>& buses) {
    std::string text;
    for (const BusInfo& b : buses)
        text += (text.empty() ? "" : ", ") + printable(toUtf8(b.name, 128)) + " (" + std::to_string(b.channelCount) +
                (b.busType == kMain ? ", main" : ", aux") + ")";
    return text.empty() ? "none" : text;
}

}  // namespace

bool isVst3Path(const std::string& path) { return Module::looksLikeBundle(path); }

// Only existence is checked before loading; unlike the VST 2 session, a directory is not rejected
// here.
Vst3Session::Vst3Session(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) throw ToolError(Exit::missingFile, "no such file: " + path);
    std::string error;
    setActivity("being loaded (its ModuleEntry and GetPluginFactory)");
    mod = Module::load(path, error);
    if (!mod) throw ToolError(Exit::notPlugin, path + " is not a loadable VST 3 module: " + error);
    const ClassInfo* effect = mod->findEffect();
    if (!effect) throw ToolError(Exit::notPlugin, path + " is a VST 3 module without an audio effect class");
    // The class info is copied into info, whose cid is then used to create the instance.
    info = *effect;
    setActivity("creating its component and controller");
    in = Instance::create(mod, info.cid, error);
    if (!in) throw ToolError(Exit::refused, path + ": the plug-in refused to start (" + error + ")");
}

// The instance is released before the module, so the plug-in's objects go away before their code
// is unloaded.
Vst3Session::~Vst3Session() {
    setActivity("closing");
    in.reset();
    setActivity("being unloaded");
    mod.reset();
}

// The first parameter in index order flagged kIsProgramChange stands for the program list; nullopt
// when no parameter is flagged.
std::optional<Parameter> Vst3Session::programParameter() {
    for (int32 i = 0, n = in->parameterCount(); i < n; ++i)
        if (auto p = in->parameter(i); p && (p->flags & ParameterInfo::kIsProgramChange)) return p;
    return std::nullopt;
}

// Precision and the main output are checked before start, so an unusable plug-in is refused with
// the other precision suggested; a 64-bit request to a 32-bit-only plug-in suggests --precision
// 32.
void Vst3Session::prepare(double sampleRate, int blockSize, int precision, const Settings& settings, int processMode) {
    if (!in->canProcess(precision))
        throw ToolError(Exit::unknownName, "the plug-in does not process " + std::to_string(precision) +
                                               "-bit samples; use --precision " + (precision == 64 ? "32" : "64"));
    if (in->outputChannels() <= 0) throw ToolError(Exit::unknownName, "the plug-in has no main audio output");
    if (settings.program >= 0) {
        auto p = programParameter();
        // A program parameter with stepCount N offers N+1 programs; stepCount 4 gives programs 0
        // to 4.
        int count = p ? p->stepCount + 1 : 1;  // without a program list: the one program
        if (settings.program >= count)
            throw ToolError(Exit::unknownName, "no program " + std::to_string(settings.program) + ": the plug-in has " +
                                                   std::to_string(count) + " (0 to " + std::to_string(count - 1) + ")");
        if (p) {
            setActivity("selecting program " + std::to_string(settings.program));
            // Program k maps to the normalized value k/stepCount, so program 2 of stepCount 4 is
            // 0.5; with stepCount 0 the single program is 0.0.
            const double value = p->stepCount ? double(settings.program) / p->stepCount : 0.0;
            in->setParameter(p->id, value);
            // The program value is also queued in pending, so apply sends it again once processing
            // runs.
            pending.emplace_back(p->id, value);
        }
    }
    // bits is stored for apply's empty block, which uses the same sample type as processing.
    bits = precision;
    setActivity("setting up processing");
    if (!in->start(sampleRate, blockSize, precision, processMode))
        throw ToolError(Exit::refused, "the plug-in refused to set up processing at " + std::to_string(sampleRate) +
                                           " Hz in " + std::to_string(precision) + "-bit samples");
}

std::vector<std::string> Vst3Session::apply(const Settings& settings) {
    std::vector<Parameter> set;
    for (const auto& [name, text] : settings.values) {
        Parameter p = findParameter(name);
        double value = parseNumber(text, "value of parameter " + std::to_string(p.id) + " (" + printable(p.title) + ")",
                                   0.0, 1.0);
        setActivity("setting parameter " + std::to_string(p.id));
        // A false return from setParameter is reported as too many settings for one block, and
        // nothing after it is applied.
        if (!in->setParameter(p.id, value))
            throw ToolError(Exit::badValue, "too many parameter settings for one block");
        pending.emplace_back(p.id, value);
        set.push_back(p);
    }
    // An empty block hands the changes to the processor before the audio;
    // the first block carries them again at its start, for plug-ins that
    // take changes only with audio.
    if (in->running() && !pending.empty()) {
        setActivity("taking the parameter settings");
        // One null pointer array, sized for the larger bus plus one, serves as both the inputs and
        // the outputs of the zero-frame block.
        std::vector<void*> none(std::max(in->inputChannels(), in->outputChannels()) + 1, nullptr);
        // The casts choose the process overload that matches bits, so the empty block uses the
        // precision processing was started with.
        if (bits == 64) in->process(reinterpret_cast<double**>(none.data()), reinterpret_cast<double**>(none.data()), 0);
        else in->process(reinterpret_cast<float**>(none.data()), reinterpret_cast<float**>(none.data()), 0);
        for (const auto& [id, value] : pending) in->setParameter(id, value);
    }
    // pending is cleared even when the instance is not running, so later calls to apply do not
    // resend these values.
    pending.clear();
    std::vector<std::string> lines;
    for (const Parameter& p : set) lines.push_back(describeParameter(p));
    return lines;
}

// Unlike the VST 2 lookup, digits mean a parameter id, not an index; after that, an exact title,
// then a unique loose title, is tried.
Parameter Vst3Session::findParameter(const std::string& titleOrId) {
    setActivity("answering the titles of its parameters");
    const int32 count = in->parameterCount();
    if (allDigits(titleOrId)) {
        // Text of more than ten digits becomes -1 and is refused without parsing. A ten-digit
        // value above 0xFFFFFFFF fails the range check.
        long id = titleOrId.size() > 10 ? -1 : std::stol(titleOrId);
        if (id >= 0 && id <= 0xFFFFFFFFL)
            if (auto p = in->parameterById(static_cast<ParamID>(id))) return *p;
        throw ToolError(Exit::unknownName, "no parameter with id " + titleOrId);
    }
    for (int32 i = 0; i < count; ++i)
        if (auto p = in->parameter(i); p && p->title == titleOrId) return *p;
    std::string wanted = trimmedLower(titleOrId);
    std::optional<Parameter> found;
    for (int32 i = 0; i < count; ++i) {
        auto p = in->parameter(i);
        // Parameters the instance cannot describe are skipped, and a second loose match throws, so
        // only a unique match is returned.
        if (!p || trimmedLower(p->title) != wanted) continue;
        if (found) throw ToolError(Exit::unknownName, "parameter name \"" + titleOrId + "\" is ambiguous: use its id");
        found = p;
    }
    if (!found) {
        std::string known;
        // Only the first 40 indices are listed, and undescribed parameters are left out of the
        // list.
        for (int32 i = 0; i < count && i < 40; ++i)
            if (auto p = in->parameter(i)) known += (known.empty() ? "" : ", ") + ("\"" + printable(p->title) + "\"");
        throw ToolError(Exit::unknownName,
                        "no parameter named \"" + titleOrId + "\"" + (count ? "; the plug-in has " + known : ""));
    }
    return *found;
}

// The value is read back from the instance, so the line shows what the plug-in now holds; a value
// with no text shows "?".
std::string Vst3Session::describeParameter(const Parameter& p) {
    const double value = in->parameterValue(p.id);
    char number[32];
    std::snprintf(number, sizeof(number), "%g", value);
    std::string text = printable(in->valueText(p.id, value).value_or("?"));
    std::string units = printable(p.units);
    return printable(p.title) + " = " + number + " (" + text + (units.empty() ? "" : " " + units) + ")";
}

// ---------------------------------------------------------------------------

namespace {
// The check is in a helper so it throws inside the base-class initializer, before any buffer is
// sized from the channel count.
int outputsOf(Instance& instance) {
    if (instance.outputChannels() <= 0) throw ToolError(Exit::unknownName, "the plug-in has no main audio output");
    return instance.outputChannels();
}
}  // namespace

// A plug-in without inputs still gets one input channel buffer.
Vst3Processor::Vst3Processor(Instance& instance, int bits, int maxBlock)
    : BlockProcessor(std::max(instance.inputChannels(), 1), outputsOf(instance), maxBlock),
      instance(instance),
      precision(bits) {}

void Vst3Processor::process(int frames) {
    if (currentActivity() != "processing audio") setActivity("processing audio");
    tresult r = kResultOk;
    if (precision == 64) {
        r = instance.process(inPtrD.data(), outPtrD.data(), frames);
    } else {
        inputsToFloat(frames);
        r = instance.process(inPtrF.data(), outPtrF.data(), frames);
        outputsFromFloat(frames);
    }
    // Any result other than kResultOk throws; at 32 bits the outputs have already been copied back
    // by then.
    if (r != kResultOk) throw ToolError(Exit::failure, "the plug-in failed to process a block (result " + std::to_string(r) + ")");
}

// ---------------------------------------------------------------------------

namespace {

// The editor's size, asked in a child process of its own (a plug-in may need
// an X display to create its view, and crash without one).
std::string editorSize(Instance& in) {
    // Without a controller no view is requested. Otherwise the view is created in runIsolated's
    // child, and its answer comes back as the text passed to handBack.
    if (!in.controller()) return "none (no controller)";
    setActivity("creating its editor view");
    ChildOutcome asked = runIsolated(
        [&] {
            IPlugView* raw = in.controller()->createView(kEditorViewType);
            if (!raw) {
                handBack("none");
                return 0;
            }
            auto view = Ref<IPlugView>::adopt(raw);
            ViewRect r{};
            // X11 support is asked before getSize; a view that gives no size before opening is
            // still reported as present.
            bool x11 = view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) == kResultTrue;
            std::string size = view->getSize(&r) == kResultOk
                                   ? std::to_string(r.getWidth()) + " x " + std::to_string(r.getHeight()) + " pixels"
                                   : "size not given before opening";
            handBack(std::string(x11 ? "yes, X11 embedded, " : "yes, not embeddable in X11, ") + size);
            return 0;
        },
        10.0, true);
    // A child that exited without handing back text reads "unknown"; any other outcome is
    // described through describeOutcome.
    if (asked.kind == ChildOutcome::exited) return asked.result.empty() ? "unknown" : asked.result;
    return "unknown (the plug-in " + describeOutcome(asked, 10.0) + ")";
}

}  // namespace

void runInfoVst3(const std::string& path) {
    Vst3Session session(path);
    Instance& in = session.instance();
    const ClassInfo& c = session.effectClass();
    const PFactoryInfo& f = session.module().factoryInfo();
    row("File", path);
    row("Format", "VST 3 (module " + session.module().path() + ")");
    row("Name", printable(c.name));
    // The class's own vendor is used first. Otherwise the factory's fixed-size vendor field is
    // read with strnlen, so a field without a terminator stays within its array.
    row("Vendor", printable(c.vendor.empty() ? std::string(f.vendor, strnlen(f.vendor, sizeof f.vendor)) : c.vendor));
    // The URL row is printed only when the factory's url field is non-empty.
    if (f.url[0]) row("URL", printable(std::string(f.url, strnlen(f.url, sizeof f.url))));
    row("Version", printable(c.version) + (c.sdkVersion.empty() ? "" : " (SDK " + printable(c.sdkVersion) + ")"));
    row("Class ID", toHex(c.cid));
    // Subcategories, when present, are shown instead of the plain category.
    row("Category", c.subCategories.empty() ? printable(c.category) : printable(c.subCategories));
    row("Controller", !in.controller()            ? "none"
                      : in.controllerIsComponent() ? "the component itself"
                      : in.connected()             ? "a class of its own, connected"
                                                   : "a class of its own, not connected");
    row("Inputs", busList(in.buses(kAudio, kInput)));
    row("Outputs", busList(in.buses(kAudio, kOutput)));
    row("Precision", std::string("32-bit") + (in.canProcess(64) ? " and 64-bit" : " only"));
    setActivity("answering its latency and tail");
    row("Latency", std::to_string(in.processor()->getLatencySamples()) + " samples");
    row("Editor", editorSize(in));

    const int32 count = in.parameterCount();
    std::printf("\nParameters (%d)\n", count);
    if (count > 0)
        std::printf("  %10s  %-24s  %-9s  %-16s  %-8s  %5s  %s\n", "ID", "Title", "Value", "Display", "Units", "Steps",
                    "Flags");
    for (int32 i = 0; i < count; ++i) {
        setActivity("answering the facts and display of parameter " + std::to_string(i));
        auto p = in.parameter(i);
        if (!p) {
            std::printf("  (parameter %d not described)\n", i);
            continue;
        }
        // The value is read by id and passed to valueText, so the Display column shows the text
        // for the current value.
        double value = in.parameterValue(p->id);
        std::printf("  %10u  %-24s  %-9.6g  %-16s  %-8s  %5d  %s\n", p->id, printable(p->title).c_str(), value,
                    printable(in.valueText(p->id, value).value_or("?")).c_str(), printable(p->units).c_str(),
                    p->stepCount, flagNames(p->flags).c_str());
    }

    setActivity("answering its program lists");
    // Program lists from IUnitInfo are only counted; the programs printed come from the
    // program-change parameter.
    auto units = Ref<IUnitInfo>::query(in.controller());
    int32 lists = units ? units->getProgramListCount() : 0;
    auto programs = session.programParameter();
    std::printf("\nPrograms (%d)\n", programs ? programs->stepCount + 1 : 0);
    if (programs) {
        double current = in.parameterValue(programs->id);
        for (int32 k = 0; k <= programs->stepCount; ++k) {
            double value = programs->stepCount ? double(k) / programs->stepCount : 0.0;
            std::string name = printable(in.valueText(programs->id, value).value_or("?"));
            // A program is marked current when the parameter lies within half a step of it. With
            // stepCount 4, program 1 is 0.25 and a value of 0.26 selects it; max(1, …) keeps a
            // single program from dividing by zero.
            bool selected = std::fabs(value - current) < 0.5 / std::max(1, programs->stepCount);
            std::printf("  %c%4d  %s\n", selected ? '*' : ' ', k, name.c_str());
        }
    }
    if (lists > 0) std::printf("  (%d program list%s)\n", lists, lists == 1 ? "" : "s");
}

}  // namespace vsthost
