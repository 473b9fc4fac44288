#pragma once

#include <common/NameTable.h>

#include <QString>

#include <optional>
#include <string_view>

namespace Ferrowind {

struct CaptureMenuState;

/// What a command line asks of the running program. Each has one word, which is also its request on the
/// program's socket.
enum class InstanceRequest {
    show,
    captureArea,
    captureScrolling,
    captureWindow,
    captureDisplay,
    captureLastArea,
    autoScroll,
    finish,
    cancel,
};

inline constexpr NameTable<InstanceRequest, 9> instanceRequestNames{{
    {InstanceRequest::show, "show"},
    {InstanceRequest::captureArea, "capture-area"},
    {InstanceRequest::captureScrolling, "capture-scrolling"},
    {InstanceRequest::captureWindow, "capture-window"},
    {InstanceRequest::captureDisplay, "capture-display"},
    {InstanceRequest::captureLastArea, "capture-last-area"},
    {InstanceRequest::autoScroll, "auto-scroll"},
    {InstanceRequest::finish, "finish"},
    {InstanceRequest::cancel, "cancel"},
}};

inline std::string_view instanceRequestName(InstanceRequest request) {
    return nameOf(instanceRequestNames, request);
}

/// Whether the command starts the program when none runs: those that act on a running capture do not, as a
/// program that was not running has none.
bool startsProgram(InstanceRequest request);

/// Why the running program in `state` cannot do what `request` asks, in a short phrase for the command line
/// ("no capture is running"); none when it can. `unavailableReason` is the platform's, empty when it can
/// capture.
std::optional<QString> refusalOf(InstanceRequest request, const CaptureMenuState& state,
                                 const QString& unavailableReason);

} // namespace Ferrowind
