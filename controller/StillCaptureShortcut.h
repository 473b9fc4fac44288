#pragma once

#include <capture/HotKey.h>

#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace Ferrowind {

/// The global shortcut of a still capture, chosen from a fixed list around the Print key, the key desktop
/// users look for first. Every still capture has its own choice; none has a shortcut until the user picks
/// one, because desktops often hold the Print keys themselves.
enum class StillCaptureShortcut {
    print,
    shiftPrint,
    controlPrint,
    superPrint,
    controlShiftPrint,
    superShiftPrint,
    disabled
};

/// Every choice, in the order the settings list them.
inline constexpr std::array<StillCaptureShortcut, 7> allStillCaptureShortcuts = {
    StillCaptureShortcut::print,
    StillCaptureShortcut::shiftPrint,
    StillCaptureShortcut::controlPrint,
    StillCaptureShortcut::superPrint,
    StillCaptureShortcut::controlShiftPrint,
    StillCaptureShortcut::superShiftPrint,
    StillCaptureShortcut::disabled};

/// The stored name ("print", …, "disabled") and back.
std::string_view stillCaptureShortcutName(StillCaptureShortcut shortcut);
std::optional<StillCaptureShortcut> stillCaptureShortcutFromName(std::string_view name);

/// The key and modifiers; none for `disabled`.
std::optional<HotKey> stillCaptureShortcutHotKey(StillCaptureShortcut shortcut);
/// "Print", "Shift–Print", …, "None".
QString stillCaptureShortcutTitle(StillCaptureShortcut shortcut);

} // namespace Ferrowind
