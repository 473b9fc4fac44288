#pragma once

#include "ScreenshotTextLine.h"
#include "TextRecognitionContext.h"

#include <common/Expected.h>

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QStringList>

#include <optional>
#include <vector>

/// Recognition of the text of a rendered part: tiling, recognition of each tile, assembly of fragments into
/// lines and the removal of lines read twice. The reading corrections are in ScreenshotTextCorrections.h.
/// Every function is pure apart from its use of the context's services, and may run on any thread.
namespace Ferrowind::ScreenshotText {

using LinesResult = Expected<std::vector<Line>, TextRecognitionFailure>;

/// One tile of the recognition grid: the tile owns the lines whose centre lies in `owner`, and is read from
/// `recognized`, the owner grown by the overlap margins and clipped to the image.
struct Tile {
    QRect owner;
    QRect recognized;
    bool operator==(const Tile&) const = default;
};

inline constexpr int tileWidth = 2600;
inline constexpr int tileHeight = 1600;
inline constexpr int tileMarginX = 240;
inline constexpr int tileMarginY = 120;

/// The tiles of an image of `size`, row by row from the top, each row from the left.
std::vector<std::vector<Tile>> tileRows(QSize size);

/// The lines of an image in reading order, corrections applied. `languages` are BCP 47 identifiers; those
/// the recognizer does not support are ignored for recognition (none left means automatic detection) but
/// still steer the Latin-abbreviation pass. Fails when cancelled, with `CaptureFailure::exportFailed` when a
/// tile cannot be cut out, or with the recognizer's failure on a tile.
LinesResult lines(const QImage& image, const QStringList& languages, const TextRecognitionContext& context);

/// The fragments of one tile whose centre lies in `owner`, re-read where their tokens look doubtful, with
/// bounds offset by `origin` into the whole image. `languages` must be supported ones (empty: automatic).
LinesResult recognizeFragments(const QImage& tile, QPointF origin, const QRectF& owner,
                               const QStringList& languages, const TextRecognitionContext& context);

/// The languages the recognizer supports, in its order; empty when it cannot tell.
QStringList availableLanguages(const TextRecognizer& recognizer);

/// The literal text of an image holding one line; none on any failure or unless exactly one line was read.
/// `alphabet`, when not empty, holds the only characters the reading may contain.
std::optional<QString> rawReading(const QImage& image, RecognitionLevel level,
                                  const TextRecognitionContext& context, const QString& alphabet = {});

/// The accurate raw reading when the fast one reads exactly the same; otherwise none.
std::optional<QString> corroboratedReading(const QImage& image, const TextRecognitionContext& context);

/// Assembles fragments into lines: drops fragments contained in a wider one, groups the rest into visual
/// rows from top to bottom and joins neighbours within a row, left to right.
std::vector<Line> reconcile(const std::vector<Line>& fragments);

/// The lines of `row` that were not already read by the tile row above (`previousRow`): same place (80% in
/// both directions) and the same text ignoring case and diacritics.
std::vector<Line> droppingDuplicatesOfPreviousRow(const std::vector<Line>& row,
                                                  const std::vector<Line>& previousRow);

} // namespace Ferrowind::ScreenshotText
