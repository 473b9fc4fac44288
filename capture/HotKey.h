#pragma once

#include <QString>
#include <Qt>

namespace Ferrowind {

/// A key with modifiers that a global shortcut listens for. Qt's modifier names stand for the keyboard's:
/// `Qt::MetaModifier` is the Super key.
struct HotKey {
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers;

    bool operator==(const HotKey&) const = default;
};

/// How the modifiers read in a title: Super, Ctrl, Alt, Shift in that order, joined with "–".
QString modifierText(Qt::KeyboardModifiers modifiers);
/// The modifiers and the key, for example Super–Shift–9 or Super–Alt–Shift–Enter.
QString hotKeyText(const HotKey& hotKey);

} // namespace Ferrowind
