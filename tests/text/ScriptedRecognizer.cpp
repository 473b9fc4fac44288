/*
 * Test doubles for text recognition. coordinateImage stores each pixel's own position, so
 * sourceRectOf can tell where any unscaled crop lies in the full image. ScriptedRecognizer records
 * every call under a mutex, then answers through a scripted reader or, for a tile with no reader
 * set, with the page lines wholly inside the crop. ScriptedLanguageIdentifier counts its calls and
 * answers from a per-text map or a default. readingsOf builds a line reader with separate answers
 * for the accurate and fast levels.
 */
#include "ScriptedRecognizer.h"

#include <algorithm>

namespace Ferrowind::Testing {

QImage coordinateImage(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // x goes to the high 16 bits and y to the low 16, so the pixel at (2360, 1480) holds
            // 0x093805C8; ARGB32 keeps the value as written, and a y above 65535 would spill into
            // x.
            row[x] = (uint32_t(x) << 16) | uint32_t(y);
        }
    }
    return image;
}

QRect sourceRectOf(const QImage& cut) {
    // Holds only for a crop copied straight from a coordinate image, without scaling or
    // conversion, so that its top-left pixel names the crop's origin.
    const uint32_t corner = cut.pixel(0, 0);
    return QRect(int(corner >> 16), int(corner & 0xffff), cut.width(), cut.height());
}

TextObservation observation(const QString& text, const QRectF& box, float confidence) {
    TextObservation result{text, confidence, box, {}};
    // Each UTF-16 unit gets an equal share of the width; for empty text the division is skipped.
    const double width = text.isEmpty() ? 0 : box.width() / double(text.size());
    for (qsizetype index = 0; index < text.size(); ++index) {
        // Spaces get no character box but still count in the index, so in a 90-wide "Year 2O24"
        // the 2 at index 5 starts 50 pixels into the box.
        if (text[index] != u' ') {
            result.characters.push_back(
                {index, 1, QRectF(box.x() + double(index) * width, box.y(), width, box.height())});
        }
    }
    return result;
}

TextRecognizer::Observations
ScriptedRecognizer::recognizeTile(const QImage& tile, const QStringList& languages, std::stop_token) const {
    const QRect rect = sourceRectOf(tile);
    // Recorded before answering, so a call whose reader fails is still counted.
    record({CallKind::tile, rect, languages, std::nullopt, tile, {}});
    if (tileReader) {
        return tileReader(rect);
    }
    // Compares in full-image coordinates, and only lines lying entirely inside the crop count.
    const auto holdsWhole = [&](const PageLine& line) { return QRectF(rect).contains(line.box); };
    const bool holdsOthers = std::count_if(page.begin(), page.end(), holdsWhole) > 1;
    std::vector<TextObservation> observations;
    for (const PageLine& line : page) {
        // A line marked missed among others appears only in a crop that holds no other whole line.
        if (holdsWhole(line) && !(line.missedAmongOthers && holdsOthers)) {
            observations.push_back(
                observation(line.text, line.box.translated(-rect.topLeft()), line.confidence));
        }
    }
    return observations;
}

TextRecognizer::Observations ScriptedRecognizer::readLine(const QImage& image, RecognitionLevel level,
                                                          const QString& alphabet, std::stop_token) const {
    const QRect rect = sourceRectOf(image);
    record({CallKind::line, rect, {}, level, image, alphabet});
    // Without a scripted reader, a line read finds nothing.
    return lineReader ? lineReader(rect, level) : std::vector<TextObservation>{};
}

TextRecognizer::Observations ScriptedRecognizer::readSwedishLine(const QImage& image, std::stop_token) const {
    const QRect rect = sourceRectOf(image);
    record({CallKind::swedishLine, rect, {}, std::nullopt, image, {}});
    return swedishReader ? swedishReader(rect) : std::vector<TextObservation>{};
}

// Copies the matching calls under the lock, in call order, so the result stays valid while other
// threads keep recording.
std::vector<ScriptedRecognizer::Call> ScriptedRecognizer::calls(CallKind kind) const {
    const std::lock_guard lock(m_mutex);
    std::vector<Call> matching;
    std::copy_if(m_calls.begin(), m_calls.end(), std::back_inserter(matching),
                 [&](const Call& call) { return call.kind == kind; });
    return matching;
}

void ScriptedRecognizer::record(Call call) const {
    const std::lock_guard lock(m_mutex);
    m_calls.push_back(std::move(call));
}

std::optional<QString> ScriptedLanguageIdentifier::dominantLanguage(const QString& text) const {
    const std::lock_guard lock(m_mutex);
    ++m_calls;
    const auto given = languageOfText.find(text);
    // An entry for the exact text wins over the default, which may be nullopt for no language.
    return given != languageOfText.end() ? std::optional<QString>(given->second) : language;
}

int ScriptedLanguageIdentifier::callCount() const {
    const std::lock_guard lock(m_mutex);
    return m_calls;
}

std::function<TextRecognizer::Observations(QRect, RecognitionLevel)>
readingsOf(std::optional<QString> accurate, std::optional<QString> fast) {
    return [=](QRect rect, RecognitionLevel level) -> TextRecognizer::Observations {
        // Any level other than accurate uses the fast answer.
        const std::optional<QString>& text = level == RecognitionLevel::accurate ? accurate : fast;
        if (!text) {
            return std::vector<TextObservation>{};
        }
        // A single observation covering the whole crop.
        return std::vector<TextObservation>{observation(*text, QRectF(QPointF(0, 0), rect.size()))};
    };
}

} // namespace Ferrowind::Testing
