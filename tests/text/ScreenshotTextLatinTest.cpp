/*
 * Checks text corrections applied to recognised lines. restoringLatinAbbreviations and
 * latinAbbreviation turn short all-capital words read with Cyrillic lookalike letters back into
 * Latin, depending on the language list and the surrounding text. correctHexColors replaces the
 * letter O with zero inside colour codes, and correctHexLiterals does the same in the "0x" prefix
 * of hexadecimal literals. Each case pairs an input with the exact expected output.
 */
#include <text/ScreenshotTextCorrections.h>

#include <gtest/gtest.h>

namespace Ferrowind::ScreenshotText {
namespace {

// A word is restored only when the text around it is Latin. Any other Cyrillic word in the text, a
// text of capitals only, or a single letter leaves it as read. A language list naming a
// Cyrillic-script language (ru, uk, or ru-RU among others) also blocks the change. An empty list,
// an unknown tag or sr-Latn allows it.
TEST(ScreenshotTextLatinTest, RestoresLookalikeAbbreviationsInLatinText) {
    struct Case {
        const char* text;
        QStringList languages;
        const char* expected;
    };
    const Case cases[] = {
        {"\u0420DF export", {"en-US"}, "PDF export"},
        {"\u041D\u0422\u041CL and \u0421SS files", {}, "HTML and CSS files"},
        {"Press \u041E\u041A to save", {"sv-SE"}, "Press OK to save"},
        {"\u0420DF export", {"en-US", "xx-Unknown"}, "PDF export"},
        {"\u0420DF export", {"sr-Latn"}, "PDF export"},
        {"\u0420DF export", {"en-US", "ru-RU"}, "\u0420DF export"},
        {"\u0420DF export", {"ru"}, "\u0420DF export"},
        {"\u0420DF export", {"uk-UA"}, "\u0420DF export"},
        {"\u041F\u0440\u0438\u0432\u0435\u0442 world", {}, "\u041F\u0440\u0438\u0432\u0435\u0442 world"},
        {"\u0420DF \u044D\u043A\u0441\u043F\u043E\u0440\u0442 export",
         {},
         "\u0420DF \u044D\u043A\u0441\u043F\u043E\u0440\u0442 export"},
        {"\u0420DF \u041D\u0422\u041CL", {}, "\u0420DF \u041D\u0422\u041CL"},
        {"\u0420DF EXPORT", {}, "\u0420DF EXPORT"},
        {"\u0420 export", {}, "\u0420 export"},
        {"plain text", {"ru-RU"}, "plain text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(restoringLatinAbbreviations(QString::fromUtf8(c.text), c.languages),
                  QString::fromUtf8(c.expected));
    }
}

// Returns the Latin spelling only for a run of capitals in which every Cyrillic letter has a Latin
// twin. "ДОМ" fails on Д, a lone "Р" is too short, the nine-letter "АВСDEFGHI" is too long while
// eight letters pass, and any lowercase letter fails. The first three cases spell out all 14
// lookalikes.
TEST(ScreenshotTextLatinTest, AbbreviationsAreShortRunsOfCapitalsAndLookalikes) {
    struct Case {
        const char* word;
        std::optional<QString> latin;
    };
    const Case cases[] = {
        {"\u041D\u0422\u041CL", QString("HTML")},
        {"\u0410\u0412\u0415\u041A\u041C\u041D\u041E\u0420", QString("ABEKMHOP")},
        {"\u0421\u0422\u0425\u0406\u0408\u0405", QString("CTXIJS")},
        {"\u0414\u041E\u041C", std::nullopt},
        {"\u0420", std::nullopt},
        {"\u0410\u0412\u0421DEFGHI", std::nullopt},
        {"\u041Dtml", std::nullopt},
        {"\u0440df", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(latinAbbreviation(QString::fromUtf8(c.word)), c.latin);
    }
    EXPECT_EQ(uppercaseCyrillicLookalikes().size(), 14u);
}

// Without a key, a code that already holds digits, such as "#1O1O1O", is corrected, while "#FOOD"
// and "#FFOOOO" stay. After a colour key ending in ":" or "=", such as "color:", "background:",
// "FÄRG:" or "Hex=", the letters-only code is corrected too. The key must be a whole word directly
// before the code. A letter, "-" or "#" before the "#" blocks the change, as does a length other
// than 3, 4 or 6 hex digits, or a following "-x". Parentheses do not block it.
TEST(ScreenshotTextHexColorsTest, CorrectsTheLetterOInColourCodesOnlyWhereItMustBeADigit) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"#FOOD", "#FOOD"},
        {"#1O1O1O", "#101010"},
        {"#1o1o1o and #2O2O2O", "#101010 and #202020"},
        {"color: #FFOOOO", "color: #FF0000"},
        {"#FFOOOO", "#FFOOOO"},
        {"background:#FFOOOO", "background:#FF0000"},
        {"border-color = #OOO", "border-color = #000"},
        {"F\u00C4RG: #OOOOOO", "F\u00C4RG: #000000"},
        {"Hex=#OOOO", "Hex=#0000"},
        {"xcolor: #FFOOOO", "xcolor: #FFOOOO"},
        {"color: x #FFOOOO", "color: x #FFOOOO"},
        {"a#1O1O1O", "a#1O1O1O"},
        {"-#1O1O1O", "-#1O1O1O"},
        {"##1O1O1O", "##1O1O1O"},
        {"#1O1O1", "#1O1O1"},
        {"#1O1O1G", "#1O1O1G"},
        {"#1O1O1O-x", "#1O1O1O-x"},
        {"(#1O1O1O)", "(#101010)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(correctHexColors(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected));
    }
}

// Only "O" or "o" followed by "x" and hex digits, standing as its own token, becomes "0x". A
// lowercase run of letters only, such as "bed" or "face", is left as a word, while "OxAA" and
// "OxDEAD" are corrected. A letter, digit or "." before the token, a non-hex letter after the
// digits, or no digits at all leave it as read.
TEST(ScreenshotTextHexColorsTest, CorrectsTheLetterOForTheZeroOfAHexadecimalLiteral) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"OxAA", "0xAA"},
        {"#define EFOO Ox1f /* x */", "#define EFOO 0x1f /* x */"},
        {"mask ox3ff, OxDEAD and 0x10", "mask 0x3ff, 0xDEAD and 0x10"},
        {"(Ox7f)", "(0x7f)"},
        // Words and names stay as they are.
        {"Oxford oxide Oxen", "Oxford oxide Oxen"},
        {"Oxbed oxface", "Oxbed oxface"},
        {"fOx1f", "fOx1f"},
        {"1Ox1f", "1Ox1f"},
        {"v.Ox1f", "v.Ox1f"},
        {"Ox1fg", "Ox1fg"},
        {"Ox", "Ox"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(correctHexLiterals(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected));
    }
}

// "background:" is 11 characters, so with 29 spaces the key starts exactly 40 characters before
// the "#" and is found. With 30 spaces it starts 41 characters back and is not.
TEST(ScreenshotTextHexColorsTest, LooksForTheColourKeyInTheLastFortyCharacters) {
    const QString key = "background:";
    EXPECT_EQ(correctHexColors(key + QString(29, u' ') + "#FFOOOO"), key + QString(29, u' ') + "#FF0000");
    EXPECT_EQ(correctHexColors(key + QString(30, u' ') + "#FFOOOO"), key + QString(30, u' ') + "#FFOOOO");
}

} // namespace
} // namespace Ferrowind::ScreenshotText
