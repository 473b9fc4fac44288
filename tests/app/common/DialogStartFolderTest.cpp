/*
 * Tests the folder where file dialogs open: a Pictures default that is created when missing, and
 * the last folder the user chose, which is kept in preferences and used while it still exists.
 * DialogStartFolder reads and writes the preferences it is given, so a second instance on the same
 * preferences acts like a later start of the program. The last test opens the real folder dialog
 * through QtExportDialogs and checks both the starting folder and the stored choice.
 */
#include <app/common/DialogStartFolder.h>
#include <app/workspace/QtExportDialogs.h>
#include <support/MemoryPreferences.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Ferrowind;
using namespace Ferrowind::Testing;

namespace {

/// A home of its own with a Pictures folder that does not exist yet.
class DialogStartFolderTest : public testing::Test {
protected:
    // Pictures lies inside the temporary home and does not exist until the code under test creates
    // it.
    QString pictures() const { return m_home.filePath("Pictures"); }

    // The temporary home is deleted when the fixture is destroyed, so nothing carries over between
    // tests.
    QTemporaryDir m_home;
    MemoryPreferences m_preferences;
};

/// The file dialog open right now.
QFileDialog* openDialog() {
    // Finds the dialog among the visible top-level widgets, because chooseFolder gives no handle
    // to it and reports through a callback.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

} // namespace

TEST_F(DialogStartFolderTest, AMissingPicturesFolderIsMadeSoTheDialogCanChooseIt) {
    // folder() makes the missing Pictures directory before it returns the path, as the next two
    // checks show.
    const DialogStartFolder start(m_preferences, pictures());
    ASSERT_FALSE(QFileInfo::exists(pictures()));
    EXPECT_EQ(start.folder(), pictures());
    EXPECT_TRUE(QFileInfo(pictures()).isDir());
}

TEST_F(DialogStartFolderTest, TheLastChosenFolderWinsWhileItExists) {
    struct Case {
        const char* name;
        // An empty chosenFile means the case remembers a folder rather than a saved file.
        QString chosenFile; // empty: a folder was chosen
        QString chosenFolder;
        bool removeIt;
        QString expected;
    };
    const QString documents = m_home.filePath("Documents");
    ASSERT_TRUE(QDir().mkpath(documents));
    const Case cases[] = {
        {"a saved file", documents + "/shot.png", QString(), false, documents},
        {"a chosen folder", QString(), documents + "/", false, documents},
        {"a folder removed since", QString(), m_home.filePath("Gone"), true, pictures()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case shares m_preferences, so each case writes over what the case before it
        // remembered.
        DialogStartFolder start(m_preferences, pictures());
        if (c.chosenFile.isEmpty()) {
            ASSERT_TRUE(QDir().mkpath(c.chosenFolder));
            start.rememberFolder(c.chosenFolder);
        } else {
            start.rememberFile(c.chosenFile);
        }
        if (c.removeIt) {
            ASSERT_TRUE(QDir(c.chosenFolder).removeRecursively());
        }
        // A new start of the program remembers it too.
        EXPECT_EQ(DialogStartFolder(m_preferences, pictures()).folder(), c.expected);
    }
}

TEST_F(DialogStartFolderTest, TheFolderDialogOpensThereAndRemembersTheChoice) {
    const QString chosen = m_home.filePath("Exports");
    ASSERT_TRUE(QDir().mkpath(chosen));
    // The stored key is set directly so the dialog has a remembered folder to open in.
    m_preferences.setValue("lastDialogFolder", chosen);
    // The parent supplier returns no window, so the dialog opens without a parent.
    QtExportDialogs dialogs([] { return nullptr; }, m_preferences);
    std::optional<QString> answer;
    bool answered = false;
    dialogs.chooseFolder("Save All Parts", "", "Choose", "", [&](std::optional<QString> folder) {
        answered = true;
        answer = std::move(folder);
    });
    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // The directory is cleaned before comparison so separators or dots cannot make equal paths
    // differ.
    EXPECT_EQ(QDir::cleanPath(dialog->directory().absolutePath()), chosen);

    const QString other = m_home.filePath("Other");
    ASSERT_TRUE(QDir().mkpath(other));
    dialog->selectFile(other);
    static_cast<QDialog*>(dialog)->accept(); // the panel's Choose button
    // The callback is expected only after pending events are processed, which is why answered is
    // checked afterwards.
    QApplication::processEvents();
    ASSERT_TRUE(answered);
    ASSERT_TRUE(answer);
    // The choice is stored in cleaned form under the same key the dialog read from.
    EXPECT_EQ(m_preferences.value("lastDialogFolder").toString(), QDir::cleanPath(*answer));
}
