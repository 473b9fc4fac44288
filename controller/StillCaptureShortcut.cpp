/*
 * Maps each still-capture shortcut choice to its stored name, to a hot key on the Print key, and
 * to a title. One private switch supplies the modifiers, and both the hot key and its title are
 * built from it. So disabled gives no hot key and the title "None", while every other choice keeps
 * Print as its key.
 */
#include "StillCaptureShortcut.h"

#include <common/NameTable.h>

namespace Ferrowind {

namespace {

constexpr NameTable<StillCaptureShortcut, 7> names{{
    {StillCaptureShortcut::print, "print"},
    {StillCaptureShortcut::shiftPrint, "shiftPrint"},
    {StillCaptureShortcut::controlPrint, "controlPrint"},
    {StillCaptureShortcut::superPrint, "superPrint"},
    {StillCaptureShortcut::controlShiftPrint, "controlShiftPrint"},
    {StillCaptureShortcut::superShiftPrint, "superShiftPrint"},
    {StillCaptureShortcut::disabled, "disabled"},
}};

// Print alone is a real choice: it returns NoModifier, an engaged but empty set, which differs
// from the empty optional that marks disabled.
std::optional<Qt::KeyboardModifiers> modifiers(StillCaptureShortcut shortcut) {
    switch (shortcut) {
    case StillCaptureShortcut::print:
        return Qt::NoModifier;
    case StillCaptureShortcut::shiftPrint:
        return Qt::ShiftModifier;
    case StillCaptureShortcut::controlPrint:
        return Qt::ControlModifier;
    case StillCaptureShortcut::superPrint:
        return Qt::MetaModifier;
    case StillCaptureShortcut::controlShiftPrint:
        return Qt::ControlModifier | Qt::ShiftModifier;
    case StillCaptureShortcut::superShiftPrint:
        return Qt::MetaModifier | Qt::ShiftModifier;
    case StillCaptureShortcut::disabled:
        break;
    }
    return std::nullopt;
}

} // namespace

std::string_view stillCaptureShortcutName(StillCaptureShortcut shortcut) {
    return nameOf(names, shortcut);
}

std::optional<StillCaptureShortcut> stillCaptureShortcutFromName(std::string_view name) {
    return enumFromName(names, name);
}

std::optional<HotKey> stillCaptureShortcutHotKey(StillCaptureShortcut shortcut) {
    const std::optional<Qt::KeyboardModifiers> held = modifiers(shortcut);
    if (!held) {
        return std::nullopt;
    }
    // For example, superShiftPrint gives Print with Meta and Shift held.
    return HotKey{Qt::Key_Print, *held};
}

QString stillCaptureShortcutTitle(StillCaptureShortcut shortcut) {
    const std::optional<HotKey> hotKey = stillCaptureShortcutHotKey(shortcut);
    return hotKey ? hotKeyText(*hotKey) : QStringLiteral("None");
}

} // namespace Ferrowind
