/*
 * Maps each scrolling-action shortcut choice to its stored name, to the modifiers it adds to an
 * action's key, and to the resulting hot key and its title. The modifiers come from one private
 * switch, so a hot key and its title always agree. `disabled` yields no hot key and the title
 * "None".
 */
#include "ScrollingActionShortcut.h"

#include <common/NameTable.h>

namespace Ferrowind {

namespace {

constexpr NameTable<ScrollingActionShortcut, 4> names{{
    {ScrollingActionShortcut::standard, "standard"},
    {ScrollingActionShortcut::controlShift, "controlShift"},
    {ScrollingActionShortcut::commandOption, "commandOption"},
    {ScrollingActionShortcut::disabled, "disabled"},
}};

// Both actions share the same modifiers; for example, controlShift with finish gives Return with
// Control and Shift held.
std::optional<Qt::KeyboardModifiers> modifiers(ScrollingActionShortcut shortcut) {
    switch (shortcut) {
    case ScrollingActionShortcut::standard:
        return Qt::MetaModifier | Qt::AltModifier | Qt::ShiftModifier;
    case ScrollingActionShortcut::controlShift:
        return Qt::ControlModifier | Qt::ShiftModifier;
    case ScrollingActionShortcut::commandOption:
        return Qt::MetaModifier | Qt::AltModifier;
    case ScrollingActionShortcut::disabled:
        break;
    }
    // Reached for disabled, and for any value outside the enumeration.
    return std::nullopt;
}

} // namespace

std::string_view scrollingActionShortcutName(ScrollingActionShortcut shortcut) {
    return nameOf(names, shortcut);
}

std::optional<ScrollingActionShortcut> scrollingActionShortcutFromName(std::string_view name) {
    return enumFromName(names, name);
}

std::optional<HotKey> scrollingActionHotKey(ScrollingActionShortcut shortcut, ScrollingCaptureAction action) {
    const std::optional<Qt::KeyboardModifiers> mask = modifiers(shortcut);
    if (!mask) {
        return std::nullopt;
    }
    return HotKey{scrollingCaptureActionKey(action), *mask};
}

QString scrollingActionShortcutTitle(ScrollingActionShortcut shortcut, ScrollingCaptureAction action) {
    const std::optional<HotKey> hotKey = scrollingActionHotKey(shortcut, action);
    return hotKey ? hotKeyText(*hotKey) : QStringLiteral("None");
}

} // namespace Ferrowind
