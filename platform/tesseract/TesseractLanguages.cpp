/*
 * Maps BCP 47 identifiers to Tesseract codes through one fixed table and builds the language
 * string for a request. installed() walks that table in order and keeps each identifier whose
 * traineddata file exists, so its result follows the table's order. requestString() uses the given
 * identifiers. When none are given, it uses the installed ones filtered to English, Swedish and
 * the user's languages. In both cases each identifier goes through code(), and the result is the
 * joined codes.
 */
#include "TesseractLanguages.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <array>
#include <utility>

namespace Ferrowind::TesseractLanguages {

namespace {

struct Language {
    const char* identifier;
    const char* code;
};

// The recognizer's order: the two languages we always install first.
constexpr std::array<Language, 20> languages = {{
    {"en-US", "eng"}, {"sv-SE", "swe"}, {"cs-CZ", "ces"}, {"da-DK", "dan"},       {"de-DE", "deu"},
    {"es-ES", "spa"}, {"fi-FI", "fin"}, {"fr-FR", "fra"}, {"it-IT", "ita"},       {"ja-JP", "jpn"},
    {"ko-KR", "kor"}, {"nb-NO", "nor"}, {"nl-NL", "nld"}, {"pl-PL", "pol"},       {"pt-BR", "por"},
    {"ru-RU", "rus"}, {"tr-TR", "tur"}, {"uk-UA", "ukr"}, {"zh-Hans", "chi_sim"}, {"zh-Hant", "chi_tra"},
}};

// Automatic detection always reads English and Swedish (English cannot write å, ä and ö, Swedish cannot
// write "#"), plus the user's own languages.
const QStringList automaticLanguages = {QStringLiteral("en-US"), QStringLiteral("sv-SE")};

} // namespace

QString dataPath() {
    const QString prefix = qEnvironmentVariable("TESSDATA_PREFIX");
    // An unset or empty TESSDATA_PREFIX both fall back to the fixed folder.
    return prefix.isEmpty() ? QStringLiteral("/usr/share/tesseract-ocr/5/tessdata") : prefix;
}

// Linear scan with exact, case-sensitive matching: "sv-SE" gives "swe", while "sv" or "sv-se" give
// none.
std::optional<QString> code(const QString& identifier) {
    for (const Language& language : languages) {
        if (identifier == QLatin1String(language.identifier)) {
            return QString::fromLatin1(language.code);
        }
    }
    return std::nullopt;
}

QStringList installed(const QString& dataPath) {
    QStringList result;
    const QDir folder(dataPath);
    for (const Language& language : languages) {
        // isFile() rejects a directory or a missing file with that name, so only real data files
        // count.
        if (QFileInfo(folder.filePath(QLatin1String(language.code) + ".traineddata")).isFile()) {
            result.append(QString::fromLatin1(language.identifier));
        }
    }
    return result;
}

std::string requestString(const QStringList& identifiers, const QStringList& installed,
                          const QStringList& userLanguages) {
    // Compares only QLocale's language and ignores the region, so a user language "sv-FI" names
    // the installed "sv-SE".
    const auto isNamedByUser = [&](const QString& identifier) {
        const QLocale::Language language = QLocale(identifier).language();
        return std::any_of(userLanguages.begin(), userLanguages.end(),
                           [&](const QString& user) { return QLocale(user).language() == language; });
    };
    // An empty request means automatic detection, so the installed identifiers become the
    // candidates.
    const QStringList& requested = identifiers.isEmpty() ? installed : identifiers;
    QStringList codes;
    for (const QString& identifier : requested) {
        // An explicit request keeps every identifier; automatic detection keeps only the automatic
        // languages and those the user names.
        const bool wanted =
            !identifiers.isEmpty() || automaticLanguages.contains(identifier) || isNamedByUser(identifier);
        const std::optional<QString> languageCode = code(identifier);
        // Unknown identifiers are skipped and repeated codes kept once: ["de-DE", "xx", "de-DE"]
        // gives "deu".
        if (wanted && languageCode && !codes.contains(*languageCode)) {
            codes.append(*languageCode);
        }
    }
    // When no code survives (for example a request of only ["xx"], or nothing installed), the
    // string falls back to "eng".
    return codes.isEmpty() ? std::string("eng") : codes.join(u'+').toStdString();
}

} // namespace Ferrowind::TesseractLanguages
