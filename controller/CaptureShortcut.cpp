/*
 * Maps each CaptureShortcut to the name stored in preferences and back through one NameTable. It
 * also maps each choice to the key and modifiers it binds, and to a title for the settings.
 * disabled binds nothing and is titled None.
 */
#include "CaptureShortcut.h"

#include <common/NameTable.h>

namespace Ferrowind {

namespace {

// The table has five entries, one for each enum value.
constexpr NameTable<CaptureShortcut, 5> names{{
    {CaptureShortcut::commandShiftNine, "commandShiftNine"},
    {CaptureShortcut::commandShiftZero, "commandShiftZero"},
    {CaptureShortcut::controlShiftS, "controlShiftS"},
    {CaptureShortcut::controlShiftNine, "controlShiftNine"},
    {CaptureShortcut::disabled, "disabled"},
}};

} // namespace

std::string_view captureShortcutName(CaptureShortcut shortcut) {
    return nameOf(names, shortcut);
}

std::optional<CaptureShortcut> captureShortcutFromName(std::string_view name) {
    return enumFromName(names, name);
}

std::optional<HotKey> captureShortcutHotKey(CaptureShortcut shortcut) {
    // The command choices bind Meta with Shift; the control choices bind Control with Shift.
    const Qt::KeyboardModifiers superShift = Qt::MetaModifier | Qt::ShiftModifier;
    const Qt::KeyboardModifiers controlShift = Qt::ControlModifier | Qt::ShiftModifier;
    switch (shortcut) {
    case CaptureShortcut::commandShiftNine:
        return HotKey{Qt::Key_9, superShift};
    case CaptureShortcut::commandShiftZero:
        return HotKey{Qt::Key_0, superShift};
    case CaptureShortcut::controlShiftS:
        return HotKey{Qt::Key_S, controlShift};
    case CaptureShortcut::controlShiftNine:
        return HotKey{Qt::Key_9, controlShift};
    case CaptureShortcut::disabled:
        // disabled, and any value outside the enum, fall through to no hot key.
        break;
    }
    return std::nullopt;
}

QString captureShortcutTitle(CaptureShortcut shortcut) {
    const std::optional<HotKey> hotKey = captureShortcutHotKey(shortcut);
    return hotKey ? hotKeyText(*hotKey) : QStringLiteral("None");
}

} // namespace Ferrowind
