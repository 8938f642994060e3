// A plug-in's parameter table as the VST 3 adapter's parameter facts: the
// rows' titles, units, kinds, steps, defaults and value names, their display
// for any value, and a typed text back to a value. The build hands every
// bundle the table of its plug-in through this class (see add_vst3_bundle).
// Any thread: the rows are constant and their functions plain.
#pragma once

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "host/parameter_table.h"
#include "host/vst3/parameter_facts.h"

namespace vst3adapter {

class TableFacts final : public ParameterFacts {
public:
    template <std::size_t N>
    explicit TableFacts(const params::Row (&rows)[N]) : rows(rows), count(static_cast<int>(N)) {}

    ParameterKind kind(int index) const override {
        switch (row(index).kind) {
            case params::Kind::stepped: return ParameterKind::stepped;
            case params::Kind::toggle: return ParameterKind::toggle;
            case params::Kind::trigger: return ParameterKind::trigger;
            default: return ParameterKind::continuous;
        }
    }
    // Toggles and triggers (a button a host may show) have one step.
    int stepCount(int index) const override {
        const params::Row& r = row(index);
        if (r.kind == params::Kind::stepped) return std::max(0, r.steps);
        return r.kind == params::Kind::continuous ? 0 : 1;
    }
    double defaultValue(int index) const override { return fromEffect(index, row(index).defaultValue); }
    // A host's value names step k = round(value · steps) of a stepped
    // parameter. The effect is given the value itself where it reads that
    // step from it, else the value its mapping takes back from the k-th value
    // in units: with 47 steps, 47 · (3 / 47) falls below 3 in 32-bit floats.
    float toEffect(int index, double value) const override {
        const params::Row& r = row(index);
        if (!std::isfinite(value)) value = 0;
        value = std::clamp(value, 0.0, 1.0);
        const float asSent = static_cast<float>(value);
        if (r.kind != params::Kind::stepped || r.steps <= 0) return asSent;
        const long k = std::lround(value * r.steps);
        if (std::lround(fromEffect(index, asSent) * r.steps) == k) return asSent;
        return std::clamp(r.fromUnits(unitsOfStep(r, k)), 0.0f, 1.0f);
    }
    double fromEffect(int index, float value) const override {
        const params::Row& r = row(index);
        if (!std::isfinite(value)) value = 0;
        value = std::clamp(value, 0.0f, 1.0f);
        if (r.kind != params::Kind::stepped || r.steps <= 0 || !(r.maximum > r.minimum)) return value;
        const double k = std::round((double(r.toUnits(value)) - r.minimum) * r.steps / (double(r.maximum) - r.minimum));
        return std::clamp(k, 0.0, double(r.steps)) / r.steps;
    }
    // The label the display goes with, whole (a VST 2 host reads it cut);
    // none for the kinds whose display names the value itself.
    std::string units(int index) const override {
        const params::Row& r = row(index);
        if (r.kind == params::Kind::toggle || r.kind == params::Kind::trigger || r.valueNames || !r.label) return "";
        return trimmed(r.label);
    }
    std::string title(int index) const override { return trimmed(params::titleOf(row(index))); }
    // The name as a VST 2 host reads it, cut at its limit.
    std::string shortTitle(int index) const override {
        const params::Row& r = row(index);
        std::string name = r.name ? r.name : "";
        if (r.nameLimit >= 0 && name.size() > static_cast<std::size_t>(r.nameLimit)) name.resize(r.nameLimit);
        return trimmed(name);
    }
    bool isList(int index) const override { return row(index).valueNames != nullptr; }

    // The VST 2 build's display at the value: a trigger reads back 0 after
    // any value, so it shows the display of 0.
    std::string display(int index, double normalised) const override {
        const params::Row& r = row(index);
        if (!r.display) return "";
        return displayOf(r, r.kind == params::Kind::trigger ? 0.0f : toEffect(index, normalised));
    }

    // A value name or a display text as shown (any case) gives its value (a
    // step's, for a stepped parameter); otherwise the row's own parse where
    // it has one, else a number read as the display reads: the value whose
    // display is nearest it (out of the displays' range: no value). A
    // trigger takes no typed value.
    std::optional<double> parse(int index, const std::string& typed) const override {
        const params::Row& r = row(index);
        const std::string text = trimmed(typed);
        if (text.empty() || r.kind == params::Kind::trigger || !r.display) return std::nullopt;
        const int steps = stepCount(index);
        double typedNumber = 0;
        const bool isNumber = number(text, r.label, typedNumber);
        if (steps > 0) {
            if (r.valueNames)
                for (int i = 0; i <= steps; ++i)
                    if (r.valueNames[i] && sameText(text, trimmed(r.valueNames[i]))) return stepValue(i, steps);
            for (int i = 0; i <= steps; ++i)
                if (sameText(text, trimmed(displayOf(r, toEffect(index, stepValue(i, steps)))))) return stepValue(i, steps);
        } else {
            for (float end : {0.0f, 1.0f})
                if (sameText(text, trimmed(displayOf(r, end)))) return end;
            if (isNumber)
                if (auto v = nearestValue(r, typedNumber, text); v && sameText(text, trimmed(displayOf(r, float(*v)))))
                    return v;
        }
        if (r.parse) {
            float value = 0;
            if (r.parse(text.c_str(), value) && std::isfinite(value)) return fromEffect(index, value);
            return std::nullopt;
        }
        if (!isNumber) return std::nullopt;
        return steps > 0 ? nearestStep(index, steps, typedNumber) : nearestValue(r, typedNumber, text);
    }

private:
    const params::Row& row(int index) const {
        static const params::Row none{"", 0, nullptr, nullptr, 0, 0.0f, params::Kind::continuous, 0,
                                      params::Unit::none, false, 0, 1, params::sameValue, params::sameValue,
                                      nullptr, nullptr, nullptr};
        return index >= 0 && index < count ? rows[index] : none;
    }
    static double stepValue(int i, int steps) { return double(i) / steps; }
    static float unitsOfStep(const params::Row& r, long k) {
        return static_cast<float>(r.minimum + (double(r.maximum) - r.minimum) * double(k) / r.steps);
    }

