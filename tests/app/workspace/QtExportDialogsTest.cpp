#include <app/workspace/QtExportDialogs.h>
#include <support/MemoryPreferences.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Ferrowind;
using namespace Ferrowind::Testing;

namespace {

/// The panel that is open now; none when no panel is.
QFileDialog* openPanel() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* panel = qobject_cast<QFileDialog*>(widget); panel != nullptr && panel->isVisible()) {
            return panel;
        }
    }
    return nullptr;
}

/// The save panel of a PNG and the folder panel of all parts, each chosen in the same way.
struct Case {
    const char* name;
    bool folderPanel;
};
constexpr Case cases[] = {{"save panel", false}, {"folder panel", true}};

/// A Pictures folder of the test's own, named in the user's folder settings as the desktop names it.
class QtExportDialogsTest : public testing::Test {
protected:
    QtExportDialogsTest() : m_configHome(qgetenv("XDG_CONFIG_HOME")) {
        QFile userDirs(m_folder.filePath("user-dirs.dirs"));
        EXPECT_TRUE(userDirs.open(QIODevice::WriteOnly));
        userDirs.write("XDG_PICTURES_DIR=\"" + QFile::encodeName(pictures()) + "\"\n");
        userDirs.close();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_folder.path()));
        EXPECT_EQ(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), pictures());
    }
    ~QtExportDialogsTest() override {
        if (m_configHome.isNull()) {
            qunsetenv("XDG_CONFIG_HOME");
        } else {
            qputenv("XDG_CONFIG_HOME", m_configHome);
        }
    }

    QString pictures() const { return m_folder.filePath("Pictures"); }

    /// Opens a panel of `dialogs`; its answer goes to `m_answer`.
    QFileDialog* open(QtExportDialogs& dialogs, const Case& which) {
        const auto answer = [this](std::optional<QString> chosen) { m_answer = std::move(chosen); };
        if (which.folderPanel) {
            dialogs.chooseFolder(QStringLiteral("Save All Parts as PNGs"), QString(),
                                 QStringLiteral("Choose"), answer);
        } else {
            dialogs.chooseFile(ScreenshotExport::png, QStringLiteral("Screenshot.png"), answer);
        }
        QFileDialog* panel = openPanel();
        EXPECT_NE(panel, nullptr);
        return panel;
    }

    /// Chooses `folder` (the folder panel) or a file in it (the save panel) and closes the panel.
    void choose(QFileDialog* panel, const Case& which, const QString& folder) {
        if (which.folderPanel) {
            panel->setDirectory(folder);
            panel->selectFile(folder);
        } else {
            panel->setDirectory(folder);
            panel->selectFile(QDir(folder).filePath("chosen.png"));
        }
        // As the accept button does: the panel checks the choice first.
        static_cast<QDialog*>(panel)->accept();
        QApplication::processEvents();
    }

    QTemporaryDir m_folder;
    const QByteArray m_configHome;
    MemoryPreferences m_preferences;
    QtExportDialogs m_dialogs{m_preferences, [] { return nullptr; }};
    std::optional<QString> m_answer;
};

TEST_F(QtExportDialogsTest, APanelStartsInTheFolderChosenLastElseInPictures) {
    for (const Case& which : cases) {
        SCOPED_TRACE(which.name);
        m_preferences.setValue(QString::fromLatin1(PreferenceKey::lastExportFolder), QVariant());
        ASSERT_TRUE(QDir().mkpath(pictures()));
        const QString chosenFolder = m_folder.filePath(which.name);
        ASSERT_TRUE(QDir().mkpath(chosenFolder));

        QFileDialog* first = open(m_dialogs, which);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->directory().absolutePath(), QDir(pictures()).absolutePath()) << "nothing chosen yet";
        choose(first, which, chosenFolder);
        ASSERT_TRUE(m_answer);

        // The next panel, and the first one after a restart (the preferences kept), start there.
        QFileDialog* next = open(m_dialogs, which);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->directory().absolutePath(), chosenFolder);
        next->reject();
        QApplication::processEvents();
        EXPECT_EQ(m_answer, std::nullopt);
        QtExportDialogs restarted(m_preferences, [] { return nullptr; });
        QFileDialog* afterRestart = open(restarted, which);
        ASSERT_NE(afterRestart, nullptr);
        EXPECT_EQ(afterRestart->directory().absolutePath(), chosenFolder)
            << "a cancelled panel changes nothing";
        afterRestart->reject();
        QApplication::processEvents();

        // A folder removed since is not offered.
        ASSERT_TRUE(QDir(chosenFolder).removeRecursively());
        QFileDialog* afterRemoval = open(m_dialogs, which);
        ASSERT_NE(afterRemoval, nullptr);
        EXPECT_EQ(afterRemoval->directory().absolutePath(), QDir(pictures()).absolutePath());
        afterRemoval->reject();
        QApplication::processEvents();

        // Nor a Pictures folder that is missing: the panel starts at home.
        ASSERT_TRUE(QDir(pictures()).removeRecursively());
        QFileDialog* withoutPictures = open(m_dialogs, which);
        ASSERT_NE(withoutPictures, nullptr);
        EXPECT_EQ(withoutPictures->directory().absolutePath(), QDir::home().absolutePath());
        withoutPictures->reject();
        QApplication::processEvents();
    }
}

} // namespace
