/*
 * Tests buildMenu, which turns a list of MenuItem values (plain text, a submenu of exclusive
 * choices, a command with a shortcut) into the actions of a QMenu. Building the same menu three
 * times must leave only the last build's contents.
 */
#include <app/shell/MenuBuilder.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>

#include <gtest/gtest.h>

namespace Ferrowind {
namespace {

// The choice callbacks hold chosen by reference, so it must outlive the menu's actions.
std::vector<MenuItem> pickerMenu(int& chosen) {
    std::vector<MenuItem> speeds;
    speeds.push_back(MenuItem::choice("Normal", true, [&chosen] { chosen = 0; }));
    speeds.push_back(MenuItem::choice("Slow", false, [&chosen] { chosen = 1; }));
    std::vector<MenuItem> items;
    // The builder doubles the ampersand so Qt shows it literally instead of using it as a
    // mnemonic. Text items come out disabled.
    items.push_back(MenuItem::text("Tom & Jerry"));
    items.push_back(MenuItem::submenu("Scroll Speed", "speedometer", std::move(speeds)));
    items.push_back(
        MenuItem::command("Finish", "checkmark", [] {}).enabledWhen(false).withShortcut("Ctrl–A"));
    return items;
}

TEST(MenuBuilderTest, BuildsTextsPickersAndShortcutsAndReplacesThemWhole) {
    QMenu menu;
    int chosen = -1;
    for (int build = 0; build < 3; ++build) {
        buildMenu(menu, pickerMenu(chosen));
        // Flushes deferred deletions so that anything an earlier build scheduled for deletion is
        // gone before the children are counted at the end.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const QList<QAction*> actions = menu.actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), "Tom && Jerry");
    EXPECT_FALSE(actions[0]->isEnabled());
    EXPECT_EQ(actions[2]->text(), "Finish\tCtrl–A");
    EXPECT_FALSE(actions[2]->isEnabled());

    QMenu* speed = actions[1]->menu();
    ASSERT_NE(speed, nullptr);
    const QList<QAction*> choices = speed->actions();
    ASSERT_EQ(choices.size(), 2);
    // Both choices share one action group, so triggering Slow unchecks Normal and runs its
    // callback.
    ASSERT_NE(choices[0]->actionGroup(), nullptr);
    EXPECT_EQ(choices[0]->actionGroup(), choices[1]->actionGroup());
    EXPECT_TRUE(choices[0]->isChecked());
    choices[1]->trigger();
    EXPECT_EQ(chosen, 1);
    EXPECT_FALSE(choices[0]->isChecked());

    // Earlier builds left nothing behind.
    EXPECT_EQ(menu.findChildren<QMenu*>(Qt::FindDirectChildrenOnly).size(), 1);
}

} // namespace
} // namespace Ferrowind
