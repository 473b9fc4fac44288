#pragma once

#include <text/LanguageIdentifier.h>
#include <text/TextRecognitionContext.h>
#include <text/TextRecognizer.h>

#include <QImage>
#include <QRect>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace Ferrowind::Testing {

/// An image whose every pixel holds its own coordinates, so that a recognizer handed a cut-out can tell
/// exactly which rectangle of the original it got.
QImage coordinateImage(int width, int height);
/// The rectangle of the coordinate image that `cut` was cut from.
QRect sourceRectOf(const QImage& cut);

/// A line shown on a scripted page, in pixels of the whole image.
struct PageLine {
    QString text;
    QRectF box;
    float confidence = 0.9f;
    /// Missed when read among other lines; read only from a cut-out that holds no other line whole.
    bool missedAmongOthers = false;
};

/// An observation of `text` in `box`, with evenly spaced boxes for each UTF-16 unit.
TextObservation observation(const QString& text, const QRectF& box, float confidence = 0.9f);

/// A recognizer following a script: tiles show the lines of `page` that they contain whole, line re-reads
/// and Swedish re-reads answer through the given functions. Every call is recorded.
class ScriptedRecognizer : public TextRecognizer {
public:
    enum class CallKind { tile, line, swedishLine };
    struct Call {
        CallKind kind;
        QRect rect; ///< of the coordinate image
        QStringList languages;
        std::optional<RecognitionLevel> level;
        QImage image;
        QString alphabet;
    };

    QStringList languages{QStringLiteral("en-US"), QStringLiteral("sv-SE")};
    std::vector<PageLine> page;
    /// Replaces the page when set: the observations for a tile cut from `rect`, in tile pixels.
    std::function<Observations(QRect rect)> tileReader;
    /// Default: nothing read. The alphabet a re-read was limited to is in its recorded call.
    std::function<Observations(QRect rect, RecognitionLevel level)> lineReader;
    std::function<Observations(QRect rect)> swedishReader;

    QStringList supportedLanguages() const override { return languages; }
    Observations recognizeTile(const QImage& tile, const QStringList& languages,
                               std::stop_token stopToken) const override;
    Observations readLine(const QImage& image, RecognitionLevel level, const QString& alphabet,
                          std::stop_token stopToken) const override;
    Observations readSwedishLine(const QImage& image, std::stop_token stopToken) const override;

    std::vector<Call> calls(CallKind kind) const;

private:
    void record(Call call) const;

    mutable std::mutex m_mutex;
    mutable std::vector<Call> m_calls;
};

/// A language identifier that answers with a fixed language (or the one given for a text) and counts its
/// calls.
class ScriptedLanguageIdentifier : public LanguageIdentifier {
public:
    std::optional<QString> language;
    std::map<QString, QString> languageOfText;

    std::optional<QString> dominantLanguage(const QString& text) const override;
    int callCount() const;

private:
    mutable std::mutex m_mutex;
    mutable int m_calls = 0;
};

/// Readings for `lineReader`: `accurate` and `fast` for every crop (none: nothing read).
std::function<TextRecognizer::Observations(QRect, RecognitionLevel)>
readingsOf(std::optional<QString> accurate, std::optional<QString> fast);

} // namespace Ferrowind::Testing
