#include "ScrollingActionShortcut.h"

namespace Ferrowind {

namespace {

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
    return std::nullopt;
}

} // namespace

std::string_view scrollingActionShortcutName(ScrollingActionShortcut shortcut) {
    switch (shortcut) {
    case ScrollingActionShortcut::standard:
        return "standard";
    case ScrollingActionShortcut::controlShift:
        return "controlShift";
    case ScrollingActionShortcut::commandOption:
        return "commandOption";
    case ScrollingActionShortcut::disabled:
        return "disabled";
    }
    return "disabled";
}

std::optional<ScrollingActionShortcut> scrollingActionShortcutFromName(std::string_view name) {
    for (const ScrollingActionShortcut shortcut : allScrollingActionShortcuts) {
        if (scrollingActionShortcutName(shortcut) == name) {
            return shortcut;
        }
    }
    return std::nullopt;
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