    static std::string displayOf(const params::Row& r, float value) {
        char text[params::kDisplayLength + 1 + 8] = {};
        r.display(value, text);
        text[sizeof text - 1] = 0;
        return text;
    }
    static std::string trimmed(const std::string& text) {
        std::size_t from = 0, to = text.size();
        while (from < to && std::isspace(static_cast<unsigned char>(text[from]))) ++from;
        while (to > from && std::isspace(static_cast<unsigned char>(text[to - 1]))) --to;
        return text.substr(from, to - from);
    }
    static bool sameText(const std::string& a, const std::string& b) {
        if (a.size() != b.size() || a.empty()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
                return false;
        return true;
    }
    // A finite number, optionally followed by the row's label ("250 Hz").
    static bool number(const std::string& text, const char* label, double& out) {
        const char* start = text.c_str();
        char* end = nullptr;
        out = std::strtod(start, &end);
        if (end == start || !std::isfinite(out)) return false;
        const std::string rest = trimmed(end);
        return rest.empty() || (label && sameText(rest, trimmed(label)));
    }
    // The number a display shows; false for a display without one. An
    // empty display is an integer display's zero (which writes no digit).
    static bool shown(const params::Row& r, float value, double& out) {
        const std::string text = trimmed(displayOf(r, value));
        if (text.empty()) {
            out = 0;
            return true;
        }
        char* end = nullptr;
        out = std::strtod(text.c_str(), &end);
        return end != text.c_str() && std::isfinite(out);
    }
    std::optional<double> nearestStep(int index, int steps, double wanted) const {
        const params::Row& r = row(index);
        std::optional<double> best;
        double distance = INFINITY;
        for (int i = 0; i <= steps; ++i) {
            double n = 0;
            if (!shown(r, toEffect(index, stepValue(i, steps)), n)) continue;
            if (std::fabs(n - wanted) < distance) distance = std::fabs(n - wanted), best = stepValue(i, steps);
        }
        return best;
    }
    // Displays grow (or fall) with the value. Bisection finds the first value
    // whose display reaches the number and the last one not beyond it: the
    // values between show that number ("-0.00000" and "0.000000" alike), so
    // the first is taken where its text is the one typed, else the last; a
    // number between two displays takes the nearer.
    static std::optional<double> nearestValue(const params::Row& r, double wanted, const std::string& typed) {
        double first = 0, last = 0;
        if (!shown(r, 0.0f, first) || !shown(r, 1.0f, last)) return std::nullopt;
        const double sign = last >= first ? 1.0 : -1.0;
        if (sign * (wanted - first) < 0 || sign * (wanted - last) > 0) return std::nullopt;
        // The boundary where `beyond` starts to hold: the last value before
        // it and the first value at it.
        auto boundary = [&](bool strictly, float& below, float& at) {
            below = 0.0f;
            at = 1.0f;
            auto beyond = [&](float v) {
                double n = 0;
                shown(r, v, n);
                return strictly ? sign * (n - wanted) > 0 : sign * (n - wanted) >= 0;
            };
            if (beyond(0.0f)) {
                below = at = 0.0f;
                return;
            }
            if (!beyond(1.0f)) {
                below = at = 1.0f;
                return;
            }
            while (true) {
                const float mid = below + (at - below) / 2;
                if (mid <= below || mid >= at) break;
                (beyond(mid) ? at : below) = mid;
            }
        };
        float belowFirst = 0, firstAt = 0, lastAt = 0, beyondLast = 0;
        boundary(false, belowFirst, firstAt);
        boundary(true, lastAt, beyondLast);
        double atFirst = 0, atBelow = 0;
        shown(r, firstAt, atFirst);
        shown(r, belowFirst, atBelow);
        if (atFirst == wanted) return sameText(typed, trimmed(displayOf(r, firstAt))) ? firstAt : lastAt;
        return std::fabs(atBelow - wanted) < std::fabs(atFirst - wanted) ? belowFirst : firstAt;
    }

    const params::Row* rows;
    int count;
};

}  // namespace vst3adapter
