/*
 * Tests the login autostart entry: a desktop file that runs the program when switched on and is
 * deleted when switched off. isEnabled reports on when the file exists and carries no switch-off
 * key, whatever tool wrote it. setEnabled returns a result that holds an error when the folder
 * cannot be made. Each test uses its own temporary configuration folder.
 */
#include <app/shell/AutostartEntry.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace Ferrowind {
namespace {

class AutostartEntryTest : public testing::Test {
protected:
    // Stops the test if the temporary folder could not be created, because every path below
    // depends on it.
    void SetUp() override { ASSERT_TRUE(m_config.isValid()); }

    QString folder() const { return m_config.filePath("autostart"); }

    // Writes raw bytes where the entry lives, to imitate files left by settings panels; the folder
    // is made first and the result of mkpath is not checked.
    void writeEntry(const QByteArray& text) {
        QDir().mkpath(folder());
        QFile file(AutostartEntry(folder()).path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QTemporaryDir m_config;
};

TEST_F(AutostartEntryTest, SwitchingOnWritesADesktopEntryThatStartsTheProgramAndOffRemovesIt) {
    const AutostartEntry entry(folder());
    // The autostart folder does not exist yet, and that counts as off.
    EXPECT_FALSE(entry.isEnabled()) << "no folder, no entry";
    ASSERT_TRUE(entry.setEnabled(true));
    EXPECT_TRUE(entry.isEnabled());
    EXPECT_EQ(QFileInfo(entry.path()).fileName(), "io.github.ferrowind.Ferrowind.desktop");
    // A desktop entry has the same group and key syntax as an INI file, so QSettings can read it
    // back.
    QSettings written(entry.path(), QSettings::IniFormat);
    written.beginGroup("Desktop Entry");
    EXPECT_EQ(written.value("Type").toString(), "Application");
    EXPECT_EQ(written.value("Exec").toString(), "ferrowind");
    // Hidden files are listed too, so a leftover temporary file from writing would make this check
    // fail.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(entry.path()).fileName()})
        << "nothing else is left in the folder";

    // A second switch-on overwrites the entry instead of adding one beside it.
    ASSERT_TRUE(entry.setEnabled(true)) << "switching on twice keeps one entry";
    ASSERT_TRUE(entry.setEnabled(false));
    EXPECT_FALSE(QFile::exists(entry.path()));
    EXPECT_FALSE(entry.isEnabled());
    // Switching off when the file is already gone still succeeds.
    EXPECT_TRUE(entry.setEnabled(false)) << "an entry that is gone already is no failure";
}

TEST_F(AutostartEntryTest, AnEntrySwitchedOffInsideIsOffAndSwitchingOnReplacesIt) {
    const struct Case {
        const char* name;
        QByteArray text;
        bool enabled;
    } cases[] = {
        {"ours", "[Desktop Entry]\nType=Application\nExec=ferrowind\n", true},
        {"hidden by a settings panel", "[Desktop Entry]\nType=Application\nExec=ferrowind\nHidden=true\n",
         false},
        {"switched off by GNOME", "[Desktop Entry]\nExec=ferrowind\nX-GNOME-Autostart-enabled=false\n",
         false},
        {"switched off with spaces around", "[Desktop Entry]\n  Hidden=true  \n", false},
        {"empty", "", true},
    };
    const AutostartEntry entry(folder());
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        writeEntry(testCase.text);
        EXPECT_EQ(entry.isEnabled(), testCase.enabled);
        // Switching on rewrites a file that was switched off, so isEnabled is true afterwards.
        ASSERT_TRUE(entry.setEnabled(true));
        EXPECT_TRUE(entry.isEnabled());
    }
}

TEST_F(AutostartEntryTest, AFolderThatCannotBeMadeIsReportedWithItsPath) {
    // A file stands where the folder would be.
    QFile blocker(folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const AutostartEntry entry(folder());
    const auto written = entry.setEnabled(true);
    ASSERT_FALSE(written);
    // The error text contains the folder name, so the user can see which path could not be made.
    EXPECT_NE(written.error().description().find("autostart"), std::string::npos)
        << written.error().description();
    EXPECT_FALSE(entry.isEnabled());
}

} // namespace
} // namespace Ferrowind
