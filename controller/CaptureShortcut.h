#pragma once

#include <capture/HotKey.h>

#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace Ferrowind {

/// The global shortcut that starts a scrolling capture, chosen from a fixed list.
enum class CaptureShortcut { commandShiftNine, commandShiftZero, controlShiftS, controlShiftNine, disabled };

/// Every choice, in the order the settings list them.
inline constexpr std::array<CaptureShortcut, 5> allCaptureShortcuts = {
    CaptureShortcut::commandShiftNine, CaptureShortcut::commandShiftZero, CaptureShortcut::controlShiftS,
    CaptureShortcut::controlShiftNine, CaptureShortcut::disabled};

/// The stored name ("commandShiftNine", …, "disabled") and back.
std::string_view captureShortcutName(CaptureShortcut shortcut);
std::optional<CaptureShortcut> captureShortcutFromName(std::string_view name);

/// The key and modifiers; none for `disabled`.
std::optional<HotKey> captureShortcutHotKey(CaptureShortcut shortcut);
/// "Super–Shift–9", …, "None".
QString captureShortcutTitle(CaptureShortcut shortcut);

} // namespace Ferrowind
