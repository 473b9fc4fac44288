/*
 * Reproduces the toolkit's scale for one X screen: fromEnvironment reads the variables into
 * X11ScaleSettings, and x11ToolkitScale rounds the desktop scale by policy, lets a per-screen
 * factor replace it, then multiplies by the global factor.
 */
#include "X11ToolkitScale.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace Ferrowind {

namespace {

// An unknown or empty policy returns the scale unchanged. std::round sends halves up (1.5 → 2),
// while RoundPreferFloor sends them down (1.5 → 1, 1.6 → 2).
double roundedBy(double scale, const std::string& policy) {
    if (policy == "Round") {
        return std::round(scale);
    }
    if (policy == "Ceil") {
        return std::ceil(scale);
    }
    if (policy == "Floor") {
        return std::floor(scale);
    }
    if (policy == "RoundPreferFloor") {
        return scale - std::floor(scale) > 0.5 ? std::ceil(scale) : std::floor(scale);
    }
    return scale; // PassThrough, the toolkit's default
}

// Only an actual rounding is clamped: Floor turns 0.75 into 0, which is returned as 1, while
// PassThrough keeps 0.75.
double rounded(double scale, const std::string& policy) {
    const double result = roundedBy(scale, policy);
    // A rounding policy never takes a screen below 1, as the toolkit's does not.
    return result == scale ? scale : std::max(result, 1.0);
}

/// The factor set for one screen, by name ("DP-1=2") or by position ("2;1"); absent when none is set or
/// the entry is no positive number, which the toolkit ignores as well.
std::optional<double> screenFactor(const std::string& factors, std::string_view name, size_t index) {
    const QList<QByteArray> entries = QByteArray::fromStdString(factors).split(';');
    for (qsizetype position = 0; position < entries.size(); ++position) {
        const QByteArray& entry = entries[position];
        const qsizetype equals = entry.indexOf('=');
        // An entry with '=' matches by name, one without by its position among all entries: in
        // "DP-1=2;1.5" screen 1 gets 1.5. For an unnamed entry equals is -1, so mid(0) reads the
        // whole entry.
        const bool matches =
            equals >= 0 ? entry.left(equals).toStdString() == name : static_cast<size_t>(position) == index;
        if (!matches) {
            continue;
        }
        bool number = false;
        const double factor = entry.mid(equals + 1).toDouble(&number);
        // An entry that is no positive number does not end the search, so a later entry may still
        // match.
        if (number && factor > 0) {
            return factor;
        }
    }
    return std::nullopt;
}

} // namespace

X11ScaleSettings X11ScaleSettings::fromEnvironment() {
    X11ScaleSettings settings;
    // A value that is not an integer reads as 0 here and turns desktop scaling off.
    settings.desktopScaling = !qEnvironmentVariableIsSet("QT_ENABLE_HIGHDPI_SCALING") ||
                              qEnvironmentVariableIntValue("QT_ENABLE_HIGHDPI_SCALING") != 0;
    settings.roundingPolicy = qEnvironmentVariable("QT_SCALE_FACTOR_ROUNDING_POLICY").toStdString();
    settings.screenFactors = qEnvironmentVariable("QT_SCREEN_SCALE_FACTORS").toStdString();
    bool number = false;
    const double global = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&number);
    settings.globalFactor = number && global > 0 ? global : 1;
    return settings;
}

double x11ToolkitScale(const X11ScaleSettings& settings, double desktopScale, std::string_view screenName,
                       size_t screenIndex) {
    const double desktop = settings.desktopScaling ? rounded(desktopScale, settings.roundingPolicy) : 1;
    // With desktop scaling off, screen factors still apply. For example, desktop 1.5, no policy,
    // factors "2;1", screen 1 and global 1.25 give 1 × 1.25 = 1.25.
    const double screen = screenFactor(settings.screenFactors, screenName, screenIndex).value_or(desktop);
    const double scale = screen * settings.globalFactor;
    return scale > 0 ? scale : 1;
}

} // namespace Ferrowind
