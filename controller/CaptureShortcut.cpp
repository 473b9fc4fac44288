#include "CaptureShortcut.h"

namespace Ferrowind {

std::string_view captureShortcutName(CaptureShortcut shortcut) {
    switch (shortcut) {
    case CaptureShortcut::commandShiftNine:
        return "commandShiftNine";
    case CaptureShortcut::commandShiftZero:
        return "commandShiftZero";
    case CaptureShortcut::controlShiftS:
        return "controlShiftS";
    case CaptureShortcut::controlShiftNine:
        return "controlShiftNine";
    case CaptureShortcut::disabled:
        return "disabled";
    }
    return "disabled";
}

std::optional<CaptureShortcut> captureShortcutFromName(std::string_view name) {
    for (const CaptureShortcut shortcut : allCaptureShortcuts) {
        if (captureShortcutName(shortcut) == name) {
            return shortcut;
        }
    }
    return std::nullopt;
}

std::optional<HotKey> captureShortcutHotKey(CaptureShortcut shortcut) {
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
        break;
    }
    return std::nullopt;
}

QString captureShortcutTitle(CaptureShortcut shortcut) {
    const std::optional<HotKey> hotKey = captureShortcutHotKey(shortcut);
    return hotKey ? hotKeyText(*hotKey) : QStringLiteral("None");
}

} // namespace Ferrowind
