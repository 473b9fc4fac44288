#pragma once

#include <capture/HotKey.h>

#include <QString>

#include <optional>

namespace Ferrowind {

/// The keys of `hotKey` as the desktop's shortcut settings write them ("LOGO+SHIFT+9", "CTRL+Print"); empty
/// for a key they have no name for.
QString shortcutTrigger(const HotKey& hotKey);

/// The keys a desktop's description of a bound shortcut names ("Meta+Shift+9", "Ctrl+Return",
/// "<Super><Shift>9"); absent where a part of it is not a name we know, as a key that the keyboard layout
/// describes by its shifted symbol ("Meta+(").
std::optional<HotKey> readShortcutTrigger(const QString& description);

} // namespace Ferrowind
