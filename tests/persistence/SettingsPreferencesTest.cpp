/*
 * Tests SettingsPreferences, which keeps preferences in an INI file at a path it is given. Each
 * test gets a fresh temporary folder, so a store opened there starts without a file. A restart is
 * modelled by ending one instance in an inner block and then opening a second on the same path.
 * Hand-written files check that unreadable values read as missing, and that writing one key keeps
 * the keys already in the file.
 */
#include <persistence/SettingsPreferences.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Ferrowind;

namespace {

class SettingsPreferencesTest : public testing::Test {
protected:
    // The file lives inside the temporary folder, which is removed with the fixture, so no test
    // sees another test's file.
    QString path() const { return m_folder.filePath(QStringLiteral("Ferrowind.ini")); }

    // Replaces the file's contents with `contents` before a store is opened on it.
    void writeFile(const QByteArray& contents) const {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    QTemporaryDir m_folder;
};

TEST_F(SettingsPreferencesTest, AFreshStoreHoldsNothing) {
    const SettingsPreferences preferences(path());
    // Each key is read before anything has been written, and none may come back as a valid
    // QVariant.
    for (const char* key : {PreferenceKey::keepLastCaptureLocally, PreferenceKey::autoScrollPace,
                            PreferenceKey::ocrLanguages, PreferenceKey::lastCaptureArea}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(preferences.value(QString::fromLatin1(key)).isValid());
    }
    // A flag that was never written reads as false.
    EXPECT_FALSE(readFlag(preferences, QString::fromLatin1(PreferenceKey::keepLastCaptureLocally)));
}

TEST_F(SettingsPreferencesTest, ValuesSurviveARestart) {
    // Stored as a byte array; the reopened store must give back exactly these bytes, quotes and
    // brackets included.
    const QByteArray area = R"({"displayID":7,"rect":[[1,2],[300,400]],"mode":"scrolling"})";
    struct Case {
        const char* key;
        QVariant stored;
    };
    // One value of each kind these keys hold: a bool, a string, a string list and a byte array.
    const Case cases[] = {
        {PreferenceKey::keepLastCaptureLocally, true},
        {PreferenceKey::autoScrollPace, QStringLiteral("slow")},
        {PreferenceKey::ocrLanguages, QStringList{QStringLiteral("sv-SE")}},
        {PreferenceKey::lastCaptureArea, area},
    };
    {
        // The inner block ends this instance before the file is reopened, so the reopened store
        // reads only what reached the file.
        SettingsPreferences preferences(path());
        for (const Case& c : cases) {
            preferences.setValue(QString::fromLatin1(c.key), c.stored);
        }
    }
    const SettingsPreferences reopened(path());
    EXPECT_TRUE(readFlag(reopened, QString::fromLatin1(PreferenceKey::keepLastCaptureLocally)));
    EXPECT_EQ(reopened.value(QString::fromLatin1(PreferenceKey::autoScrollPace)).toString(),
              QStringLiteral("slow"));
    // A list of one survives as a list of one.
    EXPECT_EQ(reopened.value(QString::fromLatin1(PreferenceKey::ocrLanguages)).toStringList(),
              QStringList{QStringLiteral("sv-SE")});
    EXPECT_EQ(reopened.value(QString::fromLatin1(PreferenceKey::lastCaptureArea)).toByteArray(), area);
}

TEST_F(SettingsPreferencesTest, DamagedValuesReadAsMissing) {
    // Each line is broken in its own way: a flag word that is not a boolean, a line with no '=',
    // an @Invalid() value and an unterminated @ByteArray. A flag written as 1 is expected to read
    // as false, just as banana does.
    writeFile("[General]\n"
              "keepLastCaptureLocally=banana\n"
              "includeStepNotesInPDF=1\n"
              "this line is not a setting\n"
              "autoScrollPace=@Invalid()\n"
              "lastCaptureArea=@ByteArray(\n");
    const SettingsPreferences preferences(path());
    EXPECT_FALSE(readFlag(preferences, QString::fromLatin1(PreferenceKey::keepLastCaptureLocally)));
    EXPECT_FALSE(readFlag(preferences, QString::fromLatin1(PreferenceKey::includeStepNotesInPDF)));
    EXPECT_TRUE(preferences.value(QString::fromLatin1(PreferenceKey::autoScrollPace)).toString().isEmpty());
}

TEST_F(SettingsPreferencesTest, WritingKeepsTheOtherKeys) {
    // The file already holds a key this test never writes; setting another key must keep it.
    writeFile("[General]\nautoScrollPace=slow\n");
    {
        SettingsPreferences preferences(path());
        preferences.setValue(QString::fromLatin1(PreferenceKey::includeStepNotesInPDF), true);
    }
    const SettingsPreferences reopened(path());
    EXPECT_EQ(reopened.value(QString::fromLatin1(PreferenceKey::autoScrollPace)).toString(),
              QStringLiteral("slow"));
    EXPECT_TRUE(readFlag(reopened, QString::fromLatin1(PreferenceKey::includeStepNotesInPDF)));
}

} // namespace
