/*
 * Tests TextCatLanguageIdentifier. With its fingerprints loaded, it names the main language of a
 * text as a bare code, even for Swedish written without its accented letters, and names none for
 * empty text. Built with a fingerprint path that does not exist, it is unavailable and names no
 * language.
 */
#include <platform/tesseract/TextCatLanguageIdentifier.h>

#include <gtest/gtest.h>

namespace Ferrowind {
namespace {

TEST(TextCatLanguageIdentifierTest, NamesTheDominantLanguageOfRecognisedText) {
    const TextCatLanguageIdentifier identifier;
    ASSERT_TRUE(identifier.isAvailable());
    struct Case {
        const char* text;
        std::optional<QString> language;
    };
    // The unaccented Swedish line is Swedish text as OCR might read it without å, ä and ö, and it
    // must still be named Swedish.
    const Case cases[] = {
        {"Öppna fönstret och välj flera filer som du vill spara på skrivbordet", QString("sv")},
        {"Oppna fonstret och valj flera filer som du vill spara pa skrivbordet", QString("sv")},
        {"Open the window and choose the files that you want to save on the desktop", QString("en")},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(identifier.dominantLanguage(QString::fromUtf8(c.text)), c.language);
    }
}

TEST(TextCatLanguageIdentifierTest, WithoutFingerprintsNamesNoLanguage) {
    const TextCatLanguageIdentifier identifier(QStringLiteral("/nonexistent/fpdb.conf"));
    EXPECT_FALSE(identifier.isAvailable());
    EXPECT_EQ(identifier.dominantLanguage("Open the window and choose the files"), std::nullopt);
}

} // namespace
} // namespace Ferrowind
