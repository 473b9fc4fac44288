#include "MenuBuilder.h"

#include <app/common/SymbolIcon.h>

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace Ferrowind {

namespace {

/// A title shown as it is: a single "&" would otherwise mark a mnemonic.
QString plain(const QString& title) {
    QString text = title;
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void addItems(QMenu& menu, const std::vector<MenuItem>& items) {
    // The picker the next choice joins; any other item ends it.
    QActionGroup* picker = nullptr;
    for (const MenuItem& item : items) {
        if (!item.exclusive) {
            picker = nullptr;
        }
        switch (item.kind) {
        case MenuItem::Kind::divider:
            menu.addSeparator();
            break;
        case MenuItem::Kind::section: {
            // A heading of its own: some styles draw a section as a bare separator.
            if (!menu.isEmpty()) {
                menu.addSeparator();
            }
            QAction* heading = menu.addAction(plain(item.title));
            heading->setEnabled(false);
            QFont font = heading->font();
            font.setBold(true);
            heading->setFont(font);
            break;
        }
        case MenuItem::Kind::text:
            menu.addAction(plain(item.title))->setEnabled(false);
            break;
        case MenuItem::Kind::submenu: {
            QMenu* submenu = menu.addMenu(symbolIcon(item.symbol), plain(item.title));
            submenu->setEnabled(item.enabled);
            addItems(*submenu, item.children);
            break;
        }
        case MenuItem::Kind::command: {
            QString text = plain(item.title);
            if (!item.shortcut.isEmpty()) {
                text += QLatin1Char('\t') + item.shortcut;
            }
            QAction* action = menu.addAction(symbolIcon(item.symbol), text);
            action->setEnabled(item.enabled && item.action);
            if (item.checked) {
                action->setCheckable(true);
                action->setChecked(*item.checked);
            }
            if (item.exclusive) {
                if (picker == nullptr) {
                    picker = new QActionGroup(&menu);
                }
                picker->addAction(action);
            }
            if (item.action) {
                QObject::connect(action, &QAction::triggered, action, [run = item.action] { run(); });
            }
            break;
        }
        }
    }
}

} // namespace

void buildMenu(QMenu& menu, const std::vector<MenuItem>& items) {
    menu.clear();
    // Submenus and pickers of the last build belong to the menu, not to its actions; they go too, once
    // the event that may be using them is handled.
    const QObjectList children = menu.children();
    for (QObject* child : children) {
        if (qobject_cast<QMenu*>(child) != nullptr || qobject_cast<QActionGroup*>(child) != nullptr) {
            child->deleteLater();
        }
    }
    addItems(menu, items);
}

} // namespace Ferrowind
