/*
 * Tests the window picker dialog: it lists the windows it is given, filters them by the search
 * text and reports the chosen window only when the dialog is accepted. The tests drive it both
 * through its own methods (setSearchText, accept, reject) and through its child widgets (the list,
 * the search field and the application label). A contrast helper checks that the application-name
 * label stays readable against the list background when the application palette changes between
 * light and dark.
 */
#include <app/capture/CaptureWindowPicker.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

using namespace Ferrowind;

namespace {

// Builds a picker entry whose fourth field is always zero, so only id, title and application
// differ between entries.
WindowChoice choice(WindowID id, const QString& title, const QString& application) {
    return {id, title, application, 0};
}

} // namespace

TEST(CaptureWindowPickerTest, TheListFollowsTheSearchAndCapturesTheSelectedWindow) {
    CaptureWindowPicker picker({choice(1, "Release notes", "Firefox"), choice(2, "Överföring", "Files"),
                                choice(3, "notes.txt", "Text Editor")});
    EXPECT_EQ(picker.windowTitle(), "Capture Window");
    EXPECT_EQ(picker.size(), QSize(470, 400));
    EXPECT_EQ(picker.shownWindows(), (std::vector<WindowID>{1, 2, 3}));
    EXPECT_FALSE(picker.canCapture());

    // The search ignores case: "NOTES" matches both "Release notes" and "notes.txt", and it does
    // not match the application name "Text Editor".
    picker.setSearchText("NOTES");
    EXPECT_EQ(picker.shownWindows(), (std::vector<WindowID>{1, 3}));
    // "overf" finds "Överföring", so the match also ignores the diaeresis on the O.
    picker.setSearchText("overf");
    EXPECT_EQ(picker.shownWindows(), (std::vector<WindowID>{2}));

    auto* list = picker.findChild<QListWidget*>();
    // After filtering, row 0 is the only shown window, which is window 2.
    list->setCurrentRow(0);
    EXPECT_TRUE(picker.canCapture());
    picker.accept();
    EXPECT_EQ(picker.chosenWindow(), WindowID{2});
}

TEST(CaptureWindowPickerTest, DownFromTheSearchFieldSelectsTheFirstMatch) {
    CaptureWindowPicker picker(
        {choice(1, "Release notes", "Firefox"), choice(2, "notes.txt", "Text Editor")});
    auto* search = picker.findChild<QLineEdit*>();
    // "editor" matches only the application name "Text Editor", so the search covers applications
    // as well as titles.
    QTest::keyClicks(search, "editor");
    // Down in the search field moves the selection to the first match, which makes canCapture true
    // without a click in the list.
    QTest::keyClick(search, Qt::Key_Down);
    ASSERT_TRUE(picker.canCapture());
    picker.accept();
    EXPECT_EQ(picker.chosenWindow(), WindowID{2});
}

/// The contrast ratio of two colours as the accessibility guidelines define it (1 … 21).
double contrast(const QColor& first, const QColor& second) {
    // Relative luminance: each channel is linearised, then weighted so that green counts most and
    // blue least.
    const auto luminance = [](const QColor& colour) {
        const auto linear = [](double channel) {
            // Small channel values are on the straight part of the sRGB curve and are divided by
            // 12.92; larger values follow the 2.4 power curve.
            return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
               0.0722 * linear(colour.blueF());
    };
    const double lighter = std::max(luminance(first), luminance(second));
    const double darker = std::min(luminance(first), luminance(second));
    // The 0.05 keeps the ratio finite for pure black; white on black gives 1.05 / 0.05 = 21, and
    // equal colours give 1.
    return (lighter + 0.05) / (darker + 0.05);
}

TEST(CaptureWindowPickerTest, ApplicationNamesAreReadableInLightAndDarkPalettes) {
    QPalette dark;
    dark.setColor(QPalette::Base, QColor(36, 36, 36));
    dark.setColor(QPalette::Text, QColor(238, 238, 238));
    dark.setColor(QPalette::WindowText, QColor(238, 238, 238));
    dark.setColor(QPalette::Window, QColor(48, 48, 48));
    // The starting application palette is kept so it can be restored at the end, since setPalette
    // changes the whole application for every later test.
    const QPalette light = QApplication::palette();
    for (const auto& [name, palette] : {std::pair{"light", light}, std::pair{"dark", dark}}) {
        SCOPED_TRACE(name);
        QApplication::setPalette(palette);
        CaptureWindowPicker picker({choice(1, "Release notes", "Firefox")});
        const auto* application = picker.findChild<QLabel*>("application");
        ASSERT_NE(application, nullptr);
        const QColor background = picker.findChild<QListWidget*>()->palette().color(QPalette::Base);
        const QColor title = application->palette().color(QPalette::WindowText);
        EXPECT_GE(contrast(title, background), 4.5);
        // The application label must use a colour other than the list's text colour, so it differs
        // from the window title.
        EXPECT_NE(title, picker.palette().color(QPalette::Text)) << "still told apart from the title";
    }
    QApplication::setPalette(light);
}

TEST(CaptureWindowPickerTest, CancellingChoosesNothing) {
    CaptureWindowPicker picker({choice(1, "Release notes", "Firefox")});
    picker.findChild<QListWidget*>()->setCurrentRow(0);
    // Although a row is selected, reject leaves chosenWindow empty.
    picker.reject();
    EXPECT_EQ(picker.chosenWindow(), std::nullopt);
}
