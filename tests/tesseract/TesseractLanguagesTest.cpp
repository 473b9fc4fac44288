/*
 * Tests TesseractLanguages: building a '+'-joined Tesseract request from language identifiers, the
 * installed languages and the user's languages; mapping single identifiers to Tesseract codes; and
 * listing installed data, which is empty for a directory that does not exist.
 */
#include <platform/tesseract/TesseractLanguages.h>

#include <gtest/gtest.h>

namespace Ferrowind {
namespace {

TEST(TesseractLanguagesTest, RequestsTheLanguagesAskedForOrEnglishSwedishAndTheUsersOwn) {
    const QStringList installed = {"en-US", "sv-SE", "de-DE", "fr-FR"};
    struct Case {
        const char* name;
        QStringList identifiers;
        QStringList userLanguages;
        std::string request;
    };
    // Identifiers that are asked for are used in their given order, and the user's languages are
    // then ignored. With none asked for, the request is eng+swe plus the user's installed
    // languages matched across regions: de-AT adds deu, while en-GB adds nothing new.
    const Case cases[] = {
        {"asked for, in order", {"sv-SE", "en-US"}, {"de-DE"}, "swe+eng"},
        {"unknown identifiers skipped", {"xx-XX", "de-DE"}, {}, "deu"},
        {"automatic", {}, {"en-GB"}, "eng+swe"},
        {"automatic with the user's language", {}, {"de-AT", "en-US"}, "eng+swe+deu"},
        {"automatic without data for English", {}, {}, "eng+swe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TesseractLanguages::requestString(c.identifiers, installed, c.userLanguages), c.request);
    }
    // With only German installed and nothing asked for, the request is deu alone instead of
    // eng+swe.
    EXPECT_EQ(TesseractLanguages::requestString({}, {"de-DE"}, {"de-DE"}), "deu");
}

TEST(TesseractLanguagesTest, MapsKnownIdentifiersToTesseractCodes) {
    EXPECT_EQ(TesseractLanguages::code("en-US"), QString("eng"));
    EXPECT_EQ(TesseractLanguages::code("sv-SE"), QString("swe"));
    // A bare language with no region has no code.
    EXPECT_EQ(TesseractLanguages::code("sv"), std::nullopt);
    EXPECT_TRUE(TesseractLanguages::installed("/nonexistent").isEmpty());
}

} // namespace
} // namespace Ferrowind
