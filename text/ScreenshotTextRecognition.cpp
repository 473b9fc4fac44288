/*
 * Reads a screenshot's text by cutting the image into a grid of tiles, each grown by a margin,
 * reading all tiles and assembling their lines row by row. Each tile keeps only the observations
 * centred in its own ungrown rectangle. The kept lines get token re-reads and, when judged
 * Swedish, a re-read for å, ä and ö. Each row is reconciled and stripped of lines the previous row
 * already holds, the gaps where a paragraph line seems missing are read again, and final text
 * corrections run on every line. The context carries the recognizer, the language identifier and
 * the stop token shared by every step.
 */
#include "ConcurrentIndices.h"
#include "PixelCrop.h"
#include "ScreenshotText.h"
#include "ScreenshotTextCorrections.h"

#include <algorithm>

namespace Ferrowind::ScreenshotText {

namespace {

// Compared with the recognizer's language list, while the identifier's results are compared with
// bare codes such as "sv".
const QString swedish = QStringLiteral("sv-SE");

/// The requested languages the recognizer supports, in the caller's order.
QStringList supportedLanguages(const QStringList& requested, const QStringList& available) {
    // Filtering shapes swedishReadingFor: if {"sv-SE", "xx"} is requested and only sv-SE is
    // available, the result is {"sv-SE"} and Swedish is read always.
    QStringList supported;
    for (const QString& language : requested) {
        if (available.contains(language)) {
            supported.append(language);
        }
    }
    return supported;
}

/// Whether Swedish is wanted at all: always when it is the only language, never when other languages are
/// named without it, and otherwise (automatic detection, or Swedish among others) line by line.
enum class SwedishReading { always, never, perLine };

// For example {} gives perLine, {"en-US"} gives never and {"en-US", "sv-SE"} gives perLine.
SwedishReading swedishReadingFor(const QStringList& languages) {
    if (languages == QStringList{swedish}) {
        return SwedishReading::always;
    }
    if (!languages.isEmpty() && !languages.contains(swedish)) {
        return SwedishReading::never;
    }
    return SwedishReading::perLine;
}

/// Whether the identifier names a language that Swedish text resembles once its å, ä and ö are read as
/// a and o: such text is often named Norwegian or Danish.
bool isSwedishOrLookalike(const std::optional<QString>& language) {
    static const QStringList nordic = {QStringLiteral("sv"), QStringLiteral("nb"), QStringLiteral("nn"),
                                       QStringLiteral("no"), QStringLiteral("da")};
    return language && nordic.contains(*language);
}

/// Whether the tile's text taken together is mostly Swedish.
bool isSwedishTile(const std::vector<TextObservation>& kept, const LanguageIdentifier& identifier) {
    // With no text there is nothing to identify.
    if (kept.empty()) {
        return false;
    }
    QStringList texts;
    for (const TextObservation& observation : kept) {
        texts.append(observation.text);
    }
    // Joining the lines lets the identifier judge the tile as a whole; only an exact "sv" counts
    // here, while single lines also accept Norwegian and Danish.
    return identifier.dominantLanguage(texts.join(u'\n')) == QStringLiteral("sv");
}

/// Whether one line gets the Swedish re-read. A screen often mixes languages (a translation beside its
/// original, a Swedish message in an English terminal), so a tile that is mostly English still has Swedish
/// lines: those that were read with a Swedish letter already, or that read as Swedish on their own.
bool isSwedishLine(const QString& text, bool swedishTile, const LanguageIdentifier& identifier) {
    if (swedishTile) {
        return true;
    }
    // A line already read with a Swedish letter needs no identifier.
    if (std::any_of(text.begin(), text.end(),
                    [](QChar character) { return QStringLiteral(u"åäöÅÄÖ").contains(character); })) {
        return true;
    }
    return isSwedishOrLookalike(identifier.dominantLanguage(text));
}

// The test is half-open, so a centre on the right or bottom edge belongs to the next tile, and an
// observation seen by two overlapping grown tiles is kept by only one.
bool centreIsInside(const QRectF& box, QPointF origin, const QRectF& owner) {
    // The box is in the cut's coordinates; adding the origin puts it in image coordinates, where
    // the owner lies.
    const QPointF centre = box.center() + origin;
    return owner.left() <= centre.x() && centre.x() < owner.right() && owner.top() <= centre.y() &&
           centre.y() < owner.bottom();
}

LinesResult recognizeTileOfImage(const QImage& image, const Tile& tile, const QStringList& languages,
                                 const TextRecognitionContext& context) {
    if (context.isCancelled()) {
        return unexpected(TextRecognitionFailure::cancelled());
    }
    const QImage cut = image.copy(tile.recognized);
    // A null copy is reported as a capture failure rather than read as an empty tile.
    if (cut.isNull()) {
        return unexpected(TextRecognitionFailure::capture(CaptureFailure::exportFailed()));
    }
    return recognizeFragments(cut, tile.recognized.topLeft(), QRectF(tile.owner), languages, context);
}

/// Every tile's fragments, in tile order. Tiles are independent, so they are read concurrently; the result is
/// that of reading them one after another.
std::vector<std::optional<LinesResult>> fragmentsOfTiles(const QImage& image, const std::vector<Tile>& tiles,
                                                         const QStringList& languages,
                                                         const TextRecognitionContext& context) {
    // One slot per tile, written by index, so each task touches only its own slot and the order
    // stays that of the tiles.
    std::vector<std::optional<LinesResult>> results(tiles.size());
    forEachIndexConcurrently(tiles.size(), [&](std::size_t index) {
        results[index] = recognizeTileOfImage(image, tiles[index], languages, context);
    });
    return results;
}

Line withFinalPasses(const Line& line, const QStringList& requestedLanguages) {
    // The corrections run in order: abbreviations first, then colour codes, then hexadecimal
    // literals.
    const QString value =
        correctHexLiterals(correctHexColors(restoringLatinAbbreviations(line.value, requestedLanguages)));
    return Line{value, line.bounds, line.confidence, std::nullopt, std::nullopt};
}

} // namespace

std::vector<std::vector<Tile>> tileRows(QSize size) {
    std::vector<std::vector<Tile>> rows;
    const QRect image(QPoint(0, 0), size);
    // The last row and column may reach past the image: with a tile width of 1000, a width of 2500
    // gives owners starting at 0, 1000 and 2000, the last ending at 3000. Only the grown rectangle
    // is clipped to the image.
    for (int y = 0; y < size.height(); y += tileHeight) {
        std::vector<Tile> row;
        for (int x = 0; x < size.width(); x += tileWidth) {
            const QRect owner(x, y, tileWidth, tileHeight);
            const QRect grown = owner.adjusted(-tileMarginX, -tileMarginY, tileMarginX, tileMarginY);
            row.push_back(Tile{owner, grown.intersected(image)});
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

LinesResult lines(const QImage& image, const QStringList& languages, const TextRecognitionContext& context) {
    // Unsupported languages are dropped before reading; if none remain, the empty list means
    // automatic detection.
    const QStringList supported = supportedLanguages(languages, availableLanguages(context.recognizer));
    const std::vector<std::vector<Tile>> rows = tileRows(image.size());

    std::vector<Tile> tiles;
    // Flattened row by row, so tileIndex below walks the tiles in the same order.
    for (const std::vector<Tile>& row : rows) {
        tiles.insert(tiles.end(), row.begin(), row.end());
    }
    std::vector<std::optional<LinesResult>> tileFragments =
        fragmentsOfTiles(image, tiles, supported, context);

    std::vector<Line> assembled;
    std::vector<Line> previousRow;
    std::size_t tileIndex = 0;
    for (std::size_t rowIndex = 0; rowIndex < rows.size(); ++rowIndex) {
        std::vector<Line> fragments;
        for (std::size_t column = 0; column < rows[rowIndex].size(); ++column) {
            // Every slot was filled by fragmentsOfTiles, so the optional is dereferenced
            // unchecked. The first failing tile in row order ends the whole reading with its
            // error.
            LinesResult& result = *tileFragments[tileIndex++];
            if (!result) {
                return unexpected(result.error());
            }
            fragments.insert(fragments.end(), result->begin(), result->end());
        }
        // Fragments of neighbouring tiles in a row are merged here. The next row is compared with
        // this whole reconciled row, not only its survivors.
        std::vector<Line> rowLines = reconcile(fragments);
        const std::vector<Line> surviving =
            rowIndex == 0 ? rowLines : droppingDuplicatesOfPreviousRow(rowLines, previousRow);
        assembled.insert(assembled.end(), surviving.begin(), surviving.end());
        previousRow = std::move(rowLines);
    }

    // The crop origin is the gap rounded to whole pixels and clipped to the image, so fragments
    // map back to image coordinates. The gap itself is the owner, so only observations centred in
    // it count. A failed crop yields no lines rather than an error.
    const GapReread reread = [&](const QRectF& gap) -> LinesResult {
        const QRect cutRect = PixelCrop::integral(gap).intersected(image.rect());
        const std::optional<QImage> cut = PixelCrop::cut(image, gap);
        if (!cut) {
            return std::vector<Line>{};
        }
        return recognizeFragments(*cut, cutRect.topLeft(), gap, supported, context);
    };
    const auto recovered = recoveringMissingLines(assembled, reread, context.stopToken);
    if (!recovered) {
        return unexpected(recovered.error());
    }

    std::vector<Line> result;
    result.reserve(recovered->size());
    for (const Line& line : *recovered) {
        // The final passes get the languages as requested, not the filtered list.
        result.push_back(withFinalPasses(line, languages));
    }
    return result;
}

LinesResult recognizeFragments(const QImage& tile, QPointF origin, const QRectF& owner,
                               const QStringList& languages, const TextRecognitionContext& context) {
    TextRecognizer::Observations observations =
        context.recognizer.recognizeTile(tile, languages, context.stopToken);
    if (!observations) {
        // A failure that comes with cancellation is reported as cancellation, not as the
        // recognizer's own error.
        if (context.isCancelled()) {
            return unexpected(TextRecognitionFailure::cancelled());
        }
        return unexpected(observations.error());
    }

    std::vector<TextObservation> kept;
    for (TextObservation& observation : *observations) {
        if (centreIsInside(observation.box, origin, owner) && !observation.text.isEmpty()) {
            kept.push_back(std::move(observation));
        }
    }
    const SwedishReading swedishReading = swedishReadingFor(languages);
    const bool swedishTile =
        swedishReading == SwedishReading::always ||
        (swedishReading == SwedishReading::perLine && isSwedishTile(kept, context.languageIdentifier));

    std::vector<Line> fragments;
    for (const TextObservation& candidate : kept) {
        // Checked per observation, since each may start several re-reads.
        if (context.isCancelled()) {
            return unexpected(TextRecognitionFailure::cancelled());
        }
        const bool swedishLine = swedishReading != SwedishReading::never &&
                                 isSwedishLine(candidate.text, swedishTile, context.languageIdentifier);
        // Lowercase l is restored first, then tokens are re-read, and the Swedish re-read runs
        // last on the corrected text, using the original box.
        TextObservation restored = candidate;
        restored.text = restoringLowercaseL(candidate, tile);
        QString text = rereadTokens(restored, tile, swedishLine, context);
        if (swedishLine) {
            text = rereadSwedishDiacritics(text, tile, candidate.box, context);
        }
        // The box moves to image coordinates; the confidence stays that of the first reading.
        fragments.push_back(
            Line{text, candidate.box.translated(origin), candidate.confidence, std::nullopt, std::nullopt});
    }
    return fragments;
}

QStringList availableLanguages(const TextRecognizer& recognizer) {
    return recognizer.supportedLanguages();
}

std::optional<QString> rawReading(const QImage& image, RecognitionLevel level,
                                  const TextRecognitionContext& context, const QString& alphabet) {
    const TextRecognizer::Observations observations =
        context.recognizer.readLine(image, level, alphabet, context.stopToken);
    // Anything but exactly one non-empty observation counts as no reading.
    if (!observations || observations->size() != 1 || observations->front().text.isEmpty()) {
        return std::nullopt;
    }
    return observations->front().text;
}

std::optional<QString> corroboratedReading(const QImage& image, const TextRecognitionContext& context) {
    // Both levels must read the same text: accurate "#00FF00" and fast "#O0FF00" give no reading,
    // and so does a failed fast reading.
    const std::optional<QString> accurate = rawReading(image, RecognitionLevel::accurate, context);
    if (!accurate) {
        return std::nullopt;
    }
    const std::optional<QString> fast = rawReading(image, RecognitionLevel::fast, context);
    if (fast != accurate) {
        return std::nullopt;
    }
    return accurate;
}

} // namespace Ferrowind::ScreenshotText
