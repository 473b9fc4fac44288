#pragma once

#include "TextObservation.h"
#include "TextRecognitionFailure.h"

#include <common/Expected.h>

#include <QImage>
#include <QStringList>

#include <stop_token>
#include <vector>

namespace Ferrowind {

/// How carefully a single line is re-read: two independent readings of the same pixels that agree
/// corroborate each other.
enum class RecognitionLevel { accurate, fast };

/// The platform's text recognizer, as the recognition pipeline uses it.
///
/// Every operation may be called from several threads at once; an implementation never lets two threads
/// use one engine at the same time. Images are read, never kept. A stop request makes a running call end
/// early with `TextRecognitionFailure::cancelled()`. Languages are BCP 47 identifiers ("en-US", "sv-SE").
class TextRecognizer {
public:
    using Observations = Expected<std::vector<TextObservation>, TextRecognitionFailure>;

    virtual ~TextRecognizer() = default;

    /// The languages the recognizer can read, in its own order; empty when that cannot be found out.
    virtual QStringList supportedLanguages() const = 0;

    /// Every line of a tile of a screenshot, with language correction. `languages` are supported ones;
    /// empty means automatic language detection.
    virtual Observations recognizeTile(const QImage& tile, const QStringList& languages,
                                       std::stop_token stopToken) const = 0;

    /// A literal reading of an image holding a single line, without language correction or languages.
    /// `alphabet`, when not empty, holds the only characters the reading may contain.
    virtual Observations readLine(const QImage& image, RecognitionLevel level, const QString& alphabet,
                                  std::stop_token stopToken) const = 0;

    /// A reading of an image holding a single line, as Swedish text with language correction.
    virtual Observations readSwedishLine(const QImage& image, std::stop_token stopToken) const = 0;
};

} // namespace Ferrowind
