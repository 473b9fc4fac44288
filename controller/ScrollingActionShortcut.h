#pragma once

#include <capture/HotKey.h>
#include <controller/ScrollingCaptureAction.h>

#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace Ferrowind {

/// The modifiers of both scrolling-capture actions, chosen from a fixed list.
enum class ScrollingActionShortcut { standard, controlShift, commandOption, disabled };

/// Every choice, in the order the settings list them.
inline constexpr std::array<ScrollingActionShortcut, 4> allScrollingActionShortcuts = {
    ScrollingActionShortcut::standard, ScrollingActionShortcut::controlShift,
    ScrollingActionShortcut::commandOption, ScrollingActionShortcut::disabled};

/// The stored name ("standard", …, "disabled") and back.
std::string_view scrollingActionShortcutName(ScrollingActionShortcut shortcut);
std::optional<ScrollingActionShortcut> scrollingActionShortcutFromName(std::string_view name);

/// The action's key with these modifiers; none for `disabled`.
std::optional<HotKey> scrollingActionHotKey(ScrollingActionShortcut shortcut, ScrollingCaptureAction action);
/// "Super–Alt–Shift–A", …, "None".
QString scrollingActionShortcutTitle(ScrollingActionShortcut shortcut, ScrollingCaptureAction action);

} // namespace Ferrowind
