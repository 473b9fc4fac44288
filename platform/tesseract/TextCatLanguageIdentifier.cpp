/*
 * Identifies the dominant language of a text with libexttextcat. The constructor loads the
 * fingerprints into one handle, which stays null if loading fails. dominantLanguage() classifies
 * under a mutex and returns the language part of the best candidate.
 */
#include "TextCatLanguageIdentifier.h"

#include <QFileInfo>

#include <textcat.h>

namespace Ferrowind {

void TextCatLanguageIdentifier::HandleDeleter::operator()(void* handle) const {
    textcat_Done(handle);
}

TextCatLanguageIdentifier::TextCatLanguageIdentifier(const QString& configuration) {
    // The fingerprint folder is the configuration file's own folder, passed with a trailing slash.
    const QString folder = QFileInfo(configuration).absolutePath() + u'/';
    m_handle.reset(
        special_textcat_Init(configuration.toLocal8Bit().constData(), folder.toLocal8Bit().constData()));
}

TextCatLanguageIdentifier::~TextCatLanguageIdentifier() = default;

QString TextCatLanguageIdentifier::defaultConfiguration() {
    return QStringLiteral("/usr/share/libexttextcat/fpdb.conf");
}

std::optional<QString> TextCatLanguageIdentifier::dominantLanguage(const QString& text) const {
    if (!m_handle) {
        return std::nullopt;
    }
    // The UTF-8 conversion happens before locking, so the lock covers only the classification.
    const QByteArray utf8 = text.toUtf8();
    QString result;
    {
        const std::lock_guard lock(m_mutex);
        const char* classification = textcat_Classify(m_handle.get(), utf8.constData(), size_t(utf8.size()));
        // A null classification becomes an empty string, which fails the '[' test below and yields
        // no language.
        result = classification ? QString::fromUtf8(classification) : QString();
    }
    // "[sv--utf8][nb--utf8]": the candidates, best first; "UNKNOWN" or "SHORT" name none.
    if (!result.startsWith(u'[')) {
        return std::nullopt;
    }
    // For "[sv--utf8][nb--utf8]", the first ']' is at 9, so mid(1, 8) is "sv--utf8" and the part
    // before the first '-' is "sv".
    const QString best = result.mid(1, result.indexOf(u']') - 1);
    const QString language = best.section(u'-', 0, 0);
    return language.isEmpty() ? std::nullopt : std::optional<QString>(language);
}

} // namespace Ferrowind
