/*
 * Checks the lookup tables for the start shortcut and the scrolling-action shortcut: each value's
 * stored name, the reverse lookup from that name, the title shown to the user and the HotKey it
 * registers.
 */
#include <controller/CaptureShortcut.h>
#include <controller/ScrollingActionShortcut.h>

#include <gtest/gtest.h>

using namespace Ferrowind;

TEST(CaptureShortcutTest, NamesAndTitlesNameTheLinuxKeys) {
    struct Case {
        CaptureShortcut shortcut;
        std::string_view name;
        const char* title;
    };
    // Titles join keys with an en dash, hence QString::fromUtf8; "Super" is shown for the Meta
    // modifier of the hot key.
    const Case cases[] = {
        {CaptureShortcut::commandShiftNine, "commandShiftNine", "Super–Shift–9"},
        {CaptureShortcut::commandShiftZero, "commandShiftZero", "Super–Shift–0"},
        {CaptureShortcut::controlShiftS, "controlShiftS", "Ctrl–Shift–S"},
        {CaptureShortcut::controlShiftNine, "controlShiftNine", "Ctrl–Shift–9"},
        {CaptureShortcut::disabled, "disabled", "None"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(captureShortcutName(c.shortcut), c.name);
        EXPECT_EQ(captureShortcutFromName(c.name), c.shortcut);
        EXPECT_EQ(captureShortcutTitle(c.shortcut), QString::fromUtf8(c.title));
    }
    // Name lookup is case-sensitive, so a capitalised name is not found.
    EXPECT_EQ(captureShortcutFromName("CommandShiftNine"), std::nullopt);
    EXPECT_EQ(captureShortcutHotKey(CaptureShortcut::controlShiftS),
              (HotKey{Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier}));
}

TEST(CaptureShortcutTest, ActionTitlesJoinTheModifiersWithTheActionsKey) {
    struct Case {
        ScrollingActionShortcut shortcut;
        std::string_view name;
        const char* autoScroll;
        const char* finish;
    };
    // An action title puts the choice's modifiers before the action's key, A for auto-scroll and
    // Enter for finish; disabled reads None for both.
    const Case cases[] = {
        {ScrollingActionShortcut::standard, "standard", "Super–Alt–Shift–A", "Super–Alt–Shift–Enter"},
        {ScrollingActionShortcut::controlShift, "controlShift", "Ctrl–Shift–A", "Ctrl–Shift–Enter"},
        {ScrollingActionShortcut::commandOption, "commandOption", "Super–Alt–A", "Super–Alt–Enter"},
        {ScrollingActionShortcut::disabled, "disabled", "None", "None"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scrollingActionShortcutName(c.shortcut), c.name);
        EXPECT_EQ(scrollingActionShortcutFromName(c.name), c.shortcut);
        EXPECT_EQ(scrollingActionShortcutTitle(c.shortcut, ScrollingCaptureAction::autoScroll),
                  QString::fromUtf8(c.autoScroll));
        EXPECT_EQ(scrollingActionShortcutTitle(c.shortcut, ScrollingCaptureAction::finish),
                  QString::fromUtf8(c.finish));
    }
    // The "Enter" of the title is Qt::Key_Return in the hot key.
    EXPECT_EQ(scrollingActionHotKey(ScrollingActionShortcut::standard, ScrollingCaptureAction::finish),
              (HotKey{Qt::Key_Return, Qt::MetaModifier | Qt::AltModifier | Qt::ShiftModifier}));
}
