/*
 * Builds each kind of menu entry as plain data through static factories, with toggle built on
 * command and choice built on toggle, so a choice carries a symbol-less title, a checked state and
 * the exclusive flag at once. The two rvalue-qualified modifiers change a freshly built item and
 * move it on, so they chain straight onto a factory's result.
 */
#include "MenuItem.h"

namespace Ferrowind {

MenuItem MenuItem::command(QString title, QString symbol, std::function<void()> action) {
    MenuItem item;
    item.title = std::move(title);
    item.symbol = std::move(symbol);
    item.action = std::move(action);
    return item;
}

MenuItem MenuItem::choice(QString title, bool checked, std::function<void()> action) {
    MenuItem item = toggle(std::move(title), checked, std::move(action));
    item.exclusive = true;
    return item;
}

MenuItem MenuItem::toggle(QString title, bool checked, std::function<void()> action) {
    // Passing an empty symbol leaves toggles and choices without one, since only the checked state
    // marks them.
    MenuItem item = command(std::move(title), QString(), std::move(action));
    item.checked = checked;
    return item;
}

MenuItem MenuItem::text(QString title) {
    MenuItem item;
    item.kind = Kind::text;
    item.title = std::move(title);
    item.enabled = false;
    return item;
}

MenuItem MenuItem::divider() {
    MenuItem item;
    item.kind = Kind::divider;
    return item;
}

MenuItem MenuItem::section(QString title) {
    MenuItem item;
    item.kind = Kind::section;
    item.title = std::move(title);
    return item;
}

MenuItem MenuItem::submenu(QString title, QString symbol, std::vector<MenuItem> children) {
    MenuItem item;
    item.kind = Kind::submenu;
    item.title = std::move(title);
    item.symbol = std::move(symbol);
    item.children = std::move(children);
    return item;
}

MenuItem MenuItem::enabledWhen(bool condition) && {
    // Ands with the current state: a text item, built disabled, stays disabled even after
    // enabledWhen(true), and enabledWhen(false) then enabledWhen(true) leaves any item disabled.
    enabled = enabled && condition;
    return std::move(*this);
}

MenuItem MenuItem::withShortcut(QString text) && {
    shortcut = std::move(text);
    return std::move(*this);
}

} // namespace Ferrowind
