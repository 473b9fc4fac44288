#include <app/capture/CaptureWindowPicker.h>

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QTest>

using namespace Ferrowind;

namespace {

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

    picker.setSearchText("NOTES");
    EXPECT_EQ(picker.shownWindows(), (std::vector<WindowID>{1, 3}));
    picker.setSearchText("overf");
    EXPECT_EQ(picker.shownWindows(), (std::vector<WindowID>{2}));

    auto* list = picker.findChild<QListWidget*>();
    list->setCurrentRow(0);
    EXPECT_TRUE(picker.canCapture());
    picker.accept();
    EXPECT_EQ(picker.chosenWindow(), WindowID{2});
}

TEST(CaptureWindowPickerTest, DownFromTheSearchFieldSelectsTheFirstMatch) {
    CaptureWindowPicker picker(
        {choice(1, "Release notes", "Firefox"), choice(2, "notes.txt", "Text Editor")});
    auto* search = picker.findChild<QLineEdit*>();
    QTest::keyClicks(search, "editor");
    QTest::keyClick(search, Qt::Key_Down);
    ASSERT_TRUE(picker.canCapture());
    picker.accept();
    EXPECT_EQ(picker.chosenWindow(), WindowID{2});
}

TEST(CaptureWindowPickerTest, CancellingChoosesNothing) {
    CaptureWindowPicker picker({choice(1, "Release notes", "Firefox")});
    picker.findChild<QListWidget*>()->setCurrentRow(0);
    picker.reject();
    EXPECT_EQ(picker.chosenWindow(), std::nullopt);
}
