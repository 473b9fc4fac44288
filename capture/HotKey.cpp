/*
 * Builds the text a title shows for a global shortcut: the set modifier names in a fixed order,
 * then the key, joined with an en dash.
 */
#include "HotKey.h"

#include <QStringList>

namespace Ferrowind {

namespace {

QString keyText(Qt::Key key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        return QStringLiteral("Enter");
    }
    if (key == Qt::Key_Print) {
        return QStringLiteral("Print");
    }
    // Any other key becomes the one character whose code is the key's value, which is how Qt
    // numbers printable keys: Key_9 reads as 9.
    return QString(QChar(static_cast<char16_t>(key)));
}

} // namespace

QString modifierText(Qt::KeyboardModifiers modifiers) {
    QStringList names;
    if (modifiers.testFlag(Qt::MetaModifier)) {
        names << QStringLiteral("Super");
    }
    if (modifiers.testFlag(Qt::ControlModifier)) {
        names << QStringLiteral("Ctrl");
    }
    if (modifiers.testFlag(Qt::AltModifier)) {
        names << QStringLiteral("Alt");
    }
    if (modifiers.testFlag(Qt::ShiftModifier)) {
        names << QStringLiteral("Shift");
    }
    return names.join(QStringLiteral("–"));
}

QString hotKeyText(const HotKey& hotKey) {
    const QString modifiers = modifierText(hotKey.modifiers);
    const QString key = keyText(hotKey.key);
    // No modifiers leaves an empty string, so the key stands alone without a leading dash.
    return modifiers.isEmpty() ? key : modifiers + QStringLiteral("–") + key;
}

} // namespace Ferrowind
