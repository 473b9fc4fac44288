/*
 * Converts between HotKey values and the text that desktop shortcut settings use for triggers.
 * shortcutTrigger writes the modifiers in the fixed order of namedModifiers, then the key, joined
 * by '+'. readShortcutTrigger accepts both the angle-bracket and the plus forms, reads the last
 * part as the key and every earlier part as a modifier, ignores case, and rejects the whole text
 * if any part is unknown. The two tables drive both directions: the first spelling in each row is
 * the one written, and every spelling in a row is read.
 */
#include "PortalShortcutTrigger.h"

#include <QStringList>

#include <array>
#include <utility>

namespace Ferrowind {

namespace {

/// The keys with a name of more than one character, as the desktops spell them; the first is ours.
struct NamedKey {
    Qt::Key key;
    // Rows with fewer spellings are padded with nullptr, which the readers skip.
    std::array<const char*, 3> names;
};
constexpr NamedKey namedKeys[] = {
    {Qt::Key_Print, {"Print", "PrintScreen", "SysReq"}},
    {Qt::Key_Return, {"Return", "Enter", nullptr}},
    {Qt::Key_Escape, {"Escape", "Esc", nullptr}},
    {Qt::Key_Space, {"space", nullptr, nullptr}},
};

/// The modifiers as the portal's trigger format writes them, with the other names desktops use.
struct NamedModifier {
    Qt::KeyboardModifier modifier;
    std::array<const char*, 4> names;
};
// The row order is the order shortcutTrigger writes them in: LOGO, CTRL, ALT, SHIFT.
constexpr NamedModifier namedModifiers[] = {
    {Qt::MetaModifier, {"LOGO", "Meta", "Super", "Win"}},
    {Qt::ControlModifier, {"CTRL", "Control", "Primary", nullptr}},
    {Qt::AltModifier, {"ALT", nullptr, nullptr, nullptr}},
    {Qt::ShiftModifier, {"SHIFT", nullptr, nullptr, nullptr}},
};

/// The keyboard's name of a key, as the desktop's shortcut settings write it; empty for a key they have
/// no name for.
QString keyName(Qt::Key key) {
    // Qt's codes for digits and letters equal their ASCII upper-case codes, so Key_A becomes "a".
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) {
        return QString(QChar(key)).toLower();
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
        // Key_F1 to Key_F24 are consecutive codes, so Key_F5 becomes "F5".
        return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    }
    for (const NamedKey& named : namedKeys) {
        if (named.key == key) {
            return QString::fromLatin1(named.names[0]);
        }
    }
    return {};
}

std::optional<Qt::Key> keyFromName(const QString& name) {
    // A single ASCII letter or digit, upper-cased, is its Qt key code: "a" gives Key_A. Non-ASCII
    // characters fall through.
    if (name.size() == 1 && name.at(0).isLetterOrNumber() && name.at(0).unicode() < 128) {
        return static_cast<Qt::Key>(name.at(0).toUpper().unicode());
    }
    // "F12" gives Key_F12. "F0", "F25" and "Fx" fall through to the named keys, and a lone "f" was
    // already taken as Key_F above.
    if (name.size() > 1 && name.at(0).toUpper() == 'F') {
        bool isNumber = false;
        const int number = name.mid(1).toInt(&isNumber);
        if (isNumber && number >= 1 && number <= 24) {
            return static_cast<Qt::Key>(Qt::Key_F1 + number - 1);
        }
    }
    for (const NamedKey& named : namedKeys) {
        for (const char* spelling : named.names) {
            // Matching ignores case, so "print" and "ESC" are both read.
            if (spelling != nullptr && name.compare(QLatin1String(spelling), Qt::CaseInsensitive) == 0) {
                return named.key;
            }
        }
    }
    return std::nullopt;
}

std::optional<Qt::KeyboardModifier> modifierFromName(const QString& name) {
    for (const NamedModifier& named : namedModifiers) {
        for (const char* spelling : named.names) {
            if (spelling != nullptr && name.compare(QLatin1String(spelling), Qt::CaseInsensitive) == 0) {
                return named.modifier;
            }
        }
    }
    return std::nullopt;
}

} // namespace

QString shortcutTrigger(const HotKey& hotKey) {
    const QString key = keyName(hotKey.key);
    if (key.isEmpty()) {
        return {};
    }
    QStringList parts;
    // Modifiers missing from the table, such as the keypad flag, are dropped from the text.
    for (const NamedModifier& named : namedModifiers) {
        if (hotKey.modifiers.testFlag(named.modifier)) {
            parts.append(QString::fromLatin1(named.names[0]));
        }
    }
    parts.append(key);
    return parts.join('+');
}

std::optional<HotKey> readShortcutTrigger(const QString& description) {
    // "<Super><Shift>9" and "Super+Shift+9" name the same keys.
    QString text = description.trimmed();
    // "<Super><Shift>9" becomes "Super+Shift+9".
    text.replace('<', QString()).replace('>', '+');
    // An empty description splits into one empty part, which keyFromName then rejects.
    QStringList parts = text.split('+');
    if (parts.isEmpty()) {
        return std::nullopt;
    }
    // The trimming lets "Super + 9" be read like "Super+9".
    const std::optional<Qt::Key> key = keyFromName(parts.takeLast().trimmed());
    if (!key) {
        return std::nullopt;
    }
    HotKey hotKey{*key, {}};
    for (const QString& part : parts) {
        const std::optional<Qt::KeyboardModifier> modifier = modifierFromName(part.trimmed());
        if (!modifier) {
            return std::nullopt;
        }
        // A repeated modifier is OR-ed in again without effect.
        hotKey.modifiers |= *modifier;
    }
    return hotKey;
}

} // namespace Ferrowind
