#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace Ferrowind {

/// One entry of a menu as plain data, so that a menu can be compared in tests and built into any toolkit's
/// menu. Disabled entries are shown but do nothing.
struct MenuItem {
    enum class Kind {
        command, ///< runs `action`; a toggle or a choice of a picker when `checked` is set
        text,    ///< an inert line of text
        divider,
        section, ///< a heading that starts a group
        submenu, ///< opens `children`
    };

    Kind kind = Kind::command;
    QString title;
    /// The name of the symbol shown beside the title; empty for none.
    QString symbol;
    bool enabled = true;
    std::optional<bool> checked;
    /// One of a picker's choices: choosing it unchecks the others of its group.
    bool exclusive = false;
    /// The key that does the same, as shown at the right edge.
    QString shortcut;
    std::vector<MenuItem> children;
    std::function<void()> action;

    static MenuItem command(QString title, QString symbol, std::function<void()> action);
    /// A choice of a picker; consecutive choices form one picker.
    static MenuItem choice(QString title, bool checked, std::function<void()> action);
    static MenuItem toggle(QString title, bool checked, std::function<void()> action);
    static MenuItem text(QString title);
    static MenuItem divider();
    static MenuItem section(QString title);
    static MenuItem submenu(QString title, QString symbol, std::vector<MenuItem> children);

    /// The same item, disabled unless `condition` holds.
    MenuItem enabledWhen(bool condition) &&;
    MenuItem withShortcut(QString shortcut) &&;
};

} // namespace Ferrowind
